/*
 * Draws the difference arrows, brackets with two legs, a connector and a label, and assembles the
 * annotations of a whole chart. draw filters out charts that cannot carry arrows, then gathers
 * difference, CAGR and level arrows and the level lines into one list. For each difference arrow
 * the code picks a side of the bars, finds a connector level that clears both ends and the columns
 * between, and then either takes placed geometry or limits that level to the canvas. In line mode
 * the bracket stands on line points instead of columns and does not use placed geometry.
 */
#include <algorithm>
#include <cmath>

#include "draw_shared.h"
#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/annotations/inputs.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/requests/arrows.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_pptx_scene::PathSeg;

// The label index of a difference arrow: truncated, negatives and NaN as 0.
std::optional<double> raw_index(const plv_json::Value* arrow) {
  const auto v = doc::number(doc::member(arrow, "labelPositionIndex"));
  if (!v) return std::nullopt;
  if (!(*v >= 0)) return 0.0;
  return std::trunc(*v);
}

// The points a line chart's difference arrow stands on: those of the series
// the arrow names at its two categories, else those of the first line drawn
// with a point at both. Nothing when the named series has no point there
// (hidden, or a blank cell) or no line has both points.
struct LineEnds {
  std::size_t series = 0;
  const bar::LinePoint* start = nullptr;
  const bar::LinePoint* end = nullptr;
};

std::optional<LineEnds> line_ends(const Geo& geo, const Keyed& k) {
  const auto named = geo.ends(*k.arrow);
  // Both ends must name a series for the names to count; with one name missing, the search over
  // the drawn lines decides.
  if (named.first && named.second) {
    const bar::LinePoint* a = geo.line_point(*named.first, k.start);
    const bar::LinePoint* b = geo.line_point(*named.second, k.end);
    if (a == nullptr || b == nullptr) return std::nullopt;
    // Only the first end's series is kept, and it is the line whose intermediate points the
    // connector later clears.
    return LineEnds{*named.first, a, b};
  }
  for (const auto& [series, points] : geo.line_points()) {
    const bar::LinePoint* a = geo.line_point(series, k.start);
    const bar::LinePoint* b = geo.line_point(series, k.end);
    if (a != nullptr && b != nullptr) return LineEnds{series, a, b};
  }
  return std::nullopt;
}

// How far above a line point an arrow's leg stops, so that it does not run
// into the point's marker.
constexpr double kPointGap = 5;

