// Formula groups: cells whose formulas are translations of one another share
// one tree, and each reads it at its own place. Each case checks a way the
// sharing could read the wrong cells or miss an edit.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_formula/parser.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace recalc_group_test {

using cellwright_calc::SheetCell;
using cellwright_calc::recalc::Calc;
using cellwright_core::addr::CellRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

Cell formula(const std::string& text) { return Cell::with_formula(Formula::create(text)); }

Workbook book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Other"));
  return wb;
}

std::string col_name(int c) { return std::string(1, static_cast<char>('A' + c)); }

// Numbers in A1:D40 of both sheets; formulas of many shapes filled over
// rows 5 to 30 in columns F to O, each written in A1 form for its own row.
void fill(Workbook& wb) {
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 4; ++c) {
      wb.sheet_mut(0)->set_cell(r, c, Cell(Value::number(r * 4 + c + 0.5)));
      wb.sheet_mut(1)->set_cell(r, c, Cell(Value::number(1000 - r * 3 - c)));
    }
  }
  wb.names.push_back({"Left", std::nullopt, "=Data!$A1*10", "", false});
  auto* s = wb.sheet_mut(0);
  for (int r = 4; r < 30; ++r) {
    const std::string n = std::to_string(r + 1), up = std::to_string(r - 2),
                      down = std::to_string(r + 4);
    const std::string rows[] = {
        "=A" + n + "*2+B" + up,  // F: above the first reference
        "=IF(A" + n + ">50,A" + n + "*D" + n + ",-C" + n + ")",
        "=SUM(A" + up + ":B" + down + ")+$A$1",                   // H: an area around the row
        "=Other!B" + n + "-$A" + n + "+A$2",                      // I: another sheet, mixed anchors
        "=SUMIF(A" + up + ":A" + down + ",\">20\",B" + up + ")",  // J: a resized sum range
        "=LET(x,B" + n + ",LAMBDA(y,y+x+C" + up + ")(A" + n + "))",  // K: refs inside a lambda
        "=Left+A" + n,                                               // L: a name read at the row
        "=SUM(" + up + ":" + up + ")",             // M: a whole row, formulas included
        "=INDEX(A:A,ROW(A" + n + "))+COUNT(B:B)",  // N: whole columns
        "=SUM(Data:Other!C" + n + ")",             // O: a sheet span
    };
    for (int k = 0; k < 10; ++k) s->set_cell(r, 5 + k, formula(rows[k]));
  }
}

// Every formula cell's value is what a one-off evaluation of its own text
// gives, with the stored values of the cells it reads.
void expect_own_values(const Workbook& wb) {
  const auto* s = wb.sheet(0);
  for (int r = 4; r < 30; ++r) {
    for (int c = 5; c < 15; ++c) {
      const auto* cell = s->cells.get(r, c);
      ASSERT_TRUE(cell && cell->formula) << r << "," << c;
      const Value own = cellwright_calc::recalc::evaluate(wb, 0, r, c, cell->formula->text());
      EXPECT_EQ(cell->value, own) << col_name(c) << r + 1 << ": " << cell->formula->text();
    }
  }
}

TEST(RecalcGroup, FilledFormulasShareTreesAndReadTheirOwnCells) {
  auto wb = book();
  fill(wb);
  const auto* s = wb.sheet(0);
  // Every column of F:O is one group.
  for (int c = 5; c < 15; ++c) {
    const auto& first = s->cells.get(4, c)->formula->shared_expr();
    ASSERT_TRUE(first) << c;
    for (int r = 5; r < 30; ++r)
      EXPECT_EQ(s->cells.get(r, c)->formula->shared_expr().get(), first.get()) << r;
  }
  Calc calc;
  calc.recalc_all(wb);
  // Spot values worked out by hand, then every cell against its own text.
  EXPECT_EQ(s->value(4, 5), Value::number(16.5 * 2 + 5.5));  // F5 = A5*2+B2
  EXPECT_EQ(s->value(9, 6), Value::number(-38.5));           // G10: A10=36.5, -C10
  EXPECT_EQ(s->value(14, 6), Value::number(56.5 * 59.5));    // G15
  EXPECT_EQ(s->value(4, 11), Value::number(165 + 16.5));     // L5 = A5*10 + A5
  expect_own_values(wb);
  // The formula's own tree, rebuilt from the shared one, prints as its text.
  for (int r = 4; r < 30; r += 7) {
    const auto& f = *s->cells.get(r, 8)->formula;
    EXPECT_EQ(f.expr_arc() ? *f.expr_arc() : cellwright_formula::ast::Expr(),
              std::get<cellwright_formula::ast::Expr>(
                  cellwright_formula::parser::parse_syntax(f.text(), false)));
  }
}

