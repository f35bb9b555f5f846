/*
 * Sets, checks and removes data validation rules, and holds the formula-shifting helpers that
 * conditional formats share. A rule's formulas are written for the first cell of its first range,
 * its anchor: formula_at shifts them to the cell being checked, and move_rule_formulas rewrites
 * them when the anchor changes. An entry passes through check_validation, which finds the
 * governing rule and parses the text, then through judge and passes, which compare it with the
 * rule's list, formula or bounds. Setting a rule first cuts its ranges out of the existing rules,
 * and circling invalid cells runs judge over stored contents.
 */
#include "cmd/data/validation.h"

#include <algorithm>
#include <cmath>

#include "cellwright_calc/recalc.h"
#include "cellwright_core/parse.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cellwright_model/features_json.h"
#include "cmd/frame.h"
#include "cmd/params.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::features::ErrorStyle;
using cellwright_model::features::ValidationKind;
namespace ast = cellwright_formula::ast;

namespace {

// Takes off every leading sign, so "==A1" gives A1. The result is a view into the argument.
std::string_view strip_equals(std::string_view s) {
  while (!s.empty() && s.front() == '=') s.remove_prefix(1);
  return s;
}

// Unicode scalar values of UTF-8 text: every byte that does not continue a sequence.
std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A rule without ranges has no anchor, so the cell itself is used and its formulas are read
// unshifted.
CellRef anchor_of(const Validation& rule, std::uint32_t row, std::uint32_t col) {
  if (rule.ranges.empty()) return CellRef(row, col);
  return rule.ranges.front().start;
}

// The rule formula at the cell evaluated as a number; none when it gives no number.
std::optional<double> number_at(const Workbook& wb, std::size_t sheet, const Validation& rule,
                                std::string_view f, std::uint32_t row, std::uint32_t col) {
  // With a rule on B2:B10 whose formula is A2, the check of B5 shifts by three rows and reads A5.
  const CellRef a = anchor_of(rule, row, col);
  const std::string text = formula_at(f, a.row, a.col, row, col);
  const Value v = cellwright_calc::recalc::evaluate(wb, sheet, row, col, text);
  const auto n = v.to_number_in(cellwright_core::date::DateSystem::D1900);
  if (!n) return std::nullopt;
  return *n;
}

// The first rule in list order that covers the cell wins. The pointer goes into the sheet's own
// list and holds only while that list is unchanged.
const Validation* governing_rule(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                                 std::uint32_t col) {
  for (const Validation& v : sheet.validations) {
    for (const RangeRef& r : v.ranges) {
      if (r.contains(CellRef(row, col))) return &v;
    }
  }
  return nullptr;
}

// The check of one entry: `raw` is the text as typed (list and length checks), `parsed` its
// value. `scratch` says whether the rule's formulas must see the entry in the cell.
bool passes(const Workbook& wb, std::size_t sheet, const Validation& rule, std::uint32_t row,
            std::uint32_t col, std::string_view raw, const Value& parsed) {
  // A rule that shows no error rejects nothing, whatever its kind.
  if (rule.kind == ValidationKind::Any || !rule.show_error) return true;
  if (raw.empty() && rule.allow_blank) return true;
  const cellwright_model::sheet::Sheet* sh = wb.sheet(sheet);
  const Workbook* context = &wb;
  std::optional<Workbook> scratch;
  // The workbook is copied only when the entry differs from the stored value, so checking cells as
  // they stand, as circle_invalid does, normally needs no copy.
  if (!(sh->value(row, col) == parsed)) {
    // The rule's formulas see the entry in its cell; the real workbook is left alone.
    scratch = wb;
    auto* s = scratch->sheet_mut(sheet);
    s->set_cell(row, col, Cell(parsed, {}, s->style_id(row, col)));
    context = &*scratch;
  }
  switch (rule.kind) {
    // The text as typed is compared with the items as shown, ignoring ASCII case only.
    case ValidationKind::List: {
      for (const std::string& item : list_items(*context, sheet, rule)) {
        if (plv_base::ascii::iequal(item, raw)) return true;
      }
      return false;
    }
    case ValidationKind::Custom: {
      const CellRef a = anchor_of(rule, row, col);
      const Value v = cellwright_calc::recalc::evaluate(
          *context, sheet, row, col, formula_at(rule.f1, a.row, a.col, row, col));
      // A result that cannot be read as true or false counts as a failure, just as false does.
      const auto b = v.to_bool();
      return b && *b;
    }
    default:
      break;
  }
  // The other kinds reduce the entry to one number and compare it with the rule's bounds. For a
  // text length that number is the count of characters, so "é" counts as 1 although it takes two
  // bytes.
  double value = 0;
  if (rule.kind == ValidationKind::TextLength) {
    value = static_cast<double>(char_count(raw));
  } else {
    // Text fails every numeric kind here, before the bounds are evaluated. A whole number must
    // also have no fraction: 2.5 leaves 0.5 and fails, -3 leaves 0 and goes on.
    if (!parsed.is_number()) return false;
    value = parsed.as_number();
    if (rule.kind == ValidationKind::Whole && value - std::trunc(value) != 0) return false;
  }
  const auto a = number_at(*context, sheet, rule, rule.f1, row, col);
  std::optional<double> b;
  if (rule.f2) b = number_at(*context, sheet, rule, *rule.f2, row, col);
  // A bound that gave no number is passed as 0, with its flag false. compare_op looks at the flags
  // first, so that 0 never decides a comparison.
  return compare_op(rule.op, a.has_value(), b.has_value(), value, a.value_or(0), b.value_or(0));
}

std::optional<FailedCheck> judge(const Workbook& wb, std::size_t sheet, const Validation& rule,
                                 std::uint32_t row, std::uint32_t col, std::string_view raw,
                                 const Value& parsed) {
  if (passes(wb, sheet, rule, row, col, raw, parsed)) return std::nullopt;
  return FailedCheck{rule,
                     rule.error_message.empty() ? std::string(kDefaultAlert) : rule.error_message};
}

// Several operators have two accepted spellings. An unknown name falls back to Between, which
// needs both formulas to give numbers.
CfOperator operator_param(std::string_view s) {
  if (s == "notBetween") return CfOperator::NotBetween;
  if (s == "equal") return CfOperator::Equal;
  if (s == "notEqual") return CfOperator::NotEqual;
  if (s == "greaterThan" || s == "greater") return CfOperator::Greater;
  if (s == "lessThan" || s == "less") return CfOperator::Less;
  if (s == "greaterThanOrEqual" || s == "greaterOrEqual") return CfOperator::GreaterOrEqual;
  if (s == "lessThanOrEqual" || s == "lessOrEqual") return CfOperator::LessOrEqual;
  return CfOperator::Between;
}

// An unknown name becomes Any, a kind that passes() lets every entry through.
ValidationKind kind_param(std::string_view s) {
  if (s == "whole") return ValidationKind::Whole;
  if (s == "decimal") return ValidationKind::Decimal;
  if (s == "list") return ValidationKind::List;
  if (s == "date") return ValidationKind::Date;
  if (s == "time") return ValidationKind::Time;
  if (s == "textLength") return ValidationKind::TextLength;
  if (s == "custom") return ValidationKind::Custom;
  return ValidationKind::Any;
}

std::string text_param(const Json& params, std::string_view key) {
  return std::string(str_param(params, key).value_or(std::string_view()));
}

}  // namespace

