// The statistical table as a whole (137 rows in the pickers' order) and the
// distribution and test rows in detail; the exponential-smoothing table.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cellwright_functions/function.h"
#include "cellwright_functions/modules.h"

namespace cellwright_functions {
namespace stat_dist_table_test {

// Expected row order, compared index by index, so a new function must be inserted here at the same
// position as in the table. An insertion ahead of NORM.DIST also moves the index 65 used by
// DistributionRowsInDetail.
const std::vector<std::string> kStatOrder = {
    "AVERAGE", "AVERAGEA", "MEDIAN", "MODE", "MODE.SNGL", "MODE.MULT", "STDEV", "STDEV.S", "STDEV.P", "STDEVP",
    "STDEVA", "STDEVPA", "VAR", "VAR.S", "VAR.P", "VARP", "VARA", "VARPA", "MIN", "MINA", "MAX", "MAXA", "LARGE",
    "SMALL", "RANK", "RANK.EQ", "RANK.AVG", "PERCENTILE", "PERCENTILE.INC", "PERCENTILE.EXC", "QUARTILE",
    "QUARTILE.INC", "QUARTILE.EXC", "PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC", "COUNT", "COUNTA",
    "COUNTBLANK", "CORREL", "PEARSON", "RSQ", "SLOPE", "INTERCEPT", "STEYX", "FORECAST", "FORECAST.LINEAR",
    "TREND", "GROWTH", "LINEST", "LOGEST", "COVARIANCE.P", "COVARIANCE.S", "COVAR", "DEVSQ", "AVEDEV", "GEOMEAN",
    "HARMEAN", "TRIMMEAN", "KURT", "SKEW", "SKEW.P", "STANDARDIZE", "FREQUENCY", "PROB", "NORM.DIST", "NORMDIST",
    "NORM.INV", "NORMINV", "NORM.S.DIST", "NORMSDIST", "NORM.S.INV", "NORMSINV", "T.DIST", "T.DIST.2T",
    "T.DIST.RT", "TDIST", "T.INV", "T.INV.2T", "TINV", "T.TEST", "TTEST", "CHISQ.DIST", "CHISQ.DIST.RT", "CHIDIST",
    "CHISQ.INV", "CHISQ.INV.RT", "CHIINV", "CHISQ.TEST", "CHITEST", "F.DIST", "F.DIST.RT", "FDIST", "F.INV",
    "F.INV.RT", "FINV", "F.TEST", "FTEST", "BINOM.DIST", "BINOMDIST", "BINOM.DIST.RANGE", "BINOM.INV", "CRITBINOM",
    "POISSON.DIST", "POISSON", "EXPON.DIST", "EXPONDIST", "GAMMA", "GAMMA.DIST", "GAMMADIST", "GAMMA.INV",
    "GAMMAINV", "GAMMALN", "GAMMALN.PRECISE", "BETA.DIST", "BETADIST", "BETA.INV", "BETAINV", "LOGNORM.DIST",
    "LOGNORMDIST", "LOGNORM.INV", "LOGINV", "WEIBULL.DIST", "WEIBULL", "HYPGEOM.DIST", "HYPGEOMDIST",
    "NEGBINOM.DIST", "NEGBINOMDIST", "CONFIDENCE", "CONFIDENCE.NORM", "CONFIDENCE.T", "Z.TEST", "ZTEST", "FISHER",
    "FISHERINV", "PHI", "GAUSS"};

// Membership here decides the expected category; a name outside the set must be Statistical. A
// name without a dot is no sufficient sign: GAMMALN and PHI have none and are still Statistical.
const std::set<std::string> kCompatibility = {
    "MODE",     "STDEV",    "STDEVP",    "VAR",         "VARP",     "RANK",        "PERCENTILE", "QUARTILE",
    "PERCENTRANK", "FORECAST", "COVAR",  "NORMDIST",    "NORMINV",  "NORMSDIST",   "NORMSINV",   "TDIST",
    "TINV",     "TTEST",    "CHIDIST",   "CHIINV",      "CHITEST",  "FDIST",       "FINV",       "FTEST",
    "BINOMDIST", "CRITBINOM", "POISSON", "EXPONDIST",   "GAMMADIST", "GAMMAINV",   "BETADIST",   "BETAINV",
    "LOGNORMDIST", "LOGINV", "WEIBULL",  "HYPGEOMDIST", "NEGBINOMDIST", "CONFIDENCE", "ZTEST"};

TEST(StatDistTable, AllRowsInTableOrder) {
  const auto rows = stat::specs();
  // Has to abort rather than continue, because the loop below indexes kStatOrder with positions
  // taken from rows.
  ASSERT_EQ(rows.size(), kStatOrder.size());
  // A name typed twice would silently collapse in the set, and this count exposes it.
  ASSERT_EQ(kCompatibility.size(), 39u);
  // Collects distinct function pointers, so two names served by the same wrapper count once.
  std::set<Func> wrappers;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, kStatOrder[i]) << i;
    EXPECT_EQ(rows[i].category, kCompatibility.count(rows[i].name) ? Category::Compatibility : Category::Statistical)
        << rows[i].name;
    EXPECT_FALSE(rows[i].is_volatile) << rows[i].name;
    // Aborts on a null pointer before it can enter the set and be counted as a wrapper.
    ASSERT_NE(rows[i].func, nullptr) << rows[i].name;
    wrappers.insert(rows[i].func);
    // Goes through the general lookup by name instead of this table, so the comparison below fails
    // if the name resolves to some other function.
    const FunctionSpec* found = lookup(rows[i].name);
    ASSERT_NE(found, nullptr) << rows[i].name;
    EXPECT_EQ(found->func, rows[i].func) << rows[i].name << " is taken by another module";
  }
  // 39 pairs of names share a wrapper.
  EXPECT_EQ(wrappers.size(), 98u);
}

