/*
 * Turns a number format code into at most four analysed sections. parse_sections runs the stages
 * in order: split_sections cuts the code at semicolons, tokenize reads each piece into tokens, and
 * analyze gives the section a kind and rewrites the tokens whose meaning depends on their
 * neighbours. The Section carries state between stages: tokenize already sets colour, condition
 * and currency from directives and characters, and analyze adds the rest. Bad input raises no
 * error; what is not understood becomes literal text or, inside brackets, is dropped.
 */
#include "cellwright_numfmt/parse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_numfmt::parse {

namespace {

// Upper limit for the repeat count of a date part, however long the run of letters or zeros is.
constexpr std::uint32_t kMaxCount = 255;

std::string lower_ascii(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) plv_base::utf8::append(out, plv_base::ascii::lower(c));
  return out;
}

// For a decimal literal that does not fit a double: true when it is below
// the smallest subnormal (rather than above the largest double).
bool decimal_literal_underflows(std::string_view s) {
  const std::size_t epos = s.find_first_of("eE");
  const std::string_view mant = s.substr(0, epos);
  long long exponent = 0;
  if (epos != std::string_view::npos) {
    std::string_view e = s.substr(epos + 1);
    bool neg = false;
    if (!e.empty() && (e[0] == '+' || e[0] == '-')) {
      neg = e[0] == '-';
      e.remove_prefix(1);
    }
    for (char c : e) {
      // Growth stops once the exponent has six digits, so a very long one cannot overflow and its
      // sign still decides the result.
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
    }
    if (neg) exponent = -exponent;
  }
  // Power of ten of the first non-zero mantissa digit.
  const std::size_t point = mant.find('.');
  const std::size_t int_len = point == std::string_view::npos ? mant.size() : point;
  long long lead = 0;
  bool found = false;
  for (std::size_t k = 0; k < mant.size(); ++k) {
    if (k == point) continue;
    if (mant[k] != '0') {
      // The digit at k stands for this power of ten: "123.4" gives 2, and "0.005" gives -3.
      lead = k < int_len ? static_cast<long long>(int_len - k - 1)
                         : -static_cast<long long>(k - int_len);
      found = true;
      break;
    }
  }
  // The sign of the total is enough because the caller asks only about literals outside the range
  // of a double: 1e-400 gives -400, 1e400 gives 400. A mantissa of zeros counts as too small, so
  // it reads as zero.
  return !found || lead + exponent < 0;
}

// Reads a whole text as a decimal floating-point number: optional sign,
// digits with an optional fraction and exponent. Non-finite results fail.
std::optional<double> read_finite_decimal(std::string_view s) {
  std::size_t at = 0;
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    negative = s[at] == '-';
    ++at;
  }
  if (at >= s.size()) return std::nullopt;
  // from_chars would also take a second sign or the words inf and nan.
  if (!(plv_base::ascii::is_digit(s[at]) || s[at] == '.')) return std::nullopt;
  double v = 0;
  const char* begin = s.data() + at;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
  // The number has to fill the whole text, so trailing characters make it fail.
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too small a literal reads as zero; too large a one is not finite.
    if (!decimal_literal_underflows(
            std::string_view(begin, static_cast<std::size_t>(end - begin)))) {
      return std::nullopt;
    }
    v = 0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

