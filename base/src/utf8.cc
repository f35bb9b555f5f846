/*
 * Decodes, checks, repairs, measures, trims and encodes UTF-8. Reading rests on two decoders that
 * accept the same sequences but delimit ill-formed ones differently; the loops step by the size
 * they return. Encoding goes through append, which turns values that are not Unicode scalars into
 * the replacement character.
 */
#include "plv_base/utf8.h"

#include <cstdint>
#include <cstring>

namespace plv_base::utf8 {

// Needs pos < s.size(). Callers advance by the returned size even when valid is false, so a
// default Decoded must have a non-zero size or their loops would not end.
Decoded decode_at(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size = 0;
  char32_t cp = 0;
  char32_t min = 0;
  // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so none of
  // them is a lead byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {};
  }
  // Subtracting avoids the overflow that pos + size could have.
  if (s.size() - pos < size) return {};
  for (std::size_t i = 1; i < size; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 yields 0, below the minimum 0x800, and
  // ED A0 80 yields the surrogate D800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, size, true};
}

// Also needs pos < s.size(). On a bad sequence that began well, the size covers just the bytes
// that fitted: for E2 82 41 the byte 41 fails at k = 1, so the size is 2 and 41 is decoded next on
// its own.
Decoded decode_subpart_at(std::string_view s, std::size_t pos) {
  const auto c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) return {c, 1, true};
  std::size_t need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, cp = c & 0x0F;
    // Narrowing the second byte's range shuts out overlong forms, surrogates and values above
    // U+10FFFF as they are read, so no check of cp is needed at the end.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  for (std::size_t k = 0; k < need; ++k) {
    const std::size_t at = pos + 1 + k;
    if (at >= s.size()) return {kReplacement, k + 1, false};
    const auto n = static_cast<unsigned char>(s[at]);
    if (n < lo || n > hi) return {kReplacement, k + 1, false};
    // Only the second byte has a narrowed range; later ones take any continuation byte.
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (n & 0x3F);
  }
  return {cp, need + 1, true};
}

namespace {
// The end of the run of ASCII bytes from `pos`, eight bytes at a time.
std::size_t ascii_end(std::string_view s, std::size_t pos) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  while (s.size() - pos >= 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + pos, 8);
    // The mask tests the top bit of all eight bytes at once, whatever the byte order; the byte
    // loop below then finds the exact end.
    if ((word & kHigh) != 0) break;
    pos += 8;
  }
  while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
  return pos;
}

// Copies the text with each ill-formed piece, as the given decoder delimits
// it, replaced by U+FFFD: the two lossy forms differ only in that reading.
std::string replace_ill_formed(std::string_view s,
                               Decoded (*decode)(std::string_view, std::size_t)) {
  std::string out;
  out.reserve(s.size());
  // Well-formed stretches are copied whole.
  std::size_t run = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    pos = ascii_end(s, pos);
    if (pos >= s.size()) break;
    const Decoded d = decode(s, pos);
    if (!d.valid) {
      // run is the first byte not yet copied. The good stretch before the bad piece goes out
      // first, then run jumps past that piece; the append after the loop copies the tail.
      out.append(s, run, pos - run);
      out += "\xEF\xBF\xBD";
      run = pos + d.size;
    }
    pos += d.size;
  }
  out.append(s, run, s.size() - run);
  return out;
}
}  // namespace

std::string lossy_subparts(std::string_view s) { return replace_ill_formed(s, decode_subpart_at); }

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); ++n) pos += decode_at(s, pos).size;
  return n;
}

std::size_t utf16_length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size();) {
    const Decoded d = decode_at(s, pos);
    // UTF-16 needs a surrogate pair above U+FFFF: U+1F600 counts 2, U+20AC counts 1.
    n += d.code > 0xFFFF ? 2 : 1;
    pos += d.size;
  }
  return n;
}

// Turns a count of decoded characters into a byte position; an n beyond the text stops at its end.
std::size_t byte_offset(std::string_view s, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < s.size(); ++i) pos += decode_at(s, pos).size;
  return pos;
}

// max bounds the bytes kept, not the result: the ellipsis adds three more. The cut moves back to a
// character's start, so 61 C3 A9 with max 2 keeps only 61.
std::string shortened(std::string_view s, std::size_t max) {
  if (s.size() <= max) return std::string(s);
  std::size_t cut = max;
  while (cut > 0 && is_continuation(s[cut])) --cut;
  return std::string(s.substr(0, cut)) + "\u2026";
}

std::u32string decode_all(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  // The loop has no step of its own; decode must move pos forward.
  for (std::size_t pos = 0; pos < s.size();) out.push_back(decode(s, pos));
  return out;
}

void append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC gives E0|2, 80|2 and 80|2C, that is E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode(char32_t c) {
  std::string out;
  append(out, c);
  return out;
}

std::string encode_all(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append(out, c);
  return out;
}

std::size_t encoded_size(char32_t c) {
  // Matches append, which writes the three-byte replacement character for these; the two must
  // change together.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 3;
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Gives the offset where the first ill-formed sequence starts, or npos if there is none, as for
// empty text.
std::size_t first_invalid(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    pos = ascii_end(s, pos);
    if (pos >= s.size()) break;
    const Decoded d = decode_at(s, pos);
    if (!d.valid) return pos;
    pos += d.size;
  }
  return std::string_view::npos;
}

bool valid(std::string_view s) { return first_invalid(s) == std::string_view::npos; }

std::string lossy(std::string_view s) { return replace_ill_formed(s, decode_at); }

std::string_view trim_white_space_start(std::string_view s) {
  return trim_start_if(s, [](char32_t c) { return is_white_space(c); });
}
std::string_view trim_white_space_end(std::string_view s) {
  return trim_end_if(s, [](char32_t c) { return is_white_space(c); });
}
std::string_view trim_white_space(std::string_view s) {
  return trim_white_space_end(trim_white_space_start(s));
}

std::string_view trim_white_space_or_bom_start(std::string_view s) {
  return trim_start_if(s, [](char32_t c) { return is_white_space_or_bom(c); });
}
std::string_view trim_white_space_or_bom(std::string_view s) {
  return trim_if(s, [](char32_t c) { return is_white_space_or_bom(c); });
}

std::u32string_view trim_white_space(std::u32string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_white_space(s[b])) ++b;
  while (e > b && is_white_space(s[e - 1])) --e;
  // The result views the caller's characters, so it must not outlive them; text that is all white
  // space gives an empty view.
  return s.substr(b, e - b);
}

}  // namespace plv_base::utf8
