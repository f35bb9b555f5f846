/*
 * Checks that check() reports the first call with a wrong number of arguments, as a message ending
 * in that function's registered signature, and nothing for a sound formula.
 */
#include "cellwright_calc/arg_count.h"

#include <gtest/gtest.h>

#include <variant>

#include "cellwright_formula/parser.h"
#include "cellwright_functions/function.h"

namespace arg_count_test {

namespace ast = cellwright_formula::ast;
using cellwright_calc::arg_count::check;

// Gives the message of check(), or nullopt if it has none. A formula that does not parse fails the
// test and returns early, since std::get would throw on it.
std::optional<std::string> check_text(std::string_view formula) {
  auto parsed = cellwright_formula::parser::parse_syntax(formula, false);
  EXPECT_TRUE(std::holds_alternative<ast::Expr>(parsed)) << formula;
  if (!std::holds_alternative<ast::Expr>(parsed)) return "did not parse";
  return plv_base::error_of(check(std::get<ast::Expr>(parsed)));
}

// The name must be registered, as the lookup result is dereferenced directly.
std::string usage(const char* name) { return cellwright_functions::lookup(name)->signature; }

// A lower-case name is reported in capitals, and an unknown function is no counting problem.
TEST(ArgCount, FirstFaultyCallInWalkOrder) {
  const struct {
    const char* formula;
    std::optional<std::string> problem;
  } cases[] = {
      {"SUM(1,2)", std::nullopt},
      {"ABS()", "ABS has too few arguments. Use " + usage("ABS")},
      {"abs(1,2)", "ABS has too many arguments. Use " + usage("ABS")},
      // The outer call comes before its arguments; of two faulty arguments the left one.
      {"IF(ABS(),DATE(1))", "ABS has too few arguments. Use " + usage("ABS")},
      {"SUM(ABS(1,2),DATE(1))", "ABS has too many arguments. Use " + usage("ABS")},
      {"ROUND(ABS())", "ROUND has too few arguments. Use " + usage("ROUND")},
      {"NOSUCHFUNCTION(1,2,3)+1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(check_text(c.formula), c.problem) << c.formula;
}

// SUM itself sets no maximum, so the limit met here is a general one: 256 arguments are refused.
TEST(ArgCount, TwoHundredFiftySixArgumentsAreTooMany) {
  const auto* sum = cellwright_functions::lookup("SUM");
  ASSERT_EQ(sum->max_args, cellwright_functions::kUnbounded);
  std::vector<ast::Expr> args(256, ast::Expr::make_number(1));
  EXPECT_EQ(plv_base::error_of(check(ast::Expr::make_call("SUM", args))),
            "SUM has too many arguments. Use " + sum->signature);
  // One argument fewer, 255, is accepted.
  args.pop_back();
  EXPECT_EQ(plv_base::error_of(check(ast::Expr::make_call("SUM", args))), std::nullopt);
}

}  // namespace arg_count_test
