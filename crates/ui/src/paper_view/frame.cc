// One frame of the page layout view in the grid's rectangle, and the Header & Footer tab that
// goes with editing a header or footer.

#include <algorithm>
#include <cmath>

#include "cellwright_engine/cf.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/widgets.h"
#include "paper_view/internal.h"

namespace cellwright_ui::paper_view {

namespace paper = cellwright_engine::paper;

namespace {

// The view's extent in layout units; one viewport more is allowed past the pages laid out so
// far, so that scrolling on reaches the rows and columns that make the grid grow.
std::pair<double, double> max_origin(const paper::PageGrid& g, const Geo& geo) {
  const double w = geo.viewport.width() / geo.zoom, h = geo.viewport.height() / geo.zoom;
  const double across = g.gap + static_cast<double>(g.col_bands.size()) * (g.page_width + g.gap);
  const double down = g.gap + static_cast<double>(g.row_bands.size()) * (g.page_height + g.gap);
  return {std::max(across - (g.reaches_last_col ? w : 0), 0.0),
          std::max(down - (g.reaches_last_row ? h : 0), 0.0)};
}

// Scrolls so that the active cell's page position is in view.
void reveal(SheetApp& app, Geo& geo, const paper::PageGrid& g, std::uint32_t row,
            std::uint32_t col) {
  const double x = g.col_x(col), y = g.row_y(row);
  const double w = geo.viewport.width() / geo.zoom, h = geo.viewport.height() / geo.zoom;
  if (x < geo.origin_x || x > geo.origin_x + w * 0.9) geo.origin_x = std::max(x - w / 4, 0.0);
  if (y < geo.origin_y || y > geo.origin_y + h * 0.9) geo.origin_y = std::max(y - h / 4, 0.0);
  if (auto* v = app.view_mut())
    *v = {static_cast<float>(geo.origin_x), static_cast<float>(geo.origin_y)};
}

// The cells take the keyboard as in the normal view while no header or footer is edited:
// typing starts an edit in the cell's own place on its page, arrows move the active cell (the
// page scrolls to it) and Enter stores what was typed.
void cell_keys_and_editor(SheetApp& app, tk::Ui& ui, tk::Rect grid_rect, tk::Rect viewport,
                          std::size_t index, const theme::Tokens& tokens) {
  if (app.paper.edit) return;
  const Sheet* sheet = app.active_sheet();
  if (!sheet) return;
  tk::Context& ctx = ui.ctx();
  if (!app.edit && !app.dialog && !app.message && !app.grid.filter_menu && !app.name_box_edit &&
      !ctx.text_field_focused()) {
    // The keys move by cells and pages of the sheet, whatever the printed pages look like.
    grid::keyboard(app, ui, grid::Geo::make(*sheet, grid_rect, 0, 0), *sheet);
    sheet = app.active_sheet();
    if (!sheet) return;
  }
  if (!app.edit || app.edit->in_formula_bar || app.edit->sheet != index) return;
  if (const auto page = internal::cell_page_geo(app, app.edit->row, app.edit->col)) {
    grid::in_cell_editor(app, ui, *page, *sheet, viewport, tokens);
  } else {
    // Off every page shown: the next frame scrolls to the cell and draws the editor there.
    app.scroll_to_active = true;
    ctx.request_repaint();
  }
}

// The cell's entry being typed is drawn over the pages' cells and objects. A press on it is
// its own: a click places the caret, and neither the cell nor the object beneath is pressed.
// A press anywhere else on a page's cells stores the entry first, as the normal view does, so
// that the cell or object pressed is selected with no entry left open behind it; a click
// there while a formula can take a reference puts the cell's in, as on the grid. Answers
// whether the press is done with.
bool entry_press(SheetApp& app, tk::Context& ctx, const tk::Response& response, const Geo& geo,
                 const paper::PageGrid& g, std::size_t index) {
  if (app.paper.edit || !app.edit || app.edit->in_formula_bar || app.edit->sheet != index)
    return false;
  if (!response.clicked && !response.drag_started) return false;
  const std::optional<tk::Vec2> at = response.drag_started ? ctx.press_origin()
                                     : response.pointer    ? response.pointer
                                                           : ctx.pointer();
  const Sheet* sheet = app.active_sheet();
  if (!at || !sheet) return false;
  const tk::Vec2 p = mirrored(geo, *at);
  if (!geo.viewport.contains(p)) return false;
  if (const auto page = internal::cell_page_geo(app, app.edit->row, app.edit->col);
      page && grid::in_cell_editor_rect(app, ctx, *page, *sheet).contains(p)) {
    if (response.clicked && !response.drag_started) app.edit->click = ctx.pointer();
    return true;
  }
  const double x = geo.origin_x + (p.x - geo.viewport.left) / geo.zoom;
  const double y = geo.origin_y + (p.y - geo.viewport.top) / geo.zoom;
  if (g.hf_zone_at(x, y) || !g.on_cells(x, y)) return false;
  if (app.edit->can_point()) {
    // A drag to point at a range is left to the pages' own handling.
    if (!response.clicked || response.drag_started) return false;
    const std::uint32_t row = g.row_at(y), col = g.col_at(x);
    app.edit->insert_ref(cellwright_core::addr::CellRef(row, col).a1());
    app.edit->want_focus = true;
    app.edit->point_cell = std::make_pair(row, col);
    return true;
  }
  return !app.commit_edit(0, 0, false, false);
}

}  // namespace

void paint_mirrored(tk::Painter& painter, const Geo& geo,
                    const std::function<void(tk::Painter&)>& paint) {
  if (!geo.rtl) {
    paint(painter);
    return;
  }
  tk::Context& ctx = painter.context();
  std::vector<tk::Shape> shapes;
  tk::Painter into = tk::Painter::into(ctx, &shapes, painter.clip());
  paint(into);
  const float axis = geo.area.left + geo.area.right;
  for (tk::Shape& s : shapes) {
    // A text is moved by its laid-out width, which the painter's record leaves out.
    if (s.kind == tk::Shape::Kind::Text) s.width = ctx.text_size(s.text, s.font).x;
    painter.draw(grid::mirror_shape(s, axis));
  }
}

bool show(SheetApp& app, tk::Ui& ui, tk::Rect grid_rect) {
  auto* doc = app.active_doc();
  const Sheet* sheet = app.active_sheet();
  auto& st = app.paper;
  if (!doc || !sheet) return false;
  const std::size_t index = doc->workbook->active_sheet;
  if (st.edit && st.edit->sheet != index) commit(app);
  doc = app.active_doc();
  sheet = app.active_sheet();
  if (!doc || !sheet) return false;
  const Workbook& wb = *doc->workbook;
  tk::Context& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);

