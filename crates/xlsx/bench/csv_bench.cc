// read_csv of 1,000,000 fields (100,000 rows by 10 columns): 55 % numbers, 45 % texts of 3 to 8
// letters, some quoted with a delimiter inside; with typed conversion and as plain text; and the
// export of the typed workbook. Reports cells a second.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "cellwright_model/sheet.h"
#include "cellwright_xlsx/csv.h"

namespace {

// Times CSV import and export on one generated text. The text is built on the first call of text()
// and kept, so both benchmarks work on the same bytes, and the fixed seed keeps them the same from
// run to run. The import benchmark parses it in each iteration; the export benchmark parses it
// once before its loop and times the writing alone.
std::vector<std::uint8_t> make_text() {
  std::mt19937 rng(42);
  std::string s;
  for (int r = 0; r < 100000; ++r) {
    for (int c = 0; c < 10; ++c) {
      if (c) s.push_back(',');
      if (rng() % 100 < 55) {
        // The cast has to come before the subtraction: the generator's values are unsigned, so a
        // draw of 123 would wrap round instead of giving -49877.
        s += std::to_string(static_cast<int>(rng() % 100000) - 50000) + "." +
             std::to_string(rng() % 100);
      } else {
        std::string w;
        const int len = 3 + static_cast<int>(rng() % 6);
        for (int k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
        // One text in ten becomes a quoted pair such as "abc, abc"; its comma belongs to the
        // field, so the row still has ten.
        s += (rng() % 10 == 0) ? "\"" + w + ", " + w + "\"" : w;
      }
    }
    s += "\r\n";
  }
  return {s.begin(), s.end()};
}

const std::vector<std::uint8_t>& text() {
  static const auto t = make_text();
  return t;
}

void BM_ReadCsv(benchmark::State& state) {
  cellwright_xlsx::csv::CsvOptions o;
  o.convert = static_cast<std::uint8_t>(state.range(0));
  for (auto _ : state) {
    auto wb = cellwright_xlsx::csv::read_csv(text(), o);
    if (!wb) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(wb);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
}
BENCHMARK(BM_ReadCsv)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_WriteCsv(benchmark::State& state) {
  // Parsed ahead of the loop, so the export time leaves out the import.
  auto wb = cellwright_xlsx::csv::read_csv(text(), {});
  if (!wb) {
    state.SkipWithError("read failed");
    return;
  }
  auto cell_text = [](const auto&, const cellwright_model::sheet::Sheet& s, std::uint32_t r,
                      std::uint32_t c) {
    auto v = s.value(r, c);
    return v.is_text() ? std::string(v.as_text()) : std::string();
  };
  for (auto _ : state) {
    auto out = cellwright_xlsx::csv::write_csv_limited(*wb, *wb->sheet(0), 0,
                                                       cellwright_xlsx::csv::kDefaultLimit, cell_text);
    if (!out) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond);

}  // namespace
