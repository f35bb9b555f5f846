/*
 * Converts formulas between the spelling a user types in a locale and the canonical tree. Both
 * directions share normalize, which swaps function names and boolean words in place and leaves
 * alone words that the formula or the workbook has defined itself. parse_input parses first and
 * then normalizes; print_input normalizes a copy, prints it canonically and then replaces the
 * separators token by token.
 */
#include <cellwright_model/workbook.h>

#include "cellwright_formula/input.h"
#include "cellwright_formula/lexer.h"
#include "cellwright_formula/printer.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"

namespace cellwright_formula::input {
namespace {

using ast::Expr;
using ast::Kind;

// The root counts as depth 0, so a node at depth 256 passes and one at 257 is refused.
constexpr std::size_t kMaxDepth = 256;

parser::ParseError too_deep() { return {"formula is nested too deeply", 0}; }

bool in_scope(const std::vector<std::string>& scope, std::string_view name) {
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    if (plv_base::ascii::iequal(*it, name)) return true;
  }
  return false;
}

// A word the user has defined wins over the locale's meaning of it, whether it is a LET or LAMBDA
// name in scope, a workbook name or a table.
bool is_protected(const NameContext& ctx, const std::vector<std::string>& scope, std::string_view name) {
  return in_scope(scope, name) || ctx.workbook.name(name, ctx.sheet) != nullptr ||
         ctx.workbook.table(name).has_value();
}

}  // namespace

// Rewrites e in place. The scope vector works as a stack of the LET and LAMBDA names visible at
// this point.
plv_base::Result<void, parser::ParseError> normalize(Expr& e, const NameContext& ctx,
                                                     std::vector<std::string>& scope,
                                                     std::size_t depth, bool to_locale) {
  if (depth > kMaxDepth) return too_deep();
  auto visit = [&](Expr& child) { return normalize(child, ctx, scope, depth + 1, to_locale); };
  switch (e.kind) {
    case Kind::Name:
      if (!to_locale && !is_protected(ctx, scope, e.text_view())) {
        if (auto b = boolean_alias(e.text_view())) e = Expr::make_bool(*b);
      }
      return {};
    case Kind::Bool:
      if (to_locale) {
        std::string word = e.flag ? "VERDADERO" : "FALSO";
        // If VERDADERO or FALSO is a defined name here, the Bool stays as it is, since the word
        // would be read back as that name.
        if (!is_protected(ctx, scope, word)) e = Expr::make_name(std::move(word));
      }
      return {};
    case Kind::Array:
      if (to_locale) {
        for (auto& row : *e.rows) {
          for (auto& item : row) {
            PLV_TRY(visit(item));
          }
        }
      }
      return {};
    case Kind::Unary:
    case Kind::Binary:
    case Kind::Paren:
    case Kind::Invoke:
      for (auto& c : e.children) {
        PLV_TRY(visit(c));
      }
      return {};
    case Kind::Call: {
      std::string_view name = e.text_view();
      std::size_t mark = scope.size();
      // A well-formed LET is name and value pairs plus a body, so its count is odd: LET(x,1,x+1)
      // has 3 children. Other shapes are handled as an ordinary call.
      if (name == "LET" && e.children.size() >= 3 && e.children.size() % 2 == 1) {
        for (std::size_t i = 0; i + 1 < e.children.size(); i += 2) {
          // The value is visited before its name enters the scope, so it cannot see itself, while
          // later values and the body can. The name node itself is not visited and keeps its
          // spelling.
          PLV_TRY(visit(e.children[i + 1]));
          if (e.children[i].kind == Kind::Name) scope.emplace_back(e.children[i].text_view());
        }
        // The result is held so that the scope is cut back to mark before returning; names of this
        // LET must not leak to its siblings.
        auto err = visit(e.children.back());
        scope.resize(mark);
        return err;
      }
      if (name == "LAMBDA" && !e.children.empty()) {
        for (std::size_t i = 0; i + 1 < e.children.size(); ++i) {
          if (e.children[i].kind == Kind::Name) scope.emplace_back(e.children[i].text_view());
        }
        auto err = visit(e.children.back());
        scope.resize(mark);
        return err;
      }
      std::string translated = to_locale ? function_name(FormulaLocale::Spanish, name)
                                         : canonical_name(FormulaLocale::Spanish, name);
      // Going to the locale, the new word must be free as well: if SUMA is a defined name, SUM
      // stays SUM, because reading SUMA back would leave it untranslated.
      if (!is_protected(ctx, scope, name) && translated != name &&
          !(to_locale && is_protected(ctx, scope, translated))) {
        // This may release the string that name views, so name must not be used after it.
        e.text = std::make_shared<const std::string>(std::move(translated));
      }
      for (auto& c : e.children) {
        PLV_TRY(visit(c));
      }
      return {};
    }
    default:
      return {};
  }
}

