// The input as the worksheet part of a fixed package with shared strings, styles, a table and
// comments.

#include <cstddef>
#include <cstdint>

#include "part_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return part_package::read_with("xl/worksheets/sheet1.xml", data, size);
}
