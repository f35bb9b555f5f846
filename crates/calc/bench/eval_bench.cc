// Evaluation speed of operator chains, lambda helpers and whole-column
// aggregates over a plain in-memory host.
#include <benchmark/benchmark.h>

#include "cellwright_calc/eval.h"
#include "cellwright_formula/parser.h"
#include "cellwright_model/workbook.h"

namespace {

using cellwright_calc::eval::Evaluator;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;

// Serves the evaluator from the values stored in a workbook. Clock and random number are
// constants, so each run does the same work. Only a reference is held: the workbook must outlive
// the host.
class StoreHost final : public cellwright_calc::eval::Host {
 public:
  explicit StoreHost(const cellwright_model::workbook::Workbook& wb) : wb_(wb) {}
  const cellwright_model::workbook::Workbook& workbook() const override { return wb_; }
  Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) override {
    const auto* sh = wb_.sheet(sheet);
    return sh ? sh->value(row, col) : Value();
  }
  double now_serial() const override { return 45000; }
  double random() override { return 0.5; }
  std::optional<RangeRef> spill_range(std::size_t, std::uint32_t, std::uint32_t) override { return std::nullopt; }
  // Copies the rectangle row by row with both ends included, so A1:B2 gives A1, B1, A2, B2. The
  // cost grows with the area, blank cells included.
  std::optional<std::vector<Value>> range_values(std::size_t sheet, const RangeRef& r) override {
    std::vector<Value> out;
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) out.push_back(cell_value(sheet, row, col));
    }
    return out;
  }
  std::optional<RangeRef> used_range(std::size_t sheet) override {
    const auto* sh = wb_.sheet(sheet);
    return sh ? sh->used_range() : std::nullopt;
  }
  // Hands over values one at a time without building a vector, and stops early when the visitor
  // returns false. The result is true even then, and also for a missing sheet, where nothing is
  // visited.
  bool visit_range(std::size_t sheet, const RangeRef& range, cellwright_calc::eval::RangeVisitor& v) override {
    const auto* sh = wb_.sheet(sheet);
    if (!sh) return true;
    for (const auto& pc : sh->cells.iter_range(range)) {
      if (!v.visit(pc.cell.value)) break;
    }
    return true;
  }

 private:
  const cellwright_model::workbook::Workbook& wb_;
};

// Fills column A from zero, so A1 holds 0 and A100 holds 99.
cellwright_model::workbook::Workbook column_book(int rows) {
  cellwright_model::workbook::Workbook wb;
  for (int r = 0; r < rows; ++r) wb.sheet_mut(0)->set_value(static_cast<std::uint32_t>(r), 0, Value::number(r));
  return wb;
}

// Parsing happens once, ahead of the timed loop. A new Evaluator is made in each pass, so its
// construction is part of the measured time.
void run_formula(benchmark::State& state, const cellwright_model::workbook::Workbook& wb, const std::string& text) {
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  const auto& expr = std::get<0>(parsed);
  StoreHost host(wb);
  for (auto _ : state) {
    Evaluator e(host, 0, 0, 5);
    // Keeps the compiler from dropping an evaluation whose result nobody uses.
    benchmark::DoNotOptimize(e.value(expr));
  }
}

void BM_AdditionChain(benchmark::State& state) {
  std::string text = "1";
  // References cycle through A1 to A100 ten times, matching the 100 filled rows.
  for (int i = 0; i < 1000; ++i) text += "+A" + std::to_string(i % 100 + 1);
  // The temporary workbook lives until this whole call ends, so the reference kept by the host
  // stays valid.
  run_formula(state, column_book(100), text);
}
BENCHMARK(BM_AdditionChain);

void BM_MapLambda(benchmark::State& state) {
  run_formula(state, column_book(1000), "MAP(A1:A1000,LAMBDA(x,x*2+1))");
}
BENCHMARK(BM_MapLambda);

void BM_SubtotalWholeColumn(benchmark::State& state) {
  // The range names the entire column though only 10000 rows are filled, so the time also depends
  // on how the empty rest is handled.
  run_formula(state, column_book(10000), "SUBTOTAL(109,A:A)");
}
BENCHMARK(BM_SubtotalWholeColumn);

}  // namespace
