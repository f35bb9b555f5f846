// Trend-line fits by least squares on centred, scaled x, and their texts.

#include "cellwright_chart/trend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cellwright_chart::trend {

using Type = Kind::Type;

namespace {

// Order 9 becomes 6 and order 0 becomes 2; every other kind is a straight line once its logs are
// taken. The upper bound matches kPowers in equation(), which ends at x⁶.
int degree(const Kind& k) {
  if (k.type == Type::Polynomial) return std::clamp<int>(k.order, 2, 6);
  return 1;
}

// Coefficients run from the constant upwards, so the loop starts at the back: {1, 2, 3} at u = 2
// goes 3, 8, 17.
double horner(const std::vector<double>& c, double u) {
  double s = 0;
  for (auto it = c.rbegin(); it != c.rend(); ++it) s = s * u + *it;
  return s;
}

// Multiplying before dividing keeps each step a whole number: C(6, 3) goes 4, 10, 20.
double binomial(int n, int k) {
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// Solves A·x = r in place by Gaussian elimination with partial pivoting.
std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a,
                                         std::vector<double> r) {
  const std::size_t n = r.size();
  double e = 0;
  for (const auto& row : a)
    for (double v : row) e = std::max(e, std::abs(v));
  if (!(std::isfinite(e) && e > 0)) return std::nullopt;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t i = c; i < n; ++i)
      if (std::abs(a[i][c]) >= std::abs(a[p][c])) p = i;
    const double pivot = a[p][c];
    // The limit is relative to the largest entry of the matrix as given, so multiplying all of it
    // by a constant does not change what counts as singular. A degree 2 fit over only two distinct
    // x values has such a singular matrix.
    if (!std::isfinite(pivot) || std::abs(pivot) <= e * 1e-13) return std::nullopt;
    std::swap(a[p], a[c]);
    std::swap(r[p], r[c]);
    for (std::size_t i = c + 1; i < n; ++i) {
      const double f = a[i][c] / a[c][c];
      for (std::size_t j = c; j < n; ++j) a[i][j] -= f * a[c][j];
      r[i] -= f * r[c];
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double s = r[i];
    for (std::size_t j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
    x[i] = s / a[i][i];
    if (!std::isfinite(x[i])) return std::nullopt;
  }
  return x;
}

}  // namespace

