// The placement's 32 px grid of placed labels' padded boxes, and the
// searches that ask it which placed labels a box overlaps. A crowded chart
// piles hundreds of labels into a few cells, and every candidate of every
// pick searches them, so each cell keeps its boxes edge by edge in arrays of
// their own: a search tests four or eight boxes at once where the processor
// has the vector registers for it, and works the area out only for those
// that pass.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plv_pptx_scene/scene.h"

namespace plv_pptx_engine::label_placement {

// fmax and fmin as the C library defines them (a NaN argument gives the other
// one), written out because the compiler calls the library for them, and this
// is the innermost loop of the search.
inline double max_of(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? b : a;
}
inline double min_of(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

// Every caller only asks whether the area is positive, so the early zero for
// rectangles apart on an axis (where the full formula gives 0, or NaN next to
// an infinite extent) changes no outcome; it saves the libm calls. Zeros of
// either sign are never summed, so max_of's choice between them is free.
inline double overlap_area(const plv_pptx_scene::Edges& a, const plv_pptx_scene::Edges& b) {
  if (a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top) return 0;
  return max_of(min_of(a.right, b.right) - max_of(a.left, b.left), 0.0) *
         max_of(min_of(a.bottom, b.bottom) - max_of(a.top, b.top), 0.0);
}

// Merges the ascending runs of `items` that `bounds` marks (0, the end of
// each run, ..., items.size()) into one ascending list, pairwise in rounds:
// each round reads every item once, and there are log2(runs) rounds. The
// rounds merge back and forth between the items and a list kept per thread,
// so that a query that merges allocates nothing once the lists have grown.
template <class T, class Less>
void merge_runs(std::vector<T>& items, std::vector<std::size_t>& bounds, Less less) {
  if (bounds.size() <= 2) return;
  thread_local std::vector<T> other;
  thread_local std::vector<std::size_t> merged;
  other.resize(items.size());
  std::vector<T>* from = &items;
  std::vector<T>* to = &other;
  while (bounds.size() > 2) {
    merged.clear();
    merged.push_back(0);
    auto src = from->begin();
    auto dst = to->begin();
    for (std::size_t k = 2; k < bounds.size(); k += 2) {
      std::merge(src + static_cast<std::ptrdiff_t>(bounds[k - 2]),
                 src + static_cast<std::ptrdiff_t>(bounds[k - 1]),
                 src + static_cast<std::ptrdiff_t>(bounds[k - 1]),
                 src + static_cast<std::ptrdiff_t>(bounds[k]),
                 dst + static_cast<std::ptrdiff_t>(bounds[k - 2]), less);
      merged.push_back(bounds[k]);
    }
    if (bounds.size() % 2 == 0) {
      // The last run has no partner this round: it moves across as it is.
      std::copy(src + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]),
                src + static_cast<std::ptrdiff_t>(bounds.back()),
                dst + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]));
      merged.push_back(bounds.back());
    }
    bounds.swap(merged);
    std::swap(from, to);
  }
  if (from != &items) items.swap(other);
}

struct CellRange {
  std::size_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
  bool entered = false;
};

// How many 32 px cells of the layout's grid span an extent of the bounds.
inline std::size_t extent_cells(double extent) {
  const double e = std::fmax(extent, 0.0);
  if (!std::isfinite(e)) return 1;
  return static_cast<std::size_t>(std::fmin(std::trunc(e * 0.03125), 4096.0)) + 1;
}

// How many boxes of a cell a search tests side by side.
enum class GridLanes : std::uint8_t { one = 1, four = 4, eight = 8 };

// The widest the processor runs, up to what the caller allows: eight with
// 512-bit registers (when `wide`), four with AVX2, else one. `vectors`
// false gives one.
GridLanes grid_lanes(bool vectors, bool wide);

class LabelGrid {
 public:
  // A grid over `bounds` for labels 0 .. n-1. Lanes the processor lacks
  // are narrowed to those it has.
  LabelGrid(std::size_t n, const plv_pptx_scene::Edges& bounds, GridLanes lanes);

  // Takes label `row`'s padded box p into its cells at once. `had`: whether
  // the grid holds the label already (at the box it was last given).
  void place(std::size_t row, const plv_pptx_scene::Edges& p, bool had);

  // The same, with the cells brought up to date only at the next settle():
  // a block of choices places hundreds of labels whose boxes crowd the same
  // few cells, and shifting a crowded cell once for each label cost more
  // than the choices; settling puts each cell's new entries in with one
  // pass over the cell. The cells must be settled before they are searched,
  // and a label is staged at most once between settles. `before` is the
  // label's padded box as the grid holds it (none when it holds none): the
  // caller has it at hand, and the label's own records are not read. A grid
  // that does not defer (below) places at once.
  void stage(std::size_t row, const plv_pptx_scene::Edges& p,
             const std::optional<plv_pptx_scene::Edges>& before);

  // Puts every staged change into its cells, each cell's in one pass in
  // label order, so the cells read as if each label had been placed alone.
  void settle();

  // settle() in parts, for threads side by side: each cell with staged
  // changes is settled on its own, so settle_cells() of any split of
  // [0, dirty_cells()) may run at once, and settled() follows them all.
  std::size_t dirty_cells() const { return dirty_.size(); }
  void settle_cells(std::size_t first, std::size_t last);
  void settled() { dirty_.clear(); }

