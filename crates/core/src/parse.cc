/*
 * Turns text typed into a cell into a value and, where the text suggests one, a number format.
 * parse_input settles empty text, a leading apostrophe, booleans and error codes first, then asks
 * parse_numeric, and keeps as text whatever is left. parse_numeric peels accounting parentheses
 * and hands the inside to parse_numeric_core, which tries plain numbers, mixed fractions, times,
 * dates and dates with times in that order and takes the first that fits. Dates end in valid_ymd,
 * which checks the calendar before a serial is made. The overloads without a year read the clock;
 * the others depend only on their arguments.
 */
#include "cellwright_core/parse.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cellwright_core/date.h"
#include "cellwright_core/text_util.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_core::parse {

using date::DateSystem;
using text::read_decimal;
using text::read_i64;
using value::CellError;
using value::Value;

namespace {

// These literals have static storage, so a view of one stays valid after the parse has returned.
constexpr std::string_view kCurrency0 = "\"$\"#,##0";
constexpr std::string_view kCurrency2 = "\"$\"#,##0.00";
constexpr std::string_view kPercent0 = "0%";
constexpr std::string_view kPercent2 = "0.00%";
constexpr std::string_view kScientific = "0.00E+00";
constexpr std::string_view kGrouped0 = "#,##0";
constexpr std::string_view kGrouped2 = "#,##0.00";
constexpr std::string_view kFraction = "# ?/?";
constexpr std::string_view kTimeHours = "[h]:mm:ss";
constexpr std::string_view kTimeSecondsAmPm = "h:mm:ss AM/PM";
constexpr std::string_view kTimeSeconds = "h:mm:ss";
constexpr std::string_view kTimeAmPm = "h:mm AM/PM";
constexpr std::string_view kTime = "h:mm";
constexpr std::string_view kDateIso = "yyyy-mm-dd";
constexpr std::string_view kDateUs = "m/d/yyyy";
constexpr std::string_view kDateDayMonthYear = "d-mmm-yy";
constexpr std::string_view kDateDayMonth = "d-mmm";
constexpr std::string_view kDateMonthYear = "mmm-yy";
constexpr std::string_view kDateTime = "m/d/yyyy h:mm";

// A date followed by a time is searched at every space, and each try reads
// both halves; beyond this length no date-and-time text is plausible and the
// search would grow with the square of the input.
constexpr std::size_t kMaxDateTimeLength = 1024;

// Must stay lower case and in calendar order: month_from_name lowers only the typed letters, and
// the index plus one is the month.
constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

bool starts_with(std::string_view s, char c) { return !s.empty() && s.front() == c; }
bool ends_with(std::string_view s, char c) { return !s.empty() && s.back() == c; }

// The two-digit year rule of typed dates.
std::int64_t expand_year(std::string_view piece, std::int64_t y) {
  // The length of the typed piece decides, not its value: "29" is 2029 and "30" is 1930, but "029"
  // stays 29 and is later refused by valid_ymd as a year before 1900.
  if (piece.size() <= 2) return y < 30 ? 2000 + y : 1900 + y;
  return y;
}

std::optional<std::int64_t> number_piece(std::string_view piece) {
  return read_i64(plv_base::utf8::trim_white_space(piece));
}

std::optional<int> month_piece(std::string_view piece) {
  return month_from_name(plv_base::utf8::trim_white_space(piece));
}

// A non-empty run of ASCII digits and nothing else, read as a number.
std::optional<double> digit_run(std::string_view piece) {
  if (piece.empty()) return std::nullopt;
  for (char c : piece)
    if (!plv_base::ascii::is_digit(c)) return std::nullopt;
  return read_decimal(piece);
}

// A typed number keeps fifteen significant digits, as a spreadsheet stores what is typed:
// the digits after the fifteenth read as zeros (1234567890123456789 is 1234567890123450000),
// so that the cell holds what its shown digits and every other spreadsheet say.
void keep_fifteen_digits(std::string& digits) {
  constexpr int kSignificant = 15;
  int seen = 0;
  for (char& c : digits) {
    if (c == 'e' || c == 'E') break;
    if (!plv_base::ascii::is_digit(c)) continue;
    // Zeros ahead of the first non-zero digit are not significant, so in 0.00123 the count starts
    // at the 1; zeros after that do count.
    if (seen == 0 && c == '0') continue;
    // Overwriting in place keeps the length and the position of the point, and so the magnitude.
    // The digits are cut off, not rounded.
    if (seen++ >= kSignificant) c = '0';
  }
}

std::optional<DateSerial> dated(std::optional<double> serial, std::string_view format) {
  if (!serial) return std::nullopt;
  return DateSerial{*serial, format};
}

// Dates written as words separated by spaces and commas: "March 5, 2024"
// or "5 March 2024".
std::optional<DateSerial> parse_date_words(std::string_view t, DateSystem sys) {
  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is closed as well. The test i > start drops
  // the empty pieces between neighbouring separators, so the comma and space in "March 5, 2024"
  // count as one break.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == ' ' || t[i] == ',') {
      if (i > start) {
        if (count == pieces.size()) return std::nullopt;
        pieces[count++] = t.substr(start, i - start);
      }
      start = i + 1;
    }
  }
  if (count != 3) return std::nullopt;
  const std::string_view year_piece = plv_base::utf8::trim_white_space(pieces[2]);
  const auto year = read_i64(year_piece);
  // Month first is tried before day first. Once the pieces fit one of the two patterns the result
  // is final, so "February 30, 2024" gives nullopt from valid_ymd.
  if (auto m = month_piece(pieces[0])) {
    const auto day = number_piece(pieces[1]);
    if (day && year) {
      return dated(valid_ymd(sys, expand_year(year_piece, *year), *m, *day), kDateDayMonthYear);
    }
  }
  if (auto day = number_piece(pieces[0])) {
    const auto m = month_piece(pieces[1]);
    if (m && year) {
      return dated(valid_ymd(sys, expand_year(year_piece, *year), *m, *day), kDateDayMonthYear);
    }
  }
  return std::nullopt;
}