// Expects lower-case text. Takes a colour name, or "color" followed by optional blanks, an
// optional plus and a number from 1 to 56, so "color 12" and "color+12" give the same index.
std::optional<SectionColour> colour_of(std::string_view lower) {
  using K = SectionColour::Kind;
  static constexpr struct {
    std::string_view name;
    K kind;
  } kNamed[] = {{"black", K::Black}, {"blue", K::Blue},       {"cyan", K::Cyan},
                {"green", K::Green}, {"magenta", K::Magenta}, {"red", K::Red},
                {"white", K::White}, {"yellow", K::Yellow}};
  for (const auto& n : kNamed) {
    if (lower == n.name) return SectionColour::named(n.kind);
  }
  if (lower.substr(0, 5) != "color") return std::nullopt;
  std::string_view rest = lower.substr(5);
  std::size_t at = 0;
  while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t')) ++at;
  if (at < rest.size() && rest[at] == '+') ++at;
  if (at >= rest.size()) return std::nullopt;
  unsigned value = 0;
  for (; at < rest.size(); ++at) {
    if (!plv_base::ascii::is_digit(rest[at])) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(rest[at] - '0');
    if (value > 56) return std::nullopt;  // digits only make it larger
  }
  if (value < 1) return std::nullopt;
  return SectionColour::indexed(static_cast<std::uint8_t>(value));
}

// The caller must pass text that starts with '<', '>' or '=', since the first character is read
// without a length check. Two-character operators are tried first; otherwise "<=5" would be read
// as '<' with the unreadable number "=5".
std::optional<Cond> condition_of(std::string_view lower) {
  CondOp op;
  std::size_t len = 1;
  if (lower.substr(0, 2) == "<=") {
    op = CondOp::Le, len = 2;
  } else if (lower.substr(0, 2) == ">=") {
    op = CondOp::Ge, len = 2;
  } else if (lower.substr(0, 2) == "<>") {
    op = CondOp::Ne, len = 2;
  } else if (lower[0] == '<') {
    op = CondOp::Lt;
  } else if (lower[0] == '>') {
    op = CondOp::Gt;
  } else {
    op = CondOp::Eq;
  }
  const auto value = read_finite_decimal(plv_base::utf8::trim_white_space(lower.substr(len)));
  // The caller drops a condition whose number cannot be read, leaving the section's condition as
  // it was.
  if (!value) return std::nullopt;
  return Cond{*value, op};
}

// One bracket directive; `inner` is the text between "[" and "]".
void bracket_directive(std::u32string_view inner, Section& sec) {
  const std::string lower = lower_ascii(plv_base::utf8::trim_white_space(inner));
  // A later colour or condition in the same section replaces an earlier one.
  if (auto colour = colour_of(lower)) {
    sec.colour = colour;
    return;
  }
  if (!lower.empty() && (lower[0] == '<' || lower[0] == '>' || lower[0] == '=')) {
    if (auto cond = condition_of(lower)) sec.cond = *cond;
    return;
  }
  // Works on the text before lower-casing, so the symbol keeps its case. "[$USD-409]" puts USD in
  // the output and marks the section as currency, while "[$-409]" shows nothing and marks nothing.
  if (!inner.empty() && inner[0] == U'$') {
    std::u32string_view rest = inner.substr(1);
    const std::size_t dash = rest.find(U'-');
    const std::u32string_view shown = rest.substr(0, dash);
    if (!shown.empty()) {
      push_lit(sec.tokens, plv_base::utf8::encode_all(shown));
      sec.currency = true;
    }
    return;
  }
  // The whole bracket must be one letter repeated: "[hh]" is elapsed hours with count 2, but
  // "[hm]" is dropped.
  if (!lower.empty() && (lower[0] == 'h' || lower[0] == 'm' || lower[0] == 's') &&
      lower.find_first_not_of(lower[0]) == std::string::npos) {
    const std::uint32_t count =
        static_cast<std::uint32_t>(std::min<std::size_t>(lower.size(), kMaxCount));
    const DatePart part = lower[0] == 'h'   ? DatePart::ElapsedHours
                          : lower[0] == 'm' ? DatePart::ElapsedMinutes
                                            : DatePart::ElapsedSeconds;
    sec.tokens.push_back(Tok::date(part, count));
  }
  // Anything else (an empty bracket, a locale or calendar code) is dropped.
}

void push_char(std::vector<Tok>& tokens, char32_t c) {
  std::string s;
  plv_base::utf8::append(s, c);
  push_lit(tokens, s);
}

