/*
 * Picks the section of a format code that applies to a number or text, and finishes the rendered
 * result with sign, colour and fill. NumberFormat::parse stores the parsed sections in a const
 * Inner and decides which of them serve numbers and which serves text; kind, format_number and
 * format_text read that split. Renderers for numbers, dates and General get the magnitude, and
 * format_number decides whether a minus sign goes in front.
 */
#include "cellwright_numfmt/number_format.h"

#include <cmath>

#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/parse.h"
#include "cellwright_numfmt/render.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_numfmt {

using parse::Section;
using parse::SectionKind;
using parse::Tok;

namespace {

constexpr std::size_t kMaxCodeChars = 256;  // codes this long or longer are General
constexpr std::uint32_t kGeneralWidth = 11;
constexpr std::string_view kOverflowText = "########";

// Built once on first use and shared by default-constructed formats and those parsed from an empty
// code.
const std::shared_ptr<const Inner>& general_inner() {
  static const std::shared_ptr<const Inner> g = [] {
    auto inner = std::make_shared<Inner>();
    inner->is_general = true;
    return std::shared_ptr<const Inner>(std::move(inner));
  }();
  return g;
}

bool has_date_part(const Section& s, std::initializer_list<parse::DatePart> parts) {
  for (const Tok& t : s.tokens) {
    if (t.kind != Tok::Kind::Date) continue;
    for (auto p : parts) {
      if (t.part == p) return true;
    }
  }
  return false;
}

// Infinite and NaN values do not fit any width, so they come out as the overflow text too.
Formatted general_fallback(double x) {
  Formatted f;
  f.text = decimal::format_general_fit(kGeneralWidth, x).value_or(std::string(kOverflowText));
  f.numeric = true;
  return f;
}

}  // namespace

// Length is counted in decoded characters, not bytes, and before trimming, so surrounding spaces
// count towards the limit. The word general matches in any case, but only as the whole code;
// "General;0" goes through the section parser.
bool is_general_code(std::string_view code) {
  const std::u32string chars = plv_base::utf8::decode_all(code);
  if (chars.size() >= kMaxCodeChars) return true;
  const std::u32string_view trimmed = plv_base::utf8::trim_white_space(chars);
  if (trimmed.empty()) return true;
  if (trimmed == U"checkbox") return true;
  if (trimmed.size() == 7) {
    static constexpr std::u32string_view kWord = U"general";
    for (std::size_t i = 0; i < 7; ++i) {
      if (plv_base::ascii::lower(trimmed[i]) != kWord[i]) return false;
    }
    return true;
  }
  return false;
}

// Differs from is_general_code for the exact code "checkbox", which is General there but not here.
bool shows_general_fit(std::string_view code) {
  return code == "General" || (code != "checkbox" && is_general_code(code));
}


std::string_view format_kind_name(FormatKind kind) {
  switch (kind) {
    case FormatKind::General:
      return "General";
    case FormatKind::Number:
      return "Number";
    case FormatKind::Currency:
      return "Currency";
    case FormatKind::Accounting:
      return "Accounting";
    case FormatKind::Date:
      return "Date";
    case FormatKind::Time:
      return "Time";
    case FormatKind::Percentage:
      return "Percentage";
    case FormatKind::Fraction:
      return "Fraction";
    case FormatKind::Scientific:
      return "Scientific";
    case FormatKind::Text:
      return "Text";
    case FormatKind::Special:
      return "Special";
    case FormatKind::Custom:
      return "Custom";
  }
  return "Custom";
}

NumberFormat::NumberFormat() : inner_(general_inner()) {}

// Codes that are General but not empty get their own Inner, so that the code text as written is
// kept.
NumberFormat NumberFormat::parse(std::string_view code) {
  if (is_general_code(code)) {
    if (code.empty()) return NumberFormat();
    auto inner = std::make_shared<Inner>();
    inner->is_general = true;
    inner->code = std::string(code);
    return NumberFormat(std::move(inner));
  }
  auto inner = std::make_shared<Inner>();
  inner->code = std::string(code);
  inner->sections = parse::parse_sections(code);
  const std::size_t n = inner->sections.size();
  // A fourth section serves text whatever its kind. With fewer, the last one serves text only if
  // it was analysed as a text section: "0;@" has one numeric section, and "@" alone has none.
  // Calling back() relies on parse_sections returning at least one section.
  if (n == 4) {
    inner->has_text_section = true;
    inner->text_section = 3;
    inner->numeric_sections = 3;
  } else if (inner->sections.back().kind == SectionKind::Text) {
    inner->has_text_section = true;
    inner->text_section = n - 1;
    inner->numeric_sections = n - 1;
  } else {
    inner->numeric_sections = n;
  }
  return NumberFormat(std::move(inner));
}

