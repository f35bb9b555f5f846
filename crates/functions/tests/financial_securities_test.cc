/*
 * Calls the discounted-security, interest-at-maturity and Treasury bill functions and EUROCONVERT
 * by name, then checks the table that declares the financial functions. Decimal reference figures
 * go through expect_near with a tolerance on each row, while error results and values the test can
 * rebuild in double arithmetic go through expect_exact. Dates are passed as the serial numbers
 * that D builds, so the day-count rules are reached through plain numeric arguments. The last test
 * looks up each declared row by name, which ties the table to the lookup that callers use.
 */
#include "cellwright_functions/financial.h"
#include "financial_test_util.h"

namespace cellwright_functions::testing {
namespace financial_securities_test {

using CE = CellError;

// Two rows can be checked by hand. TBILLPRICE covers 62 days, so 100 * (1 - 0.09 * 62 / 360) =
// 98.45. INTRATE covers 90 days on a 360-day year, so 14420 / 1000000 * 360 / 90 = 0.05768.
TEST(FinancialSecurities, ReferenceValues) {
  expect_near({
      {"DISC", {D(2007, 1, 25), D(2007, 6, 15), N(97.975), N(100), N(1)}, 0.052420213, 1e-9},
      {"PRICEDISC", {D(2008, 2, 16), D(2008, 3, 1), N(0.0525), N(100), N(2)}, 99.795833333333, 1e-10},
      {"YIELDDISC", {D(2008, 2, 16), D(2008, 3, 1), N(99.795), N(100), N(2)}, 0.052822572, 1e-9},
      {"INTRATE", {D(2008, 2, 15), D(2008, 5, 15), N(1000000), N(1014420), N(2)}, 0.05768, 1e-12},
      {"RECEIVED", {D(2008, 2, 15), D(2008, 5, 15), N(1000000), N(0.0575), N(2)}, 1014584.6544071, 1e-6},
      {"PRICEMAT", {D(2008, 2, 15), D(2008, 4, 13), D(2007, 11, 11), N(0.061), N(0.061), N(0)}, 99.984498875, 1e-8},
      {"YIELDMAT", {D(2008, 3, 15), D(2008, 11, 3), D(2007, 11, 8), N(0.0625), N(100.0123), N(0)}, 0.060954334, 1e-9},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), N(0.1), N(1000), N(3)}, 20.547945205479, 1e-10},
      {"TBILLPRICE", {D(2008, 3, 31), D(2008, 6, 1), N(0.09)}, 98.45, 1e-12},
      {"TBILLYIELD", {D(2008, 3, 31), D(2008, 6, 1), N(98.45)}, 0.0914169629, 1e-9},
      {"TBILLEQ", {D(2008, 3, 31), D(2008, 6, 1), N(0.0914)}, 0.094151494, 1e-9},
  });
}

TEST(FinancialSecurities, DiscountedDomain) {
  // These dates are 184 actual days apart but exactly half a year on the default 30/360 basis.
  // That is why a RECEIVED discount of 2 fails below: 2 * 0.5 reaches 1 and nothing would be left
  // to divide by.
  const Arg s = D(2024, 3, 1), m = D(2024, 9, 1);
  // From 30 to 31 March is zero days on the 30/360 basis. PRICEDISC only multiplies by that
  // fraction and returns the full 100, but DISC and YIELDDISC divide by it and must give #NUM!.
  expect_exact({
      {"DISC", {s, s, N(97), N(100)}, err(CE::Num), "settlement = maturity"},
      {"DISC", {s, m, N(0), N(100)}, err(CE::Num)},
      {"DISC", {s, m, N(97), N(-100)}, err(CE::Num)},
      {"DISC", {s, m, N(97), N(100), N(5)}, err(CE::Num)},
      {"PRICEDISC", {s, m, N(0.05), N(100), N(1)}, num(100 - 0.05 * 100 * (184.0 / 366)), "leap settlement year"},
      {"PRICEDISC", {D(2023, 3, 1), D(2023, 9, 1), N(0.05), N(100), N(1)}, num(100 - 0.05 * 100 * (184.0 / 365))},
      {"PRICEDISC", {D(2024, 3, 30), D(2024, 3, 31), N(0.05), N(100)}, num(100), "no 30/360 days"},
      {"DISC", {D(2024, 3, 30), D(2024, 3, 31), N(97), N(100)}, err(CE::Num)},
      {"YIELDDISC", {D(2024, 3, 30), D(2024, 3, 31), N(97), N(100)}, err(CE::Num)},
      {"RECEIVED", {s, m, N(1000), N(2)}, err(CE::Num), "discount times t at or above 1"},
      {"RECEIVED", {s, D(2025, 3, 1), N(1000), N(1)}, err(CE::Num), "exactly 1"},
  });
}

