// Pointer coordinates read from fuzz input: the next eight bytes as a
// double (any bit pattern, NaN and infinities included), or 0 and an empty
// input once fewer are left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pointer_input {

inline double take(const std::uint8_t*& data, std::size_t& size) {
  double x = 0;
  if (size >= sizeof x) {
    std::memcpy(&x, data, sizeof x);
    data += sizeof x;
    size -= sizeof x;
  } else {
    size = 0;
  }
  return x;
}

}  // namespace pointer_input
