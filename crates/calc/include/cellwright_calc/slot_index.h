// A dense numbering of the formula cells of one recalculation pass: each cell
// gets a compact id (its position in the pass's sorted cell list), and a cell
// position finds its id through per-column arrays rather than a hash lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "cellwright_calc/sheet_cell.h"
#include "cellwright_core/range_ref.h"

namespace cellwright_calc::recalc {

class SlotIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // Numbers the cells in the order given; repeats keep their first id.
  void build(const std::vector<SheetCell>& cells) {
    build(cells.data(), cells.size(), sizeof(SheetCell));
  }
  // The same over `count` cells `stride` bytes apart from `first`: the cells
  // of a list of larger records.
  void build(const SheetCell* first, std::size_t count, std::size_t stride);
  // Runs each(i) for every i below a count, on one thread or several (the
  // recalculation's ShareOut); empty: in order on the calling thread.
  using Share = std::function<void(std::size_t, const std::function<void(std::size_t)>&)>;
  // build() of cells in strictly ascending order, the list cut into
  // stretches that `share` sweeps side by side; numbers the same ids as
  // build(). Gives false, numbering nothing, when the cells are not in
  // strictly ascending order.
  bool build_ascending(const SheetCell* first, std::size_t count, std::size_t stride,
                       const Share& share);

  std::uint32_t find(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const {
    if (sheet >= sheets_.size()) return kNone;
    const auto& cols = sheets_[sheet];
    if (col >= cols.size() || cols[col] == kNone) return kNone;
    return columns_[cols[col]].find(row);
  }
  std::uint32_t find(const SheetCell& c) const { return find(c.sheet, c.cell.row, c.cell.col); }
  // False when no numbered cell lies in the range; true when one may.
  bool may_hold(std::uint64_t sheet, const cellwright_core::addr::RangeRef& range) const;
  bool empty() const { return columns_.empty(); }

 private:
  // One column's formula rows: dense from first_row on while the rows lie
  // close together, else a sorted list searched by halves.
  struct Column {
    std::uint32_t first_row = 0;
    std::vector<std::uint32_t> dense;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sparse;  // (row, id)
    std::uint32_t find(std::uint32_t row) const;
  };

  // The rows a column's numbered cells span, and how many there are.
  struct Extent {
    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
    std::uint32_t count = 0;
  };
  // The index in `extents` (and columns_) of a sheet's column, made when new.
  std::uint32_t extent_of(std::uint64_t sheet, std::uint32_t col, std::vector<Extent>& extents);
  // Makes columns_[k] for its extent: a dense one all unset, a sparse one
  // sized (`sparse_in_place`) or with room for its cells.
  void make_column(std::size_t k, const Extent& e, bool sparse_in_place);

  std::vector<std::vector<std::uint32_t>> sheets_;  // sheet -> column -> index into columns_
  std::vector<Column> columns_;
};

}  // namespace cellwright_calc::recalc
