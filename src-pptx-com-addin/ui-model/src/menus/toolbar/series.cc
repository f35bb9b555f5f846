// The modules of a whole line or area series, and the colour a series shows.
#include <array>

#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

// Gives the legend's colour for the index, or one from the palette when the legend has none to
// offer. The modules for pie slices, line points and whole series all use it, so they agree on the
// colour.
Value series_colour(const Value& document, std::uint64_t index) {
  static constexpr std::array<std::string_view, 8> kPalette = {
      "#8B0000", "#FF4500", "#FFD700", "#ADFF2F", "#1E90FF", "#0000FF", "#8B00FF", "#FF00FF"};
  const Value* colour =
      detail::element(detail::member(detail::member(document, "legend"), "colors"), index);
  if (detail::truthy(colour)) return *colour;
  // The palette repeats after eight entries: index 9 gives 9 % 8 = 1, which is "#FF4500". The
  // modulo also keeps any large index within the array.
  return Value(kPalette[index % kPalette.size()]);
}

namespace {

// Whether the list holds `index` as a whole, non-negative JSON integer.
bool holds_series(const std::vector<Value>& list, std::uint64_t index) {
  for (const Value& v : list) {
    // An integer may be held as signed or unsigned, so both forms are compared. The signed form is
    // checked for being non-negative before the cast, since -1 would otherwise turn into the
    // largest unsigned number.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() == index) return true;
    if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= 0 &&
        static_cast<std::uint64_t>(v.get<std::int64_t>()) == index)
      return true;
  }
  return false;
}

// Converts a fraction into a step of the sliders that run from 0 to 20, so 0.6 becomes 12. Nothing
// is clamped here: 1.5 would give 30.
Value twentieths(double x) {
  return Value(static_cast<std::int64_t>(detail::round_half_away(x * 20)));
}

}  // namespace

