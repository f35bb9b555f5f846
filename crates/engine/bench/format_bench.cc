// Formatting and the look of cells: restyling a 4,000,000-cell rectangle and whole columns,
// conditional formats over a painted viewport, table styles per painted cell, and fitting
// columns to a million stored cells.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/cf.h"
#include "cf_books.h"
#include "cellwright_engine/session.h"
#include "cellwright_engine/tables.h"

namespace {

using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::Session;
using cellwright_model::workbook::Workbook;

// `rows` numbers in each of columns A to `cols`.
Workbook numbers(std::uint32_t rows, std::uint32_t cols) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t c = 0; c < cols; ++c) {
    for (std::uint32_t r = 0; r < rows; ++r)
      sh->set_value(r, c, Value::number((r * 37 + c) % 1000));
  }
  return wb;
}

void run_toggle(benchmark::State& state, Workbook wb, const char* range) {
  Session s;
  s.add_document(DocState(std::move(wb), std::nullopt, "Bench"));
  bool on = true;
  for (auto _ : state) {
    const std::string p =
        std::string(R"({"range":")") + range + R"(","on":)" + (on ? "true" : "false") + "}";
    auto r = s.execute("home.bold", p);
    benchmark::DoNotOptimize(r);
    on = !on;
    s.active_doc()->undo.clear();
  }
}

void BM_RestyleRectangle4M(benchmark::State& state) { run_toggle(state, Workbook(), "A1:BXX2000"); }
BENCHMARK(BM_RestyleRectangle4M)->Unit(benchmark::kMillisecond);

void BM_RestyleWholeColumns(benchmark::State& state) {
  run_toggle(state, numbers(250000, 4), "A:D");
}
BENCHMARK(BM_RestyleWholeColumns)->Unit(benchmark::kMillisecond);

Workbook ruled() {
  Workbook wb = numbers(100000, 10);
  auto* sh = wb.sheet_mut(0);
  namespace rule = cellwright_model::features::cf_rule;
  using cellwright_model::features::CfOperator;
  using cellwright_model::features::CfValueKind;
  using cellwright_model::style::Color;
  for (int i = 0; i < 10; ++i) {
    cellwright_model::features::CondFormat f;
    f.ranges = {*RangeRef::parse("A1:J100000")};  // 1,000,000 cells
    f.priority = static_cast<std::uint32_t>(i);
    switch (i % 5) {
      case 0: {
        rule::CellIs c;
        c.op = CfOperator::Greater;
        c.a = std::to_string(100 * i);
        f.rule.kind = c;
        break;
      }
      case 1: {
        rule::Top10 t;
        t.percent = true;
        f.rule.kind = t;
        break;
      }
      case 2: {
        rule::AboveAverage a;
        a.std_dev = 1;
        f.rule.kind = a;
        break;
      }
      case 3:
        f.rule.kind = rule::ColorScale{{{CfValueKind::min(), Color::rgb(0xF8696B)},
                                        {CfValueKind::max(), Color::rgb(0x63BE7B)}}};
        break;
      default:
        f.rule.kind = rule::DataBar{};
        break;
    }
    sh->cond_formats.push_back(std::move(f));
  }
  return wb;
}

void look_viewport(cellwright_engine::cf::CfCache& cache, const Workbook& wb) {
  for (std::uint32_t r = 0; r < 50; ++r) {
    for (std::uint32_t c = 0; c < 20; ++c) benchmark::DoNotOptimize(cache.look(wb, 0, r, c));
  }
}

// A new cache each pass: the statistics of every rule are computed again.
void BM_CfLookFirstPass(benchmark::State& state) {
  const Workbook wb = ruled();
  for (auto _ : state) {
    cellwright_engine::cf::CfCache cache(46305.5);
    look_viewport(cache, wb);
  }
}
BENCHMARK(BM_CfLookFirstPass)->Unit(benchmark::kMillisecond);

// The same cache: only the per-cell work.
void BM_CfLookLaterPass(benchmark::State& state) {
  const Workbook wb = ruled();
  cellwright_engine::cf::CfCache cache(46305.5, ~std::uint64_t{0});
  look_viewport(cache, wb);
  for (auto _ : state) look_viewport(cache, wb);
}
BENCHMARK(BM_CfLookLaterPass)->Unit(benchmark::kMillisecond);

// One frame's conditional formats: a new cache, the cells of a full window (60 rows of 25
// columns) looked at once each. The aim is a frame, 16.7 ms, for 5,000 rules and 100 ms for
// 50,000: under a load of 18 they take 15.2 and 17.2 ms (from 19-21 and 23-27 ms before the
// moved formulas were rewritten in place instead of copied per cell).
void run_whole_sheet_frame(benchmark::State& state, bool distinct) {
  const Workbook wb = cf_books::whole_sheet_rules(numbers(200, 30), static_cast<int>(state.range(0)), distinct);
  std::uint64_t parses = 0;
  for (auto _ : state) {
    cellwright_engine::cf::CfCache cache(46305.5);
    // As the grid paints a pane: its block at once, then each cell's look.
    cache.prefetch(wb, 0, 0, 0, 59, 24);
    for (std::uint32_t r = 0; r < 60; ++r)
      for (std::uint32_t c = 0; c < 25; ++c) benchmark::DoNotOptimize(cache.look(wb, 0, r, c));
    parses = cache.parses();
  }
  state.counters["parses"] = static_cast<double>(parses);
}

void BM_CfWholeSheetRulesFrame(benchmark::State& state) { run_whole_sheet_frame(state, false); }
BENCHMARK(BM_CfWholeSheetRulesFrame)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Every formula distinct: the pass's evaluation budget is what bounds the frame.
void BM_CfDistinctWholeSheetRulesFrame(benchmark::State& state) {
  run_whole_sheet_frame(state, true);
}
BENCHMARK(BM_CfDistinctWholeSheetRulesFrame)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TableCellStyle(benchmark::State& state) {
  Workbook wb = numbers(100, 10);
  cellwright_model::features::Table t;
  t.range = *RangeRef::parse("A1:J100");
  t.header_row = true;
  t.banded_rows = true;
  t.style = "TableStyleMedium9";
  std::uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        cellwright_engine::tables::table_cell_style(wb, 0, t, i % 100, i % 10));
    ++i;
  }
}
BENCHMARK(BM_TableCellStyle);

void BM_AutofitMillionCells(benchmark::State& state) {
  Session s;
  s.add_document(DocState(numbers(250000, 4), std::nullopt, "Bench"));
  for (auto _ : state) {
    auto r = s.execute("home.autofitColumnWidth", R"({"cols":"A:D"})");
    benchmark::DoNotOptimize(r);
    s.active_doc()->undo.clear();
  }
}
BENCHMARK(BM_AutofitMillionCells)->Unit(benchmark::kMillisecond);

}  // namespace
