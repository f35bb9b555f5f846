#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "cellwright_functions/ets.h"

namespace cellwright_functions::ets {
namespace ets_fit_test {

TEST(EtsFit, InitialSeasonalIndices) {
  const std::vector<double> y{1, 3, 2, 6};
  // n >= 2s: centred moving averages at k = 1 and 2 (2.25 and 3.25), the
  // differences 0.75 and -1.25 centred on their mean.
  State two = initial_state(y.data(), y.size(), 2);
  ASSERT_EQ(two.seasonal.size(), 2u);
  EXPECT_EQ(two.seasonal[0], -1.0);
  EXPECT_EQ(two.seasonal[1], 1.0);
  // n < 2s: residuals of the line 0.9 + 1.4 i, averaged per position.
  State three = initial_state(y.data(), y.size(), 3);
  ASSERT_EQ(three.seasonal.size(), 3u);
  const double shift = (0.5 + 0.7 - 1.7) / 3;
  EXPECT_NEAR(three.seasonal[0], 0.5 - shift, 1e-14);
  EXPECT_NEAR(three.seasonal[1], 0.7 - shift, 1e-14);
  EXPECT_NEAR(three.seasonal[2], -1.7 - shift, 1e-14);
  // An odd season over enough values: plain moving averages of 3.
  const std::vector<double> z{1, 2, 6, 1, 2, 6};
  State odd = initial_state(z.data(), z.size(), 3);
  // Centres 1..4 give 2-3 = -1 (pos 1), 6-3 = 3 (pos 2), 1-3 = -2 (pos 0), 2-3 = -1 (pos 1).
  EXPECT_NEAR(odd.seasonal[0], -2.0, 1e-14);
  EXPECT_NEAR(odd.seasonal[1], -1.0, 1e-14);
  EXPECT_NEAR(odd.seasonal[2], 3.0, 1e-14);
}

TEST(EtsFit, InitialLevelAndTrend) {
  // Without season: a line through t = 1..m of the first ten values, the
  // level one step before the first observation.
  std::vector<double> y;
  for (int i = 0; i < 14; ++i) y.push_back(5 + 2 * i + (i >= 10 ? 100 : 0));
  State st = initial_state(y.data(), y.size(), 0);
  EXPECT_TRUE(st.seasonal.empty());
  EXPECT_NEAR(st.trend, 2, 1e-13);
  EXPECT_NEAR(st.level, 3, 1e-13);
  std::vector<double> flat{4, 4};
  State f = initial_state(flat.data(), flat.size(), 0);
  EXPECT_EQ(f.trend, 0);
  EXPECT_EQ(f.level, 4);
}

TEST(EtsFit, FilterRecursion) {
  const std::vector<double> y{10, 12, 11};
  State init{{1, -1}, 9, 0.5};
  std::vector<double> errors;
  FilterResult r = filter(y.data(), y.size(), init, Params{0.5, 0.2, 0.3}, &errors);
  // Step by step: level 9.5, error 10 - 10.5 = -0.5, ...
  double level = 9, trend = 0.5, s0 = 1, s1 = -1, sse = 0;
  std::vector<double> want;
  for (int i = 0; i < 3; ++i) {
    double& s = i % 2 == 0 ? s0 : s1;
    level += trend;
    const double e = y[i] - (level + s);
    s += 0.3 * e;
    trend += 0.5 * 0.2 * e;
    sse += e * e;
    level += 0.5 * e;
    want.push_back(e);
  }
  EXPECT_EQ(errors, want);
  EXPECT_EQ(errors[0], -0.5);
  EXPECT_EQ(r.sse, sse);
  EXPECT_EQ(r.state.level, level);
  EXPECT_EQ(r.state.trend, trend);
  EXPECT_EQ(r.state.seasonal, (std::vector<double>{s0, s1}));
}

TEST(EtsFit, Clamp) {
  Params p = clamp(Params{-0.2, 1.3, 0.4}, 3);
  EXPECT_EQ(p.alpha, 0);
  EXPECT_EQ(p.beta, 1);
  EXPECT_EQ(p.gamma, 0.4);
  EXPECT_EQ(clamp(Params{0.3, 0.4, 0.9}, 2).gamma, 0);
}

TEST(EtsFit, Detrend) {
  const std::vector<double> y{1, 3, 2, 6};
  const std::vector<double> r = detrend(y.data(), y.size());
  const std::vector<double> want{0.1, 0.7, -1.7, 0.9};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(r[i], want[i], 1e-14);
  const std::vector<double> one{7};
  EXPECT_EQ(detrend(one.data(), 1), std::vector<double>{0});
}

TEST(EtsFit, ConstantSeriesKeepsFirstGridPoint) {
  const std::vector<double> y(12, 5.0);
  Fit plain = fit(y.data(), y.size(), 0);
  EXPECT_EQ(plain.alpha, 0.05);
  EXPECT_EQ(plain.beta, 0.05);
  EXPECT_EQ(plain.gamma, 0);
  EXPECT_EQ(plain.sse, 0);
  EXPECT_EQ(plain.season, 0u);
  Fit seasonal = fit(y.data(), y.size(), 4);
  EXPECT_EQ(seasonal.alpha, 0.05);
  EXPECT_EQ(seasonal.beta, 0.05);
  EXPECT_EQ(seasonal.gamma, 0.05);
  EXPECT_EQ(seasonal.seasonal.size(), 4u);
  // A season of 1 is no season.
  Fit one = fit(y.data(), y.size(), 1);
  EXPECT_EQ(one.season, 0u);
  EXPECT_EQ(one.gamma, 0);
  EXPECT_TRUE(one.seasonal.empty());
}

TEST(EtsFit, SearchFindsNoWorseThanTheGrid) {
  // A noisy seasonal series: the fitted SSE beats every grid triple and
  // matches a rerun of the recursion with the fitted parameters.
  std::vector<double> y;
  for (int i = 0; i < 40; ++i) {
    y.push_back(20 + 0.3 * i + 4 * std::sin(i * 3.141592653589793 / 2) + ((i * 7919) % 11 - 5) * 0.4);
  }
  for (std::size_t s : {0u, 4u}) {
    Fit f = fit(y.data(), y.size(), s);
    const State init = initial_state(y.data(), y.size(), s);
    EXPECT_EQ(f.errors.size(), y.size());
    EXPECT_EQ(f.n, y.size());
    FilterResult again = filter(y.data(), y.size(), init, Params{f.alpha, f.beta, f.gamma}, nullptr);
    EXPECT_EQ(again.sse, f.sse);
    for (double a : {0.05, 0.25, 0.5, 0.75, 0.95}) {
      for (double b : {0.05, 0.25, 0.5, 0.75, 0.95}) {
        for (double g : {0.05, 0.25, 0.5, 0.75, 0.95}) {
          const Params p = clamp(Params{a, b, g}, s ? 3 : 2);
          EXPECT_LE(f.sse, filter(y.data(), y.size(), init, p, nullptr).sse) << s << " " << a << " " << b << " " << g;
        }
      }
    }
    for (double v : {f.alpha, f.beta, f.gamma}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 1);
    }
  }
}

}  // namespace
}  // namespace cellwright_functions::ets
