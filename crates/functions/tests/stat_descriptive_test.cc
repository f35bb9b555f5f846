// Descriptive statistics, counts, FREQUENCY and PROB through the registry,
// and the collectors they share.
#include <limits>

#include "cellwright_functions/stat.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_descriptive_test {

using CE = CellError;

Arg Row(std::vector<double> xs) {
  // The count is taken before the move: arguments are evaluated in no fixed order, so calling
  // xs.size() inside the call could see an emptied vector.
  const std::size_t n = xs.size();
  return typed(nums(1, n, std::move(xs)));
}

TEST(StatCollectors, SortedUsesTotalOrder) {
  // A plain < treats -0 and 0 as equal and could leave them in any order. Both negative zeros must
  // come before the positive one, which the sign bits below confirm.
  auto s = stat::sorted({3, -0.0, 0.0, -0.0, -2, 1e308});
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], -2);
  EXPECT_TRUE(std::signbit(s[1]) && s[1] == 0);
  EXPECT_TRUE(std::signbit(s[2]) && s[2] == 0);
  EXPECT_FALSE(std::signbit(s[3]));
  EXPECT_EQ(s[4], 3);
  EXPECT_EQ(s[5], 1e308);
  EXPECT_TRUE(stat::sorted({}).empty());
}

TEST(StatCollectors, ArgPairsSkipsNonNumbersAndReportsErrorsAndCounts) {
  // Elements pair by position, so a row can pair with a column. The text at position 2 and the
  // blank at position 3 each drop the whole pair, leaving 1 with 5 and 4 with 8.
  std::vector<Arg> args{RA(1, 4, {num(1), txt("a"), num(3), num(4)}), RA(4, 1, {num(5), num(6), blank(), num(8)})};
  auto r = stat::arg_pairs(args, 0, 1);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(std::get<0>(r).first, (std::vector<double>{1, 4}));
  EXPECT_EQ(std::get<0>(r).second, (std::vector<double>{5, 8}));

  std::vector<Arg> uneven{Row({1, 2, 3}), Row({1, 2})};
  EXPECT_EQ(std::get<1>(stat::arg_pairs(uneven, 0, 1)), CE::NA);
  // At one position the first argument's error wins; earlier positions first.
  std::vector<Arg> both{A(1, 2, {num(1), err(CE::Ref)}), A(1, 2, {err(CE::Div0), err(CE::NA)})};
  // #DIV/0! stands at position 1 of the second argument and #REF! at position 2 of the first, so
  // position decides before argument order does.
  EXPECT_EQ(std::get<1>(stat::arg_pairs(both, 0, 1)), CE::Div0);
  std::vector<Arg> same{A(1, 1, {err(CE::Ref)}), A(1, 1, {err(CE::NA)})};
  EXPECT_EQ(std::get<1>(stat::arg_pairs(same, 0, 1)), CE::Ref);
  // Index 2 is past the two arguments given, which is reported as #VALUE! rather than read.
  EXPECT_EQ(std::get<1>(stat::arg_pairs(same, 0, 2)), CE::Value);
  // A 2 x 3 block pairs with a 3 x 2 block, in row-major order.
  std::vector<Arg> blocks{typed(nums(2, 3, {1, 2, 3, 4, 5, 6})), typed(nums(3, 2, {6, 5, 4, 3, 2, 1}))};
  EXPECT_EQ(std::get<0>(stat::arg_pairs(blocks, 0, 1)).second, (std::vector<double>{6, 5, 4, 3, 2, 1}));
}

TEST(StatCollectors, ModeNumbersSkipsTypedTextAndRefusesEmpty) {
  // Typed "2" and TRUE are skipped, not coerced, although VAR below coerces typed text. An empty
  // cell, by contrast, is refused with #VALUE!.
  std::vector<Arg> args{N(1), T("2"), B(true), A(1, 3, {num(4), txt("x"), bl(true)})};
  EXPECT_EQ(std::get<0>(stat::mode_numbers(args)), (std::vector<double>{1, 4}));
  std::vector<Arg> empty_cell{N(1), RefEmpty()};
  EXPECT_EQ(std::get<1>(stat::mode_numbers(empty_cell)), CE::Value);
  // The array's #NUM! comes before the #N/A of the later argument, so the first error in argument
  // order is returned.
  std::vector<Arg> bad{A(1, 2, {num(1), err(CE::Num)}), E(CE::NA)};
  EXPECT_EQ(std::get<1>(stat::mode_numbers(bad)), CE::Num);
}