// `kind` does three jobs: it names the document member that holds the settings, it starts the
// identity, and "area" selects the area rules. Any other text follows the line rules.
std::vector<Value> series_line_modules(const Context& context, const Target& target,
                                       std::string_view kind) {
  const Value& document = detail::doc(context);
  const bool area = kind == "area";
  const std::uint64_t index = detail::index_attr_or(target, "data-series-index", "data-line-index");
  const Value* kind_value = detail::member(document, kind);
  // With an empty object in place of missing settings, the lookups below need no special case.
  // `lookup` returns pointers into these local copies, so `settings` and `over` must stay
  // unchanged while those pointers are in use.
  const Value settings = detail::truthy(kind_value) ? *kind_value : Value::object();
  const Value* override_value =
      detail::member(detail::member(settings, "overrides"), std::to_string(index));
  const Value over = detail::truthy(override_value) ? *override_value : Value::object();
  // The series' own member whenever it has the key, null included.
  auto lookup = [&](std::string_view key) -> const Value* {
    if (const Value* v = detail::member(over, key)) return v;
    return detail::member(settings, key);
  };

  const Value width = detail::or_default(lookup("width"), 2);
  Value dash = "";
  // A dash in the override is taken even when it is null, which hides the general one. A null in
  // the general settings is skipped, leaving the empty text.
  if (const Value* v = detail::member(over, "strokeDashArray")) {
    dash = *v;
  } else if (const Value* base = detail::member(settings, "strokeDashArray");
             detail::present(base)) {
    dash = *base;
  }
  // A smoothness of 1 means not smoothed; values below 1 turn the toggle on further down.
  Value smoothness = 1;
  if (!area) {
    const Value* curve = lookup("curveType");
    // For a line, a missing or non-text curve type counts as cardinal. A line without settings
    // thus gets 0.85 and shows as smoothed, while any other named curve type stays at 1.
    const bool cardinal = !curve || !curve->is_string() || detail::is_text(curve, "cardinal");
    if (cardinal) {
      const Value* p = lookup("curveParameter");
      smoothness = detail::present(p) ? *p : Value(0.85);
    }
  } else if (detail::is_text(detail::member(settings, "curveType"), "cardinal")) {
    smoothness = detail::or_when_null(detail::member(settings, "curveParameter"), 1);
  }
  const Value* shadow = lookup("shadowIntensity");
  const bool markers = detail::truthy(lookup("drawPoints"));
  const Value* fill_opacity = lookup("fillOpacity");
  // The default of 0.6 puts the slider at 12. It is not copied into the config, which carries an
  // opacity only when one is stored.
  const double opacity =
      fill_opacity && fill_opacity->is_number() ? fill_opacity->get<double>() : 0.6;
  const std::string stroke = encode_stroke_style(width, &dash);
  const bool secondary = holds_series(detail::facts(context).secondary_bound_series, index);
  const std::string chart_type(context.chart_type());

  ControlPairs pairs;
  if (!area) {
    // For a line in a chart other than "combo" or "line" the pair is still added, with a null
    // value. An area gets no "axisToggle" pair at all.
    Value toggle;
    if (chart_type == "combo" || chart_type == "line") {
      toggle = Value::object();
      toggle["type"] = "segmentedToggle";
      toggle["label"] = "Axis";
      toggle["options"] = axis_toggle_options(document);
      toggle["currentValue"] = secondary ? "secondaryRange" : "primaryRange";
      toggle["shouldRefresh"] = true;
    }
    pairs.emplace_back("axisToggle", std::move(toggle));
  }
  Value marker_options = Value::array();
  marker_options.push_back(detail::icon_option("Hide markers", "off"));
  marker_options.push_back(detail::icon_option("Show markers", "on"));
  pairs.emplace_back("drawPoints", Value::object({{"type", "segmentedToggle"},
                                                  {"label", "Markers"},
                                                  {"options", std::move(marker_options)},
                                                  {"currentValue", markers ? "on" : "off"},
                                                  {"shouldRefresh", true}}));
  pairs.emplace_back("seriesColor", Value::object({{"type", "colorPicker"}, {"label", "Series"}}));
  pairs.emplace_back("strokeStyle",
                     detail::with_stroke_styles(
                         Value::object({{"type", "dropdown"}, {"label", "Line Style"}}), stroke));
  // A parameter that is not a number counts as smoothed. This has to be read before `smoothness`
  // is moved into the config.
  const bool smooth = !smoothness.is_number() || smoothness.get<double>() < 1;
  pairs.emplace_back(
      "smoothness",
      Value::object({{"type", "toggle"}, {"label", "Smoothed"}, {"currentValue", smooth}}));
  pairs.emplace_back("shadow",
                     Value::object({{"type", "slider"},
                                    {"label", "Shadow"},
                                    {"min", 0},
                                    {"max", 20},
                                    {"currentValue", shadow && shadow->is_number()
                                                         ? twentieths(shadow->get<double>())
                                                         : Value(0)}}));
  if (area)
    pairs.emplace_back("fillOpacity", Value::object({{"type", "slider"},
                                                     {"label", "Fill Opacity"},
                                                     {"min", 0},
                                                     {"max", 20},
                                                     {"currentValue", twentieths(opacity)}}));

  Value config = Value::object();
  config["seriesColor"] = series_colour(document, index);
  config["strokeStyleValue"] = Value(stroke);
  config["curveParameter"] = std::move(smoothness);
  // Copied as stored, null included, whereas the slider above shows 0 for anything that is not a
  // number.
  if (shadow) config["shadowIntensity"] = *shadow;
  if (area && detail::present(fill_opacity)) config["fillOpacity"] = *fill_opacity;
  config["seriesIndex"] = index;
  config["identity"] = Value(std::string(kind) + "-" + std::to_string(index));
  config["controls"] = controls(std::move(pairs));

  std::vector<Value> out;
  out.push_back(detail::module("line", area ? "Area" : "Line", std::move(config)));
  if (area && (chart_type == "stackedArea" || chart_type == "stackedArea100")) {
    // The order is read from the "bar" settings for stacked areas too. Only a boolean true counts
    // as reversed; a missing value or one of another type gives false.
    const Value* reverse = context.at("bar.reverseStackOrder");
    const bool reversed = reverse && reverse->is_boolean() && reverse->get<bool>();
    out.push_back(detail::module("stackOrder", "Segment Order",
                                 Value::object({{"reverseStackOrder", reversed}})));
  }
  if (auto alignment = bar_toolbars::category_alignment_module(context))
    out.push_back(std::move(*alignment));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
