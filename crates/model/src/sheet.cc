/*
 * Answers what a cell holds, how it looks and how the sheet's objects are stacked, by combining
 * several stores. A value comes from the cell store first and then from the spilled values; a
 * style falls back from cell to row to column. Pictures in cells live in a map beside the cell
 * store, so the methods that replace or remove cell contents must also clear the map entry. Row
 * and column positions are handed to the line functions, with the sheet's defaults for lines that
 * aren't listed.
 */
#include "cellwright_model/sheet.h"

#include <algorithm>
#include <unordered_map>

namespace cellwright_model::sheet {
namespace {

// Both ends belong to the range, so a single cell has equal start and end.
bool in(const RangeRef& r, std::uint32_t row, std::uint32_t col) {
  return row >= r.start.row && row <= r.end.row && col >= r.start.col && col <= r.end.col;
}

// The smallest range that holds both, which can include cells of neither: B2 and D4 give B2:D4.
RangeRef hull(const RangeRef& a, const RangeRef& b) {
  return RangeRef(CellRef(std::min(a.start.row, b.start.row), std::min(a.start.col, b.start.col)),
                  CellRef(std::max(a.end.row, b.end.row), std::max(a.end.col, b.end.col)));
}

}  // namespace

// Matches exactly, including case. The spellings must stay the same as in view_mode_name, or a
// written mode won't be read back.
std::optional<SheetViewMode> parse_view_mode(std::string_view text) {
  if (text == "normal") return SheetViewMode::Normal;
  if (text == "pageLayout") return SheetViewMode::PageLayout;
  if (text == "pageBreakPreview") return SheetViewMode::PageBreakPreview;
  return std::nullopt;
}

std::string_view view_mode_name(SheetViewMode mode) {
  switch (mode) {
    case SheetViewMode::Normal:
      return "normal";
    case SheetViewMode::PageLayout:
      return "pageLayout";
    case SheetViewMode::PageBreakPreview:
      return "pageBreakPreview";
  }
  return "normal";
}

Sheet::Sheet(std::string n) : name(std::move(n)) {}

// Returns a pointer into the sheet's own storage, or null when there is neither a stored nor a
// spilled value. A cell that is empty and has no formula, such as one that holds just a style,
// lets a spilled value show through.
const Value* Sheet::value_ref(std::uint32_t row, std::uint32_t col) const {
  if (const Cell* c = cells.get(row, col)) {
    // A formula cell never shows a spilled value, even before its first result.
    if (!c->value.is_empty() || c->formula) return &c->value;
  }
  auto it = spill_values.find(CellRef(row, col));
  return it == spill_values.end() ? nullptr : &it->second;
}

Value Sheet::value(std::uint32_t row, std::uint32_t col) const {
  const Value* v = value_ref(row, col);
  return v ? *v : Value();
}

// A stored cell decides alone, even when its style is 0. Without a cell the row goes before the
// column: row style 5 and column style 7 give 5.
style::StyleId Sheet::style_id(std::uint32_t row, std::uint32_t col) const {
  if (const Cell* c = cells.get(row, col)) return c->style;
  if (auto it = rows.find(row); it != rows.end() && it->second.style) return *it->second.style;
  if (auto it = cols.find(col); it != cols.end() && it->second.style) return *it->second.style;
  return 0;
}

std::string Sheet::input_text(std::uint32_t row, std::uint32_t col) const {
  // A picture's cell holds an error value put there by set_picture; this keeps it from appearing
  // as input text.
  if (cell_pictures.count(CellRef(row, col)) != 0) return std::string();
  const Cell* c = cells.get(row, col);
  return c ? c->input_text() : std::string();
}

void Sheet::set_cell(std::uint32_t row, std::uint32_t col, Cell cell) {
  // A picture entry left behind would make input_text return empty text for the new cell.
  cell_pictures.erase(CellRef(row, col));
  cells.set(row, col, std::move(cell));
}

void Sheet::set_column(std::uint32_t col, std::uint32_t first_row, std::span<Cell> run,
                       const store::ShareOut& share) {
  if (!cell_pictures.empty() && !run.empty()) {
    // The empty run is ruled out above, as size() - 1 would wrap for it. The sum is 64-bit so that
    // a run near the largest row number can't overflow; first row 10 with three cells gives 12.
    const std::uint64_t last = std::uint64_t{first_row} + run.size() - 1;
    for (auto it = cell_pictures.begin(); it != cell_pictures.end();) {
      if (it->first.col == col && it->first.row >= first_row && it->first.row <= last) {
        it = cell_pictures.erase(it);
      } else {
        ++it;
      }
    }
  }
  cells.set_column(col, first_row, run, share);
}

void Sheet::set_value(std::uint32_t row, std::uint32_t col, Value value) {
  // Read before the write, because the new cell replaces the one that holds the style. A style
  // that came from the row or column becomes the cell's own.
  const style::StyleId style = style_id(row, col);
  set_cell(row, col, Cell(std::move(value), {}, style));
}

// Copies the cell and changes just its style. It writes to the cell store directly, since going
// through set_cell would drop the cell's picture.
void Sheet::set_style(std::uint32_t row, std::uint32_t col, style::StyleId style) {
  const Cell* c = cells.get(row, col);
  Cell next = c ? *c : Cell();
  next.style = style;
  cells.set(row, col, std::move(next));
}

std::optional<Cell> Sheet::remove_cell(std::uint32_t row, std::uint32_t col) {
  cell_pictures.erase(CellRef(row, col));
  return cells.remove(row, col);
}

// Pictures in the range are erased and aren't part of the result, which holds the cells alone. A
// caller that wants to keep them must read them first.
std::vector<std::pair<CellRef, Cell>> Sheet::take_cells(const RangeRef& range) {
  for (auto it = cell_pictures.begin(); it != cell_pictures.end();) {
    if (in(range, it->first.row, it->first.col)) {
      it = cell_pictures.erase(it);
    } else {
      ++it;
    }
  }
  return cells.take_range(range);
}

void Sheet::set_picture(std::uint32_t row, std::uint32_t col,
                        std::shared_ptr<const CellPicture> picture) {
  // Looked up before the cell is overwritten, so the picture's cell keeps the look it had. Code
  // that reads the value afterwards sees the error.
  const style::StyleId style = style_id(row, col);
  cells.set(row, col, Cell(Value(cellwright_core::value::CellError::Value), {}, style));
  cell_pictures[CellRef(row, col)] = std::move(picture);
}

// Gathers the four kinds of object into one list and sorts it. Each item keeps its index within
// its own list, so the object can still be found there. With stacking {7, 3} and ids 1, 3, 5 and
// 7, the order is 7, 3, 1, 5.
std::vector<DrawnObject> Sheet::drawing_order() const {
  std::vector<DrawnObject> out;
  out.reserve(shapes.size() + images.size() + charts.size() + slicers.size());
  const auto add = [&](ObjectKind kind, const auto& list) {
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back({kind, i, list[i].id});
  };
  add(ObjectKind::Shape, shapes);
  add(ObjectKind::Image, images);
  add(ObjectKind::Chart, charts);
  add(ObjectKind::Slicer, slicers);
  if (out.size() < 2) return out;
  // A placed object sorts by its place; the rest after all of them, by id. The sort is
  // stable, so objects that share an id (a damaged file) keep the lists' order.
  std::unordered_map<std::uint32_t, std::size_t> place;
  // try_emplace keeps the first place when an id is listed twice.
  for (std::size_t i = 0; i < stacking.size(); ++i) place.try_emplace(stacking[i], i);
  // The first number puts placed objects before the others; the second orders by place or by id
  // within each group.
  const auto key = [&](const DrawnObject& o) {
    const auto it = place.find(o.id);
    return it != place.end() ? std::pair<int, std::uint64_t>{0, it->second}
                             : std::pair<int, std::uint64_t>{1, o.id};
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const DrawnObject& a, const DrawnObject& b) { return key(a) < key(b); });
  return out;
}

