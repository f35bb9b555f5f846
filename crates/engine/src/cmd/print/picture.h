#pragma once
// Pictures for printing: PNG and JPEG decoded within one set of limits, and resampled to
// the resolution they print at.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cellwright_engine::cmd::print {

struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string pixels;  // 4 bytes a pixel: red, green, blue, alpha
};

// One set of limits for every picture the printer decodes: encoded files of at most 64 MiB,
// at most 8,192 pixels a side and 16,000,000 pixels (64 MiB decoded).
inline constexpr std::size_t kMaxPictureBytes = 64u << 20;
inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint64_t kMaxPicturePixels = 16'000'000;

// The pixels of a PNG or JPEG file, or none when it cannot be read within the limits.
std::optional<Rgba> decode_picture(std::span<const std::uint8_t> bytes);

// The picture resampled to the largest size within max_w × max_h that keeps its aspect
// (each at least 1); with `enlarge` false it is only ever made smaller.
Rgba fit_picture(const Rgba& image, std::uint32_t max_w, std::uint32_t max_h, bool enlarge);

}  // namespace cellwright_engine::cmd::print
