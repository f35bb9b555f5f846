// The module of one point of a line or area series, and the darker shade
// and shape options that scatter points share.
#include <cstdio>

#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// Accepts either letter case and returns -1 for any other character, which `darker` uses to reject
// a malformed colour.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A marker size or stroke width: a number, or a text read by parseFloat;
// the fallback unless the result is finite.
double marker_number(const std::optional<Value>& v, double fallback) {
  // NaN stands for "nothing read". A missing, null or boolean value leaves it in place, and the
  // finite test at the end turns it into the fallback together with unreadable text and
  // infinities.
  double x = NAN;
  if (v && v->is_number()) x = v->get<double>();
  if (v && v->is_string()) x = parse_float(v->get_ref<const std::string&>());
  return std::isfinite(x) ? x : fallback;
}

// Compares with the four lower-case names and capitalises the first letter, so "cross" gives
// "Cross". Everything else, "circle" and unknown or non-text values included, shows as "Circle".
std::string point_shape_name(const Value& shape) {
  for (std::string_view name : {"cross", "square", "diamond", "triangle"}) {
    if (detail::is_text(&shape, name)) {
      std::string out(name);
      out[0] = static_cast<char>(out[0] - 'a' + 'A');
      return out;
    }
  }
  return "Circle";
}

}  // namespace

// Darkens a "#rgb" or "#rrggbb" colour and returns it in "rgb(r, g, b)" form. Named colours,
// "rgb(...)" texts, hex with an alpha part and bad digits give nullopt, and the callers choose
// their own substitute.
std::optional<std::string> darker(std::string_view colour) {
  if (colour.empty() || colour.front() != '#') return std::nullopt;
  std::string hex;
  if (colour.size() == 4) {
    // The short form doubles each digit, so "#abc" is read as "aabbcc".
    for (char c : colour.substr(1)) hex += std::string(2, c);
  } else {
    hex = std::string(colour.substr(1));
  }
  if (hex.size() != 6) return std::nullopt;
  // 0.7 to the power 0.7, the factor by which each channel darkens.
  constexpr double kFactor = 0.779055912670449;
  std::string out = "rgb(";
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "#4a90e2" the channels 74, 144 and 226 become 58, 112 and 176 after scaling and
    // rounding. The factor is below 1, so a result cannot leave the range 0 to 255.
    const int channel = hi * 16 + lo;
    if (i) out += ", ";
    out += std::to_string(static_cast<int>(std::round(channel * kFactor)));
  }
  return out + ")";
}

// The label is the same "svg" text for each option, so options can be told apart only by their
// value. The order given by the caller is kept.
Value shape_options(const std::vector<std::string>& names) {
  Value out = Value::array();
  for (const auto& n : names) out.push_back(Value::object({{"label", "svg"}, {"value", Value(n)}}));
  return out;
}

// Builds the single module for the point at a series and column. Each setting is resolved on its
// own through the marker layers, then given a default, so a point with no marker settings still
// gets a complete card.
std::vector<Value> line_point_modules(const Value& document, const Target& target) {
  const std::uint64_t series = detail::index_attr(target, "data-series-index");
  const std::uint64_t column = detail::index_attr(target, "data-column-index");
  const std::string type = detail::text_of(detail::member(document, "chartType"));
  // Stays null for other chart types. All the layers below are then empty and the defaults apply:
  // a circle of size 3 in the series colour with an outline of width 1.
  const Value* marker = nullptr;
  if (type == "line" || type == "combo") {
    marker = detail::member(detail::member(document, "line"), "pointMarker");
  } else if (type == "stackedArea" || type == "stackedArea100") {
    marker = detail::member(detail::member(document, "area"), "pointMarker");
  }
  // From the most specific to the most general: the point's override by series then column, the
  // series' entry, and the settings for all markers. Changing the order changes which one wins.
  const Value* layers[] = {
      detail::member(detail::member(detail::member(marker, "overrides"), std::to_string(series)),
                     std::to_string(column)),
      detail::member(detail::member(marker, "series"), std::to_string(series)),
      marker,
  };
  // The first layer holding the key with a value other than null.
  auto setting = [&](std::string_view key) -> std::optional<Value> {
    for (const Value* layer : layers)
      if (const Value* v = detail::member(layer, key); detail::present(v)) return *v;
    return std::nullopt;
  };
  // An empty text counts as no colour, but only after `setting` has picked its layer. An empty
  // "fill" in the point's override therefore leads to the series colour, not to the fill of the
  // next layer.
  auto set_colour = [](const std::optional<Value>& v) { return v && !detail::is_text(&*v, ""); };

  const Value colour = series_colour(document, series);
  const auto shape_setting = setting("shape");
  const Value shape =
      shape_setting && detail::truthy(&*shape_setting) ? *shape_setting : Value("circle");
  const auto fill_setting = setting("fill");
  const Value fill = set_colour(fill_setting) ? *fill_setting : colour;
  Value stroke;
  if (const auto s = setting("stroke"); set_colour(s)) {
    stroke = *s;
  } else {
    // Without an outline colour of its own, the marker is outlined in a darker shade of its fill.
    // A fill of "#1E90FF" gives "rgb(23, 112, 199)". A colour that `darker` cannot read is used
    // unchanged.
    const Value base = detail::truthy(&fill) ? fill : colour;
    const auto dark = base.is_string() ? darker(base.get_ref<const std::string&>()) : std::nullopt;
    stroke = dark ? Value(*dark) : base;
  }
  const double width = marker_number(setting("strokeWidth"), 1);
  const auto dash_setting = setting("strokeDashArray");
  const std::string dash = dash_setting ? settings::js_string(*dash_setting) : std::string();
  const double size = marker_number(setting("radius"), 3);
  const std::string shape_name = point_shape_name(shape);

  const Value dash_value(dash);
  ControlPairs pairs;
  pairs.emplace_back("fillColor", Value::object());
  pairs.emplace_back("resetColor", Value::object());
  pairs.emplace_back("strokeColor", Value::object());
  pairs.emplace_back("resetStroke", Value::object());
  pairs.emplace_back(
      "strokeStyle",
      detail::with_stroke_styles(Value::object({{"type", "dropdown"}, {"label", "Stroke Style"}}),
                                 encode_stroke_style(Value(width), &dash_value)));
  pairs.emplace_back(
      "shape", Value::object({{"type", "dropdown"},
                              {"isObjectOptions", true},
                              {"options",
                               shape_options({"Circle", "Triangle", "Diamond", "Square", "Cross"})},
                              {"currentValue", Value(shape_name)}}));
  // The range limits the control only. The size in the config is passed on as stored, so a radius
  // of 9 stays 9.
  pairs.emplace_back("size", Value::object({{"min", 0.2}, {"max", 6}, {"step", 0.2}}));
  Value config = Value::object();
  config["fillColor"] = fill;
  config["strokeColor"] = std::move(stroke);
  config["strokeWidth"] = width;
  // The stored shape is kept beside the display name. An unknown text such as "star" remains here
  // while "shapeDisplay" and the dropdown say "Circle".
  config["shape"] = shape;
  config["shapeDisplay"] = Value(shape_name);
  config["size"] = size;
  config["seriesIndex"] = series;
  config["columnIndex"] = column;
  config["identity"] = Value("linePoint-" + std::to_string(series) + "-" + std::to_string(column));
  config["controls"] = controls(std::move(pairs));
  std::vector<Value> out;
  out.push_back(detail::module("fillAndStroke", "Point", std::move(config)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
