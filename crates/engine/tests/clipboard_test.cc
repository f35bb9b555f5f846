#include <gtest/gtest.h>

#include "cmd/edit/edit.h"
#include "engine_fixture.h"

namespace clipboard_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Clip : Book {
  Json copy(std::string_view params) { return ok(s, "edit.copy", params); }
  std::string formula(const char* a1, std::size_t sheet_index = 0) {
    auto c = *CellRef::parse(a1);
    const auto* cell = doc().workbook->sheet(sheet_index)->cells.get(c.row, c.col);
    return cell && cell->formula ? "=" + cell->formula->text() : std::string();
  }
  void select(std::string_view range) {
    ok(s, "selection.set", "{\"range\":\"" + std::string(range) + "\"}");
  }
};

TEST_F(Clip, TextFormQuotesAndEndsEveryLine) {
  set("A1", "a\"b");
  EXPECT_EQ(copy(R"({"range":"A1"})")["text"], "\"a\"\"b\"\n");
  set("A1", "x");
  set("B1", "tab\there");
  set("A2", "1");
  EXPECT_EQ(copy(R"({"range":"A1:B2"})")["text"], "x\t\"tab\there\"\n1\t\n");
}

TEST_F(Clip, WholeLinesAreClippedToTheUsedRange) {
  auto r = copy(R"({"range":"B:C"})");
  EXPECT_EQ(r["range"], "B1");
  set("D20", "1");
  EXPECT_EQ(copy(R"({"range":"A:C"})")["range"], "A1:C20");
  EXPECT_EQ(copy(R"({"range":"A1:XFD1048576"})")["range"], "A1:D20");
  EXPECT_EQ(copy(R"({"range":"2:3"})")["range"], "A2:D3");
}

TEST_F(Clip, SeveralAreasSlideTogetherOrAreRefused) {
  set("A1", "1");
  set("C1", "=A1*3");
  auto r = copy(R"({"range":"A1,C1"})");
  EXPECT_EQ(r["range"], "A1:B1");
  EXPECT_EQ(r["text"], "1\t3\n");
  ASSERT_TRUE(s.clipboard);
  EXPECT_EQ(s.clipboard->pieces.size(), 2u);
  // The private copy holds values only.
  EXPECT_FALSE(s.clipboard->workbook->sheet(0)->cells.get(0, 1)->formula);
  EXPECT_EQ(copy(R"({"range":"A1:B1,A3:B3"})")["range"], "A1:B2");
  const std::string multiple = "This action won't work on multiple selections.";
  EXPECT_EQ(fails(s, "edit.copy", R"({"range":"A1:A2,C5:C6"})"), multiple);
  EXPECT_EQ(fails(s, "edit.copy", R"({"range":"A1,A1"})"), multiple);
  const auto before = s.clipboard->range;
  EXPECT_EQ(fails(s, "edit.cut", R"({"range":"A1,C1"})"), multiple);
  EXPECT_EQ(s.clipboard->range, before);
  EXPECT_FALSE(s.clipboard->cut);
}

TEST_F(Clip, HtmlFormSpansEscapesAndLimits) {
  set("A1", "a<&b");
  set("B2", "m");
  ok(s, "cell.set", R"({"cell":"A2","input":"two\nlines"})");
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->sheet_mut(0)->merges.push_back(*RangeRef::parse("B2:C3"));
  doc().workbook = wb;
  const std::string html = copy(R"({"range":"A1:D4","html":true})")["html"];
  EXPECT_EQ(html.rfind("<table style=\"border-collapse:collapse;", 0), 0u) << html;
  EXPECT_NE(html.find(">a&lt;&amp;b</td>"), std::string::npos) << html;
  EXPECT_NE(html.find(">two<br>lines</td>"), std::string::npos) << html;
  EXPECT_NE(html.find(" rowspan=\"2\" colspan=\"2\">m</td>"), std::string::npos) << html;
  // B2 stands for C2, B3 and C3: 16 positions, 13 cells.
  std::size_t tds = 0;
  for (std::size_t p = 0; (p = html.find("<td", p)) != std::string::npos; ++p) ++tds;
  EXPECT_EQ(tds, 13u);
  const std::string part = copy(R"({"range":"C2:D4","html":true})")["html"];
  EXPECT_NE(part.find(" rowspan=\"2\" colspan=\"1\">"), std::string::npos) << part;
  EXPECT_FALSE(copy(R"({"range":"A1:A10001","html":true})").contains("html"));
  EXPECT_TRUE(copy(R"({"range":"A1:A10000","html":true})").contains("html"));
  EXPECT_EQ(fails(s, "edit.copy", R"({"range":"A1:A4","html":"yes"})"),
            "invalid parameters for `edit.copy`: `html` must be true or false, not \"yes\"");
}

