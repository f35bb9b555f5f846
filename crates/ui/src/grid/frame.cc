// One frame of the sheet grid: input, zoom glide, scroll limits, geometry, reveal of the active
// cell, the selection glide, painting pane by pane, interaction, the in-cell editor and the
// vertical scrollbar.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_calc/recalc.h"
#include "cellwright_engine/cf.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/outline.h"
#include "cellwright_ui/paper_view.h"
#include "cellwright_ui/text_box.h"
#include "cellwright_ui/theme.h"
#include "grid/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::grid {

namespace {

constexpr float kStrip = 14;
// Rule formulas the evaluator runs in one frame (some microseconds each): a frame of a sheet
// whose rules it must run stays short, and the rest is worked out in the frames after.
constexpr std::uint64_t kCfEvaluationsPerFrame = 12000;
// One wheel line, in screen points.
constexpr float kLinePoints = 40;

tk::Rect glide_target(const Geo& geo, const Sheet& sheet,
                      const cellwright_engine::selection::Selection& sel) {
  if (sel.ranges.empty()) return geo.cell_rect(sheet, sel.active.row, sel.active.col);
  return geo.range_rect(sheet, sel.ranges.back());
}

void reveal(SheetApp& app, Geo& geo, const Sheet& sheet, const cellwright_engine::DocState& doc) {
  app.scroll_to_active = false;
  const bool moving_end = std::exchange(app.grid.reveal_moving_end, false);
  std::uint32_t row = doc.selection.active.row, col = doc.selection.active.col;
  if (app.edit && app.edit->point_cell) {
    row = app.edit->point_cell->first;
    col = app.edit->point_cell->second;
  } else if (moving_end) {
    const auto end = doc.selection.moving_end();
    row = end.row;
    col = end.col;
  }
  const tk::Rect r = geo.cell_rect(sheet, row, col);
  float sx = geo.scroll_x, sy = geo.scroll_y;
  if (row >= geo.frozen_rows) {
    const float top = geo.cells_top + geo.frozen_height;
    if (r.top < top) {
      sy -= (top - r.top) / geo.scale;
    } else if (r.bottom > geo.bottom - 2) {
      sy += (r.bottom - geo.bottom + 2) / geo.scale;
    }
  }
  if (col >= geo.frozen_cols) {
    const float left = geo.cells_left + geo.frozen_width;
    if (r.left < left) {
      sx -= (left - r.left) / geo.scale;
    } else if (r.right > geo.right - 2) {
      sx += std::min((r.right - geo.right + 2) / geo.scale, (r.left - left) / geo.scale);
    }
  }
  sx = std::max(sx, 0.0f);
  sy = std::max(sy, 0.0f);
  if (sx != geo.scroll_x || sy != geo.scroll_y) geo = Geo::make(sheet, geo.rect, sx, sy, geo.lines);
}

}  // namespace

namespace {

// The font the entry is typed in: the edited cell's own.
tk::Font editor_font(const Geo& geo, const cellwright_model::style::Style& style) {
  return {theme::cell_family(style.font.name, style.font.bold, style.font.italic),
          geo.scale * style.font.size * 96.0f / 72.0f};
}

}  // namespace

tk::Rect in_cell_editor_rect(const SheetApp& app, tk::Context& ctx, const Geo& geo,
                             const Sheet& sheet) {
  const auto& e = *app.edit;
  const auto* doc = app.active_doc();
  tk::Rect r = geo.cell_rect(sheet, e.row, e.col);
  if (const auto* m = sheet.merge_at(e.row, e.col)) r = geo.range_rect(sheet, *m);
  const tk::Font font = editor_font(geo, doc->workbook->styles.get(sheet.style_id(e.row, e.col)));
  float w = 0;
  std::size_t lines = 1;
  std::size_t p = 0;
  while (true) {
    const std::size_t nl = e.text.find('\n', p);
    w = std::max(w, ctx.text_size(std::string_view(e.text).substr(
                                      p, nl == std::string::npos ? std::string::npos : nl - p),
                                  font)
                        .x);
    if (nl == std::string::npos) break;
    ++lines;
    p = nl + 1;
  }
  const float width = std::min(std::max(w + 14, r.width()), geo.right - r.left);
  const float height = std::max(static_cast<float>(lines) * font.size * 1.3f + 4, r.height());
  return {r.left, r.top, r.left + width, r.top + height};
}

