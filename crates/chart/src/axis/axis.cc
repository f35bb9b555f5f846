// Axis scales and the texts of axis ticks and data labels.

#include "cellwright_chart/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cellwright_core/number_text.h"
#include "cellwright_core/value.h"
#include "cellwright_numfmt/parse_cache.h"
#include "cellwright_numfmt/value_format.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_chart::axis {

namespace {

// Bounding values at 1e300 leaves room below the double limit of about 1.8e308, so a span of 2e300
// with its margins stays finite.
constexpr double kBig = 1e300;

// NaN and both infinities become 0, not the nearest bound.
double tame(double v) { return std::isfinite(v) ? std::clamp(v, -kBig, kBig) : 0.0; }

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

// Halves away from zero, as a person rounds a tick count.
double round_half_away(double v) { return std::round(v); }

}  // namespace

// A scale without a positive finite span and step yields its min alone.
std::vector<double> Scale::ticks() const {
  const double span = max - min;
  if (!(std::isfinite(span) && span > 0) || !positive_finite(step)) return {min};
  const double n = std::clamp(round_half_away(span / step), 1.0, 50.0);
  std::vector<double> out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  for (int j = 0; j <= static_cast<int>(n); ++j) {
    double t = step * round_half_away((min + step * j) / step);
    if (std::abs(t) < step * 1e-9) t = 0;
    out.push_back(t);
  }
  return out;
}

// Takes the smallest step tried, 1, 2 or 5 times a power of ten, that covers the range in at most
// eight intervals. With zero included, 0 and 97 get a margin up to 101.85; step 10 would need 11
// intervals, so 20 is taken and the axis runs from 0 to 120.
Scale nice_scale(bool include_zero, double a, double b) {
  a = tame(a);
  b = tame(b);
  double lo = std::min(a, b), hi = std::max(a, b);
  if (include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  } else {
    // Values close together keep a range of their own: 90 and 100 do, while 80 and 100 start at
    // zero because 80 is below 83.3. A single repeated value gets zero as its other end.
    if (lo > 0 && (a == b || lo < 5.0 / 6.0 * hi)) lo = 0;
    if (hi < 0 && (hi == lo || hi > 5.0 / 6.0 * lo)) hi = 0;
  }
  if (hi == lo) return {0, 1, 0.2};
  const double m = (hi - lo) * 0.05;
  const double hi2 = hi > 0 ? hi + m : hi;
  const double lo2 = lo < 0 ? lo - m : lo;
  const double span = hi2 - lo2;
  if (!positive_finite(span)) return {0, 1, 0.2};
  const double e0 = std::floor(std::log10(span / 8));
  double s = 0, top = 0, bottom = 0;
  bool found = false;
  for (int de = -1; de <= 2 && !found; ++de) {
    for (double mult : {1.0, 2.0, 5.0}) {
      const double cand = mult * std::pow(10.0, e0 + de);
      if (!positive_finite(cand)) continue;
      // The 1e-9 keeps rounding error in an exact multiple from adding a whole extra step at
      // either end.
      const double t = std::ceil(hi2 / cand - 1e-9), bt = std::floor(lo2 / cand + 1e-9);
      if (t - bt <= 8) {
        s = cand;
        top = t;
        bottom = bt;
        found = true;
        break;
      }
    }
  }
  if (!found) {
    s = span;
    top = std::ceil(hi2 / s - 1e-9);
    bottom = std::floor(lo2 / s + 1e-9);
  }
  double mn = bottom * s, mx = top * s;
  if (std::abs(mn) < s * 1e-9) mn = 0;
  if (std::abs(mx) < s * 1e-9) mx = 0;
  if (std::isfinite(mn) && std::isfinite(mx) && mx > mn) return {mn, mx, s};
  return {lo2, hi2, span};
}

Fmt::Fmt(std::string_view code) {
  code = plv_base::utf8::trim_white_space(code);
  general_ = code.empty() || plv_base::ascii::iequal(code, "General");
  if (!general_) format_ = cellwright_numfmt::parse_cache::get(code);
}

std::string Fmt::format(double value, std::optional<double> step) const {
  value = tame(value);
  if (step && *step > 0 && std::abs(value / *step) < 1e-9) value = 0;
  if (general_) {
    if (value == 0) return "0";
    const double a = std::abs(value);
    if (step && positive_finite(*step) && a >= 1e-9 && a < 1e11) {
      // The step sets the decimals, so all ticks of an axis show the same number: 0.2 gives one,
      // 20 gives none.
      const int d = static_cast<int>(std::clamp(-std::floor(std::log10(*step)), 0.0, 10.0));
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", d, value);
      std::string_view t = buf;
      if (t.find_first_not_of("-0.") == std::string_view::npos) return "0";
      return std::string(t);
    }
    return cellwright_core::value::number_to_text(value);
  }
  std::string out =
      cellwright_numfmt::format_value(cellwright_core::value::Value::number(value), format_, false)
          .text;
  if (plv_base::utf8::char_count(out) > 40) out = std::string(plv_base::utf8::prefix(out, 40));
  return out;
}

}  // namespace cellwright_chart::axis