parser::ParseResult parse_input(std::string_view text, FormulaLocale locale,
                                const cellwright_model::workbook::Workbook& workbook, std::size_t sheet) {
  auto r = parser::parse_syntax(text, locale == FormulaLocale::Spanish);
  if (locale == FormulaLocale::Canonical || std::holds_alternative<parser::ParseError>(r)) return r;
  Expr tree = std::get<Expr>(std::move(r));
  std::vector<std::string> scope;
  PLV_TRY(normalize(tree, NameContext{workbook, sheet}, scope, 0, false));
  return tree;
}

plv_base::Result<std::string, parser::ParseError> print_input(
    const Expr& expr, FormulaLocale locale, const cellwright_model::workbook::Workbook& workbook,
    std::size_t sheet) {
  // The depth is checked with an explicit stack before anything recursive runs, since copying and
  // normalizing descend one call per level.
  std::vector<std::pair<const Expr*, std::size_t>> stack{{&expr, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxDepth) return too_deep();
    if (node->kind == Kind::Array) {
      for (const auto& row : *node->rows) {
        for (const auto& item : row) stack.emplace_back(&item, depth + 1);
      }
    }
    for (const auto& c : node->children) stack.emplace_back(&c, depth + 1);
  }
  if (locale == FormulaLocale::Canonical) return printer::print(expr);
  Expr copy = expr;
  std::vector<std::string> scope;
  PLV_TRY(normalize(copy, NameContext{workbook, sheet}, scope, 0, true));
  std::string canonical = printer::print(copy);
  // Working on tokens keeps dots and commas inside quoted text and sheet names untouched. Spaces
  // are tokens too, so joining the spans gives back the whole text.
  auto lexed = lexer::tokenize_locale(canonical, false);
  // The position refers to the canonical text, not to the localized output.
  if (auto* e = std::get_if<lexer::LexError>(&lexed)) return parser::ParseError{e->message, e->position};
  std::string out;
  std::size_t braces = 0;
  for (const auto& t : std::get<std::vector<lexer::Token>>(lexed)) {
    std::string_view src = std::string_view(canonical).substr(t.start, t.end - t.start);
    switch (t.tok.kind) {
      case lexer::TokKind::Number:
        for (char c : src) out += c == '.' ? ',' : c;
        break;
      case lexer::TokKind::LBrace:
        ++braces;
        out += src;
        break;
      case lexer::TokKind::RBrace:
        if (braces > 0) --braces;
        out += src;
        break;
      case lexer::TokKind::Comma:
        // With the decimal comma, arguments are parted by semicolons and array columns by a
        // backslash: SUM(1.5,2) becomes SUMA(1,5;2) and {1.5,2} becomes {1,5\2}. Row semicolons
        // fall to the default branch.
        out += braces == 0 ? ";" : "\\";
        break;
      default:
        out += src;
    }
  }
  return out;
}

}  // namespace cellwright_formula::input
