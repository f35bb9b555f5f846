// The modules of level lines, shaded regions, axis breaks and multiline
// texts, which the dispatcher builds itself.
#include <array>

#include "menus/reading.h"
#include "menus/toolbar/common.h"

namespace plv_pptx_ui_model::menus::toolbar::detail {

namespace {

// The attribute specific to the annotation type takes precedence; the general annotation id serves
// when it is missing or empty.
std::optional<std::string> annotation_of(const Target& target, std::string_view attribute) {
  if (auto id = nonempty_attr(target, attribute)) return id;
  return annotation_id(target);
}

// The member `id` of the object at `collection`, when it is truthy.
const Value* annotation_entry(const Context& context, std::string_view collection,
                              const std::string& id) {
  const Value* entry = member(context.at(collection), id);
  return truthy(entry) ? entry : nullptr;
}

// A step of about a hundredth of the value axis's span, rounded to 1, 2, 5
// or 10 times a power of ten.
double value_step(const SceneFacts& f) {
  // Stays 0 when the range is missing, has fewer than two entries, or has ends that are not finite
  // numbers. That leads to a step of 1 below.
  double span = 0;
  if (f.value_range && f.value_range->size() >= 2) {
    const Value& first = f.value_range->front();
    const Value& last = f.value_range->back();
    if (first.is_number() && last.is_number()) {
      const double a = first.get<double>(), b = last.get<double>();
      if (std::isfinite(a) && std::isfinite(b)) span = std::fabs(b - a);
    }
  }
  const double r = span / 100;
  // Zero has no usable logarithm, and the difference of two finite ends can still overflow to
  // infinity.
  if (r == 0 || std::isinf(r)) return 1;
  const double m = std::pow(10.0, std::floor(std::log10(r)));
  const double q = r / m;
  // q lies between 1 and 10. A range of 0 to 250 gives r = 2.5, m = 1 and q = 2.5, so the step is
  // 2; 0 to 8000 gives r = 80, m = 10 and q = 8, so the step is 100.
  return m * (q < 1.5 ? 1 : q < 3.5 ? 2 : q < 7.5 ? 5 : 10);
}

}  // namespace

// Builds a single module, or none when the target has no id or the document has no such line. The
// lookups come first, so nothing is built for a line that is gone.
std::vector<Value> level_line_module(const Context& context, const Target& target) {
  const auto id = annotation_of(target, "data-level-line-id");
  if (!id) return {};
  const Value* entry = annotation_entry(context, "annotations.levelLines", *id);
  if (!entry) return {};
  const Value& document = doc(context);
  Value toggle;  // null without an enabled secondary value axis
  // A choice of axis makes sense only when the secondary value axis exists and is enabled, so both
  // are checked before the toggle is filled.
  if (auto side = position_for_role(document, "secondaryRange");
      side && truthy(context.at("axes." + *side + ".enabled"))) {
    toggle = Value::object();
    toggle["type"] = "segmentedToggle";
    toggle["label"] = "Axis";
    toggle["options"] = axis_toggle_options(document);
    // Anything but "secondaryRange", a missing member included, shows as the primary axis.
    toggle["currentValue"] =
        is_text(member(entry, "rangeAxis"), "secondaryRange") ? "secondaryRange" : "primaryRange";
    toggle["shouldRefresh"] = true;
  }
  ControlPairs pairs;
  pairs.emplace_back("axisToggle", std::move(toggle));
  pairs.emplace_back("lineColor", Value::object());
  pairs.emplace_back("lineWidth", Value::object());
  pairs.emplace_back("lineStyle", Value::object());
  pairs.emplace_back("value", Value::object({{"step", value_step(facts(context))}}));
  Value config = Value::object();
  config["lineColor"] = or_default(member(entry, "color"), "#000000");
  config["lineWidth"] = or_default(member(entry, "width"), 1.5);
  config["lineStyle"] = or_default(member(entry, "dashArray"), "");
  config["identity"] = Value("level-line-" + *id);
  config["controls"] = controls(std::move(pairs));
  // The value has no default: when the line has none, the member is left out of the config.
  if (const Value* value = member(entry, "value")) config["value"] = *value;
  std::vector<Value> out;
  out.push_back(module("levelLine", "Level Line", std::move(config)));
  return out;
}

// Each setting is checked for its type and replaced by a fallback when it is missing or of the
// wrong type. A region without fill, border or label objects still gives a complete config: grey
// at an opacity of 0.15, a border width of 0 and a hidden label.
std::vector<Value> shaded_region_module(const Context& context, const Target& target) {
  const auto id = annotation_of(target, "data-shaded-region-id");
  if (!id) return {};
  const Value* region = annotation_entry(context, "annotations.shadedRegions", *id);
  if (!region) return {};
  // These may be null; the pointers are handed on to member as they are, and the fallbacks below
  // fill the gaps.
  const Value* fill = member(region, "fill");
  const Value* border = member(region, "border");
  const Value* label = member(region, "label");
  auto text_or = [](const Value* v, const char* fallback) {
    return is_text(v) ? *v : Value(fallback);
  };
  auto float_or = [](const Value* v, double fallback) {
    return Value(v && v->is_number() ? v->get<double>() : fallback);
  };
  const Value* visible = member(label, "visible");
  Value config = Value::object();
  config["identity"] = Value("shaded-region-" + *id);
  config["color"] = text_or(member(fill, "color"), "#7F7F7F");
  config["opacity"] = float_or(member(fill, "opacity"), 0.15);
  config["borderColor"] = text_or(member(border, "color"), "#7F7F7F");
  config["borderWidth"] = float_or(member(border, "width"), 0);
  config["borderDash"] = text_or(member(border, "dashArray"), "");
  config["labelText"] = text_or(member(label, "text"), "");
  // Only a boolean true makes the label visible; a number or text does not.
  config["labelVisible"] = visible && visible->is_boolean() ? visible->get<bool>() : false;
  std::vector<Value> out;
  out.push_back(module("shadedRegion", "Shaded region", std::move(config)));
  return out;
}

// Breaks are read from the axis that has the primary range role, so without such an axis there is
// no module. Unlike the level line and the shaded region, the id comes from the break attribute
// alone, without a fallback to the annotation id.
std::vector<Value> break_module(const Context& context, const Target& target) {
  const auto id = nonempty_attr(target, "data-break-id");
  if (!id) return {};
  const auto side = position_for_role(doc(context), "primaryRange");
  if (!side) return {};
  const Value* breaks = member(context.at("axes." + *side), "breaks");
  if (!breaks || !breaks->is_array()) return {};
  const Value* found = nullptr;
  // Breaks are an array, not an object keyed by id, so they are searched in order and the first
  // match is taken.
  for (const Value& b : *breaks) {
    if (is_text(member(b, "id"), *id)) {
      found = &b;
      break;
    }
  }
  if (!found) return {};
  // Line charts cover the full width by default and have local coverage disabled; other chart
  // types start out with local coverage.
  const bool line = context.chart_type() == "line";
  ControlPairs pairs;
  pairs.emplace_back("breakStyle", Value::object());
  pairs.emplace_back("coverageMode", Value::object());
  Value config = Value::object();
  config["style"] = or_default(member(found, "style"), "slashPair");
  config["gapPixels"] = or_when_null(member(found, "gapPixels"), 4);
  config["coverageMode"] = or_default(member(found, "coverageMode"), line ? "fullWidth" : "local");
  config["disableLocalCoverage"] = line;
  config["identity"] = Value("break-" + *id);
  config["controls"] = controls(std::move(pairs));
  std::vector<Value> out;
  out.push_back(module("break", "Break", std::move(config)));
  return out;
}

namespace {

// The dotted document path of the text whose "id" is `key`.
std::optional<std::string> multiline_path(const Context& context, const std::string& key) {
  // Wrapped as a JSON value so that the comparison includes the type: a numeric id 7 in the
  // document does not match the key "7".
  const Value id(key);
  auto id_at = [&](const std::string& path) {
    const Value* v = context.at(path + ".id");
    return v && plv_json::equal(*v, id);
  };
  for (auto p : reading::kTextPaths)
    if (id_at(std::string(p))) return std::string(p);
  // The fixed text paths are tried before this list, so they win if an id occurs in both. A match
  // at position 2 gives the path "multilines.2".
  const Value* lines = member(doc(context), "multilines");
  if (lines && lines->is_array()) {
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const Value* v = member((*lines)[i], "id");
      if (v && plv_json::equal(*v, id)) return "multilines." + std::to_string(i);
    }
  }
  return std::nullopt;
}

}  // namespace

