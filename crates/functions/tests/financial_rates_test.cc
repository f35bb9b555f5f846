#include <cmath>
#include <limits>

#include "../src/financial/fin_internal.h"
#include "financial_test_util.h"

namespace cellwright_functions::testing {
namespace financial_rates_test {

using CE = CellError;

Value xirr_values() { return column({-10000, 2750, 4250, 3250, 2750}); }
Value xirr_dates() {
  return column({serial(2008, 1, 1), serial(2008, 3, 1), serial(2008, 10, 30), serial(2009, 2, 15),
                 serial(2009, 4, 1)});
}

TEST(FinancialRates, ReferenceValues) {
  const Value flows = column({-70000, 12000, 15000, 18000, 21000, 26000});
  const Value mirr_flows = column({-120000, 39000, 30000, 21000, 37000, 46000});
  expect_near({
      {"RATE", {N(48), N(-200), N(8000)}, 0.0077014724882, 1e-12},
      {"IRR", {RA(6, 1, flows.as_array().data)}, 0.086630948036531, 1e-12},
      {"IRR", {RA(5, 1, {num(-70000), num(12000), num(15000), num(18000), num(21000)})}, -0.021244848272, 1e-11},
      {"IRR", {RA(3, 1, {num(-70000), num(12000), num(15000)}), N(-0.1)}, -0.44350694133, 1e-10},
      {"XIRR", {ref(xirr_values()), ref(xirr_dates())}, 0.37336253351883, 1e-9},
      {"XNPV", {N(0.09), ref(xirr_values()), ref(xirr_dates())}, 2086.6476020315, 1e-8},
      {"MIRR", {ref(mirr_flows), N(0.1), N(0.12)}, 0.12609413036591, 1e-12},
      {"MIRR", {ref(mirr_flows), N(0.1), N(0.14)}, 0.13475911082831, 1e-12},
      {"MIRR", {RA(4, 1, {num(-120000), num(39000), num(30000), num(21000)}), N(0.1), N(0.12)}, -0.048044655249,
       1e-11},
  });
}

TEST(FinancialRates, RateSolvesTheAnnuity) {
  // The root 0 is found through the limit form of the residual.
  Value zero = call_named("RATE", {N(10), N(-100), N(1000)});
  ASSERT_TRUE(zero.is_number()) << show(zero);
  EXPECT_LT(std::fabs(zero.as_number()), 1e-11);
  expect_exact({
      {"RATE", {N(10), N(-100), N(1000), N(0), N(0), RefEmpty()}, num(0), "an empty guess starts from 0"},
      {"RATE", {N(0), N(-100), N(1000)}, err(CE::Num)},
      {"RATE", {N(-1), N(-100), N(1000)}, err(CE::Num)},
      {"RATE", {N(10), N(100), N(1000)}, err(CE::Num), "no rate repays nothing"},
      {"RATE", {T("x"), E(CE::NA), N(1)}, err(CE::Value)},
  });
  // Every root found makes the annuity balance. (An annuity due also has
  // the root -1, where every payment is worth nothing; starts far below the
  // answer may end there, so they are tried with payments in arrears only.)
  const std::vector<std::pair<double, double>> runs{{0, 0.1}, {0, -0.5}, {0, 3}, {0, 1e9},
                                                    {1, 0.1}, {1, 3},    {1, 1e9}};
  for (const auto& [type, guess] : runs) {
    Value r = call_named("RATE", {N(360), N(-1200), N(200000), N(0), N(type), N(guess)});
    ASSERT_TRUE(r.is_number()) << show(r);
    Value pv = call_named("PV", {typed(r), N(360), N(-1200), N(0), N(type)});
    ASSERT_TRUE(pv.is_number()) << show(pv) << " rate " << show(r) << " guess " << guess;
    EXPECT_NEAR(pv.as_number(), 200000, 1e-4) << type << " " << guess;
  }
}

TEST(FinancialRates, HostileInputsEndInTheirLimits) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& args : std::vector<std::vector<Arg>>{
           {N(1e300), N(-1), N(1)},
           {N(1e-300), N(-1), N(1)},
           {N(1e9), N(-1e300), N(1e300), N(1e300)},
           {N(12), N(-1), N(1e308), N(-1e308), N(1), N(inf)},
           {N(0.5), N(-100), N(1000), N(0), N(0), N(-2)},
           {N(10), N(-100), N(1000), N(0), N(0), N(std::nan(""))},
           {N(10), N(-100), N(1000), N(0), N(0), N(inf)},
           {N(std::nan("")), N(-100), N(1000)},
       }) {
    Value r = call_named("RATE", args);
    EXPECT_TRUE(r.is_error() || std::isfinite(r.as_number())) << show(r);
  }
  for (const auto& v : std::vector<Value>{column({-1e308, 1e308, 1e308}), column({-1, 0, 0, 0, 1e-300}),
                                         column({1e-320, -1e-320})}) {
    Value r = call_named("IRR", {ref(v)});
    EXPECT_TRUE(r.is_error() || std::isfinite(r.as_number())) << show(r);
  }
  Value far = call_named("XIRR", {ref(column({-1, 1e300})), ref(column({0, 2958465}))});
  EXPECT_TRUE(far.is_error() || std::isfinite(far.as_number())) << show(far);
}