// Appends a token produced by analysis, turning it into literal text where
// needed and merging literal texts.
void push_token(std::vector<Tok>& out, Tok t) {
  if (t.kind == Tok::Kind::Lit) {
    push_lit(out, t.text);
  } else {
    out.push_back(std::move(t));
  }
}

// Rebuilds the list so that neighbouring literals, which appear when tokens are turned into text
// in place, become one token.
void merge_literals(std::vector<Tok>& tokens) {
  std::vector<Tok> merged;
  merged.reserve(tokens.size());
  for (auto& t : tokens) push_token(merged, std::move(t));
  tokens = std::move(merged);
}

// Works in two passes: the first decides which months are minutes, and the second folds fractional
// seconds and turns everything but date parts and fills into literal text.
void analyze_date(Section& sec) {
  std::vector<Tok>& in = sec.tokens;
  // Minutes versus months: a short "m" run next to an hour or a second.
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Runs of three or more name a month, so they stay months whatever stands beside them.
    if (!in[i].is_date(DatePart::Month) || in[i].count > 2) continue;
    bool minute = false;
    for (std::size_t j = i; j-- > 0;) {
      // Only the nearest date part on each side counts; literals between are skipped. In "h:mm"
      // the hour before decides, in "mm:ss" the second after, and in "yyyy-mm" the run stays a
      // month.
      if (in[j].kind != Tok::Kind::Date) continue;
      minute = in[j].part == DatePart::Hour || in[j].part == DatePart::ElapsedHours;
      break;
    }
    if (!minute) {
      for (std::size_t j = i + 1; j < in.size(); ++j) {
        if (in[j].kind != Tok::Kind::Date) continue;
        minute = in[j].part == DatePart::Second || in[j].part == DatePart::ElapsedSeconds;
        break;
      }
    }
    // Changed in place, so later runs see a minute here and not an hour: the second "mm" of
    // "h:mm:mm" stays a month.
    if (minute) in[i].part = DatePart::Minute;
  }
  std::vector<Tok> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const Tok& t = in[i];
    if (t.kind == Tok::Kind::Point) {
      // A point followed by zeros becomes one sub-second part, so "ss.000" gives seconds and a
      // part with count 3. A point with no zero after it is ordinary text.
      std::size_t zeros = 0;
      while (i + 1 + zeros < in.size() && in[i + 1 + zeros].kind == Tok::Kind::Digit &&
             in[i + 1 + zeros].ch == U'0') {
        ++zeros;
      }
      if (zeros > 0) {
        out.push_back(Tok::date(DatePart::SubSecond, static_cast<std::uint32_t>(
                                                         std::min<std::size_t>(zeros, kMaxCount))));
        i += zeros;
        continue;
      }
    }
    if (t.kind == Tok::Kind::Fill || t.kind == Tok::Kind::Date) {
      out.push_back(t);
    } else {
      // Digit placeholders and other number symbols have no numeric meaning in a date section and
      // are printed as text.
      push_lit(out, t.literal_text());
    }
  }
  sec.tokens = std::move(out);
}

// General and text sections keep `keep` tokens and fills; the rest is text.
void analyze_keeping(Section& sec, Tok::Kind keep) {
  std::vector<Tok> out;
  for (const Tok& t : sec.tokens) {
    if (t.kind == keep || t.kind == Tok::Kind::Fill) {
      out.push_back(t);
    } else {
      push_lit(out, t.literal_text());
    }
  }
  sec.tokens = std::move(out);
}

