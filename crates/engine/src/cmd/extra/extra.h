#pragma once
// The extra family's handlers: table resizing, stacking and aligning objects, stashes kept in
// hidden names, scripts, checkbox cells, data import, windows and views, theme and cell-style
// shortcuts, the formula menus and the watch window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::extra {

using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

Result table_resize(Session& session, const Json& params);

// ---- charts
// (sheet index, position in that sheet's chart list) of the chart "chart" names, else the
// last chart of the active sheet; "no chart on this sheet" when there is none.
Or<std::pair<std::size_t, std::size_t>> find_chart(const Session& session, const Json& params);
Result move_chart(Session& session, const Json& params);
Result quick_layout(Session& session, const Json& params);
Result change_colors(Session& session, const Json& params);
Result format_series(Session& session, const Json& params);
Result change_type(Session& session, const Json& params);
Result select_data(Session& session, const Json& params);
// The trendline the parameters of "chart.addElement" describe.
Or<cellwright_model::features::Trendline> trendline_param(const Json& params);
Result add_element(Session& session, const Json& params);
Result table_remove_duplicates(Session& session, const Json& params);

// ---- objects
// (id, anchor) of every object of the list the kind word names ("chart", "image", else
// shapes), in stacking order.
std::vector<std::pair<std::uint32_t, cellwright_model::features::Anchor*>> anchors_of(
    cellwright_model::sheet::Sheet& sheet, std::string_view kind);
Result selection_pane(Session& session, const Json& params);
Result background(Session& session, const Json& params);
Result arrange(Session& session, const Json& params, bool forward);
Result align(Session& session, const Json& params);
Result group(Session& session, const Json& params);
Result rotate(Session& session, const Json& params);
Result shape_fill(Session& session, const Json& params);
Result shape_outline(Session& session, const Json& params);

// ---- stashes
// A stash's formula is held to 4 MiB: enough for thousands of script steps, and a file that
// brings more cannot make every undo snapshot and save carry it.
inline constexpr std::size_t kMaxStashFormula = std::size_t{4} << 20;
// The formula text that keeps `value`.
std::string stash_formula(const Json& value);
// Whether `value` fits in a stash; the writers refuse a value that does not.
bool stash_fits(const Json& value);
Json stash_get(const cellwright_model::workbook::Workbook& workbook, std::string_view key);
Json stash_map(const cellwright_model::workbook::Workbook& workbook, std::string_view key);
void stash_set(cellwright_model::workbook::Workbook& workbook, std::string_view key,
               const Json& value);

// ---- scripts
Result new_script(Session& session, const Json& params);
Result delete_script(Session& session, const Json& params);
Result all_scripts(Session& session, const Json& params);
Result run_script(Session& session, const Json& params);
Result record(Session& session, const Json& params);

// ---- the watch window, formula menus and add-ins
Result watch_window(Session& session, const Json& params);
Result recently_used(Session& session, const Json& params);
Result use_in_formula(Session& session, const Json& params);
Result add_ins(Session& session, const Json& params);
// Runs the function list for one category.
Result function_category(Session& session, std::string_view category);
Result more_functions(Session& session, const Json& params);

// ---- data import
inline constexpr std::size_t kMaxImportBytes = std::size_t{512} << 20;
Result from_csv(Session& session, const Json& params);
Result from_table_range(Session& session, const Json& params);
Result queries(Session& session, const Json& params);

// ---- windows and views
Result custom_views(Session& session, const Json& params);
Result split(Session& session, const Json& params);
Result new_window(Session& session, const Json& params);
Result hide_window(Session& session, const Json& params);
Result unhide_window(Session& session, const Json& params);
Result switch_windows(Session& session, const Json& params);
Result ruler(Session& session, const Json& params);

// ---- theme and cell styles
Result theme_colors(Session& session, const Json& params);
Result theme_fonts(Session& session, const Json& params);
Result draw_border(Session& session, const Json& params);
Result new_cell_style(Session& session, const Json& params);

// ---- checkbox cells
Result checkbox(Session& session, const Json& params);
Result toggle_checkbox(Session& session, const Json& params);

// Arrange All and theme effects: the window shell lays windows out itself, and the workbook
// keeps no effects preset, so both only answer.
Result nothing(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::extra
