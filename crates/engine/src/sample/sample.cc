/*
 * Builds ready-made workbooks by sending named commands with JSON parameters through a Session. A
 * build looks the name up in a table, seeds a fresh session with a one-sheet workbook, runs the
 * matching script on it and hands back a copy of the resulting workbook. The scripts funnel their
 * commands through run(), which logs a failure and, during a build, also records the first one in
 * a per-thread slot that the build reads afterwards. Order matters inside a script: formulas,
 * tables and charts refer to cells, names and selections that earlier steps put in place.
 */
#include "cellwright_engine/sample.h"

#include <nlohmann/json.hpp>

#include "cellwright_engine/log.h"
#include "cellwright_engine/session.h"

namespace cellwright_engine::sample {

namespace {

using Json = nlohmann::json;
using cellwright_model::workbook::Workbook;

constexpr std::string_view kTarget = "cellwright_engine::sample";

struct Known {
  std::string_view name;
  std::string_view title;
  std::string_view sheet;
  bool (*script)(Session&);
};

// Matches the name exactly, case included, and answers null for an unknown one. The pointer leads
// into a static table, so callers may keep it.
const Known* find(std::string_view name) {
  static const Known kSamples[] = {
      {"budget", "Household Budget", "Budget", &budget},
      {"sales", "Quarterly Sales Dashboard", "Sales", &sales},
      {"grades", "Gradebook", "Grades", &grades},
  };
  for (const auto& k : kSamples) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

// Runs every step, also after one failed, and answers whether all succeeded.
class Script {
 public:
  // Only a reference is held, so the session must outlive the script object.
  explicit Script(Session& s) : s_(s) {}
  void operator()(std::string_view id, const Json& params) {
    // run() stands left of && on purpose: with the operands swapped, the first failure would
    // short-circuit every later step.
    ok_ = run(s_, id, params.dump()) && ok_;
  }
  void cell(std::string_view at, const std::string& input) {
    (*this)("cell.set", {{"cell", at}, {"input", input}});
  }
  bool ok() const { return ok_; }

 private:
  Session& s_;
  bool ok_ = true;
};

// Rows of values written as JSON text: a braced list of one text would not stay an array.
Json rows(std::string_view text) { return Json::parse(text); }

// Takes a single column letter and the one-based row of A1 text: ('E', 5) gives "E5". Columns past
// Z cannot be expressed.
std::string row_ref(char col, int row) { return std::string(1, col) + std::to_string(row); }

}  // namespace

std::string title(std::string_view name) {
  const Known* k = find(name);
  return std::string(k != nullptr ? k->title : "Sample");
}

namespace {

// The first failed step of the sample being built on this thread, when a build asks for it.
thread_local std::string* first_failure = nullptr;

}  // namespace

// Answers false on an engine error instead of throwing. Outside a build the failure slot is null,
// so the error is only logged.
bool run(Session& session, std::string_view id, std::string_view params_json) {
  auto r = session.execute(id, params_json);
  if (auto* e = std::get_if<EngineError>(&r)) {
    const std::string step = std::string(id) + " failed: " + e->text();
    log::warn(kTarget, "sample: " + step);
    // The empty check keeps the earliest failure, since later steps may fail merely because that
    // one did.
    if (first_failure != nullptr && first_failure->empty()) *first_failure = step;
    return false;
  }
  return true;
}

// The string alternative has two meanings: empty for an unknown name, otherwise the reason the
// build failed.
std::variant<Workbook, std::string> build_or_failure(std::string_view name) {
  const Known* k = find(name);
  if (k == nullptr) return std::string();
  Session session;
  Workbook wb;
  // The sheet is named before the script runs because references may spell the name out, as the
  // sales pie does with "Sales!$G$5:$G$10".
  wb.sheet_mut(0)->name = std::string(k->sheet);
  session.add_document(DocState(std::move(wb), std::nullopt, std::string(k->title)));
  std::string failure;
  // The slot points at a local string, so it is set just before the script and cleared straight
  // after it, ahead of the returns below.
  first_failure = &failure;
  const bool built = k->script(session);
  first_failure = nullptr;
  if (!built) return failure.empty() ? std::string("a step failed") : failure;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return std::string("the sample's document was closed");
  // A copy is taken because the session, and the document it owns, end with this function.
  Workbook out = *doc->workbook;
  // Wherever the script left the selection, the sample opens on its first sheet with A1 active.
  out.active_sheet = 0;
  if (auto* first = out.sheet_mut(0)) first->view_active = cellwright_core::addr::CellRef(0, 0);
  return out;
}

// Folds an unknown name and a failed build into the same empty result; build_or_failure() is the
// one that tells them apart.
std::optional<Workbook> build(std::string_view name) {
  auto r = build_or_failure(name);
  if (auto* wb = std::get_if<Workbook>(&r)) return std::move(*wb);
  return std::nullopt;
}

bool budget(Session& session) {
  Script step(session);
  step("range.setValues",
       {{"range", "B2"}, {"values", rows(R"([["Monthly Budget — October 2026"]])")}});
  step("home.cellStyle", {{"range", "B2"}, {"name", "Title"}});
  step("range.setValues",
       {{"range", "B4"},
        {"values", rows(R"([["Category", "Budget", "Actual", "Difference", "% Used"],
          ["Rent", 1850, 1850],
          ["Groceries", 620, 684.35],
          ["Utilities", 240, 212.8],
          ["Transport", 180, 203.5],
          ["Internet & phone", 95, 95],
          ["Insurance", 210, 210],
          ["Dining out", 200, 265.9],
          ["Entertainment", 120, 88.25],
          ["Savings", 600, 600],
          ["Art supplies", 150, 172.4]])")}});
  // The ten categories fill rows 5 to 14. Groceries in row 6 gives 620 - 684.35 = -64.35 in E and
  // 684.35 / 620, about 110%, in F.
  for (int r = 5; r <= 14; ++r) {
    const std::string n = std::to_string(r);
    step.cell(row_ref('E', r), "=C" + n + "-D" + n);
    step.cell(row_ref('F', r), "=D" + n + "/C" + n);
  }
  step("range.setValues", {{"range", "B15"}, {"values", rows(R"([["Total"]])")}});
  for (const char c : {'C', 'D', 'E'}) {
    const std::string col(1, c);
    step.cell(row_ref(c, 15), "=SUM(" + col + "5:" + col + "14)");
  }
  // The total's share is worked out from the two totals, 4382.2 / 4265 or about 103%, because
  // adding up the percentages above would mean nothing.
  step.cell("F15", "=D15/C15");
  step("home.cellStyle", {{"range", "B4:F4"}, {"name", "Heading 3"}});
  step("home.cellStyle", {{"range", "B15:F15"}, {"name", "Total"}});
  step("home.numberFormat", {{"range", "C5:E15"}, {"format", "Accounting"}});
  step("home.numberFormat", {{"range", "F5:F15"}, {"code", "0%"}});
  // A negative difference means more was spent than planned, so Groceries at -64.35 is marked. The
  // rule stops at row 14 and leaves the total out.
  step("home.conditionalFormat", {{"range", "E5:E14"},
                                  {"rule",
                                   {{"type", "cellIs"},
                                    {"operator", "less"},
                                    {"value", 0},
                                    {"preset", "lightRedFillDarkRedText"}}}});
  step("home.conditionalFormat",
       {{"range", "F5:F14"},
        {"rule", {{"type", "colorScale"}, {"colors", {"#63BE7B", "#FFEB84", "#F8696B"}}}}});
  step("home.columnWidth", {{"cols", "B:B"}, {"width", 130}});
  step("home.columnWidth", {{"cols", "C:E"}, {"width", 90}});
  // The chart step below names no range, so the selection is set first. It covers names, budget
  // and actual, without the derived columns or the total row.
  step("selection.set", {{"range", "B4:D14"}});
  step("insert.chart", {{"type", "bar"},
                        {"title", "Budget vs Actual"},
                        {"at", "H3"},
                        {"width", 440},
                        {"height", 300}});
  // Freezing at A5 keeps rows 1 to 4, title and headings, in view and freezes no column.
  step("view.freezePanes", {{"cell", "A5"}});
  step("selection.set", {{"cell", "B2"}});
  return step.ok();
}

bool sales(Session& session) {
  Script step(session);
  step("range.setValues",
       {{"range", "B4"},
        {"values", rows(R"([["Region", "Q1", "Q2", "Q3", "Q4", "Total", "Growth", "Trend"],
          ["North", 48200, 51340, 56010, 61870],
          ["South", 39150, 37980, 42400, 45120],
          ["East", 55300, 58910, 57230, 63480],
          ["West", 61020, 64400, 70150, 76390],
          ["Central", 28740, 31260, 33980, 36510],
          ["Online", 72410, 81630, 95220, 112840]])")}});
  step("range.setValues",
       {{"range", "B2"}, {"values", rows(R"([["Quarterly Sales Dashboard"]])")}});
  step("home.cellStyle", {{"range", "B2"}, {"name", "Title"}});
  step("range.setValues",
       {{"range", "B3"}, {"values", rows(R"([["Fiscal year 2026 · all figures in USD"]])")}});
  step("home.cellStyle", {{"range", "B3"}, {"name", "Explanatory Text"}});
  // Fills the three columns the value rows left blank. For North, G5 is 217420 and H5 is 61870 /
  // 48200 - 1, about 28.4%.
  for (int r = 5; r <= 10; ++r) {
    const std::string n = std::to_string(r);
    step.cell(row_ref('G', r), "=SUM(C" + n + ":F" + n + ")");
    step.cell(row_ref('H', r), "=F" + n + "/C" + n + "-1");
    step("insert.sparkline", {{"location", row_ref('I', r)},
                              {"range", "C" + n + ":F" + n},
                              {"type", "line"},
                              {"markers", true}});
  }
  // The name given here is what the later Sales[Region] and Sales[Total] formulas refer to, so the
  // table must exist before them.
  step("insert.table", {{"range", "B4:I10"}, {"name", "Sales"}, {"style", "TableStyleMedium2"}});
  step("table.totalRow", {{"table", "Sales"}, {"on", true}});
  // The keys must equal the header texts in row 4. Growth is averaged because a sum of percentages
  // has no meaning, and Trend holds sparklines, so it gets no total.
  const std::pair<const char*, const char*> totals[] = {
      {"Q1", "sum"},    {"Q2", "sum"},         {"Q3", "sum"},    {"Q4", "sum"},
      {"Total", "sum"}, {"Growth", "average"}, {"Trend", "none"}};
  for (const auto& [column, function] : totals) {
    step("table.totalFunction", {{"table", "Sales"}, {"column", column}, {"function", function}});
  }
  // The number formats run to row 11 to take in the totals row, while the data bars and icons stop
  // at row 10 so that the totals do not skew their scale.
  step("home.numberFormat", {{"range", "C5:G11"}, {"code", "\"$\"#,##0"}});
  step("home.numberFormat", {{"range", "H5:H11"}, {"code", "0.0%"}});
  step("home.conditionalFormat",
       {{"range", "G5:G10"}, {"rule", {{"type", "dataBar"}, {"color", "#5B9BD5"}}}});
  step("home.conditionalFormat",
       {{"range", "H5:H10"}, {"rule", {{"type", "iconSet"}, {"set", "3Arrows"}}}});
  step("home.columnWidth", {{"cols", "A:A"}, {"width", 20}});
  step("home.columnWidth", {{"cols", "B:B"}, {"width", 132}});
  step("home.columnWidth", {{"cols", "C:G"}, {"width", 84}});
  step("home.columnWidth", {{"cols", "H:I"}, {"width", 76}});
  // Leaves out the Total column, which would dwarf the quarters in the column chart.
  step("selection.set", {{"range", "B4:F10"}});
  step("insert.chart", {{"type", "column"},
                        {"title", "Revenue by Region"},
                        {"at", "K3"},
                        {"width", 460},
                        {"height", 270}});
  step("selection.set", {{"range", "B4:B10"}});
  step("insert.chart", {{"type", "pie"},
                        {"title", "Share of Annual Total"},
                        {"range", "B4:B10"},
                        {"at", "K19"},
                        {"width", 460},
                        {"height", 260}});
  // The pie shows each region's annual total: its one series is replaced directly, without a
  // command, so it leaves no undo entry or journal line.
  if (DocState* doc = session.active_doc()) {
    const auto* first = doc->workbook->sheet(0);
    if (first != nullptr && !first->charts.empty()) {
      // The workbook is copied, changed and swapped in whole, so anyone still holding the earlier
      // pointer sees it unchanged.
      auto wb = std::make_shared<Workbook>(*doc->workbook);
      cellwright_model::features::Series series;
      series.values = "Sales!$G$5:$G$10";
      series.name = "Sales!$G$4";
      series.categories = "Sales!$B$5:$B$10";
      // Relies on the pie being the chart appended last; another chart inserted in between would
      // receive this series instead.
      wb->sheet_mut(0)->charts.back().series = {std::move(series)};
      doc->workbook = std::move(wb);
    }
  }
  step("range.setValues",
       {{"range", "B14"},
        {"values",
         rows(R"([["Best region"], ["Average quarter"], ["Online share"], ["Year-over-year"]])")}});
  // The final 0 asks MATCH for an exact hit, needed because the totals are unsorted. Sales[Total]
  // spans only the data rows, so the grand total cannot win; the answer is Online with 362100.
  step.cell("C14", "=INDEX(Sales[Region],MATCH(MAX(Sales[Total]),Sales[Total],0))");
  step.cell("C15", "=AVERAGE(C5:F10)");
  // Row 10 is Online, the last region: 362100 / 1381540, about 26.2%. Reordering the regions would
  // need this row changed too.
  step.cell("C16", "=G10/SUM(G5:G10)");
  step.cell("C17", "=SUM(F5:F10)/SUM(C5:C10)-1");
  step("home.numberFormat", {{"range", "C15"}, {"code", "\"$\"#,##0"}});
  step("home.numberFormat", {{"range", "C16:C17"}, {"code", "0.0%"}});
  step("home.bold", {{"range", "B14:B17"}, {"on", true}});
  step("home.borders", {{"range", "B14:C17"}, {"preset", "outside"}});
  step("home.fillColor", {{"range", "B14:C17"}, {"color", "#F2F7FC"}});
  step("review.newNote", {{"cell", "H4"}, {"text", "Q4 vs Q1 growth for each region."}});
  step("selection.set", {{"cell", "B2"}});
  return step.ok();
}

bool grades(Session& session) {
  Script step(session);
  step("range.setValues",
       {{"range", "A1"},
        {"values", rows(R"([["Student", "Essay", "Midterm", "Project", "Final", "Average", "Grade"],
          ["Noor Lindqvist", 92, 88, 95, 91],
          ["Tomas Reyes", 78, 82, 74, 80],
          ["Ines Moreau", 85, 91, 89, 94],
          ["Sofia Berg", 67, 72, 80, 70],
          ["Mila Ortega", 98, 95, 97, 99],
          ["Jonas Weller", 74, 69, 71, 77],
          ["Ravi Kapoor", 88, 84, 90, 86],
          ["Ulla Brandt", 59, 64, 70, 62]])")}});
  for (int r = 2; r <= 9; ++r) {
    const std::string f = "F" + std::to_string(r);
    step.cell(f, "=AVERAGE(B" + std::to_string(r) + ":E" + std::to_string(r) + ")");
    // IFS takes the first true test, so the limits must run downwards, and TRUE catches everything
    // below 60. An average of 91.5 gives A and 63.75 gives D.
    step.cell(row_ref('G', r), "=IFS(" + f + ">=90,\"A\"," + f + ">=80,\"B\"," + f + ">=70,\"C\"," +
                                   f + ">=60,\"D\",TRUE,\"F\")");
  }
  // Rounds the display only; the grades compare the full average, so 89.96 would show as 90.0 and
  // still be a B.
  step("home.numberFormat", {{"range", "F2:F9"}, {"code", "0.0"}});
  step("insert.table", {{"range", "A1:G9"}, {"name", "Grades"}, {"style", "TableStyleLight9"}});
  step("home.columnWidth", {{"cols", "A:A"}, {"width", 120}});
  step("home.conditionalFormat", {{"range", "G2:G9"},
                                  {"rule",
                                   {{"type", "cellIs"},
                                    {"operator", "equal"},
                                    {"value", "A"},
                                    {"preset", "greenFillDarkGreenText"}}}});
  step("home.conditionalFormat",
       {{"range", "F2:F9"}, {"rule", {{"type", "dataBar"}, {"color", "#63BE7B"}}}});
  return step.ok();
}

}  // namespace cellwright_engine::sample