// Decides in one pass, from what came before and a little look-ahead, which symbols keep their
// numeric meaning. Commas are never passed on as tokens: each one sets grouping, adds to the
// scale, becomes text or disappears. Other symbols found out of place become literal text.
void analyze_number(Section& sec) {
  const std::vector<Tok>& in = sec.tokens;
  const std::size_t n = in.size();

  std::size_t first_digit = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (in[i].kind == Tok::Kind::Digit) {
      first_digit = i;
      break;
    }
  }
  std::size_t last_exp = n;  // index of the last Exp token, n when there is none
  for (std::size_t i = n; i-- > 0;) {
    if (in[i].kind == Tok::Kind::Exp) {
      last_exp = i;
      break;
    }
  }
  // Known before the pass starts because commas ahead of the exponent depend on it: in such a
  // section a comma that does not group is dropped and neither scales nor shows.
  const bool exp_after_first_digit = last_exp < n && last_exp > first_digit;
  sec.has_digits = first_digit < n;

  bool digit_seen = false;
  bool point_seen = false;
  bool in_exp = false;
  bool bar_accepted = false;
  std::size_t comma_run_end = 0;
  std::vector<Tok> out;
  out.reserve(n);

  for (std::size_t i = 0; i < n; ++i) {
    const Tok& t = in[i];
    switch (t.kind) {
      case Tok::Kind::Digit:
        digit_seen = true;
        out.push_back(t);
        break;
      case Tok::Kind::Point:
        // The first point before the exponent is the decimal point; any other is shown as text.
        if (!point_seen && !in_exp) {
          point_seen = true;
          out.push_back(t);
        } else {
          push_lit(out, ".");
        }
        break;
      case Tok::Kind::Comma: {
        // A comma ahead of the first digit placeholder is plain text.
        if (!digit_seen) {
          push_lit(out, ",");
          break;
        }
        // Runs of commas share one look-ahead: the token after the run.
        if (comma_run_end <= i) {
          comma_run_end = i + 1;
          while (comma_run_end < n && in[comma_run_end].kind == Tok::Kind::Comma) ++comma_run_end;
        }
        // Literals between the comma and more digit placeholders leave it a
        // thousands separator ("0,## ##, ##"), as in Excel: only a comma after
        // the last placeholder scales.
        std::size_t next = comma_run_end;
        if (!point_seen && !in_exp) {
          while (next < n && in[next].kind == Tok::Kind::Lit) ++next;
          // Looking past literals helps only if a placeholder follows them; otherwise the token
          // right after the commas decides.
          if (next >= n || in[next].kind != Tok::Kind::Digit) next = comma_run_end;
        }
        // In "#,##0" a placeholder follows, so the comma groups thousands. After the decimal
        // point, as in "0.0,0", such a comma is shown as text instead.
        if (next < n && in[next].kind == Tok::Kind::Digit) {
          if (!point_seen && !in_exp) {
            sec.grouping = true;
          } else if (!exp_after_first_digit) {
            push_lit(out, ",");
          }
        } else if (!exp_after_first_digit) {
          // Every comma in a trailing run counts, so "0,," has scale 2. A comma right before the
          // decimal point, as in "0,.0", scales as well.
          ++sec.scale;
        }
        break;
      }
      case Tok::Kind::Percent:
        // Percent signs are counted and also kept as tokens, so they still appear in the output.
        ++sec.percent;
        out.push_back(t);
        break;
      case Tok::Kind::Exp:
        // An exponent needs a placeholder before it, and a section has at most one; further ones
        // are text.
        if (digit_seen && !in_exp) {
          sec.scientific = true;
          in_exp = true;
          out.push_back(t);
        } else {
          push_lit(out, t.literal_text());
        }
        break;
      case Tok::Kind::Slash: {
        // A fraction bar must come after a placeholder and before any decimal point or exponent,
        // and only the first one counts.
        bool accept = !in_exp && !bar_accepted && digit_seen && !point_seen;
        if (accept) {
          bool next_ok = false;
          if (i + 1 < n && in[i + 1].kind == Tok::Kind::Denom) {
            next_ok = true;
          } else {
            std::size_t j = i + 1;
            while (j < n && in[j].kind == Tok::Kind::Lit) ++j;
            // The denominator is either a fixed number directly behind the bar, as in "# ?/16", or
            // a placeholder that may stand behind literals, as in "# ?/?".
            next_ok = j < n && in[j].kind == Tok::Kind::Digit;
          }
          // An exponent anywhere later in the section rules the fraction out, so the slash becomes
          // text.
          const bool exp_later = last_exp < n && last_exp > i;
          accept = next_ok && !exp_later;
        }
        if (accept) {
          sec.fraction = true;
          bar_accepted = true;
          out.push_back(t);
        } else {
          push_lit(out, "/");
        }
        break;
      }
      case Tok::Kind::Denom:
        // A fixed denominator keeps its meaning only if its slash was accepted just before;
        // otherwise its digits are printed after the literal slash.
        if (!out.empty() && out.back().kind == Tok::Kind::Slash) {
          out.push_back(t);
        } else {
          push_lit(out, t.text);
        }
        break;
      case Tok::Kind::Lit:
        push_lit(out, t.text);
        break;
      default:
        out.push_back(t);
        break;
    }
  }
  // The bar is refused after a point, so a point in a fraction section stands behind the bar and
  // is text. This can leave literals side by side, which the merge below joins.
  if (sec.fraction) {
    for (Tok& t : out) {
      if (t.kind == Tok::Kind::Point) t = Tok::lit(".");
    }
  }
  merge_literals(out);
  sec.tokens = std::move(out);
}

}  // namespace

