// The pointer on the grid: hover, double-clicks on edges and the fill handle, presses that
// start gestures, each frame of a drag, the release that finishes it, right-clicks, and then
// the keyboard.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/links.h"
#include "cellwright_formula/printer.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/i18n.h"
#include "cellwright_ui/outline.h"
#include "grid/internal.h"

namespace cellwright_ui::grid {

using json_util::Json;
using Mode = GridDrag::Mode;

namespace {

// Turns pointer input on the grid into cursors, gestures and commands, then passes on to the
// keyboard. interact works in a fixed order: hover, drawing tools, boxes and objects over the
// cells, double-click, press, drag, release, right-click, keys; early returns keep what an upper
// layer took from those below. The gesture in progress lives in app.grid.drag: a press sets its
// mode, drag frames update it or run commands, and the release takes it out and finishes it. Hit
// tests use Geo's unmirrored coordinates, while menus and note boxes use screen ones. Changes to
// the sheet go through named commands with JSON parameters.
RangeRef whole_cols(std::uint32_t a, std::uint32_t b) {
  return {{0, std::min(a, b)}, {kRows - 1, std::max(a, b)}};
}
RangeRef whole_rows(std::uint32_t a, std::uint32_t b) {
  return {{std::min(a, b), 0}, {std::max(a, b), kCols - 1}};
}

bool in_any_pane(const Geo& geo, const RangeRef& r, tk::Vec2 p) {
  // Tests the panes the range reaches into, not the range itself, so callers pair it with a test
  // against the range's rectangle. It rejects points where a scrolled range has slid beneath the
  // frozen lines.
  for (const tk::Rect pane : geo.range_panes(r))
    if (p.x >= pane.left && p.x <= pane.right && p.y >= pane.top && p.y <= pane.bottom) return true;
  return false;
}

bool within(tk::Rect r, tk::Vec2 p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The stored selection's anchor is put back after "selection.set", which moves it.
void restore_anchor(SheetApp& app, cellwright_core::addr::CellRef anchor) {
  if (auto* d = app.active_doc()) d->selection.anchor = anchor;
}

// The flags are not exclusive: the freeze bars lie inside the header strips, so col_freeze is
// usually set along with col_header. Callers test the freeze flags first.
struct Zones {
  bool corner = false, col_header = false, row_header = false, cells = false;
  bool col_freeze = false, row_freeze = false;
};

Zones zones_at(const Geo& g, tk::Vec2 p, bool freeze_allowed) {
  Zones z;
  // The header strips begin here. The outline gutters lie before these edges and belong to no
  // zone.
  const float ht = g.cells_top - g.col_header_height, hl = g.cells_left - g.row_header_width;
  z.corner = ht <= p.y && p.y < g.cells_top && hl <= p.x && p.x < g.cells_left;
  z.col_header = ht <= p.y && p.y < g.cells_top && p.x >= g.cells_left;
  z.row_header = p.y >= g.cells_top && hl <= p.x && p.x < g.cells_left;
  z.cells = g.in_cells(p.x, p.y);
  if (freeze_allowed) {
    const float bx = g.cells_left + g.frozen_width, by = g.cells_top + g.frozen_height;
    // The grip reaches 3 pixels to each side of the frozen edge and covers the first 40% of the
    // header, 8.4 pixels of a 21-pixel one; the rest of the header stays free for column edges.
    // With nothing frozen the grip sits at the edge of the first column.
    z.col_freeze = std::abs(p.x - bx) <= 3 && p.y >= ht && p.y <= ht + 0.4f * g.col_header_height;
    z.row_freeze = std::abs(p.y - by) <= 3 && p.x >= hl && p.x <= hl + 0.4f * g.row_header_width;
  }
  return z;
}

bool is_fill_handle(const Geo& g, const Sheet& sheet, const RangeRef& cur, tk::Vec2 p) {
  const tk::Rect r = g.range_rect(sheet, cur);
  // The handle is a square reaching 4.5 pixels each way from the range's bottom-right corner, so
  // part of it lies over the neighbouring cells.
  if (std::abs(p.x - r.right) > 4.5f || std::abs(p.y - r.bottom) > 4.5f) return false;
  // The panes of the end cell alone decide: when the corner has scrolled beneath the frozen lines,
  // the handle cannot be caught through them.
  return in_any_pane(g, RangeRef::single(cur.end), p);
}

bool on_selection_border(const Geo& g, const Sheet& sheet, const RangeRef& cur, tk::Vec2 p) {
  const tk::Rect r = g.range_rect(sheet, cur);
  // The border is a ring from 3 pixels outside the edge to 3 inside: a right edge at 200 is caught
  // from just past 197 up to 203.
  return within(r.expand(3), p) && !within(r.shrink(3), p) && in_any_pane(g, cur, p);
}

std::string a1_of(std::uint32_t r, std::uint32_t c) {
  return cellwright_core::addr::CellRef{r, c}.a1();
}

void focus_grid(SheetApp& app) { app.grid.focused = true; }

// JSON has no infinity or NaN, so such a value goes out as null.
Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

const cellwright_model::features::Anchor* object_anchor(const Sheet& sheet, std::string_view kind,
                                                        std::uint32_t id) {
  // The lists hold different types that share id and anchor, hence the generic lambda. The pointer
  // leads into the sheet's own list, so it must not be kept past a change to that list. An unknown
  // kind gives null.
  auto find = [&](const auto& list) -> const cellwright_model::features::Anchor* {
    for (const auto& o : list)
      if (o.id == id) return &o.anchor;
    return nullptr;
  };
  if (kind == "chart") return find(sheet.charts);
  if (kind == "image") return find(sheet.images);
  if (kind == "shape") return find(sheet.shapes);
  if (kind == "slicer") return find(sheet.slicers);
  return nullptr;
}

}  // namespace

Json object_drag_params(const Sheet& sheet, const GridDrag::ObjectGrab& g, tk::Vec2 pointer,
                        float scale) {
  // Pointer travel since the press, in sheet units. The grab's own fields are not updated during
  // the drag, so each frame is measured from the press and errors do not add up.
  const double dx = (pointer.x - g.press.x) / scale, dy = (pointer.y - g.press.y) / scale;
  if (g.resize) {
    // Side 'b' leaves the width alone and side 'r' the height; the corner changes both.
    double w = g.side == 'b' ? g.width : std::max(g.width + dx, 20.0);
    double h = g.side == 'r' ? g.height : std::max(g.height + dy, 20.0);
    // A picture dragged by its corner keeps its proportions, following the edge that moved
    // further; no side ends under 20.
    if (g.side == 0 && g.kind == "image" && g.width > 0 && g.height > 0) {
      const double fx = (g.width + dx) / g.width, fy = (g.height + dy) / g.height;
      // A 200 by 100 picture pulled by 20 and 5 has fx = 1.1 and fy = 1.05; the width moved
      // further, so it becomes 220 by 110. Pushed far inward, the factor stops at 20 / 100 = 0.2,
      // giving 40 by 20.
      const double f = std::max({std::abs(fx - 1) >= std::abs(fy - 1) ? fx : fy, 20.0 / g.width,
                                 20.0 / g.height});
      w = g.width * f;
      h = g.height * f;
    }
    return Json{{"kind", g.kind},
                {"id", g.id},
                {"width", finite_or_null(w)},
                {"height", finite_or_null(h)}};
  }
  // The new top-left corner in sheet units, held at the sheet's edge and then anchored again to
  // the cell beneath it. With columns 60 wide, an object 10 into column 1 and dragged by 70 comes
  // to 60 + 10 + 70 = 140, which is column 2 with an offset of 20.
  const double X = std::max(sheet.col_left(g.col) + g.dx + dx, 0.0);
  const double Y = std::max(sheet.row_top(g.row) + g.dy + dy, 0.0);
  const std::uint32_t row = cellwright_model::sheet::line_at(sheet.rows, kRows, std::isfinite(Y) ? Y : 0,
                                                             sheet.default_row_height);
  const std::uint32_t col = cellwright_model::sheet::line_at(sheet.cols, kCols, std::isfinite(X) ? X : 0,
                                                             sheet.default_col_width);
  return Json{{"kind", g.kind},
              {"id", g.id},
              {"at", a1_of(row, col)},
              {"dx", finite_or_null(X - sheet.col_left(col))},
              {"dy", finite_or_null(Y - sheet.row_top(row))}};
}

std::optional<GridDrag::ObjectGrab> object_grab(const Sheet& sheet, const chartview::Hit& h,
                                                tk::Vec2 at) {
  // A hit whose kind has no anchor list, or whose id is gone from it, cannot be dragged; the
  // caller then only selects it.
  const auto* a = object_anchor(sheet, h.kind, h.id);
  if (!a) return std::nullopt;
  GridDrag::ObjectGrab g;
  // The handles: the drawn frame's bottom-right corner, and the middles of its right and
  // bottom edges.
  g.resize = std::hypot(at.x - h.rect.right, at.y - h.rect.bottom) <= 10;
  // The edge handles are tried after the corner, so where they overlap on a small object the
  // corner wins and both sides resize.
  if (!g.resize && std::hypot(at.x - h.rect.right, at.y - h.rect.center().y) <= 8) {
    g.resize = true;
    g.side = 'r';
  } else if (!g.resize && std::hypot(at.x - h.rect.center().x, at.y - h.rect.bottom) <= 8) {
    g.resize = true;
    g.side = 'b';
  }
  g.kind = h.kind;
  g.id = h.id;
  g.press = at;
  // The anchor's cell, offset and size are copied as they were at the press; object_drag_params
  // adds the pointer's travel to them.
  g.row = a->cell.row;
  g.col = a->cell.col;
  g.dx = a->dx;
  g.dy = a->dy;
  g.width = a->width;
  g.height = a->height;
  return g;
}

bool on_resize_handle(const chartview::Hit& h, tk::Vec2 p) {
  // The same 10 pixels as the corner test in object_grab. The two have to change together, or the
  // cursor would promise a resize that the press does not start.
  return std::hypot(p.x - h.rect.right, p.y - h.rect.bottom) <= 10;
}

void object_drag_step(SheetApp& app, const Sheet& sheet, GridDrag::ObjectGrab& g,
                      tk::Vec2 pointer, float scale) {
  (void)app.session_run("object.move", object_drag_params(sheet, g, pointer, scale).dump());
  auto* doc = app.active_doc();
  // The document is asked for after the command has run, since the undo entries counted below
  // include the one that command may have added.
  if (!doc) return;
  auto& undo = doc->undo;
  // Only the steps of this drag fold together: the labels of two drags are the same.
  if (!g.undo_mark) {
    g.undo_mark = undo.size();
  } else if (undo.size() == *g.undo_mark + 1) {
    // With 5 entries after the first step, the next step makes 6 and its entry is dropped, so the
    // drag keeps the entry of its first step. A step that added nothing leaves the count at 5 and
    // nothing is dropped.
    undo.pop_back();
  }
}

bool delete_selected_object(SheetApp& app, const Sheet& sheet) {
  if (!app.selected_object) return false;
  const std::uint32_t id = *app.selected_object;
  const char* kind = nullptr;
  // The selection stores an id without its kind, so the lists are searched in this order and the
  // first match wins. A selected slicer is not found here: the function returns false and the
  // selection stays.
  for (const char* k : {"chart", "image", "shape"})
    if (object_anchor(sheet, k, id)) {
      kind = k;
      break;
    }
  if (!kind) return false;
  app.run_or_alert("object.delete", Json{{"kind", kind}, {"id", id}}.dump());
  app.selected_object.reset();
  // True means the command was run, whatever came of it, and the selection is cleared either way.
  return true;
}

// Drops the command's result, so nothing is shown if it is refused. Steps that must tell the user
// go through run_or_alert or look at the result of run_command.
void run_direct(SheetApp& app, std::string_view name, const Json& params) {
  (void)app.session_run(name, params.dump());
}

RangeRef current_range(const cellwright_engine::selection::Selection& sel) {
  // With several ranges, the last one in the list carries the fill handle and the draggable
  // border. With none, the active cell stands in as a range of one.
  return sel.ranges.empty() ? RangeRef::single(sel.active) : sel.ranges.back();
}

// Returns how many lines to freeze, not an index: 0 means none, which is what a bar dragged back
// to the header gives.
std::uint32_t freeze_boundary(const Geo& g, bool columns, float x, float y) {
  const auto& idx = columns ? g.cols() : g.rows();
  const float p = columns ? x : y;
  const float origin = columns ? g.cells_left : g.cells_top;
  const float far = columns ? g.right : g.bottom;
  const std::uint32_t last = columns ? kCols - 1 : kRows - 1;
  if (p <= origin) return 0;
  const std::uint32_t c = columns ? g.col_at(x) : g.row_at(y);
  const float lead = columns ? g.x(c) : g.y(c);
  const float trail = columns ? g.x(std::min(c + 1, last)) : g.y(std::min(c + 1, last));
  // Snaps to the nearer edge of the line under the pointer. If column 3 spans 100 to 160, a
  // pointer at 140 is 20 from the far edge and 40 from the near one, so 4 columns freeze; at 120
  // the two are equal and 3 freeze.
  std::uint32_t n = (trail - p < p - lead) ? c + 1 : c;
  // Keeps about 40 pixels free past the frozen part, so there is still something to scroll; in a
  // smaller window the offset is held at 0.
  const std::uint32_t cap = idx.at(std::max((far - origin - 40) / g.scale, 0.0f));
  return std::min({n, cap, last});
}

bool is_filter_button(const Sheet& sheet, const Geo& geo, float x, float y) {
  const auto [r, c] = geo.cell_at(x, y);
  if (!sheet.has_filter_button(r, c)) return false;
  return within(filter_button_rect(geo, sheet, r, c), {x, y});
}

std::optional<tk::Rect> validation_arrow(const Sheet& sheet, const Geo& geo, std::uint32_t row,
                                         std::uint32_t col) {
  for (const auto& v : sheet.validations) {
    const bool has = std::any_of(v.ranges.begin(), v.ranges.end(), [&](const RangeRef& r) {
      return r.contains({row, col});
    });
    // The first rule that covers the cell decides. If it is not a list, or its drop-down is
    // switched off, there is no arrow, even if a later rule would give one.
    if (!has) continue;
    if (v.kind != cellwright_model::features::ValidationKind::List || !v.in_cell_dropdown)
      return std::nullopt;
    if (geo.hidden_under_frozen(sheet, row, col)) return std::nullopt;
    const tk::Rect R = geo.cell_rect(sheet, row, col);
    // As tall as the cell, within 14 to 22 pixels: a 60-pixel row gets a 22-pixel button at its
    // bottom. It lies one pixel past the cell's right edge, over the neighbour, so cell_at on the
    // arrow names the wrong cell and presses must test this rectangle first.
    const float side = std::clamp(R.height(), 14.0f, 22.0f);
    return tk::Rect{R.right + 1, R.bottom - side, R.right + 1 + side, R.bottom};
  }
  return std::nullopt;
}

i18n::Language grid_language(tk::Context& ctx) {
  // With no language stored in the context, index 0 is used.
  const auto* kept = ctx.get<std::uint8_t>("cellwright.language");
  return i18n::Language::from_index(kept ? *kept : 0);
}

bool is_checkbox(const Sheet& sheet, const Workbook& wb, std::uint32_t row, std::uint32_t col) {
  // A checkbox is an ordinary cell whose number format text is exactly this word; nothing else
  // marks it.
  return wb.styles.get(sheet.style_id(row, col)).num_fmt.text() == "checkbox";
}

void follow_link(SheetApp& app, const std::string& target) {
  const auto c = cellwright_engine::links::classify(target);
  // Three outcomes: a place in the workbook is jumped to, a web address goes through the checked
  // opening, and the rest show the reason for refusal. The last branch assumes Refused, so a
  // fourth kind of link needs its own branch, or std::get throws.
  if (const auto* in = std::get_if<cellwright_engine::links::Internal>(&c)) {
    std::string ref = in->target;
    while (!ref.empty() && ref.front() == '#') ref.erase(ref.begin());
    run_direct(app, "edit.goTo", Json{{"reference", ref}});
    app.scroll_to_active = true;
  } else if (const auto* web = std::get_if<cellwright_engine::links::Web>(&c)) {
    app.open_link_checked(web->url);
  } else {
    app.message = std::make_pair(std::string("Hyperlink"),
                                 std::get<cellwright_engine::links::Refused>(c).message);
  }
}

void coalesce_last_undo(SheetApp& app) {
  auto* doc = app.active_doc();
  if (!doc) return;
  auto& undo = doc->undo;
  if (undo.size() < 2) return;
  // Of two newest entries with the same label the later is dropped, so a width or height drag,
  // which runs a command per frame, does not leave an entry for each. It goes by the label alone
  // and expects to be called right after the command.
  if (undo[undo.size() - 1].label != undo[undo.size() - 2].label) return;
  undo.pop_back();
}

void interact(SheetApp& app, tk::Ui& ui, const tk::Response& resp, const Geo& geo,
              const Sheet& sheet, const Workbook& wb) {
  // While a text box is being edited the grid takes neither pointer nor keys.
  if (app.text_box_edit) return;
  tk::Context& ctx = ui.ctx();
  auto* doc = app.active_doc();
  // A copy, so sel and cur keep the selection as it was when the frame began, even after a command
  // below has changed the document's. With no document it is a default selection.
  const cellwright_engine::selection::Selection sel =
      doc ? doc->selection : cellwright_engine::selection::Selection{};
  const RangeRef cur = current_range(sel);
  const tk::Modifiers m = ctx.modifiers();
  const bool command = m.ctrl || m.super;
  auto mirror = [&](tk::Vec2 p) { return tk::Vec2{geo.mirror_x(p.x), p.y}; };
  std::optional<tk::Vec2> pointer = ctx.pointer();
  if (pointer) pointer = mirror(*pointer);
  // Freezing is open to a normal sheet; in datasheet mode the command must be among those allowed
  // there.
  const bool freeze_allowed = !(app.datasheet && !datasheet::allows("view.freezePanes"));
  GridDrag& drag = app.grid.drag;
  // A menu or list open over the cells (the grid's own, a ribbon button's, a sheet tab's) keeps
  // the keys from them: Delete or a letter would change the cell beneath it, an arrow would
  // move the selection its items act on. Escape still closes it. The prompt before a link is
  // followed holds them as the message box does.
  auto keys = [&] {
    if (!app.edit && !app.dialog && !app.message && !app.pending_link && !app.grid.filter_menu &&
        !app.name_box_edit && !app.grid.popup_open && !ctx.any_popup_open() &&
        !ctx.text_field_focused())
      keyboard(app, ui, geo, sheet);
  };

  // Hover.
  if (resp.hovered && pointer) {
    const Zones z = zones_at(geo, *pointer, freeze_allowed);
    // Tips are held back while a button is down or a gesture runs, so they do not cover what is
    // being dragged.
    const bool quiet = drag.mode == Mode::None && !ctx.pointer_down();
    const auto lang = grid_language(ctx);
    // A freeze drag keeps its cursor even after the pointer has left the narrow bar it started on.
    if (z.col_freeze || (drag.mode == Mode::Freeze && drag.column_bar)) {
      ctx.set_cursor(tk::Cursor::ResizeColumn);
      if (quiet) ui.tooltip(resp, lang.tr("Drag to freeze columns"));
    } else if (z.row_freeze || (drag.mode == Mode::Freeze && !drag.column_bar)) {
      ctx.set_cursor(tk::Cursor::ResizeRow);
      if (quiet) ui.tooltip(resp, lang.tr("Drag to freeze rows"));
    } else {
      // A cell under an object, a pinned note's box or the input message is not the one
      // pointed at: the pointer is the plain arrow over what covers it, and the cell's note,
      // its link's tip and its filter button stay as they are.
      const bool covered =
          z.cells && (box_owner_at(app, ctx, geo, sheet, sel, *ctx.pointer()) ||
                      chartview::hit(geo, sheet, pointer->x, pointer->y, app.selected_object));
      // The first row that matches sets the pointer's shape.
      const bool editing = app.edit.has_value();
      if (covered) {
        ctx.set_cursor(tk::Cursor::Arrow);
      } else if (z.col_header && col_edge(geo, sheet, pointer->x)) {
        ctx.set_cursor(tk::Cursor::ResizeColumn);
      } else if (z.row_header && row_edge(geo, sheet, pointer->y)) {
        ctx.set_cursor(tk::Cursor::ResizeRow);
      } else if (!editing && is_fill_handle(geo, sheet, cur, *pointer)) {
        // Tried before the border, which also matches at this corner; the press below keeps the
        // same order, so the cursor shows what a drag would do.
        ctx.set_cursor(tk::Cursor::Crosshair);
      } else if (z.cells && !editing && on_selection_border(geo, sheet, cur, *pointer)) {
        ctx.set_cursor(tk::Cursor::Move);
      } else if (z.cells) {
        ctx.set_cursor(tk::Cursor::Cell);
      } else if (z.col_header) {
        const std::uint32_t c = geo.col_at(pointer->x);
        // Dragging the header of an already selected column moves the columns, which the cursor
        // announces here. Row headers have no such gesture.
        const bool in_whole_columns = sel.ranges.size() == 1 && sel.ranges[0].is_whole_cols() &&
                                      c >= sel.ranges[0].start.col && c <= sel.ranges[0].end.col;
        if (in_whole_columns) ctx.set_cursor(tk::Cursor::Move);
      }
      if (!covered && !app.edit && is_fill_handle(geo, sheet, cur, *pointer) && quiet)
        ui.tooltip(resp, "Drag to fill cells. Drag from inside a cell to select a range.");
      if (z.cells && !covered) {
        app.grid.hover_cell = geo.cell_at(pointer->x, pointer->y);
        // A pointer come to rest on a drop-down button (where it was the frame before) is
        // about to click it: a long column's list is read meanwhile. One passing over the
        // buttons reads nothing.
        auto& rest = app.grid.filter_hover_at;
        if (is_filter_button(sheet, geo, pointer->x, pointer->y)) {
          if (rest == *pointer) {
            prepare_filter_list(app, sheet, app.grid.hover_cell->first, app.grid.hover_cell->second);
          } else {
            rest = *pointer;
            // A further frame is needed to see the pointer in the same place, and a resting
            // pointer may not bring one by itself.
            ctx.request_repaint();
          }
        } else {
          rest.reset();
        }
      } else {
        app.grid.hover_cell.reset();
      }
    }
  }

  // The drawing tools: the pen takes every frame over the cells; the eraser deletes the ink
  // strokes it is dragged or clicked across.
  const std::string& tool = app.session().ink_tool;
  auto& stroke = app.grid.pen_stroke;
  // Checked before the test for the cells area, so a stroke whose button was released over a
  // header is still stored. A single point makes no line and is dropped, as is a stroke whose tool
  // has been switched meanwhile.
  if (!stroke.empty() && !resp.dragged && !ctx.pointer_down()) {
    if (stroke.size() > 1 && tool == "pen") {
      Json pts = Json::array();
      for (const tk::Vec2 q : stroke) pts.push_back(Json::array({finite_or_null(q.x), finite_or_null(q.y)}));
      (void)app.run_command("draw.stroke", Json{{"points", std::move(pts)}}.dump());
    }
    stroke.clear();
  }
  if (!tool.empty() && pointer && geo.in_cells(pointer->x, pointer->y)) {
    ctx.set_cursor(tk::Cursor::Crosshair);
    if (tool == "pen") {
      if (resp.drag_started || resp.dragged) {
        const auto [row, col] = geo.cell_at(pointer->x, pointer->y);
        // Stored in sheet units, so zooming or scrolling during the stroke does not bend it. At a
        // scale of 0.8, a pointer 16 pixels into a column that starts at 120 gives 20 + 120 = 140.
        stroke.push_back(
            {(pointer->x - geo.x(col)) / geo.scale + static_cast<float>(sheet.col_left(col)),
             (pointer->y - geo.y(row)) / geo.scale + static_cast<float>(sheet.row_top(row))});
        ctx.request_repaint();
      }
      app.grid.gesture_active = false;
      return;
    }
    if (tool == "eraser" && (resp.dragged || resp.clicked)) {
      if (auto h = chartview::hit(geo, sheet, pointer->x, pointer->y, app.selected_object);
          h && h->kind == "shape") {
        // The hit says only that this is some shape; the list tells whether it is ink. Other
        // shapes are spared, and a click on one goes on as usual. At most one stroke is erased per
        // frame.
        const auto it = std::find_if(sheet.shapes.begin(), sheet.shapes.end(),
                                     [&](const auto& sh) { return sh.id == h->id; });
        if (it != sheet.shapes.end() && it->kind == cellwright_model::features::ShapeKind::Ink) {
          (void)app.run_command("object.delete", Json{{"kind", "shape"}, {"id", h->id}}.dump());
          return;
        }
      }
    }
  }

  // The resize cursor over the selected object's handle, and while resizing.
  if (pointer && resp.hovered) {
    // Runs after the hover step on purpose: that one sets the plain arrow over an object, and the
    // cursor set last holds.
    bool resize = drag.mode == Mode::Object && drag.object.resize;
    if (drag.mode == Mode::None && app.selected_object)
      if (auto h = chartview::hit(geo, sheet, pointer->x, pointer->y, app.selected_object);
          h && h->id == *app.selected_object)
        resize = on_resize_handle(*h, *pointer);
    if (resize) ctx.set_cursor(tk::Cursor::ResizeNWSE);
  }

  // Where a press lands in the grid's own (unmirrored) terms: a drag starts at its press.
  const auto pressed_at = [&] {
    // Reads the pointer without a check, so callers must know there is one. A plain click uses the
    // current position.
    tk::Vec2 at = *pointer;
    if (resp.drag_started)
      if (auto o = ctx.press_origin()) at = mirror(*o);
    return at;
  };
  // The same on the screen, where the notes' boxes and the input message are placed.
  const auto pressed_on_screen = [&] {
    tk::Vec2 at = *ctx.pointer();
    if (resp.drag_started)
      if (auto o = ctx.press_origin()) at = *o;
    return at;
  };
  // The entry being typed is drawn over the objects and the notes' boxes, so a press on it is
  // the entry's (the press below places the caret), not the object's drawn beneath it.
  const bool on_entry = [&] {
    if (!pointer || !app.edit || app.edit->in_formula_bar || app.edit->sheet != wb.active_sheet)
      return false;
    return within(in_cell_editor_rect(app, ctx, geo, sheet), pressed_at());
  }();
  // The active cell's drop-down arrow is drawn over the objects too: a press on it opens the
  // list (the press below), whatever object lies beneath it. A pinned note's box or the input
  // message drawn over the arrow covers it: the press there is the box's.
  const bool on_arrow = [&] {
    if (!pointer || app.edit) return false;
    const auto arrow = validation_arrow(sheet, geo, sel.active.row, sel.active.col);
    if (!arrow || !within(*arrow, pressed_at())) return false;
    return !box_owner_at(app, ctx, geo, sheet, sel, pressed_on_screen());
  }();

  // Slicers and the floating objects take a click or a drag start before the cells do.
  if (pointer && !on_entry && !on_arrow && drag.mode == Mode::None &&
      (resp.clicked || resp.drag_started || resp.double_clicked)) {
    // A note shown pinned beside its cell and the active cell's input message are drawn over
    // the objects and cells: a press on such a box selects the cell it belongs to, and nothing
    // under the box.
    if (const auto owner = box_owner_at(app, ctx, geo, sheet, sel, pressed_on_screen())) {
      // A press on a box drops the object selection and gives the grid focus, but a drag that
      // starts there selects nothing, and while an entry is open the click does not move the
      // selection.
      app.selected_object.reset();
      // The input message is the active cell's: a press on it leaves the selection as it is.
      const bool active = *owner == std::make_pair(sel.active.row, sel.active.col);
      if (resp.clicked && !app.edit && !active)
        run_direct(app, "selection.set", Json{{"cell", a1_of(owner->first, owner->second)}});
      focus_grid(app);
      return;
    }
    // A press that selects an object stores the entry being typed first, as a press on another
    // cell does, so the keys that follow act on the object and not on an entry left open
    // behind it; an entry the sheet refuses stays open and nothing is selected.
    auto end_entry = [&] { return !app.edit || app.commit_edit(0, 0, false, false); };
    // Slicer buttons answer a click only; a drag from one goes on to the hit test below. A click
    // on an item toggles it, with Ctrl or the command key adding to the choice, and a click that
    // names no item clears the slicer.
    if (resp.clicked && !resp.drag_started) {
      if (auto sc = chartview::slicer_click(geo, sheet, wb, wb.active_sheet, pointer->x, pointer->y,
                                            app.selected_object)) {
        if (!end_entry()) return;
        app.selected_object = sc->id;
        if (sc->item) {
          (void)app.run_command("slicer.toggle", Json{{"slicer", sc->id}, {"value", *sc->item}, {"multi", command}}.dump());
        } else {
          (void)app.run_command("slicer.clear", Json{{"slicer", sc->id}}.dump());
        }
        focus_grid(app);
        return;
      }
    }
    const tk::Vec2 at = pressed_at();
    if (auto h = chartview::hit(geo, sheet, at.x, at.y, app.selected_object)) {
      if (!end_entry()) return;
      app.selected_object = h->id;
      // The object is selected first; a double-click then opens a text box for typing or the pane
      // for a chart. Other objects are just selected.
      if (resp.double_clicked) {
        if (h->kind == "shape") {
          const auto it = std::find_if(sheet.shapes.begin(), sheet.shapes.end(),
                                       [&](const auto& sh) { return sh.id == h->id; });
          if (it != sheet.shapes.end() && it->kind == cellwright_model::features::ShapeKind::TextBox)
            (void)app.begin_text_box_edit(h->id);
        } else if (h->kind == "chart") {
          app.task_pane = "formatChart";
        }
      }
      if (resp.drag_started) {
        if (auto g = object_grab(sheet, *h, at)) {
          // Begins from a blank GridDrag, so no target, boundary or flag of an earlier gesture can
          // reach the release. The presses below do the same.
          drag = GridDrag{};
          drag.mode = Mode::Object;
          drag.object = std::move(*g);
        }
      }
      app.grid.gesture_active = drag.mode != Mode::None;
      focus_grid(app);
      return;
    }
    // The press met no object, so the keys that follow go to the cells again.
    app.selected_object.reset();
  }

  // Double-click on a header edge or the fill handle.
  if (resp.double_clicked && pointer) {
    const Zones z = zones_at(geo, *pointer, freeze_allowed);
    bool acted = false;
    if (z.col_header) {
      if (auto e = col_edge(geo, sheet, pointer->x)) {
        // An edge inside a selection of whole columns sends no column, so the command is not
        // narrowed to one; an edge elsewhere names just its own column. Rows below work alike.
        const bool in_sel =
            std::any_of(sel.ranges.begin(), sel.ranges.end(), [&](const RangeRef& r) {
              return r.is_whole_cols() && e->first >= r.start.col && e->first <= r.end.col;
            });
        app.run_or_alert(
            "home.autofitColumnWidth",
            in_sel ? "{}" : Json{{"cols", whole_cols(e->first, e->first).a1()}}.dump());
        acted = true;
      }
    } else if (z.row_header) {
      if (auto e = row_edge(geo, sheet, pointer->y)) {
        const bool in_sel =
            std::any_of(sel.ranges.begin(), sel.ranges.end(), [&](const RangeRef& r) {
              return r.is_whole_rows() && e->first >= r.start.row && e->first <= r.end.row;
            });
        app.run_or_alert(
            "home.autofitRowHeight",
            in_sel ? "{}" : Json{{"rows", whole_rows(e->first, e->first).a1()}}.dump());
        acted = true;
      }
    } else if (is_fill_handle(geo, sheet, cur, *pointer)) {
      // The column beside the selection tells how far down to fill: the one to the left, or the
      // one to the right when the selection starts in the first column. With B2:B3 selected and
      // column A filled down to row 10, the target is B2:B10.
      const std::uint32_t guide = cur.start.col == 0 ? cur.end.col + 1 : cur.start.col - 1;
      std::uint32_t r = cur.end.row;
      // Stops at the first empty guide cell, at the last row, or after a million steps.
      for (std::uint32_t steps = 0; r + 1 < kRows && steps < 1000000; ++steps) {
        const auto* v = sheet.value_ref(r + 1, guide);
        if (!v || v->is_empty()) break;
        ++r;
      }
      if (r > cur.end.row) {
        const RangeRef target{cur.start, {r, cur.end.col}};
        (void)app.run_command("edit.autoFill",
                              Json{{"source", cur.a1()}, {"target", target.a1()}}.dump());
      }
      // Set even when there was nothing to fill, so a double-click on the handle never falls
      // through to the press below.
      acted = true;
    }
    if (acted) {
      // The button's release may still arrive as a click in a later frame; this flag lets the
      // press step recognise it. The drag is cleared too, since the first of the two clicks may
      // have begun one.
      app.grid.double_click_taken = true;
      drag = GridDrag{};
      app.selection_dragging = false;
      focus_grid(app);
      app.grid.gesture_active = false;
      return;
    }
  }

  // Press. The click that releases an acted double-click presses nothing.
  const bool release_of_double = app.grid.double_click_taken && resp.clicked && !resp.drag_started;
  if (app.grid.double_click_taken && (resp.clicked || resp.drag_started || !ctx.pointer_down()))
    app.grid.double_click_taken = false;
  // A drag start is a press by itself. A click counts only when no gesture is running, or the
  // release that ends one would press again.
  const bool press =
      !release_of_double && (resp.drag_started || (drag.mode == Mode::None && resp.clicked));

  if (press && pointer) {
    const Zones z = zones_at(geo, *pointer, freeze_allowed);
    tk::Vec2 at = *pointer;
    if (auto o = ctx.press_origin()) at = mirror(*o);
    const bool drag_start = resp.drag_started;
    if (auto hit = outline::hit(geo, sheet, at.x, at.y)) {
      // A drag that starts on a button runs nothing: only a click shows or hides levels.
      if (resp.clicked) {
        const auto [id, params] = hit->command();
        app.run_or_alert(id, params);
      }
      return;
    }
    // The freeze bars come first because they overlap the headers, where the same point would
    // otherwise resize or select a column.
    if (z.col_freeze) {
      drag = GridDrag{};
      drag.mode = Mode::Freeze;
      drag.column_bar = true;
    } else if (z.row_freeze) {
      drag = GridDrag{};
      drag.mode = Mode::Freeze;
      drag.column_bar = false;
    } else if (z.corner) {
      // The whole grid written out as text, so a change to kRows or kCols must be made here as
      // well.
      run_direct(app, "selection.set", Json{{"range", "A1:XFD1048576"}});
    } else if (z.col_header) {
      const std::uint32_t c = geo.col_at(at.x);
      if (auto e = col_edge(geo, sheet, at.x)) {
        drag = GridDrag{};
        drag.mode = Mode::ColumnWidth;
        drag.anchor = e->first;
        drag.press = at.x;
        // The size at the press in sheet units, to which the drag adds the pointer's travel. A
        // column from 100 to 148 at a scale of 0.8 is 60 wide; pulling it 16 pixels makes it 80.
        drag.size_at_press = (e->second - geo.x(e->first)) / geo.scale;
      } else if (point_header(app, wb, whole_cols(c, c))) {
      } else if (drag_start && !m.shift && !command && sel.ranges.size() == 1 &&
                 sel.ranges[0].is_whole_cols() && c >= sel.ranges[0].start.col &&
                 c <= sel.ranges[0].end.col) {
        // No selection command is sent, so the selected columns stay selected and become what is
        // moved. This needs a real drag: a plain click on the same header goes to the branch below
        // and selects that one column.
        drag = GridDrag{};
        drag.mode = Mode::MoveColumns;
        drag.target = sel.ranges[0];
      } else {
        // With Shift the range stretches from the selection's anchor column; otherwise the pressed
        // column is the new anchor and the drag grows from it.
        const std::uint32_t anchor = m.shift ? sel.anchor.col : c;
        // The row passed along is the topmost one on screen, so a click on a header does not name
        // an active cell far out of sight.
        select_ranges(app, whole_cols(anchor, c), command, geo.row_at(geo.cells_top + 1), c);
        drag = GridDrag{};
        drag.mode = Mode::Columns;
        drag.anchor = anchor;
      }
    } else if (z.row_header) {
      const std::uint32_t r = geo.row_at(at.y);
      if (auto e = row_edge(geo, sheet, at.y)) {
        drag = GridDrag{};
        drag.mode = Mode::RowHeight;
        drag.anchor = e->first;
        drag.press = at.y;
        drag.size_at_press = (e->second - geo.y(e->first)) / geo.scale;
      } else if (point_header(app, wb, whole_rows(r, r))) {
      } else {
        const std::uint32_t anchor = m.shift ? sel.anchor.row : r;
        select_ranges(app, whole_rows(anchor, r), command, r, geo.col_at(geo.cells_left + 1));
        drag = GridDrag{};
        drag.mode = Mode::Rows;
        drag.anchor = anchor;
      }
    } else if (z.cells) {
      const auto [r, c] = geo.cell_at(at.x, at.y);
      // The arrow lies over the next cell, so it is tried before r and c are used for anything.
      auto arrow = validation_arrow(sheet, geo, sel.active.row, sel.active.col);
      if (arrow && within(*arrow, at)) {
        app.grid.validation_list = std::make_pair(sel.active.row, sel.active.col);
        return;
      }
      if (is_filter_button(sheet, geo, at.x, at.y)) {
        app.grid.filter_menu = std::make_pair(r, c);
        // Turned back into screen terms, where the menu is placed.
        app.grid.filter_menu_at = {geo.mirror_x(at.x), at.y};
        return;
      }
      if (app.edit) {
        // A press on the entry's own editor is the editor's: it places the caret (or, with
        // Shift, stretches the selection) instead of storing the entry.
        if (!app.edit->in_formula_bar && app.edit->sheet == wb.active_sheet &&
            within(in_cell_editor_rect(app, ctx, geo, sheet), at)) {
          if (resp.clicked && !drag_start) app.edit->click = ctx.pointer();
          return;
        }
        // A click can write a reference into the entry instead of ending it. An entry that belongs
        // to another sheet gets the sheet's name in front, as in Data!B3.
        if (app.edit->can_point()) {
          std::string ref = a1_of(r, c);
          if (app.edit->sheet != wb.active_sheet)
            ref = cellwright_formula::printer::quote_sheet(sheet.name) + "!" + ref;
          app.edit->insert_ref(ref);
          // Typing goes on in the entry, which is why this path returns before focus_grid.
          app.edit->want_focus = true;
          app.edit->point_cell = std::make_pair(r, c);
          drag = GridDrag{};
          drag.mode = Mode::Cells;
          app.selection_dragging = true;
          if (drag_start) select_to_pointer(app, geo, sheet, wb, pointer->x, pointer->y);
          return;
        }
        // A refused entry stays open, and the click then selects nothing.
        if (!app.commit_edit(0, 0, false, false)) return;
      }
      if (is_fill_handle(geo, sheet, cur, at)) {
        drag = GridDrag{};
        drag.mode = Mode::Fill;
      } else if (drag_start && on_selection_border(geo, sheet, cur, at)) {
        // The border needs a drag; a click on it falls through and selects the cell, so cells at
        // the edge of a selection can still be clicked.
        drag = GridDrag{};
        drag.mode = Mode::MoveSelection;
        drag.grab_row = r;
        drag.grab_col = c;
      } else {
        const double now = app.now();
        const auto& last = app.grid.last_click;
        // Two presses on one cell within 450 ms open it for editing. The record is cleared then,
        // so a third press counts as a first one; Shift is left out because it stretches the
        // selection.
        if (last && last->row == r && last->col == c && now - last->time_ms < 450 && !m.shift) {
          app.grid.last_click.reset();
          app.begin_edit(std::nullopt, false);
          return;
        }
        app.grid.last_click = GridClick{r, c, now};
        if (m.shift) {
          const auto anchor = sel.anchor;
          // The range must run from top-left to bottom-right: anchor C3 and a click on A5 give
          // A3:C5. The active cell is sent along unchanged and the anchor is put back, so the next
          // Shift-click stretches from the same cell.
          run_direct(app, "selection.set",
                     Json{{"range", RangeRef{{std::min(anchor.row, r), std::min(anchor.col, c)},
                                             {std::max(anchor.row, r), std::max(anchor.col, c)}}
                                        .a1()},
                          {"active", sel.active.a1()}});
          restore_anchor(app, anchor);
        } else if (command) {
          select_ranges(app, RangeRef::single({r, c}), true, r, c);
        } else {
          run_direct(app, "selection.set", Json{{"cell", a1_of(r, c)}});
          // Only a click toggles the box; a drag across checkboxes selects them and leaves their
          // values alone.
          if (resp.clicked && is_checkbox(sheet, wb, r, c))
            (void)app.run_command("cell.toggleCheckbox", Json{{"cell", a1_of(r, c)}}.dump());
          auto link = sheet.hyperlinks.find({r, c});
          if (link != sheet.hyperlinks.end() && resp.clicked && !m.alt && !m.ctrl && !m.super) {
            const tk::Rect cr = geo.cell_rect(sheet, r, c);
            // A link is followed from the left 80% of its cell: one from 200 to 300 reacts up to
            // 280. The rest just selects the cell, which otherwise could not be picked with a
            // plain click.
            if (at.x < cr.left + 0.8f * cr.width()) follow_link(app, link->second.target);
          }
        }
        drag = GridDrag{};
        drag.mode = Mode::Cells;
        app.selection_dragging = true;
        // By the time a drag is reported the pointer may already be over another cell, so the
        // selection is stretched to it at once.
        if (drag_start) select_to_pointer(app, geo, sheet, wb, pointer->x, pointer->y);
      }
    }
    // A click (the button already up) never becomes a drag: its gesture ends here, and keys
    // typed in the same frame still reach the cell it selected.
    const bool ended = resp.clicked && !ctx.pointer_down();
    if (ended) {
      drag = GridDrag{};
      app.selection_dragging = false;
    }
    app.grid.gesture_active = drag.mode != Mode::None;
    focus_grid(app);
    if (ended) keys();
    return;
  }

  // Drag.
  if (resp.dragged && pointer) {
    const tk::Vec2 p = *pointer;
    // Scroll steps for a pointer near or past an edge of the cells: within 12 pixels of the
    // headers, or 24 of the right or bottom. They take effect only along the directions that the
    // mode sets in h and v.
    float vx = 0, vy = 0;
    if (p.x < geo.cells_left + 12 && drag.mode != Mode::ColumnWidth)
      vx = -30;
    else if (p.x > geo.right - 24)
      vx = 30;
    if (p.y < geo.cells_top + 12 && drag.mode != Mode::RowHeight)
      vy = -20;
    else if (p.y > geo.bottom - 24)
      vy = 20;
    // Holds the pointer one pixel inside the cells, so a drag over the headers still finds a
    // visible line. The inner max keeps the upper bound from falling below the lower one in a tiny
    // window, which std::clamp does not allow.
    const float cy =
        std::clamp(p.y, geo.cells_top + 1, std::max(geo.cells_top + 1, geo.bottom - 1));
    const float cx =
        std::clamp(p.x, geo.cells_left + 1, std::max(geo.cells_left + 1, geo.right - 1));
    const std::uint32_t row = geo.row_at(cy), col = geo.col_at(cx);
    bool h = false, v = false;
    switch (drag.mode) {
      case Mode::None:
        break;
      case Mode::Cells:
        select_to_pointer(app, geo, sheet, wb, p.x, p.y);
        h = v = true;
        break;
      case Mode::Rows:
        // The anchor row stays fixed and whole_rows sorts the two ends, so dragging back above the
        // anchor works as well.
        run_direct(app, "selection.set",
                   Json{{"range", whole_rows(drag.anchor, geo.row_at(p.y)).a1()},
                        {"active", sel.active.a1()}});
        v = true;
        break;
      case Mode::Columns:
        run_direct(app, "selection.set",
                   Json{{"range", whole_cols(drag.anchor, geo.col_at(p.x)).a1()},
                        {"active", sel.active.a1()}});
        h = true;
        break;
      case Mode::MoveColumns: {
        std::uint32_t t = col;
        // Past the middle of a column the drop point is after it, otherwise before it.
        if (cx >= geo.x(col) + sheet.col_width(col) * geo.scale * 0.5f)
          t = std::min(col + 1, kCols - 1);
        drag.before = t;
        // Dropping a block inside itself or at either of its edges changes nothing. For columns 2
        // to 3, the places 2, 3 and 4 are refused, while 1 and 5 are accepted.
        drag.valid = drag.target && (t < drag.target->start.col || t > drag.target->end.col + 1);
        h = true;
        break;
      }
      case Mode::ColumnWidth: {
        // Measured from the press, as for objects, and held at 0 when the edge is pulled past the
        // column's start.
        const float w = std::max(drag.size_at_press + (p.x - drag.press) / geo.scale, 0.0f);
        app.toast = std::make_pair(width_toast(w), now_ms());
        std::string cols;
        bool in_sel = false;
        for (const auto& r : sel.ranges)
          in_sel = in_sel ||
                   (r.is_whole_cols() && drag.anchor >= r.start.col && drag.anchor <= r.end.col);
        // Dragging one edge of a selection sizes all its whole columns together, sent as a list
        // such as B:C,E:E. A column outside the selection is sized alone.
        if (in_sel) {
          for (const auto& r : sel.ranges) {
            if (!r.is_whole_cols()) continue;
            if (!cols.empty()) cols += ",";
            cols += r.a1();
          }
        } else {
          cols = whole_cols(drag.anchor, drag.anchor).a1();
        }
        const float rounded = round_away(w);
        run_direct(app, "home.columnWidth",
                   Json{{"cols", cols},
                        {"width", std::isfinite(rounded) ? Json(rounded) : Json(nullptr)}});
        // The command ran for this frame only; folding its undo entry into the one before keeps
        // the drag from filling the history.
        coalesce_last_undo(app);
        break;
      }
      case Mode::RowHeight: {
        const float hh = std::max(drag.size_at_press + (p.y - drag.press) / geo.scale, 0.0f);
        app.toast = std::make_pair(height_toast(hh), now_ms());
        bool in_sel = false;
        for (const auto& r : sel.ranges)
          in_sel = in_sel ||
                   (r.is_whole_rows() && drag.anchor >= r.start.row && drag.anchor <= r.end.row);
        std::string rows;
        if (in_sel) {
          for (const auto& r : sel.ranges) {
            if (!r.is_whole_rows()) continue;
            if (!rows.empty()) rows += ",";
            // Lines count from 0 here and from 1 in the command's text: rows 2 to 4 go out as 3:5.
            rows += std::to_string(r.start.row + 1) + ":" + std::to_string(r.end.row + 1);
          }
        } else {
          rows = std::to_string(drag.anchor + 1) + ":" + std::to_string(drag.anchor + 1);
        }
        const float rounded = round_away(hh);
        run_direct(app, "home.rowHeight",
                   Json{{"rows", rows},
                        {"height", std::isfinite(rounded) ? Json(rounded) : Json(nullptr)}});
        coalesce_last_undo(app);
        break;
      }
      case Mode::Fill:
        // Just remembered for now; the fill itself runs at the release. The freeze boundary and
        // the moved selection work the same way.
        drag.target = fill_target(cur, row, col);
        h = v = true;
        break;
      case Mode::Freeze:
        drag.boundary = freeze_boundary(geo, drag.column_bar, p.x, p.y);
        break;
      case Mode::Object:
        object_drag_step(app, sheet, drag.object, p, geo.scale);
        break;
      case Mode::MoveSelection: {
        // Keeps the block under the pointer at the place it was grabbed. Signed numbers are
        // needed: a block starting at row 2, grabbed at row 5 and dragged to row 1, gives 2 + 1 -
        // 5 = -2, which is then held at 0 where unsigned values would wrap around.
        const std::int64_t nr = static_cast<std::int64_t>(cur.start.row) + row - drag.grab_row;
        const std::int64_t nc = static_cast<std::int64_t>(cur.start.col) + col - drag.grab_col;
        drag.to_row = static_cast<std::uint32_t>(std::clamp<std::int64_t>(nr, 0, kRows - 1));
        drag.to_col = static_cast<std::uint32_t>(std::clamp<std::int64_t>(nc, 0, kCols - 1));
        drag.moved = true;
        h = v = true;
        break;
      }
    }
    scroll_by(app, h ? vx : 0, v ? vy : 0);
    // Keeps frames coming while the pointer rests near an edge, so the scrolling goes on without
    // movement.
    if ((h && vx != 0) || (v && vy != 0)) ctx.request_repaint();
  }

  // Release.
  const bool ends =
      resp.drag_stopped || (drag.mode != Mode::None && !resp.dragged && !ctx.pointer_down());
  // A gesture also ends when the button is up and no stop was reported, as after a click that
  // wrote a reference and left a mode set. Left open, it would keep the next click from counting
  // as a press.
  if (ends && drag.mode != Mode::None) {
    // Taken out and cleared in one step, so the commands below run with no gesture in progress.
    const GridDrag d = std::exchange(drag, GridDrag{});
    switch (d.mode) {
      case Mode::Cells:
        // The last movement may arrive together with the release, so the selection is brought up
        // to the pointer once more.
        if (resp.drag_stopped && pointer)
          select_to_pointer(app, geo, sheet, wb, pointer->x, pointer->y);
        break;
      case Mode::MoveColumns:
        if (d.valid && d.target) {
          auto r = app.run_command("sheet.moveColumns",
                                   Json{{"cols", d.target->a1()}, {"before", d.before}}.dump());
          if (auto* e = std::get_if<std::string>(&r))
            app.message = std::make_pair(std::string(kAppTitle), clean_error(*e));
        }
        break;
      case Mode::Fill:
        // A target equal to the source fills nothing and runs no command. Ctrl or the command key
        // is read at the release, not at the press, and picks the alternate mode.
        if (d.target && *d.target != cur) {
          auto r = app.run_command("edit.autoFill", Json{{"source", cur.a1()},
                                                         {"target", d.target->a1()},
                                                         {"mode", command ? "alternate" : "series"}}
                                                        .dump());
          if (auto* e = std::get_if<std::string>(&r))
            app.message = std::make_pair(std::string(kAppTitle), clean_error(*e));
        }
        break;
      case Mode::Freeze:
        if (d.boundary) {
          const std::uint32_t fr = sheet.freeze ? sheet.freeze->row : 0;
          const std::uint32_t fc = sheet.freeze ? sheet.freeze->col : 0;
          // Each bar changes its own direction and keeps the other as it was. The command takes
          // the first cell left unfrozen: 0 rows and 2 columns make C1. A bar dropped where it
          // stood runs nothing.
          const std::uint32_t rows = d.column_bar ? fr : *d.boundary;
          const std::uint32_t cols = d.column_bar ? *d.boundary : fc;
          if (rows != fr || cols != fc)
            app.run_or_alert("view.freezePanes", Json{{"cell", a1_of(rows, cols)}}.dump());
        }
        break;
      case Mode::MoveSelection:
        // The move is a cut followed by a paste at the new top-left cell; dropped back in its old
        // place it does neither, so the clipboard is left alone.
        if (d.moved && (d.to_row != cur.start.row || d.to_col != cur.start.col)) {
          run_direct(app, "edit.cut", Json{{"range", cur.a1()}});
          (void)app.run_command("edit.paste", Json{{"at", a1_of(d.to_row, d.to_col)}}.dump());
        }
        break;
      default:
        break;
    }
    app.selection_dragging = false;
  }
  app.grid.gesture_active = drag.mode != Mode::None;

  // Right-click.
  if (resp.secondary_clicked && pointer) {
    const Zones z = zones_at(geo, *pointer, freeze_allowed);
    const tk::Vec2 screen = *ctx.pointer();
    // A pinned note's box, the input message and the active cell's drop-down arrow are drawn
    // over the objects: a right press on one is for the cell it belongs to, not for an object
    // beneath it.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> owner;
    if (z.cells) {
      if (const auto note = box_owner_at(app, ctx, geo, sheet, sel, screen)) {
        owner = note;
      } else if (on_arrow) {
        owner = std::make_pair(sel.active.row, sel.active.col);
      }
    }
    if (z.col_header || z.row_header) {
      const bool rows = z.row_header;
      const std::uint32_t line = rows ? geo.row_at(pointer->y) : geo.col_at(pointer->x);
      // A right-click inside a selection of whole lines keeps it, so the menu acts on all of them;
      // one outside first selects the line beneath the pointer.
      const bool inside = std::any_of(sel.ranges.begin(), sel.ranges.end(), [&](const RangeRef& r) {
        return rows ? (r.is_whole_rows() && line >= r.start.row && line <= r.end.row)
                    : (r.is_whole_cols() && line >= r.start.col && line <= r.end.col);
      });
      if (!inside)
        run_direct(app, "selection.set",
                   Json{{"range", (rows ? whole_rows(line, line) : whole_cols(line, line)).a1()}});
      app.grid.header_menu = std::make_pair(rows, screen);
    } else if (const auto h = z.cells && !owner ? chartview::hit(geo, sheet, pointer->x, pointer->y,
                                                                  app.selected_object)
                                                : std::nullopt) {
      // A right press on a chart, picture or shape selects it, as a left one does; the cells'
      // menu would act on the cells hidden under it.
      if (!app.edit || app.commit_edit(0, 0, false, false)) app.selected_object = h->id;
    } else {
      if (z.cells) {
        app.selected_object.reset();
        // For a box or arrow the menu is for the cell it belongs to, not for the one its pixels
        // happen to cover.
        const auto [r, c] = owner ? *owner : geo.cell_at(pointer->x, pointer->y);
        // Copies for the lambda: a structured binding cannot be captured by every compiler we build
        // with.
        const auto row = r, col = c;
        const bool inside =
            std::any_of(sel.ranges.begin(), sel.ranges.end(), [&](const RangeRef& rr) {
              return rr.contains({row, col});
            });
        // Same rule as for the headers: a selection that holds the cell stays, so the menu can act
        // on the whole of it.
        if (!inside) run_direct(app, "selection.set", Json{{"cell", a1_of(r, c)}});
      }
      app.grid.cell_menu = screen;
    }
  }

  // Focus, then the keyboard.
  if (resp.clicked) focus_grid(app);
  keys();
}

}  // namespace cellwright_ui::grid
