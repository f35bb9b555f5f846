// Syntax tree to canonical formula text (A1, or R1C1 relative to a base cell).
// Pure: never consults the workbook, never fails, never adds parentheses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cellwright_formula/ast.h"
#include "cellwright_formula/shared_tree.h"

namespace cellwright_formula::printer {

struct Base {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

std::string print(const ast::Expr& expr);
// The text of `expr` for a file, which must compute what the tree computes: print's text,
// except that a number whose 15-digit General form would read back as another double is
// written with the shortest digits that read back as itself ("0.30000000000000004",
// "1234567890123456").
std::string print_exact_numbers(const ast::Expr& expr);
// Whether print writes the number as text that reads back as the same double.
bool number_prints_exactly(double x);
// The A1 text of a tree in shared form at an origin: print(expand(shared,
// origin)) without building the expanded tree. `expected` is the length to
// reserve (the input text's length, say).
std::string print_at(const ast::Expr& shared, shared_tree::Origin origin, std::size_t expected = 0);
void write_expr(std::string& out, const ast::Expr& expr, std::optional<Base> base);

// The tree that the printed text of `expr` reads back as: `expr` itself, but
// for the forms the printer writes on purpose: numbers in the 15-digit
// General form, a trim or a spill of an error literal as the literal alone,
// and a trim of anything but a range as the TRIMRANGE call with its trim
// number twice.
ast::Expr reads_back_as(ast::Expr expr);

bool needs_quotes(std::string_view sheet_name);
std::string quote_sheet(std::string_view sheet_name);
std::string sheet_prefix(const ast::Reference& reference);
std::string write_struct_ref(const ast::StructRef& s, bool this_row_shorthand);

std::string anchor_a1(const ast::Anchor& a);
std::string range_a1(const ast::Reference& r, std::string_view separator);
std::string r1c1_part(char letter, std::uint32_t index, bool absolute, std::uint32_t base);
std::string anchor_r1c1(const ast::Anchor& a, std::uint32_t base_row, std::uint32_t base_col);
std::string range_r1c1(const ast::Reference& r, std::uint32_t base_row, std::uint32_t base_col,
                       std::string_view separator);

}  // namespace cellwright_formula::printer
