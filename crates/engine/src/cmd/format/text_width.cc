/*
 * Estimates a text's width without any font metrics: each character adds a width in ems, and the
 * sum is scaled by font size, weight and the step from points to pixels. Bytes below 128 take
 * their width from a table that em_width fills at compile time, while other characters are decoded
 * and count one em each.
 */
#include <array>

#include "cmd/hooks.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::format {

namespace {

constexpr float em_width(char32_t c) {
  if (c >= 128) return 1.0f;
  switch (c) {
    case '!':
    case '\'':
    case ',':
    case '.':
    case ':':
    case ';':
    case 'i':
    case 'j':
    case 'l':
    case '|':
      return 0.28f;
    case ' ':
    case '(':
    case ')':
    case '-':
    case 'I':
    case 'f':
    case 'r':
    case 't':
      return 0.38f;
    case 'M':
    case 'W':
    case 'm':
    case 'w':
      return 0.85f;
    default:
      break;
  }
  if (c >= 'A' && c <= 'Z') return 0.65f;
  if (c >= '0' && c <= '9') return 0.56f;
  return 0.52f;
}

// The widths below 128 by byte, read without decoding (AutoFit measures every cell).
constexpr auto kAsciiEms = [] {
  std::array<float, 128> t{};
  for (char32_t c = 0; c < 128; ++c) t[c] = em_width(c);
  return t;
}();

}  // namespace

float approx_text_width(std::string_view text, bool bold, float size) {
  float ems = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ems += kAsciiEms[b];
      ++i;
      continue;
    }
    // Each character's exact code matters only below 128.
    const char32_t c = plv_base::utf8::decode(text, i);
    ems += em_width(c < 0x80 ? c : 0x80);
  }
  float w = ems * size;
  if (bold) w *= 1.07f;
  // 72 points make 96 pixels: ten digits at size 11 are 5.6 ems, or 61.6 points, about 82.1
  // pixels.
  return w * 96.0f / 72.0f;
}

}  // namespace cellwright_engine::cmd::format
