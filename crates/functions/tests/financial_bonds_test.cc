#include "cellwright_functions/financial.h"
#include "financial_test_util.h"

namespace cellwright_functions::testing {
namespace financial_bonds_test {

using CE = CellError;

TEST(FinancialBonds, ReferenceValues) {
  expect_near({
      {"PRICE", {D(2008, 2, 15), D(2017, 11, 15), N(0.0575), N(0.065), N(100), N(2), N(0)}, 94.634361621322, 1e-9},
      {"YIELD", {D(2008, 2, 15), D(2016, 11, 15), N(0.0575), N(95.04287), N(100), N(2), N(0)}, 0.065, 1e-7},
      {"DURATION", {D(2008, 1, 1), D(2016, 1, 1), N(0.08), N(0.09), N(2), N(1)}, 5.9937749555, 1e-9},
      {"MDURATION", {D(2008, 1, 1), D(2016, 1, 1), N(0.08), N(0.09), N(2), N(1)}, 5.7356698139, 1e-9},
      {"ACCRINT", {D(2008, 3, 1), D(2008, 8, 31), D(2008, 5, 1), N(0.1), N(1000), N(2), N(0)}, 16.666666666667,
       1e-10},
      {"ACCRINT", {D(2008, 3, 5), D(2008, 8, 31), D(2008, 5, 1), N(0.1), N(1000), N(2), N(0), B(false)},
       15.555555555556, 1e-10},
      {"ODDFPRICE",
       {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), N(0.0785), N(0.0625), N(100), N(2), N(1)},
       113.59771747, 1e-7},
      {"ODDFYIELD",
       {D(2008, 11, 11), D(2021, 3, 1), D(2008, 10, 15), D(2009, 3, 1), N(0.0575), N(84.5), N(100), N(2), N(0)},
       0.077245542, 1e-8},
      {"ODDLPRICE", {D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15), N(0.0375), N(0.0405), N(100), N(2), N(0)},
       99.878286015, 1e-8},
      {"ODDLYIELD", {D(2008, 4, 20), D(2008, 6, 15), D(2007, 12, 24), N(0.0375), N(99.875), N(100), N(2), N(0)},
       0.045192236, 1e-8},
  });
}

TEST(FinancialBonds, PriceAndYieldForms) {
  // One coupon left: simple interest over the fraction of the period.
  const Arg s = D(2024, 3, 1), m = D(2024, 8, 15);
  Value one = call_named("PRICE", {s, m, N(0.06), N(0.05), N(100), N(2), N(0)});
  ASSERT_TRUE(one.is_number());
  const double dsc = 164, e = 180, a = 16;  // 30/360 from 15 February to 1 March and on to 15 August
  EXPECT_NEAR(one.as_number(), (100 + 3) / (1 + 0.05 * (dsc / e) / 2) - 3 * a / e, 1e-12);
  Value back = call_named("YIELD", {s, m, N(0.06), typed(one), N(100), N(2), N(0)});
  ASSERT_TRUE(back.is_number());
  EXPECT_NEAR(back.as_number(), 0.05, 1e-12);
  // Two or more coupons: the yield is bisected back to the priced yield.
  for (double y : {0.0, 0.03, 0.12, 0.9}) {
    for (int basis = 0; basis <= 4; ++basis) {
      const Arg settle = D(2021, 6, 10), mature = D(2031, 12, 31);
      Value p = call_named("PRICE", {settle, mature, N(0.045), N(y), N(100), N(4), N(basis)});
      ASSERT_TRUE(p.is_number()) << show(p);
      Value got = call_named("YIELD", {settle, mature, N(0.045), typed(p), N(100), N(4), N(basis)});
      ASSERT_TRUE(got.is_number()) << show(got);
      EXPECT_NEAR(got.as_number(), y, 1e-10) << y << " " << basis;
    }
  }
  // A price no yield up to 2^60 can reach, and one above every yield's price.
  Value reachable = call_named("YIELD", {D(2021, 6, 10), D(2031, 12, 31), N(0.045), N(1e-300), N(100), N(2)});
  EXPECT_TRUE(reachable.is_number()) << "accrued interest takes the price below zero";
  expect_exact({
      {"YIELD", {D(2021, 6, 30), D(2031, 12, 31), N(0.045), N(1e-300), N(100), N(2)}, err(CE::Num),
       "settled on a coupon date, the price stays positive"},
      {"YIELD", {D(2021, 6, 10), D(2031, 12, 31), N(0.045), N(1e300), N(100), N(2)}, err(CE::Num)},
      {"YIELD", {D(2021, 6, 10), D(2031, 12, 31), N(0.045), N(0), N(100), N(2)}, err(CE::Num)},
      {"PRICE", {D(2021, 6, 10), D(2031, 12, 31), N(-0.01), N(0.05), N(100), N(2)}, err(CE::Num)},
      {"PRICE", {D(2021, 6, 10), D(2031, 12, 31), N(0.01), N(-0.05), N(100), N(2)}, err(CE::Num)},
      {"PRICE", {D(2021, 6, 10), D(2031, 12, 31), N(0.01), N(0.05), N(0), N(2)}, err(CE::Num)},
      {"PRICE", {D(2031, 12, 31), D(2021, 6, 10), N(0.01), N(0.05), N(100), N(2)}, err(CE::Num)},
      {"PRICE", {D(2021, 6, 10), D(2031, 12, 31), N(0.01), N(0.05), N(100), N(3)}, err(CE::Num)},
  });
}

