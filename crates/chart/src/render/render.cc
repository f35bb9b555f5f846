// The render entry: the skeleton every kind shares (background, title, legend, axis titles),
// then the family that draws the kind into what is left.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cellwright_chart/render.h"
#include "limits.h"
#include "plv_base/utf8.h"

namespace cellwright_chart::render {

using cellwright_model::features::LegendPos;

namespace {

constexpr std::size_t kMaxCategories = 100000;
constexpr std::size_t kMaxSeries = 255;
constexpr std::size_t kMaxValues = 100000;
constexpr float kRow = 14.4f;
constexpr float kLegendGap = 11.7f;
constexpr float kLegendSize = 9;

std::string_view trim(std::string_view s) { return plv_base::utf8::trim_white_space(s); }

// Bounds a list in place. A value that is not finite becomes a gap instead of being removed, so
// later values keep their index and their category. The limit of 1e300 lets two values be
// subtracted without overflowing a double.
void tame(std::vector<std::optional<double>>& v) {
  if (v.size() > kMaxValues) v.resize(kMaxValues);
  for (auto& x : v) {
    if (!x) continue;
    if (!std::isfinite(*x)) {
      x.reset();
    } else {
      *x = std::clamp(*x, -1e300, 1e300);
    }
  }
}

// The bounded working copy every step below reads.
ChartData clip(const ChartData& in) {
  // Copies first and trims the copy, so the caller's data stays as it was. Dates go through tame
  // as well, since they are numbers that may be missing or not finite.
  ChartData d;
  d.categories.assign(in.categories.begin(),
                      in.categories.begin() + static_cast<std::ptrdiff_t>(
                                                  std::min(in.categories.size(), kMaxCategories)));
  if (in.category_dates) {
    const auto& dates = *in.category_dates;
    d.category_dates.emplace(
        dates.begin(),
        dates.begin() + static_cast<std::ptrdiff_t>(std::min(dates.size(), kMaxCategories)));
    tame(*d.category_dates);
  }
  d.date_format = in.date_format;
  d.date_system_1904 = in.date_system_1904;
  d.point_colors.assign(in.point_colors.begin(),
                        in.point_colors.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                      in.point_colors.size(), kMaxCategories)));
  // The cap counts input series before hidden ones are dropped: of 300 series with 10 hidden among
  // the first 255, 245 remain. Everything after this sees visible series alone, so a hidden one
  // has no legend entry.
  const std::size_t n = std::min(in.series.size(), kMaxSeries);
  for (std::size_t i = 0; i < n; ++i)
    if (!in.series[i].hidden) d.series.push_back(in.series[i]);
  for (auto& s : d.series) {
    tame(s.values);
    if (s.x_values) tame(*s.x_values);
    if (s.bubble_sizes) tame(*s.bubble_sizes);
    if (s.trendlines.size() > limits::kMaxTrendlines) s.trendlines.resize(limits::kMaxTrendlines);
  }
  return d;
}

// Written as positive tests, so a NaN size fails. The legend code relies on this check, because it
// converts heights to row counts.
bool drawable(const Box& b) {
  return std::isfinite(b.w) && std::isfinite(b.h) && b.w > 4 && b.h > 4;
}

// Draws a column of entries at one side and shrinks plot to what is left. It expects plot.x to
// equal pad, which holds because render has changed just the top and height by then.
void side_legend(Ctx& ctx, const std::vector<LegendEntry>& entries, Box& plot, float pad,
                 bool right) {
  float widest = 0;
  for (const auto& e : entries)
    widest = std::max(widest, swatch_room(e.swatch) + ctx.width(e.label, false, kLegendSize));
  // The legend takes at most 35% of the width; longer labels are shortened by fit below.
  const float lw = std::min(widest, 0.35f * plot.w);
  // A height of 100 holds floor(100 / 14.4) = 6 rows, and entries past those are left out. One row
  // is kept even when the plot is lower than a row.
  const std::size_t rows =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(plot.h / kRow)));
  const std::size_t shown = std::min(rows, entries.size());
  const float top = plot.y + std::max(plot.h - static_cast<float>(shown) * kRow, 0.0f) / 2;
  const float x = right ? pad + plot.w - lw : pad;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& e = entries[i];
    const float yc = top + kRow * (static_cast<float>(i) + 0.5f);
    const float room = swatch_room(e.swatch);
    draw_swatch(ctx, e.swatch, e.color, x, yc);
    // The extra 0.5 absorbs rounding: for the widest entry, lw - room should equal the label's own
    // width, and a hair less could shorten a label that fits.
    ctx.text(ctx.fit(e.label, kLegendSize, std::max(lw - room, 0.0f) + 0.5f), kText, 0, 1, x + room,
             yc, kLegendSize);
  }
  plot.w -= lw + 8;
  if (!right) plot.x = pad + lw + 8;
}

