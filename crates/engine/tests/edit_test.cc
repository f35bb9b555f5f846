/*
 * Runs typed entries, block writes, undo and selection changes through the session's command table
 * and checks both the answers and the workbook left behind. An entry passes from JSON parameters
 * to a value or a formula, takes a number format where one is implied, and lands in a new workbook
 * snapshot with an undo step. A refused command must leave the earlier snapshot in place. Tests
 * read results back through `cell.get`, or look at the stored cell when they must tell a formula
 * from a plain value.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/function.h"
#include "cmd/edit/edit.h"
#include "engine_fixture.h"

namespace edit_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

using Entry = Book;

// Goes from the cell's style id to the format code in the workbook's style table. The address must
// parse, since the result is used unchecked.
std::string code_of(Entry& t, const char* a1) {
  auto c = *CellRef::parse(a1);
  return t.doc().workbook->styles.get(t.sheet().style_id(c.row, c.col)).num_fmt.text();
}

TEST_F(Entry, FormulasGetMissingParenthesesAndKeepTheirSign) {
  set("A1", "2");
  set("B1", "=SUM(1,2");
  // The added parenthesis becomes part of the stored formula, not just of the text that is
  // evaluated.
  EXPECT_EQ(sheet().cells.get(0, 1)->formula->text(), "SUM(1,2)");
  EXPECT_EQ(value("B1"), 3);
  set("C1", "=((1");
  EXPECT_EQ(value("C1"), 1);
  set("D1", "-A1");
  // A leading minus makes a formula when a reference follows; the sign is kept, so A1 = 2 gives
  // -2.
  EXPECT_TRUE(sheet().cells.get(0, 3)->formula);
  EXPECT_EQ(value("D1"), -2);
  // A minus before something that reads as a number, with a space, currency sign or percent sign
  // too, must give a plain number and no formula.
  for (const char* number : {"- 5", "-5", "-$5", "-5%"}) {
    set("E1", number);
    EXPECT_FALSE(sheet().cells.get(0, 4)->formula) << number;
    EXPECT_TRUE(value("E1").is_number()) << number;
  }
  set("F1", "-");
  EXPECT_EQ(value("F1"), "-");
  set("G1", " =1");
  // A space before the equals sign keeps the entry as text, space included.
  EXPECT_EQ(value("G1"), " =1");
  set("H1", "'=1+2");
  // The apostrophe forces text and is itself dropped from the value.
  EXPECT_EQ(value("H1"), "=1+2");
}

TEST_F(Entry, ARefusedFormulaIsToldWhereItWasTyped) {
  // The closing parentheses tried after a refusal are the engine's own: the reason given is
  // the one for the text as typed, never a ")" the person did not type.
  struct Case {
    const char* input;
    const char* reason;
  } cases[] = {
      {"=1+", "unexpected end of formula"},
      {"=SUM(1,2)+", "unexpected end of formula"},
      {"=2*(3+", "unexpected end of formula"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(fails(s, "cell.set", Json{{"cell", "B1"}, {"input", c.input}}.dump()),
              std::string("There's a problem with this formula: ") + c.reason);
  }
  // A formula that only lacks its closing parentheses is still taken, closed.
  set("B2", "=2*(3+4");
  EXPECT_EQ(value("B2"), 14.0);
}

TEST_F(Entry, RefusedFormulasLeaveTheCell) {
  set("A1", "7");
  EXPECT_NE(fails(s, "cell.set", R"({"cell":"A1","input":"="})")
                .find("There's a problem with this formula: "),
            std::string::npos);
  // The argument count is checked on entry, and the message quotes the signature from the function
  // table, so the test follows that table if its wording changes.
  EXPECT_EQ(fails(s, "cell.set", R"~({"cell":"A1","input":"=ROUND(1)"})~"),
            "ROUND has too few arguments. Use " +
                std::string(cellwright_functions::lookup("ROUND")->signature));
  std::string many = "=SUM(";
  for (int i = 0; i < 256; ++i) many += (i ? ",1" : "1");
  many += ")";
  Json p = Json::object();
  p["cell"] = "A1";
  p["input"] = many;
  // 256 arguments may be refused by the parser or by the argument count check, so either message
  // is accepted.
  const std::string err = fails(s, "cell.set", p.dump());
  EXPECT_TRUE(err.find("SUM has too many arguments") == 0 || err.find("There's a problem") == 0)
      << err;
  // Three refusals in a row have left the 7 untouched.
  EXPECT_EQ(value("A1"), 7);
  set("B1", "=NOSUCHFN(1)");
  // An unknown function name is not a refusal: the entry is stored as a formula.
  EXPECT_TRUE(sheet().cells.get(0, 1)->formula);
}

TEST_F(Entry, ImpliedFormatsOnlyOverGeneral) {
  set("A1", "12%");
  EXPECT_EQ(code_of(*this, "A1"), "0%");
  EXPECT_DOUBLE_EQ(value("A1").get<double>(), 0.12);
  ok(s, "range.setValues", R"({"range":"B1","values":[[1]]})");
  auto& d = doc();
  {
    // Edits a copy and then swaps it in, because the document holds its workbook as a shared
    // snapshot. The style ids come from the copy's own table and have no meaning in another one.
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*d.workbook);
    const auto id = wb->styles.derive(
        0, [](auto& st) { st.num_fmt = cellwright_model::style::NumFmtCode("0.000"); });
    wb->sheet_mut(0)->set_style(0, 1, id);
    const auto txt = wb->styles.derive(
        0, [](auto& st) { st.num_fmt = cellwright_model::style::NumFmtCode("@"); });
    wb->sheet_mut(0)->set_style(0, 2, txt);
    d.workbook = wb;
  }
  set("B1", "12%");
  // The cell already had a format other than General, so typing a percentage leaves that format
  // alone.
  EXPECT_EQ(code_of(*this, "B1"), "0.000");
  set("C1", "=1+2");
  // Under the text format "@" even an entry starting with an equals sign stays text.
  EXPECT_EQ(value("C1"), "=1+2");
  // The same number sent two ways into a text cell: `cell.set` treats it as typed and stores the
  // text "12", while `range.setValues` keeps the number 12.
  ok(s, "cell.set", R"({"cell":"C1","value":12})");
  EXPECT_EQ(value("C1"), "12");
  ok(s, "range.setValues", R"({"range":"C1","values":[[12]]})");
  EXPECT_EQ(value("C1"), 12);
  set("D1", "=TODAY()");
  // A formula can bring a format too: TODAY turns a General cell into a date.
  EXPECT_EQ(code_of(*this, "D1"), "m/d/yyyy");
  set("E1", "a\nb");
  // A line break in the entry switches on wrapping in the cell's style.
  EXPECT_TRUE(doc().workbook->styles.get(sheet().style_id(0, 4)).align.wrap);
  ok(s, "cell.set", R"({"cell":"F1","value":1e21})");
  EXPECT_EQ(value("F1"), 1e21);
}

TEST_F(Entry, CellSetAnswersAndErrors) {
  // A formula that evaluates to an error is still a successful entry; the answer carries the error
  // as its value.
  EXPECT_EQ(ok(s, "cell.set", R"({"cell":"A1","input":"=1/0"})"),
            Json::parse(R"({"cell":"A1","value":"#DIV/0!"})"));
  // With no cell named, the entry goes to the active cell, A1 in a new workbook. The answer gives
  // the value as text.
  EXPECT_EQ(ok(s, "cell.set", R"({"input":"2.5"})"), Json::parse(R"({"cell":"A1","value":"2.5"})"));
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"A1"})"),
            "invalid parameters for `cell.set`: missing `input` (or `value`)");
  // The message names `range` although the parameter was `cell`.
  EXPECT_EQ(fails(s, "cell.set", R"({"cell":"Nope!A1","input":"1"})"),
            "invalid parameters for `range`: no sheet named `Nope`; the sheets are Sheet1");
  // Empty input removes an unstyled cell.
  set("A1", "");
  EXPECT_EQ(sheet().cells.get(0, 0), nullptr);
}

TEST_F(Entry, ArrayEntryAnchorsAtTheSelectedRange) {
  ok(s, "selection.set", R"({"range":"B2:C4"})");
  set("B2", "x");
  ok(s, "selection.set", R"({"range":"B2:C4"})");
  // C3 lies inside the selected B2:C4, so the entry goes to that range's first cell, B2, while the
  // answer still names C3.
  EXPECT_EQ(ok(s, "cell.set", R"({"cell":"C3","input":"7","array":true})")["cell"], "C3");
  EXPECT_EQ(value("B2"), 7);
  // The array flag has no effect on a plain value: no formula is made for the 7.
  EXPECT_FALSE(static_cast<bool>(sheet().cells.get(1, 1)->formula));
  ok(s, "cell.set", R"({"cell":"B2","input":"=1+1","array":true})");
  // The formula sits in B2 and its array range covers the whole selection.
  EXPECT_EQ(*sheet().cells.get(1, 1)->formula->array(), *RangeRef::parse("B2:C4"));
  ok(s, "cell.set", R"({"cell":"Z9","input":"=1","array":true})");
  // Z9 is outside the selection, so the array shrinks to that single cell.
  EXPECT_EQ(*sheet().cells.get(8, 25)->formula->array(), *RangeRef::parse("Z9"));
}

TEST_F(Entry, SetValuesWritesRowsAsOneStep) {
  // Numbers and Booleans are taken as they are, the text "2" is read as if typed and becomes a
  // number, and null leaves a blank that still counts among the four cells.
  EXPECT_EQ(ok(s, "range.setValues", R"({"range":"A1","values":[[1,"2",true,null]]})"),
            Json::parse(R"({"cells":4})"));
  EXPECT_EQ(value("A1"), 1);
  EXPECT_EQ(value("B1"), 2);
  EXPECT_EQ(value("C1"), true);
  EXPECT_TRUE(value("D1").is_null());
  EXPECT_EQ(doc().undo.size(), 1u);
  // A row that is not an array stands for a row of one cell, so the bare 5 lands in A3.
  ok(s, "range.setValues", R"({"range":"A2","values":[["=A1*2"], 5]})");
  EXPECT_EQ(value("A2"), 2);
  EXPECT_EQ(value("A3"), 5);
  EXPECT_NE(fails(s, "range.setValues", R"({"range":"A5","values":[[1,"=1+*2"]]})")
                .find("There's a problem"),
            std::string::npos);
  // The block is written whole or not at all: the bad formula in B5 also keeps the valid 1 out of
  // A5.
  EXPECT_TRUE(value("A5").is_null());
  // XFC is the last column but one, so two of the four values fit; the rest are dropped without an
  // error and left out of the count.
  EXPECT_EQ(ok(s, "range.setValues", R"({"range":"XFC1","values":[[1,2,3,4]]})"),
            Json::parse(R"({"cells":2})"));
  EXPECT_EQ(fails(s, "range.setValues", R"({"values":3})"),
            "invalid parameters for `range.setValues`: missing `values` (array of rows)");
  EXPECT_EQ(ok(s, "range.setValues", R"({"values":[[]]})"), Json::parse(R"({"cells":0})"));
}

// What the channel writes into a cell a merged area covers would be kept there unseen (and
// dropped on save), so it is refused as typing there is, with nothing changed; the area's first
// cell, blanks and cells beside the area take their entries. Such cells were written.
TEST_F(Entry, EntriesIntoTheCoveredCellsOfAMergedCellAreRefused) {
  struct Case {
    const char* what;
    const char* command;
    const char* params;  // B2:C3 is merged and shows "kept"
    bool refused;
  };
  const Case cases[] = {
      {"a value in a covered cell", "cell.set", R"({"cell":"C3","input":"5"})", true},
      {"a formula in a covered cell", "cell.set", R"({"cell":"B3","input":"=1+1"})", true},
      {"a sent value in a covered cell", "cell.set", R"({"cell":"C2","value":7})", true},
      {"an array formula there", "cell.set", R"({"cell":"C2","input":"=1","array":true})", true},
      {"values over the area", "range.setValues", R"({"range":"A1","values":[[1,2,3],[4,5,6]]})",
       true},
      {"a number on a covered cell", "range.setValues", R"({"range":"C3","values":[[9]]})", true},
      {"the first cell", "cell.set", R"({"cell":"B2","input":"new"})", false},
      {"a blank in a covered cell", "cell.set", R"({"cell":"C3","input":""})", false},
      {"beside the area", "cell.set", R"({"cell":"D2","input":"1"})", false},
      {"values reaching the first cell only", "range.setValues",
       R"({"range":"A2","values":[[1,"new"]]})", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case starts from the same sheet. Clearing comes first, so nothing an earlier case
    // wrote is left when the area is merged again.
    ok(s, "edit.clearAll", R"({"range":"A1:K9"})");
    ok(s, "home.mergeCells", R"({"range":"B2:C3"})");
    set("B2", "kept");
    // Holds the snapshot itself, so the comparisons below are of pointers: the same pointer means
    // nothing was replaced, a stronger check than equal values.
    const auto before = doc().workbook;
    if (k.refused) {
      EXPECT_EQ(fails(s, k.command, k.params), "We can't do that to a merged cell.");
      EXPECT_EQ(doc().workbook, before);
      EXPECT_EQ(value("B2"), "kept");
    } else {
      ok(s, k.command, k.params);
      // Accepted entries install a new snapshot, the blank typed into a covered cell included.
      EXPECT_NE(doc().workbook, before);
    }
    for (const char* covered : {"C2", "B3", "C3"}) EXPECT_TRUE(value(covered).is_null()) << covered;
  }
}

TEST_F(Entry, UndoAndRedoMoveWholeSnapshots) {
  set("A1", "1");
  set("A1", "2");
  // Asking for more steps than there are is no error: both entries are undone, and the redo list
  // gets two.
  EXPECT_EQ(ok(s, "edit.undo", R"({"steps":3})"), Json::parse(R"({"undone":"Enter Cell"})"));
  EXPECT_TRUE(value("A1").is_null());
  EXPECT_EQ(doc().redo.size(), 2u);
  // Back at the starting state the document no longer counts as modified.
  EXPECT_FALSE(doc().modified());
  EXPECT_EQ(fails(s, "edit.undo"),
            "command `edit.undo` is not available right now: nothing to undo");
  EXPECT_EQ(ok(s, "edit.redo"), Json::parse(R"({"redone":"Enter Cell"})"));
  EXPECT_EQ(value("A1"), 1);
  // Zero steps is taken as one, so the 1 in A1 goes.
  ok(s, "edit.undo", R"({"steps":0})");
  EXPECT_TRUE(value("A1").is_null());
  const auto rev = doc().revision;
  ok(s, "edit.redo", R"({"steps":2})");
  EXPECT_EQ(value("A1"), 2);
  // Two steps redone by one command raise the revision once, not twice.
  EXPECT_EQ(doc().revision, rev + 1);
  // A new edit empties the redo history; undo and redo are journalled but not undoable.
  ok(s, "edit.undo");
  set("B1", "5");
  EXPECT_TRUE(doc().redo.empty());
  // The newest journal entry is the `cell.set` that followed, so the undo is the one before it.
  EXPECT_EQ(s.journal[s.journal.size() - 2].id, "edit.undo");
}

TEST_F(Entry, UndoRecordsTheSelectionItLeaves) {
  ok(s, "selection.set", R"({"range":"C3"})");
  set("A1", "1");
  ok(s, "selection.set", R"({"range":"D4"})");
  ok(s, "edit.undo");
  // The entry was made with C3 selected, and undo brings that back. It also keeps D4, the
  // selection it was called from, for redo to restore.
  EXPECT_EQ(doc().selection.a1(), "C3");
  ok(s, "edit.redo");
  EXPECT_EQ(doc().selection.a1(), "D4");
}

TEST_F(Entry, SelectionSetReplacesTheSelection) {
  ok(s, "selection.set", R"({"range":"A1:B2,D4","active":"A2"})");
  EXPECT_EQ(doc().selection.a1(), "A1:B2,D4");
  // The active cell may be any cell of the selection: A2 is row 1, column 0, not the first cell of
  // A1:B2.
  EXPECT_EQ(doc().selection.active, CellRef(1, 0));
  // Selecting is journalled but adds no undo step.
  EXPECT_TRUE(doc().undo.empty());
  EXPECT_EQ(s.journal.back().id, "selection.set");
  // The empty piece after the first comma is refused, not skipped, hence the empty quotes in the
  // message.
  EXPECT_EQ(fails(s, "selection.set", R"({"range":"A1,,"})"),
            "invalid parameters for `range`: not a range: ``");
}

TEST(Input, JsonToInput) {
  // The result is what a person would type: null clears, Booleans are in capitals and text passes
  // unchanged. An object or array has no typed form and becomes its compact JSON text.
  EXPECT_EQ(cmd::edit::json_to_input(Json()), "");
  EXPECT_EQ(cmd::edit::json_to_input(Json(true)), "TRUE");
  EXPECT_EQ(cmd::edit::json_to_input(Json(3)), "3");
  EXPECT_EQ(cmd::edit::json_to_input(Json(0.5)), "0.5");
  EXPECT_EQ(cmd::edit::json_to_input(Json("=A1")), "=A1");
  EXPECT_EQ(cmd::edit::json_to_input(Json::parse(R"({"a":[1]})")), R"({"a":[1]})");
}

}  // namespace edit_test
