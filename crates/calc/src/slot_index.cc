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

std::uint32_t SlotIndex::extent_of(std::uint64_t sheet, std::uint32_t col,
                                   std::vector<Extent>& extents) {
  if (sheet >= sheets_.size()) sheets_.resize(sheet + 1);
  auto& cols = sheets_[sheet];
  if (col >= cols.size()) cols.resize(std::size_t{col} + 1, kNone);
  std::uint32_t& k = cols[col];
  if (k == kNone) {
    k = static_cast<std::uint32_t>(extents.size());
    extents.emplace_back();
  }
  return k;
}

void SlotIndex::make_column(std::size_t k, const Extent& e, bool sparse_in_place) {
  const std::uint64_t span = std::uint64_t{e.hi} - e.lo + 1;
  Column& col = columns_[k];
  col.first_row = e.lo;
  // Dense while the array is at most a few times the count; a handful of
  // formulas far apart would otherwise cost megabytes.
  if (span <= 4ull * e.count + 1024) {
    col.dense.assign(span, kNone);
  } else if (sparse_in_place) {
    col.sparse.resize(e.count);
  } else {
    col.sparse.reserve(e.count);
  }
}

void SlotIndex::build(const SheetCell* first, std::size_t count, std::size_t stride) {
  auto at = [&](std::size_t i) -> const SheetCell& {
    return *reinterpret_cast<const SheetCell*>(reinterpret_cast<const char*>(first) + i * stride);
  };
  sheets_.clear();
  columns_.clear();
  // First sweep: the extent of every column that holds a formula of the pass.
  std::vector<Extent> extents;
  for (std::size_t i = 0; i < count; ++i) {
    const SheetCell& c = at(i);
    // Sheet indexes come from the workbook's sheet list, so this stays small.
    if (c.sheet > 0xFFFF) continue;
    Extent& e = extents[extent_of(c.sheet, c.cell.col, extents)];
    e.lo = std::min(e.lo, c.cell.row);
    e.hi = std::max(e.hi, c.cell.row);
    ++e.count;
  }
  columns_.resize(extents.size());
  for (std::size_t k = 0; k < extents.size(); ++k) make_column(k, extents[k], false);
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

bool SlotIndex::build_ascending(const SheetCell* first, std::size_t count, std::size_t stride,
                                const Share& share) {
  auto at = [&](std::size_t i) -> const SheetCell& {
    return *reinterpret_cast<const SheetCell*>(reinterpret_cast<const char*>(first) + i * stride);
  };
  sheets_.clear();
  columns_.clear();
  // A stretch's sweep touches every cell twice (its columns' extents, then
  // its ids); stretches of fewer cells than this are not worth a thread.
  constexpr std::size_t kMinStretch = 16384;
  const std::size_t stretches =
      share ? std::clamp<std::size_t>(count / kMinStretch, 1, 64) : std::size_t{1};
  const auto stretch_from = [&](std::size_t j) { return count * j / stretches; };
  // What one stretch holds of each column it meets, by the column's first
  // appearance in it; `from` is the stretch's first place in the column's
  // sparse list once the columns are made.
  struct Part {
    std::uint64_t sheet = 0;
    std::uint32_t col = 0, lo = 0, hi = 0, count = 0;
    std::uint32_t column = kNone;  // index into columns_
    std::size_t from = 0;
  };
  struct Stretch {
    bool ascending = true;
    std::vector<Part> parts;
  };
  // A sweep's parts numbered in the order it meets their columns, looked up
  // by column on the one sheet it is on at a time; `fresh` after of() tells
  // a number given for the first time.
  struct PartNumbers {
    std::vector<std::uint32_t> by_col;
    std::uint64_t sheet = ~std::uint64_t{0};
    std::uint32_t next = 0;
    bool fresh = false;
    std::uint32_t of(const SheetCell& c) {
      if (c.sheet != sheet) {
        sheet = c.sheet;
        by_col.assign(by_col.size(), kNone);
      }
      if (c.cell.col >= by_col.size()) by_col.resize(std::size_t{c.cell.col} + 1, kNone);
      std::uint32_t& k = by_col[c.cell.col];
      fresh = k == kNone;
      if (fresh) k = next++;
      return k;
    }
  };
  std::vector<Stretch> found(stretches);
  const auto run = [&](std::size_t n, const std::function<void(std::size_t)>& each) {
    if (share && n > 1) {
      share(n, each);
    } else {
      for (std::size_t j = 0; j < n; ++j) each(j);
    }
  };
  // Calls f(i, cell, part) for every cell of stretch j while f gives true,
  // `part` the number of the cell's column among the stretch's parts, the
  // same in both sweeps (kNone for a cell of a sheet not numbered), and
  // `fresh` whether the cell is the first of its part.
  const auto sweep = [&](std::size_t j, auto&& f) {
    PartNumbers numbers;
    for (std::size_t i = stretch_from(j); i < stretch_from(j + 1); ++i) {
      const SheetCell& c = at(i);
      // Sheet indexes come from the workbook's sheet list, so this stays small.
      const std::uint32_t k = c.sheet > 0xFFFF ? kNone : numbers.of(c);
      if (!f(i, c, k, k != kNone && numbers.fresh)) return;
    }
  };
  // First sweep, each stretch alone: whether it ascends (from the cell
  // before it, too) and the extent of each column it holds.
  run(stretches, [&](std::size_t j) {
    Stretch& st = found[j];
    sweep(j, [&](std::size_t i, const SheetCell& c, std::uint32_t k, bool fresh) {
      if (i > 0 && !(at(i - 1) < c)) {
        st.ascending = false;
        return false;
      }
      if (k == kNone) return true;
      if (fresh) st.parts.push_back(Part{c.sheet, c.cell.col, c.cell.row, c.cell.row, 0});
      Part& p = st.parts[k];
      // Ascending: a column's rows come in order within the stretch.
      p.hi = c.cell.row;
      ++p.count;
      return true;
    });
  });
  for (const Stretch& st : found) {
    if (!st.ascending) return false;
  }
  // The columns in the order build() meets them, their extents joined
  // stretch by stretch.
  std::vector<Extent> extents;
  for (Stretch& st : found) {
    for (Part& p : st.parts) {
      p.column = extent_of(p.sheet, p.col, extents);
      Extent& e = extents[p.column];
      p.from = e.count;
      e.lo = std::min(e.lo, p.lo);
      e.hi = std::max(e.hi, p.hi);
      e.count += p.count;
    }
  }
  columns_.resize(extents.size());
  // Each column made by one thread: a dense one's ids all start unset.
  run(extents.size(), [&](std::size_t k) { make_column(k, extents[k], true); });
  // Second sweep: every cell's id into its own place, which no other
  // stretch writes (no cell comes twice, and each stretch's run of a sparse
  // column starts where the stretches before it end): the stretches write
  // side by side, and a sparse column comes out in ascending rows.
  run(stretches, [&](std::size_t j) {
    Stretch& st = found[j];
    sweep(j, [&](std::size_t i, const SheetCell& c, std::uint32_t k, bool) {
      if (k == kNone) return true;
      Part& p = st.parts[k];
      Column& col = columns_[p.column];
      const auto id = static_cast<std::uint32_t>(i);
      if (!col.dense.empty()) {
        col.dense[c.cell.row - col.first_row] = id;
      } else {
        col.sparse[p.from++] = {c.cell.row, id};
      }
      return true;
    });
  });
  return true;
}

}  // namespace cellwright_calc::recalc
