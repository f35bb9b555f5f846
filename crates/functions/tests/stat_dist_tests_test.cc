/*
 * Checks the hypothesis tests and confidence half-widths on small samples, for reference values
 * and for which error wins when data or options are bad. Samples enter mostly as cell references,
 * built by col for one column and by RA for other shapes or mixed cells. Value rows run through
 * the expect helpers; call_named serves the checks that relate two results to each other. The
 * constant samples are read and never changed.
 */
#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_dist_tests_test {

using CE = CellError;

// Makes a one-column reference with one row per number.
Arg col(std::vector<double> xs) {
  // The size is saved first because the move on the next line may empty the vector before its size
  // could be read.
  const std::size_t n = xs.size();
  return ref(nums(n, 1, std::move(xs)));
}

// Nine values each, so the two samples can be paired for type 1.
const std::vector<double> kX{3, 4, 5, 8, 9, 1, 2, 4, 5};
const std::vector<double> kY{6, 19, 3, 2, 14, 4, 5, 17, 1};

// Reference values from 40-digit arithmetic on the same formulas.
TEST(StatDistTests, ValuesAgainstReference) {
  // Seven values against nine, which type 3 accepts and pairing would not. That row also passes
  // tails 1.9 and type 3.5, which are cut to 1 and 3.
  const std::vector<double> y7(kY.begin(), kY.begin() + 7);
  // The mean is 5.1, so with sigma 2 the test against 4 has z = 1.1 / (2 / sqrt(10)), about 1.74,
  // and an upper tail near 0.041. Without sigma the spread comes from the sample.
  const std::vector<double> z{3, 6, 7, 8, 6, 5, 4, 2, 1, 9};
  expect_approx({
      {"T.TEST", {col(kX), col(kY), N(2), N(1)}, 0.19601578492528211, 1e-12},
      {"T.TEST", {col(kX), col(kY), N(2), N(2)}, 0.19199588676039622, 1e-12},
      {"TTEST", {col(kX), col(y7), N(1.9), N(3.5)}, 0.138117758152325, 1e-12},
      {"Z.TEST", {col(z), N(4)}, 0.09057419685136376, 1e-12},
      {"ZTEST", {col(z), N(4), N(2)}, 0.040995160500191487, 1e-12},
      {"Z.TEST", {A(1, 1, {num(5)}), N(3), N(2)}, 0.15865525393145705, 1e-12},
      {"F.TEST", {col({6, 7, 9, 15, 21}), col({20, 28, 31, 38, 40})}, 0.6483178467861745, 1e-12},
      {"CHISQ.TEST",
       {RA(3, 2, {num(58), num(35), num(11), num(25), num(10), num(23)}),
        RA(3, 2, {num(45.35), num(47.65), num(17.56), num(18.44), num(16.09), num(16.91)})},
       0.00030819201700830947, 1e-12},
      {"CHITEST", {RA(1, 3, {num(10), num(20), num(30)}), RA(1, 3, {num(15), num(15), num(30)})},
       0.18887560283756184, 1e-12},
  });
  // Equal sizes and equal variances give 1.
  expect_approx({{"F.TEST", {col({1, 2, 3}), col({11, 12, 13})}, 1, 1e-15}});
}