// Lays entries out in centred rows across the plot's width, then takes the rows' height off plot.
// Placement is decided before drawing, since a row's start depends on its full width and a bottom
// band's top on the number of rows.
void band_legend(Ctx& ctx, const std::vector<LegendEntry>& entries, Box& plot, float pad,
                 bool bottom) {
  // Rows may fill three tenths of the height: at 200, floor(60 / 14.4) gives 4.
  const std::size_t max_rows =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(0.3f * plot.h / kRow)));
  struct Placed {
    std::size_t entry;
    float width;
  };
  std::vector<std::vector<Placed>> rows;
  std::vector<float> row_width;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    const float w =
        std::min(swatch_room(e.swatch) + ctx.width(e.label, false, kLegendSize), plot.w);
    // An entry that would overrun starts a new row: at width 200, a row of 150 plus the 11.7 gap
    // plus 45 makes 206.7 and wraps. The width cap above means one entry alone fits a row.
    if (!rows.empty() && !rows.back().empty() && row_width.back() + kLegendGap + w > plot.w) {
      // Stops at the first entry without a row, so a shorter later entry is not pulled forward out
      // of order.
      if (rows.size() >= max_rows) break;
      rows.emplace_back();
      row_width.push_back(0);
    }
    if (rows.empty()) {
      rows.emplace_back();
      row_width.push_back(0);
    }
    if (!rows.back().empty()) row_width.back() += kLegendGap;
    rows.back().push_back({i, w});
    row_width.back() += w;
  }
  const float block = static_cast<float>(rows.size()) * kRow;
  const float top = bottom ? plot.y + plot.h - block : plot.y;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    float x = pad + std::max(plot.w - row_width[r], 0.0f) / 2;
    const float yc = top + kRow * (static_cast<float>(r) + 0.5f);
    for (const Placed& p : rows[r]) {
      const auto& e = entries[p.entry];
      const float room = swatch_room(e.swatch);
      draw_swatch(ctx, e.swatch, e.color, x, yc);
      ctx.text(ctx.fit(e.label, kLegendSize, std::max(p.width - room, 0.0f) + 0.5f), kText, 0, 1,
               x + room, yc, kLegendSize);
      x += p.width + kLegendGap;
    }
  }
  // The 4 is clearance between band and plot. A bottom band just shortens the plot, while a top
  // one must move its start down too.
  plot.h -= block + 4;
  if (!bottom) plot.y += block + 4;
}

}  // namespace

bool Box::degenerate() const { return !drawable(*this); }

