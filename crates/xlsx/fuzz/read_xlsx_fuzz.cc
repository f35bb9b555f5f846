// read_xlsx over arbitrary bytes (seed it with the fixtures in tests/data).

#include <cstddef>
#include <cstdint>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto r = cellwright_xlsx::read::read_xlsx(std::span<const std::uint8_t>(data, size));
  if (r) fuzz_common::check(*r);
  return 0;
}
