/*
 * Decides which function names carry a prefix in a stored file. prefixed builds the stored
 * spelling of a name from the table of newer functions, and prefix_dropped tells whether a name is
 * one whose prefix is removed, which covers that table and a short list of further names. Both
 * work on names without their prefix, and they share no state beyond the constant tables.
 */
#include "cellwright_formula/file_names.h"

#include <algorithm>
#include <iterator>

#include "plv_base/ascii.h"

namespace cellwright_formula::file_names {
namespace {

// The canonical names a file stores with "_xlfn." before them, in ASCII order; the two with
// their own "_xlws." stand last. NETWORKDAYS.INTL and WORKDAY.INTL are not here: Excel stores
// them bare, and other readers show #NAME? for the prefixed form (reading takes both).
constexpr std::string_view kNewer[] = {
    "ACOT",
    "ACOTH",
    "AGGREGATE",
    "ARABIC",
    "ARRAYTOTEXT",
    "BASE",
    "BETA.DIST",
    "BETA.INV",
    "BINOM.DIST",
    "BINOM.DIST.RANGE",
    "BINOM.INV",
    "BITAND",
    "BITLSHIFT",
    "BITOR",
    "BITRSHIFT",
    "BITXOR",
    "BYCOL",
    "BYROW",
    "CEILING.MATH",
    "CEILING.PRECISE",
    "CHISQ.DIST",
    "CHISQ.DIST.RT",
    "CHISQ.INV",
    "CHISQ.INV.RT",
    "CHISQ.TEST",
    "CHOOSECOLS",
    "CHOOSEROWS",
    "COMBINA",
    "CONCAT",
    "CONFIDENCE.NORM",
    "CONFIDENCE.T",
    "COT",
    "COTH",
    "COVARIANCE.P",
    "COVARIANCE.S",
    "CSC",
    "CSCH",
    "DAYS",
    "DECIMAL",
    "DROP",
    "ENCODEURL",
    "ERF.PRECISE",
    "ERFC.PRECISE",
    "EXPAND",
    "EXPON.DIST",
    "F.DIST",
    "F.DIST.RT",
    "F.INV",
    "F.INV.RT",
    "F.TEST",
    "FIELDVALUE",
    "FILTERXML",
    "FLOOR.MATH",
    "FLOOR.PRECISE",
    "FORECAST.ETS",
    "FORECAST.ETS.CONFINT",
    "FORECAST.ETS.SEASONALITY",
    "FORECAST.ETS.STAT",
    "FORECAST.LINEAR",
    "FORMULATEXT",
    "GAMMA",
    "GAMMA.DIST",
    "GAMMA.INV",
    "GAMMALN.PRECISE",
    "GAUSS",
    "GROUPBY",
    "HSTACK",
    "HYPGEOM.DIST",
    "IFNA",
    "IFS",
    "IMAGE",
    "IMCOSH",
    "IMCOT",
    "IMCSC",
    "IMCSCH",
    "IMSEC",
    "IMSECH",
    "IMSINH",
    "IMTAN",
    "ISFORMULA",
    "ISOMITTED",
    "ISOWEEKNUM",
    "LAMBDA",
    "LET",
    "LOGNORM.DIST",
    "LOGNORM.INV",
    "MAKEARRAY",
    "MAP",
    "MAXIFS",
    "MINIFS",
    "MODE.MULT",
    "MODE.SNGL",
    "MUNIT",
    "NEGBINOM.DIST",
    "NORM.DIST",
    "NORM.INV",
    "NORM.S.DIST",
    "NORM.S.INV",
    "NUMBERVALUE",
    "PDURATION",
    "PERCENTILE.EXC",
    "PERCENTILE.INC",
    "PERCENTOF",
    "PERCENTRANK.EXC",
    "PERCENTRANK.INC",
    "PERMUTATIONA",
    "PHI",
    "PIVOTBY",
    "POISSON.DIST",
    "QUARTILE.EXC",
    "QUARTILE.INC",
    "RANDARRAY",
    "RANK.AVG",
    "RANK.EQ",
    "REDUCE",
    "REGEXEXTRACT",
    "REGEXREPLACE",
    "REGEXTEST",
    "RRI",
    "SCAN",
    "SEC",
    "SECH",
    "SEQUENCE",
    "SHEET",
    "SHEETS",
    "SINGLE",
    "SKEW.P",
    "SORTBY",
    "STDEV.P",
    "STDEV.S",
    "SWITCH",
    "T.DIST",
    "T.DIST.2T",
    "T.DIST.RT",
    "T.INV",
    "T.INV.2T",
    "T.TEST",
    "TAKE",
    "TEXTAFTER",
    "TEXTBEFORE",
    "TEXTJOIN",
    "TEXTSPLIT",
    "TOCOL",
    "TOROW",
    "TRIMRANGE",
    "UNICHAR",
    "UNICODE",
    "UNIQUE",
    "VALUETOTEXT",
    "VAR.P",
    "VAR.S",
    "VSTACK",
    "WEBSERVICE",
    "WEIBULL.DIST",
    "WRAPCOLS",
    "WRAPROWS",
    "XLOOKUP",
    "XMATCH",
    "XOR",
    "Z.TEST",
    "_xlws.FILTER",
    "_xlws.SORT",
};
// Catches an entry lost or added by accident; a deliberate change to the table must update this
// count. The search below is linear, so the order of entries does not affect its result.
static_assert(sizeof(kNewer) / sizeof(kNewer[0]) == 162);

// Read with or without a prefix, written by the package writer without one or as operators.
constexpr std::string_view kAlsoDropped[] = {
    "ANCHORARRAY", "NETWORKDAYS.INTL", "WORKDAY.INTL", "_TRO_ALL", "_TRO_LEADING", "_TRO_TRAILING",
};

}  // namespace

// Takes a name in either case and returns it in upper case: ifna gives _xlfn.IFNA, sort gives
// _xlfn._xlws.SORT, and SUM gives nullopt. A name that already has its prefix matches no entry and
// gives nullopt too.
std::optional<std::string> prefixed(std::string_view name) {
  const std::string up = plv_base::ascii::upper(name);
  for (std::string_view e : kNewer) {
    // substr clamps the length, so short entries such as IFS are fine here. The substr(6) below
    // would throw on them, which is why it comes after this test.
    if (e.substr(0, 6) == "_xlws.") {
      if (e.substr(6) == up) return "_xlfn._xlws." + up;
    } else if (e == up) {
      return "_xlfn." + up;
    }
  }
  return std::nullopt;
}

// The name must already be in upper case, because the second list is compared exactly.
// NETWORKDAYS.INTL shows the difference between the two functions: prefixed gives nullopt for it,
// yet this returns true.
bool prefix_dropped(std::string_view upper_name) {
  return prefixed(upper_name).has_value() ||
         std::find(std::begin(kAlsoDropped), std::end(kAlsoDropped), upper_name) !=
             std::end(kAlsoDropped);
}

}  // namespace cellwright_formula::file_names
