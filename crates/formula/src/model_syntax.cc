/*
 * Connects the model's FormulaSyntax interface to the formula parser, printer and shared-formula
 * code. install_model_syntax hands the model one stateless object; calls through it go on to
 * parser, printer or shared_tree, and results are rewrapped in the model's own types. Trees come
 * back as shared pointers to const, so renaming and respelling build a new tree and leave the
 * given one alone.
 */
#include "cellwright_formula/model_syntax.h"

#include <cellwright_model/formula_syntax.h>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_formula/shared_tree.h"

namespace cellwright_formula {
namespace {

class ModelSyntax final : public cellwright_model::cell::FormulaSyntax {
 public:
  cellwright_model::cell::ParseResult parse(std::string_view text) const override {
    auto r = parser::parse_syntax(text, false);
    // Only the message crosses into the model; the error position is dropped here.
    if (auto* e = std::get_if<parser::ParseError>(&r)) return cellwright_model::cell::ParseFailure{e->message};
    return std::make_shared<const ast::Expr>(std::get<ast::Expr>(std::move(r)));
  }
  std::optional<cellwright_model::cell::SharedParse> parse_shared(std::string_view text) const override {
    auto parsed = shared_tree::parse_shared(text);
    if (!parsed) return std::nullopt;
    cellwright_model::cell::SharedParse out;
    out.tree = std::move(parsed->tree);
    out.row = parsed->origin.row;
    out.col = parsed->origin.col;
    return out;
  }
  std::string print_shared(const ast::Expr& tree, std::uint32_t row, std::uint32_t col) const override {
    return printer::print_at(tree, shared_tree::Origin{row, col});
  }
  cellwright_model::cell::ExprHandle expand_shared(const ast::Expr& tree, std::uint32_t row,
                                                   std::uint32_t col) const override {
    return std::make_shared<const ast::Expr>(shared_tree::expand(tree, shared_tree::Origin{row, col}));
  }
  std::string print(const ast::Expr& expr) const override { return printer::print(expr); }
  bool equal(const ast::Expr& a, const ast::Expr& b) const override { return a == b; }
  cellwright_model::cell::ExprHandle rename_calls(const ast::Expr& expr,
                                                  const cellwright_model::cell::CallRenamer& rename) const override {
    ast::Expr out = ast::Expr::map(expr, [&](ast::Expr node) {
      if (node.kind == ast::Kind::Call) {
        // Points the node at a fresh string instead of editing the old one, which is const and may
        // be held elsewhere. A nullopt from rename keeps the name.
        if (auto name = rename(node.text_view())) node.text = std::make_shared<const std::string>(std::move(*name));
      }
      return node;
    });
    return std::make_shared<const ast::Expr>(std::move(out));
  }
  cellwright_model::cell::ExprHandle respell(
      const ast::Expr& expr, const cellwright_model::cell::NameSpelling& spelling) const override {
    // A renamer left unset counts as no change, so a caller can respell, say, only tables.
    const auto given = [](const cellwright_model::cell::CallRenamer& rename,
                          std::string_view text) { return rename ? rename(text) : std::nullopt; };
    ast::Expr out = ast::Expr::map(expr, [&](ast::Expr node) {
      if (node.kind == ast::Kind::Call || node.kind == ast::Kind::Name) {
        const auto& rename = node.kind == ast::Kind::Call ? spelling.calls : spelling.names;
        if (auto name = given(rename, node.text_view()))
          node.text = std::make_shared<const std::string>(std::move(*name));
      } else if (node.kind == ast::Kind::StructRef && node.sref && !node.sref->table.empty()) {
        // Reached only with a table name; a bare [@Qty] parses to an empty one and keeps its form.
        if (auto name = given(spelling.tables, node.sref->table))
          node.sref->table = std::move(*name);
      }
      return node;
    });
    return std::make_shared<const ast::Expr>(std::move(out));
  }
};

}  // namespace

void install_model_syntax() {
  // Static, because the model is given a bare pointer that has to outlive this call; a repeated
  // call passes the same address.
  static const ModelSyntax syntax;
  cellwright_model::cell::install_formula_syntax(&syntax);
}

}  // namespace cellwright_formula
