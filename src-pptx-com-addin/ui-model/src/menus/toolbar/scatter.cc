// The module of one scatter or bubble point.
#include "menus/toolbar/common.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// The fill colour the card shows for a point: null when a point override
// holds no colour of its own and the series has no legend colour.
Value card_colour(const Value* over, const Value* legend_colour) {
  // An override that exists but has no text colour, for instance one that only sets an outline,
  // gives the legend colour or null. The built-in blue is reserved for points without an override.
  if (detail::truthy(over)) {
    if (const Value* c = detail::member(over, "color"); detail::is_text(c)) return *c;
    return legend_colour ? *legend_colour : Value();
  }
  return legend_colour ? *legend_colour : Value("#4a90e2");
}

// The outline colour the card shows when neither the point nor its series
// holds one: the fill darkened.
Value default_stroke(const Value& colour) {
  // A null fill, or one that is not a hex colour, gives "#333333". The built-in blue "#4a90e2"
  // gives "rgb(58, 112, 176)".
  const auto dark = colour.is_string() ? darker(colour.get_ref<const std::string&>()) : std::nullopt;
  return Value(dark ? *dark : std::string("#333333"));
}

}  // namespace

// Returns the further outline members that have to accompany a write of `written`, so that the
// outline becomes visible: a width for a new colour, or a colour for a new width. The list is
// empty when the marker already has the other half, or when the written value is of another kind.
std::vector<std::pair<std::string, Value>> scatter_outline_rest(const Value& document,
                                                               std::uint64_t series,
                                                               std::uint64_t point,
                                                               std::string_view written,
                                                               const Value& value) {
  const Value* scatter = detail::member(document, "scatter");
  const Value* over = detail::member(detail::member(scatter, "overrides"), std::to_string(point));
  // A null override is treated like a missing one. Without this step both lookups would still work
  // from a pointer to null instead of from no override.
  if (over && over->is_null()) over = nullptr;
  // What the marker is drawn with: the point's own value of the kind drawn,
  // else its series' entry of that kind.
  const auto drawn = [&](std::string_view key, std::string_view list, auto kind) -> const Value* {
    // A value of the wrong kind is passed over, not taken as an answer: a point width stored as
    // text lets the series' number through. `point_or_series` in `scatter_modules` differs here,
    // as it accepts any value that is not null.
    if (const Value* v = detail::member(over, key); v && kind(*v)) return v;
    if (const Value* v = detail::element(detail::member(scatter, list), series); v && kind(*v))
      return v;
    return nullptr;
  };
  const auto number = [](const Value& v) { return v.is_number(); };
  const auto text = [](const Value& v) { return v.is_string(); };
  std::vector<std::pair<std::string, Value>> rest;
  if (written == "stroke" && value.is_string()) {
    const Value* width = drawn("strokeWidth", "seriesStrokeWidths", number);
    // The negated comparison covers zero, negative and NaN widths in one test. A colour written to
    // a point of width 0 therefore brings a width of 1 with it, while a width of 2 is left alone.
    if (!width || !(width->get<double>() > 0)) rest.emplace_back("strokeWidth", Value(1));
  } else if (written == "strokeWidth" && value.is_number() && value.get<double>() > 0) {
    // A bubble without an outline colour of its own is outlined in white.
    const bool bubble = detail::is_text(detail::member(document, "chartType"), "bubble");
    if (!bubble && !drawn("stroke", "seriesStrokes", text)) {
      const Value* legend_entry =
          detail::element(detail::member(detail::member(document, "legend"), "colors"), series);
      // Uses the same two functions as the card, so the colour written here is the one the card
      // was showing as its default. An empty legend entry is passed as none.
      rest.emplace_back("stroke", default_stroke(card_colour(
                                      over, detail::is_nonempty_text(legend_entry) ? legend_entry
                                                                                   : nullptr)));
    }
  }
  return rest;
}

