#pragma once
// The extra family's handlers: table resizing, stacking and aligning objects, stashes kept in
// hidden names, scripts, checkbox cells, data import, windows and views, theme and cell-style
// shortcuts, the formula menus and the watch window.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::extra {

Result table_resize(Session& session, const Json& params);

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
Json stash_get(const cellwright_model::workbook::Workbook& workbook, std::string_view key);
Json stash_map(const cellwright_model::workbook::Workbook& workbook, std::string_view key);
void stash_set(cellwright_model::workbook::Workbook& workbook, std::string_view key,
               const Json& value);

// ---- checkbox cells
Result checkbox(Session& session, const Json& params);
Result toggle_checkbox(Session& session, const Json& params);

// Arrange All and theme effects: the window shell lays windows out itself, and the workbook
// keeps no effects preset, so both only answer.
Result nothing(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::extra
