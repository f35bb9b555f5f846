/*
 * Draws level arrows, each a spine across the value axis joined by dashed arms to two anchored
 * levels, and lists the points that arrows can attach to. level_arrows works in passes over one
 * vector: resolve the anchors, separate the spines, choose the label side, place around other
 * arrows, then draw. Every pass before drawing may move a spine, so later passes depend on the
 * order. Here "along" is the category direction and "across" the value direction, and they are
 * swapped into x and y for horizontal charts.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/annotations/inputs.h"
#include "plv_pptx_engine/arrow_geometry/lanes.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/level_arrows/level_lanes.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_engine/model/chart.h"
#include "units.h"

namespace plv_pptx_engine::annotations {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_pptx_scene::PathSeg;

// Working state of one arrow between the passes. side is 0 for a label before the spine, 1 for one
// after it and 2 for one centred on it. arrow points into the chart's document, which must outlive
// this record.
struct LevelArrow {
  std::string key;
  const plv_json::Value* arrow = nullptr;
  AnchorPoint first;
  AnchorPoint second;
  double half_first = 0;
  double half_second = 0;
  std::size_t index = 0;
  double spine = 0;
  std::uint8_t side = 2;
  double label_w = 0;
  double label_h = 0;
};

// Half the bar width an arm starts beside.
double half_bar(const Geo& geo, const plv_json::Value& anchor) {
  const model::Chart& chart = geo.chart();
  const auto kind = doc::string(doc::member(&anchor, "kind"));
  // Level lines and the points of a line chart have no bar, so the arm starts at the anchor
  // itself.
  if (kind && *kind == "levelLine") return 0;
  const auto type = doc::string(doc::member(&chart.document.get(), "chartType"));
  if (type && *type == "line") return 0;
  if (const auto s = doc::number(doc::member(&anchor, "seriesIndex"))) {
    // Limited before the cast, because converting a negative or too large double to an unsigned
    // integer is undefined.
    const std::size_t series =
        *s < 0 ? 0 : static_cast<std::size_t>(std::min(std::trunc(*s), 1e18));
    // In a clustered combo chart a line series does not return early and gets a half width like
    // the bar series.
    const bool clustered_combo =
        type && *type == "combo" && chart.stacking == model::Stacking::Clustered;
    if (level_arrows::line_series(chart, series) && !clustered_combo) return 0;
  }
  const auto column = doc::number(doc::member(&anchor, "columnIndex"));
  // Columns differ in width here, so the anchor's own column decides. An index past the last width
  // gives 0.
  if ((chart.mekko || chart.mekko_widths) && column) {
    const double c = *column < 0 ? 0.0 : std::trunc(*column);
    if (c < static_cast<double>(geo.widths.size()))
      return geo.widths[static_cast<std::size_t>(c)] / 2;
    return 0;
  }
  // The bar width is shared by the clustered series: 60 px over 3 series gives half a bar of 10
  // px. The minimum of 1 avoids dividing by zero.
  if (chart.stacking == model::Stacking::Clustered) {
    const double n = static_cast<double>(std::max<std::size_t>(clustered_series(chart).size(), 1));
    return geo.bar_width / 2 / n;
  }
  return geo.bar_width / 2;
}

// The stacks of space reserved before and after the plot along the category axis: top and bottom
// for horizontal charts, left and right otherwise.
const bar::Stack& first_side(const Geo& geo) {
  return geo.horizontal() ? geo.layout->solved.top : geo.layout->solved.left;
}
const bar::Stack& last_side(const Geo& geo) {
  return geo.horizontal() ? geo.layout->solved.bottom : geo.layout->solved.right;
}

}  // namespace

// Draws the dashed arm from one anchor to the spine. Without a context it is a single line; with
// one it is split into the pieces level_line_segments returns. The first piece keeps the plain
// name and the next ones get "-1", "-2" and so on, which arm_hover relies on.
void arm(Builder& builder, const arrow_geometry::Ctx* ctx, std::string_view name, bool horizontal,
         double from, double to, double level, double line_width) {
  const std::vector<double> pattern{5.714285714285714, 4.285714285714286};
  auto segment = [&](std::string_view n, double a, double b) {
    if (horizontal) {
      builder.line(n, level, a, level, b, pattern, line_width * 0.7);
    } else {
      builder.line(n, a, level, b, level, pattern, line_width * 0.7);
    }
  };
  if (ctx == nullptr) {
    segment(name, from, to);
    return;
  }
  const auto pieces =
      arrow_geometry::level_line_segments(*ctx, from, to, horizontal ? -level : level);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string n = i == 0 ? std::string(name) : std::string(name) + "-" + std::to_string(i);
    segment(n, pieces[i].first, pieces[i].second);
  }
}

// Gives the element with the arm's plain name a hover path over the full span, including gaps
// between pieces and the half bar the visible arm leaves out. It must run after arm, since it
// looks for an element that already exists. Coordinates are scaled by kPt here because they are
// written straight into the element.
void arm_hover(Builder& builder, std::string_view name, bool horizontal, double from, double to,
               double level) {
  const std::string id = "annotation-" + builder.key() + "-" + std::string(name);
  for (plv_pptx_scene::Element& e : builder.elements()) {
    if (e.id != id) continue;
    if (horizontal) {
      e.hover_path = std::vector<PathSeg>{PathSeg::move(level * kPt, from * kPt),
                                          PathSeg::line(level * kPt, to * kPt)};
    } else {
      e.hover_path = std::vector<PathSeg>{PathSeg::move(from * kPt, level * kPt),
                                          PathSeg::line(to * kPt, level * kPt)};
    }
  }
}

std::vector<Grip> level_grips(
    const seed::Laid& layout, const plv_json::Value& arrow,
    const std::pair<std::pair<double, double>, std::pair<double, double>>& anchors,
    std::size_t position_index, const std::vector<double>& positions, double spine) {
  const bool h = layout.chart.horizontal;
  const plv_json::Value* points = doc::member(&arrow, "anchorPoints");
  auto ref_at = [&](std::size_t i) {
    if (points != nullptr && points->is_array() && i < points->size()) {
      return LevelRef::of((*points)[i]);
    }
    // A missing anchor entry falls back to column 0, series 0, so the grips can be built for any
    // arrow value.
    return LevelRef{LevelRef::Point{0, 0}};
  };
  const LevelRef r1 = ref_at(0);
  const LevelRef r2 = ref_at(1);
  const auto [a1, b1] = anchors.first;
  const auto [a2, b2] = anchors.second;
  auto screen = [h](double along, double across) {
    return h ? std::pair{across, along} : std::pair{along, across};
  };
  std::vector<Grip> out;
  const auto s1 = screen(a1, b1);
  out.push_back(Grip{grip::LevelAnchor{r1, r2, true}, s1.first, s1.second});
  const auto s2 = screen(a2, b2);
  out.push_back(Grip{grip::LevelAnchor{r1, r2, false}, s2.first, s2.second});
  const double extent = h ? layout.chart.canvas_width : layout.chart.canvas_height;
  // The spine grip sits 12 px before the arrow, else 12 px after it, else at its middle. With
  // levels at 20 and 120, 8 is too near the edge, so 132 is tried; on a 140 px extent that exceeds
  // 125 and the grip goes to 70.
  double across = std::min(b1, b2) - 12;
  if (across < 15) {
    across = std::max(b1, b2) + 12;
    if (across > extent - 15) across = (b1 + b2) / 2;
  }
  const auto s3 = screen(spine, across);
  out.push_back(Grip{grip::LevelSpine{positions, position_index}, s3.first, s3.second});
  return out;
}

std::vector<Drawn> level_arrows(const Geo& geo) {
  const model::Chart& chart = geo.chart();
  const bar::Inputs& inputs = *geo.inputs;
  const bool h = chart.horizontal;
  // Measured along the category axis, unlike the extent in level_grips, which runs along the value
  // axis.
  const double extent = h ? chart.canvas_height : chart.canvas_width;
  const plv_json::Value* all = doc::path(&chart.document.get(), {"annotations", "levelArrows"});
  if (all == nullptr || !all->is_object()) return {};
  const std::vector<double> positions = geo.positions();
  // Leaving here also keeps the subtraction for last from wrapping round on an empty list.
  if (positions.empty()) return {};
  const std::size_t last = positions.size() - 1;

  std::vector<LevelArrow> arrows;
  for (auto it = all->begin(); it != all->end(); ++it) {
    const plv_json::Value& arrow = it.value();
    const auto anchors = level_arrows::valid_anchors(chart, arrow);
    // An arrow needs two valid anchors that both resolve to a point; otherwise it is skipped
    // without affecting the others.
    if (anchors.size() != 2) continue;
    const auto p1 = level_anchor(geo, *anchors[0]);
    const auto p2 = level_anchor(geo, *anchors[1]);
    if (!p1 || !p2) continue;
    LevelArrow a;
    a.key = it.key();
    a.arrow = &arrow;
    a.first = *p1;
    a.second = *p2;
    a.half_first = half_bar(geo, *anchors[0]);
    a.half_second = half_bar(geo, *anchors[1]);
    a.index = level_arrows::position_index(arrow, last);
    a.spine = positions[a.index];
    std::tie(a.label_w, a.label_h) = level_arrows::label_size(inputs, arrow, p1->value, p2->value);
    arrows.push_back(std::move(a));
  }

  // Exactly one of two schemes separates spines that share a position: simple lane offsets here
  // when either switch is off, or place_level_arrows further down when both are on.
  const bool geometry_lanes = geo.switches.arrow_geometry && geo.switches.arrow_lanes;
  if (!geometry_lanes) {
    std::map<double, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < arrows.size(); ++i) {
      // Grouped by the spine rounded to a whole pixel, so 99.6 and 100.4 fall into the same group
      // despite small floating point differences.
      groups[std::trunc(arrows[i].spine + 0.5)].push_back(i);
    }
    for (const auto& [at, members] : groups) {
      std::vector<std::pair<double, double>> spans;
      for (std::size_t i : members) {
        spans.emplace_back(std::min(arrows[i].first.across, arrows[i].second.across),
                           std::max(arrows[i].first.across, arrows[i].second.across));
      }
      // The offsets come back in the order of spans, which is the order of members.
      const auto offsets = level_arrows::lane_offsets(spans);
      for (std::size_t k = 0; k < members.size(); ++k) arrows[members[k]].spine += offsets[k];
    }
  }

  const bar::Stack& before = first_side(geo);
  const bar::Stack& after = last_side(geo);
  const std::string_view near_item = h ? "levelArrowTopEdge" : "levelArrowLeftEdge";
  const std::string_view far_item = h ? "levelArrowBottomEdge" : "levelArrowRightEdge";
  for (LevelArrow& a : arrows) {
    const double across = h ? a.label_w : a.label_h;
    // The label stays on the spine when the arrow is at least 6 px longer than the label is
    // across. A label of 20 px fits on an arrow of 30 px but goes beside one of 20 px.
    if (std::abs(a.first.across - a.second.across) >= across + 6) {
      a.side = 2;
      continue;
    }
    double lo = 0;
    double hi = 0;
    // lo and hi bound the spine's slot: halfway to the neighbouring positions, or at the chart's
    // ends the inner edge of the reserved band, with 10 px from the canvas edge when none is
    // reserved.
    if (a.index == 0) {
      const bar::Span s = before.get(near_item);
      lo = s.size > 0 ? s.end : 10;
    } else {
      lo = (a.spine + positions[a.index - 1]) / 2;
    }
    if (a.index == last) {
      const bar::Span s = after.get(far_item);
      hi = s.size > 0 ? extent - s.end : extent - 10;
    } else {
      hi = (a.spine + positions[a.index + 1]) / 2;
    }
    // The label goes towards the nearer end of the canvas and the spine moves a quarter slot the
    // other way to make room. In a slot from 100 to 180 on a 600 px canvas, a spine at 140 moves
    // to 160 and its label ends at 150.
    a.side = a.spine > extent / 2 ? 1 : 0;
    const double q = (hi - lo) / 4;
    a.spine = std::max(std::min(a.side == 0 ? a.spine + q : a.spine - q, hi), lo);
  }

  const std::optional<arrow_geometry::Ctx> ctx = geo.arrow_ctx();
  if (geometry_lanes && ctx) {
    // Difference and CAGR arrows are computed again from the same inputs as their drawing, so
    // level arrows can avoid their labels and lines.
    arrow_geometry::LevelObstacles obstacles;
    const KeyedInputs keyed = keyed_inputs(inputs, *ctx);
    for (const KeyedDiff& d : keyed.differences) {
      if (auto g = arrow_geometry::difference(*ctx, d.input, d.offsets)) {
        obstacles.labels.push_back(g->label);
        obstacles.segments.push_back({g->from_x, g->spine, g->to_x, g->spine});
      }
    }
    for (const KeyedCagr& c : keyed.cagrs) {
      if (auto g = arrow_geometry::cagr(*ctx, c.input)) {
        obstacles.labels.push_back(g->label);
        obstacles.segments.push_back({g->from_x, g->start_y, g->to_x, g->end_y});
      }
    }
    std::vector<arrow_geometry::LevelInput> levels;
    for (const LevelArrow& a : arrows) {
      arrow_geometry::LevelInput l;
      l.start_along = a.first.along;
      l.end_along = a.second.along;
      l.key = a.key;
      l.spine = a.spine;
      // Levels are negated in horizontal charts to match the coordinates of the obstacles, and the
      // label's width and height swap roles.
      l.start_level = h ? -a.first.across : a.first.across;
      l.end_level = h ? -a.second.across : a.second.across;
      l.label_along = h ? a.label_h : a.label_w;
      l.label_across = h ? a.label_w : a.label_h;
      l.gap = 10;
      l.line_width = doc::number(doc::member(a.arrow, "lineWidth")).value_or(1.5);
      if (!(l.line_width > 0)) l.line_width = 1.5;
      l.side = a.side;
      // 0 marks the first position, 1 the last and 2 one in between. With a single position the
      // first test wins and gives 0.
      l.direction = a.index == 0 ? 0 : (a.index == last ? 1 : 2);
      levels.push_back(std::move(l));
    }
    for (const auto& [key, placed] : arrow_geometry::place_level_arrows(*ctx, levels, obstacles)) {
      for (LevelArrow& a : arrows) {
        if (a.key == key) a.spine += placed.offset;
      }
    }
    // Placement may push an outer arrow off the canvas, so its label extent is measured and the
    // spine pulled back if needed. A centred label 40 px wide on a spine at 590 ends at 610; with
    // 600 px and a margin of 2 the spine moves to 578. The min and max with 0 ensure that an arrow
    // already inside does not move.
    for (LevelArrow& a : arrows) {
      if (a.index != 0 && a.index != last) continue;
      const double ext = h ? a.label_h : a.label_w;
      double start = a.spine - ext / 2;
      double end = a.spine + ext / 2;
      if (a.side == 1) {
        start = a.spine;
        end = a.spine + 10 + ext;
      } else if (a.side == 0) {
        start = a.spine - 10 - ext;
        end = a.spine;
      }
      if (a.index == last) {
        const bar::Span s = after.get(far_item);
        const double B = s.size > 0 ? std::max(s.start, 2.0) : 2.0;
        a.spine += std::min((extent - B) - end, 0.0);
      } else {
        const bar::Span s = before.get(near_item);
        const double B = s.size > 0 ? std::max(s.start, 2.0) : 2.0;
        a.spine += std::max(B - start, 0.0);
      }
    }
  }

  std::vector<Drawn> out;
  for (const LevelArrow& a : arrows) {
    const plv_json::Value& arrow = *a.arrow;
    Builder b(chart, a.key, arrow);
    const double w = b.width();
    const struct {
      const AnchorPoint& p;
      double half;
      const char* name;
    } anchors[] = {{a.first, a.half_first, "level1"}, {a.second, a.half_second, "level2"}};
    for (const auto& an : anchors) {
      // An arm shorter than 2 px is left out, as the spine practically stands on the anchor.
      if (std::abs(an.p.along - a.spine) < 2) continue;
      // The visible arm starts at the edge of the bar facing the spine, while the hover path below
      // starts at the anchor itself.
      const double toward = a.spine > an.p.along ? 1 : -1;
      arm(b, ctx ? &*ctx : nullptr, an.name, h, an.p.along + toward * an.half, a.spine, an.p.across,
          w);
      arm_hover(b, an.name, h, an.p.along, a.spine, an.p.across);
    }
    const double hs = std::clamp(w * 0.7 + 5.5, 6.0, 8.0);
    const double k1 = (w * 0.4 + hs * 0.6) * 1.18;
    const double k2 = (w * 0.5 + hs * 0.8) * 1.18;
    const double b1 = a.first.across;
    const double b2 = a.second.across;
    // The head lies at the second level and points away from the first; equal levels count as
    // pointing towards larger pixels. The spine stops at the head's base.
    const double dir = b2 >= b1 ? 1 : -1;
    const double shortened = b2 - dir * k1;
    auto pt = [h](double along, double across) {
      return h ? std::pair{across, along} : std::pair{along, across};
    };
    std::optional<std::vector<double>> spine_dash =
        dash(text_or(doc::member(&arrow, "lineStyle"), "solid"));
    // The spine is stroked 1.3 times wider than w, and dividing the pattern by the same factor
    // keeps pattern times width unchanged.
    if (spine_dash) {
      for (double& d : *spine_dash) d /= 1.3;
    }
    const auto s0 = pt(a.spine, b1);
    const auto s1 = pt(a.spine, shortened);
    b.path("line", {PathSeg::move(s0.first, s0.second), PathSeg::line(s1.first, s1.second)},
           spine_dash, false, w * 1.3);
    const auto tip = pt(a.spine, b2);
    const auto c1 = pt(a.spine - k2 / 2, shortened);
    const auto c2 = pt(a.spine + k2 / 2, shortened);
    b.path("head",
           {PathSeg::move(tip.first, tip.second), PathSeg::line(c1.first, c1.second),
            PathSeg::line(c2.first, c2.second), PathSeg::close()},
           std::nullopt, true, w);

    const double mid = (b1 + b2) / 2;
    const auto [absolute, percentage] =
        level_arrows::label_texts(chart, arrow, a.first.value, a.second.value);
    const std::string_view shape = text_or(doc::member(&arrow, "labelShape"), "pill");
    PixelBox box;
    std::vector<Part> ps;
    if (!h) {
      double x = a.spine;
      std::string_view anchor = "middle";
      if (a.side == 0) {
        x = a.spine - 10;
        anchor = "end";
      } else if (a.side == 1) {
        x = a.spine + 10;
        anchor = "start";
      }
      ps = parts(inputs, arrow, "level", absolute, percentage, mid);
      box = b.label(ps, anchor, shape, x);
    } else {
      double c = a.spine;
      // The label is placed by its centre here, so half its height is added to the 10 px gap. The
      // vertical branch gets the same gap from the "end" and "start" text anchors.
      if (a.side == 0) c = a.spine - (10 + a.label_h / 2);
      if (a.side == 1) c = a.spine + (10 + a.label_h / 2);
      ps = parts(inputs, arrow, "level", absolute, percentage, c);
      box = b.label(ps, "middle", shape, mid);
    }
    // A label beside the spine is tied to it by a short dashed line to its nearer edge; a centred
    // or empty label needs none.
    if (a.side != 2 && !ps.empty()) {
      const std::vector<double> pattern{4.285714285714286, 2.857142857142857};
      if (!h) {
        const double edge = a.side == 0 ? box.x + box.w : box.x;
        b.line("connector", a.spine, mid, edge, mid, pattern, w * 0.7);
      } else {
        const double edge = a.side == 0 ? box.y + box.h : box.y;
        b.line("connector", mid, a.spine, mid, edge, pattern, w * 0.7);
      }
    }
    Drawn drawn = std::move(b).done();
    drawn.grips = level_grips(*geo.layout, arrow,
                              {{a.first.along, a.first.across}, {a.second.along, a.second.across}},
                              a.index, positions, a.spine);
    out.push_back(std::move(drawn));
  }
  return out;
}

// Lists the attachment points of a laid-out chart. arrow_targets and arrow_points grow together,
// so equal indexes belong together and a target without a point keeps an empty entry.
// level_targets holds only references that resolve to a point.
Anchors anchors(const seed::Laid& layout, const bar::Inputs& inputs, flags::Switches switches) {
  Anchors out;
  const model::Chart& chart = layout.chart;
  if (chart.categories.empty() || !(layout.values.min < layout.values.max)) return out;
  const auto g = geo(layout, inputs, switches);
  if (!g) return out;
  const bool h = chart.horizontal;
  auto screen = [h](const AnchorPoint& p) {
    return h ? std::pair{p.across, p.along} : std::pair{p.along, p.across};
  };
  auto point_of = [&](std::size_t col, std::size_t s) -> std::optional<std::pair<double, double>> {
    // A made-up anchor goes through level_anchor, the same function that resolves stored ones, so
    // the offered points match the drawn arrows.
    plv_json::Value anchor = plv_json::Value::object();
    anchor["columnIndex"] = col;
    anchor["seriesIndex"] = s;
    const auto p = level_anchor(*g, anchor);
    if (!p) return std::nullopt;
    return screen(*p);
  };
  // Every series' point of one column. Stacked layouts with many series
  // sum the stack ends once per column (running sums) instead of once per
  // point, which keeps wide grids linear.
  const std::size_t many = 64;
  auto column_points = [&](std::size_t col) {
    const std::size_t n = chart.values.size();
    std::vector<std::optional<std::pair<double, double>>> out(n);
    const bool fast = n > many && chart.stacking != model::Stacking::Clustered &&
                      !(chart.stacking == model::Stacking::Percent && !chart.mekko);
    if (!fast) {
      for (std::size_t s = 0; s < n; ++s) out[s] = point_of(col, s);
      return out;
    }
    double positive = 0;
    double negative = 0;
    const double centre = g->centre_at(col, std::nullopt);
    for (std::size_t s = 0; s < n; ++s) {
      // The blank flags may be shorter than the values, so both indexes are checked first. A blank
      // cell counts as 0 in the running sums.
      const bool blank =
          s < chart.blanks.size() && col < chart.blanks[s].size() && chart.blanks[s][col];
      const double a = (col < chart.values[s].size() && !blank) ? chart.values[s][col] : 0.0;
      if (level_arrows::line_series(chart, s)) {
        if (const bar::LinePoint* pt = g->line_point(s, col)) {
          out[s] = screen(AnchorPoint{h ? pt->y : pt->x, h ? pt->x : pt->y, pt->value});
        }
      } else if (col < chart.values[s].size()) {
        // Positive and negative values stack separately from zero: 3, -2 and 4 end at 3, -2 and 7.
        const double end = a + (a >= 0 ? positive : negative);
        out[s] = screen(AnchorPoint{centre, g->pixel(end), end});
      }
      if (a >= 0) {
        positive += a;
      } else {
        negative += a;
      }
    }
    return out;
  };
  const std::size_t series_count = chart.values.size();
  const std::vector<std::size_t> cluster = clustered_series(chart);
  const bool clustered = chart.stacking == model::Stacking::Clustered;
  for (std::size_t col = 0; col < chart.categories.size(); ++col) {
    const auto points = column_points(col);
    if (clustered) {
      const double n = static_cast<double>(std::max<std::size_t>(cluster.size(), 1));
      // Each clustered series gets an equal share of the bar width. A start of 100 and a width of
      // 60 over 3 series give centres at 110, 130 and 150.
      const double sub = g->bar_width / n;
      const double start = col < g->starts.size() ? g->starts[col] : 0;
      for (std::size_t k = 0; k < cluster.size(); ++k) {
        out.arrow_targets.push_back(
            {cluster[k], col, start + static_cast<double>(k) * sub + sub / 2});
        out.arrow_points.push_back(cluster[k] < points.size() ? points[cluster[k]] : std::nullopt);
      }
    } else {
      out.arrow_targets.push_back({std::nullopt, col, g->centre_at(col, std::nullopt)});
      std::optional<std::pair<double, double>> p;
      // Walks from the last series down to the first and stops at the first point found. The
      // decrement sits in the condition, so the unsigned index is not used after it wraps.
      for (std::size_t s = series_count; s-- > 0 && !p;) p = points[s];
      out.arrow_points.push_back(p);
    }
    for (std::size_t s = 0; s < series_count; ++s) {
      if (const auto& p = points[s]) {
        out.level_targets.emplace_back(
            LevelRef{LevelRef::Point{static_cast<double>(col), static_cast<double>(s)}}, *p);
      }
    }
  }
  const plv_json::Value* lines = doc::path(&chart.document.get(), {"annotations", "levelLines"});
  if (lines != nullptr && lines->is_object()) {
    // Every level line is offered once per position, and positions where level_anchor finds no
    // point are left out.
    const std::size_t count = g->positions().size();
    for (auto it = lines->begin(); it != lines->end(); ++it) {
      for (std::size_t i = 0; i < count; ++i) {
        plv_json::Value anchor = plv_json::Value::object();
        anchor["kind"] = "levelLine";
        anchor["lineId"] = it.key();
        anchor["positionIndex"] = i;
        if (auto p = level_anchor(*g, anchor)) {
          const auto screen = h ? std::pair{p->across, p->along} : std::pair{p->along, p->across};
          // A named reference: gcc 12 takes the storage of a variant
          // temporary built inside the call for uninitialised and warns.
          const LevelRef ref{LevelRef::Line{it.key(), static_cast<double>(i)}};
          out.level_targets.emplace_back(ref, screen);
        }
      }
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::annotations
