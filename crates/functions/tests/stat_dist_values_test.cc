/*
 * Checks the numerical accuracy of the distribution functions in two ways: against stored
 * reference values, and by feeding each probability back into the matching inverse. Both go
 * through value_of, which turns plain doubles into arguments, calls the function by name and
 * returns a double. Tolerances are relative, so tiny probabilities are held to as many digits as
 * large ones. The round trips pick their tail with care, because a probability near 1 has already
 * lost the digits being tested.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_dist_values_test {

using CE = CellError;

// Logical flags travel as the numbers 1 and 0 too, so the functions under test must accept a
// number for cumulative.
std::vector<Arg> numbers_of(const std::vector<double>& xs) {
  std::vector<Arg> out;
  for (double x : xs) out.push_back(N(x));
  return out;
}

// A result that is no number records a failure and becomes NAN. The test then runs on, and a
// tolerance check on that NAN fails as well.
double value_of(const char* fn, const std::vector<double>& xs) {
  Value v = call_named(fn, numbers_of(xs));
  EXPECT_TRUE(v.is_number()) << fn << ": " << show(v);
  return v.is_number() ? v.as_number() : NAN;
}

struct Ref {
  const char* fn;
  std::vector<double> args;  // logical flags given as 1 or 0
  double want;
  // Rows that leave this out keep twelve digits; the binomial row with 20,000 trials loosens it.
  double rel = 1e-12;
};

// Reference values to 17 digits from 40-digit arithmetic.
TEST(StatDistValues, AgreeWithReferenceToTwelveDigits) {
  // Rows with bounds exercise the rescaling: x = 3 on [1, 6] is 0.4, so the cumulative is that of
  // the unit interval, while the density 1.5552 is divided by the width 5 to give 0.31104.
  const std::vector<Ref> cases = {
      {"NORM.DIST", {1.3,0.5,2,1}, 0.65542174161032417},
      {"NORM.DIST", {1.3,0.5,2,0}, 0.18413507015166165},
      {"NORM.INV", {0.3,10,2}, 8.9511989745839184},
      {"NORM.S.DIST", {1.5,1}, 0.93319279873114193},
      {"NORM.S.DIST", {-2.2,0}, 0.035474592846231421},
      {"NORMSDIST", {-1.1}, 0.13566606094638266},
      {"NORM.S.INV", {0.05}, -1.6448536269514727},
      {"LOGNORM.DIST", {2,0.5,1.2,1}, 0.56393596581186732},
      {"LOGNORM.DIST", {2,0.5,1.2,0}, 0.16408664214188607},
      {"LOGNORMDIST", {2,0.5,1.2}, 0.56393596581186732},
      {"LOGNORM.INV", {0.7,0.5,1.2}, 3.0934303328775869},
      {"EXPON.DIST", {0.7,2,1}, 0.7534030360583935},
      {"EXPON.DIST", {0.7,2,0}, 0.493193927883213},
      {"GAMMA.DIST", {3.5,2.5,1.5,1}, 0.54210177275459899},
      {"GAMMA.DIST", {3.5,2.5,1.5,0}, 0.17333406735668899},
      {"GAMMA.INV", {0.6,2.5,1.5}, 3.8489003058013661},
      {"GAMMA", {4.7}, 15.431411600047436},
      {"GAMMA", {-2.5}, -0.94530872048294188},
      {"GAMMALN", {4.7}, 2.7364051463155669},
      {"BETA.DIST", {0.3,2,5,1}, 0.57982499999999998},
      {"BETA.DIST", {0.3,2,5,0}, 2.1608999999999994},
      {"BETA.DIST", {3,2,5,1,1,6}, 0.76672},
      {"BETA.DIST", {3,2,5,0,1,6}, 0.31103999999999997},
      {"BETADIST", {3,2,5,1,6}, 0.76672},
      {"BETA.INV", {0.4,2,5}, 0.22258353361542386},
      {"BETA.INV", {0.4,2,5,1,6}, 2.1129176680771193},
      {"WEIBULL.DIST", {1.5,2,3,1}, 0.22119921692859513},
      {"WEIBULL.DIST", {1.5,2,3,0}, 0.25960026102380162},
      {"CHISQ.DIST", {3.2,4,1}, 0.47506905321389597},
      {"CHISQ.DIST", {3.2,4,0}, 0.16151721439572432},
      {"CHISQ.DIST.RT", {3.2,4}, 0.52493094678610403},
      {"CHISQ.INV", {0.3,4}, 2.1946984214069832},
      {"CHISQ.INV.RT", {0.05,10}, 18.307038053275147},
      {"T.DIST", {1.2,7,1}, 0.86541403158639677},
      {"T.DIST", {-1.2,7,1}, 0.13458596841360323},
      {"T.DIST", {1.2,7,0}, 0.18216857418973875},
      {"T.DIST.2T", {1.2,7}, 0.26917193682720646},
      {"T.DIST.RT", {1.2,7}, 0.13458596841360323},
      {"TDIST", {1.2,7,1}, 0.13458596841360323},
      {"T.INV", {0.9,7}, 1.4149239276505086},
      {"T.INV", {0.1,7}, -1.4149239276505084},
      {"T.INV.2T", {0.05,12}, 2.1788128296672288},
      {"F.DIST", {1.7,4,9,1}, 0.76665672186485244},
      {"F.DIST", {1.7,4,9,0}, 0.21427146284452933},
      {"F.DIST.RT", {1.7,4,9}, 0.23334327813514756},
      {"F.INV", {0.3,4,9}, 0.55642871935285491},
      {"F.INV.RT", {0.05,4,9}, 3.6330885114190812},
      {"FISHER", {0.4}, 0.42364893019360183},
      {"FISHERINV", {0.6}, 0.53704956699803527},
      {"PHI", {0.75}, 0.3011374321548044},
      {"GAUSS", {1.1}, 0.36433393905361734},
      {"CONFIDENCE.NORM", {0.05,2.5,50}, 0.69295191217483896},
      {"CONFIDENCE.T", {0.05,2.5,50}, 0.71049213873932481},
      {"BINOM.DIST", {3,10,0.3,0}, 0.26682793199999985},
      {"BINOM.DIST", {3,10,0.3,1}, 0.64961071839999962},
      // Above 10,000 trials the cumulative comes from the incomplete beta
      // function, whose prefactor subtracts logarithms of gamma near 1.8e5:
      // about eleven digits survive.
      {"BINOM.DIST", {6000,20000,0.3,1}, 0.503488220178799, 1e-10},
      {"BINOM.DIST.RANGE", {60,0.75,45,50}, 0.5236297934718872},
      {"NEGBINOM.DIST", {10,5,0.25,0}, 0.05504866037517786},
      {"NEGBINOM.DIST", {10,5,0.25,1}, 0.31351405847817659},
      {"HYPGEOM.DIST", {1,4,8,20,0}, 0.36326109391124871},
      {"HYPGEOM.DIST", {1,4,8,20,1}, 0.46542827657378741},
      {"POISSON.DIST", {2,5,0}, 0.084224337488568339},
      {"POISSON.DIST", {2,5,1}, 0.12465201948308114},
      {"POISSON.DIST", {1001,1000,1}, 0.52101137650788811},
  };
  for (const auto& c : cases) {
    const double got = value_of(c.fn, c.args);
    // The index in the message is a pointer difference, which works because c is a reference into
    // cases and not a copy. A reference value of 0 would leave no tolerance at all, so exact zeros
    // do not belong in this list.
    EXPECT_NEAR(got, c.want, std::fabs(c.want) * c.rel) << c.fn << " case " << (&c - cases.data());
  }
}


// inverse(dist(x)) gives x back, over grids of arguments; each inverse is
// asked on the tail where its probability is well conditioned.
TEST(StatDistValues, InversesRoundTrip) {
  // The added 1e-300 keeps the tolerance above zero even for an expected value of 0.
  auto near = [](double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, std::fabs(want) * 1e-12 + 1e-300) << what;
  };
  // The grid reaches further left than right: near -6 the cumulative is about 1e-9 with full
  // precision, while near +6 it would be 1 minus that.
  for (double z : {-6.0, -3.3, -1.0, -0.2, 0.4, 1.7, 2.5}) {
    near(value_of("NORM.S.INV", {value_of("NORM.S.DIST", {z, 1})}), z, "normal " + std::to_string(z));
    // Here z serves as the raw x, so with mean 3 and deviation 0.5 the value -6 lies 18 deviations
    // below the mean.
    near(value_of("NORM.INV", {value_of("NORM.DIST", {z, 3, 0.5, 1}), 3, 0.5}), z, "normal scaled");
    // The lognormal needs a positive x, which the exponential guarantees.
    const double x = std::exp(z);
    near(value_of("LOGNORM.INV", {value_of("LOGNORM.DIST", {x, 0.3, 1.5, 1}), 0.3, 1.5}), x, "lognormal");
  }
  for (double k : {1.0, 2.0, 5.0, 12.0, 40.0}) {
    for (double x : {0.05, 0.7, 3.0, 9.5, 30.0}) {
      const std::string what = "k " + std::to_string(k) + " x " + std::to_string(x);
      const double left = value_of("CHISQ.DIST", {x, k, 1});
      // Uses whichever tail holds at most about half the mass. For k = 1 and x = 30 the left tail
      // is within 1e-7 of 1, so the right-tail pair is used.
      if (left <= 0.5) {
        near(value_of("CHISQ.INV", {left, k}), x, "chi-squared left " + what);
      } else {
        near(value_of("CHISQ.INV.RT", {value_of("CHISQ.DIST.RT", {x, k}), k}), x, "chi-squared right " + what);
      }
      // The left tail at -x is small and carries full precision; at +x it is
      // 1 minus that and would lose the digits the test is after.
      near(value_of("T.INV", {value_of("T.DIST", {-x, k, 1}), k}), -x, "t " + what);
      // The two-tailed probability shrinks as x grows, so positive x can be used directly.
      near(value_of("T.INV.2T", {value_of("T.DIST.2T", {x, k}), k}), x, "t two-tailed " + what);
      for (double d2 : {3.0, 10.0, 60.0}) {
        const double fl = value_of("F.DIST", {x, k, d2, 1});
        // Same choice of tail as for chi-squared, made anew for each pair of degrees.
        if (fl <= 0.5) {
          near(value_of("F.INV", {fl, k, d2}), x, "F left " + what);
        } else {
          near(value_of("F.INV.RT", {value_of("F.DIST.RT", {x, k, d2}), k, d2}), x, "F right " + what);
        }
      }
    }
  }
  for (double alpha : {0.5, 1.0, 2.5, 9.0}) {
    for (double x : {0.2, 1.0, 4.0}) {
      // No right-tail gamma inverse is in the table, so x stays small: for shape 0.5 and x = 4 the
      // cumulative is about 0.954, still far enough from 1.
      near(value_of("GAMMA.INV", {value_of("GAMMA.DIST", {x, alpha, 2, 1}), alpha, 2}), x, "gamma");
    }
    for (double b : {0.5, 3.0, 12.0}) {
      for (double x : {0.05, 0.3, 0.6}) {
        near(value_of("BETA.INV", {value_of("BETA.DIST", {x, alpha, b, 1}), alpha, b}), x, "beta");
        // 2 + 3 * x carries [0, 1] onto [2, 5], so 0.3 becomes 2.9 and the probability is that of
        // the unscaled case.
        near(value_of("BETA.INV", {value_of("BETA.DIST", {2 + 3 * x, alpha, b, 1, 2, 5}), alpha, b, 2, 5}),
             2 + 3 * x, "beta on [2, 5]");
      }
    }
  }
  // The binomial critical value is the smallest count whose cumulative
  // probability reaches alpha, so it gives back every count whose
  // cumulative probability exceeds that of the count below.
  int checked = 0;
  // 25,000 trials lie above the 10,000 where the cumulative changes method, so the search is
  // tested on both sides of that switch.
  for (double n : {1.0, 7.0, 40.0, 25000.0}) {
    for (double p : {0.1, 0.5, 0.83}) {
      for (double c : {-2.0, -0.5, 0.0, 1.0, 2.5}) {
        // Picks a count c standard deviations from the mean: n = 40, p = 0.5, c = 1 gives floor(20
        // + 3.16) = 23. The clamp matters for small n, where the floor can fall below 0 or exceed
        // n.
        const double k = std::clamp(std::floor(n * p + c * std::sqrt(n * p * (1 - p))), 0.0, n);
        const double cdf = value_of("BINOM.DIST", {k, n, p, 1});
        // If rounding makes the cumulative at k - 1 equal to that at k, then k is not the smallest
        // count reaching it, and the case is skipped.
        if (k > 0 && !(value_of("BINOM.DIST", {k - 1, n, p, 1}) < cdf)) continue;
        // Alpha is the very double BINOM.DIST returned, so the search must agree with that
        // cumulative to the last bit; a slightly lower one would step on to k + 1.
        EXPECT_EQ(value_of("BINOM.INV", {n, p, cdf}), k) << n << " " << p << " " << k;
        ++checked;
      }
    }
  }
  // The grid has 4 * 3 * 5 = 60 cases; this keeps the skip above from quietly dropping most of
  // them.
  EXPECT_GT(checked, 40);
}

}  // namespace
}  // namespace cellwright_functions::testing
