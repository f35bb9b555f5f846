// Every value the session shows after an edit must be the value the formulas give now: after
// each step of an edit sequence, and after its undo and redo, the document's values must equal
// those of the same workbook saved, read back and recalculated from nothing. A graph that kept
// an edge the edit moved, or a pass that skipped a formula the edit reached, shows here as a
// stale value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace recalc_tour_test {

using engine_fixture::Json;
using engine_fixture::ok;

// One command and its parameters as JSON text. The pointers are to string literals, so a Step owns
// nothing.
struct Step {
  const char* command;
  const char* params;
};

// Steps run in order on a newly built workbook, and their number is also the count tour() passes
// to undo and redo.
struct Sequence {
  const char* what;
  std::vector<Step> steps;
};

struct Tour : engine_fixture::Book {
  // Three sheets of inputs and formulas reading them in every way a structural edit must
  // follow: ranges inside, at the edge and after the edited place, 3-D references across the
  // sheets, INDIRECT by sheet name, a defined name and a table.
  void build() {
    ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
    ok(s, "home.insertSheet", R"({"name":"Sheet3"})");
    // The moves fix the order Sheet1, Sheet2, Sheet3 wherever an insert puts a new sheet. The 3-D
    // formulas need Sheet2 between the other two.
    ok(s, "sheet.move", R"({"sheet":"Sheet2","to":1})");
    ok(s, "sheet.move", R"({"sheet":"Sheet3","to":2})");
    for (const char* sh : {"Sheet1", "Sheet2", "Sheet3"}) {
      ok(s, "sheet.activate", std::string(R"({"sheet":")") + sh + "\"}");
      // sh[5] is the digit that ends the sheet's name, so column A holds the row times the sheet's
      // number and column B the row times ten everywhere. Sheet2!A3 is 3 * 2 = 6, and Sheet2!B3 is
      // 30.
      for (int r = 1; r <= 10; ++r) {
        set("A" + std::to_string(r), std::to_string(r * (sh[5] - '0')));
        set("B" + std::to_string(r), std::to_string(r * 10));
      }
    }
    // The formulas below start from known values: D1 is 55, D2 is 3 + 4 + 5 = 12, D4 is 1 + 2 + 3
    // = 6 across the sheets, D5 is 4, D7 is 50 and D10 is 3 * (20 + 30) = 150. D8 reads two other
    // formulas, so an edit must reach it through them.
    ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
    set("D1", "=SUM(A1:A10)");
    set("D2", "=SUM(A3:A5)");
    set("D3", "=A10*2");
    set("D4", "=SUM(Sheet1:Sheet3!A1)");
    set("D5", "=INDIRECT(\"Sheet2!A2\")");
    set("D6", "=SUM(Sheet2!A1:A10)");
    set("D7", "=VLOOKUP(5,A1:B10,2,FALSE)");
    set("D8", "=D1+D2");
    set("D9", "=COUNT(A:A)");
    set("D10", "=SUM(Sheet1:Sheet3!B2:B3)");
    set("E1", "=SUM(B$1:B$10)");
    set("E2", "=SEQUENCE(3)");
    set("F2", "=SUM(E2#)");
    set("F3", "=OFFSET(A1,2,0)");
    set("F4", "=INDIRECT(\"A\"&3)");
    set("G1", "=Sheet3!A5*1");
    // Rate stands for A2, which is 2, so G2 starts at 6.
    ok(s, "formulas.defineName", R"({"name":"Rate","refersTo":"=Sheet1!$A$2"})");
    set("G2", "=Rate*3");
    // The table's quantities add up to 6 in L1, and its three items make L2 30. M1 takes the size
    // of its spill from A1: two cells at first, whose sum N1 reads through M1#.
    ok(s, "range.setValues", R"({"range":"J1","values":[["Item","Qty"],["a",1],["b",2],["c",3]]})");
    ok(s, "insert.table", R"({"range":"J1:K4","name":"Table1"})");
    set("L1", "=SUM(Table1[Qty])");
    set("L2", "=COUNTA(Table1[Item])*10");
    set("M1", "=SEQUENCE(A1+1)");
    set("N1", "=SUM(M1#)");
    // Formulas on a second sheet that read Sheet1: D1 is 55 + 2 = 57, and D2 is 2 + 3 + 4 = 9.
    // Edits of Sheet1 have to reach them too.
    ok(s, "sheet.activate", R"({"sheet":"Sheet2"})");
    set("D1", "=Sheet1!D1+A1");
    set("D2", "=SUM(Sheet1!A2:A4)");
    // The sequences rely on Sheet1 being active, since most of their steps name no sheet.
    ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
  }

