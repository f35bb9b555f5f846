// Reading and writing a sheet of 10,000 shapes and 1,000 pictures, and the relationship-id
// rewriting of kept XML in MB/s. BM_WriteObjects can also leave its file for a by-hand
// comparison with LibreOffice (PLV_OBJECTS_OUT names the path).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"

namespace {

using namespace cellwright_model;

// The tail depends on the seed and wraps to a byte, seed * 31 + i modulo 256. Seed 0 starts it at
// 0 and seed 1 at 31, while seeds 256 apart give equal bytes, so the 1,000 pictures of objects()
// have 256 distinct contents.
std::vector<std::uint8_t> small_png(std::uint32_t seed) {
  std::vector<std::uint8_t> b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0,
                                 0,    0x0D, 'I',  'H',  'D',  'R',  0,    0,    0, 8,
                                 0,    0,    0,    8,    8,    2,    0,    0,    0};
  for (int i = 0; i < 200; ++i) b.push_back(static_cast<std::uint8_t>(seed * 31 + i));
  return b;
}

const workbook::Workbook& objects() {
  // Built on the first call and shared by the write and read benchmarks, which both call objects()
  // ahead of their loops to keep the building out of the times.
  static const workbook::Workbook wb = [] {
    workbook::Workbook b;
    auto& s = *b.sheets[0];
    for (std::uint32_t i = 0; i < 10000; ++i) {
      features::Shape sh;
      sh.kind = static_cast<features::ShapeKind>(i % 7);
      // Shapes 5,000 apart share an anchor: i = 1 and i = 5001 both give (3, 1), as 15003 % 5000
      // is 3 and 5001 % 40 is 1. Their widths still differ, 51 and 71.
      sh.anchor.cell = cellwright_core::addr::CellRef(i * 3 % 5000, i % 40);
      sh.anchor.width = 50 + i % 30;
      sh.anchor.height = 20 + i % 10;
      // The unsigned product wraps, and as the factor is odd no two shapes get the same one.
      sh.fill = style::Color::rgb(i * 2654435761u);
      if (i % 3 == 0) sh.text = "Shape " + std::to_string(i);
      s.shapes.push_back(std::move(sh));
    }
    for (std::uint32_t i = 0; i < 1000; ++i) {
      features::Image img;
      img.data = small_png(i);
      img.mime = "image/png";
      // 45 lies past the 0 to 39 of the shapes, so no picture shares an anchor with a shape.
      img.anchor.cell = cellwright_core::addr::CellRef(i * 5, 45);
      img.anchor.width = 64;
      img.anchor.height = 40;
      s.images.push_back(std::move(img));
    }
    return b;
  }();
  return wb;
}

void BM_WriteObjects(benchmark::State& state) {
  cellwright_formula::install_model_syntax();
  const auto& wb = objects();
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    if (!bytes) state.SkipWithError("write failed");
    size = bytes->size();
    // This runs inside the timed loop: with the variable set, the figures include writing the
    // file, once an iteration.
    if (const char* out = std::getenv("PLV_OBJECTS_OUT")) {
      std::ofstream f(out, std::ios::binary);
      f.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    }
    benchmark::DoNotOptimize(bytes);
  }
  // 10,000 shapes and 1,000 pictures an iteration, divided by the elapsed time: 10 iterations in 2
  // s show as 55,000 a second.
  state.counters["objects/s"] =
      benchmark::Counter(11000.0 * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteObjects)->Unit(benchmark::kMillisecond);

void BM_ReadObjects(benchmark::State& state) {
  cellwright_formula::install_model_syntax();
  auto bytes = cellwright_xlsx::write::write_xlsx(objects(), cellwright_xlsx::XlsxKind::Xlsx);
  if (!bytes) {
    state.SkipWithError("write failed");
    return;
  }
  for (auto _ : state) {
    auto r = cellwright_xlsx::read::read_xlsx(*bytes);
    // The counts must match those of objects(); a change there has to be made here and in the
    // 11,000 as well.
    if (!r || r->workbook.sheets[0]->shapes.size() != 10000 ||
        r->workbook.sheets[0]->images.size() != 1000)
      state.SkipWithError("read lost objects");
    benchmark::DoNotOptimize(r);
  }
  state.counters["objects/s"] =
      benchmark::Counter(11000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadObjects)->Unit(benchmark::kMillisecond);

void BM_MapRelIds(benchmark::State& state) {
  std::string f =
      "<root xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
  for (int i = 0; i < 20000; ++i)
    f += "<picture r:id=\"rId" + std::to_string(i) + "\" other=\"x &amp; y\"><t>text</t></picture>";
  f += "</root>";
  for (auto _ : state) {
    // The mapper gives every id a new value, rId12 becoming rId120, so the case of an id without
    // one is not measured.
    auto out = cellwright_xlsx::passthrough::map_rel_ids(
        f, [](std::string_view id) -> std::optional<std::string> { return std::string(id) + "0"; });
    if (!out) state.SkipWithError("rewrite failed");
    benchmark::DoNotOptimize(out);
  }
  // Counts the input's bytes, not those of the output, whose ids are a character longer.
  state.SetBytesProcessed(static_cast<std::int64_t>(f.size()) * state.iterations());
}
BENCHMARK(BM_MapRelIds)->Unit(benchmark::kMillisecond);

}  // namespace