// Moves one object a single step or all the way, then stores the whole resulting order. Later in
// the list counts as further forward. It returns false just when no object has this kind and id;
// an object already at the end still gives true.
bool Sheet::restack(ObjectKind kind, std::uint32_t id, bool forward, bool all_the_way) {
  std::vector<DrawnObject> order = drawing_order();
  const auto it = std::find_if(order.begin(), order.end(), [&](const DrawnObject& o) {
    return o.kind == kind && o.id == id;
  });
  if (it == order.end()) return false;
  const std::size_t i = static_cast<std::size_t>(it - order.begin());
  // Copied because erase invalidates the iterator.
  const DrawnObject item = *it;
  order.erase(it);
  std::size_t to = 0;
  if (forward) {
    // The list is already one shorter here. Moving B forward in A B C D leaves A C D, and
    // inserting at 1 + 1 gives A C B D. If the object was last, i equals the new size and it goes
    // back to the end.
    to = (all_the_way || i >= order.size()) ? order.size() : i + 1;
  } else {
    to = (all_the_way || i == 0) ? 0 : i - 1;
  }
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), item);
  // Rebuilding from the full order gives a place to objects that had none and drops ids that no
  // longer belong to an object.
  stacking.clear();
  stacking.reserve(order.size());
  for (const DrawnObject& o : order) stacking.push_back(o.id);
  return true;
}

