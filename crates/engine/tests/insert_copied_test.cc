// Insert Copied Cells and Insert Cut Cells: one undo step, and a failure that leaves nothing.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace insert_copied_test {

using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// Commands run on the fixture's session `s`, and the tests read back texts, selection, undo list
// and clipboard. `input` dereferences the parsed address unchecked, so it must be given a valid
// one.
struct InsertCopied : engine_fixture::Book {
  std::string input(const char* a1) {
    auto c = *cellwright_core::addr::CellRef::parse(a1);
    return sheet().input_text(c.row, c.col);
  }
  // Column A holds r1..r12 in rows 1 to 12.
  void numbered() {
    // Each text names the row it started in, so a later "r4" in A2 tells which row moved there.
    for (int r = 1; r <= 12; ++r) set("A" + std::to_string(r), "r" + std::to_string(r));
    set("B12", "=A3");
  }
};

// No copy or cut has run in this session, so the command is refused as unavailable before its
// absent parameters matter.
TEST_F(InsertCopied, UnavailableWithoutAClipboard) {
  EXPECT_EQ(fails(s, "home.insertCopiedCells"),
            "command `home.insertCopiedCells` is not available right now: the clipboard is empty");
}

// Two copied rows inserted at row 8 push old row 8 to 8 + 2 = 10, while the source rows above the
// insertion stay where they are.
TEST_F(InsertCopied, WholeRowsInsertRowsAndPaste) {
  numbered();
  ok(s, "edit.copy", R"({"range":"3:4"})");
  // Counted after the setup and the copy, so the difference of one below belongs to the insert
  // alone.
  const std::size_t undo = doc().undo.size();
  const auto before = doc().workbook;
  ok(s, "home.insertCopiedCells", R"({"at":"A8"})");
  EXPECT_EQ(input("A8"), "r3");
  EXPECT_EQ(input("A9"), "r4");
  EXPECT_EQ(input("A10"), "r8");
  EXPECT_EQ(input("A3"), "r3");
  EXPECT_EQ(doc().selection.ranges.back().a1(), "8:9");
  // Rows count from zero here, so 7 is row 8, the first inserted row.
  EXPECT_EQ(doc().selection.active.row, 7u);
  // Making room and pasting must share one undo step, or the single undo below would leave the
  // inserted rows behind.
  ASSERT_EQ(doc().undo.size(), undo + 1);
  EXPECT_EQ(doc().undo.back().label, "Insert Copied Cells");
  EXPECT_FALSE(s.clipboard.has_value());  // taken from this document: the marquee ends
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook, before);
}

// Room is made above row 10 and the cut rows 2 and 3 go away, so the block ends at 10 - 2 = 8. Row
// 12 moves down two and back up two, which is why the formula is still read from B12 although its
// reference went from A3 to A9.
TEST_F(InsertCopied, CutWholeRowsMove) {
  numbered();
  ok(s, "edit.cut", R"({"range":"2:3"})");
  ok(s, "home.insertCopiedCells", R"({"at":"A10"})");
  // The old rows 2 and 3 are gone; the moved rows sit above old row 10.
  EXPECT_EQ(input("A2"), "r4");
  EXPECT_EQ(input("A7"), "r9");
  EXPECT_EQ(input("A8"), "r2");
  EXPECT_EQ(input("A9"), "r3");
  EXPECT_EQ(input("A10"), "r10");
  EXPECT_EQ(input("B12"), "=A9");  // a formula follows the moved cell
  EXPECT_EQ(doc().selection.ranges.back().a1(), "8:9");
  EXPECT_EQ(doc().undo.back().label, "Insert Copied Cells");
}