// How a value arrives decides how it counts. Typed text "3" with 5 gives a variance of 2; the same
// text in a cell is skipped by VAR, leaving one value and #DIV/0!, and counts as 0 in VARA, where
// {0, 5} gives 12.5.
TEST(StatDescriptive, MeansVariancesAndDeviations) {
  // The eight-value row has mean 5 and squared deviations adding up to 32, so the sample variance
  // is 32/7, the population variance 4 and its root 2. With no numbers left, AVERAGE gives #DIV/0!
  // but DEVSQ and AVEDEV give #NUM!.
  expect_exact({
      {"AVERAGE", {N(1), N(2), N(4)}, num(7.0 / 3)},
      {"AVERAGE", {RA(2, 1, {txt("a"), blank()})}, err(CE::Div0)},
      {"AVERAGEA", {RA(3, 1, {num(2), bl(true), txt("x")})}, num(1)},
      {"AVERAGEA", {ref(txt("x")), N(3)}, num(1.5), "referenced text counts 0"},
      {"VAR.S", {N(5)}, err(CE::Div0)},
      {"STDEV.S", {N(5)}, err(CE::Div0)},
      {"VAR.P", {N(5)}, num(0)},
      {"VAR.P", {}, err(CE::Value), "the registry refuses no arguments"},
      {"VAR", {T("3"), N(5)}, num(2), "typed text is coerced"},
      {"VAR", {ref(txt("3")), N(5)}, err(CE::Div0), "referenced text is skipped"},
      {"VARA", {ref(txt("3")), N(5)}, num(12.5), "referenced text counts 0"},
      {"VAR.S", {A(1, 2, {num(1), err(CE::NA)})}, err(CE::NA)},
      {"VAR.S", {Row({2, 4, 4, 4, 5, 5, 7, 9})}, num(32.0 / 7)},
      {"VARP", {Row({2, 4, 4, 4, 5, 5, 7, 9})}, num(4)},
      {"STDEVP", {Row({2, 4, 4, 4, 5, 5, 7, 9})}, num(2)},
      {"STDEV.P", {}, err(CE::Value)},
      {"STDEVA", {B(true), N(3)}, num(std::sqrt(2.0))},
      {"STDEVPA", {RA(2, 1, {bl(false), num(2)})}, num(1)},
      {"VARPA", {RA(1, 1, {txt("t")})}, num(0)},
      {"DEVSQ", {ref(txt("x"))}, err(CE::Num)},
      {"DEVSQ", {N(1), N(2), N(3), N(4)}, num(5)},
      {"AVEDEV", {N(1), N(2), N(3), N(6)}, num(1.5)},
      {"AVEDEV", {RefEmpty()}, err(CE::Num)},
  });
}

