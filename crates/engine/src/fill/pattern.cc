// Pattern detection and continuation of the fill engine, with the helpers it shares: numbers
// inside texts, full case mapping, month steps and the rounding to 15 significant digits.
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>
#include <cmath>
#include <limits>

#include "cellwright_core/date.h"
#include "cellwright_engine/fill.h"
#include "cellwright_numfmt/parse_cache.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::fill {

namespace {

// UTF-8 to UTF-16 with ill-formed bytes read as U+FFFD.
std::u16string to_u16(std::string_view s) {
  std::u16string out;
  // A UTF-8 byte never turns into more than one UTF-16 unit, so the byte count is enough room.
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t c = plv_base::utf8::decode(s, pos);
    if (c >= 0x10000) {
      // A surrogate pair carries the 20 bits left after subtracting 0x10000. For U+1F600 these are
      // 0xF600: the upper ten (0x3D) give 0xD83D and the lower ten (0x200) give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string to_u8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Two units are joined only when a lead surrogate is followed by a trail one; the extra ++i
    // then skips the trail. The length test has to come before the look at s[i + 1].
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    plv_base::utf8::append(out, c);
  }
  return out;
}

// Full case mapping of a UTF-16 text in the root locale.
std::u16string map_case(const std::u16string& in, bool upper) {
  if (in.empty()) return in;
  // Mapping can lengthen a text, as "ß" becomes "SS" in upper case. Eight spare units cover the
  // usual growth, and the second attempt covers the rest.
  std::u16string out(in.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The status starts afresh on each attempt, because ICU functions return at once when they are
    // handed a failure code.
    UErrorCode st = U_ZERO_ERROR;
    const auto cap = static_cast<std::int32_t>(out.size());
    const auto len = static_cast<std::int32_t>(in.size());
    auto* dst = reinterpret_cast<UChar*>(out.data());
    const auto* src = reinterpret_cast<const UChar*>(in.data());
    const std::int32_t n = upper ? u_strToUpper(dst, cap, src, len, "", &st)
                                 : u_strToLower(dst, cap, src, len, "", &st);
    // On overflow ICU still returns the full length, so the retry has a buffer of the right size,
    // with one more unit for the terminator.
    if (st == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(n) + 1, u'\0');
      continue;
    }
    if (U_FAILURE(st)) return in;
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
  return in;
}

bool all_ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string ascii_case(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) c = upper ? plv_base::ascii::upper(c) : plv_base::ascii::lower(c);
  return out;
}

std::string case_whole(std::string_view s, bool upper) {
  // ASCII letters map the same way in the root locale, so plain texts skip the trip through
  // UTF-16.
  if (all_ascii(s)) return ascii_case(s, upper);
  return to_u8(map_case(to_u16(s), upper));
}

const std::vector<std::vector<std::string>>& builtin_lists() {
  // The order decides ties, since detection takes the first list that holds all the source texts.
  // "May" alone matches the short months and goes on with "Jun"; "May", "June" fails there and
  // falls through to the full names.
  static const std::vector<std::vector<std::string>> lists = {
      {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September",
       "October", "November", "December"},
      {"Q1", "Q2", "Q3", "Q4"},
  };
  return lists;
}

std::optional<std::size_t> index_in(const std::vector<std::string>& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (plv_base::ascii::iequal(list[i], text)) return i;
  return std::nullopt;
}

bool has_letter_case(std::string_view s, bool upper) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto c = static_cast<UChar32>(plv_base::utf8::decode(s, pos));
    if (upper ? u_isUUppercase(c) : u_isULowercase(c)) return true;
  }
  return false;
}

bool has_letter(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (u_hasBinaryProperty(static_cast<UChar32>(plv_base::utf8::decode(s, pos)), UCHAR_ALPHABETIC))
      return true;
  }
  return false;
}

// The date test of a lone number's format: any "d" or "y", or an "m" without an "h".
bool date_format(std::string_view code) {
  const bool m = code.find('m') != std::string_view::npos;
  const bool h = code.find('h') != std::string_view::npos;
  return code.find('d') != std::string_view::npos || code.find('y') != std::string_view::npos ||
         (m && !h);
}

