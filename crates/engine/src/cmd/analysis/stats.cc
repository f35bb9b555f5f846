// The single-variable and matrix tools: descriptive statistics, rank and percentile, the
// histogram, correlation and covariance, moving average and exponential smoothing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "cmd/analysis/analysis.h"
#include "cmd/solver/model.h"

namespace cellwright_engine::cmd::analysis {

namespace {

// Computes the descriptive, ranking, histogram, pairwise and forecasting reports, each as a Grid
// with positions relative to its own corner. A tool reads its parameters and cells, returns early
// on bad input, and then fills the grid; a statistic undefined for the data becomes an error cell
// instead of failing the report. The two matrix tools share triangle and differ in the function
// they pass it, while both forecasting tools build a list of optional forecasts and leave layout
// and standard errors to forecast_grid.
constexpr std::size_t kMaxBins = 100000;

// IEEE total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int64_t total_order_key(double x) {
  const auto i = std::bit_cast<std::int64_t>(x);
  // Negative doubles grow in magnitude as their bits grow, so all bits but the sign are flipped
  // for them. -0 becomes -1, just below the key 0 of +0.
  return i ^ ((i >> 63) & INT64_MAX);
}

// Plain < is no valid ordering once a NaN is present; the integer keys order every bit pattern.
void sort_total(std::vector<double>& x) {
  std::stable_sort(x.begin(), x.end(),
                   [](double a, double b) { return total_order_key(a) < total_order_key(b); });
}

// The cells of a rectangle row by row, its top-left one dropped with labels.
Or<std::vector<double>> flat_numbers(const Session& session, const Json& params,
                                     std::initializer_list<std::string_view> keys) {
  auto in = input_range(session, params, keys);
  if (failed(in)) return err(in);
  const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(in);
  const auto* s = session.active_doc()->workbook->sheet(sheet);
  std::vector<Value> values;
  for (std::uint32_t r = range.start.row; r <= range.end.row; ++r) {
    for (std::uint32_t c = range.start.col; c <= range.end.col; ++c)
      values.push_back(s->value(r, c));
  }
  // One cell goes, not a row: labels on a three-cell column leaves two values.
  if (flag(params, "labels") && !values.empty()) values.erase(values.begin());
  return numbers(values, true);
}

// Row i belongs to x[i], with no heading row. f must be as long as x, and window at least 1.
void forecast_grid(Grid& g, const std::vector<double>& x,
                   const std::vector<std::optional<double>>& f, std::size_t window,
                   const Json& params) {
  const bool errors = flag(params, "standardErrors");
  for (std::size_t i = 0; i < x.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(i);
    if (f[i]) {
      g.num(row, 0, *f[i]);
    } else {
      g.err(row, 0, CellError::NA);
    }
    if (!errors) continue;
    // Too few points for a full window; this also keeps the unsigned i + 1 - window below from
    // wrapping.
    if (i + 1 < window) {
      g.err(row, 1, CellError::NA);
      continue;
    }
    double sum = 0;
    bool missing = false;
    // The error needs a forecast at each point of the window. With window 3 and forecasts from
    // index 2 on, the first error appears at index 4.
    for (std::size_t j = i + 1 - window; j <= i; ++j) {
      if (!f[j]) {
        missing = true;
        break;
      }
      sum += (x[j] - *f[j]) * (x[j] - *f[j]);
    }
    if (missing) {
      g.err(row, 1, CellError::NA);
    } else {
      // Root mean square of the forecast misses, divided by the window size itself.
      g.num(row, 1, std::sqrt(sum / static_cast<double>(window)));
    }
  }
}

std::vector<Var> vars_of(const Session& session, const Json& params, std::size_t sheet,
                         const RangeRef& range, const char* prefix) {
  // The naming lambda refers to this local string, so it may be used only while variables is
  // running. Numbering starts at 1, as in Column1.
  const std::string p = prefix;
  return variables(session, sheet, range, by_rows(params), flag(params, "labels"),
                   [&](std::size_t i) { return p + std::to_string(i + 1); });
}

// The running share follows the order of rows as passed, so a table sorted by frequency
// accumulates from its largest bin.
void write_bins(Grid& g, std::uint32_t col, const std::vector<std::pair<Value, std::size_t>>& rows,
                bool cumulative, std::size_t total) {
  g.txt(0, col, "Bin");
  g.txt(0, col + 1, "Frequency");
  if (cumulative) g.txt(0, col + 2, "Cumulative %");
  std::size_t running = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto row = static_cast<std::uint32_t>(r + 1);
    g.put(row, col, rows[r].first);
    g.num(row, col + 1, static_cast<double>(rows[r].second));
    if (!cumulative) continue;
    running += rows[r].second;
    // Reached when bins were given but the data holds no numbers. The cell is still entered in
    // percent.
    if (total == 0) {
      g.err(row, col + 2, CellError::Div0);
    } else {
      g.num(row, col + 2, static_cast<double>(running) / static_cast<double>(total));
    }
    g.percent.emplace_back(row, col + 2);
  }
}

}  // namespace