TEST(FinancialSecurities, InterestAtMaturity) {
  const Arg s = D(2008, 2, 15), m = D(2008, 4, 13), issue = D(2007, 11, 11);
  // An omitted par takes the default of 1000, while a reference to an empty cell reads as 0 and is
  // refused. With the basis omitted too, 1 April to 15 June is 74 days of 360, giving about 20.56.
  expect_exact({
      {"YIELDMAT", {s, m, issue, N(0.061), N(0)}, err(CE::Num)},
      {"PRICEMAT", {s, m, s, N(0.061), N(0.05)}, err(CE::Num), "settlement on the issue date"},
      {"PRICEMAT", {s, m, issue, N(-0.01), N(0.05)}, err(CE::Num)},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), N(0.1), Omitted(), N(3)},
       call_named("ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), N(0.1), N(1000), N(3)}), "empty par is 1000"},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), N(0.1)}, num(0.1 * 1000 * (74.0 / 360)), "par and basis omitted"},
      {"ACCRINTM", {D(2008, 4, 1), D(2008, 6, 15), N(0.1), RefEmpty()}, err(CE::Num)},
      {"ACCRINTM", {D(2008, 6, 15), D(2008, 6, 15), N(0.1)}, err(CE::Num)},
  });
  // A zero yield is allowed: the price is the redemption with interest,
  // less the accrued interest.
  Value p = call_named("PRICEMAT", {s, m, issue, N(0.061), N(0), N(0)});
  ASSERT_TRUE(p.is_number());
  // On the 30/360 basis issue to maturity is 152 days and issue to settlement is 94. The price is
  // therefore 100 + 2.5756 - 1.5928, about 100.9828.
  EXPECT_NEAR(p.as_number(), 100 + (152.0 / 360) * 6.1 - (94.0 / 360) * 6.1, 1e-12);
}

TEST(FinancialSecurities, TreasuryBills) {
  // The one-year limit follows the calendar and not a day count. June 2023 to June 2024 is 366
  // days and is accepted, while 29 February 2024 to 1 March 2025 is also 366 days and is refused
  // further down. Day 1 + 182 of January relies on the date helper carrying extra days into later
  // months, here to 1 July.
  expect_near({
      {"TBILLPRICE", {D(2023, 6, 1), D(2024, 6, 1), N(0.05)}, 100 * (1 - 0.05 * 366 / 360), 1e-12, "one year"},
      {"TBILLPRICE", {D(2024, 2, 29), D(2025, 2, 28), N(0.05)}, 100 * (1 - 0.05 * 365 / 360), 1e-12},
      {"TBILLEQ", {D(2024, 1, 1), D(2024, 1, 1 + 182), N(0.05)}, 365 * 0.05 / (360 - 0.05 * 182), 1e-15},
  });
  // 183 days switches to the compound form.
  const double price = 100 * (1 - 0.05 * 183 / 360), t = 183.0 / 365;
  // This is the discriminant of the quadratic for a yield that is paid once after half a year and
  // then compounds over the remaining t - 0.5.
  const double q = t * t - (2 * t - 1) * (1 - 100 / price);
  // The yield comes to about 0.052, next to the simple form's value at 182 days. Dividing by t -
  // 0.5, about 0.00137, magnifies rounding, so rearranging this expression can exceed the 1e-15
  // tolerance.
  expect_near({{"TBILLEQ", {D(2024, 1, 1), D(2024, 1, 1 + 183), N(0.05)}, (std::sqrt(q) - t) / (t - 0.5), 1e-15}});
  expect_exact({
      {"TBILLPRICE", {D(2023, 6, 1), D(2024, 6, 2), N(0.05)}, err(CE::Num), "a day past one year"},
      {"TBILLPRICE", {D(2024, 2, 29), D(2025, 3, 1), N(0.05)}, err(CE::Num)},
      {"TBILLPRICE", {D(2024, 1, 1), D(2024, 12, 1), N(1.2)}, err(CE::Num), "price at or below zero"},
      {"TBILLPRICE", {D(2024, 1, 1), D(2024, 1, 1), N(0.05)}, err(CE::Num)},
      {"TBILLYIELD", {D(2024, 1, 1), D(2024, 3, 1), N(0)}, err(CE::Num)},
      {"TBILLEQ", {D(2024, 1, 1), D(2024, 12, 1), N(1.2)}, err(CE::Num)},
  });
}