Value number_or_num_error(double v) {
  if (!std::isfinite(v)) return Value::error(cellwright_core::value::CellError::Num);
  if (v == 0) v = 0;  // -0 is stored as 0
  return Value::number(v);
}

std::int64_t mod_nonneg(__int128 a, std::int64_t m) {
  // The remainder takes the sign of the dividend, so -1 with m = 7 gives -1 and is lifted to 6.
  // `m` must be positive. The wide dividend lets callers pass products that would not fit in 64
  // bits.
  __int128 r = a % m;
  if (r < 0) r += m;
  return static_cast<std::int64_t>(r);
}

std::string ordinal_letters(std::uint64_t n) {
  const std::uint64_t h = n % 100;
  // The teens are tested before the last digit: 111 gets "th", while 121 gets "st".
  if (h == 11 || h == 12 || h == 13) return "th";
  switch (n % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

// Builds the text for the stepped number `x`. `base` is the number of the source cell the fill
// starts from and serves only to decide whether the text counts in quarters.
std::string numbered_text(const Pattern::Numbered& p, std::int64_t base, std::int64_t x) {
  std::string lower_prefix(plv_base::utf8::trim_white_space_end(p.prefix));
  for (char& c : lower_prefix) c = plv_base::ascii::lower(c);
  std::uint64_t number;
  // Quarters wrap around: from "Qtr 4", x = 5 gives (5 - 1) mod 4 + 1 = 1, and going back from
  // "Qtr 1", x = 0 gives 4. A source such as "Qtr 5" is outside 1 to 4 and simply counts on to 6.
  if (base >= 1 && base <= 4 && p.suffix.empty() &&
      (lower_prefix == "q" || lower_prefix == "qtr" || lower_prefix == "quarter")) {
    number = static_cast<std::uint64_t>(mod_nonneg(static_cast<__int128>(x) - 1, 4) + 1);
  } else {
    // A negative number is written by its magnitude, so counting down from "Item 1" gives "Item 0"
    // and then "Item 1". The negation is done unsigned because the smallest int64 has no positive
    // counterpart.
    number = x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x);
  }
  std::string suffix = p.suffix;
  if (suffix.size() >= 2) {
    const std::string two{plv_base::ascii::lower(suffix[0]), plv_base::ascii::lower(suffix[1])};
    bool rest_ok = true;
    // The two letters count as an ordinal ending only when no letter or numeral follows them: "1st
    // place" becomes "2nd place", but the "nd" in "2ndary" stays as it is.
    if (suffix.size() > 2) {
      std::size_t pos = 2;
      const auto c = static_cast<UChar32>(plv_base::utf8::decode(suffix, pos));
      rest_ok = !(u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
                  u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE);
    }
    if ((two == "st" || two == "nd" || two == "rd" || two == "th") && rest_ok) {
      std::string letters = ordinal_letters(number);
      const bool upper =
          suffix[0] >= 'A' && suffix[0] <= 'Z' && suffix[1] >= 'A' && suffix[1] <= 'Z';
      // The new letters are capitals only if both old ones were: "1ST" leads to "2ND", "1St" to
      // "2nd".
      if (upper) letters = ascii_case(letters, true);
      suffix.replace(0, 2, letters);
    }
  }
  std::string digits = std::to_string(number);
  // Zeros fill up to the width of the source and a longer number simply grows: with width 3, 10 is
  // written "010" and 1000 stays "1000".
  if (digits.size() < p.width) digits.insert(0, p.width - digits.size(), '0');
  return p.prefix + digits + suffix;
}

}  // namespace

