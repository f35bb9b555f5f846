#pragma once
// A tiny formula syntax for the model's tests: calls NAME(arg, ...) and atoms of letters,
// digits, ":", "." and "$". Known function names print in capitals, other names as typed,
// atoms in capitals. Enough to exercise the model's seam without the formula engine.

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "cellwright_model/formula_syntax.h"

namespace cellwright_formula::ast {
class Expr {
 public:
  bool call = false;
  std::string text;  // the atom, or the function name
  std::vector<Expr> args;
  friend bool operator==(const Expr&, const Expr&) = default;
};
}  // namespace cellwright_formula::ast

namespace cellwright_model::testing {

using cellwright_formula::ast::Expr;

class FakeSyntax final : public cell::FormulaSyntax {
 public:
  cell::ParseResult parse(std::string_view text) const override {
    ++parses;
    if (!text.empty() && text.front() == '=') text.remove_prefix(1);
    std::size_t i = 0;
    Expr e;
    if (!parse_expr(text, i, e, 0) || i != text.size()) return cell::ParseFailure{"unexpected token"};
    return std::make_shared<const Expr>(std::move(e));
  }
  std::string print(const Expr& e) const override {
    if (!e.call) return e.text;
    std::string out = e.text + "(";
    for (std::size_t i = 0; i < e.args.size(); ++i) out += (i ? "," : "") + print(e.args[i]);
    return out + ")";
  }
  bool equal(const Expr& a, const Expr& b) const override { return a == b; }
  // A shared tree of this syntax has no relative parts: it is its own tree at every origin.
  cell::ExprHandle expand_shared(const Expr& tree, std::uint32_t, std::uint32_t) const override {
    return std::make_shared<const Expr>(tree);
  }
  cell::ExprHandle rename_calls(const Expr& e, const cell::CallRenamer& rename) const override {
    return std::make_shared<const Expr>(renamed(e, rename));
  }
  mutable int parses = 0;  // counts calls of parse; the tests are single-threaded

 private:
  static Expr renamed(const Expr& e, const cell::CallRenamer& rename) {
    Expr out = e;
    for (auto& a : out.args) a = renamed(a, rename);
    if (out.call) {
      if (auto n = rename(out.text)) out.text = *n;
    }
    return out;
  }
  static bool atom_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '$' || c == '_';
  }
  static bool parse_expr(std::string_view t, std::size_t& i, Expr& out, int depth) {
    if (depth > 50) return false;
    while (i < t.size() && t[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < t.size() && atom_char(t[i])) ++i;
    if (i == start) return false;
    std::string word(t.substr(start, i - start));
    if (i < t.size() && t[i] == '(') {
      ++i;
      out.call = true;
      std::string upper = word;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out.text = (upper == "SUM" || upper == "IF" || upper == "LAMBDA") ? upper : word;
      while (i < t.size() && t[i] == ' ') ++i;
      if (i < t.size() && t[i] == ')') {
        ++i;
        return true;
      }
      for (;;) {
        Expr arg;
        if (!parse_expr(t, i, arg, depth + 1)) return false;
        out.args.push_back(std::move(arg));
        while (i < t.size() && t[i] == ' ') ++i;
        if (i < t.size() && t[i] == ',') {
          ++i;
          continue;
        }
        if (i < t.size() && t[i] == ')') {
          ++i;
          return true;
        }
        return false;
      }
    }
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.text = word;
    while (i < t.size() && t[i] == ' ') ++i;
    return true;
  }
};

// Installs the fake once for the whole test program.
inline const FakeSyntax& install_fake_syntax() {
  static const FakeSyntax* syntax = [] {
    auto* s = new FakeSyntax();
    cell::install_formula_syntax(s);
    return s;
  }();
  return *syntax;
}

}  // namespace cellwright_model::testing