// Runs separate passes over the same name index: lifting masks, argument counts, texts and shared
// wrappers. A pass names just the rows it samples, except the first, which walks from NORM.DIST to
// the end.
TEST(StatDistTable, DistributionRowsInDetail) {
  // Holds copies of the rows, so they stay valid after the loop that fills it. Later reads use
  // at(), which throws for an unknown name, where operator[] would insert an empty row.
  std::map<std::string, FunctionSpec> by;
  for (auto& r : stat::specs()) by.emplace(r.name, r);
  const std::size_t first = 65;  // NORM.DIST
  // Guards the literal index: if the order list shifts, the test stops here instead of checking
  // the wrong rows.
  ASSERT_EQ(kStatOrder[first], "NORM.DIST");
  // These functions take whole arrays in at least one position, so the uniform mask expected of
  // the other distribution rows does not fit them.
  const std::set<std::string> special_masks = {"T.TEST", "TTEST", "CHISQ.TEST", "CHITEST",
                                               "F.TEST", "FTEST", "Z.TEST", "ZTEST"};
  for (std::size_t i = first; i < kStatOrder.size(); ++i) {
    const auto& r = by.at(kStatOrder[i]);
    if (special_masks.count(r.name)) continue;
    // Compares the stored mask itself, not its effect, so a row that spelled out {1, 1} would
    // fail.
    EXPECT_EQ(r.scalar, std::vector<std::uint8_t>{1}) << r.name;
  }
  struct Mask {
    const char* name;
    // Indexed by argument position: 1 means an array there is spread element by element, 0 that it
    // is handed over whole. T.TEST keeps its two samples whole and lifts tails and type.
    std::vector<bool> lifted;
  };
  // Z.TEST takes at most three arguments but is probed at four positions, so the answer past its
  // last argument is fixed as well.
  for (const Mask& m : std::vector<Mask>{{"T.TEST", {0, 0, 1, 1}}, {"TTEST", {0, 0, 1, 1}},
                                         {"Z.TEST", {0, 1, 1, 1}}, {"ZTEST", {0, 1, 1, 1}},
                                         {"F.TEST", {0, 0, 0, 0}}, {"CHITEST", {0, 0, 0, 0}}}) {
    for (std::size_t k = 0; k < m.lifted.size(); ++k) EXPECT_EQ(by.at(m.name).lifts(k), m.lifted[k]) << m.name << k;
  }
  struct Count {
    const char* name;
    std::size_t min, max;
  };
  // Counts belong to the name, not the wrapper: NORM.S.DIST and NORMSDIST share one but take 2 and
  // 1 arguments. BETA.DIST allows 4 to 6 because A and B are optional; BETADIST has no cumulative
  // flag, which makes it 3 to 5 and puts A in fourth place.
  for (const Count& c : std::vector<Count>{{"NORM.S.DIST", 2, 2},  {"NORMSDIST", 1, 1},     {"LOGNORM.DIST", 4, 4},
                                           {"LOGNORMDIST", 3, 3},  {"BETA.DIST", 4, 6},     {"BETADIST", 3, 5},
                                           {"BETA.INV", 3, 5},     {"TDIST", 3, 3},         {"BINOM.DIST.RANGE", 3, 4},
                                           {"NEGBINOMDIST", 3, 3}, {"HYPGEOM.DIST", 5, 5},  {"HYPGEOMDIST", 4, 4},
                                           {"Z.TEST", 2, 3},       {"CONFIDENCE.T", 3, 3},  {"GAUSS", 1, 1}}) {
    EXPECT_EQ(by.at(c.name).min_args, c.min) << c.name;
    EXPECT_EQ(by.at(c.name).max_args, c.max) << c.name;
  }
  // Wording is pinned to the letter. Optional arguments stand in square brackets, so BETA.DIST
  // shows four plain names and two bracketed ones, matching its counts of 4 and 6.
  struct Texts {
    const char* name;
    const char* signature;
    const char* description;
  };
  for (const Texts& t : std::vector<Texts>{
           {"NORM.DIST", "NORM.DIST(x, mean, standard_dev, cumulative)",
            "Normal distribution density or cumulative probability."},
           {"NORMSDIST", "NORMSDIST(z)", "Standard normal cumulative probability."},
           {"BETA.DIST", "BETA.DIST(x, alpha, beta, cumulative, [A], [B])", "Beta distribution density or probability."},
           {"T.INV", "T.INV(probability, deg_freedom)", "Left-tailed inverse of Student's t distribution."},
           {"HYPGEOMDIST", "HYPGEOMDIST(sample_s, number_sample, population_s, number_pop)",
            "Hypergeometric probability of an exact count."},
           {"BINOM.INV", "BINOM.INV(trials, probability_s, alpha)",
            "Smallest success count whose cumulative binomial probability reaches alpha."},
           {"Z.TEST", "Z.TEST(array, x, [sigma])", "One-tailed probability of a z-test."},
           {"GAUSS", "GAUSS(z)", "Probability that a standard normal value falls between the mean and z."},
       }) {
    EXPECT_EQ(by.at(t.name).signature, t.signature);
    EXPECT_EQ(by.at(t.name).description, t.description);
  }
  // The wrapper total in AllRowsInTableOrder says how many names share; these pairs say which
  // ones, for a sample.
  const std::pair<const char*, const char*> shared[] = {
      {"NORM.DIST", "NORMDIST"},     {"NORM.S.DIST", "NORMSDIST"},   {"LOGNORM.DIST", "LOGNORMDIST"},
      {"T.INV.2T", "TINV"},          {"CHISQ.INV.RT", "CHIINV"},     {"F.TEST", "FTEST"},
      {"GAMMALN", "GAMMALN.PRECISE"}, {"BETA.INV", "BETAINV"},       {"HYPGEOM.DIST", "HYPGEOMDIST"},
      {"NEGBINOM.DIST", "NEGBINOMDIST"}, {"CONFIDENCE", "CONFIDENCE.NORM"}, {"Z.TEST", "ZTEST"},
      {"BINOM.INV", "CRITBINOM"}};
  for (auto [a, b] : shared) EXPECT_EQ(by.at(a).func, by.at(b).func) << a << " " << b;
  // Related functions that compute different things keep their own wrappers.
  EXPECT_NE(by.at("BETA.DIST").func, by.at("BETADIST").func);
  // One uses a normal quantile, the other a Student's t quantile: for alpha 0.05, deviation 2.5
  // and size 50 they give about 0.6930 and 0.7105.
  EXPECT_NE(by.at("CONFIDENCE.NORM").func, by.at("CONFIDENCE.T").func);
  // TDIST takes the number of tails as a third argument, while T.DIST.2T is fixed at two.
  EXPECT_NE(by.at("T.DIST.2T").func, by.at("TDIST").func);
}

