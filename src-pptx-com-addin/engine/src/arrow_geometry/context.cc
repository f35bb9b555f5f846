/*
 * Builds the Ctx that arrow placement works from: a Bar for each waterfall column, clustered bar
 * or stacked column, then entries for labels that belong to no bar, and last the vertical limits.
 * Everything ends up in a single frame in which a smaller y means a larger value, so a horizontal
 * chart has its rectangles turned and its bar edges negated and swapped. Bars must exist before
 * the obstacles are read, because an obstacle is first offered to the bar it sits on. Label boxes
 * are measured in canvas coordinates and turned only afterwards.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/arrow_geometry/geometry.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/horizontal.h"

namespace plv_pptx_engine::arrow_geometry {
namespace {

namespace doc = plv_pptx_engine::document;

// A canvas rectangle in the value-up frame of a horizontal chart.
plv_pptx_scene::Rect turned(const plv_pptx_scene::Rect& r) {
  // The right edge becomes the top and canvas y becomes x. For example {x 100, y 20, w 50, h 10}
  // turns into {20, -150, 10, 50}: the right edge at 150 is now the top at -150, and the left edge
  // at 100 the bottom at -100.
  return plv_pptx_scene::Rect{r.y, -(r.x + r.w), r.h, r.w};
}

plv_pptx_scene::Rect union_of(const plv_pptx_scene::Rect& a, const plv_pptx_scene::Rect& b) {
  const double x0 = std::min(a.x, b.x);
  const double y0 = std::min(a.y, b.y);
  const double x1 = std::max(a.x + a.w, b.x + b.w);
  const double y1 = std::max(a.y + a.h, b.y + b.h);
  return plv_pptx_scene::Rect{x0, y0, x1 - x0, y1 - y0};
}

// A missing stack counts as zero padding, so the limits then reach the canvas edge.
double span_start(const bar::Stack* stack, std::string_view name) {
  return stack == nullptr ? 0.0 : stack->get(name).start;
}

const plv_json::Value& totals_format(const model::Chart& chart) {
  const plv_json::Value* f = doc::member(&chart.totals(), "numberFormat");
  return f != nullptr ? *f : doc::null_value();
}

}  // namespace

Ctx context(const bar::Inputs& inputs, const bar::Values& stack_totals, const ArrowFrame& frame,
            flags::Switches switches) {
  const model::Chart& chart = inputs.chart;
  Ctx ctx;
  ctx.horizontal = chart.horizontal;
  ctx.clustered = chart.stacking == model::Stacking::Clustered;
  const bool totals_visible = doc::is_true(doc::member(&chart.totals(), "visible"));
  const std::size_t n = frame.positions.size();
  // widths may be shorter than positions; categories past its end use the common band width.
  auto band_of = [&](std::size_t i) {
    return i < frame.widths.size() ? frame.widths[i] : frame.band_width;
  };
  // The scale function may be empty, in which case calling it would throw; every value then maps
  // to 0.
  auto scale = [&](double v) { return frame.scale ? frame.scale(v) : 0.0; };

  // Shared by clustered bars and stacked columns.
  auto push_bar = [&](Bar b, double positive, double negative, bool shown) {
    // Sorting the two scaled values gives the right edges whether the scale grows or shrinks with
    // the value.
    const double a = scale(negative);
    const double c = scale(positive);
    b.top = std::min(a, c);
    b.bottom = std::max(a, c);
    b.mid = (b.x0 + b.x1) / 2;
    // A zero bar gets no total box. The box is anchored at the outer end on the side of the net
    // value: sums of 30 and -10 give 20, anchored where 30 is drawn.
    if (shown && b.value != 0) {
      const std::string text = bar::format_number(totals_format(chart), b.value);
      const double anchor = b.value >= 0 ? c : a;
      plv_pptx_scene::Rect box =
          total_box(inputs, text, b.value >= 0, ctx.horizontal, b.mid, anchor);
      b.total_box = ctx.horizontal ? turned(box) : box;
    }
    // Negating reverses the order of the edges, so they must also swap: 40 and 100 become top -100
    // and bottom -40. The total box has been turned already and must not be negated here.
    if (ctx.horizontal) {
      const double t = b.top;
      b.top = -b.bottom;
      b.bottom = -t;
    }
    ctx.bars.push_back(std::move(b));
  };

  if (chart.stacking == model::Stacking::Waterfall) {
    const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
    for (std::size_t a = 0; a < columns.size() && a < n; ++a) {
      const bar::WfColumn& col = columns[a];
      const double p = frame.positions[a];
      const double b = band_of(a);
      // The first column is handled as an ordinary step even when it is flagged as a total.
      const bool total = col.is_total && a > 0;
      const auto [lo, hi] = bar::waterfall_span(col, a);
      // A total is labelled with its whole sum, a step with its change.
      const double label_value = total ? col.positive + col.negative : col.delta;
      const std::string text = bar::format_number(totals_format(chart), label_value);
      const double s_lo = scale(lo);
      const double s_hi = scale(hi);
      Bar bar_entry;
      bar_entry.kind = Bar::Kind::Column;
      bar_entry.category = static_cast<std::int64_t>(a);
      bar_entry.x0 = p;
      bar_entry.x1 = p + b;
      bar_entry.mid = (bar_entry.x0 + bar_entry.x1) / 2;
      bar_entry.top = std::min(s_lo, s_hi);
      bar_entry.bottom = std::max(s_lo, s_hi);
      if (ctx.horizontal) {
        if (totals_visible && chart.total_shown(a)) {
          double anchor_value = 0;
          if (total) {
            anchor_value = col.positive + col.negative < 0 ? col.negative : col.positive;
          } else {
            anchor_value = col.base + (col.delta < 0 ? col.negative : col.positive);
          }
          const plv_pptx_scene::Rect box =
              total_box(inputs, text, col.delta >= 0, true, p + b / 2, scale(anchor_value));
          bar_entry.total_box = turned(box);
        }
        const double t = bar_entry.top;
        bar_entry.top = -bar_entry.bottom;
        bar_entry.bottom = -t;
      } else {
        double anchor = 0;
        if (total) {
          anchor = label_value >= 0 ? scale(col.positive) : scale(col.negative);
        } else {
          anchor = scale(col.base + (col.delta >= 0 ? col.positive : col.negative));
        }
        // u shifts the anchor outward by 5 px and is used only for the visibility test below, not
        // for the position of the box.
        const double u = label_value >= 0 ? -5 : 5;
        if (totals_visible) {
          const auto span = requests::waterfall_label_span(inputs, col, a, anchor);
          if (span) {
            const double sh = span->second - span->first;
            const double at = anchor + u;
            // The box is kept while its anchor is at most a label height less 1 px outside the
            // canvas. With sh 20 and a canvas height of 400, at may run from -19 to 419.
            if (at >= -(sh - 1) && at <= chart.canvas_height + sh - 1) {
              const plv_json::Value& totals = chart.totals();
              const auto fs = doc::number(doc::member(&totals, "fontSize"));
              // Font sizes are scaled by 4/3, so 12 becomes 16; the fallback of 13.33 is what a
              // size of 10 would give.
              const double size = fs ? *fs * 1.3333333333333333 : 13.333333333333332;
              const auto family = doc::string(doc::member(&totals, "fontFamily"));
              const double width = inputs.text_w(text, family ? *family : "Arial", size) + 2;
              bar_entry.total_box =
                  plv_pptx_scene::Rect{p + b / 2 - width / 2, span->first, width, sh};
            }
          }
        }
      }
      // The end level has to be negated like the edges, since difference() compares it with top
      // and bottom.
      const double end = scale(col.end);
      bar_entry.end = ctx.horizontal ? -end : end;
      // The value is the level the column ends at, not its change. It decides which side an arrow
      // takes, so a falling step that ends above zero still counts as positive.
      bar_entry.value = col.end;
      // The tolerance grows with the numbers, with a floor for small ones: at 2,000,000 it is
      // 0.002. A step from 100 down to 70 has lo 70 and end 70, so it falls; a step too flat to
      // measure does not.
      const double eps = std::max({std::abs(hi), std::abs(lo), 1.0}) * 1e-9;
      bar_entry.falls = hi - lo > eps && !total && std::abs(col.end - lo) <= eps;
      ctx.bars.push_back(std::move(bar_entry));
    }
  } else if (ctx.clustered) {
    const std::vector<std::size_t> cluster = chart.cluster_series();
    // The minimum of 1 avoids dividing by zero when no series is clustered.
    const double count = static_cast<double>(std::max<std::size_t>(cluster.size(), 1));
    for (std::size_t i = 0; i < n; ++i) {
      const double p = frame.positions[i];
      const double w = band_of(i) / count;
      for (std::size_t j = 0; j < cluster.size(); ++j) {
        const std::size_t s = cluster[j];
        // Blank or missing cells stay 0 but still get a bar, so an arrow can be attached to them.
        double v = 0;
        if (s < chart.values.size() && i < chart.values[s].size() &&
            !(s < chart.blanks.size() && i < chart.blanks[s].size() && chart.blanks[s][i])) {
          v = chart.values[s][i];
        }
        Bar b;
        b.kind = Bar::Kind::Series;
        b.series = s;
        b.category = static_cast<std::int64_t>(i);
        // The slot comes from j, the position in the cluster, while b.series keeps the chart's own
        // index s. With a band of 60 and three series, slot 1 runs from p + 20 to p + 40.
        b.x0 = p + w * static_cast<double>(j);
        b.x1 = b.x0 + w;
        b.value = v;
        push_bar(std::move(b), std::max(v, 0.0), std::min(v, 0.0),
                 totals_visible && chart.bar_total_shown(i, s));
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const double pos = i < stack_totals.positive_sums.size() ? stack_totals.positive_sums[i] : 0;
      const double neg = i < stack_totals.negative_sums.size() ? stack_totals.negative_sums[i] : 0;
      Bar b;
      b.kind = Bar::Kind::Column;
      b.category = static_cast<std::int64_t>(i);
      b.x0 = frame.positions[i];
      b.x1 = b.x0 + band_of(i);
      b.value = pos + neg;
      push_bar(std::move(b), pos, neg, totals_visible && chart.total_shown(i));
    }
  }

  // Labels laid out so far: each joins the total box of the bar it sits on,
  // or stands alone as an obstacle entry.
  const std::size_t real = ctx.bars.size();
  // Only the first `real` entries can be hosts, so obstacles appended in this loop never absorb
  // later ones.
  for (const plv_pptx_scene::Rect& raw : frame.obstacles) {
    const plv_pptx_scene::Rect o = ctx.horizontal ? turned(raw) : raw;
    const double middle = o.x + o.w / 2;
    Bar* host = nullptr;
    for (std::size_t k = 0; k < real; ++k) {
      Bar& b = ctx.bars[k];
      if (!(middle > b.x0 && middle < b.x1)) continue;
      // The label must lie outside the bar's outer edge, with 1 px of tolerance. For a positive
      // bar with top 100, a label from 80 to 100 qualifies, while one inside the bar becomes an
      // entry of its own. The first bar that fits wins.
      const bool side = b.value >= 0 ? o.y + o.h <= b.top + 1 : o.y >= b.bottom - 1;
      if (side) {
        host = &b;
        break;
      }
    }
    if (host != nullptr) {
      host->total_box = host->total_box ? union_of(*host->total_box, o) : o;
      continue;
    }
    Bar e;
    // Category -1 matches no real column, so cagr() keeps its wider margin from these entries.
    e.category = -1;
    e.x0 = o.x;
    e.x1 = o.x + o.w;
    e.mid = (e.x0 + e.x1) / 2;
    e.top = o.y;
    e.bottom = o.y + o.h;
    e.obstacle = true;
    ctx.bars.push_back(std::move(e));
  }

  // In the turned frame the canvas's right edge is the top. With a width of 600, right padding 40
  // and left padding 50, top is -560, bottom -50 and ceiling -590.
  if (ctx.horizontal) {
    ctx.top = -(chart.canvas_width - span_start(frame.right, "rightChartPadding"));
    ctx.bottom = -span_start(frame.left, "leftChartPadding");
    ctx.ceiling = -(chart.canvas_width - 10);
  } else {
    ctx.top = span_start(frame.top, "topChartPadding");
    ctx.bottom = chart.canvas_height - span_start(frame.bottom, "bottomChartPadding");
    ctx.ceiling = 10;
  }
  // Both margins are shares of the plot height: a height of 400 gives 100 and 160. place_arrows
  // halves the second when arrows lie on both sides.
  ctx.lane_margin = 0.25 * (ctx.bottom - ctx.top);
  ctx.pair_margin = 0.4 * (ctx.bottom - ctx.top);
  ctx.lanes = switches.arrow_lanes;
  return ctx;
}

}  // namespace plv_pptx_engine::arrow_geometry
