/*
 * Turns axis ticks into vertical gridline elements and resolves the style of gridlines and
 * combination lines from the chart settings. A gridline's look is settled property by property:
 * the override stored under the tick's key, then the shared setting, then a fixed default. Without
 * overrides one look is resolved once and used for all ticks. Pixel values are multiplied by 0.75
 * when they are written to an element.
 */
#include "plv_pptx_engine/details/gridlines.h"

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::details {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// Separates an override that is absent or null, which falls back to the shared setting, from one
// such as false, which counts.
bool not_null(const Value* v) { return v != nullptr && !v->is_null(); }

// The dash of a line `w` px wide whose "dashArray" is `dash_array`.
std::optional<std::vector<double>> dash_of(double w, const Value* dash_array) {
  const auto text = doc::string(dash_array);
  if (!text) return std::nullopt;
  // Gridline, combination line and legend dashes are drawn as given, so a
  // piece reading as infinite or NaN is skipped like one that does not read.
  std::vector<double> numbers = paint::dash_numbers(*text, /*finite_only=*/true);
  // A pattern without any positive number would draw nothing useful, so it counts as no dash at
  // all.
  bool any_positive = false;
  for (double v : numbers) any_positive = any_positive || v > 0;
  if (!any_positive) return std::nullopt;
  const double by = w > 0 ? w : 0.5;
  for (double& v : numbers) v = v / by;
  return numbers;
}

}  // namespace

std::optional<std::vector<double>> gridline_dash(const plv_json::Value& style) {
  // A missing width reads as 0, which dash_of divides as 0.5, the same divisor that the default
  // width in gridline_look leads to.
  return dash_of(doc::number(doc::member(&style, "width")).value_or(0),
                 doc::member(&style, "dashArray"));
}

GridlineLook gridline_look(const plv_json::Value& gridlines, std::string_view key) {
  const Value* g = &gridlines;
  // Null when the key has no override; the own_ lookups below then find nothing and the shared
  // settings apply.
  const Value* o = doc::member(doc::member(g, "overrides"), key);
  GridlineLook look;

  const Value* own_visible = doc::member(o, "visible");
  look.visible = doc::is_true(not_null(own_visible) ? own_visible : doc::member(g, "visible"));

  const auto own_colour = doc::string(doc::member(o, "color"));
  // An empty override colour is passed over, whereas a shared colour is taken as it stands, even
  // when empty.
  if (own_colour && !own_colour->empty()) {
    look.colour = *own_colour;
  } else if (const auto colour = doc::string(doc::member(g, "color"))) {
    look.colour = *colour;
  } else {
    look.colour = "#aaaaaa";
  }

  const auto own_width = doc::number(doc::member(o, "width"));
  // An override width of 0 counts as not set: with a shared width of 1 the result is 1. A shared
  // width of 0 is kept.
  if (own_width && *own_width != 0) {
    look.width = *own_width;
  } else if (const auto width = doc::number(doc::member(g, "width"))) {
    look.width = *width;
  } else {
    look.width = 0.5;
  }

  const Value* own_dash = doc::member(o, "dashArray");
  // Needs the final width, since the dash is scaled by it; an override that changes only the width
  // therefore also changes the stored dash numbers.
  look.dash = dash_of(look.width, not_null(own_dash) ? own_dash : doc::member(g, "dashArray"));
  return look;
}

// An empty result means that looks may differ by tick and must be resolved one by one. Overrides
// that are missing, empty or not an object allow a single look, resolved with an empty key.
std::optional<GridlineLook> shared_gridline_look(const plv_json::Value& gridlines) {
  const Value* overrides = doc::member(gridlines, "overrides");
  if (overrides != nullptr && overrides->is_object() && !overrides->empty()) return std::nullopt;
  return gridline_look(gridlines, std::string_view());
}

std::vector<plv_pptx_scene::Element> gridlines(const plv_json::Value& settings,
                                               const std::vector<Tick>& ticks,
                                               plv_pptx_scene::Side side, double top,
                                               double height) {
  std::vector<Element> out;
  const std::string prefix = "gridline-" + std::string(plv_pptx_scene::side_name(side)) + "-";
  const std::optional<GridlineLook> shared = shared_gridline_look(settings);
  // A hidden shared look covers all ticks, so there is nothing to build.
  if (shared && !shared->visible) return out;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const auto [v, x] = ticks[i];
    const GridlineLook look = shared ? *shared : gridline_look(settings, number_key(v));
    if (!look.visible) continue;
    Element e;
    e.kind = ElementKind::Gridline;
    // Numbered by tick and not by drawn line, so a hidden tick leaves a gap: with tick 1 of three
    // hidden, the ids end in 0 and 2.
    e.id = prefix + std::to_string(i);
    e.side = side;
    // The key keeps the sign of a negative zero, unlike the override lookup.
    e.key = bar::plain_number(v);
    e.stroke = paint::paint(look.colour);
    e.stroke_width_pt = look.width * 0.75;
    e.dash = look.dash;
    // A gridline is a box of zero width at the tick's x, spanning the given height. A tick at 100
    // px lands at 75.
    e.bounds = {x * 0.75, top * 0.75, 0, height * 0.75};
    out.push_back(std::move(e));
  }
  return out;
}

// Takes the first width that reads as a number: the series override, the line's "width", its
// "strokeWidth", then 2. Unlike gridline_look, an override of 0 is kept.
LineStyle combo_line_style(const model::Chart& chart, std::size_t series) {
  const Value* line = doc::member(&chart.document.get(), "line");
  const Value* own = doc::member(doc::member(line, "overrides"), std::to_string(series));
  LineStyle style;
  if (const auto w = doc::number(doc::member(own, "width"))) {
    style.width = *w;
  } else if (const auto lw = doc::number(doc::member(line, "width"))) {
    style.width = *lw;
  } else if (const auto sw = doc::number(doc::member(line, "strokeWidth"))) {
    style.width = *sw;
  } else {
    style.width = 2;
  }
  std::string text;
  // A series text wins even if it holds no positive number, in which case the style has no dash
  // and the shared pattern is not consulted.
  if (const auto d = doc::string(doc::member(own, "strokeDashArray"))) {
    text = *d;
  } else if (const auto ld = doc::string(doc::member(line, "strokeDashArray"))) {
    text = *ld;
  }
  std::vector<double> numbers = paint::dash_numbers(text, /*finite_only=*/true);
  bool any_positive = false;
  for (double v : numbers) any_positive = any_positive || v > 0;
  // The numbers are stored as read, not divided by the line width as dash_of does.
  if (any_positive) style.dash = std::move(numbers);
  return style;
}

}  // namespace plv_pptx_engine::details
