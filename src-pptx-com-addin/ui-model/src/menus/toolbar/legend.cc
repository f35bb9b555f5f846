// The legend's modules: its layout (the whole legend, its labels or its
// markers) and its text style.
#include "menus/reading.h"
#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// The legend font size as a number: texts are read as decimals, booleans
// as 0 and 1, anything else as NaN.
double legend_font_number(const Value* v) {
  // NaN stands for "no usable size", which legend_modules replaces before it calculates with it.
  if (!v) return NAN;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_string()) {
    const std::string_view t = settings::js_trim(v->get_ref<const std::string&>());
    // A blank text counts as 0 and not as NaN, as in JavaScript's number conversion; the caller
    // replaces both alike.
    if (t.empty()) return 0;
    auto parsed = reading::parse_float(t);
    return parsed ? *parsed : NAN;
  }
  return NAN;
}

// Rounds to the nearest half, with ties going up, and never goes below 1: 10.36 becomes 10.5, and
// 0.3 becomes 1.
double half_steps(double x) { return std::max(1.0, std::floor(2 * x + 0.5) / 2); }

// Rounds to hundredths with ties going up, also for negative numbers: 0.6479 becomes 0.65, and
// -0.125 becomes -0.12.
double two_decimals(double x) { return std::floor(100 * x + 0.5) / 100; }

// A frame colour, unless it is empty, "none" or "transparent".
Value legend_frame(const Value* frame, std::string_view key) {
  // A colour that is absent, not a text or one of the excluded words comes back as null, so the
  // config carries a single form of "no colour".
  const Value* v = detail::member(frame, key);
  if (!detail::is_text(v)) return Value();
  const std::string& s = v->get_ref<const std::string&>();
  if (s.empty() || s == "none" || s == "transparent") return Value();
  return *v;
}

}  // namespace

// The classes choose the part of the legend that was hit. Markers get the layout module alone;
// labels and the whole legend get the layout module followed by the text module.
std::vector<Value> legend_modules(const Context& context, const std::vector<std::string>& classes) {
  const Value& document = detail::doc(context);
  const Value* legend = detail::member(document, "legend");
  const Value* text = detail::member(legend, "text");
  double f = legend_font_number(detail::member(text, "fontSize"));
  // A zero, unreadable or negative size gives the gaps of the default size;
  // a negative one would otherwise make negative gaps.
  if (f == 0 || std::isnan(f) || f < 0) f = 11;
  // The gaps grow with the font size from 9.5 and 4.5 at size 11, are rounded to half steps, and
  // are then expressed as a share of the size times 1.333. Size 11 gives 9.5 / 14.663, shown as
  // 0.65, and 4.5 / 14.663, shown as 0.31. Size 12 gives 10.5 / 15.996, shown as 0.66. The
  // replacement of a zero size above must come first, as f is a divisor here.
  const double w = half_steps(9.5 * f / 11);
  const double h = half_steps(4.5 * f / 11);
  const double entry_default = w / (f * 1.333);
  const double marker_default = h / (f * 1.333);

  const Value* frame = detail::member(legend, "frame");
  const Value fill = legend_frame(frame, "fill");
  const Value stroke = legend_frame(frame, "stroke");
  const Value* stroke_width = detail::member(frame, "strokeWidth");
  // A missing, non-numeric or infinite width becomes 1 and a negative one 0, while a stored 0 is
  // kept.
  const double frame_width =
      stroke_width && stroke_width->is_number() && std::isfinite(stroke_width->get<double>())
          ? std::max(0.0, stroke_width->get<double>())
          : 1.0;
  const bool direct = builders::supports_direct_labels(document);

  // A stored finite number is used even when it is 0, which or_default would replace. Stored
  // values and fallbacks are both rounded to hundredths.
  auto gap = [&](std::string_view key, double fallback) {
    const Value* v = detail::member(legend, key);
    const double x =
        v && v->is_number() && std::isfinite(v->get<double>()) ? v->get<double>() : fallback;
    return two_decimals(x);
  };
  // The settings are the same for all three parts; only "part" differs.
  auto legend_config = [&](std::string_view part) {
    Value c = Value::object();
    c["part"] = Value(part);
    c["orientation"] = detail::or_default(detail::member(legend, "orientation"), "vertical");
    c["reverseOrder"] = detail::or_default(detail::member(legend, "reverseOrder"), false);
    c["entryGap"] = gap("entryGap", entry_default);
    c["markerGap"] = gap("markerGap", marker_default);
    c["colorBySeries"] = detail::truthy(detail::member(text, "colorBySeries"));
    c["frameFill"] = fill;
    c["frameStroke"] = stroke;
    c["frameStrokeWidth"] = frame_width;
    // The key appears, with a null value, only when the document does not support direct labels;
    // otherwise it is left out entirely.
    if (!direct) c["onLabelSeriesDirectly"] = Value();
    return c;
  };
  auto has_class = [&](std::string_view name) {
    for (const auto& c : classes)
      if (c == name) return true;
    return false;
  };

  std::vector<Value> out;
  // Tested first, so a target that has both classes counts as a marker and gets no text module.
  if (has_class("contextMenu-legend-series-color")) {
    out.push_back(detail::module("legend", "Markers", legend_config("markers")));
    return out;
  }
  if (has_class("contextMenu-legend-text")) {
    out.push_back(detail::module("legend", "Labels", legend_config("labels")));
  } else {
    out.push_back(detail::module("legend", "Legend", legend_config("legend")));
  }
  Value families = Value::array();
  for (const auto& family : detail::facts(context).font_families) families.push_back(Value(family));
  ControlPairs pairs;
  pairs.emplace_back("fontFamily", Value::object({{"options", std::move(families)}}));
  pairs.emplace_back("fontSize",
                     Value::object({{"type", "stepper"}, {"min", 4}, {"max", 72}, {"step", 1}}));
  pairs.emplace_back("fontColor", Value::object({{"label", "Font color"}}));
  pairs.emplace_back("bold", Value::object());
  pairs.emplace_back("italic", Value::object());
  Value config = Value::object();
  config["fontFamily"] = detail::or_default(detail::member(text, "fontFamily"), "Arial");
  config["fontSize"] = detail::or_default(detail::member(text, "fontSize"), 12);
  config["fontColor"] = detail::or_default(detail::member(text, "fontColor"), "rgba(0,0,0,1)");
  // Only the exact texts "bold" and "italic" count; a numeric weight such as 700 reads as not
  // bold.
  config["isBold"] = detail::is_text(detail::member(text, "fontWeight"), "bold");
  config["isItalic"] = detail::is_text(detail::member(text, "fontStyle"), "italic");
  config["identity"] = "legend";
  config["controls"] = controls(std::move(pairs));
  out.push_back(detail::module("text", "Text", std::move(config)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
