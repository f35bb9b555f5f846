// Commands run through the session on large workbooks: a one-cell edit (its recalculation
// must touch only the edited cell's dependents, whatever the workbook's size), writing a
// block of values and reading a million cells; and the waits a user of the mixed workbook
// feels: the first recalculation as a document opens, an undo, a Fill Down and a save.
// The work runs on helper threads as well as the calling one: each figure is
// the wall clock's, with the whole process's CPU time beside it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cellwright_engine/io/files.h"
#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/write.h"
#include "perf_books.h"

namespace {

using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::Session;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;
using cellwright_model::workbook::Workbook;

// `cells` constants in a block 1,000 columns wide, a chain of `chain` formulas in the column
// after it, and one formula depending on the cell the benchmark edits.
Workbook build(std::uint32_t cells, std::uint32_t chain) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const std::uint32_t width = 1000;
  for (std::uint32_t i = 0; i < cells; ++i) sh->set_value(i / width, i % width, Value::number(i));
  const std::uint32_t col = width + 1;  // ALN
  sh->set_value(0, col, Value::number(1));
  for (std::uint32_t r = 1; r < chain; ++r) {
    sh->set_cell(r, col, Cell::with_formula(Formula::create("=ALN" + std::to_string(r) + "+1")));
  }
  sh->set_value(0, col + 2, Value::number(1));  // ALP1, edited
  sh->set_cell(0, col + 3,
               Cell::with_formula(Formula::create("=ALP1*2")));  // ALQ1, its one dependent
  return wb;
}

