// The input as the rich values, the structures or the metadata of a chain of cell pictures:
// the first byte chooses the part, the rest is its text.

#include "objects_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr const char* kParts[] = {"xl/richData/rdrichvalue.xml",
                                           "xl/richData/rdrichvaluestructure.xml",
                                           "xl/metadata.xml", "xl/richData/richValueRel.xml"};
  return objects_package::read_with(kParts[data[0] % 4], data + 1, size - 1);
}
