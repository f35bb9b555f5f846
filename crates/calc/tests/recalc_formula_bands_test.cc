// The graph's build and its check pass over the bands of the cell store
// known to hold no formula. Every way a formula can come to a band that held
// none must reach the graph: each case below puts one there and recalculates,
// with a fresh engine (a build) and with one whose graph was built before the
// change (the check that the graph still holds), on one thread and on four.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace recalc_formula_bands_test {

using cellwright_calc::recalc::Calc;
using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;
using cellwright_model::store::CellStore;
using cellwright_model::store::Row;
using cellwright_model::workbook::Workbook;

Cell formula(const std::string& text) { return Cell::with_formula(Formula::create(text)); }

std::vector<std::uint32_t> reversed(std::uint32_t n) {
  std::vector<std::uint32_t> from(n);
  for (std::uint32_t i = 0; i < n; ++i) from[i] = n - 1 - i;
  return from;
}

// A1:A192 hold 1..192 (three bands of the store); B71 (in the second band)
// holds =SUM(A1:A3).
Workbook banded_book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 192; ++r) s->set_cell(r, 0, Cell(Value::number(r + 1)));
  s->set_cell(70, 1, formula("=SUM(A1:A3)"));
  return wb;
}

CellStore& cells(Workbook& wb) { return wb.sheet_mut(0)->cells; }

TEST(RecalcFormulaBands, AFormulaPutIntoABandWithoutOneIsComputed) {
  struct Case {
    const char* name;
    std::function<void(Workbook&)> change;
    std::uint32_t row, col;  // the formula that must be computed
    double want;             // with A2 = 500
  };
  const std::vector<Case> cases = {
      {"set", [](Workbook& wb) { wb.sheet_mut(0)->set_cell(5, 1, formula("=A2*2")); }, 5, 1, 1000},
      {"set through a copy of the workbook",
       [](Workbook& wb) {
         const Workbook before = wb;
         wb.sheet_mut(0)->set_cell(150, 2, formula("=A2+A1"));
       },
       150, 2, 501},
      {"get_mut",
       [](Workbook& wb) {
         cells(wb).get_mut(5, 0)->formula = FormulaRef::make(Formula::create("=A2+1"));
       },
       5, 0, 501},
      {"a column run",
       [](Workbook& wb) {
         std::vector<Cell> run;
         run.push_back(formula("=A2*3"));
         run.push_back(formula("=A2*4"));
         wb.sheet_mut(0)->set_column(2, 130, run);
       },
       131, 2, 2000},
      {"update_sorted",
       [](Workbook& wb) {
         cells(wb).update_sorted(
             1, [](std::size_t) { return CellRef(140, 0); },
             [](std::size_t, const Cell&) { return true; },
             [](std::size_t, Cell& c) { c.formula = formula("=A2-1").formula; });
       },
       140, 0, 499},
      {"rows shifted", [](Workbook& wb) { cells(wb).shift_rows(64, 64); }, 134, 1, 504},
      {"cells of a column shifted", [](Workbook& wb) { cells(wb).shift_rows_in_cols(1, 1, 0, 70); },
       140, 1, 504},
      {"rows permuted", [](Workbook& wb) { cells(wb).permute_rows(64, 191, reversed(128)); }, 185,
       1, 504},
      {"rows gathered",
       [](Workbook& wb) {
         cells(wb).gather_rows(0, 191, {70, 1, 2});
       },
       0, 1, 71 + 500 + 3},
      {"a row appended",
       [](Workbook& wb) {
         Row r(200);
         r.push_back(1, formula("=A1+A2"));
         ASSERT_TRUE(cells(wb).append_row(r));
       },
       200, 1, 501},
      {"saved and read back",
       [](Workbook& wb) {
         wb.sheet_mut(0)->set_cell(180, 3, formula("=A2/5"));
         auto back = Workbook::deserialize(wb.serialize());
         ASSERT_TRUE(std::holds_alternative<Workbook>(back));
         wb = std::get<Workbook>(std::move(back));
       },
       180, 3, 100},
  };
  for (const Case& c : cases) {
    for (const bool kept : {false, true}) {
      for (const std::size_t threads : {1u, 4u}) {
        SCOPED_TRACE(std::string(c.name) + (kept ? ", graph built before" : ", fresh") + ", " +
                     std::to_string(threads) + " threads");
        Workbook wb = banded_book();
        Calc calc;
        calc.threads = threads;
        if (kept) calc.recalc_all(wb);
        c.change(wb);
        wb.sheet_mut(0)->set_cell(1, 0, Cell(Value::number(500)));
        calc.recalc_all(wb);
        EXPECT_EQ(wb.sheet(0)->value(c.row, c.col), Value::number(c.want));
      }
    }
  }
}

// A sheet large enough to build its graph in parts: constants in A down
// 60,000 rows, formulas in B of every fourth band of the store, and one more
// given to a constant of a band that held none, which then no longer knows
// its count. Every formula is computed, on one thread and on four.
TEST(RecalcFormulaBands, PartsOfTheGraphFindTheFormulasOfScatteredBands) {
  cellwright_formula::install_model_syntax();
  constexpr std::uint32_t kRows = 60000;
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  std::uint32_t formulas = 0;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    s->set_cell(r, 0, Cell(Value::number(r % 101)));
    if ((r / 64) % 4 == 0) {
      s->set_cell(r, 1, formula("=A" + std::to_string(r + 1) + "*2"));
      ++formulas;
    }
  }
  s->set_cell(0, 2, formula("=SUM(A1:A60000)"));
  constexpr std::uint32_t kTurned = 64 * 9 + 5;  // a band without formulas
  cells(wb).get_mut(kTurned, 0)->formula = FormulaRef::make(Formula::create("=A2+1000"));
  // The sum, in the order the rows come.
  double sum = 0;
  for (std::uint32_t r = 0; r < kRows; ++r) sum += r == kTurned ? 1001 : r % 101;
  for (const std::size_t threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Workbook book = wb;
    Calc calc;
    calc.threads = threads;
    calc.recalc_all(book);
    EXPECT_EQ(calc.formula_count, formulas + 2);
    const auto* sheet = book.sheet(0);
    for (std::uint32_t r = 0; r < kRows; r += 64 * 4) {
      ASSERT_EQ(sheet->value(r + 7, 1), Value::number((r + 7) % 101 * 2)) << r;
    }
    EXPECT_EQ(sheet->value(kTurned, 0), Value::number(1001));
    EXPECT_EQ(sheet->value(0, 2), Value::number(sum));
  }
}

}  // namespace recalc_formula_bands_test