// Sum of products of deviations from the two means, over the shorter length. For 1, 2, 3 and 2, 4,
// 6 it is 2 + 0 + 2 = 4; passing one list twice gives its sum of squares.
double sxy(const std::vector<double>& x, const std::vector<double>& y) {
  if (y.empty()) return 0;
  const double mx = mean(x), my = mean(y);
  double s = 0;
  for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k) s += (x[k] - mx) * (y[k] - my);
  return s;
}

Value correlation(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.empty()) return Value::error(CellError::Div0);
  const double sxx = sxy(x, x), syy = sxy(y, y);
  // Written as a negated test so that NaN is caught along with a list that has no spread.
  if (!(sxx * syy > 0)) return Value::error(CellError::Div0);
  const double r = sxy(x, y) / std::sqrt(sxx * syy);
  if (!std::isfinite(r)) return Value::error(CellError::Num);
  return Value::number(r == 0 ? 0.0 : r);
}

Or<Grid> descriptive(const Session& session, const Json& params) {
  auto in = input_range(session, params, {"range", "input"});
  if (failed(in)) return err(in);
  const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(in);
  const auto vars = vars_of(session, params, sheet, range, "Column");
  // Leaving the parameter out turns the summary on; it has to be present and not set to be off.
  const bool summary = member(params, "summary") == nullptr || flag(params, "summary");
  auto conf = confidence(params);
  if (failed(conf)) return err(conf);
  const auto level = std::get<std::optional<double>>(conf);
  // A rank below 1 counts as not requested, and a fraction is cut off: 2.7 asks for the 2nd value.
  // The indexing further down relies on the result being at least 1.
  const auto kth = [&](std::string_view key) -> std::optional<double> {
    const auto k = num(params, key);
    if (!k || *k < 1) return std::nullopt;
    return std::trunc(*k);
  };
  const auto largest = kth("kthLargest"), smallest = kth("kthSmallest");
  if (!summary && !level && !largest && !smallest) {
    return bad(kId, std::string("choose at least one of summary, confidence, kthLargest or "
                                "kthSmallest"));
  }
  Grid g;
  for (std::size_t j = 0; j < vars.size(); ++j) {
    // Each variable takes a label column and a value column, so the second one starts at column 2.
    const auto lc = static_cast<std::uint32_t>(2 * j), vc = lc + 1;
    auto nums = numbers(vars[j].values, true);
    if (failed(nums)) return err(nums);
    const std::vector<double>& x = std::get<std::vector<double>>(nums);
    g.txt(0, lc, vars[j].name);
    const double n = static_cast<double>(x.size());
    double sum = 0;
    for (const double v : x) sum += v;
    const double m = sum / n;
    double ss = 0;
    for (const double v : x) ss += (v - m) * (v - m);
    const double var = ss / (n - 1), sd = std::sqrt(var);
    // A sorted copy, because the mode below needs the values in input order.
    std::vector<double> sorted = x;
    sort_total(sorted);
    // ok carries the minimum count for a statistic. The quotients above are NaN for an empty list,
    // and the variance also for a single value, so the error chosen for the row is written
    // instead.
    const auto fin_or = [&](std::uint32_t row, bool ok, double value, CellError e) {
      if (ok && std::isfinite(value)) {
        g.num(row, vc, value);
      } else {
        g.err(row, vc, e);
      }
    };
    std::uint32_t row = 2;
    if (summary) {
      const char* names[] = {"Mean",
                             "Standard Error",
                             "Median",
                             "Mode",
                             "Standard Deviation",
                             "Sample Variance",
                             "Kurtosis",
                             "Skewness",
                             "Range",
                             "Minimum",
                             "Maximum",
                             "Sum",
                             "Count"};
      for (std::uint32_t k = 0; k < 13; ++k) g.txt(2 + k, lc, names[k]);
      fin_or(2, n > 0, m, CellError::Div0);
      fin_or(3, n >= 2, sd / std::sqrt(n), CellError::Div0);
      double median = 0;
      if (!x.empty()) {
        const std::size_t h = x.size() / 2;
        median = x.size() % 2 == 1 ? sorted[h] : (sorted[h - 1] + sorted[h]) * 0.5;
      }
      // An empty list gives #NUM! here but #DIV/0! for the mean.
      fin_or(4, n > 0, median, CellError::Num);
      std::unordered_map<std::uint64_t, std::size_t> counts;
      std::size_t most = 0;
      // Values are counted by bit pattern, so only identical doubles count as repeats.
      for (const double v : x) most = std::max(most, ++counts[std::bit_cast<std::uint64_t>(v)]);
      if (most >= 2) {
        // Among equally frequent values the first in the input wins: 3, 1, 1, 3 gives 3. Without a
        // repeat there is no mode.
        for (const double v : x) {
          if (counts[std::bit_cast<std::uint64_t>(v)] == most) {
            g.num(5, vc, v);
            break;
          }
        }
      } else {
        g.err(5, vc, CellError::NA);
      }
      fin_or(6, n >= 2, sd, CellError::Div0);
      fin_or(7, n >= 2, var, CellError::Div0);
      // With no spread, sd is 0 and these sums are NaN; the var > 0 tests below keep them out of
      // the report.
      double z3 = 0, z4 = 0;
      for (const double v : x) {
        const double z = (v - m) / sd;
        z3 += z * z * z;
        z4 += z * z * z * z;
      }
      // The formula divides by n - 3, hence four values at least. For 1, 2, 3, 4 the fourth powers
      // sum to 3.69, and 3.3333 * 3.69 - 13.5 gives -1.2.
      if (n < 4 || !(var > 0)) {
        g.err(8, vc, CellError::Div0);
      } else {
        g.num(8, vc,
              n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * z4 -
                  3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
      }
      if (n < 3 || !(var > 0)) {
        g.err(9, vc, CellError::Div0);
      } else {
        g.num(9, vc, n / ((n - 1) * (n - 2)) * z3);
      }
      g.num(10, vc, x.empty() ? 0 : sorted.back() - sorted.front());
      g.num(11, vc, x.empty() ? 0 : sorted.front());
      g.num(12, vc, x.empty() ? 0 : sorted.back());
      g.num(13, vc, sum);
      g.num(14, vc, n);
      // The thirteen statistics fill rows 2 to 14. Without them the optional rows move up to row
      // 2.
      row = 15;
    }
    const auto whole = [](double k) { return solver::plain_number(k); };
    if (largest) {
      g.txt(row, lc, "Largest(" + whole(*largest) + ")");
      // Compared before the cast, which keeps the index within the list. Of five sorted values,
      // Largest(2) is index 5 - 2 = 3.
      if (*largest > n) {
        g.err(row, vc, CellError::Num);
      } else {
        g.num(row, vc, sorted[x.size() - static_cast<std::size_t>(*largest)]);
      }
      ++row;
    }
    if (smallest) {
      g.txt(row, lc, "Smallest(" + whole(*smallest) + ")");
      if (*smallest > n) {
        g.err(row, vc, CellError::Num);
      } else {
        g.num(row, vc, sorted[static_cast<std::size_t>(*smallest) - 1]);
      }
      ++row;
    }
    if (level) {
      g.txt(row, lc, "Confidence Level(" + one_decimal(*level) + "%)");
      // The level is turned into a two-tailed probability, 95 becoming 0.05. The cell holds the
      // half-width around the mean: for 1, 2, 3, 4 it is 1.2910 * 3.1824 / 2, about 2.054.
      const Value t = callf("T.INV.2T", {1 - *level / 100, n - 1});
      const double c = t.is_number() ? sd * t.as_number() / std::sqrt(n) : NAN;
      fin_or(row, n >= 2 && t.is_number(), c, CellError::Div0);
    }
  }
  return g;
}

Or<Grid> rank_percentile(const Session& session, const Json& params) {
  auto in = input_range(session, params, {"range", "input"});
  if (failed(in)) return err(in);
  const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(in);
  const auto vars = vars_of(session, params, sheet, range, "Column");
  Grid g;
  for (std::size_t i = 0; i < vars.size(); ++i) {
    // Four columns for each variable, with no gap between variables.
    const auto c = static_cast<std::uint32_t>(4 * i);
    g.labels(0, c, {"Point", vars[i].name, "Rank", "Percent"});
    std::vector<std::pair<std::size_t, double>> entries;
    for (std::size_t k = 0; k < vars[i].values.size(); ++k) {
      const Value& v = vars[i].values[k];
      if (v.is_number()) {
        // The point number is the position among all cells, blanks included, so it still leads
        // back to the input after sorting.
        entries.emplace_back(k + 1, v.as_number());
      } else if (!v.is_empty()) {
        return EngineError::failed("Input range contains non-numeric data.");
      }
    }
    // Largest first; the stable sort keeps equal values in input order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    const std::size_t n = entries.size();
    for (std::size_t k = 0; k < n; ++k) {
      const auto row = static_cast<std::uint32_t>(k + 1);
      // Counting against all entries gives ties the same rank and percent. For 30, 20, 20, 10 the
      // ranks are 1, 2, 2, 4 and the percents 1, 0.333, 0.333, 0. The work grows with the square
      // of the count.
      std::size_t larger = 0, smaller = 0;
      for (const auto& e : entries) {
        if (e.second > entries[k].second) ++larger;
        if (e.second < entries[k].second) ++smaller;
      }
      g.num(row, c, static_cast<double>(entries[k].first));
      g.num(row, c + 1, entries[k].second);
      g.num(row, c + 2, static_cast<double>(larger + 1));
      // Cut to three decimals, not rounded: 2 / 3 becomes 0.666. The small addend stops a product
      // that lands just under a whole number from losing a step, and a lone value gets 1 because n
      // - 1 would be 0.
      const double pct =
          n == 1 ? 1
                 : std::floor(static_cast<double>(smaller) / static_cast<double>(n - 1) * 1000 +
                              1e-9) /
                       1000;
      g.num(row, c + 3, pct);
      g.percent.emplace_back(row, c + 3);
    }
  }
  return g;
}

Or<Grid> histogram(const Session& session, const Json& params) {
  auto data = flat_numbers(session, params, {"range", "input"});
  if (failed(data)) return err(data);
  const std::vector<double>& x = std::get<std::vector<double>>(data);
  std::vector<double> bins;
  if (text(params, {"bins", "binRange"})) {
    auto b = flat_numbers(session, params, {"bins", "binRange"});
    if (failed(b)) return err(b);
    bins = std::get<std::vector<double>>(std::move(b));
    if (bins.empty()) return EngineError::failed("The bin range holds no numbers.");
  } else {
    if (x.empty()) return EngineError::failed("The input range holds no numbers.");
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    // Equal values span no width to divide, so one bin at that value replaces the even spacing.
    if (*lo == *hi) {
      bins = {*lo};
    } else {
      // The square root of the count sets the number of steps, with one more edge than steps. Ten
      // values from 0 to 9 give three steps and the edges 0, 3, 6, 9.
      const std::size_t k = std::clamp<std::size_t>(
          static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(x.size())))), 1, 1000);
      for (std::size_t i = 0; i <= k; ++i)
        bins.push_back(*lo + (*hi - *lo) * static_cast<double>(i) / static_cast<double>(k));
    }
  }
  // Only a supplied bin range can exceed this; the default stops at 1001 edges.
  if (bins.size() > kMaxBins)
    return bad(kId, "too many bins (" + std::to_string(kMaxBins) + " at most)");
  // The binary search below needs ascending edges, and a supplied range may come in any order.
  std::sort(bins.begin(), bins.end());
  std::vector<std::size_t> counts(bins.size() + 1, 0);
  for (const double v : x) {
    // Finds the first edge not below v, so each edge is an inclusive upper bound: with edges 0, 3,
    // 6, 9 a 3 falls in the second bin. A repeated edge gets 0 on its later copies, and a value
    // above the last edge lands in the extra slot shown as More.
    const auto it = std::lower_bound(bins.begin(), bins.end(), v);
    ++counts[static_cast<std::size_t>(it - bins.begin())];
  }
  std::vector<std::pair<Value, std::size_t>> rows;
  for (std::size_t b = 0; b < bins.size(); ++b)
    rows.emplace_back(Value::number(bins[b]), counts[b]);
  rows.emplace_back(Value::text("More"), counts.back());
  const bool cumulative = flag(params, "cumulative");
  Grid g;
  write_bins(g, 0, rows, cumulative, x.size());
  // The sorted copy is a second table directly beside the first, starting one column later when
  // Cumulative % is present. More is sorted along with the bins, and ties stay in bin order.
  if (flag(params, "pareto")) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    write_bins(g, cumulative ? 3 : 2, rows, cumulative, x.size());
  }
  return g;
}

