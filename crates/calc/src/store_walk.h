#pragma once
// A walk of a sheet's stored rows for the passes that read every row of a
// long span (building the graph, adding up a column).

#include <cstddef>
#include <cstdint>

#include "cellwright_model/store.h"

namespace cellwright_calc {

// Which bands a walk enters: all, or only those that may hold a formula (a
// pass looking for formulas).
enum class WalkBands { kAll, kMayHoldFormulas };

// Calls fn(row) for every stored row of first..last in ascending order until
// it returns false; with kMayHoldFormulas, the rows of a band known to hold
// no formula are passed over without a look at them. Only the first band is
// searched for its first row, and each row's block of cells (an allocation
// of its own) is asked for a few rows ahead, which hides the wait for memory
// behind the work on the rows before it.
template <WalkBands Which = WalkBands::kAll, typename Fn>
void for_each_stored_row(const cellwright_model::store::CellStore& store, std::uint32_t first,
                         std::uint32_t last, Fn&& fn) {
  using cellwright_model::store::band_key;
  constexpr std::ptrdiff_t kAhead = 8;
  if (first > last) return;
  const auto& bands = store.bands();
  const auto end = bands.upper_bound(band_key(last));
  auto b = bands.lower_bound(band_key(first));
  for (bool at_first = true; b != end; ++b, at_first = false) {
    if (Which == WalkBands::kMayHoldFormulas && b->second->formula_free()) continue;
    const auto& rows = b->second->rows;
    for (auto r = at_first ? b->second->lower_row(first) : rows.begin(); r != rows.end(); ++r) {
      if (r->row() > last) return;
      if (rows.end() - r > kAhead && !r[kAhead].empty()) __builtin_prefetch(&r[kAhead].cell_at(0));
      if (!fn(*r)) return;
    }
  }
}

}  // namespace cellwright_calc
