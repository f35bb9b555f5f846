#include "cellwright_calc/pass_host.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "cellwright_functions/shared_work.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "saturate.h"
#include "store_walk.h"

namespace cellwright_calc::recalc {
namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;

bool is_group_call(const cellwright_formula::ast::Expr& e) {
  return e.kind == cellwright_formula::ast::Kind::Call &&
         (e.text_view() == "GROUPBY" || e.text_view() == "PIVOTBY");
}

bool intersects(const RangeRef& a, const RangeRef& b) { return a.intersection(b).has_value(); }

// Calls each(cell) for the stored cells of the range in row-major order, as
// the store's range view gives them, until it returns false. Goes through
// the rows directly: the totals of a long column walk every row, and the
// view's general step costs more than the addition it serves.
// each(row, col, cell) may take the cell's place too.
template <typename Each>
void for_each_stored(const cellwright_model::store::CellStore& store, const RangeRef& range,
                     Each&& each) {
  if (range.start.row > range.end.row || range.start.col > range.end.col) return;
  for_each_stored_row(store, range.start.row, range.end.row,
                      [&](const cellwright_model::store::Row& r) {
                        const std::uint32_t n = r.size();
                        // Most rows start inside the range's columns: no search for the first.
                        std::uint32_t i = n == 0 || r.first_col() >= range.start.col
                                              ? 0
                                              : r.lower_bound(range.start.col);
                        for (; i < n && r.col_at(i) <= range.end.col; ++i) {
                          if constexpr (std::is_invocable_v<Each&, std::uint32_t, std::uint32_t,
                                                            const cellwright_model::cell::Cell&>) {
                            if (!each(r.row(), r.col_at(i), r.cell_at(i))) return false;
                          } else {
                            if (!each(r.cell_at(i))) return false;
                          }
                        }
                        return true;
                      });
}

// Adds up a range the way SUM, COUNT and AVERAGE walk it.
class TotalsVisitor final : public eval::RangeVisitor {
 public:
  bool visit(const Value& v) override {
    if (v.is_number()) {
      ++totals.all_count;
      if (!totals.error) {
        totals.sum += v.as_number();
        ++totals.count;
      }
    } else if (v.is_error() && !totals.error) {
      totals.error = v;
    }
    return true;
  }
  eval::RangeTotals totals;
};

}  // namespace

// Cells kept in shared range reads at most; more start the collection anew.
constexpr std::size_t kMaxSharedReadCells = 8'000'000;
// Kept totals at most; more start the collection anew.
constexpr std::size_t kMaxKeptTotals = 1'000'000;

// One range read or range totals, made once by the first helper that asks.
struct ApartRead {
  std::once_flag made;
  // kNone until a helper takes the making on, kMaking until the slot that
  // made it is done (its evaluation, whatever indexes it built on the
  // read included), then kMade.
  static constexpr std::uint8_t kNone = 0, kMaking = 1, kMade = 2;
  std::atomic<std::uint8_t> state{kNone};
  bool kept = false;        // whether it holds for others: it met nothing unfinished
  std::uint32_t reach = 0;  // one past the furthest order position of the results it read
  Value value;
  std::optional<eval::RangeTotals> totals;
};

struct ApartShare {
  using Key = std::tuple<std::size_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
  using Read = ApartRead;

  static Key key(std::size_t sheet, const RangeRef& range) {
    return {sheet, range.start.row, range.start.col, range.end.row, range.end.col};
  }

  std::mutex lock;
  std::map<Key, std::shared_ptr<Read>> reads, totals;
  std::size_t read_cells = 0;
  // The used range of each sheet, which a read of whole columns trims to.
  std::map<std::size_t, std::optional<RangeRef>> used;
  cellwright_functions::SharedWork work{cellwright_functions::SharedWork::ForThreads{}};

  // The entry of a read (or totals) of the range, made when new; null when
  // the share is full, and the helper reads for itself.
  std::shared_ptr<Read> entry(bool of_totals, const Key& key, std::size_t cells) {
    std::lock_guard<std::mutex> g(lock);
    auto& kept = of_totals ? totals : reads;
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    if (of_totals ? totals.size() >= kMaxKeptTotals : read_cells + cells > kMaxSharedReadCells)
      return nullptr;
    if (!of_totals) read_cells += cells;
    return kept.emplace(key, std::make_shared<Read>()).first->second;
  }
};

