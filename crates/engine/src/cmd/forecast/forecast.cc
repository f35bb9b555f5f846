// The forecast sheet: a regular history copied onto a new sheet with live FORECAST.ETS
// formulas for the coming steps (or over the last actuals, for a hindcast), confidence bounds,
// an optional statistics block, a table over it all and a chart.
#include "cmd/forecast/forecast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cellwright_core/parse.h"
#include "cellwright_engine/selection.h"
#include "cellwright_formula/printer.h"
#include "cellwright_functions/ets.h"
#include "cmd/frame.h"
#include "cmd/insert/chart.h"
#include "cmd/solver/model.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::forecast {

namespace {

using cellwright_core::value::Value;
using cellwright_functions::ets::Timeline;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
namespace features = cellwright_model::features;

// Goes with each parameter error raised here, and equals the id of the command's row in the table.
constexpr std::string_view kId = "data.forecastSheet";
// 10,000 rows of history plus one header cell.
constexpr std::size_t kMaxCells = 10001;

// Trims and lowercases a text option, so " Sum " reads as "sum". An absent key and a value that
// isn't text both give "", which callers treat as not given and answer with their default.
std::string folded(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (v == nullptr || !v->is_string()) return "";
  return plv_base::ascii::lower(plv_base::ascii::trim_c_space(v->get_ref<const std::string&>()));
}

// One row of the history. A point without a value is kept, because its time still counts for the
// timeline and its row is still written to the new sheet.
struct Point {
  double time = 0;
  std::optional<double> value;
};

// Row 0 prints as "1", a single digit, so dropping the last character leaves just the letters:
// column 2 gives "C1" and then "C".
std::string col_letters(std::uint32_t col) {
  const std::string a1 = CellRef{0, col}.a1();
  return a1.substr(0, a1.size() - 1);
}

// A date or number parameter: absent, a number, or a text typed as cell input.
Or<std::optional<double>> date_param(const Json& params, std::string_view key,
                                     cellwright_core::date::DateSystem system) {
  // A number is taken as a date serial as it stands; blank text counts as absent, like null.
  const Json* v = member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>();
  if (v->is_number()) return std::optional<double>(v->get<double>());
  if (!v->is_string()) return bad(kId, "`" + std::string(key) + "` is not a number or a date");
  const std::string_view t = plv_base::ascii::trim_c_space(v->get_ref<const std::string&>());
  if (t.empty()) return std::optional<double>();
  // Parsing in the workbook's own date system makes the result comparable with the serials in the
  // timeline cells. Text that a cell would keep as text is refused below.
  const Value got = cellwright_core::parse::parse_input(t, system).value;
  if (!got.is_number()) {
    return bad(kId,
               "`" + std::string(key) + "` is not a number or a date: `" + std::string(t) + "`");
  }
  return std::optional<double>(got.as_number());
}

}  // namespace

// The percent sign is only dropped, so "95%" gives 95 and the caller has to do the scaling, as
// forecast_sheet does for `confidence`.
Or<std::optional<double>> number(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>();
  if (v->is_number()) return std::optional<double>(v->get<double>());
  if (v->is_string()) {
    std::string_view t = plv_base::ascii::trim_c_space(v->get_ref<const std::string&>());
    if (t.empty()) return std::optional<double>();
    while (!t.empty() && t.back() == '%') t.remove_suffix(1);
    t = plv_base::ascii::trim_c_space(t);
    std::string z(t);
    char* end = nullptr;
    const double x = std::strtod(z.c_str(), &end);
    // The whole text must be consumed, so "12abc" is refused; so is a lone "%", which is empty
    // once the sign is gone.
    if (!z.empty() && end == z.c_str() + z.size()) return std::optional<double>(x);
  }
  return bad(kId, "`" + std::string(key) + "` is not a number");
}

