#pragma once
// Conditional formats at paint and print time: how a sheet's rules change the look of one
// cell. Range-wide work (sorted numbers, averages, duplicate counts) is done once per rule and
// kept in a cache that the caller owns for one painting or printing pass of one sheet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cellwright_calc/one_off.h"
#include "cellwright_formula/ast.h"
#include "cellwright_model/features.h"
#include "cellwright_model/style.h"
#include "cellwright_model/workbook.h"

namespace cellwright_functions {
struct FunctionSpec;
}

namespace cellwright_engine::cf {

using cellwright_model::features::CfValueKind;
using cellwright_model::style::Rgb8;
using cellwright_model::style::Style;
using cellwright_model::workbook::Workbook;

// Cells a rule's statistics read per range, and in all of its ranges together.
inline constexpr std::uint64_t kScanPerRange = 2000000;
inline constexpr std::uint64_t kScanPerRule = 4000000;
// Rules of up to this many ranges have the overlaps of their ranges counted once; files keep
// the ranges of longer lists apart, and comparing every pair of them would cost more.
inline constexpr std::size_t kOverlapChecked = 2048;
// Work one pass may spend: cells read for statistics and rule formulas evaluated. Past these
// a rule that needs more does not match, so a hostile file cannot stall painting.
inline constexpr std::uint64_t kScanPerPass = 20000000;
inline constexpr std::uint64_t kEvaluationsPerPass = 200000;
// Steps of the rule formulas run without the evaluator (see QuickStep) one pass may take: one
// is an operator, a function or a cell read, some tens of nanoseconds at most.
inline constexpr std::uint64_t kStepsPerPass = 4000000;
// "Today" when the clock cannot be read; its calendar parts serve the same case.
inline constexpr double kFallbackToday = 46302.5;

struct RuleStats {
  std::vector<double> numbers;  // ascending
  // Lower-cased display text of every non-empty value and how many cells show it.
  std::unordered_map<std::string, std::uint32_t> counts;
  double mean = 0;
  double deviation = 0;  // population standard deviation
  // False when the pass ran out of work before the scan: the rule then matches nothing.
  bool complete = true;
};

struct DataBarLook {
  float length = 0;  // fraction of the cell width: 0, or 0.1 to 1
  Rgb8 color;
  bool gradient = false;
  friend bool operator==(const DataBarLook&, const DataBarLook&) = default;
};

// How an icon-set icon is drawn, the same on the grid and on a printed page: its shape and
// colour; each painter places it in a 12-unit square at the cell's left, in its own units.
struct IconDrawing {
  // The slanted arrows stand between the straight ones in sets of four and five; a quarter
  // is a circle filled clockwise from twelve o'clock by the icon's place in its set.
  enum class Shape : std::uint8_t {
    ArrowUp, ArrowDown, ArrowRight, Rating, Dot, ArrowUpRight, ArrowDownRight, Quarter
  };
  Shape shape = Shape::Dot;
  Rgb8 color;
  float fraction = 0;  // the icon's place in its set, 0 for the first and 1 for the last
};
IconDrawing icon_drawing(std::string_view set, std::uint32_t index);

struct CfLook {
  std::optional<Style> style;
  std::optional<std::pair<std::string, std::uint32_t>> icon;  // (set name, index)
  std::optional<DataBarLook> data_bar;
  std::optional<Rgb8> fill;
  bool hide_text = false;
  // The pass ran out of work before the cell's rules were all tried: its look is not known
  // yet, and a later pass of the same cache goes on from where this one stopped. The look is
  // then the one the cache followed (an earlier state of the workbook) knew, marked by
  // `earlier`; without one it is empty and must not be drawn as if the cell had no format.
  bool pending = false;
  bool earlier = false;
};

// One step of a rule formula that the pass runs itself rather than through the evaluator: a
// formula of numbers, texts, truth values and errors, single cells of its own sheet, the value
// operators, ROW(), COLUMN() and a few functions of plain values, which is what most rules
// are. Each operator and function is the evaluator's own (binary_scalar, map_unary and the
// function table), so the values are those the evaluator gives; the steps are shared by
// every formula of the pass that contains them, so 500 rules that compare one expression
// with 500 numbers work the expression out once per cell. Anything else (ranges, other
// sheets, names, special forms) goes to the evaluator.
struct QuickStep {
  enum class Op : std::uint8_t { Constant, Row, Column, Cell, Unary, Binary, Call };
  Op op = Op::Constant;
  cellwright_formula::ast::BinOp binop = cellwright_formula::ast::BinOp::Add;
  cellwright_formula::ast::UnOpKind unop = cellwright_formula::ast::UnOpKind::Neg;
  const cellwright_functions::FunctionSpec* function = nullptr;
  cellwright_core::value::Value constant;
  // Cell: the row and column read, each fixed or an offset from the cell evaluated at.
  std::int64_t row = 0, col = 0;
  bool row_fixed = false, col_fixed = false;
  // Unary, Binary, Call: the steps of the operands, and for a call whether each was written
  // as a cell reference (the functions treat such arguments apart).
  std::vector<std::int32_t> args;
  std::vector<char> from_ref;
  // Whether the step or one below it reads a cell: one that does not gives the same value in
  // every state of the workbook.
  bool reads_cells = false;
};

// A rule formula as the pass keeps it: parsed once, evaluated at each cell from its parsed
// form moved by the cell's offset from the rule's anchor.
struct RuleForm {
  std::string text;
  cellwright_core::addr::CellRef anchor;
  // The text as it stands (one leading "=" dropped), evaluated at the anchor itself; and
  // without any leading "=", the form moved to other cells. None when it does not parse.
  std::optional<cellwright_formula::ast::Expr> here, moved;
  // No relative reference and no function: the same value at every cell, kept for the pass.
  bool fixed = false;
  // The moved form's working copy, whose references are rewritten in place for each cell it
  // is evaluated at (a new tree per cell costs more than the evaluation), with each
  // reference's place in the copy and its text's own reference. Made on first use.
  struct Moving {
    cellwright_formula::ast::Expr work;
    std::vector<std::pair<cellwright_formula::ast::Reference*, cellwright_formula::ast::Reference>>
        refs;
  };
  std::shared_ptr<Moving> moving;
  // The moved form as steps of the pass's program (QuickStep), or -1 when the evaluator
  // runs it.
  std::int32_t quick = -1;
};

// The pass's view of the sheet's rules (outside the cache's class, so that it is a complete
// type wherever the cache's members need it), made on its first look: the rules in the order
// they are tried, copies that would change nothing dropped, and their formulas parsed.
struct PassRules {
  std::size_t sheet = 0;
  std::size_t count = 0;
  const cellwright_model::features::CondFormat* first = nullptr;
  std::vector<std::size_t> order;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;  // each one's first and last row
  // Per rule position: its formulas' entries in `forms` (a, b; the expression's is a).
  std::vector<std::pair<std::int32_t, std::int32_t>> slots;
  std::vector<RuleForm> forms;
  std::unordered_map<std::string, std::int32_t> form_ids;  // by anchor and text
  // Threshold formulas, evaluated as they stand: parsed once per text.
  std::unordered_map<std::string, std::optional<cellwright_formula::ast::Expr>> thresholds;
  // The steps of every form run without the evaluator, each one once (by its key).
  std::vector<QuickStep> steps;
  std::unordered_map<std::string, std::int32_t> step_ids;
  // Whether every rule parsed so far is an expression of steps that read no cell (ROW(),
  // COLUMN() and numbers): the looks of the cells looked at then depend on no value.
  bool value_free = true;
};

class CfCache {
 public:
  // `today` is the local date-time serial of now (the session's clock); none reads the clock.
  // `evaluations` bounds the rule formulas one pass evaluates.
  // `steps` bounds the steps of the formulas it runs itself.
  explicit CfCache(std::optional<double> today = std::nullopt,
                   std::uint64_t evaluations = kEvaluationsPerPass,
                   std::uint64_t steps = kStepsPerPass);

