/*
 * Fits a least-squares model with one or more predictors and shapes it into array results. Parsing
 * flattens the two input ranges into a list of y values and a matrix of x values stored
 * observation by observation, and the solver and the predictions both rely on that layout. The
 * exponential forms replace y by ln y between parsing and fitting, then apply exp to the
 * coefficients or predictions, so one solver serves both kinds. Errors travel as return values,
 * and the first one met ends the call.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "stat_internal.h"

namespace cellwright_functions::stat {
namespace {

using cellwright_core::value::Array;

// An array may hold fewer elements than rows * cols, and positions past the stored ones read as
// blank. The blank is static because a reference to it is returned.
const Value& at(const Array& a, std::size_t p) {
  static const Value kEmpty;
  return p < a.data.size() ? a.data[p] : kEmpty;
}

// A regression input element: a number, else its error or #VALUE! (blanks,
// text and logicals are not skipped here).
Res<double> number_at(const Array& a, std::size_t p) {
  const Value& v = at(a, p);
  if (v.is_number()) return v.as_number();
  if (v.is_error()) return v.as_error();
  return CellError::Value;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// A null known_xs stands for x = 1, 2, ..., n. Otherwise the shape of x against y decides between
// one predictor and several.
Res<Xy> parse_xy(const Value& known_ys, const Value* known_xs) {
  const auto y = util::as_array(known_ys);
  Xy out;
  out.rows = y->rows;
  out.cols = y->cols;
  // A single y cell is not by_row, so it is handled as a column of one observation.
  out.by_row = y->rows == 1 && y->cols > 1;
  const std::size_t n = y->rows * y->cols;
  // The reservation is bounded by the stored elements, since rows * cols can be far larger.
  out.ys.reserve(std::min(n, y->data.size()));
  for (std::size_t p = 0; p < n; ++p) {
    auto v = number_at(*y, p);
    if (util::failed(v)) return std::get<1>(v);
    out.ys.push_back(std::get<0>(v));
  }
  if (!known_xs) {
    out.predictors = 1;
    out.xs.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.xs.push_back(static_cast<double>(i + 1));
    return out;
  }
  const auto x = util::as_array(*known_xs);
  // Equal shapes are tested first, so a 3x2 y with a 3x2 x is six observations of one predictor,
  // not three observations of two.
  if (x->rows == y->rows && x->cols == y->cols) {
    out.predictors = 1;
    out.xs.reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
      auto v = number_at(*x, p);
      if (util::failed(v)) return std::get<1>(v);
      out.xs.push_back(std::get<0>(v));
    }
    return out;
  }
  // Observations run along the columns of a y row, else down the rows.
  const std::size_t k = out.by_row ? x->rows : x->cols;
  // A 1x5 y takes a 2x5 x as two predictors, and a 5x1 y takes a 5x2 x. A 2x3 y block that reaches
  // this point has n = 6 and needs an x with 6 rows.
  if ((out.by_row ? x->cols : x->rows) != n) return CellError::Ref;
  if (k > kMaxPredictors) return CellError::Num;
  out.predictors = k;
  out.xs.reserve(n * k);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      // Both orientations end up as xs[i * k + j]. For a 2x5 x read by row, observation 3 of
      // predictor 1 comes from position 1 * 5 + 3 = 8.
      const std::size_t p = out.by_row ? j * x->cols + i : i * x->cols + j;
      auto v = number_at(*x, p);
      if (util::failed(v)) return std::get<1>(v);
      out.xs.push_back(std::get<0>(v));
    }
  }
  return out;
}

// Solves the normal equations by inverting the k by k cross-product matrix, then derives the fit
// statistics from the residuals and that inverse. xs must hold k values for each y, in observation
// order.
Res<Fit> regress(const std::vector<double>& ys, const std::vector<double>& xs, std::size_t k, bool with_constant) {
  const std::size_t n = ys.size();
  if (n == 0 || k == 0 || k > kMaxPredictors || xs.size() != n * k) return CellError::Value;
  const double nf = static_cast<double>(n);
  auto x = [&](std::size_t i, std::size_t j) { return xs[i * k + j]; };

  // Without a constant the means and ybar stay 0, so the subtractions below leave the raw values.
  std::vector<double> mean(k, 0.0);
  double ybar = 0;
  if (with_constant) {
    for (std::size_t j = 0; j < k; ++j) {
      double s = -0.0;
      for (std::size_t i = 0; i < n; ++i) s += x(i, j);
      mean[j] = s / nf;
    }
    ybar = detail::sum_of(ys) / nf;
  }

  // Normal equations over the centred (with a constant) or raw cross-products.
  std::vector<double> m(k * k, 0.0), v(k, 0.0), d(k);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < k; ++j) d[j] = x(i, j) - mean[j];
    const double dy = ys[i] - ybar;
    for (std::size_t a = 0; a < k; ++a) {
      v[a] += dy * d[a];
      for (std::size_t l = 0; l < k; ++l) m[a * k + l] += d[a] * d[l];
    }
  }

  // Gauss-Jordan without row exchanges. A pivot that is negligible against
  // its own diagonal before elimination marks a predictor collinear with the
  // ones before it; it is dropped instead of failing the fit.
  std::vector<double> scale(k);
  for (std::size_t j = 0; j < k; ++j) scale[j] = std::fabs(m[j * k + j]);
  // While a is reduced, b turns from the identity into the inverse of m, with zero rows and
  // columns for dropped predictors.
  std::vector<double> a = m, b(k * k, 0.0);
  for (std::size_t j = 0; j < k; ++j) b[j * k + j] = 1;
  std::vector<bool> dropped(k, false);
  for (std::size_t p = 0; p < k; ++p) {
    const double t = a[p * k + p];
    // With x1 = 1, 2, 3 and x2 = 2, 4, 6 and a constant, m is {2, 4; 4, 8}. Eliminating x1 leaves
    // 8 - 4 * 2 = 0 as the second pivot, so x2 is dropped.
    if (std::fabs(t) < 1e-300 || std::fabs(t) <= scale[p] * 1e-12) {
      dropped[p] = true;
      for (std::size_t r = 0; r < k; ++r) a[r * k + p] = 0;
      // Clearing row p of b makes this coefficient 0. Column p of b needs no clearing, because
      // until now its one nonzero entry was in row p.
      for (std::size_t c = 0; c < k; ++c) {
        a[p * k + c] = 0;
        b[p * k + c] = 0;
      }
      continue;
    }
    for (std::size_t c = 0; c < k; ++c) {
      a[p * k + c] /= t;
      b[p * k + c] /= t;
    }
    for (std::size_t r = 0; r < k; ++r) {
      if (r == p) continue;
      // The factor is copied first because the loop below overwrites a[r * k + p].
      const double f = a[r * k + p];
      if (f == 0) continue;
      for (std::size_t c = 0; c < k; ++c) {
        a[r * k + c] -= f * a[p * k + c];
        b[r * k + c] -= f * b[p * k + c];
      }
    }
  }

  Fit fit;
  fit.coefficients.assign(k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    double s = -0.0;
    for (std::size_t j = 0; j < k; ++j) s += b[i * k + j] * v[j];
    fit.coefficients[i] = s;
  }
  if (with_constant) {
    double s = -0.0;
    for (std::size_t j = 0; j < k; ++j) s += fit.coefficients[j] * mean[j];
    // Undoes the centring. For x = 1, 2, 3 and y = 3, 5, 7, m is 2 and v is 4, so the slope is 2
    // and the intercept is 5 - 2 * 2 = 1.
    fit.intercept = ybar - s;
  }

  double ss_resid = 0, ss_total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double s = -0.0;
    for (std::size_t j = 0; j < k; ++j) s += fit.coefficients[j] * x(i, j);
    const double fitted = fit.intercept + s;
    ss_resid += (ys[i] - fitted) * (ys[i] - fitted);
    const double dev = with_constant ? ys[i] - ybar : ys[i];
    ss_total += dev * dev;
  }

  std::size_t kept = 0;
  for (bool gone : dropped) kept += gone ? 0 : 1;
  const double keptf = static_cast<double>(kept);
  // Dropped predictors use up no degree of freedom: 10 observations, two predictors with one
  // dropped, and a constant leave 10 - 1 - 1 = 8.
  fit.df = nf - keptf - (with_constant ? 1 : 0);
  fit.ss_resid = ss_resid;
  fit.ss_reg = ss_total - ss_resid;

  // With no degrees of freedom left the NaN carries into the standard errors of the kept
  // coefficients and the intercept, and detail::cell later shows it as #NUM!.
  const double sigma2 = fit.df > 0 ? ss_resid / fit.df : kNaN;
  fit.se_y = fit.df > 0 ? Stat(std::sqrt(sigma2)) : Stat(CellError::Num);
  // An exact fit has sigma2 = 0, which would divide by zero, so F becomes #NUM!.
  fit.f_stat = (kept > 0 && fit.df > 0 && sigma2 > 0) ? Stat((fit.ss_reg / keptf) / sigma2) : Stat(CellError::Num);
  fit.se_coefficients.assign(k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    if (!dropped[i]) fit.se_coefficients[i] = std::sqrt(b[i * k + i] * sigma2);
  }
  fit.r_squared = ss_total == 0 ? Stat(CellError::Num) : Stat(fit.ss_reg / ss_total);
  if (with_constant) {
    double q = -0.0;
    for (std::size_t l = 0; l < k; ++l) {
      for (std::size_t j = 0; j < k; ++j) q += mean[l] * mean[j] * b[l * k + j];
    }
    // The intercept's variance adds the uncertainty of the slopes at the mean x to that of the
    // mean y. Without a constant se_intercept is not set here, and linest_impl prints #N/A for an
    // empty one.
    fit.se_intercept = std::sqrt(sigma2 * (q + 1 / nf));
  }
  return fit;
}

namespace {

// The y values on the scale the fit works on: ln y for the exponential forms,
// which need every y above 0.
util::Status to_log_scale(std::vector<double>& ys) {
  for (double& y : ys) {
    // Written as a negated test so that NaN is refused too. The values before a bad one are
    // already replaced by then, so a caller must give up the vector on failure.
    if (!(y > 0)) return CellError::Num;
    y = std::log(y);
  }
  return {};
}

Value stat_cell(const Stat& s) {
  if (util::failed(s)) return Value(std::get<1>(s));
  return detail::cell(std::get<0>(s));
}

}  // namespace

// Returns one row of coefficients, or five rows when the fourth argument asks for statistics. The
// y values are checked and scaled before the flags are read, so a bad y wins over a bad flag.
Value linest_impl(Args args, bool logarithmic) {
  if (args.empty()) return Value(CellError::Value);
  auto xy = parse_xy(args[0].value, given(args, 1) ? &args[1].value : nullptr);
  if (util::failed(xy)) return Value(std::get<1>(xy));
  Xy& data = std::get<0>(xy);
  if (logarithmic) {
    if (auto scaled = to_log_scale(data.ys); !scaled.ok()) return Value(scaled.error());
  }
  bool with_constant = true, stats = false;
  if (given(args, 2)) {
    auto c = util::boolean(args, 2);
    if (util::failed(c)) return Value(std::get<1>(c));
    with_constant = std::get<0>(c);
  }
  if (given(args, 3)) {
    auto s = util::boolean(args, 3);
    if (util::failed(s)) return Value(std::get<1>(s));
    stats = std::get<0>(s);
  }
  auto fr = regress(data.ys, data.xs, data.predictors, with_constant);
  if (util::failed(fr)) return Value(std::get<1>(fr));
  const Fit& fit = std::get<0>(fr);
  const std::size_t k = data.predictors, cols = k + 1;

  std::vector<Value> out;
  out.reserve((stats ? 5 : 1) * cols);
  // ln y = c + m * x means y = exp(c) * exp(m)^x, so both kinds of coefficient go through exp. A
  // dropped predictor then shows as 1 instead of 0.
  auto coefficient = [&](double c) { return detail::cell(logarithmic ? std::exp(c) : c); };
  // Coefficients run from the last predictor to the first, with the intercept at the end: for k =
  // 2 the row is m2, m1, b. The standard errors below must keep the same order.
  for (std::size_t j = k; j-- > 0;) out.push_back(coefficient(fit.coefficients[j]));
  out.push_back(coefficient(fit.intercept));
  if (stats) {
    const Value na(CellError::NA);
    // The standard errors are not passed through exp, so the logarithmic form reports them on the
    // ln y scale.
    for (std::size_t j = k; j-- > 0;) out.push_back(detail::cell(fit.se_coefficients[j]));
    out.push_back(fit.se_intercept ? detail::cell(*fit.se_intercept) : na);
    const Value rows[3][2] = {{stat_cell(fit.r_squared), stat_cell(fit.se_y)},
                              {stat_cell(fit.f_stat), detail::cell(fit.df)},
                              {detail::cell(fit.ss_reg), detail::cell(fit.ss_resid)}};
    for (const auto& row : rows) {
      out.push_back(row[0]);
      out.push_back(row[1]);
      // These three rows have two values each, and #N/A fills them to k + 1 columns. One predictor
      // needs no filling, three need two cells per row.
      for (std::size_t j = 2; j < cols; ++j) out.push_back(na);
    }
  }
  return detail::fin(util::array_val(stats ? 5 : 1, cols, std::move(out)));
}

// Predicts at the new x values of the third argument, or at the known ones without it. The fourth
// argument switches the constant.
Value trend_impl(Args args, bool growth) {
  if (args.empty()) return Value(CellError::Value);
  auto xy = parse_xy(args[0].value, given(args, 1) ? &args[1].value : nullptr);
  if (util::failed(xy)) return Value(std::get<1>(xy));
  Xy& data = std::get<0>(xy);
  if (growth) {
    if (auto scaled = to_log_scale(data.ys); !scaled.ok()) return Value(scaled.error());
  }
  bool with_constant = true;
  if (given(args, 3)) {
    auto c = util::boolean(args, 3);
    if (util::failed(c)) return Value(std::get<1>(c));
    with_constant = std::get<0>(c);
  }
  auto fr = regress(data.ys, data.xs, data.predictors, with_constant);
  if (util::failed(fr)) return Value(std::get<1>(fr));
  const Fit& fit = std::get<0>(fr);
  const std::size_t k = data.predictors;

  auto predict = [&](const double* z) {
    double s = -0.0;
    for (std::size_t j = 0; j < k; ++j) s += fit.coefficients[j] * z[j];
    const double y = fit.intercept + s;
    return detail::cell(growth ? std::exp(y) : y);
  };

  std::vector<Value> out;
  std::size_t rows = 0, cols = 0;
  if (given(args, 2)) {
    const auto nx = util::as_array(args[2].value);
    std::size_t count = 0;  // predictions
    std::vector<std::size_t> stride(2);  // position of prediction i, predictor j: i * s0 + j * s1
    if (k == 1) {
      // With one predictor the new x range may have any shape, and the result copies it.
      rows = nx->rows, cols = nx->cols, count = rows * cols;
      stride = {1, 0};
    } else if (data.by_row) {
      if (nx->rows != k) return Value(CellError::Ref);
      rows = 1, cols = nx->cols, count = cols;
      // For k = 2 and a 2x4 range, prediction 3 reads positions 3 and 3 + 4 = 7. In the column
      // case below, a 4x2 range gives positions 6 and 7.
      stride = {1, nx->cols};
    } else {
      if (nx->cols != k) return Value(CellError::Ref);
      rows = nx->rows, cols = 1, count = rows;
      stride = {nx->cols, 1};
    }
    if (count > util::kMaxElements) return Value(CellError::Num);
    out.reserve(std::min(count, nx->data.size()));
    std::vector<double> z(k);
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t j = 0; j < k; ++j) {
        auto v = number_at(*nx, i * stride[0] + j * stride[1]);
        if (util::failed(v)) return Value(std::get<1>(v));
        z[j] = std::get<0>(v);
      }
      out.push_back(predict(z.data()));
    }
  } else {
    rows = data.rows, cols = data.cols;
    out.reserve(data.ys.size());
    // Row i of xs already holds its k predictors side by side, so a pointer to its start is
    // enough, and the result takes the shape of the known y.
    for (std::size_t i = 0; i < data.ys.size(); ++i) out.push_back(predict(&data.xs[i * k]));
  }
  return detail::fin(util::array_val(rows, cols, std::move(out)));
}

namespace detail {

Value w_linest(Args args, Ctx&) { return linest_impl(args, false); }
Value w_logest(Args args, Ctx&) { return linest_impl(args, true); }
Value w_trend(Args args, Ctx&) { return trend_impl(args, false); }
Value w_growth(Args args, Ctx&) { return trend_impl(args, true); }

}  // namespace detail
}  // namespace cellwright_functions::stat
