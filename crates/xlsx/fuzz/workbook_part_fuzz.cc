// The input as the workbook part (sheets, defined names, calculation and protection settings),
// inside an otherwise valid package read whole.

#include <cstddef>
#include <cstdint>

#include "part_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return part_package::read_with("xl/workbook.xml", data, size);
}
