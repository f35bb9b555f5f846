/*
 * Converts between UTF-8 text, ICU's UTF-16 and arrays of code points, and bounds the lengths and
 * counts that the text functions work with. Case mapping goes from UTF-8 to UTF-16, through ICU
 * and back, and a failure at any stage returns the input unchanged. to_chars and to_utf8 are the
 * two halves that let a caller edit by character instead of by byte. check_len turns a built
 * string into a cell value or an error, and count_arg does the same for a numeric argument that is
 * to serve as a count.
 */
#include <cmath>
#include <memory>
#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "text_internal.h"

namespace cellwright_functions::text {
namespace detail {

namespace {

// Runs one of ICU's whole-string case mappings over UTF-8 text.
template <typename Map>
std::string map_case(std::string_view s, Map map) {
  UErrorCode st = U_ZERO_ERROR;
  // UTF-16 needs no more units than UTF-8 has bytes, so this length also leaves room for the
  // terminator.
  std::u16string src(s.size() + 1, u'\0');
  int32_t src_len = 0;
  u_strFromUTF8WithSub(src.data(), static_cast<int32_t>(src.size()), &src_len, s.data(),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &st);
  if (U_FAILURE(st)) return std::string(s);
  // Full mappings grow a character to at most three.
  std::u16string dst(static_cast<std::size_t>(src_len) * 3 + 4, u'\0');
  // ICU calls return at once on a failed status and may leave warnings in it, so each stage starts
  // from a clear one.
  st = U_ZERO_ERROR;
  int32_t dst_len = map(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, &st);
  if (U_FAILURE(st)) return std::string(s);
  // One UTF-16 unit becomes at most three UTF-8 bytes; a surrogate pair takes four for its two
  // units.
  std::string out(static_cast<std::size_t>(dst_len) * 3 + 4, '\0');
  int32_t out_len = 0;
  st = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_len, dst.data(), dst_len, &st);
  if (U_FAILURE(st)) return std::string(s);
  out.resize(static_cast<std::size_t>(out_len));
  return out;
}

}  // namespace

std::string to_lower(std::string_view s) {
  return map_case(s, [](UChar* d, int32_t dc, const UChar* src, int32_t n, UErrorCode* st) {
    return u_strToLower(d, dc, src, n, "", st);
  });
}

std::string to_upper(std::string_view s) {
  return map_case(s, [](UChar* d, int32_t dc, const UChar* src, int32_t n, UErrorCode* st) {
    return u_strToUpper(d, dc, src, n, "", st);
  });
}

char32_t fold_char(char32_t c) {
  if (c < 0x80) return plv_base::ascii::lower(c);
  std::string one;
  plv_base::utf8::append(one, c);
  std::string low = to_lower(one);
  // A mapping can yield several characters and only the first is kept: U+0130 lowers to "i" plus
  // U+0307, so the result is "i".
  if (low.empty()) return c;
  std::size_t pos = 0;
  return plv_base::utf8::decode(low, pos);
}

}  // namespace detail

Chars to_chars(std::string_view s) {
  Chars out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(plv_base::utf8::decode(s, pos));
  return out;
}

std::string to_utf8(const char32_t* begin, const char32_t* end) {
  std::string out;
  out.reserve(static_cast<std::size_t>(end - begin));
  for (auto* p = begin; p != end; ++p) plv_base::utf8::append(out, *p);
  return out;
}

std::string to_utf8(const Chars& c) { return to_utf8(c.data(), c.data() + c.size()); }

util::Res<Value> check_len(std::string s) {
  // A text has at least as many bytes as characters, so the cheap byte test spares short texts the
  // count.
  if (s.size() > util::kMaxTextChars && plv_base::utf8::char_count(s) > util::kMaxTextChars) {
    return CellError::Value;
  }
  return Value::text(std::move(s));
}

util::Res<std::size_t> count_arg(Args args, std::size_t index, double fallback) {
  auto n = util::opt_num(args, index, fallback);
  if (util::failed(n)) return std::get<1>(n);
  const double x = std::get<0>(n);
  // The sign is tested before truncation, so -0.5 is an error and not a count of zero.
  if (std::isnan(x) || x < 0) return CellError::Value;
  const double t = std::trunc(x);
  // The cap comes before the cast because converting a double beyond the integer's range is
  // undefined.
  return static_cast<std::size_t>(t > kMaxCount ? kMaxCount : t);
}

}  // namespace cellwright_functions::text
