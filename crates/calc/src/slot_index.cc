#include "cellwright_calc/slot_index.h"

#include <algorithm>

namespace cellwright_calc::recalc {

std::uint32_t SlotIndex::Column::find(std::uint32_t row) const {
  if (!sparse.empty()) {
    auto it = std::lower_bound(sparse.begin(), sparse.end(), std::make_pair(row, std::uint32_t{0}));
    return it != sparse.end() && it->first == row ? it->second : kNone;
  }
  if (row < first_row) return kNone;
  const std::size_t k = row - first_row;
  return k < dense.size() ? dense[k] : kNone;
}

bool SlotIndex::may_hold(std::uint64_t sheet, const cellwright_core::addr::RangeRef& range) const {
  if (sheet >= sheets_.size()) return false;
  const auto& cols = sheets_[sheet];
  for (std::uint64_t c = range.start.col; c <= range.end.col && c < cols.size(); ++c) {
    if (cols[c] == kNone) continue;
    const Column& col = columns_[cols[c]];
    if (!col.sparse.empty()) {
      auto it = std::lower_bound(col.sparse.begin(), col.sparse.end(),
                                 std::make_pair(range.start.row, std::uint32_t{0}));
      if (it != col.sparse.end() && it->first <= range.end.row) return true;
      continue;
    }
    // The dense rows, gaps and all.
    if (!col.dense.empty() && col.first_row <= range.end.row &&
        std::uint64_t{col.first_row} + col.dense.size() > range.start.row)
      return true;
  }
  return false;
}

void SlotIndex::build(const SheetCell* first, std::size_t count, std::size_t stride) {
  auto at = [&](std::size_t i) -> const SheetCell& {
    return *reinterpret_cast<const SheetCell*>(reinterpret_cast<const char*>(first) + i * stride);
  };
  sheets_.clear();
  columns_.clear();
  // First sweep: the extent of every column that holds a formula of the pass.
  struct Extent {
    std::uint32_t lo = 0xFFFFFFFFu, hi = 0;
    std::uint32_t count = 0;
  };
  std::vector<std::vector<std::uint32_t>> extent_of;  // sheet -> column -> index into extents
  std::vector<Extent> extents;
  for (std::size_t i = 0; i < count; ++i) {
    const SheetCell& c = at(i);
    if (c.sheet >= extent_of.size()) {
      // Sheet indexes come from the workbook's sheet list, so this stays small.
      if (c.sheet > 0xFFFF) continue;
      extent_of.resize(c.sheet + 1);
    }
    auto& cols = extent_of[c.sheet];
    if (c.cell.col >= cols.size()) cols.resize(std::size_t{c.cell.col} + 1, kNone);
    std::uint32_t& k = cols[c.cell.col];
    if (k == kNone) {
      k = static_cast<std::uint32_t>(extents.size());
      extents.emplace_back();
    }
    Extent& e = extents[k];
    e.lo = std::min(e.lo, c.cell.row);
    e.hi = std::max(e.hi, c.cell.row);
    ++e.count;
  }
  columns_.resize(extents.size());
  for (std::size_t k = 0; k < extents.size(); ++k) {
    const Extent& e = extents[k];
    const std::uint64_t span = std::uint64_t{e.hi} - e.lo + 1;
    Column& col = columns_[k];
    col.first_row = e.lo;
    // Dense while the array is at most a few times the count; a handful of
    // formulas far apart would otherwise cost megabytes.
    if (span <= 4ull * e.count + 1024) {
      col.dense.assign(span, kNone);
    } else {
      col.sparse.reserve(e.count);
    }
  }
  sheets_ = std::move(extent_of);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& c = at(i);
    if (c.sheet >= sheets_.size()) continue;
    Column& col = columns_[sheets_[c.sheet][c.cell.col]];
    const auto id = static_cast<std::uint32_t>(i);
    if (!col.dense.empty()) {
      std::uint32_t& slot = col.dense[c.cell.row - col.first_row];
      if (slot == kNone) slot = id;
    } else {
      col.sparse.emplace_back(c.cell.row, id);
    }
  }
  for (auto& col : columns_) {
    if (col.sparse.empty()) continue;
    std::stable_sort(col.sparse.begin(), col.sparse.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    col.sparse.erase(std::unique(col.sparse.begin(), col.sparse.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     col.sparse.end());
  }
}

}  // namespace cellwright_calc::recalc
