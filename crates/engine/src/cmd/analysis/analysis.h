#pragma once
// The analysis tools: one command, thirteen statistical reports computed here and written as
// static values onto a new sheet or at a named cell.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::analysis {

using cellwright_core::value::CellError;
using cellwright_core::value::Value;

inline constexpr std::string_view kId = "data.analysisToolPak";

struct Var {
  std::string name;
  std::vector<Value> values;
};

// A report before it is placed: positions relative to its top-left cell.
struct Grid {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> percent;
  std::map<std::pair<std::uint32_t, std::uint32_t>, Value> cells;

  void put(std::uint32_t row, std::uint32_t col, Value v);
  // Not finite becomes #NUM!, -0 becomes 0.
  void num(std::uint32_t row, std::uint32_t col, double x);
  void txt(std::uint32_t row, std::uint32_t col, std::string text);
  void err(std::uint32_t row, std::uint32_t col, CellError e) { put(row, col, Value::error(e)); }
  void labels(std::uint32_t row, std::uint32_t first_col, const std::vector<std::string>& texts);
};

// Parameter readers.
std::optional<std::string> text(const Json& params, std::initializer_list<std::string_view> keys);
std::optional<double> num(const Json& params, std::string_view key);
bool flag(const Json& params, std::string_view key);
Or<double> alpha(const Json& params);
Or<std::optional<double>> confidence(const Json& params);
bool by_rows(const Json& params);
std::string norm(std::string_view text);

// Input readers.
Or<std::pair<std::size_t, RangeRef>> input_range(const Session& session, const Json& params,
                                                 std::initializer_list<std::string_view> keys);
std::vector<Var> variables(const Session& session, std::size_t sheet, const RangeRef& range,
                           bool rows, bool labels,
                           const std::function<std::string(std::size_t)>& name);
Or<std::vector<double>> numbers(const std::vector<Value>& values, bool skip_blanks);
Or<std::vector<std::pair<std::string, std::vector<double>>>> matrix_vars(const Session& session,
                                                                         const Json& params);
Or<std::vector<double>> series(const Session& session, const Json& params);
Or<Var> single(const Session& session, const Json& params, std::string_view key,
               std::string default_name);

// Worksheet functions by name, with plain values.
Value call(std::string_view name, const std::vector<Value>& args);
Value callf(std::string_view name, const std::vector<double>& args);

// A number as a report writes it (-0 as 0), or the error when it is not finite.
Value finite_or(double x, CellError e);
// A level such as 95 shown with one decimal: 95.0.
std::string one_decimal(double x);

double mean(const std::vector<double>& x);
double variance(const std::vector<double>& x);  // sample form
double sxy(const std::vector<double>& x, const std::vector<double>& y);
Value correlation(const std::vector<double>& x, const std::vector<double>& y);

// The tools.
Or<Grid> descriptive(const Session& session, const Json& params);
Or<Grid> rank_percentile(const Session& session, const Json& params);
Or<Grid> histogram(const Session& session, const Json& params);
Or<Grid> correlation_tool(const Session& session, const Json& params);
Or<Grid> matrix(const Session& session, const Json& params);
Or<Grid> moving_average(const Session& session, const Json& params);
Or<Grid> exponential_smoothing(const Session& session, const Json& params);
Or<Grid> t_test(const Session& session, const Json& params, std::string_view tool);
Or<Grid> f_test(const Session& session, const Json& params);
Or<Grid> anova_single(const Session& session, const Json& params);

struct Fit {
  std::vector<double> coefficients;
  std::vector<double> standard_errors;
  std::vector<double> predicted;
  double sse = 0;
  double ssr = 0;
  double df_regression = 0;
  double df_residual = 0;
  double df_total = 0;
};
// Ordinary least squares; none when the X columns are collinear.
std::optional<Fit> ols(const std::vector<double>& y, const std::vector<std::vector<double>>& x,
                       bool constant_zero);
Or<Grid> regression(const Session& session, const Json& params);

Result run(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::analysis
