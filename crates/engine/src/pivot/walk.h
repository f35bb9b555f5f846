#pragma once
// The data rows of a source range, read where the sheet keeps them: the snapshot of a source
// and the count that may refuse a report before any snapshot is made both walk the rows here,
// so the two agree on which sheet rows are rows of the source.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/sheet.h"

namespace cellwright_engine::pivot {

// The value a source holds for a cell's value: an array stands for its first element; null
// for an empty one.
inline const cellwright_core::value::Value* source_value(const cellwright_core::value::Value* v) {
  if (v == nullptr) return nullptr;
  if (v->is_array()) {
    const auto& a = v->as_array();
    if (a.data.empty()) return nullptr;
    v = &a.data.front();
  }
  return v->is_empty() ? nullptr : v;
}

// Calls each(values) for every row below the range's header row that holds a value in the
// range's columns, in sheet order, values[k] being the value of the range's k-th column (null
// when empty); a row without any value is no row of the source and is passed over. each
// returns false to end the walk. Where no spilled value falls in the range, only the rows the
// cell store holds are visited, each entered at the range's first column, so a long source
// costs a pass over its stored cells and no look-up per cell.
template <class Each>
void walk_rows(const cellwright_model::sheet::Sheet& sheet,
               const cellwright_core::addr::RangeRef& range, Each&& each) {
  using cellwright_core::value::Value;
  if (range.end.row <= range.start.row) return;
  const std::uint32_t r0 = range.start.row + 1, r1 = range.end.row;
  const std::uint32_t c0 = range.start.col, c1 = range.end.col;
  std::vector<const Value*> values(std::size_t{c1} - c0 + 1, nullptr);
  const std::span<const Value* const> row_values(values);

  bool spilled = false;
  for (auto it = sheet.spill_values.lower_bound(cellwright_core::addr::CellRef(r0, 0));
       !spilled && it != sheet.spill_values.end() && it->first.row <= r1; ++it)
    spilled = it->first.col >= c0 && it->first.col <= c1;
  if (spilled) {
    // A cell may show a value the store does not hold: each position is asked.
    for (std::uint32_t r = r0;; ++r) {
      bool any = false;
      for (std::uint32_t c = c0;; ++c) {
        const Value* v = source_value(sheet.value_ref(r, c));
        values[c - c0] = v;
        any = any || v != nullptr;
        if (c == c1) break;
      }
      if (any && !each(row_values)) return;
      if (r == r1) break;
    }
    return;
  }

  namespace store = cellwright_model::store;
  const auto& bands = sheet.cells.bands();
  for (auto band = bands.lower_bound(store::band_key(r0));
       band != bands.end() && band->first <= store::band_key(r1); ++band) {
    const auto& rows = band->second->rows;
    for (auto row = band->second->lower_row(r0); row != rows.end() && row->row() <= r1; ++row) {
      const std::uint32_t first = row->lower_bound(c0);
      std::uint32_t last = first;
      bool any = false;
      for (; last < row->size() && row->col_at(last) <= c1; ++last) {
        // A stored cell's own value is what the sheet shows there, with no spill in the range.
        const Value* v = source_value(&row->cell_at(last).value);
        values[row->col_at(last) - c0] = v;
        any = any || v != nullptr;
      }
      const bool go = !any || each(row_values);
      for (std::uint32_t i = first; i < last; ++i) values[row->col_at(i) - c0] = nullptr;
      if (!go) return;
    }
  }
}

}  // namespace cellwright_engine::pivot
