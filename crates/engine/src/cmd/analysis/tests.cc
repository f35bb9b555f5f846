// The hypothesis tests: three two-sample t-tests, the F-test for variances and single-factor
// analysis of variance, with probabilities from the worksheet distribution functions.
#include <algorithm>
#include <cmath>

#include "cmd/analysis/analysis.h"

namespace cellwright_engine::cmd::analysis {

namespace {

struct Samples {
  std::string name1, name2;
  std::vector<double> x1, x2;
};

// Reads range1 before range2 and stops at the first failure, so an error in the first range hides
// one in the second.
Or<Samples> two_samples(const Session& session, const Json& params, bool skip_blanks) {
  auto a = single(session, params, "range1", "Variable 1");
  if (failed(a)) return err(a);
  auto b = single(session, params, "range2", "Variable 2");
  if (failed(b)) return err(b);
  auto x1 = numbers(std::get<Var>(a).values, skip_blanks);
  if (failed(x1)) return err(x1);
  auto x2 = numbers(std::get<Var>(b).values, skip_blanks);
  if (failed(x2)) return err(x2);
  Samples s{std::get<Var>(a).name, std::get<Var>(b).name,
            std::get<std::vector<double>>(std::move(x1)),
            std::get<std::vector<double>>(std::move(x2))};
  // With two numbers in each sample, n1 - 1, n2 - 1 and n1 + n2 - 2 are at least 1, so t_test can
  // divide by them.
  if (s.x1.size() < 2 || s.x2.size() < 2)
    return EngineError::failed("Each input range needs at least two numbers.");
  return s;
}

void test_head(Grid& g, std::string title, const std::string& name1, const std::string& name2) {
  g.txt(0, 0, std::move(title));
  g.txt(2, 1, name1);
  g.txt(2, 2, name2);
}

void pair_row(Grid& g, std::uint32_t row, std::string label, Value v1, Value v2) {
  g.txt(row, 0, std::move(label));
  g.put(row, 1, std::move(v1));
  g.put(row, 2, std::move(v2));
}

// Fills rows 3 to 5, under the names test_head puts on row 2, so a caller's own rows begin at 6.
void sample_rows(Grid& g, const Samples& s) {
  pair_row(g, 3, "Mean", finite_or(mean(s.x1), CellError::Num),
           finite_or(mean(s.x2), CellError::Num));
  pair_row(g, 4, "Variance", finite_or(variance(s.x1), CellError::Num),
           finite_or(variance(s.x2), CellError::Num));
  pair_row(g, 5, "Observations", Value::number(static_cast<double>(s.x1.size())),
           Value::number(static_cast<double>(s.x2.size())));
}

}  // namespace

// A tool other than tTestPaired and tTestEqual is run as the test with unequal variances.
Or<Grid> t_test(const Session& session, const Json& params, std::string_view tool) {
  auto a = alpha(params);
  if (failed(a)) return err(a);
  const double al = std::get<double>(a);
  const double h =
      num(params, "hypothesizedDifference").value_or(num(params, "difference").value_or(0));
  const bool paired = tool == "tTestPaired";
  // The paired test matches values by index, so it passes false: a blank dropped from one range
  // would shift the later values against their partners.
  auto got = two_samples(session, params, !paired);
  if (failed(got)) return err(got);
  const Samples& s = std::get<Samples>(got);
  Grid g;
  test_head(g,
            paired                 ? "t-Test: Paired Two Sample for Means"
            : tool == "tTestEqual" ? "t-Test: Two-Sample Assuming Equal Variances"
                                   : "t-Test: Two-Sample Assuming Unequal Variances",
            s.name1, s.name2);
  sample_rows(g, s);
  const double n1 = static_cast<double>(s.x1.size()), n2 = static_cast<double>(s.x2.size());
  const double m1 = mean(s.x1), m2 = mean(s.x2), v1 = variance(s.x1), v2 = variance(s.x2);
  double t = 0, df = 0;
  // Row 6 holds the correlation or the pooled variance; the unequal variances test has neither and
  // moves the rest up to row 6.
  std::uint32_t r = 7;
  if (paired) {
    // Must come before the loop below, which indexes x2 by the length of x1.
    if (s.x1.size() != s.x2.size())
      return EngineError::failed("Input ranges must have the same number of values.");
    pair_row(g, 6, "Pearson Correlation", correlation(s.x1, s.x2), Value());
    std::vector<double> d;
    for (std::size_t i = 0; i < s.x1.size(); ++i) d.push_back(s.x1[i] - s.x2[i]);
    const double md = mean(d), sd = std::sqrt(variance(d));
    // Differences 1, 2, 3 have mean 2 and deviation 1, so with h = 0 t is 2 / (1 / sqrt(3)), about
    // 3.46, with df 2. A deviation of 0 leaves t infinite or NaN, which the rows below show as an
    // error.
    t = (md - h) / (sd / std::sqrt(n1));
    df = n1 - 1;
  } else if (tool == "tTestEqual") {
    // Each variance is weighted by its degrees of freedom: 3 values with variance 4 and 5 values
    // with variance 1 give (2 * 4 + 4 * 1) / 6 = 2.
    const double p = ((n1 - 1) * v1 + (n2 - 1) * v2) / (n1 + n2 - 2);
    pair_row(g, 6, "Pooled Variance", finite_or(p, CellError::Num), Value());
    t = (m1 - m2 - h) / std::sqrt((1 / n1 + 1 / n2) * p);
    df = n1 + n2 - 2;
  } else {
    const double a1 = v1 / n1, b1 = v2 / n2;
    t = (m1 - m2 - h) / std::sqrt(a1 + b1);
    // The Welch-Satterthwaite estimate, rounded to a whole number: a1 = 1 from 4 values and b1 = 2
    // from 5 give 9 / (1/3 + 4/4) = 6.75, so 7. Two zero variances make it 0 / 0, and the df row
    // shows an error.
    df = std::round((a1 + b1) * (a1 + b1) / (a1 * a1 / (n1 - 1) + b1 * b1 / (n2 - 1)));
    r = 6;
  }
  // The comparison also turns -0 into plain 0.
  pair_row(g, r, "Hypothesized Mean Difference", Value::number(h == 0 ? 0.0 : h), Value());
  pair_row(g, r + 1, "df", finite_or(df, CellError::Div0), Value());
  const bool finite_t = std::isfinite(t);
  const Value div0 = Value::error(CellError::Div0);
  pair_row(g, r + 2, "t Stat", finite_or(t, CellError::Div0), Value());
  // The absolute value gives the tail beyond t on its own side, so swapping the two ranges with h
  // = 0 leaves the probability the same.
  pair_row(g, r + 3, "P(T<=t) one-tail", finite_t ? callf("T.DIST.RT", {std::fabs(t), df}) : div0,
           Value());
  // T.INV works from the left tail, hence 1 - al: an alpha of 0.05 asks for the 0.95 quantile.
  // Critical values do not depend on t, so they are computed even when t is not finite.
  pair_row(g, r + 4, "t Critical one-tail", callf("T.INV", {1 - al, df}), Value());
  pair_row(g, r + 5, "P(T<=t) two-tail", finite_t ? callf("T.DIST.2T", {std::fabs(t), df}) : div0,
           Value());
  // T.INV.2T shares alpha between both tails itself, so al is passed whole.
  pair_row(g, r + 6, "t Critical two-tail", callf("T.INV.2T", {al, df}), Value());
  return g;
}

Or<Grid> f_test(const Session& session, const Json& params) {
  auto a = alpha(params);
  if (failed(a)) return err(a);
  const double al = std::get<double>(a);
  auto got = two_samples(session, params, true);
  if (failed(got)) return err(got);
  const Samples& s = std::get<Samples>(got);
  Grid g;
  test_head(g, "F-Test Two-Sample for Variances", s.name1, s.name2);
  sample_rows(g, s);
  const double d1 = static_cast<double>(s.x1.size()) - 1, d2 = static_cast<double>(s.x2.size()) - 1;
  pair_row(g, 6, "df", Value::number(d1), Value::number(d2));
  // The ratio is taken in the order given, not larger over smaller, so it can fall below 1.
  const double f = variance(s.x1) / variance(s.x2);
  pair_row(g, 7, "F", finite_or(f, CellError::Div0), Value());
  // These errors stay when the second variance is 0 and f is infinite or NaN.
  Value p = Value::error(CellError::Div0), crit = Value::error(CellError::Div0);
  // The tail follows the side of 1 that f lies on: variances 2 and 8 give 0.25 and use the left
  // tail, 8 and 2 give 4 and use the right. Exactly 1 goes right.
  if (std::isfinite(f) && f < 1) {
    p = call("F.DIST",
             {Value::number(f), Value::number(d1), Value::number(d2), Value::boolean(true)});
    crit = callf("F.INV", {al, d1, d2});
  } else if (std::isfinite(f)) {
    p = callf("F.DIST.RT", {f, d1, d2});
    crit = callf("F.INV.RT", {al, d1, d2});
  }
  pair_row(g, 8, "P(F<=f) one-tail", p, Value());
  pair_row(g, 9, "F Critical one-tail", crit, Value());
  return g;
}

Or<Grid> anova_single(const Session& session, const Json& params) {
  auto a = alpha(params);
  if (failed(a)) return err(a);
  const double al = std::get<double>(a);
  auto in = input_range(session, params, {"range", "input"});
  if (failed(in)) return err(in);
  const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(in);
  const auto vars = variables(session, sheet, range, by_rows(params), flag(params, "labels"),
                              [](std::size_t i) { return "Column " + std::to_string(i + 1); });
  std::vector<std::vector<double>> groups;
  for (const Var& v : vars) {
    auto n = numbers(v.values, true);
    if (failed(n)) return err(n);
    groups.push_back(std::get<std::vector<double>>(std::move(n)));
  }
  const bool some_empty = std::any_of(groups.begin(), groups.end(),
                                      [](const std::vector<double>& x) { return x.empty(); });
  // From here k is at least 2 and N at least k, so dfb is never 0 and dfw never negative.
  if (groups.size() < 2 || some_empty) {
    return EngineError::failed("Anova needs at least two groups, each with at least one number.");
  }
  const double k = static_cast<double>(groups.size());
  double N = 0, total = 0;
  for (const auto& x : groups) {
    N += static_cast<double>(x.size());
    for (const double v : x) total += v;
  }
  // The mean of all values, not of the group means: groups {1, 2, 3} and {7} give 13 / 4 = 3.25,
  // not 4.5.
  const double G = total / N;
  Grid g;
  g.txt(0, 0, "Anova: Single Factor");
  g.txt(2, 0, "SUMMARY");
  g.labels(3, 0, {"Groups", "Count", "Sum", "Average", "Variance"});
  double ssb = 0, ssw = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(i + 4);
    const auto& x = groups[i];
    const double n = static_cast<double>(x.size()), m = mean(x);
    double sum = 0;
    for (const double v : x) sum += v;
    g.txt(row, 0, vars[i].name);
    g.num(row, 1, n);
    g.num(row, 2, sum);
    g.put(row, 3, finite_or(m, CellError::Num));
    g.put(row, 4,
          x.size() < 2 ? Value::error(CellError::Div0) : finite_or(variance(x), CellError::Div0));
    // For those groups ssb is 3 * 1.5625 + 14.0625 = 18.75 and ssw is 2, so F is (18.75 / 1) / (2
    // / 2) = 18.75.
    ssb += n * (m - G) * (m - G);
    for (const double v : x) ssw += (v - m) * (v - m);
  }
  const double dfb = k - 1, dfw = N - k;
  Value msw;
  // dfw is 0 when every group holds a single number, which leaves no spread within groups to
  // measure.
  if (dfw == 0 || !std::isfinite(ssw)) {
    msw = Value::error(CellError::Div0);
  } else {
    msw = finite_or(ssw / dfw, CellError::Num);
  }
  // NAN carries the missing msw on to the F and P-value cells, which turn it into an error.
  const double f = msw.is_number() ? (ssb / dfb) / msw.as_number() : NAN;
  // The last group sits on row base + 3, so two rows stay free above the ANOVA title.
  const auto base = static_cast<std::uint32_t>(groups.size());
  g.txt(base + 6, 0, "ANOVA");
  g.labels(base + 7, 0, {"Source of Variation", "SS", "df", "MS", "F", "P-value", "F crit"});
  g.txt(base + 8, 0, "Between Groups");
  g.num(base + 8, 1, ssb);
  g.num(base + 8, 2, dfb);
  g.num(base + 8, 3, ssb / dfb);
  g.put(base + 8, 4, finite_or(f, CellError::Div0));
  g.put(base + 8, 5,
        dfw > 0 && std::isfinite(f) ? callf("F.DIST.RT", {f, dfb, dfw})
                                    : Value::error(CellError::Div0));
  // Needs only alpha and the degrees of freedom, so it is filled in even when constant groups make
  // msw 0 and F not finite.
  g.put(base + 8, 6, dfw > 0 ? callf("F.INV.RT", {al, dfb, dfw}) : Value::error(CellError::Div0));
  g.txt(base + 9, 0, "Within Groups");
  g.num(base + 9, 1, ssw);
  g.num(base + 9, 2, dfw);
  g.put(base + 9, 3, msw);
  g.txt(base + 11, 0, "Total");
  g.num(base + 11, 1, ssb + ssw);
  // Equals dfb + dfw, as the sum above it equals ssb + ssw.
  g.num(base + 11, 2, N - 1);
  return g;
}

}  // namespace cellwright_engine::cmd::analysis
