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
#include <limits>
#include <memory>
#include <optional>
#include <span>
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

// What a query of the strips gathers (LabelStrips::gather): the places of
// the labels it finds, one ascending stretch of each class it meets, whose
// bounds are [bounds[i], bounds[i + 1]); and of those that bear one of the
// marks asked for, in the same order, the width of its box across the
// query's columns (the lesser right edge less the greater left one,
// positive), its top and its bottom, `count` of them. The lists only
// grow, so that a caller who asks again and again does not write them
// whole first.
struct StripGather {
  std::uint8_t marks = 0;
  std::vector<std::uint32_t> places;
  std::vector<std::size_t> bounds;
  std::vector<double> width, top, bottom;
  std::size_t count = 0;
};

// The placed labels ordered once along x by a key each keeps for the whole
// run (its anchor's x), in classes of their own (a chart's totals apart from
// its value labels), with each label's padded box as it was last set. A box
// never lies farther from its label's key than the farthest any box of its
// class was set so far, so the labels whose boxes can meet a query's columns
// are one stretch of each class's order: a crowded chart's 32 px cell holds
// a thousand totals, and a pick that read its cells tested every one of
// them, with each label seen again in every cell it spans, to keep a few
// hundred. A label not set yet holds a box that meets nothing.
class LabelStrips {
 public:
  // Labels 0 .. keys.size()-1, label j of class classes[j] (below 256)
  // with key keys[j], and marked marks[j] where marks are given (none
  // where they are not). Answers nothing (usable() false) where a key is
  // not finite.
  LabelStrips(const std::vector<double>& keys, const std::vector<std::uint8_t>& classes,
              const std::vector<std::uint8_t>& marks = {});

  // Label `row`'s padded box is p from now on.
  void set(std::size_t row, const plv_pptx_scene::Edges& p);

  // Whether the strips can answer: every key finite, every box they hold
  // finite and no box's distance from its key past what a double holds.
  bool usable() const { return ordered_ && unbounded_ == 0 && !overflowed_; }

  // Labels other than `exclude` whose padded box overlaps the finite box q
  // with a positive area, by ascending label index: what
  // LabelGrid::overlapping_boxes gives where every box is finite. Each is
  // given as its index times 2^32 plus its place in the strips, whose
  // box() it is. `runs` is the caller's working list. Only where
  // usable(); `lanes` as the grid's search takes them.
  void overlapping(const plv_pptx_scene::Edges& q, std::size_t exclude, GridLanes lanes,
                   std::vector<std::uint64_t>& out, std::vector<std::size_t>& runs) const;

  // The same labels, in the stretches of the classes the strips find them
  // in, and those whose mark shares a bit with found.marks listed across
  // q's columns (StripGather) in the same pass: a caller that only counts
  // among them needs no label order, and the pass already holds every box
  // it lists. in_order() gives what overlapping() gives from them.
  void gather(const plv_pptx_scene::Edges& q, std::size_t exclude, GridLanes lanes,
              StripGather& found) const;
  void in_order(const StripGather& found, std::vector<std::uint64_t>& out,
                std::vector<std::size_t>& runs) const;

  // The label at each place in the strips.
  const std::uint32_t* ids() const { return ids_.data(); }
  // The padded box at a place in the strips, edge by edge.
  const double* left() const { return left_.data(); }
  const double* top() const { return top_.data(); }
  const double* right() const { return right_.data(); }
  const double* bottom() const { return bottom_.data(); }
  plv_pptx_scene::Edges box(std::uint32_t place) const {
    return {left_[place], top_[place], right_[place], bottom_[place]};
  }

 private:
  // One class's stretch [begin, end) of the order, and how far left of its
  // key (`before`) and right of it (`after`) any box of the class was set;
  // -infinity while none was.
  struct Class {
    std::size_t begin = 0, end = 0;
    double before = -std::numeric_limits<double>::infinity();
    double after = -std::numeric_limits<double>::infinity();
    // The least top and greatest bottom of any box of the class set so far.
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    // The buckets along its keys (index()): `count` of them, bucket b from
    // base + b / scale, and buckets[b] the first place of a key in bucket b
    // or a later one (the class's end at buckets[count]).
    double base = 0, scale = 0;
    std::size_t count = 1;
    std::vector<std::uint32_t> buckets;
  };
  void index(Class& c);
  static std::size_t bucket(const Class& c, double x);
  // The stretch [first, last) of class c whose boxes may meet q; false
  // where none may.
  bool stretch(const Class& c, const plv_pptx_scene::Edges& q, std::size_t& first,
               std::size_t& last) const;
  // The `m` places found in one stretch as items (index times 2^32 plus
  // place) at `to`, the first of them out's item `had`, each fall in their
  // order starting a run of `runs`, and the stretch's end closing one.
  void runs_of(const std::uint32_t* places, std::size_t m, std::uint64_t* to, std::size_t had,
               std::vector<std::size_t>& runs) const;
  static void merge(std::vector<std::uint64_t>& out, std::vector<std::size_t>& runs) {
    merge_runs(out, runs, [](std::uint64_t x, std::uint64_t y) { return x < y; });
  }
  bool ordered_ = true;
  bool overflowed_ = false;
  std::size_t unbounded_ = 0;
  std::vector<Class> classes_;
  // By place in the order: the key, the label and its box's edges.
  std::vector<double> keys_;
  std::vector<std::uint32_t> ids_;  // all ones past the last
  std::vector<std::uint8_t> marks_;  // by place, 0 where none were given; 16 past the last
  std::vector<double> left_, top_, right_, bottom_;
  // Each label's place in the order, its class, and whether its box is
  // not finite.
  std::vector<std::uint32_t> at_;
  std::vector<std::uint8_t> class_of_;
  std::vector<std::uint8_t> unbounded_of_;
};

