// Formula groups: formulas that are translations of one another (the same
// formula filled down or across, identical in R1C1 terms) share one parsed
// tree. The shared tree keeps each reference's relative parts as offsets from
// an origin, and every formula of the group keeps only its own origin: the
// first relative row and the first relative column its references name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_formula/ast.h"

namespace cellwright_formula::shared_tree {

struct Origin {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const Origin&, const Origin&) = default;
};

struct Shared {
  std::shared_ptr<const ast::Expr> tree;  // never null
  Origin origin;
};

// The shared form of an A1 tree: the one tree every live translation of it
// already uses, else this one, kept for the next. Safe to call from several
// threads at once.
Shared share(ast::Expr tree);

// A formula text (leading "=" removed) parsed straight to its shared form,
// with the canonical printed text at its own origin: the same as parsing,
// printing and share(), except that a text whose tokens differ from an
// earlier one's only in relative cell references moved by one shift takes
// that text's shared tree without being parsed again. Null when the text
// does not parse. Safe to call from several threads at once.
struct SharedText {
  Shared shared;
  std::string text;
};
std::optional<SharedText> parse_text(std::string_view text);
// The same without the printed text, which print_at gives from the result.
std::optional<Shared> parse_shared(std::string_view text);

// Parses texts to their shared form, keeping the last text it parsed so that
// the next text that differs from it only in cell references moved by one
// shift (the next formula of a column filled down, say) takes its shared tree
// without being lexed: the bytes between the references must be the same, and
// each reference the same relative to the text's origin. parse() gives
// exactly what parse_shared() gives. One pattern serves one thread at a time.
class Pattern {
 public:
  std::optional<Shared> parse(std::string_view text);

 private:
  struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
  };
  std::optional<Origin> translation(std::string_view text);
  std::string text_;
  std::vector<Span> spans_;                // the cell references' bytes in text_
  std::vector<ast::Anchor> offsets_;       // each moved to the origin (absolute parts as written)
  std::vector<ast::Anchor> scratch_;       // the references of a text being matched
  std::shared_ptr<const ast::Expr> tree_;  // null: no text to match
  friend struct PatternAccess;
};

// The A1 tree of a shared tree at an origin.
ast::Expr expand(const ast::Expr& shared, Origin origin);

// Moves the relative parts of an area by (dr, dc), modulo 2^32: moving by
// minus the origin and back gives the same numbers. Inline, with place() and
// range_at(), because the graph and the evaluator call them once per
// reference of every formula of a filled block.
inline ast::RefArea moved(ast::RefArea a, std::uint32_t dr, std::uint32_t dc) {
  switch (a.kind) {
    case ast::RefArea::Kind::Cell:
    case ast::RefArea::Kind::Area:
      if (!a.a.row_abs) a.a.row += dr;
      if (!a.a.col_abs) a.a.col += dc;
      if (a.kind == ast::RefArea::Kind::Area) {
        if (!a.b.row_abs) a.b.row += dr;
        if (!a.b.col_abs) a.b.col += dc;
      }
      break;
    case ast::RefArea::Kind::Rows:
      if (!a.first_abs) a.first += dr;
      if (!a.last_abs) a.last += dr;
      break;
    case ast::RefArea::Kind::Cols:
      if (!a.first_abs) a.first += dc;
      if (!a.last_abs) a.last += dc;
      break;
  }
  return a;
}

// The area of a reference with its relative parts moved from the origin; a
// reference not in shared form is returned as it is.
inline ast::RefArea place(const ast::Reference& ref, Origin origin) {
  return ref.from_origin ? moved(ref.area, origin.row, origin.col) : ref.area;
}
// The rectangle a reference covers at an origin, normalised.
inline cellwright_core::addr::RangeRef range_at(const ast::Reference& ref, Origin origin) {
  return place(ref, origin).range();
}

// A hash of the tree's structure that agrees with operator==.
std::size_t hash(const ast::Expr& tree);

// Shared trees kept for reuse (live or not yet swept); for tests.
std::size_t kept_count();

}  // namespace cellwright_formula::shared_tree
