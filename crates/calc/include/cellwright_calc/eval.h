// The formula evaluator: turns one syntax tree into a value, a reference or a
// lambda in the context of one formula cell. It reads cells only through the
// Host interface, so the same evaluator serves recalculation passes and
// one-off evaluations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_formula/ast.h"
#include "cellwright_formula/shared_tree.h"
#include "cellwright_functions/function.h"
#include "plv_base/result.h"

namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_calc::eval {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_formula::ast::Expr;

// Nested evaluations deeper than this give #CALC!.
inline constexpr std::size_t kMaxDepth = 400;
// Largest area or array the evaluator materialises.
inline constexpr std::size_t kMaxCells = 16'000'000;
// Areas above this many cells are cut back to the used range before reading.
inline constexpr std::size_t kTrimAbove = 16'384;
// Longest result of "&", in UTF-8 bytes.
inline constexpr std::size_t kMaxConcatBytes = 131'068;

// A rectangle on one sheet of the workbook.
struct SheetArea {
  std::size_t sheet = 0;
  RangeRef range;
  friend bool operator==(const SheetArea&, const SheetArea&) = default;
};

struct Lambda;
using LambdaRef = std::shared_ptr<const Lambda>;
using Areas = std::vector<SheetArea>;

// The result of evaluating an expression. Copies share the value body, the
// area list and the lambda. A reference to one area (nearly every reference
// a formula names) is kept in place: a list of its own would cost two
// allocations for each reference evaluated.
class Ev {
 public:
  enum class Kind : std::uint8_t { Value, Ref, Lambda };

  Ev() = default;                    // the Empty value
  Ev(Value v) : v_(std::move(v)) {}  // NOLINT: a value is an Ev
  Ev(CellError e) : v_(Value(e)) {}  // NOLINT
  static Ev ref(SheetArea area);
  static Ev ref(Areas areas);  // areas must not be empty
  static Ev lambda(LambdaRef lambda);

  Kind kind() const {
    switch (v_.index()) {
      case 0:
        return Kind::Value;
      case 2:
        return Kind::Lambda;
      default:
        return Kind::Ref;
    }
  }
  bool is_value() const { return v_.index() == 0; }
  bool is_ref() const { return v_.index() == 1 || v_.index() == 3; }
  bool is_lambda() const { return v_.index() == 2; }
  // True for a value that is an error.
  bool is_error() const { return is_value() && value().is_error(); }

  const Value& value() const { return std::get<0>(v_); }  // is_value() only
  std::span<const SheetArea> areas() const {              // is_ref() only
    if (const auto* one = std::get_if<3>(&v_)) return {one, 1};
    return *std::get<1>(v_);
  }
  const LambdaRef& lambda() const { return std::get<2>(v_); }  // is_lambda() only

 private:
  std::variant<Value, std::shared_ptr<const Areas>, LambdaRef, SheetArea> v_;
};

// One local binding made by LET or by a lambda call.
using Binding = std::pair<std::string, Ev>;
using Bindings = std::vector<Binding>;

// A function value: immutable once made, shared.
struct Lambda {
  std::vector<std::string> params;
  std::size_t optional = 0;          // the trailing params a call may leave out
  Bindings captured;                 // the bindings in force where it was made
  std::shared_ptr<const Expr> body;  // never null
};

// Receives the values of a range's stored cells; answers whether to go on.
class RangeVisitor {
 public:
  virtual bool visit(const Value& value) = 0;

 protected:
  ~RangeVisitor() = default;
};

// What an aggregate walk of a range's stored cells finds, in row order.
struct RangeTotals {
  double sum = 0;               // the numbers before the first error, added in order from 0
  std::uint64_t count = 0;      // the numbers before the first error
  std::optional<Value> error;   // the first error, if any
  std::uint64_t all_count = 0;  // every number, errors passed over
};

// Everything the evaluator reads. One host serves one evaluation at a time.
class Host {
 public:
  virtual ~Host() = default;
  // The workbook being evaluated.
  virtual const cellwright_model::workbook::Workbook& workbook() const = 0;
  // The current value of one cell (a pending formula computed first); Empty
  // for a cell that holds nothing and for a sheet past the end.
  virtual Value cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) = 0;
  // The date-time serial of "now", the same for the whole evaluation.
  virtual double now_serial() const = 0;
  // The next uniform random number in [0, 1).
  virtual double random() = 0;
  // The formula under evaluation is volatile. Does nothing by default.
  virtual void note_volatile() {}
  // The area the array anchored at that cell spills into; none when the cell
  // anchors no spill.
  virtual std::optional<RangeRef> spill_range(std::size_t sheet, std::uint32_t row,
                                              std::uint32_t col) = 0;
  // The range's values row by row (rows x cols of them); none when the range
  // cannot be read.
  virtual std::optional<std::vector<Value>> range_values(std::size_t sheet,
                                                         const RangeRef& range) = 0;
  // The range as one Array value (#VALUE! when it cannot be read). A host may
  // hand out one shared Array to every reader of the same range.
  virtual Value range_value(std::size_t sheet, const RangeRef& range);
  // The indexes the functions of this evaluation may share; none by default.
  virtual cellwright_functions::SharedWork* shared_work() { return nullptr; }
  // The used range of the sheet; none for an empty or missing sheet.
  virtual std::optional<RangeRef> used_range(std::size_t sheet) = 0;
  // Offers the values of the range's stored cells in row order. False when
  // the caller must read the range through range_values instead.
  virtual bool visit_range(std::size_t sheet, const RangeRef& range, RangeVisitor& visitor) = 0;
  // The totals of visiting the range, where the host keeps them for every
  // reader of the range; none when the caller must visit or read it itself.
  virtual std::optional<RangeTotals> range_totals(std::size_t sheet, const RangeRef& range) {
    (void)sheet, (void)range;
    return std::nullopt;
  }
};

