// TEMPORARY: the request types the menus branch is writing, with its names,
// until that header reaches main. Never lands.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/parse_float.h"

namespace plv_pptx_ui_model::menus {

using Attrs = std::map<std::string, std::string, std::less<>>;

// Each member is optional so that "not found" stays distinct from an empty text.
struct Ancestors {
  std::optional<Attrs> attrs;
  std::optional<std::string> group_id;
  std::optional<std::string> group_kind;
  std::optional<std::string> multiline_id;
  std::optional<std::string> legend_index;
};

struct ParentText {
  std::string text;
  Attrs attrs;
};

// Describes one element by its tag, classes, attributes and text. `element_type` sorts it by
// class, and the module builders read their indexes from its attributes.
struct Target {
  Ancestors ancestors;
  bool in_legend = false;
  std::string tag;
  std::vector<std::string> classes;
  std::string text;
  std::optional<std::string> id;
  std::optional<ParentText> parent_text;
  Attrs attrs;

  // Returns a copy, so the result does not depend on the target's lifetime. An attribute that is
  // there with an empty value gives an empty string, not nullopt. The map's transparent comparison
  // lets it be searched by a view without building a string.
  std::optional<std::string> attr(std::string_view name) const {
    auto it = attrs.find(name);
    if (it == attrs.end()) return std::nullopt;
    return it->second;
  }
  // Compares whole class names, so "contextMenu-linePoint" does not answer to "contextMenu-line".
  bool classed(std::string_view name) const {
    for (const auto& c : classes)
      if (c == name) return true;
    return false;
  }
};

struct MultilineFacts {
  std::optional<plv_json::Value> font_family, font_color, font_size, max_lines;
};

// Facts the module builders need beside the document: `font_families` fills the font list of the
// pie labels, and `secondary_bound_series` decides which axis a line's toggle shows. The optional
// members keep "not known" apart from an empty list.
struct SceneFacts {
  std::vector<plv_json::Value> secondary_bound_series;
  std::vector<double> size_key_values;
  std::vector<std::string> font_families;
  std::optional<std::vector<plv_json::Value>> bar_series_indexes;
  std::optional<std::string> category_scale;
  std::optional<std::vector<plv_json::Value>> value_range;
  std::optional<std::vector<std::vector<plv_json::Value>>> series_values;
  std::uint64_t category_count = 0;
  std::map<std::string, MultilineFacts, std::less<>> text_styles;
  bool sized_points = false;
  std::map<std::string, std::string, std::less<>> label_values;
  std::string first_label_value;
};

// Holds references only and copies nothing. The document, target, selection and facts must all
// outlive the context, and because of the references a context cannot be assigned to.
struct Context {
  const plv_json::Value& document;
  const Target& target;
  const std::vector<plv_json::Value>& selection;
  const SceneFacts& facts;

  // Follows a dotted path through nested objects: "bar.reverseStackOrder" looks up "bar", then
  // "reverseStackOrder" inside it. The result is nullptr when a step is missing or its parent is
  // not an object. A stored null is returned as a pointer to null, so callers must check for both.
  // Arrays are not indexed, and a key that itself contains a dot cannot be reached.
  const plv_json::Value* at(std::string_view path) const {
    const plv_json::Value* v = &document;
    std::size_t start = 0;
    for (;;) {
      std::size_t dot = path.find('.', start);
      std::string_view seg =
          path.substr(start, dot == std::string_view::npos ? path.npos : dot - start);
      // Checked on every round, because the value found in the previous step may be a text, a
      // number or an array.
      if (!v->is_object()) return nullptr;
      v = plv_json::find(*v, seg);
      if (!v) return nullptr;
      if (dot == std::string_view::npos) return v;
      start = dot + 1;
    }
  }
  // Gives an empty string when the document is not an object or holds no text type, so callers can
  // compare the result directly without a null check.
  std::string chart_type() const {
    const plv_json::Value* v =
        document.is_object() ? plv_json::find(document, "chartType") : nullptr;
    return v && v->is_string() ? v->get<std::string>() : std::string();
  }
};

namespace state {
// Reads a leading integer and ignores what follows it: "12px" gives 12 and " -7" gives -7. Missing
// text, text without digits and numbers out of range give nullopt.
inline std::optional<std::int64_t> parse_int(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool neg = false;
  // Steps past the sign whether it is "+" or "-", and remembers only the minus.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::size_t start = i;
  std::uint64_t n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    std::uint64_t d = static_cast<std::uint64_t>(s[i] - '0');
    // Both signs share the limit of the largest signed 64-bit number, which keeps the negation at
    // the end from overflowing. 9223372036854775807 is accepted; -9223372036854775808 is refused
    // even though the type could hold it.
    if (n > (9223372036854775807ull - d) / 10) return std::nullopt;
    n = n * 10 + d;
    ++i;
  }
  // Catches empty text, a lone sign and text that starts with something else.
  if (i == start) return std::nullopt;
  return neg ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
}
}  // namespace state

