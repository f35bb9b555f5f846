/*
 * Converts text between UTF-8 bytes and code points and trims white space from either form.
 * decode_utf8 drives the core decoder one code point at a time, and char_count and the UTF-8 trim
 * build on its result. Both trims return views into the caller's storage, so that storage must
 * outlive them.
 */
#include "utf8.h"

#include "cellwright_core/text_util.h"

namespace cellwright_numfmt::detail {

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is an upper bound and the loop never
  // reallocates.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) out.push_back(cellwright_core::text::decode_utf8(s, i));
  return out;
}

void append_utf8(std::string& out, char32_t c) { cellwright_core::text::append_utf8(out, c); }

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) append_utf8(out, c);
  return out;
}

std::size_t char_count(std::string_view s) { return decode_utf8(s).size(); }

bool is_white_space(char32_t c) { return cellwright_core::text::is_unicode_space(c); }

std::u32string_view trim_white(std::u32string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_white_space(s[b])) ++b;
  while (e > b && is_white_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string_view trim_white(std::string_view s) {
  // Works on the UTF-8 form: find the first and last non-white code points.
  const std::u32string chars = decode_utf8(s);
  std::size_t lead = 0;
  while (lead < chars.size() && is_white_space(chars[lead])) ++lead;
  // Empty or all-white input ends here with an empty view; past this point a non-white character
  // exists, which is what stops the unbounded trail loop below.
  if (lead == chars.size()) return s.substr(s.size());
  std::size_t trail = 0;
  while (is_white_space(chars[chars.size() - 1 - trail])) ++trail;
  // White-space characters are valid UTF-8, so their byte lengths are exact.
  std::size_t lead_bytes = 0;
  for (std::size_t k = 0; k < lead; ++k) {
    std::string tmp;
    append_utf8(tmp, chars[k]);
    lead_bytes += tmp.size();
  }
  std::size_t trail_bytes = 0;
  for (std::size_t k = 0; k < trail; ++k) {
    std::string tmp;
    append_utf8(tmp, chars[chars.size() - 1 - k]);
    trail_bytes += tmp.size();
  }
  return s.substr(lead_bytes, s.size() - lead_bytes - trail_bytes);
}

}  // namespace cellwright_numfmt::detail
