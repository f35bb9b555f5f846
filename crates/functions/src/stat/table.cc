/*
 * Merges two separately written groups of function rows into one list with a fixed order. The rows
 * are first indexed by name, then moved out by walking the name list, so their order inside each
 * group has no effect. A row whose name is not in the list is left out of the result.
 */
#include <string_view>
#include <unordered_map>

#include "cellwright_functions/modules.h"
#include "rows.h"

namespace cellwright_functions::stat {
namespace {

// The module's names in the order the function pickers list them.
constexpr std::string_view kOrder[] = {
    "AVERAGE", "AVERAGEA", "MEDIAN", "MODE", "MODE.SNGL", "MODE.MULT", "STDEV", "STDEV.S", "STDEV.P", "STDEVP",
    "STDEVA", "STDEVPA", "VAR", "VAR.S", "VAR.P", "VARP", "VARA", "VARPA", "MIN", "MINA", "MAX", "MAXA", "LARGE",
    "SMALL", "RANK", "RANK.EQ", "RANK.AVG", "PERCENTILE", "PERCENTILE.INC", "PERCENTILE.EXC", "QUARTILE",
    "QUARTILE.INC", "QUARTILE.EXC", "PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC", "COUNT", "COUNTA",
    "COUNTBLANK", "CORREL", "PEARSON", "RSQ", "SLOPE", "INTERCEPT", "STEYX", "FORECAST", "FORECAST.LINEAR", "TREND",
    "GROWTH", "LINEST", "LOGEST", "COVARIANCE.P", "COVARIANCE.S", "COVAR", "DEVSQ", "AVEDEV", "GEOMEAN", "HARMEAN",
    "TRIMMEAN", "KURT", "SKEW", "SKEW.P", "STANDARDIZE", "FREQUENCY", "PROB", "NORM.DIST", "NORMDIST", "NORM.INV",
    "NORMINV", "NORM.S.DIST", "NORMSDIST", "NORM.S.INV", "NORMSINV", "T.DIST", "T.DIST.2T", "T.DIST.RT", "TDIST",
    "T.INV", "T.INV.2T", "TINV", "T.TEST", "TTEST", "CHISQ.DIST", "CHISQ.DIST.RT", "CHIDIST", "CHISQ.INV",
    "CHISQ.INV.RT", "CHIINV", "CHISQ.TEST", "CHITEST", "F.DIST", "F.DIST.RT", "FDIST", "F.INV", "F.INV.RT", "FINV",
    "F.TEST", "FTEST", "BINOM.DIST", "BINOMDIST", "BINOM.DIST.RANGE", "BINOM.INV", "CRITBINOM", "POISSON.DIST",
    "POISSON", "EXPON.DIST", "EXPONDIST", "GAMMA", "GAMMA.DIST", "GAMMADIST", "GAMMA.INV", "GAMMAINV", "GAMMALN",
    "GAMMALN.PRECISE", "BETA.DIST", "BETADIST", "BETA.INV", "BETAINV", "LOGNORM.DIST", "LOGNORMDIST",
    "LOGNORM.INV", "LOGINV", "WEIBULL.DIST", "WEIBULL", "HYPGEOM.DIST", "HYPGEOMDIST", "NEGBINOM.DIST",
    "NEGBINOMDIST", "CONFIDENCE", "CONFIDENCE.NORM", "CONFIDENCE.T", "Z.TEST", "ZTEST", "FISHER", "FISHERINV",
    "PHI", "GAUSS",
};
// Adding or removing a name must change this count as well. It checks the number of names only,
// not their spelling or uniqueness.
static_assert(std::size(kOrder) == 137);

}  // namespace

std::vector<FunctionSpec> specs() {
  // The two halves of the table are written separately; rows are taken in
  // the order above, and a name with no row yet is simply absent.
  std::unordered_map<std::string, FunctionSpec> by_name;
  for (auto* half : {&detail::descriptive_rows, &detail::distribution_rows}) {
    for (auto& r : half()) {
      std::string name = r.name;
      // The name is copied out beforehand because the row is moved in the same call. emplace keeps
      // the first row for a name, so a descriptive row wins over a distribution row of the same
      // name.
      by_name.emplace(std::move(name), std::move(r));
    }
  }
  std::vector<FunctionSpec> out;
  out.reserve(std::size(kOrder));
  for (std::string_view name : kOrder) {
    auto it = by_name.find(std::string(name));
    // The row is moved out of the map, so a name may stand in kOrder only once: a second lookup
    // would find a moved-from row.
    if (it != by_name.end()) out.push_back(std::move(it->second));
  }
  return out;
}

}  // namespace cellwright_functions::stat
