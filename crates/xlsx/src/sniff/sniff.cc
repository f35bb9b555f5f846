/*
 * Tells a file's kind from its bytes, trying zip and compound file signatures first, then byte
 * order marks, and at last counting control characters in the first 4096 bytes to part text from
 * unknown data.
 */
#include "cellwright_xlsx/sniff.h"

#include <algorithm>
#include <array>

#include "cellwright_xlsx/cfb.h"
#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/xlsb.h"

namespace cellwright_xlsx {
namespace {

bool starts(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> sig) {
  return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
}

}  // namespace

std::uint8_t sniff(std::span<const std::uint8_t> b) {
  if (b.empty()) return kSniffUnknown;
  if (starts(b, {0x50, 0x4B, 0x03, 0x04}) || starts(b, {0x50, 0x4B, 0x05, 0x06}) ||
      starts(b, {0x50, 0x4B, 0x07, 0x08})) {
    if (ods::has_mimetype(b)) return kSniffOds;
    return xlsb::is_xlsb(b) ? kSniffXlsb : kSniffXlsx;
  }
  if (starts(b, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return cfb::is_encrypted(b) ? kSniffEncrypted : kSniffCompound;
  // Must come before the scan below, since UTF-16 text commonly holds zero bytes, which the scan
  // takes as unknown.
  if (starts(b, {0xFF, 0xFE}) || starts(b, {0xFE, 0xFF}) || starts(b, {0xEF, 0xBB, 0xBF}))
    return kSniffText;
  const auto head = b.first(std::min<std::size_t>(b.size(), 4096));
  std::size_t control = 0;
  for (std::uint8_t c : head) {
    if (c == 0) return kSniffUnknown;
    if (c < 9 || (c >= 14 && c <= 31) || c == 127) ++control;
  }
  // Text may hold up to one control byte in twenty: of 100 bytes, 5 still pass and 6 do not.
  return 20 * control > head.size() ? kSniffUnknown : kSniffText;
}

}  // namespace cellwright_xlsx
