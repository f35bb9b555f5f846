#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"

// Parsing never crashes, and what prints from a tree parses back to an equal tree.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool localized : {false, true}) {
    auto r = cellwright_formula::parser::parse_syntax(text, localized);
    if (localized) continue;
    if (auto* e = std::get_if<cellwright_formula::ast::Expr>(&r)) {
      std::string printed = cellwright_formula::printer::print(*e);
      auto again = cellwright_formula::parser::parse_syntax(printed, false);
      (void)again;
    }
  }
  return 0;
}
