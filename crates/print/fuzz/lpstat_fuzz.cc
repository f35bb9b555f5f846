// The readers of `lpstat` output take any bytes: printer names, the default and the extra
// destinations come out bounded by the input, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_print/print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto cut = all.find('\0');
  const std::string_view first = all.substr(0, cut);
  const auto second = cut == std::string_view::npos
                          ? std::nullopt
                          : std::optional<std::string_view>(all.substr(cut + 1));
  const auto list = cellwright_print::printers_parsed(first, second);
  if (list.size() > size) __builtin_trap();
  for (const auto& p : list)
    if (p.name.empty()) __builtin_trap();
  (void)cellwright_print::job_message(all);
  return 0;
}
