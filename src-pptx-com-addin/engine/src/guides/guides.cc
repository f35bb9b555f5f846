/*
 * Works out how the legend and the size key share one side of a chart. docked() collects the
 * guides on that side, extents() gives the limits along it, solve_band() packs the guides into
 * rows with fits() as the test, and place_row() sets the offsets inside a row. Sizes are turned
 * into along and across the side first, so the same arithmetic serves horizontal and vertical
 * sides. in_shared_row() needs a solved layout, since it takes the plot's ends and the row's start
 * from it.
 */
#include "plv_pptx_engine/guides/guides.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/legend.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/neighbour_services.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::guides {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;

bool is_side(std::string_view side) {
  return side == "top" || side == "bottom" || side == "left" || side == "right";
}

bool runs_horizontally(std::string_view side) { return side == "top" || side == "bottom"; }

// The legend's (width, height) for docking: its recorded grid size, else its
// recorded box less the inset, else nothing known.
std::pair<double, double> legend_extent(const bar::Inputs& inputs) {
  if (inputs.measured.legend_size) return *inputs.measured.legend_size;
  if (inputs.measured.legend) {
    return {inputs.measured.legend->w - inputs.spacing.legend_inset.width,
            inputs.measured.legend->h - inputs.spacing.legend_inset.height};
  }
  return {0, 0};
}

// The fallbacks passed in, 0 for the legend and 1 for the size key, put the legend first unless
// the document says otherwise. A missing or non-finite dockOrder counts as absent.
double dock_order(const Value& document, std::string_view owner, double fallback) {
  const auto v = doc::number(doc::path(&document, {owner, "dockOrder"}));
  if (v && std::isfinite(*v)) return *v;
  return fallback;
}

}  // namespace

// The match is case-sensitive and looks at the end of the name: "topCenter" is Centre, "topLeft"
// and "leftTop" are Start, and everything else, a bare "top" included, is End.
Align alignment_of(std::string_view position) {
  if (position.size() >= 6 && position.ends_with("Center")) return Align::Centre;
  if (position.ends_with("Left") || position.ends_with("Top")) return Align::Start;
  return Align::End;
}

std::vector<Guide> docked(const bar::Inputs& inputs, std::string_view side) {
  std::vector<Guide> out;
  if (!is_side(side)) return out;
  const model::Chart& chart = inputs.chart;
  const bool along_x = runs_horizontally(side);
  std::vector<double> order;

  const std::optional<std::string>& pos = inputs.legend_position;
  // The position names its side first, so "topLeft" docks on "top"; the rest of the name only sets
  // the alignment.
  if (pos && pos->starts_with(side)) {
    const auto [w, h] = legend_extent(inputs);
    Guide g;
    g.along = along_x ? w : h;
    g.across = along_x ? h : w;
    g.edge_gap = inputs.legend_gap("edge");
    g.inner_gap = inputs.legend_gap("inner");
    g.align = alignment_of(*pos);
    g.kind = Kind::Legend;
    out.push_back(g);
    order.push_back(dock_order(chart.document, "legend", 0));
  }

  if (chart.scatter && bar::size_key_side(chart) == side) {
    if (const auto key = bar::size_key_extent(inputs)) {
      const bar::SizeKeyGaps gaps = bar::size_key_gaps(inputs, side);
      Guide g;
      g.along = along_x ? key->first : key->second;
      g.across = along_x ? key->second : key->first;
      g.edge_gap = gaps.edge_gap;
      g.inner_gap = gaps.padding;
      const auto key_pos = doc::string(doc::path(&chart.document.get(), {"sizeKey", "position"}));
      g.align = alignment_of(key_pos ? *key_pos : std::string("topLeft"));
      g.kind = Kind::SizeKey;
      out.push_back(g);
      order.push_back(dock_order(chart.document, "sizeKey", 1));
    }
  }

  // There are at most two guides, so one swap is the whole sort. Equal orders leave the legend
  // first.
  if (out.size() == 2 && js_math::total_less(order[1], order[0])) std::swap(out[0], out[1]);
  return out;
}

// a and b are the plot's two ends along the side, while min and max come from the canvas.
Extents extents(const bar::Inputs& inputs, std::string_view side, double a, double b) {
  const double margin = [&] {
    const double base = inputs.chart.base_font_pt();
    // Scales with the base font, rounded to half a point and at least 1: a base of 10 gives 3.33,
    // which rounds to 3.5.
    if (base > 0) return std::max(std::floor(base * 4 / 12 * 2 + 0.5) * 0.5, 1.0);
    return 4.0;
  }();
  const double gap = [&] {
    const auto fs =
        doc::number(doc::path(&inputs.chart.document.get(), {"legend", "text", "fontSize"}));
    // Rounded the same way: a legend font of 11 gives 16, and one of 9 gives 13.09, which rounds
    // to 13.
    if (fs && *fs > 0) return std::max(std::floor(*fs * 16 / 11 * 2 + 0.5) * 0.5, 1.0);
    return 16.0;
  }();
  const bool along_x = runs_horizontally(side);
  const double length = along_x ? inputs.chart.canvas_width : inputs.chart.canvas_height;
  Extents e;
  e.min = margin;
  e.max = length - margin;
  // On a horizontal side Start guides begin at the canvas margin, not at the plot's left edge; on
  // a vertical side they begin at the plot's top. The centre below is the plot's own, not the
  // canvas's.
  e.start = along_x ? margin : a;
  e.end = std::max(b, a);
  e.centre = (a + e.end) * 0.5;
  e.gap = gap;
  return e;
}

