#pragma once
// The page layout view: the active sheet shown as the pages it prints, with rulers whose
// margin markers can be dragged and headers and footers edited in place, and the Header &
// Footer ribbon tab that goes with that editing. Page geometry is in layout units (the
// sheet's own unit of row heights and column widths, 0.75 × print scale points of paper);
// the screen is layout × zoom.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_engine/paper.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/i18n.h"
#include "cellwright_ui/tk.h"

namespace cellwright_model::sheet {
class Sheet;
}
namespace cellwright_model::workbook {
class Workbook;
}
namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::paper_view {

using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;
using GridPtr = std::shared_ptr<const cellwright_engine::paper::PageGrid>;

// ---- geometry and the page grid cache

// The screen mapping of one frame: the cell viewport, the view origin in layout units, the
// zoom (screen points per layout unit) and the reading direction, with the grid area the
// rulers are mirrored in.
struct Geo {
  tk::Rect viewport;
  double origin_x = 0, origin_y = 0;
  double zoom = 0.8;
  bool rtl = false;
  tk::Rect area;
};

struct LayoutRect {
  double x = 0, y = 0, width = 0, height = 0;
};
tk::Rect screen_rect(const Geo& geo, const LayoutRect& r);
// The rectangle of page (row, column) in layout units.
LayoutRect page_rect(const cellwright_engine::paper::PageGrid& grid, std::size_t page_row,
                     std::size_t page_col);
cellwright_engine::paper::PageSpan visible_pages(const Geo& geo,
                                                 const cellwright_engine::paper::PageGrid& grid);
// Screen points per layout unit for a sheet: print scale × sheet zoom × 0.8.
double effective_scale(const Sheet& sheet);

// The grid of one sheet state; the sheet's identity is the address of its shared data, so any
// replacement of the sheet invalidates it.
struct GridCache {
  std::uint64_t doc = 0, revision = 0;
  std::size_t sheet = 0;
  const void* sheet_identity = nullptr;
  GridPtr grid;
};

GridPtr grid_for(SheetApp& app, const Workbook& wb, std::size_t sheet_index, const Sheet& sheet,
                 double viewport_width, double viewport_height, double origin_x, double origin_y);
void ensure_covers(SheetApp& app, const Workbook& wb, std::size_t sheet_index, std::uint32_t row,
                   std::uint32_t col);

// The part of a page's printable area that is on screen, and its cells.
struct VisiblePage {
  std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
  tk::Rect rect;
  std::size_t page_row = 0, page_col = 0;
};

// ---- margins and rulers

enum class Edge : std::uint8_t { Left, Right, Top, Bottom, Header, Footer };
std::string_view key(Edge e);
std::string_view label(Edge e);  // untranslated
inline bool horizontal(Edge e) { return e == Edge::Left || e == Edge::Right; }

using Margins = std::array<float, 6>;  // inches, in the order of `Edge`

struct RulerDrag {
  std::size_t sheet = 0;
  std::size_t page = 0;
  float preview_value = 0;
  GridPtr preview;
  float start = 0;
  float value = 0;
  Edge edge = Edge::Left;
};

// The sheet area with its rulers, as the last frame laid it out.
struct RulerFrame {
  float left = 0, top = 0, right = 0;
};
inline constexpr float kRuler = 18;

struct RulerRects {
  tk::Rect horizontal, vertical;
};
RulerRects ruler_rects(const RulerFrame& frame, const Geo& geo);

// The new margin in inches for a marker dragged to `position` points from the page's left
// (left, right) or top edge; none when the geometry cannot give one.
std::optional<float> margin_from_drag(Edge edge, const Margins& margins, double position,
                                      double paper_width, double paper_height);

// Inches for English, centimetres for every other language.
struct RulerUnit {
  double points_per_unit = 0;
  int subdivisions = 4;
  bool cm = false;
};
RulerUnit ruler_unit(i18n::Language language, double zoom, float print_scale);
// The parameters of the page setup command a released margin marker sends: the margin in
// inches to two decimals, as the marker's tip showed it (a float's binary tail is not kept).
std::string margin_drag_params(std::size_t sheet, Edge edge, float inches);
// "Left Margin: 1.00 in", or in centimetres: "…: 2.54 cm".
std::string margin_tip(i18n::Language language, Edge edge, float inches);

GridPtr with_dragged_margin(SheetApp& app, const Workbook& wb, std::size_t sheet_index,
                            GridPtr grid);

// ---- headers and footers

enum class Variant : std::uint8_t { Normal = 0, Even = 1, First = 2 };
// The variant a page of the given number uses (a page outside the printed range is number 1).
Variant variant_for(const Sheet& sheet, std::size_t page_number);
std::string_view variant_key(Variant v, bool footer);

struct HfEdit {
  std::optional<std::size_t> pending_cursor;
  std::array<std::string, 3> sections;
  std::array<std::string, 3> originals;
  std::string saved_tab;
  std::size_t sheet = 0;
  std::size_t page_row = 0, page_col = 0;
  int section = 1;
  std::size_t cursor = 0;  // characters
  bool footer = false;
  bool focus_request = false;
  Variant variant = Variant::Normal;
};

// The three section rectangles of a zone on screen.
std::array<tk::Rect, 3> section_rects(const Geo& geo, const cellwright_engine::paper::PageGrid& g,
                                      std::size_t page_row, std::size_t page_col, bool footer);

bool begin(SheetApp& app, std::size_t sheet_index, const Sheet& sheet, std::size_t page_row,
           std::size_t page_col, int section, bool footer);
void commit(SheetApp& app);
void cancel(SheetApp& app);
void go_to(SheetApp& app, bool footer);
void insert_field(SheetApp& app, std::string_view text);
void set_option(SheetApp& app, std::string_view key, bool value);
// The Header or Footer menu's choice `index` (0 "(none)" … 6): stores the preset and ends
// the edit.
void apply_preset(SheetApp& app, bool footer, std::size_t index);
// The presets' stored texts, in menu order.
const std::array<std::string_view, 7>& preset_codes();

// ---- per-window state

struct State {
  GridCache cache;
  std::optional<RulerDrag> drag;
  std::optional<RulerFrame> ruler_frame;
  std::optional<HfEdit> edit;
  // One-shot: start editing the header of the first printed page.
  bool start_header = false;
  // The cell a drag over the pages' cells began on: the selection runs from it to the cell
  // under the pointer, as in the normal grid.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> select_anchor;
  // A drag of the fill handle: the range filled from and the range it reaches (A1 texts).
  std::optional<std::pair<std::string, std::string>> fill;
  // A chart, picture or shape moved or resized on a page, grabbed as the normal grid grabs
  // one: its moves and sizes are the ones the grid writes for the same move over the cells.
  std::optional<grid::GridDrag::ObjectGrab> object;
  // The page (row, column) whose cells that drag was last over.
  std::optional<std::pair<std::size_t, std::size_t>> object_page;
  // The pages seen in the last frame's painting.
  std::vector<VisiblePage> visible;
  // The view's geometry and the page grid of the last frame, for what places a cell on screen
  // between frames (the control channel's cell clicks).
  std::optional<Geo> last_geo;
  GridPtr last_grid;
};

// ---- the frame

// One frame of a sheet in page layout view in the grid's rectangle: pages, rulers, headers and
// footers, and the interaction. False when the sheet cannot be laid out, so that the grid
// shows it normally.
bool show(SheetApp& app, tk::Ui& ui, tk::Rect grid_rect);
// Where a cell is on screen in the page layout view as last drawn: on the first page showing
// it; none when no page shows it.
std::optional<tk::Rect> cell_screen_rect(const SheetApp& app, std::uint32_t row,
                                         std::uint32_t col);
// The Header & Footer tab's body; nothing without an edit.
void ribbon_tab(SheetApp& app, tk::Ui& ui);
void sep(tk::Ui& ui);

}  // namespace cellwright_ui::paper_view
