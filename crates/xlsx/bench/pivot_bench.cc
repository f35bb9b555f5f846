// Reading a package whose one PivotTable definition lists 2,000,001 items of an axis field
// (`<items count="2000002"><item x="…"/>…`, as writers write one), and the same without the count:
// the table is refused as a cache of as many items is, at the count or at the 1,048,577th item.
// peak_MiB is the most resident memory a read took over what the process held before the first,
// kept_MiB what the last one left. Measured (5 runs of 5 reads, RelWithDebInfo, load about 20 on
// 15 cores): with the count a median of 0.58 ms (0.47 to 0.71), peak +1.6 MiB, nothing kept;
// without it 0.23 s (0.18 to 0.32), peak +45 MiB, which the allocator keeps for the next read
// (it does not grow). The items are not held as elements: holding them, the read without the
// count took 0.38 s and a peak of +112 to +195 MiB.
// Before the bound the table with the count took 1.2 s and +442 MB, and kept 153 MB.
//
// The pivot writer on a source of 1,000,000 rows by 10 columns (the header row and 999,999 data
// rows: the largest source a cache is built for), beside the sheet writer on the same cells,
// which it should not be slower than. Columns alternate numbers and texts of 3 to 8 letters
// drawn from 20,000; the table shows the first text column on rows and sums the first number
// column, so five text fields get shared items and the cache has no records (10,000,000 values).
// Measured (median of 3, RelWithDebInfo, load about 13 on 15 cores): pivot writer 1.80 s, sheet
// writer 2.44 s; with a node-based map for the item keys the pivot writer took 3.1 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cellwright_xlsx/write.h"

namespace {

using namespace cellwright_model;
using cellwright_core::value::Value;

const workbook::Workbook& source() {
  static const workbook::Workbook wb = [] {
    std::mt19937 rng(42);
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i) {
      std::string w;
      const int len = 3 + static_cast<int>(rng() % 6);
      for (int k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
      words.push_back(w);
    }
    workbook::Workbook b;
    auto& s = *b.sheets[0];
    for (std::uint32_t c = 0; c < 10; ++c)
      s.cells.set(0, c, cell::Cell(Value::text("F" + std::to_string(c))));
    for (std::uint32_t r = 1; r < 1000000; ++r)
      for (std::uint32_t c = 0; c < 10; ++c) {
        if (c % 2)
          s.cells.set(r, c, cell::Cell(Value::number(static_cast<int>(rng() % 1000000) / 100.0)));
        else
          s.cells.set(r, c, cell::Cell(Value::text(words[rng() % words.size()])));
      }
    features::PivotTable t;
    t.source = "Sheet1!$A$1:$J$1000000";
    t.anchor = cellwright_core::addr::CellRef(0, 12);
    t.rows = {{"F0", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
    t.values = {{"F1", features::PivotFunc::Sum, "", features::PivotShowAs::Normal, std::nullopt}};
    s.pivots.push_back(t);
    return b;
  }();
  return wb;
}

void BM_PivotWriter(benchmark::State& state) {
  const auto& wb = source();
  std::size_t bytes = 0;
  for (auto _ : state) {
    cellwright_xlsx::write::Out out;
    cellwright_xlsx::write::Rels rels, wb_rels;
    cellwright_xlsx::pivot::PivotWriter w;
    w.add_sheet(wb, 0, out, rels);
    w.finish(wb, out, [](std::string_view) { return std::nullopt; });
    bytes = w.workbook_xml(wb_rels).size();
    for (const auto& [name, text] : out.parts) bytes += text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["cells/s"] =
      benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["part_MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_PivotWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SheetWriterSameCells(benchmark::State& state) {
  const auto& wb = source();
  for (auto _ : state) {
    cellwright_xlsx::write::Out out;
    auto s = cellwright_xlsx::sheet_write::write_sheet(wb, 0, true, out);
    benchmark::DoNotOptimize(s.text.data());
  }
  state.counters["cells/s"] =
      benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SheetWriterSameCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// The resident memory now and at its peak since the last reset, in KiB.
std::pair<long, long> rss_kib() {
  std::ifstream status("/proc/self/status");
  long now = 0, peak = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) now = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
  }
  return {now, peak};
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

cellwright_xlsx::package::Bytes table_items_package(bool with_count) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const auto rels = [](const std::string& type, const std::string& target) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
           "2006/relationships/" + type + "\" Target=\"" + target + "\"/></Relationships>";
  };
  std::string items = with_count ? "<items count=\"2000002\">" : "<items>";
  items.reserve(2000001 * 16);
  // Distinct indexes, so that the part does not inflate like a bomb.
  for (long i = 0; i < 2000001; ++i) items += "<item x=\"" + std::to_string(i * 7919 % 2000003) + "\"/>";
  items += "<item t=\"default\"/></items>";
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels", rels("officeDocument", "xl/workbook.xml"));
  (void)z.add("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"http://schemas."
              "openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Data\" "
              "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  (void)z.add("xl/_rels/workbook.xml.rels", rels("worksheet", "worksheets/sheet1.xml"));
  (void)z.add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData/></worksheet>");
  (void)z.add("xl/worksheets/_rels/sheet1.xml.rels", rels("pivotTable", "../pivotTables/pivotTable1.xml"));
  (void)z.add("xl/pivotTables/pivotTable1.xml",
              "<pivotTableDefinition xmlns=\"" + main + "\" name=\"Big\"><location ref=\"A3:B8\"/>"
              "<pivotFields><pivotField axis=\"axisRow\">" + items + "</pivotField></pivotFields>"
              "<rowFields><field x=\"0\"/></rowFields></pivotTableDefinition>");
  (void)z.add("xl/pivotTables/_rels/pivotTable1.xml.rels",
              rels("pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"));
  (void)z.add("xl/pivotCache/pivotCacheDefinition1.xml",
              "<pivotCacheDefinition xmlns=\"" + main + "\"><cacheSource type=\"worksheet\">"
              "<worksheetSource ref=\"A1:A9\"/></cacheSource><cacheFields><cacheField name=\"Region\">"
              "<sharedItems/></cacheField></cacheFields></pivotCacheDefinition>");
  return std::move(z).finish().value();
}

void BM_RefusedTableItems(benchmark::State& state) {
  const auto bytes = table_items_package(state.range(0) != 0);
  // The largest peak of the reads over the memory before the first, and what the last left.
  const long start = rss_kib().first;
  long top = start, after = start;
  bool refused = true;
  for (auto _ : state) {
    reset_peak();
    {
      auto r = cellwright_xlsx::read::read_xlsx(bytes);
      refused = refused && r && r->workbook.sheets[0]->pivots.empty() &&
                r->dropped.pivot_tables == 1;
      benchmark::DoNotOptimize(r);
    }
    const auto [now, peak] = rss_kib();
    top = std::max(top, peak);
    after = now;
  }
  const double peak = static_cast<double>(top - start) / 1024;
  const double kept = static_cast<double>(after - start) / 1024;
  if (!refused) state.SkipWithError("the table was not refused");
  state.counters["peak_MiB"] = peak;
  state.counters["kept_MiB"] = kept;
}
BENCHMARK(BM_RefusedTableItems)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
