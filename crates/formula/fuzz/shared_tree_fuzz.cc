#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/shared_tree.h"

// Any formula that parses, and any translation of it, comes back exactly from
// its shared form, and parsing its text straight to that form agrees, also
// through a pattern that learnt the other text first.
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
  // The printed texts read back as the trees they were printed from, up to
  // the forms the printer writes on purpose (reads_back_as); and parsing
  // them straight to the shared form gives the same trees, origins and
  // texts, whichever of the two came first.
  for (const cellwright_formula::ast::Expr* e :
       {static_cast<const cellwright_formula::ast::Expr*>(tree), &moved}) {
    const std::string printed = cellwright_formula::printer::print(*e);
    // A moved reference or a gap the printer keeps may take the text past
    // the length a formula may have.
    if (!cellwright_formula::parser::too_long(printed).ok()) continue;
    const auto back = cellwright_formula::parser::parse_syntax(printed, false);
    const auto* back_tree = std::get_if<cellwright_formula::ast::Expr>(&back);
    if (!back_tree || !(*back_tree == cellwright_formula::printer::reads_back_as(*e))) {
      std::fprintf(stderr, "printed as \"%s\", which reads back as another formula\n",
                   printed.c_str());
      std::abort();
    }
    const auto direct = st::parse_text(printed);
    if (!direct) std::abort();
    const auto shared = st::share(*back_tree);
    if (direct->shared.tree != shared.tree || !(direct->shared.origin == shared.origin) ||
        direct->text != printed) {
      std::abort();
    }
  }
  // A pattern that learnt the printed translation, or the fuzzed text, takes the other as
  // parse_shared does: the same tree at the same origin, or nothing.
  {
    const std::string printed = cellwright_formula::printer::print(moved);
    const std::string_view order[][2] = {{printed, text}, {text, printed}};
    for (const auto& pair : order) {
      st::Pattern pattern;
      for (std::string_view t : pair) {
        const auto through = pattern.parse(t);
        const auto direct = st::parse_shared(t);
        if (through.has_value() != direct.has_value()) std::abort();
        if (direct && (through->tree != direct->tree || !(through->origin == direct->origin)))
          std::abort();
      }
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
