// The page layout view's page grid, kept per window and rebuilt only when the sheet state or
// the extent the viewport needs changes, and the painting of the pages with their cells.

#include <algorithm>
#include <cmath>
#include <limits>

#include "cellwright_engine/cf.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/paper_view.h"
#include "cellwright_ui/theme.h"
#include "grid/internal.h"
#include "paper_view/internal.h"

namespace cellwright_ui::paper_view {

namespace paper = cellwright_engine::paper;

tk::Rect screen_rect(const Geo& g, const LayoutRect& r) {
  const double l = g.viewport.left, t = g.viewport.top;
  return {static_cast<float>(l + g.zoom * (r.x - g.origin_x)),
          static_cast<float>(t + g.zoom * (r.y - g.origin_y)),
          static_cast<float>(l + g.zoom * (r.x + r.width - g.origin_x)),
          static_cast<float>(t + g.zoom * (r.y + r.height - g.origin_y))};
}

LayoutRect page_rect(const paper::PageGrid& g, std::size_t i, std::size_t j) {
  return {g.gap + static_cast<double>(j) * (g.page_width + g.gap),
          g.gap + static_cast<double>(i) * (g.page_height + g.gap), g.page_width, g.page_height};
}

paper::PageSpan visible_pages(const Geo& g, const paper::PageGrid& grid) {
  const double z = g.zoom > 0 ? g.zoom : 1;
  return grid.pages_in(g.origin_x, g.origin_y, g.origin_x + g.viewport.width() / z,
                       g.origin_y + g.viewport.height() / z);
}

double effective_scale(const Sheet& sheet) {
  const double print = std::clamp(static_cast<double>(sheet.print.scale) / 100.0, 0.1, 4.0);
  const double zoom = std::clamp(static_cast<double>(sheet.zoom) / 100.0, 0.1, 4.0);
  return std::max(print * zoom * 0.8, 0.001);
}

namespace internal {

std::uint32_t round_up(std::uint64_t v, std::uint64_t step) {
  const std::uint64_t r = (v + step - 1) / step * step;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(r, 0xFFFFFFFFu));
}

std::uint32_t plus(std::uint32_t v, std::uint32_t d) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{v} + d, 0xFFFFFFFFu));
}

bool cache_valid(const SheetApp& app, std::size_t sheet_index, const Workbook& wb) {
  const auto& c = app.paper.cache;
  const auto* doc = app.active_doc();
  if (!c.grid || !doc) return false;
  const void* identity = sheet_index < wb.sheets.size()
                             ? static_cast<const void*>(wb.sheets[sheet_index].get())
                             : nullptr;
  return c.doc == doc->uid && c.revision == doc->revision && c.sheet == sheet_index &&
         c.sheet_identity == identity;
}

void store(SheetApp& app, const Workbook& wb, std::size_t sheet_index, GridPtr grid) {
  const auto* doc = app.active_doc();
  auto& c = app.paper.cache;
  c.doc = doc ? doc->uid : 0;
  c.revision = doc ? doc->revision : 0;
  c.sheet = sheet_index;
  c.sheet_identity = sheet_index < wb.sheets.size() ? wb.sheets[sheet_index].get() : nullptr;
  c.grid = std::move(grid);
}

GridPtr build(const Workbook& wb, std::size_t sheet_index, std::uint32_t rows, std::uint32_t cols) {
  auto g = paper::PageGrid::build(wb, sheet_index, rows, cols);
  if (!g) return nullptr;
  return std::make_shared<const paper::PageGrid>(std::move(*g));
}

}  // namespace internal

GridPtr grid_for(SheetApp& app, const Workbook& wb, std::size_t sheet_index, const Sheet& sheet,
                 double viewport_width, double viewport_height, double origin_x, double origin_y) {
  if (!app.active_doc()) return nullptr;
  GridPtr grid;
  if (internal::cache_valid(app, sheet_index, wb)) {
    grid = app.paper.cache.grid;
  } else {
    grid = internal::build(wb, sheet_index, 0, 0);
    if (!grid) return nullptr;
  }
  const double s = effective_scale(sheet);
  const auto [rows, cols] =
      paper::need_for(sheet, origin_x + viewport_width / s, origin_y + viewport_height / s);
  if (!grid->covers(rows, cols)) {
    if (auto bigger = internal::build(wb, sheet_index, internal::round_up(rows, 512),
                                      internal::round_up(cols, 32)))
      grid = std::move(bigger);
  }
  internal::store(app, wb, sheet_index, grid);
  return grid;
}

