// Recognising and reading the written forms of dates in category cells.
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "dates/internal.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/dates/dates.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::dates {
namespace {

// Plain ASCII range test that takes no account of locale. It tells a maintainer what counts as a
// digit throughout the date reading, so full-width or Arabic digits make a cell fail the strict
// forms.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// An empty text passes, so callers test the length as well: month_name and iso_date both require
// exact or bounded sizes before they trust the result.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}
using plv_base::utf8::is_continuation;

// Letters and digits outside ASCII, by the blocks whose characters are
// (nearly all) letters or digits; punctuation and symbol blocks are left out.
bool is_unicode_alnum(char32_t c) {
  // Both ends are inclusive, so a single character is written with lo equal to hi.
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kRanges[] = {
      {0x00AA, 0x00AA}, {0x00B2, 0x00B3},   {0x00B5, 0x00B5}, {0x00B9, 0x00BA}, {0x00BC, 0x00BE},
      {0x00C0, 0x00D6}, {0x00D8, 0x00F6},   {0x00F8, 0x02C1}, {0x02C6, 0x02D1}, {0x02E0, 0x02E4},
      {0x0370, 0x0374}, {0x0376, 0x037D},   {0x0386, 0x0386}, {0x0388, 0x03FF}, {0x0400, 0x0481},
      {0x048A, 0x052F}, {0x0531, 0x0556},   {0x0560, 0x0588}, {0x05D0, 0x05EA}, {0x0620, 0x064A},
      {0x0660, 0x0669}, {0x066E, 0x06D3},   {0x06F0, 0x06FC}, {0x0904, 0x0939}, {0x0966, 0x096F},
      {0x0E01, 0x0E30}, {0x0E50, 0x0E59},   {0x10A0, 0x10FF}, {0x1100, 0x11FF}, {0x1E00, 0x1FBC},
      {0x2070, 0x2079}, {0x2080, 0x2089},   {0x2150, 0x2189}, {0x2460, 0x249B}, {0x3041, 0x3096},
      {0x30A1, 0x30FA}, {0x3105, 0x312F},   {0x3131, 0x318E}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
      {0xFF66, 0xFFDC}, {0x20000, 0x2FA1F},
  };
  for (const Range& r : kRanges) {
    if (c >= r.lo && c <= r.hi) return true;
  }
  return false;
}

// Decides what may follow the first three letters of a month name. ASCII is tested directly, with
// the underscore counted as a word character, and the table is consulted for the rest.
bool is_word_char(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return is_unicode_alnum(c);
}

// Counts characters rather than bytes by skipping UTF-8 continuation bytes, so "2024年" is five
// characters although it takes seven bytes.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if (!is_continuation(c)) ++n;
  }
  return n;
}

// Neighbouring separators give empty parts, and a text without the separator comes back as one
// part, so the result has at least one entry. The parts are views into `s`, whose storage must
// outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// Leading number of a part: white space, an optional sign, then digits; the
// accumulation wraps around on overflow.
std::int64_t leading_number(std::string_view part) {
  // Reading stops at the first character that is not a digit, so "05th" gives 5, and a part
  // without leading digits gives 0 rather than a failure.
  part = plv_base::utf8::trim_white_space_start(part);
  bool negative = false;
  if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
    negative = part.front() == '-';
    part.remove_prefix(1);
  }
  // The sum is kept unsigned because signed overflow would be undefined behaviour; the negation
  // below is done unsigned for the same reason.
  std::uint64_t n = 0;
  for (char c : part) {
    if (!is_digit(c)) break;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (negative) n = std::uint64_t{0} - n;
  return static_cast<std::int64_t>(n);
}

std::int64_t digits_value(std::string_view s) { return leading_number(s); }

// Returns an owned copy, empty for anything but a string. parse keeps it in a local because the
// parts it splits off are views into it.
std::string trimmed_text(const plv_json::Value& value) {
  if (!value.is_string()) return {};
  return std::string(plv_base::utf8::trim_white_space(value.get_ref<const std::string&>()));
}

std::optional<double> number_or_text(const plv_json::Value& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    // A text too large for a double names no date, rather than the last one.
    const std::optional<double> v = document::decimal(trimmed_text(value));
    if (v && std::isfinite(*v)) return v;
  }
  return std::nullopt;
}

