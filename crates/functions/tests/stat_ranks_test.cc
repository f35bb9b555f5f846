// Ranks, percentiles, quartiles and percent ranks through the registry.
#include "cellwright_functions/stat.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_ranks_test {

using CE = CellError;

Arg Row(std::vector<double> xs) {
  const std::size_t n = xs.size();
  return typed(nums(1, n, std::move(xs)));
}

TEST(StatPercentile, InclusiveAndExclusiveInterpolation) {
  // The data is deliberately out of order: the expected results hold only if the function sorts it
  // first.
  const Arg d4 = Row({4, 1, 3, 2});
  // The inclusive form interpolates at k * (n - 1) counted from 0: 0.9 * 4 = 3.6 lies between 40
  // and 50 and gives 46. The exclusive form uses h = k * (n + 1) counted from 1 and needs 1 <= h
  // <= n. For four values, k = 0.5 gives h = 2.5 and the result 2.5, while k = 0.9 gives h = 4.5
  // and Num. An error inside the data is reported before a k that cannot be converted.
  expect_exact({
      {"PERCENTILE.INC", {Row({10, 20, 30, 40, 50}), N(0.9)}, num(46)},
      {"PERCENTILE.INC", {d4, N(0)}, num(1)},
      {"PERCENTILE.INC", {d4, N(1)}, num(4)},
      {"PERCENTILE", {d4, N(1.01)}, err(CE::Num)},
      {"PERCENTILE.INC", {d4, N(-0.01)}, err(CE::Num)},
      {"PERCENTILE.INC", {RA(1, 1, {txt("a")}), N(0.5)}, err(CE::Num), "no data"},
      {"PERCENTILE.INC", {Row({7}), N(0.3)}, num(7)},
      {"PERCENTILE.EXC", {d4, N(0.2)}, num(1), "h = 1 exactly"},
      {"PERCENTILE.EXC", {d4, N(0.1)}, err(CE::Num), "h = 0.5"},
      {"PERCENTILE.EXC", {d4, N(0.5)}, num(2.5)},
      {"PERCENTILE.EXC", {d4, N(0.8)}, num(4), "h = n exactly"},
      {"PERCENTILE.EXC", {d4, N(0.9)}, err(CE::Num), "h above n"},
      {"PERCENTILE.EXC", {d4, N(0)}, err(CE::Num)},
      {"PERCENTILE.INC", {d4, A(1, 2, {num(0), num(1)})}, nums(1, 2, {1, 4}), "k lifted"},
      {"PERCENTILE.INC", {A(1, 2, {num(1), err(CE::NA)}), T("x")}, err(CE::NA), "data first"},
      {"PERCENTILE.INC", {d4, T("x")}, err(CE::Value)},
      {"PERCENTILE.INC", {ref(txt("3")), N(0.5)}, num(3), "a single referenced text is coerced"},
  });
  // Position 0.3 * 3 = 0.9 gives 1 + 0.9 = 1.9, which is not exact in binary, so this row is
  // compared with a tolerance.
  expect_approx({{"PERCENTILE.INC", {d4, N(0.3)}, 1.9, 1e-15}});
}

TEST(StatQuartile, TruncatesTheQuartNumber) {
  const Arg d4 = Row({1, 2, 3, 4});
  // A quart q stands for k = q / 4, so q = 1 over four values sits at 0.25 * 3 = 0.75 and gives
  // 1.75. The sign must be tested before truncation, since -0.5 would otherwise become 0 and
  // return the minimum. The exclusive form uses 0.25 * 9 = 2.25 for eight values. For two values
  // 0.25 * 3 = 0.75 falls below 1 and is refused.
  expect_exact({
      {"QUARTILE.INC", {d4, N(1)}, num(1.75)},
      {"QUARTILE.INC", {d4, N(1.9)}, num(1.75)},
      {"QUARTILE", {d4, N(4)}, num(4)},
      {"QUARTILE.INC", {d4, N(5)}, err(CE::Num)},
      {"QUARTILE.INC", {d4, N(-0.5)}, err(CE::Num), "negative, refused before truncating"},
      {"QUARTILE", {d4, N(-0.1)}, err(CE::Num), "negative, refused before truncating"},
      {"QUARTILE.INC", {d4, N(0.9)}, num(1), "truncated to 0"},
      {"QUARTILE.EXC", {d4, N(0)}, err(CE::Num)},
      {"QUARTILE.EXC", {d4, N(4)}, err(CE::Num)},
      {"QUARTILE.EXC", {Row({1, 2, 3, 4, 5, 6, 7, 8}), N(1)}, num(2.25)},
      {"QUARTILE.EXC", {Row({1, 2}), N(1)}, err(CE::Num), "h = 0.75"},
  });
}