namespace routing {
enum class ElementKind {
  Bar,
  Waterfall,
  WaterfallConnector,
  Line,
  Area,
  Pie,
  Scatter,
  LinePoint,
  Legend,
  SizeKey,
  Axis,
  AxisLabel,
  DataLabel,
  TotalLabel,
  Gridline,
  Arrow,
  ArrowLabelPart,
  LevelLine,
  LevelLineLabel,
  ShadedRegion,
  Break,
  Multiline,
  SeriesLabel,
  PieCenterLabel,
};
// Sorts an element by its classes. The first test that matches wins, so the order of the tests
// decides for an element that carries several of these classes. Nullopt means that none matched.
inline std::optional<ElementKind> element_type(const Target& t) {
  using K = ElementKind;
  // Must come before the search for "waterfall", which this class name contains; otherwise
  // connectors would be taken for waterfall bars.
  if (t.classed("contextMenu-waterfallConnector")) return K::WaterfallConnector;
  if (t.classed("multiline") || t.classed("multiline-text") ||
      t.classed("selectable-multiline-child"))
    return K::Multiline;
  std::string joined;
  // The names are joined with spaces so that a match cannot run across two of them: "water" and
  // "fall" do not make "waterfall".
  for (const auto& c : t.classes) joined += (joined.empty() ? "" : " ") + c;
  // Matches any class containing the word, and comes before the bar test. An element with both a
  // waterfall class and "contextMenu-bar" is therefore a Waterfall.
  if (joined.find("waterfall") != std::string::npos) return K::Waterfall;
  if (t.classed("contextMenu-bar")) return K::Bar;
  // Scanned from top to bottom, so for an element with two of these classes the earlier row wins.
  // Several classes may lead to the same kind, as with the legend and the size key.
  const std::pair<const char*, K> order[] = {{"contextMenu-scatter", K::Scatter},
                                             {"contextMenu-pie", K::Pie},
                                             {"contextMenu-linePoint", K::LinePoint},
                                             {"contextMenu-line", K::Line},
                                             {"contextMenu-area", K::Area},
                                             {"contextMenu-dataLabel", K::DataLabel},
                                             {"contextMenu-totalLabel", K::TotalLabel},
                                             {"contextMenu-legend-main", K::Legend},
                                             {"contextMenu-sizekey-main", K::SizeKey},
                                             {"contextMenu-sizekey-part", K::SizeKey},
                                             {"contextMenu-legend-text", K::Legend},
                                             {"contextMenu-legend-series-color", K::Legend},
                                             {"contextMenu-arrowLabelPart", K::ArrowLabelPart},
                                             {"contextMenu-arrow", K::Arrow},
                                             {"contextMenu-shadedRegion", K::ShadedRegion},
                                             {"contextMenu-levelLineLabel", K::LevelLineLabel},
                                             {"contextMenu-levelLine", K::LevelLine},
                                             {"break-handle", K::Break},
                                             {"contextMenu-series-label", K::SeriesLabel},
                                             {"contextMenu-pie-center-label", K::PieCenterLabel}};
  for (const auto& [c, k] : order)
    if (t.classed(c)) return k;
  for (const char* side : {"left", "right", "bottom", "top"})
    if (t.classed(std::string("contextMenu-axisLabel-") + side)) return K::AxisLabel;
  for (const char* side : {"left", "right", "bottom", "top"})
    if (t.classed(std::string("contextMenu-axes-") + side)) return K::Axis;
  for (const char* side : {"left", "right", "bottom", "top"})
    if (t.classed(std::string("contextMenu-gridLine-") + side)) return K::Gridline;
  return std::nullopt;
}

struct Closed {};
struct Nothing {};
struct Mixed {};
// The outcome when all the kept items share one known type. `project` fills in `kind` and leaves
// `identity` empty.
struct Single {
  std::string kind;
  std::string identity;
};
using Projection = std::variant<Closed, Nothing, Mixed, Single>;
// Reduces a selection to one of four outcomes. Two bars and a "legendIcon" give Single "bar", a
// bar and a line give Mixed, and a lone "legendIcon" gives Nothing. `closed` overrides whatever is
// selected.
inline Projection project(const std::vector<plv_json::Value>& selection, bool closed) {
  if (closed) return Closed{};
  static const char* kTypes[] = {
      "dataLabel",    "totalLabel",         "bar",        "scatter",   "pie",
      "seriesLabel",  "pieCenterLabel",     "gridLine",   "line",      "area",
      "arrow",        "arrowLabelPart",     "linePoint",  "axis",      "axisLabel",
      "legend",       "legendText",         "legendPart", "sizeKey",   "sizeKeyPart",
      "multiline",    "mainTitle",          "subtitle",   "levelLine", "levelLineLabel",
      "shadedRegion", "waterfallConnector", "break"};
  // Holds pointers into `selection` and copies no items; they are used only within this call.
  std::vector<const plv_json::Value*> kept;
  for (const auto& s : selection) {
    const plv_json::Value* t = s.is_object() ? plv_json::find(s, "type") : nullptr;
    if (t && t->is_string() && t->get_ref<const std::string&>() == "legendIcon") continue;
    kept.push_back(&s);
  }
  if (kept.empty()) return Nothing{};
  const plv_json::Value* first = kept[0]->is_object() ? plv_json::find(*kept[0], "type") : nullptr;
  // A first item without a text type, or with one outside the list above, gives Mixed even when it
  // is the only item.
  if (!first || !first->is_string()) return Mixed{};
  bool known = false;
  for (const char* k : kTypes) known = known || first->get_ref<const std::string&>() == k;
  if (!known) return Mixed{};
  for (const auto* s : kept) {
    const plv_json::Value* t = s->is_object() ? plv_json::find(*s, "type") : nullptr;
    if (!t || !plv_json::equal(*t, *first)) return Mixed{};
  }
  return Single{first->get<std::string>(), ""};
}
}  // namespace routing

namespace builders {
// Horizontal charts qualify only as "stackedBar" or "stackedBar100". A missing or different
// orientation uses the longer list, so "stackedArea" qualifies there but not when horizontal. A
// missing chart type becomes an empty text, which matches neither list.
inline bool supports_direct_labels(const plv_json::Value& doc) {
  const plv_json::Value* o = doc.is_object() ? plv_json::find(doc, "orientation") : nullptr;
  const plv_json::Value* t = doc.is_object() ? plv_json::find(doc, "chartType") : nullptr;
  std::string ct = t && t->is_string() ? t->get<std::string>() : "";
  if (o && o->is_string() && o->get_ref<const std::string&>() == "horizontal")
    return ct == "stackedBar" || ct == "stackedBar100";
  for (const char* k : {"line", "combo", "mekko", "barMekko", "stackedBar", "stackedArea",
                        "stackedBar100", "stackedArea100"})
    if (ct == k) return true;
  return false;
}
}  // namespace builders

}  // namespace plv_pptx_ui_model::menus
