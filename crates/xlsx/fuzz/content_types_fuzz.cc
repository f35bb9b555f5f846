// The input as the package's content types, which decide what each part is read as and whether
// a part the reader does not know may be kept.

#include "chart_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return chart_package::read_with("[Content_Types].xml", data, size);
}