// Gives up to four pieces that do not overlap: the rows above and below at full width, then what
// is left and right of the cut within its rows. A1:C3 without B2 gives A1:C1, A3:C3, A2 and C2. If
// `a` is wholly covered the result is empty.
std::vector<RangeRef> subtract_range(const RangeRef& a, const RangeRef& removed) {
  const auto cut = a.intersection(removed);
  if (!cut) return {a};
  const RangeRef& i = *cut;
  std::vector<RangeRef> out;
  // Each strip is made only if it has cells, which also keeps the `- 1` here and in the left strip
  // from wrapping below zero.
  if (i.start.row > a.start.row) out.emplace_back(a.start, CellRef(i.start.row - 1, a.end.col));
  if (i.end.row < a.end.row) out.emplace_back(CellRef(i.end.row + 1, a.start.col), a.end);
  if (i.start.col > a.start.col)
    out.emplace_back(CellRef(i.start.row, a.start.col), CellRef(i.end.row, i.start.col - 1));
  if (i.end.col < a.end.col)
    out.emplace_back(CellRef(i.start.row, i.end.col + 1), CellRef(i.end.row, a.end.col));
  return out;
}

namespace {

// A rule's formulas are written at the first cell of its first range: when that cell is taken
// out, they are moved to the new first cell, or every cell left would read them shifted by the
// distance between the two.
template <class Rule>
void take_out(Rule& rule, const RangeRef& removed) {
  if (rule.ranges.empty()) return;
  // Remembered before the ranges are replaced, as it is the cell the formulas are still written
  // for. Taking A1:A2 out of a rule on A1:A5 leaves A3:A5 and moves the formulas from A1 to A3.
  const CellRef anchor = rule.ranges.front().start;
  std::vector<RangeRef> kept;
  for (const RangeRef& r : rule.ranges)
    for (const RangeRef& part : subtract_range(r, removed)) kept.push_back(part);
  rule.ranges = std::move(kept);
  if (!rule.ranges.empty() && rule.ranges.front().start != anchor)
    move_rule_formulas(rule, anchor, rule.ranges.front().start);
}

}  // namespace