// Errors follow their cause: unequal lengths or shapes give NA, a zero variance or too few values
// Div0, a bad option Num. CHISQ.TEST compares shapes, not cell counts, so 2 by 3 against 3 by 2
// fails. It then scans cell by cell: a zero expected value beats an error in a later cell, but an
// observed error in the same cell wins over the zero.
TEST(StatDistTests, PairingShapesAndErrors) {
  expect_exact({
      {"T.TEST", {col(kX), col(kY), N(3), N(1)}, err(CE::Num), "tails 3"},
      {"T.TEST", {col(kX), col(kY), N(2), N(4)}, err(CE::Num), "type 4"},
      {"T.TEST", {E(CE::Ref), col(kY), N(3), N(1)}, err(CE::Num), "tails and type are checked before the data"},
      {"T.TEST", {col({1, 2, 3, 4, 5}), col({1, 2, 3, 4, 5, 6}), N(2), N(1)}, err(CE::NA)},
      {"T.TEST", {col({1, 2, 3}), col({2, 3, 4}), N(2), N(1)}, err(CE::Div0), "identical differences"},
      {"T.TEST", {col({4, 4, 4}), col({4, 4, 4}), N(2), N(2)}, err(CE::Div0)},
      {"T.TEST", {col({4}), col({1, 2, 3}), N(2), N(3)}, err(CE::Div0)},
      {"T.TEST", {RA(3, 1, {num(1), err(CE::NA), num(3)}), col({1, 2, 3}), N(2), N(2)}, err(CE::NA)},
      {"Z.TEST", {RA(1, 2, {blank(), txt("a")}), N(3)}, err(CE::NA), "no numbers"},
      {"Z.TEST", {A(1, 1, {num(5)}), N(3)}, err(CE::Div0)},
      {"Z.TEST", {col({1, 2, 3}), N(2), N(0)}, err(CE::Num)},
      {"Z.TEST", {col({2, 2, 2}), N(2)}, err(CE::Div0)},
      {"Z.TEST", {col({1, 2, 3}), N(2), Omitted()}, num(0.5), "a blank sigma is omitted"},
      {"Z.TEST", {col({1, 2, 3}), N(2), RefEmpty()}, err(CE::Num), "a referenced empty sigma is 0"},
      {"F.TEST", {col({5}), col({1, 2, 3})}, err(CE::Div0)},
      {"F.TEST", {col({1, 2, 3}), col({7, 7})}, err(CE::Div0)},
      {"CHISQ.TEST", {RA(2, 3, {num(1), num(2), num(3), num(4), num(5), num(6)}),
                      RA(3, 2, {num(1), num(2), num(3), num(4), num(5), num(6)})},
       err(CE::NA)},
      {"CHISQ.TEST", {RA(1, 1, {num(1)}), RA(1, 1, {num(2)})}, err(CE::NA), "no degrees of freedom"},
      {"CHISQ.TEST", {RA(1, 3, {num(1), num(2), num(3)}), RA(1, 3, {num(0), num(2), num(3)})}, err(CE::Div0)},
      {"CHISQ.TEST", {RA(1, 3, {num(1), num(2), err(CE::Ref)}), RA(1, 3, {num(2), num(0), num(3)})},
       err(CE::Div0), "the zero expected cell comes first in row order"},
      {"CHISQ.TEST", {RA(1, 3, {err(CE::Ref), num(2), num(3)}), RA(1, 3, {num(0), num(2), num(3)})},
       err(CE::Ref)},
  });
  // Pairs with a text cell on either side are dropped.
  Value with_text = call_named("T.TEST", {RA(4, 1, {num(3), txt("x"), num(5), num(8)}),
                                          RA(4, 1, {num(6), num(1), num(3), num(2)}), N(2), N(1)});
  // Row 2 goes as a pair, so the 1 opposite the text leaves too. Skipping the text alone would
  // shift 5 and 8 against the wrong partners.
  Value without = call_named("T.TEST", {col({3, 5, 8}), col({6, 3, 2}), N(2), N(1)});
  EXPECT_TRUE(with_text == without) << show(with_text) << " " << show(without);
  // tails 1.9 is read as 1: half the two-tailed probability.
  Value one = call_named("T.TEST", {col(kX), col(kY), N(1.9), N(2)});
  Value two = call_named("T.TEST", {col(kX), col(kY), N(2), N(2)});
  // Both results must be numbers before as_number is called on them.
  ASSERT_TRUE(one.is_number() && two.is_number());
  EXPECT_DOUBLE_EQ(one.as_number() * 2, two.as_number());
}

// Size 1 leaves CONFIDENCE.T no degrees of freedom, hence Div0, whereas a size of 0.5 is cut to 0
// and gives Num. Alpha must lie strictly between 0 and 1, and the deviation must be positive.
TEST(StatDistTests, ConfidenceHalfWidths) {
  expect_exact({
      {"CONFIDENCE.T", {N(0.05), N(1), N(1)}, err(CE::Div0)},
      {"CONFIDENCE.NORM", {N(0.05), N(1), N(0.5)}, err(CE::Num)},
      {"CONFIDENCE.NORM", {N(1), N(1), N(10)}, err(CE::Num)},
      {"CONFIDENCE", {N(0.05), N(0), N(10)}, err(CE::Num)},
      {"CONFIDENCE.T", {N(0), N(1), N(10)}, err(CE::Num)},
  });
  // The half-width is quantile * deviation / sqrt(size): 1.95996 * 2.5 / sqrt(50) is about
  // 0.69295. Size 50.9 gives the same result because it is cut to 50.
  expect_approx({
      {"CONFIDENCE.NORM", {N(0.05), N(2.5), N(50)}, 0.69295191217483896, 1e-12},
      {"CONFIDENCE", {N(0.05), N(2.5), N(50.9)}, 0.69295191217483896, 1e-12},
      {"CONFIDENCE.T", {N(0.05), N(2.5), N(50)}, 0.71049213873932481, 1e-12},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
