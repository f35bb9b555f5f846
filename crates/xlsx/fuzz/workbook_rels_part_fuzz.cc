// The input as the workbook's relationships (which parts are sheets, strings, styles and theme),
// inside an otherwise valid package read whole.

#include <cstddef>
#include <cstdint>

#include "part_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return part_package::read_with("xl/_rels/workbook.xml.rels", data, size);
}
