#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_core/number_text.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/shared_tree.h"

namespace {

// Numbers are printed in the General form, rounded to 15 significant digits,
// so a literal with more digits reads back as another number by design; the
// printed-text checks below hold only for trees whose numbers survive it.
bool numbers_print_exactly(const cellwright_formula::ast::Expr& e) {
  if (e.kind == cellwright_formula::ast::Kind::Number) {
    const std::string text = cellwright_core::value::number_to_text(e.number);
    if (std::strtod(text.c_str(), nullptr) != e.number) return false;
  }
  if (e.kind == cellwright_formula::ast::Kind::Array) {
    for (const auto& row : *e.rows)
      for (const auto& item : row)
        if (!numbers_print_exactly(item)) return false;
  }
  for (const auto& child : e.children)
    if (!numbers_print_exactly(child)) return false;
  return true;
}

}  // namespace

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
  if (!numbers_print_exactly(*tree)) return 0;
  // Parsing the printed texts straight to the shared form gives the same
  // trees, origins and texts, whichever of the two came first.
  for (const cellwright_formula::ast::Expr* e : {static_cast<const cellwright_formula::ast::Expr*>(tree), &moved}) {
    const std::string printed = cellwright_formula::printer::print(*e);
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