// Arithmetic, concatenation and comparison of two single values.
Value binary_scalar(cellwright_formula::ast::BinOp op, const Value& left, const Value& right,
                    cellwright_core::date::DateSystem date_system);
// An operator applied element by element with broadcasting.
Value zip2(const Value& left, const Value& right, cellwright_formula::ast::BinOp op,
           cellwright_core::date::DateSystem date_system);
// Neg, Pos or Percent on a value (element by element on arrays); with
// keep_text set (Pos) a text or a logical stays as it is.
Value map_unary(const Value& value, cellwright_formula::ast::UnOpKind op, bool keep_text,
                cellwright_core::date::DateSystem date_system);
// TEXT's element-wise formatting with the broadcasting of zip2.
Value zip2_text(const Value& value, const Value& format,
                cellwright_core::date::DateSystem date_system);

// INDIRECT's R1C1 reading: the A1 text, NotR1C1 when the text is not R1C1,
// or #REF! when it points off the sheet.
struct NotR1C1 {};
std::variant<std::string, NotR1C1, CellError> r1c1_to_a1(std::string_view text, std::uint32_t row,
                                                         std::uint32_t col);

// CELL("format") code of a number-format code ("G", "P2", "D1", ",0", ...).
std::string cell_format_code(std::string_view code);
// The count of "0" right after the first ".".
std::size_t decimals(std::string_view code);

class Evaluator;

// What registry functions may ask of the evaluator.
class FnCtx final : public cellwright_functions::Ctx {
 public:
  FnCtx(Evaluator& evaluator, std::optional<SheetArea> criteria = std::nullopt)
      : criteria(criteria), evaluator(evaluator) {}
  cellwright_core::date::DateSystem date_system() const override;
  double now_serial() const override;
  double random() override;
  std::optional<bool> computed_criterion(std::size_t criteria_row, std::size_t criteria_col,
                                         const Array& database, std::size_t data_row) override;
  cellwright_functions::SharedWork* shared_work() override;

  std::optional<SheetArea> criteria;
  Evaluator& evaluator;
};

class Evaluator {
 public:
  using Args = std::span<const Expr>;

