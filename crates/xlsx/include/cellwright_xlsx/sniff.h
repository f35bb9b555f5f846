#pragma once
// Which reader a file needs, told from its bytes alone.

#include <cstdint>
#include <span>

namespace cellwright_xlsx {

// Kind codes of sniff.
inline constexpr std::uint8_t kSniffXlsx = 0;
inline constexpr std::uint8_t kSniffXlsb = 1;
inline constexpr std::uint8_t kSniffOds = 2;
inline constexpr std::uint8_t kSniffText = 3;
inline constexpr std::uint8_t kSniffEncrypted = 4;
inline constexpr std::uint8_t kSniffCompound = 5;
inline constexpr std::uint8_t kSniffUnknown = 6;

// A guess from the first bytes; the reader chosen may still refuse the file. Never fails.
std::uint8_t sniff(std::span<const std::uint8_t> bytes);

}  // namespace cellwright_xlsx
