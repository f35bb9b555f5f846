/*
 * Checks the commands that report on a workbook without changing it: ranges, single cells, the
 * document summary, undo history and selection statistics. Each case fills a small sheet through
 * commands or directly in the model, runs one query and compares its JSON. The cases share the
 * fixture's session, whose selection matters because several queries fall back on the active cell
 * or sheet when no parameter names one. The last case holds the queries to leaving the workbook,
 * journal and undo list alone.
 */
#include <gtest/gtest.h>

#include "cmd/inspect/inspect.h"
#include "engine_fixture.h"

namespace inspect_test {

using namespace cellwright_engine;
using cellwright_core::value::Value;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

using Inspect = Book;

TEST(ValueJson, EveryKind) {
  using cellwright_core::value::Array;
  using cellwright_core::value::CellError;
  EXPECT_TRUE(cmd::inspect::value_json(Value()).is_null());
  EXPECT_EQ(cmd::inspect::value_json(Value::number(1.5)), 1.5);
  // JSON has no number for infinity, so it becomes null.
  EXPECT_TRUE(cmd::inspect::value_json(Value::number(INFINITY)).is_null());
  EXPECT_EQ(cmd::inspect::value_json(Value::error(CellError::Div0)),
            Json::parse(R"({"error":"#DIV/0!"})"));
  Array a;
  a.rows = 2;
  a.cols = 2;
  // Three values for a grid of two by two, filled row by row. The missing fourth place is given as
  // null, so each row keeps its full width.
  a.data = {Value::number(1), Value::text("x"), Value::boolean(true)};
  EXPECT_EQ(cmd::inspect::value_json(Value::array(a)), Json::parse(R"([[1,"x"],[true,null]])"));
}

TEST_F(Inspect, ReadRangesAndTheirBounds) {
  EXPECT_EQ(ok(s, "sheet.read"), Json::parse(R"({"range":null,"values":[]})"));
  // A whole column has 1,048,576 cells, and an empty sheet has no used range to cut it down to.
  EXPECT_EQ(
      fails(s, "sheet.read", R"({"range":"A:A"})"),
      "invalid parameters for `sheet.read`: range larger than 1,000,000 cells; read it in parts");
  ok(s, "range.setValues", R"({"range":"B2","values":[[1,2,3]]})");
  ok(s, "range.setValues", R"({"range":"D10","values":[["=1/0"]]})");
  // Whole columns are cut to the used range: C:Z within B2:D10 leaves C2:D10. That is nine rows,
  // with D10 at row index 8 and column index 1.
  const Json cz = ok(s, "sheet.read", R"({"range":"C:Z"})");
  EXPECT_EQ(cz["range"], "C2:D10");
  EXPECT_EQ(cz["sheet"], "Sheet1");
  EXPECT_EQ(cz["values"].size(), 9u);
  EXPECT_EQ(cz["values"][8][1], Json::parse(R"({"error":"#DIV/0!"})"));
  // Column A lies wholly outside the used range. The reply is then a single null cell, not an
  // empty list.
  EXPECT_EQ(ok(s, "sheet.read", R"({"range":"A:A"})"),
            Json::parse(R"({"range":"A1","sheet":"Sheet1","values":[[null]]})"));
  // A range with explicit rows isn't trimmed, so three empty rows come back.
  EXPECT_EQ(ok(s, "sheet.read", R"({"range":"A1:A3"})")["values"].size(), 3u);
  // Ten columns by 100,000 rows is exactly the 1,000,000 allowed. One more row makes 1,000,010 and
  // is refused.
  EXPECT_EQ(ok(s, "sheet.read", R"({"range":"A1:J100000"})")["values"].size(), 100000u);
  EXPECT_NE(fails(s, "sheet.read", R"({"range":"A1:J100001"})").find("larger than 1,000,000"),
            std::string::npos);
  EXPECT_EQ(ok(s, "sheet.read")["range"], "B2:D10");
}

TEST_F(Inspect, FormulasAndFormattedFlags) {
  ok(s, "range.setValues", R"~({"range":"A1","values":[[1],[2],[3],["=SUM(A1:A3)"]]})~");
  const Json f = ok(s, "sheet.read", R"({"range":"A3:A4","formulas":true})");
  EXPECT_EQ(f["values"], Json::parse(R"~([[3],["=SUM(A1:A3)"]])~"));
  // With both flags the display text is returned, the string `3` and not the number.
  const Json both = ok(s, "sheet.read", R"({"range":"A3","formulas":true,"formatted":true})");
  EXPECT_EQ(both["values"], Json::parse(R"([["3"]])"));
  // Only a real `true` asks for formulas. The number 1 leaves the flag off and the calculated 6
  // comes back.
  EXPECT_EQ(ok(s, "sheet.read", R"({"range":"A4","formulas":1})")["values"], Json::parse("[[6]]"));
}

TEST_F(Inspect, CellGetDescribesOneCell) {
  set("B2", "=1+2");
  const Json c = ok(s, "cell.get", R"({"cell":"B2"})");
  EXPECT_EQ(c["cell"], "B2");
  EXPECT_EQ(c["value"], 3);
  EXPECT_EQ(c["type"], "number");
  EXPECT_EQ(c["formula"], "=1+2");
  EXPECT_EQ(c["text"], "3");
  EXPECT_EQ(c["input"], "=1+2");
  // These keys are present even when there is nothing to report. With the six above and `style`
  // they make up the thirteen counted below.
  for (const char* k : {"picture", "spilledFrom", "spill", "merge", "comment", "hyperlink"})
    EXPECT_TRUE(c[k].is_null()) << k;
  for (const char* k : {"font", "fill", "borders", "align", "num_fmt", "protection"})
    EXPECT_TRUE(c["style"].contains(k)) << k;
  EXPECT_EQ(c.size(), 13u);
  // No parameter means the active cell, which is still A1 because writing to B2 did not move the
  // selection.
  EXPECT_EQ(ok(s, "cell.get")["cell"], "A1");
  EXPECT_EQ(fails(s, "cell.get", R"({"cell":"Sheet9!A1"})"),
            "invalid parameters for `range`: no sheet named `Sheet9`; the sheets are Sheet1");
}

TEST_F(Inspect, HiddenFormulasOnAProtectedSheet) {
  set("A1", "=2*3");
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  // The hidden flag and the sheet's protection are both set straight in the model. With the two in
  // place `input` shows the result 6, not the formula, so that it doesn't give away what `formula`
  // withholds.
  const auto hidden = wb->styles.derive(0, [](auto& st) { st.protection.hidden = true; });
  wb->sheet_mut(0)->set_style(0, 0, hidden);
  wb->sheet_mut(0)->protection = cellwright_model::features::SheetProtection{};
  doc().workbook = wb;
  const Json c = ok(s, "cell.get", R"({"cell":"A1"})");
  EXPECT_TRUE(c["formula"].is_null());
  EXPECT_EQ(c["input"], "6");
  EXPECT_EQ(ok(s, "sheet.read", R"({"range":"A1","formulas":true})")["values"],
            Json::parse("[[6]]"));
  EXPECT_EQ(ok(s, "sheet.read", R"({"range":"A1","formulas":true,"formatted":true})")["values"],
            Json::parse(R"([["6"]])"));
}

TEST_F(Inspect, CellGetOnAnotherSheetUsesTheActiveCellPosition) {
  // The preference counts when a workbook is created, so it is set before the new one is made.
  s.prefs.sheets_in_new_workbook = 2;
  s.new_workbook();
  ok(s, "selection.set", R"({"range":"C3"})");
  // The sheet is given by index here, counted from zero, and by name in the query; both mean
  // Sheet2.
  ok(s, "range.setValues", R"({"sheet":1,"range":"C3","values":[["there"]]})");
  const Json c = ok(s, "cell.get", R"({"sheet":"Sheet2"})");
  EXPECT_EQ(c["cell"], "C3");
  EXPECT_EQ(c["value"], "there");
}

TEST_F(Inspect, SpillsReportTheirAnchor) {
  set("A1", "=SEQUENCE(3)");
  if (sheet().spill_ranges.empty()) GTEST_SKIP() << "dynamic arrays do not spill here";
  // `spilledFrom` leads from a filled cell back to its anchor and `spill` from the anchor to the
  // whole area, so a cell here has one or the other.
  const Json a2 = ok(s, "cell.get", R"({"cell":"A2"})");
  EXPECT_TRUE(a2["formula"].is_null());
  EXPECT_EQ(a2["spilledFrom"], "A1");
  EXPECT_TRUE(a2["spill"].is_null());
  const Json a1 = ok(s, "cell.get", R"({"cell":"A1"})");
  EXPECT_EQ(a1["spill"], "A1:A3");
  EXPECT_TRUE(a1["spilledFrom"].is_null());
}

TEST_F(Inspect, DocumentSummaryAndHistory) {
  // Twenty-five edits of one cell give 25 undo steps. The summary lists 20 of them and
  // `history.list` gives all.
  for (int i = 0; i < 25; ++i) set("A1", std::to_string(i));
  const Json d = ok(s, "document.inspect");
  EXPECT_EQ(d["title"], "Book1");
  EXPECT_TRUE(d["path"].is_null());
  EXPECT_EQ(d["dirty"], true);
  EXPECT_EQ(d["undo"].size(), 20u);
  EXPECT_EQ(d["calcMode"], "Automatic");
  EXPECT_EQ(d["mode"], "Ready");
  EXPECT_EQ(d["theme"], "Wright");
  EXPECT_EQ(d["selection"], "A1");
  const Json& sh = d["sheets"][0];
  EXPECT_EQ(sh["name"], "Sheet1");
  EXPECT_EQ(sh["usedRange"], "A1");
  EXPECT_EQ(sh["cells"], 1);
  EXPECT_TRUE(sh["freeze"].is_null());
  EXPECT_EQ(sh["tables"], Json::array());
  EXPECT_EQ(sh["zoom"], 100);
  EXPECT_EQ(ok(s, "history.list")["undo"].size(), 25u);
  // Keys come out in ascending byte order.
  const std::string text = std::get<JsonText>(s.run("document.inspect", "{}")).text;
  EXPECT_LT(text.find("\"activeCell\""), text.find("\"activeSheet\""));
  EXPECT_LT(text.find("\"activeSheet\""), text.find("\"calcMode\""));
}

TEST_F(Inspect, SelectionStatistics) {
  ok(s, "range.setValues", R"({"range":"A1","values":[[1],[2],[3],[4]]})");
  // The two areas share A2 and A3. Each cell counts once, giving 4 cells and a sum of 10; counting
  // by area would give 6 cells and 15.
  ok(s, "selection.set", R"({"range":"A1:A3,A2:A4"})");
  EXPECT_EQ(ok(s, "selection.stats"),
            Json::parse(R"({"average":2.5,"count":4,"max":4.0,"min":1.0,"numeric":4,"sum":10.0})"));
  ok(s, "range.setValues", R"({"range":"C1","values":[["a"]]})");
  ok(s, "selection.set", R"({"range":"C1"})");
  // Text counts as a filled cell but not as a number. With no numbers there is no average, hence
  // null, while the sum and both limits are 0.
  EXPECT_EQ(ok(s, "selection.stats"),
            Json::parse(R"({"average":null,"count":1,"max":0.0,"min":0.0,"numeric":0,"sum":0.0})"));
}

TEST_F(Inspect, ReadingChangesNothing) {
  set("A1", "1");
  // Keeping the pointer makes the later comparison one of identity: even an equal copy of the
  // workbook would fail it.
  const auto wb = doc().workbook;
  const auto journal = s.journal.size();
  for (const char* id : {"document.inspect", "sheet.read", "cell.get", "selection.stats",
                         "history.list", "app.commands"}) {
    ok(s, id);
  }
  EXPECT_EQ(doc().workbook, wb);
  EXPECT_EQ(s.journal.size(), journal);
  // The one undo step is the edit that filled A1.
  EXPECT_EQ(doc().undo.size(), 1u);
  Session none;
  EXPECT_EQ(fails(none, "sheet.read"),
            "command `sheet.read` is not available right now: no workbook open");
}

}  // namespace inspect_test
