// Format sniffing over arbitrary bytes, with ZIP and compound-file signatures put in front half
// of the time so the package tests behind them run: always a known kind, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/sniff.h"
#include "cellwright_xlsx/xlsb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> in(data, size);
  if (cellwright_xlsx::sniff(in) > cellwright_xlsx::kSniffUnknown) std::abort();
  if (size > 0 && (data[0] & 1)) {
    static constexpr std::uint8_t kZip[] = {0x50, 0x4B, 0x03, 0x04};
    static constexpr std::uint8_t kCfb[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::vector<std::uint8_t> b;
    if (data[0] & 2)
      b.assign(std::begin(kCfb), std::end(kCfb));
    else
      b.assign(std::begin(kZip), std::end(kZip));
    b.insert(b.end(), data + 1, data + size);
    const auto kind = cellwright_xlsx::sniff(b);
    if ((data[0] & 2) ? (kind != 4 && kind != 5) : kind > 2) std::abort();
  }
  (void)cellwright_xlsx::xlsb::metadata(in, cellwright_xlsx::xlsb::kRelationshipsNs,
                                        "Relationships");
  return 0;
}