  void expect_fresh(const std::string& when) {
    engine_fixture::expect_fresh_values(*doc().workbook, when);
  }

  // After the step and after later edits of inputs the formulas read, on every sheet.
  void expect_fresh_then_edited(const std::string& when, int later) {
    expect_fresh(when);
    // The loop below activates the sheets one after another, so the active one is remembered and
    // put back. Otherwise the redo and the checks after it would start from another sheet.
    const std::size_t active = doc().workbook->active_sheet;
    for (std::size_t i = 0; i < doc().workbook->sheets.size(); ++i) {
      ok(s, "sheet.activate", "{\"sheet\":" + std::to_string(i) + "}");
      // tour() undoes these edits by count and has the number 5 written into it, so a cell added
      // or removed here needs the same change there. The value differs by sheet: with `later` at
      // 110, the three sheets get 110, 111 and 112.
      for (const char* input : {"A1", "A3", "A5", "A10", "B2"})
        set(input, std::to_string(later + static_cast<int>(i)));
    }
    ok(s, "sheet.activate", "{\"sheet\":" + std::to_string(active) + "}");
    expect_fresh(when + ", then inputs edited");
  }

  // Runs each sequence on a workbook of its own through five states: built, edited, edited
  // further, undone, and redone with further edits. `later` grows by ten before each use, so the
  // inputs typed after the redo differ from those typed before the undo.
  void tour(const std::vector<Sequence>& sequences) {
    int later = 100;
    for (const auto& seq : sequences) {
      SCOPED_TRACE(seq.what);
      s.new_workbook();
      build();
      // Checked before the first step, so that a fault in the formulas themselves is not blamed on
      // the sequence.
      expect_fresh(std::string(seq.what) + ": built");
      for (const auto& st : seq.steps) ok(s, st.command, st.params);
      expect_fresh_then_edited(seq.what, later += 10);
      // The later edits (one cell each) and the sequence itself go back.
      const int edits = 5 * static_cast<int>(doc().workbook->sheets.size());
      // The count is taken from the sheets there are now: 15 edits with three sheets, 20 after a
      // sheet was added, 10 after one was deleted. These must go back before the steps of the
      // sequence, being newer on the undo stack.
      ok(s, "edit.undo", "{\"steps\":" + std::to_string(edits) + "}");
      ok(s, "edit.undo", "{\"steps\":" + std::to_string(seq.steps.size()) + "}");
      expect_fresh(std::string(seq.what) + ", undone");
      // The same count as the undo, so the redo retraces what was just taken back.
      ok(s, "edit.redo", "{\"steps\":" + std::to_string(seq.steps.size()) + "}");
      expect_fresh_then_edited(std::string(seq.what) + ", redone", later += 10);
    }
  }
};

// The places are chosen against the formulas: row 4 lies inside D2's A3:A5, row 1 is the first row
// of D1's A1:A10, and row 11 lies just past its end. Each of these moves, grows or leaves a range
// in its own way.
TEST_F(Tour, StructuralEditsOfRowsColumnsAndCells) {
  tour({
      {"a row inserted inside the ranges", {{"home.insertRows", R"({"rows":"4:4"})"}}},
      {"a row inserted at the top edge", {{"home.insertRows", R"({"rows":"1:1"})"}}},
      {"a row inserted after the last row", {{"home.insertRows", R"({"rows":"11:11"})"}}},
      {"rows deleted inside", {{"home.deleteRows", R"({"rows":"4:5"})"}}},
      {"the first row deleted", {{"home.deleteRows", R"({"rows":"1:1"})"}}},
      {"the last row deleted", {{"home.deleteRows", R"({"rows":"10:10"})"}}},
      {"a column inserted before the inputs", {{"home.insertColumns", R"({"cols":"A:A"})"}}},
      {"a column inserted between", {{"home.insertColumns", R"({"cols":"C:C"})"}}},
      {"an input column deleted", {{"home.deleteColumns", R"({"cols":"B:B"})"}}},
      {"cells inserted down inside", {{"home.insertCells", R"({"range":"A4:A5","shift":"down"})"}}},
      {"cells inserted right", {{"home.insertCells", R"({"range":"A6","shift":"right"})"}}},
      {"cells deleted up inside", {{"home.deleteCells", R"({"range":"A4","shift":"up"})"}}},
      {"cells deleted left", {{"home.deleteCells", R"({"range":"A7:B7","shift":"left"})"}}},
      {"a column moved", {{"sheet.moveColumns", R"({"cols":"A:A","before":3})"}}},
      {"rows on another sheet",
       {{"sheet.activate", R"({"sheet":"Sheet2"})"},
        {"home.insertRows", R"({"rows":"2:3"})"},
        {"home.deleteRows", R"({"rows":"6:6"})"}}},
  });
}