// The levels are worked out in pixels along the value axis, where smaller means higher in a
// vertical chart and further left in a horizontal one. That is why the comparisons below swap with
// h as well as with the side.
std::vector<Drawn> difference_arrows(const Geo& geo, const std::optional<arrow_geometry::Ctx>& ctx,
                                     bool line_mode) {
  const model::Chart& chart = geo.chart();
  const bar::Inputs& inputs = *geo.inputs;
  const bool h = chart.horizontal;
  const bool clustered = chart.stacking == model::Stacking::Clustered;
  const double W = chart.canvas_width;
  const double H = chart.canvas_height;
  std::vector<Keyed> arrows;
  for (Keyed& k : collect(chart, "differenceArrows")) {
    // An arrow within one column has a height to show only between two different series, so both
    // ends must name one and the names must differ.
    if (k.start == k.end) {
      const auto ends = geo.ends(*k.arrow);
      if (!(ends.first && ends.second && *ends.first != *ends.second)) continue;
    }
    arrows.push_back(std::move(k));
  }
  // Computed from the filtered list, so offsets[i] belongs to arrows[i]. Filtering after this call
  // would pair arrows with the wrong shifts.
  const std::vector<arrow_geometry::Offsets> offsets =
      difference_offsets(arrows, clustered, geo.bar_width);
  std::optional<KeyedInputs> keyed;
  if (ctx) keyed = keyed_inputs(inputs, *ctx);
  const requests::Context context{inputs, geo.layout->values, geo.frame->frame, geo.switches};

  std::vector<Drawn> out;
  for (std::size_t i = 0; i < arrows.size(); ++i) {
    const Keyed& k = arrows[i];
    const plv_json::Value& arrow = *k.arrow;
    const auto ends = geo.ends(arrow);
    std::optional<LineEnds> on_line;
    if (line_mode) {
      on_line = line_ends(geo, k);
      if (!on_line) continue;
    }
    const double vs = on_line ? on_line->start->value : geo.value_at(k.start, ends.first);
    const double ve = on_line ? on_line->end->value : geo.value_at(k.end, ends.second);
    // The bracket goes below only when both values are strictly negative: -3 and -5 go below, -3
    // and 0 stay above. Line mode always starts above.
    bool below = !line_mode && vs < 0 && ve < 0;
    const double sign = h ? -1 : 1;
    auto negative_clear = [&](std::size_t col, std::optional<std::size_t> series) {
      if (series) return requests::bar_clearance(context, col, *series, true);
      if (h) return requests::h_clearance(context, col, true);
      return requests::arrow_clearance(chart, col, true);
    };
    auto end_pixel = [&](std::size_t col, std::optional<std::size_t> series, double v) {
      const double c = below ? negative_clear(col, series) : geo.clear(col, series, v);
      return geo.pixel(v) + sign * c;
    };
    double p1 = end_pixel(k.start, ends.first, vs);
    double p2 = end_pixel(k.end, ends.second, ve);
    std::optional<double> between;
    const std::size_t lo_col = std::min(k.start, k.end);
    const std::size_t hi_col = std::max(k.start, k.end);
    // The outermost candidate is the smallest pixel above vertical bars or below horizontal ones,
    // and the largest in the other two cases.
    const bool want_small = (!h && !below) || (h && below);
    for (std::size_t col = lo_col + 1; col < hi_col; ++col) {
      // Above the bars the connector must clear the tops of the columns
      // between, which on a waterfall float on the running total.
      const double v = below ? geo.between(col, ends, true) : geo.top_between(col, ends);
      // Columns without a value on the bracket's side cannot be in its way. The negated tests drop
      // NaN too.
      if (below ? !(v < 0) : !(v > 0)) continue;
      double c = 0;
      if (ends.first && ends.second) {
        c = requests::bar_clearance(context, col, *ends.first, below);
      } else if (h) {
        const double hc = requests::h_clearance(context, col, below);
        c = below ? hc : -hc;
      } else {
        c = requests::arrow_clearance(chart, col, below);
      }
      const double cand = geo.pixel(v) + sign * c;
      if (!between || (want_small ? cand < *between : cand > *between)) between = cand;
    }
    // The connector lies 18 px beyond the outer end, or 8 px beyond a column between that reaches
    // further than that. Above vertical bars, ends at 100 and 80 give 62; a column at 50 moves it
    // to 42, while one at 65 leaves it at 62.
    double level = 0;
    if (!h) {
      level = below ? std::max(p1, p2) + 18 : std::min(p1, p2) - 18;
      if (between) {
        if (!below && *between < level) level = *between - 8;
        if (below && *between > level) level = *between + 8;
      }
    } else {
      level = below ? std::min(p1, p2) - 18 : std::max(p1, p2) + 18;
      if (between) {
        if (!below && *between > level) level = *between + 8;
        if (below && *between < level) level = *between - 8;
      }
    }
    double xs = geo.centre_at(k.start, ends.first) + offsets[i].start_shift;
    double xe = geo.centre_at(k.end, ends.second) + offsets[i].end_shift;
    if (on_line) {
      // The bracket stands on the line's points as it stands on column tops,
      // and clears the points of that line between them.
      p1 = on_line->start->y - kPointGap;
      p2 = on_line->end->y - kPointGap;
      xs = on_line->start->x + offsets[i].start_shift;
      xe = on_line->end->x + offsets[i].end_shift;
      // Starts again from the line's points, replacing the level found from columns. Ends at y =
      // 100 and 90 stand at 95 and 85, which gives 67, and a point between at y = 75 lifts the
      // connector to 62.
      level = std::min(p1, p2) - 18;
      for (std::size_t col = lo_col + 1; col < hi_col; ++col) {
        const bar::LinePoint* pt = geo.line_point(on_line->series, col);
        if (pt != nullptr && pt->y - kPointGap - 8 < level) level = pt->y - kPointGap - 8;
      }
    }
    // Kept before placed geometry can overwrite p1 and p2 and before the lift or stored offset is
    // added, because the connector grip carries these base values.
    const double bar_level = level;
    const double bar_p1 = p1;
    const double bar_p2 = p2;

    const double d = ve - vs;
    // Dividing by the magnitude keeps the sign of the change: from -50 to -25 is +50 percent. A
    // zero start value gives 0 instead of a division by zero.
    const double pct = vs == 0 ? 0.0 : d / std::abs(vs) * 100;
    const std::string absolute = signed_text(chart, arrow, d, false);
    const std::string percentage = signed_text(chart, arrow, pct, true);
    const std::optional<double> raw = raw_index(&arrow);
    // Positions run from 0 to 6, and a missing or larger index falls back to the middle, 3. The
    // label grip still receives the raw index.
    const double index = raw && *raw < 7 ? *raw : 3;
    const auto y_offset = doc::number(doc::member(&arrow, "horizontalYOffset"));

    double L = 0;
    // Placed geometry may also change the side, so below is updated with it. Across values change
    // sign in horizontal charts, and an arrow without input or placement is dropped.
    if (ctx && !line_mode) {
      const KeyedDiff* in = nullptr;
      for (const KeyedDiff& kd : keyed->differences) {
        if (kd.key == k.key) in = &kd;
      }
      if (in == nullptr) continue;
      const auto shape = arrow_geometry::difference(*ctx, in->input, in->offsets);
      if (!shape) continue;
      xs = shape->from_x;
      xe = shape->to_x;
      p1 = h ? -shape->from_y : shape->from_y;
      p2 = h ? -shape->to_y : shape->to_y;
      L = h ? -shape->spine : shape->spine;
      below = shape->side == arrow_geometry::Side::Below;
    } else {
      const double base = level + offsets[i].lift + y_offset.value_or(0.0);
      // Above vertical bars the canvas limit must leave room for half the label, whose height
      // grows with its parts. An empty "label" part is not counted. Two parts at font size 8 give
      // t of about 18.9. The limit is applied last, so it wins over the 10 px distance from the
      // ends.
      if (!h && !below) {
        std::size_t n = 0;
        const bool has_label = !label_text(arrow).empty();
        for (const std::string& name : label_parts(arrow, "difference")) {
          if (name != "label" || has_label) ++n;
        }
        n = std::max<std::size_t>(n, 1);
        const auto f = doc::number(doc::member(&arrow, "fontSize")).value_or(8.0);
        const double t = std::max(static_cast<double>(n) * f * 1.3 * 1.333 * 0.5 + 5, 10.0);
        L = std::max(std::min(base, std::min(p1, p2) - 10), t);
      } else if (!h) {
        L = std::min(std::max(base, std::max(p1, p2) + 10), H - 10);
      } else if (!below) {
        L = std::min(std::max(base, std::max(p1, p2) + 10), W - 10);
      } else {
        L = std::max(std::min(base, std::min(p1, p2) - 10), 10.0);
      }
    }

    Builder b(chart, k.key, arrow);
    const double w = b.width();
    const double hs = std::clamp(w * 0.7 + 5.5, 6.0, 8.0);
    const double k1 = (hs * 0.6 + w * 0.4) * 1.18;
    const double k2 = (hs * 0.8 + w * 0.5) * 1.18;
    // s points from the arrow tip towards the connector, while cx and cy set the 3 px corner
    // curves to follow the direction of the bracket.
    const double s = L < p2 ? -1 : 1;
    const double cx = xe < xs ? -3 : 3;
    const double cy = L < p1 ? -3 : 3;
    auto pt = [h](double along, double across) {
      return h ? std::pair{across, along} : std::pair{along, across};
    };
    auto mv = [&](double a, double c) {
      const auto [x, y] = pt(a, c);
      return PathSeg::move(x, y);
    };
    auto ln = [&](double a, double c) {
      const auto [x, y] = pt(a, c);
      return PathSeg::line(x, y);
    };
    auto qd = [&](double ca, double cc, double a, double c) {
      const auto [x1, y1] = pt(ca, cc);
      const auto [x2, y2] = pt(a, c);
      return PathSeg::quad(x1, y1, x2, y2);
    };
    const std::string_view style = text_or(doc::member(&arrow, "lineStyle"), "solid");
    b.path("line",
           {mv(xs, p1), ln(xs, L - cy), qd(xs, L, xs + cx, L), ln(xe - cx, L),
            qd(xe, L, xe, L - 3 * s), ln(xe, p2 + s * k1)},
           dash(style), false, w);
    if (!h) {
      const double e = below ? k1 : -k1;
      b.path("head",
             {PathSeg::move(xe, p2), PathSeg::line(xe - k2 / 2, p2 + e),
              PathSeg::line(xe + k2 / 2, p2 + e), PathSeg::close()},
             std::nullopt, true, w);
    } else {
      b.path("head",
             {PathSeg::move(p2, xe), PathSeg::line(p2 + s * k1, xe - k2 / 2),
              PathSeg::line(p2 + s * k1, xe + k2 / 2), PathSeg::close()},
             std::nullopt, true, w);
    }
    // The label slides between the two corners. With legs at 100 and 166 the range is 103 to 163,
    // and index 3 puts it at 133.
    const double a = std::min(xs, xe) + 3;
    const double bb = std::max(xs, xe) - 3;
    const double q = a + (bb - a) * index / 6;
    const std::vector<Part> ps =
        parts(inputs, arrow, "difference", absolute, percentage, h ? q : L);
    const PixelBox box =
        b.label(ps, "middle", text_or(doc::member(&arrow, "labelShape"), "pill"), h ? L : q);
    Drawn drawn = std::move(b).done();

    const ArrowEndRef start_ref{k.start, ends.first};
    const ArrowEndRef end_ref{k.end, ends.second};
    auto at = [&](double along, double across) { return pt(along, across); };
    const auto g1 = at(xs, p1);
    drawn.grips.push_back(
        Grip{grip::ArrowEnd{start_ref, end_ref, false, true}, g1.first, g1.second});
    const auto g2 = at(xe, p2);
    drawn.grips.push_back(
        Grip{grip::ArrowEnd{start_ref, end_ref, false, false}, g2.first, g2.second});
    // The connector grip sits 13 px outside the first leg, level with the connector.
    const auto g3 = at(std::min(xs, xe) - 13, L);
    drawn.grips.push_back(
        Grip{grip::DifferenceConnector{bar_level, bar_p1, bar_p2, y_offset.value_or(0.0), below},
             g3.first, g3.second});
    double lx = 0;
    double ly = 0;
    if (ps.empty()) {
      std::tie(lx, ly) = at(q, L);
    } else if (!h) {
      lx = box.x + box.w / 2;
      // The label grip goes 11 px past the label, or to its other side when it would come within 6
      // px of the canvas edge. With H = 300, a box at y = 270 and 20 high would put it at 301, so
      // it moves to 259.
      ly = box.y + box.h + 11 > H - 6 ? box.y - 11 : box.y + box.h + 11;
    } else {
      ly = box.y + box.h / 2;
      lx = box.x + box.w + 11 > W - 6 ? box.x - 11 : box.x + box.w + 11;
    }
    drawn.grips.push_back(Grip{grip::DifferenceLabel{raw, a, bb}, lx, ly});
    out.push_back(std::move(drawn));
  }
  return out;
}

}  // namespace

