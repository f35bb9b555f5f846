// Formula text to syntax tree: recursive descent with precedence climbing.
// Names, sheets, tables and functions stay text; only the shape of every
// reference and the normal form of function names are decided here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_formula/ast.h"
#include "cellwright_formula/lexer.h"
#include "plv_base/result.h"

namespace cellwright_formula::parser {

inline constexpr std::size_t kMaxFormulaChars = 8192;
inline constexpr std::size_t kMaxDepth = 256;
inline constexpr std::size_t kMaxArgs = 255;

struct ParseError {
  std::string message;
  std::size_t position = 0;  // byte offset after the leading "="
};

using ParseResult = plv_base::Result<ast::Expr, ParseError>;

ParseResult parse_syntax(std::string_view text, bool localized);
// Done, or the error for a text past the length limit (leading "=" already
// removed).
plv_base::Result<void, ParseError> too_long(std::string_view text);
// The tree of a lexed formula; the tokens are used up.
ParseResult parse_tokens(std::vector<lexer::Token>& tokens, bool localized);

// Whether a sheet name as a reference spells it begins with a file's index of another
// workbook ("[1]Prices"); no sheet of a workbook has a bracket in its name.
bool names_book_index(std::string_view sheet);

// Upper-cases ASCII letters and strips one file prefix ("_XLFN._XLWS.",
// "_XLFN.", "_XLWS.") from a name the file writer puts it back on
// (`file_names::prefix_dropped`); before any other name the prefix stays,
// written in lower case as files do ("_xlfn.STOCKHISTORY"). "_XLUDF." stays,
// written "_xludf.".
std::string normalize_function_name(std::string_view name);

// One Ref with an Area when a range joins two cells of one sheet, else Binary.
ast::Expr combine(ast::BinOp op, ast::Expr left, ast::Expr right);

// The text a parse error uses for a token.
std::string describe(const lexer::Tok& tok);

std::optional<ast::Anchor> word_is_cell(std::string_view word);
std::optional<std::pair<std::uint32_t, bool>> word_is_row(std::string_view word);
std::optional<std::pair<std::uint32_t, bool>> word_is_cols(std::string_view word);

// The structured reference of `inner` (the text between the outer brackets).
std::variant<ast::StructRef, std::string> parse_struct(std::string table, std::string_view inner);

}  // namespace cellwright_formula::parser
