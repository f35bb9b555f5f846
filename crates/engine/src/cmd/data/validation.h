#pragma once
// Data validation: the rule check of typed entries, list items, rule formulas moved between
// cells, taking cells out of rules, and the three Data-tab commands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_model/workbook.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::addr::RangeRef;
using cellwright_model::features::CfOperator;
using cellwright_model::features::Validation;
using cellwright_model::workbook::Workbook;

// The rule an entry failed, with the alert text to show.
struct FailedCheck {
  Validation rule;
  std::string message;
};

inline constexpr std::string_view kDefaultAlert =
    "This value doesn't match the data validation restrictions defined for this cell.";
// Cells examined per rule range by "data.circleInvalid".
inline constexpr std::uint64_t kCircleLimit = 100000;

// None when `text` may be typed into the cell, else the governing rule and the alert text.
std::optional<FailedCheck> check_validation(const Workbook& workbook, std::size_t sheet,
                                            std::uint32_t row, std::uint32_t col,
                                            std::string_view text);
// The items of a List rule, in order.
std::vector<std::string> list_items(const Workbook& workbook, std::size_t sheet,
                                    const Validation& rule);
// The rule formula as it applies at (row, col), given as it applies at the anchor.
std::string formula_at(std::string_view formula, std::uint32_t anchor_row, std::uint32_t anchor_col,
                       std::uint32_t row, std::uint32_t col);
// The formula moved from one cell to another, keeping a leading "=".
std::string move_rule_formula(std::string_view formula, std::uint32_t from_row,
                              std::uint32_t from_col, std::uint32_t to_row, std::uint32_t to_col);
// Every formula of a rule moved so, for a rule whose ranges now begin at another cell.
void move_rule_formulas(cellwright_model::features::CondFormat& rule,
                        cellwright_core::addr::CellRef from, cellwright_core::addr::CellRef to);
void move_rule_formulas(Validation& rule, cellwright_core::addr::CellRef from,
                        cellwright_core::addr::CellRef to);
// Takes the ranges out of every rule, its formulas still reading at each cell left as they
// did; rules left without cells are dropped.
void remove_validation_cells(std::vector<Validation>& rules, const std::vector<RangeRef>& ranges);
// Takes the range out of the conditional format so.
void remove_rule_cells(cellwright_model::features::CondFormat& rule, const RangeRef& removed);
bool compare_op(CfOperator op, bool has_f1, bool has_f2, double value, double f1, double f2);
// The parts of `range` outside `removed`: above, below, left, right.
std::vector<RangeRef> subtract_range(const RangeRef& range, const RangeRef& removed);

// "data.validation", "data.validate" and "data.circleInvalid".
Result validation(Session& session, const Json& params);
Result validate_cmd(Session& session, const Json& params);
Result circle_invalid(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
