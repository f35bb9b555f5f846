// The workbook-backed host of one recalculation pass: formula cells of the
// pass are computed on demand and remembered, circular references are
// detected, and array results are checked for room and served to readers
// before anything is written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cellwright_calc/eval.h"
#include "cellwright_calc/sheet_cell.h"
#include "cellwright_calc/slot_index.h"
#include "cellwright_functions/shared_work.h"
#include "cellwright_model/store.h"

namespace cellwright_model::sheet {
class Sheet;
}

namespace cellwright_calc::recalc {

using FormulaMap =
    std::unordered_map<SheetCell, std::shared_ptr<const cellwright_formula::ast::Expr>,
                       SheetCellHash>;
using ValueMap = std::unordered_map<SheetCell, cellwright_core::value::Value, SheetCellHash>;
using CellSet = std::unordered_set<SheetCell, SheetCellHash>;

// One formula of a pass: its cell and its tree, which the formula (or the
// pass's list of trees parsed for it) keeps alive while the pass runs.
struct PassFormula {
  SheetCell cell;
  const cellwright_formula::ast::Expr* expr = nullptr;
  cellwright_formula::shared_tree::Origin origin;  // where a shared tree's references count from
  const cellwright_core::addr::RangeRef* array = nullptr;  // the block of a legacy array formula
};

// More formula evaluations in progress than this are not nested further: the
// read that would go deeper is put off and computed first from the top (see
// PassHost::compute_deep), so a chain of any length computes without a cycle
// being reported and without the stack growing with it.
inline constexpr std::size_t kMaxNesting = 2000;

// What the helpers of one parallel run share: their large range reads and
// range totals and one SharedWork, so that a range thousands of formulas ask
// about is read and indexed once for all threads, not once on each.
struct ApartShare;
struct ApartRead;  // one read of the share
std::shared_ptr<ApartShare> make_apart_share();

// A pass's results, one a slot. The list of a full recalculation is as long
// as the workbook's formulas: made, its pages are touched for the first time,
// and let go, every value is released, each a stretch the rest of the
// recalculation's threads would wait through. With `share`, both are done in
// pieces on the threads it hands them to.
class SlotResults {
 public:
  SlotResults() = default;
  SlotResults(std::size_t count, cellwright_model::store::ShareOut share);
  SlotResults(const SlotResults&) = delete;
  SlotResults& operator=(const SlotResults&) = delete;
  ~SlotResults();

  std::size_t size() const { return size_; }
  cellwright_core::value::Value& operator[](std::size_t k) { return values_[k]; }
  const cellwright_core::value::Value& operator[](std::size_t k) const { return values_[k]; }
  // Every value empty again.
  void clear();

  // Values a piece holds: large enough that handing one out costs little
  // beside making it, small enough that eight threads share a pass of
  // tens of thousands.
  static constexpr std::size_t kPiece = 8192;

 private:
  // each(first, end) over the pieces, on the threads when there are several.
  void in_pieces(const std::function<void(std::size_t, std::size_t)>& each) const;

  cellwright_core::value::Value* values_ = nullptr;
  std::size_t size_ = 0;
  cellwright_model::store::ShareOut share_;
};

class PassHost final : public eval::Host {
 public:
  // The pass's formulas, in the order they are numbered: a formula's slot is
  // its position in the list.
  PassHost(const cellwright_model::workbook::Workbook& workbook, std::vector<PassFormula> formulas,
           std::uint64_t& random_state, double now);
  // The same over a list and its index that the caller keeps for the pass.
  // With `share`, the results are made and let go on the threads it
  // hands them to (SlotResults); it must outlive the host.
  PassHost(const cellwright_model::workbook::Workbook& workbook,
           const std::vector<PassFormula>& formulas, const SlotIndex& index,
           std::uint64_t& random_state, double now, cellwright_model::store::ShareOut share = {});
  // A helper for one thread of a parallel pass over `parent`'s formulas. It
  // computes the slots it is handed (compute_apart) and reads another formula
  // only from the parent's finished results, and only one that comes before
  // the slot in `position` (each slot's place in the order of computing, one
  // a slot, kept by the caller while the helper lives), so that it reads
  // what computing one slot after another in that order reads.
  // Anything else taints the slot: reading a formula not finished or later
  // in the order, drawing a random number (drawn in the order of computing),
  // recording a spill (which changes what later formulas read).
  // Helpers given one `share` take each other's range reads wherever a read
  // holds for the slot too (it read only formulas before the slot).
  PassHost(const PassHost& parent, const std::uint32_t* position,
           std::shared_ptr<ApartShare> share = nullptr);
  ~PassHost() override;

