/*
 * Checks depreciation amounts against reference values and at the points where a schedule changes
 * course: a prorated first year, the salvage limit, the switch to straight line and the final
 * write-off. The cases call the worksheet functions by name, and the VDB test also reads the
 * yearly amounts straight from `financial::vdb_schedule`. In the declining methods an amount
 * depends on the book value left by earlier ones, so a row for a late period also exercises the
 * periods before it.
 */
#include "cellwright_functions/financial.h"
#include "financial_test_util.h"

namespace cellwright_functions::testing {
namespace financial_depreciation_test {

using CE = CellError;

TEST(FinancialDepreciation, ReferenceValues) {
  // DB rounds its rate to three decimals: 1 - 0.1^(1/5) = 0.36904 becomes 0.369, hence 3690. In
  // period 10 the DDB row has 2400 * 0.8^9 = 322.12 left, so only 22.12 can go before the salvage
  // of 300.
  expect_near({
      {"SLN", {N(30000), N(7500), N(10)}, 2250, 1e-12},
      {"SYD", {N(30000), N(7500), N(10), N(1)}, 4090.9090909091, 1e-9},
      {"SYD", {N(30000), N(7500), N(10), N(10)}, 409.09090909091, 1e-10},
      {"DB", {N(1000000), N(100000), N(6), N(1), N(7)}, 186083.33333333, 1e-7},
      {"DB", {N(1000000), N(100000), N(6), N(2), N(7)}, 259639.41666667, 1e-7},
      {"DB", {N(1000000), N(100000), N(6), N(7), N(7)}, 15845.098473, 1e-5},
      {"DB", {N(10000), N(1000), N(5), N(1)}, 3690, 1e-9},
      {"DDB", {N(2400), N(300), N(3650), N(1)}, 1.3150684931507, 1e-12},
      {"DDB", {N(2400), N(300), N(120), N(1)}, 40, 1e-12},
      {"DDB", {N(2400), N(300), N(10), N(1)}, 480, 1e-12},
      {"DDB", {N(2400), N(300), N(10), N(1), N(1.5)}, 360, 1e-12},
      {"DDB", {N(2400), N(300), N(10), N(10)}, 22.122547200000, 1e-9},
      {"VDB", {N(2400), N(300), N(3650), N(0), N(1)}, 1.3150684931507, 1e-12},
      {"VDB", {N(2400), N(300), N(120), N(0), N(1)}, 40, 1e-12},
      {"VDB", {N(2400), N(300), N(10), N(0), N(1)}, 480, 1e-12},
      {"VDB", {N(2400), N(300), N(120), N(6), N(18)}, 396.30605326475, 1e-8},
      {"VDB", {N(2400), N(300), N(120), N(6), N(18), N(1.5)}, 311.80893673, 1e-7},
      {"VDB", {N(2400), N(300), N(10), N(0), N(0.875), N(1.5)}, 315, 1e-10},
      {"VDB", {N(2400), N(300), N(10), N(0), N(0.5)}, 240, 1e-12},
      {"AMORDEGRC", {N(2400), D(2008, 8, 19), D(2008, 12, 31), N(300), N(1), N(0.15), N(1)}, 776, 0},
      {"AMORLINC", {N(2400), D(2008, 8, 19), D(2008, 12, 31), N(300), N(1), N(0.15), N(1)}, 360, 1e-9},
  });
}

TEST(FinancialDepreciation, DecliningBalanceRules) {
  // A 7-month first year leaves a short sixth period of 5/12 of a year.
  double total = 7 * 10000 * 0.369 / 12, amount = 0;
  for (int t = 2; t <= 6; ++t) {
    // Uses the book value left by the periods before, so `total` must already hold the prorated
    // first year; after the loop `amount` is the sixth period alone.
    amount = 0.369 * (10000 - total);
    if (t == 6) amount = amount * 5 / 12;
    total += amount;
  }
  expect_near({{"DB", {N(10000), N(1000), N(5), N(6), N(7)}, amount, 1e-9}});
  // An omitted argument that is present but empty reads as 0 and fails, while leaving it off the
  // list takes the default. With a life of 0.5 the DB rate is 1 - 0.1^2 = 0.99. The long VDB row
  // is refused for its size, as its range lies within the life.
  expect_exact({
      {"DB", {N(10000), N(1000), N(5), N(6)}, err(CE::Num), "no sixth period with a full first year"},
      {"DB", {N(0), N(1000), N(5), N(1)}, num(0), "cost 0 with a positive salvage"},
      {"DB", {N(10000), N(1000), N(5), N(1), Omitted()}, err(CE::Num), "an empty month reads as 0"},
      {"DB", {N(10000), N(1000), N(5), N(1), N(13)}, err(CE::Num)},
      {"DB", {N(-1), N(1000), N(5), N(1)}, err(CE::Num)},
      {"DB", {N(10000), N(1000), N(5), N(0.9)}, err(CE::Num), "period truncates to 0"},
      {"DB", {N(10000), N(1000), N(0.5), N(1)}, num(12 * 10000 * 0.99 / 12), "period 1 allowed below a year"},
      {"DDB", {N(2400), N(300), N(10), N(1), Omitted()}, err(CE::Num), "an empty factor is 0"},
      {"DDB", {N(2400), N(300), N(10), N(11)}, err(CE::Num)},
      {"DDB", {N(2400), N(300), N(5), N(1), N(5)}, num(2100), "rate 1: all but the salvage at once"},
      {"DDB", {N(2400), N(300), N(5), N(2), N(5)}, num(0)},
      {"VDB", {N(2400), N(300), N(10), N(0), N(1), Omitted()}, err(CE::Num)},
      {"VDB", {N(2400), N(300), N(10), N(2), N(1)}, err(CE::Num)},
      {"VDB", {N(2400), N(300), N(10), N(0), N(11)}, err(CE::Num)},
      {"VDB", {N(2400), N(300), N(2e7), N(0), N(1.5e7)}, err(CE::Num), "schedule above ten million periods"},
      {"SYD", {N(30000), N(7500), N(10), N(0)}, err(CE::Num)},
      {"SYD", {N(30000), N(-1), N(10), N(1)}, err(CE::Num)},
      {"SLN", {N(30000), N(7500), N(0)}, err(CE::Div0)},
  });
}

TEST(FinancialDepreciation, VdbSwitchesToStraightLine) {
  // Double declining over 5 years from 1000 to 0: 400, 240, 144, then the
  // straight line over the two years left, 216 / 2 = 108, beats 86.4 and is
  // kept for the last year.
  const auto with_switch = financial::vdb_schedule(false, 5, 1000, 0, 5, 2);
  const std::vector<double> want{400, 240, 144, 108, 108};
  // Must stop here on a wrong size, since the loop indexes the schedule by `want`.
  ASSERT_EQ(with_switch.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(with_switch[i], want[i], 1e-12) << i;
  // With the leading flag true the schedule never switches: 216 * 0.4 = 86.4, then 129.6 * 0.4 =
  // 51.84, which leaves 77.76 of the cost undepreciated.
  const auto no_switch = financial::vdb_schedule(true, 5, 1000, 0, 5, 2);
  EXPECT_NEAR(no_switch[3], 86.4, 1e-12);
  EXPECT_NEAR(no_switch[4], 51.84, 1e-12);
  // With a salvage of 100 the declining amounts stop at the salvage.
  const auto capped = financial::vdb_schedule(false, 5, 1000, 100, 5, 2);
  // No switch in year 4 here, as the straight line (216 - 100) / 2 = 58 is below 86.4. Year 5
  // would decline by 51.84 but only 129.6 - 100 = 29.6 remains above the salvage.
  EXPECT_NEAR(capped[3], 86.4, 1e-12);
  EXPECT_NEAR(capped[4], 29.6, 1e-12);
  // VDB adds up the schedule between its start and end, taking part years in proportion: 3.5 to 4
  // is half of the fourth year's 108.
  expect_near({
      {"VDB", {N(1000), N(0), N(5), N(3), N(5), N(2), B(true)}, 86.4 + 51.84, 1e-12},
      {"VDB", {N(1000), N(0), N(5), N(3), N(5), N(2), B(false)}, 216, 1e-12},
      {"VDB", {N(1000), N(0), N(5), N(3.5), N(4)}, 54, 1e-12},
      {"VDB", {N(1000), N(100), N(5), N(3), N(5)}, 116, 1e-12},
  });
}

TEST(FinancialDepreciation, FrenchSchedules) {
  const Arg bought = D(2008, 8, 19), first = D(2008, 12, 31);
  auto degrc = [&](double period, double rate) {
    return call_named("AMORDEGRC", {N(2400), bought, first, N(300), N(period), N(rate), N(1)});
  };
  // Coefficient 1.5 for a four-year life, 2 for six years: visible in the
  // prorated first amount round(cost * rate * coefficient * yf).
  const double yf = 134.0 / 366;
  // The first period runs 134 days, 19 August to 31 December, in a leap year. At rate 0.25 this
  // gives 329.5, rounded to 330; without the coefficient it would be 220.
  EXPECT_TRUE(degrc(0, 0.25) == num(std::round(2400 * (0.25 * 1.5 * yf))));
  EXPECT_TRUE(degrc(0, 1.0 / 6) == num(std::round(2400 * (1.0 / 6 * 2 * yf))));
  EXPECT_TRUE(degrc(0, 0.1) == num(std::round(2400 * (0.1 * 2.5 * yf))));
  EXPECT_TRUE(degrc(0, 0.5) == num(std::round(2400 * (0.5 * 1 * yf))));
  // Rate 0.15 (coefficient 2.5): 330 first, then 776, 485, 303, 190; the rest
  // turns negative in period 5 (round(0.375 * 316) = 119 > 16 left), so
  // periods 5 and 6 take half the book value of 316 and later periods nothing.
  const std::vector<double> want{330, 776, 485, 303, 190, 158, 158, 0, 0};
  // Each rounded amount reduces the book value for the next: 2400 - 330 = 2070, and 0.375 * 2070 =
  // 776.25 gives 776. The nine amounts add up to 2400, so the two final halves write off the
  // salvage too.
  for (std::size_t p = 0; p < want.size(); ++p) {
    EXPECT_TRUE(degrc(static_cast<double>(p), 0.15) == num(want[p])) << p << " " << show(degrc(p, 0.15));
  }
  // AMORLINC stops at the salvage: of 2100, the first period takes 131.80 and five full ones 1800,
  // leaving 168.20 for period 6 and nothing for period 7.
  expect_exact({
      {"AMORLINC", {N(2400), bought, first, N(300), N(0), N(0.15), N(1)}, num(2400 * 0.15 * yf)},
      {"AMORLINC", {N(2400), bought, first, N(300), N(6), N(0.15), N(1)},
       num(2400 - 300 - 2400 * 0.15 * yf - 5 * 360)},
      {"AMORLINC", {N(2400), bought, first, N(300), N(7), N(0.15), N(1)}, num(0)},
      {"AMORLINC", {N(2400), first, bought, N(300), N(1), N(0.15)}, err(CE::Num), "first period before purchase"},
      {"AMORLINC", {N(2400), bought, first, N(3000), N(1), N(0.15)}, err(CE::Num)},
      {"AMORLINC", {N(2400), bought, first, N(300), N(1), N(0)}, err(CE::Num)},
      {"AMORDEGRC", {N(2400), bought, first, N(300), N(2e6), N(0.15)}, err(CE::Num)},
      {"AMORDEGRC", {N(2400), bought, first, N(300), N(1), N(0.15), N(7)}, err(CE::Num)},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