void ensure_covers(SheetApp& app, const Workbook& wb, std::size_t sheet_index, std::uint32_t row,
                   std::uint32_t col) {
  const bool valid = internal::cache_valid(app, sheet_index, wb);
  if (valid && app.paper.cache.grid->covers(row, col)) return;
  if (valid) {
    const auto& g = *app.paper.cache.grid;
    if (!g.row_bands.empty()) row = std::max(row, g.row_bands.back().second);
    if (!g.col_bands.empty()) col = std::max(col, g.col_bands.back().second);
  }
  if (auto grid = internal::build(wb, sheet_index, internal::plus(row, 64), internal::plus(col, 8)))
    internal::store(app, wb, sheet_index, std::move(grid));
}

namespace {

// The pages painted with their cells in one frame, whatever the zoom: at a small zoom the
// rest show as blank pages rather than costing a frame.
constexpr std::size_t kCellPages = 96;

using grid::intersect;
bool empty_rect(tk::Rect r) { return !(r.right > r.left && r.bottom > r.top); }

tk::Color darker(tk::Color c) {
  const auto f = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(v) * 0.75f)));
  };
  // The opacity stays: the colour is kept premultiplied, and scaling its alpha with the rest
  // would leave a white page white.
  return tk::Color{f(c.r), f(c.g), f(c.b), c.a};
}

}  // namespace

namespace internal {

grid::Geo page_cells_geo(const Geo& geo, const paper::PageGrid& g, std::size_t i, std::size_t j,
                         std::shared_ptr<const grid::Lines> lines) {
  grid::Geo pg;
  pg.lines = std::move(lines);
  pg.rect = geo.viewport;
  // The cells mirror about the grid area's middle, as everything else of the view does.
  if (geo.rtl) {
    pg.rect.left = geo.area.left;
    pg.rect.right = geo.area.right;
  }
  pg.rtl = geo.rtl;
  pg.scale = static_cast<float>(geo.zoom);
  const LayoutRect page = page_rect(g, i, j);
  const tk::Rect printable = screen_rect(geo, {page.x + g.margins[0], page.y + g.margins[2], 1, 1});
  pg.cells_left = printable.left;
  pg.cells_top = printable.top;
  pg.right = geo.viewport.right;
  pg.bottom = geo.viewport.bottom;
  pg.scroll_x = static_cast<float>(g.cols.start(g.col_bands[j].first));
  pg.scroll_y = static_cast<float>(g.rows.start(g.row_bands[i].first));
  return pg;
}

tk::Rect printable_rect(const Geo& geo, const paper::PageGrid& g, std::size_t i, std::size_t j) {
  const LayoutRect page = page_rect(g, i, j);
  return screen_rect(geo, {page.x + g.margins[0], page.y + g.margins[2],
                           std::max(g.page_width - g.margins[0] - g.margins[1], 1.0),
                           std::max(g.page_height - g.margins[2] - g.margins[3], 1.0)});
}

std::optional<grid::Geo> cell_page_geo(const SheetApp& app, std::uint32_t row,
                                       std::uint32_t col) {
  const State& st = app.paper;
  const auto* doc = app.active_doc();
  const Sheet* sheet = app.active_sheet();
  if (!st.last_geo || !st.last_grid || !doc || !sheet) return std::nullopt;
  // The shared line index only when it was built for this very sheet and revision.
  const bool shared = app.grid.lines_sheet == sheet && app.grid.lines_doc == doc->uid &&
                      app.grid.lines_revision == doc->revision;
  for (const VisiblePage& v : st.visible) {
    if (row < v.first_row || row > v.last_row || col < v.first_col || col > v.last_col) continue;
    // Otherwise the sheet's own, made now: a geometry without line indexes has nothing to
    // place its cells by (a cell placed between a change and the next frame).
    return page_cells_geo(*st.last_geo, *st.last_grid, v.page_row, v.page_col,
                          shared ? app.grid.lines : grid::Lines::of(*sheet));
  }
  return std::nullopt;
}

}  // namespace internal

std::optional<tk::Rect> cell_screen_rect(const SheetApp& app, std::uint32_t row,
                                         std::uint32_t col) {
  const Sheet* sheet = app.active_sheet();
  const auto geo = internal::cell_page_geo(app, row, col);
  if (!geo || !sheet) return std::nullopt;
  return geo->screen_cell_rect(*sheet, row, col);
}

