/*
 * Builds, for each side of the chart, the ordered list of bands between the canvas edge and the
 * plot, and passes it to stacked, which turns the sizes into running offsets. Bands are pushed
 * from the outside in, so the order of the pushes is the layout: headings or edge gap, guides,
 * direct labels, level arrow and line room, axis title, axis labels, and last the chart padding.
 * Sizes come from the recorded measurements in the inputs, from the spacing tokens or from the
 * axis fit. The small helpers push nothing, or an item marked absent, when their element is not on
 * that side.
 */
#include "plv_pptx_engine/bar/side_stacks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "bar/chart_reads.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/legend.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/neighbour_services.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/labels_above.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/guides/guides.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

// Returns a reference into the chart's own document, not a copy; top_stack compares its address
// with the secondary axis. A side without an axis gives the shared null value, so callers need no
// null check.
const Value& axis_of(const model::Chart& chart, std::string_view side) {
  const Value* axis = doc::path(&chart.document.get(), {"axes", side});
  return axis != nullptr ? *axis : doc::null_value();
}

// Must be given as true, while "enabled" and the labels' "visible" below only must not be false.
// An axis with "visible": true and nothing else is therefore on, with labels.
bool visible(const Value& v) { return doc::is_true(doc::member(&v, "visible")); }
bool not_disabled(const Value& axis) { return !doc::is_false(doc::member(&axis, "enabled")); }
bool labels_shown(const Value& axis) {
  return !doc::is_false(doc::member(&doc::at(axis, "labels"), "visible"));
}
std::optional<std::string> axis_id(const Value& axis) {
  return doc::string(doc::member(&axis, "id"));
}
bool is_value_range(const Value& axis) {
  const auto id = axis_id(axis);
  return id && (*id == "primaryRange" || *id == "secondaryRange");
}

std::optional<double> font_of(const Value& document, std::string_view element) {
  return doc::number(doc::path(&document, {element, "fontSize"}));
}

// A spacing token scaled by the element's font, unless the element's
// "spacing" overrides that side of it.
double element_gap(const Value& document, std::string_view element, std::string_view token,
                   std::string_view key) {
  const std::optional<double> fs = font_of(document, element);
  const Value* spacing = doc::path(&document, {element, "spacing"});
  if (spacing != nullptr) {
    // An override that is negative or not a finite number comes back empty, and the token size
    // below applies.
    if (auto o = spacing_override(*spacing, key, fs)) return *o;
  }
  return gap(token, fs);
}

// Legend (width, height) for the stacks: recorded grid, else recorded box
// less the inset, else nothing.
std::pair<double, double> legend_extent(const bar::Inputs& inputs) {
  if (inputs.measured.legend_size) return *inputs.measured.legend_size;
  if (inputs.measured.legend) {
    return {inputs.measured.legend->w - inputs.spacing.legend_inset.width,
            inputs.measured.legend->h - inputs.spacing.legend_inset.height};
  }
  return {0, 0};
}

// Gap asked for by the labels alone: "distanceFromAxis", 8 when absent, scaled from a 12 pt font
// and rounded to half a pixel, at least 1. With 8 at 10 pt, 8 * 10 / 12 is 6.67 and becomes 6.5.
// Without a font size the distance is used unscaled, but not below 0.
double label_part(const Value& labels) {
  const auto given = doc::number(doc::member(&labels, "distanceFromAxis"));
  const double d = given.value_or(8.0);
  const auto fs = doc::number(doc::member(&labels, "fontSize"));
  if (!fs) return std::max(d, 0.0);
  // Written as a negated test so that NaN also ends here; a distance of 0 stays 0 and is not
  // lifted to the minimum of 1.
  if (!(d > 0)) return 0;
  if (!(*fs > 0)) return d;
  return std::max(std::floor(d * *fs / 12 * 2 + 0.5) * 0.5, 1.0);
}