void BM_CellSetOneDependent(benchmark::State& state) {
  Session s;
  s.add_document(
      DocState(build(static_cast<std::uint32_t>(state.range(0)), 100000), std::nullopt, "Bench"));
  int i = 0;
  for (auto _ : state) {
    auto r = s.execute("cell.set", "{\"cell\":\"ALP1\",\"input\":\"" + std::to_string(++i) + "\"}");
    benchmark::DoNotOptimize(r);
  }
  state.counters["cells"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CellSetOneDependent)->UseRealTime()->MeasureProcessCPUTime()
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

void BM_RangeSetValues100k(benchmark::State& state) {
  std::string values = "{\"range\":\"A1\",\"values\":[";
  for (int r = 0; r < 1000; ++r) {
    values += r ? ",[" : "[";
    for (int c = 0; c < 100; ++c) values += (c ? "," : "") + std::to_string(r * 100 + c);
    values += "]";
  }
  values += "]}";
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    s.new_workbook();
    state.ResumeTiming();
    auto r = s.execute("range.setValues", values);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RangeSetValues100k)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SheetReadMillion(benchmark::State& state) {
  Session s;
  s.add_document(DocState(build(1000000, 1), std::nullopt, "Bench"));
  for (auto _ : state) {
    auto r = s.execute("sheet.read", "{\"range\":\"A1:ALL1000\"}");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SheetReadMillion)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// CPU time of the whole process (every thread), in milliseconds: on a shared machine it tells
// the work apart from the waiting.
double process_cpu_ms() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A document opening on the mixed workbook: its first recalculation, graph included, with the
// thread count the session chooses limited to the argument.
void BM_SessionOpenMixed(benchmark::State& state) {
  const std::string limit = std::to_string(state.range(0));
  setenv("CELLWRIGHT_THREADS", limit.c_str(), 1);
  const Workbook book = cellwright_calc::perf_books::mixed_book();
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Workbook wb = book;
    state.ResumeTiming();
    const double t0 = process_cpu_ms();
    DocState doc(std::move(wb), std::nullopt, "Bench");
    cpu += process_cpu_ms() - t0;
    benchmark::DoNotOptimize(doc);
  }
  unsetenv("CELLWRIGHT_THREADS");
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_SessionOpenMixed)->UseRealTime()->MeasureProcessCPUTime()
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Opening the two large workbooks of the performance work as a person opens them in the
// program: "file.open" of the file on disk in a fresh session, with the threads the session
// chooses itself (CELLWRIGHT_THREADS unset), the read, the row fitting and the first
// recalculation included. Aim: at most a tenth of LibreOffice's load of the same file on the
// same cores in the same minutes (scripts/perf-vs-libreoffice sets the two side by side).
void BM_SessionOpenFile(benchmark::State& state) {
  // The files, written once into a folder of their own that goes when the program ends.
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "plv-open-XXXXXX").string();
      if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  if (folder.path.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const bool mixed = state.range(0) == 1;
  const std::filesystem::path file = folder.path / (mixed ? "mixed-100k.xlsx" : "cells-1m.xlsx");
  if (!std::filesystem::exists(file)) {
    Workbook wb = mixed ? cellwright_calc::perf_books::mixed_book()
                        : cellwright_calc::perf_books::cells_book();
    DocState computed(std::move(wb), std::nullopt, "Bench");  // a file carries every value
    const auto bytes =
        cellwright_xlsx::write::write_xlsx(*computed.workbook, cellwright_xlsx::XlsxKind::Xlsx);
    if (!bytes) {
      state.SkipWithError("could not write the workbook");
      return;
    }
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
  }
  unsetenv("CELLWRIGHT_THREADS");
  const std::string params = "{\"path\":\"" + file.string() + "\"}";
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>();
    state.ResumeTiming();
    const double t0 = process_cpu_ms();
    auto r = s->execute("file.open", params);
    cpu += process_cpu_ms() - t0;
    if (!r) state.SkipWithError("the open failed");
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
// The fastest and slowest opens beside the median: on a shared machine the spread tells a
// change apart from the load of the minutes it ran in.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double slowest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
BENCHMARK(BM_SessionOpenFile)->UseRealTime()->MeasureProcessCPUTime()
    ->ArgName("cells1m0_mixed1")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest)
    ->ComputeStatistics("max", slowest)
    ->ReportAggregatesOnly(true);

// Undo of a one-cell edit in the mixed workbook (a price every SUMIFS sums); only the undo is
// timed.
void BM_SessionUndoMixed(benchmark::State& state) {
  Session s;
  s.add_document(DocState(cellwright_calc::perf_books::mixed_book(), std::nullopt, "Bench"));
  int i = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto edit =
        s.execute("cell.set", "{\"cell\":\"A501\",\"input\":\"" + std::to_string(++i) + "\"}");
    benchmark::DoNotOptimize(edit);
    state.ResumeTiming();
    const double t0 = process_cpu_ms();
    auto r = s.execute("edit.undo", "{}");
    cpu += process_cpu_ms() - t0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_SessionUndoMixed)->UseRealTime()->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Fill Down of =A1*2 over B1:B100000 beside 100,000 numbers.
void BM_SessionFillDown(benchmark::State& state) {
  const Workbook wb = cellwright_calc::perf_books::fill_down_book();
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    s.add_document(DocState(wb, std::nullopt, "Bench"));
    state.ResumeTiming();
    const double t0 = process_cpu_ms();
    auto r = s.execute("edit.fillDown", "{\"range\":\"B1:B100000\"}");
    cpu += process_cpu_ms() - t0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_SessionFillDown)->UseRealTime()->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The first undo and the redo of a large command, each beside the command's own time: a Fill
// Down of 100,000 formulas, a sort of the mixed workbook's 100,000 rows and a paste of 100,000
// cells. The timed span is the undo; the command and the redo are the counters beside it.
void BM_SessionUndoLarge(benchmark::State& state) {
  struct Case {
    Workbook (*book)();
    const char* command;
    const char* params;
    const char* before;  // run untimed first (the copy a paste pastes), or null
  };
  static const Case cases[] = {
      {[] { return cellwright_calc::perf_books::fill_down_book(); }, "edit.fillDown",
       "{\"range\":\"B1:B100000\"}", nullptr},
      {[] { return cellwright_calc::perf_books::mixed_book(); }, "data.sort",
       "{\"range\":\"A1:J100000\",\"keys\":[{\"column\":\"C\",\"order\":\"desc\"}]}", nullptr},
      {[] { return cellwright_calc::perf_books::fill_down_book(); }, "edit.paste",
       "{\"at\":\"D1\"}", "{\"range\":\"A1:A100000\"}"},
  };
  const Case& c = cases[state.range(0)];
  const Workbook wb = c.book();
  double command_ms = 0, redo_ms = 0, cpu = 0;
  const auto ms_since = [](auto t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
        .count();
  };
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    s.add_document(DocState(wb, std::nullopt, "Bench"));
    if (c.before) benchmark::DoNotOptimize(s.execute("edit.copy", c.before));
    auto t0 = std::chrono::steady_clock::now();
    auto done = s.run(c.command, c.params);
    command_ms += ms_since(t0);
    if (const auto* e = std::get_if<std::string>(&done)) state.SkipWithError(e->c_str());
    state.ResumeTiming();
    const double c0 = process_cpu_ms();
    auto r = s.execute("edit.undo", "{}");
    cpu += process_cpu_ms() - c0;
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.execute("edit.redo", "{}"));
    redo_ms += ms_since(t0);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["command_ms"] = command_ms / n;
  state.counters["redo_ms"] = redo_ms / n;
  state.counters["cpu_ms"] = cpu / n;
}
BENCHMARK(BM_SessionUndoLarge)->UseRealTime()->MeasureProcessCPUTime()
    ->ArgName("fill0_sort1_paste2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Saving the mixed workbook as xlsx as a document holds it once opened (its formulas sharing
// trees as a read makes them, every value computed), on at most the argument's threads.
void BM_SessionSaveMixed(benchmark::State& state) {
  static const Workbook opened = [] {
    const Workbook book = cellwright_calc::perf_books::mixed_book();
    const auto bytes =
        cellwright_xlsx::write::write_xlsx(book, cellwright_xlsx::XlsxKind::Xlsx).value();
    auto read =
        cellwright_engine::io::open_bytes_with("mixed-100k.xlsx", bytes, std::nullopt, false);
    DocState doc(std::move(std::get<cellwright_engine::io::Opened>(read).workbook), std::nullopt,
                 "Bench");
    return *doc.workbook;
  }();
  const std::string limit = std::to_string(state.range(0));
  setenv("CELLWRIGHT_THREADS", limit.c_str(), 1);
  double cpu = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    const double t0 = process_cpu_ms();
    auto r = cellwright_engine::io::save_bytes(opened, "mixed-100k.xlsx");
    cpu += process_cpu_ms() - t0;
    if (const auto* bytes = std::get_if<cellwright_engine::io::Bytes>(&r)) size = bytes->size();
    benchmark::DoNotOptimize(r);
  }
  unsetenv("CELLWRIGHT_THREADS");
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["file_MiB"] = static_cast<double>(size) / (1 << 20);
}
BENCHMARK(BM_SessionSaveMixed)->UseRealTime()->MeasureProcessCPUTime()
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