namespace {

using Pairwise = std::function<Value(const std::vector<double>& row_var,
                                     const std::vector<double>& col_var, bool diagonal)>;

// The lower triangle of a pairwise statistic, the names along the top row and the left column.
Or<Grid> triangle(const Session& session, const Json& params, const Pairwise& stat) {
  auto vars = matrix_vars(session, params);
  if (failed(vars)) return err(vars);
  const auto& v = std::get<std::vector<std::pair<std::string, std::vector<double>>>>(vars);
  Grid g;
  // Index i serves both as row and column, shifted by one for the names.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const auto at = static_cast<std::uint32_t>(i + 1);
    g.txt(0, at, v[i].first);
    g.txt(at, 0, v[i].first);
    for (std::size_t j = 0; j <= i; ++j)
      g.put(at, static_cast<std::uint32_t>(j + 1), stat(v[i].second, v[j].second, i == j));
  }
  return g;
}

}  // namespace

// The diagonal is set to 1 without computing it, so a column with no spread shows 1 there and
// #DIV/0! against the others.
Or<Grid> correlation_tool(const Session& session, const Json& params) {
  return triangle(session, params, [](const auto& x, const auto& y, bool diagonal) {
    return diagonal ? Value::number(1) : correlation(x, y);
  });
}

// Divides by the full count, not n - 1, so the diagonal holds population variances: 1, 2, 3 gives
// 2 / 3.
Or<Grid> matrix(const Session& session, const Json& params) {
  return triangle(session, params, [](const auto& x, const auto& y, bool) {
    if (x.empty()) return Value::error(CellError::Div0);
    return finite_or(sxy(x, y) / static_cast<double>(x.size()), CellError::Num);
  });
}

