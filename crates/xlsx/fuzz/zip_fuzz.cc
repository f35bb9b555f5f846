// The ZIP container over arbitrary bytes: open, list, read every part under a small limit.

#include <cstddef>
#include <cstdint>
#include <span>

#include "cellwright_xlsx/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pkg = cellwright_xlsx::package::Package::open(std::span<const std::uint8_t>(data, size));
  if (!pkg) return 0;
  for (const auto& name : pkg->names()) {
    (void)pkg->read_limited(name, 1 << 20);
    (void)pkg->rels(name);
  }
  return 0;
}
