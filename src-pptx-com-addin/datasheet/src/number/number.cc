/*
 * Decides whether a text is a number by taking it apart in stages. `parse_number_text` first tries
 * `scientific`; if the text has another form, `split_affixes` strips it down to a core of digits
 * and separators, `separator_roles` says what "." and "," mean in that core, `groups_well` checks
 * the thousands groups and `read_double` reads the plain decimal text rebuilt from it. A stage
 * that fails ends the attempt with no number. `detect_column_cultures` runs the split and role
 * stages under both cultures to find the cells that settle a column's culture.
 */
#include "plv_pptx_datasheet/number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_datasheet::number {

namespace {

using plv_base::ascii::is_alpha;
using plv_base::ascii::is_digit;

// A number is trimmed of Unicode's White_Space and the byte-order mark.
using plv_base::utf8::trim_white_space_or_bom;
using plv_base::utf8::trim_white_space_or_bom_start;

constexpr std::array<std::string_view, 37> kSymbols = {
    "$", "€", "£", "¥", "₹",   "₽", "₩",   "₪", "₦", "₨", "₡",  "₴", "₵",
    "₸", "₱", "₲", "₺", "₼", "₾", "₿", "¢", "฿", "₫", "₤",  "₧", "₮",
    "₯", "៛", "₠", "₢", "₣",   "₥",   "₰",   "₳", "₶", "₷", "₻"};

constexpr std::array<std::string_view, 32> kCodes = {
    "USD", "EUR", "GBP", "JPY", "CHF", "CAD", "AUD", "NZD", "SEK", "NOK", "DKK",
    "PLN", "CZK", "HUF", "INR", "CNY", "RMB", "HKD", "SGD", "ZAR", "BRL", "MXN",
    "RUB", "TRY", "KRW", "AED", "SAR", "ILS", "THB", "IDR", "MYR", "PHP"};

// Tried before the single symbols: "US$5" opens with a letter, so "$" alone would not match at its
// front.
constexpr std::array<std::string_view, 7> kDollarPrefixes = {"US$", "A$", "C$", "NZ$",
                                                             "HK$", "S$", "R$"};

struct Magnitude {
  std::string_view word;
  std::int32_t power;
};
// Compared with the whole text after the last digit, so "m" cannot claim "mln" and the order of
// the entries does not matter.
constexpr std::array<Magnitude, 13> kMagnitudes = {{{"k", 3},
                                                    {"thousand", 3},
                                                    {"m", 6},
                                                    {"mm", 6},
                                                    {"mn", 6},
                                                    {"mln", 6},
                                                    {"million", 6},
                                                    {"b", 9},
                                                    {"bn", 9},
                                                    {"billion", 9},
                                                    {"t", 12},
                                                    {"tn", 12},
                                                    {"trillion", 12}}};

// Signs and dashes that people and word processors write for a minus, and the
// non-breaking and thin spaces of formatted reports.
std::string normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto d = plv_base::utf8::decode_at(text, pos);
    const char32_t c = d.code;
    if (d.valid &&
        (c == 0x2212 || c == 0xFE63 || c == 0xFF0D || c == 0x2012 || c == 0x2013 || c == 0x2014)) {
      out += '-';
    } else if (d.valid && (c == 0xA0 || c == 0x2007 || c == 0x2009 || c == 0x200A || c == 0x202F)) {
      out += ' ';
    } else if (d.valid && (c == 0x2BC || c == 0x2019)) {
      out += '\'';
    } else {
      // Bytes that do not decode are copied as they are; `split_affixes` later refuses a text that
      // still holds anything outside ASCII.
      out.append(text.substr(pos, d.size));
    }
    pos += d.size;
  }
  return out;
}