void in_cell_editor(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet,
                    tk::Rect grid_rect, const theme::Tokens& tokens) {
  const auto& e = *app.edit;
  const auto* doc = app.active_doc();
  const auto& style = doc->workbook->styles.get(sheet.style_id(e.row, e.col));
  const tk::Font font = editor_font(geo, style);
  tk::Rect ed = in_cell_editor_rect(app, ui.ctx(), geo, sheet);
  const float width = ed.width();
  tk::Rect clip{e.col < geo.frozen_cols ? geo.cells_left : geo.cells_left + geo.frozen_width,
                e.row < geo.frozen_rows ? geo.cells_top : geo.cells_top + geo.frozen_height,
                e.col < geo.frozen_cols ? geo.cells_left + geo.frozen_width : geo.right,
                e.row < geo.frozen_rows ? geo.cells_top + geo.frozen_height : geo.bottom};
  clip = {std::max(clip.left, grid_rect.left), std::max(clip.top, grid_rect.top),
          std::min(clip.right, grid_rect.right), std::min(clip.bottom, grid_rect.bottom)};
  if (geo.rtl) {
    // About the geometry's own axis: `grid_rect` may be only the part the cells show in.
    const float s = geo.rect.left + geo.rect.right;
    ed = {s - ed.right, ed.top, s - ed.left, ed.bottom};
    clip = {s - clip.right, clip.top, s - clip.left, clip.bottom};
  }
  tk::Painter painter = ui.painter().with_clip(clip);
  std::optional<tk::Color> fill;
  if (style.fill.pattern == cellwright_model::style::PatternType::Solid)
    if (auto c = style.fill.fg.resolve(doc->workbook->theme))
      fill = tk::Color::rgb(c->r, c->g, c->b);
  painter.fill_rect(ed, 0, fill.value_or(tk::Color::rgb(255, 255, 255)));
  painter.stroke_rect(ed.expand(2), 0, 2, tokens.selection_border);
  ui.child_at({ed.left + 2, ed.top + 1, ed.right - 2, ed.bottom - 1}, [&](tk::Ui& c) {
    formula_bar::editor_widget(app, c, formula_bar::kCellEditorId, font, false, width - 4);
  });
}

namespace {

// The data sheet's header lines along a cell's bottom and right edges, and its tags: pills
// with an arrow, the first at the top right pointing along the row, the second at the bottom
// left pointing down the column; accented tags are the first tone, the others the second.
void paint_datasheet_marks(Canvas& cv, const Geo& geo, const Sheet& sheet, const Pane& p,
                           const SheetApp& app) {
  const float sc = geo.scale;
  const tk::Font font{"ui", std::max(sc * 7.2f, 6.0f)};
  struct Tag {
    tk::Rect cell;
    SheetApp::DatasheetCaption caption;
  };
  std::vector<Tag> tags;
  for (std::uint32_t r = p.r0; r <= p.r1 && r < p.r0 + 500; ++r) {
    for (std::uint32_t c = p.c0; c <= p.c1 && c < p.c0 + 200; ++c) {
      const SheetApp::DatasheetMarks m = app.datasheet_marks(r, c);
      if (!m.row_line && !m.col_line && m.captions.empty()) continue;
      const tk::Rect rect = geo.cell_rect(sheet, r, c);
      if (m.row_line)
        cv.line({rect.left, rect.bottom - 1}, {rect.right, rect.bottom - 1}, 2, *m.row_line);
      if (m.col_line)
        cv.line({rect.right - 1, rect.top}, {rect.right - 1, rect.bottom}, 2, *m.col_line);
      for (const auto& caption : m.captions) tags.push_back({rect, caption});
    }
  }
  for (const auto& [r, caption] : tags) {
    const std::string text = plv_base::ascii::upper(caption.text);
    const tk::Vec2 size = cv.measure(text, font);
    const float W = size.x + 11 * sc, H = size.y + 2 * sc;
    const tk::Vec2 at = caption.second ? tk::Vec2{r.left + 0.5f, r.bottom - H - 0.5f}
                                       : tk::Vec2{r.right - W - 0.5f, r.top + 0.5f};
    const tk::Rect pill{at.x, at.y, at.x + W, at.y + H};
    const bool first = caption.accent;
    const tk::Color ink = first ? tk::Color::rgb(0x03, 0x69, 0xA1) : tk::Color::rgb(0x92, 0x40, 0x0E);
    cv.fill_rect(pill, 3, tk::Color::rgb(0xF0, 0xF0, 0xF0));
    cv.stroke_rect(pill, 3, 1, first ? tk::Color::rgb(0x0E, 0xA5, 0xE9) : tk::Color::rgb(0xF5, 0x9E, 0x0B));
    const float cy = pill.center().y;
    if (!text.empty()) cv.text({pill.left + 2 * sc, cy - size.y / 2}, text, font, ink, size.x);
    const tk::Vec2 c{pill.left + W - 2 * sc - 2.5f * sc, cy};
    const float h = 2.5f * sc;
    if (!caption.second) {
      cv.line({c.x - h, c.y}, {c.x + h, c.y}, 1, ink);
      cv.line({c.x + h, c.y}, {c.x + h - 2, c.y + 2}, 1, ink);
      cv.line({c.x + h, c.y}, {c.x + h - 2, c.y - 2}, 1, ink);
    } else {
      cv.line({c.x, c.y - h}, {c.x, c.y + h}, 1, ink);
      cv.line({c.x, c.y + h}, {c.x + 2, c.y + h - 2}, 1, ink);
      cv.line({c.x, c.y + h}, {c.x - 2, c.y + h - 2}, 1, ink);
    }
  }
}

}  // namespace

