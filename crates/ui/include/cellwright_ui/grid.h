#pragma once
// The sheet grid: where rows and columns lie on the screen (`Geo`), the frame that paints the
// active sheet pane by pane, and the pointer and keyboard interaction on it. Sheet lengths
// (widths, heights, scroll offsets) are sheet points; everything on screen is screen points,
// screen = sheet × scale.

#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_model/line_index.h"
#include "cellwright_model/style.h"
#include "cellwright_ui/selection_glide.h"
#include "cellwright_ui/tk.h"

namespace cellwright_model::sheet {
class Sheet;
}
namespace cellwright_model::workbook {
class Workbook;
}
namespace cellwright_engine::cf {
class CfCache;
struct CfLook;
}  // namespace cellwright_engine::cf
namespace cellwright_engine::cmd::data {
class DropDownIndex;
class DropDownList;
}  // namespace cellwright_engine::cmd::data
namespace cellwright_calc::recalc {
class OneOff;
}
namespace cellwright_model::features {
struct SparklineGroup;
}
namespace cellwright_engine::selection {
class Selection;
}
namespace cellwright_ui::theme {
struct Tokens;
}
namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::grid {

using cellwright_core::addr::RangeRef;
using cellwright_model::sheet::Sheet;
using cellwright_model::workbook::Workbook;

inline constexpr std::uint32_t kRows = 1048576;
inline constexpr std::uint32_t kCols = 16384;

// The line indexes and outline depths of one sheet, built once per sheet state and shared by
// every geometry of it: a file that gives each of a million rows its own height pays for the
// index once, not once per geometry.
// An outline group of rows or columns: its lines, its level and whether it is collapsed.
struct OutlineGroup {
  std::uint32_t first = 0, last = 0;
  std::uint8_t level = 1;
  bool collapsed = false;
};

struct Lines {
  cellwright_model::sheet::LineIndex rows;
  cellwright_model::sheet::LineIndex cols;
  std::uint8_t row_levels = 0;
  std::uint8_t col_levels = 0;
  // The outline groups, found once per sheet state: the outline bar lays them out each frame.
  std::vector<OutlineGroup> row_groups, col_groups;
  static std::shared_ptr<const Lines> of(const Sheet& sheet);
};

// The geometry of one grid frame.
class Geo {
 public:
  std::shared_ptr<const Lines> lines;
  tk::Rect rect;
  float cells_left = 0, cells_top = 0, right = 0, bottom = 0;
  float scroll_x = 0, scroll_y = 0;
  float scale = 0.8f;
  float row_header_width = 0, col_header_height = 0;
  float row_gutter = 0, col_gutter = 0;
  std::uint32_t frozen_rows = 0, frozen_cols = 0;
  float frozen_width = 0, frozen_height = 0;
  bool rtl = false;

  // Normal-view geometry; `lines` are the sheet's shared indexes when the caller keeps them.
  static Geo make(const Sheet& sheet, tk::Rect rect, float scroll_x, float scroll_y,
                  std::shared_ptr<const Lines> lines = nullptr);

  const cellwright_model::sheet::LineIndex& rows() const { return lines->rows; }
  const cellwright_model::sheet::LineIndex& cols() const { return lines->cols; }

  float x(std::uint32_t col) const;
  float y(std::uint32_t row) const;
  std::uint32_t col_at(float x) const;
  std::uint32_t row_at(float y) const;
  std::pair<std::uint32_t, std::uint32_t> cell_at(float x, float y) const;  // (row, col)
  bool in_cells(float x, float y) const;
  tk::Rect cell_rect(const Sheet& sheet, std::uint32_t row, std::uint32_t col) const;
  tk::Rect range_rect(const Sheet& sheet, const RangeRef& range) const;
  std::vector<tk::Rect> range_panes(const RangeRef& range) const;
  tk::Rect screen_cell_rect(const Sheet& sheet, std::uint32_t row, std::uint32_t col) const;
  bool hidden_under_frozen(const Sheet& sheet, std::uint32_t row, std::uint32_t col) const;
  float scroll_top_of(const Sheet& sheet, std::uint32_t row) const;
  float scroll_left_of(const Sheet& sheet, std::uint32_t col) const;
  tk::Rect cells_rect() const { return {cells_left, cells_top, right, bottom}; }
  // x mirrored about the grid's middle on a right-to-left sheet.
  float mirror_x(float x) const { return rtl ? rect.left + rect.right - x : x; }
};

// Points given in sheet points from the sheet's top-left corner, on screen.
std::vector<tk::Vec2> sheet_point_to_screen(const Geo& geo, const Sheet& sheet,
                                            const std::vector<tk::Vec2>& points);

// One pane of the frame: its rows, columns and clip rectangle.
struct Pane {
  std::uint32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  tk::Rect clip;
  bool empty() const { return r0 > r1 || c0 > c1; }
};
// The scrolling pane, then the frozen rows, the frozen columns and the corner.
std::vector<Pane> panes(const Geo& geo);

// ---- the frame's shape list

// Shapes painted by the grid before they reach the window: a slot may be reserved and filled
// later, and a stretch of shapes mirrored for a right-to-left sheet, before all are painted.
class Canvas {
 public:
  explicit Canvas(tk::Rect clip, tk::Context* ctx = nullptr) : clip_(clip), ctx_(ctx) {}
  tk::Rect clip() const { return clip_; }
  // The laid-out size of one line of text in the window's fonts (an estimate without one).
  tk::Vec2 measure(std::string_view text, const tk::Font& font) const;
  void set_clip(tk::Rect clip) { clip_ = clip; }

  void fill_rect(tk::Rect r, float radius, tk::Color c);
  void stroke_rect(tk::Rect r, float radius, float width, tk::Color c);
  void line(tk::Vec2 a, tk::Vec2 b, float width, tk::Color c);
  void polyline(std::vector<tk::Vec2> pts, float width, tk::Color c, bool closed = false);
  void polygon(std::vector<tk::Vec2> pts, tk::Color fill);
  void fill_circle(tk::Vec2 c, float radius, tk::Color col);
  void stroke_circle(tk::Vec2 c, float radius, float width, tk::Color col);
  // Text whose laid-out width is `width` (kept so that mirroring can move it whole).
  void text(tk::Vec2 min, std::string text, const tk::Font& font, tk::Color c, float width,
            float angle = 0);
  // A dashed line or closed path: dashes `dash` long with gaps `gap`, the pattern shifted by
  // `phase` along the path.
  void dashed(const std::vector<tk::Vec2>& pts, bool closed, float dash, float gap, float phase,
              float width, tk::Color c);
  // A picture stretched over the rectangle, tinted.
  void picture(tk::Rect r, const tk::Texture& texture,
               tk::Color tint = tk::Color::rgb(255, 255, 255));
  // One of the window's icons (`icons::paint`) in the largest square centred in `r`; nothing
  // without the window's context.
  void icon(tk::Rect r, int icon, tk::Color c);
  tk::Context* context() const { return ctx_; }
  void add(tk::Shape s);

  std::size_t size() const { return shapes_.size(); }
  std::size_t reserve_slot();
  void replace(std::size_t index, tk::Shape s);
  const std::vector<tk::Shape>& shapes() const { return shapes_; }
  std::vector<tk::Shape>& shapes() { return shapes_; }
  // The shapes [from, to) of one floating object, moved as one piece so that `rect` lands
  // mirrored; their clips are moved with them (the object clips in the terms it is moved from).
  struct Piece {
    std::size_t from = 0, to = 0;
    tk::Rect rect;
  };
  // Mirrors the shapes [from, to) about x = axis / 2 (axis = left + right of the grid): text is
  // moved, not flipped; the pieces in `moved` (objects) are moved whole, unturned.
  void mirror(std::size_t from, std::size_t to, float axis, const std::vector<Piece>& moved = {});
  void paint(tk::Painter& painter) const;
  // Paints the shapes and hands them over to the painter's record, leaving none.
  void flush(tk::Painter& painter);

 private:
  tk::Rect clip_;
  tk::Context* ctx_ = nullptr;
  std::vector<tk::Shape> shapes_;
};

// One shape mirrored about x = axis / 2.
tk::Shape mirror_shape(const tk::Shape& s, float axis);

// ---- cell painting

// The effective look of one cell: its style with table and conditional formats laid over.
// A style that nothing lays over is the workbook's own, not a copy: it lives as long as the
// workbook.
struct Look {
  const cellwright_model::style::Style* shared = nullptr;
  std::shared_ptr<const cellwright_model::style::Style> own;
  std::optional<tk::Color> fill;
  // A hatched or dotted pattern drawn in this colour over `fill`, its background.
  std::optional<tk::Color> pattern_ink;
  // The style's gradient is drawn over `fill` (no rule's fill stands in its place).
  bool gradient = false;
  tk::Color font_color;
  const cellwright_model::style::Style& style() const { return own ? *own : *shared; }
};
std::pair<Look, std::optional<cellwright_engine::cf::CfLook>> look(
    const Workbook& wb, std::size_t sheet_index, const Sheet& sheet, std::uint32_t row,
    std::uint32_t col, cellwright_engine::cf::CfCache& cf);
// The values of the shown sheet's sparklines, evaluated once per document revision rather than
// in every frame that shows them (a frame paints many, and a source may be a large range).
struct SparkValues {
  const void* sheet = nullptr;
  std::uint64_t doc = 0, revision = 0;
  std::map<std::size_t, std::vector<std::optional<double>>> values;  // by sparkline index
  // The axis ends of the groups that draw all their members on one axis (the sparkline
  // renderer's GroupExtents).
  std::map<const cellwright_model::features::SparklineGroup*,
           std::optional<std::pair<double, double>>>
      extents;
  // One evaluation thread kept for all of them.
  std::shared_ptr<cellwright_calc::recalc::OneOff> evaluator;

  // Forgets what was kept for another sheet, document or revision.
  void keep_for(const void* sheet, std::uint64_t doc, std::uint64_t revision);
  const std::vector<std::optional<double>>& of(const Workbook& wb, std::size_t sheet_index,
                                               const Sheet& sheet, std::size_t index);
  // Evaluates those of the listed sparklines not kept yet, together.
  void prepare(const Workbook& wb, std::size_t sheet_index, const Sheet& sheet,
               const std::vector<std::size_t>& indexes);
};

// What the text step of cell painting worked out for each cell, kept from frame to frame:
// formatting a number and measuring its text cost more than the rest of a cell's painting.
// An entry serves only while its cell shows the same value in the same number format and font
// (it keeps what it was made from and is made afresh otherwise); all are dropped for another
// sheet, another window, or when the window builds a font atlas, after which a text may
// measure otherwise.
class CellTextMemo {
 public:
  struct Entry;
  // Forgets everything unless it was kept for this sheet and window's fonts.
  void keep_for(const void* sheet, const tk::Context* ctx);
  Entry& at(std::uint32_t row, std::uint32_t col);

 private:
  struct Table;
  std::shared_ptr<Table> table_;
};

void paint_quadrant(Canvas& canvas, const Geo& geo, const Workbook& wb, std::size_t sheet_index,
                    const Sheet& sheet, const Pane& pane, cellwright_engine::cf::CfCache& cf,
                    const theme::Tokens& tokens, bool spanish, SparkValues* sparks = nullptr,
                    CellTextMemo* texts = nullptr);
void paint_border(Canvas& canvas, tk::Vec2 a, tk::Vec2 b, cellwright_model::style::BorderStyle st,
                  tk::Color c);
tk::Rect filter_button_rect(const Geo& geo, const Sheet& sheet, std::uint32_t row,
                            std::uint32_t col);
// Round half away from zero.
float round_away(float v);

// ---- the gesture in progress and the last click

struct GridDrag {
  enum class Mode : std::uint8_t {
    None,
    Cells,
    Rows,
    Columns,
    MoveColumns,
    ColumnWidth,
    RowHeight,
    Fill,
    Freeze,
    MoveSelection,
    Object
  };
  Mode mode = Mode::None;
  std::uint32_t anchor = 0;               // Rows, Columns: anchor line; ColumnWidth/RowHeight: line
  float press = 0;                        // ColumnWidth: pointer x at the press; RowHeight: y
  float size_at_press = 0;                // sheet units
  std::optional<RangeRef> target;         // Fill; MoveColumns: the block
  bool valid = false;                     // MoveColumns
  std::uint32_t before = 0;               // MoveColumns
  bool column_bar = false;                // Freeze
  std::optional<std::uint32_t> boundary;  // Freeze
  std::uint32_t grab_row = 0, grab_col = 0;  // MoveSelection
  bool moved = false;
  std::uint32_t to_row = 0, to_col = 0;
  // Object: moved or resized, which one, the pointer at the press, and its anchor and size
  // then (sheet units).
  struct ObjectGrab {
    bool resize = false;
    // Which handle resizes: 0 the bottom-right corner (a picture keeps its proportions there),
    // 'r' the middle of the right edge (the width alone), 'b' the bottom edge's (the height).
    char side = 0;
    std::string kind;  // "chart", "image", "shape" or "slicer"
    std::uint32_t id = 0;
    tk::Vec2 press;
    std::uint32_t row = 0, col = 0;
    float dx = 0, dy = 0, width = 0, height = 0;
    // The undo depth once the drag's first step was taken: later steps of this drag fold into
    // that one, so one drag is one undo step (and two drags, even of one object, are two).
    std::optional<std::size_t> undo_mark;
  };
  ObjectGrab object;
};

// The pages of the page break preview for one document state and sheet.
struct PageList {
  std::uint64_t doc = 0, revision = 0;
  std::size_t sheet = 0;
  std::vector<std::pair<std::uint64_t, RangeRef>> pages;  // (page number, range)
};

struct GridClick {
  std::uint32_t row = 0, col = 0;
  double time_ms = 0;
};

// The wheel-zoom accumulator and zoom glide of the active sheet.
struct WheelZoom {
  std::uint64_t doc = 0;
  std::size_t sheet = 0;
  double last_wheel = 0;  // seconds
  float accumulator = 0;
  bool gliding = false;
  std::uint16_t target = 100;
  std::uint16_t expected = 100;
};

struct CopyMarquee {
  std::uint64_t doc = 0;
  std::size_t sheet = 0;
  RangeRef bounds;
  std::vector<RangeRef> ranges;
};

struct FilterList;

struct GridState {
  // The tab whose name is being edited, and the text.
  std::optional<std::pair<std::size_t, std::string>> rename;
  // The grid's rectangle as drawn in the last frame (headers included).
  std::optional<tk::Rect> last_rect;
  // The cell area of the last frame on screen (mirrored on a right-to-left sheet).
  std::optional<tk::Rect> cells_rect;
  std::optional<Geo> last_geo;
  bool gesture_active = false;
  bool popup_open = false;
  // A double-click acted on (an autofit or a fill down) and the release of its second press
  // not seen yet: that release is the end of the double-click, not a click on the cell under
  // the pointer, which would give up the filled block for that one cell.
  bool double_click_taken = false;

  GridDrag drag;
  std::optional<GridClick> last_click;
  std::optional<WheelZoom> wheel_zoom;
  selection_glide::SelectionGlide glide;
  bool reveal_moving_end = false;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> hover_cell;
  std::optional<tk::Vec2> cell_menu;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> validation_list;
  // The item of the open validation list that Up, Down and Enter act on (-1: none yet).
  int validation_pick = -1;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> filter_menu;
  tk::Vec2 filter_menu_at;
  std::optional<std::pair<bool, tk::Vec2>> header_menu;  // (row header, anchor)
  std::optional<CopyMarquee> copy_marquee;
  float marquee_phase = 0;
  bool focused = false;
  // The last pointer position seen while dragging, for scrollbar movements.
  std::optional<tk::Vec2> last_drag_pointer;
  // A pointer button went down this frame, and whether one was down at the last frame's end:
  // pop-ups close on a press outside them.
  bool pointer_pressed = false;
  bool pointer_was_down = false;
  // The drop-down's search box has had the keyboard focus once.
  bool filter_search_focused = false;
  // The shared line indexes of the sheet shown, with what they were built for.
  std::shared_ptr<const Lines> lines;
  const void* lines_sheet = nullptr;
  std::uint64_t lines_doc = 0, lines_revision = 0;
  // The used range of the sheet shown (the scrollbars' extent), kept the same way: finding it
  // reads every row of the sheet, too much for every frame of a large one.
  std::optional<RangeRef> used;
  bool used_known = false;
  const void* used_sheet = nullptr;
  std::uint64_t used_doc = 0, used_revision = 0;
  SparkValues sparks;
  CellTextMemo texts;
  // The conditional formats' looks of the workbook state drawn last: a workbook is
  // never changed in place (an edit makes a new one), so while the frame draws the
  // same workbook, sheet and day, every rule's outcome is what it was. Made anew
  // after any change (following the one before, whose looks stand in for those not worked
  // out yet); each frame is a pass of its own that goes on with what the last one left. The
  // workbook is only watched, not held: a closed document's memory is not kept for it.
  struct KeptLooks {
    std::weak_ptr<const cellwright_model::workbook::Workbook> workbook;
    std::size_t sheet = 0;
    double day = 0;
    std::shared_ptr<cellwright_engine::cf::CfCache> cache;
  } cf_looks;
  // The pen's stroke being drawn, in sheet units.
  std::vector<tk::Vec2> pen_stroke;
  std::optional<PageList> page_list_cache;
  // The drop-down lists of the last column listed, kept up to date across edits: a long
  // column takes long to read, and an edit changes few of its entries. The list last shown is
  // kept beside it, so that an opening on an unchanged list finds its lowered texts.
  std::shared_ptr<cellwright_engine::cmd::data::DropDownIndex> filter_index;
  std::shared_ptr<const FilterList> filter_list;
  // A long column's list read ahead on a worker while the pointer rests on its drop-down
  // button, for the document state of then; taken into the index the frame after it is done,
  // or at the click, which waits only for the rest. The worker holds its own snapshot, and the
  // future joins it when the grid goes.
  struct FilterPreparation {
    std::uint64_t doc = 0;
    std::size_t sheet = 0;
    std::uint32_t column = 0;
    std::future<std::shared_ptr<cellwright_engine::cmd::data::DropDownIndex>> index;
    // Set when another column was opened meanwhile: the index then holds that one.
    bool stale = false;
  };
  std::shared_ptr<FilterPreparation> filter_prep;
  // The lists of other columns listed before, each kept in an index of its own (the column
  // listed last is `filter_index`'s), by sheet and column with the order they were last
  // used in: going back to a column brings its list up to date rather than reading it
  // again. At most kKeptFilterLists, the one used longest ago dropped first; they follow the
  // document in front.
  struct KeptFilterList {
    std::shared_ptr<cellwright_engine::cmd::data::DropDownIndex> index;
    std::uint64_t used = 0;
  };
  std::map<std::pair<std::size_t, std::uint32_t>, KeptFilterList> filter_kept;
  std::uint64_t filter_kept_doc = 0, filter_kept_clock = 0;
  // Long columns opened before their lists were read: each read on a worker of its own while
  // the drop-down shows, its values listed when the read is done (a read is never dropped
  // unfinished, which would wait for it).
  std::vector<std::shared_ptr<FilterPreparation>> filter_openings;
  // Where the pointer was over a drop-down button the frame before.
  std::optional<tk::Vec2> filter_hover_at;
  // The document state whose drawn drop-down buttons' lists were read ahead as the buttons
  // showed, and the columns taken so far: each once a state, so that a click that comes
  // without a rest finds the list read.
  std::weak_ptr<const cellwright_model::workbook::Workbook> filter_read_when_drawn;
  std::vector<std::uint32_t> filter_read_columns;
  std::uint64_t filter_preps_adopted = 0;
  // The openings whose values were read on a worker, and the frames that showed a drop-down
  // still without its values: counts a script compares before and after an opening to know
  // how its list came, where the pictures could only say how soon.
  std::uint64_t filter_worker_openings = 0;
  std::uint64_t filter_waiting_frames = 0;
};

// ---- context menus and drop-downs

// One entry of a context menu; the label "-" is a separator.
struct MenuEntry {
  std::string label;
  std::string id;
  bool separator() const { return label == "-"; }
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};
// The entry offered for the session's clipboard: insert the copied or cut cells.
std::optional<MenuEntry> insert_copied_item(const SheetApp& app);
std::vector<MenuEntry> header_menu_items(const SheetApp& app, bool rows);
std::vector<MenuEntry> cell_menu_items(const SheetApp& app);
// What choosing an entry does: clipboard, dialogs, filtering by the active value, commands.
void run_menu_entry(SheetApp& app, tk::Context& ctx, const std::string& id);

// A column's drop-down values (text, checked when the drop-down opens) and, from the first
// search on, each text lower-cased once. Shared, never changed but for that: reopening the
// drop-down on the same list reuses it.
struct FilterList {
  explicit FilterList(std::shared_ptr<const cellwright_engine::cmd::data::DropDownList> values);
  explicit FilterList(const std::vector<std::pair<std::string, bool>>& values);
  std::shared_ptr<const cellwright_engine::cmd::data::DropDownList> values;
  std::size_t size() const;
  const std::string& text(std::size_t i) const;
  const std::vector<std::string>& lowered() const;

 private:
  mutable std::once_flag lowered_once_;
  mutable std::vector<std::string> lowered_;
};

// The autofilter drop-down's values being edited and its search text.
struct FilterEdit {
  FilterEdit(std::vector<std::pair<std::string, bool>> values, std::string search);
  explicit FilterEdit(std::shared_ptr<const FilterList> list);
  std::shared_ptr<const FilterList> list;
  // Each value's checked state as edited (one per value of the list).
  std::vector<char> checked;
  std::string search;
  // The values the search shows (as indexes) for the search text they were found for.
  std::vector<std::size_t> visible = {};
  std::optional<std::string> visible_for = std::nullopt;

  std::size_t size() const { return checked.size(); }
  const std::string& text(std::size_t i) const { return list->text(i); }
};
// Brings `visible` up to date with the search text.
void filter_refresh(FilterEdit& edit);
bool filter_value_visible(std::string_view value, std::string_view search);
bool filter_all_visible_checked(const FilterEdit& edit);
// Checks or unchecks every value the search shows; hidden ones keep their state.
void filter_set_visible(FilterEdit& edit, bool on);
// The "data.filterBy" parameters of Apply (or of Enter, which does nothing with no value
// checked).
std::optional<std::string> filter_apply_params(const FilterEdit& edit, std::string_view letters,
                                               bool by_enter);

// The pop-up requests as they stood before this frame's interaction.
struct PopupsAtStart {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> filter_menu;
  tk::Vec2 filter_at;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> validation_list;
  std::optional<std::pair<bool, tk::Vec2>> header_menu;
  std::optional<tk::Vec2> cell_menu;
};
PopupsAtStart popups_at_start(const SheetApp& app);
// Shows the requested pop-ups and closes them on a choice, Escape, leaving the window or a
// press outside.
void popups(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet,
            const PopupsAtStart& start);

// Draws the active sheet in the region.
void show(SheetApp& app, tk::Ui& ui);
// The conditional-format looks for drawing the sheet of the workbook this frame, whichever
// view draws it: kept from frame to frame while the workbook, sheet and day stay the same, and
// each frame a pass of its own that goes on with the cells the last one left pending.
cellwright_engine::cf::CfCache& frame_looks(
    SheetApp& app, const std::shared_ptr<const cellwright_model::workbook::Workbook>& workbook,
    std::size_t sheet_index);
// Paints one border line from `a` to `b` with the width and dash pattern of its style code
// (`cellwright_model::style::BorderStyle`), as the sheet shows it.
void paint_border(tk::Painter& painter, tk::Vec2 a, tk::Vec2 b, std::uint8_t style,
                  tk::Color color);

// The grid's horizontal scroll bar in `rect`; scrolls the active sheet's saved view.
void horizontal_scrollbar(SheetApp& app, tk::Ui& ui, tk::Rect rect);
// The geometry of the active sheet in the last grid rectangle at the current offsets.
std::optional<Geo> current_geo(SheetApp& app);

// ---- scrolling and zoom

std::uint16_t wheel_zoom_step(std::uint16_t zoom, bool up);
std::uint16_t zoom_glide_step(std::uint16_t from, std::uint16_t to, float t);
WheelZoom wheel_zoom_at(SheetApp& app, std::uint64_t doc, std::size_t sheet, std::uint16_t zoom,
                        double now_s);
// Applies `notches` of wheel zoom (positive = in) at time `now_s`.
void wheel_zoom_input(SheetApp& app, float notches, double now_s);
// One frame of the zoom glide; `dt_s` the frame's time step.
void zoom_glide_frame(SheetApp& app, tk::Context& ctx, double now_s, float dt_s);
void scroll_by(SheetApp& app, float dx, float dy);
// The caps of the scroll offsets in the normal view (through the line indexes when given).
float max_scroll_x(const Sheet& sheet, const Lines* lines = nullptr);
float max_scroll_y(const Sheet& sheet, const Lines* lines = nullptr);
// Whether the glides may animate: animations on and no screenshot waiting.
bool animation_allowed(const SheetApp& app);

// ---- pointer and selection

void interact(SheetApp& app, tk::Ui& ui, const tk::Response& response, const Geo& geo,
              const Sheet& sheet, const Workbook& wb);
std::uint32_t freeze_boundary(const Geo& geo, bool columns, float x, float y);
bool is_filter_button(const Sheet& sheet, const Geo& geo, float x, float y);
// Filter ranges of at least this many rows have a drop-down list slow enough to read (some
// 13 ms for 100,000 values) to be worth reading ahead while the pointer rests on its button.
inline constexpr std::uint32_t kPrepareRows = 100'000;
// Lists of other columns kept beside the last one listed.
inline constexpr std::size_t kKeptFilterLists = 6;
// Starts reading ahead the drop-down list of the button at (row, col) when its filter range
// is that long, its list is not kept, and nothing else is being read ahead.
void prepare_filter_list(SheetApp& app, const Sheet& sheet, std::uint32_t row, std::uint32_t col);
// Whether a list of the column is kept (as the last listed or beside it).
bool filter_list_kept(const GridState& grid, std::size_t sheet, std::uint32_t col);
std::optional<tk::Rect> validation_arrow(const Sheet& sheet, const Geo& geo, std::uint32_t row,
                                         std::uint32_t col);
bool is_checkbox(const Sheet& sheet, const Workbook& wb, std::uint32_t row, std::uint32_t col);
void follow_link(SheetApp& app, const std::string& target);
// Merges the newest undo step into the one before it when both bear the same label, so one
// drag leaves one step, and so do two drags of a size in a row. Each step keeps the workbook
// as it was before it, so the merged step undoes both.
void coalesce_last_undo(SheetApp& app);

void select_to_pointer(SheetApp& app, const Geo& geo, const Sheet& sheet, const Workbook& wb,
                       float x, float y);
void select_ranges(SheetApp& app, const RangeRef& range, bool add, std::uint32_t active_row,
                   std::uint32_t active_col);
bool point_header(SheetApp& app, const Workbook& wb, const RangeRef& range);
void point_move(SheetApp& app, int dr, int dc, bool extend);
RangeRef fill_target(const RangeRef& range, std::uint32_t row, std::uint32_t col);

std::optional<std::pair<std::uint32_t, float>> col_edge(const Geo& geo, const Sheet& sheet,
                                                        float x);
std::optional<std::pair<std::uint32_t, float>> row_edge(const Geo& geo, const Sheet& sheet,
                                                        float y);
// The resize toasts: "Width: 8.43 (64 pixels)" and "Height: 15.00 (20 pixels)".
std::string width_toast(float width);
std::string height_toast(float height);

// Runs "object.delete" for the selected chart, picture or shape and clears the selection;
// false (nothing done) without a selection or for a slicer.
bool delete_selected_object(SheetApp& app, const Sheet& sheet);

// What the frame paints over the cells and objects: the validation arrow and input message,
// notes and comments, the link tip, tracer arrows and the page break preview.
void paint_annotations(SheetApp& app, tk::Ui& ui, Canvas& canvas, const Geo& geo,
                       const Sheet& sheet, const cellwright_engine::selection::Selection& sel);
// The cell (row, column) of the note shown pinned beside it whose box, as the last frame drew
// it, lies under a point of the window; the box drawn last when several do.
std::optional<std::pair<std::uint32_t, std::uint32_t>> pinned_note_at(
    const SheetApp& app, tk::Context& ctx, const Geo& geo, const Sheet& sheet, tk::Vec2 point);
// The cell whose box drawn over the cells and objects, a pinned note's or the active cell's
// input message, lies under a point of the window, as the last frame drew the boxes; the box
// on top when several do.
std::optional<std::pair<std::uint32_t, std::uint32_t>> box_owner_at(
    const SheetApp& app, tk::Context& ctx, const Geo& geo, const Sheet& sheet,
    const cellwright_engine::selection::Selection& sel, tk::Vec2 point);
// The page break preview's marks for a page list: the shade outside the print area, each
// page's dashed outline and watermark, and the print area's outline.
void paint_page_marks(Canvas& canvas, const Geo& geo, const Sheet& sheet,
                      const std::vector<std::pair<std::uint64_t, RangeRef>>& pages);
// The tracer arrows of a trace's result (JSON text) from or to the active cell.
void paint_trace_arrows(Canvas& canvas, const Geo& geo, const Sheet& sheet,
                        std::string_view arrows_json, std::uint32_t active_row,
                        std::uint32_t active_col);
// The link tip of a hyperlink: its tooltip, else the target with how to follow it.
std::string link_tip(const std::string& target, const std::optional<std::string>& tooltip);

// The keyboard while the grid has it: the frame's key and text events in order.
void keyboard(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet);
// The in-cell editor over the edited cell, placed by `geo` (the grid's, or a printed page's in
// page layout view) and clipped to `grid_rect`: it grows right and down with its text; on a
// right-to-left sheet both are mirrored about the middle of the geometry's rectangle.
void in_cell_editor(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet,
                    tk::Rect grid_rect, const theme::Tokens& tokens);
// Where the in-cell editor stands before any mirroring: the edited cell (its merged range when
// in one) widened to the entry's longest line and grown to its lines. App.edit must be set.
tk::Rect in_cell_editor_rect(const SheetApp& app, tk::Context& ctx, const Geo& geo,
                             const Sheet& sheet);

// The rectangle of the active cell (its merged range when in one).
tk::Rect active_rect(const Geo& geo, const Sheet& sheet,
                     const cellwright_engine::selection::Selection& sel);
// The parts of `outer` outside `hole`: top, bottom, left, right bands.
std::vector<tk::Rect> rect_around(tk::Rect outer, tk::Rect hole);
void paint_selection(Canvas& canvas, const Geo& geo, const Sheet& sheet,
                     const cellwright_engine::selection::Selection& sel, tk::Rect glide,
                     const theme::Tokens& tokens, const SheetApp& app, const Pane& pane);
void paint_headers(Canvas& canvas, const Geo& geo, const Sheet& sheet,
                   const std::vector<Pane>& panes,
                   const cellwright_engine::selection::Selection& sel, const theme::Tokens& tokens,
                   const SheetApp& app);

}  // namespace cellwright_ui::grid
