// A formula cell across sheets, and the word hash of the recalculation's maps.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/range_ref.h"

namespace cellwright_calc {

struct SheetCell {
  std::uint64_t sheet = 0;
  cellwright_core::addr::CellRef cell;
  friend constexpr bool operator==(const SheetCell&, const SheetCell&) = default;
  friend constexpr auto operator<=>(const SheetCell&, const SheetCell&) = default;
};

namespace recalc {

// state = (state rotl 5 ^ word) * 0x517cc1b727220a95, per word written.
struct FxHasher {
  std::uint64_t state = 0;
  void write(std::uint64_t word) {
    state = (((state << 5) | (state >> 59)) ^ word) * 0x517cc1b727220a95ULL;
  }
};

struct SheetCellHash {
  std::size_t operator()(const SheetCell& c) const noexcept {
    FxHasher h;
    h.write(c.sheet);
    h.write(c.cell.row);
    h.write(c.cell.col);
    return static_cast<std::size_t>(h.state);
  }
};

struct PairHash {
  std::size_t operator()(const std::pair<std::uint64_t, std::uint32_t>& p) const noexcept {
    FxHasher h;
    h.write(p.first);
    h.write(p.second);
    return static_cast<std::size_t>(h.state);
  }
};

struct WordHash {
  std::size_t operator()(std::uint64_t w) const noexcept {
    FxHasher h;
    h.write(w);
    return static_cast<std::size_t>(h.state);
  }
};

}  // namespace recalc

// One range a formula reads, on a resolved sheet.
struct Precedent {
  cellwright_core::addr::RangeRef range;
  std::uint64_t sheet = 0;
  friend bool operator==(const Precedent&, const Precedent&) = default;
};
using PrecedentList = std::vector<Precedent>;

}  // namespace cellwright_calc
