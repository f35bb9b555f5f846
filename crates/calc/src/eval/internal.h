// Shared pieces of the evaluator's translation units. Each node kind and each
// special form lives in its own non-inlined function so that one nesting
// level of the evaluator costs only the small frames on its own path.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_calc/eval.h"
#include "cellwright_model/workbook.h"

#define CW_NOINLINE __attribute__((noinline))

namespace cellwright_calc::eval {

namespace ast = cellwright_formula::ast;
using cellwright_model::workbook::Workbook;

// Ev of several args, optionally already evaluated (XLOOKUP's reference
// form hands its evaluated arguments on so that none is evaluated twice).
using PreEvaluated = std::span<const std::optional<Ev>>;

// Rows and columns of a value; a non-array counts as 1 x 1.
inline std::pair<std::size_t, std::size_t> dims(const Value& v) {
  if (!v.is_array()) return {1, 1};
  return {v.as_array().rows, v.as_array().cols};
}

// Private entry points of Evaluator, reached through the friend declaration.
class EvalAccess {
 public:
  static Ev node(Evaluator& e, const Expr& x);
  static Ev ref_node(Evaluator& e, const Expr& x);
  static Ev text_node(const Expr& x);
  static Ev number_node(const Expr& x);
  static Ev workbook_name(Evaluator& e, std::string_view text);
  static Ev named_lambda_call(Evaluator& e, std::string_view name, Evaluator::Args args);
  static Ev registry_call_args(Evaluator& e, const cellwright_functions::FunctionSpec& spec, Evaluator::Args args,
                               PreEvaluated pre);
  static Ev struct_ref(Evaluator& e, const ast::StructRef& s);
  static Ev unary(Evaluator& e, const Expr& x);
  static Ev binary(Evaluator& e, const Expr& x);
  static Ev ref_op(Evaluator& e, const Expr& x);
  static Ev array_node(Evaluator& e, const Expr& x);
  static Ev invoke(Evaluator& e, const Expr& x);
  static Ev defined_name(Evaluator& e, const cellwright_model::workbook::DefinedName& dn);
  static Ev builtin_pre(Evaluator& e, std::string_view name, Evaluator::Args args, PreEvaluated pre);

  // Special forms (forms.cc).
  static Ev form_if(Evaluator& e, Evaluator::Args a);
  static Ev form_ifs(Evaluator& e, Evaluator::Args a);
  static Ev ifs_lifted(Evaluator& e, Evaluator::Args a, std::vector<Value> conds);
  static Ev form_iferror(Evaluator& e, Evaluator::Args a, bool only_na);
  static Ev form_choose(Evaluator& e, Evaluator::Args a);
  static Ev form_switch(Evaluator& e, Evaluator::Args a);
  static Ev switch_lifted(Evaluator& e, Evaluator::Args a, const Value& expression);
  static Ev form_anchorarray(Evaluator& e, Evaluator::Args a);
  // The range a single cell's formula spills over, from a reference to it.
  static Ev spilled_range(Evaluator& e, const Ev& anchor);
  static Ev form_row_col(Evaluator& e, Evaluator::Args a, bool row);
  static Ev form_rows_cols(Evaluator& e, Evaluator::Args a, bool rows);
  static Ev form_areas(Evaluator& e, Evaluator::Args a);
  static Ev form_isref(Evaluator& e, Evaluator::Args a);
  static Ev form_sheet(Evaluator& e, Evaluator::Args a, bool count);
  static Ev form_isformula(Evaluator& e, Evaluator::Args a, bool text);
  static Ev form_indirect(Evaluator& e, Evaluator::Args a);
  static Ev form_text(Evaluator& e, Evaluator::Args a);
  static Ev form_xlookup(Evaluator& e, Evaluator::Args a);
  static Ev form_groupby(Evaluator& e, std::string_view name, Evaluator::Args a, std::size_t fn_pos);
  static Ev form_trimrange(Evaluator& e, Evaluator::Args a);

  // Lambdas (lambda.cc).
  static Ev form_let(Evaluator& e, Evaluator::Args a);
  static Ev form_lambda(Evaluator& e, Evaluator::Args a);
  static Ev form_isomitted(Evaluator& e, Evaluator::Args a);
  static Ev form_map(Evaluator& e, Evaluator::Args a);
  static Ev form_reduce(Evaluator& e, Evaluator::Args a, bool scan);
  static Ev form_by(Evaluator& e, Evaluator::Args a, bool by_row);
  static Ev form_makearray(Evaluator& e, Evaluator::Args a);

  // Sum / count / average over references without building arrays.
  static Ev fast_aggregate(Evaluator& e, const cellwright_functions::FunctionSpec& spec, Evaluator::Args a,
                           PreEvaluated pre);

  static Bindings& locals(Evaluator& e) { return e.locals_; }
  static std::size_t& sheet(Evaluator& e) { return e.sheet_; }
  static bool& depth_refused(Evaluator& e) { return e.depth_refused_; }

