// read_xlsx of 1,000,000 constants (A1:J100000): 55 % numbers, 45 % texts of 3 to 8 letters
// drawn from 20,000, written inline as openpyxl writes them, or through shared strings; and
// the tokenizer alone. Reports cells a second, bytes a second and heap bytes a cell. And the
// mixed workbook of the performance work (400,000 formulas), read on 1 and on 4 threads. And a
// styles part of 200,000 fonts and as many cell formats (24 MB of XML), which the reader takes
// one record at a time, its lists without their counts and with them.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "perf_books.h"

namespace {

using cellwright_xlsx::package::Bytes;

// An empty sst means that the texts are inline; package() then leaves out both the shared strings
// part and its relationship.
struct Workload {
  std::string sheet;
  std::string sst;
};

// The seed is fixed and both forms draw the same random numbers in the same order, so the inline
// and the shared sheet hold the same values cell by cell. Keep the draws outside the tests of
// shared, or the two benchmarks no longer read the same data.
Workload make(bool shared) {
  std::mt19937 rng(42);
  std::vector<std::string> words;
  for (int i = 0; i < 20000; ++i) {
    std::string w;
    // 3 plus 0 to 5, so 3 to 8 letters.
    int len = 3 + static_cast<int>(rng() % 6);
    for (int k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
    words.push_back(w);
  }
  Workload w;
  w.sheet =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetPr><outlinePr "
      "summaryBelow=\"1\" summaryRight=\"1\"/><pageSetUpPr/></sheetPr><dimension "
      "ref=\"A1:J100000\"/><sheetViews><sheetView workbookViewId=\"0\"><selection "
      "activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr baseColWidth=\"8\" "
      "defaultRowHeight=\"15\"/><sheetData>";
  w.sheet.reserve(48u << 20);
  if (shared) {
    w.sst =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "uniqueCount=\"20000\">";
    // One entry a word in the order of words, repeated words included, so that an index into words
    // is also the index a shared cell writes.
    for (const auto& x : words) w.sst += "<si><t>" + x + "</t></si>";
    w.sst += "</sst>";
  }
  const char* cols = "ABCDEFGHIJ";
  for (int r = 1; r <= 100000; ++r) {
    std::string rs = std::to_string(r);
    w.sheet += "<row r=\"" + rs + "\">";
    for (int c = 0; c < 10; ++c) {
      std::string ref = std::string(1, cols[c]) + rs;
      // 0 to 54 of 0 to 99 makes a number, which gives the 55 %.
      if (rng() % 100 < 55) {
        // std::to_string writes six decimals and the cut to eight characters drops only zeros:
        // 9999.99 becomes 9999.990000 and then 9999.990. The largest value has four digits before
        // the point, so both decimals that count stay.
        w.sheet += "<c r=\"" + ref + "\" t=\"n\"><v>" +
                   std::to_string(static_cast<int>(rng() % 1000000) / 100.0).substr(0, 8) +
                   "</v></c>";
      } else {
        std::size_t wi = rng() % words.size();
        if (shared)
          w.sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(wi) + "</v></c>";
        else
          w.sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + words[wi] + "</t></is></c>";
      }
    }
    w.sheet += "</row>";
  }
  w.sheet +=
      "</sheetData><pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.5\" "
      "footer=\"0.5\"/></worksheet>";
  return w;
}

std::string rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}
// The id has to be the one the referring part names in its r:id: 1 gives rId1. The type is only
// the last piece of the relationship's URI.
std::string rel(int id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
         "\" Target=\"" + target + "\"/>";
}

Bytes package(const Workload& w) {
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml")));
  (void)z.add("xl/workbook.xml",
              "<workbook "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships\"><sheets><sheet name=\"Sheet\" sheetId=\"1\" "
              "r:id=\"rId1\"/></sheets></workbook>");
  std::string wr = rel(1, "worksheet", "worksheets/sheet1.xml");
  // Tested in the same way as the part below, so that the relationship and the part it points to
  // are there together or not at all.
  if (!w.sst.empty()) wr += rel(2, "sharedStrings", "sharedStrings.xml");
  (void)z.add("xl/_rels/workbook.xml.rels", rels(wr));
  (void)z.add("xl/worksheets/sheet1.xml", w.sheet);
  if (!w.sst.empty()) (void)z.add("xl/sharedStrings.xml", w.sst);
  return std::move(z).finish().value();
}

void read_constants(benchmark::State& state, bool shared) {
  // The first run of either benchmark builds both workloads, and later repetitions reuse them. The
  // package is zipped again in each run, ahead of the timed loop.
  static Workload inl = make(false), sh = make(true);
  const Workload& w = shared ? sh : inl;
  Bytes b = package(w);
  std::size_t heap = 0;
  for (auto _ : state) {
    std::size_t before = mallinfo2().uordblks;
    auto r = cellwright_xlsx::read::read_xlsx(b);
    // Taken while r is still alive, so the difference is what the result holds and not what the
    // read used in passing. r is freed at the end of the iteration, before the next starting
    // figure.
    std::size_t after = mallinfo2().uordblks;
    // The figures are unsigned: a fall from 100 to 90 would wrap to a huge number, so it counts as
    // 0. The counter shows the last iteration.
    heap = after > before ? after - before : 0;
    benchmark::DoNotOptimize(r);
    if (!r || r->workbook.sheets[0]->cells.len() != 1000000) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  // This 1e6 is the number of cells, so 55,000,000 bytes show as 55 a cell; the one below turns
  // bytes into megabytes.
  state.counters["heap_bytes_per_cell"] = static_cast<double>(heap) / 1e6;
  state.counters["xml_MB"] = static_cast<double>(w.sheet.size()) / 1e6;
}

void BM_ReadInlineStrings(benchmark::State& s) { read_constants(s, false); }
void BM_ReadSharedStrings(benchmark::State& s) { read_constants(s, true); }

void BM_Tokenizer(benchmark::State& state) {
  static Workload w = make(false);
  // A view of the sheet's text without a copy; the static workload keeps it valid. The XML goes in
  // as it is, so no unzipping is timed.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(w.sheet.data()),
                                      w.sheet.size());
  std::size_t rows = 0;
  for (auto _ : state) {
    // Set back in each iteration so that the counter shows the rows of one pass, 100,000 for this
    // sheet, and not a sum over the iterations.
    rows = 0;
    auto r = cellwright_xlsx::xml::parse_streaming(bytes, {"row"}, [&](cellwright_xlsx::xml::El&) {
      ++rows;
      return cellwright_xlsx::ok_status();
    });
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w.sheet.size()));
  state.counters["rows"] = static_cast<double>(rows);
}

