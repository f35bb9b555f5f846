#include "plv_pptx_engine/chart/chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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
#include "plv_pptx_engine/document/document.h"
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

// Sorts `order` (indices into the scene's list) by the elements' layers,
// `layers[i]` being the layer of element i, keeping the order within a
// layer. A counting sort: the layers are a handful of small numbers, and a
// long chart has tens of thousands of elements.
void in_layers(std::vector<std::size_t>& order, const std::vector<std::uint8_t>& layers) {
  std::array<std::size_t, 257> starts{};
  for (const std::size_t at : order) ++starts[std::size_t{layers[at]} + 1];
  for (std::size_t l = 1; l < starts.size(); ++l) starts[l] += starts[l - 1];
  std::vector<std::size_t> sorted(order.size());
  for (const std::size_t at : order) sorted[starts[layers[at]]++] = at;
  order = std::move(sorted);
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

// A path member, inline or out of line: none counts as finite.
template <class Path>
requires std::is_same_v<typename Path::value_type, std::vector<plv_pptx_scene::PathSeg>>
bool finite(const Path& path) {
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
bool finite(const Element& e) {
  if (!finite(e.bounds) || !finite(e.path) || !finite(e.hover_path) || !finite(e.stroke_width_pt) ||
      !finite(e.corner_pt) || !finite(e.fill_opacity)) {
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
}

constexpr std::string_view kTooLarge = "the chart's values are too large to draw";

// Below this size a value always draws; only a bound past it is tried.
constexpr double kSafeMagnitude = 1e300;

// Whether a chart of this kind and canvas draws a value of `v`: the kind's
// one-value template laid out with it. The template keeps the test cheap
// whatever the size of the document asking.
bool value_draws(const plv_json::Value& document, double v) {
  const plv_json::Value* type = plv_json::find(document, "chartType");
  if (!type || !type->is_string()) return true;
  auto probe = document::document_for(type->get_ref<const std::string&>());
  if (!probe) return true;
  if (const plv_json::Value* canvas = plv_json::find(document, "canvas"); canvas && canvas->is_object())
    (*probe)["canvas"] = *canvas;
  plv_json::Value& grid = (*probe)["seriesData"];
  if (!grid.is_array() || grid.size() < 2 || !grid[1].is_array() || grid[1].size() < 2) return true;
  grid[1][1] = v;
  const LayoutResult laid = layout(*probe, document::Measurements{});
  const Failure* f = std::get_if<Failure>(&laid);
  return !f || f->message != kTooLarge;
}

// A value axis's own bound is drawn where a value of its size would be, so
// one the chart could not draw as a value is refused as such a value is,
// whatever its sign and whether it counts against the data or not (a
// bound past the axis's data is a later edit away from counting).
bool bounds_draw(const plv_json::Value& document) {
  const plv_json::Value* axes = plv_json::find(document, "axes");
  if (!axes || !axes->is_object()) return true;
  for (const char* side : {"left", "right", "top", "bottom"}) {
    const plv_json::Value* axis = plv_json::find(*axes, side);
    const plv_json::Value* labels = axis && axis->is_object() ? plv_json::find(*axis, "labels") : nullptr;
    if (!labels || !labels->is_object()) continue;
    for (const char* key : {"customMin", "customMax"}) {
      const plv_json::Value* b = plv_json::find(*labels, key);
      if (!b || !b->is_number()) continue;
      const double v = plv_json::as_double(*b);
      if (std::isfinite(v) && std::fabs(v) < kSafeMagnitude) continue;
      if (!value_draws(document, v)) return false;
    }
  }
  return true;
}

}  // namespace

LayoutResult layout_with(const plv_json::Value& document,
                         const document::Measurements& measurements, text::MeasureText* measurer) {
  if (auto bounds = model::bounds_problem(document); !bounds.ok())
    return Failure{std::move(bounds).error()};
  // A canvas side below 0 lays out (the model copes) but gives shapes of
  // negative size, which no slide takes: the chart is refused whole.
  for (const char* side : {"width", "height"}) {
    const plv_json::Value* canvas = plv_json::find(document, "canvas");
    const plv_json::Value* v =
        canvas && canvas->is_object() ? plv_json::find(*canvas, side) : nullptr;
    if (v && v->is_number() && plv_json::as_double(*v) < 0) {
      char text[96];
      std::snprintf(text, sizeof text, "the canvas %s is %g; it is at least 0", side,
                    plv_json::as_double(*v));
      return Failure{text};
    }
  }
  if (!bounds_draw(document)) return Failure{std::string(kTooLarge)};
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
  // The seed elements are restyled where they stand, and every other element
  // joins them at the end of the same list; once all are made, each moves
  // straight to its place in the drawing order. A long chart's elements
  // (several hundred bytes each) are then moved about once, into memory
  // already touched, instead of into a fresh list and again into their order.
  std::vector<Element>& out = scene.elements;
  out = std::move(seed_scene.elements);

  // The drawing context every painter shares for this call.
  const bar::Inputs inputs(chart, laid.measured, laid.spacing, laid.values.max, laid.values.min,
                           &measurements.metrics, measurer);

  // The painters measure texts in this order (a recording measurer keeps it).
  std::vector<Element> shaded = shaded_regions::draw(laid, inputs);
  RestyleInputs styling = RestyleInputs::read(chart.document);
  std::vector<Element> annotation_elements;
  for (annotations::Drawn& drawn : annotations::draw(laid, inputs)) {
    append(annotation_elements, std::move(drawn.elements));
  }
  const std::vector<bar::TextBoxLayout> boxes = text_box_layouts(laid);

  // The index keeps the bars' rectangles, so each seed element moves on; it
  // reads them from the map the seed scene made its segments from.
  const SeedSegments segments(*laid.segments);

  // `sequence` lists the elements by index in the order they are made (the
  // order the drawing order keeps within a layer). A data label's backdrop
  // and leader come just before it; they wait in `before` and are told apart
  // by kBefore until they join the list.
  constexpr std::size_t kBefore = std::size_t{1} << (8 * sizeof(std::size_t) - 1);
  std::vector<std::size_t> sequence;
  std::vector<Element> before;
  sequence.reserve(out.size() + 256);
  // Each element's layer, and whether all that stay are finite, are read
  // as it is made, while it is at hand.
  bool drawable = std::isfinite(scene.width) && std::isfinite(scene.height);
  std::vector<std::uint8_t> layers;
  layers.reserve(out.size() + 256);
  const auto made_one = [&](const Element& e) {
    layers.push_back(layer(e));
    if (drawable && !(chart.pie && axis_furniture(e)) && !finite(e)) drawable = false;
  };
  std::size_t kept = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    Element& e = out[k];
    if (e.kind == ElementKind::Annotation) continue;
    if (e.kind == ElementKind::TextBox) {
      if (auto box = text_box(e, boxes, laid, inputs)) {
        sequence.push_back(kept);
        made_one(*box);
        out[kept++] = std::move(*box);
      }
      continue;
    }
    const std::size_t made_before = before.size();
    restyle(e, laid, styling, segments, before);
    for (std::size_t b = made_before; b < before.size(); ++b) sequence.push_back(kBefore | b);
    sequence.push_back(kept);
    made_one(e);
    if (kept != k) out[kept] = std::move(e);
    ++kept;
  }
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(kept), out.end());

  // The frame and the shaded regions go first.
  std::vector<std::size_t> first;
  first.push_back(out.size());
  Element frame;
  frame.id = "frame";
  frame.kind = ElementKind::Other;
  frame.key = "frame";
  frame.bounds = plv_pptx_scene::Rect{0, 0, scene.width, scene.height};
  out.push_back(std::move(frame));
  for (Element& e : shaded) {
    first.push_back(out.size());
    out.push_back(std::move(e));
  }
  const std::size_t before_at = out.size();
  for (Element& e : before) out.push_back(std::move(e));
  sequence.insert(sequence.begin(), first.begin(), first.end());
  for (std::size_t& at : sequence) {
    if (at & kBefore) at = before_at + (at & ~kBefore);
  }

  const auto add = [&](std::vector<Element> more) {
    for (Element& e : more) {
      sequence.push_back(out.size());
      out.push_back(std::move(e));
    }
  };
  add(axis_titles(laid, inputs));
  if (chart.stacking == model::Stacking::Waterfall) add(waterfall_connectors(laid));

  add(top_axis(laid));
  add(side_axes(laid));
  if (!chart.horizontal) {
    if (const auto key = scatter::size_key_origin(inputs, laid.solved)) {
      add(scatter::draw_size_key(inputs, key->x, key->y));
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
  // The marks and then the paths go below every label: before the first
  // total or data label made, or at the end when there is none. Neither
  // holds a bar or line label (those are all in the list so far, which the
  // line leaders read: they look only at data labels, whose order the list
  // keeps), so both go in at the same place.
  const std::size_t below_labels = static_cast<std::size_t>(
      std::find_if(sequence.begin(), sequence.end(),
                   [&](std::size_t at) {
                     const ElementKind kind = out[at].kind;
                     return kind == ElementKind::Total || kind == ElementKind::DataLabel;
                   }) -
      sequence.begin());

  std::vector<Element> paths = area_paths(chart, laid.values, plot_box);
  if (chart.pie) append(paths, pie::draw(inputs, laid.solved));
  combo_lines(chart, laid.values, plot_box, paths);
  if (!chart.horizontal) {
    append(paths, line_leaders(chart, laid.values, plot_box, out, inputs));
  }

  std::vector<Element> rest = right_axis(laid);
  append(rest, std::move(annotation_elements));

  // The marks, the paths and the rest join the list at its end. Each element
  // is given its place in the drawing order (its layer, then the order the
  // pieces come in: the elements below the labels, the marks, the paths, the
  // labels and what follows them, the rest), and the list is put in that
  // order where it stands.
  const std::size_t made = out.size();
  out.reserve(made + marks.plot.size() + paths.size() + rest.size());
  for (std::vector<Element>* from : {&marks.plot, &paths}) {
    for (Element& e : *from) out.push_back(std::move(e));
  }
  const std::size_t inserted_end = out.size();
  for (Element& e : rest) out.push_back(std::move(e));
  std::vector<std::size_t> order;
  order.reserve(out.size());
  order.insert(order.end(), sequence.begin(),
               sequence.begin() + static_cast<std::ptrdiff_t>(below_labels));
  for (std::size_t i = made; i < inserted_end; ++i) order.push_back(i);
  order.insert(order.end(), sequence.begin() + static_cast<std::ptrdiff_t>(below_labels),
               sequence.end());
  for (std::size_t i = inserted_end; i < out.size(); ++i) order.push_back(i);
  for (std::size_t i = layers.size(); i < out.size(); ++i) made_one(out[i]);
  in_layers(order, layers);
  // Place k takes the element at order[k]: each cycle of the permutation is
  // followed once, with one element held aside.
  std::vector<bool> placed(out.size(), false);
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (placed[k] || order[k] == k) continue;
    Element held = std::move(out[k]);
    std::size_t at = k;
    while (true) {
      placed[at] = true;
      const std::size_t from = order[at];
      if (from == k) {
        out[at] = std::move(held);
        break;
      }
      out[at] = std::move(out[from]);
      at = from;
    }
  }
  if (chart.pie) std::erase_if(out, axis_furniture);
  if (!drawable) return Failure{std::string(kTooLarge)};
  return scene;
}

LayoutResult layout(const plv_json::Value& document, const document::Measurements& measurements) {
  return layout_with(document, measurements, nullptr);
}

bool drawable(const plv_json::Value& document) { return model::load_chart(document).has_value(); }

}  // namespace plv_pptx_engine::chart
