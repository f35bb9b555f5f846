/*
 * Checks sums, products and matrix functions, chiefly for which elements count, which are skipped
 * and which error is reported. Most rows need an exact match. MINVERSE is the exception, checked
 * once within a tolerance and once against the exact double its elimination leaves. Arrays are
 * given row by row, and the wanted arrays are compared in the same order.
 */
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace math_sums_test {

using CE = CellError;

// A typed "3" counts, but the same text in a cell or array is skipped, so SUMSQ of 3 and {4,"9"}
// is 9 + 16 = 25. Errors are reported in reading order, across arguments and inside a range.
// PRODUCT with no numbers is 0, not the empty product 1.
TEST(MathSums, CollectedNumbersFollowTypedAndReferencedRules) {
  expect_exact({
      {"SUM", {T("3"), B(true)}, num(4), "typed text and booleans count"},
      {"SUM", {ref(txt("3"))}, num(0), "referenced text skipped"},
      {"SUM", {ref(Value::boolean(true))}, num(0)},
      {"SUM", {T("x")}, err(CE::Value)},
      {"SUM", {A(1, 2, {num(1), num(2)})}, num(3)},
      {"SUM", {RA(3, 1, {blank(), blank(), blank()})}, num(0)},
      {"SUM", {N(1e308), N(1e308)}, err(CE::Num)},
      {"SUM", {RA(1, 3, {num(1), err(CE::NA), err(CE::Div0)}), E(CE::Ref)}, err(CE::NA)},
      {"SUM", {N(-0.0)}, num(0)},
      {"SUMSQ", {N(3), A(1, 2, {num(4), txt("9")})}, num(25)},
      {"PRODUCT", {RA(2, 1, {txt("a"), blank()})}, num(0), "no number at all"},
      {"PRODUCT", {N(2), T("3")}, num(6)},
      {"PRODUCT", {N(2), N(-0.5), N(4)}, num(-4)},
      {"PERCENTOF", {RA(2, 1, {num(1), num(2)}), RA(4, 1, {num(1), num(2), num(3), num(4)})}, num(0.3)},
      {"PERCENTOF", {N(1), N(0)}, err(CE::Div0)},
      {"PERCENTOF", {E(CE::NA), E(CE::Ref)}, err(CE::NA)},
  });
}

// Shapes must match exactly, so 1x2 against 2x1 is refused. Text inside an array counts as 0,
// giving 1*4 + 0*5 + 3*6 = 22, but that 0 does not hide an error in the element it is paired with.
TEST(MathSums, SumProduct) {
  expect_exact({
      {"SUMPRODUCT", {A(1, 2, {num(1), num(2)}), A(1, 2, {num(3), num(4)})}, num(11)},
      {"SUMPRODUCT", {RA(3, 1, {num(1), txt("t"), num(3)}), RA(3, 1, {num(4), num(5), num(6)})}, num(22)},
      {"SUMPRODUCT", {A(1, 2, {num(1), num(2)}), A(2, 1, {num(3), num(4)})}, err(CE::Value)},
      {"SUMPRODUCT", {N(3), N(4)}, num(12)},
      {"SUMPRODUCT", {T("3")}, err(CE::Value)},
      {"SUMPRODUCT", {A(1, 2, {txt("a"), num(1)}), A(1, 2, {err(CE::NA), num(2)})}, err(CE::NA)},
      {"SUMPRODUCT", {A(1, 3, {bl(true), blank(), num(2)})}, num(2), "booleans and blanks count 0"},
      {"SUMPRODUCT", {A(2, 2, {num(1), num(2)})}, num(3), "absent elements are blanks"},
  });
}

// Elements pair by position, so 1x3 against 3x1 works and only the counts must agree. A pair with
// text on either side is dropped whole: (1-2)^2 + (5-1)^2 = 17. With no pair left the result is
// #DIV/0!.
TEST(MathSums, PairwiseSums) {
  expect_exact({
      {"SUMX2MY2", {A(1, 3, {num(1), num(2), num(3)}), A(3, 1, {num(1), num(1), num(1)})}, num(11)},
      {"SUMXMY2", {A(1, 2, {num(1), num(2)}), A(1, 3, {num(1), num(2), num(3)})}, err(CE::NA)},
      {"SUMX2PY2", {A(1, 1, {txt("a")}), A(1, 1, {num(1)})}, err(CE::Div0)},
      {"SUMX2PY2", {A(1, 2, {num(1), num(2)}), A(1, 2, {num(3), num(4)})}, num(30)},
      {"SUMXMY2", {A(1, 3, {num(1), txt("x"), num(5)}), A(1, 3, {num(2), num(9), num(1)})}, num(17)},
      {"SUMXMY2", {A(1, 2, {num(1), num(2)}), A(1, 2, {err(CE::Ref), err(CE::NA)})}, err(CE::Ref)},
      {"SUMXMY2", {A(1, 2, {err(CE::Num), num(2)}), A(1, 2, {err(CE::Ref), num(1)})}, err(CE::Num),
       "first array's error first"},
  });
}

// Matrix functions refuse blanks and text that the sums above tolerate. The 3x3 determinant
// expands to 1*(-7) - 3*(-7) + 5*(-2) = 4 and must come out exact.
TEST(MathSums, MatrixProductAndDeterminant) {
  expect_exact({
      {"MMULT", {A(1, 2, {num(1), num(2)}), A(2, 1, {num(3), num(4)})}, nums(1, 1, {11})},
      {"MMULT", {A(2, 2, {num(1), num(2), num(3), num(4)}), A(2, 2, {num(5), num(6), num(7), num(8)})},
       nums(2, 2, {19, 22, 43, 50})},
      {"MMULT", {A(1, 2, {num(1), num(2)}), A(1, 2, {num(3), num(4)})}, err(CE::Value)},
      {"MMULT", {A(1, 2, {num(1), blank()}), A(2, 1, {num(3), num(4)})}, err(CE::Value)},
      {"MMULT", {A(1, 2, {num(1), num(2)}), A(2, 1, {err(CE::NA), num(4)})}, err(CE::NA)},
      {"MMULT", {N(1e200), N(1e200)}, arr(1, 1, {err(CE::Num)}), "overflow is an element error"},
      {"MDETERM", {A(2, 2, {num(1), num(2), num(3), num(4)})}, num(-2)},
      {"MDETERM", {A(2, 2, {num(1), num(2), num(2), num(4)})}, num(0)},
      {"MDETERM", {A(3, 3, {num(1), num(3), num(5), num(2), num(4), num(7), num(1), num(1), num(0)})}, num(4)},
      {"MDETERM", {A(1, 3, {num(1), num(2), num(3)})}, err(CE::Value)},
      {"MDETERM", {A(1, 1, {txt("1")})}, err(CE::Value)},
  });
}

// In the singular case the second row is twice the first. 1e-20 must still invert, so a small
// pivot cannot be treated as zero. MUNIT(3163) would hold 10,004,569 elements and is refused.
TEST(MathSums, MatrixInverseAndUnit) {
  expect_exact({
      {"MINVERSE", {A(2, 2, {num(1), num(2), num(2), num(4)})}, err(CE::Num)},
      {"MINVERSE", {A(1, 1, {num(0)})}, err(CE::Num)},
      {"MINVERSE", {A(1, 1, {num(1e-20)})}, nums(1, 1, {1e20})},
      {"MINVERSE", {A(2, 3, {num(1), num(2), num(3), num(4), num(5), num(6)})}, err(CE::Value)},
      {"MUNIT", {N(3)}, nums(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
      {"MUNIT", {N(2.9)}, nums(2, 2, {1, 0, 0, 1})},
      {"MUNIT", {N(0)}, err(CE::Value)},
      {"MUNIT", {N(3163)}, err(CE::Num)},
  });
  // Both vectors hold a 2x2 matrix row by row. For {4, 7, 2, 6} the determinant is 24 - 14 = 10,
  // which gives {6, -7, -2, 4}/10.
  struct Approx {
    std::vector<double> in, want;
  };
  for (const auto& c : {Approx{{4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}}, Approx{{1, 2, 3, 4}, {-2, 1, 1.5, -0.5}}}) {
    RandCtx ctx;
    Value inv = call_ctx(ctx, "MINVERSE", {typed(nums(2, 2, c.in))});
    ASSERT_TRUE(inv.is_array()) << show(inv);
    // Must stop the test on a wrong size, because the loop below indexes four elements.
    ASSERT_EQ(inv.as_array().data.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(inv.as_array().data[i].as_number(), c.want[i], 1e-15);
  }
  // The elimination's own rounding shows: the result is not cleaned.
  RandCtx ctx;
  Value inv = call_ctx(ctx, "MINVERSE", {typed(nums(2, 2, {1, 2, 3, 4}))});
  ASSERT_TRUE(inv.is_array());
  // This has to be an exact comparison: -2 would also pass the 1e-15 tolerance used above, and
  // then a cleaning step added to MINVERSE would go unnoticed.
  EXPECT_EQ(inv.as_array().data[0].as_number(), -1.9999999999999996);
}

TEST(MathSums, OversizedMatricesAreRefused) {
  // 2001 * 2001 is 4,004,001 elements of 1. The limit has to answer #NUM! before the elimination
  // would find the matrix singular and return 0.
  std::vector<Value> big(2001 * 2001, num(1));
  expect_exact({{"MDETERM", {A(2001, 2001, big)}, err(CE::Num)}});
  // A 1 x 1 result over a shared dimension of 2001 is well inside the limits.
  std::vector<Value> row(2001, num(1));
  // The one element is 2001 products of 1*1 added up. A takes its vector by value, so row can be
  // passed twice.
  expect_exact({{"MMULT", {A(1, 2001, row), A(2001, 1, row)}, nums(1, 1, {2001})}});
}

}  // namespace
}  // namespace cellwright_functions::testing
