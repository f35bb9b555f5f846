/*
 * Stores a sheet's cells sparsely, as bands of rows in an ordered map. Each band sits behind a
 * shared pointer, so that stores can share it until one of them writes. A writer that changes a
 * band in place takes it through own(), which copies it first if it has another holder. index_ is
 * a shortcut from band key to map entry and has to follow the map through note() and erase().
 * Writers also keep len_ equal to the number of stored cells, keep the bands' formula counts in
 * step, and drop rows and bands that run empty.
 */
#include "cellwright_model/store.h"

#include <algorithm>
#include <cassert>

namespace cellwright_model::store {
namespace {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;

// Target of a shift, or none when it falls outside 0..limit.
std::optional<std::uint32_t> shifted(std::uint32_t at, std::int64_t delta, std::uint32_t limit) {
  // The sum is taken in 64 bits so that a negative result shows instead of wrapping: row 5 moved
  // by -7 gives -2 and so no target. The limit itself is still a valid target.
  const std::int64_t t = static_cast<std::int64_t>(at) + delta;
  if (t < 0 || t > static_cast<std::int64_t>(limit)) return std::nullopt;
  return static_cast<std::uint32_t>(t);
}

}  // namespace

// ---- RangeView ----

RangeView::iterator::iterator(const BandMap& bands, const RangeRef& r) : r_(r) {
  bit_ = bands.lower_bound(band_key(r.start.row));
  bend_ = bands.upper_bound(band_key(r.end.row));
  // With reversed rows the two bounds can stand in the wrong order, and a walk from bit_ would
  // then miss bend_. Making them equal turns a reversed range into an empty view.
  if (r.start.row > r.end.row || r.start.col > r.end.col) bit_ = bend_;
  if (bit_ == bend_) return;
  enter_band();
  settle();
}

// Sets the row pointers and the column slice for the band at bit_, which must not be the end. The
// pointers lead into the band's own rows vector, so changing those rows while an iterator is in
// use would leave it dangling.
void RangeView::iterator::enter_band() {
  const Band& b = *bit_->second;
  auto it = b.lower_row(r_.start.row);
  row_ = b.rows.data() + (it - b.rows.begin());
  rows_end_ = b.rows.data() + b.rows.size();
  ci_ = cend_ = 0;
  if (row_ != rows_end_) {
    ci_ = row_->lower_bound(r_.start.col);
    // The end column is widened before one is added, so that a range reaching to UINT32_MAX ends
    // past every column rather than wrapping to 0.
    cend_ = row_->lower_bound(std::uint64_t{r_.end.col} + 1);
  }
}

// Moves forward to the first cell at or after the current place, or to the end.
void RangeView::iterator::settle() {
  // The iterator rests on a cell only while ci_ < cend_. A row with nothing in the column range
  // has both equal and is passed over; a row past the end of the range ends the inner loop and
  // leads on to the next band.
  while (bit_ != bend_) {
    while (row_ != rows_end_ && row_->row() <= r_.end.row) {
      if (ci_ < cend_) return;
      ++row_;
      if (row_ != rows_end_) {
        ci_ = row_->lower_bound(r_.start.col);
        cend_ = row_->lower_bound(std::uint64_t{r_.end.col} + 1);
      }
    }
    ++bit_;
    if (bit_ == bend_) return;
    enter_band();
  }
}

RangeView::iterator& RangeView::iterator::operator++() {
  ++ci_;
  settle();
  return *this;
}

// ---- CellStore ----

std::size_t CellStore::index_limit() const { return 64 + 4 * bands_.size(); }

// Records that the band under key now lives at slot, or is gone when slot is null. Inside index_
// an entry is final: slot() takes a null there as "no such band" without asking the map. A new
// band must already be in bands_ when it is announced, because growth fills the entries from the
// map.
void CellStore::note(std::uint32_t key, std::shared_ptr<Band>* slot) {
  if (key < index_.size()) {
    index_[key] = slot;
    // Cutting off trailing nulls lets the array shrink when the last bands go; keys past its new
    // end are looked up in the map again.
    if (slot == nullptr) {
      while (!index_.empty() && index_.back() == nullptr) index_.pop_back();
    }
    return;
  }
  // Past the index: it grows to take the key in only while it stays a few
  // times the count of bands, so that a few cells far down a sheet (many
  // sheets of them) cost no long arrays; keys it does not cover are found
  // in the map.
  if (slot == nullptr || std::size_t{key} + 1 > index_limit()) return;
  const std::size_t from = index_.size();
  index_.resize(std::size_t{key} + 1, nullptr);
  // Bands added earlier, while their keys lay past the limit, may now fall inside the index. They
  // have to be entered too, or slot() would report them missing.
  for (auto it = bands_.lower_bound(static_cast<std::uint32_t>(from));
       it != bands_.end() && it->first <= key; ++it)
    index_[it->first] = &it->second;
}

// Builds the index anew from the map. It holds addresses of map entries, so it is of use only with
// the very map it was built from. With bands 0 and 500 the size is min(501, 72) = 72, and band 500
// is left to the map lookup.
void CellStore::reindex() {
  index_.clear();
  if (bands_.empty()) return;
  const std::size_t size =
      std::min<std::size_t>(std::size_t{bands_.rbegin()->first} + 1, index_limit());
  index_.resize(size, nullptr);
  for (auto& [key, band] : bands_) {
    if (key >= size) break;
    index_[key] = &band;
  }
}

std::shared_ptr<Band>* CellStore::slot(std::uint32_t key) {
  if (key < index_.size()) return index_[key];
  auto it = bands_.find(key);
  return it == bands_.end() ? nullptr : &it->second;
}

const std::shared_ptr<Band>* CellStore::slot(std::uint32_t key) const {
  return const_cast<CellStore*>(this)->slot(key);
}

// The index entry is cleared first, since the key is read from the map node and no address of that
// node may stay in index_ once it is freed.
BandMap::iterator CellStore::erase(BandMap::iterator it) {
  note(it->first, nullptr);
  return bands_.erase(it);
}

Band& CellStore::own(BandMap::iterator it) { return own(it->second); }

// A count other than 1 means that the band has another holder, so this map entry gets a copy of
// its own. Row pointers and row iterators taken before the call may then belong to the old band
// and must be looked up again. Map iterators stay good, as only the entry's value changes.
Band& CellStore::own(std::shared_ptr<Band>& band) {
  if (band.use_count() != 1) band = std::make_shared<Band>(*band);
  return *band;
}

void CellStore::drop_if_empty(BandMap::iterator it) {
  if (it->second->rows.empty()) erase(it);
}

const Band* CellStore::band(std::uint32_t key) const {
  const auto* at = slot(key);
  return at != nullptr ? at->get() : nullptr;
}

const Cell* CellStore::get(std::uint32_t row, std::uint32_t col) const {
  const Band* b = band(band_key(row));
  if (b == nullptr) return nullptr;
  const Row* r = b->find_row(row);
  return r ? r->find(col) : nullptr;
}

Cell* CellStore::get_mut(std::uint32_t row, std::uint32_t col) {
  // The const lookup comes first so that asking for a missing cell does not copy a shared band.
  if (get(row, col) == nullptr) return nullptr;
  // The caller may give the cell a formula or take one away, unseen.
  Band& b = own(*slot(band_key(row)));
  b.forget_formulas();
  // Searched for again, since own() may have put a copy in place of the band that get() looked at.
  return b.find_row(row)->find(col);
}

// Stores one cell in place of any cell already there. Positions off the sheet are ignored without
// notice, and an empty cell means removal, so that it is not counted in len_.
void CellStore::set(std::uint32_t row, std::uint32_t col, Cell cell) {
  if (row > kMaxRow || col > kMaxCol) return;
  if (cell.is_empty()) {
    remove(row, col);
    return;
  }
  const std::uint32_t key = band_key(row);
  std::shared_ptr<Band>* at = slot(key);
  if (at == nullptr) {
    auto it = bands_.emplace(key, std::make_shared<Band>()).first;
    at = &it->second;
    note(key, at);
  }
  Band& b = own(*at);
  auto rit = b.lower_row(row);
  if (rit == b.rows.end() || rit->row() != row) rit = b.rows.insert(rit, Row(row));
  // Read before the cell is moved from, after which its formula may be gone.
  const bool formula = static_cast<bool>(cell.formula);
  bool replaced = false;
  // put() answers true when the column had no cell yet, and only then does the count rise.
  // replaced tells note_formula() whether a displaced cell had a formula.
  if (rit->put(col, std::move(cell), &replaced)) ++len_;
  b.note_formula(replaced, formula);
}

// Adds a row at the bottom of the store without searching for its place. False means that the row
// lies past the sheet or not after the last stored row, and it is then left unmoved for the
// caller. An empty row within the sheet gives true and stores nothing. formulas must be the row's
// true count, as it goes straight into the band's count.
bool CellStore::append_row(Row& row, std::uint32_t formulas) {
  assert(formulas == formula_count(row));
  if (row.row() > kMaxRow) return false;
  if (row.empty()) return true;
  const std::uint32_t key = band_key(row.row());
  if (!bands_.empty()) {
    auto last = std::prev(bands_.end());
    if (last->first > key) return false;
    if (last->first == key) {
      Band& b = own(last);
      if (!b.rows.empty() && b.rows.back().row() >= row.row()) return false;
      // Counted before the push below moves the row's cells away.
      len_ += row.size();
      b.add_formulas(formulas);
      b.rows.push_back(std::move(row));
      return true;
    }
  }
  // Every key in the map is smaller here, so the end is the right hint.
  auto it = bands_.emplace_hint(bands_.end(), key, std::make_shared<Band>());
  note(key, &it->second);
  len_ += row.size();
  it->second->formulas = formulas;
  it->second->rows.push_back(std::move(row));
  return true;
}

// Writes cells[i] to row first_row + i of one column, moving the cells out of the span; an empty
// cell removes what is stored there. It splits the run into one part per band, writes the parts,
// perhaps through share, and only then settles len_ and the bands that ran empty.
void CellStore::set_column(std::uint32_t col, std::uint32_t first_row, std::span<Cell> cells,
                           const ShareOut& share) {
  if (col > kMaxCol || first_row > kMaxRow) return;
  // Cells that would fall past the last row are cut off. The sums are 64-bit so that a long run
  // near the bottom cannot wrap.
  const std::uint64_t end =
      std::min<std::uint64_t>(std::uint64_t{first_row} + cells.size(), std::uint64_t{kMaxRow} + 1);
  // The bands the run writes, made first where missing: writing them changes
  // no entry of the map, so that they can be written apart.
  struct Part {
    std::shared_ptr<Band>* at;
    std::uint32_t key, row0;
    std::span<Cell> run;
    std::int64_t stored = 0;  // cells added less cells removed
  };
  std::vector<Part> parts;
  for (std::uint64_t from = first_row; from < end;) {
    const auto key = band_key(static_cast<std::uint32_t>(from));
    const std::uint64_t to = std::min<std::uint64_t>(end, (std::uint64_t{key} + 1) << kBandShift);
    const std::span<Cell> run = cells.subspan(from - first_row, to - from);
    const auto row0 = static_cast<std::uint32_t>(from);
    // Advanced before the continue below, which would otherwise take the same band again for ever.
    from = to;
    std::shared_ptr<Band>* at = slot(key);
    if (at == nullptr) {
      // Empty cells have nothing to remove from a missing band, so no band is made for them.
      if (std::all_of(run.begin(), run.end(), [](const Cell& c) { return c.is_empty(); })) continue;
      auto it = bands_.emplace(key, std::make_shared<Band>()).first;
      at = &it->second;
      note(key, at);
    }
    parts.push_back(Part{at, key, row0, run});
  }
  // Changes only its part, that part's band and the cells of its run, and leaves the map, index_
  // and len_ alone. Parts have different keys, so two calls do not write to the same band.
  const auto write = [col](Part& part) {
    const std::span<Cell> run = part.run;
    const std::uint32_t row0 = part.row0;
    if (part.at->use_count() != 1) {
      // A band still shared with another store is copied with room in the
      // rows the run writes: each of them then takes its cell without growing.
      const Band& old = **part.at;
      auto copy = std::make_shared<Band>();
      copy->formulas = old.formulas;
      copy->rows.reserve(old.rows.size());
      for (const Row& r : old.rows) {
        const bool written = r.row() >= row0 && r.row() - row0 < run.size();
        copy->rows.emplace_back(r, written && r.find(col) == nullptr ? 1 : 0);
      }
      *part.at = std::move(copy);
    }
    Band& b = **part.at;
    // The rows and the run both rise, so p only moves forward and the whole run is written in one
    // merging pass.
    std::size_t p = 0;
    for (std::uint32_t i = 0; i < run.size(); ++i) {
      const std::uint32_t row = row0 + i;
      while (p < b.rows.size() && b.rows[p].row() < row) ++p;
      const bool stored = p < b.rows.size() && b.rows[p].row() == row;
      Cell& cell = run[i];
      if (cell.is_empty()) {
        if (!stored) continue;
        Row& r = b.rows[p];
        const std::uint32_t ci = r.lower_bound(col);
        if (ci == r.size() || r.col_at(ci) != col) continue;
        b.note_formula(static_cast<bool>(r.take_at(ci).formula), false);
        --part.stored;
        // After the erase p already stands on the following row, so it takes no step here.
        if (r.empty()) b.rows.erase(b.rows.begin() + static_cast<std::ptrdiff_t>(p));
        continue;
      }
      if (!stored) b.rows.insert(b.rows.begin() + static_cast<std::ptrdiff_t>(p), Row(row));
      const bool formula = static_cast<bool>(cell.formula);
      bool replaced = false;
      if (b.rows[p].put(col, std::move(cell), &replaced)) ++part.stored;
      b.note_formula(replaced, formula);
    }
  };
  // Bands a thread takes at a time, and the fewest worth sharing out: the
  // work worth it is copying the rows of bands another store still holds (a
  // filled column beside data); a run over fresh bands only adds rows.
  constexpr std::size_t kBandsAtATime = 16;
  const auto copied = static_cast<std::size_t>(std::count_if(
      parts.begin(), parts.end(), [](const Part& part) { return part.at->use_count() != 1; }));
  if (share && copied >= 2 * kBandsAtATime) {
    // The division rounds up to take in a short last group: 40 parts give (40 + 15) / 16 = 3
    // calls, for parts 0-15, 16-31 and 32-39. share must not return before all of them are done,
    // because the loop below reads what they wrote.
    share((parts.size() + kBandsAtATime - 1) / kBandsAtATime, [&](std::size_t k) {
      const std::size_t last = std::min(parts.size(), (k + 1) * kBandsAtATime);
      for (std::size_t i = k * kBandsAtATime; i < last; ++i) write(parts[i]);
    });
  } else {
    for (Part& part : parts) write(part);
  }
  for (const Part& part : parts) {
    // The sum is signed because a run that mostly clears cells has a negative balance.
    len_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(len_) + part.stored);
    if ((*part.at)->rows.empty()) erase(bands_.find(part.key));
  }
}