// Mid lands between Sheet1 and Sheet2, so D4's sum over the sheets must gain its 1000. D5 names
// Sheet2 inside a string, which a rename does not rewrite, so it must lose its cell on the rename
// and find it again when the name comes back.
TEST_F(Tour, SheetEditsWithThreeDimensionalAndIndirectReferences) {
  tour({
      {"a sheet inserted inside the 3-D span",
       {{"home.insertSheet", R"({"name":"Mid","before":1})"},
        {"sheet.activate", R"({"sheet":"Mid"})"},
        {"cell.set", R"({"cell":"A1","input":"1000"})"}}},
      {"a sheet deleted inside the span", {{"home.deleteSheet", R"({"sheet":"Sheet2"})"}}},
      {"the span's last sheet deleted", {{"home.deleteSheet", R"({"sheet":"Sheet3"})"}}},
      {"a sheet renamed", {{"sheet.rename", R"({"sheet":"Sheet2","name":"Data"})"}}},
      {"a sheet renamed back",
       {{"sheet.rename", R"({"sheet":"Sheet2","name":"Data"})"},
        {"sheet.rename", R"({"sheet":"Data","name":"Sheet2"})"}}},
      {"a sheet moved out of the span", {{"sheet.move", R"({"sheet":"Sheet2","to":0})"}}},
      {"the span's end moved", {{"sheet.move", R"({"sheet":"Sheet3","to":0})"}}},
      {"a sheet copied", {{"sheet.move", R"({"sheet":"Sheet2","to":1,"copy":true})"}}},
  });
}

// The cut takes A3:A4 out of the middle of ranges that other formulas read. The descending sort
// puts 10 into A1, so M1's spill must also grow from 2 cells to 11.
TEST_F(Tour, CutPasteAndSort) {
  tour({
      {"a precedent cut and pasted",
       {{"edit.cut", R"({"range":"A3:A4"})"}, {"edit.paste", R"({"at":"H3"})"}}},
      {"a formula cut and pasted",
       {{"edit.cut", R"({"range":"D1"})"}, {"edit.paste", R"({"at":"H1"})"}}},
      {"a block copied over inputs",
       {{"edit.copy", R"({"range":"B1:B3"})"}, {"edit.paste", R"({"at":"A1"})"}}},
      {"precedent rows sorted",
       {{"data.sort", R"({"range":"A1:B10","keys":[{"column":"A","order":"desc"}]})"}}},
  });
}

// G2 is three times Rate: 6 as built, 15 once Rate means A5, and 21 when a name scoped to Sheet1
// hides the workbook's and means A7.
TEST_F(Tour, NamesAndTables) {
  tour({
      {"a name redefined",
       {{"formulas.defineName", R"({"name":"Rate","refersTo":"=Sheet1!$A$5","oldName":"Rate"})"}}},
      {"a name deleted", {{"formulas.deleteName", R"({"name":"Rate"})"}}},
      {"a sheet-scoped name over the workbook's",
       {{"formulas.defineName", R"({"name":"Rate","refersTo":"=Sheet1!$A$7","scope":"Sheet1"})"}}},
  });
}

