// Linear regression by ordinary least squares on centred cross products, with the summary,
// the analysis of variance, the coefficient table and optional residual and probability tables.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cmd/analysis/analysis.h"

namespace cellwright_engine::cmd::analysis {

namespace {

// Fits a linear model by inverting the cross-product matrix of the X columns, then lays the fit
// out as a report. regression reads and checks the ranges, calls ols for the raw sums,
// coefficients and standard errors, and derives the ratios, tests and confidence bounds itself.
// Failures return before a Grid is built; after that, a statistic that can't be computed becomes
// an error value in its own cell. The column limit below is checked on the range size, before cell
// values are read.
constexpr std::size_t kMaxX = 16;

// An error from a worksheet function becomes NaN here, so it spreads through the bound arithmetic
// and Grid::num writes it as #NUM!.
double number_of(const Value& v) { return v.is_number() ? v.as_number() : NAN; }

}  // namespace

// Each x[j] must hold at least y.size() values, and the residual degrees of freedom must be
// positive for usable standard errors; regression checks both before calling. Vectors in the
// result put the intercept at index 0 and slope j at index j + 1.
std::optional<Fit> ols(const std::vector<double>& y, const std::vector<std::vector<double>>& x,
                       bool constant_zero) {
  const std::size_t n = y.size(), k = x.size();
  const double nn = static_cast<double>(n);
  double ybar = 0;
  std::vector<double> xbar(k, 0);
  // With constant_zero the means stay 0, so the same loops below give raw instead of centred sums,
  // and ssr is measured from zero.
  if (!constant_zero) {
    for (const double v : y) ybar += v;
    ybar /= nn;
    for (std::size_t j = 0; j < k; ++j) {
      for (const double v : x[j]) xbar[j] += v;
      xbar[j] /= nn;
    }
  }
  std::vector<std::vector<double>> S(k, std::vector<double>(k, 0));
  std::vector<double> s(k, 0);
  // Worked case: x = 1, 2, 3 and y = 3, 5, 7 have means 2 and 5, so S = 2 and s = 4. The slope is
  // 4 / 2 = 2 and the intercept 5 - 2 * 2 = 1.
  for (std::size_t i = 0; i < n; ++i) {
    const double dy = y[i] - ybar;
    for (std::size_t j = 0; j < k; ++j) {
      const double dj = x[j][i] - xbar[j];
      s[j] += dy * dj;
      for (std::size_t l = 0; l <= j; ++l) S[j][l] += dj * (x[l][i] - xbar[l]);
    }
  }
  // Only the lower triangle was summed; elimination works on whole rows, so the upper half is
  // mirrored first.
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t l = 0; l < j; ++l) S[l][j] = S[j][l];
  }
  double diag = 0;
  for (std::size_t j = 0; j < k; ++j) diag = std::max(diag, std::fabs(S[j][j]));
  // The pivot limit is relative to the largest diagonal entry, so scaling all X columns together
  // doesn't change whether they count as collinear. It is taken before elimination starts to
  // overwrite S.
  const double tau = std::max(diag, 2.2250738585072014e-308) * 1e-12;
  std::vector<std::vector<double>> inv(k, std::vector<double>(k, 0));
  for (std::size_t j = 0; j < k; ++j) inv[j][j] = 1;
  // Gauss-Jordan elimination with row pivoting: S is reduced to the identity while the same row
  // steps turn inv from the identity into the inverse of S.
  for (std::size_t c = 0; c < k; ++c) {
    std::size_t p = c;
    for (std::size_t r = c; r < k; ++r) {
      if (std::fabs(S[r][c]) >= std::fabs(S[p][c])) p = r;
    }
    const double pv = S[p][c];
    // A constant X column has no spread after centring, so its pivot is 0 and the fit is refused
    // here; the same column is acceptable with constant_zero if it isn't zero.
    if (std::isnan(pv) || std::fabs(pv) <= tau) return std::nullopt;
    std::swap(S[c], S[p]);
    std::swap(inv[c], inv[p]);
    // pv is a copy because S[c][c] itself becomes 1 during this loop.
    for (std::size_t m = 0; m < k; ++m) {
      S[c][m] /= pv;
      inv[c][m] /= pv;
    }
    for (std::size_t l = 0; l < k; ++l) {
      if (l == c || S[l][c] == 0) continue;
      // Copied for the same reason: the subtraction clears S[l][c] when m reaches c, and later
      // columns still need the factor.
      const double e = S[l][c];
      for (std::size_t m = 0; m < k; ++m) {
        S[l][m] -= e * S[c][m];
        inv[l][m] -= e * inv[c][m];
      }
    }
  }
  Fit fit;
  std::vector<double> b(k, 0);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t l = 0; l < k; ++l) b[j] += inv[j][l] * s[l];
  }
  double b0 = 0;
  if (!constant_zero) {
    b0 = ybar;
    for (std::size_t j = 0; j < k; ++j) b0 -= b[j] * xbar[j];
  }
  fit.coefficients.push_back(b0);
  fit.coefficients.insert(fit.coefficients.end(), b.begin(), b.end());
  for (std::size_t i = 0; i < n; ++i) {
    double p = b0;
    for (std::size_t j = 0; j < k; ++j) p += b[j] * x[j][i];
    fit.predicted.push_back(p);
    fit.sse += (y[i] - p) * (y[i] - p);
    fit.ssr += (p - ybar) * (p - ybar);
  }
  const double kk = static_cast<double>(k);
  fit.df_regression = kk;
  // The fitted intercept uses up one more degree of freedom, in the residual and in the total.
  fit.df_residual = constant_zero ? nn - kk : nn - kk - 1;
  fit.df_total = constant_zero ? nn : nn - 1;
  const double mse = fit.sse / fit.df_residual;
  if (constant_zero) {
    // Keeps the standard errors lined up with the coefficients when no intercept is estimated.
    fit.standard_errors.push_back(NAN);
  } else {
    // The intercept's variance adds the uncertainty of the slopes, carried to the point where
    // every x is 0, to that of the mean of y.
    double q = 0;
    for (std::size_t j = 0; j < k; ++j) {
      for (std::size_t l = 0; l < k; ++l) q += xbar[j] * inv[j][l] * xbar[l];
    }
    fit.standard_errors.push_back(std::sqrt(mse * (1 / nn + q)));
  }
  for (std::size_t j = 0; j < k; ++j) fit.standard_errors.push_back(std::sqrt(mse * inv[j][j]));
  return fit;
}

