#include "plv_pptx_engine/chart/chart.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry_util.h"
#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/chart/axis_lines.h"
#include "plv_pptx_engine/chart/axis_titles.h"
#include "plv_pptx_engine/chart/break_marks.h"
#include "plv_pptx_engine/chart/connectors.h"
#include "plv_pptx_engine/chart/leaders.h"
#include "plv_pptx_engine/chart/restyle.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_engine/chart/text_boxes.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/pie/draw.h"
#include "plv_pptx_engine/scatter/size_key.h"
#include "plv_pptx_engine/scatter/size_key_draw.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_engine/seed/seed_scene.h"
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

void insert_below_labels(std::vector<Element>& elements,
                                          std::vector<Element> more) {
  const std::size_t at = insertion_point(elements);
  elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(at),
                  std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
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

}  // namespace

LayoutResult layout_with(const plv_json::Value& document, const document::Measurements& measurements,
                         text::MeasureText* measurer) {
  const std::string id = document::chart_id(document);

  std::optional<seed::Laid> laid_out =
      seed::lay_out(document, measurements.layout, true, &measurements.samples,
                    measurements.metrics, measurer, seed::default_options());
  if (!laid_out) return Failure{document::not_drawn_message(document)};
  const seed::Laid& laid = *laid_out;
  const model::Chart& chart = laid.chart;

  // A NaN bound compares false and so does not fail here.
  if (laid.values.max <= laid.values.min || (chart.categories.empty() && !chart.scatter)) {
    return Failure{"the chart has no values to draw"};
  }

  const plv_pptx_scene::Scene seed_scene =
      seed::scene_of(id, document, laid, &measurements.metrics, measurer);

  plv_pptx_scene::Scene scene =
      plv_pptx_scene::Scene::make(id, kProducer, seed_scene.width, seed_scene.height);
  scene.layout = seed_scene.layout;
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

  const RestyleInputs styling = RestyleInputs::read(chart.document);
  std::vector<Element> annotation_elements;
  for (annotations::Drawn& drawn : annotations::draw(laid, inputs)) {
    append(annotation_elements, std::move(drawn.elements));
  }
  const std::vector<bar::TextBoxLayout> boxes = text_box_layouts(laid);

  const SeedSegments segments(seed_scene.elements);
  for (const Element& e : seed_scene.elements) {
    if (e.kind == ElementKind::Annotation) continue;
    if (e.kind == ElementKind::TextBox) {
      if (auto box = text_box(e, boxes, laid, inputs)) out.push_back(std::move(*box));
      continue;
    }
    restyle_into(e, laid, styling, segments, out);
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
      document::path(&chart.document, {"axes", chart.horizontal ? "bottom" : "left"});
  const bool value_axis_shown =
      axis_style(value_axis != nullptr ? *value_axis : document::null_value()).shown;
  BreakMarks marks = break_marks(chart, laid.values, plot_box, value_axis_shown);
  append(marks.plot, std::move(marks.axis));
  insert_below_labels(out, std::move(marks.plot));

  std::vector<Element> paths = area_paths(chart, laid.values, plot_box);
  if (chart.pie) append(paths, pie::draw(inputs, laid.solved));
  append(paths, combo_lines(chart, laid.values, plot_box));
  if (!chart.horizontal) {
    append(paths, line_leaders(chart, laid.values, plot_box, out, inputs));
  }
  insert_below_labels(out, std::move(paths));

  append(out, right_axis(laid));

  append(out, std::move(annotation_elements));

  if (chart.pie) std::erase_if(out, axis_furniture);

  // Each element's layer is worked out once; equal layers keep list order.
  std::vector<std::pair<std::uint8_t, std::size_t>> order;
  order.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) order.emplace_back(layer(out[i]), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Element> sorted;
  sorted.reserve(out.size());
  for (const auto& entry : order) sorted.push_back(std::move(out[entry.second]));
  out = std::move(sorted);
  return scene;
}

LayoutResult layout(const plv_json::Value& document, const document::Measurements& measurements) {
  return layout_with(document, measurements, nullptr);
}

bool drawable(const plv_json::Value& document) { return model::load_chart(document).has_value(); }

}  // namespace plv_pptx_engine::chart
