// The entry locales and their table of translated function names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cellwright_formula::input {

enum class FormulaLocale { Canonical, Spanish };

// Canonical name to the locale's name; names without a row stay unchanged.
std::string function_name(FormulaLocale locale, std::string_view name);
// The locale's name back to the canonical name.
std::string canonical_name(FormulaLocale locale, std::string_view name);
// "VERDADERO" is true and "FALSO" false, ignoring ASCII case.
std::optional<bool> boolean_alias(std::string_view word);

}  // namespace cellwright_formula::input

#include <variant>
#include <vector>

#include "cellwright_formula/ast.h"
#include "cellwright_formula/parser.h"
#include "plv_base/result.h"

namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_formula::input {

// Where names are looked up while translating: defined names visible from
// `sheet` and table names are never translated.
struct NameContext {
  const cellwright_model::workbook::Workbook& workbook;
  std::size_t sheet;
};

// Typed formula text in the user's locale to the canonical tree.
parser::ParseResult parse_input(std::string_view text, FormulaLocale locale,
                                const cellwright_model::workbook::Workbook& workbook, std::size_t sheet);

// A canonical tree as the text the user's locale shows, without "=".
plv_base::Result<std::string, parser::ParseError> print_input(
    const ast::Expr& expr, FormulaLocale locale,
    const cellwright_model::workbook::Workbook& workbook, std::size_t sheet);

// Rewrites names between canonical and Spanish in place; `scope` holds the
// LET and LAMBDA names in force. Done, or the first error.
plv_base::Result<void, parser::ParseError> normalize(ast::Expr& expr, const NameContext& context,
                                                     std::vector<std::string>& scope,
                                                     std::size_t depth, bool to_locale);

}  // namespace cellwright_formula::input
