// A map from formula cells to small values, kept in bands of 32 rows of one
// column: a look-up hashes the band, not the cell, so that the table stays
// a few dozen times smaller than one entry per cell and the cells of a
// filled column sit next to one another in memory. Building and walking the
// graph of a long column then stays in the cache, while a sheet whose
// formulas lie far apart costs one band for each.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "cellwright_calc/sheet_cell.h"

namespace cellwright_calc::recalc {

template <typename T>
class CellBands {
 public:
  static constexpr unsigned kBandBits = 5;
  static constexpr std::uint32_t kBandRows = 1u << kBandBits;

  CellBands() = default;
  CellBands(CellBands&& o) noexcept : bands_(std::move(o.bands_)), size_(o.size_) { o.clear(); }
  CellBands& operator=(CellBands&& o) noexcept {
    if (this != &o) {
      bands_ = std::move(o.bands_);
      size_ = o.size_;
      last_ = nullptr;
      o.clear();
    }
    return *this;
  }
  CellBands(const CellBands& o) { *this = o; }
  CellBands& operator=(const CellBands& o) {
    if (this == &o) return *this;
    clear();
    o.for_each([&](const SheetCell& c, const T& v) { put(c, v); });
    return *this;
  }

  // The value at `c`, or the empty value T{} when nothing is there.
  T get(const SheetCell& c) const {
    auto it = bands_.find(key(c));
    return it == bands_.end() ? T{} : it->second->at[c.cell.row & (kBandRows - 1)];
  }
  // Sets a value; T{} clears the cell. Gives the value held before.
  T put(const SheetCell& c, T value) {
    const std::size_t i = c.cell.row & (kBandRows - 1);
    if (value == T{}) {
      auto it = bands_.find(key(c));
      if (it == bands_.end()) return T{};
      T old = it->second->at[i];
      if (old != T{}) {
        it->second->at[i] = T{};
        --size_;
        if (--it->second->count == 0) {
          if (last_ == it->second.get()) last_ = nullptr;
          bands_.erase(it);
        }
      }
      return old;
    }
    Band& band = band_of(c);
    T old = band.at[i];
    if (old == T{}) {
      ++band.count;
      ++size_;
    }
    band.at[i] = value;
    return old;
  }
  // The value at `c`; when nothing is there, stores make()'s value, which
  // must not be T{}, with one look-up for both.
  template <typename Make>
  T get_or_put(const SheetCell& c, Make&& make) {
    Band& band = band_of(c);
    T& v = band.at[c.cell.row & (kBandRows - 1)];
    if (v == T{}) {
      v = make();
      ++band.count;
      ++size_;
    }
    return v;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    bands_.clear();
    size_ = 0;
    last_ = nullptr;
  }

  // Calls f(i, value) for each of `count` cells, pos(i) giving the i-th
  // SheetCell: cells of one band that come one after another (a sorted
  // list) cost one look-up of the band between them.
  template <typename Pos, typename F>
  void get_each(std::size_t count, Pos&& pos, F&& f) const {
    const Band* band = nullptr;
    Key at{};
    for (std::size_t i = 0; i < count; ++i) {
      const SheetCell c = pos(i);
      const Key k = key(c);
      if (i == 0 || !(k == at)) {
        at = k;
        auto it = bands_.find(k);
        band = it == bands_.end() ? nullptr : it->second.get();
      }
      f(i, band == nullptr ? T{} : band->at[c.cell.row & (kBandRows - 1)]);
    }
  }

  // Calls f(row, value) for every cell of one column of a sheet holding a
  // value in rows first..last, in ascending row order.
  template <typename F>
  void for_each_in_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t first,
                          std::uint32_t last, F&& f) const {
    if (first > last || bands_.empty()) return;
    for (std::uint32_t b = first >> kBandBits;; ++b) {
      if (auto it = bands_.find(Key{sheet, col, b}); it != bands_.end()) {
        const std::uint32_t base = b << kBandBits;
        const std::uint32_t lo = std::max(first, base) - base;
        const std::uint32_t hi = std::min(last, base + (kBandRows - 1)) - base;
        for (std::uint32_t i = lo; i <= hi; ++i) {
          if (!(it->second->at[i] == T{})) f(base + i, it->second->at[i]);
        }
      }
      if (b == last >> kBandBits) break;
    }
  }

  // Takes over the cells of another map. A band the other holds alone moves
  // over whole; where both hold cells of one band, the other's values are
  // put one by one, over this map's at the same cell.
  void absorb(CellBands&& o) {
    // Room grows by doubling: a graph joined from many parts, each reserving just what it
    // adds, rehashed every band it held so far once a part.
    const std::size_t need = bands_.size() + o.bands_.size();
    if (static_cast<float>(need) >
        bands_.max_load_factor() * static_cast<float>(bands_.bucket_count()))
      bands_.reserve(std::max(need, 2 * bands_.size()));
    for (auto& [k, band] : o.bands_) {
      auto [it, fresh] = bands_.try_emplace(k);
      if (fresh) {
        size_ += band->count;
        it->second = std::move(band);
        continue;
      }
      for (std::uint32_t i = 0; i < kBandRows; ++i) {
        if (band->at[i] == T{}) continue;
        put(SheetCell{k.sheet, cellwright_core::addr::CellRef((k.band << kBandBits) + i, k.col)},
            band->at[i]);
      }
    }
    o.clear();
  }

  // Calls f(cell, value) for every cell holding a value, band by band in no
  // particular order.
  template <typename F>
  void for_each(F&& f) const {
    for (const auto& [k, band] : bands_) {
      for (std::uint32_t i = 0; i < kBandRows; ++i) {
        const T& v = band->at[i];
        if (v == T{}) continue;
        f(SheetCell{k.sheet, cellwright_core::addr::CellRef((k.band << kBandBits) + i, k.col)}, v);
      }
    }
  }

 private:
  struct Key {
    std::uint64_t sheet;
    std::uint32_t col, band;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      FxHasher h;
      h.write(k.sheet);
      h.write((std::uint64_t{k.col} << 32) | k.band);
      return static_cast<std::size_t>(h.state);
    }
  };
  struct Band {
    std::array<T, kBandRows> at{};
    std::uint32_t count = 0;
  };
  static Key key(const SheetCell& c) { return {c.sheet, c.cell.col, c.cell.row >> kBandBits}; }
  // The band holding `c`, made when absent. The band written last is kept
  // at hand: the cells of a filled column come one after another.
  Band& band_of(const SheetCell& c) {
    const Key k = key(c);
    if (last_ != nullptr && last_key_ == k) return *last_;
    auto& band = bands_[k];
    if (!band) band = std::make_unique<Band>();
    last_key_ = k;
    last_ = band.get();
    return *band;
  }

  std::unordered_map<Key, std::unique_ptr<Band>, KeyHash> bands_;
  std::size_t size_ = 0;
  // The band band_of() gave last, under its key; null when none is kept.
  // Only the writing paths use it, so that readers on several threads share
  // nothing they change.
  Band* last_ = nullptr;
  Key last_key_{};
};

}  // namespace cellwright_calc::recalc
