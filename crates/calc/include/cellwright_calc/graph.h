// The reverse index of a workbook's formulas: which formula cells read a
// given cell or range. Single cells are rows in one sorted index per column
// (a hash entry per read cell cost several times the memory); ranges of up
// to 64 columns are row spans in one interval index per column; wider
// ranges go to one interval index per sheet.
#pragma once

#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cellwright_calc/intervals.h"
#include "cellwright_calc/sheet_cell.h"

namespace cellwright_calc::recalc {

struct Node {
  PrecedentList precedents;
  bool is_volatile = false;
};

struct Entries {
  std::vector<SheetCell> singles;
  // (sheet, column, first row, last row)
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t>> spans;
  // (sheet, r0, c0, r1, c1)
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> wide;
};

class Graph {
 public:
  void insert(const SheetCell& cell, Node node);
  // Adds a cell the graph does not hold yet, leaving the interval indexes
  // to be sorted at the next settle: the fast form for building a graph.
  void add(const SheetCell& cell, Node node);
  void reserve(std::size_t formulas);
  void remove(const SheetCell& cell);
  void settle();

  static Entries entries(const PrecedentList& precedents);

  // Appends every formula cell whose precedents contain the cell; a formula
  // may appear more than once.
  void dependents(std::uint64_t sheet, std::uint32_t row, std::uint32_t col, std::vector<SheetCell>& out) const;
  void dependents_of_range(std::uint64_t sheet, const cellwright_core::addr::RangeRef& range,
                           std::vector<SheetCell>& out) const;
  PrecedentList precedents_of(const SheetCell& cell) const;
  const Node* node(const SheetCell& cell) const {
    auto it = nodes_.find(cell);
    return it == nodes_.end() ? nullptr : &it->second;
  }
  template <typename F>
  void for_each_node(F&& f) const {
    for (const auto& [cell, n] : nodes_) f(cell, n);
  }
  void clear() { *this = Graph(); }

  const std::unordered_set<SheetCell, SheetCellHash>& volatile_cells() const { return volatile_; }
  bool contains(const SheetCell& cell) const { return nodes_.count(cell) != 0; }
  std::size_t size() const { return nodes_.size(); }
  // For tests of the compaction thresholds.
  const Intervals<SheetCell>* column_index(std::uint64_t sheet, std::uint32_t col) const;

 private:
  using ColumnKey = std::pair<std::uint64_t, std::uint32_t>;
  using WidePayload = std::tuple<std::uint32_t, std::uint32_t, SheetCell>;

  std::unordered_map<SheetCell, Node, SheetCellHash> nodes_;
  // Single cells read, per column: spans of one row.
  std::unordered_map<ColumnKey, Intervals<SheetCell>, PairHash> singles_;
  std::unordered_map<ColumnKey, Intervals<SheetCell>, PairHash> columns_;
  std::unordered_map<std::uint64_t, Intervals<WidePayload>, WordHash> wide_;
  std::unordered_set<SheetCell, SheetCellHash> volatile_;
  std::unordered_set<ColumnKey, PairHash> dirty_columns_;
  std::unordered_set<std::uint64_t, WordHash> dirty_sheets_;
};

}  // namespace cellwright_calc::recalc