std::shared_ptr<const Lines> shared_lines(SheetApp& app, const Sheet& sheet) {
  const auto* doc = app.active_doc();
  auto& g = app.grid;
  const std::uint64_t uid = doc ? doc->uid : 0, rev = doc ? doc->revision : 0;
  if (!g.lines || g.lines_sheet != &sheet || g.lines_doc != uid || g.lines_revision != rev) {
    g.lines = Lines::of(sheet);
    g.lines_sheet = &sheet;
    g.lines_doc = uid;
    g.lines_revision = rev;
  }
  return g.lines;
}

std::optional<RangeRef> shared_used_range(SheetApp& app, const Sheet& sheet) {
  const auto* doc = app.active_doc();
  auto& g = app.grid;
  const std::uint64_t uid = doc ? doc->uid : 0, rev = doc ? doc->revision : 0;
  if (!g.used_known || g.used_sheet != &sheet || g.used_doc != uid || g.used_revision != rev) {
    g.used = sheet.used_range();
    g.used_known = true;
    g.used_sheet = &sheet;
    g.used_doc = uid;
    g.used_revision = rev;
  }
  return g.used;
}

std::optional<Geo> current_geo(SheetApp& app) {
  const auto* sheet = app.active_sheet();
  if (!sheet || !app.grid.last_rect) return std::nullopt;
  const auto [sx, sy] = app.view();
  return Geo::make(*sheet, *app.grid.last_rect, sx, sy, shared_lines(app, *sheet));
}

namespace {

// The scroll limits, the reveal of the active cell and the geometry of the sheet as it stands.
Geo lay_out(SheetApp& app, const Sheet& sheet, const cellwright_engine::DocState& doc,
            tk::Rect grid_rect) {
  auto lines = shared_lines(app, sheet);
  if (auto* v = app.view_mut()) {
    v->first = std::clamp(v->first, 0.0f, max_scroll_x(sheet, lines.get()));
    v->second = std::clamp(v->second, 0.0f, max_scroll_y(sheet, lines.get()));
  }
  auto [sx, sy] = app.view();
  Geo geo = Geo::make(sheet, grid_rect, sx, sy, lines);
  if (app.scroll_to_active) reveal(app, geo, sheet, doc);
  if (auto* v = app.view_mut()) *v = {geo.scroll_x, geo.scroll_y};
  return geo;
}

}  // namespace

