#include "plv_pptx_engine/chart/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry_util.h"
#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/chart/axis_lines.h"
#include "plv_pptx_engine/chart/axis_titles.h"
#include "plv_pptx_engine/chart/break_marks.h"
#include "plv_pptx_engine/chart/connectors.h"
#include "plv_pptx_engine/chart/restyle.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_engine/chart/seed_scene.h"
#include "plv_pptx_engine/chart/text_boxes.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/check.h"
#include "plv_pptx_engine/pie/draw.h"
#include "plv_pptx_engine/scatter/size_key.h"
#include "plv_pptx_engine/scatter/size_key_draw.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_engine/shaded_regions/draw.h"

namespace plv_pptx_engine::chart {
namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

constexpr std::string_view kProducer = "plv-pptx-engine";

// Break marks and paths go below every label: before the first total or
// data label, or at the end when there is none.
std::size_t insertion_point(const std::vector<Element>& elements) {
  const auto it = std::find_if(elements.begin(), elements.end(), [](const Element& e) {
    return e.kind == ElementKind::Total || e.kind == ElementKind::DataLabel;
  });
  return static_cast<std::size_t>(it - elements.begin());
}

void append(std::vector<Element>& elements, std::vector<Element> more) {
  elements.insert(elements.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
}

// Axis furniture means nothing around a pie.
bool axis_furniture(const Element& e) {
  const std::string_view id = e.id;
  return id.starts_with("axisLabel-") || id.starts_with("axisLine-") ||
         id.starts_with("tickMark-") || id.starts_with("gridline-");
}

bool finite(const plv_pptx_scene::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

bool finite(const std::optional<std::vector<plv_pptx_scene::PathSeg>>& path) {
  if (!path) return true;
  return std::all_of(path->begin(), path->end(), [](const plv_pptx_scene::PathSeg& s) {
    return std::isfinite(s.cx) && std::isfinite(s.cy) && std::isfinite(s.x) && std::isfinite(s.y);
  });
}

bool finite(const std::optional<double>& v) { return !v || std::isfinite(*v); }

// Values near the ends of the double range overflow in sums and scales
// (a waterfall's running total, a stack, a value axis span) and leave
// infinities and NaNs in the geometry, which no shape line, frame or
// integer conversion downstream can carry.
bool finite(const plv_pptx_scene::Scene& scene) {
  if (!std::isfinite(scene.width) || !std::isfinite(scene.height)) return false;
  return std::all_of(scene.elements.begin(), scene.elements.end(), [](const Element& e) {
    if (!finite(e.bounds) || !finite(e.path) || !finite(e.hover_path) ||
        !finite(e.stroke_width_pt) || !finite(e.corner_pt) || !finite(e.fill_opacity)) {
      return false;
    }
    if (e.rounded && !std::isfinite(e.rounded->second)) return false;
    if (e.dash &&
        !std::all_of(e.dash->begin(), e.dash->end(), [](double d) { return std::isfinite(d); }))
      return false;
    if (!e.text) return true;
    const plv_pptx_scene::Text& t = *e.text;
    if (t.unturned && !(std::isfinite(t.unturned->first) && std::isfinite(t.unturned->second)))
      return false;
    return finite(t.size_pt) && finite(t.rotation) && finite(t.wrap_pt);
  });
}

}  // namespace

LayoutResult layout_with(const plv_json::Value& document,
                         const document::Measurements& measurements, text::MeasureText* measurer) {
  if (auto bounds = model::bounds_problem(document); !bounds.ok())
    return Failure{std::move(bounds).error()};
  const std::string id = document::chart_id(document);

  // The run's model borrows the document: nothing of the run outlives this call.
  std::optional<seed::Laid> laid_out =
      seed::lay_out_borrowing(document, measurements.layout, true, &measurements.samples,
                              measurements.metrics, measurer, seed::default_options());
  if (!laid_out) {
    return Failure{model::shape_problem(document).value_or(document::not_drawn_message(document))};
  }
  laid_out->segment_colours = bar::SegmentColours(laid_out->chart);
  laid_out->segments = bar::segments(laid_out->chart, laid_out->values, laid_out->solved.plot);
  const seed::Laid& laid = *laid_out;
  const model::Chart& chart = laid.chart;

  // A NaN bound compares false and so does not fail here.
  if (laid.values.max <= laid.values.min || (chart.categories.empty() && !chart.scatter)) {
    return Failure{"the chart has no values to draw"};
  }

  plv_pptx_scene::Scene seed_scene =
      seed::scene_of(id, document, laid, &measurements.metrics, measurer);

  plv_pptx_scene::Scene scene =
      plv_pptx_scene::Scene::make(id, kProducer, seed_scene.width, seed_scene.height);
  scene.layout = std::move(seed_scene.layout);
  std::vector<Element>& out = scene.elements;

  // The drawing context every painter shares for this call.
  const bar::Inputs inputs(chart, laid.measured, laid.spacing, laid.values.max, laid.values.min,
                           &measurements.metrics, measurer);

  Element frame;
  frame.id = "frame";
  frame.kind = ElementKind::Other;
  frame.key = "frame";
  frame.bounds = plv_pptx_scene::Rect{0, 0, scene.width, scene.height};
  out.push_back(std::move(frame));

  append(out, shaded_regions::draw(laid, inputs));

  RestyleInputs styling = RestyleInputs::read(chart.document);
  std::vector<Element> annotation_elements;
  for (annotations::Drawn& drawn : annotations::draw(laid, inputs)) {
    append(annotation_elements, std::move(drawn.elements));
  }
  const std::vector<bar::TextBoxLayout> boxes = text_box_layouts(laid);

  // The index keeps the bars' rectangles, so each seed element moves on.
  const SeedSegments segments(seed_scene.elements);
  // Room for every seed element, a backdrop and a leader for each data label,
  // and the axes and titles after them: growing the list would move every
  // element made so far, several times on a large chart.
  const auto labels =
      std::count_if(seed_scene.elements.begin(), seed_scene.elements.end(),
                    [](const Element& e) { return e.kind == ElementKind::DataLabel; });
  out.reserve(out.size() + seed_scene.elements.size() + 2 * static_cast<std::size_t>(labels) + 256);
  for (Element& e : seed_scene.elements) {
    if (e.kind == ElementKind::Annotation) continue;
    if (e.kind == ElementKind::TextBox) {
      if (auto box = text_box(e, boxes, laid, inputs)) out.push_back(std::move(*box));
      continue;
    }
    restyle_into(std::move(e), laid, styling, segments, out);
  }

  append(out, axis_titles(laid, inputs));
  if (chart.stacking == model::Stacking::Waterfall) append(out, waterfall_connectors(laid));

  append(out, top_axis(laid));
  append(out, side_axes(laid));
  if (!chart.horizontal) {
    if (const auto key = scatter::size_key_origin(inputs, laid.solved)) {
      append(out, scatter::draw_size_key(inputs, key->x, key->y));
    }
  }

  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const plv_pptx_scene::Rect plot_box{plot.x, plot.y, plot.w, plot.h};
  const plv_json::Value* value_axis =
      document::path(&chart.document.get(), {"axes", chart.horizontal ? "bottom" : "left"});
  const bool value_axis_shown =
      axis_style(value_axis != nullptr ? *value_axis : document::null_value()).shown;
  BreakMarks marks = break_marks(chart, laid.values, plot_box, value_axis_shown);
  append(marks.plot, std::move(marks.axis));
  // The marks and then the paths go below every label. Neither holds a bar
  // or line label (those come in the list so far, which the line leaders
  // read), so both go in at the same place: the list is kept in pieces and
  // each element moves once, into its layer, instead of every label moving
  // for each insertion.
  const std::size_t below_labels = insertion_point(out);

  std::vector<Element> paths = area_paths(chart, laid.values, plot_box);
  if (chart.pie) append(paths, pie::draw(inputs, laid.solved));
  append(paths, combo_lines(chart, laid.values, plot_box));
  if (!chart.horizontal) {
    append(paths, line_leaders(chart, laid.values, plot_box, out, inputs));
  }

  std::vector<Element> rest = right_axis(laid);
  append(rest, std::move(annotation_elements));

  // The marks, the paths and the rest join the list at its end, each element
  // is given its place in the drawing order (its layer, then the order the
  // pieces come in: the elements below the labels, the marks, the paths, the
  // labels and what follows them, the rest), and the list is put in that
  // order where it stands. Most elements keep their place, so a long chart's
  // elements are not all moved into a new list.
  const std::size_t made = out.size();
  const std::size_t inserted = marks.plot.size() + paths.size();
  out.reserve(made + inserted + rest.size());
  for (std::vector<Element>* from : {&marks.plot, &paths, &rest}) {
    for (Element& e : *from) out.push_back(std::move(e));
  }
  std::vector<std::pair<std::uint8_t, std::size_t>> order;
  order.reserve(out.size());
  auto take = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) order.emplace_back(layer(out[i]), i);
  };
  take(0, below_labels);
  take(made, made + inserted);
  take(below_labels, made);
  take(made + inserted, out.size());
  // Equal layers keep that order.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Place k takes the element at order[k].second: each cycle of the
  // permutation is followed once, with one element held aside.
  std::vector<bool> placed(out.size(), false);
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (placed[k] || order[k].second == k) continue;
    Element held = std::move(out[k]);
    std::size_t at = k;
    while (true) {
      placed[at] = true;
      const std::size_t from = order[at].second;
      if (from == k) {
        out[at] = std::move(held);
        break;
      }
      out[at] = std::move(out[from]);
      at = from;
    }
  }
  if (chart.pie) std::erase_if(out, axis_furniture);
  if (!finite(scene)) return Failure{"the chart's values are too large to draw"};
  return scene;
}

LayoutResult layout(const plv_json::Value& document, const document::Measurements& measurements) {
  return layout_with(document, measurements, nullptr);
}

bool drawable(const plv_json::Value& document) { return model::load_chart(document).has_value(); }

}  // namespace plv_pptx_engine::chart