  // Pairing of arrays read from large areas (see Evaluator::floor_rows_).
  struct Shape {
    std::size_t rows = 0, cols = 0;
    bool rows_differ = false, cols_differ = false;
    // Takes in one operand's value.
    void add(const Value& v) {
      if (!v.is_array()) return;
      const auto [r, c] = dims(v);
      if (rows != 0) {
        rows_differ = rows_differ || r != rows;
        cols_differ = cols_differ || c != cols;
      }
      rows = std::max(rows, r);
      cols = std::max(cols, c);
    }
  };
  // Whether operands that made up `shape` are to be read again at its size:
  // arrays of other sizes met where a large area was read short.
  static bool read_again(const Evaluator& e, const Shape& shape) {
    return ((e.cut_rows_ && shape.rows_differ && shape.rows > e.floor_rows_) ||
            (e.cut_cols_ && shape.cols_differ && shape.cols > e.floor_cols_));
  }
  // Raises the reading floor to a shape's size while it lives.
  class RaisedFloor {
   public:
    RaisedFloor(Evaluator& e) : e_(e), rows_(e.floor_rows_), cols_(e.floor_cols_) {}
    RaisedFloor(const RaisedFloor&) = delete;
    RaisedFloor& operator=(const RaisedFloor&) = delete;
    ~RaisedFloor() {
      e_.floor_rows_ = rows_;
      e_.floor_cols_ = cols_;
    }
    void raise(const Shape& shape) {
      raised_ = shape;
      e_.floor_rows_ = std::max(rows_, shape.rows);
      e_.floor_cols_ = std::max(cols_, shape.cols);
    }
    // Whether an area of `rows` by `cols` is read at the raised floor: not
    // when its own size is another, which pairs with nothing of that size.
    bool fits(std::size_t rows, std::size_t cols) const {
      return !raised_ || (rows == raised_->rows && cols == raised_->cols);
    }
    // Puts the floor back while `f` runs.
    template <typename F>
    auto lowered(F&& f) {
      e_.floor_rows_ = rows_;
      e_.floor_cols_ = cols_;
      auto out = f();
      if (raised_) raise(*raised_);
      return out;
    }

   private:
    Evaluator& e_;
    std::size_t rows_, cols_;
    std::optional<Shape> raised_;
  };
  // Clears the record of short reads, giving back what it held.
  static std::pair<bool, bool> take_cuts(Evaluator& e) {
    const std::pair<bool, bool> was{e.cut_rows_, e.cut_cols_};
    e.cut_rows_ = e.cut_cols_ = false;
    return was;
  }
  static void add_cuts(Evaluator& e, std::pair<bool, bool> was) {
    e.cut_rows_ = e.cut_rows_ || was.first;
    e.cut_cols_ = e.cut_cols_ || was.second;
  }
};

// A finished arithmetic result: non-finite gives #NUM!, negative zero 0.
inline Value number_result(double x) {
  if (!std::isfinite(x)) return Value(CellError::Num);
  if (x == 0) x = 0;
  return Value::number(x);
}

inline bool is_missing(const Expr& x) { return x.kind == ast::Kind::Missing; }

// Two sizes combine to the other one when one of them is 1, else to the larger.
inline std::size_t combine_size(std::size_t a, std::size_t b) {
  if (a == 1) return b;
  if (b == 1) return a;
  return a > b ? a : b;
}

// The element at (r, c) of an array with broadcasting, or the value itself.
inline Value pick(const Value& v, std::size_t r, std::size_t c) {
  return v.is_array() ? v.as_array().get_broadcast(r, c) : v;
}

// An array of rows x cols, or #CALC! for an empty one, which the formula
// language never exposes.
inline Value make_array(std::vector<Value> data, std::size_t rows, std::size_t cols) {
  if (rows == 0 || cols == 0 || data.size() != rows * cols) return Value(CellError::Calc);
  return Value(Array(std::move(data), rows, cols));
}

// The registry arguments' context with no criteria area.
inline Value registry_call(Evaluator& e, const cellwright_functions::FunctionSpec& spec,
                           std::vector<cellwright_functions::Arg> args) {
  FnCtx ctx(e);
  return cellwright_functions::call(spec, args, ctx);
}

// Whether a reference's areas lie on more than one sheet, as a reference over
// a span of sheets (Sheet1:Sheet3!A1) does.
inline bool spans_sheets(const Ev& v) {
  if (!v.is_ref()) return false;
  const auto areas = v.areas();
  for (const SheetArea& a : areas) {
    if (a.sheet != areas.front().sheet) return true;
  }
  return false;
}

// Whether argument `index` of the registry function `name` reads a
// reference over a span of sheets as one list of its cells. Only the
// functions that aggregate lists of values do, as in Excel; anywhere else
// such a reference stands for no value and is #VALUE!.
bool takes_sheet_spans(std::string_view name, std::size_t index);

// Whether a stored cell's formula calls SUBTOTAL or AGGREGATE. Decided on the
// syntax tree, so texts such as "SUBTOTAL(" inside string literals do not count.
bool formula_calls_subtotal(const cellwright_model::cell::Formula& formula);

// The formula's tree: the cached one, else its text parsed; null when it
// does not parse.
std::shared_ptr<const Expr> formula_tree(const cellwright_model::cell::Formula& formula);

}  // namespace cellwright_calc::eval
