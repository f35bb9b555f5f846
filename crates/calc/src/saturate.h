#pragma once

#include <cstdint>

namespace cellwright_calc {

// Row and column arithmetic that stops at the largest index instead of
// wrapping, so a far corner never lands back near the sheet's start.
inline std::uint32_t sat_add(std::uint32_t a, std::uint64_t b) {
  const std::uint64_t s = std::uint64_t{a} + b;
  return s > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
}

}  // namespace cellwright_calc