// Everything the numeric reading tries inside the accounting parentheses, on
// a trimmed, non-empty text: plain, grouped, currency and percent numbers,
// then mixed fractions, times, dates and dates with times.
std::optional<Numeric> parse_numeric_core(std::string_view s, DateSystem sys, std::int32_t year) {
  // Sign and currency.
  bool negative = false;
  std::string_view rest;
  if (starts_with(s, '-')) {
    negative = true;
    rest = plv_base::utf8::trim_white_space_start(s.substr(1));
  } else {
    rest = s;
    if (starts_with(rest, '+')) rest.remove_prefix(1);
    rest = plv_base::utf8::trim_white_space_start(rest);
  }
  bool currency = false;
  if (starts_with(rest, '$')) {
    currency = true;
    rest = plv_base::utf8::trim_white_space_start(rest.substr(1));
    // Allows the sign on either side of the currency mark: "-$5" and "$-5" are both -5. In "-$-5"
    // the second minus stays in rest and fails the test of the first character below.
    if (!negative && starts_with(rest, '-')) {
      negative = true;
      rest.remove_prefix(1);
    }
  }
  bool percent = false;
  if (ends_with(rest, '%')) {
    percent = true;
    rest = plv_base::utf8::trim_white_space_end(rest.substr(0, rest.size() - 1));
  }

  if (!rest.empty()) {
    std::string digits;
    bool grouped = false;
    bool shape_ok = true;
    if (rest.find(',') != std::string_view::npos) {
      grouped = true;
      const std::size_t dot = rest.find('.');
      const std::string_view int_part = rest.substr(0, dot);
      std::size_t piece_start = 0;
      bool first = true;
      for (std::size_t i = 0; i <= int_part.size() && shape_ok; ++i) {
        if (i == int_part.size() || int_part[i] == ',') {
          const std::size_t len = i - piece_start;
          // The first group has one to three digits and each later one exactly three: "1,234,567"
          // passes and "12,34" does not. A failure only skips the plain number reading, so "March
          // 5, 2024" can still be read as a date further down.
          shape_ok = first ? (len >= 1 && len <= 3) : len == 3;
          digits.append(int_part.substr(piece_start, len));
          piece_start = i + 1;
          first = false;
        }
      }
      if (dot != std::string_view::npos) {
        digits += '.';
        // The part after the point is copied unsplit, so a comma there, as in "1,234.5,6",
        // survives and fails the character test below.
        digits.append(rest.substr(dot + 1));
      }
    } else {
      digits.assign(rest);
    }
    if (shape_ok) {
      // Signs, letters such as those of "inf", and a bare "e5" are refused at the front. Signs are
      // allowed further on for exponents like "1e+5"; whether they stand in a sensible place is
      // left to read_decimal.
      bool chars_ok = !digits.empty() && (digits[0] == '.' || plv_base::ascii::is_digit(digits[0]));
      bool has_dot = false;
      bool has_exp = false;
      for (char c : digits) {
        if (c == '.') has_dot = true;
        if (c == 'e' || c == 'E') has_exp = true;
        if (!(plv_base::ascii::is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' ||
              c == 'E')) {
          chars_ok = false;
        }
      }
      if (chars_ok) {
        // Must run before read_decimal, since the cut is made on decimal digits and not on the
        // binary value.
        keep_fifteen_digits(digits);
        const auto x = read_decimal(digits);
        if (x && std::isfinite(*x)) {
          double v = *x;
          if (percent) v /= 100;
          if (negative) v = -v;
          std::optional<std::string_view> format;
          // The first mark that applies sets the format: currency, then percent, then exponent,
          // then grouping. "1,234.50" gets kGrouped2, and a plain "12.5" gets no format at all.
          if (currency) {
            format = has_dot ? kCurrency2 : kCurrency0;
          } else if (percent) {
            format = has_dot ? kPercent2 : kPercent0;
          } else if (!grouped || has_exp) {
            if (has_exp) format = kScientific;
          } else {
            format = has_dot ? kGrouped2 : kGrouped0;
          }
          return Numeric{v, format};
        }
      }
    }
  }

  // Mixed fraction: whole number, one space, numerator "/" denominator, each a run of digits
  // (the whole one may carry its sign): "1.5 1/2", "1 -1/2" or "1 inf/2" are texts.
  if (const std::size_t space = s.find(' '); space != std::string_view::npos) {
    std::string_view whole = s.substr(0, space);
    if (starts_with(whole, '-') || starts_with(whole, '+')) whole.remove_prefix(1);
    const auto w = digit_run(whole);
    if (w && std::isfinite(*w)) {
      const std::string_view frac = plv_base::utf8::trim_white_space(s.substr(space + 1));
      const std::size_t slash = frac.find('/');
      if (slash != std::string_view::npos) {
        const auto n = digit_run(frac.substr(0, slash));
        const auto d = digit_run(frac.substr(slash + 1));
        if (n && d && *d != 0) {
          double v = *w + *n / *d;
          if (starts_with(s, '-')) v = -v;
          return Numeric{v, kFraction};
        }
      }
    }
  }

  if (const auto t = parse_time(s)) {
    std::string_view format;
    // A day or more needs the format that counts hours past 24: "25:30" is 1.0625 days.
    if (t->fraction >= 1) {
      format = kTimeHours;
    } else if (t->has_seconds) {
      format = t->has_am_pm ? kTimeSecondsAmPm : kTimeSeconds;
    } else {
      format = t->has_am_pm ? kTimeAmPm : kTime;
    }
    return Numeric{t->fraction, format};
  }

  if (const auto d = parse_date(s, sys, year)) return Numeric{d->serial, d->format};

  if (s.size() <= kMaxDateTimeLength) {
    // Goes from the leftmost space to the right, since a date may contain spaces itself. In "March
    // 5, 2024 3:00 PM" the left parts "March" and "March 5," are no dates, and the third space
    // splits the text into "March 5, 2024" and "3:00 PM".
    for (std::size_t i = s.find(' '); i != std::string_view::npos; i = s.find(' ', i + 1)) {
      const auto d = parse_date(s.substr(0, i), sys, year);
      if (!d) continue;
      const auto t = parse_time(s.substr(i + 1));
      if (!t) continue;
      return Numeric{d->serial + t->fraction, kDateTime};
    }
  }
  return std::nullopt;
}

}  // namespace

