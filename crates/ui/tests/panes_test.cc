// The PivotTable field list, and the bars and panes under very large or malformed input.

#include <gtest/gtest.h>

#include "cellwright_model/sheet.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using nlohmann::json;
using testing::Headless;

// Gives the document a PivotTable without running any command. The workbook and its first sheet
// are both copied before the change, so the objects the document held until now stay as they were.
// The new workbook is set as both the current and the saved one, so the two don't differ.
void with_pivot(Headless& h) {
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto s = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  cellwright_model::features::PivotTable p;
  p.name = "Sales";
  s->pivots.push_back(p);  // anchored at A1, the active cell
  wb->sheets[0] = s;
  doc->workbook = wb;
  doc->saved = wb;
}

// One field for each case the test needs: Region is placed in rows, Amount is placed in values and
// summarized twice, and Date is in no area. With "valuesOnRows" false, the two values put their
// own entry among the columns.
const char* kFields =
    R"({"name": "Sales", "rows": [{"name": "Region"}], "columns": [], "filters": [],
  "values": [{"name": "Sum of Amount"}, {"name": "Count of Amount"}], "valuesOnRows": false,
  "fields": [{"name": "Region", "numeric": false, "samples": ["East", "West"], "areas": ["rows"]},
             {"name": "Amount", "numeric": true, "samples": ["1"], "areas": ["values"]},
             {"name": "Date", "numeric": false, "samples": [], "areas": []}]})";

TEST(PivotPane, AsksOncePerWorkbookAndEachAreaHasItsMenu) {
  Headless h;
  int asked = 0;
  h.answer = [&](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "pivot.fields") {
      ++asked;
      return RunResult(JsonText{kFields});
    }
    // This must come after the check for "pivot.fields", which has the same prefix. The stub
    // accepts the other pivot commands but changes nothing, so Region is still a row field and
    // both values are still there for the later clicks.
    if (name.starts_with("pivot.")) return RunResult(JsonText{"null"});
    return std::nullopt;
  };
  with_pivot(h);
  h.settle();
  // The workbook doesn't change during these frames, so a pane that asked on every frame would
  // push the count past 1.
  for (int i = 0; i < 5; ++i) h.frame();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(h.text_rect("PivotTable Fields"));

  // A row field: moves to the other three areas, sorts, groups, and goes.
  h.click_text("Region ▾");
  for (const char* item : {"Move to Column Labels", "Move to Report Filter", "Move to Values",
                           "Sort A to Z", "Group by Months", "Remove Field"}) {
    EXPECT_TRUE(h.text_rect(item)) << item;
  }
  // Region already lies in the rows, so that area isn't offered, and summaries belong to value
  // fields only.
  EXPECT_FALSE(h.text_rect("Move to Row Labels"));
  EXPECT_FALSE(h.text_rect("Summarize by Sum"));
  h.click_text("Move to Values");
  auto move = h.sent_named("pivot.moveField");
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].params,
            json({{"field", "Region"}, {"from", "rows"}, {"pivot", "Sales"}, {"to", "values"}}));

  EXPECT_FALSE(h.text_rect("Sort A to Z"));  // the menu closed
  // A value field: summaries and "show as" instead of sorting.
  h.click_text("Sum of Amount ▾");
  EXPECT_FALSE(h.text_rect("Sort A to Z"));
  h.click_text("Summarize by Count");
  auto settings = h.sent_named("pivot.valueSettings");
  ASSERT_EQ(settings.size(), 1u);
  // The command carries the value's own name, "Sum of Amount", not its source field "Amount",
  // which two values share.
  EXPECT_EQ(settings[0].params,
            json({{"field", "Sum of Amount"}, {"func", "count"}, {"pivot", "Sales"}}));

  // Two values put "Σ Values" on the columns; it only moves between rows and columns.
  h.click_text("Σ Values ▾");
  EXPECT_TRUE(h.text_rect("Move to Row Labels"));
  EXPECT_FALSE(h.text_rect("Move to Values"));
  EXPECT_FALSE(h.text_rect("Remove Field"));

  // A click elsewhere closes the menu; ticking an unplaced field adds it as a row (it is
  // not numeric).
  h.click({600, 400});
  EXPECT_FALSE(h.text_rect("Move to Row Labels"));
  h.sent.clear();
  h.click_text("Date");
  auto add = h.sent_named("pivot.addField");
  ASSERT_EQ(add.size(), 1u);
  EXPECT_EQ(add[0].params, json({{"area", "rows"}, {"field", "Date"}, {"pivot", "Sales"}}));
}

