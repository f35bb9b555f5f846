// The total order of 64-bit floats (negative NaN < -inf < ... < -0 < +0 <
// ... < inf < NaN) that every on-screen sort of the engine uses, so that
// equal-looking keys such as -0 and +0 always fall the same way.
#pragma once

#include <bit>
#include <cstdint>

namespace plv_pptx_engine::js_math {

// A key whose integer order is the total order of the doubles.
inline std::int64_t total_order_key(double x) {
  auto bits = std::bit_cast<std::int64_t>(x);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

inline bool total_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

}  // namespace plv_pptx_engine::js_math
