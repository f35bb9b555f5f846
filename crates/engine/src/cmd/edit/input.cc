/*
 * Turns text entered into a cell into what the cell stores: nothing, a value or a formula, with a
 * number format the text implies. input_to_cell tries its readings in a fixed order, and the first
 * that fits ends it: empty text, a cell formatted as text, a formula, a plain fraction, then the
 * general reading of numbers, dates and the rest. It hands the cell back and leaves storing it to
 * the caller, though it may add derived styles to the workbook. typed_percent is a separate step
 * that adjusts a finished cell and needs the text it came from.
 */
#include <cmath>

#include "cellwright_calc/arg_count.h"
#include "cellwright_core/date.h"
#include "cellwright_core/parse.h"
#include "cellwright_engine/display.h"
#include "cellwright_formula/ast.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_formula/parser.h"
#include "cellwright_functions/function.h"
#include "cellwright_functions/text.h"
#include "cellwright_numfmt/number_format.h"
#include "cmd/edit/edit.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// substr stops at the end of `s`, so a text shorter than the prefix just compares unequal.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A plain fraction, n/d with an optional sign, whole numbers of digits and a denominator not
// zero: what a person means by 1/2 in a cell formatted as a fraction, where elsewhere it is a
// date.
std::optional<double> plain_fraction(std::string_view text) {
  std::string_view t = plv_base::utf8::trim_white_space(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  // A second slash fails the digit test of the denominator, so "1/2/2024" is no fraction here and
  // is left to the date reading.
  const std::size_t slash = t.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto digits = [](std::string_view d) -> std::optional<double> {
    // Whole numbers of up to 15 digits are held exactly by a double.
    if (d.empty() || d.size() > 15) return std::nullopt;
    double x = 0;
    for (char c : d) {
      if (!plv_base::ascii::is_digit(c)) return std::nullopt;
      x = x * 10 + (c - '0');
    }
    return x;
  };
  const auto n = digits(t.substr(0, slash));
  const auto d = digits(t.substr(slash + 1));
  if (!n || !d || *d == 0) return std::nullopt;
  const double x = *n / *d;
  // The test for zero keeps "-0/5" from becoming a negative zero.
  return negative && x != 0 ? -x : x;
}

}  // namespace

// An equals sign is enough by itself. After a plus or minus a bracket or a letter must follow, so
// "-A1" and "+(2*3)" are formulas while "-5" is not.
bool is_formula_input(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '=') return true;
  if (text.size() <= 1 || (text[0] != '-' && text[0] != '+')) return false;
  // Text that reads as a number stays one, whatever its second character is.
  const std::string_view t = plv_base::ascii::trim_c_space(text);
  if (cellwright_core::parse::parse_number_text_in(t, cellwright_core::date::DateSystem::D1900))
    return false;
  return text[1] == '(' || ascii_letter(text[1]);
}

