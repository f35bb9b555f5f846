// Reads of the bar, label and key toolbars that chart writes share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/numfmt.h"

namespace plv_pptx_ui_model::menus {
struct Context;
}  // namespace plv_pptx_ui_model::menus

namespace plv_pptx_ui_model::menus::bar_toolbars {

struct WaterfallMetadata {
  bool is_total = false;
  bool start_bar = false;
  bool show_segments = false;
};

// Column i of "waterfall.columns" (an array element or a member named by the
// decimal index). Column 0 is always the start column.
WaterfallMetadata waterfall_metadata(const plv_json::Value& doc, std::int64_t column);
// The column's type from its flags: "contribution" unless it is a total,
// then "start" for a start bar and "total" otherwise.
std::string waterfall_column_type(const plv_json::Value& doc, std::int64_t column);

// The "config" of a waterfall bar's or category label's "Metadata" module:
// the column's type and total display with their two toggles. None when
// the target has no such attribute or it reads as no integer.
std::optional<plv_json::Value> waterfall_column_config(const plv_json::Value& doc, const AttrMap& attrs,
                                                       std::string_view attribute);

// ---- Label and bar positions, text-style properties -------------------------

// Where a bar, segment or label sits, under the key the document stores its
// overrides by: a whole number ("3", "-1"), the total column ("total"), or
// a text that reads as no integer ("NaN").
struct Index {
  enum class Kind { Number, Total, NaN };
  Kind kind = Kind::Number;
  std::int64_t number = 0;

