#pragma once
// Steps of the page layout view shared between its source files.

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cellwright_ui/grid.h"
#include "cellwright_ui/paper_view.h"
#include "cellwright_ui/theme.h"

namespace cellwright_engine::cf {
class CfCache;
}
namespace cellwright_engine::selection {
class Selection;
}

namespace cellwright_ui::paper_view {

// Pages visited per frame, and per ruler axis.
inline constexpr std::size_t kMaxPagesPerFrame = 2000;
inline constexpr std::size_t kMaxRulerPages = 201;

// The view's colours, from the window's theme tokens.
struct Colors {
  tk::Color background, page, shadow;
  tk::Color ruler_bg, ruler_page, ruler_printable, ruler_text, ruler_line;
};
// The ruler's printable span takes the field colour, so that its figures in the header text
// colour read in both themes.
inline Colors colors_of(const theme::Tokens& t) {
  return {t.canvas, t.sheet, t.shadow, t.bg, t.header_bg, t.field_bg, t.header_text, t.header_line};
}

std::vector<VisiblePage> paint_pages(SheetApp& app, grid::Canvas& cv, const Geo& geo,
                                     const cellwright_engine::paper::PageGrid* grid,
                                     const Workbook& wb, std::size_t sheet_index,
                                     const Sheet& sheet,
                                     const cellwright_engine::selection::Selection& sel,
                                     cellwright_engine::cf::CfCache& cf,
                                     const theme::Tokens& tokens,
                                     std::vector<grid::Canvas::Piece>& objects);
void paint_rulers(SheetApp& app, tk::Painter& painter, const RulerFrame& frame, const Geo& geo,
                  const cellwright_engine::paper::PageGrid& grid, const theme::Tokens& tokens);
void paint_headers_footers(SheetApp& app, tk::Context& ctx, tk::Painter& painter, const Geo& geo,
                           const cellwright_engine::paper::PageGrid& grid, const Workbook& wb,
                           std::size_t sheet_index, const Sheet& sheet);
// The rulers' part of the frame's interaction.
// `h` and `v` are the rulers' areas, taken before the cells' own so that a press on a ruler
// is the ruler's.
void ruler_interaction(SheetApp& app, tk::Ui& ui, const Geo& geo,
                       const cellwright_engine::paper::PageGrid& grid, const Sheet& sheet,
                       const tk::Response& h, const tk::Response& v);
// The header and footer part: clicks on zones, the open editor.
// The click areas of the open editor's other two sections, taken before the cells' area.
using SectionAreas = std::array<std::optional<tk::Response>, 3>;
SectionAreas section_areas(SheetApp& app, tk::Ui& ui, const Geo& geo,
                           const cellwright_engine::paper::PageGrid& grid);
void hf_interaction(SheetApp& app, tk::Ui& ui, const tk::Response& response,
                    const SectionAreas& areas, const Geo& geo,
                    const cellwright_engine::paper::PageGrid& grid, const Sheet& sheet,
                    std::size_t sheet_index);

Margins margins_of(const Sheet& sheet);

// A right-to-left sheet's view is laid out left to right and shown mirrored about the middle
// of the grid area, as the grid shows such a sheet: these turn a point or rectangle between
// the screen and the layout (either way: the mirror is its own inverse). Unchanged otherwise.
inline float mirror_x(const Geo& geo, float x) {
  return geo.rtl ? geo.area.left + geo.area.right - x : x;
}
inline tk::Vec2 mirrored(const Geo& geo, tk::Vec2 p) { return {mirror_x(geo, p.x), p.y}; }
inline tk::Rect mirrored(const Geo& geo, tk::Rect r) {
  return geo.rtl ? tk::Rect{mirror_x(geo, r.right), r.top, mirror_x(geo, r.left), r.bottom} : r;
}
// The third of a page's printable width, in the layout, where a header or footer section is
// shown (0 left, 1 centre, 2 right), and the section shown in a third: a right-to-left sheet's
// sections keep their sides on the mirrored page, as they print.
inline int layout_third(const Geo& geo, int section) { return geo.rtl ? 2 - section : section; }
// Paints through `paint`; for a right-to-left sheet its shapes are collected first and shown
// mirrored, texts moved but never flipped.
void paint_mirrored(tk::Painter& painter, const Geo& geo,
                    const std::function<void(tk::Painter&)>& paint);

namespace internal {
std::uint32_t round_up(std::uint64_t v, std::uint64_t step);
std::uint32_t plus(std::uint32_t v, std::uint32_t d);
bool cache_valid(const SheetApp& app, std::size_t sheet_index, const Workbook& wb);
GridPtr build(const Workbook& wb, std::size_t sheet_index, std::uint32_t rows, std::uint32_t cols);
// The geometry of the printed page showing a cell in the last frame, as page_cells_geo gives
// it; none when no page showed the cell.
std::optional<grid::Geo> cell_page_geo(const SheetApp& app, std::uint32_t row, std::uint32_t col);
grid::Geo page_cells_geo(const Geo& geo, const cellwright_engine::paper::PageGrid& g,
                         std::size_t page_row, std::size_t page_col,
                         std::shared_ptr<const grid::Lines> lines);
tk::Rect printable_rect(const Geo& geo, const cellwright_engine::paper::PageGrid& g,
                        std::size_t page_row, std::size_t page_col);
}  // namespace internal

}  // namespace cellwright_ui::paper_view