// Room taken by the tick marks: their length, 6 when absent or not positive, plus a gap to the
// label of 2 px at 12 pt, rounded to half a pixel and at least 1.5. At 10 pt with the default
// length this is 6 + 1.5 = 7.5.
double tick_part(const Value& labels, const Value* ticks) {
  if (ticks == nullptr || !doc::is_true(doc::member(ticks, "visible"))) return 0;
  const auto len = doc::number(doc::member(ticks, "length"));
  const double length = len && *len > 0 ? *len : 6.0;
  const auto fs = doc::number(doc::member(&labels, "fontSize"));
  const double to_label =
      fs && *fs > 0 ? std::max(std::floor((*fs + *fs) / 12 * 2 + 0.5) * 0.5, 1.5) : 2.0;
  return length + to_label;
}

void push(std::vector<StackItem>& items, std::string name, double size, bool present = true) {
  items.push_back(StackItem{std::move(name), size, present});
}

// The column lies outside its gap, so the gap separates it from whatever comes next towards the
// plot. A side without a column adds no items.
void push_direct_labels(const bar::Inputs& inputs, std::vector<StackItem>& items,
                        std::string_view side) {
  if (const auto column = direct_label_column(inputs, side)) {
    push(items, "directLabels", column->first);
    push(items, "directLabelsGap", column->second);
  }
}

// Zero and negative room adds no item, so these names may be missing from the finished stack.
void push_edge_room(std::vector<StackItem>& items, std::string arrow_name, double arrow,
                    std::string line_name, double line) {
  if (arrow > 0) push(items, std::move(arrow_name), arrow);
  if (line > 0) push(items, std::move(line_name), line);
}

// Pushes its three items even when the legend is elsewhere, marked absent; stacked then gives them
// size 0 but keeps their names and places. push_side_legend instead pushes nothing in that case.
void push_top_legend(const bar::Inputs& inputs, std::vector<StackItem>& items) {
  const std::optional<std::string>& pos = inputs.legend_position;
  const bool present = pos && pos->starts_with("top");
  push(items, "legendTopPadding", inputs.legend_gap("edge"), present);
  push(items, "legend", legend_extent(inputs).second, present);
  push(items, "legendBottomPadding", inputs.legend_gap("inner"), present);
}

// Both paddings are pushed here, whereas push_side_key adds the edge padding only when the
// document sets it.
void push_top_key(const bar::Inputs& inputs, std::vector<StackItem>& items) {
  if (!inputs.chart.scatter || size_key_side(inputs.chart) != "top") return;
  const auto key = size_key_extent(inputs);
  if (!key) return;
  const SizeKeyGaps gaps = size_key_gaps(inputs, "top");
  push(items, "sizeKeyTopPadding", gaps.edge_gap);
  push(items, "sizeKey", key->second);
  push(items, "sizeKeyBottomPadding", gaps.padding);
}

}  // namespace

// Takes the larger of the two needs, not their sum, since both are measured from the axis line.
// With 10 pt labels at the default distance and visible default ticks, max(6.5, 7.5) gives 7.5.
double axis_label_gap(const Value& labels, const Value* tick_marks) {
  return std::max(label_part(labels), tick_part(labels, tick_marks));
}

// Bottom labels sit closer than the label distance by a trim that follows the font size, but keep
// at least half the trim and always clear the ticks. At 12 pt with the default distance the trim
// is 4 and the gap 8, so the result is max(2, 4) = 4; visible default ticks raise it to 8.
double bottom_axis_distance(const Value& axis) {
  const Value& labels = doc::at(axis, "labels");
  const auto fs = doc::number(doc::member(&labels, "fontSize"));
  const double trim = fs && *fs > 0 ? gap("bottomAxisLabelTrim", *fs) : 4.0;
  const double g = axis_label_gap(labels, nullptr);
  const double t = tick_part(labels, ticks_at_labels(axis));
  return std::max(std::max(trim * 0.5, g - trim), t);
}

// Requests share the same strip, so the largest amount covers them all and nothing is added up. No
// requests, or only negative amounts, give 0.
double chart_padding(const std::vector<requests::Request>& requests) {
  double most = 0;
  for (const requests::Request& r : requests) most = std::max(most, r.amount);
  return most;
}