Recognized parse_input(std::string_view text, DateSystem sys) {
  // The year is read once and handed down, so the several date attempts of one parse agree on it.
  return parse_input(text, sys, current_year());
}

Recognized parse_input(std::string_view text, DateSystem sys, std::int32_t year) {
  if (text.empty()) return {Value(), std::nullopt};
  // The apostrophe forces text and is not stored. What follows is kept untouched, spaces included,
  // so "'001" gives the text "001".
  if (text.front() == '\'') return {Value::text(text.substr(1)), std::nullopt};
  const std::string_view s = plv_base::utf8::trim_white_space(text);
  if (s.size() == 4 && plv_base::ascii::iequal(s, "TRUE"))
    return {Value::boolean(true), std::nullopt};
  if (s.size() == 5 && plv_base::ascii::iequal(s, "FALSE")) {
    return {Value::boolean(false), std::nullopt};
  }
  if (const auto e = CellError::parse(s)) return {Value(*e), std::nullopt};
  if (const auto n = parse_numeric(s, sys, year)) {
    // No infinity or NaN is passed on as a number; it becomes the Num error but keeps the format
    // that was recognized.
    if (!std::isfinite(n->value)) return {Value(CellError::Num), n->format};
    const double x = n->value == 0 ? 0.0 : n->value;  // no negative zero in cells
    return {Value::number(x), n->format};
  }
  // Stores the text as typed, not the trimmed s used for recognition, so outer spaces are kept.
  return {Value::text(text), std::nullopt};
}

