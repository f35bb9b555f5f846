#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"

// Whether the tree holds a word that only the localized form can write: in
// localized text a point is no decimal point, so a name or a table name may
// begin with a point and a digit, which canonical text reads as a number. The
// "_xleta." form writes such a name, unless it has a sheet (which that form
// cannot carry) or lower-case letters (which it upper-cases); a table name
// has no other form.
bool holds_point_number_word(const cellwright_formula::ast::Expr& tree) {
  auto point_number = [](std::string_view w) {
    return w.size() > 1 && w[0] == '.' && w[1] >= '0' && w[1] <= '9';
  };
  bool found = false;
  tree.walk([&](const cellwright_formula::ast::Expr& e) {
    using cellwright_formula::ast::Kind;
    if (e.kind == Kind::Name) {
      const std::string_view name = e.text_view();
      const auto bang = name.rfind('!');
      const std::string_view word = bang == std::string_view::npos ? name : name.substr(bang + 1);
      if (point_number(word) &&
          (bang != std::string_view::npos ||
           word.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos)) {
        found = true;
      }
    }
    if (e.kind == Kind::StructRef && point_number(e.sref->table)) found = true;
  });
  return found;
}

// Parsing never crashes, and what prints from a tree parses back to an equal
// tree, up to the forms the printer writes on purpose (reads_back_as).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool localized : {false, true}) {
    auto r = cellwright_formula::parser::parse_syntax(text, localized);
    auto* e = std::get_if<cellwright_formula::ast::Expr>(&r);
    if (!e) continue;
    const std::string printed = cellwright_formula::printer::print(*e);
    // A gap the printer keeps may take the text past the length a formula
    // may have.
    if (!cellwright_formula::parser::too_long(printed).ok()) continue;
    if (localized && holds_point_number_word(*e)) continue;
    auto again = cellwright_formula::parser::parse_syntax(printed, false);
    auto* back = std::get_if<cellwright_formula::ast::Expr>(&again);
    if (!back || !(*back == cellwright_formula::printer::reads_back_as(*e))) {
      std::fprintf(stderr, "printed as \"%s\", which reads back as another formula\n",
                   printed.c_str());
      std::abort();
    }
  }
  return 0;
}