// The position is matched by its beginning, so a longer value that starts with the side's name
// counts too.
void push_side_legend(const bar::Inputs& inputs, std::vector<StackItem>& items,
                      std::string_view side) {
  const std::optional<std::string>& pos = inputs.legend_position;
  if (!pos || !pos->starts_with(side)) return;
  // The edge padding exists only when the document gives a number for it; otherwise the legend
  // directly follows the items already in the list.
  if (doc::number(doc::path(&inputs.chart.document.get(), {"legend", "spacing", "edge"}))) {
    push(items, "legendEdgePadding", inputs.legend_gap("edge"));
  }
  const auto [w, h] = legend_extent(inputs);
  // A stack measures depth away from the plot: height at the bottom, width at the left and right.
  push(items, "legend", side == "bottom" ? h : w);
  push(items, side == "right" ? "PaddingLeftOfRHSLegend" : "legendPadding",
       inputs.legend_gap("inner"));
}

void push_side_key(const bar::Inputs& inputs, std::vector<StackItem>& items,
                   std::string_view side) {
  if (!inputs.chart.scatter || size_key_side(inputs.chart) != side) return;
  const auto key = size_key_extent(inputs);
  if (!key) return;
  const SizeKeyGaps gaps = size_key_gaps(inputs, side);
  if (doc::number(doc::path(&inputs.chart.document.get(), {"sizeKey", "spacing", "edge"}))) {
    push(items, "sizeKeyEdgePadding", gaps.edge_gap);
  }
  push(items, "sizeKey", side == "bottom" ? key->second : key->first);
  push(items, "sizeKeyPadding", gaps.padding);
}

// Places the legend and the size key on one side. With fewer than two docked guides both helpers
// can be called, because each checks for itself whether its guide belongs here.
void push_side_guides(const bar::Inputs& inputs, std::vector<StackItem>& items,
                      std::string_view side) {
  const std::vector<guides::Guide> docked = guides::docked(inputs, side);
  if (docked.size() < 2) {
    push_side_legend(inputs, items, side);
    push_side_key(inputs, items, side);
    return;
  }
  // The span a shared row may use runs along the side, so it is vertical for left and right. A
  // known plot rectangle narrows it from the whole canvas to the plot.
  const bool along_y = side == "left" || side == "right";
  double a = 0;
  double b = along_y ? inputs.chart.canvas_height : inputs.chart.canvas_width;
  if (inputs.plot_rect) {
    a = along_y ? inputs.plot_rect->top : inputs.plot_rect->left;
    b = along_y ? inputs.plot_rect->bottom : inputs.plot_rect->right;
  }
  // Guides that fit side by side become a single item with the depth of the row. The separate
  // legend and size key items are then missing from the stack, and get returns an empty span for
  // their names.
  if (const auto row = guides::shared_row(inputs, side, a, b)) {
    push(items, "guides:" + std::string(side) + ":0", row->depth);
    return;
  }
  // Without a shared row the guides are stacked in docked order, the first one nearest the canvas
  // edge.
  for (const guides::Guide& g : docked) {
    if (g.kind == guides::Kind::Legend) {
      push_side_legend(inputs, items, side);
    } else {
      push_side_key(inputs, items, side);
    }
  }
}

// Only this stack and the bottom one take the axis fit, because the room for category labels
// depends on the mode chosen there.
Stack left_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests,
                 const axes::Fit& fit) {
  const model::Chart& chart = inputs.chart;
  std::vector<StackItem> items;
  push(items, "boundPadding", inputs.canvas_edge);
  push_side_guides(inputs, items, "left");
  push_direct_labels(inputs, items, "left");
  push_edge_room(items, "levelArrowLeftEdge", inputs.level_arrow_edges.left, "levelLineLeftEdge",
                 inputs.level_line_edges.left);
  inputs.push_axis_title(items, "left",
                         {"leftTitleLeftOffset", "leftTitle", "leftTitleRightOffset"});
  const Value& axis = axis_of(chart, "left");
  const bool axis_on = visible(axis) && not_disabled(axis);
  if (axis_on && labels_shown(axis)) {
    double size = 0;
    // A missing id also differs from "domain", so such an axis is sized by its value labels.
    if (axis_id(axis) != "domain") {
      size = inputs.value_label_width(axis);
    } else if (inputs.spacing.fixed_spacing) {
      // The recorded axis box includes the gap to the axis, which is pushed below as its own item;
      // it is taken off here so that it does not count twice. Without a recorded box the label
      // keeps size 0.
      if (inputs.measured.axis_left) {
        size = std::max(inputs.measured.axis_left->w -
                            axis_label_gap(doc::at(axis, "labels"), ticks_at_labels(axis)),
                        0.0);
      }
    } else {
      size = axes::left_category_width(inputs, fit.mode);
    }
    push(items, "leftLabel", size);
  }
  // Depends on the axis being on, not on its labels: hiding the labels removes their band but
  // leaves this distance.
  if (axis_on)
    push(items, "axisDistance", axis_label_gap(doc::at(axis, "labels"), ticks_at_labels(axis)));
  push(items, "leftChartPadding", chart_padding(requests));
  return stacked(items);
}

