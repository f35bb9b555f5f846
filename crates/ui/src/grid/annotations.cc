// What the grid paints over its cells besides the selection and the objects: the validation
// drop-down arrow and input message, notes and comments, the link tip, tracer arrows and the
// page break preview. Shapes go to the frame's list (and are mirrored with it on a
// right-to-left sheet); the pop-up boxes are areas of the tooltip layer placed mirrored by hand.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_engine/selection.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/grid.h"
#include "grid/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::grid {

using json_util::Json;

namespace {

constexpr tk::Color kTrace = tk::Color::rgb(0x1F, 0x5F, 0xC9);
constexpr tk::Color kPage = tk::Color::rgb(0x2E, 0x6F, 0xD8);
constexpr tk::Color kNoteFill = tk::Color::rgb(0xFF, 0xFF, 0xE1);
constexpr tk::Color kInvalidRing = tk::Color::rgb(0xE0, 0x1B, 0x1B);

bool touches(tk::Rect a, tk::Rect b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The cells seen, on the screen: a note's box and the input message belong to the sheet's
// panel and are cut at its edge, as Excel cuts them at the sheet window's, so they never lie
// over the headings, the scroll bar, the sheet tabs or the status bar and never keep a press
// from them.
tk::Rect boxes_clip(const Geo& geo, tk::Rect area) {
  if (!geo.rtl) return area;
  return {geo.mirror_x(area.right), area.top, geo.mirror_x(area.left), area.bottom};
}

// Where a box whose top-left corner belongs at `at` goes: on a right-to-left sheet its
// top-right corner goes to the mirrored x.
tk::Vec2 box_at(tk::Context& ctx, const Geo& geo, const std::string& id, tk::Vec2 at) {
  if (!geo.rtl) return at;
  const float w = ctx.area_size(id, true).value_or(tk::Vec2{0, 0}).x;
  return {geo.mirror_x(at.x) - w, at.y};
}

void paint_arrow(Canvas& cv, tk::Vec2 a, tk::Vec2 b) {
  cv.line(a, b, 1.5f, kTrace);
  cv.fill_circle(a, 3, kTrace);
  const float len = std::hypot(b.x - a.x, b.y - a.y);
  const float dx = len > 0 ? (b.x - a.x) / len : 0, dy = len > 0 ? (b.y - a.y) / len : 0;
  const float nx = -dy, ny = dx;
  cv.polygon({b,
              {b.x - 9 * dx + 4 * nx, b.y - 9 * dy + 4 * ny},
              {b.x - 9 * dx - 4 * nx, b.y - 9 * dy - 4 * ny}},
             kTrace);
}

// An ellipse a little larger than the cell, as a pen would ring it.
void paint_ring(Canvas& cv, tk::Rect cell) {
  const tk::Vec2 c = cell.center();
  const float rx = cell.width() / 2 + 4, ry = cell.height() / 2 + 3;
  std::vector<tk::Vec2> pts;
  constexpr int kSteps = 48;
  for (int i = 0; i < kSteps; ++i) {
    const float a = 6.28318530718f * static_cast<float>(i) / kSteps;
    pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  cv.polyline(std::move(pts), 1.5f, kInvalidRing, true);
}

// The page list of the page break preview for the active document state and sheet.
const std::vector<std::pair<std::uint64_t, RangeRef>>& page_list(SheetApp& app) {
  const auto* doc = app.active_doc();
  const std::uint64_t uid = doc ? doc->uid : 0, rev = doc ? doc->revision : 0;
  const std::size_t sheet = doc && doc->workbook ? doc->workbook->active_sheet : 0;
  auto& cache = app.grid.page_list_cache;
  if (cache && cache->doc == uid && cache->revision == rev && cache->sheet == sheet)
    return cache->pages;
  PageList list{uid, rev, sheet, {}};
  const auto r = app.session_run("file.printPreview", "{}");
  if (const auto* ok = std::get_if<JsonText>(&r)) {
    const Json j = json_util::parse_or_null(ok->text);
    if (const auto it = j.is_object() ? j.find("pageList") : j.end();
        it != j.end() && it->is_array()) {
      for (const auto& e : *it) {
        if (!e.is_object()) continue;
        const auto range = e.find("range");
        const auto page = e.find("page");
        if (range == e.end() || !range->is_string() || page == e.end() ||
            !page->is_number_integer())
          continue;
        if (page->is_number_unsigned() || page->get<std::int64_t>() >= 0)
          if (auto rr = RangeRef::parse(range->get<std::string>()))
            list.pages.emplace_back(page->get<std::uint64_t>(), *rr);
      }
    }
  }
  cache = std::move(list);
  return cache->pages;
}

}  // namespace

std::string link_tip(const std::string& target, const std::optional<std::string>& tooltip) {
  if (tooltip) return *tooltip;
  return target + ":\nClick once to follow. Click and hold to select this cell.";
}

void paint_trace_arrows(Canvas& cv, const Geo& geo, const Sheet& sheet,
                        std::string_view arrows_json, std::uint32_t active_row,
                        std::uint32_t active_col) {
  const Json list = json_util::parse_or_null(arrows_json);
  if (!list.is_array()) return;
  const tk::Vec2 active = geo.cell_rect(sheet, active_row, active_col).center();
  const tk::Rect keep = cv.clip();
  for (const auto& e : list) {
    if (!e.is_object()) continue;
    if (const auto s = e.find("sheet"); s != e.end() && s->is_string() &&
                                        !plv_base::ascii::iequal(s->get<std::string>(), sheet.name))
      continue;
    const auto range = e.find("range");
    const bool precedent = range != e.end() && range->is_string();
    const auto cell = e.find("cell");
    if (!precedent && (cell == e.end() || !cell->is_string())) continue;
    const auto rr = RangeRef::parse(precedent ? range->get<std::string>() : cell->get<std::string>());
    if (!rr) continue;
    const tk::Rect R = geo.range_rect(sheet, *rr);
    if (rr->cell_count() > 1) {
      for (const tk::Rect pane : geo.range_panes(*rr)) {
        cv.set_clip(intersect(keep, pane));
        cv.stroke_rect(R, 0, 1.5f, kTrace);
      }
      cv.set_clip(keep);
    }
    if (precedent) {
      paint_arrow(cv, R.center(), active);
    } else {
      paint_arrow(cv, active, R.center());
    }
  }
}

void paint_page_marks(Canvas& cv, const Geo& geo, const Sheet& sheet,
                      const std::vector<std::pair<std::uint64_t, RangeRef>>& pages) {
  if (pages.empty()) return;
  RangeRef area = pages.front().second;
  for (const auto& [n, r] : pages) {
    area.start.row = std::min(area.start.row, r.start.row);
    area.start.col = std::min(area.start.col, r.start.col);
    area.end.row = std::max(area.end.row, r.end.row);
    area.end.col = std::max(area.end.col, r.end.col);
  }
  const tk::Rect A = geo.range_rect(sheet, area);
  const tk::Rect clip = cv.clip();
  const tk::Color shade = tk::Color::straight(0, 0, 0, 70);
  const tk::Rect bands[4] = {
      {clip.left, clip.top, clip.right, std::min(A.top, clip.bottom)},
      {clip.left, std::max(A.bottom, clip.top), clip.right, clip.bottom},
      {clip.left, std::max(A.top, clip.top), std::min(A.left, clip.right), std::min(A.bottom, clip.bottom)},
      {std::max(A.right, clip.left), std::max(A.top, clip.top), clip.right, std::min(A.bottom, clip.bottom)}};
  for (const tk::Rect& b : bands)
    if (b.right > b.left && b.bottom > b.top) cv.fill_rect(b, 0, shade);
  for (const auto& [n, r] : pages) {
    const tk::Rect P = geo.range_rect(sheet, r);
    if (!touches(P, clip)) continue;
    cv.dashed({P.min(), {P.right, P.top}, P.max(), {P.left, P.bottom}}, true, 6, 3, 0, 2, kPage);
    const std::string label = "Page " + std::to_string(n);
    const tk::Font font{"ui-bold", std::clamp(std::min(P.width(), P.height()) / 6, 14.0f, 72.0f)};
    const tk::Vec2 m = cv.measure(label, font);
    cv.text({P.center().x - m.x / 2, P.center().y - m.y / 2}, label, font,
            tk::Color::straight(0, 0, 0, 45), m.x);
  }
  // An outside stroke: the outline of the print area grown by half the width.
  cv.stroke_rect(A.expand(3), 0, 3, kPage);
}

namespace {

std::string note_box_id(std::uint32_t row, std::uint32_t col) {
  return "note:" + std::to_string(row) + ":" + std::to_string(col);
}

// A note stays shown beside its cell when it is shown on its own or all notes are.
bool note_pinned(const SheetApp& app, const cellwright_model::features::Comment& c) {
  return c.visible || (app.session().show_all_notes && !c.threaded);
}

// The rectangle of a note's cell when its box can show: the cell reaches the cells shown, is not
// scrolled under the frozen panes, and its row and column are not hidden (a hidden cell has no
// size), as Excel hides the note of a cell whose row or column is hidden, or folded away in an
// outline, and a box pointing at no cell would take presses for a cell the user cannot see.
std::optional<tk::Rect> note_cell_shown(const Geo& geo, const Sheet& sheet,
                                        const cellwright_core::addr::CellRef& at, tk::Rect area) {
  const tk::Rect r = geo.cell_rect(sheet, at.row, at.col);
  if (r.width() <= 0 || r.height() <= 0 || !touches(r, area) ||
      geo.hidden_under_frozen(sheet, at.row, at.col))
    return std::nullopt;
  return r;
}

}  // namespace

namespace {

constexpr const char* kInputMessageId = "dv_input";

// The rule whose input message the active cell shows: the first rule over the cell, when it
// has a title or a text to show, no entry is being typed, the cell's list is not open and the
// cell is not hidden under the frozen panes.
const cellwright_model::features::Validation* shown_input_message(
    const SheetApp& app, const Geo& geo, const Sheet& sheet,
    const cellwright_engine::selection::Selection& sel) {
  const std::uint32_t ar = sel.active.row, ac = sel.active.col;
  if (app.edit || app.grid.validation_list == std::make_pair(ar, ac)) return nullptr;
  for (const auto& v : sheet.validations) {
    const bool has = std::any_of(v.ranges.begin(), v.ranges.end(),
                                 [&](const RangeRef& r) { return r.contains({ar, ac}); });
    if (!has) continue;
    if (v.show_input && (!v.input_title.empty() || !v.input_message.empty()) &&
        !geo.hidden_under_frozen(sheet, ar, ac))
      return &v;
    return nullptr;
  }
  return nullptr;
}

tk::Vec2 input_message_corner(tk::Context& ctx, const Geo& geo, const Sheet& sheet,
                              const cellwright_engine::selection::Selection& sel) {
  const tk::Rect cr = geo.cell_rect(sheet, sel.active.row, sel.active.col);
  return box_at(ctx, geo, kInputMessageId, {cr.left + 8, cr.bottom + 6});
}

bool in_box(tk::Vec2 pos, tk::Vec2 size, tk::Vec2 point) {
  return point.x >= pos.x && point.x <= pos.x + size.x && point.y >= pos.y && point.y <= pos.y + size.y;
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> box_owner_at(
    const SheetApp& app, tk::Context& ctx, const Geo& geo, const Sheet& sheet,
    const cellwright_engine::selection::Selection& sel, tk::Vec2 point) {
  const tk::Rect seen = boxes_clip(geo, geo.cells_rect());
  if (point.x < seen.left || point.x > seen.right || point.y < seen.top || point.y > seen.bottom)
    return std::nullopt;
  // The notes' boxes are shown after the input message, so over it where they meet.
  if (auto note = pinned_note_at(app, ctx, geo, sheet, point)) return note;
  if (!shown_input_message(app, geo, sheet, sel)) return std::nullopt;
  const auto size = ctx.area_size(kInputMessageId, true);
  if (!size || !in_box(input_message_corner(ctx, geo, sheet, sel), *size, point)) return std::nullopt;
  return std::make_pair(sel.active.row, sel.active.col);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> pinned_note_at(
    const SheetApp& app, tk::Context& ctx, const Geo& geo, const Sheet& sheet, tk::Vec2 point) {
  // The boxes are drawn in the order of their cells, so the last one under the point is on top.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> found;
  const tk::Rect area = geo.cells_rect();
  for (const auto& [at, c] : sheet.comments) {
    if (!note_pinned(app, c)) continue;
    const auto shown = note_cell_shown(geo, sheet, at, area);
    if (!shown) continue;
    const tk::Rect r = *shown;
    const std::string id = note_box_id(at.row, at.col);
    const auto size = ctx.area_size(id, true);
    if (!size) continue;
    const tk::Vec2 pos = box_at(ctx, geo, id, {r.right + 10, r.top});
    if (in_box(pos, *size, point))
      found = std::make_pair(at.row, at.col);
  }
  return found;
}

void paint_annotations(SheetApp& app, tk::Ui& ui, Canvas& cv, const Geo& geo, const Sheet& sheet,
                       const cellwright_engine::selection::Selection& sel) {
  tk::Context& ctx = ui.ctx();
  const tk::Rect keep = cv.clip();
  const tk::Rect area = intersect(geo.cells_rect(), keep);
  cv.set_clip(area);
  const std::uint32_t ar = sel.active.row, ac = sel.active.col;
  const bool gesture = app.grid.drag.mode != GridDrag::Mode::None;

  // The validation arrow and input message of the active cell.
  if (!app.edit) {
    if (auto r = validation_arrow(sheet, geo, ar, ac)) {
      cv.fill_rect(*r, 2, tk::Color::rgb(0xF5, 0xF5, 0xF5));
      cv.stroke_rect(*r, 2, 1, tk::Color::rgb(0xA0, 0xA0, 0xA0));
      cv.icon(r->shrink(3), 47, tk::Color::rgb(0x3C, 0x3C, 0x3C));
    }
    if (const auto* v = shown_input_message(app, geo, sheet, sel)) {
      ctx.area(kInputMessageId, input_message_corner(ctx, geo, sheet, sel), "tooltip", 220, true,
               [&](tk::Ui& u) {
                 if (!v->input_title.empty())
                   u.label(v->input_title, tk::Color::rgb(0, 0, 0), tk::Font{"ui-bold", 13}, true);
                 if (!v->input_message.empty())
                   u.label(v->input_message, tk::Color::rgb(0, 0, 0), std::nullopt, true);
               }, kNoteFill, boxes_clip(geo, area));
    }
  }

  // Notes and comments.
  for (const auto& entry : sheet.comments) {
    // Plain references: the box's body below uses them, and clang cannot capture a binding.
    const auto& at = entry.first;
    const auto& c = entry.second;
    const bool pinned = note_pinned(app, c);
    const bool hovered = app.grid.hover_cell == std::make_pair(at.row, at.col);
    if (gesture || !(pinned || hovered)) continue;
    const auto shown = note_cell_shown(geo, sheet, at, area);
    if (!shown) continue;
    const tk::Rect r = *shown;
    cv.line({r.right, r.top}, {r.right + 10, r.top + 6}, 1, tk::Color::rgb(0x5A, 0x5A, 0x5A));
    const std::string id = note_box_id(at.row, at.col);
    const tk::Vec2 pos = box_at(ctx, geo, id, {r.right + 10, r.top});
    ctx.area(id, pos, "tooltip", 240, true, [&](tk::Ui& u) {
      const tk::Color ink = tk::Color::rgb(0, 0, 0);
      u.label(c.author + ":", ink, tk::Font{"ui-bold", 13}, true);
      u.label(c.text, ink, std::nullopt, true);
      for (const auto& [who, text] : c.replies) {
        u.separator();
        u.label(who + ": " + text, ink, std::nullopt, true);
      }
    }, c.threaded ? tk::Color::rgb(255, 255, 255) : kNoteFill, boxes_clip(geo, area));
  }

  // The link tip.
  if (app.grid.hover_cell && !app.edit) {
    const auto link = sheet.hyperlinks.find({app.grid.hover_cell->first, app.grid.hover_cell->second});
    if (link != sheet.hyperlinks.end()) {
      if (const auto p = ctx.pointer()) {
        const std::string tip = link_tip(link->second.target, link->second.tooltip);
        ctx.area("link_tip", {p->x + 12, p->y + 18}, "tooltip", 320, true,
                 [&](tk::Ui& u) { u.label(tip, std::nullopt, std::nullopt, true); });
      }
    }
  }

  // Tracer arrows, every trace's since the last Remove Arrows.
  // They belong to the cell traced, in its own workbook and sheet; arrows without a known
  // origin follow the active cell.
  for (const auto& t : app.traces) {
    if (t.origin) {
      const auto& o = *t.origin;
      const auto* doc = app.active_doc();
      if (doc && doc->uid == o.doc && doc->workbook->active_sheet == o.sheet)
        paint_trace_arrows(cv, geo, sheet, t.arrows, o.row, o.col);
    } else {
      paint_trace_arrows(cv, geo, sheet, t.arrows, ar, ac);
    }
  }

  // The rings of Circle Invalid Data, on the sheet they were found on.
  if (const auto* doc = app.active_doc(); app.invalid_circles && doc &&
                                          app.invalid_circles->doc == doc->uid &&
                                          app.invalid_circles->sheet == doc->workbook->active_sheet) {
    for (const cellwright_core::addr::CellRef& c : app.invalid_circles->cells) {
      if (geo.hidden_under_frozen(sheet, c.row, c.col)) continue;
      const tk::Rect r = geo.cell_rect(sheet, c.row, c.col);
      if (touches(r, area)) paint_ring(cv, r);
    }
  }

  // The page break preview.
  if (sheet.view == cellwright_model::sheet::SheetViewMode::PageBreakPreview)
    paint_page_marks(cv, geo, sheet, page_list(app));
  cv.set_clip(keep);
}

}  // namespace cellwright_ui::grid