// Mode 1 is upper case, 2 lower case, 3 a capital first character with the rest in lower case; any
// other value returns the text unchanged. Flash fill's learner tries these same numbers and stores
// them in its pieces, so they must keep their meaning.
std::string apply_case(std::string_view text, std::uint8_t mode) {
  switch (mode) {
    case 1:
      return case_whole(text, true);
    case 2:
      return case_whole(text, false);
    case 3: {
      if (text.empty()) return std::string();
      std::size_t pos = 0;
      // Decoding moves `pos` past one whole character, so the split cannot cut a multibyte
      // sequence in two.
      plv_base::utf8::decode(text, pos);
      return case_whole(text.substr(0, pos), true) + case_whole(text.substr(pos), false);
    }
    default:
      return std::string(text);
  }
}

// Splits around the last run of ASCII digits, so earlier digits stay in the prefix: "A1-007x"
// gives prefix "A1-", number 7, suffix "x" and width 3. A text without digits gives nullopt.
std::optional<SplitNum> split_num(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && !plv_base::ascii::is_digit(text[end - 1])) --end;
  if (end == 0) return std::nullopt;
  std::size_t start = end;
  while (start > 0 && plv_base::ascii::is_digit(text[start - 1])) --start;
  std::uint64_t n = 0;
  for (std::size_t i = start; i < end; ++i) {
    const auto d = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before the multiplication, so `n` never exceeds the int64 maximum and the cast below
    // keeps its value. A longer digit run rejects the whole text.
    if (n > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / 10)
      return std::nullopt;
    n = n * 10 + d;
  }
  SplitNum out;
  out.prefix = std::string(text.substr(0, start));
  out.suffix = std::string(text.substr(end));
  out.number = static_cast<std::int64_t>(n);
  // Only a leading zero asks for padding; width 1 means none, as any number has at least one
  // digit.
  out.width = text[start] == '0' ? static_cast<std::uint32_t>(end - start) : 1;
  return out;
}

std::optional<double> add_months_clamped(DateSystem system, double serial, std::int64_t months) {
  const auto parts = cellwright_core::date::datetime_from_serial(system, serial);
  if (!parts) return std::nullopt;
  // The date becomes a single count of months, so adding carries over years by itself. For 31
  // January 2024 plus one month, 2024 * 12 + 0 + 1 = 24289 splits into year 2024 and remainder 1,
  // which is February, and the day is cut to 29.
  std::int64_t total = 0;
  if (__builtin_mul_overflow(std::int64_t{parts->year}, std::int64_t{12}, &total) ||
      __builtin_add_overflow(total, std::int64_t{parts->month - 1}, &total) ||
      __builtin_add_overflow(total, months, &total))
    return std::nullopt;
  std::int64_t year = total / 12;
  std::int64_t month = total % 12;
  // Division truncates toward zero, so a negative total leaves a negative remainder; borrowing a
  // year brings the month back into 0 to 11.
  if (month < 0) {
    month += 12;
    year -= 1;
  }
  month += 1;
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int64_t len = kDays[static_cast<std::size_t>(month - 1)];
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && leap) len = 29;
  const std::int64_t day = std::min<std::int64_t>(parts->day, len);
  // The lenient date builder adds 1900 to small years; such years are out of range here.
  if (year < 1900) return std::nullopt;
  return cellwright_core::date::serial_from_ymd(system, year, month, day);
}

double round15(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  // `k` is the power of ten that puts 15 digits before the decimal point. For 0.1 + 0.2 the
  // logarithm's floor is -1, so k = 15; the scaled value rounds to 300000000000000 and dividing
  // gives 0.3.
  const int k = 14 - static_cast<int>(std::floor(std::log10(std::fabs(v))));
  const double q = std::pow(10.0, k);
  // For tiny values such as 1e-300 the power itself overflows to infinity; the value is then
  // returned unrounded.
  if (!std::isfinite(q) || q == 0) return v;
  const double scaled = v * q;
  if (!std::isfinite(scaled)) return v;
  return std::round(scaled) / q;
}

