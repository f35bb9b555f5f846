// A map from formula cells to small values, kept in bands of 32 rows of one
// column: a look-up hashes the band, not the cell, so that the table stays
// a few dozen times smaller than one entry per cell and the cells of a
// filled column sit next to one another in memory. Building and walking the
// graph of a long column then stays in the cache, while a sheet whose
// formulas lie far apart costs one band for each.
// The bands are found through one open table of (key, band) places, probed
// in line: taking over another map's bands (a graph built in parts and
// joined) moves pointers into places, where a table of linked entries made
// and freed one entry a band, on the one thread that joins the parts.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "cellwright_calc/sheet_cell.h"

namespace cellwright_calc::recalc {

template <typename T>
class CellBands {
 public:
  static constexpr unsigned kBandBits = 5;
  static constexpr std::uint32_t kBandRows = 1u << kBandBits;

  CellBands() = default;
  CellBands(CellBands&& o) noexcept
      : places_(std::move(o.places_)), shift_(o.shift_), bands_(o.bands_), size_(o.size_) {
    o.clear();
  }
  CellBands& operator=(CellBands&& o) noexcept {
    if (this != &o) {
      places_ = std::move(o.places_);
      shift_ = o.shift_;
      bands_ = o.bands_;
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
    const Band* band = find(key(c));
    return band == nullptr ? T{} : band->at[c.cell.row & (kBandRows - 1)];
  }
  // Sets a value; T{} clears the cell. Gives the value held before.
  T put(const SheetCell& c, T value) {
    const std::size_t i = c.cell.row & (kBandRows - 1);
    if (value == T{}) {
      const std::size_t at = place_of(key(c));
      if (at == kNoPlace) return T{};
      Band& band = *places_[at].band;
      T old = band.at[i];
      if (old != T{}) {
        band.at[i] = T{};
        --size_;
        if (--band.count == 0) {
          if (last_ == &band) last_ = nullptr;
          erase_place(at);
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
  // The bands that hold cells, and room for `bands` of them in all (the
  // table at most three quarters full), so that a map about to take over
  // others' bands grows once.
  std::size_t band_count() const { return bands_; }
  void reserve(std::size_t bands) {
    if (bands * 4 <= places_.size() * 3) return;
    std::size_t size = places_.empty() ? 16 : places_.size();
    while (bands * 4 > size * 3) size *= 2;
    std::vector<Place> old = std::exchange(places_, std::vector<Place>(size));
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    for (auto& p : old) {
      if (!p.band) continue;
      std::size_t i = home(p.key);
      while (places_[i].band) i = (i + 1) & mask();
      places_[i] = std::move(p);
    }
  }
  void clear() {
    places_ = std::vector<Place>();
    shift_ = 64;
    bands_ = 0;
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
        band = find(k);
      }
      f(i, band == nullptr ? T{} : band->at[c.cell.row & (kBandRows - 1)]);
    }
  }

  // Calls f(row, value) for every cell of one column of a sheet holding a
  // value in rows first..last, in ascending row order.
  template <typename F>
  void for_each_in_column(std::uint64_t sheet, std::uint32_t col, std::uint32_t first,
                          std::uint32_t last, F&& f) const {
    if (first > last || bands_ == 0) return;
    for (std::uint32_t b = first >> kBandBits;; ++b) {
      if (const Band* band = find(Key{sheet, col, b}); band != nullptr) {
        const std::uint32_t base = b << kBandBits;
        const std::uint32_t lo = std::max(first, base) - base;
        const std::uint32_t hi = std::min(last, base + (kBandRows - 1)) - base;
        for (std::uint32_t i = lo; i <= hi; ++i) {
          if (!(band->at[i] == T{})) f(base + i, band->at[i]);
        }
      }
      if (b == last >> kBandBits) break;
    }
  }

  // Takes over the cells of another map. A band the other holds alone moves
  // over whole; where both hold cells of one band, the other's values are
  // put one by one, over this map's at the same cell.
  void absorb(CellBands&& o) {
    if (this == &o) return;
    // Room for both at once: a graph joined from many parts would otherwise
    // place its bands again at every doubling.
    reserve(bands_ + o.bands_);
    // The cells of the bands that move whole, counted without reading each
    // band: a band last written on another thread costs a miss of the cache.
    std::size_t moved = o.size_;
    for (auto& p : o.places_) {
      if (!p.band) continue;
      Place& here = place_for(p.key);
      if (!here.band) {
        here.band = std::move(p.band);
        ++bands_;
        continue;
      }
      moved -= p.band->count;
      for (std::uint32_t i = 0; i < kBandRows; ++i) {
        if (p.band->at[i] == T{}) continue;
        put(SheetCell{p.key.sheet,
                      cellwright_core::addr::CellRef((p.key.band << kBandBits) + i, p.key.col)},
            p.band->at[i]);
      }
    }
    size_ += moved;
    o.clear();
  }

  // Calls f(cell, value) for every cell holding a value, band by band in no
  // particular order.
  template <typename F>
  void for_each(F&& f) const {
    for (const auto& p : places_) {
      if (!p.band) continue;
      for (std::uint32_t i = 0; i < kBandRows; ++i) {
        const T& v = p.band->at[i];
        if (v == T{}) continue;
        f(SheetCell{p.key.sheet,
                    cellwright_core::addr::CellRef((p.key.band << kBandBits) + i, p.key.col)},
          v);
      }
    }
  }

 private:
  struct Key {
    std::uint64_t sheet;
    std::uint32_t col, band;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Band {
    std::array<T, kBandRows> at{};
    std::uint32_t count = 0;
  };
  // A place of the table: empty while it holds no band.
  struct Place {
    Key key{};
    std::unique_ptr<Band> band;
  };
  static constexpr std::size_t kNoPlace = ~std::size_t{0};
  static Key key(const SheetCell& c) { return {c.sheet, c.cell.col, c.cell.row >> kBandBits}; }
  // Where a band's search starts: the hash's top bits, which every part of
  // the key reaches (its low bits ignore the column).
  std::size_t home(const Key& k) const {
    FxHasher h;
    h.write(k.sheet);
    h.write((std::uint64_t{k.col} << 32) | k.band);
    return static_cast<std::size_t>(h.state >> shift_);
  }
  std::size_t mask() const { return places_.size() - 1; }
  std::size_t place_of(const Key& k) const {
    if (bands_ == 0) return kNoPlace;
    for (std::size_t i = home(k);; i = (i + 1) & mask()) {
      if (!places_[i].band) return kNoPlace;
      if (places_[i].key == k) return i;
    }
  }
  const Band* find(const Key& k) const {
    const std::size_t at = place_of(k);
    return at == kNoPlace ? nullptr : places_[at].band.get();
  }
  // The place holding the band of key `k`, or the empty place where it
  // goes, its key set; the table must have room for one more band.
  Place& place_for(const Key& k) {
    std::size_t i = home(k);
    while (places_[i].band && !(places_[i].key == k)) i = (i + 1) & mask();
    places_[i].key = k;
    return places_[i];
  }
  // Empties a place, moving up the bands after it whose search passes
  // over it, so that every search still reaches its band before a gap.
  void erase_place(std::size_t gap) {
    places_[gap].band.reset();
    --bands_;
    for (std::size_t j = (gap + 1) & mask(); places_[j].band; j = (j + 1) & mask()) {
      const std::size_t from_home = (j - home(places_[j].key)) & mask();
      if (from_home >= ((j - gap) & mask())) {
        places_[gap] = std::move(places_[j]);
        gap = j;
      }
    }
  }
  // The band holding `c`, made when absent. The band written last is kept
  // at hand: the cells of a filled column come one after another.
  Band& band_of(const SheetCell& c) {
    const Key k = key(c);
    if (last_ != nullptr && last_key_ == k) return *last_;
    reserve(bands_ + 1);
    Place& p = place_for(k);
    if (!p.band) {
      p.band = std::make_unique<Band>();
      ++bands_;
    }
    last_key_ = k;
    last_ = p.band.get();
    return *last_;
  }

  std::vector<Place> places_;  // empty, or a power of two of them
  unsigned shift_ = 64;        // 64 less the bits of the table's size
  std::size_t bands_ = 0;      // places that hold a band
  std::size_t size_ = 0;
  // The band band_of() gave last, under its key; null when none is kept.
  // Only the writing paths use it, so that readers on several threads share
  // nothing they change.
  Band* last_ = nullptr;
  Key last_key_{};
};

}  // namespace cellwright_calc::recalc
