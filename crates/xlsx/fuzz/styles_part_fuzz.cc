// The input as the style sheet (number formats, fonts, fills, borders, cell formats, differential
// formats), inside an otherwise valid package read whole.

#include <cstddef>
#include <cstdint>

#include "part_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return part_package::read_with("xl/styles.xml", data, size);
}