// Mirrors the left stack, still listed from the canvas edge inwards, so the outer title offset is
// the right one.
Stack right_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests) {
  const model::Chart& chart = inputs.chart;
  std::vector<StackItem> items;
  push(items, "boundPadding", inputs.canvas_edge);
  push_side_guides(inputs, items, "right");
  push_direct_labels(inputs, items, "right");
  push_edge_room(items, "levelArrowRightEdge", inputs.level_arrow_edges.right, "levelLineRightEdge",
                 inputs.level_line_edges.right);
  inputs.push_axis_title(items, "right",
                         {"rightTitleRightOffset", "rightTitle", "rightTitleLeftOffset"});
  const Value& axis = axis_of(chart, "right");
  const bool axis_on = visible(axis) && not_disabled(axis);
  // Labels get room here only for the primary or secondary value range. Any other axis that is on
  // adds just its distance.
  if (axis_on && labels_shown(axis) && is_value_range(axis)) {
    push(items, "rightLabel", inputs.value_label_width(axis));
  }
  if (axis_on) {
    push(items, "rightAxisDistance",
         axis_label_gap(doc::at(axis, "labels"), ticks_at_labels(axis)));
  }
  push(items, "rightChartPadding", chart_padding(requests));
  return stacked(items);
}

// The footnote is the outermost element after the edge gap, below the guides and the axis title.
Stack bottom_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests,
                   double plot_width, const axes::Fit& fit) {
  const model::Chart& chart = inputs.chart;
  const Value& document = chart.document;
  std::vector<StackItem> items;
  push(items, "boundPadding", inputs.canvas_edge);
  if (shown(document, "footnote")) {
    const std::optional<double> fs = font_of(document, "footnote");
    const Value* spacing = doc::path(&document, {"footnote", "spacing"});
    std::optional<double> edge;
    std::optional<double> inner;
    if (spacing != nullptr) {
      edge = spacing_override(*spacing, "edge", fs);
      inner = spacing_override(*spacing, "inner", fs);
    }
    // The outer padding falls back to a fixed 5 px whatever the font size, while the inner one
    // falls back to a token that scales with it.
    push(items, "footnoteBottomPadding", edge.value_or(5.0));
    push(items, "footnote", inputs.text_h("footnote"));
    push(items, "footnoteTopPadding", inner ? *inner : gap("footnoteAbove", fs));
  }
  push_side_guides(inputs, items, "bottom");
  push_direct_labels(inputs, items, "bottom");
  push_edge_room(items, "levelArrowBottomEdge", inputs.level_arrow_edges.bottom,
                 "levelLineBottomEdge", inputs.level_line_edges.bottom);
  inputs.push_axis_title(items, "bottom",
                         {"bottomTitleBottomOffset", "bottomTitle", "bottomTitleTopOffset"});
  const Value& axis = axis_of(chart, "bottom");
  const bool axis_on = visible(axis) && not_disabled(axis);
  double label = 0;
  // Labels drawn above the plot need no band at the bottom, though the axis distance below is
  // still added.
  if (axis_on && labels_shown(axis) && !details::labels_above(chart)) {
    if (inputs.spacing.fixed_spacing) {
      if (inputs.measured.axis_bottom) {
        // The gap removed must be the same bottom_axis_distance that is pushed after the label, so
        // that label and distance together match the recorded height.
        label = std::max(inputs.measured.axis_bottom->h - bottom_axis_distance(axis), 0.0);
      }
    } else {
      label = axes::bottom_band(inputs, fit.mode, plot_width, fit.angle);
    }
  }
  // Kept in the list even when empty, so the item's place is stable.
  const bool label_present = label > 0;
  push(items, "bottomLabel", label_present ? label : 0.0, label_present);
  if (axis_on) push(items, "axisDistance", bottom_axis_distance(axis));
  push(items, "bottomChartPadding", chart_padding(requests));
  return stacked(items);
}

