/*
 * Builds, traverses and compares the formula syntax tree, and gives operators their binding
 * strength and spelling. The make_ functions pair a kind with the fields it uses; walk, map and
 * operator== switch on that kind to pick which fields to read, so a node has to be filled to match
 * its kind. Child order carries meaning, and arrays keep their items in rows instead of children.
 * The references and functions collectors are built on walk.
 */
#include "cellwright_formula/ast.h"

#include <algorithm>

namespace cellwright_formula::ast {

// A higher number binds tighter. In 1+2*3 the product (40) is grouped before the sum (30), and in
// "a"&1+2 the sum is grouped before the concatenation (20). The reference operators rank above the
// arithmetic ones, so A1:B2^2 raises the whole range.
std::uint8_t precedence(BinOp op) {
  switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
      return 30;
    case BinOp::Mul:
    case BinOp::Div:
      return 40;
    case BinOp::Pow:
      return 50;
    case BinOp::Concat:
      return 20;
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
      return 10;
    case BinOp::Range:
      return 90;
    case BinOp::Union:
      return 80;
    case BinOp::Intersect:
      return 85;
  }
  return 0;
}

std::string_view bin_op_text(BinOp op) {
  // Indexed by the enumerator's value, so the entries must follow the declaration order of BinOp.
  // The last one, for Intersect, is a single space.
  static constexpr std::string_view kTexts[] = {"+", "-", "*", "/",  "^",  "&", "=", "<>",
                                                "<", ">", "<=", ">=", ":", ",", " "};
  return kTexts[static_cast<int>(op)];
}

int trim_number(TrimKind kind) { return static_cast<int>(kind) + 1; }

// The dot stands on the side that is trimmed; these spellings are the ones the lexer reads back as
// Trim tokens.
std::string_view trim_text(TrimKind kind) {
  switch (kind) {
    case TrimKind::Leading:
      return ".:";
    case TrimKind::Trailing:
      return ":.";
    case TrimKind::All:
      return ".:.";
  }
  return ":";
}

std::string_view specifier_text(TableSpecifier s) {
  static constexpr std::string_view kTexts[] = {"#All", "#Data", "#Headers", "#Totals",
                                                "#This Row"};
  return kTexts[static_cast<int>(s)];
}

// Compares just the fields that the kind uses: a single cell ignores b, and whole rows or columns
// ignore both corners. The absolute flags count, so $1:$3 differs from 1:3.
bool operator==(const RefArea& x, const RefArea& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case RefArea::Kind::Cell:
      return x.a == y.a;
    case RefArea::Kind::Area:
      return x.a == y.a && x.b == y.b;
    case RefArea::Kind::Rows:
    case RefArea::Kind::Cols:
      return x.first == y.first && x.last == y.last && x.first_abs == y.first_abs &&
             x.last_abs == y.last_abs;
  }
  return false;
}

cellwright_core::addr::RangeRef Reference::range() const { return area.range(); }

Expr Expr::make_number(double x) {
  Expr e;
  e.kind = Kind::Number;
  e.number = x;
  return e;
}
Expr Expr::make_text(std::string s) {
  Expr e;
  e.kind = Kind::Text;
  // The string is const behind a shared pointer. To rename a node, give it a new string, as
  // normalize does; other holders of the old one are not affected.
  e.text = std::make_shared<const std::string>(std::move(s));
  return e;
}
Expr Expr::make_bool(bool b) {
  Expr e;
  e.kind = Kind::Bool;
  e.flag = b;
  return e;
}
Expr Expr::make_error(CellError err) {
  Expr e;
  e.kind = Kind::Error;
  e.error = err;
  return e;
}
Expr Expr::make_array(std::vector<std::vector<Expr>> rows) {
  Expr e;
  e.kind = Kind::Array;
  e.rows = Box<std::vector<std::vector<Expr>>>(std::move(rows));
  return e;
}
Expr Expr::make_ref(Reference r) {
  Expr e;
  e.kind = Kind::Ref;
  e.ref = Box<Reference>(std::move(r));
  return e;
}
Expr Expr::make_name(std::string name) {
  Expr e;
  e.kind = Kind::Name;
  e.text = std::make_shared<const std::string>(std::move(name));
  return e;
}
Expr Expr::make_struct(ast::StructRef s) {
  Expr e;
  e.kind = Kind::StructRef;
  e.sref = Box<ast::StructRef>(std::move(s));
  return e;
}
Expr Expr::make_unary(UnOp op, Expr operand) {
  Expr e;
  e.kind = Kind::Unary;
  e.unop = op;
  e.children.push_back(std::move(operand));
  return e;
}
// The left operand is child 0 and the right one child 1; walk depends on that order.
Expr Expr::make_binary(BinOp op, Expr left, Expr right) {
  Expr e;
  e.kind = Kind::Binary;
  e.binop = op;
  e.children.reserve(2);
  e.children.push_back(std::move(left));
  e.children.push_back(std::move(right));
  return e;
}
Expr Expr::make_call(std::string name, std::vector<Expr> args) {
  Expr e;
  e.kind = Kind::Call;
  e.text = std::make_shared<const std::string>(std::move(name));
  e.children = std::move(args);
  return e;
}
// The callee takes child 0 and the arguments follow from child 1, whereas make_call keeps its name
// in text and its first argument at child 0.
Expr Expr::make_invoke(Expr callee, std::vector<Expr> args) {
  Expr e;
  e.kind = Kind::Invoke;
  e.children.reserve(args.size() + 1);
  e.children.push_back(std::move(callee));
  for (auto& a : args) e.children.push_back(std::move(a));
  return e;
}
Expr Expr::make_missing() { return Expr{}; }
Expr Expr::make_paren(Expr inner) {
  Expr e;
  e.kind = Kind::Paren;
  e.children.push_back(std::move(inner));
  return e;
}

