// AutoSum over the numbers beside a cell or below a block, Insert Function, and the list of
// worksheet functions a user can pick.
#include <algorithm>

#include "cellwright_functions/function.h"
#include "cmd/edit/edit.h"
#include "cmd/formulas/formulas.h"
#include "cmd/params.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::formulas {

namespace {

using cellwright_functions::Category;

std::string_view category_name(Category c) {
  switch (c) {
    case Category::Financial:
      return "Financial";
    case Category::Logical:
      return "Logical";
    case Category::Text:
      return "Text";
    case Category::DateTime:
      return "DateTime";
    case Category::Lookup:
      return "Lookup";
    case Category::MathTrig:
      return "MathTrig";
    case Category::Statistical:
      return "Statistical";
    case Category::Engineering:
      return "Engineering";
    case Category::Information:
      return "Information";
    case Category::Database:
      return "Database";
    case Category::Compatibility:
      return "Compatibility";
    case Category::Web:
      return "Web";
    case Category::Cube:
      return "Cube";
    case Category::AddIn:
      return "AddIn";
  }
  return "MathTrig";
}

struct EvaluatorFn {
  const char* name;
  const char* category;
  const char* signature;
  const char* description;
};

// The functions the evaluator handles itself, listed so that pickers show them too.
constexpr EvaluatorFn kEvaluatorFunctions[] = {
    {"IF", "Logical", "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value if a condition is true and another if it's false."},
    {"IFS", "Logical", "IFS(test1, value1, ...)", "Returns the value of the first true condition."},
    {"IFERROR", "Logical", "IFERROR(value, value_if_error)",
     "Returns a fallback when a value is an error."},
    {"IFNA", "Logical", "IFNA(value, value_if_na)", "Returns a fallback when a value is #N/A."},
    {"CHOOSE", "Lookup", "CHOOSE(index_num, value1, [value2], ...)",
     "Picks a value from a list by position."},
    {"SWITCH", "Logical", "SWITCH(expression, value1, result1, ..., [default])",
     "Matches a value against a list of cases."},
    {"ROW", "Lookup", "ROW([reference])", "Row number of a reference."},
    {"COLUMN", "Lookup", "COLUMN([reference])", "Column number of a reference."},
    {"ROWS", "Lookup", "ROWS(array)", "Number of rows in a reference or array."},
    {"COLUMNS", "Lookup", "COLUMNS(array)", "Number of columns in a reference or array."},
    {"OFFSET", "Lookup", "OFFSET(reference, rows, cols, [height], [width])",
     "A reference shifted from a starting point."},
    {"INDIRECT", "Lookup", "INDIRECT(ref_text, [a1])", "The reference named by a text string."},
    {"INDEX", "Lookup", "INDEX(array, row_num, [column_num], [area_num])",
     "The value or reference at a position."},
    {"SUBTOTAL", "MathTrig", "SUBTOTAL(function_num, ref1, ...)",
     "A subtotal that can skip hidden rows."},
    {"AGGREGATE", "MathTrig", "AGGREGATE(function_num, options, ref1, ...)",
     "An aggregate that can skip hidden rows and errors."},
    {"TEXT", "Text", "TEXT(value, format_text)", "Formats a number as text."},
    {"LET", "Logical", "LET(name1, value1, ..., calculation)", "Names intermediate results."},
    {"LAMBDA", "Logical", "LAMBDA([parameter1, ...], calculation)",
     "Creates a reusable custom function."},
    {"MAP", "Logical", "MAP(array1, ..., lambda)", "Applies a LAMBDA to each value."},
    {"REDUCE", "Logical", "REDUCE(initial_value, array, lambda)",
     "Accumulates an array into one value."},
    {"SCAN", "Logical", "SCAN(initial_value, array, lambda)", "Running accumulation of an array."},
    {"BYROW", "Logical", "BYROW(array, lambda)", "Applies a LAMBDA to each row."},
    {"BYCOL", "Logical", "BYCOL(array, lambda)", "Applies a LAMBDA to each column."},
    {"MAKEARRAY", "Logical", "MAKEARRAY(rows, cols, lambda)", "Builds an array from a LAMBDA."},
    {"CELL", "Information", "CELL(info_type, [reference])", "Information about a cell."},
    {"ISREF", "Information", "ISREF(value)", "TRUE for references."},
    {"ISFORMULA", "Information", "ISFORMULA(reference)", "TRUE when the cell has a formula."},
    {"FORMULATEXT", "Lookup", "FORMULATEXT(reference)", "The formula of a cell as text."},
    {"SHEET", "Information", "SHEET([value])", "Sheet number."},
    {"SHEETS", "Information", "SHEETS([reference])", "Number of sheets."},
    {"AREAS", "Lookup", "AREAS(reference)", "Number of areas in a reference."},
    {"TRIMRANGE", "Lookup", "TRIMRANGE(range, [trim_rows], [trim_cols])",
     "A range or array without its blank outer rows and columns."},
    {"ISOMITTED", "Information", "ISOMITTED(argument)",
     "TRUE when a LAMBDA argument was left out."},
};

Json entry(std::string_view name, std::string_view category, std::string_view signature,
           std::string_view description) {
  Json e = Json::object();
  e["name"] = name;
  e["category"] = category;
  e["signature"] = signature;
  e["description"] = description;
  return e;
}

void begin_edit(Session& session, std::string text) {
  session.ui_requests.push_back(UiRequest{UiRequest::Kind::Edit, {}, std::move(text)});
}

}  // namespace

