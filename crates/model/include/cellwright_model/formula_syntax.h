#pragma once
// The seam between the workbook model and the formula language. The model keeps a formula's
// text and a slot for its parsed tree, but does not parse, print or compare trees itself:
// the formula engine installs an implementation of FormulaSyntax once, at start-up, and the
// model calls it through this interface.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cellwright_formula::ast {
class Expr;  // the formula syntax tree, defined by the formula engine
}

namespace cellwright_model::cell {

using Expr = cellwright_formula::ast::Expr;
using ExprHandle = std::shared_ptr<const Expr>;

// Why a formula text did not give a tree.
struct ParseFailure {
  std::string message;
  friend bool operator==(const ParseFailure&, const ParseFailure&) = default;
};

using ParseResult = std::variant<ExprHandle, ParseFailure>;

// Gives a function-call name the spelling to use instead, or none to leave it.
using CallRenamer = std::function<std::optional<std::string>(std::string_view name)>;

// The spellings a typed formula's names take: function calls, plain names (as written, with
// any "Sheet!" prefix) and the tables of structured references. A null member leaves those
// nodes alone.
struct NameSpelling {
  CallRenamer calls;
  CallRenamer names;
  CallRenamer tables;
};

// A formula parsed into the tree it shares with every formula that is a
// translation of it, and the origin its relative references count from. The
// canonical text is print_shared's.
struct SharedParse {
  ExprHandle tree;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

class FormulaSyntax {
 public:
  virtual ~FormulaSyntax() = default;
  // Parses into a shared tree; none when the text does not parse or the
  // syntax keeps no shared trees.
  virtual std::optional<SharedParse> parse_shared(std::string_view text) const {
    (void)text;
    return std::nullopt;
  }
  // The A1 tree of a shared tree at its origin; null when the syntax keeps no
  // shared trees.
  virtual ExprHandle expand_shared(const Expr& tree, std::uint32_t row, std::uint32_t col) const {
    (void)tree, (void)row, (void)col;
    return nullptr;
  }
  // The canonical A1 text of a shared tree at its origin, without a leading "=".
  virtual std::string print_shared(const Expr& tree, std::uint32_t row, std::uint32_t col) const {
    const ExprHandle placed = expand_shared(tree, row, col);
    return placed ? print(*placed) : std::string();
  }
  // Parses in the standard, non-localised syntax; one leading "=" is ignored.
  virtual ParseResult parse(std::string_view text) const = 0;
  // The canonical A1 text of a tree, without a leading "=".
  virtual std::string print(const Expr& expr) const = 0;
  // Structural equality.
  virtual bool equal(const Expr& a, const Expr& b) const = 0;
  // Rebuilds the tree bottom-up, giving each function-call node the name `rename` returns for
  // it (arguments unchanged); every other node stays as it is.
  virtual ExprHandle rename_calls(const Expr& expr, const CallRenamer& rename) const = 0;
  // Rebuilds the tree bottom-up with the spellings given; a syntax that keeps no name nodes
  // renames only its calls.
  virtual ExprHandle respell(const Expr& expr, const NameSpelling& spelling) const {
    return spelling.calls ? rename_calls(expr, spelling.calls) : nullptr;
  }
};

// Installs the process-wide syntax; only the first installation takes effect. The object must
// live for the rest of the process.
void install_formula_syntax(const FormulaSyntax* syntax);
// The installed syntax, or null while none is.
const FormulaSyntax* formula_syntax();

// Tree equality through the installed syntax; the same handle is always equal.
bool expr_equal(const ExprHandle& a, const ExprHandle& b);

}  // namespace cellwright_model::cell