cellwright_engine::cf::CfCache& frame_looks(SheetApp& app,
                                            const std::shared_ptr<const Workbook>& workbook,
                                            std::size_t sheet_index) {
  auto& kept = app.grid.cf_looks;
  const double today = std::floor(cellwright_calc::recalc::now_serial());
  if (!kept.cache || kept.workbook.lock() != workbook || kept.sheet != sheet_index ||
      kept.day != today) {
    // The looks of the state drawn before stand in for those not worked out yet: after an
    // edit most cells keep theirs.
    const bool follows = kept.cache && kept.sheet == sheet_index && kept.day == today;
    auto earlier = follows ? std::move(kept.cache) : nullptr;
    auto earlier_workbook = follows ? kept.workbook.lock() : nullptr;
    kept.workbook = workbook;
    kept.sheet = sheet_index;
    kept.day = today;
    kept.cache = std::make_shared<cellwright_engine::cf::CfCache>(
        std::nullopt, kCfEvaluationsPerFrame, cellwright_engine::cf::kStepsPerPass);
    kept.cache->follow(std::move(earlier), std::move(earlier_workbook));
  } else if (kept.cache->looks_kept() > 4 * cellwright_engine::cf::CfCache::kPrefetchCells) {
    kept.cache->forget_looks();
  }
  // Each frame gets the work of a frame; what did not fit goes on from there in the next.
  kept.cache->begin_pass();
  return *kept.cache;
}

