// Printing: the PDF of a 2,000 × 10 sheet of numbers and words (and of the same sheet in
// three more scripts), the print preview of a 100-page sheet (the page break preview reruns
// it after each change), the band split over every row of a sheet and the page grid's hit
// tests (five of them an iteration).
//
// Medians measured on the 15-core build machine under a load of 20 to 25 (RelWithDebInfo):
// the 2,000 × 10 sheet's PDF (45 pages) 46.8 ms, against an aim of 70 ms (LibreOffice
// 7.4's PDF step of the same sheet is near 0.7 s); the 100-page preview 0.44 ms, against a
// frame's 16.7 ms; the band split over 1,048,576 rows 4.4 ms; five page-grid hit tests
// 158 ns. The sheet in Cyrillic, Greek and some 3,000 distinct Han characters, whose PDF
// embeds subsets of three faces (2.7 MB), 85.5 ms beside the plain sheet's 49.6 ms in the
// same run (a lighter load).
//
// With the streams compressed (Flate, level 1), on one core under a load of 10 to 16: the
// 2,000 × 10 sheet's PDF 212 KB (1.80 MB before) in 33 to 41 ms against 29 to 49 ms before
// in the same minutes; the 100-page sheet's 476 KB (4.06 MB before) in 74 to 125 ms against
// 66 to 90 ms (the machine's load moved more than the two differ). Beside LibreOffice
// (scripts/perf-vs-libreoffice --only "export pdf", 7 rounds on 4 cores, load 11): our
// export of that sheet 126 ms (86 to 142) and 465 KB, LibreOffice's 681 ms (558 to 905) and
// 351 KB, a size ratio of 1.33 against the aim of 1.5.
//
// The layout of 100,000 rows whose last column holds notes running over the empty cells after
// them: 103 ms of processor time (wall 245 to 266 ms, 4 cores, load 55 to 73, RelWithDebInfo),
// nearly all of it measuring the notes' glyphs; the 2,000 × 10 sheet's PDF 36.8 ms and the
// 100-page preview 0.49 ms of processor time in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/paper.h"
#include "cellwright_engine/session.h"
#include "cmd/print/print.h"
#include "perf_books.h"
#include "plv_base/utf8.h"

namespace {

using cellwright_calc::perf_books::print_book;
using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::Session;
using cellwright_model::workbook::Workbook;
namespace print = cellwright_engine::cmd::print;

// The same sheet with its words in Cyrillic, Greek and Chinese: some 3,000 distinct Han
// characters, so the PDF embeds large subsets of three faces.
Workbook scripts(std::uint32_t rows) {
  static const char* kWords[] = {"Север", "Νότος", "Восток", "Δύση"};
  Workbook wb = print_book(rows);
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    std::string han;
    for (std::uint32_t k = 0; k < 3; ++k)
      plv_base::utf8::append(han, static_cast<char32_t>(0x4E00 + (r * 3 + k) % 3000));
    sh->set_value(r, 1, Value::text(std::string(kWords[r % 4]) + " " + std::to_string(r)));
    sh->set_value(r, 4, Value::text(han));
  }
  return wb;
}

void open(Session& s, Workbook wb) {
  s.add_document(DocState(std::move(wb), std::nullopt, "Bench"));
}

// The PDF of a workbook, with its page count and size as counters.
void build_pdf_of(benchmark::State& state, Workbook wb) {
  Session s;
  open(s, std::move(wb));
  std::size_t pages = 0, bytes = 0;
  for (auto _ : state) {
    auto r = print::build_pdf(s, cellwright_engine::cmd::Json::object(), "file.exportPdf");
    pages = std::get<print::Rendered>(r).pages;
    bytes = std::get<print::Rendered>(r).bytes.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_BuildPdf2000x10(benchmark::State& state) { build_pdf_of(state, print_book(2000)); }
BENCHMARK(BM_BuildPdf2000x10)->Unit(benchmark::kMillisecond);

void BM_BuildPdf2000x10Scripts(benchmark::State& state) { build_pdf_of(state, scripts(2000)); }
BENCHMARK(BM_BuildPdf2000x10Scripts)->Unit(benchmark::kMillisecond);

// The 100-page sheet that scripts/perf-vs-libreoffice exports on both sides ("export pdf
// print-100"): aims, the file within 1.5 times LibreOffice's size and its time no longer.
void BM_BuildPdf100Pages(benchmark::State& state) { build_pdf_of(state, print_book(4500)); }
BENCHMARK(BM_BuildPdf100Pages)->Unit(benchmark::kMillisecond);

void BM_PrintPreview100Pages(benchmark::State& state) {
  // 45 rows to a Letter page and ten columns to its width: 4,500 rows are 100 pages.
  Session s;
  open(s, print_book(4500));
  for (auto _ : state) {
    auto r = s.execute("file.printPreview", "{}");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PrintPreview100Pages)->Unit(benchmark::kMillisecond);

void BM_SplitBandsAllRows(benchmark::State& state) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 1048576; r += 97) sh->rows[r].size = 31;
  print::SheetLayout l;
  l.range = cellwright_core::addr::RangeRef(cellwright_core::addr::CellRef(0, 0),
                                            cellwright_core::addr::CellRef(1048575, 0));
  l.margins = {50.4f, 50.4f, 54, 54, 21.6f, 21.6f};
  l.scale = 0.1f;  // about 450 rows a band: every row is visited, in some 2,300 bands
  for (auto _ : state) {
    auto b = print::split_bands(*sh, l, 1u << 20);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_SplitBandsAllRows)->Unit(benchmark::kMillisecond);

// The layout of a sheet of 100,000 rows of words and a last column of long notes: every text
// is weighed for the empty cells it runs over (the notes run four columns on).
void BM_LayoutLongTexts100k(benchmark::State& state) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 100000; ++r) {
    for (std::uint32_t c = 0; c < 4; ++c)
      sh->set_value(r, c, Value::text("Word " + std::to_string(r * 4 + c)));
    sh->set_value(r, 4, Value::text("A note on row " + std::to_string(r) +
                                        " that runs on over the empty cells after it"));
  }
  for (auto _ : state) {
    auto l = print::layouts(wb, print::PrintOptions{});
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(BM_LayoutLongTexts100k)->Unit(benchmark::kMillisecond);

void BM_PageGridHitTests(benchmark::State& state) {
  Workbook wb = print_book(2000);
  for (std::uint32_t r = 0; r < 2000; r += 13) wb.sheet_mut(0)->rows[r].size = 33;
  const auto grid = *cellwright_engine::paper::PageGrid::build(wb, 0, 5000, 200);
  double x = 0, y = 0;
  for (auto _ : state) {
    x = x > 20000 ? 0 : x + 97.3;
    y = y > 90000 ? 0 : y + 411.7;
    benchmark::DoNotOptimize(grid.row_at(y));
    benchmark::DoNotOptimize(grid.col_at(x));
    benchmark::DoNotOptimize(grid.page_at(x, y));
    benchmark::DoNotOptimize(grid.on_cells(x, y));
    benchmark::DoNotOptimize(grid.hf_zone_at(x, y));
  }
}
BENCHMARK(BM_PageGridHitTests);

}  // namespace
