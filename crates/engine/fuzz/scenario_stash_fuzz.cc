// The scenario stash reader on arbitrary formula texts: decoding the string literals and
// reading the JSON list end in bounded work, and whatever list comes out is written again
// and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cmd/whatif/whatif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cellwright_engine::cmd::whatif;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string json = decode_stash(input);
  if (json.size() > input.size()) __builtin_trap();
  const auto list = scenarios_of_text(json);
  if (list.empty()) return 0;
  const auto again = scenarios_of_text(decode_stash(encode_stash(list)));
  if (again.size() != list.size()) __builtin_trap();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (again[i].name != list[i].name || again[i].changing != list[i].changing) __builtin_trap();
  }
  return 0;
}
