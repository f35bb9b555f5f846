/*
 * Writes 64-bit and 32-bit values as lowercase hex of fixed width.
 */
#include "plv_base/hash.h"

namespace plv_base::hash {
namespace {

template <class U>
std::string hex_digits(U h, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(static_cast<std::size_t>(digits), '0');
  // Fills from the lowest nibble leftwards, keeping leading zeros: hex32(0x2A) gives "0000002a".
  for (int i = digits - 1; i >= 0; --i, h >>= 4) out[static_cast<std::size_t>(i)] = kHex[h & 15];
  return out;
}

}  // namespace

std::string hex64(std::uint64_t h) { return hex_digits(h, 16); }
std::string hex32(std::uint32_t h) { return hex_digits(h, 8); }

}  // namespace plv_base::hash
