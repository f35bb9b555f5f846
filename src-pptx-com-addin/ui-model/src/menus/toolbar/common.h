// What the toolbar's module builders share: the request's parts, the
// JavaScript truth test and small readers of document values.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/routing.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_ui_model::menus::toolbar::detail {

using plv_json::Value;

inline const Value& doc(const Context& c) { return c.document; }
inline const SceneFacts& facts(const Context& c) { return c.facts; }
inline const std::vector<Value>& selection(const Context& c) { return c.selection; }
inline const Target& target(const Context& c) { return c.target; }

inline constexpr std::string_view kSides[] = {"left", "right", "bottom", "top"};

using menus::truthy;

inline bool present(const Value* v) { return v && !v->is_null(); }

// The member of an object, or nothing for an absent member or a non-object.
inline const Value* member(const Value* v, std::string_view key) {
  return v && v->is_object() ? plv_json::find(*v, key) : nullptr;
}
inline const Value* member(const Value& v, std::string_view key) { return member(&v, key); }

// The element at `index` of an array, or nothing.
inline const Value* element(const Value* v, std::uint64_t index) {
  return v && v->is_array() && index < v->size() ? &(*v)[static_cast<std::size_t>(index)] : nullptr;
}

// A || B: a copy of the value when it is truthy, else the default.
inline Value or_default(const Value* v, Value fallback) {
  return truthy(v) ? *v : std::move(fallback);
}

// A copy of the value when present and not null, else the default.
inline Value or_when_null(const Value* v, Value fallback) {
  return present(v) ? *v : std::move(fallback);
}

inline bool is_text(const Value* v) { return v && v->is_string(); }
inline bool is_text(const Value* v, std::string_view s) {
  return v && v->is_string() && v->get_ref<const std::string&>() == s;
}
inline bool is_nonempty_text(const Value* v) {
  return is_text(v) && !v->get_ref<const std::string&>().empty();
}
inline std::string text_of(const Value* v) {
  return is_text(v) ? v->get<std::string>() : std::string();
}

// The value of an attribute as an index: parseInt, and 0 for a missing
// attribute, a failed read or a negative value.
inline std::uint64_t index_attr(const Target& t, std::string_view name) {
  const auto n = state::parse_int(t.attr(name));
  return n && *n >= 0 ? static_cast<std::uint64_t>(*n) : 0;
}

// The first attribute of the two that the target has, read as an index.
inline std::uint64_t index_attr_or(const Target& t, std::string_view first,
                                   std::string_view second) {
  return t.attr(first) ? index_attr(t, first) : index_attr(t, second);
}

// The value of an attribute unless it is absent or empty.
inline std::optional<std::string> nonempty_attr(const Target& t, std::string_view name) {
  const auto v = t.attr(name);
  if (!v || v->empty()) return std::nullopt;
  return std::string(*v);
}

// A module object {"config", "label", "type"}; no "label" when it is none.
inline Value module(std::string_view type, std::optional<std::string_view> label, Value config) {
  Value m = Value::object();
  m["type"] = Value(type);
  if (label) m["label"] = Value(*label);
  m["config"] = std::move(config);
  return m;
}

// {"icon": "svg", "tooltip": ..., "value": ...}.
inline Value icon_option(std::string_view tooltip, std::string_view value) {
  return Value::object({{"icon", "svg"}, {"tooltip", Value(tooltip)}, {"value", Value(value)}});
}

// The stroke style dropdown's shared members: the list, object options and
// the current value.
inline Value with_stroke_styles(Value control, std::string current) {
  control["options"] = stroke_style_options();
  control["isObjectOptions"] = true;
  control["currentValue"] = Value(std::move(current));
  return control;
}

// The stroke colour picker, its reset button and the stroke style list of a
// fill-and-stroke module, in that order.
inline void append_stroke_controls(ControlPairs& pairs, const Value& width, const Value* dash) {
  pairs.emplace_back("strokeColor", Value::object({{"type", "colorPicker"}, {"label", "Stroke"}}));
  pairs.emplace_back("resetStroke",
                     Value::object({{"type", "button"}, {"label", "Reset"}, {"icon", "svg"}}));
  pairs.emplace_back("strokeStyle", with_stroke_styles(Value::object({{"type", "dropdown"}, {"label", "Stroke Style"}}),
                                                       encode_stroke_style(width, dash)));
}

// Round half away from zero, as the toolbar's sliders show values.
inline double round_half_away(double x) { return std::round(x); }

// The modules the dispatcher builds itself; each list holds at most the
// modules its element kind has.
std::vector<Value> axis_line_module(const Context& context, const Target& target);
std::vector<Value> gridline_module(const Context& context, const Target& target);
std::vector<Value> connector_module(const Context& context, const Target& target);
std::vector<Value> level_line_module(const Context& context, const Target& target);
std::vector<Value> shaded_region_module(const Context& context, const Target& target);
std::vector<Value> break_module(const Context& context, const Target& target);
std::vector<Value> multiline_modules(const Context& context, const Target& target);

}  // namespace plv_pptx_ui_model::menus::toolbar::detail
