/*
 * Pins the distribution functions at the edges of their domains, where the result must be an exact
 * value or one particular error. A row gives a function name, its arguments and the expected
 * outcome; expect_exact takes rows without a tolerance, expect_approx takes rows with one, and
 * call_named runs a single function when two results are compared. Where several arguments are bad
 * at once, the rows also fix which error wins, so the order of reading and checking is part of the
 * contract. The tests share no state.
 */
#include <cmath>
#include <vector>

#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_dist_edges_test {

using CE = CellError;

// Quantiles at probability 0 and 1 would be infinite, so the inverses answer Num there, as they do
// for a standard deviation that is not positive. FISHER fails at 1 and -1 because 0.5 * ln((1 + x)
// / (1 - x)) diverges at both.
TEST(StatDistEdges, NormalFamily) {
  // The centre must come out without rounding error: LOGNORMDIST(1, 0, 1) has ln 1 = 0, hence z =
  // 0 and exactly 0.5, and 0.3989422804014327 is the density 1 / sqrt(2 * pi).
  expect_exact({
      {"NORM.DIST", {N(1), N(0), N(0), B(true)}, err(CE::Num), "zero standard deviation"},
      {"NORM.S.DIST", {N(0), B(false)}, num(0.3989422804014327)},
      {"NORMSDIST", {N(0)}, num(0.5)},
      {"NORM.INV", {N(0), N(0), N(1)}, err(CE::Num)},
      {"NORM.INV", {N(1), N(0), N(1)}, err(CE::Num)},
      {"NORM.INV", {N(0.5), N(0), N(-1)}, err(CE::Num)},
      {"NORM.S.INV", {N(0.5)}, num(0)},
      {"LOGNORMDIST", {N(1), N(0), N(1)}, num(0.5)},
      {"LOGNORM.DIST", {N(0), N(0), N(1), B(true)}, err(CE::Num)},
      {"LOGNORM.INV", {N(1), N(0), N(1)}, err(CE::Num)},
      {"FISHER", {N(1)}, err(CE::Num)},
      {"FISHER", {N(-1)}, err(CE::Num)},
      {"FISHERINV", {N(0)}, num(0)},
      {"GAUSS", {N(0)}, num(0)},
      {"PHI", {N(0)}, num(0.3989422804014327)},
  });
}

// A gamma density at x = 0 depends on the shape: below 1 it is infinite (Num), at 1 it is 1 /
// scale, here 1 / 2 = 0.5, and above 1 it is 0. GAMMA(5) is 4! = 24, while GAMMA(172) is 171!,
// about 1.24e309, which no longer fits a double.
TEST(StatDistEdges, GammaBetaExponentialWeibull) {
  // Probability 0 is not handled alike: GAMMA.INV returns 0 for it, BETA.INV an error. In the last
  // approximate row x = 2 on [1, 3] rescales to (2 - 1) / (3 - 1) = 0.5, where the Beta(2, 3)
  // cumulative is 11 / 16 = 0.6875.
  expect_exact({
      {"GAMMA.DIST", {N(0), N(1), N(2), B(false)}, num(0.5)},
      {"GAMMA.DIST", {N(0), N(0.5), N(1), B(false)}, err(CE::Num)},
      {"GAMMA.DIST", {N(0), N(3), N(1), B(false)}, num(0)},
      {"GAMMA.DIST", {N(-1), N(3), N(1), B(true)}, err(CE::Num)},
      {"GAMMA.INV", {N(1), N(2), N(3)}, err(CE::Num)},
      {"GAMMA.INV", {N(0), N(2), N(3)}, num(0)},
      {"GAMMA", {N(0)}, err(CE::Num)},
      {"GAMMA", {N(-2)}, err(CE::Num)},
      {"GAMMA", {N(5)}, num(24)},
      {"GAMMA", {N(172)}, err(CE::Num)},
      {"GAMMALN", {N(0)}, err(CE::Num)},
      {"GAMMALN.PRECISE", {N(1)}, num(0)},
      {"BETA.DIST", {N(0.5), N(2), N(3), B(true), N(1), N(1)}, err(CE::Num), "A >= B"},
      {"BETA.INV", {N(0), N(2), N(3), N(5), N(10)}, err(CE::Num), "no inverse at 0, as in Excel"},
      {"BETA.INV", {N(1), N(2), N(3), N(5), N(10)}, num(10)},
      {"BETA.INV", {N(1.5), N(2), N(3)}, err(CE::Num)},
      {"BETA.DIST", {N(1), N(2), N(0.5), B(false)}, err(CE::Num), "density pole at the upper end"},
      {"BETA.DIST", {N(1), N(2), N(1), B(false)}, num(2), "beta = 1 at the upper end"},
      {"BETA.DIST", {N(0), N(2), N(3), B(false)}, num(0)},
      {"BETA.DIST", {N(1.2), N(2), N(3), B(true)}, err(CE::Num), "x beyond B"},
      {"BETADIST", {N(0.5), N(0), N(3)}, err(CE::Num)},
      {"EXPON.DIST", {N(0), N(2), B(false)}, num(2)},
      {"EXPON.DIST", {N(-0.1), N(2), B(true)}, err(CE::Num)},
      {"EXPON.DIST", {N(1), N(0), B(true)}, err(CE::Num)},
      {"WEIBULL.DIST", {N(0), N(1), N(2), B(true)}, num(0)},
      {"WEIBULL", {N(1), N(0), N(2), B(true)}, err(CE::Num)},
  });
  // exp(-ln_beta(1, 3)) is 3 up to the rounding of the logarithms.
  expect_approx({{"BETA.DIST", {N(0), N(1), N(3), B(false)}, 3, 1e-14},
                 {"BETADIST", {N(2), N(2), N(3), N(1), N(3)}, 0.6875, 1e-14}});
}