TEST(FinancialBonds, Durations) {
  // A zero-coupon bond's duration is its time to maturity in years.
  const Arg s = D(2020, 1, 1), m = D(2030, 7, 1);
  Value zero = call_named("DURATION", {s, m, N(0), N(0.07), N(2), N(0)});
  ASSERT_TRUE(zero.is_number());
  EXPECT_NEAR(zero.as_number(), 10.5, 1e-12);
  expect_exact({
      {"MDURATION", {s, m, N(0.05), N(0), N(2)}, call_named("DURATION", {s, m, N(0.05), N(0), N(2)})},
      {"DURATION", {s, m, N(-0.05), N(0), N(2)}, err(CE::Num)},
      {"DURATION", {s, m, N(0.05), N(-0.01), N(2)}, err(CE::Num)},
      {"MDURATION", {m, s, N(0.05), N(0.01), N(2)}, err(CE::Num)},
  });
}

TEST(FinancialBonds, AccruedInterest) {
  const Arg issue = D(2008, 3, 1), first = D(2008, 8, 31);
  expect_exact({
      {"ACCRINT", {issue, first, D(2008, 5, 1), N(0.1), Omitted(), N(2)},
       call_named("ACCRINT", {issue, first, D(2008, 5, 1), N(0.1), N(1000), N(2)}), "empty par is 1000"},
      {"ACCRINT", {issue, first, D(2008, 5, 1), N(0.1), RefEmpty(), N(2)}, err(CE::Num), "empty cell is 0"},
      {"ACCRINT", {D(2008, 5, 1), first, D(2008, 5, 1), N(0.1), N(1000), N(2)}, err(CE::Num)},
      {"ACCRINT", {issue, first, D(2008, 5, 1), N(0), N(1000), N(2)}, err(CE::Num)},
      {"ACCRINT", {issue, first, D(2008, 5, 1), N(0.1), N(1000), N(5)}, err(CE::Num)},
  });
  // Settlement after the first interest date: from issue with TRUE, only
  // since the last coupon date (28 February 2009) with FALSE. The periods end
  // on month ends, as the first interest date does: 1 March to 31 August 2008
  // is 180 days in 30/360, the whole period from 31 August to 28 February its
  // nominal 180 (not the 178 its month ends give), and 28 February to 1 April
  // 2009 31.
  const Arg settle = D(2009, 4, 1);
  expect_near({
      {"ACCRINT",
       {issue, first, settle, N(0.1), N(1000), N(2), N(0), B(true)},
       50.0 * (180.0 + 180 + 31) / 180,
       1e-9},
      // Excel's own example of a whole period across a leap February.
      {"ACCRINT",
       {D(2007, 3, 1), first, D(2008, 5, 1), N(0.1), N(1000), N(2), N(0)},
       116.94444444444446,
       1e-9},
      // Under 30E/360 likewise (the parts count 179 and 33 there); under
      // actual/360 too a whole period is one period, not its 181 days of 180,
      // while the parts keep their actual days.
      {"ACCRINT",
       {issue, first, settle, N(0.1), N(1000), N(2), N(4), B(true)},
       50.0 * (179.0 + 180 + 33) / 180,
       1e-9},
      {"ACCRINT",
       {issue, first, settle, N(0.1), N(1000), N(2), N(2), B(true)},
       50.0 * (183.0 + 180 + 32) / 180,
       1e-9},
      {"ACCRINT",
       {issue, first, settle, N(0.1), N(1000), N(2), N(0), B(false)},
       50.0 * 31 / 180,
       1e-9},
      // Actual/actual divides each part by the length of its own period:
      // 183 of the 184 days to 31 August, then 61 of 181.
      {"ACCRINT",
       {issue, first, D(2008, 10, 31), N(0.1), N(1000), N(2), N(1)},
       50.0 * (183.0 / 184 + 61.0 / 181),
       1e-9},
  });
}

