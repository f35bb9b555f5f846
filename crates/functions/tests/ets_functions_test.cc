/*
 * Runs the FORECAST.ETS worksheet functions by name and, beside them, the stages they rest on.
 * Arguments are built as column references; series_of and completed take them through options and
 * prepare, which shows the completed series before any fitting. Exact results are expected where
 * the arithmetic allows it. The seasonal test instead fits the same data with ets::fit and
 * rebuilds the statistics and interval widths from that fit, so its expectations follow the fitted
 * parameters rather than fixed numbers.
 */
#include <cmath>
#include <vector>

#include "cellwright_core/date.h"
#include "cellwright_functions/ets.h"
#include "cellwright_functions/special.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace ets_functions_test {

using CE = CellError;

Arg col(std::vector<double> xs) {
  // The size is read before the move: inside one call the order of evaluating arguments is
  // unspecified, and xs could already be empty.
  const std::size_t n = xs.size();
  return ref(nums(n, 1, std::move(xs)));
}
Arg col_values(std::vector<Value> v) {
  const std::size_t n = v.size();
  return ref(arr(n, 1, std::move(v)));
}
std::vector<double> upto(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// A result that is no number fails here and becomes NAN, which then fails the caller's comparison
// as well instead of being read as the wrong type.
double number(const Value& v) {
  EXPECT_TRUE(v.is_number()) << show(v);
  return v.is_number() ? v.as_number() : NAN;
}

// The completed series of a values/timeline pair with the given options.
util::Res<ets::Series> series_of(std::vector<Arg> args) {
  FixedCtx ctx;
  // The numbers passed here and to prepare are positions in args: values 0, timeline 1, data
  // completion 2, aggregation 3. There is no seasonality argument in this layout, unlike in the
  // worksheet functions, so a third argument of 0 below means filling gaps with 0.
  auto opts = ets::options(args, false, 0, 2, 3);
  if (util::failed(opts)) return std::get<1>(opts);
  return ets::prepare(args, ctx, 0, 1, std::get<0>(opts));
}
std::vector<double> completed(std::vector<Arg> args) {
  auto s = series_of(std::move(args));
  if (util::failed(s)) {
    ADD_FAILURE() << "prepare failed: " << std::get<1>(s).as_str();
    return {};
  }
  return std::get<0>(s).values;
}

TEST(EtsFunctions, LinearSeriesForecasts) {
  const Arg y = col(upto(8)), t = col(upto(8));
  // With y equal to t the recursion makes no error, so forecasts match exactly and the interval
  // has width 0. The statistic type is truncated, which turns 8.9 into 8.
  expect_exact({
      {"FORECAST.ETS", {N(8), y, t}, num(8), "h = 0 is the smoothed last value"},
      {"FORECAST.ETS", {N(9.5), y, t}, num(9.5), "halfway between one and two steps"},
      {"FORECAST.ETS", {N(12), y, t}, num(12)},
      {"FORECAST.ETS", {N(8 - 1e-10), y, t}, num(8), "within 1e-9 of the last point"},
      {"FORECAST.ETS", {N(7), y, t}, err(CE::Num), "before the last point"},
      {"FORECAST.ETS.SEASONALITY", {y, t}, num(0)},
      {"FORECAST.ETS.STAT", {y, t, N(8.9)}, num(1), "statistic 8 is the step"},
      {"FORECAST.ETS.STAT", {y, t, N(1)}, num(0.05), "every triple fits exactly: the first grid point"},
      {"FORECAST.ETS.STAT", {y, t, N(6)}, num(0)},
      {"FORECAST.ETS.CONFINT", {N(10), y, t}, num(0)},
      {"FORECAST.ETS", {A(1, 2, {num(9), num(10)}), y, t}, nums(1, 2, {9, 10}), "the target is lifted"},
  });
}

TEST(EtsFunctions, OptionAndArgumentErrors) {
  const Arg y = col(upto(8)), t = col(upto(8));
  // Besides the error codes, the rows fix which error wins: the target before the options, the
  // options from left to right, and the statistic type before the data. In the irregular timeline
  // the 7.5 shrinks the step to 0.5, so 1 to 7.5 spans 14 slots with 6 of them empty, more than
  // the 30% allowed.
  expect_exact({
      {"FORECAST.ETS", {N(9), y, t, N(8761)}, err(CE::Num)},
      {"FORECAST.ETS", {N(9), y, t, N(-1)}, err(CE::Num)},
      {"FORECAST.ETS", {N(9), y, t, N(1)}, num(9), "seasonality 1 is automatic"},
      {"FORECAST.ETS", {N(9), y, t, Omitted(), N(2)}, err(CE::Num), "data completion 2"},
      {"FORECAST.ETS", {N(9), y, t, Omitted(), Omitted(), N(8)}, err(CE::Num), "aggregation 8"},
      {"FORECAST.ETS", {N(9), y, t, Omitted(), Omitted(), N(-1)}, err(CE::Num)},
      {"FORECAST.ETS", {N(9), y, t, T("x")}, err(CE::Value)},
      {"FORECAST.ETS", {E(CE::Ref), y, t, N(-1)}, err(CE::Ref), "the target is read first"},
      {"FORECAST.ETS", {N(9), y, t, N(-1), E(CE::NA)}, err(CE::Num), "options in order"},
      {"FORECAST.ETS", {N(9), y, t, RefEmpty()}, num(9), "a referenced empty seasonality is 0: none"},
      {"FORECAST.ETS", {N(9), col(upto(8)), col(upto(7))}, err(CE::NA)},
      {"FORECAST.ETS", {N(9), y, col({1, 2, 3, 4, 5, 6, 7, 7.5})}, err(CE::Num), "irregular timeline"},
      {"FORECAST.ETS", {N(9), col({1, 1}), col({3, 3})}, err(CE::Num), "one distinct time"},
      {"FORECAST.ETS.STAT", {E(CE::NA), t, N(0)}, err(CE::Num), "statistic type checked before the data"},
      {"FORECAST.ETS.STAT", {E(CE::NA), t, N(9)}, err(CE::Num)},
      {"FORECAST.ETS.STAT", {y, t, N(3), N(0)}, num(0), "no seasonality: gamma 0"},
      {"FORECAST.ETS.STAT", {col({5, 5, 5, 5}), col({1, 2, 3, 4}), N(4)}, err(CE::Div0), "constant MASE"},
      {"FORECAST.ETS.CONFINT", {N(9), y, t, N(1)}, err(CE::Num)},
      {"FORECAST.ETS.CONFINT", {N(9), y, t, N(0)}, err(CE::Num)},
      {"FORECAST.ETS.SEASONALITY", {col({1, 3, 2}), col({1, 2, 3})}, num(0), "fewer than four steps"},
  });
}

TEST(EtsFunctions, SeriesPreparation) {
  // One gap in five slots (20% empty) is interpolated, or filled with 0.
  EXPECT_EQ(completed({col({10, 20, 30, 50}), col({1, 2, 3, 5})}), (std::vector<double>{10, 20, 30, 40, 50}));
  EXPECT_EQ(completed({col({10, 20, 30, 50}), col({1, 2, 3, 5}), N(0)}), (std::vector<double>{10, 20, 30, 0, 50}));
  // Empty ends take the nearest value; the points may come in any order.
  EXPECT_EQ(completed({col_values({blank(), num(4), num(8), num(6), num(2)}), col({1, 2, 3, 4, 5})}),
            (std::vector<double>{4, 4, 8, 6, 2}));
  EXPECT_EQ(completed({col({3, 1, 2}), col({30, 10, 20})}), (std::vector<double>{1, 2, 3}));
  // Points sharing a step are aggregated.
  const Arg dup_v = col({1, 4, 2, 3}), dup_t = col({1, 2, 2, 3});
  struct Agg {
    double kind;
    double second;
  };
  // The second step holds 4 and 2: kinds 0 and 1 give the mean 3, kinds 2 and 3 the count 2, then
  // come maximum 4, median 3, minimum 2 and sum 6.
  for (Agg a : std::vector<Agg>{{0, 3}, {1, 3}, {2, 2}, {3, 2}, {4, 4}, {5, 3}, {6, 2}, {7, 6}}) {
    const std::vector<double> got = completed({dup_v, dup_t, Omitted(), N(a.kind)});
    ASSERT_EQ(got.size(), 3u) << a.kind;
    EXPECT_EQ(got[1], a.second) << "aggregation " << a.kind;
  }
  // The median of an odd group is its middle value.
  EXPECT_EQ(completed({col({1, 9, 2, 5, 3}), col({1, 2, 2, 2, 3}), Omitted(), N(5)})[1], 5.0);
  // A step whose only point has no value: count kinds make it 0, the others
  // leave it to completion.
  const Arg gap_v = col_values({num(2), blank(), num(6), num(8)}), gap_t = col({1, 2, 3, 4});
  // Counting replaces the values themselves, so the blank's 0 is a real result and is not
  // interpolated; with the default mean the same step becomes (2 + 6) / 2 = 4.
  EXPECT_EQ(completed({gap_v, gap_t, Omitted(), N(2)}), (std::vector<double>{1, 0, 1, 1}));
  EXPECT_EQ(completed({gap_v, gap_t}), (std::vector<double>{2, 4, 6, 8}));
  // One empty step in three is more than 30%.
  EXPECT_TRUE(util::failed(series_of({col_values({num(2), blank(), num(6)}), col({1, 2, 3})})));
  // A row empty on both sides is skipped; a value without a time is an error.
  EXPECT_EQ(completed({col_values({num(1), blank(), num(3)}), col_values({num(1), blank(), num(2)})}),
            (std::vector<double>{1, 3}));
  struct Bad {
    std::vector<Arg> args;
    CE want;
  };
  // Where one row is bad on both sides, an error value in the timeline comes first, then an error
  // value in the data, and after that a wrong type in the timeline: NA beats Div0, but Div0 beats
  // the text "x". In the timeline 1, 2, 8 five of eight slots are empty, hence Num.
  const std::vector<Bad> bad = {
      {{col_values({num(1), num(2), num(3)}), col_values({num(1), blank(), num(2)})}, CE::Value},
      {{col_values({num(1), txt("a"), num(3)}), col({1, 2, 3})}, CE::Value},
      {{col_values({num(1), num(2), num(3)}), col_values({num(1), Value::boolean(true), num(3)})}, CE::Value},
      {{col_values({num(1), err(CE::Div0), num(3)}), col_values({num(1), err(CE::NA), num(3)})}, CE::NA},
      {{col_values({num(1), err(CE::Div0), num(3)}), col_values({num(1), txt("x"), num(3)})}, CE::Div0},
      {{col({1, 2, 3}), col({1, 2, 8})}, CE::Num},
      {{col_values({blank(), blank(), num(3)}), col({1, 2, 3})}, CE::Num},
      {{col_values({blank(), blank()}), col({1, 2})}, CE::Num},
  };
  for (const auto& b : bad) {
    auto s = series_of(b.args);
    ASSERT_TRUE(util::failed(s));
    EXPECT_EQ(std::get<1>(s), b.want);
  }
  // Dates a month apart: the step size is the mean spacing in days.
  std::vector<double> months;
  for (int m = 1; m <= 6; ++m) months.push_back(*cellwright_core::date::serial_from_ymd(
                                   cellwright_core::date::DateSystem::D1900, 2023, m, 1));
  auto s = series_of({col({1, 2, 3, 4, 5, 6}), col(months)});
  ASSERT_FALSE(util::failed(s));
  // From 1 January to 1 June 2023 is 151 days, so the step is 151 / 5 = 30.2 although the axis
  // itself advances by calendar months.
  EXPECT_EQ(std::get<0>(s).step, (months.back() - months.front()) / 5);
  EXPECT_EQ(std::get<0>(s).axis.kind, ets::Axis::Kind::MonthSameDay);
}

TEST(EtsFunctions, SeasonDetection) {
  std::vector<double> wave, trended, t;
  for (int i = 0; i < 48; ++i) {
    const double s = std::sin(2 * 3.141592653589793 * i / 12);
    wave.push_back(10 + s);
    // The slope adds 23.5 over the series against a seasonal swing of 6, so the period has to be
    // found in spite of the trend.
    trended.push_back(10 + 0.5 * i + 3 * s);
    t.push_back(i + 1);
  }
  expect_exact({
      {"FORECAST.ETS.SEASONALITY", {col(wave), col(t)}, num(12)},
      {"FORECAST.ETS.SEASONALITY", {col(trended), col(t)}, num(12)},
  });
  EXPECT_EQ(ets::detect_season(std::vector<double>{1, 5, 1, 5, 1, 5, 1, 5, 1, 5}), 2u);
  // A straight line has no repeating pattern; 0 stands for no season.
  EXPECT_EQ(ets::detect_season(std::vector<double>{1, 2, 3, 4, 5, 6}), 0u);
}

TEST(EtsFunctions, SeasonalForecastAndStatistics) {
  // A repeating pattern of four on a trend: the forecast follows it.
  const std::vector<double> pattern{3, -1, 2, -4};
  std::vector<double> y, t;
  for (int i = 0; i < 24; ++i) {
    y.push_back(50 + 0.5 * i + pattern[i % 4]);
    t.push_back(i + 1);
  }
  for (int ahead = 1; ahead <= 6; ++ahead) {
    // Index i belongs to time i + 1, as t starts at 1. One step ahead is i = 24 at time 25, where
    // the pattern is back at 3 and the value is 50 + 12 + 3 = 65.
    const int i = 23 + ahead;
    const double want = 50 + 0.5 * i + pattern[i % 4];
    EXPECT_NEAR(number(call_named("FORECAST.ETS", {N(i + 1), col(y), col(t)})), want, 0.05) << ahead;
    EXPECT_NEAR(number(call_named("FORECAST.ETS", {N(i + 1), col(y), col(t), N(4)})), want, 0.05) << ahead;
  }
  // The statistics agree with a fit of the same completed series.
  const ets::Fit f = ets::fit(y.data(), y.size(), 4);
  double abs_sum = 0, sq_sum = 0, diff_sum = 0, smape = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    abs_sum += std::fabs(f.errors[i]);
    sq_sum += f.errors[i] * f.errors[i];
    if (i + 1 < y.size()) diff_sum += std::fabs(y[i + 1] - y[i]);
    // An error is observed minus predicted, so y[i] - f.errors[i] gives back the one-step
    // prediction; the divisor is the mean size of the two.
    smape += std::fabs(f.errors[i]) / ((std::fabs(y[i]) + std::fabs(y[i] - f.errors[i])) / 2);
  }
  const double n = static_cast<double>(y.size());
  struct Stat {
    double type, want;
  };
  // Types 4 to 7 are MASE, SMAPE, MAE and RMSE. MASE divides by the mean of the n - 1 steps
  // between neighbours, which is why a constant series gives Div0 above.
  for (Stat s : std::vector<Stat>{{1, f.alpha},
                                  {2, f.beta},
                                  {3, f.gamma},
                                  {4, (abs_sum / n) / (diff_sum / (n - 1))},
                                  {5, smape / n},
                                  {6, abs_sum / n},
                                  {7, std::sqrt(sq_sum / n)},
                                  {8, 1}}) {
    // The tolerance is relative, so an expected 0 would need an exact match.
    EXPECT_NEAR(number(call_named("FORECAST.ETS.STAT", {col(y), col(t), N(s.type)})), s.want,
                std::fabs(s.want) * 1e-13)
        << s.type;
  }
  // The interval: z * sqrt(SSE / n * (E + 1)) with E growing with the horizon.
  const double z = special::norm_inv(0.975);
  // Time 24 is the last point, so the horizon is 0 and E is 0. Leaving out the confidence level
  // means 0.95.
  EXPECT_NEAR(number(call_named("FORECAST.ETS.CONFINT", {N(24), col(y), col(t)})), z * std::sqrt(f.sse / n),
              1e-12);
  EXPECT_NEAR(number(call_named("FORECAST.ETS.CONFINT", {N(24), col(y), col(t), Omitted()})),
              z * std::sqrt(f.sse / n), 1e-12);
  // Time 30 is six steps ahead, and E sums the squared weights of the u = 5 steps before it.
  // Without season the weight of step j is a * (1 + j * b), and the next line is the closed form
  // of that sum: a = 0.5 and b = 0.2 give 0.36 + 0.49 + 0.64 + 0.81 + 1 = 3.3.
  const double a = f.alpha, b = f.beta, g = f.gamma, u = 5;
  double e = u * a * a + u * (u + 1) * a * a * b + u * (u + 1) * (2 * u + 1) * (a * b) * (a * b) / 6;
  // Of steps 1 to 5 just step 4 is a whole season of four, so g joins one weight. Squaring a + 4 *
  // a * b + g adds 2 * g * (a + 4 * a * b) + g * g to the sum.
  e += 2 * g * (a * 1 + a * b * 4 * 1 * 2 / 2.0) + 1 * g * g;
  const double z90 = special::norm_inv(0.95);
  EXPECT_NEAR(number(call_named("FORECAST.ETS.CONFINT", {N(30), col(y), col(t), N(0.9)})),
              z90 * std::sqrt(f.sse / n * (e + 1)), 1e-12);
}

}  // namespace
}  // namespace cellwright_functions::testing
