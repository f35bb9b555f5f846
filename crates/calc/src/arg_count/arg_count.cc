/*
 * Checks each call in a parsed formula against its function's allowed argument count and gives the
 * first mismatch as an error message ending in the signature.
 */
#include "cellwright_calc/arg_count.h"

#include "cellwright_functions/function.h"

namespace cellwright_calc::arg_count {

namespace {
// A call holds at most 255 arguments whatever the function allows.
constexpr std::size_t kArgLimit = 256;
}  // namespace

void ArgCountCheck::visit(const cellwright_formula::ast::Expr& node) {
  // Once a problem is set, later nodes are passed over, so the first one found is reported.
  if (problem_ || node.kind != cellwright_formula::ast::Kind::Call) return;
  const cellwright_functions::FunctionSpec* spec = cellwright_functions::lookup(node.text_view());
  if (!spec) return;  // unknown names are reported elsewhere
  const std::size_t n = node.children.size();
  // 256 arguments fail here even when max_args is higher, and the message then says "many".
  if (n < kArgLimit && spec->min_args <= n && n <= spec->max_args) return;
  problem_ = spec->name + " has too " + (n < spec->min_args ? "few" : "many") + " arguments. Use " +
             spec->signature;
}

plv_base::Status check(const cellwright_formula::ast::Expr& root) {
  ArgCountCheck c;
  root.walk([&](const cellwright_formula::ast::Expr& e) { c.visit(e); });
  if (c.problem()) return *c.problem();
  return {};
}

}  // namespace cellwright_calc::arg_count
