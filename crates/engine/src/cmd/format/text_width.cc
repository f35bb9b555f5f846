#include "cmd/hooks.h"

namespace cellwright_engine::cmd::format {

namespace {

float em_width(char32_t c) {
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

}  // namespace

float approx_text_width(std::string_view text, bool bold, float size) {
  float ems = 0;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    // Each UTF-8 sequence is one character; its exact code matters only below 128.
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    ems += em_width(b < 0x80 ? b : 0x80);
    i += len;
  }
  float w = ems * size;
  if (bold) w *= 1.07f;
  return w * 96.0f / 72.0f;
}

}  // namespace cellwright_engine::cmd::format