const Json& function_list() {
  static const Json list = [] {
    std::vector<Json> out;
    std::vector<std::string> names;
    for (const auto& row : cellwright_functions::registry::rows()) {
      out.push_back(entry(row.name, category_name(row.category), row.signature, row.description));
      names.push_back(row.name);
    }
    for (const auto& f : kEvaluatorFunctions) {
      if (std::find(names.begin(), names.end(), f.name) != names.end()) continue;
      out.push_back(entry(f.name, f.category, f.signature, f.description));
      names.emplace_back(f.name);
    }
    std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
      return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
    });
    return Json(std::move(out));
  }();
  return list;
}

Result list_functions(Session&, const Json& params) {
  const auto cat = str_param(params, "category");
  const auto search = str_param(params, "search");
  const std::string c = cat ? plv_base::ascii::lower(*cat) : std::string();
  const std::string q = search ? plv_base::ascii::lower(*search) : std::string();
  Json out = Json::array();
  for (const auto& e : function_list()) {
    if (cat && plv_base::ascii::lower(e["category"].get_ref<const std::string&>()) != c) continue;
    if (search &&
        plv_base::ascii::lower(e["name"].get_ref<const std::string&>()).find(q) ==
            std::string::npos &&
        plv_base::ascii::lower(e["description"].get_ref<const std::string&>()).find(q) ==
            std::string::npos)
      continue;
    out.push_back(e);
  }
  return out;
}

Result insert_function(Session& session, const Json& params) {
  if (auto name = str_param(params, "name")) {
    begin_edit(session, "=" + plv_base::ascii::upper(*name) + "(");
  } else {
    session.ui_requests.push_back(
        UiRequest{UiRequest::Kind::Dialog, "insertFunction", std::string("{}")});
  }
  return Json();
}