  st.ruler_frame = RulerFrame{grid_rect.left, grid_rect.top, grid_rect.right};
  Geo geo;
  geo.area = grid_rect;
  geo.rtl = sheet->right_to_left;
  geo.viewport = {std::min(grid_rect.left + kRuler, grid_rect.right),
                  std::min(grid_rect.top + kRuler, grid_rect.bottom), grid_rect.right,
                  grid_rect.bottom};
  geo.zoom = effective_scale(*sheet);
  const auto [vx, vy] = app.view();
  geo.origin_x = std::max<double>(vx, 0);
  geo.origin_y = std::max<double>(vy, 0);
  GridPtr grid = grid_for(app, wb, index, *sheet, geo.viewport.width(), geo.viewport.height(),
                          geo.origin_x, geo.origin_y);
  if (!grid) {
    commit(app);
    st.drag.reset();
    return false;
  }
  if (app.scroll_to_active) {
    app.scroll_to_active = false;
    const auto active = doc->selection.active;
    ensure_covers(app, wb, index, active.row, active.col);
    if (st.cache.grid) grid = st.cache.grid;
    reveal(app, geo, *grid, active.row, active.col);
  }
  const auto [mx, my] = max_origin(*grid, geo);
  geo.origin_x = std::min(geo.origin_x, mx);
  geo.origin_y = std::min(geo.origin_y, my);
  if (auto* v = app.view_mut())
    *v = {static_cast<float>(geo.origin_x), static_cast<float>(geo.origin_y)};
  const GridPtr shown = with_dragged_margin(app, wb, index, grid);
  app.grid.cells_rect = mirrored(geo, geo.viewport);

  // The areas on top come first: the library gives a press to the first area under it. They
  // lie where the mirrored view shows them.
  const RulerRects rr = ruler_rects(*st.ruler_frame, geo);
  const tk::Response rh =
      ui.interact(mirrored(geo, rr.horizontal), "ruler_margin_h", tk::Sense::Drag);
  const tk::Response rv = ui.interact(mirrored(geo, rr.vertical), "ruler_margin_v", tk::Sense::Drag);
  const SectionAreas areas = section_areas(app, ui, geo, *shown);
  const tk::Response response =
      ui.interact(mirrored(geo, geo.viewport), "grid", tk::Sense::ClickAndDrag);

  // Painting: the pages, then the headers and footers over them, then the rulers, all laid out
  // left to right; a right-to-left sheet's are shown mirrored.
  grid::Canvas cv(grid_rect, &ctx);
  cellwright_engine::cf::CfCache& cf = grid::frame_looks(app, doc->workbook, index);
  std::vector<grid::Canvas::Piece> objects;
  st.visible = paint_pages(app, cv, geo, shown.get(), wb, index, *sheet, doc->selection, cf,
                           tokens, objects);
  // Cells whose looks are not worked out yet are drawn as waiting, and the next frame goes on.
  if (cf.pending() > 0) ctx.request_repaint();
  if (geo.rtl) cv.mirror(0, cv.size(), grid_rect.left + grid_rect.right, objects);
  tk::Painter painter = ui.painter().with_clip(grid_rect);
  cv.flush(painter);
  paint_mirrored(painter, geo, [&](tk::Painter& p) {
    paint_headers_footers(app, ctx, p, geo, *shown, wb, index, *sheet);
    paint_rulers(app, p, *st.ruler_frame, geo, *shown, tokens);
  });