std::optional<Pattern> Pattern::detect(const std::vector<SourceItem>& items,
                                       const std::vector<std::vector<std::string>>& custom_lists,
                                       DateSystem system, std::string_view format_code) {
  // From here on there is at least one item, which the calls to front, back and [0] below rely on.
  // A nullopt result means that no pattern was found.
  if (items.empty()) return std::nullopt;
  for (const auto& it : items)
    if (it.cell != nullptr && it.cell->formula) return std::nullopt;
  auto value_of = [](const SourceItem& it) -> const Value& {
    // The lambda returns a reference, so the value standing in for a missing cell has to outlive
    // the call.
    static const Value kEmpty;
    return it.cell != nullptr ? it.cell->value : kEmpty;
  };

  // Both flags need every item to agree. A mix of numbers and texts, or a single empty cell,
  // clears both and ends without a pattern.
  bool numbers = true, texts = true;
  for (const auto& it : items) {
    const Value& v = value_of(it);
    numbers = numbers && v.is_number();
    texts = texts && v.is_text();
  }

  if (numbers) {
    const bool date = date_format(format_code);
    // One number shows no step of its own, so the format supplies it: a day for a date, an hour
    // (1/24) for a time. A plain number has no pattern.
    if (items.size() == 1) {
      const double x = value_of(items[0]).as_number();
      if (date) return Pattern{Linear{x, x, 1.0}};
      if (cellwright_numfmt::parse_cache::get(format_code).kind() ==
          cellwright_numfmt::FormatKind::Time)
        return Pattern{Linear{x, x, 1.0 / 24.0}};
      return std::nullopt;
    }
    if (date) {
      const double a = value_of(items[0]).as_number();
      const double b = value_of(items[1]).as_number();
      const auto da = cellwright_core::date::datetime_from_serial(system, a);
      const auto db = cellwright_core::date::datetime_from_serial(system, b);
      // The same day in different months means a step in months: 15 January and 15 March give 2.
      // Two dates in one month, or with different days, fall through to the straight line below.
      if (da && db && da->day == db->day && (da->year != db->year || da->month != db->month)) {
        const std::int64_t months =
            (std::int64_t{db->year} - da->year) * 12 + (std::int64_t{db->month} - da->month);
        return Pattern{Months{value_of(items.back()).as_number(), a, months}};
      }
    }
    // Fits a least-squares line over the positions 0 to n - 1, centred on their mean `g`. For 1,
    // 2, 4: g = 1, h = 7/3, num = 3 and den = 2, so the slope is 1.5.
    const double n = static_cast<double>(items.size());
    const double g = (n - 1) / 2;
    double sum = 0;
    for (const auto& it : items) sum += value_of(it).as_number();
    const double h = sum / n;
    double num = 0, den = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const double di = static_cast<double>(i) - g;
      num += di * (value_of(items[i]).as_number() - h);
      den += di * di;
    }
    const double slope = den == 0 ? 0 : num / den;
    // The stored ends are points on the fitted line, not the cells' own values: for 1, 2, 4 the
    // last is about 3.83, so the next cell gets about 5.33.
    return Pattern{Linear{h + (n - 1 - g) * slope, h - g * slope, slope}};
  }

  if (texts) {
    auto try_list = [&](const std::vector<std::string>& list) -> std::optional<Pattern> {
      std::vector<std::size_t> idx;
      idx.reserve(items.size());
      for (const auto& it : items) {
        auto i = index_in(list, value_of(it).as_text());
        if (!i) return std::nullopt;
        idx.push_back(*i);
      }
      List l;
      l.entries = list;
      l.last = static_cast<std::int64_t>(idx.back());
      l.first = static_cast<std::int64_t>(idx.front());
      // The step is the distance between the first two entries and may be negative. "Sat", "Sun"
      // gives 0 - 6 = -6, which works as +1 once value_at wraps it modulo 7.
      l.step = idx.size() > 1
                   ? static_cast<std::int64_t>(idx[1]) - static_cast<std::int64_t>(idx[0])
                   : 1;
      const std::string_view first = value_of(items[0]).as_text();
      // Capitals are kept only for a text longer than one byte, since a single capital letter does
      // not tell upper case from a capitalised entry.
      l.upper = !has_letter_case(first, false) && has_letter(first) && first.size() > 1;
      l.lower = !has_letter_case(first, true);
      return Pattern{std::move(l)};
    };
    // Custom lists come first, so they win over a built-in list that holds the same texts.
    for (const auto& list : custom_lists)
      if (auto p = try_list(list)) return p;
    for (const auto& list : builtin_lists())
      if (auto p = try_list(list)) return p;

    std::vector<SplitNum> parts;
    parts.reserve(items.size());
    for (const auto& it : items) {
      auto s = split_num(value_of(it).as_text());
      if (!s) return std::nullopt;
      if (!parts.empty() && (s->prefix != parts[0].prefix || s->suffix != parts[0].suffix))
        return std::nullopt;
      parts.push_back(std::move(*s));
    }
    Numbered p;
    p.prefix = parts[0].prefix;
    p.suffix = parts[0].suffix;
    p.last = parts.back().number;
    p.first = parts[0].number;
    // Both numbers lie between 0 and the int64 maximum, so their difference cannot overflow.
    p.step = parts.size() > 1 ? parts[1].number - parts[0].number : 1;
    p.width = parts[0].width;
    return Pattern{std::move(p)};
  }
  return std::nullopt;
}

