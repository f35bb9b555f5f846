#include "cellwright_core/text_util.h"
#include <cmath>
#include <memory>
#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "text_internal.h"

namespace cellwright_functions::text {
namespace detail {

char32_t decode(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  const int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || pos + static_cast<std::size_t>(len) > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t c = b0 & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  pos += static_cast<std::size_t>(len);
  return c;
}

void append_utf8(std::string& out, char32_t c) { cellwright_core::text::append_utf8(out, c); }

std::size_t char_count(std::string_view s) {
  std::size_t n = 0, pos = 0;
  while (pos < s.size()) {
    decode(s, pos);
    ++n;
  }
  return n;
}

std::size_t byte_offset(std::string_view s, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < s.size(); ++i) decode(s, pos);
  return pos;
}

namespace {

// Runs one of ICU's whole-string case mappings over UTF-8 text.
template <typename Map>
std::string map_case(std::string_view s, Map map) {
  UErrorCode st = U_ZERO_ERROR;
  std::u16string src(s.size() + 1, u'\0');
  int32_t src_len = 0;
  u_strFromUTF8WithSub(src.data(), static_cast<int32_t>(src.size()), &src_len, s.data(),
                       static_cast<int32_t>(s.size()), 0xFFFD, nullptr, &st);
  if (U_FAILURE(st)) return std::string(s);
  // Full mappings grow a character to at most three.
  std::u16string dst(static_cast<std::size_t>(src_len) * 3 + 4, u'\0');
  st = U_ZERO_ERROR;
  int32_t dst_len = map(dst.data(), static_cast<int32_t>(dst.size()), src.data(), src_len, &st);
  if (U_FAILURE(st)) return std::string(s);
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
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  std::string one;
  append_utf8(one, c);
  std::string low = to_lower(one);
  if (low.empty()) return c;
  std::size_t pos = 0;
  return decode(low, pos);
}

}  // namespace detail

Chars to_chars(std::string_view s) {
  Chars out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(detail::decode(s, pos));
  return out;
}

std::string to_utf8(const char32_t* begin, const char32_t* end) {
  std::string out;
  out.reserve(static_cast<std::size_t>(end - begin));
  for (auto* p = begin; p != end; ++p) detail::append_utf8(out, *p);
  return out;
}

std::string to_utf8(const Chars& c) { return to_utf8(c.data(), c.data() + c.size()); }

util::Res<Value> check_len(std::string s) {
  if (s.size() > util::kMaxTextChars && detail::char_count(s) > util::kMaxTextChars) {
    return CellError::Value;
  }
  return Value::text(std::move(s));
}

util::Res<std::size_t> count_arg(Args args, std::size_t index, double fallback) {
  auto n = util::opt_num(args, index, fallback);
  if (util::failed(n)) return std::get<1>(n);
  const double x = std::get<0>(n);
  if (std::isnan(x) || x < 0) return CellError::Value;
  const double t = std::trunc(x);
  return static_cast<std::size_t>(t > kMaxCount ? kMaxCount : t);
}

}  // namespace cellwright_functions::text