TEST(FinancialRates, XirrIteratesFromTheGuessAlone) {
  // One year of 365 days (2009 to 2010): F(x) = -100 + 1 / (1 + x), root -0.99.
  // Newton in u = 1 + x is u' = 2u - 100u^2, which converges only for u in
  // (0, 0.02). From the default guess (u = 1.1) the first step gives
  // u = -118.8, a rate below -100%: the step goes halfway to -100% instead,
  // again and again until u is below 0.02, and Newton then finds -0.99, as
  // Excel does.
  const Value year = column({serial(2009, 1, 1), serial(2010, 1, 1)});
  const Value loss = column({-100, 1});
  // Two years: F(x) = -100 + 230 / (1 + x) - 132 / (1 + x)^2 has the roots
  // 1 / (1 + x) = (230 +- 10) / 264, so x = 0.1 and x = 0.2; the guess
  // decides which one the iteration reaches.
  const Value years = column({serial(2009, 1, 1), serial(2010, 1, 1), serial(2011, 1, 1)});
  const Value two_roots = column({-100, 230, -132});
  expect_exact({
      {"XIRR", {ref(loss), ref(year), N(-1)}, err(CE::Num), "a guess of -100% discounts nothing"},
      {"XIRR", {ref(loss), ref(year), N(-2)}, err(CE::Num)},
  });
  expect_near({
      {"XIRR", {ref(loss), ref(year), N(-0.985)}, -0.99, 1e-12},
      {"XIRR", {ref(loss), ref(year)}, -0.99, 1e-12},
      {"XIRR", {ref(loss), ref(year), N(3)}, -0.99, 1e-12},
      {"XIRR", {ref(two_roots), ref(years), N(0.05)}, 0.1, 1e-12},
      {"XIRR", {ref(two_roots), ref(years), N(0.3)}, 0.2, 1e-12},
  });
  // A root found satisfies the flows to within Excel's step tolerance.
  for (double guess : {0.05, 0.1, 0.16, 0.3}) {
    Value r = call_named("XIRR", {ref(two_roots), ref(years), N(guess)});
    ASSERT_TRUE(r.is_number()) << show(r) << " guess " << guess;
    Value npv = call_named("XNPV", {typed(r), ref(two_roots), ref(years)});
    ASSERT_TRUE(npv.is_number()) << show(npv);
    EXPECT_NEAR(npv.as_number(), 0, 1e-9) << guess;
  }
}