  // Starts another pass over the same workbook state (the next frame): the work allowed is
  // given again, and every look kept, statistic read and formula value of a cell left
  // pending stays, so the pass goes on where the last one stopped.
  void begin_pass();
  // An earlier state's cache, whose looks stand in for those this one has not worked out
  // yet (marked `earlier`). Only its kept looks are read; it follows nothing itself.
  // With the earlier state's workbook, whose rules are compared with this state's: the same
  // rules are taken over as they were made (their formulas parsed and their steps), and when
  // no rule looked at reads a cell value, the earlier looks are this state's too.
  void follow(std::shared_ptr<CfCache> earlier,
              std::shared_ptr<const Workbook> earlier_workbook = nullptr);
  // The look kept for the cell: none when it is not kept, else the look or no look.
  std::optional<std::optional<CfLook>> known(std::size_t sheet, std::uint32_t row,
                                             std::uint32_t col) const;
  // Looks answered pending since the pass began.
  std::uint64_t pending() const { return pending_; }
  // Drops the kept looks (a long scroll has gathered many), keeping the rules' work.
  void forget_looks() { prefetched_.clear(); }

  std::optional<CfLook> look(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                             std::uint32_t col);
  // Looks at every cell of the block (rows r0..r1, columns c0..c1) in one hand-over to the
  // evaluator's thread, and answers the looks that follow for those cells from it: a painted
  // pane of cells under formula rules then costs one hand-over, not one per cell. A block of
  // more than kPrefetchCells cells is left to the looks one by one.
  void prefetch(const Workbook& workbook, std::size_t sheet, std::uint32_t r0, std::uint32_t c0,
                std::uint32_t r1, std::uint32_t c1);
  static constexpr std::uint64_t kPrefetchCells = 40000;

