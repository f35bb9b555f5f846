/*
 * Translates formulas between the spelling used in memory and the one stored in files. On the way
 * out, LET and LAMBDA names get their prefix, then functions and operators are changed to their
 * file forms, and the tree is printed with exact numbers. On the way in only the parameter prefix
 * is taken off. Text that does not parse passes through, less a leading equals sign. The last two
 * functions choose which range of a list leads it.
 */
#include <algorithm>
#include <string>
#include <variant>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/tables.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::fmla {

using cellwright_formula::ast::Expr;
using cellwright_formula::ast::Kind;
using cellwright_formula::ast::UnOpKind;

namespace {

// The declared spelling of a name in scope (the latest declaration), or null.
const std::string* in_scope(const std::vector<std::string>& scope, std::string_view name) {
  // Searched from the back, so an inner declaration hides an outer one of the same name.
  for (auto it = scope.rbegin(); it != scope.rend(); ++it)
    if (plv_base::ascii::iequal(*it, name)) return &*it;
  return nullptr;
}

std::string drop_eq(std::string_view text) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  return std::string(text);
}

Expr file_rewrite(Expr e) {
  switch (e.kind) {
    case Kind::Call: {
      if (auto n = tables::file_function_name(e.text_view()))
        e.text = std::make_shared<const std::string>(*n);
      return e;
    }
    case Kind::StructRef:
      // The reference becomes a name that holds its printed text.
      return Expr::make_name(cellwright_formula::printer::write_struct_ref(*e.sref, false));
    case Kind::Unary: {
      Expr x = std::move(e.children[0]);
      switch (e.unop.kind) {
        case UnOpKind::At: {
          std::vector<Expr> args;
          args.push_back(std::move(x));
          return Expr::make_call("_xlfn.SINGLE", std::move(args));
        }
        case UnOpKind::Spill: {
          // A spill mark on an error is dropped and the error itself is kept.
          if (x.kind == Kind::Error) return x;
          std::vector<Expr> args;
          args.push_back(std::move(x));
          return Expr::make_call("_xlfn.ANCHORARRAY", std::move(args));
        }
        case UnOpKind::Trim: {
          double k = cellwright_formula::ast::trim_number(e.unop.trim);
          std::vector<Expr> args;
          args.push_back(std::move(x));
          // The same trim mode goes in twice, once for rows and once for columns.
          args.push_back(Expr::make_number(k));
          args.push_back(Expr::make_number(k));
          return Expr::make_call("_xlfn.TRIMRANGE", std::move(args));
        }
        default:
          // The operand was moved out above, so it has to be put back for the operators that stay
          // as they are.
          e.children[0] = std::move(x);
          return e;
      }
    }
    default:
      return e;
  }
}

}  // namespace

std::string strip_param_prefix(std::string_view name) {
  if (name.size() >= 6 && plv_base::ascii::iequal(name.substr(0, 6), "_xlpm."))
    return std::string(name.substr(6));
  return std::string(name);
}

Expr prefix_params(const Expr& in, const std::vector<std::string>& scope) {
  Expr e = in;
  switch (e.kind) {
    case Kind::Name:
      if (in_scope(scope, e.text_view()))
        e.text = std::make_shared<const std::string>("_xlpm." + *e.text);
      return e;
    case Kind::Unary:
    case Kind::Binary:
    case Kind::Paren:
    case Kind::Invoke:
      for (Expr& c : e.children) c = prefix_params(c, scope);
      return e;
    case Kind::Call: {
      std::string_view fname = e.text_view();
      const bool let = fname == "LET";
      const bool lambda = fname == "LAMBDA";
      if (let || lambda) {
        std::vector<std::string> local = scope;
        std::optional<std::string> pending;  // a LET name waiting for its value
        const std::size_t n = e.children.size();
        for (std::size_t i = 0; i < n; ++i) {
          Expr& a = e.children[i];
          // The last argument is the body and never declares a name. In LET(x, 1, x+1), argument 0
          // declares, 1 is its value and 2 is the body; in LAMBDA every plain name before the last
          // argument declares.
          bool decl = a.kind == Kind::Name && i + 1 < n && (!let || i % 2 == 0);
          if (decl) {
            std::string name(a.text_view());
            a.text = std::make_shared<const std::string>("_xlpm." + name);
            if (lambda)
              local.push_back(name);
            else
              pending = name;
          } else {
            a = prefix_params(a, local);
            // A LET name comes into scope only after its own value has been rewritten, so an x
            // inside the value of x still means an outer x.
            if (pending) {
              local.push_back(*pending);
              pending.reset();
            }
          }
        }
        return e;
      }
      // The parser upper-cases call names; the parameter keeps the spelling it was declared with.
      if (const std::string* decl = in_scope(scope, fname))
        e.text = std::make_shared<const std::string>("_xlpm." + *decl);
      for (Expr& c : e.children) c = prefix_params(c, scope);
      return e;
    }
    default:
      return e;
  }
}