void show(SheetApp& app, tk::Ui& ui) {
  tk::Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const tk::Rect avail = ui.max_rect();
  const auto* sheet_ptr = app.active_sheet();
  const bool rtl = sheet_ptr && sheet_ptr->right_to_left;
  const float strip_w = std::min(kStrip, avail.width());
  const tk::Rect strip =
      rtl ? tk::Rect{avail.left, avail.top, avail.left + strip_w, avail.bottom}
          : tk::Rect{avail.right - strip_w, avail.top, avail.right, avail.bottom};
  const tk::Rect grid_rect = rtl ? tk::Rect{strip.right, avail.top, avail.right, avail.bottom}
                                 : tk::Rect{avail.left, avail.top, strip.left, avail.bottom};
  app.grid.last_rect = grid_rect;
  auto* doc = app.active_doc();
  if (!doc || !sheet_ptr) {
    ui.painter().fill_rect(avail, 0, tokens.sheet);
    return;
  }
  const double now_s = app.now() / 1000.0;

  // Wheel: zoom with the command key, else scrolling. A wheel turned over a dialog, a list or
  // a menu lying on the grid scrolls that, not the cells beneath.
  const auto pointer = ctx.pointer();
  const bool over =
      pointer && grid_rect.contains(*pointer) && !app.text_box_edit && ui.window_hovered();
  const tk::Vec2 wheel = ctx.scroll_delta();
  const tk::Modifiers mods = ctx.modifiers();
  if (over && (wheel.x != 0 || wheel.y != 0)) {
    if (mods.ctrl || mods.super) {
      // One wheel line with the zoom key is a zoom factor of e^0.2: 40 points per line at
      // 1/200 per point, exactly one notch.
      const float factor = std::exp(0.2f * wheel.y);
      wheel_zoom_input(app, std::log(factor) / (kLinePoints / 200.0f), now_s);
    } else {
      const float s = sheet_ptr->zoom / 100.0f * 0.8f;
      const float dx = wheel.x * kLinePoints, dy = wheel.y * kLinePoints;
      if (auto* v = app.view_mut()) {
        if (mods.shift && dx == 0) {
          v->first -= dy / s;
        } else {
          v->first += (rtl ? dx : -dx) / s;
          v->second -= dy / s;
        }
      }
    }
  }
  zoom_glide_frame(app, ctx, now_s, 1.0f / 60.0f);

  // A sheet in page layout view shows its printed pages; one that cannot be laid out falls
  // back to the normal grid.
  if (const auto* s = app.active_sheet();
      s && s->view == cellwright_model::sheet::SheetViewMode::PageLayout) {
    if (paper_view::show(app, ui, grid_rect)) {
      ui.painter().fill_rect(strip, 0, tokens.strip);
      return;
    }
  } else if (app.paper.edit) {
    paper_view::commit(app);
  }
  const tk::Response response = ui.interact(grid_rect, "grid", tk::Sense::ClickAndDrag);

  // Interaction comes before painting, so the frame that takes a click, a drag's end or a key
  // already shows what it did: painting first would leave the change for the next frame, one
  // frame late at best and an idle wake late where the host sleeps until asked.
  const PopupsAtStart before = popups_at_start(app);
  {
    const Sheet& sheet = *app.active_sheet();
    Geo geo = lay_out(app, sheet, *doc, grid_rect);
    app.grid.last_geo = geo;
    interact(app, ui, response, geo, sheet, *doc->workbook);
  }
  // The input may have switched the sheet or the document, edited, scrolled or zoomed: every
  // reference into the workbook is taken again.
  doc = app.active_doc();
  if (!doc || !app.active_sheet()) {
    ui.painter().fill_rect(avail, 0, tokens.sheet);
    return;
  }
  const Workbook& wb = *doc->workbook;
  const std::size_t sheet_index = wb.active_sheet;
  const Sheet& s2 = *app.active_sheet();
  const cellwright_engine::selection::Selection sel = doc->selection;
  // The copied range shown with crawling dashes is the session's clipboard source.
  if (const auto& clip = app.session().clipboard) {
    app.grid.copy_marquee = CopyMarquee{clip->source_uid, clip->sheet, clip->origin, clip->pieces};
  } else {
    app.grid.copy_marquee.reset();
  }
  Geo geo = lay_out(app, s2, *doc, grid_rect);
  tk::Rect cells = geo.cells_rect();
  if (geo.rtl)
    cells = {grid_rect.left + grid_rect.right - cells.right, cells.top,
             grid_rect.left + grid_rect.right - cells.left, cells.bottom};
  app.grid.cells_rect = cells;

  // The selection glide.
  selection_glide::Params gp;
  gp.doc = doc->uid;
  gp.sheet = sheet_index;
  gp.target = sel.ranges.empty() ? RangeRef::single(sel.active) : sel.ranges.back();
  gp.target_rect = glide_target(geo, s2, sel);
  gp.area = geo.cells_rect();
  gp.time = now_s;
  gp.frame_number = ctx.frame_number();
  gp.animate = animation_allowed(app);
  const tk::Rect glide = selection_glide::frame(app.grid.glide, gp);
  if (app.grid.glide.animating) ctx.request_repaint();
  app.grid.last_geo = geo;

  // Painting.
  Canvas cv(grid_rect, &ctx);
  cv.fill_rect(grid_rect, 0, tokens.sheet);
  const std::size_t mirror_from = cv.reserve_slot();
  cellwright_engine::cf::CfCache& cf = frame_looks(app, doc->workbook, sheet_index);
  app.grid.sparks.keep_for(&s2, doc->uid, doc->revision);
  const std::vector<Pane> list = panes(geo);
  const bool spanish = app.ui_state.language.is_spanish();
  for (const Pane& p : list) {
    if (p.empty()) continue;
    cv.set_clip({std::max(p.clip.left, grid_rect.left), std::max(p.clip.top, grid_rect.top),
                 std::min(p.clip.right, grid_rect.right),
                 std::min(p.clip.bottom, grid_rect.bottom)});
    paint_quadrant(cv, geo, wb, sheet_index, s2, p, cf, tokens, spanish, &app.grid.sparks,
                   &app.grid.texts);
    if (app.datasheet_shading) {
      for (std::uint32_t r = p.r0; r <= p.r1 && r < p.r0 + 500; ++r)
        for (std::uint32_t c = p.c0; c <= p.c1 && c < p.c0 + 200; ++c)
          if (auto col = app.datasheet_shading(r, c))
            cv.fill_rect(geo.cell_rect(s2, r, c), 0, *col);
    }
    if (app.datasheet_marks) paint_datasheet_marks(cv, geo, s2, p, app);
    paint_selection(cv, geo, s2, sel, glide, tokens, app, p);
  }
  // Cells whose looks are not worked out yet are drawn as waiting, and the next frame goes on.
  if (cf.pending() > 0) ctx.request_repaint();
  // A long autofilter's list is slow to read (a million values take a tenth of a second or
  // more): the columns whose buttons are drawn are read ahead, one after the other on a
  // worker, so that a person who clicks one without resting on it first finds its list read.
  // A list kept is brought up to date at its opening instead.
  if (s2.autofilter && !app.grid.filter_prep && !app.grid.filter_menu) {
    auto& g = app.grid;
    if (g.filter_read_when_drawn.lock() != doc->workbook) {
      g.filter_read_when_drawn = doc->workbook;
      g.filter_read_columns.clear();
    }
    const auto& af = s2.autofilter->range;
    for (const Pane& p : list) {
      if (p.empty() || af.start.row < p.r0 || af.start.row > p.r1) continue;
      const std::uint32_t last = std::min(af.end.col, p.c1);
      for (std::uint32_t col = std::max(af.start.col, p.c0);
           col <= last && g.filter_read_columns.size() < kKeptFilterLists && !g.filter_prep;
           ++col) {
        if (std::find(g.filter_read_columns.begin(), g.filter_read_columns.end(), col) !=
            g.filter_read_columns.end())
          continue;
        g.filter_read_columns.push_back(col);
        if (!filter_list_kept(g, sheet_index, col)) prepare_filter_list(app, s2, af.start.row, col);
      }
    }
  }
  // A read going on is taken in by a frame soon after it is done, and the next one started.
  if (app.grid.filter_prep || !app.grid.filter_openings.empty()) ctx.request_repaint_after(40);
  // The floating objects over the cells and the selection, then the annotations.
  cv.set_clip(intersect(geo.cells_rect(), grid_rect));
  std::vector<Canvas::Piece> objects;
  for (const auto& o : chartview::paint_objects(app, cv, geo, wb, sheet_index, s2))
    objects.push_back({o.from, o.to, o.rect});
  if (app.grid.pen_stroke.size() > 1) {
    // Unmirrored like the rest of the list, which is mirrored as a whole below.
    auto pts = sheet_point_to_screen(geo, s2, app.grid.pen_stroke);
    for (auto& q : pts) q.x = geo.mirror_x(q.x);
    cv.polyline(std::move(pts), 2 * geo.scale, tk::Color::rgb(0x1F, 0x5F, 0xC9));
  }
  paint_annotations(app, ui, cv, geo, s2, sel);
  cv.set_clip(grid_rect);
  // Frozen rows or columns that are all hidden leave no pane to draw the divider along: it
  // stands beside the headings then, so that the sheet still shows it is frozen.
  const tk::Color divider = tk::Color::rgb(0x96, 0x96, 0x96);
  if (geo.frozen_rows > 0 && geo.frozen_height < 0.5f)
    cv.line({geo.cells_left, geo.cells_top + 0.5f}, {geo.right, geo.cells_top + 0.5f}, 1, divider);
  if (geo.frozen_cols > 0 && geo.frozen_width < 0.5f)
    cv.line({geo.cells_left + 0.5f, geo.cells_top}, {geo.cells_left + 0.5f, geo.bottom}, 1,
            divider);
  if (s2.show_headings) paint_headers(cv, geo, s2, list, sel, tokens, app);
  outline::paint(cv, geo, s2, tokens);
  if (geo.rtl) {
    const std::size_t end = cv.reserve_slot();
    cv.mirror(mirror_from, end + 1, grid_rect.left + grid_rect.right, objects);
  }
  tk::Painter painter = ui.painter().with_clip(grid_rect);
  cv.flush(painter);

  // The in-cell editor, the text-box editor, the pop-ups and the scrollbar, over the cells.
  if (app.edit && !app.edit->in_formula_bar && app.edit->sheet == sheet_index) {
    in_cell_editor(app, ui, geo, s2, grid_rect, tokens);
  }
  text_box::show(app, ui, geo, s2);
  popups(app, ui, geo, s2, before);
  if (auto* sheet_now = app.active_sheet()) {
    const auto [nx, ny] = app.view();
    Geo g2 = Geo::make(*sheet_now, grid_rect, nx, ny, shared_lines(app, *sheet_now));
    vertical_scrollbar(app, ui, g2, *sheet_now, strip, tokens);
  }
  // The copy marquee's clock.
  if (app.grid.copy_marquee) {
    const double ph = std::fmod(now_s / 0.12, 8.0);
    app.grid.marquee_phase = std::isfinite(ph) ? static_cast<float>(ph) : 0.0f;
    ctx.request_repaint_after(60);
  }
}

}  // namespace cellwright_ui::grid