TEST(StatPercentRank, TruncatesToTheSignificance) {
  const Arg d4 = Row({1, 2, 3, 4});
  // The inclusive rank is the number of smaller values over n - 1, so 2 in 1..4 gives 1 / 3. The
  // exclusive rank is (smaller + 1) / (n + 1), giving 2 / 5. An x between two values is
  // interpolated between their ranks: 1.5 lies halfway from 0.2 to 0.4. The result is then cut to
  // the given number of digits, 3 by default, so 2 / 3 becomes 0.666, or 0.66 with two digits. A
  // single value equal to x gives 1, where the inclusive formula would be 0 / 0.
  expect_exact({
      {"PERCENTRANK.INC", {d4, N(2)}, num(0.333)},
      {"PERCENTRANK.INC", {d4, N(3), N(2)}, num(0.66), "truncated, not rounded"},
      {"PERCENTRANK.INC", {d4, N(2.5)}, num(0.5), "interpolated"},
      {"PERCENTRANK", {d4, N(1)}, num(0)},
      {"PERCENTRANK", {d4, N(4)}, num(1)},
      {"PERCENTRANK.EXC", {d4, N(2)}, num(0.4)},
      {"PERCENTRANK.EXC", {d4, N(1)}, num(0.2)},
      {"PERCENTRANK.EXC", {d4, N(1.5)}, num(0.3)},
      {"PERCENTRANK.INC", {Row({5}), N(5)}, num(1)},
      {"PERCENTRANK.INC", {d4, N(5)}, err(CE::NA)},
      {"PERCENTRANK.INC", {d4, N(0.5)}, err(CE::NA)},
      {"PERCENTRANK.INC", {d4, N(2), N(0)}, err(CE::Num)},
      {"PERCENTRANK.INC", {d4, N(2), Omitted()}, err(CE::Num), "a written-but-empty significance is 0"},
      {"PERCENTRANK.INC", {d4, N(2), N(1.9)}, num(0.3)},
      {"PERCENTRANK.INC", {RA(1, 1, {txt("a")}), N(2)}, err(CE::Num), "no data"},
      {"PERCENTRANK.INC", {RA(1, 1, {txt("a")}), N(2), N(0)}, err(CE::Num)},
      {"PERCENTRANK.INC", {d4, T("x"), E(CE::NA)}, err(CE::Value), "x before significance"},
      {"PERCENTRANK.INC", {Row({1, 1, 2, 3}), N(1)}, num(0), "ties rank by the values below"},
      {"PERCENTRANK.INC", {Row({1, 1, 2, 3}), N(2)}, num(0.666)},
      {"PERCENTRANK.INC", {d4, A(1, 2, {num(2), num(3)})}, nums(1, 2, {0.333, 0.666}), "x lifted"},
      {"PERCENTRANK.INC", {d4, N(2), N(400)}, err(CE::Num), "the power overflows"},
  });
}

TEST(StatRank, TiesShareOrAverage) {
  const Arg data = Row({1, 3, 3, 5});
  // In descending order one value is above 3, so the two 3s fill places 2 and 3: RANK.EQ reports 2
  // and RANK.AVG reports 2.5. The data is symmetric, so ascending order gives the same pair. In
  // the range holding the text "9", counting that text as a number would push 2 down to rank 2.
  // Errors surface in argument order: number, then data, then order.
  expect_exact({
      {"RANK.EQ", {N(3), data}, num(2)},
      {"RANK.AVG", {N(3), data}, num(2.5)},
      {"RANK.EQ", {N(3), data, N(1)}, num(2)},
      {"RANK.AVG", {N(3), data, N(1)}, num(2.5)},
      {"RANK", {N(5), data}, num(1)},
      {"RANK", {N(1), data}, num(4)},
      {"RANK.EQ", {N(4), Row({1, 3, 5})}, err(CE::NA)},
      {"RANK.EQ", {N(5), Row({1, 3, 5}), N(-1)}, num(3), "any non-zero order is ascending"},
      {"RANK.EQ", {N(5), Row({1, 3, 5}), Omitted()}, num(1), "an empty order is 0"},
      {"RANK.EQ", {N(2), T("2")}, num(1), "a typed text ref is coerced"},
      {"RANK.EQ", {N(2), RA(3, 1, {txt("9"), num(2), num(1)})}, num(1), "text in the range is skipped"},
      {"RANK.EQ", {N(2), RA(1, 1, {txt("a")})}, err(CE::NA), "no numbers"},
      {"RANK.EQ", {T("x"), E(CE::Ref)}, err(CE::Value), "number first"},
      {"RANK.EQ", {N(1), A(1, 2, {num(1), err(CE::Div0)}), T("x")}, err(CE::Div0)},
      {"RANK.EQ", {N(1), data, T("x")}, err(CE::Value)},
      {"RANK.AVG", {A(1, 2, {num(3), num(5)}), data}, nums(1, 2, {2.5, 1}), "number lifted"},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