std::shared_ptr<ApartShare> make_apart_share() { return std::make_shared<ApartShare>(); }

SlotResults::SlotResults(std::size_t count, cellwright_model::store::ShareOut share)
    : share_(std::move(share)) {
  if (count == 0) return;
  values_ = std::allocator<Value>().allocate(count);
  size_ = count;
  in_pieces([this](std::size_t from, std::size_t to) {
    std::uninitialized_value_construct(values_ + from, values_ + to);
  });
}

SlotResults::~SlotResults() {
  if (values_ == nullptr) return;
  in_pieces(
      [this](std::size_t from, std::size_t to) { std::destroy(values_ + from, values_ + to); });
  std::allocator<Value>().deallocate(values_, size_);
}

void SlotResults::clear() {
  in_pieces([this](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) values_[k] = Value();
  });
}

void SlotResults::in_pieces(const std::function<void(std::size_t, std::size_t)>& each) const {
  const std::size_t pieces = (size_ + kPiece - 1) / kPiece;
  const auto piece = [&](std::size_t i) { each(i * kPiece, std::min(size_, (i + 1) * kPiece)); };
  if (!share_ || pieces < 2) {
    for (std::size_t i = 0; i < pieces; ++i) piece(i);
    return;
  }
  std::vector<std::uint8_t> done(pieces, 0);
  try {
    share_(pieces, [&](std::size_t i) {
      piece(i);
      done[i] = 1;
    });
  } catch (...) {
    // Making, emptying or letting go of a value throws nothing: what failed
    // is the handing out, which has returned, and the pieces it did not run
    // are run here, so that every value is made (or let go) exactly once.
    for (std::size_t i = 0; i < pieces; ++i)
      if (done[i] == 0) piece(i);
  }
}

PassHost::PassHost(const cellwright_model::workbook::Workbook& workbook,
                   std::vector<PassFormula> formulas, std::uint64_t& random_state, double now)
    : workbook_(workbook),
      own_formulas_(std::move(formulas)),
      formulas_(own_formulas_),
      index_(own_index_),
      results_(own_formulas_.size(), {}),
      random_(random_state),
      now_(now) {
  if (!own_formulas_.empty())
    own_index_.build(&own_formulas_.front().cell, own_formulas_.size(), sizeof(PassFormula));
  state_.assign(formulas_.size(), kPending);
}

PassHost::PassHost(const cellwright_model::workbook::Workbook& workbook,
                   const std::vector<PassFormula>& formulas, const SlotIndex& index,
                   std::uint64_t& random_state, double now, cellwright_model::store::ShareOut share)
    : workbook_(workbook),
      formulas_(formulas),
      index_(index),
      results_(formulas.size(), std::move(share)),
      random_(random_state),
      now_(now) {
  state_.assign(formulas_.size(), kPending);
}

PassHost::PassHost(const PassHost& parent, const std::uint32_t* position,
                   std::shared_ptr<ApartShare> share)
    : workbook_(parent.workbook_),
      formulas_(parent.formulas_),
      index_(parent.index_),
      random_(own_random_),
      now_(parent.now_),
      share_(std::move(share)),
      parent_(&parent),
      position_(position) {}

void PassHost::finish_staged(const std::uint32_t* slots, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) state_[slots[i]] = kDone;
  done_count_ += count;
}

void PassHost::clear_results() {
  state_.assign(formulas_.size(), kPending);
  results_.clear();
  done_count_ = 0;
}

Value PassHost::read_apart(std::uint32_t k) {
  // A cycle's cell is read as its reader's place requires: in order.
  const Value& known = parent_->results_[k];
  if (const std::uint32_t at = position_[k];
      parent_->state_[k] == kDone && at < limit_ &&
      !(known.is_error() && known.as_error() == CellError::Circ)) {
    reach_ = std::max(reach_, at + 1);
    return parent_->results_[k];
  }
  tainted_ = true;
  return Value(CellError::NA);
}

namespace {

// Thrown out of a helper's evaluation that would wait for a read another
// helper is making: the slot is computed again once the read is made.
struct PutOff {};

// Cells of one formula a helper puts off in a row before it waits for the
// read they all ask for.
constexpr std::size_t kMaxPutOffRun = 256;

}  // namespace