Result auto_sum(Session& session, const Json& params) {
  const std::string fn = plv_base::ascii::upper(str_param(params, "function").value_or("SUM"));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  const Sheet* sheet = doc->workbook->sheet(si);
  if (sheet == nullptr) return EngineError::no_workbook();
  RangeRef target = doc->selection.current();
  if (params.is_object() && params.contains("range")) {
    auto r = target_range(session, params);
    if (auto* e = std::get_if<EngineError>(&r)) return *e;
    target = std::get<RangeRef>(r);
  }
  auto number = [&](std::uint32_t r, std::uint32_t c) { return sheet->value(r, c).is_number(); };
  auto empty = [&](std::uint32_t r, std::uint32_t c) { return sheet->value(r, c).is_empty(); };
  // A subtotal is a cell whose whole formula is one SUM or SUBTOTAL call over cells of its own
  // line before it (above it for a column, left of it for a row). A run of numbers ends at
  // one, as in Excel, so that a total under a subtotalled list does not count its rows twice;
  // a run that starts at one is a grand total of the subtotals it meets. A SUM across a row
  // (a row's total in a column of them) is no subtotal of the column.
  auto subtotal = [&](std::uint32_t r, std::uint32_t c, bool column) {
    const auto* cell = sheet->cells.get(r, c);
    if (cell == nullptr || !cell->formula) return false;
    const std::string& text = cell->formula->text();
    if (!plv_base::ascii::istarts_with(text, "SUM(") &&
        !plv_base::ascii::istarts_with(text, "SUBTOTAL("))
      return false;
    // Parsed afresh, so that its references count from row and column 0.
    const auto tree = cellwright_model::cell::Formula::create(text).expr_arc();
    namespace ast = cellwright_formula::ast;
    if (!tree || tree->kind != ast::Kind::Call) return false;
    bool any = false;
    for (const auto& arg : tree->children) {
      if (arg.kind != ast::Kind::Ref) continue;
      if (arg.ref->sheet.kind != ast::SheetSel::Kind::Current) return false;
      const RangeRef area = arg.ref->range();
      const bool before = column ? area.start.col == c && area.end.col == c && area.end.row < r
                                 : area.start.row == r && area.end.row == r && area.end.col < c;
      if (!before) return false;
      any = true;
    }
    return any;
  };
  // The call over a range: over a list whose filter hides some of its rows, Excel's AutoSum
  // totals the rows shown, writing SUBTOTAL with the function's number instead of the
  // function itself, so the total matches what the list shows.
  auto call_over = [&](const RangeRef& r) {
    constexpr std::pair<std::string_view, int> kSubtotal[] = {
        {"SUM", 9}, {"AVERAGE", 1}, {"COUNT", 2}, {"COUNTA", 3}, {"MAX", 4}, {"MIN", 5}};
    const auto code = std::find_if(std::begin(kSubtotal), std::end(kSubtotal),
                                   [&](const auto& k) { return k.first == fn; });
    bool filtered = false;
    for (auto it = sheet->rows.lower_bound(r.start.row);
         code != std::end(kSubtotal) && !filtered && it != sheet->rows.end() &&
         it->first <= r.end.row;
         ++it)
      filtered = it->second.hidden && sheet->is_row_filtered(it->first);
    if (filtered) return "SUBTOTAL(" + std::to_string(code->second) + "," + r.a1() + ")";
    return fn + "(" + r.a1() + ")";
  };
  // The call summing for the cell T by the column rule (numbers above, one blank bridged)
  // or, failing it, by the row rule (numbers to the left); none when neither applies.
  auto arguments = [&](CellRef t, bool rows_too) -> std::optional<std::string> {
    // n cells lie before T on its line; at(i) is the i-th of them walking away from T. Only
    // the column rule bridges a blank.
    const auto run = [&](std::uint32_t n, bool column, auto at) -> std::optional<std::string> {
      const auto [r0, c0] = at(0);
      if (!number(r0, c0)) return std::nullopt;
      const bool grand = subtotal(r0, c0, column);
      std::uint32_t last = 0;
      std::vector<CellRef> totals;
      if (grand) totals.push_back(CellRef(r0, c0));
      for (std::uint32_t i = 1; i < n; ++i) {
        const auto [r, c] = at(i);
        const bool sub = number(r, c) && subtotal(r, c, column);
        if (number(r, c) && (grand || !sub)) {
          last = i;
          if (sub) totals.push_back(CellRef(r, c));
          continue;
        }
        if (!column || !empty(r, c) || i + 1 >= n) break;
        const auto [nr, nc] = at(i + 1);
        if (!number(nr, nc) || (!grand && subtotal(nr, nc, column))) break;
      }
      if (grand) {
        std::string list;
        for (const auto& cell : totals) list += (list.empty() ? "" : ",") + cell.a1();
        return fn + "(" + list + ")";
      }
      const auto [fr, fc] = at(last);
      return call_over(RangeRef(CellRef(std::min(fr, r0), std::min(fc, c0)),
                                CellRef(std::max(fr, r0), std::max(fc, c0))));
    };
    if (t.row > 0) {
      if (auto a = run(t.row, true, [&](std::uint32_t i) {
            return std::pair<std::uint32_t, std::uint32_t>(t.row - 1 - i, t.col);
          }))
        return a;
    }
    if (rows_too && t.col > 0) {
      return run(t.col, false, [&](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(t.row, t.col - 1 - i);
      });
    }
    return std::nullopt;
  };

  if (target.start == target.end) {
    const CellRef t = target.start;
    const std::optional<std::string> sum = arguments(t, true);
    if (!sum) {
      begin_edit(session, "=" + fn + "()");
      return Json();
    }
    const std::string formula = "=" + *sum;
    if (auto enter = bool_param(params, "enter"); enter && !*enter) {
      begin_edit(session, formula);
    } else {
      Json p = Json::object();
      p["cell"] = t.a1();
      p["input"] = formula;
      Result r = cmd::execute(session, "cell.set", std::move(p));
      if (auto* e = std::get_if<EngineError>(&r)) return *e;
    }
    Json out = Json::object();
    out["formula"] = formula;
    return out;
  }

  const auto used = sheet->cells.used_range();
  if (!used) return Json();
  const std::uint32_t r0 = target.start.row, r1 = target.end.row, c0 = target.start.col;
  const std::uint32_t last_col = std::min(target.end.col, used->end.col);
  bool last_empty = true;
  for (std::uint32_t c = c0; c <= last_col && last_empty; ++c) last_empty = empty(r1, c);
  std::uint32_t totals_row, data_end;
  if (last_empty) {
    totals_row = r1;
    data_end = r1 > 0 ? r1 - 1 : 0;
  } else {
    if (r1 == cellwright_core::addr::kMaxRow)
      return EngineError::failed("There's no room below the selection for the totals.");
    totals_row = r1 + 1;
    data_end = r1;
  }
  // An empty row selected on its own is a row of totals for what stands above it, each cell's
  // numbers found as for one cell; it is never its own data, which would make each total
  // read itself.
  const bool own_rule = last_empty && r0 == r1;
  std::vector<std::pair<std::uint32_t, std::string>> totals;  // column, call
  for (std::uint32_t c = c0; c <= last_col; ++c) {
    if (own_rule) {
      if (auto a = arguments(CellRef(totals_row, c), false)) totals.emplace_back(c, *a);
    } else {
      const RangeRef part(CellRef(std::min(r0, data_end), c), CellRef(std::max(r0, data_end), c));
      totals.emplace_back(c, call_over(part));
    }
  }
  if (totals.empty()) return Json();
  const std::int32_t year = edit::typed_year(session);
  return cmd::transact(session, [&](Ctx& ctx) -> Result {
    for (const auto& [c, args] : totals) {
      const std::string text = "=" + args;
      auto content = edit::input_to_cell(text, si, totals_row, c, ctx.workbook, year);
      if (auto* e = std::get_if<EngineError>(&content)) return *e;
      auto s = ctx.sheet_mut(si);
      if (auto* e = std::get_if<EngineError>(&s)) return *e;
      Sheet& out = *std::get<Sheet*>(s);
      if (auto& cell = std::get<std::optional<cellwright_model::cell::Cell>>(content)) {
        out.set_cell(totals_row, c, std::move(*cell));
      } else {
        out.remove_cell(totals_row, c);
      }
      ctx.changed.push_back(Changed{si, totals_row, c});
    }
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::formulas
