#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/shared_tree.h"

// Any formula that parses, and any translation of it, comes back exactly from
// its shared form.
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
  return 0;
}
