// Legend entries and swatches, point colours and category labels.

#include <algorithm>
#include <cmath>

#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_chart/trend.h"

namespace cellwright_chart::render {

using K = cellwright_model::features::ChartKind;

namespace {

// Caps the entries of charts that list points instead of series; points past it get none.
constexpr std::size_t kMaxPointEntries = 20000;

// The kind that decides a series' legend treatment: outside a Combo chart the chart's kind wins
// whatever the series says, and inside one a series itself marked Combo counts as a Line.
K effective(const Chart& chart, const SeriesData& s) {
  if (chart.kind != K::Combo) return chart.kind;
  return s.kind == K::Combo ? K::Line : s.kind;
}

Swatch swatch_of(K k) {
  switch (k) {
    case K::Line:
    case K::LineStacked:
    case K::ScatterLines:
    case K::Radar:
      return Swatch::Line;
    case K::LineMarkers:
      return Swatch::LineMarker;
    case K::Scatter:
    case K::Bubble:
      return Swatch::Marker;
    default:
      return Swatch::Box;
  }
}

// Kinds whose trendlines get legend entries. Stacked kinds and Radar are not among them, so
// trendlines on their series are skipped.
bool trend_legend(K k) {
  return k == K::ColumnClustered || k == K::BarClustered || k == K::Line || k == K::LineMarkers ||
         k == K::Area || k == K::Scatter || k == K::ScatterLines || k == K::Bubble;
}

}  // namespace

// The order matters: side_legend and band_legend drop entries from the end when room runs out, so
// trendlines follow after the last series. An empty result makes render leave the whole plot to
// the chart.
std::vector<LegendEntry> legend_entries(const Chart& chart, const ChartData& data) {
  std::vector<LegendEntry> out;
  if (chart.legend == cellwright_model::features::LegendPos::None) return out;
  switch (chart.kind) {
    case K::Pie:
    case K::Doughnut:
    case K::Treemap:
    case K::Sunburst: {
      if (data.series.empty()) return out;
      // The first series alone supplies the points. It may have more values than there are
      // categories or colours, which cat_label and point_color allow for.
      const std::size_t n = std::min(data.series.front().values.size(), kMaxPointEntries);
      for (std::size_t i = 0; i < n; ++i)
        out.push_back({cat_label(data, i), point_color(data, i), Swatch::Box});
      return out;
    }
    case K::Histogram:
    case K::Funnel:
    case K::Stock:
      return out;
    case K::Waterfall:
      if (data.series.empty()) return out;
      out.push_back({"Increase", kIncrease, Swatch::Box});
      out.push_back({"Decrease", kDecrease, Swatch::Box});
      out.push_back({"Total", data.series.front().color, Swatch::Box});
      return out;
    default:
      break;
  }
  const std::size_t n = std::min<std::size_t>(data.series.size(), 255);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = data.series[i];
    out.push_back({s.name, s.color, swatch_of(effective(chart, s))});
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = data.series[i];
    if (!trend_legend(effective(chart, s))) continue;
    for (std::size_t t = 0; t < s.trendlines.size() && t < 16; ++t) {
      const auto& tl = s.trendlines[t];
      out.push_back({tl.name ? *tl.name : trend::auto_name(tl.kind, s.name), tl.resolved_color,
                     Swatch::Line});
    }
  }
  return out;
}

// Width taken up before the label: 7.2 + 4 = 11.2 for a box, 14.4 + 4 = 18.4 otherwise. It must
// agree with the sizes in draw_swatch, or labels would run into their swatches.
float swatch_room(Swatch s) { return (s == Swatch::Box ? 7.2f : 14.4f) + 4; }

// x is the swatch's left edge and y its vertical centre, so the box starts 3.6 above y and a
// marker sits 7.2 in, at the middle of a line swatch's width.
void draw_swatch(Ctx& ctx, Swatch s, Rgba colour, float x, float y) {
  switch (s) {
    case Swatch::Box:
      ctx.push(Prim::Rect{x, y - 3.6f, 7.2f, 7.2f, 0, colour, std::nullopt});
      return;
    case Swatch::Line:
      ctx.hline(colour, x, x + 14.4f, y, 2);
      return;
    case Swatch::LineMarker:
      ctx.hline(colour, x, x + 14.4f, y, 2);
      ctx.push(Prim::Circle{x + 7.2f, y, 2.52f, colour, std::nullopt});
      return;
    case Swatch::Marker:
      ctx.push(Prim::Circle{x + 7.2f, y, 2.88f, colour, std::nullopt});
      return;
  }
}

Rgba point_color(const ChartData& data, std::size_t i) {
  // The first slice takes the first series' colour: the palette's first where it has none of
  // its own, also when the series drawn first is a later one (those before it hidden), whose
  // place's colour would repeat the second slice's.
  if (i == 0 && !data.series.empty() &&
      !(data.series.front().palette_color && !data.point_colors.empty()))
    return data.series.front().color;
  // Colours repeat once the points outnumber them: with 5 colours, point 7 takes index 2.
  if (!data.point_colors.empty()) return data.point_colors[i % data.point_colors.size()];
  return resolve::series_color(cellwright_model::style::Theme::default_theme(), i);
}

std::string cat_label(const ChartData& data, std::size_t i) {
  if (i < data.categories.size()) return data.categories[i];
  return std::to_string(i + 1);
}

// Maps lo to 0 and hi to 1. Values off the scale stop half a span outside it, so 30 on a scale of
// 0 to 10 gives 1.5 rather than 3. A span that is zero, negative or not finite gives 0 instead of
// a division.
double share(double v, double lo, double hi) {
  const double span = hi - lo;
  if (!std::isfinite(v) || !(std::isfinite(span) && span > 0)) return 0;
  return std::clamp((v - lo) / span, -0.5, 1.5);
}

// Weighs the channels by perceived brightness: a fill of 255, 255, 0 scores about 226 and gets
// dark text, while 0, 0, 255 scores about 29 and gets white.
Rgba text_on(Rgba fill) {
  const double l = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
  return l >= 150 ? kDarkText : kWhite;
}

// With widest 50, gap 6 and cap 40 the margin is 40 and the text room 34. Below the cap the room
// is widest itself, not margin minus gap, so rounding can't make it narrower than the longest
// label.
LabelMargin label_margin(float widest, float gap, float cap) {
  const float margin = std::min(widest + gap, cap);
  return {margin, margin < widest + gap ? margin - gap : widest};
}

std::vector<std::pair<double, std::string>> ValAxis::labels() const {
  std::vector<std::pair<double, std::string>> out;
  for (double t : scale.ticks()) out.emplace_back(t, fmt->format(t, scale.step));
  return out;
}

}  // namespace cellwright_chart::render