// The four rows are checked against parallel arrays, so names, min, max and lifted must keep the
// same order.
TEST(EtsTable, FourRows) {
  const auto rows = ets::specs();
  ASSERT_EQ(rows.size(), 4u);
  const char* names[] = {"FORECAST.ETS", "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY", "FORECAST.ETS.STAT"};
  const std::size_t min[] = {3, 3, 2, 3}, max[] = {6, 7, 4, 6};
  // Eight positions are probed, one more than the largest maximum of 7. The first two functions
  // start with a target that lifts, which puts the whole arrays at positions 1 and 2; the other
  // two have no target and start with the arrays.
  const std::vector<std::vector<bool>> lifted = {{1, 0, 0, 1, 1, 1, 1, 1},
                                                 {1, 0, 0, 1, 1, 1, 1, 1},
                                                 {0, 0, 1, 1, 1, 1, 1, 1},
                                                 {0, 0, 1, 1, 1, 1, 1, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].name, names[i]);
    EXPECT_EQ(rows[i].min_args, min[i]) << names[i];
    EXPECT_EQ(rows[i].max_args, max[i]) << names[i];
    EXPECT_EQ(rows[i].category, Category::Statistical);
    EXPECT_FALSE(rows[i].is_volatile);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The bracket keeps FORECAST.ETS from matching the signature of FORECAST.ETS.STAT.
    EXPECT_EQ(rows[i].signature.rfind(rows[i].name + "(", 0), 0u);
    for (std::size_t k = 0; k < lifted[i].size(); ++k) EXPECT_EQ(rows[i].lifts(k), lifted[i][k]) << names[i] << k;
    // Stops before the next line would dereference a null result.
    ASSERT_NE(lookup(names[i]), nullptr);
    EXPECT_EQ(lookup(names[i])->func, rows[i].func);
  }
  EXPECT_EQ(rows[3].description,
            "A statistic of the FORECAST.ETS model: 1 alpha, 2 beta, 3 gamma, 4 MASE, 5 SMAPE, 6 MAE, 7 RMSE, 8 step "
            "size.");
}

}  // namespace
}  // namespace cellwright_functions