// Report rows are fixed down to the coefficient table at row 16; whatever follows is placed by the
// number of X columns.
Or<Grid> regression(const Session& session, const Json& params) {
  const bool labels = flag(params, "labels");
  auto yr = input_range(session, params, {"inputY", "y"});
  if (failed(yr)) return err(yr);
  auto xr = input_range(session, params, {"inputX", "x"});
  if (failed(xr)) return err(xr);
  const auto [ysheet, yrange] = std::get<std::pair<std::size_t, RangeRef>>(yr);
  const auto [xsheet, xrange] = std::get<std::pair<std::size_t, RangeRef>>(xr);
  if (yrange.end.col != yrange.start.col)
    return EngineError::failed("Input Y range must be a single column.");
  if (yrange.end.row - yrange.start.row != xrange.end.row - xrange.start.row)
    return EngineError::failed(
        "Input Y range and input X range must have the same number of rows.");
  if (xrange.end.col - xrange.start.col + 1 > kMaxX) {
    return EngineError::failed("Input X range must have " + std::to_string(kMaxX) +
                               " columns or fewer.");
  }
  const auto yv =
      variables(session, ysheet, yrange, false, labels, [](std::size_t) { return "Y"; });
  const auto xv = variables(session, xsheet, xrange, false, labels,
                            [](std::size_t i) { return "X Variable " + std::to_string(i + 1); });
  // Blanks are not to be skipped here, since dropping one would pair later y values with the wrong
  // x row.
  auto yn = numbers(yv.front().values, false);
  if (failed(yn)) return err(yn);
  const std::vector<double>& y = std::get<std::vector<double>>(yn);
  std::vector<std::vector<double>> x;
  for (const Var& v : xv) {
    auto n = numbers(v.values, false);
    if (failed(n)) return err(n);
    x.push_back(std::get<std::vector<double>>(std::move(n)));
  }
  const bool zero = flag(params, "constantZero");
  const std::size_t n = y.size(), k = x.size();
  // Leaves at least one residual degree of freedom, which mse divides by. Two X columns need four
  // observations with an intercept, three without.
  if (!(n > (zero ? k : k + 1)))
    return EngineError::failed("Too few observations for this many X variables.");
  const auto fit = ols(y, x, zero);
  if (!fit)
    return EngineError::failed("The X variables are collinear; the regression can't be computed.");
  auto conf = confidence(params);
  if (failed(conf)) return err(conf);
  const double level = std::get<std::optional<double>>(conf).value_or(95);

  const double sst = fit->ssr + fit->sse;
  const double dfr = fit->df_regression, dfe = fit->df_residual, dft = fit->df_total;
  const double mse = fit->sse / dfe;
  // A y without variation leaves nothing to explain; the NaN makes both R cells show #DIV/0!.
  const double r2 = sst > 0 ? fit->ssr / sst : NAN;
  Grid g;
  g.txt(0, 0, "SUMMARY OUTPUT");
  g.txt(2, 0, "Regression Statistics");
  g.txt(3, 0, "Multiple R");
  g.put(3, 1, finite_or(std::sqrt(r2), CellError::Div0));
  g.txt(4, 0, "R Square");
  g.put(4, 1, finite_or(r2, CellError::Div0));
  g.txt(5, 0, "Adjusted R Square");
  // With n = 5, one X, ssr = 8 and sse = 2, mse is 2 / 3 and sst / dft is 10 / 4, so R Square is
  // 0.8, this is about 0.7333 and F is 12.
  g.put(5, 1, finite_or(1 - mse / (sst / dft), CellError::Div0));
  g.txt(6, 0, "Standard Error");
  g.put(6, 1, finite_or(std::sqrt(mse), CellError::Div0));
  g.txt(7, 0, "Observations");
  g.num(7, 1, static_cast<double>(n));
  g.txt(9, 0, "ANOVA");
  g.labels(10, 1, {"df", "SS", "MS", "F", "Significance F"});
  // When sse is exactly 0 this divides by zero, and both F cells report #DIV/0!.
  const double f = (fit->ssr / dfr) / mse;
  g.txt(11, 0, "Regression");
  g.num(11, 1, dfr);
  g.num(11, 2, fit->ssr);
  g.num(11, 3, fit->ssr / dfr);
  g.put(11, 4, finite_or(f, CellError::Div0));
  g.put(11, 5,
        std::isfinite(f) ? callf("F.DIST.RT", {f, dfr, dfe}) : Value::error(CellError::Div0));
  g.txt(12, 0, "Residual");
  g.num(12, 1, dfe);
  g.num(12, 2, fit->sse);
  g.num(12, 3, mse);
  g.txt(13, 0, "Total");
  g.num(13, 1, dft);
  g.num(13, 2, sst);
  g.labels(15, 1,
           {"Coefficients", "Standard Error", "t Stat", "P-value", "Lower 95%", "Upper 95%",
            "Lower " + one_decimal(level) + "%", "Upper " + one_decimal(level) + "%"});
  // The 95% bounds are written whatever level was asked for; the last two columns use the
  // requested level, so at the default of 95 the two pairs agree.
  const double t95 = number_of(callf("T.INV.2T", {0.05, dfe}));
  const double tc = number_of(callf("T.INV.2T", {1 - level / 100, dfe}));
  for (std::size_t i = 0; i <= k; ++i) {
    const auto row = static_cast<std::uint32_t>(16 + i);
    g.txt(row, 0, i == 0 ? "Intercept" : xv[i - 1].name);
    const double b = fit->coefficients[i];
    g.num(row, 1, b);
    // A forced zero intercept has a coefficient but no estimate behind it, so its seven statistics
    // are #N/A.
    if (i == 0 && zero) {
      for (std::uint32_t c = 2; c <= 8; ++c) g.err(row, c, CellError::NA);
      continue;
    }
    const double se = fit->standard_errors[i];
    const double t = b / se;
    g.put(row, 2, finite_or(se, CellError::Div0));
    g.put(row, 3, finite_or(t, CellError::Div0));
    // T.DIST.2T accepts no negative argument, hence the absolute value; the two-tailed result is
    // the same for either sign.
    g.put(
        row, 4,
        std::isfinite(t) ? callf("T.DIST.2T", {std::fabs(t), dfe}) : Value::error(CellError::Div0));
    g.num(row, 5, b - t95 * se);
    g.num(row, 6, b + t95 * se);
    g.num(row, 7, b - tc * se);
    g.num(row, 8, b + tc * se);
  }
  // Count of coefficient rows. With two X columns m is 3: coefficients fill rows 16 to 18, the
  // next title is at row 22, its headings at 24 and data from 25.
  const auto m = static_cast<std::uint32_t>(k + 1);
  const bool residuals = flag(params, "residuals");
  const bool standardized = flag(params, "standardizedResiduals");
  if (residuals || standardized) {
    g.txt(m + 19, 0, "RESIDUAL OUTPUT");
    g.labels(m + 21, 0, {"Observation", "Predicted " + yv.front().name, "Residuals"});
    if (standardized) g.txt(m + 21, 3, "Standard Residuals");
    // Divides by n - 1, not by the residual degrees of freedom, so it differs from the Standard
    // Error in the summary: sse = 2 with n = 5 gives 0.7071 here.
    const double s = std::sqrt(fit->sse / (static_cast<double>(n) - 1));
    for (std::size_t i = 0; i < n; ++i) {
      const auto row = static_cast<std::uint32_t>(m + 22 + i);
      const double e = y[i] - fit->predicted[i];
      g.num(row, 0, static_cast<double>(i + 1));
      g.num(row, 1, fit->predicted[i]);
      g.num(row, 2, e);
      if (!standardized) continue;
      // isnormal also rules out a zero, subnormal or NaN spread, where the quotient would mean
      // nothing.
      if (!std::isfinite(e) || !(std::isnormal(s) && s > 0)) {
        g.err(row, 3, CellError::Div0);
      } else {
        g.num(row, 3, e / s);
      }
    }
  }
  if (flag(params, "normalProbability")) {
    // Leaves one blank column after the residual table, which is four columns wide with standard
    // residuals and three without.
    const std::uint32_t c = standardized ? 5 : residuals ? 4 : 0;
    g.txt(m + 19, c, "PROBABILITY OUTPUT");
    g.labels(m + 21, c, {"Percentile", yv.front().name});
    std::vector<double> sorted = y;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < n; ++i) {
      const auto row = static_cast<std::uint32_t>(m + 22 + i);
      // Midpoints of n equal slices: five observations give 10, 30, 50, 70 and 90.
      g.num(row, c, (static_cast<double>(i) + 0.5) * 100 / static_cast<double>(n));
      g.num(row, c + 1, sorted[i]);
    }
  }
  return g;
}

}  // namespace cellwright_engine::cmd::analysis
