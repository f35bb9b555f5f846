// The analysis tools command: the tool table and its loose name matching, the readers every
// tool shares, worksheet-function calls, and the placing and writing of a report in one undo
// step.
#include "cmd/analysis/analysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cellwright_functions/function.h"
#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::analysis {

namespace {

// Both fields are matched loosely against the request; the id also picks the branch in run and is
// returned in the result.
struct Tool {
  const char* id;
  const char* label;
};
// A new entry needs its own branch in run, where an id without one falls through to t_test.
constexpr Tool kTools[] = {
    {"anovaSingle", "Anova: Single Factor"},
    {"correlation", "Correlation"},
    {"covariance", "Covariance"},
    {"descriptive", "Descriptive Statistics"},
    {"exponentialSmoothing", "Exponential Smoothing"},
    {"fTest", "F-Test Two-Sample for Variances"},
    {"histogram", "Histogram"},
    {"movingAverage", "Moving Average"},
    {"rankPercentile", "Rank and Percentile"},
    {"regression", "Regression"},
    {"tTestPaired", "t-Test: Paired Two Sample for Means"},
    {"tTestEqual", "t-Test: Two-Sample Assuming Equal Variances"},
    {"tTestUnequal", "t-Test: Two-Sample Assuming Unequal Variances"},
};

// kMaxInput counts the cells of one input range; kMaxReport counts the whole rectangle around a
// report, blank cells included.
constexpr std::uint64_t kMaxInput = 1000000;
constexpr std::uint64_t kMaxReport = 4000000;
// Zero-based, so these are the last of 1048576 rows and 16384 columns.
constexpr std::uint32_t kLastRow = 1048575;
constexpr std::uint32_t kLastCol = 16383;

// The context for worksheet functions called from the tools. Clock and random number are fixed, so
// the same input gives the same report.
class FnHost final : public cellwright_functions::Ctx {
 public:
  cellwright_core::date::DateSystem date_system() const override {
    return cellwright_core::date::DateSystem::D1900;
  }
  double now_serial() const override { return 0; }
  double random() override { return 0.5; }
};

// The whole string must be used up: "12" is read, "12x" is not. strtod needs a terminated string,
// hence the copy; it also accepts "inf" and "nan", which num filters out afterwards.
std::optional<double> read_decimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::string z(s);
  char* end = nullptr;
  const double x = std::strtod(z.c_str(), &end);
  if (end != z.c_str() + z.size()) return std::nullopt;
  return x;
}

// Reads a range one cell wide or one cell high as a single variable; a block is refused. A range
// wider than one column is read by rows, a column or a single cell by columns, so there is exactly
// one variable to return.
Or<Var> one_line(const Session& session, const Json& params,
                 std::initializer_list<std::string_view> keys, std::string default_name) {
  auto in = input_range(session, params, keys);
  if (failed(in)) return err(in);
  const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(in);
  const bool tall = range.end.row > range.start.row;
  const bool wide = range.end.col > range.start.col;
  if (tall && wide) return EngineError::failed("Input range must be a single row or column.");
  auto vars = variables(session, sheet, range, wide, flag(params, "labels"),
                        [&](std::size_t) { return default_name; });
  return vars.front();
}

}  // namespace

// Empty values are not stored: a blank neither replaces an earlier value at that place nor widens
// the report that run measures from the stored cells.
void Grid::put(std::uint32_t row, std::uint32_t col, Value v) {
  if (v.is_empty()) return;
  cells[{row, col}] = std::move(v);
}

// Infinity and NaN become the #NUM! error, and the comparison with 0 turns a negative zero into a
// plain one.
void Grid::num(std::uint32_t row, std::uint32_t col, double x) {
  put(row, col, std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num));
}

void Grid::txt(std::uint32_t row, std::uint32_t col, std::string t) {
  put(row, col, Value::text(std::move(t)));
}

// An empty text leaves its column blank, but the texts after it keep their own columns.
void Grid::labels(std::uint32_t row, std::uint32_t first_col,
                  const std::vector<std::string>& texts) {
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (!texts[k].empty()) txt(row, first_col + static_cast<std::uint32_t>(k), texts[k]);
  }
}

// The first key holding a string decides. If that string is blank the answer is nothing, and later
// keys are not tried; a value of another type is passed over.
std::optional<std::string> text(const Json& params, std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    const Json* v = member(params, key);
    if (v == nullptr || !v->is_string()) continue;
    const std::string_view t = plv_base::ascii::trim_xml_space(v->get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    return std::string(t);
  }
  return std::nullopt;
}