// One pass of sign, currency, percent and parenthesis removal; the caller repeats it.
void strip_pass(std::string_view& t, bool& negative, bool& percent) {
  // Each minus flips the sign instead of setting it, so two cancel out: "--5" ends as 5 after two
  // passes.
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    if (t.front() == '-') negative = !negative;
    t = trim_white_space_or_bom(t.substr(1));
  }
  if (!t.empty() && (t.back() == '+' || t.back() == '-')) {
    if (t.back() == '-') negative = !negative;
    t = trim_white_space_or_bom(t.substr(0, t.size() - 1));
  }

  // At most one prefix, the first kind that applies.
  bool removed = false;
  for (std::string_view p : kDollarPrefixes) {
    if (plv_base::ascii::istarts_with(t, p)) {
      t.remove_prefix(p.size());
      removed = true;
      break;
    }
  }
  if (!removed) {
    for (std::string_view s : kSymbols) {
      if (t.starts_with(s)) {
        t.remove_prefix(s.size());
        removed = true;
        break;
      }
    }
  }
  if (!removed) {
    for (std::string_view code : kCodes) {
      // The letter test keeps a code from being cut out of a longer word: "USD 5" loses its code,
      // "USDT 5" keeps its letters and stays text.
      if (plv_base::ascii::istarts_with(t, code) &&
          (t.size() == code.size() || !is_alpha(t[code.size()]))) {
        t.remove_prefix(code.size());
        break;
      }
    }
  }
  t = trim_white_space_or_bom_start(t);

  // At most one suffix.
  removed = false;
  for (std::string_view s : kSymbols) {
    if (t.ends_with(s)) {
      t.remove_suffix(s.size());
      removed = true;
      break;
    }
  }
  if (!removed) {
    for (std::string_view code : kCodes) {
      // The same test at the end, on the character before the code: "5k USD" leaves "5k", and
      // "5USD" leaves "5".
      if (plv_base::ascii::iends_with(t, code) &&
          (t.size() == code.size() || !is_alpha(t[t.size() - code.size() - 1]))) {
        t.remove_suffix(code.size());
        break;
      }
    }
  }
  t = trim_white_space_or_bom(t);
  // The sign is removed but the value is not scaled: "50%" reads as 50. The flag only tells
  // `split_affixes` to look for no magnitude word.
  if (!t.empty() && t.back() == '%') {
    percent = true;
    t = trim_white_space_or_bom(t.substr(0, t.size() - 1));
  }
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    negative = !negative;
    t = trim_white_space_or_bom(t.substr(1, t.size() - 2));
  }
}

// True for the empty text as well, so a caller that needs at least one digit has to test the
// length itself.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// Spaces as thousands separators: "1 234 567,5" but not "1 234 5" or "1  234".
bool spaces_group_well(std::string_view t) {
  // Spaces may group only what stands before the first separator; after it nothing but digits is
  // accepted, so "1,234 567" is refused.
  const std::size_t sep = t.find_first_of(".,");
  const std::string_view whole = t.substr(0, sep);
  if (sep != std::string_view::npos && !all_digits(t.substr(sep + 1))) return false;
  std::size_t groups = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = whole.find(' ', start);
    // Without a further space `space - start` is larger than what is left, and `substr` stops at
    // the end of the text.
    const std::string_view g = whole.substr(start, space - start);
    if (g.empty() || !all_digits(g)) return false;
    // The first group may have one to three digits, later ones exactly three. In "1 234 5" the
    // last group has one digit, so the text is refused; the double space in "1  234" fails above
    // as an empty group.
    if (groups == 0 ? g.size() > 3 : g.size() != 3) return false;
    ++groups;
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return groups >= 2;
}

