// The syntax tree of a formula: a plain value type that holds no links to the
// workbook. References name their sheet by text; nothing is resolved until
// evaluation. Copies are deep, except that text payloads are shared.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/cell_error.h"
#include "cellwright_core/range_ref.h"

namespace cellwright_formula::ast {

using cellwright_core::value::CellError;

enum class BinOp : std::uint8_t {
  Add, Sub, Mul, Div, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Range, Union, Intersect,
};

// Binding strength: a higher number binds tighter.
std::uint8_t precedence(BinOp op);
// "+", "-", ..., ":" for Range, "," for Union, " " for Intersect.
std::string_view bin_op_text(BinOp op);

enum class TrimKind : std::uint8_t { Leading, Trailing, All };
// 1 for Leading, 2 for Trailing, 3 for All: TRIMRANGE's arguments.
int trim_number(TrimKind kind);
std::string_view trim_text(TrimKind kind);  // ".:", ":.", ".:."

enum class UnOpKind : std::uint8_t { Neg, Pos, Percent, At, Spill, Trim };
struct UnOp {
  UnOpKind kind = UnOpKind::Neg;
  TrimKind trim = TrimKind::Leading;  // only for Trim
  friend bool operator==(const UnOp& a, const UnOp& b) {
    return a.kind == b.kind && (a.kind != UnOpKind::Trim || a.trim == b.trim);
  }
};

struct Anchor {
  std::uint32_t row = 0;  // 0-based
  std::uint32_t col = 0;  // 0-based
  bool row_abs = false;
  bool col_abs = false;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

struct SheetSel {
  enum class Kind : std::uint8_t { Current, One, Span };
  Kind kind = Kind::Current;
  std::string first;  // One and Span: the (first) sheet, as written, unquoted
  std::string last;   // Span only
  static SheetSel current() { return {}; }
  static SheetSel one(std::string name) { return {Kind::One, std::move(name), {}}; }
  static SheetSel span(std::string a, std::string b) { return {Kind::Span, std::move(a), std::move(b)}; }
  friend bool operator==(const SheetSel&, const SheetSel&) = default;
};

struct RefArea {
  enum class Kind : std::uint8_t { Cell, Area, Rows, Cols };
  Kind kind = Kind::Cell;
  Anchor a;  // Cell, and the first anchor of Area
  Anchor b;  // second anchor of Area
  // Rows and Cols: 0-based indexes in the order written.
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool first_abs = false;
  bool last_abs = false;

  static RefArea cell(Anchor x) { return {Kind::Cell, x, {}, 0, 0, false, false}; }
  static RefArea area(Anchor x, Anchor y) { return {Kind::Area, x, y, 0, 0, false, false}; }
  static RefArea rows(std::uint32_t f, std::uint32_t l, bool fa, bool la) {
    return {Kind::Rows, {}, {}, f, l, fa, la};
  }
  static RefArea cols(std::uint32_t f, std::uint32_t l, bool fa, bool la) {
    return {Kind::Cols, {}, {}, f, l, fa, la};
  }
  // The rectangle of cells covered, normalised. Inline: the evaluator and
  // the graph ask it for every reference of every formula.
  cellwright_core::addr::RangeRef range() const;
  friend bool operator==(const RefArea& x, const RefArea& y);
};

inline cellwright_core::addr::RangeRef RefArea::range() const {
  using cellwright_core::addr::CellRef;
  using cellwright_core::addr::kMaxCol;
  using cellwright_core::addr::kMaxRow;
  switch (kind) {
    case RefArea::Kind::Cell:
      return {CellRef(a.row, a.col), CellRef(a.row, a.col)};
    case RefArea::Kind::Area:
      return {CellRef(std::min(a.row, b.row), std::min(a.col, b.col)),
              CellRef(std::max(a.row, b.row), std::max(a.col, b.col))};
    case RefArea::Kind::Rows:
      return {CellRef(std::min(first, last), 0), CellRef(std::max(first, last), kMaxCol)};
    case RefArea::Kind::Cols:
      return {CellRef(0, std::min(first, last)), CellRef(kMaxRow, std::max(first, last))};
  }
  return {};
}

struct Reference {
  SheetSel sheet;
  RefArea area;
  // Set in a tree shared by formulas that are translations of each other: the
  // relative parts of the area count from the origin the formula gives (see
  // shared_tree.h), not from row and column 0.
  bool from_origin = false;
  // The rectangle of cells covered, normalised; the sheet is ignored.
  cellwright_core::addr::RangeRef range() const;
  friend bool operator==(const Reference&, const Reference&) = default;
};

enum class TableSpecifier : std::uint8_t { All, Data, Headers, Totals, ThisRow };
std::string_view specifier_text(TableSpecifier s);  // "#All", ..., "#This Row"

struct StructRef {
  std::string table;  // empty: the table is the one the formula stands in
  std::vector<TableSpecifier> specifiers;
  std::optional<std::string> first_column;
  std::optional<std::string> last_column;
  friend bool operator==(const StructRef&, const StructRef&) = default;
};

// A deep-copying owning pointer, so that Expr stays a plain value.
template <typename T>
class Box {
 public:
  Box() = default;
  explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  T& operator*() const { return *p_; }
  T* operator->() const { return p_.get(); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  std::unique_ptr<T> p_;
};

enum class Kind : std::uint8_t {
  Number, Text, Bool, Error, Array, Ref, Name, StructRef, Unary, Binary, Call, Invoke, Missing, Paren,
};

class Expr {
 public:
  Kind kind = Kind::Missing;
  double number = 0;                          // Number
  bool flag = false;                          // Bool
  CellError error;                            // Error (default #NULL!)
  UnOp unop;                                  // Unary
  BinOp binop = BinOp::Add;                   // Binary
  std::shared_ptr<const std::string> text;    // Text, Name, Call (the function name)
  Box<Reference> ref;                         // Ref
  Box<ast::StructRef> sref;                   // StructRef
  Box<std::vector<std::vector<Expr>>> rows;   // Array
  // Unary, Paren: [operand]; Binary: [left, right]; Call: arguments;
  // Invoke: [callee, arguments...].
  std::vector<Expr> children;

  static Expr make_number(double x);
  static Expr make_text(std::string s);
  static Expr make_bool(bool b);
  static Expr make_error(CellError e);
  static Expr make_array(std::vector<std::vector<Expr>> rows);
  static Expr make_ref(Reference r);
  static Expr make_name(std::string name);
  static Expr make_struct(ast::StructRef s);
  static Expr make_unary(UnOp op, Expr operand);
  static Expr make_binary(BinOp op, Expr left, Expr right);
  static Expr make_call(std::string name, std::vector<Expr> args);
  static Expr make_invoke(Expr callee, std::vector<Expr> args);
  static Expr make_missing();
  static Expr make_paren(Expr inner);

  std::string_view text_view() const { return text ? std::string_view(*text) : std::string_view(); }
  // Invoke's arguments follow the callee in `children`.
  const Expr& callee() const { return children.front(); }

  // Pre-order: the node, then its children left to right.
  void walk(const std::function<void(const Expr&)>& visit) const;
  // Rebuilds the tree bottom-up; every node reaches `f` once, children first.
  static Expr map(Expr expr, const std::function<Expr(Expr)>& f);
  std::vector<const Reference*> references() const;
  std::vector<const std::string*> functions() const;

  // Structural equality: numbers as floats (NaN unequal), texts byte for byte.
  friend bool operator==(const Expr& a, const Expr& b);
};

}  // namespace cellwright_formula::ast