std::optional<Value> PassHost::compute_apart(std::uint32_t k) {
  limit_ = position_[k];
  tainted_ = false;
  put_off_apart_ = false;
  // Whether this slot waits for a read being made instead of being put off.
  bool wait = false;
  if (waiting_for_) {
    if (waiting_for_->state.load(std::memory_order_acquire) != ApartShare::Read::kMaking) {
      waiting_for_.reset();
      put_off_run_ = 0;
    } else if (may_put_off_ && formulas_[k].expr == waiting_expr_) {
      // Unwinding an evaluation costs more than the formula: thousands of
      // cells of one formula reach the read while it is made. Past a run of
      // them the rest of the step is likely that formula too, and a thread
      // racing through it would take every cell into its own list, leaving
      // the others nothing: it waits for the read instead.
      if (++put_off_run_ <= kMaxPutOffRun) {
        put_off_apart_ = true;
        return std::nullopt;
      }
      wait = true;
    } else if (formulas_[k].expr != waiting_expr_) {
      // Another formula between them breaks the run: this thread has work
      // of its own to do while the read is made.
      put_off_run_ = 0;
    }
  }
  const bool may_put_off = std::exchange(may_put_off_, may_put_off_ && !wait);
  Value v;
  try {
    v = formula_value(k);
  } catch (const PutOff&) {
    // Nothing was computed from the read: the evaluation stopped where it
    // asked for it.
    put_off_apart_ = true;
    waiting_expr_ = formulas_[k].expr;
  } catch (...) {
    // Computed again in order, where what it throws reaches the caller.
    tainted_ = true;
  }
  may_put_off_ = may_put_off;
  // The reads this slot made are the others' to take now.
  for (const auto& read : making_)
    read->state.store(ApartShare::Read::kMade, std::memory_order_release);
  making_.clear();
  if (put_off_apart_ && !tainted_) return std::nullopt;
  put_off_apart_ = false;
  if (tainted_) {
    // Shared reads made while tainted may hold values of unfinished cells.
    forget_range_reads();
    shared_.reset();
    return std::nullopt;
  }
  return v;
}

void PassHost::restart(const std::vector<SheetCell>& cells) {
  ValueMap prev;
  for (const auto& c : cells) {
    const std::uint32_t k = slot_of(c);
    if (k == SlotIndex::kNone) continue;
    if (state_[k] == kDone) {
      prev.emplace(c, std::move(results_[k]));
      results_[k] = Value();
      --done_count_;
    }
    state_[k] = kPending;
    spills.erase(c);
  }
  previous_values = std::move(prev);
}

PassHost::~PassHost() = default;

cellwright_functions::SharedWork* PassHost::shared_work() {
  if (!shared_) {
    shared_ = share_ ? std::make_unique<cellwright_functions::SharedWork>(&share_->work)
                     : std::make_unique<cellwright_functions::SharedWork>();
    shared_->lend_texts(lent_texts_);
  }
  return shared_.get();
}

void PassHost::forget_range_reads() {
  range_reads_.clear();
  range_totals_.clear();
  range_read_cells_ = 0;
}

template <typename T, typename Make>
T PassHost::take_shared(bool totals, std::size_t sheet_index, const RangeRef& range,
                        std::size_t cells, Make&& make) {
  auto entry = share_->entry(totals, ApartShare::key(sheet_index, range), cells);
  if (!entry) return make();
  // A large read another helper is making takes it a while (the first
  // criteria column of a pass, say): rather than wait, this helper puts
  // the slot off and goes on with others. Not from inside a read, whose
  // own maker would wait for it.
  if constexpr (std::is_same_v<T, Value>) {
    std::uint8_t state = entry->state.load(std::memory_order_acquire);
    if (state == ApartShare::Read::kNone &&
        entry->state.compare_exchange_strong(state, ApartShare::Read::kMaking))
      making_.push_back(entry);
    else if (state == ApartShare::Read::kMaking && may_put_off_ && reading_ == 0 &&
             std::find(making_.begin(), making_.end(), entry) == making_.end()) {
      waiting_for_ = entry;
      throw PutOff{};
    }
  }
  bool here = false;
  T out{};
  std::call_once(entry->made, [&] {
    here = true;
    const std::uint32_t reach_before = std::exchange(reach_, 0);
    ++reading_;
    struct Done {
      int& n;
      ~Done() { --n; }
    } done{reading_};
    out = make();
    // A read that met a formula not finished before this slot is this
    // slot's alone (and the pass will give way to the order of computing).
    if constexpr (std::is_same_v<T, Value>) {
      entry->kept = !tainted_ && out.is_array();
      if (entry->kept) entry->value = out;
    } else {
      entry->kept = !tainted_;
      if (entry->kept) entry->totals = out;
    }
    entry->reach = reach_;
    reach_ = std::max(reach_before, reach_);
  });
  // The same array under a count of this thread's own: every formula of a
  // thread copying the array would otherwise count on one cache line with
  // every other thread's. The maker's count too: an array made with its count
  // shares the count's cache line with its header, which every reader of the
  // array reads. Indexes and answers know an array by its address, which
  // stays the same.
  const auto own_count = [](const Value& v) {
    const auto& array = v.array_ptr();
    return Value(std::shared_ptr<const Array>(array.get(), [keep = array](const Array*) {}));
  };
  if (here) {
    if constexpr (std::is_same_v<T, Value>) {
      if (entry->kept) return own_count(entry->value);
    }
    return out;
  }
  // Another helper's read holds here when every result it read comes
  // before this slot in the order of computing, as this slot's own would.
  if (!entry->kept || entry->reach > limit_) return make();
  reach_ = std::max(reach_, entry->reach);
  if constexpr (std::is_same_v<T, Value>) {
    return own_count(entry->value);
  } else {
    return entry->totals;
  }
}

