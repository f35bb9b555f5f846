// Small readers of chart document values that the document writers share.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::reading {

using plv_json::Value;

// JavaScript truthiness, as the menus read the document.
using menus::truthy;

// The document paths of the chart's docked texts, in the order a text's id
// is looked for among them (the free text boxes of "multilines" come after).
inline constexpr std::array<std::string_view, 7> kTextPaths = {"title",
                                                               "subtitle",
                                                               "footnote",
                                                               "axes.left.axisTitle",
                                                               "axes.right.axisTitle",
                                                               "axes.top.axisTitle",
                                                               "axes.bottom.axisTitle"};

inline bool is_text(const Value* v, std::string_view s) {
  return v && v->is_string() && v->get_ref<const std::string&>() == s;
}

// The text at a path, or nothing when it is absent or not a string.
inline std::optional<std::string> text_at(const Value& doc, std::string_view p) {
  const Value* v = path::get(doc, p);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

inline std::string chart_type(const Value& doc) {
  const Value* v = doc.is_object() ? plv_json::find(doc, "chartType") : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Rows of "seriesData" minus the header row; 0 when it is no array.
inline std::uint64_t series_count(const Value& doc) {
  const Value* rows = doc.is_object() ? plv_json::find(doc, "seriesData") : nullptr;
  if (!rows || !rows->is_array() || rows->empty()) return 0;
  return rows->size() - 1;
}

inline bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A copy of the object at the path, or an empty object.
inline Value object_at(const Value& doc, std::string_view p) {
  const Value* v = path::get(doc, p);
  return v && v->is_object() ? *v : Value::object();
}

// The canonical text of a text style value ("fontWeight", "fontStyle",
// "textDecoration", "fontColor"), by which label styles compare; a colour
// that is no text or blank reads as `no_colour`. Nothing for other keys.
std::optional<std::string> canonical_style(std::string_view key, const Value* value,
                                           std::string_view no_colour);

// The signed decimal integer of `s`: optional sign, digits, 64 bits.
std::optional<std::int64_t> parse_signed(std::string_view s);

// A decimal floating-point number with nothing around it.
std::optional<double> parse_float(std::string_view s);

// The width and dash pattern of a stroke style text "width|pattern".
struct StrokeStyle {
  Value width;  // float, null when not finite
  std::string pattern;
};
std::optional<StrokeStyle> stroke_style(const Value& v);

// No command, one command by itself, or a composite of them in order.
std::optional<commands::Command> combine(std::vector<commands::Command> list);

// A command without writes holding one Delete edit.
commands::Command delete_command(std::string path);

std::vector<std::string_view> split_all(std::string_view s, std::string_view sep);

}  // namespace plv_pptx_ui_model::menus::reading
