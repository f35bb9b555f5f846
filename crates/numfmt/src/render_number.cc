/*
 * Renders a number through the integer, fraction and exponent placeholders of a section. The value
 * is scaled first and handed to render_fraction if the section is a fraction. Otherwise
 * split_parts sorts the placeholders by position, and the decimal helpers deliver digits already
 * rounded to the number of fraction placeholders. Those digits are spread over a Placement, which
 * assemble joins with the literals in token order.
 */
#include <cfloat>
#include <cmath>
#include <string>

#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/render.h"
#include "render_internal.h"

namespace cellwright_numfmt::render {

using parse::Tok;

namespace {

// These bound the loops in scaled, however large the counts in the section are.
constexpr int kMaxPercentSteps = 20;
constexpr int kMaxScaleSteps = 110;

double scaled(const parse::Section& section, double x) {
  // In a scientific section percent tokens are still shown but do not change the value. Elsewhere
  // each one multiplies again, so two of them turn 0.5 into 5000.
  if (section.percent > 0 && !section.scientific) {
    for (int k = 0; k < std::min(section.percent, kMaxPercentSteps); ++k) x *= 100;
  }
  if (section.scale > 0) {
    for (int k = 0; k < std::min(section.scale, kMaxScaleSteps); ++k) x /= 1000;
  }
  // The multiplications can overflow; the largest finite value takes over so that there are digits
  // to show.
  if (std::isinf(x)) x = DBL_MAX;
  return x;
}

// An empty string counts as zeros too, which matters for sections without fraction placeholders.
bool only_zeros(const std::string& s) { return s.find_first_not_of('0') == std::string::npos; }

// A position of npos means that the section has no such token.
struct Parts {
  std::vector<std::size_t> int_ph, frac_ph, exp_ph;  // token indices of the placeholders
  std::size_t point = std::string::npos;
  std::size_t exp = std::string::npos;
};

Parts split_parts(const std::vector<Tok>& toks) {
  Parts p;
  for (std::size_t i = 0; i < toks.size(); ++i) {
    // Only the first point ahead of any exponent counts. A later one is not recorded, gets no text
    // placed and so shows nothing.
    if (toks[i].kind == Tok::Kind::Point && p.point == std::string::npos &&
        p.exp == std::string::npos) {
      p.point = i;
    } else if (toks[i].kind == Tok::Kind::Exp && p.exp == std::string::npos) {
      p.exp = i;
    } else if (toks[i].kind == Tok::Kind::Digit) {
      if (p.exp != std::string::npos) {
        p.exp_ph.push_back(i);
      } else if (p.point != std::string::npos) {
        p.frac_ph.push_back(i);
      } else {
        p.int_ph.push_back(i);
      }
    }
  }
  return p;
}

std::vector<char> kinds_of(const std::vector<Tok>& toks, const std::vector<std::size_t>& idx) {
  std::vector<char> out;
  out.reserve(idx.size());
  for (std::size_t i : idx) out.push_back(static_cast<char>(toks[i].ch));
  return out;
}

}  // namespace

Out render_number(const parse::Section& section, double x) {
  x = scaled(section, x);
  if (section.fraction) return detail::render_fraction(section, x);

  const std::vector<Tok>& toks = section.tokens;
  const Parts parts = split_parts(toks);
  const std::uint32_t k = static_cast<std::uint32_t>(parts.frac_ph.size());
  const bool sci = section.scientific && parts.exp != std::string::npos;

  std::string int_digits;
  std::string frac_digits;
  std::int64_t shown_exp = 0;
  if (!sci) {
    decimal::FixedText f = decimal::fixed(k, x);
    int_digits = std::move(f.int_digits);
    frac_digits = std::move(f.frac_digits);
  } else {
    // The exponent moves in steps of w, the number of integer placeholders. With three of them
    // 12345 has d.e = 4 and r = 1, which gives 12.345 with exponent 3 before rounding.
    const std::int32_t w =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(parts.int_ph.size()));
    if (x == 0 || !std::isfinite(x)) {
      // No integer digits: a zero shows "0" in the "0" placeholders and nothing in "#", as
      // "##0.0E+0" shows 0 as "0.0E+0", never with zeros the code did not ask for.
      frac_digits.assign(k, '0');
    } else {
      const decimal::Digits d = decimal::decimal_digits(x);
      std::int32_t r = d.e % w;
      // The remainder of a negative exponent is negative in C++. For 0.00012 and w = 3, -4 % 3 is
      // -1, which becomes 2 and gives 120 with exponent -6.
      if (r < 0) r += w;
      decimal::FixedText f = decimal::fixed_from_digits(d, r, k);
      shown_exp = static_cast<std::int64_t>(d.e) - r;
      // Rounding can add a digit: 9.99 with one integer and one fraction placeholder becomes 10.0.
      // The exponent then rises by w and the digits are taken again from d, not from the rounded
      // text, giving 1.0 with exponent 1.
      if (f.int_digits.size() > static_cast<std::size_t>(w)) {
        shown_exp += w;
        f = decimal::fixed_from_digits(d, r - w, k);
      }
      int_digits = std::move(f.int_digits);
      frac_digits = std::move(f.frac_digits);
    }
    if (frac_digits.empty() && only_zeros(int_digits)) shown_exp = 0;
  }

