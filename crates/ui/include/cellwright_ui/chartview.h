#pragma once
// The screen backend of the chart renderer's primitives: painted into the grid's shape list
// (or straight onto a painter) at an origin and a scale, with colours turned into the
// toolkit's premultiplied ones and text measured in the window's fonts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::grid {
class Canvas;
class Geo;
}  // namespace cellwright_ui::grid
namespace cellwright_model::sheet {
class Sheet;
}
namespace cellwright_model::workbook {
class Workbook;
}
namespace cellwright_model::features {
struct Anchor;
}

namespace cellwright_ui::chartview {

// Alpha 0 is transparent, 255 the colour itself, anything between premultiplied (rounded).
tk::Color rgba(cellwright_chart::Rgba colour);

// The primitives in list order; (x, y) of their space lands at (ox + x × scale, oy + y × scale).
void paint_prims(grid::Canvas& canvas, const std::vector<cellwright_chart::Prim>& prims, float ox,
                 float oy, float scale);
void paint_prims(tk::Painter& painter, const std::vector<cellwright_chart::Prim>& prims, float ox,
                 float oy, float scale);

// The renderer's text widths from the window's interface fonts at the painting scale.
class ScreenMeasure final : public cellwright_chart::Measure {
 public:
  ScreenMeasure(tk::Context& ctx, float scale) : ctx_(&ctx), scale_(scale) {}
  float text_width(std::string_view text, bool bold, float size) const override;

 private:
  tk::Context* ctx_;
  float scale_;
};

// ---- floating objects on the sheet: shapes, pictures, charts and slicers

using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

// The object's rectangle on screen (unmirrored, like the cells). An object that moves and
// sizes with its cells shrinks by the hidden rows and columns it covers.
tk::Rect anchor_rect(const grid::Geo& geo, const Sheet& sheet,
                     const cellwright_model::features::Anchor& anchor);
// Whether the object moves and sizes with its cells and every row, or every column, it
// covers is hidden: it is then neither drawn nor met by a click.
bool hidden_with_cells(const Sheet& sheet, const cellwright_model::features::Anchor& anchor);

// One object as painted: its id, the stretch of canvas shapes it made and its rectangle.
struct Painted {
  std::uint32_t id = 0;
  std::size_t from = 0, to = 0;
  tk::Rect rect;
};
// Every object in the sheet's drawing order (`Sheet::drawing_order`: later above earlier,
// whatever their kinds); those outside the canvas's clip are skipped.
std::vector<Painted> paint_objects(const SheetApp& app, grid::Canvas& canvas, const grid::Geo& geo,
                                   const Workbook& wb, std::size_t sheet_index, const Sheet& sheet);

// The topmost object under a point of the cells area: "slicer", "chart", "image" or "shape",
// its id and its screen rectangle (whose bottom-right corner is the resize handle). The
// selected object, when it is a chart, is hit 4 points around its rectangle, a shape 3, where
// its handles are drawn; every other object exactly, so that a press on a cell beside it
// selects the cell. On a sheet with frozen panes each pane shows an object as its own scroll
// places it: one anchored below or right of the frozen panes is hit only where it shows, never
// over the frozen rows and columns that cover it; one anchored in them is hit on its part in
// them, and on its part beyond the split where the scrolling panes have moved it, as painted.
struct Hit {
  std::string kind;
  std::uint32_t id = 0;
  tk::Rect rect;
  friend bool operator==(const Hit&, const Hit&) = default;
};
std::optional<Hit> hit(const grid::Geo& geo, const Sheet& sheet, float x, float y,
                       std::optional<std::uint32_t> selected = std::nullopt);

// A click on a slicer: its id and the item's text, or no item for the clear-filter icon.
struct SlicerClick {
  std::uint32_t id = 0;
  std::optional<std::string> item;
  friend bool operator==(const SlicerClick&, const SlicerClick&) = default;
};
std::optional<SlicerClick> slicer_click(const grid::Geo& geo, const Sheet& sheet,
                                        const Workbook& wb, std::size_t sheet_index, float x,
                                        float y,
                                        std::optional<std::uint32_t> selected = std::nullopt);

struct SlicerLayout {
  tk::Rect header, clear;
  std::vector<tk::Rect> items;
};
SlicerLayout slicer_layout(tk::Rect rect, std::size_t items, std::uint32_t columns, float s);

// The frame of the selected object: a grey outline outside it and eight round handles.
void selection_frame(grid::Canvas& canvas, tk::Rect rect);

// An ink stroke's points, "x,y" pieces separated by ";"; pieces that are not two finite
// numbers are skipped.
std::vector<tk::Vec2> ink_points(std::string_view text);

// Segments an arc from `start` to `end` is drawn with: one per 0.05 radians, 2 to 400.
int arc_segments(float start, float end);

}  // namespace cellwright_ui::chartview
