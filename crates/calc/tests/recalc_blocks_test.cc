// The block notice: after a rectangle is rewritten, the values equal a full recalculation's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace recalc_blocks_test {

using namespace cellwright_calc;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::CalcMode;
using cellwright_model::workbook::Workbook;

struct Put {
  const char* cell;
  const char* input;  // "=..." a formula, "" removes the cell, else a number
};

// Writes straight to the first sheet and tells no Calc, so a test must follow its puts with
// recalc_all, cells_changed or blocks_changed. The address is dereferenced unchecked and must
// parse. The empty test comes first because std::stod throws on an empty string.
void put(Workbook& wb, const Put& p) {
  const auto ref = *CellRef::parse(p.cell);
  auto* s = wb.sheet_mut(0);
  const std::string input = p.input;
  if (input.empty()) {
    s->remove_cell(ref.row, ref.col);
  } else if (input[0] == '=') {
    s->set_cell(ref.row, ref.col, Cell::with_formula(Formula::create(input)));
  } else {
    s->set_cell(ref.row, ref.col, Cell(Value::number(std::stod(input))));
  }
}

// Also reads cells that no put wrote: a spilled array's values show up at the cells it covers.
Value at(const Workbook& wb, const char* a1) {
  const auto ref = *CellRef::parse(a1);
  return wb.sheet(0)->value(ref.row, ref.col);
}

// `start` is calculated in full, then `rewrite` is applied and announced only through `block`. A
// rewritten cell outside `block` would go unreported.
struct Case {
  const char* name;
  std::vector<Put> start;
  std::vector<Put> rewrite;  // all inside `block`
  const char* block;
  std::vector<std::pair<const char*, Value>> expect;
};

// The constructor runs before each test body, so the syntax is installed ahead of the first
// formula put.
class BlocksChanged : public ::testing::Test {
 protected:
  BlocksChanged() { cellwright_formula::install_model_syntax(); }
};