Value Pattern::value_at(std::int64_t n, int direction, const Value& copied,
                        DateSystem system) const {
  // `n` is the distance from the edge of the source: filling forward counts from the last item,
  // filling back from the first.
  const bool fwd = direction >= 0;
  if (const auto* l = std::get_if<Linear>(&kind)) {
    const double b = fwd ? l->last : l->first;
    // Each value is computed from the edge and not from its neighbour, so rounding errors do not
    // add up along the fill.
    const double v = b + l->step * static_cast<double>(n * direction);
    return number_or_num_error(round15(v));
  }
  if (const auto* m = std::get_if<Months>(&kind)) {
    const double b = fwd ? m->last : m->first;
    std::int64_t by = 0;
    // If the month count overflows or the date leaves the supported range, the cell gets `copied`
    // instead. Counting from the edge also keeps a shortened day from sticking: 31 January gives
    // 29 February 2024 and then 31 March.
    if (__builtin_mul_overflow(m->months, n * direction, &by)) return copied;
    const auto d = add_months_clamped(system, b, by);
    if (!d) return copied;
    return number_or_num_error(*d);
  }
  if (const auto* l = std::get_if<List>(&kind)) {
    if (l->entries.empty()) return copied;
    const std::int64_t b = fwd ? l->last : l->first;
    const auto size = static_cast<std::int64_t>(l->entries.size());
    // The position is taken in 128 bits and wrapped: after "Sat" (6) comes 7 mod 7 = 0, "Sun", and
    // before "Sun" comes -1, which wraps to 6.
    const __int128 at = static_cast<__int128>(b) +
                        static_cast<__int128>(n) * direction * static_cast<__int128>(l->step);
    const std::string& entry = l->entries[static_cast<std::size_t>(mod_nonneg(at, size))];
    if (l->upper) return Value::text(apply_case(entry, 1));
    if (l->lower) {
      std::size_t pos = 0;
      const auto c = entry.empty() ? 0 : static_cast<UChar32>(plv_base::utf8::decode(entry, pos));
      if (entry.empty() || u_isUUppercase(c)) return Value::text(entry);
      return Value::text(apply_case(entry, 2));
    }
    return Value::text(entry);
  }
  const auto& p = std::get<Numbered>(kind);
  const std::int64_t b = fwd ? p.last : p.first;
  // Wrapping 64-bit arithmetic, done unsigned.
  const std::uint64_t x = static_cast<std::uint64_t>(b) +
                          static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(direction) *
                              static_cast<std::uint64_t>(p.step);
  // Passes the edge number `b` along with `x`, because the quarter test looks at the source and
  // not at the stepped value.
  return Value::text(numbered_text(p, b, static_cast<std::int64_t>(x)));
}

}  // namespace cellwright_engine::fill
