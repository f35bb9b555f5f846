// A stash name's formula of arbitrary bytes reads as some JSON value or an empty object, and
// what is read writes back and reads again as the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmd/extra/extra.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace extra = cellwright_engine::cmd::extra;
  cellwright_model::workbook::Workbook wb;
  wb.names.push_back({"_cw_scripts", std::nullopt,
                      std::string(reinterpret_cast<const char*>(data), size), "", true});
  const auto value = extra::stash_get(wb, "_cw_scripts");
  if (!extra::stash_map(wb, "_cw_scripts").is_object()) __builtin_trap();
  if (!extra::stash_fits(value)) return 0;
  extra::stash_set(wb, "_cw_scripts", value);
  if (wb.names.size() != 1 || extra::stash_get(wb, "_cw_scripts") != value) __builtin_trap();
  return 0;
}
