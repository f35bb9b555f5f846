/*
 * Builds the complete scene of a laid-out chart. Each producer appends its elements to one shared
 * list, from the plot area through furniture, axes, segments and details to the series labels, and
 * engine pixels are scaled by kPt for the boxes made here. The order matters where a later
 * producer is handed the list made so far, as the line leaders are. The solver's passes are
 * attached last as layout information.
 */
#include "plv_pptx_engine/chart/seed_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/bar/axis_boxes.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/furniture.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/text_box_layout.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/richtext.h"

// Producers that live in other modules.
#include "element_ids.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/details/pass.h"
#include "plv_pptx_engine/scatter/size_key.h"
#include "plv_pptx_engine/series_labels/series_labels.h"
#include "units.h"

namespace plv_pptx_engine::seed {
namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Rect;
using plv_pptx_scene::Side;

// Engine pixels to scene points.

Rect points(double x, double y, double w, double h) {
  return Rect{x * kPt, y * kPt, w * kPt, h * kPt};
}
Rect points(const plv_pptx_scene::Rect& b) { return points(b.x, b.y, b.w, b.h); }

Element element(ElementKind kind, std::string id, Rect bounds) {
  Element e;
  e.kind = kind;
  e.id = std::move(id);
  e.bounds = bounds;
  return e;
}

// Any name other than these three counts as a legend, and scene_of then gives the element no text.
ElementKind furniture_kind(std::string_view name) {
  if (name == "title") return ElementKind::Title;
  if (name == "subtitle") return ElementKind::Subtitle;
  if (name == "footnote") return ElementKind::Footnote;
  return ElementKind::Legend;
}

Side axis_side(std::string_view name) {
  if (name == "axis:top") return Side::Top;
  if (name == "axis:left") return Side::Left;
  if (name == "axis:right") return Side::Right;
  return Side::Bottom;
}

Side request_side(std::string_view edge) {
  if (edge == "top") return Side::Top;
  if (edge == "bottom") return Side::Bottom;
  if (edge == "left") return Side::Left;
  return Side::Right;
}

// Leader ids become "leadline-dataLabel-" and the id without any leading
// repetitions of "leadline-".
std::string leader_id(std::string_view id) {
  // "leadline-leadline-a" becomes "leadline-dataLabel-a". Apply this once per id: a second run
  // strips "leadline-" again and gives "leadline-dataLabel-dataLabel-a".
  constexpr std::string_view kLead = "leadline-";
  while (id.starts_with(kLead)) id.remove_prefix(kLead.size());
  return "leadline-dataLabel-" + std::string(id);
}

}  // namespace

plv_pptx_scene::LayoutInfo layout_info(const solver::Solved& solved) {
  plv_pptx_scene::LayoutInfo info;
  // Clamped before the cast, since a larger count would wrap to a small number.
  info.renders = static_cast<std::uint32_t>(std::min<std::size_t>(solved.passes, UINT32_MAX));
  info.settled = solved.converged;
  info.history_dependent = !solved.converged;
  for (const solver::Render& render : solved.renders) {
    // Alternate renders are left out, so the trace can be shorter than the solver's list of
    // renders.
    if (render.alternate) continue;
    plv_pptx_scene::RenderTrace trace;
    const std::pair<Side, const bar::Stack*> sides[] = {{Side::Top, &render.frame.top},
                                                        {Side::Bottom, &render.frame.bottom},
                                                        {Side::Left, &render.frame.left},
                                                        {Side::Right, &render.frame.right}};
    for (const auto& [side, stack] : sides) {
      auto& entries = trace.stacks[side];
      for (const bar::StackItem& item : stack->items) {
        // Absent items are listed too, with their flag; only the size changes unit.
        entries.push_back({item.name, item.size * kPt, item.present});
      }
    }
    for (const auto& [edge, list] : render.all_requests) {
      auto& out = trace.requests[request_side(edge)];
      for (const requests::Request& r : list) out.push_back({r.name, r.amount * kPt});
    }
    info.trace.push_back(std::move(trace));
  }
  info.unported = solved.unported;
  return info;
}

