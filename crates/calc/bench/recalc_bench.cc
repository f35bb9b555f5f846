// Full and incremental recalculation of a 100,000-formula chain, and of
// 1,000 SUMs over a 100,000-cell column.
#include <benchmark/benchmark.h>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;

// Counts the rows of column A, the constant in A1 included, so the chain holds 99,999 formulas.
// The SUM text in chain_book spells out 100000 itself and must change along with this.
constexpr int kChain = 100000;

cellwright_model::workbook::Workbook chain_book(bool with_sums) {
  cellwright_formula::install_model_syntax();
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int i = 1; i < kChain; ++i) {
    // Rows count from 0 here but from 1 in the formula text, so i names the cell above: i = 1
    // fills A2 with =A1+1. With A1 at 1, A100000 comes to 100000.
    s->set_cell(i, 0, Cell::with_formula(Formula::create("=A" + std::to_string(i) + "+1")));
  }
  if (with_sums) {
    for (int i = 0; i < 1000; ++i) {
      // The sums sit in column C, outside the range they read, so no cycle forms. The added i
      // makes each formula's text different.
      s->set_cell(i, 2, Cell::with_formula(Formula::create("=SUM(A1:A100000)+" + std::to_string(i))));
    }
  }
  return wb;
}

void BM_ChainFull(benchmark::State& state) {
  auto wb = chain_book(false);
  cellwright_calc::recalc::Calc calc;
  for (auto _ : state) calc.recalc_all(wb);
}
BENCHMARK(BM_ChainFull)->Unit(benchmark::kMillisecond);

void BM_ChainEditFirst(benchmark::State& state) {
  auto wb = chain_book(false);
  cellwright_calc::recalc::Calc calc;
  // Runs before the timed loop, so the first recalculation is not counted in the edits.
  calc.recalc_all(wb);
  double v = 1;
  for (auto _ : state) {
    // The increment comes first, so A1 goes from 1 to 2, then 3: each edit really changes the
    // value.
    wb.sheet_mut(0)->set_cell(0, 0, Cell(Value::number(++v)));
    calc.cells_changed(wb, {cellwright_calc::SheetCell{0, CellRef(0, 0)}});
  }
}
BENCHMARK(BM_ChainEditFirst)->Unit(benchmark::kMillisecond);

void BM_ChainEditLast(benchmark::State& state) {
  auto wb = chain_book(false);
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(wb);
  int k = 0;
  for (auto _ : state) {
    // The addend runs 1 to 6, then 0, so successive edits differ. No formula reads this last cell.
    wb.sheet_mut(0)->set_cell(kChain - 1, 0,
                              Cell::with_formula(Formula::create("=A" + std::to_string(kChain - 1) + "+" + std::to_string(++k % 7))));
    calc.cells_changed(wb, {cellwright_calc::SheetCell{0, CellRef(kChain - 1, 0)}});
  }
}
BENCHMARK(BM_ChainEditLast)->Unit(benchmark::kMillisecond);

void BM_SumsFull(benchmark::State& state) {
  auto wb = chain_book(true);
  cellwright_calc::recalc::Calc calc;
  for (auto _ : state) calc.recalc_all(wb);
}
BENCHMARK(BM_SumsFull)->Unit(benchmark::kMillisecond);

void BM_SumsEditFirst(benchmark::State& state) {
  auto wb = chain_book(true);
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(wb);
  double v = 1;
  for (auto _ : state) {
    // Raising A1 by 1 raises all 100,000 chain cells by 1, and so each SUM by 100,000.
    wb.sheet_mut(0)->set_cell(0, 0, Cell(Value::number(++v)));
    calc.cells_changed(wb, {cellwright_calc::SheetCell{0, CellRef(0, 0)}});
  }
}
BENCHMARK(BM_SumsEditFirst)->Unit(benchmark::kMillisecond);

}  // namespace