  // Placed labels other than `exclude` whose padded box overlaps q with a
  // positive area, with that area, by ascending label index. `runs` is the
  // caller's working list (of the bounds of the cells' runs), so that
  // searches from several threads share nothing they write.
  void overlapping_into(const plv_pptx_scene::Edges& q, std::size_t exclude,
                        std::vector<std::pair<std::size_t, double>>& out,
                        std::vector<std::size_t>& runs) const;

  // The same labels with their padded boxes as the cells hold them.
  void overlapping_boxes(const plv_pptx_scene::Edges& q, std::size_t exclude,
                         std::vector<std::pair<std::size_t, plv_pptx_scene::Edges>>& out,
                         std::vector<std::size_t>& runs) const;

  // The cells a box's range covers, clamped to the grid.
  CellRange range_of(const plv_pptx_scene::Edges& p) const;

  void prefetch(std::size_t row) const { __builtin_prefetch(&ranges_[row], 1); }
  // Whether stage() leaves the cells as they are until settle(); a grid of
  // too many cells for a flat cell list takes each label in at once.
  bool defers() const { return flat_; }
  GridLanes lanes() const { return lanes_; }

 private:
  // A label in a cell: its index, the first column and row of its range
  // (it is seen only in the first cell a query's range shares with it), and
  // its padded box.
  struct Entry {
    std::uint32_t id;
    std::uint16_t c0, r0;
    plv_pptx_scene::Edges box;
  };

  // One cell's entries by ascending label index, each field in an array of
  // its own: the four edges, the indices, and the first columns and rows
  // packed as c0 | r0 << 16. Room is kept in whole blocks of eight, so that
  // a search reads whole blocks; what lies past the entries is defined but
  // never counted.
  class Cell {
   public:
    std::size_t size() const { return size_; }
    const double* left() const { return edges_.get(); }
    const double* top() const { return edges_.get() + room_; }
    const double* right() const { return edges_.get() + 2 * room_; }
    const double* bottom() const { return edges_.get() + 3 * room_; }
    const std::uint32_t* ids() const { return keys_.get(); }
    const std::uint32_t* firsts() const { return keys_.get() + room_; }

    Entry get(std::size_t i) const {
      const std::uint32_t first = keys_[room_ + i];
      return Entry{keys_[i], static_cast<std::uint16_t>(first & 0xffffu),
                   static_cast<std::uint16_t>(first >> 16),
                   plv_pptx_scene::Edges{left()[i], top()[i], right()[i], bottom()[i]}};
    }
    void set(std::size_t i, const Entry& e) {
      double* edges = edges_.get();
      edges[i] = e.box.left;
      edges[room_ + i] = e.box.top;
      edges[2 * room_ + i] = e.box.right;
      edges[3 * room_ + i] = e.box.bottom;
      keys_[i] = e.id;
      keys_[room_ + i] = static_cast<std::uint32_t>(e.c0) | static_cast<std::uint32_t>(e.r0) << 16;
    }
    // The place of the first entry whose index is not below `id`.
    std::size_t lower_bound(std::size_t id) const { return lower_bound(id, 0, size_); }
    // The same among the entries [from, to).
    std::size_t lower_bound(std::size_t id, std::size_t from, std::size_t to) const;
    void insert(std::size_t at, const Entry& e);
    void erase(std::size_t at);
    // Entries past the old size are left for the caller to set.
    void resize(std::size_t n);
    // Entries [from, from + count) moved to [to, to + count), as memmove.
    void move(std::size_t from, std::size_t to, std::size_t count);

   private:
    void reserve(std::size_t n);
    std::uint32_t size_ = 0;
    std::uint32_t room_ = 0;
    std::unique_ptr<double[]> edges_;
    std::unique_ptr<std::uint32_t[]> keys_;
  };

  // A staged change of one cell.
  enum class Change : std::uint8_t { insert, replace, erase };
  struct Pending {
    Change change;
    Entry entry;
  };

  static bool within(const CellRange& range, std::size_t r, std::size_t c) {
    return range.entered && r >= range.r0 && r <= range.r1 && c >= range.c0 && c <= range.c1;
  }
  Entry entry_of(std::size_t row, const CellRange& g, const plv_pptx_scene::Edges& p) const {
    return Entry{static_cast<std::uint32_t>(row), static_cast<std::uint16_t>(g.c0),
                 static_cast<std::uint16_t>(g.r0), p};
  }
  Cell& cell_at(std::size_t idx);
  const Cell* find_cell(std::size_t idx) const;
  template <class T, class Make>
  void collect(const plv_pptx_scene::Edges& q, std::size_t exclude, std::vector<T>& out,
               std::vector<std::size_t>& runs, Make make) const;

  std::vector<CellRange> ranges_;
  double ox_ = 0;
  double oy_ = 0;
  std::size_t columns_ = 1;
  std::size_t rows_ = 1;
  bool flat_ = true;
  GridLanes lanes_ = GridLanes::one;
  std::vector<Cell> grid_;
  std::unordered_map<std::size_t, Cell> sparse_;
  // Staged changes by cell, and the cells that have some.
  std::vector<std::vector<Pending>> pending_;
  std::vector<std::uint32_t> dirty_;
};

}  // namespace plv_pptx_engine::label_placement