// Settling in an earlier quasi-coupon period than the last one before the
// first interest date: Excel accrues period by period up to the last
// quasi-coupon date before the first interest date (1 September 2017 here)
// and takes off the days from settlement to it, counted in that last
// period's length. Under actual/actual that is 59/90 + 92/92 + 92/92 -
// 153/91, not 59/90 + 31/92.
TEST(FinancialBonds, AccruedInterestSettledBeforeTheLastQuasiPeriod) {
  const Arg issue = D(2017, 1, 1), first = D(2017, 12, 1);
  const double coupon = 0.33 * 3000 / 4;
  auto accrint = [&](Arg settle, int basis, std::vector<Arg> more = {}) {
    std::vector<Arg> args{issue, first, settle, N(0.33), N(3000), N(4), N(basis)};
    for (auto& a : more) args.push_back(a);
    return args;
  };
  expect_near({
      // Excel's own value, as it shows it to three decimals.
      {"ACCRINT", accrint(D(2017, 4, 1), 1), 241.124, 5e-4, "actual/actual, Excel's value"},
      // The 30/360 bases count straight from the issue: 90 days of 90.
      {"ACCRINT", accrint(D(2017, 4, 1), 0), 247.5, 1e-9, "30/360"},
      // Actual/360 and actual/365 go the way actual/actual goes, a whole
      // quasi-coupon period counting as one: 59/90 + 2 - 153/90 of a coupon
      // (Excel's 236.5), and with 91.25 in place of 90 Excel's 240.041.
      {"ACCRINT", accrint(D(2017, 4, 1), 2), 236.5, 1e-9, "actual/360, Excel's value"},
      {"ACCRINT", accrint(D(2017, 4, 1), 3), 240.041, 5e-4, "actual/365, Excel's value"},
      {"ACCRINT", accrint(D(2017, 4, 1), 4), 247.5, 1e-9, "30E/360"},
      // Excel's documented example of an issue inside the last quasi-coupon
      // period: 26 days of 180.
      {"ACCRINT", {D(2008, 4, 5), D(2008, 8, 31), D(2008, 5, 1), N(0.1), N(1000), N(2), N(0), B(true)},
       7.2222222, 1e-7, "Excel's example"},
      // Worked out by the same rule. On a quasi-coupon date, two periods
      // before the last: the 92 days to 1 September count in the last
      // period's 91.
      {"ACCRINT", accrint(D(2017, 6, 1), 1), coupon * (59.0 / 90 + 2 - 92.0 / 91), 1e-9, "on 1 June"},
      // Inside the last quasi-coupon period every period keeps its own length.
      {"ACCRINT", accrint(D(2017, 10, 1), 1), coupon * (59.0 / 90 + 2 + 30.0 / 91), 1e-9, "on 1 October"},
      // calc_method FALSE starts at the quasi-coupon date after the issue.
      {"ACCRINT", accrint(D(2017, 4, 1), 1, {B(false)}), coupon * (2 - 153.0 / 91), 1e-9, "FALSE"},
      {"ACCRINT", accrint(D(2017, 6, 1), 3), coupon * (59 / 91.25 + 2 - 92 / 91.25), 1e-9, "actual/365 on 1 June"},
  });
}