// The threads parse the formulas; the rest of the read stays on one.
void BM_ReadMixedBook(benchmark::State& state) {
  // Built and written once, so the runs on 1 and on 4 threads read the same bytes.
  static const Bytes bytes = [] {
    const auto book = cellwright_calc::perf_books::mixed_book();
    return cellwright_xlsx::write::write_xlsx(book, cellwright_xlsx::XlsxKind::Xlsx).value();
  }();
  cellwright_xlsx::read::Options options;
  options.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    auto r = cellwright_xlsx::read::read_xlsx(bytes, options);
    if (!r) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(r);
  }
}

// A field of /proc/self/status in kB, 0 where it cannot be read.
long status_kb(const char* key) {
  // The key must include the colon. For "VmRSS:" and a line holding 51200 kB, strtol starts after
  // the colon, skips the blanks and stops at the unit, giving 51200. Without the colon it would
  // meet it first and give 0. A key that no line starts with gives 0 too.
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kb = std::strtol(line + n, nullptr, 10);
  std::fclose(f);
  return kb;
}

// The package of 200,000 fonts and cell formats, its lists with their counts (as writers give
// them) or without.
constexpr int kStyles = 200000;
Bytes many_styles(bool counted) {
  // Goes into the fonts and cellXfs tags with its own leading space. The fills and borders keep
  // their count of 1 in both forms.
  const std::string count = counted ? " count=\"" + std::to_string(kStyles) + "\"" : "";
  std::string st =
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts" +
      count + ">";
  // The name makes each font distinct; the size alone repeats after 30 fonts, running from 8 to
  // 37.
  for (int i = 0; i < kStyles; ++i)
    st += "<font><sz val=\"" + std::to_string(8 + i % 30) + "\"/><name val=\"F" +
          std::to_string(i) + "\"/></font>";
  st +=
      "</fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellXfs" +
      count + ">";
  // Format i points to font i, so no two formats are alike. read_many_styles relies on this when
  // it expects kStyles styles after the read: equal formats could be merged and the count would
  // fall short.
  for (int i = 0; i < kStyles; ++i)
    st += "<xf numFmtId=\"0\" fontId=\"" + std::to_string(i) +
          "\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>";
  st += "</cellXfs></styleSheet>";
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml")));
  (void)z.add("xl/workbook.xml",
              "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships\"><sheets><sheet name=\"Sheet\" sheetId=\"1\" "
              "r:id=\"rId1\"/></sheets></workbook>");
  (void)z.add("xl/_rels/workbook.xml.rels",
              rels(rel(1, "worksheet", "worksheets/sheet1.xml") + rel(2, "styles", "styles.xml")));
  (void)z.add("xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>");
  (void)z.add("xl/styles.xml", st);
  return std::move(z).finish().value();
}

