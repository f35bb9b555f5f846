#pragma once
// The entries of a column's AutoFilter drop-down: read from the sheet in full, or kept up to
// date across edits by an index that knows how many cells show each entry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cellwright_engine/session.h"
#include "cellwright_model/features.h"
#include "cmd/frame.h"

namespace cellwright_engine::cmd::data {

// A row number that names no header: the drop-down of the sheet's AutoFilter.
inline constexpr std::uint32_t kSheetFilter = 0xFFFFFFFFu;

// The table whose own filter the cell's filter commands and drop-down work on: the first table
// holding the cell, when it has a header row; none otherwise. A table keeps its criteria
// itself, so that a saved file names them in the table and Excel shows the table filtered.
std::optional<std::size_t> filter_table(const Sheet& sheet, std::uint32_t row, std::uint32_t col);
// The rows a table's filter covers: its header row and data rows, without the totals row.
RangeRef table_filter_range(const cellwright_model::features::Table& table);

// The drop-down entries (text, checked) of a sheet column, in display order: of the table
// whose header holds (row, column) when there is one, else of the sheet's AutoFilter.
std::vector<std::pair<std::string, bool>> filter_values(const Workbook& workbook, std::size_t sheet,
                                                        std::uint32_t column,
                                                        std::uint32_t row = kSheetFilter);

// One entry of a drop-down with its place in the order: kind (0 numbers, 1 texts, 2
// Booleans, 3 errors and arrays), the number in millionths, the text lower-cased (errors and
// arrays: their own text) and the shown text, compared in that order; with the count of the
// column's cells that show it.
struct DropEntry {
  std::uint8_t kind = 0;
  std::int64_t number = 0;
  std::string low;
  std::string shown;
  bool checked = true;
  std::uint32_t cells = 0;
};

// A drop-down's entries in display order, "(Blanks)" last when the column has an empty cell.
// The entries lie in blocks that copies share: a copy changed for one edit copies the block it
// changes and not the list, so a list handed out stays as it was.
class DropDownList {
 public:
  DropDownList() = default;
  // A list of the given entries as they are (nothing to keep up to date).
  explicit DropDownList(const std::vector<std::pair<std::string, bool>>& entries);

  std::size_t size() const { return count_ + (blanks_ ? 1 : 0); }
  const std::string& text(std::size_t i) const;
  bool checked(std::size_t i) const;
  // fn(text, checked) for every entry in order.
  template <class Fn>
  void for_each(Fn&& fn) const {
    for (const auto& block : blocks_)
      for (const DropEntry& e : block->entries) fn(e.shown, e.checked);
    if (blanks_) fn(blanks_text(), blanks_checked_);
  }
  // Appends every entry's checked flag (1 or 0) in order.
  void append_checked(std::vector<char>& out) const;
  std::vector<std::pair<std::string, bool>> entries() const;

 private:
  friend class DropDownIndex;
  // A stretch of the entries, with their checked flags beside them again: an opening copies
  // a million flags at once instead of reading them out of as many entries.
  struct Block {
    std::vector<DropEntry> entries;
    std::vector<char> checked;
    void insert(std::size_t at, DropEntry&& e);
    void erase(std::size_t at);
    // The entries from `at` on, moved into a block of their own.
    std::shared_ptr<Block> split(std::size_t at);
  };

  static const std::string& blanks_text();
  // Appends an entry past the last one, in a new block when the last is full.
  void push_back(DropEntry&& e);
  // The block holding entry `i` (below count_).
  std::size_t block_of(std::size_t i) const;
  // Recounts the blocks' first indexes after a change.
  void restart();
  // The first entry not ordered before `e`, as (block, index in it); the end of the last
  // block when every entry is.
  std::pair<std::size_t, std::size_t> lower_bound(const DropEntry& e) const;
  // The block, copied first when another list shares it.
  Block& own(std::size_t block);

  std::vector<std::shared_ptr<Block>> blocks_;
  std::vector<std::size_t> starts_;  // each block's first index
  std::size_t count_ = 0;            // entries but "(Blanks)"
  bool blanks_ = false;
  bool blanks_checked_ = true;
};

// The drop-down list of the last column listed, for the document state it was listed for.
// Asked again for a later state of the same document, it brings the list up to date from the
// cells that differ between the two states, as long as nothing else that decides the list
// changed (the filter range or the column's criterion, shown formulas, the formats of the
// styles in use, the date system, spilled values in the column) and the edit was small;
// otherwise the column is read in full again.
class DropDownIndex {
 public:
  // How the last list() came by its list.
  enum class How : std::uint8_t { Kept, Updated, Read };

  // `row` is the button's row (kSheetFilter: the sheet's AutoFilter), as for filter_values.
  std::shared_ptr<const DropDownList> list(const Snapshot& workbook, std::size_t sheet,
                                           std::uint32_t column, std::uint32_t row = kSheetFilter);
  How last() const { return last_; }
  // Whether a list of that column is kept (for some state of the document): its next opening
  // is then brought up to date rather than read.
  bool holds(std::size_t sheet, std::uint32_t column) const {
    return list_ != nullptr && sheet == sheet_ && column == column_;
  }
  // The list kept when it is for that very state, else none; leaves last() as it was.
  std::shared_ptr<const DropDownList> current(const Snapshot& workbook) const {
    return list_ != nullptr && workbook == workbook_ ? list_ : nullptr;
  }
  // The sheet and column of the list kept (meaningful once one is).
  std::size_t sheet() const { return sheet_; }
  std::uint32_t column() const { return column_; }

  // More changed cells than this are read in full instead: each costs a formatting and a
  // search, and a large rewrite (a sort, a fill) is nearly a full read anyway.
  static constexpr std::size_t kMaxChanges = 4096;

 private:
  void read(const Snapshot& workbook, std::size_t sheet, std::uint32_t column, std::uint32_t row);
  bool update(const Snapshot& workbook);

  Snapshot workbook_;
  std::size_t sheet_ = 0;
  std::uint32_t column_ = 0;
  std::uint32_t row_ = kSheetFilter;  // the button's row the list was read for
  std::shared_ptr<DropDownList> list_;
  How last_ = How::Read;
  // False when the list cannot follow edits (shown formulas list each cell alone).
  bool follows_ = false;
  std::uint32_t first_ = 0, last_row_ = 0;  // the data rows listed
  std::uint64_t filled_ = 0;                // non-empty cells among them
  cellwright_model::style::StyleId max_style_ = 0;
  // The column's criterion as listed and, for a value list, its values folded.
  std::optional<cellwright_model::features::FilterCriterion> criterion_;
  std::unordered_set<std::string> folded_;
};

}  // namespace cellwright_engine::cmd::data
