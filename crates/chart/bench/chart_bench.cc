// The renderer's hot paths: a small column chart resolved and rendered (every frame that
// shows it after an edit), four line series of 100,000 points (a frame while dragging one),
// a 100,000-cell series on a sheet of a million rows, a thousand sparklines evaluated and
// drawn (a grid frame after an edit), and 5,000 bubbles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "cellwright_calc/one_off.h"
#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_chart/sparkline.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace {

using cellwright_core::value::Value;
using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;

// Takes the width from the byte count alone, so no font work enters the timings: ten bytes at size
// 10 measure 55, or 60 in bold.
class Fixed final : public cellwright_chart::Measure {
 public:
  float text_width(std::string_view t, bool bold, float size) const override {
    return static_cast<float>(t.size()) * size * (bold ? 0.6f : 0.55f);
  }
};

// One letter only, so c must stay within 0 to 25: col(1) is B.
std::string col(int c) { return std::string(1, static_cast<char>('A' + c)); }

void BM_ResolveAndRenderColumnChart(benchmark::State& state) {
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  // Row 0 and column 0 hold texts, which become the series names and the categories; the 12 by 6
  // cells inside them hold numbers, such as 8 at B2.
  for (std::uint32_t r = 0; r <= 12; ++r)
    for (std::uint32_t c = 0; c <= 6; ++c)
      s->set_value(
          r, c,
          r == 0 || c == 0 ? Value::text("h" + std::to_string(r + c)) : Value::number(r * 7.0 + c));
  Chart chart;
  chart.kind = ChartKind::ColumnClustered;
  chart.title = "Sales";
  for (int c = 1; c <= 6; ++c) {
    cellwright_model::features::Series ser;
    ser.name = "=" + col(c) + "1";
    ser.categories = "A2:A13";
    ser.values = col(c) + "2:" + col(c) + "13";
    chart.series.push_back(ser);
  }
  const Fixed m;
  for (auto _ : state) {
    // Resolving stays inside the timed loop, so an iteration covers both reading the cells and
    // drawing them.
    const auto data = cellwright_chart::resolve::resolve(wb, 0, chart);
    benchmark::DoNotOptimize(cellwright_chart::render::render(chart, data, m, 480, 300));
  }
}
BENCHMARK(BM_ResolveAndRenderColumnChart)->Unit(benchmark::kMicrosecond);

void BM_RenderFourLinesOfAHundredThousandPoints(benchmark::State& state) {
  // Filled directly, without a workbook, before the timed loop, so that the timings cover
  // rendering alone.
  cellwright_chart::ChartData data;
  for (int s = 0; s < 4; ++s) {
    cellwright_chart::SeriesData sd;
    sd.name = "S" + std::to_string(s);
    // The factor s + 1 gives the lines different frequencies: the first runs through about 16
    // waves, the fourth through about 64.
    for (int i = 0; i < 100000; ++i) sd.values.push_back(std::sin(i * 0.001 * (s + 1)) * 100 + s);
    data.series.push_back(std::move(sd));
  }
  Chart chart;
  chart.kind = ChartKind::Line;
  const Fixed m;
  for (auto _ : state)
    benchmark::DoNotOptimize(cellwright_chart::render::render(chart, data, m, 800, 500));
}
BENCHMARK(BM_RenderFourLinesOfAHundredThousandPoints)->Unit(benchmark::kMillisecond);

void BM_ResolveAHundredThousandCellsOfAMillionRows(benchmark::State& state) {
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  // All million rows are filled although the series reads a tenth of them, so a cost that grows
  // with the sheet rather than the range would show.
  for (std::uint32_t r = 0; r < 1'000'000; ++r) s->set_value(r, 0, Value::number(r));
  Chart chart;
  cellwright_model::features::Series ser;
  ser.values = "A1:A100000";
  chart.series.push_back(ser);
  for (auto _ : state) benchmark::DoNotOptimize(cellwright_chart::resolve::resolve(wb, 0, chart));
}
BENCHMARK(BM_ResolveAHundredThousandCellsOfAMillionRows)->Unit(benchmark::kMillisecond);

// What the grid does for its sparklines after an edit: each source evaluated in its cell on one
// kept evaluator, then drawn into a 20-pixel cell.
void BM_ThousandSparklinesEvaluatedAndDrawn(benchmark::State& state) {
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  // The remainder is 0 to 22 and 8.0 makes the subtraction a double one, so values run from -8 to
  // 14; with an integer 8 the small ones would wrap.
  for (std::uint32_t r = 0; r < 1000; ++r)
    for (std::uint32_t c = 0; c < 50; ++c)
      s->set_value(r, c, Value::number((r * 31 + c * 17) % 23 - 8.0));
  std::vector<std::string> sources;
  // AX is the 50th column, so a range spans exactly the cells filled above in its row; sources[r]
  // names sheet row r + 1.
  for (int r = 1; r <= 1000; ++r)
    sources.push_back("A" + std::to_string(r) + ":AX" + std::to_string(r));
  cellwright_calc::recalc::OneOff eval;
  for (auto _ : state) {
    std::size_t prims = 0;
    for (std::uint32_t r = 0; r < 1000; ++r) {
      // Column index 51 lies beyond the data's 0 to 49, so the range never contains the cell it is
      // evaluated for.
      const auto v = eval.evaluate(wb, 0, r, 51, sources[r]);
      std::vector<std::optional<double>> values;
      for (const auto& x : v.as_array().data)
        values.push_back(cellwright_chart::resolve::number_of(x));
      prims += cellwright_chart::sparkline::render_sparkline(
                   r % 3 == 0 ? cellwright_model::features::SparklineKind::Line
                              : cellwright_model::features::SparklineKind::Column,
                   values, {43, 124, 211, 255}, true, 58, 14)
                   .size();
    }
    benchmark::DoNotOptimize(prims);
  }
}
BENCHMARK(BM_ThousandSparklinesEvaluatedAndDrawn)->Unit(benchmark::kMillisecond);

void BM_RenderFiveThousandBubbles(benchmark::State& state) {
  cellwright_chart::ChartData data;
  cellwright_chart::SeriesData sd;
  sd.name = "B";
  sd.x_values.emplace();
  sd.bubble_sizes.emplace();
  // The remainders repeat after 1000 and 997 steps, so no two of the 5000 bubbles share a centre;
  // i = 1 gives x 44, y 919 and size 2.
  for (int i = 0; i < 5000; ++i) {
    sd.values.push_back((i * 7919) % 1000);
    sd.x_values->push_back((i * 104729) % 997);
    sd.bubble_sizes->push_back(1 + i % 50);
  }
  data.series.push_back(std::move(sd));
  Chart chart;
  chart.kind = ChartKind::Bubble;
  const Fixed m;
  for (auto _ : state)
    benchmark::DoNotOptimize(cellwright_chart::render::render(chart, data, m, 800, 500));
}
BENCHMARK(BM_RenderFiveThousandBubbles)->Unit(benchmark::kMillisecond);

}  // namespace