Value PassHost::shared_range_value(std::size_t sheet_index, const RangeRef& range) {
  const std::size_t cells = (std::size_t{range.end.row} - range.start.row + 1) *
                            (std::size_t{range.end.col} - range.start.col + 1);
  return take_shared<Value>(false, sheet_index, range, cells,
                            [&] { return Host::range_value(sheet_index, range); });
}

std::optional<eval::RangeTotals> PassHost::shared_range_totals(std::size_t sheet_index,
                                                               const RangeRef& range) {
  return take_shared<std::optional<eval::RangeTotals>>(
      true, sheet_index, range, 0, [&]() -> std::optional<eval::RangeTotals> {
        return walk_totals(sheet_index, range);
      });
}

std::optional<eval::RangeTotals> PassHost::walk_totals(std::size_t sheet_index,
                                                       const RangeRef& range) {
  const auto* s = sheet_at(sheet_index);
  if (!s) return std::nullopt;
  // A range of constants is added up as it is walked, in the visit's order;
  // one holding a formula is visited as usual, its formulas computed first.
  TotalsVisitor constants;
  bool formulas = false;
  for_each_stored(s->cells, range, [&](const cellwright_model::cell::Cell& c) {
    if (c.formula) {
      formulas = true;
      return false;
    }
    constants.visit(c.value);
    return true;
  });
  if (!formulas) {
    if (spills_in(sheet_index, range)) return std::nullopt;
    return constants.totals;
  }
  TotalsVisitor visitor;
  if (visit_range(sheet_index, range, visitor)) return visitor.totals;
  return std::nullopt;
}

bool PassHost::shareable(std::size_t circular_before, std::size_t spills_before) const {
  // A read that met a formula still being computed, or that computed a cell
  // recording a spill, is not final for the rest of the pass.
  // Once a cycle is known, a read depends on who reads it (see compute_slot).
  return circular.size() == circular_before && spills.size() == spills_before &&
         cycle_members.empty();
}

Value PassHost::range_value(std::size_t sheet_index, const RangeRef& range) {
  const std::size_t cells = (std::size_t{range.end.row} - range.start.row + 1) *
                            (std::size_t{range.end.col} - range.start.col + 1);
  // Iterative passes recompute cells, so a read can go stale within the pass.
  if (iterative || cells < cellwright_functions::SharedWork::kMinElements)
    return Host::range_value(sheet_index, range);
  const auto key =
      std::make_tuple(sheet_index, range.start.row, range.start.col, range.end.row, range.end.col);
  // A helper's slots of a later step may come before those of an earlier
  // one in the order of computing: a read holds for the slots after every
  // result it read.
  if (auto it = range_reads_.find(key); it != range_reads_.end() && it->second.reach <= limit_) {
    reach_ = std::max(reach_, it->second.reach);
    return it->second.value;
  }
  const std::size_t circular_before = circular.size();
  const std::size_t spills_before = spills.size();
  const std::uint32_t reach_before = std::exchange(reach_, 0);
  Value v = share_ ? shared_range_value(sheet_index, range) : Host::range_value(sheet_index, range);
  const std::uint32_t reach = std::exchange(reach_, std::max(reach_before, reach_));
  if (!shareable(circular_before, spills_before) || !v.is_array()) return v;
  if (range_read_cells_ + cells > kMaxSharedReadCells) forget_range_reads();
  range_read_cells_ += cells;
  range_reads_.insert_or_assign(key, Kept<Value>{v, reach});
  return v;
}