// Keeps two rules for token lists built through it: no literal is empty, and no two literals are
// adjacent.
void push_lit(std::vector<Tok>& tokens, std::string_view text) {
  if (text.empty()) return;
  if (!tokens.empty() && tokens.back().kind == Tok::Kind::Lit) {
    tokens.back().text.append(text);
  } else {
    tokens.push_back(Tok::lit(std::string(text)));
  }
}

bool starts_with_ci(const std::u32string& chars, std::size_t at, std::string_view word) {
  // Testing at first keeps the unsigned subtraction from wrapping around.
  if (at > chars.size() || chars.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const char32_t w = static_cast<unsigned char>(word[k]);
    if (plv_base::ascii::lower(chars[at + k]) != plv_base::ascii::lower(w)) return false;
  }
  return true;
}

// Used to mark a section as currency; the character itself is still pushed as ordinary literal
// text.
bool is_currency_char(char32_t c) {
  switch (c) {
    case U'$':
    case 0x00A2:  // cent
    case 0x00A3:  // pound
    case 0x00A5:  // yen
    case 0x0E3F:  // baht
    case 0x20A9:  // won
    case 0x20AA:  // new shekel
    case 0x20AB:  // dong
    case 0x20AC:  // euro
    case 0x20B9:  // rupee
    case 0x20BD:  // ruble
      return true;
    default:
      return false;
  }
}

// Returns one to four sections, and one empty section for an empty code. Quotes, escapes and
// brackets are copied unchanged because tokenize reads them again, so both functions must agree on
// where each of them ends.
std::vector<std::string> split_sections(std::string_view code) {
  const std::u32string chars = plv_base::utf8::decode_all(code);
  std::vector<std::u32string> sections(1);
  bool in_quotes = false;
  bool escape_next = false;
  // Position of the last "]", to know whether a "[" is closed later on.
  const std::size_t last_close = chars.rfind(U']');
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    std::u32string& cur = sections.back();
    // Comes before the quote test so that an escaped quote does not open a quoted run and an
    // escaped semicolon does not split.
    if (escape_next) {
      cur.push_back(c);
      escape_next = false;
      continue;
    }
    if (c == U'"') {
      in_quotes = !in_quotes;
      cur.push_back(c);
      continue;
    }
    if (in_quotes) {
      cur.push_back(c);
      continue;
    }
    if (c == U'\\' || c == U'*' || c == U'_') {
      cur.push_back(c);
      escape_next = true;
      continue;
    }
    // Copies the directive whole, so a semicolon inside brackets does not split: "[0;0]" is a
    // single section. The search for the closing bracket needs no bounds check because one is
    // known to follow.
    if (c == U'[' && last_close != std::u32string::npos && last_close > i) {
      std::size_t close = i + 1;
      while (chars[close] != U']') ++close;
      cur.append(chars, i, close - i + 1);
      i = close;
      continue;
    }
    if (c == U';') {
      // A fourth separator ends the scan, and the rest of the code is ignored.
      if (sections.size() == 4) break;
      sections.emplace_back();
      continue;
    }
    cur.push_back(c);
  }
  std::vector<std::string> out;
  out.reserve(sections.size());
  for (const auto& s : sections) out.push_back(plv_base::utf8::encode_all(s));
  return out;
}