// SKEW.P on {1, 2, 3, 10} by hand: the cubed deviations add up to 180, so the result is 45 /
// 12.5^1.5 = 1.018. SKEW uses the sample variance 50/3 and the factor 4 / (3 * 2), which gives
// 1.764.
TEST(StatDescriptive, MeansOfPositiveNumbersAndHigherMoments) {
  // GEOMEAN and HARMEAN refuse zero or negative numbers with #NUM!. SKEW needs three values and
  // KURT four, and both need some spread, since they divide by a power of the deviation.
  expect_exact({
      {"GEOMEAN", {N(2), N(8)}, num(4)},
      {"GEOMEAN", {N(2), N(0)}, err(CE::Num)},
      {"GEOMEAN", {RA(1, 1, {txt("a")})}, err(CE::Num)},
      {"HARMEAN", {N(1), N(2), N(4)}, num(1.7142857142857142)},
      {"HARMEAN", {N(1), N(-2)}, err(CE::Num)},
      {"SKEW", {N(1), N(2), N(3)}, num(0)},
      {"SKEW", {N(2), N(2), N(2)}, err(CE::Div0)},
      {"SKEW", {N(1), N(2)}, err(CE::Div0)},
      {"SKEW.P", {N(5)}, err(CE::Div0), "no spread"},
      {"SKEW.P", {N(1), N(2), N(3)}, num(0)},
      {"KURT", {N(1), N(2), N(3)}, err(CE::Div0)},
      {"KURT", {N(7), N(7), N(7), N(7)}, err(CE::Div0)},
  });
  // For {1, 2, 3, 10}: deviations -3, -2, -1, 6, SS = 50; KURT is
  // 20/6 * 1394 / (50/3)^2 - 13.5 = 3.228 by hand.
  expect_approx({
      {"SKEW", {Row({1, 2, 3, 10})}, 1.7636326148038877, 1e-13},
      {"SKEW.P", {Row({1, 2, 3, 10})}, 1.0182337649086284, 1e-13},
      {"KURT", {Row({1, 2, 3, 10})}, 3.228, 1e-13},
      {"SKEW", {Row({3, 4, 5, 2, 3, 4, 5, 6, 4, 7})}, 0.3595430714067974, 1e-13},
      {"KURT", {Row({3, 4, 5, 2, 3, 4, 5, 6, 4, 7})}, -0.15179963720841627, 1e-12},
  });
}

TEST(StatDescriptive, MinMaxMedianAndMode) {
  // Adding two of the largest doubles overflows to infinity, so the median of an even count cannot
  // be formed as the plain sum divided by 2.
  const double big = std::numeric_limits<double>::max();
  // MIN accepts an empty argument list and gives 0, while MAX refuses it. In {3, 1, 1, 3, 2} both
  // 3 and 1 occur twice: MODE returns the one that appears first, and MODE.MULT returns both in
  // order of appearance, as a column.
  expect_exact({
      {"MIN", {}, num(0)},
      {"MAX", {}, err(CE::Value), "MAX needs an argument"},
      {"MIN", {T("x")}, err(CE::Value)},
      {"MIN", {RA(2, 1, {txt("x"), blank()})}, num(0)},
      {"MINA", {ref(bl(true))}, num(1)},
      {"MIN", {ref(bl(true))}, num(0)},
      {"MAX", {N(-3), A(1, 2, {num(-1), num(-7)})}, num(-1)},
      {"MAXA", {RA(2, 1, {num(-2), txt("a")})}, num(0)},
      {"MEDIAN", {N(1), N(2), N(3), N(4)}, num(2.5)},
      {"MEDIAN", {N(3), N(1), N(2)}, num(2)},
      {"MEDIAN", {N(big), N(big)}, num(big), "no overflow"},
      {"MEDIAN", {N(-big), N(-big)}, num(-big)},
      {"MEDIAN", {RA(3, 1, {num(2), bl(true), txt("x")})}, num(2)},
      {"MEDIAN", {A(1, 2, {num(1), num(2)})}, num(1.5)},
      {"MEDIAN", {RefEmpty()}, err(CE::Num)},
      {"MODE", {N(3), N(1), N(1), N(3), N(2)}, num(3), "first of the tied values"},
      {"MODE.SNGL", {N(1), N(2), N(3)}, err(CE::NA)},
      {"MODE", {N(1), N(1), T("x")}, num(1)},
      {"MODE", {N(1), N(1), Omitted()}, err(CE::Value)},
      {"MODE", {N(-0.0), N(0), N(5)}, num(0), "-0 and 0 are one value"},
      {"MODE.MULT", {N(3), N(1), N(1), N(3), N(2)}, nums(2, 1, {3, 1})},
      {"MODE.MULT", {Row({4, 5, 4})}, nums(1, 1, {4}), "one mode: still an array"},
      {"MODE.MULT", {N(1), N(2)}, err(CE::NA)},
  });
}