  std::size_t rules_cached() const { return stats_.size(); }
  // Whether the pass's evaluations are spent: later looks may lack a rule's outcome.
  bool spent() const { return evaluations_ >= budget_; }
  // The cells whose looks `prefetch` keeps.
  std::size_t looks_kept() const { return prefetched_.size(); }
  std::uint64_t evaluations() const { return evaluations_; }
  // Steps run without the evaluator this pass.
  std::uint64_t steps() const { return steps_; }
  // Rule formula texts parsed this pass: each distinct one once.
  std::uint64_t parses() const { return parses_; }

 private:
  using Form = RuleForm;
  using Rules = PassRules;
  Rules& rules(const Workbook& workbook, std::size_t sheet);
  static constexpr std::int32_t kUnparsed = -2;
  // Parses the formulas of the rule at `pos` into the pass's forms.
  void parse_slots(Rules& rules, std::size_t pos,
                   const cellwright_model::features::CondFormat& rec);
  std::int32_t form(Rules& rules, const std::string& text, cellwright_core::addr::CellRef anchor);
  // The value of a rule formula at the cell, kept for the cell's other rules of the same form.
  std::optional<cellwright_core::value::Value> form_value(const Workbook& workbook,
                                                          std::size_t sheet, std::uint32_t row,
                                                          std::uint32_t col, std::int32_t form);

