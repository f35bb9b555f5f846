// Selecting and pointing with the mouse, the fill target, and finding the header edges that
// resize columns and rows.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/json_util.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/printer.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::grid {

using cellwright_core::addr::CellRef;
using json_util::Json;

namespace {

// Accepts two opposite corners in any order and returns start at the top left. C2 and B5 give
// B2:C5.
RangeRef corners_range(CellRef a, CellRef b) {
  return {{std::min(a.row, b.row), std::min(a.col, b.col)},
          {std::max(a.row, b.row), std::max(a.col, b.col)}};
}

// A reference pointed from another sheet carries that sheet's name.
std::string with_sheet(const SheetApp& app, const Workbook& wb, std::string ref) {
  // The bare reference is enough when pointing within the edited sheet, and it is also the
  // fallback if the active index is out of range.
  if (!app.edit || app.edit->sheet == wb.active_sheet || wb.active_sheet >= wb.sheets.size())
    return ref;
  return cellwright_formula::printer::quote_sheet(wb.sheets[wb.active_sheet]->name) + "!" + ref;
}

// Builds the comma-separated list that selection.set takes, such as A1:B2,D4:D9.
std::string join_texts(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) {
    if (!out.empty()) out += ",";
    out += s;
  }
  return out;
}

}  // namespace

// Extends either the reference being pointed in a formula or the last range of the selection, from
// its fixed corner to the cell under the pointer.
void select_to_pointer(SheetApp& app, const Geo& geo, const Sheet&, const Workbook& wb, float x,
                       float y) {
  // A pointer outside the grid counts as one pixel inside its nearest edge. The inner max keeps
  // the clamp bounds in order when the cell area is under two pixels in size.
  y = std::clamp(y, geo.cells_top + 1, std::max(geo.cells_top + 1, geo.bottom - 1));
  x = std::clamp(x, geo.cells_left + 1, std::max(geo.cells_left + 1, geo.right - 1));
  const CellRef at{geo.row_at(y), geo.col_at(x)};
  // `point_cell` is the fixed corner and is not changed here, so each further move measures from
  // the same cell. Without it there is nothing to extend.
  if (app.edit && app.edit->point_span) {
    if (!app.edit->point_cell) return;
    const CellRef from{app.edit->point_cell->first, app.edit->point_cell->second};
    const RangeRef r = corners_range(from, at);
    app.edit->insert_ref(with_sheet(app, wb, r.start == r.end ? r.start.a1() : r.a1()));
    return;
  }
  auto* doc = app.active_doc();
  if (!doc) return;
  // A copy, because the command below may change the document's selection while the old anchor is
  // still needed afterwards.
  const auto sel = doc->selection;
  std::vector<std::string> texts;
  for (const auto& r : sel.ranges) texts.push_back(r.a1());
  // The last range is the one being dragged, so it is replaced and the others are passed on
  // unchanged.
  if (!texts.empty()) texts.pop_back();
  texts.push_back(corners_range(sel.anchor, at).a1());
  (void)app.session_run("selection.set",
                        Json{{"range", join_texts(texts)}, {"active", sel.active.a1()}}.dump());
  // The document is fetched again after the command, and the anchor is put back so that the next
  // move still starts from the original corner.
  if (auto* d = app.active_doc()) d->selection.anchor = sel.anchor;
}

// With `add` set this toggles: a range already present among several is taken out, and a new one
// is appended. Without it the range replaces the selection.
void select_ranges(SheetApp& app, const RangeRef& range, bool add, std::uint32_t active_row,
                   std::uint32_t active_col) {
  auto* doc = app.active_doc();
  if (!doc) return;
  std::vector<std::string> texts;
  if (add)
    for (const auto& r : doc->selection.ranges) texts.push_back(r.a1());
  const std::string t = range.a1();
  bool keeps = true;
  if (add) {
    const bool present = std::find(texts.begin(), texts.end(), t) != texts.end();
    if (texts.size() >= 2 && present) {
      texts.erase(std::remove(texts.begin(), texts.end(), t), texts.end());
      keeps = false;
    } else if (!(texts.size() == 1 && texts[0] == t)) {
      texts.push_back(t);
    }
  } else {
    texts = {t};
  }
  Json params{{"range", join_texts(texts)}};
  // After a removal no active cell is sent, since the given one belongs to the range just dropped.
  if (keeps) params["active"] = CellRef{active_row, active_col}.a1();
  (void)app.session_run("selection.set", params.dump());
}

// Returns false when no edit can take a reference, which leaves the header click for the caller to
// handle.
bool point_header(SheetApp& app, const Workbook& wb, const RangeRef& range) {
  if (!app.edit || !app.edit->can_point()) return false;
  app.edit->insert_ref(with_sheet(app, wb, range.a1()));
  app.edit->want_focus = true;
  return true;
}

