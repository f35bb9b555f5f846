// Context menu actions: the commands behind menu entries. Every operation
// reads the menu's context and answers a new command, or none when the entry
// cannot act on this chart (the menu then shows it greyed); none of them
// changes the document.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace plv_pptx_ui_model::menus::actions {

using OptCommand = std::optional<commands::Command>;

// ---- Shared terms ----

// New annotation keys: ten characters of A-Z, a-z, 0-9 mixed from the wall
// clock and a process-wide counter, retried while an arrow, level line,
// shaded region or axis break of the document already uses the key. (A function cannot share
// its name with a namespace, so the counter and clock sit in `keys`.)
namespace keys {
// Grows by one for every key attempt, retries included; never reset.
extern std::atomic<std::uint64_t> COUNTER;
// Nanoseconds since the Unix epoch (0 before it); tests pass a fixed clock.
using Clock = std::function<std::uint64_t()>;
std::uint64_t wall_clock_ns();
// One attempt's key from a clock reading and a counter value.
std::string mix(std::uint64_t time_ns, std::uint64_t counter);
}  // namespace keys
std::string unique_key(const plv_json::Value& document, const keys::Clock& clock = keys::wall_clock_ns);

// The series value of a selected bar: a copy of the given value, else null
// on the stacking chart types and 0 on the others.
plv_json::Value selected_series(const Context& context, const plv_json::Value* value);
// The selected value unless it is absent or null, else the default.
plv_json::Value selected_pair(const plv_json::Value& fallback, const plv_json::Value* selected);
// Shows or hides one point in a series → point → patch override tree,
// writing only what differs from the series default and dropping emptied
// entries. Entries that exist but are no objects are left alone.
void point_visibility(plv_json::Value& overrides, std::string_view series, std::string_view point,
                      bool visible, bool series_default);

// "seriesData" rows minus the header row; 0 without rows.
std::uint64_t series_count(const plv_json::Value& document);
// The document value at the path is exactly false.
bool hidden_at(const Context& context, std::string_view path);
// An attribute of the element the target stands for: the enclosing group's
// for a text background, the target's own otherwise.
std::optional<std::string_view> element_attr(const Context& context, std::string_view name);
// Scatter legend groups: distinct labels of the fifth cell of the data
// rows, texts trimmed and a missing or null cell as the empty text; at
// least 1.
std::uint64_t scatter_groups(const plv_json::Value& document);

// Bars drawn side by side: clustered bars, or a combination chart whose bar
// layout is "clustered".
bool clustered(const plv_json::Value& document);
// A combination chart's series drawn as a line, by the drawn series types.
bool combo_line(const SceneFacts& facts, std::uint32_t series);

// ---- Arrow anchors ----
// Where one end of an arrow attaches: {"columnIndex", "seriesIndex",
// "type"}, the series copied as given (a number, "total" or null).

plv_json::Value anchor(std::uint64_t column, const plv_json::Value& series, std::string_view type);
// "linePoint", "stackedBarSegment", "waterfallTotal", "waterfallSegment" or
// "barTop", by the chart kind and the series value.
std::string anchor_type(const Context& context, const plv_json::Value& series);
// A stacked bar's segment and the same segment of the neighbouring column
// (the previous one for the last); in a chart of one column, the segment
// below the top one and the top of the stack.
std::vector<plv_json::Value> stacked_anchors(const SceneFacts& facts,
                                             std::optional<std::uint32_t> column,
                                             const plv_json::Value& series);
// Bar mekko: the column and its neighbour in drawn order; other charts
// answer `stacked_anchors`.
std::vector<plv_json::Value> bar_mekko_anchors(const Context& context,
                                               std::optional<std::uint32_t> column,
                                               const plv_json::Value& series);
std::pair<std::uint32_t, std::uint32_t> bar_mekko_pair(const Context& context,
                                                       std::optional<std::uint32_t> column);

// ---- Annotations ----

// Where an arrow was chosen on a bar: its column and series value.
struct ArrowAnchor {
  std::uint32_t column = 0;
  plv_json::Value series;
};