// Brings each kind to a polynomial in u = (x − centre) / scale and solves its normal equations.
// The points (1, 3), (2, 5), (3, 7) give centre 2, scale 1, scaled {5, 2} and coefficients {1, 2},
// that is y = 2x + 1.
std::optional<TrendFit> fit_trendline(const TrendlineData& tl,
                                      const std::vector<std::pair<double, double>>& points) {
  const Type type = tl.kind.type;
  if (type == Type::MovingAverage) return std::nullopt;
  const bool log_x = type == Type::Logarithmic || type == Type::Power;
  const bool log_y = type == Type::Exponential || type == Type::Power;
  std::vector<std::pair<double, double>> pts;
  for (auto [x, y] : points) {
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    // A logarithm needs a positive argument, so such a point is dropped alone and the count check
    // below judges what remains.
    if (log_x && x <= 0) continue;
    if (log_y && y <= 0) continue;
    pts.emplace_back(log_x ? std::log(x) : x, log_y ? std::log(y) : y);
  }
  const int d = degree(tl.kind);
  const std::size_t h = pts.size();
  // Degree d needs d + 1 points, three for a parabola, even when a fixed intercept leaves one
  // unknown fewer.
  if (h < 2 || h <= static_cast<std::size_t>(d)) return std::nullopt;

  // Holds the fixed intercept in fitted coordinates, hence the log for exponential fits.
  // Logarithmic and power fits ignore tl.intercept.
  std::optional<double> b0;
  if (tl.intercept && (type == Type::Linear || type == Type::Polynomial)) {
    if (std::isfinite(*tl.intercept)) b0 = *tl.intercept;
  } else if (tl.intercept && type == Type::Exponential && *tl.intercept > 0) {
    const double l = std::log(*tl.intercept);
    if (std::isfinite(l)) b0 = l;
  }
  double centre = 0;
  // With a fixed intercept the centre must stay 0, because only then is u = 0 at x = 0, where the
  // curve has to equal b0.
  if (!b0) {
    for (const auto& p : pts) centre += p.first;
    centre /= static_cast<double>(h);
  }
  double scale = 0;
  for (const auto& p : pts) scale = std::max(scale, std::abs(p.first - centre));
  // The scale is 0 when every x equals the centre, and u would divide by it.
  if (!(std::isfinite(scale) && scale > 0)) return std::nullopt;

  const int first = b0 ? 1 : 0;
  const std::size_t m = static_cast<std::size_t>(d + 1 - first);
  std::vector<std::vector<double>> a(m, std::vector<double>(m, 0));
  std::vector<double> r(m, 0);
  std::vector<double> phi(m);
  const double base = b0.value_or(0);
  for (const auto& [x, y] : pts) {
    const double u = (x - centre) / scale;
    // With a fixed intercept the constant column is left out: powers start at u, and b0 is
    // subtracted from y instead.
    double pw = first ? u : 1;
    for (std::size_t k = 0; k < m; ++k, pw *= u) phi[k] = pw;
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < m; ++j) a[i][j] += phi[i] * phi[j];
      r[i] += (y - base) * phi[i];
    }
  }
  auto sol = solve(std::move(a), std::move(r));
  if (!sol) return std::nullopt;

  TrendFit fit;
  fit.kind = type;
  fit.centre = centre;
  fit.scale = scale;
  // Putting b0 back in front makes the index equal the power again, which horner and the expansion
  // below rely on.
  if (b0) fit.scaled.push_back(*b0);
  fit.scaled.insert(fit.scaled.end(), sol->begin(), sol->end());
  const std::size_t n = fit.scaled.size();
  fit.coefficients.assign(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    double c = 0;
    // Expands the powers of (x − centre) / scale by the binomial theorem. For the three points
    // above, k = 0 sums 5 and 2·(−2) to 1.
    for (std::size_t i = k; i < n; ++i)
      c += fit.scaled[i] / std::pow(scale, static_cast<double>(i)) *
           binomial(static_cast<int>(i), static_cast<int>(k)) *
           std::pow(-centre, static_cast<double>(i - k));
    if (!std::isfinite(c)) return std::nullopt;
    fit.coefficients[k] = c;
  }
  double mean = 0;
  for (const auto& p : pts) mean += p.second;
  mean /= static_cast<double>(h);
  // R² compares the curve with the best constant it could have been: b0 when fixed, otherwise the
  // mean. For exponential and power fits both sums are over ln y.
  const double ref = b0 ? *b0 : mean;
  double ss_res = 0, ss_tot = 0;
  for (const auto& [x, y] : pts) {
    const double e = y - horner(fit.scaled, (x - centre) / scale);
    ss_res += e * e;
    ss_tot += (y - ref) * (y - ref);
  }
  if (std::isfinite(ss_tot) && ss_tot > 0 && std::isfinite(ss_res)) fit.r2 = 1 - ss_res / ss_tot;
  return fit;
}

// Evaluates the centred form, not coefficients, because expanded powers of a large x cancel and
// lose digits.
std::optional<double> TrendFit::eval(double x) const {
  double xp = x;
  if (kind == Type::Logarithmic || kind == Type::Power) {
    if (!(x > 0)) return std::nullopt;
    xp = std::log(x);
  }
  const double s = horner(scaled, (xp - centre) / scale);
  const double v = kind == Type::Exponential || kind == Type::Power ? std::exp(s) : s;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Each average sits at the x of its window's last point: period 3 over y = 3, 6, 9, 12 gives 6 and
// 9 at the third and fourth x. Points keep their given order, and non-finite ones are removed
// first, so a window closes over the gap.
std::vector<std::pair<double, double>> moving_average(
    const std::vector<std::pair<double, double>>& points, std::uint32_t period) {
  const std::size_t p = std::clamp<std::uint32_t>(period, 2, 255);
  std::vector<std::pair<double, double>> pts;
  for (const auto& q : points)
    if (std::isfinite(q.first) && std::isfinite(q.second)) pts.push_back(q);
  std::vector<std::pair<double, double>> out;
  if (pts.size() < p) return out;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i + 1 >= p) {
      // Each window summed afresh: a running sum would carry rounding drift along a long run.
      double s = 0;
      for (std::size_t k = i + 1 - p; k <= i; ++k) s += pts[k].second;
      out.emplace_back(pts[i].first, s / static_cast<double>(p));
    }
  }
  return out;
}