TEST(PivotPane, MalformedAnswersDrawWhatTheyCan) {
  // Each answer parses as JSON, and only its shape or range is wrong: a list or null at the top,
  // scalars where lists belong, and positions of 99 and -3 with just two values.
  const char* answers[] = {
      "[]",
      "null",
      R"({"fields": 7, "rows": "Region", "values": {"a": 1}})",
      R"({"fields": [null, 3, {"name": 5, "areas": [1, null]}, {"samples": "x"}]})",
      R"({"values": [{"name": "a"}, {"name": "b"}], "valuesPosition": 99, "columns": [{"field": "c"}]})",
      R"({"values": [{"name": "a"}, {"name": "b"}], "valuesPosition": -3, "valuesOnRows": "yes"})",
  };
  // A new window for each answer, so nothing kept from the one before can hide a failure.
  for (const char* answer : answers) {
    Headless h;
    h.answer = [&](std::string_view name, const std::string&) -> std::optional<RunResult> {
      if (name == "pivot.fields") return RunResult(JsonText{answer});
      return std::nullopt;
    };
    with_pivot(h);
    h.settle();
    EXPECT_TRUE(h.text_rect("PivotTable Fields")) << answer;
  }
  // A refusal shows no pane.
  Headless h;
  h.answer = [&](std::string_view name, const std::string&) -> std::optional<RunResult> {
    // A plain string in RunResult is the failure case, while JsonText is success.
    if (name == "pivot.fields") return RunResult(std::string("There's no such PivotTable."));
    return std::nullopt;
  };
  with_pivot(h);
  h.settle();
  EXPECT_FALSE(h.text_rect("PivotTable Fields"));
  // The pane asked by itself, so its refusal must not put a message before the user.
  EXPECT_FALSE(h.app.message);
}

TEST(Hostile, TenThousandSheetsAndAHundredThousandComments) {
  Headless h;
  auto* doc = h.app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  // Starts at 1 because the workbook already has Sheet1 at index 0. That makes 10,000 sheets, with
  // each added sheet's number equal to its index.
  for (int i = 1; i < 10000; ++i) {
    wb->sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("S" + std::to_string(i)));
  }
  auto first = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  cellwright_model::features::Comment c;
  c.author = "A";
  c.text = std::string(200, 'x');
  // Comments fill column A from row 1 to row 100,000, 20 million characters of text in all.
  for (std::uint32_t r = 0; r < 100000; ++r) first->comments[{r, 0}] = c;
  wb->sheets[0] = first;
  doc->workbook = wb;
  doc->saved = wb;
  h.app.session().show_comments = false;
  h.app.task_pane = "comments";
  h.settle();
  EXPECT_TRUE(h.text_rect("Sheet1"));
  EXPECT_TRUE(h.text_rect("Comments"));
  // The last sheet's tab is reachable: activating it shows its tab in the strip.
  h.app.run_or_alert("sheet.activate", json({{"sheet", 9999}}).dump());
  h.settle();
  EXPECT_TRUE(h.text_rect("S9999"));
}

TEST(Hostile, SelectionPaneAnswersOfTheWrongShape) {
  // The first three have the wrong types. The last is well formed, but 1e30 is beyond any 64-bit
  // integer and -5 is negative, so neither id fits an unsigned one.
  const char* answers[] = {
      "{}", "7", R"([1, "x", null, {"kind": []}, {"id": "9", "name": 4}])",
      R"([{"kind": "chart", "id": 1e30, "name": "Big"}, {"kind": "image", "id": -5}])"};
  for (const char* answer : answers) {
    Headless h;
    h.answer = [&](std::string_view name, const std::string&) -> std::optional<RunResult> {
      if (name == "arrange.selectionPane") return RunResult(JsonText{answer});
      return std::nullopt;
    };
    h.app.task_pane = "selection";
    h.settle();
    // Checks only that the pane stays open after drawing, not what it lists.
    EXPECT_TRUE(h.app.task_pane) << answer;
  }
}

}  // namespace
}  // namespace cellwright_ui
