#pragma once
// Sparse storage of one sheet's cells. Rows are grouped in bands of 64 held behind shared
// handles: copying a store copies only the handles, and the first change to a band through a
// copy duplicates that band alone.

#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_model/band.h"
#include "cellwright_model/cell.h"

namespace cellwright_model::store {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

inline constexpr std::uint32_t kBandShift = 6;  // kBandRows rows a band
static_assert((1u << kBandShift) == kBandRows);

inline std::uint32_t band_key(std::uint32_t row) { return row >> kBandShift; }

// Runs each(i) for every i below `count`, on one thread or on several at once, and returns
// when all have run (rethrowing what one threw): large writes hand out their bands through
// it. Empty: one after another on the calling thread.
using ShareOut =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& each)>;

using BandMap = std::map<std::uint32_t, std::shared_ptr<Band>>;

// One stored cell with its column (row walks) or position (range walks).
struct ColCell {
  std::uint32_t col;
  const Cell& cell;
};
struct PosCell {
  CellRef pos;
  const Cell& cell;
};

// The stored cells of one row within a column span, ascending.
class RowView {
 public:
  class iterator {
   public:
    using value_type = ColCell;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Row* r, std::uint32_t i) : row_(r), i_(i) {}
    ColCell operator*() const { return ColCell{row_->col_at(i_), row_->cell_at(i_)}; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++i_;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

   private:
    const Row* row_ = nullptr;
    std::uint32_t i_ = 0;
  };

  RowView() = default;
  RowView(const Row* r, std::uint32_t lo, std::uint32_t hi) : row_(r), lo_(lo), hi_(hi) {}
  iterator begin() const { return iterator(row_, lo_); }
  iterator end() const { return iterator(row_, hi_); }
  bool empty() const { return lo_ == hi_; }

 private:
  const Row* row_ = nullptr;
  std::uint32_t lo_ = 0;
  std::uint32_t hi_ = 0;
};