  // A helper's result for slot `k`, or none when the slot is tainted or put
  // off (put_off()). The helper's reads are its own (its shared range reads
  // and indexes), so the parent is left as it was.
  std::optional<cellwright_core::value::Value> compute_apart(std::uint32_t k);
  // Whether a helper may put a slot off instead of waiting for a large read
  // another helper is making; whether the last compute_apart did. A slot put
  // off is computed again later, then reading what it would have read.
  void allow_put_off(bool allow) { may_put_off_ = allow; }
  bool put_off() const { return put_off_apart_; }
  // Takes a helper's result for slot `k`; once every result of a step is
  // staged, finish_staged marks them done (the parent's states do not change
  // while helpers read them).
  void stage(std::uint32_t k, cellwright_core::value::Value v) { results_[k] = std::move(v); }
  void finish_staged(const std::uint32_t* slots, std::size_t count);
  // Forgets every result: the pass starts again from nothing computed. Only
  // for a pass whose results all came from helpers.
  void clear_results();

  cellwright_core::value::Value compute(const SheetCell& cell);
  cellwright_core::value::Value compute_slot(std::uint32_t slot);
  // compute_slot from outside any evaluation: where the nesting limit put a
  // read off, that read is computed first and the slot again, until it is
  // done. What the cut-off evaluations computed on the way is forgotten.
  cellwright_core::value::Value compute_deep(std::uint32_t slot);
  cellwright_core::value::Value previous(const SheetCell& cell) const;

  // The slot of a formula cell of the pass, or SlotIndex::kNone.
  std::uint32_t slot_of(std::uint64_t sheet, std::uint32_t row, std::uint32_t col) const {
    return index_.find(sheet, row, col);
  }
  std::uint32_t slot_of(const SheetCell& cell) const { return index_.find(cell); }
  const SlotIndex& slots() const { return index_; }
  std::size_t slot_count() const { return formulas_.size(); }
  const SheetCell& slot_cell(std::uint32_t slot) const { return formulas_[slot].cell; }
  // The slot's result once computed, else null.
  const cellwright_core::value::Value* result(std::uint32_t slot) const {
    return state_[slot] == kDone ? &results_[slot] : nullptr;
  }
  const cellwright_core::value::Value* result(const SheetCell& cell) const {
    const std::uint32_t k = slot_of(cell);
    return k == SlotIndex::kNone ? nullptr : result(k);
  }
  std::size_t result_count() const { return done_count_; }
  // Calls f(cell, value) for every computed slot in slot order.
  template <typename F>
  void for_each_result(F&& f) const {
    for (std::size_t k = 0; k < formulas_.size(); ++k) {
      if (state_[k] == kDone) f(formulas_[k].cell, results_[k]);
    }
  }
  // Makes the cells pending again for another round of iterative
  // calculation: their results become the previous values.
  void restart(const std::vector<SheetCell>& cells);

  const cellwright_model::workbook::Workbook& workbook() const override { return workbook_; }
  cellwright_core::value::Value cell_value(std::size_t sheet, std::uint32_t row,
                                           std::uint32_t col) override;
  double now_serial() const override { return now_; }
  double random() override;
  std::optional<cellwright_core::addr::RangeRef> spill_range(std::size_t sheet, std::uint32_t row,
                                                             std::uint32_t col) override;
  std::optional<std::vector<cellwright_core::value::Value>> range_values(
      std::size_t sheet, const cellwright_core::addr::RangeRef& range) override;
  std::optional<cellwright_core::addr::RangeRef> used_range(std::size_t sheet) override;
  bool visit_range(std::size_t sheet, const cellwright_core::addr::RangeRef& range,
                   eval::RangeVisitor& visitor) override;
  cellwright_core::value::Value range_value(std::size_t sheet,
                                            const cellwright_core::addr::RangeRef& range) override;
  std::optional<eval::RangeTotals> range_totals(
      std::size_t sheet, const cellwright_core::addr::RangeRef& range) override;
  cellwright_functions::SharedWork* shared_work() override;
  // Where the pass keeps its TEXT results: a store kept from pass to pass,
  // used by this host's thread alone while the pass runs.
  void lend_texts(cellwright_functions::SharedWork::Texts* texts) { lent_texts_ = texts; }
  // Forgets the shared range reads: a spill recorded or removed can change
  // what a range reads.
  void forget_range_reads();

  std::vector<SheetCell> circular;
  std::vector<SheetCell> stack;
  std::unordered_map<SheetCell, std::shared_ptr<const cellwright_core::value::Array>, SheetCellHash>
      spills;
  ValueMap previous_values;
  CellSet cycle_cells;
  // With iterative calculation off: the formulas on the cycles found so far.
  CellSet cycle_members;
  CellSet provisional;
  std::size_t depth = 0;
  bool iterative = false;
  bool touched = false;

 private:
  static constexpr std::uint8_t kPending = 0, kInProgress = 1, kDone = 2;