// The resize takes in the typed row, so L1 goes from 6 to 46. E3 lies inside the spill of E2. With
// A1 at 6, M1 needs M1:M7 and meets the 7 typed in M5; with A1 at 0 it shrinks to one cell.
TEST_F(Tour, TablesAndSpills) {
  tour({
      {"a table resized over a typed row",
       {{"range.setValues", R"({"range":"J5","values":[["d",40]]})"},
        {"table.resize", R"({"table":"Table1","range":"J1:K5"})"}}},
      {"a table column renamed", {{"cell.set", R"({"cell":"K1","input":"Count"})"}}},
      {"a table row deleted", {{"home.deleteRows", R"({"rows":"3:3"})"}}},
      {"a spill blocked", {{"cell.set", R"({"cell":"E3","input":"x"})"}}},
      {"a spill blocked and cleared",
       {{"cell.set", R"({"cell":"E3","input":"x"})"}, {"edit.clearContents", R"({"range":"E3"})"}}},
      {"a spill grown into a blocker",
       {{"cell.set", R"({"cell":"M5","input":"7"})"},
        {"cell.set", R"({"cell":"A1","input":"6"})"}}},
      {"a spill shrunk", {{"cell.set", R"({"cell":"A1","input":"0"})"}}},
      {"a spill's anchor moved by a row", {{"home.insertRows", R"({"rows":"1:1"})"}}},
  });
}

}  // namespace recalc_tour_test

namespace recalc_tour_test {

// The notice of circular references (the status bar's and Error Checking's list) names the
// cycles the workbook holds now: it stays through edits that do not reach a cycle and follows
// undo and redo, which put values back without a pass.
struct CircularNotice : engine_fixture::Book {
  // Asks through the command, as the interface would, and keeps the order of the answer. `found`
  // is const, so the "circular" key must be there even when no cycle is.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    const Json found = ok(s, "formulas.errorChecking");
    for (const auto& c : found["circular"]) out.push_back(c.get<std::string>());
    return out;
  }
};

TEST_F(CircularNotice, ListsTheCyclesTheWorkbookHolds) {
  using List = std::vector<std::string>;
  // A1 and B1 refer to each other, yet the list gives the cycle once, by the cell A1.
  const List cycle = {"Sheet1!A1"};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    List expect;
  };
  // Typing B1 closes the cycle, so a single undo takes B1 away and leaves A1 reading an empty
  // cell: no cycle. With the sheet First put before it, Sheet1 changes its position, and the entry
  // must still name Sheet1.
  const Case cases[] = {
      {"the cycle made", {}, cycle},
      {"an unrelated formula typed", {{"cell.set", R"({"cell":"C1","input":"=5*2"})"}}, cycle},
      {"an input of another formula typed",
       {{"cell.set", R"({"cell":"D1","input":"=E1+1"})"},
        {"cell.set", R"({"cell":"E1","input":"4"})"}},
       cycle},
      {"a spill placed", {{"cell.set", R"~({"cell":"F1","input":"=SEQUENCE(3)"})~"}}, cycle},
      {"an unrelated edit undone",
       {{"cell.set", R"({"cell":"C1","input":"=5*2"})"}, {"edit.undo", "{}"}},
       cycle},
      {"the cycle undone", {{"edit.undo", "{}"}}, {}},
      {"the cycle undone and redone", {{"edit.undo", "{}"}, {"edit.redo", "{}"}}, cycle},
      {"the cycle broken", {{"cell.set", R"({"cell":"B1","input":"3"})"}}, {}},
      {"the cycle broken and the break undone",
       {{"cell.set", R"({"cell":"B1","input":"3"})"}, {"edit.undo", "{}"}},
       cycle},
      {"a sheet inserted before", {{"home.insertSheet", R"({"name":"First","before":0})"}}, cycle},
      {"the sheet insert undone",
       {{"home.insertSheet", R"({"name":"First","before":0})"}, {"edit.undo", "{}"}},
       cycle},
  };
  for (const auto& c : cases) {
    // Each case starts from a new workbook holding just the cycle, so its undo steps count back
    // from the typing of B1.
    s.new_workbook();
    set("A1", "=B1+1");
    set("B1", "=A1+1");
    for (const auto& st : c.steps) ok(s, st.command, st.params);
    EXPECT_EQ(listed(), c.expect) << c.what;
  }
}

}  // namespace recalc_tour_test