// There are three results: an error with a reason to show, no cell, or a cell. No cell comes back
// just for empty text where the style is the default; the caller then removes what was stored.
plv_base::Result<std::optional<Cell>, EngineError> input_to_cell(std::string_view text,
                                                                 std::size_t sheet_index,
                                                                 std::uint32_t row,
                                                                 std::uint32_t col, Workbook& wb,
                                                                 std::optional<std::int32_t> year) {
  cellwright_formula::install_model_syntax();
  // A cell holds at most 32,767 characters, as worksheet functions give and as the other
  // programs that read our files expect; a longer text is refused, not cut.
  if (text.size() > 32767 && std::holds_alternative<cellwright_core::value::CellError>(
                                 cellwright_functions::text::check_len(std::string(text)))) {
    return EngineError::failed("A cell can hold at most 32,767 characters; this text has more");
  }
  const Sheet* sheet = wb.sheet(sheet_index);
  const cellwright_model::style::StyleId style = sheet != nullptr ? sheet->style_id(row, col) : 0;
  if (text.empty()) {
    // Clearing a cell that has a style leaves a blank cell carrying it, so the formatting outlives
    // the content.
    if (style != 0) return std::optional<Cell>(Cell(Value(), {}, style));
    return std::optional<Cell>();
  }
  const std::string& code = wb.styles.get(style).num_fmt.text();
  // Comes before the formula test, so "=A1" typed into a cell formatted as text stays text.
  if (code == "@") return std::optional<Cell>(Cell(Value::text(text), {}, style));
  if (is_formula_input(text)) {
    // Only the equals sign is dropped; a leading minus is part of the formula, and "-A1" is parsed
    // whole.
    std::string ftext(text[0] == '=' ? text.substr(1) : text);
    cellwright_formula::parser::ParseResult parsed =
        cellwright_formula::parser::parse_syntax(ftext, false);
    // The reason given is the one for the text as typed: the closing parentheses tried below
    // are ours, and "=1+" is refused at the end of the formula, not at a ")" never typed.
    const auto* first = std::get_if<cellwright_formula::parser::ParseError>(&parsed);
    const std::string as_typed = first ? first->message : std::string();
    // Supplies missing closing parentheses one at a time, eight at most: "=SUM(MAX(A1" parses
    // after two.
    for (int tries = 0;
         std::holds_alternative<cellwright_formula::parser::ParseError>(parsed) && tries < 8;
         ++tries) {
      ftext.push_back(')');
      parsed = cellwright_formula::parser::parse_syntax(ftext, false);
    }
    if (std::holds_alternative<cellwright_formula::parser::ParseError>(parsed)) {
      return EngineError::failed("There's a problem with this formula: " + as_typed);
    }
    auto expr = std::make_shared<const cellwright_formula::ast::Expr>(
        std::get<cellwright_formula::ast::Expr>(std::move(parsed)));
    cellwright_model::cell::ExprHandle named = wb.name_call_case(expr);
    // A null handle means there is nothing to use in place of the parsed expression.
    if (!named) named = expr;
    if (auto m = cellwright_calc::arg_count::check(*named); !m)
      return EngineError::failed(m.error());
    Formula f = Formula::from_expr(named);
    cellwright_model::style::StyleId st = style;
    // A format already chosen for the cell is left alone. The start of the formula decides:
    // "=TODAY()+1" gets a date format, "=1+TODAY()" does not. The bracket in each prefix keeps
    // DATEVALUE from passing as DATE.
    if (code == "General") {
      const std::string u = plv_base::ascii::upper(f.text());
      std::optional<std::string> fmt;
      if (starts(u, "TODAY(") || starts(u, "DATE(") || starts(u, "EDATE(") ||
          starts(u, "EOMONTH(") || starts(u, "WORKDAY(")) {
        fmt = "m/d/yyyy";
      } else if (starts(u, "NOW(")) {
        fmt = "m/d/yyyy h:mm";
      } else if (starts(u, "TIME(")) {
        fmt = "h:mm AM/PM";
      }
      if (fmt)
        st = wb.styles.derive(style, [&](cellwright_model::style::Style& s) {
          s.num_fmt = cellwright_model::style::NumFmtCode(*fmt);
        });
    }
    Cell c = Cell::with_formula(std::move(f));
    c.style = st;
    return std::optional<Cell>(std::move(c));
  }
  // In a cell with a fraction format "1/2" is stored as 0.5, before the general reading can make a
  // date of it. Text with a leading apostrophe is passed on to that reading.
  if (text.front() != '\'' &&
      display::parsed(code).kind() == cellwright_numfmt::FormatKind::Fraction) {
    if (const auto x = plain_fraction(text))
      return std::optional<Cell>(Cell(Value::number(*x), {}, style));
  }
  auto rec = cellwright_core::parse::parse_input(
      text, wb.date_system, year ? *year : cellwright_core::parse::current_year());
  cellwright_model::style::StyleId st = style;
  // The format recognised in the text applies only where the cell had General.
  if (rec.format && code == "General") {
    const std::string fmt(*rec.format);
    st = wb.styles.derive(st, [&](cellwright_model::style::Style& s) {
      s.num_fmt = cellwright_model::style::NumFmtCode(fmt);
    });
  }
  // Text with a line break turns wrapping on. It derives from `st`, not from `style`, so a number
  // format set just above is kept.
  if (text.find('\n') != std::string_view::npos && !wb.styles.get(st).align.wrap) {
    st = wb.styles.derive(st, [](cellwright_model::style::Style& s) { s.align.wrap = true; });
  }
  return std::optional<Cell>(Cell(std::move(rec.value), {}, st));
}

// Typing 5 into a cell with a percent format should mean 5%, so the stored 5 becomes 0.05. A value
// below 1 in size is left as it is: 0.05 stays 0.05.
void typed_percent(std::string_view text, std::optional<Cell>& cell, const Workbook& wb) {
  if (!cell || cell->formula || !cell->value.is_number()) return;
  const double x = cell->value.as_number();
  // Written as a negated test so that a NaN, which fails every comparison, also leaves here.
  if (!(std::fabs(x) >= 1)) return;
  if (display::parsed(wb.styles.get(cell->style).num_fmt.text()).kind() !=
      cellwright_numfmt::FormatKind::Percentage)
    return;
  // Only a number written plainly (with an exponent or thousands separators at most) is a
  // count of percent: 5%, $5, dates, times and fractions mean what they say.
  const auto typed =
      cellwright_core::parse::parse_numeric(plv_base::utf8::trim_white_space(text), wb.date_system);
  if (!typed ||
      (typed->format && !starts(*typed->format, "0.00E") && !starts(*typed->format, "#,##0")))
    return;
  cell->value = Value::number(x / 100);
}

// A session clock of zero means none is set, and the system's time is used.
std::int32_t typed_year(const Session& session) {
  return cellwright_core::parse::year_of_clock(
      session.clock_ms ? session.clock_ms : cellwright_core::date::unix_now_ms());
}

// Null becomes empty text, which clears a cell. A string passes unchanged, so "=A1" in JSON is
// entered as a formula.
std::string json_to_input(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_boolean()) return value.get<bool>() ? "TRUE" : "FALSE";
  if (value.is_string()) return value.get<std::string>();
  return dump(value);
}

}  // namespace cellwright_engine::cmd::edit