TEST_F(Clip, HiddenRowsAreLeftOut) {
  set("A1", "1");
  set("A2", "2");
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->sheet_mut(0)->rows[1].hidden = true;
  doc().workbook = wb;
  auto r = copy(R"({"range":"A1:B2","html":true})");
  EXPECT_EQ(r["text"], "1\t\n");
  const std::string html = r["html"];
  EXPECT_EQ(html.find("<tr>", html.find("<tr>") + 1), std::string::npos);
}

TEST_F(Clip, CancelCopyForgetsClipboardAndPickUp) {
  copy(R"({"range":"A1"})");
  ok(s, "edit.formatPainter");
  ok(s, "edit.clearClipboard");
  EXPECT_FALSE(s.clipboard);
  EXPECT_FALSE(s.format_pick);
  EXPECT_EQ(fails(s, "edit.pasteSpecial"),
            "command `edit.pasteSpecial` is not available right now: the clipboard is empty");
}

TEST_F(Clip, ExternalPasteEntersEachField) {
  auto r = ok(s, "edit.paste", R"({"at":"C3","text":"1\t2\n3"})");
  EXPECT_EQ(r, Json::parse(R"({"cols":2,"rows":2})"));
  EXPECT_EQ(value("C3"), 1);
  EXPECT_EQ(value("D3"), 2);
  EXPECT_EQ(value("C4"), 3);
  EXPECT_EQ(doc().selection.a1(), "C3:D4");
  EXPECT_EQ(doc().undo.back().label, "Paste");
  ok(s, "edit.paste", R"({"at":"A1","text":"\"a\tb\nc\"\t=SUM(\n\"x\"y\r\n"})");
  EXPECT_EQ(value("A1"), "a\tb\nc");
  EXPECT_EQ(value("B1"), "=SUM(");
  EXPECT_EQ(sheet().cells.get(0, 1)->style, 0u);
  EXPECT_EQ(value("A2"), "xy");
  EXPECT_EQ(ok(s, "edit.paste", R"({"text":""})"), Json::parse(R"({"cols":0,"rows":0})"));
  EXPECT_EQ(ok(s, "edit.paste", R"({"at":"XFD1","text":"A\tB"})"),
            Json::parse(R"({"cols":2,"rows":1})"));
  EXPECT_EQ(value("XFD1"), "A");
  EXPECT_EQ(doc().selection.a1(), "XFD1");
}

// Text from another program lands cell by cell as typed; in the cells a merged area covers it
// would be kept but never shown, and dropped on save, so such a paste is refused and changes
// nothing, while text that reaches only the merged cell's first cell, or blanks over its
// covered cells, goes ahead.
TEST_F(Clip, ExternalTextIntoTheCoveredCellsOfAMergedCellIsRefused) {
  struct Case {
    const char* what;
    const char* params;  // E2:F3 is merged and shows "kept"
    bool refused;
  };
  const std::vector<Case> cases = {
      {"a block over the whole area", R"({"at":"D1","text":"1\t2\t3\n4\t5\t6\n7\t8\t9"})", true},
      {"a line onto the first cell", R"({"at":"E2","text":"a\tb"})", true},
      {"a single field onto a covered cell", R"({"at":"F3","text":"x"})", true},
      {"a formula onto a covered cell", R"({"at":"E3","text":"=1+1"})", true},
      {"the first cell only", R"({"at":"E2","text":"new"})", false},
      {"blanks over the covered cells", R"({"at":"E2","text":"new\t\n\t"})", false},
      {"beside the area", R"({"at":"G2","text":"1\t2"})", false},
  };
  for (const auto& k : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1:K9"})");
    ok(s, "home.mergeCells", R"({"range":"E2:F3"})");
    set("E2", "kept");
    const auto before = doc().workbook;
    if (k.refused) {
      EXPECT_EQ(fails(s, "edit.paste", k.params), "We can't do that to a merged cell.") << k.what;
      EXPECT_EQ(doc().workbook, before) << k.what;
      EXPECT_EQ(value("E2"), "kept") << k.what;
    } else {
      ok(s, "edit.paste", k.params);
      for (const char* covered : {"F2", "E3", "F3"}) EXPECT_EQ(value(covered), Json()) << k.what;
    }
  }
}