// The placed labels' padded boxes in rows of 16 px along y, each
// row's labels by ascending index, for one sweep over the labels by
// ascending index that pairs each with the later labels its box meets (the
// refinement records' and the attempts' totals' label overlaps). The later
// labels a box can meet lie below some index (where every later box starts
// right of it), so each row is read only from past the label swept to that
// index: a crowded chart's 32 px cell of the grid holds a thousand totals of
// every height and index, and a row of a few pixels some of them, of which
// the stretch read holds the few hundred of indices just past the label's.
class LabelPairs {
 public:
  // Labels 0 .. boxes.size()-1, those with placed[j] set, each of whose
  // boxes must be finite; lanes as the grid's search takes them. False,
  // holding nothing, where the boxes span more rows than a few a label on
  // the whole (their pairs are then better found from the grid's cells).
  bool build(std::span<const plv_pptx_scene::Edges> boxes, std::span<const std::uint8_t> placed,
             GridLanes lanes);

  // The placed labels j with after < j < before whose box meets label
  // after's (a placed one) with a positive area, with that area, by
  // ascending j: what LabelGrid::overlapping_into gives for that box
  // among those labels. `after` may only grow from call to call (each row
  // goes on from where the last call started reading it); `runs` is the
  // caller's working list.
  void later(std::size_t after, std::size_t before,
             std::vector<std::pair<std::size_t, double>>& out, std::vector<std::size_t>& runs);

 private:
  std::size_t row_of(double y) const;
  std::span<const plv_pptx_scene::Edges> boxes_;
  GridLanes lanes_ = GridLanes::one;
  double origin_ = 0;
  std::size_t rows_ = 1;
  // Each label's first and last row.
  std::vector<std::uint16_t> first_, last_;
  // Row r's entries at [begin_[r], end_[r]) of the arrays below, followed
  // by 8 that meet nothing (a search reads whole blocks of eight from
  // where it starts); and where each row's reading starts and stops.
  std::vector<std::size_t> begin_, end_, from_, to_;
  std::vector<double> left_, top_, right_, bottom_;
  std::vector<std::uint32_t> ids_, firsts_;
};

class LabelGrid {
 public:
  // A grid over `bounds` for labels 0 .. n-1. Lanes the processor lacks
  // are narrowed to those it has.
  LabelGrid(std::size_t n, const plv_pptx_scene::Edges& bounds, GridLanes lanes);

  // Takes label `row`'s padded box p into its cells at once. `had`: whether
  // the grid holds the label already (at the box it was last given).
  void place(std::size_t row, const plv_pptx_scene::Edges& p, bool had);

  // From now on, until a search of the cells first needs them, place()
  // keeps only each label's latest box (and the strips) and leaves the
  // cells as they are; that search puts every label held into its cells in
  // one pass by ascending index, and the grid places at once from then on.
  // A cell holds the labels whose latest box's range covers it, by
  // ascending index, each with its latest box, however the boxes came, so
  // the cells read the same either way. A crowded layout whose picks
  // gather from the strips may never search the cells at all. Only before
  // any label is placed, and only where one thread uses the grid (the
  // first search brings the cells up to date under a const reader).
  void defer_cells();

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
  void settled();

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

  // Keeps the labels in strips too (LabelStrips), labels keyed and classed
  // so; called before any label is placed. overlapping_boxes then reads
  // the strips wherever they can answer, which is exactly when every box
  // they hold and the query are finite; staged changes reach them at the
  // next settle, as they reach the cells.
  void order_by(const std::vector<double>& keys, const std::vector<std::uint8_t>& classes,
                const std::vector<std::uint8_t>& marks = {});
  // Whether overlapping_boxes reads the strips for q.
  bool strips_answer(const plv_pptx_scene::Edges& q) const;
  // What the strips give for q (LabelStrips::overlapping), where they
  // answer for it; false, with nothing given, where they do not.
  bool strips_overlapping(const plv_pptx_scene::Edges& q, std::size_t exclude,
                          std::vector<std::uint64_t>& out, std::vector<std::size_t>& runs) const {
    if (!strips_answer(q)) return false;
    strips_->overlapping(q, exclude, lanes_, out, runs);
    return true;
  }
  // What the strips gather for q (LabelStrips::gather), where they answer
  // for it; false, with nothing given, where they do not.
  bool strips_gather(const plv_pptx_scene::Edges& q, std::size_t exclude,
                     StripGather& found) const {
    if (!strips_answer(q)) return false;
    strips_->gather(q, exclude, lanes_, found);
    return true;
  }
  const LabelStrips& strips() const { return *strips_; }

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
  // Every label held while the cells were left behind put into its cells
  // (defer_cells), and the grid placing at once from then on.
  void catch_up();
  // The same for a reader: the grid is never an object defined const (each
  // layout owns its own), so the cells may be brought up to date under it.
  void cells_ready() const {
    if (behind_) const_cast<LabelGrid*>(this)->catch_up();
  }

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
  // The strips, if kept, and their staged changes in the order staged.
  std::optional<LabelStrips> strips_;
  std::vector<std::pair<std::uint32_t, plv_pptx_scene::Edges>> strip_pending_;
  // While the cells are left behind (defer_cells): whether they are, and
  // each label's latest box and whether it is held at all.
  bool deferring_ = false;
  bool behind_ = false;
  std::vector<plv_pptx_scene::Edges> held_boxes_;
  std::vector<std::uint8_t> held_;
};

}  // namespace plv_pptx_engine::label_placement
