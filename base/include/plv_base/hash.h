#pragma once
// FNV-1a hashes (64 and 32 bits) and their fixed-width hex texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace plv_base::hash {

inline constexpr std::uint64_t kFnv64Basis = 14695981039346656037ull;
inline constexpr std::uint64_t kFnv64Prime = 1099511628211ull;
inline constexpr std::uint32_t kFnv32Basis = 2166136261u;
inline constexpr std::uint32_t kFnv32Prime = 16777619u;

// The running hash `h` continued over the bytes; start from the basis (or a
// basis of the caller's own, such as a seed).
constexpr std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t h = kFnv64Basis) {
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnv64Prime;
  }
  return h;
}
constexpr std::uint32_t fnv1a32(std::string_view bytes, std::uint32_t h = kFnv32Basis) {
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnv32Prime;
  }
  return h;
}
// One byte more.
constexpr std::uint64_t fnv1a64_byte(std::uint64_t h, std::uint8_t b) {
  return (h ^ b) * kFnv64Prime;
}
constexpr std::uint32_t fnv1a32_byte(std::uint32_t h, std::uint8_t b) {
  return (h ^ b) * kFnv32Prime;
}

// 16 (8) lower-case hex digits, leading zeros kept.
std::string hex64(std::uint64_t h);
std::string hex32(std::uint32_t h);

}  // namespace plv_base::hash