// Ranges smaller than this are walked by each reader.
constexpr std::size_t kMinTotalsCells = 64;

std::optional<eval::RangeTotals> PassHost::range_totals(std::size_t sheet_index,
                                                        const RangeRef& range) {
  const std::size_t cells = (std::size_t{range.end.row} - range.start.row + 1) *
                            (std::size_t{range.end.col} - range.start.col + 1);
  if (iterative || cells < kMinTotalsCells) return std::nullopt;
  const auto key =
      std::make_tuple(sheet_index, range.start.row, range.start.col, range.end.row, range.end.col);
  if (auto it = range_totals_.find(key); it != range_totals_.end() && it->second.reach <= limit_) {
    reach_ = std::max(reach_, it->second.reach);
    return it->second.value;
  }
  const std::size_t circular_before = circular.size();
  const std::size_t spills_before = spills.size();
  const std::uint32_t reach_before = std::exchange(reach_, 0);
  std::optional<eval::RangeTotals> out;
  if (share_) {
    out = shared_range_totals(sheet_index, range);
  } else {
    out = walk_totals(sheet_index, range);
  }
  const std::uint32_t reach = std::exchange(reach_, std::max(reach_before, reach_));
  if (!shareable(circular_before, spills_before)) return out;
  if (range_totals_.size() >= kMaxKeptTotals) range_totals_.clear();
  range_totals_.insert_or_assign(key, Kept<std::optional<eval::RangeTotals>>{out, reach});
  return out;
}

const cellwright_model::sheet::Sheet* PassHost::sheet_at(std::size_t index) const {
  return workbook_.sheet(index);
}

Value PassHost::stored(const SheetCell& cell) const {
  const auto* s = sheet_at(cell.sheet);
  return s ? s->value(cell.cell.row, cell.cell.col) : Value();
}

std::optional<RangeRef> PassHost::target_area(const SheetCell& anchor, const Array& a) const {
  std::uint64_t extra_rows = a.rows > 0 ? a.rows - 1 : 0;
  std::uint64_t extra_cols = a.cols > 0 ? a.cols - 1 : 0;
  std::uint32_t end_row = sat_add(anchor.cell.row, extra_rows);
  std::uint32_t end_col = sat_add(anchor.cell.col, extra_cols);
  if (end_row > kMaxRow || end_col > kMaxCol) return std::nullopt;
  return RangeRef(anchor.cell, CellRef(end_row, end_col));
}

bool PassHost::blocked(const SheetCell& anchor, const RangeRef& area, bool full_check) const {
  const auto* s = sheet_at(anchor.sheet);
  if (!s) return true;
  for (const auto& m : s->merges) {
    if (intersects(m, area)) return true;
  }
  if (full_check) {
    for (const auto& t : s->tables) {
      if (intersects(t.range, area)) return true;
    }
  }
  for (const auto& pc : s->cells.iter_range(area)) {
    if (pc.pos == anchor.cell) continue;
    if (!pc.cell.value.is_empty() || pc.cell.formula) return true;
  }
  if (full_check) {
    auto own = s->spill_ranges.find(anchor.cell);
    for (auto it = s->spill_values.lower_bound(area.start);
         it != s->spill_values.end() && it->first.row <= area.end.row; ++it) {
      const CellRef& p = it->first;
      if (!area.contains(p)) continue;
      if (own != s->spill_ranges.end() && own->second.contains(p)) continue;
      for (const auto& [other, range] : s->spill_ranges) {
        if (other == anchor.cell || !range.contains(p)) continue;
        if (slot_of(anchor.sheet, other.row, other.col) == SlotIndex::kNone) return true;
      }
    }
  }
  return false;
}

Value PassHost::compute(const SheetCell& cell) {
  const std::uint32_t k = slot_of(cell);
  if (k == SlotIndex::kNone) return read_stored(cell);
  return compute_slot(k);
}