TEST(StatDescriptive, KthTrimmedMeanAndStandardize) {
  // Deliberately out of order: LARGE and SMALL must rank the values as 1, 4, 9 rather than index
  // them as given.
  const Arg data = A(1, 3, {num(4), num(9), num(1)});
  // A fractional k is rounded up, so LARGE with 1.2 takes the second largest, 4. TRIMMEAN drops an
  // even number of values: 0.4 of 5 is 2, one from each end, leaving {2, 3, 4} with mean 3; 0.99
  // of 4 is 3.96, cut down to 2, leaving {3, 5} with mean 4. STANDARDIZE reports the first failing
  // argument before it looks at the zero deviation.
  expect_exact({
      {"LARGE", {data, N(1)}, num(9)},
      {"LARGE", {data, N(0.1)}, num(9), "k rounded up"},
      {"LARGE", {data, N(1.2)}, num(4)},
      {"SMALL", {data, N(0.5)}, num(1)},
      {"LARGE", {data, N(4)}, err(CE::Num)},
      {"SMALL", {data, N(0)}, err(CE::Num)},
      {"LARGE", {data, A(1, 2, {num(1), num(2)})}, nums(1, 2, {9, 4}), "k lifted"},
      {"LARGE", {ref(txt("7")), N(1)}, num(7), "a single data argument is coerced"},
      {"LARGE", {A(1, 2, {txt("7"), num(3)}), N(1)}, num(3), "text in an array is skipped"},
      {"LARGE", {A(1, 2, {num(1), err(CE::Div0)}), T("x")}, err(CE::Div0), "data failure first"},
      {"SMALL", {data, T("x")}, err(CE::Value)},
      {"TRIMMEAN", {Row({1, 2, 3, 4, 100}), N(0.4)}, num(3)},
      {"TRIMMEAN", {Row({1, 2, 3, 4, 100}), N(0)}, num(22)},
      {"TRIMMEAN", {Row({1, 2, 3, 4, 100}), N(1)}, err(CE::Num)},
      {"TRIMMEAN", {Row({1, 2, 3, 4, 100}), N(-0.1)}, err(CE::Num)},
      {"TRIMMEAN", {RA(1, 1, {txt("a")}), N(0.2)}, err(CE::Num)},
      {"TRIMMEAN", {Row({5, 1, 9, 3}), N(0.99)}, num(4), "one value trimmed from each end"},
      {"STANDARDIZE", {N(7), N(5), N(2)}, num(1)},
      {"STANDARDIZE", {N(7), N(5), N(0)}, err(CE::Num)},
      {"STANDARDIZE", {T("a"), E(CE::NA), N(0)}, err(CE::Value), "arguments in order"},
      {"STANDARDIZE", {A(1, 2, {num(1), num(2)}), N(0), N(1)}, nums(1, 2, {1, 2}), "lifted"},
  });
}

TEST(StatCounts, CountCountaAndCountblank) {
  // COUNT takes typed numbers, numeric text and booleans, but from references only real numbers,
  // and it passes over errors instead of returning them. COUNTA counts errors and empty text but
  // not blank cells. COUNTBLANK counts blank cells and empty text alike, so a cell holding "" is
  // counted by both.
  expect_exact({
      {"COUNT", {N(1), T("2"), T("x"), B(true), E(CE::NA)}, num(3)},
      {"COUNT", {ref(txt("2")), ref(bl(true)), RefEmpty(), Omitted()}, num(0)},
      {"COUNT", {RA(2, 2, {num(1), txt("2"), bl(true), err(CE::Ref)})}, num(1)},
      {"COUNTA", {N(1), Omitted(), T("x")}, num(3), "the omitted argument counts"},
      {"COUNTA", {RefEmpty()}, num(0)},
      {"COUNTA", {E(CE::NA), ref(txt(""))}, num(2)},
      {"COUNTA", {RA(2, 2, {num(1), txt(""), blank(), err(CE::Ref)})}, num(3)},
      {"COUNTBLANK", {RA(4, 1, {num(1), blank(), txt(""), txt("a")})}, num(2)},
      {"COUNTBLANK", {RA(3, 1, {num(1)})}, num(2), "positions the elements do not cover are empty"},
      {"COUNTBLANK", {RefEmpty()}, num(1)},
      {"COUNTBLANK", {T("")}, num(1)},
      {"COUNTBLANK", {E(CE::NA)}, num(0)},
      {"COUNTBLANK", {N(0)}, num(0)},
  });
}

