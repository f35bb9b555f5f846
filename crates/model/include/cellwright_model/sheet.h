#pragma once
// One worksheet: its cells, the values array formulas spill, row and column records, view
// settings and the records of its features.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/cell.h"
#include "cellwright_model/color.h"
#include "cellwright_model/features.h"
#include "cellwright_model/line_index.h"
#include "cellwright_model/store.h"

namespace cellwright_model::preserved {
struct Preserved;  // package content kept unchanged for writing back (preserved.h)
}

namespace cellwright_model::sheet {

using cell::Cell;
using cell::CellPicture;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;

enum class Visibility : std::uint8_t { Visible, Hidden, VeryHidden };

enum class SheetViewMode : std::uint8_t { Normal, PageLayout, PageBreakPreview };

// The floating objects' kinds, each kept in a list of its own on the sheet.
enum class ObjectKind : std::uint8_t { Shape, Image, Chart, Slicer };
// One floating object in the sheet's drawing order: its list and its place in that list.
struct DrawnObject {
  ObjectKind kind;
  std::size_t index;
  std::uint32_t id;
};
// "normal", "pageLayout", "pageBreakPreview" (exact case); none for anything else.
std::optional<SheetViewMode> parse_view_mode(std::string_view text);
std::string_view view_mode_name(SheetViewMode mode);

class Sheet {
 public:
  explicit Sheet(std::string name);

  std::string name;
  store::CellStore cells;
  std::map<CellRef, std::shared_ptr<const CellPicture>> cell_pictures;
  std::map<CellRef, Value> spill_values;     // never stored in files
  std::map<CellRef, RangeRef> spill_ranges;  // never stored in files
  LineMap cols;
  LineMap rows;
  float default_col_width = 64.0f;
  float default_row_height = 20.0f;
  std::vector<RangeRef> merges;
  std::optional<CellRef> freeze;
  std::optional<style::Color> tab_color;
  // The name the macro project knows the sheet by ("Sheet1", "Tabelle1"), as the file gave it;
  // names are unique in a workbook, so a copied sheet starts without one.
  std::string code_name;  // not part of the JSON format
  Visibility visibility = Visibility::Visible;
  bool show_gridlines = true;
  bool show_headings = true;
  bool show_formulas = false;
  bool show_zeros = true;
  bool right_to_left = false;
  std::uint16_t zoom = 100;
  std::vector<features::CondFormat> cond_formats;
  std::vector<features::Validation> validations;
  std::vector<features::Table> tables;
  std::optional<features::AutoFilter> autofilter;
  std::map<CellRef, features::Comment> comments;
  std::map<CellRef, features::Hyperlink> hyperlinks;
  std::vector<features::Chart> charts;
  std::vector<features::Image> images;
  std::vector<features::Shape> shapes;
  std::vector<features::Sparkline> sparklines;
  std::vector<features::Slicer> slicers;
  std::vector<features::PivotTable> pivots;
  std::optional<features::SheetProtection> protection;
  std::vector<features::EditRange> edit_ranges;
  features::PrintSettings print;
  std::optional<CellRef> view_active;
  std::optional<CellRef> view_top_left;
  SheetViewMode view = SheetViewMode::Normal;
  // The ids of the floating objects whose place in the drawing was set (by a stacking move),
  // back to front. Every other object is drawn over these in the order it was made, which is
  // the order of its id (ids only grow, and a file's reader takes them in the file's order).
  std::vector<std::uint32_t> stacking;
  std::shared_ptr<const preserved::Preserved> kept;  // not part of the JSON format

  // What the cell shows: its own value, else (for a cell without a value or formula) the
  // spilled value there, else Empty. Texts and arrays are shared, not copied.
  Value value(std::uint32_t row, std::uint32_t col) const;
  const Value* value_ref(std::uint32_t row, std::uint32_t col) const;
  // The stored cell's style, else the row's, else the column's, else 0.
  style::StyleId style_id(std::uint32_t row, std::uint32_t col) const;
  // The editor text; empty where a picture sits.
  std::string input_text(std::uint32_t row, std::uint32_t col) const;

  // Each of these removes the picture at the positions it writes.
  void set_cell(std::uint32_t row, std::uint32_t col, Cell cell);
  // set_cell for a run of one column (see CellStore::set_column).
  void set_column(std::uint32_t col, std::uint32_t first_row, std::span<Cell> run,
                  const store::ShareOut& share = {});
  // Keeps the style the cell is drawn with and drops any formula.
  void set_value(std::uint32_t row, std::uint32_t col, Value value);
  std::optional<Cell> remove_cell(std::uint32_t row, std::uint32_t col);
  std::vector<std::pair<CellRef, Cell>> take_cells(const RangeRef& range);
  // Keeps value, formula and picture.
  void set_style(std::uint32_t row, std::uint32_t col, style::StyleId style);
  // Stores #VALUE! with the effective style and places the picture.
  void set_picture(std::uint32_t row, std::uint32_t col,
                   std::shared_ptr<const CellPicture> picture);

  // The store's used range widened by every spill range.
  std::optional<RangeRef> used_range() const;
  const RangeRef* merge_at(std::uint32_t row, std::uint32_t col) const;
  const features::Table* table_at(std::uint32_t row, std::uint32_t col) const;
  // The row is hidden and lies in the data rows of a filter that has criteria.
  bool is_row_filtered(std::uint32_t row) const;
  bool has_filter_button(std::uint32_t row, std::uint32_t col) const;

  // Every floating object (shapes, pictures, charts and slicers), back to front: what is
  // painted last, and what a click meets first, is the last one. Paint, hit test and the
  // file's drawing part all follow this one order.
  std::vector<DrawnObject> drawing_order() const;
  // Moves the object of KIND with ID one place forward (over the next object of any kind) or
  // back, or all the way to the front or the back, and stores the whole order in `stacking`.
  // False when the sheet has no such object.
  bool restack(ObjectKind kind, std::uint32_t id, bool forward, bool all_the_way);

  // Row and column geometry.
  float row_height(std::uint32_t row) const;
  float col_width(std::uint32_t col) const;
  double row_top(std::uint32_t row) const;
  double col_left(std::uint32_t col) const;
};

}  // namespace cellwright_model::sheet