// An empty or NaN value range gives no drawing at all, whereas the later early exits still return
// the level lines. Area and mekko charts therefore show level lines only, and vertical line charts
// leave out CAGR arrows. The level lines are computed first but come last in the list.
std::vector<Drawn> draw(const seed::Laid& laid, const bar::Inputs& inputs,
                        flags::Switches switches) {
  const model::Chart& chart = laid.chart;
  if (!(laid.values.max > laid.values.min)) return {};
  std::vector<Drawn> lines = level_lines::draw(laid, inputs);
  if (chart.categories.empty() || chart.area) return lines;
  const auto g = geo(laid, inputs, switches);
  if (!g) return lines;
  if (chart.mekko) return lines;
  const auto type = doc::string(doc::member(&chart.document.get(), "chartType"));
  const bool line_mode = type && *type == "line" && !chart.horizontal;
  const std::optional<arrow_geometry::Ctx> ctx = g->arrow_ctx();
  std::vector<Drawn> out = difference_arrows(*g, ctx, line_mode);
  if (!line_mode) {
    for (Drawn& d : cagr_arrows(*g)) out.push_back(std::move(d));
  }
  for (Drawn& d : level_arrows(*g)) out.push_back(std::move(d));
  for (Drawn& d : lines) out.push_back(std::move(d));
  return out;
}

}  // namespace plv_pptx_engine::annotations