// At probability 1 the inverse is B itself, so the row with A omitted returns 4. The last row has
// two faults, a negative alpha and an error in A, and must report the error in A.
TEST(StatDistEdges, BetaBoundsOmittedOrReferenced) {
  // A blank bound between commas is omitted (B stays 1); a reference to an
  // empty cell reads as 0, which makes A >= B.
  expect_exact({
      {"BETA.INV", {N(1), N(2), N(3), N(5), Omitted()}, err(CE::Num), "A = 5 >= default B = 1"},
      {"BETA.INV", {N(1), N(2), N(3), Omitted(), N(4)}, num(4)},
      {"BETA.INV", {N(1), N(2), N(3), N(1), RefEmpty()}, err(CE::Num)},
      {"BETA.DIST", {N(0.5), N(2), N(3), B(true), T("x")}, err(CE::Value)},
      // Both bounds are read before alpha is checked.
      {"BETA.DIST", {N(0.5), N(-2), N(3), B(true), E(CE::Ref)}, err(CE::Ref)},
  });
}

// Densities at 0 again split three ways. Chi-squared has a pole for k = 1, gives 0.5 for k = 2 and
// 0 for k = 3; F does the same with its first degree, giving 1 for 2. Checking order differs by
// function: CHISQ.DIST and TDIST test the degrees before reading their last argument, while FDIST
// reads its arguments first, so one shared reading routine would change which error is returned.
TEST(StatDistEdges, ChiSquaredTAndF) {
  expect_exact({
      {"CHISQ.DIST", {N(0), N(2), B(false)}, num(0.5)},
      {"CHISQ.DIST", {N(0), N(1), B(false)}, err(CE::Num)},
      {"CHISQ.DIST", {N(0), N(3), B(false)}, num(0)},
      {"CHISQ.DIST", {N(1), N(0.9), T("x")}, err(CE::Num), "k checked before cumulative is read"},
      {"CHISQ.DIST", {N(1), N(2), T("x")}, err(CE::Value)},
      {"CHISQ.DIST", {N(1), N(2e10), B(true)}, err(CE::Num)},
      {"CHISQ.DIST.RT", {N(-1), N(2)}, err(CE::Num)},
      {"CHISQ.INV", {N(0), N(3)}, num(0)},
      {"CHISQ.INV", {N(1), N(3)}, err(CE::Num)},
      {"CHISQ.INV.RT", {N(1), N(3)}, num(0)},
      {"CHISQ.INV.RT", {N(0), N(3)}, err(CE::Num)},
      {"CHIINV", {N(0.5), N(0)}, err(CE::Num)},
      {"T.DIST.2T", {N(-1), N(5)}, err(CE::Num)},
      {"TDIST", {N(-1), N(5), N(1)}, err(CE::Num)},
      {"TDIST", {N(1), N(5), N(3)}, err(CE::Num)},
      {"TDIST", {N(1), N(0), T("x")}, err(CE::Num), "k checked before tails is read"},
      {"TDIST", {N(1), N(5), T("x")}, err(CE::Value)},
      {"T.INV", {N(0.5), N(10)}, num(0)},
      {"T.INV", {N(0), N(10)}, err(CE::Num)},
      {"T.INV.2T", {N(1), N(10)}, num(0)},
      {"T.INV.2T", {N(0), N(10)}, err(CE::Num)},
      {"T.DIST", {N(1), N(0.5), B(true)}, err(CE::Num)},
      {"F.DIST", {N(0), N(1), N(5), B(false)}, err(CE::Num)},
      {"F.DIST", {N(0), N(2), N(5), B(false)}, num(1)},
      {"F.DIST", {N(0), N(3), N(5), B(false)}, num(0)},
      {"F.DIST", {N(0), N(3), N(5), B(true)}, num(0)},
      {"F.DIST.RT", {N(0), N(3), N(4)}, num(1)},
      {"F.INV.RT", {N(1), N(3), N(4)}, num(0)},
      {"F.INV", {N(1), N(3), N(4)}, err(CE::Num)},
      {"F.INV", {N(0), N(3), N(4)}, num(0)},
      {"FDIST", {N(1), N(1e10), N(4)}, err(CE::Num)},
      {"FDIST", {N(1), N(3), N(0.99)}, err(CE::Num)},
      {"FDIST", {N(1), E(CE::NA), N(0)}, err(CE::NA), "reads come before the degree checks"},
  });
  // Degrees of freedom are truncated: 7.9 behaves as 7.
  Value a = call_named("T.DIST", {N(1.2), N(7.9), B(true)});
  // Rounding instead of truncating would turn 7.9 into 8 and give another probability.
  Value b = call_named("T.DIST", {N(1.2), N(7), B(true)});
  // The comparison has no tolerance: both calls must compute with the very same degrees, not
  // merely close ones.
  EXPECT_TRUE(a == b) << show(a) << " " << show(b);
}