DateTime from_milliseconds(double ms) {
  // Rounding goes down rather than towards zero, so moments before 1970 land on the right day: -1
  // ms becomes second -1, which is day -1 at second 86399, or 1969-12-31 23:59:59.
  const std::int64_t seconds = wrap::saturating(std::floor(ms / 1000));
  return from_days(wrap::floor_div(seconds, 86400), wrap::floor_mod(seconds, 86400));
}

Detection make_detection(const char* format, double confidence, std::optional<char> separator,
                         bool four) {
  Detection d;
  d.format = format;
  d.confidence = confidence;
  d.separator = separator;
  d.four_digit_year = four;
  return d;
}

}  // namespace

// Matches on the first three letters without regard to ASCII case and returns a zero-based
// position in kMonthAbbrev. The remaining characters need only be word characters: "Mar", "MARCH"
// and "Marzo" agree, while "Mar." is refused for its full stop.
std::optional<int> month_index(std::string_view word) {
  if (word.size() < 3) return std::nullopt;
  // A continuation byte here means that the three-byte cut below would fall inside a character.
  if (word.size() > 3 && is_continuation(word[3])) return std::nullopt;
  const std::string head = plv_base::ascii::lower(word.substr(0, 3));
  for (std::size_t pos = 3; pos < word.size();) {
    std::size_t len = 1;
    // A character may take several bytes, so the loop advances by the length the decoder reports
    // in `len`.
    char32_t c = plv_base::utf8::decode_at(word, pos, len);
    if (!is_word_char(c)) return std::nullopt;
    pos += len;
  }
  for (std::size_t i = 0; i < kMonthAbbrev.size(); ++i) {
    if (head == plv_base::ascii::lower(kMonthAbbrev[i])) return static_cast<int>(i);
  }
  return std::nullopt;
}

// Reads "Mar 5, 2024" and "5 Mar 2024", both giving (2024, 2, 5): year, zero-based month, day. The
// year needs exactly four digits. The day is checked for one or two digits, not for its range.
std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> month_name(
    std::string_view text) {
  const std::vector<std::string_view> words = text::split_white_space(text);
  if (words.size() != 3) return std::nullopt;
  const std::string_view w0 = words[0], w1 = words[1], w2 = words[2];
  if (w2.size() != 4 || !all_digits(w2)) return std::nullopt;
  const std::int64_t year = digits_value(w2);
  auto short_number = [](std::string_view s) {
    return !s.empty() && s.size() <= 2 && all_digits(s);
  };
  if (auto m = month_index(w0)) {
    std::string_view day = w1;
    // One trailing comma is dropped, and just in the month-first form; "5, Mar 2024" is not
    // recognised.
    if (!day.empty() && day.back() == ',') day.remove_suffix(1);
    if (short_number(day)) return std::make_tuple(year, std::int64_t{*m}, digits_value(day));
  }
  if (auto m = month_index(w1)) {
    if (short_number(w0)) return std::make_tuple(year, std::int64_t{*m}, digits_value(w0));
  }
  return std::nullopt;
}

// Reads YYYY-MM-DD from the first ten bytes and ignores what follows, so a date with a time passes
// too. The month stays as written, one-based, unlike the one from month_name; parse subtracts 1
// for this form alone.
std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> iso_date(
    std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  // Refuses a text whose tenth byte is not the end of a character, before the cut at ten.
  if (text.size() > 10 && is_continuation(text[10])) return std::nullopt;
  const std::vector<std::string_view> parts = split(text.substr(0, 10), '-');
  if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2) {
    return std::nullopt;
  }
  for (std::string_view p : parts) {
    if (!all_digits(p)) return std::nullopt;
  }
  return std::make_tuple(digits_value(parts[0]), digits_value(parts[1]), digits_value(parts[2]));
}

// Reads HH:MM:SS from the first eight bytes and lets anything follow, such as ".000Z". Digits and
// colons are checked but ranges are not, so "99:99:99" still yields three numbers.
std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> time_of(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!is_digit(text[i])) return std::nullopt;
  }
  return std::make_tuple(digits_value(text.substr(0, 2)), digits_value(text.substr(3, 2)),
                         digits_value(text.substr(6, 2)));
}

// Gives the label used when a cell is not shown as a date: nothing for null, a string unchanged,
// and the JSON text for the rest, so the number 42 reads "42" and true reads "true".
std::string label_text(const plv_json::Value& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return plv_json::dump(value);
}

