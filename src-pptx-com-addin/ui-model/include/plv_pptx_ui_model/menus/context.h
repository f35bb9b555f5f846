// What every context menu, element toolbar and menu action of a chart reads:
// the element under the pointer (`Target`), the facts of the drawn chart
// (`SceneFacts`) and the request as a whole (`Context`), plus JavaScript's
// truthiness, by which all of them read the chart document.
//
// This header is the contract between the overlay side that fills these
// values (plv_pptx_ui::menu_model: target_for, selection_for_all, facts_for)
// and their readers (menu routing and builders, menu actions, the element
// toolbar's modules). Field names are stable; readers only read.
//
// Names the toolbar's modules know under other words:
//   the target's "own text" is `Target::text`, its "text id" and "element
//   id" are `Target::id`, its "axis side" is `ancestors.group_id`, its
//   "series kind" is `ancestors.group_kind` ("bar", "scatter", or "line" for
//   a data label of a combination series drawn as a line);
//   the facts' "rows" are `series_values`, "combo_bar_series" are
//   `bar_series_indexes`, "multilines" are `text_styles`, "has_size" is
//   `sized_points`; "bar_series_order" is not filled (readers fall back).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus {

// Attribute and label maps, sorted by name.
using AttrMap = std::map<std::string, std::string, std::less<>>;

// Facts the element takes from the groups around it.
struct Ancestors {
  // The enclosing label group's attributes: total labels, data labels, tick
  // labels, legend entry texts, size-key parts, axis lines and tick marks.
  std::optional<AttrMap> attrs;
  // The enclosing axis's side ("left", "right", "bottom", "top", or empty
  // when the element has none): tick labels, gridlines, axis lines, marks.
  std::optional<std::string> group_id;
  // Where a data label comes from: "bar", "scatter", or "line" for a label
  // of a combination series drawn as a line. Data labels only.
  std::optional<std::string> group_kind;
  // The multi-line text the element belongs to (axis title, title,
  // subtitle, footnote, text box).
  std::optional<std::string> multiline_id;
  // Decimal series index of the enclosing legend entry ("total" is also
  // accepted by the actions for a legend's total entry).
  std::optional<std::string> legend_index;
};

// The text element the hit element stands for or belongs to.
struct ParentText {
  std::string text;
  AttrMap attrs;
};

// The element under the pointer, described as a markup element. A freshly
// made target is empty: no classes, no attributes, nothing optional set.
struct Target {
  Ancestors ancestors;
  bool in_legend = false;            // part of a legend entry (text, icon or line)
  std::string tag;                   // "rect", "text", "path", "foreignobject", ...
  std::vector<std::string> classes;  // markup order, duplicates kept
  std::string text;                  // the element's text without line feeds
  std::optional<std::string> id;     // multi-line texts only: their id
  std::optional<ParentText> parent_text;
  AttrMap attrs;  // "data-series-index", "data-column-index", ...

  // The attribute of exactly that name, or none.
  std::optional<std::string_view> attr(std::string_view name) const;
  // Whether one of the classes is exactly that name.
  bool classed(std::string_view name) const;
};

// A count of drawn items and whether strictly more of them are hidden than
// shown (never for a count of 0).
struct Tally {
  double count = 0;
  bool mostly_hidden = false;
};

// The gridline and tick-label tallies of one axis side.
struct AxisTallies {
  std::optional<Tally> gridlines;
  std::optional<Tally> labels;
};

// The effective text style of one title or axis title; values as stored.
struct MultilineFacts {
  std::optional<plv_json::Value> font_family;
  std::optional<plv_json::Value> font_color;
  std::optional<plv_json::Value> font_size;
  std::optional<plv_json::Value> max_lines;
};

// Facts of the drawn chart that the document alone cannot answer, computed
// once per request from the document and the scene. An absent tally reads
// as count 0, not mostly hidden.
struct SceneFacts {
  std::optional<std::pair<double, double>> value_domain;  // of the default layout
  // Combination charts: series index (decimal) -> "line" or "bar".
  std::optional<std::map<std::string, std::string, std::less<>>> combo_series_types;
  std::vector<plv_json::Value> secondary_bound_series;  // "boundSeries" of the secondary axis
  std::vector<double> size_key_values;                  // drawn size-key numbers, ascending
  std::vector<std::string> font_families;               // the offered families
  std::string today;                                    // "YYYY-MM-DD", UTC
  std::vector<std::uint32_t> mekko_column_order;        // bar mekko: drawn order
  std::optional<std::vector<plv_json::Value>> series_indexes;      // series that exist
  std::optional<std::vector<plv_json::Value>> bar_series_indexes;  // combo: drawn as bars
  std::optional<std::string> category_scale;                       // "linear", "point", "band"
  std::optional<std::vector<plv_json::Value>> value_range;         // [first, last] drawn value
  std::optional<std::vector<double>> break_transitions;            // of the laid-out bar chart
  // Per series row, its cells after the name cell (after the two header
  // rows of a bar mekko).
  std::optional<std::vector<std::vector<plv_json::Value>>> series_values;
  std::optional<Tally> data_label_tally;
  std::optional<Tally> total_label_tally;
  std::optional<Tally> series_label_tally;                       // pie series labels
  std::map<std::string, AxisTallies, std::less<>> axis_tallies;  // "left", "right", "bottom", "top"
  std::uint64_t column_count = 0;                                // data columns (categories)
  std::uint64_t series_count = 0;                                // series rows
  std::uint64_t category_count = 0;                              // 0 for scatter and bubble charts
  std::map<std::string, MultilineFacts, std::less<>> text_styles;  // by title element id
  // Drawn category-axis label text -> the raw category value it shows (the
  // header cell as JavaScript's String() writes it).
  std::map<std::string, std::string, std::less<>> label_values;
  std::string first_label_value;  // the first raw category value, else empty
  // Shaded regions ("categories", "values", "area") an add-region item
  // would create at the pointer.
  std::map<std::string, plv_json::Value, std::less<>> pending_regions;
  bool sized_points = false;        // scatter points carry sizes
  bool size_key_visible = false;    // sized points and the size key is on
  bool legend_item_hidden = false;  // some legend item is switched off
  bool has_data_rows = false;       // "seriesData" has at least two rows

  // The side's gridline or tick-label tally; count 0 and not mostly hidden
  // when the side or the tally is absent.
  Tally gridline_stats(std::string_view side) const;
  Tally axis_label_stats(std::string_view side) const;
};

// One request's borrowed view of the chart: valid while its referents live.
struct Context {
  const plv_json::Value& document;
  const Target& target;
  const std::vector<plv_json::Value>& selection;  // one description per selected element
  const SceneFacts& facts;

  // The document's "chartType" text; empty when missing or not text.
  std::string_view chart_type() const;
  // The value at a dotted path, member by member; lists are never entered
  // (a numeric segment does not index a list). Null pointer for none.
  const plv_json::Value* at(std::string_view path) const;
};

// `Context::at` on a bare document.
const plv_json::Value* value_at(const plv_json::Value& document, std::string_view path);

// JavaScript truthiness: absent, null, false, 0, -0, NaN and "" are false;
// every list and object is true.
bool truthy(const plv_json::Value* value);
bool truthy(const plv_json::Value& value);

}  // namespace plv_pptx_ui_model::menus