Or<std::vector<CellRef>> line_cells(const RangeRef& r) {
  // Expects a range whose start is not past its end, as the differences are unsigned. The 1ULL
  // widens the counts to 64 bits, so their product below can't overflow.
  const std::uint64_t rows = r.end.row - r.start.row + 1ULL, cols = r.end.col - r.start.col + 1ULL;
  if (rows > 1 && cols > 1)
    return bad(kId, std::string("the timeline and the values are each one row or one column"));
  // Checked before the vector is filled, so picking a whole column fails at once instead of
  // listing every cell.
  if (rows * cols > kMaxCells) return bad(kId, std::string("at most 10000 rows of history"));
  std::vector<CellRef> out;
  // With one of the two loops running just once, the cells come out top to bottom or left to
  // right, which is the order the caller pairs them in.
  for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
    for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) out.push_back({row, col});
  }
  return out;
}

// Measures how far `end` lies past the last point in timeline steps, not in days, so uneven steps
// such as months count as one each. An end 2.4 steps on gives 3 steps, so the forecast reaches or
// passes the date asked for.
Or<std::uint32_t> steps_to(const Timeline& timeline, std::uint32_t m, double end) {
  const auto pos = timeline.axis.position(end);
  // A missing position becomes NAN, so that one finite check covers both failures.
  const double d = pos ? *pos - static_cast<double>(timeline.last) : NAN;
  if (!std::isfinite(d)) return bad(kId, std::string("`end` is not on the timeline"));
  // The small margin makes an end equal to the last point, give or take rounding, count as not
  // after it.
  if (d < 1e-9)
    return EngineError::failed("The forecast end must be after the last point of the timeline.");
  const double steps = std::ceil(d);
  // Compared while still a double, so the cast below gets only values that fit.
  if (steps > m)
    return bad(kId, "at most " + std::to_string(m) + " forecast steps for this much history");
  return static_cast<std::uint32_t>(steps);
}