TEST(RecalcGroup, EditsReachOnlyTheRowsThatReadTheCell) {
  auto wb = book();
  fill(wb);
  Calc calc;
  calc.recalc_all(wb);
  auto* s = wb.sheet_mut(0);
  // D15 is read by G15 (IF's D) and by the areas and rows that cover it.
  s->set_cell(14, 3, Cell(Value::number(-7)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(14, 3)}});
  expect_own_values(wb);
  EXPECT_EQ(s->value(14, 6), Value::number(56.5 * -7));
  // Other!B20 is read by I20 (and the name and LET readers are volatile).
  wb.sheet_mut(1)->set_cell(19, 1, Cell(Value::number(3)));
  calc.cells_changed(wb, {SheetCell{1, CellRef(19, 1)}});
  EXPECT_EQ(s->value(19, 8), Value::number(3 - 76.5 + 4.5));
  expect_own_values(wb);
}

// The same formulas arriving as one change notice (a fill, a paste) after the
// numbers were calculated: they join in groups as a rebuild would make them,
// and later edits of what they read, of one member and of the block reach
// every row as before.
TEST(RecalcGroup, FormulasOfOneChangeNoticeGroupAndFollowEdits) {
  auto wb = book();
  Calc calc;
  fill(wb);
  std::vector<SheetCell> block;
  auto* s = wb.sheet_mut(0);
  for (int r = 4; r < 30; ++r)
    for (int c = 5; c < 15; ++c) block.push_back({0, CellRef(r, c)});
  // Calculated without the formulas first, then told of them.
  std::vector<std::pair<CellRef, Cell>> kept;
  for (const auto& b : block) {
    kept.emplace_back(b.cell, *s->cells.get(b.cell.row, b.cell.col));
    s->remove_cell(b.cell.row, b.cell.col);
  }
  calc.recalc_all(wb);
  for (auto& [at, cell] : kept) s->set_cell(at.row, at.col, std::move(cell));
  calc.cells_changed(wb, block);
  EXPECT_GT(calc.graph.grouped_count(), 0u);
  expect_own_values(wb);
  s->set_cell(14, 3, Cell(Value::number(-7)));  // read by G15 and the areas over it
  calc.cells_changed(wb, {SheetCell{0, CellRef(14, 3)}});
  EXPECT_EQ(s->value(14, 6), Value::number(56.5 * -7));
  expect_own_values(wb);
  s->set_cell(0, 0, Cell(Value::number(100)));  // $A$1 of every H
  s->set_cell(9, 5, formula("=D10*100"));       // one member of F changes
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}, SheetCell{0, CellRef(9, 5)}});
  EXPECT_EQ(s->value(9, 5), Value::number(39.5 * 100));
  s->set_cell(8, 0, Cell(Value::number(1)));  // A9, read by F9 and by no longer F10
  calc.cells_changed(wb, {SheetCell{0, CellRef(8, 0)}});
  EXPECT_EQ(s->value(8, 5), Value::number(1 * 2 + 21.5));  // B6 is 21.5
  EXPECT_EQ(s->value(9, 5), Value::number(39.5 * 100));
  for (int r = 4; r < 30; ++r) {
    for (int c = 5; c < 15; ++c) {
      if (r == 9 && c == 5) continue;
      const Value own =
          cellwright_calc::recalc::evaluate(wb, 0, r, c, s->cells.get(r, c)->formula->text());
      EXPECT_EQ(s->value(r, c), own) << col_name(c) << r + 1;
    }
  }
}