plv_pptx_scene::Scene scene_of(std::string_view chart_id, const plv_json::Value& document,
                               const Laid& laid, const text::TextMetrics* metrics,
                               text::MeasureText* measurer) {
  const model::Chart& chart = laid.chart;
  const solver::Solved& solved = laid.solved;
  plv_pptx_scene::Scene scene = plv_pptx_scene::Scene::make(
      chart_id, kSeedProducer, chart.canvas_width * kPt, chart.canvas_height * kPt);
  // One context serves the furniture, axis boxes, size key, details, leaders, annotations and
  // series labels, so they all work from the same measurements and value range.
  bar::Inputs context(chart, laid.measured, laid.spacing, laid.values.max, laid.values.min, metrics,
                      measurer);
  auto& out = scene.elements;
  const plv_pptx_scene::Rect& plot = solved.plot;
  const plv_pptx_scene::Rect plot_box{plot.x, plot.y, plot.w, plot.h};

  out.push_back(element(ElementKind::PlotArea, "plotArea", points(plot_box)));

  for (const auto& [name, box] : bar::furniture(context, solved)) {
    Element e = element(furniture_kind(name), name, points(box));
    if (e.kind != ElementKind::Legend) {
      // The name doubles as the document key: "title" reads the "text" member of the document's
      // "title". If that is missing or no string, the element still gets a text, with empty
      // content.
      const plv_json::Value* text = document::path(&document, {name, "text"});
      plv_pptx_scene::Text content;
      if (text != nullptr && text->is_string()) {
        content.content = plain_text(text->get_ref<const std::string&>());
      }
      e.text = std::move(content);
    }
    out.push_back(std::move(e));
  }

  for (const bar::TextBoxLayout& box : bar::text_box_layout(chart, laid.measured, plot)) {
    // The box grows by 4 px on every side before scaling: x 20 and width 100 become x 16 and width
    // 108.
    Element e = element(ElementKind::TextBox, "textbox:" + box.key,
                        points(box.x - 4, box.y - 4, box.w + 8, box.h + 8));
    e.key = box.key;
    plv_pptx_scene::Text content;
    // Lines are joined with nothing between them: "ab" and "cd" give "abcd".
    for (const std::string& line : box.lines) content.content += line;
    e.text = std::move(content);
    out.push_back(std::move(e));
  }

  for (const auto& [name, box] : bar::axis_boxes(context, solved)) {
    Element e = element(ElementKind::Axis, name, points(box));
    e.side = axis_side(name);
    out.push_back(std::move(e));
  }

  if (const auto key = scatter::size_key_origin(context, solved)) {
    // A margin of 5 px, cut off at the canvas edges. The size is taken from the clipped edges: a
    // key at x 3 with width 50 spans 0 to 58 on a wide enough canvas, so it is 58 wide and not 60.
    const double l = std::max(key->x - 5, 0.0);
    const double t = std::max(key->y - 5, 0.0);
    const double r = std::min(key->x + key->w + 5, chart.canvas_width);
    const double b = std::min(key->y + key->h + 5, chart.canvas_height);
    Element e = element(ElementKind::Other, "sizeKey", points(l, t, r - l, b - t));
    e.key = "sizeKey";
    out.push_back(std::move(e));
  }

  const bool waterfall = chart.stacking == model::Stacking::Waterfall;
  // Declared out here because the reference below may bind to it and is used further down.
  // Segments already present in `laid` are used as they are, without computing them again.
  bar::SegmentMap made;
  if (!laid.segments) made = bar::segments(chart, laid.values, plot_box);
  const bar::SegmentMap& segments = laid.segments ? *laid.segments : made;
  // Room for what the details pass adds as well: a clustered bar's total
  // and its leader, a category's tick label and total, and the furniture.
  // One block for a large chart instead of growing moves of every element
  // made so far, and no larger than that: the helper keeps blocks below
  // 64 MiB on the heap for the next request, where they need no fresh pages
  // (a 10,000-category clustered bar takes some 60 MB). Data labels, where a
  // chart shows them, grow the list once.
  const std::size_t per_bar = chart.stacking == model::Stacking::Clustered ? 3 : 1;
  // For example 100 categories with two clustered series, 200 segments in all, reserve 600 + 200 +
  // 256 = 1056 places beyond those in use.
  out.reserve(out.size() + per_bar * segments.size() + 2 * chart.categories.size() + 256);
  // Each segment is made where it stays: a long chart has tens of
  // thousands, each several hundred bytes.
  for (const auto& [at, box] : segments) {
    const auto [category, series] = at;
    // The reference holds only until the list grows again, so each element is finished before the
    // next emplace_back.
    Element& e = out.emplace_back();
    e.kind = ElementKind::Segment;
    e.bounds = points(box);
    // kTotalSeries marks a total column and is no real series index. It is handled before the
    // casts below, and the element keeps its default series, category and visibility.
    if (series == bar::kTotalSeries) {
      e.id = id_of("seg:", category, ":total");
      e.key = e.id;
      e.fill = plv_pptx_scene::Paint::rgb(bar::waterfall_total_colour(chart, category));
      continue;
    }
    e.id = id_of("seg:", category, ":", series);
    e.key = e.id;
    e.series = static_cast<std::uint32_t>(series);
    e.category = static_cast<std::uint32_t>(category);
    e.fill =
        plv_pptx_scene::Paint::rgb(waterfall ? bar::waterfall_series_colour(chart, category, series)
                                             : laid.segment_colours.at(chart, category, series));
    // Empty segments and those of area and pie charts stay in the scene but hidden, so their ids
    // and keys can still be found.
    e.visible = box.w > 0 && box.h > 0 && !chart.area && !chart.pie;
  }

  if (waterfall) {
    for (const bar::Connector& c : bar::waterfall_connectors(chart, laid.values, plot_box)) {
      const std::string index = std::to_string(c.column);
      // The ends may come in either order, so the corner is the minimum and the size the absolute
      // difference. A level connector from (60, 80) to (40, 80) gives x 40, y 80, width 20, height
      // 0.
      Element e = element(ElementKind::Annotation, "annotation:waterfall-connector-" + index,
                          points(std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::fabs(c.x1 - c.x0),
                                 std::fabs(c.y1 - c.y0)));
      e.key = "waterfall-connector-" + index;
      out.push_back(std::move(e));
    }
  }

  // The details go straight into the scene: a long chart has one label a
  // category, and a list of its own would move every one of them again.
  details::details(laid, context, out);
  // The leaders are worked out with the list as it stands, details included, so this loop has to
  // follow the details pass.
  for (Element& e : chart::line_leaders(chart, laid.values, plot_box, out, context)) {
    e.id = leader_id(e.id);
    out.push_back(std::move(e));
  }

  for (const annotations::Drawn& drawn : annotations::draw(laid, context)) {
    // The drawn extent comes as minimum and maximum: 10 to 30 across becomes x 10 and width 20,
    // before scaling.
    Element e = element(
        ElementKind::Annotation, "annotation:" + drawn.key,
        points(drawn.min_x, drawn.min_y, drawn.max_x - drawn.min_x, drawn.max_y - drawn.min_y));
    e.key = drawn.key;
    out.push_back(std::move(e));
  }

  for (Element& e : series_labels::elements(laid, context)) out.push_back(std::move(e));

  scene.layout = layout_info(solved);
  return scene;
}

}  // namespace plv_pptx_engine::seed