// Takes the cell out and hands it to the caller. When there is none, the early lookup returns
// before a shared band is copied; when there is one, it proves that the row and column searches
// after own() will succeed.
std::optional<Cell> CellStore::remove(std::uint32_t row, std::uint32_t col) {
  if (get(row, col) == nullptr) return std::nullopt;
  auto it = bands_.find(band_key(row));
  Band& b = own(it);
  auto rit = b.lower_row(row);
  Cell out = rit->take_at(rit->lower_bound(col));
  b.note_formula(static_cast<bool>(out.formula), false);
  // The row has to go before drop_if_empty(), which judges the band by its rows alone.
  if (rit->empty()) b.rows.erase(rit);
  --len_;
  drop_if_empty(it);
  return out;
}

// The view runs from the first cell at or after first_col up to the first one past last_col. It is
// built on a pointer to the stored row, so it must not be used after that row changes.
RowView CellStore::row(std::uint32_t row, std::uint32_t first_col, std::uint32_t last_col) const {
  const Band* b = band(band_key(row));
  if (b == nullptr || first_col > last_col) return RowView();
  const Row* r = b->find_row(row);
  if (!r) return RowView();
  return RowView(r, r->lower_bound(first_col), r->lower_bound(std::uint64_t{last_col} + 1));
}