TEST(RecalcGroup, AFormulaChangedInsideAGroupLeavesTheRestShared) {
  auto wb = book();
  fill(wb);
  Calc calc;
  calc.recalc_all(wb);
  auto* s = wb.sheet_mut(0);
  const auto* shared = s->cells.get(10, 5)->formula->shared_expr().get();
  // F16 gets a formula of another shape; F17, which reads nothing of F,
  // keeps its value, and a new reader of F16 follows it.
  s->set_cell(15, 5, formula("=A16*100"));
  s->set_cell(35, 5, formula("=F16+F15"));
  calc.cells_changed(wb, {SheetCell{0, CellRef(15, 5)}, SheetCell{0, CellRef(35, 5)}});
  EXPECT_EQ(s->value(15, 5), Value::number(6050));
  EXPECT_EQ(s->value(35, 5), Value::number(6050 + 56.5 * 2 + 45.5));
  EXPECT_EQ(s->cells.get(16, 5)->formula->shared_expr().get(), shared);
  expect_own_values(wb);
  // Back to the group's shape: it joins the shared tree again.
  s->set_cell(15, 5, formula("=A16*2+B13"));
  calc.cells_changed(wb, {SheetCell{0, CellRef(15, 5)}});
  EXPECT_EQ(s->cells.get(15, 5)->formula->shared_expr().get(), shared);
  EXPECT_EQ(s->value(35, 5), Value::number(60.5 * 2 + 49.5 + 56.5 * 2 + 45.5));
  expect_own_values(wb);
}

// A group without volatile readers: an edit recomputes its own row only.
TEST(RecalcGroup, AnEditRecomputesOnlyTheRowsThatReadIt) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  for (int r = 0; r < 200; ++r) {
    const std::string n = std::to_string(r + 1);
    s->set_cell(r, 0, Cell(Value::number(r)));
    s->set_cell(r, 1, formula("=A" + n + "*2+$A$1"));
    s->set_cell(r, 2, formula("=B" + n + "-Other!A" + n));
  }
  Calc calc;
  calc.recalc_all(wb);
  s->set_cell(0, 0, Cell(Value::number(1000)));  // read by every row through $A$1
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}});
  EXPECT_EQ(calc.formula_count, 400u);
  s->set_cell(120, 0, Cell(Value::number(-1)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(120, 0)}});
  EXPECT_EQ(calc.formula_count, 2u);
  EXPECT_EQ(s->value(120, 1), Value::number(998));
  EXPECT_EQ(s->value(120, 2), Value::number(998));
  EXPECT_EQ(s->value(121, 1), Value::number(1242));
  wb.sheet_mut(1)->set_cell(7, 0, Cell(Value::number(8)));
  calc.cells_changed(wb, {SheetCell{1, CellRef(7, 0)}});
  EXPECT_EQ(calc.formula_count, 1u);
  EXPECT_EQ(s->value(7, 2), Value::number(14 + 1000 - 8));
}

// Every cell of one group reads the cell below; the last reads the first.
TEST(RecalcGroup, CycleInsideAGroup) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  for (int r = 0; r < 50; ++r) s->set_cell(r, 6, formula("=G" + std::to_string(r + 2) + "+1"));
  s->set_cell(50, 6, formula("=G1"));
  Calc calc;
  calc.recalc_all(wb);
  for (int r = 0; r <= 50; ++r) EXPECT_EQ(s->value(r, 6), Value(CellError::Circ)) << r;
  // Iterative calculation runs the group's cycle to its limit.
  wb.calc.iterative = true;
  wb.calc.max_iterations = 10;
  calc.recalc_all(wb);
  for (int r = 0; r <= 50; ++r) EXPECT_TRUE(s->value(r, 6).is_number()) << r;
  wb.calc.iterative = false;
  // Cut in its middle, the group reads numbers again.
  s->set_cell(50, 6, Cell(Value::number(10)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(50, 6)}});
  EXPECT_EQ(s->value(0, 6), Value::number(60));
  EXPECT_EQ(s->value(49, 6), Value::number(11));
}