// Builds the single module for one point. Colour, outline and shape are each resolved from the
// point's override first, then from the series, then from a default.
std::vector<Value> scatter_modules(const Value& document, const Target& target) {
  const std::uint64_t point = detail::index_attr_or(target, "data-point-index", "data-index");
  const std::uint64_t series = detail::index_attr(target, "data-series-index");
  const Value* scatter = detail::member(document, "scatter");
  // Overrides are keyed by the point index alone. The series index selects entries of the
  // per-series lists and the legend, and becomes part of the identity.
  const Value* over = detail::member(detail::member(scatter, "overrides"), std::to_string(point));
  if (over && over->is_null()) over = nullptr;
  const Value* legend_entry =
      detail::element(detail::member(detail::member(document, "legend"), "colors"), series);
  const Value* legend_colour = detail::is_nonempty_text(legend_entry) ? legend_entry : nullptr;
  // The point's own value (not null), else its series' entry (not null).
  auto point_or_series = [&](std::string_view key, std::string_view list) -> const Value* {
    if (const Value* v = detail::member(over, key); detail::present(v)) return v;
    if (const Value* v = detail::element(detail::member(scatter, list), series); detail::present(v))
      return v;
    return nullptr;
  };

  // Has to be resolved before the outline, whose default is derived from it, and it is moved into
  // the config only at the end.
  Value colour = card_colour(over, legend_colour);  // null: no colour
  const Value* own_stroke = point_or_series("stroke", "seriesStrokes");
  Value stroke = own_stroke ? *own_stroke : default_stroke(colour);
  const Value* width_value = point_or_series("strokeWidth", "seriesStrokeWidths");
  const Value width = width_value ? *width_value : Value(1);
  const Value* dash_value = point_or_series("strokeDashArray", "seriesStrokeDashArrays");
  const Value dash = dash_value ? *dash_value : Value("");
  const Value* shape_value = nullptr;
  // The point's shape comes first, then the series' entry, then the one for the whole chart. The
  // first that is not null ends the search.
  for (const Value* candidate :
       {detail::member(over, "shape"), detail::element(detail::member(scatter, "shapes"), series),
        detail::member(scatter, "shape")}) {
    if (detail::present(candidate)) {
      shape_value = candidate;
      break;
    }
  }
  // The check on the text comes after the search. An empty or non-text shape in the override
  // therefore gives "circle", even when the series entry says "square".
  const std::string shape =
      detail::is_nonempty_text(shape_value) ? shape_value->get<std::string>() : "circle";
  // Names the shape for display. An unknown text keeps "Circle" here, while the config's "shape"
  // still carries the stored text.
  std::string shape_name = "Circle";
  if (shape == "square") shape_name = "Square";
  if (shape == "cross") shape_name = "Cross";
  if (shape == "diamond") shape_name = "Diamond";
  if (shape == "triangle") shape_name = "Triangle";

  ControlPairs pairs;
  pairs.emplace_back("fillColor", Value::object({{"type", "colorPicker"}, {"label", "Fill"}}));
  // The dash pattern reaches the card only through these controls. It has no member of its own in
  // the config, unlike the width.
  detail::append_stroke_controls(pairs, width, &dash);
  pairs.emplace_back(
      "shape", Value::object({{"type", "dropdown"},
                              {"label", "Shape"},
                              {"isObjectOptions", true},
                              {"options",
                               shape_options({"Circle", "Square", "Triangle", "Diamond", "Cross"})},
                              {"currentValue", Value(shape_name)}}));
  pairs.emplace_back("resetColor",
                     Value::object({{"type", "button"}, {"label", "Reset"}, {"icon", "svg"}}));
  Value config = Value::object();
  config["fillColor"] = std::move(colour);
  config["strokeColor"] = std::move(stroke);
  config["strokeWidth"] = width;
  config["shape"] = Value(shape);
  config["shapeDisplay"] = Value(shape_name);
  config["seriesIndex"] = series;
  config["pointIndex"] = point;
  // Both indexes are part of the identity: point 7 of series 1 is "point-1-7".
  config["identity"] = Value("point-" + std::to_string(series) + "-" + std::to_string(point));
  config["controls"] = controls(std::move(pairs));
  std::vector<Value> out;
  out.push_back(detail::module("fillAndStroke", "Fill & Stroke", std::move(config)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
