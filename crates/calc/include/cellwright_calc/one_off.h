#pragma once
// One-off evaluations in bulk (conditional formats while a sheet is painted): each is the
// same as recalc::evaluate, but all run on one kept large-stack thread instead of a thread
// made for each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "cellwright_core/value.h"
#include "cellwright_formula/ast.h"
#include "cellwright_model/workbook.h"

namespace cellwright_calc::detail {
class LargeStackRunner;
}

namespace cellwright_calc::recalc {

class OneOff {
 public:
  OneOff();
  ~OneOff();
  OneOff(const OneOff&) = delete;
  OneOff& operator=(const OneOff&) = delete;

  // The value of the formula text (a leading "=" is dropped) at the cell; nothing is written.
  cellwright_core::value::Value evaluate(const cellwright_model::workbook::Workbook& workbook,
                                         std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                         std::string_view text);
  // The same for an expression parsed already (a formula's text parsed once, evaluated at
  // many cells).
  cellwright_core::value::Value evaluate_expr(const cellwright_model::workbook::Workbook& workbook,
                                              std::size_t sheet, std::uint32_t row,
                                              std::uint32_t col,
                                              const cellwright_formula::ast::Expr& expr);
  // Runs `work` on the kept thread; the evaluations it makes run there directly, so a batch
  // of them costs one hand-over instead of one each.
  void batch(const std::function<void()>& work);

 private:
  cellwright_core::value::Value run_expr(const cellwright_model::workbook::Workbook& workbook,
                                         std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                         const cellwright_formula::ast::Expr& expr);

  std::unique_ptr<detail::LargeStackRunner> runner_;
};

}  // namespace cellwright_calc::recalc
