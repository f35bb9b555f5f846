#pragma once
// Routines of the command modules that the transaction frame, the history and the
// availability checks call.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/frame.h"

namespace cellwright_engine::cmd::format {
// The estimated width of one line of text in points, from per-character width classes.
float approx_text_width(std::string_view text, bool bold, float size);
}  // namespace cellwright_engine::cmd::format

namespace cellwright_engine::tables {
// Keeps every table's column names equal to its header cells (blank headers get "Column"
// and the column's number, clashing names a numeric suffix).
void sync_headers(cellwright_engine::cmd::Ctx& ctx);
}  // namespace cellwright_engine::tables

namespace cellwright_engine::cmd::extra {
// Carries the watch-window list of the workbook being left into the one being installed.
Snapshot keep_watch_list(const Workbook& current, Snapshot restored);
// Whether the cell shows a checkbox: its effective number format is exactly "checkbox".
bool is_checkbox_cell(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                      std::uint32_t col);
}  // namespace cellwright_engine::cmd::extra

namespace cellwright_engine::cmd::review {
// (sheet, cell) of every threaded comment on a visible sheet of the active workbook.
std::vector<std::pair<std::size_t, cellwright_core::addr::CellRef>> comment_cells(
    const Session& session);
}  // namespace cellwright_engine::cmd::review