// Whatever the guess, a rate XIRR gives is a root: XNPV at it is 0 to within
// rounding of the flows. Flows without a root anywhere above -100% are #NUM!
// from every guess, never the rate where the search gave up.
TEST(FinancialRates, XirrGivesOnlyRoots) {
  struct Flows {
    const char* name;
    std::vector<double> values;
    std::vector<double> days;
    bool has_root;
  };
  const std::vector<Flows> table = {
      {"below 0 at every rate", {-1000, 230, 200, 125, 200, 10}, {1, 2, 3, 4, 5, 6}, false},
      {"a root only past the smallest rate above -100%", {-100, 50, 10}, {1, 1, 2}, false},
      {"all on one day", {-100, 40}, {7, 7}, false},
      {"one year at -50%", {-100, 50}, {39814, 40179}, true},
      {"a bond at 10%", {-1000, 100, 100, 1100}, {40179, 40544, 40909, 41274}, true},
      {"uneven days", {-10000, 2750, 4250, 3250, 2750}, {39448, 39508, 39751, 39859, 39904}, true},
      {"a loan taken, then repaid", {500, -200, -400}, {1, 200, 500}, true},
  };
  for (const auto& f : table) {
    double size = 0;
    for (double v : f.values) size += std::fabs(v);
    bool any_rate = false;
    for (double guess : {-0.9, -0.5, -0.1, 0.0, 0.1, 0.5, 2.0}) {
      const Value values = column(f.values), days = column(f.days);
      Value r = call_named("XIRR", {ref(values), ref(days), N(guess)});
      if (!f.has_root) {
        EXPECT_EQ(show(r), "#NUM!") << f.name << ", guess " << guess;
        continue;
      }
      if (!r.is_number()) {
        EXPECT_EQ(show(r), "#NUM!") << f.name << ", guess " << guess;
        continue;
      }
      any_rate = true;
      Value npv = call_named("XNPV", {typed(r), ref(values), ref(days)});
      ASSERT_TRUE(npv.is_number()) << f.name << ": " << show(npv);
      EXPECT_LE(std::fabs(npv.as_number()), 1e-9 * size) << f.name << ", guess " << guess << ", rate " << show(r);
    }
    if (f.has_root) {
      EXPECT_TRUE(any_rate) << f.name << ": no guess reached the root";
    }
  }
}

TEST(FinancialRates, SolverFallsBackToBisection) {
  using financial::detail::solve_rate;
  // A step residual has no usable slope anywhere: every Newton start gives
  // up and the sign change between 0.2 and 0.5 is bisected.
  auto step = [](double x) { return x < 0.3 ? -1.0 : 1.0; };
  auto r = solve_rate(step, 0.1);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_NEAR(std::get<0>(r), 0.3, 1e-15);
  // Without a finite value anywhere there is no bracket either.
  auto nan = [](double) { return std::numeric_limits<double>::quiet_NaN(); };
  EXPECT_EQ(solve_rate(nan, 0.1).index(), 1u);
  // No sign change at all.
  auto positive = [](double x) { return 1 + x * x; };
  EXPECT_EQ(solve_rate(positive, 0.1).index(), 1u);
  // A converged root is accepted with a tolerance scaled by the residual at
  // a huge guess.
  auto steep = [](double x) { return 1e15 * (x - 0.05); };
  auto s = solve_rate(steep, 1e3);
  ASSERT_EQ(s.index(), 0u);
  EXPECT_NEAR(std::get<0>(s), 0.05, 1e-12);
}