// Takes a number or a numeric string. A percent sign is dropped without dividing, so "95%" gives
// 95. Unreadable or infinite input looks the same to the caller as a missing key.
std::optional<double> num(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (v == nullptr) return std::nullopt;
  std::optional<double> x;
  if (v->is_number()) {
    x = v->get<double>();
  } else if (v->is_string()) {
    std::string_view t = plv_base::ascii::trim_xml_space(v->get_ref<const std::string&>());
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    x = read_decimal(plv_base::ascii::trim_xml_space(t));
  }
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

// Strings are not trimmed: "1" and "TRUE" are true, while "yes" and " true" are false.
bool flag(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (v == nullptr) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    const std::string& t = v->get_ref<const std::string&>();
    return t == "1" || plv_base::ascii::iequal(t, "true");
  }
  return false;
}

// A missing or unreadable alpha falls back to 0.05; a readable one must lie strictly between 0 and
// 1.
Or<double> alpha(const Json& params) {
  const auto a = num(params, "alpha");
  if (!a) return 0.05;
  if (!(*a > 0 && *a < 1)) return bad(kId, std::string("alpha must be between 0 and 1"));
  return *a;
}

// Returns a percentage, and an empty optional, which is not an error, when none was given. Values
// below 1 are taken as fractions: 0.95 becomes 95, but 1 stays 1 percent.
Or<std::optional<double>> confidence(const Json& params) {
  auto c = num(params, "confidence");
  if (!c) return std::optional<double>();
  if (*c > 0 && *c < 1) *c *= 100;
  if (!(*c > 0 && *c < 100))
    return bad(kId, std::string("the confidence level must be between 0 and 100"));
  return std::optional<double>(*c);
}

// Only the first three letters count, so "Row" and "rows" both match; anything else, or no value,
// means by columns.
bool by_rows(const Json& params) {
  const Json* v = member(params, "groupedBy");
  if (v == nullptr || !v->is_string()) return false;
  const std::string& t = v->get_ref<const std::string&>();
  return t.size() >= 3 && plv_base::ascii::iequal(std::string_view(t).substr(0, 3), "row");
}

// Keeps only letters and digits, in lower case, so "F-Test Two-Sample" and "ftest twosample"
// compare equal.
std::string norm(std::string_view t) {
  std::string out;
  for (const char c : t) {
    if (plv_base::ascii::is_alnum(c)) out += plv_base::ascii::lower(c);
  }
  return out;
}

// Finds the input by the first usable key and limits its size before any cell is read. The first
// key is the one named in the error, so the list must not be empty.
Or<std::pair<std::size_t, RangeRef>> input_range(const Session& session, const Json& params,
                                                 std::initializer_list<std::string_view> keys) {
  const auto t = text(params, keys);
  if (!t) return bad(kId, "missing `" + std::string(*keys.begin()) + "` (the input range)");
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  auto r = whatif::parse_range(*doc->workbook, *t, kId);
  if (failed(r)) return err(r);
  const RangeRef range = std::get<std::pair<std::size_t, RangeRef>>(r).second;
  // The product is taken in 64 bits, as a whole sheet has 1048576 * 16384 = 17179869184 cells, too
  // many for 32.
  const std::uint64_t cells =
      std::uint64_t{range.end.row - range.start.row + 1} * (range.end.col - range.start.col + 1);
  if (cells > kMaxInput) {
    return bad(kId,
               "the input range is too large (" + std::to_string(kMaxInput) + " cells at most)");
  }
  return r;
}

// Splits a range into one variable per row or per column. It uses the active document without a
// check, so input_range must have succeeded first. A sheet that is not there reads as empty
// values.
std::vector<Var> variables(const Session& session, std::size_t sheet, const RangeRef& range,
                           bool rows, bool labels,
                           const std::function<std::string(std::size_t)>& name) {
  const auto* s = session.active_doc()->workbook->sheet(sheet);
  std::vector<Var> out;
  const std::uint32_t count =
      rows ? range.end.row - range.start.row + 1 : range.end.col - range.start.col + 1;
  const std::uint32_t length =
      rows ? range.end.col - range.start.col + 1 : range.end.row - range.start.row + 1;
  for (std::uint32_t v = 0; v < count; ++v) {
    Var var;
    var.values.reserve(length);
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint32_t row = rows ? range.start.row + v : range.start.row + k;
      const std::uint32_t col = rows ? range.start.col + k : range.start.col + v;
      var.values.push_back(s != nullptr ? s->value(row, col) : Value());
    }
    var.name = name(v);
    // The label cell leaves the data even when blank; a blank one only keeps the default name. A
    // column "Sales", 3, 5 becomes the name "Sales" with the values 3 and 5.
    if (labels && !var.values.empty()) {
      const std::string shown = var.values.front().display();
      if (!plv_base::ascii::trim_xml_space(shown).empty()) var.name = shown;
      var.values.erase(var.values.begin());
    }
    out.push_back(std::move(var));
  }
  return out;
}