void read_many_styles(benchmark::State& state, const Bytes& bytes) {
  // Large blocks are mapped on their own and counted apart from the arena's.
  const auto heap_in_use = [] {
    // The word struct is needed because glibc gives the type and the function the same name.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  std::size_t heap = 0;
  long peak = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    // Read before the high-water mark is reset, as the base that the peak is measured from.
    const long rss = status_kb("VmRSS:");
    // Writing 5 here makes Linux set VmHWM back to the current resident size. Without it the mark
    // would still hold the highest point of earlier work, such as building the package, and hide
    // the peak of this read.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);  // the high-water mark starts again from here
      std::fclose(f);
    }
    auto r = cellwright_xlsx::read::read_xlsx(bytes);
    // In kB: 100,000 before and a mark of 160,000 give 60,000, shown as 60 MB. Like heap, it is
    // overwritten in each iteration, so the counters show the last one.
    peak = status_kb("VmHWM:") - rss;
    const std::size_t after = heap_in_use();
    heap = after > before ? after - before : 0;
    if (!r || r->workbook.styles.size() != kStyles) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(r);
  }
  state.counters["kept_MB"] = static_cast<double>(heap) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e3;
  state.counters["package_KB"] = static_cast<double>(bytes.size()) / 1e3;
}

// Without counts the reader keeps the formats as records until it knows their number; with
// them (as writers write the part) it interns each as it is read.
void BM_ReadManyStyles(benchmark::State& state) {
  // Static, so that the repetitions share one package and its building stays out of the loop.
  static const Bytes bytes = many_styles(false);
  read_many_styles(state, bytes);
}
void BM_ReadManyStylesCounted(benchmark::State& state) {
  static const Bytes bytes = many_styles(true);
  read_many_styles(state, bytes);
}