TEST(StatFrequency, CountsPerBinInBinOrder) {
  // The result has one more entry than there are bins, the last for values above them all. A value
  // belongs to the smallest bin not below it, yet counts are listed in the order the bins were
  // given: for bins {4, 2}, the first entry counts 3 and 4, the second 1 and 2, the last 5. An
  // error in the data wins over one in the bins.
  expect_exact({
      {"FREQUENCY", {Row({1, 2, 3, 4, 5}), Row({4, 2})}, nums(3, 1, {2, 2, 1})},
      {"FREQUENCY", {Row({1, 2}), RefEmpty()}, nums(1, 1, {2}), "no bins: one count of all values"},
      {"FREQUENCY", {Row({1, 2, 2, 3}), Row({2, 2})}, nums(3, 1, {3, 0, 1}), "equal bins: the first takes the value"},
      {"FREQUENCY", {Row({-1, 0, 7}), Row({0})}, nums(2, 1, {2, 1})},
      {"FREQUENCY", {RA(3, 1, {num(1), txt("a"), num(9)}), Row({5})}, nums(2, 1, {1, 1})},
      {"FREQUENCY", {A(1, 2, {num(1), err(CE::NA)}), E(CE::Div0)}, err(CE::NA)},
      {"FREQUENCY", {Row({1}), A(1, 2, {num(1), err(CE::Ref)})}, err(CE::Ref)},
  });
}

TEST(StatProb, SumsTheProbabilitiesBetweenTheLimits) {
  const Arg xs = Row({1, 2, 3});
  // The probabilities must be positive and add up to 1, so that the limits alone decide the
  // results below.
  const Arg ps = Row({0.2, 0.3, 0.5});
  // Both limits are inclusive: from 2 to 3 gives 0.3 + 0.5 = 0.8. Omitting the upper limit asks
  // for one value, but an empty cell there means 0, which matches no x. A sum of 1.00000001 still
  // passes. Unequal counts give #N/A although {0.5, 0.5} adds up to 1, and a failing limit is
  // reported ahead of the invalid probability 1.5.
  expect_exact({
      {"PROB", {xs, ps, N(2)}, num(0.3)},
      {"PROB", {xs, ps, N(2), N(3)}, num(0.8)},
      {"PROB", {xs, ps, N(3), N(1)}, num(0), "limits are not swapped"},
      {"PROB", {xs, ps, N(2), Omitted()}, num(0.3), "an omitted upper limit is the lower one"},
      {"PROB", {xs, ps, N(0), RefEmpty()}, num(0), "an empty cell is an upper limit of 0"},
      {"PROB", {Row({1, 2}), Row({0, 1}), N(1)}, err(CE::Num), "zero probability"},
      {"PROB", {Row({1, 2}), Row({0.5, 0.4}), N(1)}, err(CE::Num), "sum 0.9"},
      {"PROB", {Row({1, 2}), Row({0.5, 0.50000001}), N(1)}, num(0.5), "sum within 1e-7 of 1"},
      {"PROB", {RA(1, 1, {txt("a")}), RA(1, 1, {num(1)}), N(1)}, err(CE::Num), "no pairs"},
      {"PROB", {xs, Row({0.5, 0.5}), N(1)}, err(CE::NA)},
      {"PROB", {xs, ps, T("a"), E(CE::Ref)}, err(CE::Value)},
      {"PROB", {xs, Row({0.2, 0.3, 1.5}), E(CE::Ref)}, err(CE::Ref), "limits are read before the domain check"},
      {"PROB", {xs, ps, A(1, 2, {num(1), num(3)})}, nums(1, 2, {0.2, 0.5}), "the limits are lifted"},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