  Evaluator(Host& host, std::size_t sheet, std::uint32_t row, std::uint32_t col);

  Ev eval(const Expr& expr);
  Value value(const Expr& expr);
  // The value of a whole formula: as `value`, but a last addition or
  // subtraction whose operands cancel to within their last few bits gives 0,
  // as Excel shows it (=0.5-0.4-0.1 is 0, =1*(0.5-0.4-0.1) is not).
  Value result(const Expr& expr) {
    root_ = &expr;
    return value(expr);
  }
  const Expr* root() const { return root_; }
  Value deref(const Ev& ev);
  Value area_value(const SheetArea& area);
  RangeRef trim(const SheetArea& area);
  RangeRef trim_lines(const SheetArea& area);
  // The part of an area that `area_value` reads.
  RangeRef value_extent(const SheetArea& area);
  // `cut`, the part of `whole` read, grown to the size that the operands
  // being paired ask for, as far as `whole` reaches.
  RangeRef at_floor(const RangeRef& whole, const RangeRef& cut);
  Ev reference(const cellwright_formula::ast::Reference& reference);
  Ev name(std::string_view text);

  // Function calls: the forms the evaluator implements, then the registry.
  Ev call(std::string_view name, Args args);
  Ev builtin(std::string_view name, Args args);

  // Lambdas.
  Ev apply_lambda(const Lambda& lambda, Args args);
  Ev call_lambda_values(const Lambda& lambda, Bindings bindings);
  LambdaRef lambda_arg(const Expr& expr, std::size_t n);  // null: no lambda
  std::optional<std::string> function_by_name(const Expr& expr);

  // Built-ins that need references.
  plv_base::Result<double, CellError> arg_num(Args args, std::size_t index, double fallback);
  Ev index(Args args);
  Ev index_one(const Ev& target, std::int64_t row, std::int64_t col, std::int64_t area,
               bool two_args);
  Ev offset(Args args);
  // The cell of a one-area range in the formula's row or column (Excel's
  // implicit intersection); none when the range misses them.
  std::optional<cellwright_core::addr::CellRef> implicit_cell(const SheetArea& area) const;
  Ev cell_info(Args args);
  Ev subtotal(bool aggregate, Args args);

  Host& host() { return host_; }
  const cellwright_model::workbook::Workbook& workbook() const { return host_.workbook(); }
  cellwright_core::date::DateSystem date_system() const;
  std::size_t sheet() const { return sheet_; }
  std::uint32_t row() const { return row_; }
  std::uint32_t col() const { return col_; }
  std::size_t depth() const { return depth_; }
  // Nested evaluators (computed criteria) carry the caller's depth on.
  void set_depth(std::size_t depth) { depth_ = depth; }
  // Where the references of a tree in shared form count from: the origin of
  // the formula being evaluated.
  void set_origin(cellwright_formula::shared_tree::Origin origin) { origin_ = origin; }
  cellwright_formula::shared_tree::Origin origin() const { return origin_; }
  const Bindings& locals() const { return locals_; }
  Bindings& locals() { return locals_; }

 private:
  friend class EvalAccess;
  Bindings locals_;
  Host& host_;
  std::size_t sheet_;
  std::uint32_t row_;
  std::uint32_t col_;
  const Expr* root_ = nullptr;
  std::size_t depth_ = 0;
  cellwright_formula::shared_tree::Origin origin_;
  bool depth_refused_ = false;  // an eval was refused at the depth limit
  // Large areas are read only as far as their sheet's used cells reach. An
  // operator or a function that pairs the cells of arrays of other sizes
  // reads its operands again with these set to the largest size among them,
  // so that an area is read at least that far (as far as it reaches): the
  // cells past the used ones are then paired as the empty cells they are,
  // instead of a shorter array being padded with #N/A or repeated.
  std::size_t floor_rows_ = 0;
  std::size_t floor_cols_ = 0;
  // Whether a large area was read short of its rows, of its columns.
  bool cut_rows_ = false;
  bool cut_cols_ = false;
};

}  // namespace cellwright_calc::eval
