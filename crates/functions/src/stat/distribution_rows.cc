/*
 * Builds the table that ties each distribution and test function's spreadsheet name to its
 * signature text, description, argument limits, category and handler. Every entry goes through one
 * small helper, which fills in what the rows have in common. Many handlers appear twice, under a
 * dotted Statistical name and an older Compatibility name. Where such a pair differs in argument
 * count, the handler sees only the arguments themselves, not the name used, so the limits in the
 * row decide which forms can reach it. The handlers are declared by the DIST_WRAPPERS list, so a
 * new one has to be added there before a row can point to it.
 */
#include <string>
#include <utility>

#include "dist_internal.h"
#include "rows.h"

namespace cellwright_functions::stat::detail {
namespace {

// Fills one entry. The limits min and max count arguments, and optional ones, written in square
// brackets in params, make up the difference: BETA.DIST has four required and two bracketed, hence
// 4 and 6. Keep params, min and max in step by hand, as nothing here compares them. The default
// mask is a single 1 even for functions of several arguments, so its length need not match the
// argument count. Rows taking arrays pass their own mask.
FunctionSpec row(const char* name, const char* params, const char* desc, std::size_t min, std::size_t max, Func f,
                 Category cat, std::vector<std::uint8_t> mask = {1}) {
  // The signature text is the name followed directly by params, so params must bring its own
  // parentheses: "PHI" and "(x)" give "PHI(x)". The std::string conversion is required, since two
  // char pointers cannot be added.
  return FunctionSpec{name, std::move(mask), std::string(name) + params, desc, min, max, f, cat, false};
}

}  // namespace

// Each call builds and returns a new vector, so a caller that needs the table repeatedly should
// keep the result. When adding an old name beside a dotted one, check that the handler accepts
// both argument lists. NORMSDIST can share w_norm_s_dist because that kernel takes a missing flag
// as cumulative, and LOGNORMDIST relies on the same default. BETADIST needs a handler of its own,
// because without the flag its bounds sit one position earlier than in BETA.DIST.
std::vector<FunctionSpec> distribution_rows() {
  constexpr Category S = Category::Statistical, C = Category::Compatibility;
  // Descriptions used by two rows are named here so that both show the same words; those used once
  // are written in their row. The names hold text only, while the handlers carry the w_ prefix:
  // norm_dist is a description and w_norm_dist the function.
  const char* norm_dist = "Normal distribution density or cumulative probability.";
  const char* norm_inv = "Inverse of the normal cumulative distribution.";
  const char* norm_s_inv = "Inverse of the standard normal cumulative distribution.";
  const char* lognorm_inv = "Inverse of the cumulative lognormal distribution.";
  const char* expon = "Exponential distribution density or probability.";
  const char* gamma_dist = "Gamma distribution density or probability.";
  const char* gamma_inv = "Inverse of the gamma cumulative distribution.";
  const char* gammaln = "Natural log of the gamma function.";
  const char* beta_inv = "Inverse of the cumulative beta distribution.";
  // The older CHIDIST is right-tailed, so it pairs with CHISQ.DIST.RT and not with CHISQ.DIST,
  // which is left-tailed. CHIINV, FDIST and FINV likewise pair with the .RT names. Matching them
  // by the shorter dotted name would return the opposite tail.
  const char* chisq_rt = "Right-tailed chi-squared probability.";
  const char* chisq_inv_rt = "Inverse of the right-tailed chi-squared distribution.";
  // TINV is two-tailed and so shares this text and its handler with T.INV.2T; T.INV is the
  // left-tailed inverse.
  const char* t_inv_2t = "Two-tailed inverse of Student's t distribution.";
  const char* f_rt = "Right-tailed F probability.";
  const char* f_inv_rt = "Inverse of the right-tailed F distribution.";
  const char* weibull = "Weibull density or probability.";
  const char* t_test = "Probability from Student's t-test.";
  const char* z_test = "One-tailed probability of a z-test.";
  const char* f_test = "Two-tailed probability that two variances do not differ.";
  const char* chisq_test = "Chi-squared test of independence.";
  // CONFIDENCE means the normal version and shares its handler with CONFIDENCE.NORM. CONFIDENCE.T
  // has its own text and handler.
  const char* confidence = "Confidence interval half-width using the normal distribution.";
  const char* binom = "Binomial probability.";
  const char* binom_inv = "Smallest success count whose cumulative binomial probability reaches alpha.";
  const char* negbinom = "Negative binomial probability.";
  const char* poisson = "Poisson probability.";
  // A 0 marks a position that takes an array and a 1 one that takes a single value. T_MASK follows
  // (array1, array2, tails, type) and Z_MASK follows (array, x, [sigma]), so reordering parameters
  // means reordering the mask. WHOLE is a lone 0 for the tests whose two arguments are both
  // arrays, in the same short form as the default mask.
  const std::vector<std::uint8_t> T_MASK{0, 0, 1, 1}, Z_MASK{0, 1, 1}, WHOLE{0};
  return {
      row("NORM.DIST", "(x, mean, standard_dev, cumulative)", norm_dist, 4, 4, w_norm_dist, S),
      row("NORMDIST", "(x, mean, standard_dev, cumulative)", norm_dist, 4, 4, w_norm_dist, C),
      row("NORM.INV", "(probability, mean, standard_dev)", norm_inv, 3, 3, w_norm_inv, S),
      row("NORMINV", "(probability, mean, standard_dev)", norm_inv, 3, 3, w_norm_inv, C),
      row("NORM.S.DIST", "(z, cumulative)", "Standard normal density or cumulative probability.", 2, 2,
          w_norm_s_dist, S),
      row("NORMSDIST", "(z)", "Standard normal cumulative probability.", 1, 1, w_norm_s_dist, C),
      row("NORM.S.INV", "(probability)", norm_s_inv, 1, 1, w_norm_s_inv, S),
      row("NORMSINV", "(probability)", norm_s_inv, 1, 1, w_norm_s_inv, C),
      row("T.DIST", "(x, deg_freedom, cumulative)", "Student's t density or left-tailed probability.", 3, 3,
          w_t_dist, S),
      row("T.DIST.2T", "(x, deg_freedom)", "Two-tailed Student's t probability.", 2, 2, w_t_dist_2t, S),
      row("T.DIST.RT", "(x, deg_freedom)", "Right-tailed Student's t probability.", 2, 2, w_t_dist_rt, S),
      row("TDIST", "(x, deg_freedom, tails)", "One- or two-tailed Student's t probability.", 3, 3, w_tdist, C),
      row("T.INV", "(probability, deg_freedom)", "Left-tailed inverse of Student's t distribution.", 2, 2, w_t_inv,
          S),
      row("T.INV.2T", "(probability, deg_freedom)", t_inv_2t, 2, 2, w_t_inv_2t, S),
      row("TINV", "(probability, deg_freedom)", t_inv_2t, 2, 2, w_t_inv_2t, C),
      row("T.TEST", "(array1, array2, tails, type)", t_test, 4, 4, w_t_test, S, T_MASK),
      row("TTEST", "(array1, array2, tails, type)", t_test, 4, 4, w_t_test, C, T_MASK),
      row("CHISQ.DIST", "(x, deg_freedom, cumulative)", "Chi-squared density or left-tailed probability.", 3, 3,
          w_chisq_dist, S),
      row("CHISQ.DIST.RT", "(x, deg_freedom)", chisq_rt, 2, 2, w_chisq_dist_rt, S),
      row("CHIDIST", "(x, deg_freedom)", chisq_rt, 2, 2, w_chisq_dist_rt, C),
      row("CHISQ.INV", "(probability, deg_freedom)", "Inverse of the left-tailed chi-squared distribution.", 2, 2,
          w_chisq_inv, S),
      row("CHISQ.INV.RT", "(probability, deg_freedom)", chisq_inv_rt, 2, 2, w_chisq_inv_rt, S),
      row("CHIINV", "(probability, deg_freedom)", chisq_inv_rt, 2, 2, w_chisq_inv_rt, C),
      row("CHISQ.TEST", "(actual_range, expected_range)", chisq_test, 2, 2, w_chisq_test, S, WHOLE),
      row("CHITEST", "(actual_range, expected_range)", chisq_test, 2, 2, w_chisq_test, C, WHOLE),
      row("F.DIST", "(x, deg_freedom1, deg_freedom2, cumulative)", "F distribution density or left-tailed probability.",
          4, 4, w_f_dist, S),
      row("F.DIST.RT", "(x, deg_freedom1, deg_freedom2)", f_rt, 3, 3, w_f_dist_rt, S),
      row("FDIST", "(x, deg_freedom1, deg_freedom2)", f_rt, 3, 3, w_f_dist_rt, C),
      row("F.INV", "(probability, deg_freedom1, deg_freedom2)", "Inverse of the left-tailed F distribution.", 3, 3,
          w_f_inv, S),
      row("F.INV.RT", "(probability, deg_freedom1, deg_freedom2)", f_inv_rt, 3, 3, w_f_inv_rt, S),
      row("FINV", "(probability, deg_freedom1, deg_freedom2)", f_inv_rt, 3, 3, w_f_inv_rt, C),
      row("F.TEST", "(array1, array2)", f_test, 2, 2, w_f_test, S, WHOLE),
      row("FTEST", "(array1, array2)", f_test, 2, 2, w_f_test, C, WHOLE),
      row("BINOM.DIST", "(number_s, trials, probability_s, cumulative)", binom, 4, 4, w_binom_dist, S),
      row("BINOMDIST", "(number_s, trials, probability_s, cumulative)", binom, 4, 4, w_binom_dist, C),
      row("BINOM.DIST.RANGE", "(trials, probability_s, number_s, [number_s2])",
          "Probability of a number of successes falling in a range.", 3, 4, w_binom_dist_range, S),
      row("BINOM.INV", "(trials, probability_s, alpha)", binom_inv, 3, 3, w_binom_inv, S),
      row("CRITBINOM", "(trials, probability_s, alpha)", binom_inv, 3, 3, w_binom_inv, C),
      row("POISSON.DIST", "(x, mean, cumulative)", poisson, 3, 3, w_poisson_dist, S),
      row("POISSON", "(x, mean, cumulative)", poisson, 3, 3, w_poisson_dist, C),
      row("EXPON.DIST", "(x, lambda, cumulative)", expon, 3, 3, w_expon_dist, S),
      row("EXPONDIST", "(x, lambda, cumulative)", expon, 3, 3, w_expon_dist, C),
      row("GAMMA", "(number)", "The gamma function.", 1, 1, w_gamma_fn, S),
      row("GAMMA.DIST", "(x, alpha, beta, cumulative)", gamma_dist, 4, 4, w_gamma_dist, S),
      row("GAMMADIST", "(x, alpha, beta, cumulative)", gamma_dist, 4, 4, w_gamma_dist, C),
      row("GAMMA.INV", "(probability, alpha, beta)", gamma_inv, 3, 3, w_gamma_inv, S),
      row("GAMMAINV", "(probability, alpha, beta)", gamma_inv, 3, 3, w_gamma_inv, C),
      row("GAMMALN", "(x)", gammaln, 1, 1, w_gammaln, S),
      row("GAMMALN.PRECISE", "(x)", gammaln, 1, 1, w_gammaln, S),
      row("BETA.DIST", "(x, alpha, beta, cumulative, [A], [B])", "Beta distribution density or probability.", 4, 6,
          w_beta_dist, S),
      row("BETADIST", "(x, alpha, beta, [A], [B])", "Cumulative beta probability.", 3, 5, w_betadist, C),
      row("BETA.INV", "(probability, alpha, beta, [A], [B])", beta_inv, 3, 5, w_beta_inv, S),
      row("BETAINV", "(probability, alpha, beta, [A], [B])", beta_inv, 3, 5, w_beta_inv, C),
      row("LOGNORM.DIST", "(x, mean, standard_dev, cumulative)", "Lognormal density or probability.", 4, 4,
          w_lognorm_dist, S),
      row("LOGNORMDIST", "(x, mean, standard_dev)", "Cumulative lognormal probability.", 3, 3, w_lognorm_dist, C),
      row("LOGNORM.INV", "(probability, mean, standard_dev)", lognorm_inv, 3, 3, w_lognorm_inv, S),
      row("LOGINV", "(probability, mean, standard_dev)", lognorm_inv, 3, 3, w_lognorm_inv, C),
      row("WEIBULL.DIST", "(x, alpha, beta, cumulative)", weibull, 4, 4, w_weibull_dist, S),
      row("WEIBULL", "(x, alpha, beta, cumulative)", weibull, 4, 4, w_weibull_dist, C),
      row("HYPGEOM.DIST", "(sample_s, number_sample, population_s, number_pop, cumulative)",
          "Hypergeometric probability.", 5, 5, w_hypgeom_dist, S),
      row("HYPGEOMDIST", "(sample_s, number_sample, population_s, number_pop)",
          "Hypergeometric probability of an exact count.", 4, 4, w_hypgeom_dist, C),
      row("NEGBINOM.DIST", "(number_f, number_s, probability_s, cumulative)", negbinom, 4, 4, w_negbinom_dist, S),
      row("NEGBINOMDIST", "(number_f, number_s, probability_s)", negbinom, 3, 3, w_negbinom_dist, C),
      row("CONFIDENCE", "(alpha, standard_dev, size)", confidence, 3, 3, w_confidence_norm, C),
      row("CONFIDENCE.NORM", "(alpha, standard_dev, size)", confidence, 3, 3, w_confidence_norm, S),
      row("CONFIDENCE.T", "(alpha, standard_dev, size)",
          "Confidence interval half-width using Student's t distribution.", 3, 3, w_confidence_t, S),
      row("Z.TEST", "(array, x, [sigma])", z_test, 2, 3, w_z_test, S, Z_MASK),
      row("ZTEST", "(array, x, [sigma])", z_test, 2, 3, w_z_test, C, Z_MASK),
      row("FISHER", "(x)", "Fisher transformation.", 1, 1, w_fisher, S),
      row("FISHERINV", "(y)", "Inverse of the Fisher transformation.", 1, 1, w_fisherinv, S),
      row("PHI", "(x)", "Standard normal density.", 1, 1, w_phi, S),
      row("GAUSS", "(z)", "Probability that a standard normal value falls between the mean and z.", 1, 1, w_gauss,
          S),
  };
}

}  // namespace cellwright_functions::stat::detail
