// The pivot work a user waits on: computing and writing a report over 1,000,000 source rows of
// five columns (two row fields, one column field, two value fields), the field list the pane
// asks every frame (read once per workbook snapshot) and right after an edit, a slicer's
// buttons over 100,000 rows, and a 100,000-label item filter over 1,000,000 rows (which must
// stay linear in the rows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "cellwright_engine/pivot.h"
#include "cellwright_engine/session.h"
#include "cmd/slicer/slicer.h"

namespace {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::features::PivotField;
using cellwright_model::features::PivotFilter;
using cellwright_model::features::PivotFunc;
using cellwright_model::features::PivotShowAs;
using cellwright_model::features::PivotTable;
using cellwright_model::features::PivotValue;
using cellwright_model::workbook::Workbook;
namespace pv = cellwright_engine::pivot;

// Region (8 texts), City (200 texts), Year (5 numbers), Sales and Units; a header row first.
// `ids` makes City a distinct label per row instead, for the wide filter.
Workbook book(std::uint32_t rows, bool ids = false) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const char* head[] = {"Region", "City", "Year", "Sales", "Units"};
  for (std::uint32_t c = 0; c < 5; ++c) sh->set_cell(0, c, Cell(Value::text(head[c])));
  std::vector<Value> regions, cities;
  for (int i = 0; i < 8; ++i) regions.push_back(Value::text("Region " + std::to_string(i)));
  for (int i = 0; i < 200; ++i) cities.push_back(Value::text("City " + std::to_string(i)));
  for (std::uint32_t r = 1; r <= rows; ++r) {
    sh->set_cell(r, 0, Cell(regions[r % 8]));
    sh->set_cell(r, 1, Cell(ids ? Value::text("id" + std::to_string(r)) : cities[(r * 7) % 200]));
    sh->set_cell(r, 2, Cell(Value::number(2020 + r % 5)));
    sh->set_cell(r, 3, Cell(Value::number((r * 37) % 1000 + 0.5)));
    sh->set_cell(r, 4, Cell(Value::number(r % 13)));
  }
  return wb;
}

PivotTable report(std::uint32_t rows) {
  PivotTable pt;
  pt.source = "Sheet1!A1:E" + std::to_string(rows + 1);
  pt.anchor = {0, 7};
  pt.rows = {PivotField{"Region", {}, {}, {}}, PivotField{"City", {}, {}, {}}};
  pt.columns = {PivotField{"Year", {}, {}, {}}};
  pt.values = {
      PivotValue{"Sales", PivotFunc::Sum, "Sum of Sales", PivotShowAs::Normal, {}},
      PivotValue{"Units", PivotFunc::Average, "Average of Units", PivotShowAs::Normal, {}}};
  return pt;
}

