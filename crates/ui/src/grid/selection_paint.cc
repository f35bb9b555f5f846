// What shows the selection over one pane: the tint, the coloured references of a formula being
// typed, the frame of the current range, the active cell, the fill handle, drag previews and the
// crawling outline of a copied range; and the row and column headers.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/selection.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/theme.h"
#include "grid/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::grid {

namespace {

// True if the range and the pane share at least one cell; both ends are inclusive on each axis.
bool meets(const RangeRef& r, const Pane& p) {
  return r.start.row <= p.r1 && r.end.row >= p.r0 && r.start.col <= p.c1 && r.end.col >= p.c0;
}

// Goes round the rectangle in order, so a closed line through the points follows the outline and
// does not cross it.
std::vector<tk::Vec2> corners(tk::Rect r) {
  return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

}  // namespace

// An active cell inside a merge stands for the whole merged block.
tk::Rect active_rect(const Geo& geo, const Sheet& sheet,
                     const cellwright_engine::selection::Selection& sel) {
  if (const auto* m = sheet.merge_at(sel.active.row, sel.active.col))
    return geo.range_rect(sheet, *m);
  return geo.cell_rect(sheet, sel.active.row, sel.active.col);
}

// Cuts `h` out of `o` and returns what is left as four strips that do not overlap, so a
// translucent fill is not laid twice. With o from (0,0) to (100,60) and h from (20,10) to (50,30),
// the strips are the full width above 10 and below 30, then 0 to 20 and 50 to 100 in between.
// Strips are empty where `h` reaches an edge, and callers must skip those.
std::vector<tk::Rect> rect_around(tk::Rect o, tk::Rect h) {
  const bool overlap = h.left < o.right && h.right > o.left && h.top < o.bottom && h.bottom > o.top;
  if (!overlap) return {o};
  const float t = std::max(h.top, o.top), b = std::min(h.bottom, o.bottom);
  return {{o.left, o.top, o.right, t},
          {o.left, b, o.right, o.bottom},
          {o.left, t, std::max(h.left, o.left), b},
          {std::min(h.right, o.right), t, o.right, b}};
}

// Called for one pane at a time and paints in layers, later ones on top. Each part is first tested
// against the pane. `glide` is the rectangle shown for the current range and can differ from its
// cell geometry, so the tint, frame and fill handle all use it to stay together.
void paint_selection(Canvas& cv, const Geo& geo, const Sheet& sheet,
                     const cellwright_engine::selection::Selection& sel, tk::Rect glide,
                     const theme::Tokens& tokens, const SheetApp& app, const Pane& pane) {
  const RangeRef current = current_range(sel);
  const tk::Rect active = active_rect(geo, sheet, sel);
  // A lone cell gets no tint, only the frame.
  const bool single = sel.ranges.size() == 1 && sel.ranges[0].start == sel.ranges[0].end;
  // 1. Tint.
  if (!single) {
    for (std::size_t i = 0; i < sel.ranges.size(); ++i) {
      const RangeRef& r = sel.ranges[i];
      if (!meets(r, pane)) continue;
      // The last range is the current one and follows `glide`; the others sit at their exact
      // cells. The active cell is left out of the tint in every range.
      const tk::Rect rr = i + 1 == sel.ranges.size() ? glide : geo.range_rect(sheet, r);
      for (const tk::Rect part : rect_around(rr, active))
        if (part.width() > 0 && part.height() > 0) cv.fill_rect(part, 0, tokens.selection_fill);
    }
  }
  // 2. The references of the formula being typed.
  if (app.edit && app.edit->is_formula()) {
    const auto* doc = app.active_doc();
    std::string edited_sheet;
    if (doc && app.edit->sheet < doc->workbook->sheets.size())
      edited_sheet = doc->workbook->sheets[app.edit->sheet]->name;
    for (const auto& ref : editor::formula_refs(app.edit->text)) {
      // A reference without a sheet name means the sheet being edited, which need not be the one
      // on screen. Its outline therefore appears only while that sheet is painted.
      const std::string& name = ref.sheet ? *ref.sheet : edited_sheet;
      if (!plv_base::ascii::iequal(name, sheet.name) || !meets(ref.range, pane)) continue;
      // There are eight colours, so slot 8 takes the first one again.
      const tk::Color c = editor::kRefColors[ref.slot % 8];
      const tk::Rect r = geo.range_rect(sheet, ref.range);
      cv.fill_rect(r, 0, c.scaled(0.12f));
      cv.stroke_rect(r, 0, 1.5f, c);
      for (const tk::Vec2 p : {tk::Vec2{r.left, r.top}, tk::Vec2{r.right, r.top},
                               tk::Vec2{r.left, r.bottom}, tk::Vec2{r.right, r.bottom}})
        cv.fill_rect({p.x - 2, p.y - 2, p.x + 2, p.y + 2}, 0, c);
    }
  }
  // 3. The frame of the current range.
  if (meets(current, pane)) {
    const tk::Rect g = glide.expand(0.5f);
    const float P = g.left, Q = g.top, S = g.right, R = g.bottom;
    // Bars are cut to slightly outside the clip, so the frame of a whole column does not become an
    // enormous rectangle. The margin of 4 keeps the cut ends out of view.
    const tk::Rect lim = cv.clip().expand(4);
    for (const tk::Rect bar :
         {tk::Rect{P - 1, Q - 1, P + 1, R + 1}, tk::Rect{S - 1, Q - 1, S + 1, R + 1},
          tk::Rect{P - 1, Q - 1, S + 1, Q + 1}, tk::Rect{P - 1, R - 1, S + 1, R + 1}}) {
      const tk::Rect b = intersect(bar, lim);
      if (b.width() > 0 && b.height() > 0) cv.fill_rect(b, 0, tokens.selection_border);
    }
  }
  // 4. The active cell among several ranges.
  if (sel.ranges.size() >= 2) {
    RangeRef a = RangeRef::single(sel.active);
    if (const auto* m = sheet.merge_at(sel.active.row, sel.active.col)) a = *m;
    if (meets(a, pane)) cv.stroke_rect(active, 0, 1, tokens.selection_border);
  }
  // 5. The fill handle.
  if (!app.edit && meets(RangeRef::single(current.end), pane)) {
    const float x = glide.right, y = glide.bottom;
    cv.fill_rect({x - 4, y - 4, x + 4, y + 4}, 0, tk::Color::rgb(255, 255, 255));
    cv.fill_rect({x - 3, y - 3, x + 3, y + 3}, 0, tokens.selection_border);
  }
  // 6. Drag previews.
  const GridDrag& drag = app.grid.drag;
  // The range the fill handle is dragged over, in this grid or on the pages of the page
  // layout view, which keep their own drag.
  std::optional<RangeRef> fill = drag.mode == GridDrag::Mode::Fill ? drag.target : std::nullopt;
  if (!fill && app.paper.fill) fill = RangeRef::parse(app.paper.fill->second);
  // Only one preview is drawn at a time, and a fill comes before the moves.
  if (fill) {
    if (meets(*fill, pane))
      cv.dashed(corners(geo.range_rect(sheet, *fill)), true, 4, 3, 0, 1.5f,
                tk::Color::rgb(0x5A, 0x5A, 0x5A));
  } else if (drag.mode == GridDrag::Mode::MoveSelection && drag.moved) {
    // `h` and `w` are differences, one less than the number of rows and columns. B2:C4 gives 2 and
    // 1, so a block dropped at row index 9 ends at 11. The far corner is limited to the last row
    // and column of the sheet.
    const std::uint32_t h = current.end.row - current.start.row,
                        w = current.end.col - current.start.col;
    const RangeRef block{
        {drag.to_row, drag.to_col},
        {std::min(drag.to_row + h, kRows - 1), std::min(drag.to_col + w, kCols - 1)}};
    if (meets(block, pane))
      cv.polyline(corners(geo.range_rect(sheet, block)), 2, tk::Color::rgb(0x6E, 0x6E, 0x6E), true);
  } else if (drag.mode == GridDrag::Mode::MoveColumns && drag.valid) {
    // The columns would land in front of `before`, so the line stands at that column's start.
    const float x = geo.x(drag.before);
    cv.line({x, geo.rect.top}, {x, geo.rect.bottom}, 3, tokens.accent);
  }
  // 7. The copied range.
  const auto& mq = app.grid.copy_marquee;
  const auto* doc = app.active_doc();
  // The outline shows only in the document and sheet the copy was taken from. `bounds` serves as a
  // quick test for the pane before the separate ranges are drawn.
  if (mq && doc && mq->doc == doc->uid && mq->sheet == doc->workbook->active_sheet &&
      meets(mq->bounds, pane)) {
    const std::vector<RangeRef> list =
        mq->ranges.empty() ? std::vector<RangeRef>{mq->bounds} : mq->ranges;
    // `marquee_phase` shifts the dashes along the line, and changing it between frames makes the
    // outline crawl.
    for (const RangeRef& r : list)
      cv.dashed(corners(geo.range_rect(sheet, r).expand(0.5f)), true, 4, 4, app.grid.marquee_phase,
                2, tokens.selection_border);
  }
}

// Paints the header backgrounds, then the labels pane by pane, and last the corner, border lines
// and freeze marks, which must lie on top. The clip is changed on the way and put back before the
// corner is drawn.
void paint_headers(Canvas& cv, const Geo& g, const Sheet& sheet, const std::vector<Pane>& panes,
                   const cellwright_engine::selection::Selection& sel, const theme::Tokens& tokens,
                   const SheetApp& app) {
  const float header_top = g.cells_top - g.col_header_height;
  const float rh_left = g.cells_left - g.row_header_width;
  // The size is 11.5 at scale 0.8 and follows the zoom, but stays between 8.625 and 16. Scale 1
  // gives 14.375, and scale 1.2 already reaches the limit.
  const tk::Font font{"ui", std::min(11.5f * std::max(g.scale / 0.8f, 0.75f), 16.0f)};
  const tk::Rect grid_clip = cv.clip();
  cv.fill_rect({g.cells_left, header_top, g.rect.right, g.cells_top}, 0, tokens.header_bg);
  cv.fill_rect({rh_left, g.cells_top, g.cells_left, g.rect.bottom}, 0, tokens.header_bg);
  // Returns whether any range covers the column, and sets `full` if one of those ranges consists
  // of whole columns. It does not clear `full`, so callers must start it at false.
  auto col_selected = [&](std::uint32_t c, bool* full) {
    bool any = false;
    for (const auto& r : sel.ranges) {
      if (c < r.start.col || c > r.end.col) continue;
      any = true;
      if (r.is_whole_cols()) *full = true;
    }
    return any;
  };
  auto row_selected = [&](std::uint32_t row, bool* full) {
    bool any = false;
    for (const auto& r : sel.ranges) {
      if (row < r.start.row || row > r.end.row) continue;
      any = true;
      if (r.is_whole_rows()) *full = true;
    }
    return any;
  };
  struct KeyHash {
    std::size_t operator()(const std::pair<std::uint32_t, float>& k) const {
      return std::hash<std::uint32_t>()(k.first) * 31 + std::hash<float>()(k.second);
    }
  };
  // Panes above one another show the same columns, and panes side by side the same rows. The
  // pane's clip edge is part of the key, so a header is drawn once per distinct strip, and a
  // translucent colour or a label is not painted twice.
  std::unordered_set<std::pair<std::uint32_t, float>, KeyHash> cols_done, rows_done;
  for (const Pane& p : panes) {
    if (p.empty()) continue;
    // Limits drawing to the header strip above this pane, so a partly scrolled column does not run
    // into the header of a frozen one.
    cv.set_clip(intersect(grid_clip, {p.clip.left, header_top, p.clip.right, g.cells_top}));
    for (std::uint32_t c = p.c0; c <= p.c1; ++c) {
      if (!cols_done.insert({c, p.clip.left}).second) continue;
      const float w = sheet.col_width(c) * g.scale;
      // Columns without width are skipped, so they leave neither a label nor a line.
      if (w <= 0) continue;
      const float x = g.x(c);
      bool full = false;
      const bool on = col_selected(c, &full);
      if (on) {
        cv.fill_rect({x, header_top, x + w, g.cells_top}, 0,
                     full ? tokens.header_selected_strong : tokens.header_selected);
        cv.line({x, g.cells_top - 1}, {x + w, g.cells_top - 1}, 2, tokens.accent);
      }
      // The separator sits half a pixel inside the right edge, so a 1 pixel line falls within the
      // column that owns it.
      cv.line({x + w - 0.5f, header_top + 3}, {x + w - 0.5f, g.cells_top}, 1, tokens.header_line);
      const std::string label = cellwright_core::addr::col_to_letters(c);
      const tk::Vec2 sz = cv.measure(label, font);
      cv.text({x + w / 2 - sz.x / 2, (header_top + g.cells_top) / 2 - sz.y / 2}, label, font,
              on ? tokens.header_selected_text : tokens.header_text, sz.x);
    }
    // The same steps for rows, clipped to the strip to the left of this pane.
    cv.set_clip(intersect(grid_clip, {rh_left, p.clip.top, g.cells_left, p.clip.bottom}));
    for (std::uint32_t r = p.r0; r <= p.r1; ++r) {
      if (!rows_done.insert({r, p.clip.top}).second) continue;
      const float h = sheet.row_height(r) * g.scale;
      if (h <= 0) continue;
      const float y = g.y(r);
      bool full = false;
      const bool on = row_selected(r, &full);
      if (on) {
        cv.fill_rect({rh_left, y, g.cells_left, y + h}, 0,
                     full ? tokens.header_selected_strong : tokens.header_selected);
        cv.line({g.cells_left - 1, y}, {g.cells_left - 1, y + h}, 2, tokens.accent);
      }
      cv.line({rh_left + 3, y + h - 0.5f}, {g.cells_left, y + h - 0.5f}, 1, tokens.header_line);
      // Row indices start at 0 and labels at 1.
      const std::string label = std::to_string(r + 1);
      const tk::Vec2 sz = cv.measure(label, font);
      cv.text({(rh_left + g.cells_left) / 2 - sz.x / 2, y + h / 2 - sz.y / 2}, label, font,
              on ? tokens.header_selected_text : tokens.header_text, sz.x);
    }
  }
  // The corner and the long border lines cross several panes and need the full grid clip again.
  cv.set_clip(grid_clip);
  // The corner with its select-all triangle, and the band borders.
  cv.fill_rect({rh_left, header_top, g.cells_left, g.cells_top}, 0, tokens.header_bg);
  cv.polygon({{g.cells_left - 3, header_top + 5},
              {g.cells_left - 3, g.cells_top - 3},
              {rh_left + 7, g.cells_top - 3}},
             tk::Color::rgb(0xBE, 0xBE, 0xBE));
  cv.line({rh_left, g.cells_top - 0.5f}, {g.rect.right, g.cells_top - 0.5f}, 1, tokens.header_line);
  cv.line({g.cells_left - 0.5f, header_top}, {g.cells_left - 0.5f, g.rect.bottom}, 1,
          tokens.header_line);
  // Freeze handles at the current boundary.
  if (!(app.datasheet && !datasheet::allows("view.freezePanes"))) {
    const tk::Color grey = tk::Color::rgb(0x96, 0x96, 0x96);
    // With nothing frozen both sizes are 0, and the handles stand at the very start of the cells,
    // ready to be dragged out.
    const float fx = g.cells_left + g.frozen_width, fy = g.cells_top + g.frozen_height;
    cv.fill_rect({fx - 1.5f, header_top, fx + 1.5f, header_top + 0.4f * g.col_header_height}, 1,
                 grey);
    cv.fill_rect({rh_left, fy - 1.5f, rh_left + 0.4f * g.row_header_width, fy + 1.5f}, 1, grey);
  }
  const GridDrag& d = app.grid.drag;
  // Shows where the boundary would fall. The position is measured from the start of the sheet
  // without the scroll offset, since frozen lines do not scroll.
  if (d.mode == GridDrag::Mode::Freeze && d.boundary) {
    if (d.column_bar) {
      const float x = g.cells_left + static_cast<float>(g.cols().start(*d.boundary)) * g.scale;
      cv.line({x, header_top}, {x, g.bottom}, 2, tokens.accent);
    } else {
      const float y = g.cells_top + static_cast<float>(g.rows().start(*d.boundary)) * g.scale;
      cv.line({rh_left, y}, {g.right, y}, 2, tokens.accent);
    }
  }
}

}  // namespace cellwright_ui::grid