// The rule may end up with no ranges at all. It is not dropped here, so callers have to look for
// that.
void remove_rule_cells(cellwright_model::features::CondFormat& rule, const RangeRef& removed) {
  take_out(rule, removed);
}

void remove_validation_cells(std::vector<Validation>& rules, const std::vector<RangeRef>& ranges) {
  // Ranges are taken out one after another, and each step starts from the anchor the step before
  // it left. A rule that loses all its cells keeps its formulas unmoved and is erased below.
  for (Validation& v : rules)
    for (const RangeRef& removed : ranges) take_out(v, removed);
  std::erase_if(rules, [](const Validation& v) { return v.ranges.empty(); });
}

// Without a first bound every operator fails, NotEqual included. The two range operators also need
// the second bound; the others ignore it.
bool compare_op(CfOperator op, bool has_f1, bool has_f2, double v, double a, double b) {
  if (!has_f1) return false;
  switch (op) {
    case CfOperator::Between:
      // The bounds may come in either order and are included: between 10 and 1 accepts 1, 5 and
      // 10.
      return has_f2 && std::min(a, b) <= v && v <= std::max(a, b);
    case CfOperator::NotBetween:
      return has_f2 && (v < std::min(a, b) || v > std::max(a, b));
    case CfOperator::Equal:
      return v == a;
    case CfOperator::NotEqual:
      return v != a;
    case CfOperator::Greater:
      return v > a;
    case CfOperator::Less:
      return v < a;
    case CfOperator::GreaterOrEqual:
      return v >= a;
    case CfOperator::LessOrEqual:
      return v <= a;
  }
  return false;
}

// At the anchor the text is returned exactly as written. Elsewhere relative references shift by
// the distance: from anchor A1 to cell C3, A1 becomes C3 while $A$1 stays. The casts come before
// the subtraction, so a move up or left gives a negative shift instead of wrapping.
std::string formula_at(std::string_view formula, std::uint32_t anchor_row, std::uint32_t anchor_col,
                       std::uint32_t row, std::uint32_t col) {
  if (row == anchor_row && col == anchor_col) return std::string(formula);
  // A text that does not parse stays whole, its "=" signs too.
  return cellwright_formula::adjust::shift_relative_text(
             formula, static_cast<std::int64_t>(row) - anchor_row,
             static_cast<std::int64_t>(col) - anchor_col)
      .value_or(std::string(formula));
}

// Moves a formula to a new anchor but keeps the user's own spelling wherever the move changes
// nothing. A formula that does not parse is returned as it was.
std::string move_rule_formula(std::string_view formula, std::uint32_t from_row,
                              std::uint32_t from_col, std::uint32_t to_row, std::uint32_t to_col) {
  if (from_row == to_row && from_col == to_col) return std::string(formula);
  const std::string moved = formula_at(formula, from_row, from_col, to_row, to_col);
  auto parsed = cellwright_formula::parser::parse_syntax(strip_equals(formula), false);
  if (!std::holds_alternative<ast::Expr>(parsed)) return std::string(formula);
  // Shifting also reprints the formula, so comparing with `formula` itself would take mere
  // differences in spelling for a change. The unshifted formula is printed for a fair comparison:
  // if both prints agree, no reference moved.
  if (cellwright_formula::printer::print(std::get<ast::Expr>(parsed)) == moved)
    return std::string(formula);
  // The shifted text carries no leading sign, so one is put back if the original had it.
  return (!formula.empty() && formula.front() == '=') ? "=" + moved : moved;
}

void move_rule_formulas(cellwright_model::features::CondFormat& rule, CellRef from, CellRef to) {
  using cellwright_model::features::CfRule;
  const auto move = [&](std::string& f) {
    f = move_rule_formula(f, from.row, from.col, to.row, to.col);
  };
  // Only these two kinds have their formulas moved; a rule of any other kind is left unchanged.
  if (auto* c = std::get_if<CfRule::CellIs>(&rule.rule.kind)) {
    move(c->a);
    if (c->b) move(*c->b);
  } else if (auto* e = std::get_if<CfRule::Expression>(&rule.rule.kind)) {
    move(e->formula);
  }
}