  detail::Placement place(toks.size());

  // Integer part.
  const std::vector<std::string> int_texts =
      fill_int(kinds_of(toks, parts.int_ph), int_digits, section.grouping);
  for (std::size_t j = 0; j < parts.int_ph.size(); ++j) place.shown[parts.int_ph[j]] = int_texts[j];
  // Integer digits must not be lost when no placeholder exists for them, so they go just ahead of
  // the point or exponent, as if a single '#' stood there.
  if (parts.int_ph.empty() && !int_digits.empty()) {
    const std::size_t at = parts.point != std::string::npos ? parts.point : parts.exp;
    if (at != std::string::npos)
      place.before[at] = fill_int({'#'}, int_digits, section.grouping)[0];
  }
  if (parts.point != std::string::npos) place.shown[parts.point].emplace(1, '.');

  // Fraction part: digits up to the last non-zero one, then the fillers.
  std::string frac = frac_digits;
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  // With trailing zeros gone the placeholder decides what follows: 1.5 in '0', '#', '?' shows "5",
  // nothing and a space.
  for (std::size_t j = 0; j < parts.frac_ph.size(); ++j) {
    const char ph = static_cast<char>(toks[parts.frac_ph[j]].ch);
    std::string text;
    if (j < frac.size()) {
      text.push_back(frac[j]);
    } else if (ph == '0') {
      text = "0";
    } else if (ph == '?') {
      text = " ";
    }
    place.shown[parts.frac_ph[j]] = std::move(text);
  }

  // Exponent part.
  if (sci) {
    const Tok& e = toks[parts.exp];
    const std::string letter = e.upper ? "E" : "e";
    // A minus is shown in either case; a plus only if the token asks for it.
    const std::string sign = shown_exp < 0 ? "-" : (e.plus ? "+" : "");
    const std::string mag = std::to_string(shown_exp < 0 ? -shown_exp : shown_exp);
    if (parts.exp_ph.empty()) {
      place.shown[parts.exp] = letter + sign + mag;
    } else {
      place.shown[parts.exp] = letter;
      // The sign is attached to the first exponent placeholder, so literals between the letter and
      // the digits stay ahead of it.
      place.before[parts.exp_ph.front()] += sign;
      const std::vector<std::string> texts = fill_int(kinds_of(toks, parts.exp_ph), mag, false);
      for (std::size_t j = 0; j < parts.exp_ph.size(); ++j) place.shown[parts.exp_ph[j]] = texts[j];
    }
  } else if (parts.exp != std::string::npos) {
    place.shown[parts.exp] = toks[parts.exp].literal_text();
  }

  Out out = detail::assemble(section, place);
  // Judged on the rounded digits, not on x: 0.004 with two fraction placeholders counts as zero.
  out.rounds_to_zero = only_zeros(int_digits) && only_zeros(frac_digits);
  return out;
}

}  // namespace cellwright_numfmt::render