// Reads left to right, one construct at a time. The switch takes symbols with a fixed meaning; the
// tests below it handle letters, and their order matters. Minutes are not told from months here.
Section tokenize(std::string_view section_text) {
  const std::u32string chars = plv_base::utf8::decode_all(section_text);
  const std::size_t n = chars.size();
  Section sec;
  std::vector<Tok>& toks = sec.tokens;
  // A "[" is a directive only when some "]" follows it.
  const std::size_t last_close = chars.rfind(U']');
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    switch (c) {
      case U'"': {
        // A quote that is never closed runs to the end of the section.
        std::size_t end = i + 1;
        while (end < n && chars[end] != U'"') ++end;
        const std::u32string_view quoted(chars.data() + i + 1, end - i - 1);
        for (char32_t q : quoted) {
          if (is_currency_char(q)) sec.currency = true;
        }
        push_lit(toks, plv_base::utf8::encode_all(quoted));
        i = end < n ? end + 1 : n;
        continue;
      }
      case U'0':
      case U'#':
      case U'?':
        toks.push_back(Tok::digit(static_cast<char>(c)));
        ++i;
        continue;
      case U'%':
        toks.push_back(Tok::percent());
        ++i;
        continue;
      case U',':
        toks.push_back(Tok::comma());
        ++i;
        continue;
      case U'.':
        toks.push_back(Tok::point());
        ++i;
        continue;
      case U'@':
        toks.push_back(Tok::at());
        ++i;
        continue;
      case U'*':
        // The character after the star is the fill and is consumed with it; a star at the very end
        // is dropped.
        if (i + 1 < n) toks.push_back(Tok::fill(chars[i + 1]));
        i += 2;
        continue;
      case U'_':
        // The character after the underscore is skipped and replaced by one space, whatever its
        // width.
        if (i + 1 < n) push_lit(toks, " ");
        i += 2;
        continue;
      case U'\\':
        if (i + 1 < n) {
          if (is_currency_char(chars[i + 1])) sec.currency = true;
          push_char(toks, chars[i + 1]);
        }
        i += 2;
        continue;
      case U'/':
        toks.push_back(Tok::slash());
        ++i;
        // A number after the slash is a fixed denominator only if it starts with 1 to 9; later
        // zeros belong to it, as in "/100". A leading 0 is left to be read as a digit placeholder.
        if (i < n && chars[i] >= U'1' && chars[i] <= U'9') {
          std::string digits;
          while (i < n && plv_base::ascii::is_digit(chars[i])) {
            digits.push_back(static_cast<char>(chars[i]));
            ++i;
          }
          toks.push_back(Tok::denom(std::move(digits)));
        }
        continue;
      case U'[': {
        // With no closing bracket ahead, the bracket is shown as text. This test also guarantees
        // that the search below ends.
        if (last_close == std::u32string::npos || last_close < i) {
          push_lit(toks, "[");
          ++i;
          continue;
        }
        std::size_t close = i + 1;
        while (chars[close] != U']') ++close;
        bracket_directive(std::u32string_view(chars.data() + i + 1, close - i - 1), sec);
        i = close + 1;
        continue;
      }
      default:
        break;
    }
    // Has to come before the date letters, where a lone e means a year. "0.00E+00" has an
    // exponent, while "e" without a sign is a date part.
    if ((c == U'E' || c == U'e') && i + 1 < n && (chars[i + 1] == U'+' || chars[i + 1] == U'-')) {
      toks.push_back(Tok::exp(c == U'E', chars[i + 1] == U'+'));
      i += 2;
      continue;
    }
    const char32_t lc = plv_base::ascii::lower(c);
    if (lc == U'd' || lc == U'h' || lc == U'm' || lc == U's' || lc == U'y' || lc == U'e') {
      // Takes the whole run in either case, so "Yyyy" is one year part with count 4.
      std::size_t end = i + 1;
      while (end < n && plv_base::ascii::lower(chars[end]) == lc) ++end;
      std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(end - i, kMaxCount));
      DatePart part = DatePart::Year;
      switch (lc) {
        case U'd':
          part = DatePart::Day;
          break;
        case U'h':
          part = DatePart::Hour;
          break;
        case U'm':
          part = DatePart::Month;
          break;
        case U's':
          part = DatePart::Second;
          break;
        default:
          part = DatePart::Year;
          break;
      }
      // Any run of e stands for a four-digit year, whatever its length.
      if (lc == U'e') count = 4;
      toks.push_back(Tok::date(part, count));
      i = end;
      continue;
    }
    if (starts_with_ci(chars, i, "am/pm")) {
      // The marker is matched from its first letter, so the m letters inside it are not taken for
      // months.
      toks.push_back(Tok::date(DatePart::AmPm, 5));
      i += 5;
      continue;
    }
    if (lc == U'a' && i + 2 < n && chars[i + 1] == U'/' &&
        plv_base::ascii::lower(chars[i + 2]) == U'p') {
      // Both letters are passed as written, so their case is kept.
      toks.push_back(Tok::ap(c, chars[i + 2]));
      i += 3;
      continue;
    }
    if (starts_with_ci(chars, i, "general")) {
      toks.push_back(Tok::general());
      i += 7;
      continue;
    }
    // Everything left over is literal text, with currency signs marking the section on the way.
    if (is_currency_char(c)) sec.currency = true;
    push_char(toks, c);
    ++i;
  }
  return sec;
}

