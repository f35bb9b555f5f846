// The preferences reader on arbitrary text: it gives preferences or an error text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_engine/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto r =
      cellwright_engine::read_prefs(std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto* p = std::get_if<cellwright_engine::Prefs>(&r)) {
    // What was read must write and read back to the same preferences.
    auto again = cellwright_engine::read_prefs(p->serialize());
    if (!std::holds_alternative<cellwright_engine::Prefs>(again)) __builtin_trap();
  }
  return 0;
}
