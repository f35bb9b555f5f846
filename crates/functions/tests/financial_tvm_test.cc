/*
 * Checks the loan, annuity, cash-flow and rate-conversion functions by calling them through their
 * names. Reference figures and identities between functions are compared within a tolerance,
 * because their power and logarithm steps round; error results and simple closed results are
 * compared through expect_exact. The identity test feeds the result of PMT back into FV, PV and
 * NPER, so a sign or timing mistake in one function shows up as a disagreement with the others.
 * Amounts follow the cash-flow sign rule: money received is positive and money paid is negative.
 */
#include "financial_test_util.h"

namespace cellwright_functions::testing {
namespace financial_tvm_test {

using CE = CellError;

TEST(FinancialTvm, ReferenceValues) {
  // Some rows follow directly from their inputs. The first IPMT is 8000 * 0.1 / 12 = 66.67 and the
  // first CUMIPMT is 125000 * 0.0075 = 937.5, both negative as payments. DOLLARDE reads the
  // decimals as a numerator with as many digits as the denominator: 1.02 in 16ths is 1 + 2/16 =
  // 1.125, and 1.1 in 32nds is 1 + 10/32 = 1.3125.
  expect_near({
      {"PMT", {N(0.08 / 12), N(10), N(10000)}, -1037.0320893591, 1e-9},
      {"PMT", {N(0.06 / 12), N(18 * 12), N(0), N(50000)}, -129.08116086799, 1e-9},
      {"PV", {N(0.08 / 12), N(12 * 20), N(500)}, -59777.145851187, 1e-8},
      {"FV", {N(0.06 / 12), N(10), N(-200), N(-500), N(1)}, 2581.4033740601, 1e-9},
      {"NPER", {N(0.12 / 12), N(-100), N(-1000), N(10000), N(1)}, 59.673865674295, 1e-11},
      {"IPMT", {N(0.1 / 12), N(1), N(36), N(8000)}, -66.666666666667, 1e-11},
      {"IPMT", {N(0.1), N(3), N(3), N(8000)}, -292.44712990937, 1e-10},
      {"PPMT", {N(0.1 / 12), N(1), N(24), N(2000)}, -75.623186008366, 1e-11},
      {"PPMT", {N(0.08), N(10), N(10), N(200000)}, -27598.053462421, 1e-8},
      {"CUMIPMT", {N(0.09 / 12), N(360), N(125000), N(13), N(24), N(0)}, -11135.232130750, 1e-8},
      {"CUMIPMT", {N(0.09 / 12), N(360), N(125000), N(1), N(1), N(0)}, -937.5, 1e-10},
      {"CUMPRINC", {N(0.09 / 12), N(360), N(125000), N(13), N(24), N(0)}, -934.10712342088, 1e-8},
      {"CUMPRINC", {N(0.09 / 12), N(360), N(125000), N(1), N(1), N(0)}, -68.278271180977, 1e-10},
      {"NPV", {N(0.1), N(-10000), N(3000), N(4200), N(6800)}, 1188.4434123352, 1e-9},
      {"FVSCHEDULE", {N(1), A(1, 3, {num(0.09), num(0.11), num(0.1)})}, 1.33089, 1e-14},
      {"EFFECT", {N(0.0525), N(4)}, 0.053542667370758, 1e-15},
      {"NOMINAL", {N(0.053543), N(4)}, 0.052500319868356, 1e-15},
      {"PDURATION", {N(0.025), N(2000), N(2200)}, 3.8598661626228, 1e-12},
      {"RRI", {N(96), N(10000), N(11000)}, 0.00099330737629, 1e-14},
      {"ISPMT", {N(0.1 / 12), N(1), N(36), N(8000000)}, -64814.814814815, 1e-8},
      {"DOLLARDE", {N(1.02), N(16)}, 1.125, 1e-15},
      {"DOLLARFR", {N(1.125), N(16)}, 1.02, 1e-15},
      {"DOLLARDE", {N(1.1), N(32)}, 1.3125, 1e-15},
      {"DOLLARFR", {N(-1.125), N(8)}, -1.1, 1e-15},
  });
}

TEST(FinancialTvm, AnnuitiesAgreeWithEachOther) {
  // A loan repaid by its PMT has no value left, and its interest and
  // principal parts add up to the payment in every period.
  const double r = 0.0425 / 12, n = 300, pv = 250000;
  // The loan is received, so pmt comes out negative. It is passed on with that sign, since FV, PV
  // and NPER need the payment and the loan to have opposite signs.
  const double pmt = call_named("PMT", {N(r), N(n), N(pv)}).as_number();
  // The tolerance is absolute on a balance that starts at 250000, so 1e-6 still means about eleven
  // matching digits.
  EXPECT_NEAR(call_named("FV", {N(r), N(n), N(pmt), N(pv)}).as_number(), 0, 1e-6);
  EXPECT_NEAR(call_named("PV", {N(r), N(n), N(pmt)}).as_number(), pv, 1e-6);
  EXPECT_NEAR(call_named("NPER", {N(r), N(pmt), N(pv)}).as_number(), n, 1e-9);
  // Covers the first, an inner and the last period, each with payments at the end (0) and at the
  // start (1) of the period.
  for (double per : {1.0, 17.0, 300.0}) {
    for (double type : {0.0, 1.0}) {
      // The payment is computed again for each type, because paying at the start of the period
      // lowers it; pmt above holds for type 0 only.
      const double p = call_named("PMT", {N(r), N(n), N(pv), N(0), N(type)}).as_number();
      const double i = call_named("IPMT", {N(r), N(per), N(n), N(pv), N(0), N(type)}).as_number();
      const double q = call_named("PPMT", {N(r), N(per), N(n), N(pv), N(0), N(type)}).as_number();
      EXPECT_NEAR(i + q, p, 1e-9) << per << " " << type;
    }
  }
  // The principal parts of all 300 periods together repay the loan, so the sum is the loan with
  // its sign turned.
  const double cum = call_named("CUMPRINC", {N(r), N(n), N(pv), N(1), N(n), N(0)}).as_number();
  EXPECT_NEAR(cum, -pv, 1e-6);
}

TEST(FinancialTvm, TimingAndRateZero) {
  const double pv1 = call_named("PV", {N(0.05), N(10), N(-100), N(0), N(1)}).as_number();
  // A zero rate has its own linear form, since the annuity formula would divide by the rate: PV is
  // -(10 * -100 + 50) = 950. For NPER, a payment of 100 against interest of 0.1 * 1000 leaves d =
  // 0, so the loan is never repaid. With payment 100 and future value 2000 the ratio is (100 -
  // 200) / (100 + 100) = -0.5, which has no logarithm.
  expect_exact({
      {"PV", {N(0.05), N(10), N(-100), N(0), N(2)}, num(pv1), "any non-zero type is 1"},
      {"PV", {N(0.05), N(10), N(-100), N(0), N(-1)}, num(pv1)},
      {"PV", {N(0), N(10), N(-100), N(50)}, num(950)},
      {"FV", {N(0), N(10), N(-100), N(-50)}, num(1050)},
      {"PMT", {N(0), N(10), N(1000)}, num(-100)},
      {"PMT", {N(0), N(0), N(1000)}, err(CE::Num)},
      {"PMT", {N(0.1), N(0), N(1000)}, err(CE::Num)},
      {"NPER", {N(0), N(-100), N(1000)}, num(10)},
      {"NPER", {N(0), N(0), N(1000)}, err(CE::Num)},
      {"NPER", {N(-1), N(-100), N(1000)}, err(CE::Num), "rate at -100 %"},
      {"NPER", {N(0.1), N(100), N(1000), N(2000)}, err(CE::Num), "log of a negative ratio"},
      {"NPER", {N(0.1), N(-100), N(1000)}, err(CE::Num), "d = 0"},
      {"IPMT", {N(0.05), N(1), N(10), N(1000), N(0), N(1)}, num(0), "first payment in advance has no interest"},
      {"IPMT", {N(0), N(3), N(10), N(1000)}, num(0)},
      {"IPMT", {N(0.05), N(0.5), N(10), N(1000)}, err(CE::Num)},
      {"IPMT", {N(0.05), N(11), N(10), N(1000)}, err(CE::Num)},
      {"IPMT", {N(0.05), N(1), N(0), N(1000)}, err(CE::Num)},
      {"PPMT", {N(0), N(2), N(4), N(1000)}, num(-250)},
  });
  // A fractional period is computed with the fractional exponent.
  Value half = call_named("IPMT", {N(0.05), N(1.5), N(10), N(1000)});
  ASSERT_TRUE(half.is_number());
  const double i1 = call_named("IPMT", {N(0.05), N(1), N(10), N(1000)}).as_number();
  const double i2 = call_named("IPMT", {N(0.05), N(2), N(10), N(1000)}).as_number();
  // Interest is -50 in period 1 and about -46.02 in period 2, and period 1.5 must fall strictly
  // between them. Taking the minimum and maximum keeps the check independent of the sign.
  EXPECT_LT(half.as_number(), std::max(i1, i2));
  EXPECT_GT(half.as_number(), std::min(i1, i2));
}

TEST(FinancialTvm, CumulativeChecks) {
  const double r = 0.09 / 12;
  // Here type must be exactly 0 or 1, unlike PV above, where any non-zero value counts as 1. The
  // last row puts a text before an #N/A, and the result is the text's #VALUE!, so arguments are
  // converted from left to right.
  expect_exact({
      {"CUMIPMT", {N(r), N(360), N(125000), N(1), N(1), N(2)}, err(CE::Num), "type must be 0 or 1"},
      {"CUMPRINC", {N(r), N(360), N(125000), N(0.5), N(1), N(0)}, err(CE::Num), "start truncates to 0"},
      {"CUMIPMT", {N(r), N(360), N(125000), N(1), N(361), N(0)}, err(CE::Num)},
      {"CUMIPMT", {N(0), N(360), N(125000), N(1), N(2), N(0)}, err(CE::Num)},
      {"CUMIPMT", {N(r), N(360), N(-125000), N(1), N(2), N(0)}, err(CE::Num)},
      {"CUMIPMT", {N(r), N(360), N(125000), N(5), N(4), N(0)}, err(CE::Num)},
      {"CUMIPMT", {N(r), N(2e15), N(125000), N(1), N(2e7), N(0)}, err(CE::Num), "nper above 1e15"},
      {"CUMIPMT", {N(r), N(1e15), N(125000), N(1), N(2e7), N(0)}, err(CE::Num), "span above ten million"},
      {"CUMIPMT", {N(r), N(360), N(125000), N(1), N(1), N(1)}, num(0)},
      {"CUMIPMT", {T("x"), E(CE::NA), N(125000), N(1), N(1), N(1)}, err(CE::Value), "first failure wins"},
  });
  // Truncation of the first and last period: 13.9 and 24.9 read as 13 and 24;
  // the number of periods keeps its fraction, as Excel's does.
  EXPECT_TRUE(call_named("CUMIPMT", {N(r), N(360.5), N(125000), N(13.9), N(24.9), N(0)}) ==
              call_named("CUMIPMT", {N(r), N(360.5), N(125000), N(13), N(24), N(0)}));
  // Guards the other half of the rule: if the number of periods were truncated as well, 360.5 and
  // 360 would give equal sums.
  EXPECT_FALSE(call_named("CUMIPMT", {N(r), N(360.5), N(125000), N(13), N(24), N(0)}) ==
               call_named("CUMIPMT", {N(r), N(360), N(125000), N(13), N(24), N(0)}));
}

TEST(FinancialTvm, ListsAndConversions) {
  // NPV skips texts and blanks inside a range but refuses a text passed directly, while FVSCHEDULE
  // refuses texts and logicals in a range and reads a blank as 0. The DOLLARDE and DOLLARFR
  // denominator is truncated before it is checked, so 0.5 and -0.5 both become 0 and give #DIV/0!,
  // and only -1 gives #NUM!. RRI from -100 to 100 over 2 periods would need the square root of -1.
  expect_exact({
      {"NPV", {N(-1), N(100), E(CE::NA)}, err(CE::Div0), "rate checked before the values"},
      {"NPV", {N(0.1), RA(3, 1, {txt("a"), txt("b"), txt("c")})}, num(0)},
      {"NPV", {N(0.1), T("x")}, err(CE::Value)},
      {"NPV", {N(0), N(1), RA(2, 1, {num(2), blank()}), N(3)}, num(6)},
      {"NPV", {N(0.1), RA(1, 2, {num(1), err(CE::Ref)})}, err(CE::Ref)},
      {"FVSCHEDULE", {N(100), RA(3, 1, {num(0.1), blank(), num(0.1)})}, num(100 * 1.1 * 1.1), "empty is 0 %"},
      {"FVSCHEDULE", {N(100), RA(2, 1, {num(0.1), bl(true)})}, err(CE::Value)},
      {"FVSCHEDULE", {N(100), RA(2, 1, {num(0.1), err(CE::NA)})}, err(CE::NA)},
      {"FVSCHEDULE", {N(100), RA(1, 1, {txt("0.1")})}, err(CE::Value)},
      {"EFFECT", {N(0.05), N(4.9)}, call_named("EFFECT", {N(0.05), N(4)}), "npery truncated"},
      {"EFFECT", {N(0.05), N(0.5)}, err(CE::Num)},
      {"EFFECT", {N(0), N(4)}, err(CE::Num)},
      {"NOMINAL", {N(-0.1), N(4)}, err(CE::Num)},
      {"RRI", {N(0), N(1), N(2)}, err(CE::Num)},
      {"RRI", {N(2), N(0), N(2)}, err(CE::Num)},
      {"RRI", {N(2), N(-100), N(100)}, err(CE::Num), "negative base to a fractional power"},
      {"PDURATION", {N(0), N(1), N(2)}, err(CE::Num)},
      {"PDURATION", {N(0.1), N(1), N(-2)}, err(CE::Num)},
      {"ISPMT", {N(0.1), N(1), N(0), N(1000)}, err(CE::Div0)},
      {"ISPMT", {N(0.1), N(0), N(4), N(1000)}, num(-100)},
      {"DOLLARDE", {N(1.5), N(0.5)}, err(CE::Div0)},
      {"DOLLARDE", {N(1.5), N(-1)}, err(CE::Num)},
      {"DOLLARFR", {N(1.5), N(-0.5)}, err(CE::Div0), "-0.5 truncates to 0"},
      {"DOLLARDE", {N(1.5), N(1)}, num(1.5)},
      {"DOLLARDE", {N(2.5), N(10)}, num(2.5)},
  });
}

TEST(FinancialTvm, LiftsScalarPositions) {
  // A range where a single rate is wanted is applied element by element.
  Value got = call_named("PMT", {N(0), A(1, 2, {num(10), num(4)}), N(1000)});
  // The elements may be read only once the result is known to be an array, so a scalar or an error
  // ends the test here.
  ASSERT_TRUE(got.is_array());
  // At rate 0 the payment is the loan divided by the number of periods: 1000 / 10 and 1000 / 4, in
  // the order of the input array.
  EXPECT_TRUE(got.as_array().data[0] == num(-100));
  EXPECT_TRUE(got.as_array().data[1] == num(-250));
}

}  // namespace
}  // namespace cellwright_functions::testing