  static Index of(std::int64_t n) { return Index{Kind::Number, n}; }
  static Index total() { return Index{Kind::Total, 0}; }
  static Index nan() { return Index{Kind::NaN, 0}; }
  // An attribute's index: an integer's leading digits as JavaScript reads
  // them, else NaN; "total" only when `total` allows it; a missing attribute
  // is 0.
  static Index read(std::optional<std::string_view> attr, bool total);
  std::string key() const;
  // An integer for a number, "total" for the total column, null for NaN.
  plv_json::Value json() const;
};

// One step below a value by a key text: an array's element at a plain
// unsigned decimal key, an object's member of that name, else none.
const plv_json::Value* index(const plv_json::Value* value, std::string_view key);

// The four text-style properties label toolbars show as buttons.
enum class StyleProp { FontWeight, FontStyle, TextDecoration, FontColor };
// The document key ("fontWeight", ...) and the text shown when nothing is
// stored ("normal", "normal", "none", "black").
std::string_view style_key(StyleProp prop);
std::string_view style_default(StyleProp prop);
// Whatever the document holds, as one of the few values a button knows:
// "bold"/"normal", "italic"/"normal", "underline"/"none", or a colour text
// trimmed and lower-cased.
std::string normalize(StyleProp prop, const plv_json::Value* value);
// The element's own value unless it is absent or null, else the shared one,
// else the default.
std::string resolve(StyleProp prop, const plv_json::Value* override_value, const plv_json::Value* fallback);
// One text for several selected labels: their common value, else the
// shared style's.
std::string style_for_targets(const plv_json::Value* shared, StyleProp prop, const std::vector<std::string>& values);

// ---- Bars --------------------------------------------------------------------

// The modules of a selected bar or segment: fill and stroke always, the
// waterfall column's metadata, the segment order of stacked kinds with
// several series and the bar order of a bar mekko.
std::vector<plv_json::Value> bar_modules(const Context& context, const AttrMap& attrs, bool waterfall);
// The per-bar override entry of one bar or segment, or none.
const plv_json::Value* bar_override(const plv_json::Value& doc, std::string_view chart_type, const Index& series,
                                    const Index& column);
// The "config" of the "Fill & Stroke" module.
plv_json::Value fill_stroke_config(const plv_json::Value& doc, const AttrMap& attrs, std::string_view chart_type);

// ---- Data labels --------------------------------------------------------------

// The modules of a selected data label: text, style and parts with one
// number format per number part; a pie's without parts or styles, a line's
// and a scatter point's in their own forms.
std::vector<plv_json::Value> data_label_modules(const Context& context, const Target& target);
// The font family, size, bold, italic, colour and underline controls of
// label toolbars, one per key in order.
std::vector<std::pair<std::string, plv_json::Value>> text_style_controls(const std::vector<std::string>& keys,
                                                                         const SceneFacts& facts);

// The text and number format modules of the selected total labels, the
// text showing what the selected labels have in common.
std::vector<plv_json::Value> total_label_modules(const Context& context, const Target& target);
// The text and number format modules of a level line's label; none when
// the chart holds no such level line.
std::vector<plv_json::Value> level_line_label_modules(const Context& context, std::string_view id);

// The modules of a selected size key or one of its parts ("data-part" of a
// "contextMenu-sizekey-part" element: "title", "circles", "labels"; anything
// else is the whole key): its settings, the part's text style and, for the
// labels and the whole key, the value labels' number format.
std::vector<plv_json::Value> size_key_modules(const Context& context, const Target& target);

// The modules of selected axis labels: their text style, a value axis's or
// linear category axis's number format, and a category axis's date format,
// overflow, label position, category position and waterfall column type.
// None without an axis side.
std::vector<plv_json::Value> axis_label_modules(const Context& context, const Target& target);
// The "Date Format" module of an axis's category labels: "Spreadsheet
// format" and twenty date patterns, each previewed with the selected
// label's own date (or shown as itself when the label holds none).
plv_json::Value date_format_module(const plv_json::Value& labels, std::string_view side, std::string_view target_text,
                                   const SceneFacts& facts);

// ---- Number formats -----------------------------------------------------------

// What an axis label's or total label's number format module is made from.
struct NumberModule {
  numfmt::Resolved resolved;           // the group's effective format
  std::string identity;                // "totalLabel", "axisLabel-…"
  plv_json::Value custom_format;       // the format of the custom mode
  std::optional<std::string> link_scope;  // whose link choices are listed; none for no links
};
// The "config" of a "numberFormat" module, its preview made from the
// target's own number.
plv_json::Value number_module(const plv_json::Value& doc, const Target& target, NumberModule module);
// The "config" of a data label's absolute part ("absolute") or percentage
// part (any other id).
plv_json::Value part_number_config(const plv_json::Value& doc, const SceneFacts& facts, const Target& target,
                                   const Index& category, std::string_view part);
// The effective formats of a data label's two parts.
plv_json::Value absolute_format(const plv_json::Value& doc);
plv_json::Value percentage_format(const plv_json::Value& doc);
// A value's share of its category's drawn magnitudes, in percent; the
// value itself on 100% charts; 0 where no share can be told.
double bar_percentage(const plv_json::Value& doc, const SceneFacts& facts, const Index& category, double value);
// The link choices of a scope, each previewing the value in the linked
// format or saying why the link cannot be made.
plv_json::Value linked_source_options(const plv_json::Value& doc, std::string_view scope, double preview);

// The parts the data labels show ("text", "absolute", "percentage"), in
// order, each once: from "annotations.dataLabels.labelParts" when it names
// any, else from "annotations.dataLabels.displayType", with "text" first
// when `has_cell_text`.
std::vector<std::string> data_label_part_ids(const plv_json::Value& doc, bool has_cell_text);
std::vector<std::string> label_part_ids(const plv_json::Value& doc);
// Whether any data label of the chart holds a cell text that is not blank.
bool has_any_cell_text(const plv_json::Value& doc);
// "Text", "Absolute" or "Percentage" for a label part id ("Text" for any
// other text).
std::string_view part_display_name(std::string_view part);
// Where one data label's own settings and its cell text ("textLabel") are
// stored for the chart kind; none when nothing is. The cell text must be
// truthy.
const plv_json::Value* cell_data_label_override(const plv_json::Value& doc, const Index& column, const Index& series);
const plv_json::Value* cell_text_label(const plv_json::Value& doc, const Index& column, const Index& series);
// A text of more than eight characters as its first three, "..." and its
// last two.
std::string truncate_preview(std::string_view text);
// The five HTML special characters as entities, the ampersand first.
std::string escape_html(std::string_view text);
// One line of HTML per part, the first number part darkest; an empty text
// shows as "<text>".
std::string label_parts_preview(const std::vector<std::string>& parts, std::string_view cell_text,
                                std::string_view absolute_text, std::string_view percentage_text);

// The "Category Position" module of a line chart whose category axis is
// laid out on points: edge or center alignment of the category positions.
// None for other chart types and scales.
std::optional<plv_json::Value> category_alignment_module(const Context& context);

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
