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

Value OneOff::evaluate(const cellwright_model::workbook::Workbook& wb, std::size_t sheet,
                       std::uint32_t row, std::uint32_t col, std::string_view text) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  if (std::holds_alternative<cellwright_formula::parser::ParseError>(r)) return Value(CellError::Name);
  const auto& expr = std::get<cellwright_formula::ast::Expr>(r);
  std::uint64_t rnd = 0x123456789ABCDEF0ULL;
  auto ms = cellwright_core::date::unix_now_ms();
  const double now = ms ? now_serial() : 46302.5;
  PassHost host(wb, {}, rnd, now);
  Value out;
  runner_->run([&] {
    eval::Evaluator ev(host, sheet, row, col);
    out = ev.result(expr);
  });
  return out;
}

}  // namespace cellwright_calc::recalc