// Has no canvas edge item: the heading paddings, or the offset used when there is no heading, keep
// the content off the edge.
Stack top_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests) {
  const model::Chart& chart = inputs.chart;
  const Value& document = chart.document;
  std::vector<StackItem> items;
  // Names one heading's items and tokens from the outside in. The text above the heading uses the
  // "edge" override, the one below it "inner".
  struct Group {
    std::string_view element, outer, outer_token, text, inner, inner_token;
  };
  const Group groups[] = {
      {"title", "titleTopPadding", "titleAbove", "title", "titleBottomPadding", "titleBelow"},
      {"subtitle", "subtitleTopPadding", "subtitleAbove", "subtitle", "subtitleBottomPadding",
       "subtitleBelow"},
  };
  bool any_shown = false;
  for (const Group& g : groups) {
    const bool on = shown(document, g.element);
    any_shown = any_shown || on;
    // Hidden headings are pushed as absent, so their names stay in the stack with size 0.
    push(items, std::string(g.outer), element_gap(document, g.element, g.outer_token, "edge"), on);
    push(items, std::string(g.text), inputs.text_h(g.element), on);
    push(items, std::string(g.inner), element_gap(document, g.element, g.inner_token, "inner"), on);
  }
  // With neither title nor subtitle nothing else holds the content off the top edge. A base font
  // of 11 pt gives 8 * 11 / 12 = 7.33, rounded to 7.5; without a positive base font the offset is
  // 8.
  if (!any_shown) {
    const double base = chart.base_font_pt();
    push(items, "topOffsetIfNoTitle", base > 0 ? gap("topEdgeWithoutTitle", base) : 8.0);
  }

  const std::vector<guides::Guide> docked = guides::docked(inputs, "top");
  bool placed = false;
  if (docked.size() >= 2) {
    double a = 0;
    double b = chart.canvas_width;
    if (inputs.plot_rect) {
      a = inputs.plot_rect->left;
      b = inputs.plot_rect->right;
    }
    if (const auto row = guides::shared_row(inputs, "top", a, b)) {
      push(items, "guides:top:0", row->depth);
      placed = true;
    }
  }
  if (!placed) {
    // The size key goes outside the legend only when both are docked here and it comes first. In
    // every other case the legend items come first, which also keeps them listed when there is no
    // top legend.
    if (docked.size() >= 2 && docked.front().kind == guides::Kind::SizeKey) {
      push_top_key(inputs, items);
      push_top_legend(inputs, items);
    } else {
      push_top_legend(inputs, items);
      push_top_key(inputs, items);
    }
  }

  push_direct_labels(inputs, items, "top");
  push_edge_room(items, "levelArrowTopEdge", inputs.level_arrow_edges.top, "levelLineTopEdge",
                 inputs.level_line_edges.top);
  const Value& axis = axis_of(chart, "top");
  // Compares addresses: the axis must be the very object in the document that the chart names as
  // its secondary axis. A copy of the axis would fail this test.
  if (visible(axis) && not_disabled(axis) && is_value_range(axis) &&
      chart.secondary_axis() == &axis) {
    if (labels_shown(axis)) push(items, "topLabel", axes::top_value_band(inputs));
    push(items, "topAxisDistance", axis_label_gap(doc::at(axis, "labels"), ticks_at_labels(axis)));
  }
  const double padding = chart_padding(requests);
  // Rounded up to a whole pixel on this side only, so 3.2 becomes 4; the other stacks keep the
  // fraction.
  push(items, "topChartPadding", padding > 0 ? std::ceil(padding) : 0.0);
  return stacked(items);
}

}  // namespace plv_pptx_engine::bar
