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

// The same, except that an ill-formed sequence's maximal subpart (the longest
// start of a well-formed sequence that it has) reads as one U+FFFD: "\xE2\x82("
// is U+FFFD then "(". This is Unicode's recommended practice and a web
// browser's decoder; the strict reading above takes one byte at a time.
Decoded decode_subpart_at(std::string_view s, std::size_t pos);

// The same, as the code point with its size in bytes in `size`.
inline char32_t decode_at(std::string_view s, std::size_t pos, std::size_t& size) {
  const Decoded d = decode_at(s, pos);
  size = d.size;
  return d.code;
}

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
// The offset of the first ill-formed byte, or npos.
std::size_t first_invalid(std::string_view s);
// The text with each ill-formed byte replaced by U+FFFD.
std::string lossy(std::string_view s);
// The text with each ill-formed sequence's maximal subpart replaced by one
// U+FFFD (decode_subpart_at's reading).
std::string lossy_subparts(std::string_view s);

// Whether the byte continues a multi-byte sequence (10xxxxxx).
constexpr bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// The characters of the text as decoding walks it (an ill-formed byte is one).
std::size_t char_count(std::string_view s);
// The UTF-16 code units the text takes, the length JavaScript and the Office
// object model give a string: a character past U+FFFF is a surrogate pair,
// an ill-formed byte one U+FFFD.
std::size_t utf16_length(std::string_view s);
// The byte offset of character `n` (the text's size when it has fewer).
std::size_t byte_offset(std::string_view s, std::size_t n);
// The first `n` characters (all of the text when it has fewer).
inline std::string_view prefix(std::string_view s, std::size_t n) {
  return s.substr(0, byte_offset(s, n));
}
// `s` cut to at most `max` bytes at a character boundary, with "…" after a cut: what an error
// message quotes of a value from outside, which may be megabytes long.
std::string shortened(std::string_view s, std::size_t max);

// Unicode's White_Space: tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Trims of whole characters for which `is_space` holds (never U+FFFD). Each
// walks only over what it removes: the end steps back to the lead byte of the
// last character, which is where reading forwards would find it too.
template <class Pred>
std::string_view trim_start_if(std::string_view s, Pred is_space) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // An ASCII byte is a whole character of its own: the numbers and formulas a file is
    // read with are trimmed byte by byte here, without a call to decode each.
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      if (!is_space(char32_t{b})) break;
      ++pos;
      continue;
    }
    const Decoded d = decode_at(s, pos);
    if (!is_space(d.code)) break;
    pos += d.size;
  }
  return s.substr(pos);
}

template <class Pred>
std::string_view trim_end_if(std::string_view s, Pred is_space) {
  std::size_t end = s.size();
  while (end > 0) {
    // A last byte in ASCII is a whole character, as at the start.
    const auto b = static_cast<unsigned char>(s[end - 1]);
    if (b < 0x80) {
      if (!is_space(char32_t{b})) break;
      --end;
      continue;
    }
    std::size_t start = end - 1;
    for (int back = 0; start > 0 && back < 3 && is_continuation(s[start]); ++back) --start;
    const Decoded d = decode_at(s, start);
    if (!d.valid || start + d.size != end || !is_space(d.code)) break;
    end = start;
  }
  return s.substr(0, end);
}

template <class Pred>
std::string_view trim_if(std::string_view s, Pred is_space) {
  return trim_end_if(trim_start_if(s, is_space), is_space);
}

// Trims of Unicode White_Space.
std::string_view trim_white_space_start(std::string_view s);
std::string_view trim_white_space_end(std::string_view s);
std::string_view trim_white_space(std::string_view s);
// The same over decoded characters.
std::u32string_view trim_white_space(std::u32string_view s);

// White_Space and the byte-order mark (U+FEFF), which text pasted from web
// pages and exported reports often keeps at its start: the set a typed or
// pasted number is trimmed of.
constexpr bool is_white_space_or_bom(char32_t c) { return is_white_space(c) || c == 0xFEFF; }
std::string_view trim_white_space_or_bom_start(std::string_view s);
std::string_view trim_white_space_or_bom(std::string_view s);

}  // namespace plv_base::utf8