Or<Grid> moving_average(const Session& session, const Json& params) {
  auto data = series(session, params);
  if (failed(data)) return err(data);
  const std::vector<double>& x = std::get<std::vector<double>>(data);
  const double k = num(params, "interval").value_or(3);
  // The upper limit also rejects an empty series, as no interval of 1 or more fits it.
  if (k != std::floor(k) || k < 1 || k > static_cast<double>(x.size())) {
    return EngineError::failed(
        "The interval must be a whole number from 1 to the number of data points.");
  }
  const auto w = static_cast<std::size_t>(k);
  std::vector<std::optional<double>> f(x.size());
  double s = 0;
  // Keeps a running sum, adding the new point and dropping the one that left the window. For 1, 2,
  // 3, 6 with interval 3 the sums are 6 and 12 - 1 = 11, giving 2 and about 3.667; the first two
  // entries stay empty and show #N/A.
  for (std::size_t i = 0; i < x.size(); ++i) {
    s += x[i];
    if (i >= w) s -= x[i - w];
    if (i + 1 >= w) f[i] = s / k;
  }
  Grid g;
  forecast_grid(g, x, f, w, params);
  return g;
}

Or<Grid> exponential_smoothing(const Session& session, const Json& params) {
  auto data = series(session, params);
  if (failed(data)) return err(data);
  const std::vector<double>& x = std::get<std::vector<double>>(data);
  const double d = num(params, "damping").value_or(0.3);
  // The negated form refuses NaN as well.
  if (!(d >= 0 && d <= 1))
    return EngineError::failed("The damping factor must be between 0 and 1.");
  std::vector<std::optional<double>> f(x.size());
  // The first point has no forecast, and the second takes the first value as its own. The loop
  // starts at 2 because it reads the forecast before it.
  if (x.size() > 1) f[1] = x[0];
  // Damping weights the previous forecast, the rest goes to the previous value. For 10, 20, 30
  // with 0.3 the third forecast is 0.3 * 10 + 0.7 * 20 = 17.
  for (std::size_t i = 2; i < x.size(); ++i) f[i] = d * *f[i - 1] + (1 - d) * x[i - 1];
  Grid g;
  // Errors use a fixed window of 3 here, so with the first forecast missing they begin at the
  // fourth row.
  forecast_grid(g, x, f, 3, params);
  return g;
}

}  // namespace cellwright_engine::cmd::analysis