// Keeps the order of the values. Text, or a blank without skip_blanks, fails the whole input; with
// skip_blanks the later values move up, so positions no longer match the cells.
Or<std::vector<double>> numbers(const std::vector<Value>& values, bool skip_blanks) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const Value& v : values) {
    if (v.is_number()) {
      out.push_back(v.as_number());
    } else if (!(v.is_empty() && skip_blanks)) {
      return EngineError::failed("Input range contains non-numeric data.");
    }
  }
  return out;
}

// Reads a block as named columns of numbers for tools with several variables. Blanks are refused,
// which keeps all variables the same length. The default names say "Column" even when the data is
// grouped by rows.
Or<std::vector<std::pair<std::string, std::vector<double>>>> matrix_vars(const Session& session,
                                                                         const Json& params) {
  auto in = input_range(session, params, {"range", "input"});
  if (failed(in)) return err(in);
  const auto [sheet, range] = std::get<std::pair<std::size_t, RangeRef>>(in);
  const bool rows = by_rows(params);
  const std::uint32_t count =
      rows ? range.end.row - range.start.row + 1 : range.end.col - range.start.col + 1;
  // Checked before the cells are read, so a range that is too wide costs nothing.
  if (count > 256) return bad(kId, std::string("too many variables (256 at most)"));
  std::vector<std::pair<std::string, std::vector<double>>> out;
  for (Var& v : variables(session, sheet, range, rows, flag(params, "labels"),
                          [](std::size_t i) { return "Column " + std::to_string(i + 1); })) {
    auto n = numbers(v.values, false);
    if (failed(n)) return err(n);
    out.emplace_back(std::move(v.name), std::get<std::vector<double>>(std::move(n)));
  }
  return out;
}

Or<std::vector<double>> series(const Session& session, const Json& params) {
  auto v = one_line(session, params, {"range", "input"}, "");
  if (failed(v)) return err(v);
  return numbers(std::get<Var>(v).values, false);
}

// For tools that take several ranges under different keys. Only this key and the labels setting
// are handed on; if the key is missing, input_range reports it by name.
Or<Var> single(const Session& session, const Json& params, std::string_view key,
               std::string default_name) {
  const Json* v = member(params, key);
  Json one = Json::object();
  if (v != nullptr) one[std::string(key)] = *v;
  if (const Json* l = member(params, "labels")) one["labels"] = *l;
  auto got = one_line(session, one, {key}, std::move(default_name));
  return got;
}

// An unknown function gives #NAME?, and an infinite or NaN argument gives #NUM! without calling
// the function. Errors come back as values, so they can go straight into a report cell.
Value call(std::string_view name, const std::vector<Value>& args) {
  const auto* spec = cellwright_functions::lookup(name);
  if (spec == nullptr) return Value::error(CellError::Name);
  std::vector<cellwright_functions::Arg> list;
  for (const Value& v : args) {
    if (v.is_number() && !std::isfinite(v.as_number())) return Value::error(CellError::Num);
    list.push_back(cellwright_functions::Arg{v, false});
  }
  FnHost host;
  return cellwright_functions::call(*spec, list, host);
}

Value callf(std::string_view name, const std::vector<double>& args) {
  std::vector<Value> values;
  for (const double x : args) values.push_back(Value::number(x));
  return call(name, values);
}

// Treats negative zero as Grid::num does, but lets the caller choose the error.
Value finite_or(double x, CellError e) {
  return std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(e);
}

