/*
 * Stores a band's cells as rows, each row one heap block: cell slots for its whole capacity, then
 * the column numbers of those cells in ascending order. Lookups binary-search the columns, and a
 * column's index is also its cell's index, so each insert or erase shifts both arrays alike.
 * Growing and shrinking go through one routine that moves the cells to a new block, so cell
 * pointers don't survive it. A band finds its rows by number and relies on their ascending order.
 */
#include "cellwright_model/band.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "cellwright_core/cell_ref.h"

namespace cellwright_model::store {

// Shifting and reallocating destroy each source cell right after its move; an exception midway
// would leave a row with holes.
static_assert(std::is_nothrow_move_constructible_v<Cell>);
// The column array follows the last cell slot without padding, so the cells' alignment must
// suffice for it.
static_assert(alignof(Cell) >= alignof(std::uint16_t));

namespace {

constexpr std::uint32_t kMaxCells = cellwright_core::addr::kColCount;

void* allocate(std::uint32_t cap) {
  return ::operator new(static_cast<std::size_t>(cap) * (sizeof(Cell) + sizeof(std::uint16_t)));
}

// Small steps keep the unused tail of a row short; rows are at most 16,384 cells.
std::uint32_t grown(std::uint32_t size) {
  // Grows by an eighth but at least 2: size 0 gives 2, 15 gives 17, 80 gives 90.
  return std::min(kMaxCells, size + std::max<std::uint32_t>(2, size / 8));
}

}  // namespace

Row::Row(const Row& o) : Row(o, 0) {}

Row::Row(const Row& o, std::uint32_t spare) : row_(o.row_) {
  const std::uint32_t cap = std::min(kMaxCells, std::uint32_t{o.size_} + spare);
  if (cap == 0) return;
  block_ = allocate(cap);
  // Set before cols() is used, as the columns start after `cap_` cell slots.
  cap_ = static_cast<std::uint16_t>(cap);
  for (std::uint32_t i = 0; i < o.size_; ++i) new (cells() + i) Cell(o.cells()[i]);
  std::memcpy(cols(), o.cols(), o.size_ * sizeof(std::uint16_t));
  size_ = o.size_;
}

Row::Row(Row&& o) noexcept
    : block_(std::exchange(o.block_, nullptr)),
      row_(o.row_),
      size_(std::exchange(o.size_, 0)),
      cap_(std::exchange(o.cap_, 0)) {}

Row& Row::operator=(const Row& o) {
  // The copy is complete before the old cells are destroyed, so a failed allocation leaves this
  // row as it was.
  if (this != &o) *this = Row(o);
  return *this;
}

Row& Row::operator=(Row&& o) noexcept {
  if (this != &o) {
    destroy();
    block_ = std::exchange(o.block_, nullptr);
    row_ = o.row_;
    size_ = std::exchange(o.size_, 0);
    cap_ = std::exchange(o.cap_, 0);
  }
  return *this;
}

Row::~Row() { destroy(); }

void Row::destroy() {
  for (std::uint32_t i = 0; i < size_; ++i) cells()[i].~Cell();
  ::operator delete(block_);
  // Reset because the row stays usable: a later insert starts again from capacity 0.
  block_ = nullptr;
  size_ = cap_ = 0;
}

// Index of the first column not below `col`, or `size_` if none. With columns 2, 5, 9: 5 gives 1,
// 6 gives 2, 10 gives 3.
std::uint32_t Row::lower_bound(std::uint64_t col) const {
  const std::uint16_t* c = cols();
  std::uint32_t lo = 0, hi = size_;
  while (lo < hi) {
    const std::uint32_t mid = (lo + hi) / 2;
    if (c[mid] < col) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

const Cell* Row::find(std::uint32_t col) const {
  const std::uint32_t i = lower_bound(col);
  return i < size_ && cols()[i] == col ? cells() + i : nullptr;
}

Cell* Row::find(std::uint32_t col) {
  const std::uint32_t i = lower_bound(col);
  return i < size_ && cols()[i] == col ? cells() + i : nullptr;
}

void Row::reallocate(std::uint32_t new_cap, std::uint32_t gap_at) {
  // Moves the cells into a block of `new_cap`, leaving index `gap_at` free when it is within
  // the cells (gap_at > size_ means no gap).
  void* block = allocate(new_cap);
  Cell* dst = static_cast<Cell*>(block);
  auto* dst_cols = reinterpret_cast<std::uint16_t*>(dst + new_cap);
  const bool gap = gap_at <= size_;
  for (std::uint32_t i = 0; i < size_; ++i) {
    const std::uint32_t j = gap && i >= gap_at ? i + 1 : i;
    new (dst + j) Cell(std::move(cells()[i]));
    cells()[i].~Cell();
    dst_cols[j] = cols()[i];
  }
  ::operator delete(block_);
  block_ = block;
  cap_ = static_cast<std::uint16_t>(new_cap);
}

// True only when a cell was added; false when one was replaced or the row is full.
bool Row::put(std::uint32_t col, Cell cell, bool* replaced_formula) {
  const std::uint32_t i = lower_bound(col);
  if (i < size_ && cols()[i] == col) {
    if (replaced_formula != nullptr) *replaced_formula = static_cast<bool>(cells()[i].formula);
    cells()[i] = std::move(cell);
    return false;
  }
  if (replaced_formula != nullptr) *replaced_formula = false;
  if (size_ >= kMaxCells) return false;  // a row has no more columns than the sheet
  if (size_ == cap_) {
    reallocate(grown(size_), i);
  } else {
    Cell* c = cells();
    // Runs from the back so that each cell moves into a slot that holds no live object.
    for (std::uint32_t j = size_; j > i; --j) {
      new (c + j) Cell(std::move(c[j - 1]));
      c[j - 1].~Cell();
    }
    std::memmove(cols() + i + 1, cols() + i, (size_ - i) * sizeof(std::uint16_t));
  }
  new (cells() + i) Cell(std::move(cell));
  cols()[i] = static_cast<std::uint16_t>(col);
  ++size_;
  return true;
}

void Row::reserve(std::uint32_t cap) {
  cap = std::min(cap, kMaxCells);
  if (cap > cap_) reallocate(cap, size_ + 1);
}

// Does no search: `col` must exceed the last stored column, or later lookups fail.
void Row::push_back(std::uint32_t col, Cell cell) {
  if (size_ >= kMaxCells) return;
  if (size_ == cap_) reallocate(grown(size_), size_ + 1);
  new (cells() + size_) Cell(std::move(cell));
  cols()[size_] = static_cast<std::uint16_t>(col);
  ++size_;
}

Cell Row::take_at(std::uint32_t i) {
  // Moved out first, since erasing may free or replace the block.
  Cell out(std::move(cells()[i]));
  erase_span(i, i + 1);
  return out;
}

void Row::erase_span(std::uint32_t lo, std::uint32_t hi) {
  if (lo >= hi) return;
  Cell* c = cells();
  for (std::uint32_t i = lo; i < hi; ++i) c[i].~Cell();
  const std::uint32_t n = hi - lo;
  for (std::uint32_t i = hi; i < size_; ++i) {
    new (c + i - n) Cell(std::move(c[i]));
    c[i].~Cell();
  }
  std::memmove(cols() + lo, cols() + hi, (size_ - hi) * sizeof(std::uint16_t));
  size_ = static_cast<std::uint16_t>(size_ - n);
  if (size_ == 0) {
    destroy();
  } else if (cap_ > 8 && size_ < cap_ / 4) {
    // Shrinks only below a quarter full: capacity 40 is kept at 10 cells and cut to 9 at 9.
    reallocate(size_, size_ + 1);
  }
}

const Row* Band::find_row(std::uint32_t row) const {
  auto it = lower_row(row);
  return it != rows.end() && it->row() == row ? &*it : nullptr;
}

Row* Band::find_row(std::uint32_t row) {
  auto it = lower_row(row);
  return it != rows.end() && it->row() == row ? &*it : nullptr;
}

std::vector<Row>::const_iterator Band::lower_row(std::uint32_t row) const {
  // A band whose rows up to this one are all stored holds it at its offset
  // in the band (bands start at a multiple of their height): one probe
  // instead of a search through the band's rows.
  const std::size_t guess = row & (kBandRows - 1);
  if (guess < rows.size() && rows[guess].row() == row)
    return rows.begin() + static_cast<std::ptrdiff_t>(guess);
  // May yield a later row or the end, so callers compare the row number.
  return std::lower_bound(rows.begin(), rows.end(), row,
                          [](const Row& r, std::uint32_t v) { return r.row() < v; });
}

std::vector<Row>::iterator Band::lower_row(std::uint32_t row) {
  const auto at = static_cast<const Band&>(*this).lower_row(row);
  return rows.begin() + (at - rows.cbegin());
}

std::size_t Band::cell_count() const {
  std::size_t n = 0;
  for (const Row& r : rows) n += r.size();
  return n;
}

std::uint32_t formula_count(const Row& row) {
  std::uint32_t n = 0;
  for (std::uint32_t i = 0; i < row.size(); ++i) n += row.cell_at(i).formula ? 1 : 0;
  return n;
}

}  // namespace cellwright_model::store
