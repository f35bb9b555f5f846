/*
 * Runs the clearing commands through a session and checks what each one takes from a sheet and
 * what it leaves: values, formats, merges, notes, links and conditional format rules. The later
 * tests cover undo, the request for the cell editor, formula rewriting when rows or blocks move,
 * and the renaming of clashing table headers. State that commands are not used to build here is
 * written straight into the workbook through the fixture's change(), then a command runs and the
 * resulting sheet is read back. The table tests extend the same fixture with a ready-made table at
 * A1.
 */
#include <gtest/gtest.h>

#include "cmd/edit/edit.h"
#include "engine_fixture.h"

namespace clear_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_formula::adjust::Axis;
using cellwright_formula::adjust::Change;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Clear : Book {
  // Runs `edit` on a private copy of the document's workbook and installs it.
  template <class F>
  void change(F&& edit) {
    // The copy is edited before it is installed, so the document holds its old workbook until
    // `edit` has returned.
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    edit(*wb);
    doc().workbook = wb;
    // The edit went around the commands, so the calculation state still describes the previous
    // workbook and has to be rebuilt from the new one. Nothing here adds an undo step, so a test
    // that counts or names steps sees only those of its commands.
    doc().calc.rebuild(*wb);
  }
  // Derives a style from style 0 that differs in its number format, and returns its id. The id
  // belongs to the workbook just installed and stays usable in later change() calls, which copy
  // that workbook with its styles.
  cellwright_model::style::StyleId styled(const char* code) {
    cellwright_model::style::StyleId id = 0;
    change([&](auto& wb) {
      id = wb.styles.derive(
          0, [&](auto& st) { st.num_fmt = cellwright_model::style::NumFmtCode(code); });
    });
    return id;
  }
  // Gives the formula's text without the leading "=", or an empty string when the cell is absent
  // or holds a plain value. `a1` must be a valid reference, as the parse result is used unchecked.
  std::string formula(const char* a1, std::size_t si = 0) {
    auto c = *CellRef::parse(a1);
    const auto* cell = doc().workbook->sheet(si)->cells.get(c.row, c.col);
    return cell && cell->formula ? cell->formula->text() : std::string();
  }
};

TEST_F(Clear, CheckboxesUncheckThenDisappear) {
  const auto box = styled("checkbox");
  change([&](auto& wb) {
    wb.sheet_mut(0)->set_cell(
        0, 0, cellwright_model::cell::Cell(cellwright_core::value::Value::boolean(true), {}, box));
    wb.sheet_mut(0)->set_cell(
        1, 0, cellwright_model::cell::Cell(cellwright_core::value::Value::boolean(false), {}, box));
  });
  // The choice is made for the range, not cell by cell: A2 is already unchecked, yet it keeps its
  // false because A1 is still checked. Only the second clear, which finds every box unchecked,
  // empties the cells and drops the checkbox format.
  ok(s, "edit.clearContents", R"({"range":"A1:A2"})");
  EXPECT_EQ(value("A1"), false);
  EXPECT_EQ(value("A2"), false);
  ok(s, "edit.clearContents", R"({"range":"A1:A2"})");
  EXPECT_EQ(value("A1"), nullptr);
  EXPECT_EQ(doc().workbook->styles.get(sheet().style_id(0, 0)).num_fmt.text(), "General");
  EXPECT_EQ(doc().undo.back().label, "Clear Contents");
}

TEST_F(Clear, KindsRemoveWhatTheyName) {
  const auto pct = styled("0%");
  set("A1", "=1+1");
  set("B2", "x");
  // Rows and columns count from 0 here, so the note at (1, 1) is on B2 and the link at (0, 0) on
  // A1. The merge B2:D2 reaches one column past the A1:C2 cleared first.
  change([&](auto& wb) {
    auto& sh = *wb.sheet_mut(0);
    sh.set_style(0, 0, pct);
    sh.merges = {*RangeRef::parse("A1:B1"), *RangeRef::parse("B2:D2")};
    sh.comments[CellRef(1, 1)] = cellwright_model::features::Comment{};
    sh.hyperlinks[CellRef(0, 0)] = cellwright_model::features::Hyperlink{};
  });
  ok(s, "edit.clearFormats", R"({"range":"A1:C2"})");
  // Clearing formats keeps the formula and its result; only the style falls back to the default,
  // id 0.
  EXPECT_EQ(value("A1"), 2);
  EXPECT_EQ(sheet().style_id(0, 0), 0u);
  ASSERT_EQ(sheet().merges.size(), 1u);  // only the merge lying wholly inside goes
  EXPECT_EQ(sheet().merges[0].a1(), "B2:D2");
  ok(s, "edit.clearComments", R"({"range":"A1:B2"})");
  EXPECT_TRUE(sheet().comments.empty());
  EXPECT_EQ(sheet().hyperlinks.size(), 1u);
  ok(s, "edit.clearHyperlinks", R"({"range":"A1"})");
  EXPECT_TRUE(sheet().hyperlinks.empty());
  ok(s, "edit.clearAll", R"({"range":"A1:D2"})");
  EXPECT_FALSE(sheet().used_range());
  // B2:D2 lies inside the target, though past the stored cells (A1:B2): it goes too.
  EXPECT_TRUE(sheet().merges.empty());
  // Clearing cells that hold nothing succeeds and answers null.
  EXPECT_EQ(ok(s, "edit.clearAll", R"({"range":"Z99"})"), nullptr);
}

