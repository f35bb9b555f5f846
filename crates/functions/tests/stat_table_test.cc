// The descriptive rows of the statistical table: order, masks, counts,
// categories and the rows that share one wrapper.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "cellwright_functions/function.h"
#include "cellwright_functions/modules.h"

namespace cellwright_functions {
namespace stat_table_test {

// The sequence matters as well as the names: entry i is compared with row i of the table, so a
// descriptive row added or moved there needs the same change here. The category test walks the
// same list.
const std::vector<std::string> kDescriptive = {
    "AVERAGE", "AVERAGEA", "MEDIAN", "MODE", "MODE.SNGL", "MODE.MULT", "STDEV", "STDEV.S", "STDEV.P", "STDEVP",
    "STDEVA", "STDEVPA", "VAR", "VAR.S", "VAR.P", "VARP", "VARA", "VARPA", "MIN", "MINA", "MAX", "MAXA", "LARGE",
    "SMALL", "RANK", "RANK.EQ", "RANK.AVG", "PERCENTILE", "PERCENTILE.INC", "PERCENTILE.EXC", "QUARTILE",
    "QUARTILE.INC", "QUARTILE.EXC", "PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC", "COUNT", "COUNTA",
    "COUNTBLANK", "CORREL", "PEARSON", "RSQ", "SLOPE", "INTERCEPT", "STEYX", "FORECAST", "FORECAST.LINEAR", "TREND",
    "GROWTH", "LINEST", "LOGEST", "COVARIANCE.P", "COVARIANCE.S", "COVAR", "DEVSQ", "AVEDEV", "GEOMEAN", "HARMEAN",
    "TRIMMEAN", "KURT", "SKEW", "SKEW.P", "STANDARDIZE", "FREQUENCY", "PROB"};

TEST(StatTable, DescriptiveRowsLeadTheTableInOrder) {
  const auto rows = stat::specs();
  // Must be fatal: the loop below indexes rows with positions from kDescriptive and would run past
  // the end of a shorter table. A longer table is accepted, and its extra rows are not looked at.
  ASSERT_GE(rows.size(), kDescriptive.size());
  for (std::size_t i = 0; i < kDescriptive.size(); ++i) {
    EXPECT_EQ(rows[i].name, kDescriptive[i]) << i;
    // A reverse search starting at position 0 can match at index 0 alone, so this is a starts-with
    // test. The signature has to open with the row's own name and a parenthesis, as in "PROB(".
    EXPECT_EQ(rows[i].signature.rfind(rows[i].name + "(", 0), 0u) << rows[i].name;
    EXPECT_EQ(rows[i].signature.back(), ')') << rows[i].name;
    EXPECT_FALSE(rows[i].description.empty()) << rows[i].name;
    EXPECT_FALSE(rows[i].is_volatile) << rows[i].name;
    // The registry finds this module's row, not another module's.
    EXPECT_EQ(lookup(rows[i].name)->func, rows[i].func) << rows[i].name;
  }
}

TEST(StatTable, CategoriesCountsAndMasks) {
  // Names in this set must be in the Compatibility category, and every other name in kDescriptive
  // must be Statistical.
  const std::set<std::string> compat = {"MODE", "STDEV", "STDEVP", "VAR", "VARP", "RANK", "PERCENTILE", "QUARTILE",
                                        "PERCENTRANK", "FORECAST", "COVAR"};
  std::map<std::string, const FunctionSpec*> by;
  const auto rows = stat::specs();
  // The map stores pointers to the specs reached through rows, not copies, so rows has to stay in
  // scope for as long as the map is used.
  for (const auto& r : rows) by[r.name] = &r;
  for (const auto& name : kDescriptive) {
    // The assertion also protects the lookups below. Indexing the map with an absent name would
    // insert a null pointer, which would then be dereferenced, so names used in the Count and Mask
    // lists should also appear in kDescriptive.
    ASSERT_TRUE(by.count(name)) << name;
    EXPECT_EQ(by[name]->category, compat.count(name) ? Category::Compatibility : Category::Statistical) << name;
  }
  struct Count {
    const char* name;
    std::size_t min, max;
  };
  for (const Count& c : std::initializer_list<Count>{{"MIN", 0, kUnbounded}, {"MAX", 1, kUnbounded},
                                                     {"MINA", 1, kUnbounded}, {"LARGE", 2, 2}, {"RANK.AVG", 2, 3},
                                                     {"PERCENTRANK.EXC", 2, 3}, {"COUNTBLANK", 1, 1},
                                                     {"FORECAST", 3, 3}, {"TREND", 1, 4}, {"PROB", 3, 4}}) {
    EXPECT_EQ(by[c.name]->min_args, c.min) << c.name;
    EXPECT_EQ(by[c.name]->max_args, c.max) << c.name;
  }
  struct Mask {
    const char* name;
    std::vector<bool> lifted;  // positions 0, 1, 2, 3
  };
  // A 1 marks a position where an array argument is mapped element by element, and a 0 one where
  // the array is handed over whole. RANK has {1, 0, 1, 1}: number and order are lifted, the data
  // range is not. Four positions are checked even for functions that take fewer, so LARGE, with
  // two arguments, must still report its last two positions as lifted.
  for (const Mask& m : std::initializer_list<Mask>{{"AVERAGE", {0, 0, 0, 0}}, {"LARGE", {0, 1, 1, 1}},
                                                   {"TRIMMEAN", {0, 1, 1, 1}}, {"RANK", {1, 0, 1, 1}},
                                                   {"PERCENTRANK", {0, 1, 1, 1}}, {"FORECAST.LINEAR", {1, 0, 0, 0}},
                                                   {"PROB", {0, 0, 1, 1}}, {"STANDARDIZE", {1, 1, 1, 1}},
                                                   {"LINEST", {0, 0, 0, 0}}, {"FREQUENCY", {0, 0, 0, 0}}}) {
    for (std::size_t k = 0; k < m.lifted.size(); ++k) EXPECT_EQ(by[m.name]->lifts(k), m.lifted[k]) << m.name << k;
  }
  EXPECT_EQ(by["QUARTILE"]->description, "Quartile (0\u20134) of a data set.");
  EXPECT_EQ(by["AVERAGE"]->signature, "AVERAGE(number1, [number2], ...)");
  EXPECT_EQ(by["PROB"]->signature, "PROB(x_range, prob_range, lower_limit, [upper_limit])");
}

TEST(StatTable, PairedNamesShareOneWrapper) {
  // Equal func values mean that both names run the same code, so their results cannot drift apart.
  // Each name must be registered, because the result of lookup is dereferenced directly. The
  // inequalities after the loop guard the opposite case: RANK.AVG and COVARIANCE.S need code of
  // their own.
  const std::pair<const char*, const char*> pairs[] = {
      {"MODE", "MODE.SNGL"},       {"STDEV", "STDEV.S"},      {"STDEV.P", "STDEVP"},
      {"VAR", "VAR.S"},            {"VAR.P", "VARP"},         {"RANK", "RANK.EQ"},
      {"PERCENTILE", "PERCENTILE.INC"}, {"QUARTILE", "QUARTILE.INC"}, {"PERCENTRANK", "PERCENTRANK.INC"},
      {"CORREL", "PEARSON"},       {"FORECAST", "FORECAST.LINEAR"}, {"COVARIANCE.P", "COVAR"}};
  for (const auto& [a, b] : pairs) EXPECT_EQ(lookup(a)->func, lookup(b)->func) << a << " " << b;
  EXPECT_NE(lookup("RANK.EQ")->func, lookup("RANK.AVG")->func);
  EXPECT_NE(lookup("COVARIANCE.P")->func, lookup("COVARIANCE.S")->func);
}

}  // namespace
}  // namespace cellwright_functions