// The kinds are tried in a fixed order. One date part makes the whole section a date even beside
// digit placeholders, then General wins, and "@" makes a text section only when there is no
// placeholder. All else is a number section, including an empty one, which ends up without digits.
Section analyze(Section sec) {
  bool any_date = false;
  bool any_general = false;
  bool any_digit = false;
  for (const Tok& t : sec.tokens) {
    if (t.kind == Tok::Kind::Date) any_date = true;
    if (t.kind == Tok::Kind::General) any_general = true;
    if (t.kind == Tok::Kind::Digit) any_digit = true;
    if (t.kind == Tok::Kind::At) sec.has_at = true;
    if (t.kind == Tok::Kind::Fill) sec.has_fill = true;
  }
  if (any_date) {
    sec.kind = SectionKind::Date;
    analyze_date(sec);
  } else if (any_general) {
    sec.kind = SectionKind::General;
    analyze_keeping(sec, Tok::Kind::General);
  } else if (!any_digit && sec.has_at) {
    sec.kind = SectionKind::Text;
    analyze_keeping(sec, Tok::Kind::At);
  } else {
    sec.kind = SectionKind::Number;
    analyze_number(sec);
  }
  return sec;
}

// Never returns an empty list, since split_sections gives at least one piece; NumberFormat::parse
// depends on that when it looks at the last section.
std::vector<Section> parse_sections(std::string_view code) {
  std::vector<Section> out;
  for (const std::string& text : split_sections(code)) out.push_back(analyze(tokenize(text)));
  return out;
}

}  // namespace cellwright_numfmt::parse
