// The input as a sheet's drawing part, in a package with a picture and a chart part beside it.

#include "objects_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return objects_package::read_with("xl/drawings/drawing1.xml", data, size);
}
