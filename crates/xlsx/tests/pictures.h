#pragma once
// Picture bytes for the drawing and cell-picture tests: a real 8 x 8 PNG that peers can draw,
// and header-only PNG and JPEG files of any size for the format checks.

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

// An 8 x 8 red PNG.
inline std::vector<std::uint8_t> red_png() {
  return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
          0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00, 0x4B,
          0x6D, 0x29, 0xDC, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xB8,
          0xA3, 0xA1, 0x81, 0x15, 0x31, 0x0C, 0x2D, 0x09, 0x00, 0x7B, 0x7B, 0x4B, 0x01, 0x86, 0x4D,
          0xCE, 0xEE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

// The signature and header of a PNG of that size, padded to 33 bytes.
inline std::vector<std::uint8_t> png_header(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A,
                                 0,    0,    0,    0x0D, 'I',  'H',  'D',  'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  b.resize(33, 0);
  return b;
}

// A JPEG: start of image, the given segments (marker, payload), then a frame header of that
// size unless `frame` is false, then start of scan.
inline std::vector<std::uint8_t> jpeg(
    const std::vector<std::pair<std::uint8_t, std::string>>& segments, std::uint16_t w,
    std::uint16_t h, bool frame = true) {
  std::vector<std::uint8_t> b = {0xFF, 0xD8};
  auto seg = [&](std::uint8_t m, const std::string& payload) {
    b.push_back(0xFF);
    b.push_back(m);
    std::size_t len = payload.size() + 2;
    b.push_back(static_cast<std::uint8_t>(len >> 8));
    b.push_back(static_cast<std::uint8_t>(len));
    b.insert(b.end(), payload.begin(), payload.end());
  };
  for (const auto& [m, p] : segments) seg(m, p);
  if (frame)
    seg(0xC0,
        std::string{8, char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF), 3, 0, 0, 0});
  seg(0xDA, std::string(10, '\0'));
  b.push_back(0xFF);
  b.push_back(0xD9);
  return b;
}

}  // namespace pictures