// Removes the cells of the range and returns them with their positions, row by row from the top.
// As they have all left the store on return, a caller can put them back elsewhere without one
// overwriting another that has yet to move.
std::vector<std::pair<CellRef, Cell>> CellStore::take_range(const RangeRef& range) {
  std::vector<std::pair<CellRef, Cell>> out;
  if (range.start.row > range.end.row || range.start.col > range.end.col) return out;
  const std::uint64_t col_end = std::uint64_t{range.end.col} + 1;
  auto it = bands_.lower_bound(band_key(range.start.row));
  while (it != bands_.end() && it->first <= band_key(range.end.row)) {
    // Leave a band untouched (and shared) when none of its cells lies in the range.
    bool any = false;
    const Band& seen = *it->second;
    for (auto r = seen.lower_row(range.start.row);
         r != seen.rows.end() && r->row() <= range.end.row; ++r) {
      if (r->lower_bound(range.start.col) < r->lower_bound(col_end)) {
        any = true;
        break;
      }
    }
    if (!any) {
      ++it;
      continue;
    }
    Band& b = own(it);
    for (auto r = b.lower_row(range.start.row); r != b.rows.end() && r->row() <= range.end.row;) {
      const std::uint32_t lo = r->lower_bound(range.start.col);
      const std::uint32_t hi = r->lower_bound(col_end);
      const std::uint32_t row_no = r->row();
      r->take_span(lo, hi, [&](std::uint32_t col, Cell&& c) {
        b.note_formula(static_cast<bool>(c.formula), false);
        out.emplace_back(CellRef(row_no, col), std::move(c));
      });
      // lo and hi are positions within the row, not columns, so their difference is the number of
      // cells taken.
      len_ -= hi - lo;
      if (r->empty()) {
        r = b.rows.erase(r);
      } else {
        ++r;
      }
    }
    if (b.rows.empty()) {
      it = erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

void CellStore::permute_rows(std::uint32_t first, std::uint32_t last,
                             const std::vector<std::uint32_t>& from) {
  // Every place in first..last needs an entry, so a list of another length is refused and the
  // store stays as it was. The list has to name each offset once, because gather_rows() drops a
  // row that no entry names.
  if (first > last || from.size() != std::size_t{last} - first + 1) return;
  gather_rows(first, last, from);
}

// Rebuilds rows first..last so that place first + p gets the row that stood at first + from[p].
// With first = 10, last = 12 and from = {2, 0}, to becomes {1, kDropped, 0}: row 12 moves to 10,
// row 10 to 11, the old row 11 is dropped and row 12 ends up empty.
void CellStore::gather_rows(std::uint32_t first, std::uint32_t last,
                            const std::vector<std::uint32_t>& from) {
  const std::size_t span = std::size_t{last} - first + 1;
  if (first > last || from.size() > span) return;
  const std::uint32_t k0 = band_key(first), k1 = band_key(last);
  // Where each source row goes; the copies are made walking the sources in store order (a
  // random walk over a million rows costs a cache miss or two a row), then moved into place.
  constexpr std::uint32_t kDropped = 0xFFFFFFFFu;
  std::vector<std::uint32_t> to(span, kDropped);
  for (std::size_t p = 0; p < from.size(); ++p) {
    if (from[p] < span) to[from[p]] = static_cast<std::uint32_t>(p);
  }
  std::vector<Row> placed(from.size(), Row(0));
  // The formulas the placed rows bring to each band, counted while their cells are at hand
  // (a band known to hold none brings none).
  std::vector<std::uint32_t> arriving(std::size_t{k1} - k0 + 1, 0);
  std::uint64_t before = 0, after = 0;
  for (auto it = bands_.lower_bound(k0); it != bands_.end() && it->first <= k1; ++it) {
    const bool plain = it->second->formula_free();
    for (auto r = it->second->lower_row(first); r != it->second->rows.end() && r->row() <= last;
         ++r) {
      before += r->size();
      const std::uint32_t p = to[r->row() - first];
      if (p == kDropped) continue;
      // Copied rather than moved, because another store may share the band and must keep its rows.
      placed[p] = Row(*r);
      placed[p].set_row(first + p);
      if (!plain) arriving[band_key(first + p) - k0] += formula_count(placed[p]);
      after += r->size();
    }
  }
  // New bands gather here and enter the map only when all of them are built. The old ones are not
  // modified, so a store that shares them sees no change.
  std::vector<std::pair<std::uint32_t, std::shared_ptr<Band>>> built;
  for (std::uint32_t key = k0;; ++key) {
    auto old = bands_.find(key);
    const Band* ob = old == bands_.end() ? nullptr : old->second.get();
    auto nb = std::make_shared<Band>();
    nb->formulas = arriving[key - k0];
    // The rows the band keeps outside first..last bring their formulas.
    const bool plain = ob == nullptr || ob->formula_free();
    const auto keep = [&](const Row& r) {
      if (!plain) nb->formulas += formula_count(r);
      nb->rows.push_back(r);
    };
    // lo..hi is the part of first..last that lies in this band. Adding the kept rows before it,
    // then the placed rows, then the kept rows after it leaves the band sorted, as lower_row()
    // needs.
    const std::uint32_t lo = std::max(first, key << kBandShift);
    const std::uint32_t hi = std::min(last, (key << kBandShift) | ((1u << kBandShift) - 1));
    nb->rows.reserve(std::size_t{hi} - lo + 1 + (ob != nullptr ? ob->rows.size() : 0));
    if (ob != nullptr) {
      for (const Row& r : ob->rows) {
        if (r.row() < first) keep(r);
      }
    }
    for (std::uint32_t row = lo; row - first < from.size();) {
      Row& moved = placed[row - first];
      if (!moved.empty()) nb->rows.push_back(std::move(moved));
      // Stops at the band's last row; the rows after it are added on the next turn of the outer
      // loop.
      if (row == hi) break;
      ++row;
    }
    if (ob != nullptr) {
      for (const Row& r : ob->rows) {
        if (r.row() > last) keep(r);
      }
    }
    built.emplace_back(key, std::move(nb));
    if (key == k1) break;
  }
  for (auto& [key, band] : built) {
    if (band->rows.empty()) {
      note(key, nullptr);
      bands_.erase(key);
    } else {
      // The entry is made before note() is called, since note() may read it from the map while
      // growing the index.
      auto& entry = bands_[key];
      entry = std::move(band);
      note(key, &entry);
    }
  }
  // before counts the cells found in first..last and after those placed again, so the difference
  // is what the dropped rows held. Kept rows are in neither sum.
  len_ = len_ - before + after;
}

std::optional<RangeRef> CellStore::used_range() const {
  // No row reaches past the last column, so the walk goes over every row.
  return used_range_over(0, UINT32_MAX);
}

// Gives the box around the stored cells, but stops between bands once the columns found cover
// first_col..last_col. For 2..5, a first band reaching from column 1 to 7 ends the walk, and a
// cell in column 9 further down does not widen the box. The rows come from the first and last
// band, so they span the whole store either way.
std::optional<RangeRef> CellStore::used_range_over(std::uint32_t first_col,
                                                   std::uint32_t last_col) const {
  if (bands_.empty()) return std::nullopt;
  const Band& first = *bands_.begin()->second;
  const Band& last = *bands_.rbegin()->second;
  if (first.rows.empty() || last.rows.empty()) return std::nullopt;
  std::uint32_t left = UINT32_MAX, right = 0;
  bool any = false;
  for (auto it = bands_.begin(); it != bands_.end() && !(left <= first_col && right >= last_col);
       ++it) {
    for (const Row& r : it->second->rows) {
      if (r.empty()) continue;
      any = true;
      left = std::min(left, r.first_col());
      right = std::max(right, r.last_col());
    }
  }
  if (!any) return std::nullopt;
  return RangeRef(CellRef(first.rows.front().row(), left), CellRef(last.rows.back().row(), right));
}

// Moves the rows from at onward by delta. A negative delta can bring them onto rows that stay:
// with at = 10 and delta = -3, row 10 becomes row 7 and its cells are laid over those already
// there.
void CellStore::shift_rows(std::uint32_t at, std::int64_t delta) {
  // Every moved row leaves the store before any is stored again, so moved cells never
  // overwrite each other. Rows move whole; their columns do not change.
  std::vector<Row> moved;
  // Whether each moved row comes from a band known to hold no formula: the rows move
  // without a look at their cells, so a band that gives or takes rows that may hold
  // formulas no longer knows its count.
  std::vector<bool> plain;
  for (auto it = bands_.lower_bound(band_key(at)); it != bands_.end();) {
    const Band& seen = *it->second;
    // A band with no row to move is passed by before own(), so it stays shared.
    if (seen.lower_row(at) == seen.rows.end()) {
      ++it;
      continue;
    }
    Band& b = own(it);
    const bool free = b.formula_free();
    if (!free) b.forget_formulas();
    auto from = b.lower_row(at);
    for (auto r = from; r != b.rows.end(); ++r) {
      // Cells are counted out here and in again when stored, so a row pushed off the sheet needs
      // no further correction.
      len_ -= r->size();
      moved.push_back(std::move(*r));
      plain.push_back(free);
    }
    b.rows.erase(from, b.rows.end());
    if (b.rows.empty()) {
      it = erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t m = 0; m < moved.size(); ++m) {
    Row& r = moved[m];
    const auto target = shifted(r.row(), delta, kMaxRow);
    if (!target) continue;  // pushed off the sheet: dropped with its cells
    auto it = bands_.find(band_key(*target));
    if (it == bands_.end()) {
      it = bands_.emplace(band_key(*target), std::make_shared<Band>()).first;
      note(it->first, &it->second);
    }
    Band& b = own(it);
    if (!plain[m]) b.forget_formulas();
    auto rit = b.lower_row(*target);
    if (rit == b.rows.end() || rit->row() != *target) {
      len_ += r.size();
      r.set_row(*target);
      b.rows.insert(rit, std::move(r));
      continue;
    }
    // A row that did not move is there: moved cells replace its cells column by column.
    const std::uint32_t n = r.size();
    for (std::uint32_t i = 0; i < n; ++i) {
      const bool formula = static_cast<bool>(r.cell_at(i).formula);
      bool replaced = false;
      if (rit->put(r.col_at(i), std::move(r.cell_at(i)), &replaced)) ++len_;
      b.note_formula(replaced, formula);
    }
  }
}

// Works row by row: the cells from at onward are taken out, then put back at their new columns,
// where they replace cells that stayed. With at = 4 and delta = -5, column 4 gives -1 and is
// dropped, while column 6 lands on column 1.
void CellStore::shift_cols(std::uint32_t at, std::int64_t delta) {
  std::vector<std::pair<std::uint32_t, Cell>> moved;
  for (auto it = bands_.begin(); it != bands_.end();) {
    const Band& seen = *it->second;
    const bool touched = std::any_of(seen.rows.begin(), seen.rows.end(), [&](const Row& r) {
      return !r.empty() && r.last_col() >= at;
    });
    if (!touched) {
      ++it;
      continue;
    }
    Band& b = own(it);
    for (auto r = b.rows.begin(); r != b.rows.end();) {
      const std::uint32_t lo = r->lower_bound(at);
      if (lo < r->size()) {
        moved.clear();
        const std::uint32_t n = r->size() - lo;
        r->take_span(lo, r->size(), [&](std::uint32_t col, Cell&& c) {
          b.note_formula(static_cast<bool>(c.formula), false);
          moved.emplace_back(col, std::move(c));
        });
        len_ -= n;
        for (auto& [col, c] : moved) {
          const auto target = shifted(col, delta, kMaxCol);
          if (!target) continue;
          const bool formula = static_cast<bool>(c.formula);
          bool replaced = false;
          if (r->put(*target, std::move(c), &replaced)) ++len_;
          b.note_formula(replaced, formula);
        }
      }
      // A row runs empty here when all its cells were pushed off the sheet.
      if (r->empty()) {
        r = b.rows.erase(r);
      } else {
        ++r;
      }
    }
    if (b.rows.empty()) {
      it = erase(it);
    } else {
      ++it;
    }
  }
}

// Shifts cells of some columns only, so rows cannot move whole as in shift_rows(). The two columns
// may come in either order. take_range() clears the rectangle before the first set(), so a moved
// cell cannot land on one still waiting; targets off the sheet are dropped.
void CellStore::shift_rows_in_cols(std::uint32_t col_a, std::uint32_t col_b, std::uint32_t from_row,
                                   std::int64_t delta) {
  const RangeRef rect(CellRef(std::min(from_row, kMaxRow), std::min(col_a, col_b)),
                      CellRef(std::max(from_row, kMaxRow), std::max(col_a, col_b)));
  for (auto& [pos, c] : take_range(rect)) {
    if (const auto target = shifted(pos.row, delta, kMaxRow)) set(*target, pos.col, std::move(c));
  }
}

// The sideways counterpart, with the rows in either order. A negative delta can carry cells to the
// left of from_col, where set() replaces what is there.
void CellStore::shift_cols_in_rows(std::uint32_t row_a, std::uint32_t row_b, std::uint32_t from_col,
                                   std::int64_t delta) {
  const RangeRef rect(CellRef(std::min(row_a, row_b), std::min(from_col, kMaxCol)),
                      CellRef(std::max(row_a, row_b), std::max(from_col, kMaxCol)));
  for (auto& [pos, c] : take_range(rect)) {
    if (const auto target = shifted(pos.col, delta, kMaxCol)) set(pos.row, *target, std::move(c));
  }
}

// Lists the positions at which the two stores differ, merging both maps by key. Within a band the
// cells of this store come first and then those only the other has, so the list is not sorted
// throughout, but no position is listed twice.
std::vector<CellRef> CellStore::diff(const CellStore& other) const {
  std::vector<CellRef> out;
  // Stands for the band that one side lacks, so that the loops below need no null checks on bands.
  static const Band kEmpty;
  auto a = bands_.begin();
  auto b = other.bands_.begin();
  while (a != bands_.end() || b != other.bands_.end()) {
    const Band* A = &kEmpty;
    const Band* B = &kEmpty;
    if (b == other.bands_.end() || (a != bands_.end() && a->first < b->first)) {
      A = a->second.get();
      ++a;
    } else if (a == bands_.end() || b->first < a->first) {
      B = b->second.get();
      ++b;
    } else {
      A = a->second.get();
      B = b->second.get();
      ++a;
      ++b;
      if (A == B) continue;  // still shared since a copy: unchanged
    }
    for (const Row& r : A->rows) {
      const Row* other_row = B->find_row(r.row());
      for (std::uint32_t i = 0; i < r.size(); ++i) {
        const Cell* o = other_row ? other_row->find(r.col_at(i)) : nullptr;
        if (!o || !(*o == r.cell_at(i))) out.emplace_back(r.row(), r.col_at(i));
      }
    }
    for (const Row& r : B->rows) {
      const Row* mine = A->find_row(r.row());
      for (std::uint32_t i = 0; i < r.size(); ++i) {
        // Only absence counts here; cells present on both sides were compared in the loop above.
        if (!mine || !mine->find(r.col_at(i))) out.emplace_back(r.row(), r.col_at(i));
      }
    }
  }
  return out;
}

}  // namespace cellwright_model::store
