// Structural edits and data tools on large sheets through the session: one row inserted above
// a million cells that carry a thousand features, a million rows of four columns sorted by two
// keys, filtered by one column and freed of duplicates, and the list of a filter drop-down over
// a million rows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "cellwright_engine/session.h"
#include "cmd/data/filter.h"
#include "cellwright_formula/model_syntax.h"

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::Session;
using cellwright_model::workbook::Workbook;

Workbook block(std::uint32_t rows, std::uint32_t cols, bool features) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  std::uint64_t x = 88172645463325252ull;
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      sh->set_value(r, c, Value::number(static_cast<double>(x % 1000)));
    }
  }
  if (features) {
    using namespace cellwright_model::features;
    for (std::uint32_t i = 0; i < 250; ++i) {
      const std::uint32_t r = i * 997 % rows;
      CondFormat cf;
      cf.ranges = {RangeRef({r, 0}, {r + 10, 1})};
      cf.rule.kind = CfRule::Expression{"A" + std::to_string(r + 1) + ">5", {}};
      sh->cond_formats.push_back(cf);
      Validation v;
      v.ranges = {RangeRef({r, 2}, {r + 3, 2})};
      v.kind = ValidationKind::Custom;
      v.f1 = "C" + std::to_string(r + 1) + ">0";
      sh->validations.push_back(v);
      sh->comments[CellRef(r, 3)] = Comment{};
      sh->merges.push_back(RangeRef({r, 5}, {r, 6}));
    }
  }
  return wb;
}

void BM_InsertRowAboveMillionCells(benchmark::State& state) {
  Session s;
  s.add_document(DocState(block(250000, 4, true), std::nullopt, "Bench"));
  for (auto _ : state) {
    auto r = s.execute("home.insertRows", R"({"rows":"1:1"})");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    s.active_doc()->undo.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertRowAboveMillionCells)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_SortMillionRowsTwoKeys(benchmark::State& state) {
  Session s;
  s.add_document(DocState(block(1000000, 4, false), std::nullopt, "Bench"));
  const auto unsorted = s.active_doc()->workbook;
  for (auto _ : state) {
    auto r = s.execute("data.sort",
                       R"({"range":"A1:D1000000","header":false,"keys":[{"column":"A"},{"column":"B","order":"desc"}]})");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    s.active_doc()->workbook = unsorted;
    s.active_doc()->undo.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortMillionRowsTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A filter on a million data rows: one column's custom criterion evaluated and the hidden flags
// written.
void BM_FilterMillionRows(benchmark::State& state) {
  Session s;
  s.add_document(DocState(block(1000001, 4, false), std::nullopt, "Bench"));
  if (!s.execute("data.filter", R"({"range":"A1:D1000001"})")) state.SkipWithError("set-up failed");
  const auto installed = s.active_doc()->workbook;
  for (auto _ : state) {
    auto r = s.execute("data.filterBy", R"({"column":"B","custom":{"op":">","value":"500"}})");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    s.active_doc()->workbook = installed;
    s.active_doc()->undo.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FilterMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The drop-down list of a column of a million rows: a million distinct texts, and a
// thousand numbers repeated (the usual column).
void drop_down(benchmark::State& state, const Workbook& wb) {
  for (auto _ : state) {
    auto list = cellwright_engine::cmd::data::filter_values(wb, 0, 0);
    benchmark::DoNotOptimize(list);
  }
}
void BM_FilterDropDownMillionTexts(benchmark::State& state) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, Value::text("Code"));
  for (std::uint32_t r = 1; r <= 1000000; ++r) sh->set_value(r, 0, Value::text("Item " + std::to_string(r)));
  sh->autofilter = cellwright_model::features::AutoFilter{RangeRef({0, 0}, {1000000, 0}), {}};
  drop_down(state, wb);
}
BENCHMARK(BM_FilterDropDownMillionTexts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
void BM_FilterDropDownMillionRowsFewValues(benchmark::State& state) {
  Workbook wb = block(1000001, 1, false);
  wb.sheet_mut(0)->autofilter = cellwright_model::features::AutoFilter{RangeRef({0, 0}, {1000000, 0}), {}};
  drop_down(state, wb);
}
BENCHMARK(BM_FilterDropDownMillionRowsFewValues)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Remove duplicates over a million rows compared on two columns (at most a million distinct
// pairs of 1,000 values each, so most rows go).
void BM_RemoveDuplicatesMillionRows(benchmark::State& state) {
  Session s;
  s.add_document(DocState(block(1000000, 4, false), std::nullopt, "Bench"));
  const auto original = s.active_doc()->workbook;
  for (auto _ : state) {
    auto r = s.execute("data.removeDuplicates", R"({"range":"A1:D1000000","header":false,"columns":["A","B"]})");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    s.active_doc()->workbook = original;
    s.active_doc()->undo.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveDuplicatesMillionRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