void move_rule_formulas(Validation& rule, CellRef from, CellRef to) {
  rule.f1 = move_rule_formula(rule.f1, from.row, from.col, to.row, to.col);
  if (rule.f2) *rule.f2 = move_rule_formula(*rule.f2, from.row, from.col, to.row, to.col);
}

// The source is either a literal list separated by commas or a formula that yields the items.
// Items come back in source order and duplicates are kept.
std::vector<std::string> list_items(const Workbook& wb, std::size_t sheet, const Validation& rule) {
  const std::string_view src = plv_base::ascii::trim_xml_space(rule.f1);
  bool is_formula = false;
  // A leading quote marks a literal list. Otherwise a "!" is taken as a reference to a sheet
  // without parsing, and any other text counts as a formula only if it parses to a lone reference
  // or name. Something like 1,2,3 is therefore read as literal items.
  if (!src.empty() && src.front() != '"') {
    if (src.find('!') != std::string_view::npos) {
      is_formula = true;
    } else {
      auto parsed = cellwright_formula::parser::parse_syntax(strip_equals(src), false);
      if (auto* e = std::get_if<ast::Expr>(&parsed))
        is_formula = e->kind == ast::Kind::Ref || e->kind == ast::Kind::Name;
    }
  }
  std::vector<std::string> items;
  if (!is_formula) {
    std::string_view body = src;
    while (!body.empty() && body.front() == '"') body.remove_prefix(1);
    while (!body.empty() && body.back() == '"') body.remove_suffix(1);
    std::size_t start = 0;
    // Pieces are trimmed and empty ones dropped, so "Yes, No,,Maybe" gives three items. The last
    // piece has no comma after it and ends the loop.
    for (;;) {
      const std::size_t comma = body.find(',', start);
      const std::string_view piece = plv_base::ascii::trim_xml_space(
          body.substr(start, comma == std::string_view::npos ? body.npos : comma - start));
      if (!piece.empty()) items.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    return items;
  }
  // Evaluated at the anchor and not at the cell being checked, so all cells of a rule share one
  // list even if the reference is relative.
  const CellRef at = rule.ranges.empty() ? CellRef(0, 0) : rule.ranges.front().start;
  const Value v = cellwright_calc::recalc::evaluate(wb, sheet, at.row, at.col, src);
  // An array gives one item for each value that is not empty, and a single value gives one item.
  // An error gives none, so a list check against it fails.
  if (v.is_array()) {
    for (const Value& e : v.as_array().data) {
      if (!e.is_empty()) items.push_back(e.display());
    }
  } else if (!v.is_empty() && !v.is_error()) {
    items.push_back(v.display());
  }
  return items;
}

// No result means there is no objection: the sheet is missing, no rule covers the cell, or the
// entry passes.
std::optional<FailedCheck> check_validation(const Workbook& wb, std::size_t sheet,
                                            std::uint32_t row, std::uint32_t col,
                                            std::string_view text) {
  const cellwright_model::sheet::Sheet* sh = wb.sheet(sheet);
  if (sh == nullptr || sh->validations.empty()) return std::nullopt;
  const Validation* rule = governing_rule(*sh, row, col);
  if (rule == nullptr) return std::nullopt;
  const Value parsed = cellwright_core::parse::parse_input(text, wb.date_system).value;
  return judge(wb, sheet, *rule, row, col, text, parsed);
}

Result validation(Session& session, const Json& params) {
  auto ranges_r = target_ranges(session, params);
  if (failed(ranges_r)) return err(ranges_r);
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return err(sheet_r);
  const std::vector<RangeRef> ranges = std::get<std::vector<RangeRef>>(ranges_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  const bool clear = bool_param(params, "clear").value_or(false);
  std::optional<Validation> rule;
  if (!clear) {
    const auto type = str_param(params, "type");
    // Without a type there is no rule to build, so the dialog is requested and the workbook stays
    // unchanged.
    if (!type) {
      DocState* doc = session.active_doc();
      if (doc == nullptr) return EngineError::no_workbook();
      session.ui_requests.push_back(
          UiRequest{UiRequest::Kind::Dialog, "dataValidation", std::string("{}")});
      return Json();
    }
    Validation v;
    // The first cell of the first range becomes the anchor, so formula1 and formula2 are taken as
    // written for that cell.
    v.ranges = ranges;
    v.kind = kind_param(*type);
    v.op = operator_param(str_param(params, "operator").value_or("between"));
    // Stored without the leading "=", even if the caller sent one.
    v.f1 = std::string(strip_equals(str_param(params, "formula1").value_or("")));
    if (auto f2 = str_param(params, "formula2")) v.f2 = std::string(strip_equals(*f2));
    v.allow_blank = bool_param(params, "ignoreBlank").value_or(true);
    v.in_cell_dropdown = bool_param(params, "dropdown").value_or(true);
    v.input_title = text_param(params, "inputTitle");
    v.input_message = text_param(params, "inputMessage");
    v.error_title = text_param(params, "errorTitle");
    v.error_message = text_param(params, "errorMessage");
    const std::string_view style = str_param(params, "errorStyle").value_or("stop");
    v.error_style = style == "warning"       ? ErrorStyle::Warning
                    : style == "information" ? ErrorStyle::Information
                                             : ErrorStyle::Stop;
    v.show_input = true;
    v.show_error = true;
    rule = std::move(v);
  }
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sh = *std::get<Sheet*>(s);
    // The old rules must leave these cells before the new one is appended: governing_rule takes
    // the first match, so an older rule left in place would win. With `clear` set, this removal is
    // the whole job.
    remove_validation_cells(sh.validations, ranges);
    if (rule) sh.validations.push_back(*rule);
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json();
}

// Tests an entry without storing it. The answer holds just `ok` when it passes, and also the
// message, title and style of the alert when it fails.
Result validate_cmd(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  auto cell_r = cell_param(session, params, "cell");
  if (failed(cell_r)) return err(cell_r);
  const CellRef cell = std::get<std::optional<CellRef>>(cell_r).value_or(doc->selection.active);
  const std::string input = text_param(params, "input");
  const Workbook& wb = *doc->workbook;
  Json out = Json::object();
  // The check runs on the active sheet, at the active cell when the caller names none.
  const auto fail = check_validation(wb, wb.active_sheet, cell.row, cell.col, input);
  if (!fail) {
    out["ok"] = true;
    return out;
  }
  out["ok"] = false;
  out["message"] = fail->message;
  out["title"] = fail->rule.error_title;
  out["style"] = std::string(cellwright_model::features::name(fail->rule.error_style));
  return out;
}

Result circle_invalid(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const std::size_t si = wb.active_sheet;
  const cellwright_model::sheet::Sheet* sh = wb.sheet(si);
  Json invalid = Json::array();
  const auto used = sh ? sh->used_range() : std::nullopt;
  if (sh != nullptr && used) {
    for (const Validation& rule : sh->validations) {
      for (const RangeRef& range : rule.ranges) {
        // Clipping to the used range keeps a rule on whole columns from walking empty rows.
        const auto clipped = range.intersection(*used);
        if (!clipped) continue;
        // The limit counts visited cells, empty ones included, and starts again for each range of
        // each rule.
        std::uint64_t seen = 0;
        for (std::uint32_t row = clipped->start.row; row <= clipped->end.row && seen < kCircleLimit;
             ++row) {
          for (std::uint32_t col = clipped->start.col;
               col <= clipped->end.col && seen < kCircleLimit; ++col) {
            ++seen;
            const Cell* c = sh->cells.get(row, col);
            std::optional<FailedCheck> fail;
            if (c != nullptr && c->formula) {
              // A formula cell is judged by the value it shows, not by its formula text.
              const Value v = sh->value(row, col);
              const std::string shown = v.display();
              // A cell that shows nothing is passed over before judging, so blanks are not listed
              // even if the rule disallows them. The same holds for plain cells below.
              if (shown.empty()) continue;
              fail = judge(wb, si, rule, row, col, shown, v);
            } else {
              const std::string text = sh->input_text(row, col);
              if (text.empty()) continue;
              const Value parsed = cellwright_core::parse::parse_input(text, wb.date_system).value;
              // Plain cells are judged by the text a user would edit, parsed as in
              // check_validation. Here each rule covering the cell is asked, not just the
              // governing one.
              fail = judge(wb, si, rule, row, col, text, parsed);
            }
            if (fail) invalid.push_back(CellRef(row, col).a1());
          }
        }
      }
    }
  }
  Json out = Json::object();
  out["invalid"] = std::move(invalid);
  return out;
}

}  // namespace cellwright_engine::cmd::data