// Reading goes left to right and finishes before the domain check in NORM.DIST, so a later NA
// still beats a zero standard deviation. A lifted array keeps its errors per element: the text
// turns into Value in its own slot and its neighbour still gets a number. NORMSDIST and
// NORM.S.DIST accept different argument counts.
TEST(StatDistEdges, ArgumentReadingAndLifting) {
  expect_exact({
      {"NORM.DIST", {T("x"), E(CE::NA), N(1), B(true)}, err(CE::Value), "first failing argument wins"},
      {"NORM.DIST", {N(0), E(CE::NA), N(0), B(true)}, err(CE::NA), "a read error beats a later domain check"},
      {"NORM.S.DIST", {T("0"), B(false)}, num(0.3989422804014327), "numeric text is a number"},
      {"NORM.S.DIST", {N(0), T("FALSE")}, num(0.3989422804014327), "the text FALSE is a logical"},
      {"NORMSDIST", {RefEmpty()}, num(0.5), "an empty cell reads as 0"},
      {"EXPON.DIST", {N(1), N(2), RefEmpty()}, num(2 * std::exp(-2.0)), "an empty flag is FALSE"},
      {"PHI", {A(1, 2, {num(0), txt("x")})}, arr(1, 2, {num(0.3989422804014327), err(CE::Value)}), "lifted"},
      {"NORM.S.DIST", {N(0), B(true), N(1)}, err(CE::Value), "too many arguments"},
      {"NORMSDIST", {N(0), B(true)}, err(CE::Value), "the old form takes one argument"},
  });
}