// The chart kinds that carry arrows and level lines.
bool draws_arrows(const plv_json::Value& document);
// The record with the common arrow line style added (replacing keys of the
// same name).
plv_json::Value arrow_line(const plv_json::Value& document, plv_json::Value record);
// A new CAGR, difference or level arrow ("showCAGRArrow",
// "showDifferenceArrow", "showLevelArrow"), from the general menu (no
// anchor) or a clicked bar.
OptCommand add_arrow(const Context& context, std::string_view action,
                     const std::optional<ArrowAnchor>& anchor,
                     const keys::Clock& clock = keys::wall_clock_ns);
// A level arrow's record: two anchors by chart kind, or the two selected
// bars when `use_selection` is set and exactly two are selected.
plv_json::Value level_arrow(const Context& context, std::optional<std::uint32_t> column,
                            const plv_json::Value* series, bool use_selection);
// A level line across the middle of the drawn value range.
OptCommand add_level_line(const Context& context, const keys::Clock& clock = keys::wall_clock_ns);
// An axis break in the middle of the value axis, or inside the gap between
// the break transitions around the middle.
OptCommand add_break(const plv_json::Value& document, const SceneFacts& facts,
                     const keys::Clock& clock = keys::wall_clock_ns);
using builders::position_by_role;

// ---- Series elements ----

OptCommand bar(const Context& context, std::string_view action);
OptCommand waterfall_bar(const Context& context, std::string_view action);
OptCommand line(const Context& context, std::string_view action);
// One line point's marker.
OptCommand marker(const plv_json::Value& document, const SceneFacts& facts, std::uint64_t series,
                  std::uint64_t column);

// ---- Label visibility ----

void label_visibility(plv_json::Value& overrides, std::string_view series, std::string_view point,
                      bool visible);
bool line_series_labels(const plv_json::Value& document, std::uint64_t series);
std::optional<std::string> cell_label_path(std::string_view chart_type, std::string_view column,
                                           std::string_view series);
std::size_t selected_data_labels(const std::vector<plv_json::Value>& selection);
std::size_t selected_line_points(const std::vector<plv_json::Value>& selection);
OptCommand data_label(const Context& context, std::string_view action);
OptCommand data_labels_multi(const Context& context, std::string_view action);
OptCommand line_points_multi(const Context& context, std::string_view action);
// Direct series labels and the legend replace each other: showing the labels
// hides the legend and hiding them shows it.
commands::Command direct_labels_visible(bool visible);
// Title, subtitle and footnote: hides a shown text, shows a hidden one with a
// placeholder when it has no text yet.
OptCommand text_toggle(const plv_json::Value& document, std::string_view element,
                       std::string_view default_text);

// ---- Gridlines, size key and label resets ----

OptCommand gridlines_toggle(const plv_json::Value& document, std::string_view side, bool visible);
OptCommand size_key_visibility(const plv_json::Value& document, std::string_view action);
namespace clear_data_label_visibility {
plv_json::Value series_point(const plv_json::Value* overrides);
plv_json::Value column_series(const plv_json::Value* overrides);
std::optional<plv_json::Value> without_label_visibility(const plv_json::Value& patch);
// ("bar.series", its settings without data-label visibility), or nothing
// when the chart has no bar series settings.
std::optional<std::pair<std::string, plv_json::Value>> bar_series(const plv_json::Value& document);
}  // namespace clear_data_label_visibility

// ---- The general chart menu ----

OptCommand general(const Context& context, std::string_view action,
                   const keys::Clock& clock = keys::wall_clock_ns);

// ---- Dispatch ----

// The command of a menu entry by its action id on its route.
OptCommand command_for(const Context& context, const routing::MenuRoute& route,
                       std::string_view action);
// The command of a menu entry recognised by its label alone, whatever the
// route; asked before `command_for`.
OptCommand label_command(const Context& context, std::string_view label);

// The edits a command makes, flattened in order, each
// {"path": …, "value": …} or {"delete": …}: what menu dumps and tests show.
plv_json::Value edits_json(const commands::Command& command);

}  // namespace plv_pptx_ui_model::menus::actions