std::vector<VisiblePage> paint_pages(SheetApp& app, grid::Canvas& cv, const Geo& geo,
                                     const paper::PageGrid* grid, const Workbook& wb,
                                     std::size_t sheet_index, const Sheet& sheet,
                                     const cellwright_engine::selection::Selection& sel,
                                     cellwright_engine::cf::CfCache& cf,
                                     const theme::Tokens& tokens,
                                     std::vector<grid::Canvas::Piece>& objects) {
  std::vector<VisiblePage> out;
  if (!grid) return out;
  const paper::PageGrid& g = *grid;
  const Colors colors = colors_of(tokens);
  cv.set_clip(geo.viewport);
  cv.fill_rect(geo.viewport, 0, colors.background);
  const tk::Font empty_font{"ui", static_cast<float>(std::clamp(geo.zoom * 14 / 0.8, 8.0, 22.0))};
  const std::string add_data(app.ui_state.language.tr("Click to add data"));
  const bool spanish = app.ui_state.language.is_spanish();
  auto lines = grid::shared_lines(app, sheet);
  if (const auto* doc = app.active_doc()) app.grid.sparks.keep_for(&sheet, doc->uid, doc->revision);
  const paper::PageSpan span = visible_pages(geo, g);
  const auto used = sheet.used_range();
  std::size_t walked = 0, with_cells = 0;
  for (std::size_t j = span.first_col; j <= span.last_col && walked < kMaxPagesPerFrame; ++j) {
    for (std::size_t i = span.first_row; i <= span.last_row && walked < kMaxPagesPerFrame; ++i) {
      ++walked;
      const tk::Rect page = screen_rect(geo, page_rect(g, i, j));
      if (empty_rect(intersect(page, geo.viewport))) continue;
      cv.fill_rect({page.left + 1.5f, page.top + 2, page.right + 1.5f, page.bottom + 2}, 0,
                   colors.shadow);
      cv.fill_rect(page, 0, colors.page);
      if (i >= g.row_bands.size() || j >= g.col_bands.size()) continue;
      const tk::Rect area = intersect(internal::printable_rect(geo, g, i, j), geo.viewport);
      if (empty_rect(area)) continue;
      const grid::Geo pg = internal::page_cells_geo(geo, g, i, j, lines);
      const auto [rf, rl] = g.row_bands[i];
      const auto [cf0, cl] = g.col_bands[j];
      const std::uint32_t r0 = std::clamp(pg.row_at(area.top), rf, rl);
      const std::uint32_t r1 = std::clamp(pg.row_at(area.bottom - 0.5f), rf, rl);
      const std::uint32_t c0 = std::clamp(pg.col_at(area.left), cf0, cl);
      const std::uint32_t c1 = std::clamp(pg.col_at(area.right - 0.5f), cf0, cl);
      if (r0 > r1 || c0 > c1) continue;
      out.push_back({r0, r1, c0, c1, area, i, j});
      if (with_cells >= kCellPages) continue;
      ++with_cells;
      grid::Pane pane{r0, r1, c0, c1, area};
      cv.set_clip(area);
      grid::paint_quadrant(cv, pg, wb, sheet_index, sheet, pane, cf, tokens, spanish,
                           &app.grid.sparks, &app.grid.texts);
      const bool printed = g.prints && i >= g.first_page_row && i <= g.last_page_row && j >= g.first_page_col &&
                           j <= g.last_page_col;
      // A page that does not print but holds cells (before a print area, or beside it) shows
      // them, dimmed as a page that does not print: only a page with nothing on it offers
      // itself for data. Covered, the cells the user entered would be out of sight, the
      // active cell among them.
      const bool holds = !printed && used && used->start.row <= rl && used->end.row >= rf &&
                         used->start.col <= cl && used->end.col >= cf0;
      if (!printed && !holds) {
        cv.set_clip(intersect(page, geo.viewport));
        cv.fill_rect(page, 0, darker(colors.page));
        const tk::Vec2 size = cv.measure(add_data, empty_font);
        const tk::Vec2 c = page.center();
        cv.text({c.x - size.x / 2, c.y - size.y / 2}, add_data, empty_font,
                tk::Color::rgb(150, 150, 150), size.x);
      } else {
        const tk::Rect widened = intersect(intersect(area.expand(3), page), geo.viewport);
        cv.set_clip(widened);
        const tk::Rect glide = sel.ranges.empty()
                                   ? pg.cell_rect(sheet, sel.active.row, sel.active.col)
                                   : pg.range_rect(sheet, sel.ranges.back());
        grid::paint_selection(cv, pg, sheet, sel, glide, tokens, app, pane);
        // The sheet's charts, pictures and shapes where the printed page has them, over its
        // cells and cut at its printable area.
        cv.set_clip(area);
        // Each is moved whole when a right-to-left sheet's view is mirrored, as on the grid.
        for (const auto& o : chartview::paint_objects(app, cv, pg, wb, sheet_index, sheet))
          objects.push_back({o.from, o.to, o.rect});
        if (holds) {
          // Black at a quarter's opacity: the page and its cells at three quarters of their
          // brightness, the shade of the pages that do not print.
          cv.set_clip(intersect(page, geo.viewport));
          cv.fill_rect(page, 0, tk::Color{0, 0, 0, 64});
        }
      }
      cv.set_clip(geo.viewport);
    }
  }
  cv.set_clip(geo.viewport);
  return out;
}

}  // namespace cellwright_ui::paper_view