TEST_F(Clip, PasteOfMillionsOfFieldsIsRefused) {
  Json p = Json::object();
  p["text"] = std::string(5000000, '\t');
  EXPECT_EQ(fails(s, "edit.paste", p.dump()),
            "invalid parameters for `edit.paste`: range too large");
  EXPECT_FALSE(sheet().used_range());
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(Clip, SplitterReadsTheCopiedForm) {
  using L = std::vector<std::vector<std::string>>;
  struct Case {
    const char* text;
    L want;
  } cases[] = {
      {"", {}},
      {"a\n", {{"a"}}},
      {"a\t", {{"a", ""}}},
      {"a\r\nb", {{"a"}, {"b"}}},
      {"a\rb", {{"ab"}}},
      {"\"ab\"cd", {{"abcd"}}},
      {"x\"y\"", {{"x\"y\""}}},
      {"\"q\"\"t\"\t\"\t\"", {{"q\"t", "\t"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(cmd::edit::split_paste_text(c.text), c.want) << c.text;
}

TEST_F(Clip, HtmlFlavourRecoversNumbers) {
  const std::string html =
      "<table><tr><td x:num=\"1234.5\">1 234,50 kr</td><td x:num=\"3\">other</td>"
      "<td sdval=\"1234.5\">1,234.50</td></tr></table>";
  Json p = Json::object();
  p["at"] = "A1";
  p["text"] = "1 234,50 kr\tthree\tx";
  p["html"] = html;
  ok(s, "edit.paste", p.dump());
  EXPECT_EQ(value("A1"), 1234.5);
  EXPECT_EQ(value("B1"), "three");
  EXPECT_EQ(value("C1"), "x");
  p["text"] = "a\tb\t1,234.50 ";
  ok(s, "edit.paste", p.dump());
  // Input interpretation already made a number of it, with its own format.
  EXPECT_EQ(value("C1"), 1234.5);
}

TEST_F(Clip, OwnCopyPastesThroughTheEngineClipboard) {
  set("A1", "1");
  set("A2", "=A1*2");
  const std::string text = copy(R"({"range":"A1:A2"})")["text"];
  select("C1:C6");
  Json p = Json::object();
  p["text"] = text.substr(0, text.size() - 1);  // trailing line ends do not count
  EXPECT_EQ(ok(s, "edit.paste", p.dump())["pasted"], "C1:C6");
  for (const auto& [cell, want] : std::vector<std::pair<const char*, std::string>>{
           {"C2", "=C1*2"}, {"C4", "=C3*2"}, {"C6", "=C5*2"}}) {
    EXPECT_EQ(formula(cell), want) << cell;
  }
  EXPECT_EQ(value("C5"), 1);
  EXPECT_EQ(value("C6"), 2);
  ok(s, "edit.paste", R"({"at":"E1"})");
  EXPECT_EQ(doc().selection.a1(), "E1:E2");
  ok(s, "edit.clearClipboard");
  EXPECT_EQ(fails(s, "edit.paste"), "Nothing to paste.");
}

// Cells cut and pasted elsewhere take the charts and sparklines that draw them along, as the
// formulas that name them follow; a paste of copied cells moves nothing.
TEST_F(Clip, ChartsAndSparklinesFollowCutCells) {
  ok(s, "range.setValues", R"({"range":"A1","values":[["x","y"],[1,2],[3,4]]})");
  ok(s, "insert.chart", R"({"range":"A1:B3"})");
  ok(s, "insert.sparkline", R"({"range":"A2:B2","location":"C2"})");
  // Each series' values and the sparkline's data, in one line.
  const auto drawn = [&] {
    std::string out;
    for (const auto& ser : sheet().charts.at(0).series) out += ser.values + " ";
    return out + sheet().sparklines.at(0).source;
  };
  const std::string before = drawn();
  EXPECT_EQ(before, "Sheet1!$A$2:$A$3 Sheet1!$B$2:$B$3 A2:B2");
  ok(s, "edit.copy", R"({"range":"A1:B3"})");
  ok(s, "edit.paste", R"({"at":"E1"})");
  EXPECT_EQ(drawn(), before);
  ok(s, "edit.cut", R"({"range":"A1:B3"})");
  ok(s, "edit.paste", R"({"at":"D11"})");
  EXPECT_EQ(value("D12"), 1);
  EXPECT_EQ(drawn(), "Sheet1!$D$12:$D$13 Sheet1!$E$12:$E$13 D12:E12");
  ok(s, "edit.undo");
  EXPECT_EQ(drawn(), before);
}

// A sparkline is drawn in its cell: cut with it, it lands where the cell lands, in place of
// the sparkline the target cell had, on this sheet or another; one whose cell is not cut
// stays. Undo puts it back.
TEST_F(Clip, ASparklineMovesWithItsCutCell) {
  ok(s, "range.setValues", R"({"range":"A1","values":[[1,2,3],[4,5,6],[7,8,9]]})");
  ok(s, "insert.sparkline", R"({"range":"A1:C1","location":"D1"})");
  ok(s, "insert.sparkline", R"({"range":"A2:C2","location":"D2","type":"column"})");
  ok(s, "insert.sparkline", R"({"range":"A3:C3","location":"H11","type":"winLoss"})");
  // Each sparkline as cell, data and kind, in the sheet's order.
  const auto drawn = [&](std::size_t sheet_index) {
    std::string out;
    for (const auto& sp : doc().workbook->sheet(sheet_index)->sparklines)
      out += sp.cell.a1() + "=" + sp.source + "/" + std::to_string(static_cast<int>(sp.kind)) + " ";
    return out;
  };
  const std::string before = drawn(0);
  EXPECT_EQ(before, "D1=A1:C1/0 D2=A2:C2/1 H11=A3:C3/2 ");
  ok(s, "edit.cut", R"({"range":"A1:D1"})");
  ok(s, "edit.paste", R"({"at":"E10"})");
  EXPECT_EQ(drawn(0), "D2=A2:C2/1 H11=A3:C3/2 H10=E10:G10/0 ");
  // Onto a cell that has one: the moved one takes its place.
  ok(s, "edit.cut", R"({"range":"E10:H10"})");
  ok(s, "edit.paste", R"({"at":"E11"})");
  EXPECT_EQ(drawn(0), "D2=A2:C2/1 H11=E11:G11/0 ");
  // To another sheet, and back by undo.
  ok(s, "home.insertSheet", R"({"name":"Two"})");
  ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
  ok(s, "edit.cut", R"({"range":"A2:D2"})");
  ok(s, "sheet.activate", R"({"sheet":"Two"})");
  ok(s, "edit.paste", R"({"at":"B5"})");
  EXPECT_EQ(drawn(0), "H11=E11:G11/0 ");
  EXPECT_EQ(drawn(1), "E5=Two!B5:D5/1 ");
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  EXPECT_EQ(drawn(0), before);
}

// A sparkline goes wherever its cell's content is copied, filled or sorted, in its group, its
// data moved as the cell's formula would be; its data range widens and narrows with columns
// inserted and deleted inside it. Undo puts each back.
TEST_F(Clip, SparklinesAreCopiedFilledAndSortedWithTheirCells) {
  ok(s, "range.setValues",
     R"j({"range":"A1","values":[[3,1,2,"=SUM(A1:C1)"],[1,2,3,"=SUM(A2:C2)"],[2,3,1,"=SUM(A3:C3)"]]})j");
  ok(s, "insert.sparkline", R"({"range":"A1:C1","location":"E1","type":"column"})");
  // Each sparkline as cell and data, in the sheet's order.
  const auto drawn = [&](std::size_t sheet_index = 0) {
    std::string out;
    for (const auto& sp : doc().workbook->sheet(sheet_index)->sparklines)
      out += sp.cell.a1() + "=" + sp.source + "/" + std::to_string(static_cast<int>(sp.kind)) + " ";
    return out;
  };
  const std::string before = drawn();
  struct Step {
    const char* what;
    std::vector<std::pair<const char*, const char*>> commands;
    const char* after;
  };
  const Step steps[] = {
      {"copied down", {{"edit.copy", R"({"range":"D1:E1"})"}, {"edit.paste", R"({"at":"D2"})"}},
       "E1=A1:C1/1 E2=A2:C2/1 "},
      {"copied over a selection twice its size",
       {{"edit.copy", R"({"range":"E1"})"}, {"selection.set", R"({"range":"E2:E3"})"},
        {"edit.paste", "{}"}},
       "E1=A1:C1/1 E2=A2:C2/1 E3=A3:C3/1 "},
      {"copied onto the sparkline of another cell",
       {{"insert.sparkline", R"({"range":"A3:C3","location":"G2"})"},
        {"edit.copy", R"({"range":"E1"})"}, {"edit.paste", R"({"at":"G2"})"}},
       "E1=A1:C1/1 G2=C2:E2/1 "},
      {"absolute data copied as it is",
       {{"insert.sparkline", R"({"range":"$A$1:$C$1","location":"F1"})"},
        {"edit.copy", R"({"range":"F1"})"}, {"edit.paste", R"({"at":"F3"})"}},
       "E1=A1:C1/1 F1=$A$1:$C$1/0 F3=$A$1:$C$1/0 "},
      {"pasted as values: no sparkline",
       {{"edit.copy", R"({"range":"E1"})"}, {"edit.pasteSpecial", R"({"at":"E3","what":"values"})"}},
       "E1=A1:C1/1 "},
      {"filled down", {{"edit.autoFill", R"({"source":"E1","target":"E1:E3"})"}},
       "E1=A1:C1/1 E2=A2:C2/1 E3=A3:C3/1 "},
      {"filled right", {{"edit.autoFill", R"({"source":"E1","target":"E1:G1"})"}},
       "E1=A1:C1/1 F1=B1:D1/1 G1=C1:E1/1 "},
      {"filled up", {{"insert.sparkline", R"({"range":"A3:C3","location":"E3"})"},
                     {"edit.autoFill", R"({"source":"E3","target":"E2:E3"})"}},
       "E1=A1:C1/1 E3=A3:C3/0 E2=A2:C2/0 "},
      {"fill of formats alone: no sparkline",
       {{"edit.autoFill", R"({"source":"E1","target":"E1:E3","mode":"formats"})"}},
       "E1=A1:C1/1 "},
      {"columns inserted inside its data", {{"home.insertColumns", R"({"cols":"B:C"})"}},
       "G1=A1:E1/1 "},
      {"a column deleted inside its data", {{"home.deleteColumns", R"({"cols":"B:B"})"}},
       "D1=A1:B1/1 "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (const auto& [id, params] : step.commands) ok(s, id, params);
    EXPECT_EQ(drawn(), step.after);
    for (int i = 0; i < 3 && drawn() != before; ++i) ok(s, "edit.undo");
    EXPECT_EQ(drawn(), before);
  }
  // Copied onto another sheet, its data still lies on this one.
  ok(s, "home.insertSheet", R"({"name":"Two"})");
  ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
  ok(s, "edit.copy", R"({"range":"E1"})");
  ok(s, "sheet.activate", R"({"sheet":"Two"})");
  ok(s, "edit.paste", R"({"at":"E2"})");
  EXPECT_EQ(drawn(1), "E2=Sheet1!A2:C2/1 ");
  ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");

  // Sorted by the row totals, each row's sparkline goes with the row and draws its figures:
  // the row of 9s, the largest total, goes last with its column sparkline.
  ok(s, "insert.sparkline", R"({"range":"A2:C2","location":"E2"})");
  ok(s, "insert.sparkline", R"({"range":"A3:C3","location":"E3","type":"winLoss"})");
  ok(s, "range.setValues", R"({"range":"A1","values":[[9,9,9]]})");
  const std::string unsorted = drawn();
  ok(s, "data.sort", R"({"range":"A1:E3","header":false,"keys":[{"column":"D"}]})");
  EXPECT_EQ(value("A3"), 9);
  EXPECT_EQ(drawn(), "E3=A3:C3/1 E1=A1:C1/0 E2=A2:C2/2 ");
  ok(s, "edit.undo");
  EXPECT_EQ(drawn(), unsorted);
}

}  // namespace clipboard_test