// A merged area the target covers is unmerged by Clear Formats and Clear All wherever its
// cells are stored: a title merged wider than the list, or merged and empty. One the target
// only overlaps stays, and Clear Contents keeps every merge.
TEST_F(Clear, MergesInsideTheTargetGoWhereverTheirCellsAre) {
  struct Case {
    const char* command;
    const char* range;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"edit.clearFormats", "A1:E1", {"F3:G4"}},
      {"edit.clearAll", "A1:E1", {"F3:G4"}},
      {"edit.clearFormats", "F3:G4", {"A1:E1"}},
      {"edit.clearAll", "A1:G4", {}},
      {"edit.clearFormats", "A1:D1", {"A1:E1", "F3:G4"}},
      {"edit.clearContents", "A1:G4", {"A1:E1", "F3:G4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.range);
    ok(s, "edit.clearAll", R"({"range":"A1:Z99"})");
    // Merges are emptied directly, so a case never starts with leftovers that depend on the very
    // behaviour being tested.
    change([](auto& wb) { wb.sheet_mut(0)->merges.clear(); });
    set("A1", "Title");
    set("A2", "1");
    set("B2", "2");
    // Values are stored in columns A and B only: A1:E1 runs past them and F3:G4 covers no stored
    // cell at all.
    change([](auto& wb) {
      wb.sheet_mut(0)->merges = {*RangeRef::parse("A1:E1"), *RangeRef::parse("F3:G4")};
    });
    Json p = Json::object();
    p["range"] = c.range;
    ok(s, c.command, p.dump());
    std::vector<std::string> left;
    for (const auto& m : sheet().merges) left.push_back(m.a1());
    EXPECT_EQ(left, c.left);
  }
}

// Clear Formats and Clear All take the cleared cells out of the conditional formats, empty
// cells among them, and a rule's formula still reads from each cell it keeps; Clear Contents
// leaves the rules.
TEST_F(Clear, FormatsAndAllTakeTheCellsOutOfTheirRules) {
  struct Case {
    const char* command;
    const char* range;
    std::vector<std::string> expected;  // each rule's ranges and formula
  };
  // Losing B2:B3 makes B4 the first cell of the expression rule, so its relative row moves down by
  // two and $A2>5 becomes $A4>5; each remaining cell still tests its own row. The duplicate rule
  // has no formula, which leaves the trailing space in its line. A rule that loses all its cells
  // disappears.
  const Case cases[] = {
      {"edit.clearFormats", "B2:B3", {"B4:B6 $A4>5", "D1:D3 "}},
      {"edit.clearAll", "B1:D2", {"B3:B6 $A3>5", "D3 "}},
      {"edit.clearAll", "A1:D9", {}},
      {"edit.clearContents", "B2:D6", {"B2:B6 $A2>5", "D1:D3 "}},
  };
  for (const Case& c : cases) {
    ok(s, "home.clearRules", R"({"sheet":true})");
    // Added first but expected second: a newer rule goes in front of the older ones.
    ok(s, "home.conditionalFormat",
       R"({"range":"D1:D3","rule":{"type":"duplicate","preset":"redText"}})");
    ok(s, "home.conditionalFormat",
       R"({"range":"B2:B6","rule":{"type":"expression","formula":"=$A2>5","preset":"redText"}})");
    ok(s, c.command, Json{{"range", c.range}}.dump());
    std::vector<std::string> got;
    for (const auto& cf : sheet().cond_formats) {
      std::string line;
      for (const auto& r : cf.ranges) line += (line.empty() ? "" : " ") + r.a1();
      const auto* e = std::get_if<cellwright_model::features::CfRule::Expression>(&cf.rule.kind);
      got.push_back(line + " " + (e ? e->formula : ""));
    }
    EXPECT_EQ(got, c.expected) << c.command << " " << c.range;
  }
  // Undone, the rule covers its cells again.
  ok(s, "edit.clearFormats", R"({"range":"B2:B6"})");
  // The last case cleared contents only, so both rules were still whole; clearing B2:B6 removes
  // the expression rule outright.
  ASSERT_EQ(sheet().cond_formats.size(), 1u);
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().cond_formats.size(), 2u);
}

