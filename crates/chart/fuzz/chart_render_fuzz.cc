// A chart record and its resolved data made from the bytes (any kind, legend, titles, sizes,
// numbers including NaN, infinities and huge values), rendered; every primitive must end
// inside the box, as finalize promises.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cellwright_chart/render.h"
#include "prims_json.h"

namespace {

// Hands out the input front to back as values; p and left move together, so p + left stays the end
// of the input.
struct ChartBytes {
  const std::uint8_t* p;
  std::size_t left;
  std::uint8_t byte() {
    // Zeros past the end turn the later counts into 0, so decoding finishes on input of any
    // length, even none.
    if (!left) return 0;
    --left;
    return *p++;
  }
  // A first byte divisible by 6 takes eight more as the raw bits of a double, which is where NaN
  // and infinities come from; otherwise two bytes give eighths from -4096 to 4095.875.
  double number() {
    if (byte() % 6 == 0) {
      std::uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    return static_cast<double>(static_cast<std::int16_t>(byte() << 8 | byte())) / 8.0;
  }
  std::string text() {
    // std::min takes left by reference, so the cap counts what remains after the length byte is
    // taken; the text is at most 15 bytes.
    const std::size_t len = std::min<std::size_t>(byte() % 16, left);
    std::string s(reinterpret_cast<const char*>(p), len);
    p += len;
    left -= len;
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using cellwright_model::features::ChartKind;
  ChartBytes in{data, size};
  cellwright_model::features::Chart chart;
  chart.kind = static_cast<ChartKind>(in.byte() % 25);
  chart.legend = static_cast<cellwright_model::features::LegendPos>(in.byte() % 5);
  const std::uint8_t flags = in.byte();
  chart.data_labels = flags & 1;
  chart.gridlines = flags & 2;
  if (flags & 4) chart.title = in.text();
  if (flags & 8) chart.x_title = in.text();
  if (flags & 16) chart.y_title = in.text();
  // Nothing bounds the box here: W and H can be negative, zero or NaN.
  const float W = static_cast<float>(in.number()), H = static_cast<float>(in.number());
  cellwright_chart::ChartData d;
  for (int i = in.byte() % 12; i > 0; --i) d.categories.push_back(in.text());
  for (int s = in.byte() % 6; s > 0; --s) {
    cellwright_chart::SeriesData sd;
    sd.name = in.text();
    sd.kind = static_cast<ChartKind>(in.byte() % 25);
    const std::uint8_t f = in.byte();
    sd.secondary = f & 1;
    sd.smooth = f & 2;
    sd.color = {in.byte(), in.byte(), in.byte(), 255};
    // Long lists now and then, so the caps are reached.
    const std::size_t n = f & 4 ? 3000 + in.byte() * 100 : in.byte() % 40;
    // The count can reach 28,500, but the loop ends with the input; a missing value costs one
    // byte, a present one normally at least four.
    for (std::size_t k = 0; k < n && in.left; ++k) {
      const std::uint8_t m = in.byte();
      sd.values.push_back(m % 7 ? std::optional<double>(in.number()) : std::nullopt);
    }
    if (f & 8) {
      sd.x_values.emplace();
      // This list can end up shorter than values when the bytes run out, so rendering meets lists
      // of unequal length.
      for (std::size_t k = 0; k < sd.values.size() && in.left; ++k)
        sd.x_values->push_back(in.number());
    }
    if (f & 16) {
      sd.bubble_sizes.emplace();
      for (std::size_t k = 0; k < sd.values.size() && in.left; ++k)
        sd.bubble_sizes->push_back(in.number());
    }
    for (int t = in.byte() % 3; t > 0; --t) {
      cellwright_chart::TrendlineData tl;
      tl.kind.type = static_cast<cellwright_model::features::TrendlineKind::Type>(in.byte() % 6);
      tl.kind.order = in.byte();
      tl.kind.period = in.byte();
      tl.forward = in.number();
      tl.backward = in.number();
      if (in.byte() & 1) tl.intercept = in.number();
      tl.display_equation = true;
      tl.display_r_squared = true;
      tl.dash = static_cast<cellwright_model::features::LineDash>(in.byte() % 11);
      sd.trendlines.push_back(tl);
    }
    d.series.push_back(std::move(sd));
  }
  for (int i = in.byte() % 4; i > 0; --i)
    d.point_colors.push_back({in.byte(), in.byte(), in.byte(), 255});
  const cellwright_chart::tools::FixedMeasure measure;
  const auto prims = cellwright_chart::render::render(chart, d, measure, W, H);
  // An empty list passes, since a degenerate box renders to one; otherwise a single primitive
  // outside the box traps, which the fuzzer reports as a crash.
  if (!prims.empty() && !cellwright_chart::tools::outside_box(prims, W, H).empty())
    __builtin_trap();
  return 0;
}