// The stored cells inside a range in row-major order. Visits only the bands that meet the
// range and enters rows and columns at the range's first row and column.
class RangeView {
 public:
  class iterator {
   public:
    using value_type = PosCell;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const BandMap& bands, const RangeRef& r);
    PosCell operator*() const {
      return PosCell{CellRef(row_->row(), row_->col_at(ci_)), row_->cell_at(ci_)};
    }
    iterator& operator++();
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, std::default_sentinel_t) { return a.done(); }

   private:
    bool done() const { return bit_ == bend_; }
    void enter_band();
    void settle();

    BandMap::const_iterator bit_, bend_;
    const Row* row_ = nullptr;
    const Row* rows_end_ = nullptr;
    RangeRef r_;
    std::uint32_t ci_ = 0, cend_ = 0;
  };

  RangeView(const BandMap& bands, const RangeRef& r) : bands_(&bands), r_(r) {}
  iterator begin() const { return iterator(*bands_, r_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const BandMap* bands_;
  RangeRef r_;
};

class CellStore {
 public:
  CellStore() = default;
  CellStore(const CellStore& o) : bands_(o.bands_), len_(o.len_) { reindex(); }
  CellStore& operator=(const CellStore& o) {
    if (this != &o) {
      bands_ = o.bands_;
      len_ = o.len_;
      reindex();
    }
    return *this;
  }
  CellStore(CellStore&&) noexcept = default;
  CellStore& operator=(CellStore&&) noexcept = default;

  const Cell* get(std::uint32_t row, std::uint32_t col) const;
  // Mutable access to a stored cell; the band is made private only when the cell exists.
  // A cell emptied through it stays stored until removed or overwritten. Its band no longer
  // knows how many formulas it holds (see Band::formulas).
  Cell* get_mut(std::uint32_t row, std::uint32_t col);
  // Stores the cell, replacing any there; an empty cell removes the position instead.
  // Positions outside the sheet are ignored.
  void set(std::uint32_t row, std::uint32_t col, Cell cell);
  // The same for a run of one column: cells[i] goes to row first_row + i (an empty cell
  // removes the position), band by band, so that a filled column makes each band private
  // once and grows each row once instead of copying it and then growing it. Rows past the
  // sheet are ignored; the cells are moved from. A long run's bands are written through
  // `share`, each band by one thread.
  void set_column(std::uint32_t col, std::uint32_t first_row, std::span<Cell> cells,
                  const ShareOut& share = {});
  std::optional<Cell> remove(std::uint32_t row, std::uint32_t col);
  // Stores a whole row past the last stored row, as set() of each of its cells would, without
  // a look-up per cell: readers build rows on their own threads and hand them over in order.
  // The row must hold no empty cell and lie inside the sheet. False (the row left as it is)
  // when it does not lie past the last stored row; an empty row stores nothing.
  bool append_row(Row& row) { return append_row(row, formula_count(row)); }
  // The same for a caller that counted the row's cells holding a formula as it built them:
  // a reader hands over rows built on other threads without the cells being looked at
  // again on this one.
  bool append_row(Row& row, std::uint32_t formulas);

  RowView row(std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) const;
  RangeView iter_range(const RangeRef& range) const { return RangeView(bands_, range); }
  std::vector<std::pair<CellRef, Cell>> take_range(const RangeRef& range);
  std::optional<RangeRef> used_range() const;
  // For a caller that asks only how the used range meets columns first_col..last_col: a range
  // that meets them as the used range does, found without a walk over every row once rows
  // reaching those columns on both sides are met (the columns found so far stand for the rest).
  std::optional<RangeRef> used_range_over(std::uint32_t first_col, std::uint32_t last_col) const;

  // Moves every cell whose row (column) is at least `at` by `delta`; cells whose target lies
  // outside the sheet are dropped.
  void shift_rows(std::uint32_t at, std::int64_t delta);
  void shift_cols(std::uint32_t at, std::int64_t delta);
  // Moves the cells of columns col_a..col_b (rows row_a..row_b) at or after from_row
  // (from_col) by `delta` rows (columns).
  void shift_rows_in_cols(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t from_row,
                          std::int64_t delta);
  void shift_cols_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t from_col,
                          std::int64_t delta);

  // Reorders whole rows first..last among themselves: row first + p receives the stored cells
  // of row first + from[p]. `from` must be a permutation of 0..last - first; cells move as
  // they are (formulas are not adjusted). The bands involved are rebuilt once, so a million
  // rows move without a lookup per cell.
  void permute_rows(std::uint32_t first, std::uint32_t last,
                    const std::vector<std::uint32_t>& from);
  // The same for a selection of the rows: row first + p receives the cells of row
  // first + from[p] for each p of `from` (distinct offsets of rows first..last), and the rows
  // after those, up to `last`, are emptied.
  void gather_rows(std::uint32_t first, std::uint32_t last, const std::vector<std::uint32_t>& from);

  // Positions whose cells differ; bands still shared with `other` are skipped.
  std::vector<CellRef> diff(const CellStore& other) const;
  // Calls fn(pos, mine, theirs) for every position inside `within` where this store or
  // `other` holds a cell, in the bands the two do not share (a shared band holds the same
  // cells in both): the few cells an edit touched are found without reading the rest. `mine`
  // or `theirs` is null where that store holds none; the caller decides what counts as a
  // difference. fn returns false to end the walk.
  template <class Fn>
  void visit_unshared(const CellStore& other, const RangeRef& within, Fn&& fn) const {
    static const Band kNone;
    const std::uint32_t top = within.start.row, bottom = within.end.row;
    const std::uint32_t left = within.start.col, right = within.end.col;
    auto a = bands_.lower_bound(band_key(top));
    const auto a_end = bands_.upper_bound(band_key(bottom));
    auto b = other.bands_.lower_bound(band_key(top));
    const auto b_end = other.bands_.upper_bound(band_key(bottom));
    // The cells of `from` inside the range, each with the one `against` holds there (null
    // when none); with `unmatched`, only those `against` has no cell for.
    const auto walk = [&](const Band& from, const Band& against, bool unmatched, bool mine) {
      for (auto r = from.lower_row(top); r != from.rows.end() && r->row() <= bottom; ++r) {
        const Row* o = against.find_row(r->row());
        for (std::uint32_t i = r->lower_bound(left); i < r->size() && r->col_at(i) <= right; ++i) {
          const Cell* there = o != nullptr ? o->find(r->col_at(i)) : nullptr;
          if (unmatched && there != nullptr) continue;
          const CellRef pos(r->row(), r->col_at(i));
          if (!(mine ? fn(pos, &r->cell_at(i), there) : fn(pos, there, &r->cell_at(i))))
            return false;
        }
      }
      return true;
    };
    while (a != a_end || b != b_end) {
      const Band* A = &kNone;
      const Band* B = &kNone;
      if (b == b_end || (a != a_end && a->first < b->first)) {
        A = (a++)->second.get();
      } else if (a == a_end || b->first < a->first) {
        B = (b++)->second.get();
      } else {
        A = (a++)->second.get();
        B = (b++)->second.get();
        if (A == B) continue;
      }
      if (!walk(*A, *B, false, true) || !walk(*B, *A, true, false)) return;
    }
  }

  std::uint64_t len() const { return len_; }
  bool empty() const { return len_ == 0; }
  const BandMap& bands() const { return bands_; }
  // The band under `key`, or null.
  const Band* band(std::uint32_t key) const;
  // Calls fn(const Row&) for every stored row of first..last, in ascending order.
  template <class Fn>
  void for_each_row(std::uint32_t first, std::uint32_t last, Fn&& fn) const {
    for (auto it = bands_.lower_bound(band_key(first));
         it != bands_.end() && it->first <= band_key(last); ++it) {
      for (auto r = it->second->lower_row(first); r != it->second->rows.end() && r->row() <= last;
           ++r)
        fn(*r);
    }
  }
  // Calls fn(i, cell) for the stored cell at each of `count` positions, pos(i) giving the
  // i-th as a CellRef, in row-major order (a position with no cell is passed over): the cells
  // of a long run are reached without a look-up of their band each.
  template <class Pos, class Fn>
  void visit_sorted(std::size_t count, Pos&& pos, Fn&& fn) const {
    find_sorted(count, pos, [&](std::size_t i, const Cell& c) {
      fn(i, c);
      return false;
    });
  }
  // The first of `count` positions in row-major order whose stored cell satisfies
  // pred(i, cell), or `count` when none does.
  template <class Pos, class Pred>
  std::size_t find_sorted(std::size_t count, Pos&& pos, Pred&& pred) const {
    const Band* b = nullptr;
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const CellRef at = pos(i);
      if (b == nullptr || band_key(at.row) != key) {
        key = band_key(at.row);
        b = band(key);
        if (b == nullptr) continue;
      }
      if (const Row* r = b->find_row(at.row)) {
        if (const Cell* c = r->find(at.col); c != nullptr && pred(i, *c)) return i;
      }
    }
    return count;
  }
  // For the stored cells at `count` positions in row-major order (pos(i) the i-th CellRef):
  // want(i, const Cell&) says whether the i-th is to change, and change(i, Cell&) changes it.
  // A band is made private only when one of its cells changes, once. With `share`, a long
  // list's bands are handed out through it, each band to one thread: want and change are
  // then called from several threads at once, for different cells.
  template <class Pos, class Want, class Change>
  void update_sorted(std::size_t count, Pos&& pos, Want&& want, Change&& change,
                     const ShareOut& share = {}) {
    // A change the band follows: whether the cell holds a formula before and after.
    const auto changed = [&](Band& b, std::size_t j, Cell& c) {
      const bool before = static_cast<bool>(c.formula);
      change(j, c);
      b.note_formula(before, static_cast<bool>(c.formula));
    };
    // The positions i..end-1 of the band `key`.
    const auto write_band = [&](std::uint32_t key, std::size_t i, std::size_t end,
                                std::vector<std::pair<std::size_t, CellRef>>& wanted) {
      std::shared_ptr<Band>* s = slot(key);
      if (s != nullptr && s->use_count() == 1) {
        // A band this store holds alone (written earlier in the same edit)
        // is changed where each cell is found, in one look-up.
        Band& b = **s;
        for (std::size_t j = i; j < end; ++j) {
          const CellRef at = pos(j);
          Row* r = b.find_row(at.row);
          Cell* c = r != nullptr ? r->find(at.col) : nullptr;
          if (c != nullptr && want(j, static_cast<const Cell&>(*c))) changed(b, j, *c);
        }
      } else if (s != nullptr) {
        wanted.clear();
        const Band& seen = **s;
        for (std::size_t j = i; j < end; ++j) {
          const CellRef at = pos(j);
          const Row* r = seen.find_row(at.row);
          const Cell* c = r != nullptr ? r->find(at.col) : nullptr;
          if (c != nullptr && want(j, *c)) wanted.emplace_back(j, at);
        }
        if (!wanted.empty()) {
          Band& b = own(*s);
          for (const auto& [j, at] : wanted) changed(b, j, *b.find_row(at.row)->find(at.col));
        }
      }
    };
    // The bands' stretches of positions, as (key, first position).
    std::vector<std::pair<std::uint32_t, std::size_t>> bands;
    std::vector<std::pair<std::size_t, CellRef>> wanted;
    for (std::size_t i = 0; i < count;) {
      const std::uint32_t key = band_key(pos(i).row);
      std::size_t end = i + 1;
      while (end < count && band_key(pos(end).row) == key) ++end;
      if (share) {
        bands.emplace_back(key, i);
      } else {
        write_band(key, i, end, wanted);
      }
      i = end;
    }
    if (bands.empty()) return;
    // Bands a thread takes at a time.
    constexpr std::size_t kBandsAtATime = 16;
    const auto write_part = [&](std::size_t k, std::vector<std::pair<std::size_t, CellRef>>& w) {
      const std::size_t last = std::min(bands.size(), (k + 1) * kBandsAtATime);
      for (std::size_t b = k * kBandsAtATime; b < last; ++b)
        write_band(bands[b].first, bands[b].second,
                   b + 1 < bands.size() ? bands[b + 1].second : count, w);
    };
    const std::size_t parts = (bands.size() + kBandsAtATime - 1) / kBandsAtATime;
    if (parts < 2) {
      write_part(0, wanted);
      return;
    }
    share(parts, [&](std::size_t k) {
      std::vector<std::pair<std::size_t, CellRef>> w;
      write_part(k, w);
    });
  }
  // Hands every stored row to fn(Row&) in ascending order, for the caller to change or move
  // from, and leaves the store empty: a store built aside gives its rows to another without a
  // copy of each cell.
  template <class Fn>
  void drain_rows(Fn&& fn) {
    for (auto& [key, band] : bands_) {
      for (Row& r : own(band).rows) fn(r);
    }
    bands_.clear();
    index_.clear();
    len_ = 0;
  }
  // Calls fn(CellRef, const Cell&) for every stored cell in row-major order.
  template <class Fn>
  void for_each(Fn&& fn) const {
    for (const auto& [key, band] : bands_) {
      for (const Row& r : band->rows) {
        for (std::uint32_t i = 0; i < r.size(); ++i)
          fn(CellRef(r.row(), r.col_at(i)), r.cell_at(i));
      }
    }
  }

 private:
  Band& own(BandMap::iterator it);
  Band& own(std::shared_ptr<Band>& band);
  void drop_if_empty(BandMap::iterator it);
  // Keeps `index_` in step with `bands_`: `slot` is the map's entry for
  // `key`, null once erased.
  void note(std::uint32_t key, std::shared_ptr<Band>* slot);
  // Erases a band from the map and the index.
  BandMap::iterator erase(BandMap::iterator it);
  void reindex();
  // How far the index may reach: a few times the count of bands.
  std::size_t index_limit() const;
  // The map's entry for `key`, through the index where it reaches; null
  // when the store has no such band.
  std::shared_ptr<Band>* slot(std::uint32_t key);
  const std::shared_ptr<Band>* slot(std::uint32_t key) const;

  BandMap bands_;
  // The map's entries by key, for look-ups of single cells: an array index
  // instead of a walk down the map's tree, which misses the cache at every
  // level on a long sheet. Entries of a map stay where they are until
  // erased; a copy of the store indexes its own map. It covers the keys
  // below its size (null: no band), the map alone those past it.
  std::vector<std::shared_ptr<Band>*> index_;
  std::uint64_t len_ = 0;
};

}  // namespace cellwright_model::store
