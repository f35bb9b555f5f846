/*
 * Prints doubles exactly by working on integers and digit text, with no floating-point arithmetic
 * that could round. expand splits the bits into a mantissa and a power of two, multiplies them out
 * as a big number and notes where the decimal point falls. fixed cuts that digit string at the
 * wanted place and rounds it by hand.
 */
#include "plv_js_number/exact.h"

#include <bit>
#include <cmath>
#include <vector>

namespace plv_js_number::exact {
namespace {

constexpr std::uint32_t kLimbBase = 1000000000u;  // nine decimal digits a limb

// Little-endian base-10^9 natural number.
using Big = std::vector<std::uint32_t>;

// The 64-bit product cannot overflow, as a limb is below 10^9 and the factor below 2^32. The last
// carry can exceed one limb, since 5^13 is above 10^9, hence the loop at the end.
void multiply(Big& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (auto& limb : n) {
    std::uint64_t p = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(p % kLimbBase);
    carry = p / kLimbBase;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
}

Big from_u64(std::uint64_t v) {
  Big n;
  // Runs at least once, so zero still has a limb for to_text to read.
  do {
    n.push_back(static_cast<std::uint32_t>(v % kLimbBase));
    v /= kLimbBase;
  } while (v != 0);
  return n;
}

std::string to_text(const Big& n) {
  std::string out = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    std::string limb = std::to_string(n[i]);
    // Lower limbs need their leading zeros: {5, 1} is 1000000005, not 15.
    out.append(9 - limb.size(), '0');
    out += limb;
  }
  return out;
}

}  // namespace

Expansion expand(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent;  // |x| = mantissa * 2^exponent
  if (biased == 0) {
    // Subnormals have no hidden bit and share the exponent of the smallest normals, 1 - 1075.
    exponent = -1074;
  } else {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // Must come before the loop below, which would never end on zero.
  if (mantissa == 0) return {"0", 0};
  // An odd mantissa gives the shortest expansion: 2.5 is 5 / 2, so digits 25 with one after the
  // point.
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++exponent;
  }
  Big n = from_u64(mantissa);
  Expansion e;
  if (exponent >= 0) {
    for (int left = exponent; left > 0;) {
      // 2^29 is the largest power of two below the limb base.
      int step = left < 29 ? left : 29;
      multiply(n, std::uint32_t{1} << step);
      left -= step;
    }
  } else {
    // m / 2^k = m * 5^k / 10^k
    for (int left = -exponent; left > 0;) {
      // 5^13 is the largest power of five that fits 32 bits.
      int step = left < 13 ? left : 13;
      std::uint32_t p = 1;
      for (int i = 0; i < step; ++i) p *= 5;
      multiply(n, p);
      left -= step;
    }
    e.fraction = static_cast<std::uint32_t>(-exponent);
  }
  e.digits = to_text(n);
  return e;
}

std::string fixed(double x, std::uint32_t places, Tie tie) {
  Expansion e = expand(x);
  std::string s = std::move(e.digits);
  const std::size_t k = e.fraction;
  if (s.size() <= k) s.insert(0, k - s.size() + 1, '0');  // at least one integer digit
  if (places >= k) {
    s.append(places - k, '0');
  } else {
    // The expansion is exact, so a tie is a 5 followed by nothing but zeros.
    const std::size_t drop = k - places;
    // At least 1, because the padding above left a digit before the point; s[keep - 1] is
    // therefore valid.
    const std::size_t keep = s.size() - drop;
    const char first = s[keep];
    bool up = first > '5';
    if (first == '5') {
      const bool rest_nonzero = s.find_first_not_of('0', keep + 1) != std::string::npos;
      if (rest_nonzero) {
        up = true;
      } else if (tie == Tie::Even) {
        up = (s[keep - 1] - '0') % 2 == 1;
      } else {
        up = tie == Tie::Up;
      }
    }
    s.resize(keep);
    if (up) {
      std::size_t i = s.size();
      while (i > 0 && s[i - 1] == '9') s[--i] = '0';
      // Every kept digit was a 9: 9.5 rounded up turns "9" into "0" and then "10".
      if (i == 0) {
        s.insert(0, 1, '1');
      } else {
        ++s[i - 1];
      }
    }
  }
  // Counting from the right keeps the point in place when the carry added a digit.
  if (places > 0) s.insert(s.size() - places, 1, '.');
  return s;
}

}  // namespace plv_js_number::exact