// Degenerate parameters put the whole mass on one count: with p = 0 zero successes have
// probability 1, and with a Poisson mean of 0 the cumulative at 2 is 1 while the point there is 0.
// HYPGEOM.DIST answers Num for impossible counts, not 0: drawing 4 from 10 with 8 successes leaves
// 2 failures, so 0 successes cannot occur. Its cumulative refuses a sum over too many terms, yet
// the single point with the same arguments still works and underflows to 0.
TEST(StatDistEdges, Discrete) {
  expect_exact({
      {"BINOM.DIST", {N(6), N(5), N(0.5), B(true)}, err(CE::Num)},
      {"BINOM.DIST", {N(5), N(5), N(0.5), B(true)}, num(1)},
      {"BINOM.DIST", {N(0), N(5), N(0), B(false)}, num(1)},
      {"BINOM.DIST", {N(5), N(5), N(1), B(false)}, num(1)},
      {"BINOM.DIST", {N(4), N(5), N(1), B(true)}, num(0)},
      {"BINOM.DIST", {N(2), N(5), N(1.1), B(true)}, err(CE::Num)},
      {"BINOM.DIST.RANGE", {N(10), N(0.5), N(5), N(3)}, err(CE::Num)},
      {"BINOM.DIST.RANGE", {N(10), N(0.5), N(-1)}, err(CE::Num)},
      {"BINOM.DIST.RANGE", {N(10), N(0.5), N(3), N(11)}, err(CE::Num)},
      {"BINOM.DIST.RANGE", {N(10), N(0.5), N(0), RefEmpty()}, num(std::pow(0.5, 10)), "a referenced empty s2 is 0"},
      {"BINOM.INV", {N(10), N(0.5), N(0)}, num(0)},
      {"BINOM.INV", {N(10), N(0.5), N(1)}, num(10)},
      {"BINOM.INV", {N(1), N(0.5), N(0.9)}, num(1)},
      {"BINOM.INV", {N(-1), N(0.5), N(0.5)}, err(CE::Num)},
      {"CRITBINOM", {N(10), N(0.5), N(1.5)}, err(CE::Num)},
      {"NEGBINOM.DIST", {N(0), N(1), N(1), B(false)}, num(1)},
      {"NEGBINOM.DIST", {N(2), N(0), N(0.5), B(false)}, err(CE::Num)},
      {"NEGBINOM.DIST", {N(3), N(2), N(0), B(true)}, num(0)},
      {"NEGBINOMDIST", {N(3), N(2), N(1)}, num(0)},
      {"HYPGEOM.DIST", {N(0), N(4), N(0), N(20), B(false)}, err(CE::Num)},
      {"HYPGEOM.DIST", {N(0), N(4), N(8), N(10), B(false)}, err(CE::Num)},
      {"HYPGEOM.DIST", {N(5), N(4), N(8), N(20), B(false)}, err(CE::Num)},
      {"HYPGEOM.DIST", {N(4), N(4), N(8), N(8), B(true)}, num(1)},
      {"HYPGEOM.DIST", {N(1500000), N(3000000), N(3000000), N(1e7), B(true)}, err(CE::Num), "too many terms"},
      {"HYPGEOM.DIST", {N(1500000), N(3000000), N(3000000), N(1e7), B(false)}, num(0), "the point is fine"},
      {"POISSON.DIST", {N(0), N(0), B(false)}, num(1)},
      {"POISSON.DIST", {N(2), N(0), B(false)}, num(0)},
      {"POISSON.DIST", {N(2), N(0), B(true)}, num(1)},
      {"POISSON.DIST", {N(-1), N(2), B(true)}, err(CE::Num)},
      {"POISSON", {N(1), N(-2), B(true)}, err(CE::Num)},
  });
  // Counts are truncated before use.
  for (auto [a, b] : std::vector<std::pair<double, double>>{{2.9, 2}, {0.99, 0}}) {
    // The pair 0.99 and 0 tells truncation from rounding: with five fair trials the mass is 1/32
    // at 0 but 5/32 at 1.
    Value x = call_named("BINOM.DIST", {N(a), N(5), N(0.5), B(false)});
    Value y = call_named("BINOM.DIST", {N(b), N(5), N(0.5), B(false)});
    EXPECT_TRUE(x == y) << a;
  }
  // Without an upper count BINOM.DIST.RANGE gives a single point, C(10, 3) / 1024 = 0.1171875. The
  // hypergeometric row is 8 * 220 / 4845. The wide range gets a looser bound, since subtracting
  // cumulatives costs digits.
  expect_approx({
      {"BINOM.DIST", {N(2.9), N(5), N(0.5), B(false)}, 0.3125, 1e-14},
      {"BINOM.DIST.RANGE", {N(10), N(0.5), N(3)}, 0.1171875, 1e-14},
      {"HYPGEOMDIST", {N(1), N(4), N(8), N(20)}, 0.36326109391124871, 1e-12},
      {"NEGBINOMDIST", {N(10), N(5), N(0.25)}, 0.05504866037517786, 1e-12},
      // Wide ranges switch from a sum of terms to a difference of cumulatives.
      {"BINOM.DIST.RANGE", {N(30000), N(0.5), N(0), N(15000)}, 0.50230327513576947, 1e-10},
  });
  // Far beyond exact integers the critical-value search still ends.
  EXPECT_TRUE(call_named("BINOM.INV", {N(1e300), N(0.5), N(0.5)}).is_number());
}

}  // namespace
}  // namespace cellwright_functions::testing
