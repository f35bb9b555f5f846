/*
 * Turns the computed size key of a scatter chart into scene elements, in list order: circles,
 * leader lines, the title, then the labels. size_key supplies the geometry in pixels, ox and oy
 * shift it, and a factor of 0.75 converts it to points as it enters an element. Colours and widths
 * come from the key's "circles" settings, with fallbacks where a setting is absent. With no size
 * key the result is an empty list.
 */
#include "plv_pptx_engine/scatter/size_key_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/scatter/legend.h"
#include "plv_pptx_engine/scatter/size_key.h"

namespace plv_pptx_engine::scatter {
namespace {

using document::member;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// The one colour every point of a shown series has, or a neutral grey when
// the points disagree or there are none.
std::string bubble_colour(const model::Chart& chart) {
  const plv_json::Value& doc = chart.document;
  const plv_json::Value* visibility = document::path(&doc, {"scatter", "categoryVisibility"});
  const plv_json::Value* overrides = document::path(&doc, {"scatter", "overrides"});
  std::optional<std::string> shared;
  bool mixed = false;
  if (chart.scatter) {
    for (const model::ScatterPoint& p : chart.scatter->points) {
      // Points of a series switched off in categoryVisibility do not count, so a hidden series
      // cannot turn the result into the mixed grey.
      if (document::is_false(member(visibility, p.series))) continue;
      const auto own =
          document::string(member(member(overrides, std::to_string(p.index)), "color"));
      // A colour override on the point, keyed by its index as decimal text, wins over the series
      // colour.
      std::string colour = own ? *own : series_colour(doc, p.series_index);
      if (!shared) {
        shared = std::move(colour);
      } else if (*shared != colour) {
        // Colours are compared as text, so two spellings of one colour count as different and lead
        // to the grey.
        mixed = true;
        break;
      }
    }
  }
  if (!shared || mixed) return "#bfbfbf";
  return *shared;
}

// Font sizes are in points and the layout is in pixels: the default of 11 becomes 11 * 1.333 =
// 14.663.
double text_px(const plv_json::Value& style) {
  return document::number(member(&style, "fontSize")).value_or(11) * 1.333;
}

// For a centred label x is the middle of the text, otherwise its left edge; y is the vertical
// middle in both cases. The box is 1.2 text sizes high and starts 0.6 above y: at 14.663 px with
// oy 0 and y 100 the top is 91.2 px, or 68.4 pt.
Element key_text(std::string id, const KeyLabel& label, const plv_json::Value& style, double ox,
                 double oy) {
  const double size = text_px(style);
  const double left = label.centred ? label.x - label.width * 0.5 : label.x;
  Element e;
  e.id = std::move(id);
  e.kind = ElementKind::Other;
  e.bounds = plv_pptx_scene::Rect{(ox + left) * 0.75, ((oy + label.y) - size * 0.6) * 0.75,
                                  label.width * 0.75, size * 1.2 * 0.75};
  e.text = paint::text(label.text, style, label.centred ? "center" : "left");
  return e;
}

}  // namespace

std::vector<Element> draw_size_key(const bar::Inputs& inputs, double ox, double oy) {
  std::vector<Element> out;
  const std::optional<SizeKey> key = size_key(inputs);
  if (!key) return out;
  const plv_json::Value* circles = member(&key->settings, "circles");

  // Stays empty, leaving the circles unfilled, for "none", for an absent setting and when blending
  // the bubble colour yields nothing.
  std::optional<plv_pptx_scene::Paint> fill;
  const std::string fill_text = document::string(member(circles, "fill")).value_or("none");
  if (fill_text == "bubbles") {
    if (const auto blended = paint::over_white(bubble_colour(inputs.chart), 0.85)) {
      fill = paint::paint(*blended);
    }
  } else if (fill_text != "none") {
    fill = paint::paint(fill_text);
  }
  const std::string stroke_text = document::string(member(circles, "stroke")).value_or("#7f7f7f");
  double stroke_width = 1;
  // A missing or non-finite width keeps the default of 1, and a negative one becomes 0, which
  // drops the outline below.
  if (const auto w = document::number(member(circles, "strokeWidth")); w && std::isfinite(*w)) {
    stroke_width = std::max(*w, 0.0);
  }
  const std::optional<plv_pptx_scene::Paint> stroke = paint::paint(stroke_text);

  // The key is const, so a copy is sorted. Larger circles go first so that a filled one precedes
  // the smaller ones it could cover; equal radii keep their order. The ids follow this sorted
  // order, so sizeKeyCircle-0 is the largest.
  std::vector<std::array<double, 3>> order = key->circles;
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a[2] > b[2]; });
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& [cx, cy, r] = order[i];
    Element e;
    e.id = "sizeKeyCircle-" + std::to_string(i);
    e.kind = ElementKind::Other;
    e.bounds = plv_pptx_scene::Rect{(ox + cx - r) * 0.75, (oy + cy - r) * 0.75, 2 * r * 0.75,
                                    2 * r * 0.75};
    // A corner radius of half the side rounds the square into a circle: r = 20 gives a 30 pt box
    // with 15 pt corners.
    e.corner_pt = r * 0.75;
    e.fill = fill;
    if (stroke_width > 0 && stroke) {
      e.stroke = stroke;
      e.stroke_width_pt = stroke_width * 0.75;
    }
    out.push_back(std::move(e));
  }

  for (std::size_t i = 0; i < key->leaders.size(); ++i) {
    const auto& [x1, y1, x2, y2] = key->leaders[i];
    Element e;
    e.id = "sizeKeyLeader-" + std::to_string(i);
    e.kind = ElementKind::Other;
    e.path = std::vector<plv_pptx_scene::PathSeg>{
        plv_pptx_scene::PathSeg::move((ox + x1) * 0.75, (oy + y1) * 0.75),
        plv_pptx_scene::PathSeg::line((ox + x2) * 0.75, (oy + y2) * 0.75)};
    // y1 and y2 may come in either order, but the width is non-negative only when x1 <= x2.
    e.bounds = plv_pptx_scene::Rect{(ox + x1) * 0.75, (oy + std::min(y1, y2)) * 0.75,
                                    (x2 - x1) * 0.75, std::fabs(y2 - y1) * 0.75};
    // Leaders share the circles' stroke colour but not their width, so a strokeWidth of 0 removes
    // the outlines and keeps the leaders.
    e.stroke = stroke;
    e.stroke_width_pt = 0.5625;
    e.dash = std::vector<double>{2.6666666666666665, 2.6666666666666665};
    out.push_back(std::move(e));
  }

  if (key->title) out.push_back(key_text("sizeKeyTitle", *key->title, key->title_style, ox, oy));
  for (std::size_t i = 0; i < key->labels.size(); ++i) {
    out.push_back(
        key_text("sizeKeyLabel-" + std::to_string(i), key->labels[i], key->label_style, ox, oy));
  }
  return out;
}

}  // namespace plv_pptx_engine::scatter