// A workbook whose one PivotTable's cache lists 2,000,001 shared items in one field, with the
// count written as writers write it. The cache is refused at that count, before its items are
// read. Aim: within 0.3 s and 64 MB more than the reader held before. Measured (median of 5,
// RelWithDebInfo, load 38 on 15 cores): 0.51 ms with no rise of the peak; before, the whole
// part was parsed into a tree until the node bound refused it, 1.2 s and 439 MB.
Bytes huge_cache() {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // The count written here has to agree with the number of items the loop below adds.
  std::string cache = "<pivotCacheDefinition xmlns=\"" + main +
                      "\"><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:A2000002\" "
                      "sheet=\"Sheet\"/></cacheSource><cacheFields count=\"1\"><cacheField "
                      "name=\"Item\"><sharedItems count=\"2000001\">";
  // An item takes at most 21 bytes, about 42 MB in all, so the text does not have to grow while
  // the loop runs.
  cache.reserve(64u << 20);
  // The factor and the modulus have no common divisor, so the numbers are all distinct but out of
  // order: 252 gives 1995588 and 253 gives 3504. LL is needed because the product passes 15
  // billion, more than a 32-bit int holds.
  for (int i = 0; i < 2000001; ++i)
    cache += "<s v=\"item " + std::to_string(i * 7919LL % 2000003) + "\"/>";
  cache += "</sharedItems></cacheField></cacheFields></pivotCacheDefinition>";
  // The cache is reached in two ways that must agree: the workbook lists it as cacheId 1 through
  // rId2, and the sheet's relationship leads to the table, which names cacheId 1.
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml")));
  (void)z.add("xl/workbook.xml",
              "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
              "relationships\"><sheets><sheet name=\"Sheet\" sheetId=\"1\" r:id=\"rId1\"/>"
              "</sheets><pivotCaches><pivotCache cacheId=\"1\" r:id=\"rId2\"/></pivotCaches>"
              "</workbook>");
  (void)z.add("xl/_rels/workbook.xml.rels",
              rels(rel(1, "worksheet", "worksheets/sheet1.xml") +
                   rel(2, "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml")));
  (void)z.add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main +
                                              "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                                              "<is><t>Item</t></is></c></row></sheetData></worksheet>");
  (void)z.add("xl/worksheets/_rels/sheet1.xml.rels",
              rels(rel(1, "pivotTable", "../pivotTables/pivotTable1.xml")));
  (void)z.add("xl/pivotTables/pivotTable1.xml",
              "<pivotTableDefinition xmlns=\"" + main +
                  "\" name=\"Big\" cacheId=\"1\"><location ref=\"C3:D8\"/></pivotTableDefinition>");
  (void)z.add("xl/pivotCache/pivotCacheDefinition1.xml", cache);
  return std::move(z).finish().value();
}

void BM_RefuseHugePivotCache(benchmark::State& state) {
  static const Bytes bytes = huge_cache();
  long peak = 0;
  for (auto _ : state) {
    // The same order as in read_many_styles: the base first, then the reset, then the read.
    const long rss = status_kb("VmRSS:");
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    auto r = cellwright_xlsx::read::read_xlsx(bytes);
    // Keeps the largest rise of all iterations, where read_many_styles shows the last. It starts
    // at 0, so a read without a rise shows 0.
    peak = std::max(peak, status_kb("VmHWM:") - rss);
    // The conditional yields a temporary vector, a copy of the warnings or an empty one, and
    // binding it to the reference keeps it alive to the end of the iteration.
    const auto& said = r ? r->warnings : std::vector<std::string>();
    // The table's absence alone would not tell why it was dropped, so the warning is compared too,
    // and by its whole text: rewording it in the reader makes this benchmark fail.
    if (!r || !r->workbook.sheets[0]->pivots.empty() ||
        std::find(said.begin(), said.end(),
                  "a PivotTable's cache has a field of more than 1048576 items; kept as plain "
                  "cells") == said.end()) {
      state.SkipWithError("the cache was not refused by its count");
      // SkipWithError does not leave the loop by itself.
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e3;
  state.counters["package_KB"] = static_cast<double>(bytes.size()) / 1e3;
}

// Shared by both styles benchmarks so that their figures compare. CPU time is that of the whole
// process, the wall clock decides how many iterations run, and the five repetitions are shown only
// as aggregates such as the median.
void many_styles_runs(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->UseRealTime()
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_ReadManyStyles)->Apply(many_styles_runs);
BENCHMARK(BM_ReadManyStylesCounted)->Apply(many_styles_runs);
// Each Arg is a run of its own and arrives as state.range(0), the number of threads.
BENCHMARK(BM_ReadMixedBook)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadInlineStrings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadSharedStrings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RefuseHugePivotCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
