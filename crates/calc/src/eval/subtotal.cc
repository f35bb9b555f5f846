// SUBTOTAL and AGGREGATE: collect the values of their data arguments, leave
// out hidden rows, nested subtotals and errors as the function number and
// options ask, and hand the rest to the statistical aggregation core.
#include <cmath>

#include "cellwright_formula/parser.h"
#include "cellwright_functions/stat.h"
#include "eval/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_calc::eval {

std::shared_ptr<const Expr> formula_tree(const cellwright_model::cell::Formula& formula) {
  if (const auto& cached = formula.cached_expr()) return cached;
  if (formula.shared_expr()) return formula.expr_arc();
  auto parsed = cellwright_formula::parser::parse_syntax(formula.text(), false);
  if (parsed.index() != 0) return nullptr;
  return std::make_shared<const Expr>(std::get<0>(std::move(parsed)));
}

bool formula_calls_subtotal(const cellwright_model::cell::Formula& formula) {
  // Only the names called matter, which the shared tree holds as they are.
  auto tree = formula.shared_expr() ? formula.shared_expr() : formula_tree(formula);
  if (!tree) {
    // Text that does not parse cannot call anything; its upper-cased text is
    // still searched so that such a cell is treated as it was written.
    const std::string up = plv_base::ascii::upper(formula.text());
    return up.find("SUBTOTAL(") != std::string::npos || up.find("AGGREGATE(") != std::string::npos;
  }
  bool found = false;
  tree->walk([&](const Expr& x) {
    if (x.kind == ast::Kind::Call && (x.text_view() == "SUBTOTAL" || x.text_view() == "AGGREGATE")) found = true;
  });
  return found;
}

namespace {

std::uint32_t truncate_u32(double x) {
  const double t = std::trunc(x);
  if (!(t > 0)) return 0;
  if (t >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(t);
}

struct Skips {
  bool all_hidden = false;  // every hidden row
  bool filtered = false;    // rows hidden by a filter
  bool nested = true;
  bool errors = false;
};

bool row_hidden(const cellwright_model::sheet::Sheet& sh, std::uint32_t row) {
  auto it = sh.rows.find(row);
  return it != sh.rows.end() && it->second.hidden;
}

}  // namespace

Ev Evaluator::subtotal(bool aggregate, Args args) {
  const std::size_t n = args.size();
  if (n < (aggregate ? 3u : 2u)) return Ev(CellError::Value);
  auto fn_num = arg_num(args, 0, 0);
  if (fn_num.index() == 1) return Ev(std::get<1>(fn_num));
  std::uint32_t function = truncate_u32(std::get<0>(fn_num));
  Skips skips;
  std::size_t data_first = 1, data_end = n;
  bool takes_k = false;
  if (!aggregate) {
    if (function >= 101) {
      function -= 100;
      skips.all_hidden = true;
    } else {
      skips.filtered = true;
    }
    if (function < 1 || function > 11) return Ev(CellError::Value);
  } else {
    auto opt_num = arg_num(args, 1, 0);
    if (opt_num.index() == 1) return Ev(std::get<1>(opt_num));
    const std::uint32_t options = truncate_u32(std::get<0>(opt_num));
    if (function < 1 || function > 19) return Ev(CellError::Value);
    if (options <= 7) {
      skips.all_hidden = options % 2 == 1;
      skips.errors = options == 2 || options == 3 || options == 6 || options == 7;
      skips.nested = options <= 3;
    } else {
      skips.nested = false;
    }
    data_first = 2;
    if (function >= 14 && n >= 4) {
      data_end = 3;
      takes_k = true;
    }
  }

  std::vector<Value> values;
  for (std::size_t i = data_first; i < data_end; ++i) {
    Ev v = eval(args[i]);
    // As in Excel, neither function reads a reference over a span of sheets.
    if (v.is_lambda() || spans_sheets(v)) return Ev(CellError::Value);
    if (v.is_value()) {
      const Value& x = v.value();
      // AGGREGATE's functions 1 to 13 read references only, as in Excel:
      // an array or a number in their place is #VALUE!, an error is passed on.
      if (aggregate && function <= 13) return x.is_error() && !x.is_array() ? v : Ev(CellError::Value);
      if (x.is_array()) {
        for (const Value& el : x.as_array().data) {
          if (!(skips.errors && el.is_error())) values.push_back(el);
        }
      } else {
        values.push_back(x);
      }
      continue;
    }
    for (const SheetArea& area : v.areas()) {
      const RangeRef r = trim(area);
      if (r.cell_count() > kMaxCells || values.size() + r.cell_count() > kMaxCells) return Ev(CellError::Num);
      const auto* sh = workbook().sheet(area.sheet);
      for (std::uint32_t row = r.start.row;; ++row) {
        const bool skip_row =
            sh && ((skips.all_hidden && row_hidden(*sh, row)) || (skips.filtered && sh->is_row_filtered(row)));
        if (!skip_row) {
          for (std::uint32_t col = r.start.col;; ++col) {
            const auto* cell = sh ? sh->cells.get(row, col) : nullptr;
            const bool nested = skips.nested && cell && cell->formula && formula_calls_subtotal(*cell->formula);
            if (!nested) {
              Value x = host_.cell_value(area.sheet, row, col);
              if (!(skips.errors && x.is_error())) values.push_back(std::move(x));
            }
            if (col == r.end.col) break;
          }
        }
        if (row == r.end.row) break;
      }
    }
  }
  if (takes_k) return Ev(cellwright_functions::stat::aggregate_values_k(function, values, value(args[3])));
  return Ev(cellwright_functions::stat::aggregate_values(function, values));
}

}  // namespace cellwright_calc::eval
