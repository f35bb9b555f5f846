/*
 * Splits UTF-8 text into code points, each with the byte offset where it starts, and classifies
 * code points as letters or digits through ICU.
 */
#include "utf8.h"

#include <unicode/uchar.h>
#include "plv_base/utf8.h"

namespace cellwright_formula::detail {

std::vector<Char> decode(std::string_view s) {
  std::vector<Char> out;
  decode_into(s, out);
  return out;
}

void decode_into(std::string_view s, std::vector<Char>& out) {
  out.clear();
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // The decoder advances i, so the starting offset has to be saved first.
    std::size_t at = i;
    char32_t c = plv_base::utf8::decode(s, i);
    out.push_back({at, c});
  }
}

bool is_unicode_alnum(char32_t c) {
  UChar32 u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  int8_t t = u_charType(u);
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

}  // namespace cellwright_formula::detail