// Names the likeliest date form of a cell without building a date. Numbers are classed by size and
// texts by trying the strictest forms first. The confidence matters to category_labels, which
// parses from 0.5 upwards.
Detection detect(const plv_json::Value& value) {
  if (value.is_number()) {
    const double x = value.get<double>();
    // The size ranges do not overlap: 45000 is a serial day, 1700000000 is seconds and
    // 1700000000000 is milliseconds. Zero, negative numbers and fractions below 1 fall through to
    // "invalid".
    if (x >= 1 && x <= 100000) return make_detection("excel-serial", 0.9, std::nullopt, false);
    if (x > 100000 && x < 10000000000.0) {
      return make_detection("unix-timestamp", 0.95, std::nullopt, false);
    }
    if (x >= 10000000000.0) return make_detection("unix-timestamp-ms", 0.95, std::nullopt, false);
    return make_detection("invalid", 0, std::nullopt, false);
  }
  if (!value.is_string()) return make_detection("invalid", 0, std::nullopt, false);

  const std::string_view t = plv_base::utf8::trim_white_space(value.get_ref<const std::string&>());
  const std::size_t n = t.size();
  const bool iso = iso_date(t).has_value();
  if (n == 10 && iso) return make_detection("iso", 0.98, '-', true);
  // Nineteen bytes are the least that hold a date, one joining character and a time. This test
  // must precede the search for separators, which would pick the full stop in
  // "2024-03-05T10:00:00.000Z" and find too few parts.
  if (n != 10 && iso && n > 18 && (t[10] == 'T' || t[10] == ' ') && time_of(t.substr(11))) {
    return make_detection("iso-datetime", 0.98, '-', true);
  }
  // Tried before the split at spaces, where "Mar 5, 2024" would also give three parts and its
  // month word would count as the number 0.
  if (month_name(t)) return make_detection("month-name", 0.95, ' ', true);

  std::optional<char> sep;
  // The order of this list decides, not the position in the text: a slash anywhere wins over a
  // full stop, a hyphen or a space.
  for (char c : {'/', '.', '-', ' '}) {
    if (t.find(c) != std::string_view::npos) {
      sep = c;
      break;
    }
  }
  if (!sep) return make_detection("invalid", 0, std::nullopt, false);
  const std::vector<std::string_view> parts = split(t, *sep);
  if (parts.size() != 3) return make_detection("invalid", 0, std::nullopt, false);
  const std::int64_t a = leading_number(parts[0]);
  const std::int64_t b = leading_number(parts[1]);
  const bool four = char_count(parts[2]) == 4;
  if (char_count(parts[0]) == 4) {
    return make_detection("iso", (b <= 12 && a <= 12) ? 0.98 : 0.95, sep, four);
  }
  // A number above 12 cannot be a month, so "25/12/2024" is day first and "12/25/2024" month
  // first. When both could be months, as in "5/3/2024", day first is taken with the lower
  // confidence 0.7, which still passes the 0.5 limit in category_labels.
  if (a > 12) return make_detection(four ? "eu-long" : "eu-short", 0.95, sep, four);
  if (b > 12) return make_detection(four ? "us-long" : "us-short", 0.95, sep, four);
  return make_detection(four ? "eu-long" : "eu-short", 0.7, sep, four);
}