TEST(FinancialEuro, Conversions) {
  // One franc is 1 / 6.55957 = 0.152449 euro. A precision of 3 cuts that to 0.152 before
  // multiplying by 1.95583, and the true flag leaves the product unrounded; with false it is
  // rounded to the two decimals of the mark.
  expect_exact({
      {"EUROCONVERT", {N(1), T("DEM"), T("FRF")}, num(3.35)},
      {"EUROCONVERT", {N(1), T("  dem "), T("\u00a0frf\t")}, num(3.35), "case and white space"},
      {"EUROCONVERT", {N(1), T("BEF"), T("ITL")}, num(48)},
      {"EUROCONVERT", {N(1), T("FRF"), T("DEM"), B(true), N(3)}, num(0.152 * 1.95583)},
      {"EUROCONVERT", {N(100), T("EUR"), T("EUR")}, num(100)},
      {"EUROCONVERT", {N(100), T("EUR"), T("eur")}, num(100)},
      {"EUROCONVERT", {N(1.234), T("DEM"), T("DEM")}, num(1.234), "same currency, not rounded"},
      {"EUROCONVERT", {N(1), T("DEM"), T("DEM"), B(false), N(2)}, err(CE::Value), "precision checked first"},
      {"EUROCONVERT", {N(1), T("USD"), T("EUR")}, err(CE::Value)},
      {"EUROCONVERT", {N(1), T("DEM"), T("DEMX")}, err(CE::Value)},
      {"EUROCONVERT", {N(1), T("D\u00c9M"), T("EUR")}, err(CE::Value), "only A-Z fold"},
      {"EUROCONVERT", {N(100), T("EUR"), T("DEM"), B(false), N(3)}, num(195.58), "a euro source is not cut"},
      {"EUROCONVERT", {N(1), T("FRF"), T("DEM"), B(false), Omitted()}, num(0.3), "an empty precision is absent"},
      {"EUROCONVERT", {N(1), T("FRF"), T("DEM"), B(true), RefEmpty()}, err(CE::Value), "an empty cell is 0"},
      {"EUROCONVERT", {N(1), E(CE::NA), T("DEM")}, err(CE::NA)},
      {"EUROCONVERT", {T("x"), T("FRF"), T("DEM")}, err(CE::Value)},
      {"EUROCONVERT", {N(1e308), T("EUR"), T("ITL"), B(true)}, err(CE::Num)},
  });
  // A precision above 17 significant digits is used as 17.
  EXPECT_TRUE(call_named("EUROCONVERT", {N(1), T("FRF"), T("DEM"), B(true), N(20)}) ==
              call_named("EUROCONVERT", {N(1), T("FRF"), T("DEM"), B(true), N(17)}));
  // The check above would also pass if both precisions gave the same wrong number, so this one
  // pins the value itself.
  EXPECT_TRUE(call_named("EUROCONVERT", {N(1), T("FRF"), T("DEM"), B(true), N(17)}) ==
              num(util::to_sig_digits(17, 1 / 6.55957) * 1.95583));
}

TEST(FinancialTable, Rows) {
  const auto rows = financial::specs();
  // The count and the first and last names fix the table's size and ends, so adding or moving a
  // row there means updating them.
  ASSERT_EQ(rows.size(), 56u);
  EXPECT_EQ(rows.front().name, "PMT");
  EXPECT_EQ(rows.back().name, "EUROCONVERT");
  EXPECT_EQ(rows.back().category, Category::AddIn);
  for (const auto& r : rows) {
    EXPECT_FALSE(r.is_volatile) << r.name;
    EXPECT_TRUE(r.func != nullptr) << r.name;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // signature begins with the name and an opening parenthesis.
    EXPECT_EQ(r.signature.rfind(r.name + "(", 0), 0u) << r.name;
    EXPECT_FALSE(r.description.empty()) << r.name;
    if (r.name != "EUROCONVERT") {
      EXPECT_EQ(r.category, Category::Financial) << r.name;
    }
    // Registered, and not shadowed by another module's row of the same name.
    const FunctionSpec* found = lookup(r.name);
    // Stops the test here when the name is not registered, because the next check dereferences the
    // result.
    ASSERT_NE(found, nullptr) << r.name;
    EXPECT_EQ(found->func, r.func) << r.name;
  }
  auto find = [&](const char* n) {
    for (const auto& r : rows) {
      if (r.name == n) return &r;
    }
    // The cast is needed because both return statements of the lambda must deduce the same pointer
    // type.
    return static_cast<const FunctionSpec*>(nullptr);
  };
  EXPECT_EQ(find("NPV")->max_args, kUnbounded);
  // Positions count from 0. Position 1 of NPV is its first cash flow, which takes a range whole,
  // while the guess of XIRR at position 2 is a single value and is applied per element.
  EXPECT_FALSE(find("NPV")->lifts(1));
  EXPECT_TRUE(find("XIRR")->lifts(2));
  EXPECT_FALSE(find("XIRR")->lifts(1));
  EXPECT_FALSE(find("IRR")->lifts(0));
  EXPECT_EQ(find("ODDFYIELD")->min_args, 8u);
  EXPECT_EQ(find("ACCRINT")->max_args, 8u);
}

}  // namespace
}  // namespace cellwright_functions::testing