// Gives no module unless the target has an id for which the scene facts hold a text style. The
// style values come from those facts, while the document is used only to find the path of the
// text.
std::vector<Value> multiline_modules(const Context& context, const Target& target) {
  if (!target.id) return {};
  const std::string& key = *target.id;
  const auto& styles = facts(context).text_styles;
  const auto found = styles.find(key);
  if (found == styles.end()) return {};
  const MultilineFacts& f = found->second;
  // Turns an optional into a pointer that is null when it is empty. It takes a reference because
  // the pointer leads into the facts; a copy would be gone on return.
  auto opt = [](const std::optional<Value>& v) { return v ? &*v : nullptr; };
  Value style = Value::object();
  // Font family and colour are left out when not known, whereas the size falls back to 14.
  if (present(opt(f.font_family))) style["fontFamily"] = *f.font_family;
  style["fontSize"] = or_default(opt(f.font_size), 14);
  if (present(opt(f.font_color))) style["fontColor"] = *f.font_color;
  std::vector<Value> out;
  out.push_back(module("wysiwyg", std::nullopt, std::move(style)));
  // The identity of the line limit is built from the document path, for example
  // "lineLimit-multilines.2". A text that has a style but is not found in the document gets the
  // style module alone.
  if (auto path = multiline_path(context, key)) {
    ControlPairs pairs;
    pairs.emplace_back("maxLines", Value::object());
    Value config = Value::object();
    config["currentValue"] = or_default(opt(f.max_lines), 0);
    config["identity"] = Value("lineLimit-" + *path);
    config["controls"] = controls(std::move(pairs));
    out.push_back(module("lineLimit", "Max lines", std::move(config)));
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar::detail
