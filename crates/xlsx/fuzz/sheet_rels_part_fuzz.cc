// The input as a worksheet's relationships (its table, comments and hyperlinks), inside an
// otherwise valid package read whole.

#include <cstddef>
#include <cstdint>

#include "part_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return part_package::read_with("xl/worksheets/_rels/sheet1.xml.rels", data, size);
}