TEST(FinancialBonds, OddPeriods) {
  const Arg s = D(2008, 11, 11), m = D(2021, 3, 1), issue = D(2008, 10, 15), first = D(2009, 3, 1);
  expect_exact({
      {"ODDFPRICE", {issue, m, issue, first, N(0.0785), N(0.0625), N(100), N(2)}, err(CE::Num), "settle = issue"},
      {"ODDFPRICE", {s, m, s, first, N(0.0785), N(0.0625), N(100), N(2)}, err(CE::Num)},
      {"ODDFPRICE", {s, m, issue, m, N(0.0785), N(0.0625), N(100), N(2)}, err(CE::Num), "first coupon = maturity"},
      {"ODDFPRICE", {s, m, issue, first, N(0.0785), N(-0.01), N(100), N(2)}, err(CE::Num)},
      {"ODDFYIELD", {s, m, issue, first, N(0.0785), N(0), N(100), N(2)}, err(CE::Num)},
      {"ODDFPRICE", {s, m, issue, first, N(-0.01), N(0.05), N(100), N(2)}, err(CE::Num)},
      {"ODDLPRICE", {D(2007, 10, 15), D(2008, 6, 15), D(2007, 10, 15), N(0.0375), N(0.0405), N(100), N(2)},
       err(CE::Num), "settlement on the last interest date"},
      {"ODDLYIELD", {D(2008, 7, 30), D(2008, 7, 31), D(2008, 3, 31), N(0.0375), N(99), N(100), N(2), N(0)},
       err(CE::Num), "30/360: no days between the 30th and the 31st"},
      {"ODDLYIELD", {D(2008, 4, 20), D(2008, 6, 15), D(2007, 12, 24), N(0.0375), N(0), N(100), N(2)}, err(CE::Num)},
  });
  // Prices and yields of the odd first period invert each other, also when
  // settlement lies several quasi periods before the first coupon.
  for (const auto& [settle, iss] : std::vector<std::pair<Arg, Arg>>{{s, issue}, {D(2008, 2, 1), D(2007, 1, 10)}}) {
    for (double y : {0.01, 0.0625, 0.2}) {
      Value p = call_named("ODDFPRICE", {settle, m, iss, first, N(0.05), N(y), N(100), N(2), N(1)});
      ASSERT_TRUE(p.is_number()) << show(p);
      Value back = call_named("ODDFYIELD", {settle, m, iss, first, N(0.05), typed(p), N(100), N(2), N(1)});
      ASSERT_TRUE(back.is_number()) << show(back);
      EXPECT_NEAR(back.as_number(), y, 1e-10);
    }
  }
  // An odd last period: price and yield are each other's inverse.
  Value p = call_named("ODDLPRICE", {D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15), N(0.0375), N(0.0405), N(100),
                                     N(2), N(0)});
  Value y = call_named("ODDLYIELD", {D(2008, 2, 7), D(2008, 6, 15), D(2007, 10, 15), N(0.0375), typed(p), N(100),
                                     N(2), N(0)});
  ASSERT_TRUE(y.is_number()) << show(y);
  EXPECT_NEAR(y.as_number(), 0.0405, 1e-12);
  // The terms directly: settlement 45 of 90 days into a quarter whose last
  // interest date was 31 March, maturing at the end of June.
  auto t = financial::odd_last(0, serial(2020, 5, 16), serial(2020, 6, 30), serial(2020, 3, 31), 4);
  ASSERT_EQ(t.index(), 0u);
  EXPECT_NEAR(std::get<0>(t).dc, 1, 1e-15);
  EXPECT_NEAR(std::get<0>(t).a, 46.0 / 90, 1e-15);
  EXPECT_NEAR(std::get<0>(t).dsc, 44.0 / 90, 1e-15);
}

}  // namespace
}  // namespace cellwright_functions::testing
