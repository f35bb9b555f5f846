/*
 * Evaluates a single formula against a workbook as if it stood in a given cell, outside any
 * recalculation pass. Text is parsed on the calling thread, then evaluated on the runner's large
 * stack by run_expr. batch moves a whole series of evaluations there in one hand-over, and
 * in_batch tells the calls inside it to run in place.
 */
#include "cellwright_calc/one_off.h"

#include "cellwright_calc/eval.h"
#include "cellwright_calc/pass_host.h"
#include "cellwright_calc/recalc.h"
#include "cellwright_core/cell_error.h"
#include "cellwright_core/date.h"
#include "cellwright_formula/parser.h"
#include "large_stack.h"

namespace cellwright_calc::recalc {

using cellwright_core::value::CellError;
using cellwright_core::value::Value;

OneOff::OneOff() : runner_(std::make_unique<detail::LargeStackRunner>()) {}
OneOff::~OneOff() = default;

namespace {
// Set while a batch runs on the kept thread, with the clock read once for all of it.
thread_local const OneOff* in_batch = nullptr;
// Holds a meaningful value only while in_batch is set on the same thread.
thread_local double batch_now = 0;

double read_now() { return cellwright_core::date::unix_now_ms() ? now_serial() : 46302.5; }
}  // namespace

Value OneOff::run_expr(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                       std::uint32_t row, std::uint32_t col,
                       const cellwright_formula::ast::Expr& expr) {
  // The same seed for every call, so random draws repeat from one evaluation to the next.
  std::uint64_t rnd = 0x123456789ABCDEF0ULL;
  const double now = in_batch == this ? batch_now : read_now();
  // The host gets no formulas to compute, so other cells are read at their stored values.
  PassHost host(wb, {}, rnd, now);
  eval::Evaluator ev(host, sheet, row, col);
  // The value a cell holding the formula would show (a reference is read, not returned).
  return ev.result(expr);
}

Value OneOff::evaluate_expr(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                            std::uint32_t row, std::uint32_t col,
                            const cellwright_formula::ast::Expr& expr) {
  // Already on the runner's thread: another run would wait for busy_, which the batch itself
  // holds.
  if (in_batch == this) return run_expr(wb, sheet, row, col, expr);
  Value out;
  runner_->run([&] { out = run_expr(wb, sheet, row, col, expr); });
  return out;
}

Value OneOff::evaluate(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                       std::uint32_t row, std::uint32_t col, std::string_view text) {
  // Only one sign is dropped, so "==1" reaches the parser as "=1".
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  if (std::holds_alternative<cellwright_formula::parser::ParseError>(r))
    return Value(CellError::Name);
  return evaluate_expr(wb, sheet, row, col, std::get<cellwright_formula::ast::Expr>(r));
}

void OneOff::batch(const std::function<void()>& work) {
  // A nested batch joins the outer one and keeps its clock.
  if (in_batch == this) {
    work();
    return;
  }
  runner_->run([&] {
    in_batch = this;
    batch_now = read_now();
    // Resets on a throw too; the kept thread outlives the batch, and a mark left behind would make
    // later evaluations use the old batch_now.
    struct Reset {
      ~Reset() { in_batch = nullptr; }
    } reset;
    work();
  });
}

}  // namespace cellwright_calc::recalc
