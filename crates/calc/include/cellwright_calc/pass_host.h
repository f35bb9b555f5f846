// The workbook-backed host of one recalculation pass: formula cells of the
// pass are computed on demand and remembered, circular references are
// detected, and array results are checked for room and served to readers
// before anything is written back.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cellwright_calc/eval.h"
#include "cellwright_calc/sheet_cell.h"

namespace cellwright_model::sheet {
class Sheet;
}

namespace cellwright_calc::recalc {

using FormulaMap = std::unordered_map<SheetCell, std::shared_ptr<const cellwright_formula::ast::Expr>, SheetCellHash>;
using ValueMap = std::unordered_map<SheetCell, cellwright_core::value::Value, SheetCellHash>;
using CellSet = std::unordered_set<SheetCell, SheetCellHash>;

// More formula evaluations in progress than this count as a circular chain.
inline constexpr std::size_t kMaxNesting = 2000;

class PassHost final : public eval::Host {
 public:
  PassHost(const cellwright_model::workbook::Workbook& workbook, const FormulaMap& formulas,
           std::uint64_t& random_state, double now);
  ~PassHost() override;

  cellwright_core::value::Value compute(const SheetCell& cell);
  cellwright_core::value::Value previous(const SheetCell& cell) const;

  const cellwright_model::workbook::Workbook& workbook() const override { return workbook_; }
  cellwright_core::value::Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) override;
  double now_serial() const override { return now_; }
  double random() override;
  std::optional<cellwright_core::addr::RangeRef> spill_range(std::size_t sheet, std::uint32_t row,
                                                             std::uint32_t col) override;
  std::optional<std::vector<cellwright_core::value::Value>> range_values(
      std::size_t sheet, const cellwright_core::addr::RangeRef& range) override;
  std::optional<cellwright_core::addr::RangeRef> used_range(std::size_t sheet) override;
  bool visit_range(std::size_t sheet, const cellwright_core::addr::RangeRef& range,
                   eval::RangeVisitor& visitor) override;
  cellwright_core::value::Value range_value(std::size_t sheet, const cellwright_core::addr::RangeRef& range) override;
  cellwright_functions::SharedWork* shared_work() override;
  // Forgets the shared range reads: a spill recorded or removed can change
  // what a range reads.
  void forget_range_reads();

  std::vector<SheetCell> circular;
  std::vector<SheetCell> stack;
  ValueMap results;
  CellSet pending;
  CellSet in_progress;
  std::unordered_map<SheetCell, std::shared_ptr<const cellwright_core::value::Array>, SheetCellHash> spills;
  ValueMap previous_values;
  CellSet cycle_cells;
  CellSet provisional;
  std::size_t depth = 0;
  bool iterative = false;
  bool touched = false;

 private:
  const cellwright_model::sheet::Sheet* sheet_at(std::size_t index) const;
  cellwright_core::value::Value stored(const SheetCell& cell) const;
  std::optional<cellwright_core::addr::RangeRef> target_area(const SheetCell& anchor,
                                                             const cellwright_core::value::Array& a) const;
  bool blocked(const SheetCell& anchor, const cellwright_core::addr::RangeRef& area, bool full_check) const;

  const cellwright_model::workbook::Workbook& workbook_;
  const FormulaMap& formulas_;
  std::uint64_t& random_;
  double now_;
  std::unordered_map<std::size_t, std::optional<cellwright_core::addr::RangeRef>> used_ranges_;
  // Large ranges read in this pass, handed out as one shared Array to every
  // reader so that their indexes are built once.
  std::map<std::tuple<std::size_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>,
           cellwright_core::value::Value>
      range_reads_;
  std::size_t range_read_cells_ = 0;
  std::unique_ptr<cellwright_functions::SharedWork> shared_;
};

}  // namespace cellwright_calc::recalc