namespace {

// Whether the guides, grouped by alignment, fit the band side by side.
bool fits(const std::vector<Guide>& guides, const Extents& e) {
  struct Interval {
    double begin;
    double end;
  };
  std::vector<Interval> intervals;
  for (Align align : {Align::Start, Align::Centre, Align::End}) {
    std::size_t n = 0;
    double sum = 0;
    for (const Guide& g : guides) {
      if (g.align != align) continue;
      ++n;
      sum += g.along;
    }
    // An empty group must be skipped here, as n - 1 would wrap round below.
    if (n == 0) continue;
    // Guides of 40 and 60 with a gap of 16 make a group 116 long.
    const double h = e.gap * static_cast<double>(n - 1) + sum;
    double begin = e.start;
    if (align == Align::Centre) begin = e.centre - h * 0.5;
    if (align == Align::End) begin = e.end - h;
    intervals.push_back({begin, begin + h});
  }
  if (intervals.empty()) return true;
  constexpr double kSlack = 0.000001;
  // Intervals were added in the order Start, Centre, End, so checking the first begin, the last
  // end and each neighbouring pair covers the whole row. The negated comparisons make a NaN count
  // as not fitting.
  if (!(intervals.front().begin >= e.min - kSlack)) return false;
  if (!(intervals.back().end <= e.max + kSlack)) return false;
  for (std::size_t i = 0; i + 1 < intervals.size(); ++i) {
    if (!(intervals[i].end + e.gap <= intervals[i + 1].begin + kSlack)) return false;
  }
  return true;
}

}  // namespace

// Greedy and in order: each guide is tried only in the latest row, and otherwise opens a new one.
// A guide alone in its row is never tested, so one too long for the band still gets placed.
std::vector<Row> solve_band(const std::vector<Guide>& guides, const Extents& extents) {
  std::vector<std::vector<Guide>> rows;
  for (const Guide& g : guides) {
    if (!rows.empty()) {
      std::vector<Guide> candidate = rows.back();
      candidate.push_back(g);
      if (fits(candidate, extents)) {
        rows.back() = std::move(candidate);
        continue;
      }
    }
    rows.push_back({g});
  }
  std::vector<Row> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(place_row(row, extents.gap));
  return out;
}

// The row is as deep as its deepest guide, gaps included, and group offsets are counted from the
// start of each alignment group.
Row place_row(const std::vector<Guide>& guides, double gap) {
  Row row;
  for (const Guide& g : guides)
    row.depth = std::max(row.depth, g.across + g.edge_gap + g.inner_gap);
  row.guides = guides;
  for (std::size_t i = 0; i < row.guides.size(); ++i) {
    Guide& g = row.guides[i];
    // Centres the guide and its gaps in the row. In a row 50 deep, a guide 20 across with gaps of
    // 5 on both sides starts at 5 + (50 - 30) / 2 = 15.
    g.across_offset = g.edge_gap + (row.depth - (g.edge_gap + g.across + g.inner_gap)) * 0.5;
    std::size_t n = 0;
    double sum = 0;
    for (const Guide& other : guides) {
      if (other.align != g.align) continue;
      ++n;
      sum += other.along;
    }
    // The guide counts itself, so n is at least 1 and the subtraction cannot wrap.
    g.group_extent = gap * static_cast<double>(n - 1) + sum;
    double offset = 0;
    for (std::size_t j = 0; j < i; ++j) {
      // Only earlier guides of the same alignment push this one along: after a guide of 40 with a
      // gap of 16, the next starts at 56.
      if (guides[j].align == g.align) offset += gap + guides[j].along;
    }
    g.group_offset = offset;
  }
  return row;
}

std::optional<Row> shared_row(const bar::Inputs& inputs, std::string_view side, double a,
                              double b) {
  const std::vector<Guide> items = docked(inputs, side);
  // One guide cannot share a row, and an unknown side docks none, so both end here.
  if (items.size() < 2) return std::nullopt;
  for (Row& row : solve_band(items, extents(inputs, side, a, b))) {
    if (row.guides.size() > 1) return std::move(row);
  }
  return std::nullopt;
}

std::optional<Placement> in_shared_row(const bar::Inputs& inputs, const solver::Solved& solved,
                                       std::string_view side, Kind kind) {
  const plv_pptx_scene::Rect& plot = solved.plot;
  const bool vertical_band = side == "left" || side == "right";
  const double a = vertical_band ? plot.y : plot.x;
  const double b = vertical_band ? plot.y + plot.h : plot.x + plot.w;
  // The rows are solved again from the final plot, so the answer holds for that layout only.
  const std::optional<Row> row = shared_row(inputs, side, a, b);
  if (!row) return std::nullopt;
  const auto found = std::find_if(row->guides.begin(), row->guides.end(),
                                  [&](const Guide& g) { return g.kind == kind; });
  if (found == row->guides.end()) return std::nullopt;
  // Bottom is the starting choice; an unknown side never gets this far, because it has no shared
  // row.
  const bar::Stack* stack = &solved.bottom;
  std::string item = "guides:bottom:0";
  if (side == "top") {
    stack = &solved.top;
    item = "guides:top:0";
  } else if (side == "left") {
    stack = &solved.left;
    item = "guides:left:0";
  } else if (side == "right") {
    stack = &solved.right;
    item = "guides:right:0";
  }
  // The stack must hold a span under this exact name, or there is no placement to give. The span's
  // start plus the guide's offset across the row gives its position.
  const auto span = stack->spans.find(item);
  if (span == stack->spans.end()) return std::nullopt;
  return Placement{span->second.start + found->across_offset, *found};
}

}  // namespace plv_pptx_engine::guides