// A note or a link can stand on a cell that holds nothing else, outside the cells the sheet
// stores: clearing its comments, its links or all of it takes them away all the same.
TEST_F(Clear, NotesAndLinksOfEmptyCellsAreCleared) {
  struct Case {
    const char* command;
    const char* data;  // a cell given a value first, or none for an empty sheet
    bool note_left;
    bool link_left;
  } cases[] = {
      {"edit.clearComments", "A1", false, true}, {"edit.clearHyperlinks", "A1", true, false},
      {"edit.clearAll", "A1", false, false},     {"edit.clearAll", nullptr, false, false},
      {"edit.clearContents", "A1", true, true},  {"edit.clearFormats", "A1", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.data ? " beside data" : " on an empty sheet"));
    s.new_workbook();
    if (c.data) set(c.data, "x");
    change([&](auto& wb) {
      auto& sh = *wb.sheet_mut(0);
      cellwright_model::features::Comment note;
      note.text = "hello";
      // C3 lies inside the target B2:D4 but holds no value, and the only data, if there is any, is
      // in A1 outside the target.
      sh.comments[CellRef(2, 2)] = note;
      cellwright_model::features::Hyperlink link;
      link.target = "https://example.com";
      link.external = true;
      sh.hyperlinks[CellRef(2, 2)] = link;
    });
    ok(s, c.command, R"({"range":"B2:D4"})");
    EXPECT_EQ(sheet().comments.size(), c.note_left ? 1u : 0u);
    EXPECT_EQ(sheet().hyperlinks.size(), c.link_left ? 1u : 0u);
    if (c.data) {
      EXPECT_EQ(value(c.data), "x");
    }
  }
}

TEST_F(Clear, BeginEditQueuesAnEditorRequest) {
  EXPECT_EQ(ok(s, "edit.beginEdit"), nullptr);
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].kind, UiRequest::Kind::Edit);
  EXPECT_FALSE(s.ui_requests[0].payload);
}

TEST_F(Clear, UndoStepsStopAtTheOldest) {
  set("A1", "1");
  set("A2", "2");
  // Three steps are asked for and two exist: both are undone and the surplus is ignored. Only an
  // undo that starts with nothing left fails.
  EXPECT_EQ(ok(s, "edit.undo", R"({"steps":3})")["undone"], "Enter Cell");
  EXPECT_FALSE(sheet().used_range());
  EXPECT_EQ(fails(s, "edit.undo"),
            "command `edit.undo` is not available right now: nothing to undo");
}

TEST_F(Clear, RewriteFollowsStructuralChanges) {
  change([](auto& wb) {
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Sheet2"));
    wb.names.push_back(cellwright_model::workbook::DefinedName{});
    wb.names.back().name = "Five";
    wb.names.back().formula = "Sheet1!$A$5";
    wb.names.push_back(cellwright_model::workbook::DefinedName{});
    wb.names.back().name = "Plain";
    wb.names.back().formula = "$A$5";
  });
  set("B1", "=A3");
  ok(s, "cell.set", R"({"cell":"A1","input":"=sheet1!A2","sheet":1})");
  ok(s, "cell.set", R"({"cell":"B1","input":"=A3","sheet":1})");
  // Works on a copy, so the document still has its original formulas and names for the insertion
  // below.
  auto wb = *doc().workbook;
  const auto untouched = wb.sheet(1)->cells.get(0, 1)->formula;
  // Removes one row at index 1, which is row 2 of Sheet1. A3 there moves up to A2, while Sheet2's
  // reference to row 2 itself becomes #REF!, its lower-case "sheet1" still matching the sheet.
  cmd::edit::rewrite_all_formulas(wb, "Sheet1", Change::remove(1, 1, Axis::Rows));
  EXPECT_EQ(wb.sheet(0)->cells.get(0, 1)->formula->text(), "A2");
  EXPECT_EQ(wb.sheet(1)->cells.get(0, 0)->formula->text(), "#REF!");
  // Sheet2's =A3 means its own A3, so it must remain the same formula object, not merely an equal
  // one.
  EXPECT_EQ(wb.sheet(1)->cells.get(0, 1)->formula.get(), untouched.get());
  auto grown = *doc().workbook;
  cmd::edit::rewrite_all_formulas(grown, "Sheet1", Change::insert(0, 2, Axis::Rows));
  // Two rows inserted at the top push $A$5 to $A$7, but only in the name that says Sheet1; a
  // reference without a sheet is left as it is.
  EXPECT_EQ(grown.names[0].formula, "Sheet1!$A$7");
  EXPECT_EQ(grown.names[1].formula, "$A$5");
}