// Judges by the first section, apart from codes that hold just a text section and the exact codes
// listed as Special. Those are compared first because their sections would otherwise classify as
// plain numbers.
FormatKind NumberFormat::kind() const {
  const Inner& in = *inner_;
  if (in.is_general) return FormatKind::General;
  if (in.numeric_sections == 0 && in.has_text_section) return FormatKind::Text;
  if (in.code == "00000" || in.code == "00000-0000" ||
      in.code == "[<=9999999]###-####;(###) ###-####" || in.code == "000-00-0000") {
    return FormatKind::Special;
  }
  if (in.sections.empty()) return FormatKind::Custom;
  const Section& s = in.sections.front();
  switch (s.kind) {
    case SectionKind::Text:
      return FormatKind::Text;
    case SectionKind::General:
      return FormatKind::General;
    case SectionKind::Date:
      // One year, month or day part is enough for Date, so "yyyy-mm-dd hh:mm" is a Date. In
      // "[h]:mm" the analysis has already turned the month into minutes, which makes it a Time.
      return has_date_part(s, {parse::DatePart::Year, parse::DatePart::Month, parse::DatePart::Day})
                 ? FormatKind::Date
                 : FormatKind::Time;
    case SectionKind::Number:
      // The order sets precedence: a section with both a fill and a currency sign is Accounting,
      // and a scientific one stays Scientific even with a currency sign.
      if (s.fraction) return FormatKind::Fraction;
      if (s.scientific) return FormatKind::Scientific;
      if (s.percent > 0) return FormatKind::Percentage;
      if (!s.has_digits) return FormatKind::Custom;
      if (s.has_fill) return FormatKind::Accounting;
      if (s.currency) return FormatKind::Currency;
      return FormatKind::Number;
  }
  return FormatKind::Custom;
}

// The flag in the result is true only when a date section cannot show the number. Formats without
// numeric sections must leave at the first test, since a General Inner has no sections to index.
NumberResult NumberFormat::format_number(bool date_system_1904, double x) const {
  const Inner& in = *inner_;
  const std::size_t n = in.numeric_sections;
  if (in.is_general || n == 0) return {general_fallback(x), false};

  // Choose the section and whether it writes its own sign.
  std::optional<std::size_t> chosen;
  bool own_sign = false;
  const parse::Cond& c0 = in.sections[0].cond;
  const bool c0_set = c0.op != parse::CondOp::None;
  const bool c1_set = n >= 2 && in.sections[1].cond.op != parse::CondOp::None;
  // Without conditions the sections go by sign. In "0;(0)" the value -5 takes the second section,
  // which shows it as (5) with no added minus.
  if (!c0_set && !c1_set) {
    if (n == 1) {
      chosen = 0;
    } else if (x < 0) {
      chosen = 1;
      own_sign = true;
    } else if (x == 0) {
      chosen = n == 3 ? 2 : 0;
    } else {
      chosen = 0;
    }
  } else {
    std::size_t m = 0;
    // Conditions are tried in order and the next section takes what is left:
    // "[<10]0;[<100]0.0;0.00" sends 5, 50 and 500 to sections 0, 1 and 2. If just the second
    // section has a condition, the first takes whatever that one turns away.
    if (c0_set || n == 1 || !c1_set) {
      if (c0.test(x)) {
        m = 0;
      } else if (!c1_set) {
        m = 1;
      } else {
        m = in.sections[1].cond.test(x) ? 1 : 2;
      }
    } else {
      m = in.sections[1].cond.test(x) ? 1 : 0;
    }
    // A number no section accepts is shown as General: "[>100]0" has no second section for 5.
    if (m < n) {
      chosen = m;
      // The later sections of a conditional format stand for the numbers the first one
      // turned away and write their own sign. The first section writes its own only when its
      // condition takes nothing but negative numbers ("[<0]", "[<=0]"); any other first
      // section, "[<=100]" say, also takes negative numbers, and shows them with their minus
      // sign rather than as the positive number they are not.
      const bool negatives_only =
          c0.value == 0 && (c0.op == parse::CondOp::Lt || c0.op == parse::CondOp::Le);
      own_sign = n >= 2 && (m > 0 || negatives_only);
    }
  }
  if (!chosen) return {general_fallback(x), false};

  const Section& sec = in.sections[*chosen];
  const bool minus = x < 0 && !own_sign;
  const double mag = std::fabs(x);
  render::Out out;
  bool overflow = false;
  switch (sec.kind) {
    case SectionKind::Text:
      // The signed value is formatted here, which is why text sections are left out when the minus
      // is added below.
      out = render::render_text(sec, decimal::format_general_fit(kGeneralWidth, x).value_or(""));
      break;
    case SectionKind::General:
      // Gives up one column of the width to the minus sign.
      out = render::render_general(sec, minus ? kGeneralWidth - 1 : kGeneralWidth, mag);
      break;
    case SectionKind::Date: {
      std::optional<render::Out> d;
      // A negative number counts as overflow unless its section writes its own sign; then its
      // magnitude is rendered as the date.
      if (!minus) d = render::render_date(sec, date_system_1904, mag);
      if (d) {
        out = std::move(*d);
      } else {
        overflow = true;
      }
      break;
    }
    case SectionKind::Number:
      out = render::render_number(sec, mag);
      break;
  }

  Formatted f;
  f.numeric = true;
  f.colour = sec.colour;
  if (overflow) {
    f.text = std::string(kOverflowText);
    return {std::move(f), true};
  }
  // When the renderer reports that the magnitude rounded to zero, the minus is dropped, so no
  // negative zero appears.
  if (minus && sec.kind != SectionKind::Text && !out.rounds_to_zero) out.prepend("-");
  f.text = std::move(out.text);
  f.fill = out.fill;
  f.fill_at = out.fill_at;
  return {std::move(f), false};
}

// Without a text section the string passes through unchanged and uncoloured.
Formatted NumberFormat::format_text(std::string_view s) const {
  const Inner& in = *inner_;
  Formatted f;
  if (!in.has_text_section || in.text_section >= in.sections.size()) {
    f.text = std::string(s);
    return f;
  }
  const Section& sec = in.sections[in.text_section];
  render::Out out = render::render_text(sec, s);
  f.text = std::move(out.text);
  f.fill = out.fill;
  f.fill_at = out.fill_at;
  f.colour = sec.colour;
  return f;
}

}  // namespace cellwright_numfmt