std::string expr_to_file(const Expr& expr) {
  // The prefixes must come first: LET and LAMBDA are recognised by their plain names, which the
  // second step may change.
  Expr p = prefix_params(expr, {});
  Expr r = Expr::map(std::move(p), file_rewrite);
  return cellwright_formula::printer::print_exact_numbers(r);
}

bool spelled_as_printed(const Expr& expr) {
  bool same = true;
  expr.walk([&same](const Expr& e) {
    // The walk goes on after a mismatch, so this keeps a later node from setting the answer back
    // to true.
    if (!same) return;
    switch (e.kind) {
      case Kind::StructRef:
        same = false;
        break;
      case Kind::Number:
        same = cellwright_formula::printer::number_prints_exactly(e.number);
        break;
      case Kind::Unary:
        same = e.unop.kind != UnOpKind::At && e.unop.kind != UnOpKind::Spill &&
               e.unop.kind != UnOpKind::Trim;
        break;
      case Kind::Call: {
        const std::string_view name = e.text_view();
        same = name != "LET" && name != "LAMBDA" && !tables::file_function_name(name);
        break;
      }
      default:
        break;
    }
  });
  return same;
}

std::string to_file(const cellwright_model::cell::Formula& formula) {
  auto parsed = formula.expr();
  if (const auto* h = std::get_if<cellwright_model::cell::ExprHandle>(&parsed); h && *h)
    return expr_to_file(**h);
  return formula.text();
}

std::string text_to_file(std::string_view text) {
  std::string body = drop_eq(text);
  auto r = cellwright_formula::parser::parse_syntax(body, false);
  if (auto* e = std::get_if<Expr>(&r)) return expr_to_file(*e);
  return body;
}

std::string from_file(std::string_view text) {
  std::string body = drop_eq(text);
  auto r = cellwright_formula::parser::parse_syntax(body, false);
  auto* e = std::get_if<Expr>(&r);
  if (!e) return body;
  Expr m = Expr::map(std::move(*e), [](Expr x) {
    // Calls are included because a parameter that holds a LAMBDA can itself be called.
    if (x.kind == Kind::Name || x.kind == Kind::Call) {
      std::string_view t = x.text_view();
      if (t.size() >= 6 && plv_base::ascii::iequal(t.substr(0, 6), "_xlpm."))
        x.text = std::make_shared<const std::string>(strip_param_prefix(t));
    }
    return x;
  });
  // With every digit its numbers have, so that a formula made from this text (a shared
  // formula's, an array formula's) computes with the constants the file gave.
  return cellwright_formula::printer::print_exact_numbers(m);
}

std::size_t formula_range(const std::vector<cellwright_core::addr::RangeRef>& ranges) {
  const auto first =
      std::min_element(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) {
        // Columns are compared before rows, so a range starting at B5 comes before one at C1.
        // Among equal starts the earliest in the list wins.
        return std::pair(a.start.col, a.start.row) < std::pair(b.start.col, b.start.row);
      });
  return first == ranges.end() ? 0 : static_cast<std::size_t>(first - ranges.begin());
}

std::size_t lead_with_formula_range(std::vector<cellwright_core::addr::RangeRef>& ranges) {
  const std::size_t k = formula_range(ranges);
  const auto at = ranges.begin() + static_cast<std::ptrdiff_t>(k);
  // Only the chosen range moves and the others keep their order: C1, D1, A1 becomes A1, C1, D1.
  // The result is the place it came from, 2 here, and 0 for an empty list.
  if (k > 0) std::rotate(ranges.begin(), at, at + 1);
  return k;
}

}  // namespace cellwright_xlsx::fmla