// Works in two stages. Options, cells, history, names and formula fragments are all worked out
// first against the unchanged workbook, so a bad parameter returns before anything is touched. The
// transaction then builds the sheet with its table and chart and inserts it, and the list of
// per-sheet selections is brought in line once that has succeeded.
Result forecast_sheet(Session& session, const Json& params) {
  // Options.
  int seasonality = 1;
  // 1 is the FORECAST.ETS argument for detecting the season and 0 means no season. A caller's own
  // 1 passes the checks below and so means the same as "auto".
  if (const Json* s = member(params, "seasonality"); s != nullptr && !s->is_null()) {
    const bool automatic =
        s->is_string() && (plv_base::ascii::trim_c_space(s->get_ref<const std::string&>()).empty() ||
                           folded(params, "seasonality") == "auto");
    if (!automatic) {
      auto n = number(params, "seasonality");
      if (failed(n)) return err(n);
      const auto x = std::get<std::optional<double>>(n);
      // The floor comparison refuses fractions and also NaN, which never equals itself.
      if (!x || *x != std::floor(*x) || *x < 0 || *x > 8760) {
        return bad(
            kId,
            std::string("`seasonality` is \"auto\", 0 (none) or a season length from 2 to 8,760"));
      }
      seasonality = static_cast<int>(*x);
    }
  }
  const std::string fill = folded(params, "fillMissing");
  // The data completion argument of FORECAST.ETS: 1 interpolates missing points, 0 counts them as
  // zero.
  int completion = 1;
  if (fill == "zero" || fill == "zeros") {
    completion = 0;
  } else if (!fill.empty() && fill != "interpolate" && fill != "interpolation") {
    return bad(kId, "`fillMissing` is interpolate or zeros, not `" + fill + "`");
  }
  const std::string agg = folded(params, "aggregate");
  // Stays empty for average, the function's default, and the argument is then left out of the
  // formulas. The codes below are the function's own aggregation numbers and must not be
  // renumbered.
  std::optional<int> aggregation;
  static const std::pair<const char*, int> kAgg[] = {{"count", 2},  {"counta", 3}, {"max", 4},
                                                     {"median", 5}, {"min", 6},    {"sum", 7}};
  if (!agg.empty() && agg != "average") {
    for (const auto& [name, code] : kAgg) {
      if (agg == name) aggregation = code;
    }
    if (!aggregation) return bad(kId, "unknown `aggregate`: `" + agg + "`");
  }
  const Json* ci = member(params, "confidenceInterval");
  // Only a literal false turns the bounds off; null, a number or a text leaves them on.
  const bool bounds = !(ci != nullptr && ci->is_boolean() && !ci->get<bool>());
  double level = 0.95;
  if (bounds) {
    auto c = number(params, "confidence");
    if (failed(c)) return err(c);
    level = std::get<std::optional<double>>(c).value_or(0.95);
    // Accepts both spellings: 95 becomes 0.95 while 0.95 stays. Exactly 1 is read as one percent
    // and 100 becomes 1, which the next check refuses.
    if (level >= 1) level /= 100;
    // Written as a negated "inside the range" test so that NaN fails it too.
    if (!(level > 0 && level < 1))
      return bad(kId, std::string("`confidence` is between 0 and 1 (or 0 and 100%)"));
  }
  const std::string chart_text = folded(params, "chart");
  if (!chart_text.empty() && chart_text != "line" && chart_text != "column")
    return bad(kId, "`chart` is line or column, not `" + chart_text + "`");
  const bool column_chart = chart_text == "column";
  const Json* st = member(params, "statistics");
  // The opposite default to the bounds: only a literal true adds the statistics block.
  const bool statistics = st != nullptr && st->is_boolean() && st->get<bool>();

  // The cells.
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  // Blank text counts as not given. It also proves the parameter is a string, which the unchecked
  // get_ref calls below rely on.
  const auto given = [&](std::string_view key) {
    const Json* v = member(params, key);
    return v != nullptr && v->is_string() &&
           !plv_base::ascii::trim_c_space(v->get_ref<const std::string&>()).empty();
  };
  std::size_t sheet = wb.active_sheet;
  std::vector<CellRef> tcells, vcells;
  if (given("timeline") != given("values"))
    return bad(kId, std::string("give both `timeline` and `values`, or neither"));
  // Explicit ranges win over `range`, which wins over the selection. The two may point in
  // different directions, a row against a column, since only their cell counts have to agree.
  if (given("timeline")) {
    auto t =
        whatif::parse_range(wb, member(params, "timeline")->get_ref<const std::string&>(), kId);
    if (failed(t)) return err(t);
    auto v = whatif::parse_range(wb, member(params, "values")->get_ref<const std::string&>(), kId);
    if (failed(v)) return err(v);
    const auto& [ts, tr] = std::get<std::pair<std::size_t, RangeRef>>(t);
    const auto& [vs, vr] = std::get<std::pair<std::size_t, RangeRef>>(v);
    if (ts != vs) return bad(kId, std::string("the timeline and the values must be on one sheet"));
    sheet = ts;
    auto tl = line_cells(tr);
    if (failed(tl)) return err(tl);
    auto vl = line_cells(vr);
    if (failed(vl)) return err(vl);
    tcells = std::get<std::vector<CellRef>>(std::move(tl));
    vcells = std::get<std::vector<CellRef>>(std::move(vl));
  } else {
    RangeRef block;
    if (given("range")) {
      auto b = whatif::parse_range(wb, member(params, "range")->get_ref<const std::string&>(), kId);
      if (failed(b)) return err(b);
      std::tie(sheet, block) = std::get<std::pair<std::size_t, RangeRef>>(b);
    } else {
      const auto* s = wb.sheet(sheet);
      if (s == nullptr) return EngineError::no_workbook();
      const auto& ranges = doc->selection.ranges;
      // The last selected range is used if it spans more than one cell; otherwise the region
      // around the active cell is, so a single click inside the data is enough.
      if (!ranges.empty() && ranges.back().start != ranges.back().end) {
        block = ranges.back();
      } else {
        block = selection::current_region(*s, doc->selection.active.row, doc->selection.active.col);
      }
    }
    // Only the first two columns of the block are read: A1:D25 gives the timeline A1:A25 and the
    // values B1:B25.
    if (block.end.col == block.start.col)
      return EngineError::failed("Select a timeline column and a values column for the forecast.");
    auto tl = line_cells(RangeRef{block.start, {block.end.row, block.start.col}});
    if (failed(tl)) return err(tl);
    auto vl = line_cells(
        RangeRef{{block.start.row, block.start.col + 1}, {block.end.row, block.start.col + 1}});
    if (failed(vl)) return err(vl);
    tcells = std::get<std::vector<CellRef>>(std::move(tl));
    vcells = std::get<std::vector<CellRef>>(std::move(vl));
  }
  // Times and values are paired by index from here on, so equal sizes are what keeps the vcells
  // lookups in bounds.
  if (tcells.size() != vcells.size())
    return bad(kId, std::string("the timeline and the values need the same number of cells"));
  // The command adds a sheet, which changes the workbook's structure.
  if (wb.protected_structure)
    return EngineError::failed("The workbook is protected and cannot be changed.");

  // The history.
  const auto* src = wb.sheet(sheet);
  if (src == nullptr) return EngineError::no_workbook();
  const auto at = [&](CellRef c) { return src->value(c.row, c.col); };
  std::string tname = "Timeline", vname = "Values";
  std::size_t first = 0;
  // Text in either first cell makes both of them headers, so the pair leaves the history even if
  // the other cell holds a number. An empty cell of the pair keeps the default name.
  if (!tcells.empty() && (at(tcells[0]).is_text() || at(vcells[0]).is_text())) {
    first = 1;
    if (!at(tcells[0]).is_empty()) tname = at(tcells[0]).display();
    if (!at(vcells[0]).is_empty()) vname = at(vcells[0]).display();
  }
  std::vector<Point> points;
  for (std::size_t i = first; i < tcells.size(); ++i) {
    const Value t = at(tcells[i]), v = at(vcells[i]);
    // Rows blank in both columns are skipped. A value beside a blank time is an error, while a
    // time beside anything but a number becomes a point with a gap.
    if (t.is_empty() && v.is_empty()) continue;
    if (!t.is_number()) {
      return EngineError::failed("The timeline must hold numbers or dates (" + tcells[i].a1() +
                                 " isn't one).");
    }
    points.push_back(
        Point{t.as_number(), v.is_number() ? std::optional<double>(v.as_number()) : std::nullopt});
  }
  // The history may be listed in any order. The stable sort leaves points with equal times in
  // their order on the sheet.
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.time < b.time; });
  std::vector<double> times;
  for (const Point& p : points) times.push_back(p.time);
  // Detection runs on the sorted times, gaps included. The result serves for the position of `end`
  // and for the future times.
  const auto timeline = Timeline::detect(times.data(), times.size(), wb.date_system);
  if (!timeline)
    return EngineError::failed("The timeline needs at least two points a constant step apart.");
  if (std::none_of(points.begin(), points.end(),
                   [](const Point& p) { return p.value.has_value(); }))
    return EngineError::failed("There are no values to forecast.");
  const std::size_t history = points.size();

  auto end = date_param(params, "end", wb.date_system);
  if (failed(end)) return err(end);
  auto start = date_param(params, "forecastStart", wb.date_system);
  if (failed(start)) return err(start);
  // The number of leading points the model is fit to: all of them, unless a hindcast start is
  // found below.
  std::size_t fitted = history;
  if (const auto f = std::get<std::optional<double>>(start)) {
    const double last = points.back().time;
    const auto next = timeline->after_last(1);
    const double tol = std::max(std::fabs(*f), 1.0) * 1e-9;
    // Starting at the last point or one step after it is the plain forecast, so with points 1 to
    // 12 a start of 12 or 13 changes nothing. The tolerance grows with the value, because date
    // serials may carry rounding.
    const bool ordinary = std::fabs(*f - last) <= tol || (next && std::fabs(*f - *next) <= tol);
    if (!ordinary) {
      std::optional<std::size_t> p;
      // Takes the first match, so if several points share the start time none of them is used for
      // the fit.
      for (std::size_t i = 0; i < history && !p; ++i) {
        if (std::fabs(points[i].time - *f) <=
            std::max({std::fabs(points[i].time), std::fabs(*f), 1.0}) * 1e-9)
          p = i;
      }
      if (!p) {
        return bad(kId, std::string("`forecastStart` is not on the timeline (it is a point of the "
                                    "history, before its last point)"));
      }
      // Gaps before the start don't count towards the two values needed.
      const auto valued =
          std::count_if(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(*p),
                        [](const Point& q) { return q.value.has_value(); });
      if (*p == 0 || valued < 2)
        return EngineError::failed(
            "The forecast start needs at least two values before it to fit the forecast.");
      // The index of the start equals the number of points before it. If the ninth of 12 points is
      // the start, p is 8, eight points are fit and the forecast covers the last four and then the
      // future.
      fitted = *p;
    }
  }
  // Every forecast formula reads the fitted history, so the product of the two is bounded as well
  // as the steps: 24 rows allow 10,000 steps, 100 rows allow 5,000.
  const auto m = static_cast<std::uint32_t>(
      std::min<std::size_t>(10000, 500000 / std::max<std::size_t>(history, 1)));
  std::uint32_t steps = 0;
  // `end` takes precedence; when it is given, `periods` is not even read.
  if (const auto e = std::get<std::optional<double>>(end)) {
    auto s = steps_to(*timeline, m, *e);
    if (failed(s)) return err(s);
    steps = std::get<std::uint32_t>(s);
  } else {
    auto p = number(params, "periods");
    if (failed(p)) return err(p);
    if (const auto x = std::get<std::optional<double>>(p)) {
      if (*x < 1 || std::ceil(*x) > m) {
        return bad(kId, "`periods` is from 1 to " + std::to_string(m) + " for " +
                            std::to_string(history) + " rows of history");
      }
      steps = static_cast<std::uint32_t>(std::ceil(*x));
    } else {
      // A third of the history, rounded up: 24 rows give 8 steps and 25 give 9.
      steps = static_cast<std::uint32_t>(std::clamp<std::size_t>((history + 2) / 3, 1, m));
    }
  }
  std::vector<double> future;
  for (std::uint32_t k = 1; k <= steps; ++k) {
    const auto t = timeline->after_last(k);
    // Found out here, before the transaction, so running out of dates leaves no half-built sheet.
    if (!t) return bad(kId, std::string("the forecast runs past the last date"));
    future.push_back(*t);
  }

  // Names, headers and formula texts.
  const auto code_of =
      [&](const std::vector<CellRef>& cells) -> cellwright_model::style::NumFmtCode {
    // The format comes from the first cell below any header, in sheet order and not time order,
    // and is applied to the whole column.
    if (cells.size() <= first) return "General";
    const CellRef c = cells[first];
    return wb.styles.get(src->style_id(c.row, c.col)).num_fmt;
  };
  const auto tcode = code_of(tcells), vcode = code_of(vcells);
  // The names and ids are settled outside the transaction because the formulas, the chart
  // references and the returned object all need the same ones.
  const std::string sheet_name = wb.next_sheet_name();
  std::string table_name;
  for (int n = 1;; ++n) {
    table_name = "Table" + std::to_string(n);
    if (!wb.table(table_name)) break;
  }
  const std::uint32_t chart_id = wb.next_object_id();
  // Nothing has claimed chart_id yet, so asking for the next id again would return the same one;
  // hence the step by hand. The test keeps it from wrapping to 0.
  const std::uint32_t table_id = chart_id == UINT32_MAX ? chart_id : chart_id + 1;
  // The trailing arguments shared by the three functions, in their order: season, completion,
  // aggregation. Automatic season, interpolation and sum give "1,1,7".
  std::string options = std::to_string(seasonality) + "," + std::to_string(completion);
  if (aggregation) options += "," + std::to_string(*aggregation);
  std::vector<std::string> headers = {tname, vname, "Forecast(" + vname + ")"};
  if (bounds) {
    headers.push_back("Lower Confidence Bound(" + vname + ")");
    headers.push_back("Upper Confidence Bound(" + vname + ")");
  }
  // Table column names must be unique regardless of case. Each header is checked against those
  // before it, so the earlier one keeps its name: "Sales" and "sales" become "Sales" and "sales2".
  for (std::size_t i = 1; i < headers.size(); ++i) {
    const auto clash = [&](const std::string& h) {
      return std::any_of(headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const std::string& e) { return plv_base::ascii::iequal(e, h); });
    };
    if (!clash(headers[i])) continue;
    for (int n = 2;; ++n) {
      const std::string candidate = headers[i] + std::to_string(n);
      if (!clash(candidate)) {
        headers[i] = candidate;
        break;
      }
    }
  }
  // The sheet row, counted from 1, of the last fitted point; row 1 is the header, so 12 fitted
  // points give J = 13 and the ranges $A$2:$A$13 and $B$2:$B$13. They are absolute because each
  // formula must read the same history.
  const auto J = static_cast<std::uint32_t>(fitted + 1);
  const std::string T = "$A$2:$A$" + std::to_string(J), V = "$B$2:$B$" + std::to_string(J);
  // The last row of the table, counted from 1: 12 points and 4 steps end in row 17.
  const auto L = static_cast<std::uint32_t>(history + steps + 1);
  const std::string level_text = solver::plain_number(level);
  // The zero-based column of the statistics, leaving one blank column after the table: five
  // headers fill A to E, F stays empty and S is 6, column G.
  const auto S = static_cast<std::uint32_t>(headers.size() + 1);
  // Inserting at the active sheet's index puts the new sheet just before it.
  const std::size_t pos = std::min(wb.active_sheet, wb.sheets.size());

  auto r = transact(session, [&](Ctx& ctx) -> Result {
    auto& w = ctx.workbook;
    // Starts from style 0 and takes over only the number format, so dates still show as dates but
    // source fonts and fills don't come along.
    const auto tstyle =
        w.styles.derive(0, [&](cellwright_model::style::Style& s) { s.num_fmt = tcode; });
    const auto vstyle =
        w.styles.derive(0, [&](cellwright_model::style::Style& s) { s.num_fmt = vcode; });
    const auto bold =
        w.styles.derive(0, [](cellwright_model::style::Style& s) { s.font.bold = true; });
    auto out = std::make_shared<Sheet>(sheet_name);
    // Takes zero-based positions, whereas the formula texts hold row numbers counted from 1; hence
    // the "- 1" in the calls below.
    const auto formula = [&](std::uint32_t row, std::uint32_t col, const std::string& text,
                             cellwright_model::style::StyleId style) {
      Cell c = Cell::with_formula(Formula::create(text));
      c.style = style;
      out->set_cell(row, col, std::move(c));
    };
    for (std::size_t k = 0; k < headers.size(); ++k)
      out->set_cell(0, static_cast<std::uint32_t>(k), Cell(Value::text(headers[k])));
    // All the actuals are copied, also those past a hindcast start, so they stand beside their
    // forecasts. A gap stays an empty cell.
    for (std::size_t i = 0; i < history; ++i) {
      const auto row = static_cast<std::uint32_t>(i + 1);
      out->set_cell(row, 0, Cell(Value::number(points[i].time), {}, tstyle));
      if (points[i].value) out->set_cell(row, 1, Cell(Value::number(*points[i].value), {}, vstyle));
    }
    const std::string j = std::to_string(J);
    // On the last fitted row the forecast and both bounds repeat the actual, so their chart lines
    // branch off from the line of the values.
    formula(J - 1, 2, "=B" + j, vstyle);
    if (bounds) {
      formula(J - 1, 3, "=C" + j, vstyle);
      formula(J - 1, 4, "=C" + j, vstyle);
    }
    const auto forecast_row = [&](std::uint32_t row1) {
      const std::string r1 = std::to_string(row1);
      // With 12 fitted points and default options, row 14 gets
      // =FORECAST.ETS(A14,$B$2:$B$13,$A$2:$A$13,1,1).
      formula(row1 - 1, 2, "=FORECAST.ETS(A" + r1 + "," + V + "," + T + "," + options + ")",
              vstyle);
      if (!bounds) return;
      // CONFINT returns half the width of the interval, so it is subtracted from and added to the
      // forecast in column C.
      const std::string ci_text = "FORECAST.ETS.CONFINT(A" + r1 + "," + V + "," + T + "," +
                                  level_text + "," + options + ")";
      formula(row1 - 1, 3, "=C" + r1 + "-" + ci_text, vstyle);
      formula(row1 - 1, 4, "=C" + r1 + "+" + ci_text, vstyle);
    };
    // The hindcast rows, whose times are already there. In a plain forecast J is history + 1, so
    // the loop doesn't run.
    for (std::uint32_t row1 = J + 1; row1 <= history + 1; ++row1) forecast_row(row1);
    for (std::uint32_t k = 0; k < steps; ++k) {
      // The first future row follows the header and the whole history, whatever part of it was
      // fitted.
      const auto row1 = static_cast<std::uint32_t>(history + 2 + k);
      out->set_cell(row1 - 1, 0, Cell(Value::number(future[k]), {}, tstyle));
      forecast_row(row1);
    }
    if (statistics) {
      out->set_cell(0, S, Cell(Value::text("Statistic"), {}, bold));
      out->set_cell(0, S + 1, Cell(Value::text("Value"), {}, bold));
      static const char* kStats[] = {"Alpha", "Beta", "Gamma", "MASE", "SMAPE", "MAE", "RMSE"};
      // The statistic number is k + 1, so the order of kStats has to follow the numbering of
      // FORECAST.ETS.STAT.
      for (int k = 0; k < 7; ++k) {
        out->set_cell(static_cast<std::uint32_t>(k + 1), S, Cell(Value::text(kStats[k])));
        formula(
            static_cast<std::uint32_t>(k + 1), S + 1,
            "=FORECAST.ETS.STAT(" + V + "," + T + "," + std::to_string(k + 1) + "," + options + ")",
            0);
      }
    }
    for (std::size_t k = 0; k < headers.size(); ++k)
      out->cols[static_cast<std::uint32_t>(k)].size = k < 2 ? 90.0f : k == 2 ? 130.0f : 230.0f;
    features::Table table;
    table.id = table_id;
    table.name = table_name;
    // Covers the header, history and forecast but not the statistics. The column names added below
    // must match the header cells, so both are taken from the same list after duplicates are
    // resolved.
    table.range = RangeRef{{0, 0}, {L - 1, static_cast<std::uint32_t>(headers.size() - 1)}};
    table.header_row = true;
    table.banded_rows = true;
    table.filter_button = true;
    table.style = "TableStyleMedium2";
    for (const std::string& h : headers) table.columns.emplace_back(h);
    out->tables.push_back(std::move(table));
    features::Chart chart;
    chart.id = chart_id;
    chart.kind = column_chart ? features::ChartKind::ColumnClustered : features::ChartKind::Line;
    chart.legend = features::LegendPos::Bottom;
    chart.gridlines = true;
    chart.data_labels = false;
    chart.style = insert::kNewChartStyle;
    // The chart starts in the statistics' place, or three columns further on to clear the block's
    // two columns and leave one blank.
    chart.anchor = features::Anchor{{1, statistics ? S + 3 : S},      0, 0, 480, 288,
                                    features::AnchorMode::MoveAndSize};
    const std::string q = cellwright_formula::printer::quote_sheet(sheet_name);
    const std::string last = std::to_string(L);
    // Column 0 supplies the categories, so series start at column 1. Names and values are
    // references, so the chart follows later edits of the cells.
    for (std::size_t k = 1; k < headers.size(); ++k) {
      const std::string c = col_letters(static_cast<std::uint32_t>(k));
      features::Series s;
      s.name = q + "!$" + c + "$1";
      s.categories = q + "!$A$2:$A$" + last;
      s.values = q + "!$" + c + "$2:$" + c + "$" + last;
      // In a column chart the actuals and the forecast are columns, and the two bounds are drawn
      // over them as lines.
      if (column_chart && k >= 3) s.kind = features::ChartKind::Line;
      chart.series.push_back(std::move(s));
    }
    out->charts.push_back(std::move(chart));
    w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(pos), std::move(out));
    // Sheet-scoped names hold a sheet index, so those at or after the insertion point move up by
    // one; otherwise they would belong to the sheet before theirs.
    for (auto& n : w.names) {
      if (n.scope && *n.scope >= pos) *n.scope += 1;
    }
    w.active_sheet = pos;
    ctx.selection = Selection::at(0, 0);
    // The new formulas have no results yet.
    ctx.full_recalc = true;
    return Json::object();
  });
  if (failed(r)) return r;
  // This list runs parallel to the sheets and needs an entry at the same index. It may be shorter
  // than the sheet list, so the position is capped at its size.
  auto& sel = doc->sheet_selections;
  sel.insert(sel.begin() + static_cast<std::ptrdiff_t>(std::min(pos, sel.size())),
             Selection::at(0, 0));
  // Stands in for the empty object from the transaction, which was needed only to tell success
  // from failure.
  return Json{{"sheet", sheet_name}, {"table", table_name}, {"chart", chart_id},
              {"history", history},  {"periods", steps},    {"fitted", fitted}};
}

}  // namespace cellwright_engine::cmd::forecast
