/*
 * Checks the gamma, beta and error functions, the normal quantile and a general inverter against
 * tabulated values, exact identities and the edges of their domains. The tables hold arguments
 * beside expected results, and a loop calls the function on a row and scales the tolerance by the
 * size of the expected value, so tiny results are held as strictly as large ones. Exact equality
 * is kept for values the functions must hit to the bit, such as factorials, zeros, ones and
 * infinities. Arguments outside a domain are expected to give NaN. The tests share no state and
 * can run in any order.
 */
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cellwright_functions/special.h"

namespace cellwright_functions::special {
namespace special_functions_test {

// Reference values to 17 digits, computed in 40-digit arithmetic.
struct One {
  double x, want;
};
// P and Q add up to 1 but are tabulated separately, because a small one recovered as 1 minus the
// other would have lost its leading digits.
struct Two {
  double a, x, want_p, want_q;
};
struct Beta {
  double x, a, b, want;
};

// The tolerance grows with the expected value: want 2.25 at rel 1e-13 allows an error of 2.25e-13.
// A want of 0 would demand an exact match, and a NaN result fails because it is not near anything.
void expect_rel(double got, double want, double rel, const char* what, double x) {
  EXPECT_NEAR(got, want, std::fabs(want) * rel) << what << "(" << x << ")";
}

TEST(SpecialGamma, LnGammaAgainstReference) {
  // For negative arguments the result is the logarithm of the absolute value: gamma(-0.5) is about
  // -3.545, and the row expects ln 3.545 = 1.2655.
  const std::vector<One> cases = {
      {0.1, 2.252712651734206},      {0.5, 0.57236494292470009},   {1.5, -0.12078223763524522},
      {2.5, 0.28468287047291916},    {7.3, 7.147892523022249},     {15, 25.191221182738682},
      {30.5, 72.953471184169408},    {100, 359.1342053695754},     {171.5, 709.14316303092824},
      {1e5, 1051287.7089736569},     {-0.5, 1.2655121234846454},   {-2.5, -0.056243716497674051},
      {3.75, 1.4868155785934171},
  };
  for (const auto& c : cases) expect_rel(ln_gamma(c.x), c.want, 1e-13, "ln_gamma", c.x);
}

TEST(SpecialGamma, GammaAgainstReference) {
  // The row for 171.5 lies just under the largest double, about 1.797e308, so an intermediate step
  // that overflows would show up here.
  const std::vector<One> cases = {
      {0.5, 1.772453850905516},     {4.5, 11.631728396567449},         {-0.5, -3.5449077018110321},
      {-1.5, 2.3632718012073547},   {10.1, 454760.75144158595},        {171.5, 9.4833675668247993e+307},
      {0.001, 999.42377248459547},  {170, 4.2690680090047053e+304},
  };
  for (const auto& c : cases) expect_rel(gamma(c.x), c.want, 1e-12, "gamma", c.x);
}

TEST(SpecialGamma, IntegersPolesAndOverflow) {
  // Whole arguments are exact running products, not approximations.
  EXPECT_EQ(ln_gamma(1), 0.0);
  EXPECT_EQ(ln_gamma(2), 0.0);
  // ln_gamma(n) is the logarithm of (n - 1)!, so 5 gives ln 24 and 14 gives ln 13!.
  EXPECT_EQ(ln_gamma(5), std::log(24.0));
  EXPECT_EQ(ln_gamma(14), std::log(6227020800.0));
  EXPECT_EQ(gamma(5), 24.0);
  EXPECT_EQ(gamma(1), 1.0);
  // Builds 170! by multiplying upward from 2. Beyond 22! the products no longer fit a double
  // exactly, so equality to the bit also depends on gamma rounding in step with this loop.
  double product = 1;
  for (int f = 2; f < 171; ++f) product *= f;
  EXPECT_EQ(gamma(171), product);
  EXPECT_TRUE(std::isfinite(gamma(171.5)));
  // 171! is about 1.24e309 and overflows to infinity, while 171.5 above still fits; the crossover
  // lies between 171.5 and 171.8.
  EXPECT_EQ(gamma(172), std::numeric_limits<double>::infinity());
  EXPECT_EQ(gamma(171.8), std::numeric_limits<double>::infinity());
  for (double pole : {0.0, -1.0, -3.0}) {
    EXPECT_TRUE(std::isnan(ln_gamma(pole))) << pole;
    EXPECT_TRUE(std::isnan(gamma(pole))) << pole;
  }
  // An infinite argument gives NaN, unlike a finite one whose result overflows.
  EXPECT_TRUE(std::isnan(ln_gamma(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(gamma(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isfinite(ln_gamma(-0.5)));
  // B(2, 3) = 1! * 2! / 4! = 1/12.
  EXPECT_NEAR(ln_beta(2, 3), std::log(1.0 / 12), 1e-15);
}

TEST(SpecialIncompleteGamma, AgainstReferenceBothBranches) {
  // x < a + 1 takes the series, the rest the continued fraction.
  const std::vector<Two> cases = {
      {0.5, 0.1, 0.34527915398142297, 0.65472084601857703},
      {0.5, 2, 0.95449973610364159, 0.045500263896358414},
      {1, 1, 0.63212055882855768, 0.36787944117144232},
      {2.5, 1.5, 0.30001416412137249, 0.69998583587862751},
      {3, 10, 0.99723060428448842, 0.0027693957155115759},
      {10, 9, 0.41259175566805859, 0.58740824433194141},
      {10, 12, 0.75760783832948765, 0.24239216167051235},
      {50, 45, 0.24680203440017027, 0.75319796559982973},
      {0.1, 0.01, 0.66262125995447981, 0.33737874004552019},
      {100, 120, 0.97213626010947934, 0.027863739890520661},
      {5, 0.5, 0.00017211562995584078, 0.99982788437004416},
  };
  // The rows with a = 10 lie on either side of the switch at x = 11: 9 takes the series and 12 the
  // continued fraction.
  for (const auto& c : cases) {
    EXPECT_NEAR(reg_gamma_p(c.a, c.x), c.want_p, c.want_p * 1e-12) << c.a << ", " << c.x;
    EXPECT_NEAR(reg_gamma_q(c.a, c.x), c.want_q, c.want_q * 1e-12) << c.a << ", " << c.x;
  }
}

TEST(SpecialIncompleteGamma, Domain) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(reg_gamma_p(1, 0), 0.0);
  EXPECT_EQ(reg_gamma_q(1, 0), 1.0);
  EXPECT_EQ(reg_gamma_p(3, inf), 1.0);
  EXPECT_EQ(reg_gamma_q(3, inf), 0.0);
  // The shape a must be positive and finite and x must not be negative. Infinity is accepted for
  // x, as shown above, but not for a.
  for (auto [a, x] : std::vector<std::pair<double, double>>{{0, 1}, {-1, 1}, {inf, 1}, {2, -1}, {2, NAN}, {NAN, 1}}) {
    EXPECT_TRUE(std::isnan(reg_gamma_p(a, x))) << a << ", " << x;
    EXPECT_TRUE(std::isnan(reg_gamma_q(a, x))) << a << ", " << x;
  }
  // Far out in the tail both pieces still end within their limits.
  EXPECT_NEAR(reg_gamma_q(1e6, 1e6 + 3000), 0.0013617406462175915, 0.0013617406462175915 * 1e-9);
  // For tiny x, P(0.5, x) is close to 2 * sqrt(x / pi), here 1.128e-150; the result must not
  // collapse to 0.
  EXPECT_NEAR(reg_gamma_p(0.5, 1e-300), 1.1283791670955126e-150, 1e-163);
}

TEST(SpecialIncompleteBeta, AgainstReference) {
  // The first row can be checked by hand as the chance of at least 2 successes in 4 trials at 0.2:
  // 0.1536 + 0.0256 + 0.0016 = 0.1808. With both shapes 1 the result is x itself.
  const std::vector<Beta> cases = {
      {0.2, 2, 3, 0.1808},
      {0.5, 0.5, 0.5, 0.5},
      {0.9, 5, 2, 0.885735},
      {0.3, 10, 20, 0.36400408107194428},
      {0.01, 0.5, 3, 0.18625375},
      {0.7, 100, 40, 0.34582801012999089},
      {0.999, 2, 2, 0.999997002},
      {0.4, 1, 1, 0.4},
      {0.25, 7.5, 0.5, 0.0000070065583016649046},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(reg_inc_beta(c.x, c.a, c.b), c.want, c.want * 1e-12) << c.x << ", " << c.a << ", " << c.b;
  }
  EXPECT_EQ(reg_inc_beta(0, 2, 3), 0.0);
  EXPECT_EQ(reg_inc_beta(1, 2, 3), 1.0);
  EXPECT_TRUE(std::isnan(reg_inc_beta(1.5, 2, 3)));
  EXPECT_TRUE(std::isnan(reg_inc_beta(-0.1, 2, 3)));
  EXPECT_TRUE(std::isnan(reg_inc_beta(0.5, 0, 3)));
  EXPECT_TRUE(std::isnan(reg_inc_beta(0.5, 2, -1)));
  EXPECT_TRUE(std::isnan(reg_inc_beta(NAN, 2, 3)));
}

TEST(SpecialErf, AgainstReferenceAcrossTheSeriesBoundary) {
  struct E {
    double x, erf, erfc;
  };
  // erfc has its own column because 1 - erf(5) would keep only about four digits of 1.5e-12, far
  // short of the 1e-12 relative tolerance.
  const std::vector<E> cases = {
      {0.1, 0.11246291601828489, 0.88753708398171511},  {0.3, 0.32862675945912743, 0.67137324054087257},
      {0.49, 0.5116682611885231, 0.4883317388114769},   {0.5, 0.52049987781304654, 0.47950012218695346},
      {1, 0.84270079294971487, 0.15729920705028513},    {1.5, 0.96610514647531073, 0.033894853524689273},
      {2.5, 0.99959304798255504, 0.00040695201744495894}, {-0.7, -0.67780119383741847, 1.6778011938374185},
      {3, 0.99997790950300141, 0.000022090496998585441}, {5, 0.99999999999846254, 1.5374597944280349e-12},
      {-2, -0.99532226501895273, 1.9953222650189527},   {-0.2, -0.22270258921047845, 1.2227025892104785},
  };
  for (const auto& c : cases) {
    expect_rel(erf(c.x), c.erf, 1e-13, "erf", c.x);
    expect_rel(erfc(c.x), c.erfc, 1e-12, "erfc", c.x);
    EXPECT_EQ(erf(-c.x), -erf(c.x)) << "erf is odd at " << c.x;
  }
  EXPECT_EQ(erf(0), 0.0);
  // erf(x) is P(0.5, x * x) with the sign of x, so at -1 erfc adds P instead of subtracting it.
  // The exact comparison ties erfc to reg_gamma_p.
  EXPECT_EQ(erfc(-1), 1 + reg_gamma_p(0.5, 1));
  EXPECT_TRUE(std::isnan(erf(NAN)));
  EXPECT_TRUE(std::isnan(erfc(NAN)));
}

TEST(SpecialNormInv, AgainstReferenceInAllThreeRegions) {
  const std::vector<One> cases = {
      {0.001, -3.0902323061678135}, {0.01, -2.3263478740408411},    {0.02425, -1.9729610513118849},
      {0.025, -1.9599639845400542}, {0.1, -1.2815515655446005},     {0.3, -0.52440051270804078},
      {0.7, 0.52440051270804078},   {0.975, 1.9599639845400542},    {0.99, 2.3263478740408411},
      {1e-10, -6.3613409024040562}, {1e-300, -37.047096299361199},
  };
  for (const auto& c : cases) expect_rel(norm_inv(c.x), c.want, 1e-13, "norm_inv", c.x);
  // Close to 1 the refinement works on 1 - p, which carries the rounding of
  // p itself: still good to a dozen digits.
  expect_rel(norm_inv(0.999999), 4.7534243088170878, 1e-11, "norm_inv", 0.999999);
  EXPECT_EQ(norm_inv(0.5), 0.0);
  // The quantiles at 0 and 1 would be infinite; NaN is expected instead.
  EXPECT_TRUE(std::isnan(norm_inv(0)));
  EXPECT_TRUE(std::isnan(norm_inv(1)));
  EXPECT_TRUE(std::isnan(norm_inv(NAN)));
}

TEST(SpecialInvert, BracketsBisectsAndGivesUp) {
  // Counts function evaluations, so that the test can bound the work as well as check the root.
  int calls = 0;
  auto square = [&](double x) {
    ++calls;
    return x * x;
  };
  // Straddling bracket: no expansion, a root to about 1e-15.
  EXPECT_NEAR(invert(square, 2, 0, 4, 1e60), std::sqrt(2.0), 1e-14);
  EXPECT_LT(calls, 320);
  // The bracket doubles upward until it straddles.
  EXPECT_NEAR(invert(square, 1e6, 0, 1, 1e60), 1000, 1e-11);
  // Decreasing functions are inverted by the same steps.
  EXPECT_NEAR(invert([](double x) { return std::exp(-x); }, 0.25, 0, 1, 1e60), std::log(4.0), 1e-14);
  // Exact hits at the ends.
  EXPECT_EQ(invert(square, 0, 0, 1, 1), 0.0);
  // The target equals the function value at the upper end, which is also max, so the end itself
  // must be returned without any expansion.
  EXPECT_EQ(invert(square, 1, 0, 1, 1), 1.0);
  // A target out of reach below max, and a NaN function value, give NaN.
  EXPECT_TRUE(std::isnan(invert(square, 4, 0, 1, 1)));
  EXPECT_TRUE(std::isnan(invert([](double) { return NAN; }, 0.5, 0, 1, 1e60)));
  // A target that is never reached: the doubling stops at its limit.
  calls = 0;
  // The function stays at 0.5 for positive x and cannot reach 1. Doubling from 1 to 1e300 would
  // take almost 1000 steps, so the bound of 203 calls shows that a step limit ends the search long
  // before max does.
  EXPECT_TRUE(std::isnan(invert([&](double x) { ++calls; return x > 0 ? 0.5 : 0.0; }, 1, 0, 1, 1e300)));
  EXPECT_LE(calls, 203);
}


TEST(SpecialLimits, ExtremeArgumentsEndWithinTheIterationLimits) {
  // Huge shapes need more terms than the limits allow: the partial values
  // come back, and one that is no probability at all becomes NaN; never a
  // hang.
  for (auto [a, x] : std::vector<std::pair<double, double>>{{1e12, 1e12}, {1e15, 1e15 + 1e7}, {1e-300, 1e-300},
                                                           {0.5, 1e300}, {1e300, 1}}) {
    const double p = reg_gamma_p(a, x), q = reg_gamma_q(a, x);
    // NaN needs its own alternative because comparisons with it are false. The slack of 1e-9
    // admits partial sums that end slightly outside [0, 1].
    EXPECT_TRUE(std::isnan(p) || (p >= -1e-9 && p <= 1 + 1e-9)) << a << ", " << x << ": " << p;
    EXPECT_TRUE(std::isnan(q) || (q >= -1e-9 && q <= 1 + 1e-9)) << a << ", " << x << ": " << q;
  }
  for (auto [x, a, b] : std::vector<std::tuple<double, double, double>>{
           {0.5, 1e12, 1e12}, {1e-300, 1e-300, 5}, {0.999999, 1e-5, 1e8}, {0.3, 1e300, 1e300}}) {
    const double v = reg_inc_beta(x, a, b);
    EXPECT_TRUE(std::isnan(v) || (v >= -1e-9 && v <= 1 + 1e-9)) << x << ", " << a << ", " << b << ": " << v;
  }
  // Shape 1e15 with x ten million above it: the continued fraction stops
  // unconverged, far outside [0, 1].
  EXPECT_TRUE(std::isnan(reg_gamma_p(1e15, 1e15 + 1e7)));
  // The true value, near 1e-393, is below the smallest double, so only finiteness is asked for; at
  // -30 the same tiny term vanishes and leaves exactly 2.
  EXPECT_TRUE(std::isfinite(erfc(30)));
  EXPECT_EQ(erfc(-30), 2.0);
}

}  // namespace
}  // namespace cellwright_functions::special
