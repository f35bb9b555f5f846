#pragma once
// Steps of the grid frame shared between its source files.

#include <algorithm>
#include <string_view>

#include "app/json_util.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/i18n.h"

namespace cellwright_ui::grid {

// The vertical scrollbar in the strip beside the grid.
void vertical_scrollbar(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet,
                        tk::Rect strip, const theme::Tokens& tokens);

// The sheet's shared line indexes, rebuilt when the document or the sheet changed.
std::shared_ptr<const Lines> shared_lines(SheetApp& app, const Sheet& sheet);
std::optional<RangeRef> shared_used_range(SheetApp& app, const Sheet& sheet);

// Runs a command on the session directly, its result dropped: selection changes and the
// grid's own view commands.
void run_direct(SheetApp& app, std::string_view name, const json_util::Json& params);

inline tk::Rect intersect(tk::Rect a, tk::Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The interface language the shell keeps in the toolkit's memory (English when none).
i18n::Language grid_language(tk::Context& ctx);

// The "object.move" parameters of one frame of an object drag, and the step itself (sent
// straight to the session, the drag's steps merged into one undo step).
json_util::Json object_drag_params(const Sheet& sheet, const GridDrag::ObjectGrab& grab,
                                   tk::Vec2 pointer, float scale);
void object_drag_step(SheetApp& app, const Sheet& sheet, GridDrag::ObjectGrab& grab,
                      tk::Vec2 pointer, float scale);
// The grab of an object hit at `at` (its resize handle when `at` is on it); none for an
// object the sheet no longer holds.
std::optional<GridDrag::ObjectGrab> object_grab(const Sheet& sheet, const chartview::Hit& hit,
                                                tk::Vec2 at);
// Whether a point is on the resize handle of an object's drawn frame.
bool on_resize_handle(const chartview::Hit& hit, tk::Vec2 p);

// The last range of the selection, or the active cell when it holds none.
RangeRef current_range(const cellwright_engine::selection::Selection& sel);

}  // namespace cellwright_ui::grid