void BM_ComputeAndRefresh1MRows(benchmark::State& state) {
  static const Workbook base = book(1000000);
  for (auto _ : state) {
    state.PauseTiming();
    Workbook wb = base;
    wb.sheet_mut(0)->pivots = {report(1000000)};
    state.ResumeTiming();
    auto r = pv::refresh(wb, 0, 0, true);
    if (auto* e = std::get_if<std::string>(&r)) {
      state.SkipWithError(e->c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ComputeAndRefresh1MRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldsPane100kRows(benchmark::State& state) {
  cellwright_engine::Session s;
  Workbook wb = book(100000);
  PivotTable pt = report(100000);
  pt.anchor = {0, 8};
  wb.sheet_mut(0)->pivots = {pt};
  s.add_document(cellwright_engine::DocState(std::move(wb), std::nullopt, "Bench"));
  for (auto _ : state) {
    auto r = s.execute("pivot.fields", R"({"pivot":"PivotTable1"})");
    if (!std::holds_alternative<cellwright_engine::JsonText>(r)) {
      state.SkipWithError("pivot.fields failed");
      break;
    }
  }
}
BENCHMARK(BM_FieldsPane100kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list right after an edit outside the source: each call reads the source again.
// Measured (median of 3, load about 26 on 15 cores): 0.03 ms a call on an unchanged document
// (22 ms when every call read the source), 19.8 ms right after an edit.
void BM_FieldsPaneAfterEdit100kRows(benchmark::State& state) {
  cellwright_engine::Session s;
  Workbook wb = book(100000);
  PivotTable pt = report(100000);
  pt.anchor = {0, 8};
  wb.sheet_mut(0)->pivots = {pt};
  s.add_document(cellwright_engine::DocState(std::move(wb), std::nullopt, "Bench"));
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)s.execute("cell.set", R"({"cell":"Z1","input":")" + std::to_string(++n) + R"("})");
    state.ResumeTiming();
    auto r = s.execute("pivot.fields", R"({"pivot":"PivotTable1"})");
    if (!std::holds_alternative<cellwright_engine::JsonText>(r)) {
      state.SkipWithError("pivot.fields failed");
      break;
    }
  }
}
BENCHMARK(BM_FieldsPaneAfterEdit100kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SlicerItems100kRows(benchmark::State& state) {
  Workbook wb = book(100000);
  cellwright_model::features::Table t;
  t.name = "Data";
  t.range = {{0, 0}, {100000, 4}};
  t.header_row = true;
  for (const char* n : {"Region", "City", "Year", "Sales", "Units"}) {
    cellwright_model::features::TableColumn c;
    c.name = n;
    t.columns.push_back(c);
  }
  wb.sheet_mut(0)->tables.push_back(t);
  cellwright_model::features::Slicer sl;
  sl.table = "Data";
  sl.column = "City";
  for (auto _ : state) {
    auto items = cellwright_engine::cmd::slicer::slicer_items(wb, 0, sl);
    if (items.size() != 200) {
      state.SkipWithError("wrong item count");
      break;
    }
  }
}
BENCHMARK(BM_SlicerItems100kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The filter's labels are decided once per distinct item, so the cost follows the rows read,
// not rows times labels: compare the two sizes.
void BM_WideFilter(benchmark::State& state) {
  const auto rows = static_cast<std::uint32_t>(state.range(0));
  const Workbook base = book(rows, true);
  PivotTable pt;
  pt.source = "Sheet1!A1:E" + std::to_string(rows + 1);
  pt.anchor = {0, 7};
  pt.rows = {PivotField{"Region", {}, {}, {}}};
  pt.values = {PivotValue{"Sales", PivotFunc::Sum, "Sum of Sales", PivotShowAs::Normal, {}}};
  std::vector<std::string> labels;
  for (std::uint32_t i = 1; i <= 100000; ++i) labels.push_back("id" + std::to_string(i * 7));
  pt.filters = {PivotFilter{"City", labels}};
  for (auto _ : state) {
    auto r = pv::compute(base, pt, 0);
    if (auto* e = std::get_if<std::string>(&r)) {
      state.SkipWithError(e->c_str());
      break;
    }
  }
  state.SetComplexityN(rows);
}
BENCHMARK(BM_WideFilter)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The rise of the process's peak resident memory over what it held before, in MiB, from the
// kernel's high-water mark (reset first).
struct PeakRise {
  static long kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
  }
  long before = 0;
  PeakRise() {
    std::ofstream("/proc/self/clear_refs") << "5";
    before = kib("VmRSS:");
  }
  double mib() const { return static_cast<double>(kib("VmHWM:") - before) / 1024; }
};

// insert.pivotTable over 1,048,575 distinct row items must be refused as too large by counting
// them first, before any report cell is made. Aim: within 100 ms and 64 MB. Measured (median of
// 5, RelWithDebInfo, on 7 cores of the shared 15-core machine at a load of 7 to 23): 48-52 ms
// and a peak under 9 MiB above what the session held: the items are counted straight from the
// cell store and the count stops once it has enough; neither the fields' kinds nor the rows
// are read. When the count followed a read of the rows: 137-172 ms and +48 MiB; before the
// count came first: 7.3 s and 1.57 GB.
void BM_RefuseTooManyRowItems(benchmark::State& state) {
  cellwright_engine::Session s;
  s.new_workbook();
  auto wb = std::make_shared<Workbook>(*s.active_doc()->workbook);
  auto* sh = wb->sheet_mut(0);
  sh->set_cell(0, 0, Cell(Value::text("K")));
  sh->set_cell(0, 1, Cell(Value::text("V")));
  for (std::uint32_t r = 1; r <= 1048575; ++r) {
    sh->set_cell(r, 0, Cell(Value::number(r)));
    sh->set_cell(r, 1, Cell(Value::number(r % 7)));
  }
  s.active_doc()->workbook = wb;
  const std::string params =
      R"({"source":"Sheet1!A1:B1048576","destination":"new","rows":["K"],"values":["V"]})";
  double peak = 0;
  for (auto _ : state) {
    PeakRise rise;
    auto r = s.run("insert.pivotTable", params);
    peak = std::max(peak, rise.mib());
    const auto* e = std::get_if<std::string>(&r);
    if (e == nullptr || e->find(pv::kTooLarge) == std::string::npos) {
      state.SkipWithError("the report was not refused as too large");
      break;
    }
  }
  state.counters["peak_rise_MiB"] = peak;
}
BENCHMARK(BM_RefuseTooManyRowItems)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