Value PassHost::read_stored(const SheetCell& cell) const {
  Value v = stored(cell);
  // A cycle's cell that this pass does not compute, read by a formula that it
  // does: the 0 Excel leaves there, as in compute_slot.
  if (!stack.empty() && v.is_error() && v.as_error() == CellError::Circ) return Value::number(0);
  return v;
}

Value PassHost::compute_slot(std::uint32_t k) {
  if (parent_ != nullptr) return read_apart(k);
  const SheetCell cell = formulas_[k].cell;
  if (state_[k] == kDone) {
    if (iterative && provisional.count(cell)) touched = true;
    return as_read(cell, results_[k]);
  }
  // Unwinding after a cut-off: nothing more is computed until compute_deep.
  if (cut_off_) return Value(CellError::Circ);
  if (state_[k] != kInProgress && depth > kMaxNesting && !iterative) {
    cut_off_ = true;
    put_off_.push_back(k);
    return Value(CellError::Circ);
  }
  if (state_[k] == kInProgress || depth > kMaxNesting) {
    if (!iterative) {
      circular.push_back(cell);
      // The cycle closes at `cell`: it and the formulas in progress above it.
      if (state_[k] == kInProgress) {
        auto pos = std::find(stack.rbegin(), stack.rend(), cell);
        if (pos != stack.rend()) {
          for (auto it = pos.base() - 1; it != stack.end(); ++it) cycle_members.insert(*it);
        }
      }
      return Value(CellError::Circ);
    }
    touched = true;
    auto pos = std::find(stack.rbegin(), stack.rend(), cell);
    if (pos != stack.rend()) {
      for (auto it = pos.base() - 1; it != stack.end(); ++it) cycle_cells.insert(*it);
    } else {
      cycle_cells.insert(cell);
    }
    return previous(cell);
  }

  state_[k] = kInProgress;
  ++depth;
  bool was_touched = touched;
  touched = false;
  stack.push_back(cell);

  Value v = formula_value(k);
  --depth;
  if (!stack.empty()) stack.pop_back();
  if (cut_off_) {
    // Its value may hold the cut-off read's stand-in: computed again later.
    state_[k] = kPending;
    spills.erase(cell);
    return v;
  }
  if (iterative) {
    if (touched) {
      provisional.insert(cell);
    } else {
      provisional.erase(cell);
    }
  }
  touched = touched || was_touched;

  if (auto sp = spills.empty() ? spills.end() : spills.find(cell);
      sp != spills.end() && sheet_at(cell.sheet)) {
    auto area = target_area(cell, *sp->second);
    if (!area || blocked(cell, *area, true)) {
      spills.erase(sp);
      forget_range_reads();
      v = Value(CellError::Spill);
    }
  }
  state_[k] = kDone;
  ++done_count_;
  results_[k] = v;
  return as_read(cell, v);
}

Value PassHost::as_read(const SheetCell& cell, const Value& v) const {
  // A formula outside a cycle reads a cell of it as the 0 Excel leaves
  // there, also when its own read is what found the cycle; the cycle's own
  // cells keep passing #CIRC! on.
  if (!cycle_members.empty() && !stack.empty() && v.is_error() &&
      v.as_error() == CellError::Circ && cycle_members.count(cell) &&
      !cycle_members.count(stack.back()))
    return Value::number(0);
  return v;
}

Value PassHost::compute_deep(std::uint32_t k) {
  Value v = compute_slot(k);
  while (cut_off_) {
    // Reads kept while cut off may hold the stand-in of unfinished cells.
    const auto drop_reads = [&] {
      cut_off_ = false;
      forget_range_reads();
      shared_.reset();
    };
    drop_reads();
    while (!put_off_.empty()) {
      compute_slot(put_off_.back());
      if (cut_off_) {
        drop_reads();  // a deeper read was put off in turn: that one first
        continue;
      }
      put_off_.pop_back();
    }
    v = compute_slot(k);
  }
  return v;
}