TEST_F(Clear, ArrayRangesShiftOnlyWithInsertions) {
  // The array formula entered in B2 takes its extent from this selection, so the selection has to
  // come first.
  ok(s, "selection.set", R"({"range":"B2:C3"})");
  ok(s, "cell.set", R"({"cell":"B2","input":"=1","array":true})");
  auto wb = *doc().workbook;
  cmd::edit::rewrite_all_formulas(wb, "Sheet1", Change::insert(0, 1, Axis::Rows));
  // The rewrite changes formulas and leaves cells where they are stored, so the formula is still
  // looked up at B2 although its array range now reads B3:C4.
  EXPECT_EQ(wb.sheet(0)->cells.get(1, 1)->formula->array()->a1(), "B3:C4");
  auto moved = *doc().workbook;
  cmd::edit::rewrite_all_formulas(moved, "Sheet1",
                                  Change::move(*RangeRef::parse("A1:D4"), CellRef(9, 9)));
  EXPECT_EQ(moved.sheet(0)->cells.get(1, 1)->formula->array()->a1(), "B2:C3");
}

struct TableHeaders : Clear {
  // Installs table T from A1 with a header row and three rows below it, one column per name.
  // Header cells get the same text as the column names, so the two agree before a test types over
  // one. `names` must not be empty, or size() - 1 wraps around.
  void table(std::vector<std::string> names) {
    change([&](auto& wb) {
      cellwright_model::features::Table t;
      t.id = 1;
      t.name = "T";
      t.range = RangeRef(CellRef(0, 0), CellRef(3, static_cast<std::uint32_t>(names.size() - 1)));
      t.header_row = true;
      for (const auto& n : names) t.columns.emplace_back(n);
      auto& sh = *wb.sheet_mut(0);
      for (std::size_t i = 0; i < names.size(); ++i)
        sh.set_cell(0, static_cast<std::uint32_t>(i),
                    cellwright_model::cell::Cell(cellwright_core::value::Value::text(names[i])));
      sh.tables.push_back(t);
    });
  }
  std::string name(std::size_t i) { return sheet().tables[0].columns[i].name; }
};

TEST_F(TableHeaders, ClashingAndBlankHeadersGetSuffixes) {
  table({"Region", "Total", "Month"});
  set("E1", "=SUM(T[Month])");
  set("C1", "Total");
  // "Total" is already the second column, so the typed header gains a 2. The cell, the column name
  // and the formula that referred to T[Month] all end up with the new name.
  EXPECT_EQ(name(2), "Total2");
  EXPECT_EQ(value("C1"), "Total2");
  EXPECT_EQ(formula("E1"), "SUM(T[Total2])");
}

TEST_F(TableHeaders, BlankHeaderBesideColumn2) {
  table({"A", "B", "column2"});
  set("B1", "");
  // A blank header in the second column falls back to Column2, which clashes with "column2" when
  // case is ignored, so a further 2 is appended.
  EXPECT_EQ(name(1), "Column22");
  EXPECT_EQ(value("B1"), "Column22");
}

TEST_F(TableHeaders, NamesClashAfterFullLowerCasing) {
  table({"\xC3\x84RA", "x"});  // ÄRA
  set("B1", "\xC3\xA4ra");     // ära
  // The two spellings differ only in the case of a letter outside ASCII, so an ASCII-only
  // comparison would miss the clash. The header keeps the case it was typed in and gains the
  // suffix.
  EXPECT_EQ(name(1), "\xC3\xA4ra2");
}

}  // namespace clear_test
