/*
 * Decides which parts a data label is made of, finds the text typed for a single cell, and renders
 * the parts as a small HTML preview. A stored list of parts comes first; failing that, the display
 * type gives the numeric parts, and cell text found in the document puts a text part in front.
 * Lookups return pointers into the document, so they hold only while it is alive and unchanged.
 * The preview shortens each part before escaping it.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

// Returns the part ids in display order and never an empty list. The has_cell_text flag counts
// only when no usable stored list exists, so a stored list without "text" stays without it.
std::vector<std::string> data_label_part_ids(const Value& doc, bool has_cell_text) {
  std::vector<std::string> kept;
  const Value* parts = plv_json::find_path(doc, {"annotations", "dataLabels", "labelParts"});
  if (parts && parts->is_array()) {
    for (const Value& p : *parts) {
      if (!p.is_string()) continue;
      const std::string& s = p.get_ref<const std::string&>();
      if (s != "text" && s != "absolute" && s != "percentage") continue;
      bool seen = false;
      // The first appearance fixes the position: "percentage", "text", "percentage" is kept as
      // "percentage", "text".
      for (const auto& k : kept) seen = seen || k == s;
      if (!seen) kept.push_back(s);
    }
    // An array with no known part is treated like a missing one and falls through to the display
    // type.
    if (!kept.empty()) return kept;
  }
  const Value* d = plv_json::find_path(doc, {"annotations", "dataLabels", "displayType"});
  std::string_view type = d && d->is_string() ? std::string_view(d->get_ref<const std::string&>()) : "";
  std::vector<std::string> base;
  // Two spellings are accepted for each combined type, and the order of the words is the order of
  // the parts. A missing or unknown type ends in the last branch, the absolute value alone.
  if (type == "absoluteWithPercentage" || type == "absolute_percentage") {
    base = {"absolute", "percentage"};
  } else if (type == "percentageWithAbsolute" || type == "percentage_absolute") {
    base = {"percentage", "absolute"};
  } else if (type == "percentage") {
    base = {"percentage"};
  } else {
    base = {"absolute"};
  }
  if (has_cell_text) base.insert(base.begin(), "text");
  return base;
}

std::vector<std::string> label_part_ids(const Value& doc) {
  return data_label_part_ids(doc, has_any_cell_text(doc));
}

namespace {

// Text made only of white space does not count as cell text.
bool is_cell_text(const Value* v) {
  return v && v->is_string() && !settings::js_trim(v->get_ref<const std::string&>()).empty();
}

// True once f accepts an element of an array or a member value of an object. A null pointer or a
// scalar counts as empty, so callers can pass a failed lookup directly.
template <class F>
bool any_member(const Value* collection, F&& f) {
  if (!collection || !collection->is_structured()) return false;
  for (const Value& m : *collection)
    if (f(m)) return true;
  return false;
}

const Value* member(const Value& v, std::string_view key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}
const Value* member_or_none(const Value* v, std::string_view key) { return v ? member(*v, key) : nullptr; }

bool label_text_of_data_label(const Value& entry) {
  const Value* label = member(entry, "dataLabel");
  return label && is_cell_text(member(*label, "textLabel"));
}

}  // namespace

// Searches the waterfall, bar and area stores in turn without looking at the chart type, and stops
// at the first text found. Their nesting differs: waterfall goes column then cell, bar keeps
// overrides inside each series, and area goes one level to the series and then to cells that hold
// textLabel directly instead of under dataLabel.
bool has_any_cell_text(const Value& doc) {
  if (any_member(plv_json::find_path(doc, {"waterfall", "overrides"}), [](const Value& column) {
        return any_member(&column, [](const Value& cell) { return label_text_of_data_label(cell); });
      }))
    return true;
  const Value* series = plv_json::find_path(doc, {"bar", "series"});
  if (series && series->is_array()) {
    for (const Value& s : *series)
      if (any_member(member(s, "overrides"),
                     [](const Value& cell) { return label_text_of_data_label(cell); }))
        return true;
  }
  return any_member(plv_json::find_path(doc, {"area", "dataLabels", "overrides"}), [](const Value& s) {
    return any_member(&s, [](const Value& cell) { return is_cell_text(member(cell, "textLabel")); });
  });
}

std::string_view part_display_name(std::string_view part) {
  if (part == "absolute") return "Absolute";
  if (part == "percentage") return "Percentage";
  return "Text";
}

// Finds the label override of one cell, or null if a step of the path is missing. The order of the
// keys depends on the chart: area and bar go by series first and then column, mekko and waterfall
// by column first and then series. Swapping them would silently read another cell.
const Value* cell_data_label_override(const Value& doc, const Index& column, const Index& series) {
  const Value* type = member(doc, "chartType");
  const std::string_view t = type && type->is_string() ? std::string_view(type->get_ref<const std::string&>()) : "";
  // Area entries are themselves the label settings, so this branch returns before the dataLabel
  // step at the end.
  if (t == "stackedArea" || t == "stackedArea100")
    return index(index(value_at(doc, "area.dataLabels.overrides"), series.key()), column.key());
  const Value* entry = nullptr;
  if (t == "mekko" || t == "barMekko")
    entry = index(index(value_at(doc, std::string(t) + ".overrides"), column.key()), series.key());
  else if (t == "waterfall")
    entry = index(index(value_at(doc, "waterfall.overrides"), column.key()), series.key());
  else
    entry = index(member_or_none(index(value_at(doc, "bar.series"), series.key()), "overrides"), column.key());
  return member_or_none(entry, "dataLabel");
}

const Value* cell_text_label(const Value& doc, const Index& column, const Index& series) {
  const Value* text = member_or_none(cell_data_label_override(doc, column, series), "textLabel");
  return truthy(text) ? text : nullptr;
}

namespace {

// Where each Unicode scalar value of a UTF-8 text begins.
std::vector<std::size_t> char_starts(std::string_view s) {
  std::vector<std::size_t> starts;
  // Bytes of the form 10xxxxxx continue a character in UTF-8, so only the other bytes mark a
  // beginning. A two-byte letter such as "é" therefore counts once.
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

// Keeps up to eight characters as they are, and shortens longer text to its first three and last
// two: "abcdefghij" becomes "abc...ij". Cutting at character starts keeps multi-byte characters
// whole.
std::string truncate_preview(std::string_view text) {
  const std::vector<std::size_t> starts = char_starts(text);
  if (starts.size() <= 8) return std::string(text);
  return std::string(text.substr(0, starts[3])) + "..." + std::string(text.substr(starts[starts.size() - 2]));
}

// Each source character is replaced once in a single pass, so the ampersands of inserted entities
// are not escaped again.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string label_parts_preview(const std::vector<std::string>& parts, std::string_view cell_text,
                                std::string_view absolute_text, std::string_view percentage_text) {
  // Numeric parts take these shades in turn: with "absolute" and then "percentage", the first is
  // #444 and the second #666. A text part always uses the first shade with a heavier weight and
  // does not advance the count.
  static constexpr const char* kShades[] = {"#444", "#666", "#888"};
  std::string out;
  std::size_t numbers = 0;
  for (const std::string& part : parts) {
    std::string_view shown;
    const char* colour = kShades[0];
    const char* weight = "500";
    if (part == "text") {
      shown = cell_text;
    } else {
      shown = part == "absolute" ? absolute_text : percentage_text;
      // The index is capped at 2, so a fourth numeric part would repeat the last shade instead of
      // reading past the array.
      colour = kShades[std::min<std::size_t>(numbers, 2)];
      weight = "400";
      ++numbers;
    }
    // The placeholder is escaped like any other text, so it appears as the literal word in angle
    // brackets and not as a tag.
    if (shown.empty()) shown = "<text>";
    // Shortening has to come before escaping; the other way round, the cut could fall inside an
    // entity and its letters would count as characters.
    out += std::string("<div style=\"font-size:11px; line-height:1.1; color:") + colour + "; font-weight:" + weight +
           ";\">" + escape_html(truncate_preview(shown)) + "</div>";
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
