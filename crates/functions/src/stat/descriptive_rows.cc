/*
 * Builds the table of descriptive statistics functions, from averages and rankings to regression,
 * and ties each worksheet name to the handler that computes it. Each entry passes through a small
 * local helper that joins name and parameter text into a signature and supplies the usual
 * category. Nothing is calculated here: the handlers are only stored as pointers. Several names
 * may share one handler, so a change to that handler reaches every row that names it.
 */
#include <utility>

#include "rows.h"
#include "stat_internal.h"

namespace cellwright_functions::stat::detail {
namespace {

// Keeps the table short by letting a row leave out its category, which then becomes Statistical.
// Rows kept under an older name pass Compatibility as the last argument. The mask is taken by
// value, so a caller can hand over a shared constant and this function still owns a copy it may
// move from.
FunctionSpec row(const char* name, std::vector<std::uint8_t> mask, const char* params, const char* desc,
                 std::size_t min, std::size_t max, Func f, Category cat = Category::Statistical) {
  // The values are positional, so their order has to match FunctionSpec. The name is turned into a
  // std::string first because two plain character pointers cannot be added. For example, "LARGE"
  // with "(array, k)" gives the signature "LARGE(array, k)", while the bare name is stored
  // separately.
  return FunctionSpec{name, std::move(mask), std::string(name) + params, desc, min, max, f, cat, false};
}

}  // namespace

// Returns a newly built vector on each call, so the caller owns the result and may change it
// without affecting later calls. To add a function, add a row whose mask, signature text and
// argument limits agree with what its handler reads.
std::vector<FunctionSpec> descriptive_rows() {
  using C = Category;
  // Mask entries follow argument positions. In Fc{1, 0, 0}, used for (x, known_ys, known_xs), the
  // 1 belongs to the single value x and the zeros to the two arrays; Rank{1, 0, 1} likewise puts
  // its 0 on ref. W and L hold one entry yet serve rows with several parameters, so a mask's
  // length need not equal the argument count.
  const std::vector<std::uint8_t> W{0}, L{1}, DataK{0, 1}, Rank{1, 0, 1}, PRank{0, 1, 1}, Fc{1, 0, 0},
      Prob{0, 0, 1, 1};
  // Short name for the upper argument limit of rows that accept an open-ended list. Rows with a
  // fixed signature give a number instead, such as 2 and 3 for RANK, whose order argument is
  // optional.
  constexpr std::size_t U = kUnbounded;
  // Signature and description texts used by more than one row are held once, so an older name and
  // its newer form cannot drift apart in wording.
  const char* nums = "(number1, [number2], ...)";
  // Marks rows where values other than plain numbers matter, such as the variants that count text
  // as 0, and also COUNT and COUNTA.
  const char* vals = "(value1, [value2], ...)";
  const char* two = "(array1, array2)";
  // The y values come first here, and the order matters: swapping the arrays changes a slope or an
  // intercept. CORREL and PEARSON give the same answer either way round and use the neutral text
  // above.
  const char* yx = "(known_ys, known_xs)";
  const char* most = "Most frequently occurring number.";
  const char* sstd = "Sample standard deviation.";
  const char* pstd = "Population standard deviation.";
  const char* svar = "Sample variance.";
  const char* pvar = "Population variance.";
  const char* pcov = "Population covariance of paired values.";
  // Shared by FORECAST and FORECAST.LINEAR, which differ only in name and category.
  const char* fc = "Predicts a value along a linear trend.";
  // Belongs to the inclusive percentile rows only. The exclusive form has its own text, because
  // there k may not be 0 or 1.
  const char* pinc = "k-th percentile, k from 0 to 1 inclusive.";
  // Each row reads: name, mask, parameter text, description, fewest arguments, most arguments,
  // handler, and optionally a category. A bracketed parameter should agree with the limits: PROB
  // shows three required parameters and one optional, hence 3 and 4. Aliases such as STDEV and
  // STDEV.S must keep the same handler to go on returning equal results.
  return {
      row("AVERAGE", W, nums, "Arithmetic mean of the numbers.", 1, U, w_average),
      row("AVERAGEA", W, vals, "Mean counting text as 0 and logical values as 1 or 0.", 1, U, w_averagea),
      row("MEDIAN", W, nums, "Middle value of the numbers.", 1, U, w_median),
      row("MODE", W, nums, most, 1, U, w_mode_sngl, C::Compatibility),
      row("MODE.SNGL", W, nums, most, 1, U, w_mode_sngl),
      row("MODE.MULT", W, nums, "Vertical array of all the most frequent numbers.", 1, U, w_mode_mult),
      row("STDEV", W, nums, sstd, 1, U, w_stdev_s, C::Compatibility),
      row("STDEV.S", W, nums, sstd, 1, U, w_stdev_s),
      row("STDEV.P", W, nums, pstd, 1, U, w_stdev_p),
      row("STDEVP", W, nums, pstd, 1, U, w_stdev_p, C::Compatibility),
      row("STDEVA", W, vals, "Sample standard deviation counting text as 0 and logicals as 1/0.", 1, U, w_stdeva),
      row("STDEVPA", W, vals, "Population standard deviation counting text as 0 and logicals as 1/0.", 1, U,
          w_stdevpa),
      row("VAR", W, nums, svar, 1, U, w_var_s, C::Compatibility),
      row("VAR.S", W, nums, svar, 1, U, w_var_s),
      row("VAR.P", W, nums, pvar, 1, U, w_var_p),
      row("VARP", W, nums, pvar, 1, U, w_var_p, C::Compatibility),
      row("VARA", W, vals, "Sample variance counting text as 0 and logicals as 1/0.", 1, U, w_vara),
      row("VARPA", W, vals, "Population variance counting text as 0 and logicals as 1/0.", 1, U, w_varpa),
      row("MIN", W, nums, "Smallest number (0 when there are none).", 0, U, w_min),
      row("MINA", W, vals, "Smallest value counting text as 0 and logicals as 1/0.", 1, U, w_mina),
      row("MAX", W, nums, "Largest number (0 when there are none).", 1, U, w_max),
      row("MAXA", W, vals, "Largest value counting text as 0 and logicals as 1/0.", 1, U, w_maxa),
      row("LARGE", DataK, "(array, k)", "The k-th largest number in a data set.", 2, 2, w_large),
      row("SMALL", DataK, "(array, k)", "The k-th smallest number in a data set.", 2, 2, w_small),
      row("RANK", Rank, "(number, ref, [order])", "Rank of a number within a list.", 2, 3, w_rank_eq,
          C::Compatibility),
      row("RANK.EQ", Rank, "(number, ref, [order])", "Rank of a number within a list; ties share the top rank.", 2,
          3, w_rank_eq),
      row("RANK.AVG", Rank, "(number, ref, [order])", "Rank of a number within a list; ties get the average rank.",
          2, 3, w_rank_avg),
      row("PERCENTILE", DataK, "(array, k)", pinc, 2, 2, w_percentile_inc, C::Compatibility),
      row("PERCENTILE.INC", DataK, "(array, k)", pinc, 2, 2, w_percentile_inc),
      row("PERCENTILE.EXC", DataK, "(array, k)", "k-th percentile, k strictly between 0 and 1.", 2, 2,
          w_percentile_exc),
      row("QUARTILE", DataK, "(array, quart)", "Quartile (0\u20134) of a data set.", 2, 2, w_quartile_inc,
          C::Compatibility),
      row("QUARTILE.INC", DataK, "(array, quart)", "Quartile (0\u20134) of a data set, inclusive method.", 2, 2,
          w_quartile_inc),
      row("QUARTILE.EXC", DataK, "(array, quart)", "Quartile (1\u20133) of a data set, exclusive method.", 2, 2,
          w_quartile_exc),
      row("PERCENTRANK", PRank, "(array, x, [significance])",
          "Relative standing of a value as a fraction of the data set.", 2, 3, w_percentrank_inc, C::Compatibility),
      row("PERCENTRANK.INC", PRank, "(array, x, [significance])", "Relative standing of a value from 0 to 1 inclusive.",
          2, 3, w_percentrank_inc),
      row("PERCENTRANK.EXC", PRank, "(array, x, [significance])",
          "Relative standing of a value strictly between 0 and 1.", 2, 3, w_percentrank_exc),
      row("COUNT", W, vals, "Counts the numbers.", 1, U, w_count),
      row("COUNTA", W, vals, "Counts the non-empty values.", 1, U, w_counta),
      row("COUNTBLANK", W, "(range)", "Counts empty cells and empty text in a range.", 1, 1, w_countblank),
      row("CORREL", W, two, "Correlation coefficient of two data sets.", 2, 2, w_correl),
      row("PEARSON", W, two, "Pearson product-moment correlation coefficient.", 2, 2, w_correl),
      row("RSQ", W, yx, "Square of the correlation coefficient.", 2, 2, w_rsq),
      row("SLOPE", W, yx, "Slope of the least-squares regression line.", 2, 2, w_slope),
      row("INTERCEPT", W, yx, "Y-intercept of the least-squares regression line.", 2, 2, w_intercept),
      row("STEYX", W, yx, "Standard error of predicted y values in a regression.", 2, 2, w_steyx),
      row("FORECAST", Fc, "(x, known_ys, known_xs)", fc, 3, 3, w_forecast, C::Compatibility),
      row("FORECAST.LINEAR", Fc, "(x, known_ys, known_xs)", fc, 3, 3, w_forecast),
      row("TREND", W, "(known_ys, [known_xs], [new_xs], [const])", "Values along a least-squares linear fit.", 1, 4,
          w_trend),
      row("GROWTH", W, "(known_ys, [known_xs], [new_xs], [const])",
          "Values along a fitted exponential growth curve.", 1, 4, w_growth),
      row("LINEST", W, "(known_ys, [known_xs], [const], [stats])",
          "Least-squares line coefficients and optional regression statistics.", 1, 4, w_linest),
      row("LOGEST", W, "(known_ys, [known_xs], [const], [stats])",
          "Exponential curve coefficients and optional regression statistics.", 1, 4, w_logest),
      row("COVARIANCE.P", W, two, pcov, 2, 2, w_covariance_p),
      row("COVARIANCE.S", W, two, "Sample covariance of paired values.", 2, 2, w_covariance_s),
      row("COVAR", W, two, pcov, 2, 2, w_covariance_p, C::Compatibility),
      row("DEVSQ", W, nums, "Sum of squared deviations from the mean.", 1, U, w_devsq),
      row("AVEDEV", W, nums, "Average absolute deviation from the mean.", 1, U, w_avedev),
      row("GEOMEAN", W, nums, "Geometric mean of positive numbers.", 1, U, w_geomean),
      row("HARMEAN", W, nums, "Harmonic mean of positive numbers.", 1, U, w_harmean),
      row("TRIMMEAN", DataK, "(array, percent)", "Mean after trimming a fraction of points from both ends.", 2, 2,
          w_trimmean),
      row("KURT", W, nums, "Excess kurtosis of a sample.", 1, U, w_kurt),
      row("SKEW", W, nums, "Sample skewness.", 1, U, w_skew),
      row("SKEW.P", W, nums, "Population skewness.", 1, U, w_skew_p),
      row("STANDARDIZE", L, "(x, mean, standard_dev)", "Z-score of a value.", 3, 3, w_standardize),
      row("FREQUENCY", W, "(data_array, bins_array)", "Counts how many values fall into each bin, as a vertical array.",
          2, 2, w_frequency),
      row("PROB", Prob, "(x_range, prob_range, lower_limit, [upper_limit])",
          "Probability that values fall between two limits.", 3, 4, w_prob),
  };
}

}  // namespace cellwright_functions::stat::detail
