/*
 * Checks the Selection type and the functions that read sheet data around a cell: expand_merges,
 * current_region and jump. Expected places are written as A1 text or as a zero-based CellRef of
 * row, then column, so C5 is CellRef(4, 2). The table-driven tests build a new sheet for each
 * case, run one call on it and print the case's label when the answer differs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cellwright_engine/selection.h"
#include "cellwright_model/sheet.h"

namespace selection_test {

using namespace cellwright_engine::selection;
using cellwright_core::value::Value;
using cellwright_model::sheet::Sheet;

// The parse result is dereferenced unchecked, so the text must be a valid reference. A lone cell
// such as "D4" gives a one-cell range.
RangeRef R(const char* a1) { return *RangeRef::parse(a1); }

TEST(Selection, BuildingAndExtending) {
  Selection s = Selection::at(4, 2);
  EXPECT_EQ(s.a1(), "C5");
  EXPECT_EQ(s.anchor, CellRef(4, 2));
  // Extending moves only the far corner: the anchor and active cell stay at C5, and the range is
  // put in order as A1:C5 although the move went up and left.
  s.extend_to(0, 0);
  EXPECT_EQ(s.current(), R("A1:C5"));
  EXPECT_EQ(s.active, CellRef(4, 2));
  Selection b = Selection::range(R("B2:D5"));
  // The moving end is the corner opposite the anchor. A new range answers D5, and anchoring at D5
  // turns the answer to B2.
  EXPECT_EQ(b.moving_end(), CellRef(4, 3));
  b.anchor = CellRef(4, 3);
  EXPECT_EQ(b.moving_end(), CellRef(1, 1));
  Selection two;
  two.ranges = {R("A1:B2"), R("D4")};
  // Bounds is the one rectangle around every range, so it also covers cells, such as C1, that no
  // range selects.
  EXPECT_EQ(two.bounds(), R("A1:D4"));
  EXPECT_EQ(two.a1(), "A1:B2,D4");
}

TEST(Selection, CycleInsideTheCurrentRange) {
  Selection s = Selection::range(R("A1:B2"));
  // With a false second argument the walk goes down a column and then to the top of the next: A2
  // leads to B1, and B2, the last cell, wraps to A1. A false first argument goes backwards, so A1
  // wraps to B2.
  s.active = CellRef(1, 0);
  s.cycle(true, false);
  EXPECT_EQ(s.active, CellRef(0, 1));
  s.active = CellRef(1, 1);
  s.cycle(true, false);
  EXPECT_EQ(s.active, CellRef(0, 0));
  s.cycle(false, true);
  EXPECT_EQ(s.active, CellRef(1, 1));
  Selection one = Selection::at(3, 3);
  one.cycle(true, true);
  EXPECT_EQ(one.active, CellRef(3, 3));
  // Two one-cell ranges: the walk stays within C3, the range holding the active cell, and does not
  // go on to A1.
  Selection cells;
  cells.ranges = {R("A1"), R("C3")};
  cells.active = CellRef(2, 2);
  cells.cycle(true, true);
  EXPECT_EQ(cells.active, CellRef(2, 2));
}

TEST(Selection, ExpandMerges) {
  Sheet sh("S");
  // The two areas share C3 so that one pass is not enough: B2 grows to A1:C3, which now meets
  // C3:E4 and grows again to A1:E4.
  sh.merges = {R("A1:C3"), R("C3:E4")};
  Selection s = Selection::at(1, 1);
  s.expand_merges(sh);
  EXPECT_EQ(s.current(), R("A1:E4"));
}

TEST(Selection, CurrentRegion) {
  Sheet sh("S");
  // A ring around the empty B2, with E1 cut off by the empty column D.
  for (const char* a : {"A1", "B1", "C1", "A2", "C2", "A3", "B3", "C3", "E1"}) {
    auto c = *CellRef::parse(a);
    sh.set_value(c.row, c.col, Value::number(1));
  }
  // Starting on the empty B2 still finds the ring around it.
  EXPECT_EQ(current_region(sh, 1, 1), R("A1:C3"));
  // D2 bridges the gap: it touches the ring, and E1 touches D2 only at a corner, which is enough
  // to join.
  sh.set_value(1, 3, Value::number(1));
  EXPECT_EQ(current_region(sh, 1, 1), R("A1:E3"));
  // With nothing filled nearby the region is the starting cell itself, U21.
  EXPECT_EQ(current_region(sh, 20, 20), R("U21"));
}

// Filled cells and merged areas written as text: "A1" fills A1, "=A1:C1" merges A1:C1.
Sheet sheet_of(const std::vector<const char*>& parts) {
  Sheet sh("S");
  for (const char* a : parts) {
    // A merge entry fills nothing, so an area has content only when its first cell is listed as
    // well.
    if (a[0] == '=') {
      sh.merges.push_back(R(a + 1));
      continue;
    }
    auto c = *CellRef::parse(a);
    sh.set_value(c.row, c.col, Value::number(1));
  }
  return sh;
}

// A merged cell counts as one cell with its first cell's content: the region takes in every
// merged area it meets, and grows again from the cells that brings next to it.
TEST(Selection, CurrentRegionTakesInMergedAreas) {
  struct Case {
    const char* what;
    std::vector<const char*> sheet;
    const char* from;
    const char* region;
  };
  // In the second case A1:A3 meets the merged A1:D1 and widens to column D; E2 is now next to the
  // region, which ends as A1:E3. B3:C4 touches A2 only at a corner and is empty, so it stays out,
  // while the filled B1:C2 joins D3 from the same kind of contact.
  const std::vector<Case> cases = {
      {"a merged title wider than the list",
       {"A1", "=A1:D1", "A2", "B2", "A3", "B3"},
       "A3",
       "A1:D3"},
      {"the title brings in columns beside it", {"A1", "=A1:D1", "A2", "A3", "E2"}, "A2", "A1:E3"},
      {"a filled merged cell diagonal to the list", {"B1", "=B1:C2", "D3", "D4"}, "D4", "B1:D4"},
      {"an empty merged cell overlapping the list", {"A1", "A2", "=A2:C3"}, "A1", "A1:C3"},
      {"an empty merged cell only beside it stays out", {"A1", "A2", "=B3:C4"}, "A1", "A1:A2"},
      {"a merged cell further off stays out", {"A1", "A2", "C5", "=C5:D6"}, "A1", "A1:A2"},
      {"from inside a merged cell", {"B2", "=B2:C3"}, "C3", "B2:C3"},
  };
  for (const auto& k : cases) {
    const Sheet sh = sheet_of(k.sheet);
    const CellRef from = *CellRef::parse(k.from);
    EXPECT_EQ(current_region(sh, from.row, from.col).a1(), k.region) << k.what;
  }
}

// Ctrl+arrow treats a merged area as the one cell it shows: a block runs on through it, and a
// jump from it starts at its far side.
TEST(Selection, JumpTreatsAMergedAreaAsOneCell) {
  struct Case {
    const char* what;
    std::vector<const char*> sheet;
    const char* from;
    int dr, dc;
    const char* lands;
  };
  // For "at the foot of a block" the jump leaves from A3, the far side of A2:A3, finds A4 empty
  // and goes on to A6. A block that ends in a merged area lands on its last cell, A4 for A2:A4,
  // and not on the cell holding the value.
  const std::vector<Case> cases = {
      {"block runs down through a merged cell",
       {"A1", "A2", "=A2:A3", "A4", "A5"},
       "A1",
       1,
       0,
       "A5"},
      {"block runs right through a merged cell", {"A1", "B1", "=B1:C1", "D1"}, "A1", 0, 1, "D1"},
      {"block runs up through a merged cell",
       {"A1", "A2", "A3", "=A3:A4", "A5"},
       "A5",
       -1,
       0,
       "A1"},
      {"from a merged cell into the block below", {"A2", "=A2:B3", "A4", "A5"}, "A2", 1, 0, "A5"},
      {"from a merged cell at the foot of a block", {"A1", "A2", "=A2:A3", "A6"}, "A2", 1, 0, "A6"},
      {"from a merged cell to the next value right", {"A1", "=A1:C1", "F1"}, "A1", 0, 1, "F1"},
      {"a merged cell ends the block on its far side", {"A1", "A2", "=A2:A4"}, "A1", 1, 0, "A4"},
      {"an empty merged cell is passed over", {"A1", "=A2:A3", "A5"}, "A1", 1, 0, "A5"},
      {"a merged cell off the line is not looked at",
       {"A1", "A2", "B3", "=B3:C4"},
       "A1",
       1,
       0,
       "A2"},
      {"a merged cell at the sheet's edge stays",
       {"A1048575", "=A1048575:A1048576"},
       "A1048575",
       1,
       0,
       "A1048575"},
  };
  for (const auto& k : cases) {
    const Sheet sh = sheet_of(k.sheet);
    const CellRef from = *CellRef::parse(k.from);
    EXPECT_EQ(jump(sh, from.row, from.col, k.dr, k.dc).a1(), k.lands) << k.what;
  }
}

TEST(Selection, JumpToTheEdgeOfData) {
  Sheet sh("S");
  // Rows 0 to 9 form one block and row 19 stands alone, so successive jumps down give the block's
  // end, the next value and the sheet's last row, 1048575.
  for (std::uint32_t r = 0; r < 10; ++r) sh.set_value(r, 0, Value::number(r));
  sh.set_value(19, 0, Value::number(1));
  EXPECT_EQ(jump(sh, 0, 0, 1, 0), CellRef(9, 0));
  EXPECT_EQ(jump(sh, 9, 0, 1, 0), CellRef(19, 0));
  EXPECT_EQ(jump(sh, 19, 0, 1, 0), CellRef(1048575, 0));
  // Already at the top edge, the jump stays where it is.
  EXPECT_EQ(jump(sh, 0, 0, -1, 0), CellRef(0, 0));
  EXPECT_EQ(jump(sh, 5, 3, 0, 1), CellRef(5, 16383));
  EXPECT_EQ(jump(sh, 5, 3, 0, -1), CellRef(5, 0));
}


// Hidden rows and columns are passed over as if absent: the jump stops on the last shown cell
// of a block and a value in a hidden cell neither starts nor ends one.
TEST(Selection, JumpPassesOverHiddenLines) {
  struct Case {
    const char* what;
    std::vector<const char*> filled;
    // Indexes from zero, unlike the A1 text beside them: {3} hides row 4.
    std::vector<std::uint32_t> hidden_rows, hidden_cols;
    const char* from;
    int dr, dc;
    const char* lands;
  };
  // With row 4 hidden, A3 and A5 count as neighbours and the block runs on to A5. Only lines
  // crossed by the jump matter: row 7 being hidden does not stop a jump along it from C7 to F7.
  const std::vector<Case> cases = {
      {"block ends on a hidden row", {"A1", "A2", "A3", "A4"}, {3}, {}, "A1", 1, 0, "A3"},
      {"hidden value starts no block", {"A1", "A2", "A3", "A10", "A20"}, {9}, {}, "A3", 1, 0,
       "A20"},
      {"block goes on past a hidden gap", {"A1", "A2", "A3", "A5"}, {3}, {}, "A1", 1, 0, "A5"},
      {"block ends on a hidden column", {"B1", "C1", "D1", "E1"}, {}, {4}, "B1", 0, 1, "D1"},
      {"hidden value to the left", {"A1", "D1"}, {}, {0}, "D1", 0, -1, "B1"},
      {"sheet edge is the last shown row", {"A1"}, {1048574, 1048575}, {}, "A1", 1, 0,
       "A1048574"},
      {"upwards over hidden top rows", {"B5", "B1"}, {0, 1}, {}, "B5", -1, 0, "B3"},
      {"hidden value below leaves the walk to the edge", {"A1", "A2"}, {1}, {}, "A1", 1, 0,
       "A1048576"},
      {"along a hidden row", {"C7", "F7"}, {6}, {}, "C7", 0, 1, "F7"},
  };
  for (const auto& k : cases) {
    Sheet sh("S");
    for (const char* a : k.filled) {
      auto c = *CellRef::parse(a);
      sh.set_value(c.row, c.col, Value::number(1));
    }
    for (auto r : k.hidden_rows) sh.rows[r].hidden = true;
    for (auto c : k.hidden_cols) sh.cols[c].hidden = true;
    const CellRef from = *CellRef::parse(k.from);
    EXPECT_EQ(jump(sh, from.row, from.col, k.dr, k.dc).a1(), k.lands) << k.what;
  }
}

}  // namespace selection_test
