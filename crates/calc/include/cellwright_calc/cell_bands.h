// A map from formula cells to small values laid out by sheet, column and band
// of 64 rows: a look-up is a few array indexes instead of a hash probe, and
// the cells of a filled column sit next to one another in memory, so that
// building and walking the graph of a long column stays in the cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cellwright_calc/sheet_cell.h"

namespace cellwright_calc::recalc {

template <typename T>
class CellBands {
 public:
  static constexpr unsigned kBandBits = 6;
  static constexpr std::uint32_t kBandRows = 1u << kBandBits;

  CellBands() = default;
  CellBands(CellBands&&) noexcept = default;
  CellBands& operator=(CellBands&&) noexcept = default;
  CellBands(const CellBands& o) { *this = o; }
  CellBands& operator=(const CellBands& o) {
    if (this == &o) return *this;
    sheets_.clear();
    size_ = 0;
    o.for_each([&](const SheetCell& c, const T& v) { *slot(c) = v; });
    size_ = o.size_;
    return *this;
  }

  // The value at `c`, or the empty value T{} when nothing is there.
  T get(const SheetCell& c) const {
    const Band* b = band(c);
    return b == nullptr ? T{} : b->at[c.cell.row & (kBandRows - 1)];
  }
  // Sets a value; T{} clears the cell. Gives the value held before.
  T put(const SheetCell& c, T value) {
    if (value == T{}) {
      Band* b = band(c);
      if (b == nullptr) return T{};
      T old = b->at[c.cell.row & (kBandRows - 1)];
      if (old != T{}) {
        b->at[c.cell.row & (kBandRows - 1)] = T{};
        --size_;
        if (--b->count == 0) columns(c)[c.cell.col][c.cell.row >> kBandBits].reset();
      }
      return old;
    }
    T* s = slot(c);
    T old = *s;
    *s = value;
    return old;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    sheets_.clear();
    size_ = 0;
  }

  // Calls f(cell, value) for every cell holding a value, by sheet, column
  // and row.
  template <typename F>
  void for_each(F&& f) const {
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
      const auto& cols = sheets_[s];
      for (std::size_t col = 0; col < cols.size(); ++col) {
        const auto& bands = cols[col];
        for (std::size_t b = 0; b < bands.size(); ++b) {
          if (!bands[b]) continue;
          for (std::uint32_t i = 0; i < kBandRows; ++i) {
            const T& v = bands[b]->at[i];
            if (v == T{}) continue;
            f(SheetCell{s, cellwright_core::addr::CellRef(
                               static_cast<std::uint32_t>(b << kBandBits) + i,
                               static_cast<std::uint32_t>(col))},
              v);
          }
        }
      }
    }
  }

 private:
  struct Band {
    std::array<T, kBandRows> at{};
    std::uint32_t count = 0;
  };
  using Column = std::vector<std::unique_ptr<Band>>;

  const Band* band(const SheetCell& c) const {
    if (c.sheet >= sheets_.size()) return nullptr;
    const auto& cols = sheets_[c.sheet];
    if (c.cell.col >= cols.size()) return nullptr;
    const auto& bands = cols[c.cell.col];
    const std::size_t b = c.cell.row >> kBandBits;
    return b < bands.size() ? bands[b].get() : nullptr;
  }
  Band* band(const SheetCell& c) {
    return const_cast<Band*>(static_cast<const CellBands&>(*this).band(c));
  }
  std::vector<Column>& columns(const SheetCell& c) { return sheets_[c.sheet]; }
  // The place of a cell, made when absent; counted as taken.
  T* slot(const SheetCell& c) {
    if (c.sheet >= sheets_.size()) sheets_.resize(c.sheet + 1);
    auto& cols = sheets_[c.sheet];
    if (c.cell.col >= cols.size()) cols.resize(std::size_t{c.cell.col} + 1);
    auto& bands = cols[c.cell.col];
    const std::size_t b = c.cell.row >> kBandBits;
    if (b >= bands.size()) bands.resize(b + 1);
    if (!bands[b]) bands[b] = std::make_unique<Band>();
    T& v = bands[b]->at[c.cell.row & (kBandRows - 1)];
    if (v == T{}) {
      ++bands[b]->count;
      ++size_;
    }
    return &v;
  }

  std::vector<std::vector<Column>> sheets_;  // sheet -> column -> band
  std::size_t size_ = 0;
};

}  // namespace cellwright_calc::recalc
