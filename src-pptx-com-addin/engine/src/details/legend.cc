/*
 * Builds the scene elements of a chart's legend. legend_entries finds the legend's box, has the
 * grid arrange the entries, and for each one emits a symbol followed by its text. The symbol
 * depends on the chart: a line for a combo's line series, a tinted block with a line for areas,
 * the scatter icon, or a filled box for the rest. Positions are worked out in pixels and
 * multiplied by 0.75 to give points as they are stored.
 */
#include "plv_pptx_engine/details/legend.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "plv_pptx_engine/bar/furniture.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/legend.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/details/gridlines.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/guides/guides.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/scatter/legend.h"

namespace plv_pptx_engine::details {
namespace {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
namespace doc = plv_pptx_engine::document;

using doc::null_value;

// Entry `s` of a per-series list (an array, or an object keyed by the index
// in decimal).
const Value* series_entry(const Value* list, std::size_t s) {
  // A missing list and an index past the end of an array both give null.
  if (list == nullptr) return nullptr;
  if (list->is_array()) return s < list->size() ? &(*list)[s] : nullptr;
  return doc::member(list, std::to_string(s));
}

// Colours not written with a leading "#" give no paint, which leaves the fill or stroke unset.
std::optional<plv_pptx_scene::Paint> hash_paint(const std::string& colour) {
  if (colour.empty() || colour.front() != '#') return std::nullopt;
  return paint::paint(colour);
}

// Made invisible and with zero height, so y is the height of the line itself. A width of 16 pixels
// is stored as 12 points.
Element line_marker(std::size_t s, const std::string& colour, double x, double y, double w,
                    double line_w) {
  Element e;
  e.id = "legendLine-" + std::to_string(s);
  e.kind = ElementKind::Line;
  e.visible = false;
  e.bounds = {x * 0.75, y * 0.75, w * 0.75, 0};
  e.stroke = hash_paint(colour);
  e.stroke_width_pt = line_w * 0.75;
  return e;
}

// The id follows the series index, while the key follows the shared counter, which moves on with
// each call. Keys therefore depend on the order in which icons are made.
Element icon(std::size_t s, std::size_t& counter, double x, double y, double w, double h) {
  Element e;
  e.id = "legendIcon-" + std::to_string(s);
  e.kind = ElementKind::LegendItem;
  e.key = "icon:" + std::to_string(counter++);
  e.visible = true;
  e.bounds = {x * 0.75, y * 0.75, w * 0.75, h * 0.75};
  return e;
}

// The outline of a bar, waterfall or pie legend icon.
void icon_outline(const model::Chart& chart, std::size_t s, Element& e) {
  const Value& document = chart.document;
  const bool pie = chart.pie;
  const char* owner = chart.stacking == model::Stacking::Waterfall ? "waterfall"
                      : pie                                        ? "pie"
                                                                   : "bar";
  const Value* t = doc::member(document, owner);
  const Value* pie_line = doc::member(doc::member(document, "pie"), "line");

  // The series' own stroke colour comes first, then the pie's line colour on a pie chart, then
  // white.
  std::string colour = "#ffffff";
  if (auto own = doc::text(series_entry(doc::member(t, "seriesStrokes"), s))) {
    colour = std::string(*own);
  } else if (pie) {
    if (auto c = doc::text(doc::member(pie_line, "color"))) colour = std::string(*c);
  }
  // Without a setting, a bar or waterfall icon gets width 1, but a pie icon gets 0 and so no
  // outline.
  double width = 1;
  if (auto own = doc::number(series_entry(doc::member(t, "seriesStrokeWidths"), s))) {
    width = *own;
  } else if (pie) {
    width = doc::number(doc::member(pie_line, "width")).value_or(0);
  }
  std::optional<std::string_view> dash =
      doc::text(series_entry(doc::member(t, "seriesStrokeDashArrays"), s));
  if (!dash && pie) dash = doc::text(doc::member(pie_line, "dashArray"));
  // Written as a negation so that a NaN width is turned away along with zero and negative ones,
  // before the square root.
  if (!(width > 0)) return;
  // The outline grows with the square root of the width, so a width of 4 gives a root of 2 and a
  // stroke of 1.5 points. The dash is converted with the same root.
  const double root = std::sqrt(width);
  e.stroke = paint::paint(colour);
  e.stroke_width_pt = 0.75 * root;
  e.dash = paint::dash_in_widths(dash, root);
}

// A legend at the top or bottom whose position ends in "Left" starts at the chart's edge margin
// and ignores its box. One on the left with padding starts where the left side's legend band does,
// unless it shares a row. Others start at the box plus the padding.
double legend_origin_x(const bar::Inputs& inputs, const seed::Laid& laid, double box_x,
                       double pad) {
  const model::Chart& chart = laid.chart;
  const std::string pos = chart.legend_pos().value_or("");
  if ((pos.starts_with("top") || pos.starts_with("bottom")) && pos.ends_with("Left")) {
    return bar::edge_margin(chart.base_font_pt());
  }
  if (pos.starts_with("left") && pad > 0 &&
      !guides::in_shared_row(inputs, laid.solved, "left", guides::Kind::Legend)) {
    return laid.solved.left.get("legend").start;
  }
  return box_x + pad;
}

}  // namespace

void legend_entries(const seed::Laid& laid, const bar::Inputs& inputs, std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  const Value& document = chart.document;
  const auto boxes = bar::furniture(inputs, laid.solved);
  const auto box = boxes.find(std::string_view("legend"));
  // Without a legend box there is nothing to draw, and out stays as it was.
  if (box == boxes.end()) return;

  const Value* legend = doc::member(document, "legend");
  const Value* legend_text = doc::member(legend, "text");
  // f is the font size in points and size is the same in pixels: 11 gives about 14.66. The icon
  // and row measures below are multiples of f, not of size.
  const double f = doc::number(doc::member(legend_text, "fontSize")).value_or(11);
  const double size = 1.333 * f;
  const std::string family(doc::text(doc::member(legend_text, "fontFamily")).value_or("Arial"));
  const bool scatter = chart.scatter.has_value();
  const double icon_w = scatter ? f : 1.3 * f;
  const double marker_gap = bar::legend_gaps(legend != nullptr ? *legend : null_value()).marker_gap;
  // The line is a quarter of f but at least 2: f = 11 gives 2.75, f = 8 or less gives 2.
  const double line_w = std::max(0.25 * f, 2.0);
  const Value& text_style = legend_text != nullptr ? *legend_text : null_value();

  const double pad = inputs.spacing.legend_padding;
  const double oy = box->second.y + pad;
  const double ox = legend_origin_x(inputs, laid, box->second.x, pad);

  // The grid measures text with the same function and font family as the loop below.
  const bar::LegendGrid grid = bar::legend_grid(
      chart, [&](std::string_view t, double px) { return text_width(inputs, t, family, px); },
      inputs.measurer != nullptr ? bar::WidthAsks::each_try : bar::WidthAsks::once);

  const Value* area = doc::member(document, "area");
  std::size_t counter = 0;
  for (const bar::LegendItem& entry : grid.items) {
    const std::size_t s = entry.series;
    const double x = entry.x + ox;
    const double y = entry.y + oy;
    const std::string colour = paint::series_colour(document, s);
    const std::vector<std::string>& lines = entry.lines;

    // The text is as wide as its widest line; a width that measures as NaN is passed over.
    double w = 0;
    for (const std::string& line : lines) {
      const double lw = text_width(inputs, line, family, size);
      if (!std::isnan(lw)) w = std::max(w, lw);
    }
    const std::string first = lines.empty() ? std::string() : lines.front();
    // The empty case is handled first because size() - 1 would wrap around to a huge number. Three
    // lines add 2 x 1.15 x size to the height of the first.
    const double extra_lines = lines.empty() ? 0 : static_cast<double>(lines.size() - 1);
    const double h = text_height(inputs, first, family, size) + extra_lines * 1.15 * size;
    const double cx = x + 0.5 * icon_w;
    const double cy = y + 0.7 * f;

    // The index is checked before the lookup, since is_line may be shorter than the series list.
    const bool combo_line =
        chart.combo && s < chart.combo->is_line.size() && chart.combo->is_line[s];
    if (combo_line) {
      Element line = line_marker(s, colour, x, cy, icon_w, line_w);
      const LineStyle style = combo_line_style(chart, s);
      // The width must be above 0 because the dash lengths are divided by it: a dash of 5 at width
      // 2 becomes 1.
      if (style.dash && style.width > 0) {
        std::vector<double> dash = *style.dash;
        for (double& d : dash) d = d / 2.5 / style.width;
        line.dash = std::move(dash);
      }
      out.push_back(std::move(line));
      if (auto m = legend_marker(document, "line", s, colour, cx, cy, f))
        out.push_back(std::move(*m));
    } else if (chart.area) {
      // The block fills the lower half of a row 1.4 f high, from the line at cy down to y + 1.4 f.
      Element e = icon(s, counter, x, cy, icon_w, 0.7 * f);
      const Value* own = doc::member(doc::member(area, "overrides"), std::to_string(s));
      // The series' own opacity wins over the chart-wide area setting, and with neither the fill
      // is opaque.
      double opacity = 1;
      if (auto v = doc::number(doc::member(own, "fillOpacity"))) {
        opacity = *v;
      } else if (auto v2 = doc::number(doc::member(area, "fillOpacity"))) {
        opacity = *v2;
      }
      if (!colour.empty() && colour.front() == '#') {
        if (auto tint = paint::over_white(colour, opacity)) e.fill = paint::paint(*tint);
      }
      // A gradient replaces the flat tint set just above, so this step has to come second.
      if (auto g = chart::area_gradient(area != nullptr ? *area : null_value(), colour)) {
        e.fill = paint::paint(g->first);
        e.gradient = plv_pptx_scene::Gradient{g->first, g->second};
      }
      out.push_back(std::move(e));

      Element line = line_marker(s, colour, x, cy, icon_w, line_w);
      std::optional<std::string_view> dash_text = doc::text(doc::member(own, "strokeDashArray"));
      if (!dash_text) dash_text = doc::text(doc::member(area, "strokeDashArray"));
      if (dash_text) {
        std::vector<double> dash = paint::dash_numbers(*dash_text, /*finite_only=*/true);
        for (double& d : dash) d = d / 2.5 / line_w;
        // A text that yields no dash numbers leaves the line's dash unset.
        if (!dash.empty()) line.dash = std::move(dash);
      }
      out.push_back(std::move(line));
      if (auto m = legend_marker(document, "area", s, colour, cx, cy, f))
        out.push_back(std::move(*m));
    } else if (scatter) {
      Element e = scatter::legend_icon(document, s, scatter::series_colour(document, s), x, y,
                                       icon_w, 1.4 * f);
      // The scatter icon gets its key here so that it draws from the same counter as the other
      // icons.
      e.key = "icon:" + std::to_string(counter++);
      out.push_back(std::move(e));
    } else {
      // An icon f high, set 0.2 f down, is centred in the row of 1.4 f.
      Element e = icon(s, counter, x, y + 0.2 * f, icon_w, f);
      e.corner_pt = 1.5;
      e.fill = hash_paint(colour);
      icon_outline(chart, s, e);
      out.push_back(std::move(e));
    }

    // The key joins the lines without a break, so it does not change with where the text wraps:
    // "North" and "East" on two lines give the key "text:NorthEast".
    std::string content;
    std::string key = "text:";
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (k > 0) content += '\n';
      content += lines[k];
      key += lines[k];
    }
    Element t;
    t.id = "legendText-" + std::to_string(s);
    t.kind = ElementKind::LegendItem;
    t.key = std::move(key);
    t.visible = true;
    // Centres the text on the row. With f = 10 and h = 20 the offset is (14 - 20) / 2 = -3, so a
    // tall text sticks out equally above and below.
    t.bounds = {(x + icon_w + marker_gap) * 0.75, (y + (1.4 * f - h) * 0.5) * 0.75, w * 0.75,
                h * 0.75};
    t.text = paint::text(std::move(content), text_style, "left");
    out.push_back(std::move(t));
  }
}

}  // namespace plv_pptx_engine::details
