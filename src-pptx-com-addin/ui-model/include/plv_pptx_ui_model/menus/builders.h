// The context menus of chart elements: one builder per menu route, the
// dispatcher that picks it, and the pieces several menus share. Builders
// only read the context; which rows get commands is decided per action id.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/native.h"

namespace plv_pptx_ui_model::menus::builders {

using native::MenuItem;
using Items = std::vector<MenuItem>;

// A built menu: its items and the route's menu name.
struct BuiltMenu {
  Items items;
  std::string_view name;
};
// A menu that cannot be built, with the reason.
struct MenuError {
  std::string message;
};
// No menu (monostate), a menu, or an error.
using MenuResult = std::variant<std::monostate, BuiltMenu, MenuError>;

// The menu of the context's target, by its route.
MenuResult build_menu(const Context& context);

// The menu of the chart as a whole: titles, axes, labels, legend and
// annotations.
Items general(const Context& context);

// Axis lines, single gridlines, breaks, level lines, arrows and regions.
Items axes(const Context& context);
Items gridline(const Context& context);
Items break_menu(const Context& context);
Items level_line(const Context& context);
Items arrow(const Context& context);
Items shaded_region(const Context& context);
// The add-region items of the general menu for a chart type.
Items shaded_region_items(std::string_view chart_type);
// The first side ("left", "right", "bottom", "top") whose axis has the role
// as its "id".
std::optional<std::string> position_by_role(const plv_json::Value& document, std::string_view role);
// The first side whose class "{stem}-{side}" the target carries; the axis
// menu tries "right" first.
std::optional<std::string> position_from_classes(const Context& context, std::string_view stem);
// Whether the axis of a side has series drawn against it.
bool has_axis_series(const plv_json::Value& document, const SceneFacts& facts, std::string_view side);

// One tick label of an axis, and the size key.
Items axis_label(const Context& context);
Items size_key(const Context& context);

// Series elements: bars (with the series-level flag for legend swatches),
// lines, areas, pie slices, scatter points and line points.
Items bar(const Context& context, bool series_level);
Items line(const Context& context);
Items area(const Context& context);
Items pie(const Context& context);
Items scatter(const Context& context);
Items line_point(const Context& context);
// Appends the one show-in or hide-from legend item of a series.
void legend_visibility(const Context& context, std::initializer_list<std::string_view> types,
                       std::string_view series_key, Items& out);
// "Show legend" and "Reset series label positions", or "Show series labels".
Items direct_label_items(const Context& context);
// Whether the chart can show direct series labels beside its series.
bool supports_direct_labels(const plv_json::Value& document);
// Appends a "Marker" group for the points of line series among `points`
// (series text, column text).
void marker_items(const Context& context, const std::vector<std::pair<std::string, std::string>>& points,
                  Items& out);
// The per-series data-label switch read as if padded with false.
std::optional<plv_json::Value> padded_series_visible(const plv_json::Value& document, std::string_view key,
                                                     bool inherit);
std::optional<plv_json::Value> padded_other(const plv_json::Value& document, std::string_view key,
                                            std::string_view other, bool inherit);
// (String() of "seriesIndex", of "columnIndex") of a selection entry.
std::pair<std::string, std::string> series_column(const plv_json::Value& entry);
// The centre-text items of a donut chart.
Items pie_center_label_items(const Context& context);

// The legend, one legend text, and a series label.
Items legend(const Context& context);
Items legend_text(const Context& context);
Items series_label(const Context& context);

// A data label, and a total label.
Items data_label(const Context& context);
Items total_label(const Context& context);

}  // namespace plv_pptx_ui_model::menus::builders