// Moves the pointed cell by rows and columns, starting from the edited cell if nothing has been
// pointed yet. With `extend` the opposite corner stays in place.
void point_move(SheetApp& app, int dr, int dc, bool extend) {
  if (!app.active_doc() || !app.edit) return;
  auto& e = *app.edit;
  const CellRef moving =
      e.point_cell ? CellRef{e.point_cell->first, e.point_cell->second} : CellRef{e.row, e.col};
  auto step = [](std::uint32_t v, int d, std::uint32_t last) {
    // Widened to signed 64 bits so that a step back from 0 stops at 0 instead of wrapping round.
    const std::int64_t n = static_cast<std::int64_t>(v) + d;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, last));
  };
  const CellRef end{step(moving.row, dr, kRows - 1), step(moving.col, dc, kCols - 1)};
  std::string text = end.a1();
  if (extend) {
    CellRef other = moving;
    if (e.point_span) {
      const auto [a, b] = *e.point_span;
      if (auto r = RangeRef::parse(std::string_view(e.text).substr(a, b - a))) {
        // The fixed corner is the one opposite the moving cell, found separately for rows and
        // columns. With B2:D5 in the text and D5 moving, it is B2, so one step down gives B2:D6.
        // If the text does not parse, the moving cell itself serves as the corner.
        other.row = moving.row == r->start.row ? r->end.row : r->start.row;
        other.col = moving.col == r->start.col ? r->end.col : r->start.col;
      }
    }
    text = corners_range(other, end).a1();
  }
  e.insert_ref(text);
  e.point_cell = std::make_pair(end.row, end.col);
  app.scroll_to_active = true;
}

// Extends the range along one axis only, the one where the pointer lies further outside, with ties
// going to rows. For B2:C3, a pointer four rows below and two columns to the right gives B2:C7.
// The result includes the source range, and a pointer inside returns it unchanged.
RangeRef fill_target(const RangeRef& r, std::uint32_t row, std::uint32_t col) {
  const std::int64_t dv = std::max<std::int64_t>(static_cast<std::int64_t>(row) - r.end.row,
                                                 static_cast<std::int64_t>(r.start.row) - row);
  const std::int64_t dh = std::max<std::int64_t>(static_cast<std::int64_t>(col) - r.end.col,
                                                 static_cast<std::int64_t>(r.start.col) - col);
  if (dv <= 0 && dh <= 0) return r;
  if (dv < dh) {
    if (col <= r.end.col) return {{r.start.row, col}, {r.end.row, r.end.col}};
    return {{r.start.row, r.start.col}, {r.end.row, col}};
  }
  if (row > r.end.row) return {{r.start.row, r.start.col}, {row, r.end.col}};
  return {{row, r.start.col}, {r.end.row, r.end.col}};
}

// Checks the right edge of the column under x and then that of the column before it, because a
// pointer just past a border already lies in the next column. Returns the column to resize and the
// edge's screen position.
std::optional<std::pair<std::uint32_t, float>> col_edge(const Geo& geo, const Sheet& sheet,
                                                        float x) {
  const std::uint32_t c = geo.col_at(x);
  for (const std::uint32_t col : {c, c == 0 ? c : c - 1}) {
    const float edge = geo.x(col) + sheet.col_width(col) * geo.scale;
    if (std::abs(x - edge) <= 4) return std::make_pair(col, edge);
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, float>> row_edge(const Geo& geo, const Sheet& sheet,
                                                        float y) {
  const std::uint32_t r = geo.row_at(y);
  for (const std::uint32_t row : {r, r == 0 ? r : r - 1}) {
    const float edge = geo.y(row) + sheet.row_height(row) * geo.scale;
    // Rows have a tolerance of 3 pixels on each side, against 4 for columns.
    if (std::abs(y - edge) <= 3) return std::make_pair(row, edge);
  }
  return std::nullopt;
}

// Converts pixels to character units. Up to 12 pixels it is a plain share of 12, so 6 gives 0.50;
// above that 5 pixels are taken off and each character counts 7, so 64 gives 8.43. Both formulas
// give 1.00 at 12, so the value does not jump there.
std::string width_toast(float w) {
  double chars = 0;
  if (w <= 12) {
    chars = std::round(w / 12.0 * 100.0) / 100.0;
  } else {
    chars = std::trunc((w - 5) / 7.0 * 100.0 + 0.5) / 100.0;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "Width: %.2f (%.0f pixels)", chars,
                std::round(static_cast<double>(w)));
  return buf;
}

// One pixel is 0.75 points, so 20 pixels show as 15.00.
std::string height_toast(float h) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Height: %.2f (%.0f pixels)", h * 0.75,
                std::round(static_cast<double>(h)));
  return buf;
}

}  // namespace cellwright_ui::grid
