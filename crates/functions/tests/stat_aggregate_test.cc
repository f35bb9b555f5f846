// The SUBTOTAL and AGGREGATE core on value lists.
#include "cellwright_functions/stat.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_aggregate_test {

using CE = CellError;

// An absent k runs the row through aggregate_values, a present one through aggregate_values_k.
// That is why function 14 appears both ways: without k it must give #VALUE!.
struct AggCase {
  std::uint32_t f;
  std::vector<Value> values;
  std::optional<Value> k;
  Value want;
};

TEST(StatAggregate, FunctionNumbersAndFailureOrder) {
  // An error among the values wins over a bad function number (20 with #REF! gives #REF!) and over
  // an error in k. Function 9 takes no k, so an error there is ignored. Numbers from 101 match
  // those from 1, as 109 and 9 do. The quartiles differ in position: 17 on {1, 2, 3, 4} gives 1 +
  // 3 * 0.25 = 1.75, while 19 on 1 to 8 uses position 9 * 0.25 = 2.25.
  const std::vector<AggCase> cases = {
      {9, {}, {}, num(0)},
      {6, {}, {}, num(0)},
      {6, {num(2), num(-0.5), num(3)}, {}, num(-3)},
      {4, {txt("a"), bl(true)}, {}, num(0)},
      {3, {txt("a"), bl(true)}, {}, num(2)},
      {3, {blank(), num(1)}, {}, num(1)},
      {109, {num(1), num(2)}, {}, num(3)},
      {9, {num(1), num(2)}, {}, num(3)},
      {112, {num(1)}, {}, err(CE::Value)},
      {20, {num(1)}, {}, err(CE::Value)},
      {0, {num(1)}, {}, err(CE::Value)},
      {20, {err(CE::Ref)}, {}, err(CE::Ref), },
      {2, {num(1), err(CE::NA)}, {}, err(CE::NA)},
      {2, {txt("5")}, {}, num(0)},
      {1, {nums(2, 2, {1, 2, 3, 4})}, {}, num(2.5)},
      {1, {txt("x")}, {}, err(CE::Div0)},
      {101, {num(1), num(4)}, {}, num(2.5)},
      {5, {num(3), nums(1, 2, {-1, 7})}, {}, num(-1)},
      {104, {num(3), nums(1, 2, {-1, 7})}, {}, num(7)},
      {7, {num(5)}, {}, err(CE::Div0)},
      {110, {num(1), num(2), num(3), num(4)}, {}, num(5.0 / 3)},
      {8, {num(2), num(4), num(4), num(4), num(5), num(5), num(7), num(9)}, {}, num(2)},
      {11, {}, {}, err(CE::Div0)},
      {12, {}, {}, err(CE::Num)},
      {12, {num(4), num(1), num(2)}, {}, num(2)},
      {13, {num(1), num(2)}, {}, err(CE::NA)},
      {13, {num(2), num(1), num(2)}, {}, num(2)},
      {14, {num(1), num(2)}, {}, err(CE::Value)},
      {14, {num(3), num(9), num(5)}, num(2), num(5)},
      {15, {num(3), num(9), num(5)}, nums(1, 2, {1, 9}), num(3), },
      {16, {num(1), num(2), num(3), num(4)}, txt("0.5"), num(2.5)},
      {17, {num(1), num(2), num(3), num(4)}, num(1), num(1.75)},
      {18, {num(1), num(2), num(3), num(4)}, num(0.5), num(2.5)},
      {19, {num(1), num(2), num(3)}, num(0), err(CE::Num)},
      {19, {num(1), num(2), num(3), num(4), num(5), num(6), num(7), num(8)}, num(1), num(2.25)},
      {14, {num(1)}, txt("x"), err(CE::Value)},
      {14, {num(1)}, err(CE::Div0), err(CE::Div0)},
      {14, {err(CE::Ref)}, err(CE::Div0), err(CE::Ref)},
      {9, {num(1)}, err(CE::Div0), num(1), },
      {9, {Value::number(-0.0)}, {}, num(0)},
      {9, {num(1e308), num(1e308)}, {}, err(CE::Num)},
  };
  for (const auto& c : cases) {
    Value got = c.k ? stat::aggregate_values_k(c.f, c.values, *c.k) : stat::aggregate_values(c.f, c.values);
    EXPECT_TRUE(got == c.want) << "function " << c.f << ": got " << show(got) << ", want " << show(c.want);
    // -0 and 0 compare equal as doubles, so the sign bit is checked separately: a sum of -0 must
    // come back as plain 0.
    if (got.is_number() && got.as_number() == 0) {
      EXPECT_FALSE(std::signbit(got.as_number()));
    }
  }
  // With k the percentile of {1, 2, 3, 4} at "0.3" interpolates to 1.9.
  Value p = stat::aggregate_values_k(16, std::vector<Value>{num(1), num(2), num(3), num(4)}, txt("0.3"));
  ASSERT_TRUE(p.is_number());
  // The position is 0.3 * (4 - 1) = 0.9 of the way from 1 to 2; the text k is coerced first.
  // Rounding in that product is why this case is not in the exact table.
  EXPECT_NEAR(p.as_number(), 1.9, 1e-15);
}

}  // namespace
}  // namespace cellwright_functions::testing
