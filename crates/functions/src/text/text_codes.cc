// Character codes (Windows-1252 and Unicode) and numbers read from text.
#include <array>
#include <cmath>
#include <string>

#include "cellwright_core/parse.h"
#include "plv_base/utf8.h"
#include "text_functions.h"
#include "text_internal.h"

namespace cellwright_functions::text {

using namespace detail;

namespace {

// Characters of the bytes 0x80 to 0x9F; the five unassigned bytes keep
// their C1 control characters.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// numbervalue drops these characters wherever they stand in its text, not just at the ends.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

Value number_result(double x) {
  if (!std::isfinite(x)) return Value(CellError::Num);
  // Negative zero compares equal to zero, so this also turns -0.0 into plain 0.
  return Value::number(x == 0 ? 0.0 : x);
}

// Characters after the first are ignored; an empty text has no first character and gives #VALUE!.
Res<char32_t> first_char(Args args) {
  auto t = util::text(args, 0);
  if (failed(t)) return err(t);
  const std::string& s = std::get<0>(t);
  if (s.empty()) return CellError::Value;
  std::size_t pos = 0;
  return plv_base::utf8::decode(s, pos);
}

Res<double> whole(Args args) {
  auto n = util::num(args, 0);
  if (failed(n)) return err(n);
  // Truncation is toward zero, so 65.9 selects 65, while 0.9 becomes 0 and fails the callers'
  // lower bound of 1.
  return std::trunc(std::get<0>(n));
}

std::string one_char(char32_t c) {
  std::string s;
  plv_base::utf8::append(s, c);
  return s;
}

}  // namespace

namespace fn {

Value char_(Args args, Ctx&) {
  auto n = whole(args);
  if (failed(n)) return done(err(n));
  const double x = std::get<0>(n);
  // Written as a negated range so that NaN, which fails every comparison, is refused too. The test
  // must precede the cast.
  if (!(x >= 1 && x <= 255)) return done(CellError::Value);
  const auto b = static_cast<unsigned>(x);
  // Only 0x80 to 0x9F differ from Unicode: 128 takes entry 0, U+20AC, while 233 is used directly
  // as U+00E9.
  return done(Value::text(one_char(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b)));
}

Value code(Args args, Ctx&) {
  auto c = first_char(args);
  if (failed(c)) return done(err(c));
  const char32_t ch = std::get<0>(c);
  // In these two ranges the byte and the code point are the same number, so no lookup is needed.
  // The rest is searched in the table, where U+20AC at index 0 gives 128.
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return done(Value::number(ch));
  for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] == ch) return done(Value::number(static_cast<double>(0x80 + i)));
  }
  // A character without a place in the code page gives 63, the code of "?".
  return done(Value::number(63));
}

Value unichar(Args args, Ctx&) {
  auto n = whole(args);
  if (failed(n)) return done(err(n));
  const double x = std::get<0>(n);
  if (!(x >= 1 && x <= 0x10FFFF)) return done(CellError::Value);
  const auto c = static_cast<char32_t>(x);
  // Surrogates lie inside the accepted range but are not characters and have no valid UTF-8 form.
  // They give #N/A, unlike the #VALUE! for numbers out of range.
  if (c >= 0xD800 && c <= 0xDFFF) return done(CellError::NA);
  return done(Value::text(one_char(c)));
}

Value unicode(Args args, Ctx&) {
  auto c = first_char(args);
  if (failed(c)) return done(err(c));
  return done(Value::number(std::get<0>(c)));
}

Value value(Args args, Ctx& ctx) {
  // Reads the first argument without a size check, so the caller must supply at least one. Text is
  // the kind left for the parser below; booleans are refused, not read as 1 or 0.
  Value v = args[0].value.scalar();
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty: return done(Value::number(0));
    case cellwright_core::value::Kind::Number: return done(number_result(v.as_number()));
    case cellwright_core::value::Kind::Bool: return done(CellError::Value);
    case cellwright_core::value::Kind::Error: return done(std::move(v));
    default: break;
  }
  auto x = cellwright_core::parse::parse_number_text_in(v.as_text(), ctx.date_system());
  if (!x) return done(CellError::Value);
  return done(number_result(*x));
}

// Rewrites the text into the form with "." as decimal point and no group separators, then parses
// that. With "," as decimal and "." as group, "1.234,5%" loses its percent sign, becomes "1234.5"
// and ends as 12.345.
Value numbervalue(Args args, Ctx& ctx) {
  auto t = util::text(args, 0);
  if (failed(t)) return done(err(t));
  char32_t dec = '.', group = ',';
  if (args.size() >= 2) {
    auto c = util::text(args, 1);
    if (failed(c)) return done(err(c));
    // Only the first character of a separator argument counts, but an empty one is an error.
    if (std::get<0>(c).empty()) return done(CellError::Value);
    std::size_t pos = 0;
    dec = plv_base::utf8::decode(std::get<0>(c), pos);
    if (args.size() >= 3) {
      auto g = util::text(args, 2);
      if (failed(g)) return done(err(g));
      if (std::get<0>(g).empty()) return done(CellError::Value);
      pos = 0;
      group = plv_base::utf8::decode(std::get<0>(g), pos);
    }
    // The comma default for the group still applies when only the decimal separator is given, so a
    // lone "," argument collides with it and gives #VALUE!.
    if (dec == group) return done(CellError::Value);
  }
  Chars chars;
  for (char32_t c : to_chars(std::get<0>(t))) {
    if (!is_white_space(c)) chars.push_back(c);
  }
  // Text that is empty or all white space counts as zero. This is decided before the percent signs
  // are stripped.
  if (chars.empty()) return done(Value::number(0));
  int percents = 0;
  // Only trailing signs are taken off, and each divides the result by 100 later: "50%%" gives
  // 0.005.
  while (!chars.empty() && chars.back() == '%') {
    chars.pop_back();
    ++percents;
  }
  std::string rewritten;
  bool seen_dec = false;
  for (char32_t c : chars) {
    if (c == dec) {
      if (seen_dec) return done(CellError::Value);
      seen_dec = true;
      rewritten.push_back('.');
    } else if (c == group) {
      // Group separators may stand anywhere before the decimal separator, whatever the spacing;
      // one after it is an error, as is a second decimal separator above.
      if (seen_dec) return done(CellError::Value);
    } else {
      plv_base::utf8::append(rewritten, c);
    }
  }
  auto x = cellwright_core::parse::parse_number_text_in(rewritten, ctx.date_system());
  if (!x) return done(CellError::Value);
  double r = *x;
  for (int i = 0; i < percents; ++i) r /= 100;
  return done(number_result(r));
}

}  // namespace fn
}  // namespace cellwright_functions::text