// A group of SUMs over one range, which a spill of the same pass fills.
TEST(RecalcGroup, SpillIntoARangeTheGroupReads) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  for (int r = 0; r < 30; ++r) {
    s->set_cell(r, 0, Cell(Value::number(r)));
    s->set_cell(r, 5, formula("=SUM($H$1:$H$100)+A" + std::to_string(r + 1)));
  }
  s->set_cell(0, 7, formula("=SEQUENCE(100)"));
  Calc calc;
  calc.recalc_all(wb);
  for (int r = 0; r < 30; ++r) EXPECT_EQ(s->value(r, 5), Value::number(5050 + r)) << r;
  s->set_cell(0, 7, formula("=SEQUENCE(10)"));
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 7)}});
  for (int r = 0; r < 30; ++r) EXPECT_EQ(s->value(r, 5), Value::number(55 + r)) << r;
}

// Formula equality does not depend on whether a tree is shared.
TEST(RecalcGroup, SharedAndOwnTreesCompareEqual) {
  cellwright_formula::install_model_syntax();
  const Formula shared = Formula::create("=SUM(A1:B3)*$C4");
  ASSERT_TRUE(shared.shared_expr());
  const Formula own = Formula::from_expr(shared.expr_arc());
  EXPECT_FALSE(own.shared_expr());
  EXPECT_EQ(own.text(), shared.text());
  EXPECT_TRUE(own == shared);
  EXPECT_TRUE(shared == own);
  EXPECT_FALSE(Formula::create("=SUM(A2:B4)*$C5") == shared);
  EXPECT_TRUE(Formula::create("=SUM(A1:B3)*$C4") == shared);
  EXPECT_FALSE(Formula::stored("SUM(A1:B3)*$C4") == shared);  // no tree against a tree
}

// A copy of the engine keeps nothing that points into the graph it was
// copied from: it recalculates after the original is gone.
TEST(RecalcGroup, ACopyOutlivesTheEngineItWasCopiedFrom) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int r = 0; r < 40; ++r)
    s->set_cell(r, 1, formula("=$A$1+A" + std::to_string(r + 2) + "+" + std::to_string(r)));
  Calc copy;
  {
    Calc calc;
    calc.recalc_all(wb);
    copy = calc;
  }
  s->set_cell(0, 0, Cell(Value::number(5)));
  copy.recalc_all(wb);
  EXPECT_EQ(s->value(39, 1), Value::number(5 + 39));
  EXPECT_EQ(s->value(0, 1), Value::number(5 + 0));
  EXPECT_EQ(copy.formula_count, 40u);
}

}  // namespace recalc_group_test

namespace recalc_group_test {

// A copy of the engine has its own graph, including the sets of a cell with
// many readers: an edit through one copy leaves the other's readers alone.
TEST(RecalcGroup, CopiesOfTheEngineKeepTheirOwnGraphs) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int r = 0; r < 40; ++r) s->set_cell(r, 1, formula("=$A$1+" + std::to_string(r)));
  Calc calc;
  calc.recalc_all(wb);
  Calc copy = calc;
  // The copy forgets B3 as a reader of A1; the original still knows it.
  s->set_cell(2, 1, Cell(Value::number(-1)));
  copy.cells_changed(wb, {SheetCell{0, CellRef(2, 1)}});
  s->set_cell(0, 0, Cell(Value::number(5)));
  copy.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}});
  EXPECT_EQ(copy.formula_count, 39u);
  EXPECT_EQ(s->value(39, 1), Value::number(44));
  s->set_cell(2, 1, formula("=$A$1+2"));
  s->set_cell(0, 0, Cell(Value::number(7)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}});
  EXPECT_EQ(calc.formula_count, 40u);
  EXPECT_EQ(s->value(2, 1), Value::number(9));
}

}  // namespace recalc_group_test
