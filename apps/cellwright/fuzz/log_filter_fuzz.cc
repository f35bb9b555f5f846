// Any filter specification reads into a filter whose decisions agree with its maximum level.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plotvane_data/logging.h"

// Splits the input at its first line feed into specification and target, then traps if the parsed
// filter breaks an invariant.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plotvane_data::logging;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto cut = all.find('\n');
  // With no line feed, cut is npos and substr takes the whole input.
  const Filter f = Filter::parse(all.substr(0, cut));
  const std::string_view target =
      cut == std::string_view::npos ? "plotvane_data" : all.substr(cut + 1);
  for (int l = 1; l <= 5; ++l) {
    const auto level = static_cast<Level>(l);
    // One-way check: a level within the maximum may still be refused for this target.
    if (f.enabled(level, target) && l > f.max_level()) __builtin_trap();
  }
  for (const auto& d : f.directives)
    if (d.pattern.empty()) __builtin_trap();
  return 0;
}