// Groups of the integer part: 1 to 3 digits then threes, or (with ",") the Indian
// grouping of one or two digits, twos, and a last three ("12,34,567").
bool groups_well(std::string_view integer, char group) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = integer.find(group, start);
    parts.push_back(integer.substr(start, at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  // "12,34,567" fails the western test at "34", then passes the Indian one: "12" has at most two
  // digits, "34" exactly two and "567" three. "1234,567" fails both, because its first group is
  // too long.
  bool western = !parts.front().empty() && parts.front().size() <= 3;
  for (std::size_t i = 1; western && i < parts.size(); ++i) western = parts[i].size() == 3;
  if (western) return true;
  if (group != ',' || parts.size() < 2) return false;
  if (parts.front().empty() || parts.front().size() > 2) return false;
  for (std::size_t i = 1; i + 1 < parts.size(); ++i)
    if (parts[i].size() != 2) return false;
  return parts.back().size() == 3;
}

// A decimal number text (no leading "+") read as a double; out of range above reads as
// infinite, below as a signed zero.
std::optional<double> read_double(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up; digits followed by anything else are no number.
  if (end != s.data() + s.size()) return std::nullopt;
  // from_chars reports overflow and underflow with the same error and leaves `v` untouched, so the
  // size is judged from the digits before the point plus the exponent. "1e400" gives 1 + 400,
  // above zero, hence infinite; "1e-400" gives 1 - 400, hence zero.
  if (ec == std::errc::result_out_of_range) {
    // Underflow when the number's magnitude is below one.
    const std::size_t e = s.find_first_of("eE");
    const std::string_view mant = s.substr(0, e);
    long long exp10 = 0;
    if (e != std::string_view::npos) {
      std::string_view ex = s.substr(e + 1);
      const bool neg = !ex.empty() && ex.front() == '-';
      if (!ex.empty() && (ex.front() == '-' || ex.front() == '+')) ex.remove_prefix(1);
      // The cap keeps a very long exponent from overflowing the counter and is still far outside
      // the range of a double.
      for (char c : ex) exp10 = std::min<long long>(exp10 * 10 + (c - '0'), 1000000);
      if (neg) exp10 = -exp10;
    }
    long long int_digits = 0;
    bool lead = true;
    for (char c : mant) {
      if (c == '.') break;
      if (!is_digit(c)) continue;
      // Leading zeros add nothing to the size: "0.5" counts no integer digits, "007" counts one.
      if (lead && c == '0') continue;
      lead = false;
      ++int_digits;
    }
    // The infinity carries no sign; both callers drop a result that is not finite.
    if (int_digits + exp10 > 0) return HUGE_VAL;
    return s.starts_with('-') ? -0.0 : 0.0;
  }
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// Step 1 of parsing: scientific notation such as 1e5, -2.5E-3, .5e2 or 1.e3.
enum class Scientific { NotThisForm, NoNumber };
// `why` separates two ways of giving nothing: with NotThisForm the caller goes on to the other
// notation, with NoNumber the form matched but the value is out of range, and the caller stops.
// The decimal mark is the point under either culture.
std::optional<double> scientific(std::string_view t, Scientific& why) {
  why = Scientific::NotThisForm;
  const std::size_t e = t.find_first_of("eE");
  if (e == std::string_view::npos) return std::nullopt;
  std::string_view mant = t.substr(0, e);
  std::string_view ex = t.substr(e + 1);
  if (!mant.empty() && (mant.front() == '+' || mant.front() == '-')) mant.remove_prefix(1);
  int digits = 0;
  int points = 0;
  for (char c : mant) {
    if (is_digit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  if (!ex.empty() && (ex.front() == '+' || ex.front() == '-')) ex.remove_prefix(1);
  // This lets currency codes through to the next stage: in "5EUR" the "E" is found, but "UR" is no
  // exponent, so the text is not of this form.
  if (ex.empty() || !all_digits(ex)) return std::nullopt;
  // Set before the value is read, so it holds after a success too; the caller has to test the
  // result first.
  why = Scientific::NoNumber;
  // from_chars reads neither a leading "+" nor one after the "e" differently, but it does
  // refuse a leading "+".
  std::string text(t.starts_with('+') ? t.substr(1) : t);
  const auto v = read_double(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

Culture culture_from_decimal_separator(std::string_view text) {
  return trim_white_space_or_bom(text) == "," ? Culture::DecimalComma : Culture::DecimalPoint;
}

std::optional<SplitNumber> split_affixes(std::string_view text) {
  SplitNumber out;
  // `t` is a view into `normal` throughout, so `normal` must stay alive and unchanged; `out.core`
  // takes its own copy of the characters.
  const std::string normal = normalise(text);
  std::string_view t = trim_white_space_or_bom(normal);
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    out.negative = true;
    t = trim_white_space_or_bom(t.substr(1, t.size() - 2));
  }
  bool percent = false;
  // Affixes can be nested in an order one pass does not reach: in "$-5" the first pass removes "$"
  // and the second the minus. The loop ends early once a pass changes nothing, and after three
  // passes whatever is left must already have a number's shape.
  for (int pass = 0; pass < 3; ++pass) {
    const std::string_view before = t;
    strip_pass(t, out.negative, percent);
    if (t == before) break;
  }
  if (!percent) {
    const std::size_t last = t.find_last_of("0123456789");
    if (last != std::string_view::npos) {
      const std::string_view tail = trim_white_space_or_bom_start(t.substr(last + 1));
      for (const Magnitude& m : kMagnitudes) {
        // The tail must be the word and nothing more. "2 Mln" leaves "2" with exponent 6; "2 Mlns"
        // keeps its letters and fails the shape test below.
        if (plv_base::ascii::iequal(tail, m.word)) {
          out.exponent = m.power;
          t = trim_white_space_or_bom(t.substr(0, last + 1));
          break;
        }
      }
    }
  }

  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  const auto inner_ok = [](char c) {
    return is_digit(c) || c == ' ' || c == '\'' || c == ',' || c == '.';
  };
  // Three shapes pass: one digit; digits at both ends with digits, spaces, apostrophes and
  // separators between; or a separator followed by digits only, as in ".5". "5." has none of them
  // and stays text.
  bool shape = false;
  if (t.size() == 1) {
    shape = is_digit(t[0]);
  } else if (is_digit(t.front()) && is_digit(t.back())) {
    shape = true;
    for (char c : t.substr(1, t.size() - 2)) shape = shape && inner_ok(c);
  } else if (t.front() == '.' || t.front() == ',') {
    shape = all_digits(t.substr(1)) && t.size() > 1;
  }
  if (!shape) return std::nullopt;
  if (t.find(' ') != std::string_view::npos && !spaces_group_well(t)) return std::nullopt;
  // Spaces have passed the grouping test by now, and apostrophes count as thousands marks, so both
  // can go: "1'234.5" gives the core "1234.5".
  for (char c : t)
    if (c != ' ' && c != '\'') out.core += c;
  return out;
}

std::optional<std::pair<SeparatorRole, SeparatorRole>> separator_roles(std::string_view core,
                                                                       Culture culture) {
  using R = SeparatorRole;
  std::size_t dots = 0;
  std::size_t commas = 0;
  for (char c : core) {
    dots += c == '.';
    commas += c == ',';
  }
  if (dots == 0 && commas == 0) return std::pair{R::Absent, R::Absent};
  if (dots > 0 && commas > 0) {
    // With both characters present the last one is the decimal separator under either culture, and
    // it may occur only once: "1.234,5" has "." as group and "," as decimal, while "1.2,3.4" is
    // refused.
    const bool dot_last = core.find_last_of(".,") == core.rfind('.');
    if ((dot_last ? dots : commas) > 1) return std::nullopt;
    return dot_last ? std::pair{R::Decimal, R::Group} : std::pair{R::Group, R::Decimal};
  }
  // A decimal separator cannot repeat, so a repeated character groups thousands whatever the
  // culture. Whether the groups have the right lengths is left to `groups_well`.
  if (dots > 1) return std::pair{R::Group, R::Absent};
  if (commas > 1) return std::pair{R::Absent, R::Group};
  // One separator alone: a thousands group only where the culture's decimal separator is
  // the other character and it sits where a group would ("1,234" under a point).
  const char sep = dots ? '.' : ',';
  const std::size_t at = core.find(sep);
  const std::string_view before = core.substr(0, at);
  // True when the lone separator is not the culture's own decimal mark. "1.234" is then a group
  // under a decimal comma and reads as 1234, but a decimal under a point. "0.123" stays a decimal
  // under both, because no thousands group opens with a lone zero.
  const bool culture_other = (culture == Culture::DecimalPoint) == (sep == ',');
  const bool group = core.size() - at - 1 == 3 && !before.empty() && before.size() <= 3 &&
                     before != "0" && culture_other;
  const R role = group ? R::Group : R::Decimal;
  return sep == '.' ? std::pair{role, R::Absent} : std::pair{R::Absent, role};
}

std::optional<double> parse_number_text(std::string_view text, Culture culture) {
  const std::string_view t = trim_white_space_or_bom(text);
  Scientific why = Scientific::NotThisForm;
  if (auto v = scientific(t, why)) return v;
  // The notation matched but the value is not finite, as with "1e400"; the stages below are
  // skipped.
  if (why == Scientific::NoNumber) return std::nullopt;

  // Traced for "1.234,5k": the core is "1.234,5" with exponent 3, "." groups and "," is decimal.
  // The groups pass, the dot is erased, the comma becomes a point, and "1234.5e3" reads as
  // 1234500.
  auto split = split_affixes(t);
  if (!split) return std::nullopt;
  const auto roles = separator_roles(split->core, culture);
  if (!roles) return std::nullopt;
  const auto [dot, comma] = *roles;
  std::string core = split->core;
  const char group = dot == SeparatorRole::Group ? '.' : comma == SeparatorRole::Group ? ',' : 0;
  const char decimal = dot == SeparatorRole::Decimal     ? '.'
                       : comma == SeparatorRole::Decimal ? ','
                                                         : 0;
  if (group) {
    // Only the integer part is checked for groups. Without a decimal separator `dec_at` is npos
    // and the whole core is checked.
    const std::size_t dec_at = decimal ? core.rfind(decimal) : std::string::npos;
    if (!groups_well(std::string_view(core).substr(0, dec_at), group)) return std::nullopt;
    std::erase(core, group);
  }
  // The groups are gone and a decimal separator occurs once, so the first comma found is the
  // decimal one.
  if (decimal == ',') core[core.find(',')] = '.';
  // The magnitude goes into the text as an exponent instead of being multiplied in afterwards, so
  // the value is rounded only once.
  core += 'e';
  core += std::to_string(split->exponent);
  auto v = read_double(core);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return split->negative ? -*v : *v;
}

std::vector<Culture> detect_column_cultures(const std::vector<std::vector<std::string>>& rows,
                                            Culture culture) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  std::vector<std::array<std::size_t, 2>> votes(width, {0, 0});
  std::array<std::size_t, 2> total = {0, 0};
  for (const auto& r : rows) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      const auto split = split_affixes(r[i]);
      if (!split) continue;
      const auto point = separator_roles(split->core, Culture::DecimalPoint);
      const auto comma = separator_roles(split->core, Culture::DecimalComma);
      // A cell votes only when its roles are the same under both cultures. "1.234" is read
      // differently by each and abstains, while "2,5" has a decimal comma either way. In a column
      // holding both, the vote of "2,5" makes "1.234" read as 1234.
      if (!point || !comma || *point != *comma) continue;
      std::optional<Culture> vote;
      const auto [dot_role, comma_role] = *point;
      if (dot_role == SeparatorRole::Decimal) {
        vote = Culture::DecimalPoint;
      } else if (comma_role == SeparatorRole::Decimal) {
        vote = Culture::DecimalComma;
      } else if (comma_role == SeparatorRole::Group) {
        // A comma that groups, as in "1,234,567", leaves the point as the decimal mark; the branch
        // below is the mirror case. Cells without separators cast no vote.
        vote = Culture::DecimalPoint;
      } else if (dot_role == SeparatorRole::Group) {
        vote = Culture::DecimalComma;
      }
      if (!vote) continue;
      const std::size_t k = *vote == Culture::DecimalPoint ? 0 : 1;
      ++votes[i][k];
      ++total[k];
    }
  }
  const auto choose = [](const std::array<std::size_t, 2>& v, Culture tie) {
    if (v[0] > v[1]) return Culture::DecimalPoint;
    if (v[1] > v[0]) return Culture::DecimalComma;
    return tie;
  };
  // Ties fall back in two steps: a column without a majority takes the culture of the whole block,
  // and a block without one takes the `culture` passed in.
  const Culture overall = choose(total, culture);
  std::vector<Culture> out;
  out.reserve(width);
  for (const auto& v : votes) out.push_back(choose(v, overall));
  return out;
}

}  // namespace plv_pptx_datasheet::number