std::optional<double> parse_number_text_in(std::string_view text, DateSystem sys) {
  // Goes straight to parse_numeric, so the texts that parse_input turns into booleans or error
  // codes have no special reading here: "TRUE" gives nullopt.
  if (const auto n = parse_numeric(plv_base::utf8::trim_white_space(text), sys)) return n->value;
  return std::nullopt;
}

std::optional<Numeric> parse_numeric(std::string_view s, DateSystem sys) {
  return parse_numeric(s, sys, current_year());
}

std::optional<Numeric> parse_numeric(std::string_view s, DateSystem sys, std::int32_t year) {
  // Accounting negatives: each pair of enclosing parentheses negates what it
  // holds. Peeled in a loop so deep nesting costs no stack.
  bool negate = false;
  // "(5)" is -5, "((5))" is 5 and "(-5)" is 5. Only the inside is trimmed, so s must arrive
  // without outer spaces, as the callers here see to; " (5)" would not be peeled. "()" leaves an
  // empty text, which the core does not accept, hence the test after the loop.
  while (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    s = plv_base::utf8::trim_white_space(s.substr(1, s.size() - 2));
    negate = !negate;
  }
  if (s.empty()) return std::nullopt;
  auto r = parse_numeric_core(s, sys, year);
  if (r && negate) r->value = -r->value;
  return r;
}

std::optional<TimeOfDay> parse_time(std::string_view text) {
  std::string lower(plv_base::utf8::trim_white_space(text));
  for (char& c : lower) c = plv_base::ascii::lower(c);
  std::string_view body = lower;
  enum class Marker { None, Am, Pm } marker = Marker::None;
  if (body.size() >= 2) {
    if (body.ends_with("am")) {
      marker = Marker::Am;
      body.remove_suffix(2);
    } else if (body.ends_with("a")) {
      marker = Marker::Am;
      body.remove_suffix(1);
    } else if (body.ends_with("pm")) {
      marker = Marker::Pm;
      body.remove_suffix(2);
    } else if (body.ends_with("p")) {
      marker = Marker::Pm;
      body.remove_suffix(1);
    }
    if (marker != Marker::None) body = plv_base::utf8::trim_white_space(body);
  }

  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == ':') {
      if (count == pieces.size()) return std::nullopt;
      pieces[count++] = body.substr(start, i - start);
      start = i + 1;
    }
  }
  // A single number is a time only with a marker: "5 pm" is one and "5" is not.
  if (count == 1 && marker == Marker::None) return std::nullopt;
  double parts[3] = {0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    if (pieces[i].empty()) return std::nullopt;
    const auto x = read_decimal(pieces[i]);
    if (!x || *x < 0) return std::nullopt;
    parts[i] = *x;
  }
  double hours = parts[0];
  const double minutes = parts[1];
  const double seconds = parts[2];
  // Written as a negated "less than" so that a NaN would be refused as well.
  if (!(minutes < 60) || !(seconds < 60)) return std::nullopt;
  if (marker != Marker::None) {
    if (!(hours >= 0 && hours <= 12)) return std::nullopt;
    // On the twelve-hour clock 12 stands for zero: 12 AM becomes 0, 12 PM becomes 0 + 12 = 12 and
    // 3 PM becomes 15.
    if (hours == 12) hours = 0;
    if (marker == Marker::Pm) hours += 12;
  } else if (!(hours < 10000)) {
    return std::nullopt;
  }
  TimeOfDay out;
  // A fraction of a day of 86400 seconds: "18:00" gives 64800 / 86400 = 0.75.
  out.fraction = (hours * 3600 + minutes * 60 + seconds) / 86400;
  out.has_seconds = count == 3;
  out.has_am_pm = marker != Marker::None;
  return out;
}

std::optional<DateSerial> parse_date(std::string_view text, DateSystem sys) {
  return parse_date(text, sys, current_year());
}