Value PassHost::formula_value(std::uint32_t k) {
  const SheetCell& cell = formulas_[k].cell;
  const auto& expr = *formulas_[k].expr;
  eval::Evaluator ev(*this, cell.sheet, cell.cell.row, cell.cell.col);
  ev.set_origin(formulas_[k].origin);
  Value v = ev.result(expr);

  // A legacy array formula shapes its result to the block it covers.
  if (formulas_[k].array) {
    const RangeRef& block = *formulas_[k].array;
    std::uint64_t rows = std::uint64_t{block.end.row} - block.start.row + 1;
    std::uint64_t cols = std::uint64_t{block.end.col} - block.start.col + 1;
    if (rows == 0 || cols == 0) {
      v = Value(CellError::Value);
    } else if (rows * cols > eval::kMaxCells) {
      v = Value(CellError::Num);
    } else if (rows * cols == 1) {
      if (v.is_array()) v = v.as_array().data.empty() ? Value() : v.as_array().data.front();
    } else {
      std::vector<Value> data;
      data.reserve(rows * cols);
      for (std::uint64_t i = 0; i < rows; ++i) {
        for (std::uint64_t j = 0; j < cols; ++j) {
          if (!v.is_array()) {
            data.push_back(v);
            continue;
          }
          const Array& a = v.as_array();
          std::size_t r = a.rows == 1 ? 0 : i, c = a.cols == 1 ? 0 : j;
          const Value* e = r < a.rows && c < a.cols ? a.get(r, c) : nullptr;
          data.push_back(e ? *e : Value(CellError::NA));
        }
      }
      v = Value(Array(std::move(data), rows, cols));
    }
  }

  if (v.is_empty()) v = Value::number(0);
  if (v.is_array()) {
    const Array& a = v.as_array();
    bool has_empty =
        std::any_of(a.data.begin(), a.data.end(), [](const Value& x) { return x.is_empty(); });
    if (has_empty && a.rows * a.cols == a.data.size() && !is_group_call(expr)) {
      std::vector<Value> data = a.data;
      for (auto& x : data) {
        if (x.is_empty()) x = Value::number(0);
      }
      v = Value(Array(std::move(data), a.rows, a.cols));
    }
    const auto& shared = v.array_ptr();
    if (shared->rows > 1 || shared->cols > 1) {
      // A spill changes what other formulas read: only the pass in order records one.
      if (parent_ != nullptr) {
        tainted_ = true;
        return Value(CellError::Spill);
      }
      spills[cell] = shared;
      forget_range_reads();
    }
    v = shared->data.empty() ? Value() : shared->data.front();
  }
  return v;
}

Value PassHost::previous(const SheetCell& cell) const {
  Value v;
  if (auto it = previous_values.find(cell); it != previous_values.end()) {
    v = it->second;
  } else {
    v = stored(cell);
  }
  if (v.is_empty() || (v.is_error() && v.as_error() == CellError::Circ)) return Value::number(0);
  return v;
}

Value PassHost::cell_value(std::size_t sheet_index, std::uint32_t row, std::uint32_t col) {
  if (const std::uint32_t k = slot_of(sheet_index, row, col); k != SlotIndex::kNone)
    return compute_slot(k);
  SheetCell cell{sheet_index, CellRef(row, col)};
  for (const auto& [anchor, array] : spills) {
    if (anchor.sheet != sheet_index || row < anchor.cell.row || col < anchor.cell.col) continue;
    std::size_t dr = row - anchor.cell.row, dc = col - anchor.cell.col;
    if (dr >= array->rows || dc >= array->cols) continue;
    if (iterative && provisional.count(anchor)) touched = true;
    std::size_t i = dr * array->cols + dc;
    return i < array->data.size() ? array->data[i] : Value();
  }
  return read_stored(cell);
}