  const cellwright_model::sheet::Sheet* sheet_at(std::size_t index) const;
  cellwright_core::value::Value stored(const SheetCell& cell) const;
  // A formula result `v` of `cell` as the formula evaluated now reads it.
  cellwright_core::value::Value as_read(const SheetCell& cell,
                                        const cellwright_core::value::Value& v) const;
  // `stored` as a formula of the pass reads it.
  cellwright_core::value::Value read_stored(const SheetCell& cell) const;
  std::optional<cellwright_core::addr::RangeRef> target_area(
      const SheetCell& anchor, const cellwright_core::value::Array& a) const;
  bool blocked(const SheetCell& anchor, const cellwright_core::addr::RangeRef& area,
               bool full_check) const;
  // Whether a shared read of the range may be kept for the rest of the pass.
  bool shareable(std::size_t circular_before, std::size_t spills_before) const;
  // The formula's value as the cell keeps it: evaluated, shaped to a legacy
  // array block, empty as 0, an array's first element with the array noted
  // as a spill.
  cellwright_core::value::Value formula_value(std::uint32_t k);
  // A helper's read of another formula cell.
  cellwright_core::value::Value read_apart(std::uint32_t k);
  // A helper's large range read or range totals, taken from the share when
  // another helper made it in a way that holds for this slot.
  cellwright_core::value::Value shared_range_value(std::size_t sheet,
                                                   const cellwright_core::addr::RangeRef& range);
  std::optional<eval::RangeTotals> shared_range_totals(
      std::size_t sheet, const cellwright_core::addr::RangeRef& range);
  // The totals of one walk of the range, as visit_range() with a
  // TotalsVisitor gives them.
  std::optional<eval::RangeTotals> walk_totals(std::size_t sheet,
                                               const cellwright_core::addr::RangeRef& range);
  // Whether a spill recorded in this pass, or one on the sheet inside the
  // range, keeps the range from being read cell by cell from the store.
  bool spills_in(std::size_t sheet, const cellwright_core::addr::RangeRef& range) const;
  template <typename T, typename Make>
  T take_shared(bool totals, std::size_t sheet, const cellwright_core::addr::RangeRef& range,
                std::size_t cells, Make&& make);

  const cellwright_model::workbook::Workbook& workbook_;
  std::vector<PassFormula> own_formulas_;
  SlotIndex own_index_;
  const std::vector<PassFormula>& formulas_;  // own_formulas_ or the caller's
  const SlotIndex& index_;
  std::vector<std::uint8_t> state_;
  SlotResults results_;
  std::size_t done_count_ = 0;
  std::uint64_t& random_;
  double now_;
  std::unordered_map<std::size_t, std::optional<cellwright_core::addr::RangeRef>> used_ranges_;
  using RangeKey =
      std::tuple<std::size_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
  // A read kept for the rest of the pass, with one past the furthest order
  // position of the results it read (a helper's; 0 otherwise).
  template <typename T>
  struct Kept {
    T value;
    std::uint32_t reach = 0;
  };
  // Large ranges read in this pass, handed out as one shared Array to every
  // reader so that their indexes are built once.
  std::map<RangeKey, Kept<cellwright_core::value::Value>> range_reads_;
  // The aggregate walks of ranges in this pass, shared the same way.
  std::map<RangeKey, Kept<std::optional<eval::RangeTotals>>> range_totals_;
  std::size_t range_read_cells_ = 0;
  std::unique_ptr<cellwright_functions::SharedWork> shared_;
  cellwright_functions::SharedWork::Texts* lent_texts_ = nullptr;
  std::shared_ptr<ApartShare> share_;
  // A helper's parent, the order positions and the position of the slot it
  // computes; set only for helpers.
  const PassHost* parent_ = nullptr;
  const std::uint32_t* position_ = nullptr;
  std::uint32_t limit_ = 0;
  // One past the furthest order position of the formula results a helper
  // has read since it was last reset (0: none).
  std::uint32_t reach_ = 0;
  bool tainted_ = false;
  bool may_put_off_ = false;
  bool put_off_apart_ = false;
  int reading_ = 0;  // shared reads this helper is making, one inside another
  // The shared reads the slot under way took on to make.
  std::vector<std::shared_ptr<ApartRead>> making_;
  // The read the last slot put off waits for, and that slot's formula: the
  // next cells of the same formula ask for the same read, and are put off
  // at once while it is being made rather than evaluated up to it again.
  std::shared_ptr<ApartRead> waiting_for_;
  const cellwright_formula::ast::Expr* waiting_expr_ = nullptr;
  std::size_t put_off_run_ = 0;  // cells put off so while the read is made
  std::uint64_t own_random_ = 0;
  // Set when a read went past kMaxNesting: every evaluation in progress then
  // ends without keeping its result, back to compute_deep, which computes
  // the put-off slots (the deepest last in the list) before the slot again.
  bool cut_off_ = false;
  std::vector<std::uint32_t> put_off_;
};

}  // namespace cellwright_calc::recalc