// Works from the outside in: title, legend and axis titles each draw into plot and then shrink it,
// so their order decides who gets space first. The family function receives the remainder.
std::vector<Prim> render(const Chart& chart, const ChartData& input, const Measure& measure,
                         float W, float H) {
  // An unusable size yields an empty list, without even the background.
  if (!std::isfinite(W) || !std::isfinite(H) || W < 1 || H < 1 || W > 1e7f || H > 1e7f) return {};
  const ChartData data = clip(input);
  Ctx ctx(measure);
  ctx.push(Prim::Rect{0, 0, W, H, 0, kWhite, Stroke{kBorder, 1}});
  // A 400 by 300 chart gives 0.04 * 300 = 12, held to 10.
  const float pad = std::clamp(0.04f * std::min(W, H), 2.0f, 10.0f);
  Box plot{pad, pad, W - 2 * pad, H - 2 * pad};

  std::string title;
  // A title that is set but blank still takes this branch, so it suppresses the automatic title
  // and reserves no space.
  if (chart.title) {
    title = std::string(trim(*chart.title));
  } else if (data.series.size() == 1 && !data.series.front().place_name) {
    // The automatic title of a chart of one series is the series' own name; a series known
    // only by its place ("Series1") leaves the chart untitled, as Excel shows it.
    title = data.series.front().name;
  }
  if (!title.empty()) {
    // The size scales with height up to 14: a height of 100 gives 12. At 300 the size is 14, a
    // line takes 18.2, and 90 / 18.2 allows 4 lines.
    const float ts = std::clamp(0.12f * H, 4.0f, 14.0f);
    // A title of several lines (paragraphs in a file) stands line under line, each fitted to
    // the width; the lines past what three tenths of the chart's height hold are left out.
    const std::size_t most = static_cast<std::size_t>(std::max(1.0f, 0.3f * H / (1.3f * ts)));
    std::size_t lines = 0;
    // Blank lines inside the title keep their height. The bound includes title.size() so that text
    // after the last line break, even if empty, counts as a line.
    for (std::size_t at = 0; at <= title.size() && lines < most; ++lines) {
      const std::size_t nl = std::min(title.find('\n', at), title.size());
      const std::string_view line = trim(std::string_view(title).substr(at, nl - at));
      ctx.text(ctx.fit(line, ts, W - 2 * pad), kText, 1, 0, W / 2,
               pad + 1.3f * ts * static_cast<float>(lines), ts);
      at = nl + 1;
    }
    const float block = 1.3f * ts * static_cast<float>(lines) + 4;
    plot.y = pad + block;
    plot.h -= block;
  }

  const auto entries = legend_entries(chart, data);
  if (!entries.empty() && drawable(plot)) {
    switch (chart.legend) {
      case LegendPos::Left:
      case LegendPos::Right:
        side_legend(ctx, entries, plot, pad, chart.legend == LegendPos::Right);
        break;
      case LegendPos::Top:
      case LegendPos::Bottom:
        band_legend(ctx, entries, plot, pad, chart.legend == LegendPos::Bottom);
        break;
      case LegendPos::None:
        break;
    }
  }

  using K = cellwright_model::features::ChartKind;
  if (drawable(plot) && !data.series.empty()) {
    // These kinds return before the axis titles, so x_title and y_title are not drawn for them.
    switch (chart.kind) {
      case K::Pie:
      case K::Doughnut:
      case K::Sunburst:
        pie(ctx, chart, data, plot);
        return finalize(std::move(ctx.prims), W, H);
      case K::Radar:
        radar(ctx, chart, data, plot);
        return finalize(std::move(ctx.prims), W, H);
      case K::Funnel:
        funnel(ctx, chart, data, plot);
        return finalize(std::move(ctx.prims), W, H);
      case K::Treemap:
        treemap(ctx, chart, data, plot);
        return finalize(std::move(ctx.prims), W, H);
      default:
        break;
    }
    // Each axis title stands beside its axis: the category axis's (x_title) runs down the left
    // of horizontal bars, and the value axis's (y_title) along their foot.
    const bool bars = chart.kind == K::BarClustered || chart.kind == K::BarStacked ||
                      chart.kind == K::BarStacked100;
    const std::optional<std::string>& foot = bars ? chart.y_title : chart.x_title;
    const std::optional<std::string>& side = bars ? chart.x_title : chart.y_title;
    // Comes before the side title, which is then fitted to and centred on the height left above
    // this one.
    if (foot) {
      const std::string_view t = trim(*foot);
      if (!t.empty()) {
        ctx.text(ctx.fit(t, 10, plot.w), kText, 1, 2, plot.x + plot.w / 2, plot.y + plot.h, 10);
        plot.h -= 16;
      }
    }
    bool go_on = true;
    if (side) {
      const std::string_view t = trim(*side);
      if (!t.empty()) {
        // Turned by a quarter, the text runs along the height, hence plot.h as its limit. If
        // nothing fits, the strip of 16 is still taken.
        std::string fitted = ctx.fit(t, 10, plot.h);
        if (!fitted.empty()) {
          Prim::Text p;
          p.text = std::move(fitted);
          p.x = plot.x;
          p.y = plot.y + plot.h / 2;
          p.size = 10;
          p.color = kText;
          p.rotation = -std::numbers::pi_v<float> / 2;
          p.h_align = 1;
          p.v_align = 0;
          ctx.push(std::move(p));
        }
        plot.w -= 16;
        plot.x += 16;
        go_on = std::isfinite(plot.w);
      }
    }
    // Checked again because the axis titles may have used up the last of the room; the chart then
    // ends with what is already drawn.
    if (go_on && drawable(plot)) {
      switch (chart.kind) {
        case K::BarClustered:
        case K::BarStacked:
        case K::BarStacked100:
          cartesian(ctx, chart, data, plot, true);
          break;
        case K::Scatter:
        case K::ScatterLines:
        case K::Bubble:
          scatter(ctx, chart, data, plot);
          break;
        case K::Histogram:
          histogram(ctx, chart, data, plot);
          break;
        case K::Waterfall:
          waterfall(ctx, chart, data, plot);
          break;
        case K::BoxWhisker:
          box_whisker(ctx, chart, data, plot);
          break;
        case K::Stock:
          stock(ctx, chart, data, plot);
          break;
        default:
          cartesian(ctx, chart, data, plot, false);
          break;
      }
    }
  }
  return finalize(std::move(ctx.prims), W, H);
}

}  // namespace cellwright_chart::render