// Builds the date by following `detection.format`, so the detection should come from the same
// cell. DateTime::make is handed zero-based months, hence the subtraction for forms that count
// from 1. The wrapping helpers are used because the leading numbers can be as large as 64 bits
// allow.
std::optional<DateTime> parse(const plv_json::Value& value, const Detection& detection) {
  const std::string text = trimmed_text(value);
  const std::string& f = detection.format;
  if (f == "iso") {
    const std::vector<std::string_view> parts = split(text, '-');
    if (parts.size() < 3) return std::nullopt;
    return DateTime::make(leading_number(parts[0]), wrap::sub(leading_number(parts[1]), 1),
                          leading_number(parts[2]), 0, 0, 0);
  }
  if (f == "us-long" || f == "us-short" || f == "eu-long" || f == "eu-short") {
    if (!detection.separator) return std::nullopt;
    const std::vector<std::string_view> parts = split(text, *detection.separator);
    if (parts.size() < 3) return std::nullopt;
    const std::int64_t y = leading_number(parts[2]);
    // Two-digit years split at 50: "24" becomes 2024, "49" becomes 2049 and "50" becomes 1950.
    const std::int64_t year = detection.four_digit_year ? y : wrap::add(y, y < 50 ? 2000 : 1900);
    std::int64_t month = leading_number(parts[1]);
    std::int64_t day = leading_number(parts[0]);
    // The parts were read day first; the month-first forms just exchange them.
    if (f.starts_with("us")) std::swap(month, day);
    return DateTime::make(year, wrap::sub(month, 1), day, 0, 0, 0);
  }
  if (f == "month-name") {
    auto ymd = month_name(text);
    if (!ymd) return std::nullopt;
    return DateTime::make(std::get<0>(*ymd), std::get<1>(*ymd), std::get<2>(*ymd), 0, 0, 0);
  }
  // Serial 45000 becomes day 45000 - 25569 = 19431 after 1970-01-01, which is 2023-03-15. The
  // fraction, which holds the time of day, is cut off.
  if (f == "excel-serial") {
    auto x = number_or_text(value);
    if (!x) return std::nullopt;
    // Day 0 of the spreadsheet's serial numbers is 1899-12-30.
    return from_days(wrap::add(-25569, wrap::saturating(std::trunc(*x))), 0);
  }
  if (f == "iso-datetime") {
    auto ymd = iso_date(text);
    // The length test keeps the substr call below in range, since it throws when its start lies
    // beyond the end.
    if (!ymd || text.size() < 11) return std::nullopt;
    auto hms = time_of(std::string_view(text).substr(11));
    if (!hms) return std::nullopt;
    return DateTime::make(std::get<0>(*ymd), wrap::sub(std::get<1>(*ymd), 1), std::get<2>(*ymd),
                          std::get<0>(*hms), std::get<1>(*hms), std::get<2>(*hms));
  }
  if (f == "unix-timestamp") {
    auto x = number_or_text(value);
    if (!x) return std::nullopt;
    return from_milliseconds(*x * 1000);
  }
  if (f == "unix-timestamp-ms") {
    auto x = number_or_text(value);
    if (!x) return std::nullopt;
    return from_milliseconds(*x);
  }
  return std::nullopt;
}

// Returns one label for each category, in order. The plain labels are built first and are returned
// unchanged unless dates are switched on and enough cells read as dates.
std::vector<std::string> category_labels(const std::vector<plv_json::Value>& categories,
                                         const plv_json::Value& settings) {
  std::vector<std::string> labels;
  labels.reserve(categories.size());
  for (const plv_json::Value& cell : categories) labels.push_back(label_text(cell));

  const plv_json::Value* treat =
      settings.is_object() && settings.contains("treatAsDate") ? &settings["treatAsDate"] : nullptr;
  if (treat == nullptr || !treat->is_boolean() || !treat->get<bool>()) return labels;

  // Has one entry for each category, empty where no date was read, so it can be indexed together
  // with `labels` below.
  std::vector<std::optional<DateTime>> dated_cells;
  std::size_t dated = 0, filled = 0;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    const Detection d = detect(categories[i]);
    std::optional<DateTime> date;
    if (d.confidence >= 0.5) date = parse(categories[i], d);
    if (date) ++dated;
    if (!plv_base::utf8::trim_white_space(labels[i]).empty()) ++filled;
    dated_cells.push_back(date);
  }
  // At least half of the cells that are not blank must be dates. With four filled cells, two dates
  // are enough and one is not. Blank cells do not count against the column, and a column of blanks
  // is left alone.
  if (filled == 0 || static_cast<double>(dated) < static_cast<double>(filled) * 0.5) return labels;

  std::string pattern = "MMM D, YYYY";
  // `settings` is known to be an object here, because `treat` was found in it. A missing, empty or
  // non-text format keeps the default pattern.
  auto it = settings.find("format");
  if (it != settings.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    pattern = it->get<std::string>();
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // In a column that passed, a cell that is not a date keeps its own text beside the reformatted
    // ones.
    if (labels[i].empty()) continue;
    if (dated_cells[i]) labels[i] = format(*dated_cells[i], pattern);
  }
  return labels;
}

}  // namespace plv_pptx_engine::dates