// The buffer bounds the result: a huge number, which can need over 300 digits, is cut to 63
// characters.
std::string one_decimal(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

// Needs at least one value; with none, 0 divided by 0 gives NaN.
double mean(const std::vector<double>& x) {
  double s = 0;
  for (const double v : x) s += v;
  return s / static_cast<double>(x.size());
}

// The sample variance, divided by n - 1: for 1, 2, 3 the mean is 2 and the squares sum to 2, so
// the result is 1. It needs two values or more; a single one gives 0 / 0, which is NaN.
double variance(const std::vector<double>& x) {
  const double m = mean(x);
  double ss = 0;
  for (const double v : x) ss += (v - m) * (v - m);
  return ss / static_cast<double>(x.size() - 1);
}

// The report is first computed into a grid of relative positions, then its place is checked, and
// only then is the workbook changed; an error before the transaction leaves the workbook as it
// was. Without a tool name the dialog is requested and the list of tools returned.
Result run(Session& session, const Json& params) {
  const auto tool_text = text(params, {"tool"});
  if (!tool_text) {
    session.ui_requests.push_back({UiRequest::Kind::Dialog, "analysisToolPak", "{}"});
    Json tools = Json::array();
    for (const Tool& t : kTools) tools.push_back(Json{{"id", t.id}, {"label", t.label}});
    return Json{{"tools", std::move(tools)}};
  }
  const std::string key = norm(*tool_text);
  const Tool* tool = nullptr;
  for (const Tool& t : kTools) {
    // Either the id or the label will do, so "ttestpaired" and "t-Test: Paired Two Sample for
    // Means" find the same tool.
    if (norm(t.id) == key || norm(t.label) == key) {
      tool = &t;
      break;
    }
  }
  if (tool == nullptr) return bad(kId, "unknown tool `" + *tool_text + "`");
  const std::string_view id = tool->id;
  // A placeholder, since the variant needs a value; each branch below replaces it.
  Or<Grid> made = EngineError::failed("");
  if (id == "anovaSingle") {
    made = anova_single(session, params);
  } else if (id == "correlation") {
    made = correlation_tool(session, params);
  } else if (id == "covariance") {
    made = matrix(session, params);
  } else if (id == "descriptive") {
    made = descriptive(session, params);
  } else if (id == "exponentialSmoothing") {
    made = exponential_smoothing(session, params);
  } else if (id == "fTest") {
    made = f_test(session, params);
  } else if (id == "histogram") {
    made = histogram(session, params);
  } else if (id == "movingAverage") {
    made = moving_average(session, params);
  } else if (id == "rankPercentile") {
    made = rank_percentile(session, params);
  } else if (id == "regression") {
    made = regression(session, params);
  } else {
    // The three t-test ids end up here, and the id tells t_test which one to run.
    made = t_test(session, params, id);
  }
  if (failed(made)) return err(made);
  const Grid& grid = std::get<Grid>(made);

  // Starting at 1 gives an empty grid the size of one cell. Positions count from 0, so the last
  // one plus 1 is the size.
  std::uint64_t rows = 1, cols = 1;
  for (const auto& [at, v] : grid.cells) {
    rows = std::max<std::uint64_t>(rows, at.first + 1ULL);
    cols = std::max<std::uint64_t>(cols, at.second + 1ULL);
  }
  if (rows * cols > kMaxReport) return bad(kId, std::string("the report is too large"));
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;

  // An output range alone selects that range, otherwise a new sheet is used. outputTo overrides
  // this: "newsheet" ignores a given range, and an unknown choice leaves the default.
  const auto output = text(params, {"output", "outputRange"});
  bool to_range = output.has_value();
  if (const Json* o = member(params, "outputTo"); o != nullptr && o->is_string()) {
    const std::string choice = plv_base::ascii::lower(o->get_ref<const std::string&>());
    if (choice == "range") {
      if (!output) return bad(kId, std::string("missing `output` (the output range)"));
      to_range = true;
    } else if (choice == "newsheet") {
      to_range = false;
    }
  }
  std::size_t sheet = 0;
  CellRef top{0, 0};
  std::string new_name;
  if (to_range) {
    auto r = whatif::parse_range(wb, *output, kId);
    if (failed(r)) return err(r);
    sheet = std::get<std::pair<std::size_t, RangeRef>>(r).first;
    // Only the top left cell of the output range matters; the report sets its own size.
    top = std::get<std::pair<std::size_t, RangeRef>>(r).second.start;
  } else {
    // Structure protection is tested only here because this path adds a sheet.
    if (wb.protected_structure)
      return EngineError::failed("The workbook is protected and cannot be changed.");
    const auto named = text(params, {"newSheet"});
    new_name = named ? *named : wb.next_sheet_name();
    if (auto ok = wb.check_sheet_name(new_name, std::nullopt); !ok)
      return EngineError::failed(ok.error());
    // One past the last sheet, the index the new sheet gets when the transaction appends it.
    sheet = wb.sheets.size();
  }
  // For two rows starting in the last row, 1048575 + 2 - 1 = 1048576 is past kLastRow. The sizes
  // have 64 bits, so the sums cannot wrap.
  if (top.row + rows - 1 > kLastRow || top.col + cols - 1 > kLastCol) {
    return EngineError::failed(
        "The report doesn't fit on the sheet below and right of the output cell.");
  }
  const RangeRef area{top,
                      {static_cast<std::uint32_t>(top.row + rows - 1),
                       static_cast<std::uint32_t>(top.col + cols - 1)}};
  // Cells in the way, by value or by formula. The list serves twice: to refuse without overwrite,
  // and to clear those cells in the transaction.
  std::vector<CellRef> conflicts;
  if (to_range) {
    const auto* s = wb.sheet(sheet);
    s->cells.for_each_row(area.start.row, area.end.row, [&](const auto& line) {
      for (std::uint32_t i = 0; i < line.size(); ++i) {
        const std::uint32_t c = line.col_at(i);
        const auto& cell = line.cell_at(i);
        // Each row is walked over all its stored cells, so columns outside the area are filtered
        // out here.
        if (c < area.start.col || c > area.end.col) continue;
        if (!cell.value.is_empty() || cell.formula) conflicts.push_back({line.row(), c});
      }
    });
    // Spilled values are kept apart from the cells, so the walk above does not see them. When they
    // are the only conflict, the top cell stands in for them, which makes the overwrite test below
    // apply.
    bool spilled = false;
    for (const auto& [at, v] : s->spill_values) {
      if (area.contains(at)) spilled = true;
    }
    if (spilled && conflicts.empty()) conflicts.push_back(top);
    if (!conflicts.empty() && !flag(params, "overwrite")) {
      return EngineError::failed("The output range " + area.a1() +
                                 " already holds data; pass overwrite: true to replace it.");
    }
  }
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    // The sheet must exist before the steps below look it up by index.
    if (!to_range) {
      ctx.workbook.sheets.push_back(std::make_shared<Sheet>(new_name));
      ctx.full_recalc = true;
    }
    // Each percent style is derived from the style already at that cell, so only the number format
    // changes. It takes effect only where the grid also holds a value.
    std::map<std::pair<std::uint32_t, std::uint32_t>, cellwright_model::style::StyleId> percent;
    for (const auto& [pr, pc] : grid.percent) {
      const std::uint32_t row = top.row + pr, col = top.col + pc;
      const auto base = ctx.workbook.sheet(sheet)->style_id(row, col);
      percent[{row, col}] = ctx.workbook.styles.derive(
          base, [](cellwright_model::style::Style& st) { st.num_fmt = "0.00%"; });
    }
    auto target = ctx.sheet_mut(sheet);
    if (failed(target)) return err(target);
    Sheet* out = std::get<Sheet*>(target);
    // Clearing comes before writing, so old data does not remain where the report has blanks. The
    // cells keep their style.
    for (const CellRef c : conflicts) {
      out->set_cell(c.row, c.col,
                    cellwright_model::cell::Cell(Value(), {}, out->style_id(c.row, c.col)));
      ctx.changed.push_back(Changed{sheet, c.row, c.col});
    }
    for (const auto& [at, v] : grid.cells) {
      const std::uint32_t row = top.row + at.first, col = top.col + at.second;
      const auto p = percent.find({row, col});
      const auto style = p != percent.end() ? p->second : out->style_id(row, col);
      // Each written cell is also listed as changed, as the cleared ones were, with its place on
      // the sheet and not in the grid.
      out->set_cell(row, col, cellwright_model::cell::Cell(v, {}, style));
      ctx.changed.push_back(Changed{sheet, row, col});
    }
    return Json::object();
  });
  if (failed(r)) return r;
  // Only after the transaction has succeeded, since the new sheet does not exist before.
  if (!to_range) doc->wb_switch_sheet(sheet);
  Json result = Json::object();
  result["tool"] = tool->id;
  result["sheet"] = doc->workbook->sheet(sheet)->name;
  result["range"] = area.a1();
  result["rows"] = rows;
  result["cols"] = cols;
  return result;
}

}  // namespace cellwright_engine::cmd::analysis