double PassHost::random() {
  // The numbers are drawn in the order of computing.
  if (parent_ != nullptr) tainted_ = true;
  std::uint64_t x = random_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  random_ = x;
  return static_cast<double>((x * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
}

std::optional<RangeRef> PassHost::spill_range(std::size_t sheet_index, std::uint32_t row,
                                              std::uint32_t col) {
  SheetCell cell{sheet_index, CellRef(row, col)};
  if (const std::uint32_t k = slot_of(cell); k != SlotIndex::kNone) {
    compute_slot(k);
    auto sp = spills.find(cell);
    if (sp == spills.end() || !sheet_at(sheet_index)) return std::nullopt;
    auto area = target_area(cell, *sp->second);
    if (!area || blocked(cell, *area, false)) return std::nullopt;
    return area;
  }
  const auto* s = sheet_at(sheet_index);
  if (!s) return std::nullopt;
  auto it = s->spill_ranges.find(cell.cell);
  if (it == s->spill_ranges.end()) return std::nullopt;
  return it->second;
}

std::optional<std::vector<Value>> PassHost::range_values(std::size_t sheet_index,
                                                         const RangeRef& range) {
  std::size_t rows = std::size_t{range.end.row} - range.start.row + 1;
  std::size_t cols = std::size_t{range.end.col} - range.start.col + 1;
  std::vector<Value> out(rows * cols);
  const auto* s = sheet_at(sheet_index);
  if (!s) return out;
  auto slot = [&](CellRef p) -> Value& {
    return out[(std::size_t{p.row} - range.start.row) * cols + (p.col - range.start.col)];
  };
  std::vector<CellRef> formula_cells;
  // The rows are walked directly: a range shared by thousands of formulas
  // (a criteria column) is read once by one thread while the others wait.
  for_each_stored(s->cells, range,
                  [&](std::uint32_t row, std::uint32_t col, const cellwright_model::cell::Cell& c) {
                    if (c.formula) {
                      formula_cells.emplace_back(row, col);
                    } else {
                      slot(CellRef(row, col)) = c.value;
                    }
                    return true;
                  });
  for (auto it = s->spill_values.lower_bound(range.start);
       it != s->spill_values.end() && it->first.row <= range.end.row; ++it) {
    if (range.contains(it->first) && slot(it->first).is_empty()) slot(it->first) = it->second;
  }
  for (const auto& p : formula_cells) slot(p) = cell_value(sheet_index, p.row, p.col);
  for (const auto& [anchor, array] : spills) {
    if (anchor.sheet != sheet_index) continue;
    for (std::size_t i = 0; i < array->rows; ++i) {
      for (std::size_t j = 0; j < array->cols; ++j) {
        if (i == 0 && j == 0) continue;
        CellRef p(sat_add(anchor.cell.row, i), sat_add(anchor.cell.col, j));
        if (!range.contains(p)) continue;
        std::size_t k = i * array->cols + j;
        slot(p) = k < array->data.size() ? array->data[k] : Value();
      }
    }
    if (iterative && provisional.count(anchor)) {
      if (auto area = target_area(anchor, *array); area && intersects(*area, range)) touched = true;
    }
  }
  return out;
}

std::optional<RangeRef> PassHost::used_range(std::size_t sheet_index) {
  auto it = used_ranges_.find(sheet_index);
  if (it != used_ranges_.end()) return it->second;
  const auto* s = sheet_at(sheet_index);
  const auto find = [&] { return s ? s->used_range() : std::nullopt; };
  std::optional<RangeRef> r;
  if (share_) {
    // Every helper reads the same sheets: each walks none but the first.
    std::lock_guard<std::mutex> g(share_->lock);
    auto [at, fresh] = share_->used.try_emplace(sheet_index);
    if (fresh) at->second = find();
    r = at->second;
  } else {
    r = find();
  }
  used_ranges_.emplace(sheet_index, r);
  return r;
}

bool PassHost::visit_range(std::size_t sheet_index, const RangeRef& range,
                           eval::RangeVisitor& visitor) {
  const auto* s = sheet_at(sheet_index);
  if (!s) return false;
  // One walk of the store: the cells are kept, in order, for the visit below (the pass
  // writes no cell, so they stay where they are), and the formulas among them are computed
  // before any value is visited.
  std::vector<cellwright_model::store::PosCell> cells;
  std::vector<CellRef> formula_cells;
  for (const auto& pc : s->cells.iter_range(range)) {
    cells.push_back(pc);
    if (pc.cell.formula) formula_cells.push_back(pc.pos);
  }
  for (const auto& p : formula_cells) cell_value(sheet_index, p.row, p.col);
  if (spills_in(sheet_index, range)) return false;
  for (const auto& pc : cells) {
    if (!pc.cell.formula) {
      if (!visitor.visit(pc.cell.value)) break;
      continue;
    }
    if (!visitor.visit(cell_value(sheet_index, pc.pos.row, pc.pos.col))) break;
  }
  return true;
}

bool PassHost::spills_in(std::size_t sheet_index, const RangeRef& range) const {
  for (const auto& [anchor, array] : spills) {
    if (anchor.sheet == sheet_index) return true;
  }
  const auto* s = sheet_at(sheet_index);
  if (!s) return false;
  for (auto it = s->spill_values.lower_bound(range.start);
       it != s->spill_values.end() && it->first.row <= range.end.row; ++it) {
    if (range.contains(it->first)) return true;
  }
  return false;
}

}  // namespace cellwright_calc::recalc