std::optional<RangeRef> Sheet::used_range() const {
  std::optional<RangeRef> used = cells.used_range();
  // Spilled values aren't in the cell store, so their ranges are added here. The result is empty
  // when there are neither used cells nor spills.
  for (const auto& [at, range] : spill_ranges) used = used ? hull(*used, range) : range;
  return used;
}

// Goes through the merges in order and returns the first that holds the cell, as a pointer into
// the sheet's list.
const RangeRef* Sheet::merge_at(std::uint32_t row, std::uint32_t col) const {
  for (const RangeRef& m : merges) {
    if (in(m, row, col)) return &m;
  }
  return nullptr;
}

const features::Table* Sheet::table_at(std::uint32_t row, std::uint32_t col) const {
  for (const features::Table& t : tables) {
    if (in(t.range, row, col)) return &t;
  }
  return nullptr;
}

// Nothing records why a row is hidden, so a hidden row counts as filtered when it lies among the
// data rows of a filter that has criteria. That includes a row hidden by other means.
bool Sheet::is_row_filtered(std::uint32_t row) const {
  auto rec = rows.find(row);
  if (rec == rows.end() || !rec->second.hidden) return false;
  // The first row of the range holds the headers, so the comparison leaves it out.
  if (autofilter && !autofilter->criteria.empty() && row > autofilter->range.start.row &&
      row <= autofilter->range.end.row) {
    return true;
  }
  for (const features::Table& t : tables) {
    if (t.filter.empty()) continue;
    // 64-bit so that a one-row table with header and totals rows has no data rows.
    const std::int64_t first = std::int64_t{t.range.start.row} + (t.header_row ? 1 : 0);
    // A table on rows 4 to 9 with header and totals has data rows 5 to 8. On row 4 alone, first is
    // 5 and last is 3, so nothing matches.
    const std::int64_t last = std::int64_t{t.range.end.row} - (t.totals_row ? 1 : 0);
    if (last >= first && row >= first && row <= last) return true;
  }
  return false;
}

// The sheet's own filter shows buttons along its whole first row, with or without criteria. A
// table needs both its button setting and a header row.
bool Sheet::has_filter_button(std::uint32_t row, std::uint32_t col) const {
  if (autofilter && row == autofilter->range.start.row && col >= autofilter->range.start.col &&
      col <= autofilter->range.end.col) {
    return true;
  }
  for (const features::Table& t : tables) {
    if (t.filter_button && t.header_row && row == t.range.start.row && col >= t.range.start.col &&
        col <= t.range.end.col) {
      return true;
    }
  }
  return false;
}

float Sheet::row_height(std::uint32_t row) const {
  auto it = rows.find(row);
  return it == rows.end() ? default_row_height
                          : static_cast<float>(effective_size(it->second, default_row_height));
}

float Sheet::col_width(std::uint32_t col) const {
  auto it = cols.find(col);
  return it == cols.end() ? default_col_width
                          : static_cast<float>(effective_size(it->second, default_col_width));
}

// Walks the listed rows above this one on each call, with hidden rows adding no height. For many
// lookups over unchanged rows, a LineIndex avoids repeating that walk.
double Sheet::row_top(std::uint32_t row) const { return line_start(rows, row, default_row_height); }
double Sheet::col_left(std::uint32_t col) const { return line_start(cols, col, default_col_width); }

}  // namespace cellwright_model::sheet