// The answer names the cells where the moved block is once the cut rows or columns are gone.
TEST_F(InsertCopied, TheAnswerNamesWhereTheCutCellsLand) {
  // Rows and columns are each moved both ways, because the landing place differs from `at` only
  // when the cut lies before it: B:B at E1 lands in column D, but at A1 it lands in column A.
  struct Case {
    const char* cut;
    const char* at;
    const char* pasted;
    const char* moved_cell;  // where the cut's first cell (r2 in A2, or b in B1) is now
  } cases[] = {
      {"2:3", "A10", "A8:B9", "A8"},  // down: the cut rows above are deleted
      {"2:3", "A1", "A1:B2", "A1"},   // up: nothing above moves
      {"B:B", "E1", "D1:D12", "D1"},  // right: the cut column to the left is deleted
      {"B:B", "A1", "A1:A12", "A1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cut) + " at " + c.at);
    // A new session for each case keeps one move from changing the starting cells of the next.
    cellwright_engine::Session fresh;
    fresh.new_workbook();
    for (int r = 1; r <= 12; ++r) {
      ok(fresh, "cell.set", Json{{"cell", "A" + std::to_string(r)}, {"input", "r" + std::to_string(r)}}.dump());
      ok(fresh, "cell.set", Json{{"cell", "B" + std::to_string(r)}, {"input", "b" + std::to_string(r)}}.dump());
    }
    ok(fresh, "edit.cut", Json{{"range", c.cut}}.dump());
    const Json answer = ok(fresh, "home.insertCopiedCells", Json{{"at", c.at}}.dump());
    // The answer is bounded to the filled cells, A8:B9 for the first case, unlike the selection,
    // which names whole rows.
    EXPECT_EQ(answer["pasted"], c.pasted);
    const auto moved = *cellwright_core::addr::CellRef::parse(c.moved_cell);
    const auto& sh = *fresh.active_doc()->workbook->sheet(0);
    // The cut is wrapped in a std::string because comparing two `const char*` values would compare
    // pointers, not text.
    EXPECT_EQ(sh.input_text(moved.row, moved.col), std::string(c.cut) == "2:3" ? "r2" : "b1");
  }
}

TEST_F(InsertCopied, CutWholeColumnsMoveLeft) {
  set("A1", "a");
  set("B1", "b");
  set("C1", "c");
  set("D1", "d");
  ok(s, "edit.cut", R"({"range":"D:D"})");
  ok(s, "home.insertCopiedCells", R"({"at":"B1"})");
  // Joining the four cells checks the whole order at once: D goes in front of B, and B and C move
  // one to the right.
  EXPECT_EQ(input("A1") + input("B1") + input("C1") + input("D1"), "adbc");
  EXPECT_EQ(doc().selection.ranges.back().a1(), "B:B");
}

// The block is two columns wide, so inserting it downwards at A5 shifts columns A and B and leaves
// C5 alone.
TEST_F(InsertCopied, BlocksShiftDownOrRight) {
  set("A1", "x");
  set("B1", "y");
  set("A5", "below");
  set("C5", "beside");
  ok(s, "edit.copy", R"({"range":"A1:B1"})");
  ok(s, "home.insertCopiedCells", R"({"at":"A5"})");
  EXPECT_EQ(input("A5") + input("B5"), "xy");
  EXPECT_EQ(input("A6"), "below");
  EXPECT_EQ(input("C5"), "beside");
  EXPECT_EQ(doc().selection.ranges.back().a1(), "A5:B5");
  // Copied again because a completed insert from the same document clears the clipboard.
  ok(s, "edit.copy", R"({"range":"A1:B1"})");
  ok(s, "home.insertCopiedCells", R"({"at":"C5","shift":"right"})");
  // Shifting right by the block's two columns takes "beside" from C5 to E5.
  EXPECT_EQ(input("C5") + input("D5") + input("E5"), "xybeside");
}

TEST_F(InsertCopied, RefusalsChangeNothing) {
  numbered();
  struct Case {
    const char* copy_id;
    const char* copy;
    const char* params;
    const char* error;
  };
  // The case at A1048575 needs three rows, up to 1048577, one more than the sheet's 1048576. The
  // two cuts of whole rows or columns are aimed at a place within themselves.
  const Case cases[] = {
      {"edit.copy", R"({"range":"A1"})", R"({"shift":"up"})",
       "invalid parameters for `home.insertCopiedCells`: unknown `shift`: up (down or right)"},
      {"edit.copy", R"({"range":"A1:XFD1048576"})", "{}",
       "The copy area is the whole sheet; there is no room to insert it."},
      {"edit.cut", R"({"range":"2:5"})", R"({"at":"A4"})",
       "The cut rows or columns can't be inserted inside themselves."},
      {"edit.cut", R"({"range":"B:D"})", R"({"at":"C1"})",
       "The cut rows or columns can't be inserted inside themselves."},
      {"edit.cut", R"({"range":"A1:A2"})", R"({"at":"C1"})",
       "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste."},
      {"edit.copy", R"({"range":"A1:A3"})", R"({"at":"A1048575"})",
       "The copied cells don't fit on the sheet at this position."},
      {"edit.copy", R"({"range":"A1"})", R"({"at":"nowhere"})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // The copy or cut comes before the snapshots, so they already hold its effects and any
    // difference comes from the refused insert.
    ok(s, c.copy_id, c.copy);
    const auto wb = doc().workbook;
    const auto sel = doc().selection;
    const auto clip = s.clipboard;
    const std::size_t undo = doc().undo.size();
    const std::string err = fails(s, "home.insertCopiedCells", c.params);
    // A null error asks for a failure without fixing its wording.
    if (c.error != nullptr) {
      EXPECT_EQ(err, c.error);
    }
    EXPECT_EQ(doc().workbook, wb);
    EXPECT_EQ(doc().selection, sel);
    EXPECT_EQ(doc().undo.size(), undo);
    // A refusal keeps the clipboard so the user can try another place; the assertion also guards
    // the dereference on the next line.
    ASSERT_TRUE(s.clipboard.has_value());
    EXPECT_EQ(s.clipboard->range, clip->range);
  }
}

TEST_F(InsertCopied, FailingNestedStepRollsBack) {
  numbered();
  set("A1048576", "last");  // a row insertion would push this off the sheet
  // Two rows would have to go in above the text in the last row, so the insertion step itself
  // fails once the command is under way.
  ok(s, "edit.copy", R"({"range":"3:4"})");
  const auto wb = doc().workbook;
  const std::size_t undo = doc().undo.size();
  EXPECT_EQ(fails(s, "home.insertCopiedCells", R"({"at":"A8"})"),
            "To prevent possible loss of data, Cellwright can't shift nonblank cells off of the "
            "worksheet.");
  // The workbook, the undo list and the clipboard must all be as they were, with no half-finished
  // step left to undo.
  EXPECT_EQ(doc().workbook, wb);
  EXPECT_EQ(doc().undo.size(), undo);
  EXPECT_TRUE(s.clipboard.has_value());
}

}  // namespace insert_copied_test