// Visits a node before its children, left to right: for 1+2 the order is the sum, then 1, then 2.
void Expr::walk(const std::function<void(const Expr&)>& visit) const {
  // The last child is reached by looping, so right-nested chains and runs of
  // prefix operators cost no stack.
  const Expr* node = this;
  while (node != nullptr) {
    visit(*node);
    const Expr* next = nullptr;
    switch (node->kind) {
      case Kind::Array:
        for (const auto& row : *node->rows) {
          for (const auto& item : row) item.walk(visit);
        }
        break;
      case Kind::Unary:
      case Kind::Paren:
        next = &node->children[0];
        break;
      case Kind::Binary:
        // The left operand does recurse, so a chain nested to the left, such as (1+2)+3, uses one
        // stack frame per level.
        node->children[0].walk(visit);
        next = &node->children[1];
        break;
      case Kind::Call:
      case Kind::Invoke:
        for (const auto& c : node->children) c.walk(visit);
        break;
      default:
        break;
    }
    node = next;
  }
}

// Rewrites bottom-up: f receives a node whose children have already been replaced, and may return
// a node of another kind. What f returns is not mapped again. The tree is taken by value and moved
// through, so subtrees are not copied here.
Expr Expr::map(Expr expr, const std::function<Expr(Expr)>& f) {
  switch (expr.kind) {
    case Kind::Array:
      for (auto& row : *expr.rows) {
        for (auto& item : row) item = map(std::move(item), f);
      }
      break;
    case Kind::Unary:
    case Kind::Paren:
    case Kind::Binary:
    case Kind::Call:
    case Kind::Invoke:
      for (auto& c : expr.children) c = map(std::move(c), f);
      break;
    default:
      break;
  }
  return f(std::move(expr));
}

// The pointers lead into this tree, in visiting order with repeats kept. They hold as long as the
// tree lives and the nodes are not changed.
std::vector<const Reference*> Expr::references() const {
  std::vector<const Reference*> out;
  walk([&](const Expr& e) {
    if (e.kind == Kind::Ref) out.push_back(&*e.ref);
  });
  return out;
}

std::vector<const std::string*> Expr::functions() const {
  std::vector<const std::string*> out;
  walk([&](const Expr& e) {
    if (e.kind == Kind::Call) out.push_back(e.text.get());
  });
  return out;
}

namespace {
bool list_equal(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}
}  // namespace

// Structural equality: parentheses count, so (1) differs from 1, and names and text are compared
// with their case. Numbers use the double comparison, under which NaN is unequal to itself and 0
// equals -0. It recurses through list_equal.
bool operator==(const Expr& a, const Expr& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::Number:
      return a.number == b.number;
    case Kind::Text:
    case Kind::Name:
      return a.text_view() == b.text_view();
    case Kind::Bool:
      return a.flag == b.flag;
    case Kind::Error:
      return a.error == b.error;
    case Kind::Array: {
      const auto& ra = *a.rows;
      const auto& rb = *b.rows;
      if (ra.size() != rb.size()) return false;
      for (std::size_t i = 0; i < ra.size(); ++i) {
        if (!list_equal(ra[i], rb[i])) return false;
      }
      return true;
    }
    case Kind::Ref:
      return *a.ref == *b.ref;
    case Kind::StructRef:
      return *a.sref == *b.sref;
    case Kind::Unary:
      return a.unop == b.unop && a.children[0] == b.children[0];
    case Kind::Binary:
      return a.binop == b.binop && list_equal(a.children, b.children);
    case Kind::Call:
      return a.text_view() == b.text_view() && list_equal(a.children, b.children);
    case Kind::Invoke:
    case Kind::Paren:
      return list_equal(a.children, b.children);
    case Kind::Missing:
      return true;
  }
  return false;
}

}  // namespace cellwright_formula::ast
