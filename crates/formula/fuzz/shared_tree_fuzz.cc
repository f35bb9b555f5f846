#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/shared_tree.h"

// Any formula that parses, and any translation of it, comes back exactly from
// its shared form, and parsing its text straight to that form agrees.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int64_t dr = data[0], dc = data[1] % 8;
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  auto* tree = std::get_if<cellwright_formula::ast::Expr>(&r);
  if (!tree) return 0;
  namespace st = cellwright_formula::shared_tree;
  const auto s = st::share(*tree);
  if (!(st::expand(*s.tree, s.origin) == *tree)) std::abort();
  // A translation comes back exactly too.
  const auto moved = cellwright_formula::adjust::shift_relative(*tree, dr, dc);
  const auto t = st::share(moved);
  if (!(st::expand(*t.tree, t.origin) == moved)) std::abort();
  // Parsing the printed texts straight to the shared form gives the same
  // trees, origins and texts, whichever of the two came first. This holds
  // where the printed text reads back as the formula it was printed from:
  // numbers are printed rounded to 15 significant digits by design, and the
  // printer still writes some nonsense formulas (words beginning with ".",
  // numbers beside trim operators, structured references without a table)
  // in a form that reads back as another formula.
  for (const cellwright_formula::ast::Expr* e : {static_cast<const cellwright_formula::ast::Expr*>(tree), &moved}) {
    const std::string printed = cellwright_formula::printer::print(*e);
    const auto back = cellwright_formula::parser::parse_syntax(printed, false);
    const auto* back_tree = std::get_if<cellwright_formula::ast::Expr>(&back);
    if (!back_tree || !(*back_tree == *e)) continue;
    const auto direct = st::parse_text(printed);
    if (!direct) continue;  // a moved reference may leave the sheet
    const auto shared = st::share(*e);
    if (direct->shared.tree != shared.tree || !(direct->shared.origin == shared.origin) || direct->text != printed) {
      std::abort();
    }
  }
  // And so does the fuzzed text itself.
  if (const auto direct = st::parse_text(text)) {
    const auto shared = st::share(*tree);
    if (direct->shared.tree != shared.tree || !(direct->shared.origin == shared.origin) ||
        direct->text != cellwright_formula::printer::print(*tree)) {
      std::abort();
    }
  } else {
    std::abort();
  }
  return 0;
}
