// The helper's table lines as the native data panel loads them: any answer gives a table
// within its bounds whose own lines load back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plvmac/sheet_panel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plvmac::panel::Table table;
  table.load(std::string(reinterpret_cast<const char*>(data), size));
  if (table.rows < 0 || table.cols < 0 ||
      table.cells.size() != static_cast<std::size_t>(table.rows))
    std::abort();
  const std::string lines = table.lines();
  plvmac::panel::Table again;
  again.load(lines);
  if (again.lines() != lines) std::abort();
  return 0;
}