  const RuleStats& stats(const Workbook& workbook, std::size_t sheet, std::size_t rule);
  // A formula's value at the cell, or none once the pass's evaluations are spent.
  std::optional<cellwright_core::value::Value> evaluate(
      const Workbook& workbook, std::size_t sheet, std::uint32_t row, std::uint32_t col,
      const std::optional<cellwright_formula::ast::Expr>& expr);
  // The look from the rules that cover the cell, in the order they are tried.
  // The look worked out afresh (not from the kept ones).
  std::optional<CfLook> work_out(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                                 std::uint32_t col);
  // The form's steps for an expression, or -1 when the evaluator must run it.
  std::int32_t compile(Rules& rules, const cellwright_formula::ast::Expr& expr,
                       cellwright_core::addr::CellRef anchor, int depth);
  // The step's value at the cell; none when the pass's steps are spent (`off` false) or
  // when the step cannot answer there, a reference past the sheet's edge (`off` true).
  std::optional<cellwright_core::value::Value> run(const Workbook& workbook,
                                                   const cellwright_model::sheet::Sheet& sheet,
                                                   std::uint32_t row, std::uint32_t col,
                                                   std::int32_t step, bool& off);
  std::optional<CfLook> look_at(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                                std::uint32_t col, const std::vector<std::size_t>& kept);
  double threshold_at(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                      std::uint32_t col, const RuleStats& stats, const CfValueKind& kind);

  std::unordered_map<std::size_t, RuleStats> stats_;
  std::optional<Rules> rules_;
  // The form values of the cell looked at last.
  cellwright_core::addr::CellRef memo_at_;
  std::vector<std::optional<std::optional<cellwright_core::value::Value>>> memo_;
  std::unordered_map<std::int32_t, cellwright_core::value::Value> fixed_;
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> rows_;
  // The looks `prefetch` found, by sheet and cell.
  std::unordered_map<std::uint64_t, std::optional<CfLook>> prefetched_;
  std::size_t prefetched_sheet_ = 0;
  std::uint64_t parses_ = 0;
  // Made on the first rule formula of the pass.
  std::unique_ptr<cellwright_calc::recalc::OneOff> evaluator_;
  double today_;
  std::uint64_t budget_;
  std::uint64_t step_budget_;
  std::uint64_t scanned_ = 0;
  std::uint64_t evaluations_ = 0;
  std::uint64_t steps_ = 0;
  // The values of the steps at the cell `step_cell_` counts for (a value is the cell's when
  // its entry in `step_at_` is that count).
  std::vector<cellwright_core::value::Value> step_values_;
  std::vector<std::uint64_t> step_at_;
  std::uint64_t step_cell_ = 0;
  // Set when the look being worked out lacks an outcome the pass had no work left for.
  bool short_ = false;
  std::uint64_t pending_ = 0;
  // The form values found for cells left pending, taken up again by a later pass, and how
  // many values they hold together (bounded: past it a pending cell starts over).
  std::unordered_map<std::uint64_t, std::vector<std::optional<std::optional<cellwright_core::value::Value>>>>
      partial_;
  std::uint64_t partial_values_ = 0;
  std::shared_ptr<CfCache> earlier_;
  std::shared_ptr<const Workbook> earlier_workbook_;
};

// Lays the style of the rules that matched over a cell's own: a fill, a font colour and an
// underline that the rules set replace the cell's, bold, italic and strikethrough can only be
// switched on, a number format other than General and each side border set replace. The
// grid and the printer draw conditional formats through this one rule.
void lay_over(Style& style, const Style& rules);

// The rule formula as seen from (row, col) when it is written for the anchor cell.
std::string relative(std::string_view formula, std::uint32_t anchor_row, std::uint32_t anchor_col,
                     std::uint32_t row, std::uint32_t col);
// A rule formula written for one cell, rewritten for another, keeping a leading "="; the text
// as given when it does not parse or no reference in it moves (list items, plain values).
std::string moved_rule_formula(std::string_view formula, std::uint32_t from_row,
                               std::uint32_t from_col, std::uint32_t to_row, std::uint32_t to_col);
// The number a threshold stands for at the cell; formulas are evaluated there (errors give 0).
double threshold(const Workbook& workbook, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                 const RuleStats& stats, const CfValueKind& kind);
// Per-channel interpolation of two colours packed red-lowest into 24 bits; x clamped to 0..1.
std::uint32_t lerp(std::uint32_t a, std::uint32_t b, double x);

}  // namespace cellwright_engine::cf