std::string trim_zeros(std::string_view t) {
  std::string s(t);
  // Without a point the zeros are significant: "100" stays, while "3.0000" becomes "3".
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  while (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string num_text(double v) {
  if (!std::isfinite(v)) return "#NUM!";
  if (v == 0) return "0";
  char buf[64];
  const double a = std::abs(v);
  if (a >= 1e-4 && a < 1e11) {
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return trim_zeros(buf);
  }
  std::snprintf(buf, sizeof buf, "%.4E", v);
  const std::string s = buf;
  const std::size_t e = s.find('E');
  // Only the mantissa is trimmed; trimming the whole text would turn E+20 into E+2.
  return trim_zeros(s.substr(0, e)) + s.substr(e);
}

// Signs are written apart from magnitudes, so {-1, "x"}, {3, ""} reads "y = -x + 3". A 1 is
// dropped only before a suffix.
std::string terms(const std::vector<std::pair<double, std::string>>& list) {
  std::string out = "y = ";
  bool any = false;
  for (const auto& [c, suffix] : list) {
    const std::string t = num_text(std::abs(c));
    if (t == "0") continue;
    if (!any) {
      if (c < 0) out += "-";
    } else {
      out += c < 0 ? " - " : " + ";
    }
    if (!(t == "1" && !suffix.empty())) out += t;
    out += suffix;
    any = true;
  }
  if (!any) out += "0";
  return out;
}

std::string TrendFit::equation() const {
  static const char* const kPowers[] = {"", "x", "x²", "x³", "x⁴", "x⁵", "x⁶"};
  const auto c = [this](std::size_t i) { return i < coefficients.size() ? coefficients[i] : 0.0; };
  switch (kind) {
    case Type::Logarithmic:
      return terms({{c(1), "ln(x)"}, {c(0), ""}});
    case Type::Exponential:
      // The fit ran on ln y, so exp turns the constant back into the factor.
      return "y = " + num_text(std::exp(c(0))) + "e^(" + num_text(c(1)) + "x)";
    case Type::Power:
      return "y = " + num_text(std::exp(c(0))) + "x^" + num_text(c(1));
    default: {
      std::vector<std::pair<double, std::string>> list;
      for (std::size_t i = coefficients.size(); i-- > 0;)
        list.emplace_back(coefficients[i], kPowers[std::min<std::size_t>(i, 6)]);
      return terms(list);
    }
  }
}

std::string TrendFit::r_squared() const {
  return r2 ? "R² = " + num_text(*r2) : std::string("R² = #N/A");
}

std::string auto_name(const Kind& kind, std::string_view series_name) {
  std::string k;
  switch (kind.type) {
    case Type::Linear:
      k = "Linear";
      break;
    case Type::Exponential:
      k = "Expon.";
      break;
    case Type::Logarithmic:
      k = "Log.";
      break;
    case Type::Polynomial:
      k = "Poly.";
      break;
    case Type::Power:
      k = "Power";
      break;
    case Type::MovingAverage:
      // Clamped as in moving_average, so the name states the window really used: period 0 reads "2
      // per. Mov. Avg.".
      k = std::to_string(std::clamp<std::uint32_t>(kind.period, 2, 255)) + " per. Mov. Avg.";
      break;
  }
  return k + " (" + std::string(series_name) + ")";
}

}  // namespace cellwright_chart::trend