std::optional<DateSerial> parse_date(std::string_view text, DateSystem sys, std::int32_t year) {
  // Trailing commas are dropped because the search for a date with a time cuts at a space:
  // "3/5/2024, 14:30" hands over "3/5/2024,".
  std::string_view t = plv_base::utf8::trim_white_space(text);
  while (ends_with(t, ',')) t.remove_suffix(1);

  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  std::size_t start = 0;
  bool too_many = false;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '/' || t[i] == '-' || t[i] == '.') {
      if (count == pieces.size()) {
        too_many = true;
        break;
      }
      pieces[count++] = plv_base::utf8::trim_white_space(t.substr(start, i - start));
      start = i + 1;
    }
  }
  if (!too_many && count == 3) {
    const auto a = read_i64(pieces[0]);
    const auto b = read_i64(pieces[1]);
    const auto c = read_i64(pieces[2]);
    if (a && b && c) {
      // A first piece of four characters means year, month, day; otherwise the order is month,
      // day, year, so "5/3/2024" is the third of May. Three numbers are final either way:
      // "25/3/2024" has month 25 and gives nullopt, with no second try as day first.
      if (pieces[0].size() == 4) return dated(valid_ymd(sys, *a, *b, *c), kDateIso);
      return dated(valid_ymd(sys, expand_year(pieces[2], *c), *a, *b), kDateUs);
    }
    if (a && c) {
      if (const auto m = month_from_name(pieces[1])) {
        return dated(valid_ymd(sys, expand_year(pieces[2], *c), *m, *a), kDateDayMonthYear);
      }
    }
  } else if (!too_many && count == 2) {
    const auto a = read_i64(pieces[0]);
    const auto b = read_i64(pieces[1]);
    if (a && b && *a >= 1 && *a <= 12) {
      // The day reading comes before the year reading: "3/5" is the fifth of March in the given
      // year, while "3/2024" is the first of March 2024. "2/30" passes this range test but is
      // refused by valid_ymd.
      if (*b >= 1 && *b <= 31) return dated(valid_ymd(sys, year, *a, *b), kDateDayMonth);
      if (pieces[1].size() == 4) return dated(valid_ymd(sys, *b, *a, 1), kDateMonthYear);
    }
    if (a) {
      if (const auto m = month_from_name(pieces[1])) {
        return dated(valid_ymd(sys, year, *m, *a), kDateDayMonth);
      }
    }
    if (b) {
      // With the month name in front the number is a year, not a day: "mar-5" is the first of
      // March 2005, whereas "5-mar" above is the fifth of March.
      if (const auto m = month_from_name(pieces[0])) {
        return dated(valid_ymd(sys, expand_year(pieces[1], *b), *m, 1), kDateMonthYear);
      }
    }
  }
  return parse_date_words(t, sys);
}

std::optional<int> month_from_name(std::string_view text) {
  // Three letters are the shortest prefix that tells all twelve names apart; "ma" could be March
  // or May. Longer prefixes such as "sept" match too.
  if (text.size() < 3) return std::nullopt;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    const std::string_view name = kMonths[i];
    if (text.size() > name.size()) continue;
    bool prefix = true;
    for (std::size_t k = 0; k < text.size() && prefix; ++k)
      prefix = plv_base::ascii::lower(text[k]) == name[k];
    if (prefix) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

std::int32_t year_of_clock(std::optional<double> unix_ms) {
  // A clock that reads before 1970 is not trusted; typed dates without a year
  // then fall in a fixed year rather than a meaningless one.
  constexpr std::int32_t kFallbackYear = 2026;
  if (!unix_ms || !std::isfinite(*unix_ms) || *unix_ms < 0) return kFallbackYear;
  const double days = std::floor(*unix_ms / 86400000.0);
  // Tested before the cast, because converting a double outside the range of int64 is undefined.
  // Even 1e12 days is over 2.7 billion years, more than an int32 holds, so the year is tested
  // again below.
  if (days > 1e12) return kFallbackYear;
  const auto c = date::civil_from_days(static_cast<std::int64_t>(days));
  if (c.year > INT32_MAX) return kFallbackYear;
  return static_cast<std::int32_t>(c.year);
}

std::int32_t current_year() { return year_of_clock(date::unix_now_ms()); }

std::optional<double> valid_ymd(DateSystem sys, std::int64_t year, std::int64_t month,
                                std::int64_t day) {
  // The month must be checked before it indexes kLengths.
  if (month < 1 || month > 12 || year < 1900 || day < 1) return std::nullopt;
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int64_t length = kLengths[month - 1];
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The 1900 date system counts a 29 February 1900 that the calendar never had, so that day is
    // accepted there and refused under D1904. Other years follow the usual rule: 2000 is a leap
    // year and 2100 is not.
    if (leap || (year == 1900 && sys != DateSystem::D1904)) length = 29;
  }
  if (day > length) return std::nullopt;
  return date::serial_from_ymd(sys, year, month, day);
}

}  // namespace cellwright_core::parse