TEST_F(BlocksChanged, MatchesAFullRecalculation) {
  const auto num = [](double x) { return Value::number(x); };
  // In the first case C1 becomes 5 + 0 + 7 = 12 and C2 becomes 0 * 10 = 0, as the removed A2
  // counts as zero. In the chain only A1 is rewritten: A2 = 6, A3 = 12, E1 = 13. In the last, the
  // 8 in A3 stops A1's three-row spill, so A1 shows the error and A2 empties although A1 lies
  // outside the block.
  const std::vector<Case> cases = {
      {"readers of single cells and ranges outside the block",
       {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"C1", "=SUM(A1:A3)"}, {"C2", "=A2*10"}},
       {{"A1", "5"}, {"A2", ""}, {"A3", "7"}},
       "A1:A3",
       {{"C1", num(12)}, {"C2", num(0)}}},
      {"a formula moved inside the block reads from its new place and its old readers update",
       {{"A1", "4"}, {"B1", "=A1+1"}, {"A2", "9"}, {"B2", ""}, {"D1", "=B1+B2"}},
       {{"B1", ""}, {"B2", "=A2+1"}},
       "A1:B2",
       {{"B2", num(10)}, {"B1", Value()}, {"D1", num(10)}}},
      {"a chain through the block recomputes in order",
       {{"A1", "1"}, {"A2", "=A1*2"}, {"A3", "=A2*2"}, {"E1", "=A3+1"}},
       {{"A1", "3"}},
       "A1:A1",
       {{"A3", num(12)}, {"E1", num(13)}}},
      {"a spill anchored in the block moves with its anchor",
       {{"A1", "={1;2;3}"}, {"C1", "=SUM(A1:A4)"}},
       {{"A1", ""}, {"A2", "={1;2;3}"}},
       "A1:A4",
       {{"A1", Value()}, {"A2", num(1)}, {"A4", num(3)}, {"C1", num(6)}}},
      {"a spill from above is blocked by a value the block puts in its way",
       {{"A1", "={1;2;3}"}, {"B1", "=A3"}},
       {{"A3", "8"}},
       "A2:A3",
       {{"A1", Value(CellError::Spill)}, {"A2", Value()}, {"B1", num(8)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook wb;
    for (const auto& p : c.start) put(wb, p);
    recalc::Calc calc;
    calc.recalc_all(wb);
    for (const auto& p : c.rewrite) put(wb, p);
    // Sent once, after all the puts, so the pass sees the finished rectangle rather than a
    // half-written one.
    calc.blocks_changed(wb, {recalc::SheetBlock{0, *RangeRef::parse(c.block)}});
    for (const auto& [cell, v] : c.expect) EXPECT_EQ(at(wb, cell), v) << cell;
    // Every value, and the graph, as a full recalculation from scratch gives them.
    Workbook fresh = wb;
    // A new Calc starts with an empty graph, so its results owe nothing to the incremental pass.
    recalc::Calc full;
    full.recalc_all(fresh);
    const auto used = wb.sheet(0)->used_range();
    ASSERT_TRUE(used.has_value());
    // Goes three rows and one column past the used range, to catch values left behind or spilled
    // beyond its edge.
    for (std::uint32_t r = 0; r <= used->end.row + 3; ++r) {
      for (std::uint32_t col = 0; col <= used->end.col + 1; ++col) {
        EXPECT_EQ(wb.sheet(0)->value(r, col), fresh.sheet(0)->value(r, col)) << CellRef(r, col).a1();
      }
    }
    // Compares the number of formulas, not their edges: moving B1's formula to B2 must leave two
    // nodes, B2 and D1.
    EXPECT_EQ(calc.graph.size(), full.graph.size());
  }
}

TEST_F(BlocksChanged, UnblockedSpillAboveTheBlockSpillsAgain) {
  Workbook wb;
  put(wb, {"A1", "={1;2;3}"});
  put(wb, {"A3", "5"});
  recalc::Calc calc;
  calc.recalc_all(wb);
  ASSERT_EQ(at(wb, "A1"), Value(CellError::Spill));
  put(wb, {"A3", ""});
  // The block holds A3 but not the anchor A1, which has to be found through the room its array
  // wanted, A1:A3.
  calc.blocks_changed(wb, {recalc::SheetBlock{0, *RangeRef::parse("A3:B9")}});
  EXPECT_EQ(at(wb, "A1"), Value::number(1));
  EXPECT_EQ(at(wb, "A3"), Value::number(3));
}

// A block that takes away a spill whose cells reach past the block: an array it had blocked,
// up and left of the spill's end but outside the block, gets the room.
TEST_F(BlocksChanged, AnArrayBlockedByASpillTheBlockRemovedSpills) {
  Workbook wb;
  put(wb, {"A2", "={1,2,3,4}"});  // A2:D2
  recalc::Calc calc;
  calc.recalc_all(wb);
  // Put only after the first calculation, so A2's array already fills D2 and D1 is the one
  // blocked.
  put(wb, {"D1", "={1;2;3}"});  // typed later: D2 is taken
  calc.cells_changed(wb, {SheetCell{0, *CellRef::parse("D1")}});
  ASSERT_EQ(at(wb, "D1"), Value(CellError::Spill));
  put(wb, {"A2", ""});
  // Covers A2 and B2 only; D2, the cell D1's array needs, is freed outside the block.
  calc.blocks_changed(wb, {recalc::SheetBlock{0, *RangeRef::parse("A2:B3")}});
  EXPECT_EQ(at(wb, "D1"), Value::number(1));
  EXPECT_EQ(at(wb, "D3"), Value::number(3));
}

TEST_F(BlocksChanged, ManualModeComputesOnlyTheBlocksOwnFormulas) {
  Workbook wb;
  put(wb, {"A1", "1"});
  put(wb, {"C1", "=A1+1"});
  recalc::Calc calc;
  calc.recalc_all(wb);
  // Switched after the first calculation, which gave C1 = 1 + 1 = 2.
  wb.calc.mode = CalcMode::Manual;
  put(wb, {"A1", "5"});
  put(wb, {"A2", "=A1*3"});
  calc.blocks_changed(wb, {recalc::SheetBlock{0, *RangeRef::parse("A1:A2")}});
  // A2 reads the new A1: 5 * 3 = 15. C1 would be 6 if it were recomputed.
  EXPECT_EQ(at(wb, "A2"), Value::number(15));
  EXPECT_EQ(at(wb, "C1"), Value::number(2));  // waits for the next calculation
  // Row 1, column 0 counted from zero is A2: a new formula joins the graph in manual mode too.
  EXPECT_TRUE(calc.graph.contains(SheetCell{0, CellRef(1, 0)}));
}

}  // namespace recalc_blocks_test
