#pragma once
// A band: the stored cells of 64 consecutive rows. Stores share bands between copies and copy
// one only before its first change through a store that does not hold it alone.

#include <cstdint>
#include <vector>

#include "cellwright_model/cell.h"

namespace cellwright_model::store {

using cell::Cell;

// The stored cells of one row in ascending column order. Cells and their columns live in one
// allocation (40 + 2 bytes a cell) so that large sheets stay compact.
class Row {
 public:
  explicit Row(std::uint32_t row) : row_(row) {}
  Row(const Row& o);
  // A copy with room for `spare` more cells, for a copy about to take them.
  Row(const Row& o, std::uint32_t spare);
  Row(Row&& o) noexcept;
  Row& operator=(const Row& o);
  Row& operator=(Row&& o) noexcept;
  ~Row();

  std::uint32_t row() const { return row_; }
  void set_row(std::uint32_t row) { row_ = row; }
  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t capacity() const { return cap_; }

  std::uint32_t col_at(std::uint32_t i) const { return cols()[i]; }
  const Cell& cell_at(std::uint32_t i) const { return cells()[i]; }
  Cell& cell_at(std::uint32_t i) { return cells()[i]; }
  std::uint32_t first_col() const { return cols()[0]; }
  std::uint32_t last_col() const { return cols()[size_ - 1]; }

  // The first index whose column is at least `col` (size() when none).
  std::uint32_t lower_bound(std::uint64_t col) const;
  const Cell* find(std::uint32_t col) const;
  Cell* find(std::uint32_t col);

  // Stores the cell at `col`, replacing any cell there; true when the column was new.
  // `replaced_formula`, when given, learns whether a replaced cell held a formula.
  bool put(std::uint32_t col, Cell cell, bool* replaced_formula = nullptr);
  // Room for `cap` cells, so that a row whose length is known grows in one step.
  void reserve(std::uint32_t cap);
  // Stores the cell after the last one: `col` must lie past last_col() (the caller building a
  // row in column order knows it does), which spares put()'s search.
  void push_back(std::uint32_t col, Cell cell);
  // Removes and returns the cell at index i.
  Cell take_at(std::uint32_t i);
  // Removes the cells at indices lo..hi-1, handing each (column, cell) to `out`.
  template <class Out>
  void take_span(std::uint32_t lo, std::uint32_t hi, Out&& out) {
    for (std::uint32_t i = lo; i < hi; ++i) out(col_at(i), std::move(cells()[i]));
    erase_span(lo, hi);
  }

 private:
  Cell* cells() const { return static_cast<Cell*>(block_); }
  std::uint16_t* cols() const { return reinterpret_cast<std::uint16_t*>(cells() + cap_); }
  void erase_span(std::uint32_t lo, std::uint32_t hi);
  void reallocate(std::uint32_t new_cap, std::uint32_t gap_at);
  void destroy();

  void* block_ = nullptr;
  std::uint32_t row_ = 0;
  std::uint16_t size_ = 0;
  std::uint16_t cap_ = 0;
};

// Rows in a band; a band's first row is a multiple of it.
inline constexpr std::uint32_t kBandRows = 64;

struct Band {
  // What `formulas` holds once the band took a change it did not follow cell by cell (a
  // cell handed out for writing).
  static constexpr std::uint32_t kUnknownFormulas = 0xFFFFFFFFu;

  // Rows holding at least one cell, in ascending row order.
  std::vector<Row> rows;
  // How many of its cells hold a formula, or kUnknownFormulas. The passes that look only
  // at formulas (building the dependency graph) pass over a band known to hold none
  // without reaching each row's cells, which on a long column of constants is most of
  // their time. A copy of a band keeps its count.
  std::uint32_t formulas = 0;

  bool formula_free() const { return formulas == 0; }
  bool formulas_known() const { return formulas != kUnknownFormulas; }
  void forget_formulas() { formulas = kUnknownFormulas; }
  // Follows one cell going from holding a formula or not (`before`) to holding one or not.
  void note_formula(bool before, bool after) {
    if (formulas_known()) formulas = formulas + (after ? 1u : 0u) - (before ? 1u : 0u);
  }
  // Follows `n` cells holding formulas arriving (removed: see note_formula).
  void add_formulas(std::uint32_t n) {
    if (formulas_known()) formulas += n;
  }

  const Row* find_row(std::uint32_t row) const;
  Row* find_row(std::uint32_t row);
  // The first row at or after `row`.
  std::vector<Row>::const_iterator lower_row(std::uint32_t row) const;
  std::vector<Row>::iterator lower_row(std::uint32_t row);
  std::size_t cell_count() const;
};

// The cells of the row that hold a formula.
std::uint32_t formula_count(const Row& row);

}  // namespace cellwright_model::store
