/*
 * Renders a number as a whole part and a fraction, or as one improper fraction when the section
 * has no integer placeholders. The tokens are first sorted into integer, numerator and denominator
 * placeholders. The ratio then comes from the section's fixed denominator or from best_rational,
 * limited by the denominator's width. A fraction that reaches one is carried into the whole part
 * before any text is placed, and the digits then go into a Placement that assemble joins with the
 * literals.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "cellwright_numfmt/decimal.h"
#include "cellwright_numfmt/render.h"
#include "render_internal.h"

namespace cellwright_numfmt::render::detail {

using parse::Tok;

namespace {

constexpr std::uint64_t kMaxFixedDenominator = 1'000'000'000;
constexpr double kMaxContinuedTerm = 1e15;
constexpr int kMaxContinuedSteps = 64;

struct Ratio {
  double num = 0;  // a whole number, possibly beyond 64 bits for huge values
  std::uint64_t den = 1;
};

double round_half_away(double v) { return std::round(v); }

// The best approximation of u (>= 0) with a denominator of at most `limit`.
Ratio best_rational(double u, std::uint64_t limit) {
  // Written as a negated comparison so that NaN is caught too; NaN, zero and infinity all give
  // 0/1.
  if (!(u > 0) || !std::isfinite(u)) return {0, 1};
  if (u >= 1e15) return {round_half_away(u), 1};
  // p/q is the latest convergent of the continued fraction and pp/qp the one before. Starting from
  // 1/0 and 0/1 makes the first step yield floor(u)/1.
  std::uint64_t p = 1, q = 0, pp = 0, qp = 1;
  double v = u;
  for (int step = 0; step < kMaxContinuedSteps; ++step) {
    const double a_d = std::floor(v);
    // The bound also keeps the cast to 64 bits in range.
    if (a_d > kMaxContinuedTerm) break;
    const std::uint64_t a = static_cast<std::uint64_t>(a_d);
    std::uint64_t nq = 0, np = 0;
    if (__builtin_mul_overflow(a, q, &nq) || __builtin_add_overflow(nq, qp, &nq)) break;
    if (__builtin_mul_overflow(a, p, &np) || __builtin_add_overflow(np, pp, &np)) break;
    // Leaving before the update keeps p/q at the last convergent whose denominator fits.
    if (nq > limit) break;
    pp = p, qp = q, p = np, q = nq;
    v -= a_d;
    // Stops once u is matched closely enough, which also keeps the division below away from zero.
    if (v < 1e-12) break;
    v = 1 / v;
  }
  if (q == 0) return {round_half_away(u), 1};
  Ratio best{static_cast<double>(p), q};
  // A closer fraction can lie between two convergents, so the one with the largest fitting
  // denominator is tried as well. For 0.14159265 and a limit of 99, the convergents are 0/1 and
  // 1/7, j is 98 / 7 = 14, and 14/99 beats 1/7.
  const std::uint64_t j = (limit - qp) / q;
  std::uint64_t sp = 0, sq = 0;
  if (!__builtin_mul_overflow(j, p, &sp) && !__builtin_add_overflow(sp, pp, &sp) &&
      !__builtin_mul_overflow(j, q, &sq) && !__builtin_add_overflow(sq, qp, &sq) && sq > 0) {
    const double semi = static_cast<double>(sp) / static_cast<double>(sq);
    const double conv = static_cast<double>(p) / static_cast<double>(q);
    if (std::fabs(u - semi) < std::fabs(u - conv)) best = Ratio{static_cast<double>(sp), sq};
  }
  return best;
}

// Decimal digits of a whole number >= 0 ("0" for zero), 15 significant
// digits at most like every rendered number.
std::string whole_digits(double v) {
  if (v < 1) return "0";
  return decimal::fixed(0, v).int_digits;
}

// A '?' placeholder reserves width, so finding one makes blanked tokens turn into spaces instead
// of vanishing.
bool any_question(const std::vector<Tok>& toks, const std::vector<std::size_t>& idx) {
  return std::any_of(idx.begin(), idx.end(), [&](std::size_t i) { return toks[i].ch == U'?'; });
}

std::vector<char> kinds_of(const std::vector<Tok>& toks, const std::vector<std::size_t>& idx) {
  std::vector<char> out;
  for (std::size_t i : idx) out.push_back(static_cast<char>(toks[i].ch));
  return out;
}

bool has_digit_char(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// With all three groups of placeholders, 2.75 splits into whole 2 and u 0.75, shown as 2 and 3/4;
// without integer placeholders the same value becomes 11/4.
Out render_fraction(const parse::Section& section, double x) {
  const std::vector<Tok>& toks = section.tokens;
  const std::size_t n = toks.size();

  std::size_t bar = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (toks[i].kind == Tok::Kind::Slash) {
      bar = i;
      break;
    }
  }
  // Numerator: the run of digit placeholders ending at the last one before the bar.
  std::size_t num_end = bar;  // one past the last numerator placeholder
  while (num_end > 0 && toks[num_end - 1].kind != Tok::Kind::Digit) --num_end;
  std::size_t num_begin = num_end;
  while (num_begin > 0 && toks[num_begin - 1].kind == Tok::Kind::Digit) --num_begin;
  std::vector<std::size_t> int_ph, num_ph, den_ph;
  // Digit placeholders ahead of the numerator's run belong to the whole part, even when literals
  // stand between them.
  for (std::size_t i = 0; i < num_begin; ++i) {
    if (toks[i].kind == Tok::Kind::Digit) int_ph.push_back(i);
  }
  for (std::size_t i = num_begin; i < num_end; ++i) num_ph.push_back(i);

  const bool fixed_den = bar + 1 < n && toks[bar + 1].kind == Tok::Kind::Denom;
  std::size_t den_last = bar;  // index of the last token of the denominator
  if (fixed_den) {
    den_last = bar + 1;
  } else if (bar < n) {
    // Literals directly after the bar are skipped, then one unbroken run of placeholders forms the
    // denominator.
    std::size_t j = bar + 1;
    while (j < n && toks[j].kind == Tok::Kind::Lit) ++j;
    while (j < n && toks[j].kind == Tok::Kind::Digit) den_ph.push_back(j++);
    if (!den_ph.empty()) den_last = den_ph.back();
  }

  const bool has_int = !int_ph.empty();
  double whole = has_int ? std::floor(x) : 0;
  const double u = x - whole;

  Ratio r;
  if (fixed_den) {
    std::uint64_t d = 0;
    for (char c : toks[bar + 1].text) {
      // The cap is checked after each digit, so d cannot overflow, and digits after the cap is
      // passed are ignored.
      d = d * 10 + static_cast<std::uint64_t>(c - '0');
      if (d > kMaxFixedDenominator) {
        d = kMaxFixedDenominator;
        break;
      }
    }
    if (d == 0) d = 1;
    // The ratio is not reduced: 0.5 over a fixed 16 stays 8/16.
    r = Ratio{round_half_away(u * static_cast<double>(d)), d};
    // A huge improper fraction keeps the largest finite numerator.
    if (!std::isfinite(r.num)) r.num = std::numeric_limits<double>::max();
  } else {
    // Each placeholder allows one more digit, so two give a limit of 99; from the seventh on the
    // limit stays at 9999999.
    const std::size_t places = std::clamp<std::size_t>(den_ph.size(), 1, 7);
    std::uint64_t limit = 1;
    for (std::size_t k = 0; k < places; ++k) limit *= 10;
    r = best_rational(u, limit - 1);
  }
  // Rounding can fill the fraction: 2.99 with a one-digit denominator gives 1/1, which moves into
  // the whole part and leaves 3 and a zero numerator.
  if (has_int && r.num >= static_cast<double>(r.den)) {
    const double moved = std::floor(r.num / static_cast<double>(r.den));
    whole += moved;
    r.num -= moved * static_cast<double>(r.den);
  }

  const std::string wdigits = whole >= 1 ? decimal::fixed(0, whole).int_digits : std::string();
  Placement place(n);
  const bool num_has_zero =
      std::any_of(num_ph.begin(), num_ph.end(), [&](std::size_t i) { return toks[i].ch == U'0'; });

  // A whole part of zero has no digits, so fill_int leaves '#' and '?' without one. The flags put
  // "0" into the last integer placeholder: force_zero for any kind, the other flag unless it is
  // '#'.
  auto place_whole = [&](bool force_zero_unless_hash, bool force_zero) {
    std::vector<std::string> texts = fill_int(kinds_of(toks, int_ph), wdigits, section.grouping);
    if (wdigits.empty() && !texts.empty()) {
      const char ph = static_cast<char>(toks[int_ph.back()].ch);
      if (force_zero || (force_zero_unless_hash && ph != '#')) texts.back().assign(1, '0');
    }
    for (std::size_t j = 0; j < int_ph.size(); ++j) place.shown[int_ph[j]] = texts[j];
    return texts;
  };

  // A value with nothing left for the fraction shows the whole part alone, unless a '0' numerator
  // placeholder demands digits. The zero is forced so that 0 does not come out blank, and the
  // tokens through the denominator are blanked, as spaces if a '?' is present.
  if (r.num == 0 && !num_has_zero && has_int) {
    place_whole(false, true);
    const bool spaces =
        any_question(toks, int_ph) || any_question(toks, num_ph) || any_question(toks, den_ph);
    blank_range(toks, place.shown, int_ph.back() + 1, den_last + 1, spaces);
    return assemble(section, place);
  }

  if (has_int) {
    const std::vector<std::string> texts = place_whole(r.num == 0 && wdigits.empty(), false);
    const bool any_digit = std::any_of(texts.begin(), texts.end(), has_digit_char);
    // When the whole part shows no digit, what separates it from the numerator goes as well, so
    // 0.5 does not begin with a stray literal.
    if (!any_digit) {
      const bool spaces = any_question(toks, int_ph) || any_question(toks, num_ph);
      blank_range(toks, place.shown, int_ph.back() + 1, num_begin, spaces);
    }
  }

  const std::vector<std::string> num_texts =
      fill_int(kinds_of(toks, num_ph), whole_digits(r.num), false);
  for (std::size_t j = 0; j < num_ph.size(); ++j) place.shown[num_ph[j]] = num_texts[j];
  if (bar < n) place.shown[bar].emplace(1, '/');

  const std::string den_digits = std::to_string(r.den);
  if (fixed_den) {
    place.shown[bar + 1] = den_digits;
  } else if (!den_ph.empty()) {
    // Unlike fill_int, the denominator is filled from the left, so that it stays next to the bar:
    // 4 in two '?' shows as "4 ". The last placeholder takes all remaining digits. The count of
    // '0' placeholders sets a minimum width, so 4 in two '0' shows as "04".
    const std::size_t zeros = static_cast<std::size_t>(std::count_if(
        den_ph.begin(), den_ph.end(), [&](std::size_t i) { return toks[i].ch == U'0'; }));
    std::string text = zeros > den_digits.size() ? std::string(zeros - den_digits.size(), '0') : "";
    text += den_digits;
    std::size_t at = 0;
    for (std::size_t j = 0; j < den_ph.size(); ++j) {
      const bool last = j + 1 == den_ph.size();
      std::string shown;
      if (at < text.size()) {
        shown = last ? text.substr(at) : text.substr(at, 1);
        at += shown.size();
      } else {
        const char ph = static_cast<char>(toks[den_ph[j]].ch);
        if (ph == '0' || ph == '?') shown.assign(1, ph == '0' ? '0' : ' ');
      }
      place.shown[den_ph[j]] = std::move(shown);
    }
  }
  return assemble(section, place);
}

}  // namespace cellwright_numfmt::render::detail
