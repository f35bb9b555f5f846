/*
 * Checks day counts, year fractions, month shifts and coupon dates against worked values. The
 * first three tests call the `financial` functions directly on serial day numbers or calendar
 * dates. The coupon tests go through the worksheet functions by name, where arguments are also
 * converted, truncated and range-checked. Direct calls return a result whose index is 0 for a
 * value and 1 for an error, and `ok` unwraps it.
 */
#include "cellwright_functions/financial.h"
#include "financial_test_util.h"

namespace cellwright_functions::testing {
namespace financial_dates_test {

using CE = CellError;
namespace fin = financial;

// Returns NaN on an error because NaN equals nothing: the caller's own comparison then fails too
// and prints its inputs, and a table loop goes on to the next row.
double ok(const util::Res<double>& r) {
  EXPECT_EQ(r.index(), 0u);
  return r.index() == 0 ? std::get<0>(r) : std::nan("");
}

TEST(FinancialDates, Days360Methods) {
  struct Row {
    bool us;
    double from, to, want;
  };
  // The US method moves a start on the last day of February to 30, so 28 February to 31 March 2001
  // is 30 days, against 32 in the European method. An end on the 31st stays when the start is
  // before the 30th: 15 January to 31 March is 60 + 16 = 76. Serial 60 is 29 February 1900 in
  // Excel's calendar, a month end as well.
  const std::vector<Row> rows{
      {true, serial(2021, 1, 31), serial(2021, 3, 31), 60},
      {true, serial(2021, 1, 30), serial(2021, 3, 31), 60},
      {true, serial(2021, 1, 15), serial(2021, 3, 31), 76},
      {true, serial(2001, 2, 28), serial(2001, 3, 31), 30},
      {false, serial(2001, 2, 28), serial(2001, 3, 31), 32},
      {true, serial(2000, 2, 29), serial(2001, 2, 28), 360},
      {true, serial(2000, 2, 28), serial(2000, 3, 31), 33},
      {true, serial(2021, 3, 31), serial(2021, 1, 31), -60},
      {false, serial(2021, 1, 31), serial(2021, 3, 31), 60},
      {true, 60, serial(1900, 3, 31), 30},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ok(fin::days360(r.us, r.from, r.to)), r.want) << r.us << " " << r.from << " " << r.to;
  }
}

TEST(FinancialDates, YearFractions) {
  struct Row {
    int basis;
    double a, b, want;
  };
  // Basis 1 divides actual days by a year length that depends on the span. Crossing into 2024
  // without reaching 29 February keeps 365, hence 153 / 365. Spans over a year use the average of
  // the calendar years touched, 1096 / 3 for 1999 to 2001, and swapped dates give the same
  // fraction.
  const std::vector<Row> rows{
      {1, serial(2000, 1, 1), serial(2001, 1, 1), 1},
      {1, serial(1999, 3, 15), serial(2001, 3, 15), 731.0 / (1096.0 / 3)},
      {1, serial(2001, 3, 15), serial(1999, 3, 15), 731.0 / (1096.0 / 3)},
      {1, serial(2023, 1, 1), serial(2023, 7, 1), 181.0 / 365},
      {1, serial(2024, 1, 1), serial(2024, 7, 1), 182.0 / 366},
      {1, serial(2023, 3, 1), serial(2024, 3, 1), 366.0 / 366},
      {1, serial(2023, 9, 1), serial(2024, 2, 1), 153.0 / 365},
      {1, serial(2024, 1, 15), serial(2025, 1, 10), 361.0 / 366},
      {1, serial(9998, 1, 1), serial(9999, 12, 31), 729.0 / ((2958466.0 - serial(9998, 1, 1)) / 2)},
      {0, serial(2021, 1, 31), serial(2021, 3, 31), 60.0 / 360},
      {2, serial(2021, 1, 1), serial(2021, 7, 1), 181.0 / 360},
      {3, serial(2021, 1, 1), serial(2021, 7, 1), 181.0 / 365},
      {4, serial(2001, 2, 28), serial(2001, 3, 31), 32.0 / 360},
  };
  for (const auto& r : rows) EXPECT_DOUBLE_EQ(ok(fin::year_frac(r.basis, r.a, r.b)), r.want) << r.basis << " " << r.a;
  // This period starts after 29 February 2024, yet the divisor is 366: being in a leap year is
  // enough.
  EXPECT_EQ(ok(fin::disc_frac(1, serial(2024, 3, 1), serial(2024, 4, 1))), 31.0 / 366);
  EXPECT_EQ(ok(fin::disc_frac(1, serial(2023, 3, 1), serial(2023, 4, 1))), 31.0 / 365);
}

TEST(FinancialDates, MonthShifts) {
  // With the flag false the day is kept and cut to the target month's length; with it true a month
  // end stays a month end, 28 February to 31 March.
  EXPECT_EQ(ok(fin::shift_months({2024, 1, 31}, 1, false)), serial(2024, 2, 29));
  EXPECT_EQ(ok(fin::shift_months({2024, 2, 29}, 12, false)), serial(2025, 2, 28));
  EXPECT_EQ(ok(fin::shift_months({2023, 2, 28}, 1, true)), serial(2023, 3, 31));
  EXPECT_EQ(ok(fin::shift_months({2023, 3, 15}, -15, false)), serial(2021, 12, 15));
  EXPECT_EQ(fin::shift_months({1900, 1, 1}, -1, false).index(), 1u);
  EXPECT_EQ(fin::shift_months({9999, 12, 1}, 1, false).index(), 1u);
  // Day 0 of January 1900 (serial 0) reads as the first.
  auto y = fin::ymd(0);
  ASSERT_EQ(y.index(), 0u);
  EXPECT_EQ(std::get<0>(y).day, 1);
}

TEST(FinancialDates, CouponSchedules) {
  const Arg s = D(2011, 1, 25), m = D(2011, 11, 15);
  // With two coupons a year, `s` falls between 15 November 2010 and 15 May 2011: on basis 1, 71 +
  // 110 = 181 actual days. Bases 0 and 3 use nominal lengths, 360 / 4 = 90 and 365 / 2 = 182.5.
  // Coupons are measured from maturity: 30 May 2020 gives 30 November 2019, where stepping back
  // from 29 February would drift to the 29th.
  expect_exact({
      {"COUPDAYBS", {s, m, N(2), N(1)}, num(71)},
      {"COUPDAYS", {s, m, N(2), N(1)}, num(181)},
      {"COUPDAYSNC", {s, m, N(2), N(1)}, num(110)},
      {"COUPNCD", {s, m, N(2), N(1)}, num(serial(2011, 5, 15))},
      {"COUPPCD", {s, m, N(2), N(1)}, num(serial(2010, 11, 15))},
      {"COUPNUM", {s, m, N(2), N(1)}, num(2)},
      {"COUPNUM", {D(2007, 1, 25), D(2008, 11, 15), N(2), N(1)}, num(4)},
      {"COUPDAYS", {s, m, N(4), N(0)}, num(90)},
      {"COUPDAYS", {s, m, N(2), N(3)}, num(182.5)},
      {"COUPDAYBS", {s, m, N(2)}, num(70), "30/360 from 15 November"},
      {"COUPDAYSNC", {s, m, N(2)}, num(110), "360/2 - 70"},
      {"COUPDAYSNC", {D(2011, 2, 28), D(2011, 8, 31), N(2), N(0)}, num(180), "30/360 count from the coupon"},
      {"COUPDAYSNC", {D(2011, 2, 28), D(2011, 8, 31), N(2), N(1)}, num(184)},
      // End-of-month maturities keep their coupons on month ends.
      {"COUPNCD", {D(2020, 5, 1), D(2021, 3, 31), N(2)}, num(serial(2020, 9, 30))},
      {"COUPPCD", {D(2020, 5, 1), D(2021, 3, 31), N(2)}, num(serial(2020, 3, 31))},
      {"COUPNCD", {D(2021, 1, 15), D(2021, 5, 30), N(4)}, num(serial(2021, 2, 28))},
      {"COUPNCD", {D(2020, 1, 15), D(2020, 5, 30), N(4)}, num(serial(2020, 2, 29))},
      {"COUPPCD", {D(2020, 1, 15), D(2020, 5, 30), N(4)}, num(serial(2019, 11, 30))},
      {"COUPNCD", {D(2000, 1, 15), D(2001, 2, 28), N(2)}, num(serial(2000, 2, 29))},
      {"COUPPCD", {D(2000, 1, 15), D(2001, 2, 28), N(2)}, num(serial(1999, 8, 31))},
      {"COUPNCD", {D(2000, 5, 1), D(2001, 2, 28), N(2)}, num(serial(2000, 8, 31))},
      {"COUPNUM", {D(2000, 5, 1), D(2001, 2, 28), N(2)}, num(2)},
      {"COUPPCD", {D(2011, 5, 15), D(2011, 11, 15), N(2)}, num(serial(2011, 5, 15)), "settlement on a coupon date"},
      {"COUPNUM", {D(1990, 1, 1), D(9999, 12, 31), N(4)}, num(32040)},
  });
}

TEST(FinancialDates, ArgumentChecks) {
  const Arg s = D(2011, 1, 25), m = D(2011, 11, 15);
  // Rows with two bad arguments fix the order of checks: unreadable text wins over a later #N/A,
  // and a #REF! frequency over an out-of-range basis. In the 1900 row the next coupon is maturity
  // itself, but the quarter before it falls in December 1899, which has no serial.
  expect_exact({
      {"COUPDAYS", {s, m, N(3)}, err(CE::Num)},
      {"COUPDAYS", {s, m, N(12)}, err(CE::Num)},
      {"COUPDAYS", {s, m, N(2.9), N(1)}, call_named("COUPDAYS", {s, m, N(2), N(1)}), "frequency truncated"},
      {"COUPDAYS", {s, m, N(2), N(5)}, err(CE::Num)},
      {"COUPDAYS", {s, m, N(2), N(-1)}, err(CE::Num)},
      {"COUPDAYBS", {s, m, N(2), N(4.5)}, call_named("COUPDAYBS", {s, m, N(2), N(4)}), "basis truncated"},
      {"COUPDAYBS", {s, m, N(2), RefEmpty()}, num(70), "an empty basis is 0"},
      {"COUPNCD", {N(-1), m, N(2)}, err(CE::Num)},
      {"COUPNCD", {s, N(2958466), N(2)}, err(CE::Num)},
      {"COUPNCD", {N(serial(2011, 1, 25) + 0.7), m, N(2)}, num(serial(2011, 5, 15)), "dates truncated"},
      {"COUPNCD", {T("2011-01-25"), m, N(2)}, num(serial(2011, 5, 15)), "date text"},
      {"COUPNCD", {T("soon"), E(CE::NA), N(2)}, err(CE::Value)},
      {"COUPNCD", {s, m, E(CE::Ref), N(9)}, err(CE::Ref)},
      {"COUPNCD", {D(1900, 1, 10), D(1900, 3, 10), N(4)}, err(CE::Num), "coupon before 1900"},
  });
  for (const char* fn : {"COUPDAYBS", "COUPDAYS", "COUPDAYSNC", "COUPNCD", "COUPPCD", "COUPNUM"}) {
    // Settlement must be strictly before maturity, so equal dates fail like later ones.
    EXPECT_TRUE(call_named(fn, {m, m, N(2)}) == err(CE::Num)) << fn;
    EXPECT_TRUE(call_named(fn, {D(2012, 1, 1), m, N(2)}) == err(CE::Num)) << fn;
  }
}

}  // namespace
}  // namespace cellwright_functions::testing