  // Interaction after painting: the open editor is drawn over the pages.
  ruler_interaction(app, ui, geo, *shown, *sheet, rh, rv);
  if (!entry_press(app, ctx, response, geo, *shown, index))
    if (const Sheet* now = app.active_sheet())
      hf_interaction(app, ui, response, areas, geo, *shown, *now, index);
  st.last_geo = geo;
  st.last_grid = shown;
  cell_keys_and_editor(app, ui, grid_rect, geo.viewport, index, tokens);
  return true;
}

void sep(tk::Ui& ui) { ribbon::sep(ui); }

namespace {

struct Field {
  int icon;
  std::string_view label, hover, text;
};
// Icons of the icon set by role: header, footer, page number, page count, date, time, file
// path, file name and sheet name.
constexpr int kHeaderIcon = 94, kFooterIcon = 57;
constexpr Field kFields[] = {{71, "Page\nNumber", "Page Number", "&[Page]"},
                             {59, "Number\nof Pages", "Number of Pages", "&[Pages]"},
                             {105, "Current\nDate", "Current Date", "&[Date]"},
                             {97, "Current\nTime", "Current Time", "&[Time]"},
                             {108, "File\nPath", "File Path", "&[Path]&[File]"},
                             {107, "File\nName", "File Name", "&[File]"},
                             {56, "Sheet\nName", "Sheet Name", "&[Tab]"}};

void presets_menu(SheetApp& app, tk::Ui& ui, const tk::Response& anchor, bool footer) {
  const std::string id = footer ? "hf_footer_presets" : "hf_header_presets";
  ribbon::toggle_popup(ui, id, anchor.clicked, false);
  ui.popup_below(id, anchor, 200, [&](tk::Ui& pop) {
    const auto* doc = app.active_doc();
    const std::size_t sheet = app.paper.edit ? app.paper.edit->sheet : 0;
    const Sheet* s = doc ? doc->workbook->sheet(sheet) : nullptr;
    const std::string name = s ? s->name : std::string();
    const std::string title = doc ? doc->display_title() : std::string();
    const std::string page1 = "Page 1";
    const std::string labels[] = {std::string(widgets::tr(ui.ctx(), "(none)")),
                                  page1,
                                  "Page 1 of ?",
                                  name,
                                  title,
                                  name + ", " + page1,
                                  title + ", " + page1};
    for (std::size_t k = 0; k < std::size(labels); ++k) {
      pop.push_id(std::to_string(k));
      const bool chosen = pop.menu_item(labels[k]).clicked;
      pop.pop_id();
      if (chosen) {
        apply_preset(app, footer, k);
        pop.close_popup();
        break;
      }
    }
  });
}

}  // namespace

void ribbon_tab(SheetApp& app, tk::Ui& ui) {
  if (!app.paper.edit) return;
  using widgets::big_button;
  ui.horizontal([&](tk::Ui& row) {
    const tk::Response header = big_button(row, kHeaderIcon, "Header", "Header", true);
    presets_menu(app, row, header, false);
    const tk::Response footer = big_button(row, kFooterIcon, "Footer", "Footer", true);
    presets_menu(app, row, footer, true);
    sep(row);
    for (const Field& f : kFields)
      if (big_button(row, f.icon, f.label, f.hover, false).clicked) insert_field(app, f.text);
    sep(row);
    if (big_button(row, kHeaderIcon, "Go to\nHeader", "Go to Header", false).clicked)
      go_to(app, false);
    if (big_button(row, kFooterIcon, "Go to\nFooter", "Go to Footer", false).clicked)
      go_to(app, true);
    sep(row);
    row.vertical([&](tk::Ui& col) {
      const auto* doc = app.active_doc();
      const Sheet* s =
          doc && app.paper.edit ? doc->workbook->sheet(app.paper.edit->sheet) : nullptr;
      bool first = s && s->print.different_first;
      bool odd_even = s && s->print.different_odd_even;
      const bool was_first = first, was_odd_even = odd_even;
      col.checkbox(&first, widgets::tr(col.ctx(), "Different First Page"));
      col.checkbox(&odd_even, widgets::tr(col.ctx(), "Different Odd & Even Pages"));
      if (first != was_first) {
        set_option(app, "differentFirst", first);
      } else if (odd_even != was_odd_even) {
        set_option(app, "differentOddEven", odd_even);
      }
    });
  });
}

}  // namespace cellwright_ui::paper_view