TEST(FinancialRates, CashFlowArguments) {
  const Value dates3 = column({serial(2020, 1, 1), serial(2020, 6, 1), serial(2021, 1, 1)});
  const Value dates4 = column({serial(2020, 1, 1), serial(2020, 6, 1), serial(2021, 1, 1), serial(2021, 6, 1)});
  const Value values3 = column({-100, 50, 70});
  expect_exact({
      {"IRR", {ref(column({1, 2, 3}))}, err(CE::Num), "all positive"},
      {"IRR", {RA(4, 1, {num(-100), txt("x"), num(60), num(60)})},
       call_named("IRR", {ref(column({-100, 60, 60}))}), "text is skipped"},
      {"IRR", {RA(2, 1, {num(-100), err(CE::Ref)})}, err(CE::Ref)},
      {"IRR", {T("abc")}, err(CE::Value)},
      {"XNPV", {N(0.1), ref(values3), ref(dates4)}, err(CE::Num), "3 values, 4 dates"},
      {"XNPV", {N(0.1), RA(3, 1, {num(-100), blank(), num(70)}), ref(dates3)}, err(CE::Num), "an empty flow, as in Excel"},
      {"XIRR", {RA(3, 1, {num(-100), blank(), num(70)}), ref(dates3)}, err(CE::Num), "an empty flow, as in Excel"},
      {"XNPV", {N(0.1), RA(3, 1, {num(-100), txt("x"), num(70)}), ref(dates3)}, err(CE::Value), "a text flow"},
      {"XNPV", {N(0.1), RA(3, 1, {num(-100), num(50), err(CE::NA)}), ref(dates3)}, err(CE::NA)},
      {"XNPV", {N(0.1), ref(values3), ref(column({serial(2020, 1, 1), serial(2019, 6, 1), serial(2021, 1, 1)}))},
       err(CE::Num), "date before the first"},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {num(-5), num(10), num(20)})}, err(CE::Value), "negative date"},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {num(1), num(10), num(-20)})}, err(CE::Value),
       "no date, also after the first"},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {num(1), num(10), num(2958466)})}, err(CE::Value),
       "past 9999-12-31"},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {num(1), num(10), num(2958465.9)})},
       call_named("XNPV", {N(0.1), ref(values3), RA(3, 1, {num(1), num(10), num(2958465)})}),
       "9999-12-31 itself, truncated"},
      {"XIRR", {ref(values3), RA(3, 1, {num(1), num(-10), num(20)})}, err(CE::Value), "XIRR reads dates alike"},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {num(1), bl(true), num(20)})}, err(CE::Value)},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {num(1), txt("soon"), num(20)})}, err(CE::Value)},
      {"XNPV", {N(-1), E(CE::NA), E(CE::NA)}, err(CE::Num), "rate checked before the flows"},
      {"XNPV", {N(0.1), ref(values3), RA(3, 1, {txt("2020-01-01"), txt("2020-06-01"), txt("2021-01-01")})},
       call_named("XNPV", {N(0.1), ref(values3), ref(dates3)}), "date text converts"},
      {"XNPV", {N(0.1), ref(values3), RA(1, 3, {num(serial(2020, 1, 1) + 0.9), num(serial(2020, 6, 1)),
                                                num(serial(2021, 1, 1))})},
       call_named("XNPV", {N(0.1), ref(values3), ref(dates3)}), "dates truncated, shapes may differ"},
      {"XNPV", {N(0), ref(values3), ref(dates3)}, num(20)},
      {"XIRR", {ref(column({1, 2})), ref(column({1, 2}))}, err(CE::Num), "no negative flow"},
      {"MIRR", {ref(column({-100})), N(0.1), N(0.1)}, err(CE::Div0), "single value"},
      {"MIRR", {ref(column({100, 50})), N(0.1), N(0.1)}, err(CE::Div0), "no negative value"},
  });
  // Zero values keep their place in MIRR.
  Value with_zero = call_named("MIRR", {ref(column({-100, 0, 121})), N(0.1), N(0.1)});
  ASSERT_TRUE(with_zero.is_number());
  EXPECT_NEAR(with_zero.as_number(), 0.1, 1e-15);
}

TEST(FinancialRates, DatedFlowsReader) {
  auto r = financial::dated_flows(xirr_values(), xirr_dates());
  ASSERT_EQ(r.index(), 0u);
  const auto& f = std::get<0>(r);
  ASSERT_EQ(f.values.size(), 5u);
  EXPECT_EQ(f.dates[2], serial(2008, 10, 30));
  // A single value is a one-element list.
  auto one = financial::dated_flows(num(5), num(44000.7));
  ASSERT_EQ(one.index(), 0u);
  EXPECT_EQ(std::get<0>(one).dates[0], 44000);
}

}  // namespace
}  // namespace cellwright_functions::testing
