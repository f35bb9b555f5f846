#pragma once
// UTF-8: decoding one character, encoding one, checking a whole text, and
// Unicode's White_Space with the trims over it. Decoding is strict: an
// overlong form, a surrogate, a value past U+10FFFF, a stray continuation byte
// or a truncated sequence is ill-formed and reads as U+FFFD one byte long, so
// any byte string can be walked.

#include <cstddef>
#include <string>
#include <string_view>

namespace plv_base::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t code = kReplacement;
  std::size_t size = 1;  // bytes read, at least 1
  bool valid = false;    // false: ill-formed, read as U+FFFD
};

// The character starting at byte `pos` (pos < s.size()).
Decoded decode_at(std::string_view s, std::size_t pos);

// The character at `pos`, advancing `pos` past it.
inline char32_t decode(std::string_view s, std::size_t& pos) {
  const Decoded d = decode_at(s, pos);
  pos += d.size;
  return d.code;
}

// Every character of the text, in order.
std::u32string decode_all(std::string_view s);

// Appends the UTF-8 form of a code point; surrogates and values past
// U+10FFFF are written as U+FFFD.
void append(std::string& out, char32_t c);
std::string encode(char32_t c);
std::string encode_all(std::u32string_view s);

// The length in bytes of a code point's UTF-8 form (U+FFFD's for those
// `append` replaces).
std::size_t encoded_size(char32_t c);

// Whether the whole text is well-formed UTF-8.
bool valid(std::string_view s);

// Whether the byte continues a multi-byte sequence (10xxxxxx).
constexpr bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Unicode's White_Space: tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Trims of whole characters for which `is_space` holds. The end is found
// walking forwards, so an ill-formed byte (U+FFFD) is never split from its
// neighbours.
template <class Pred>
std::string_view trim_start_if(std::string_view s, Pred is_space) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const Decoded d = decode_at(s, pos);
    if (!is_space(d.code)) break;
    pos += d.size;
  }
  return s.substr(pos);
}

template <class Pred>
std::string_view trim_end_if(std::string_view s, Pred is_space) {
  std::size_t pos = 0, keep = 0;
  while (pos < s.size()) {
    const Decoded d = decode_at(s, pos);
    pos += d.size;
    if (!is_space(d.code)) keep = pos;
  }
  return s.substr(0, keep);
}

template <class Pred>
std::string_view trim_if(std::string_view s, Pred is_space) {
  return trim_end_if(trim_start_if(s, is_space), is_space);
}

// Trims of Unicode White_Space.
std::string_view trim_white_space_start(std::string_view s);
std::string_view trim_white_space_end(std::string_view s);
std::string_view trim_white_space(std::string_view s);

}  // namespace plv_base::utf8
