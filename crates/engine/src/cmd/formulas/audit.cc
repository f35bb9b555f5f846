// Formula auditing and evaluation: direct precedents and dependents from the dependency graph,
// the formula view, error checking, Evaluate Formula's steps and one-off evaluation; and the
// calculation commands.
#include <algorithm>
#include <cmath>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cmd/formulas/formulas.h"
#include "cmd/inspect/inspect.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::formulas {

namespace {

namespace ast = cellwright_formula::ast;
using cellwright_model::workbook::CalcMode;

constexpr std::size_t kMaxSteps = 200;
constexpr std::size_t kMaxErrors = 10000;

// An index past the last sheet gives null rather than an error. It is compared as 64 bits before
// it is narrowed to size_t.
Json sheet_name(const Workbook& wb, std::uint64_t index) {
  const Sheet* s = index < wb.sheets.size() ? wb.sheet(static_cast<std::size_t>(index)) : nullptr;
  return s != nullptr ? Json(s->name) : Json(nullptr);
}

// Without a "cell" parameter this is the active cell of the selection. A cell is returned only
// when a workbook is open, so callers that have one may use active_doc() without checking it
// again.
Or<CellRef> the_cell(const Session& session, const Json& params) {
  auto c = cell_param(session, params, "cell");
  if (auto* e = std::get_if<EngineError>(&c)) return *e;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  return std::get<std::optional<CellRef>>(c).value_or(doc->selection.active);
}

}  // namespace

Result trace_precedents(Session& session, const Json& params) {
  auto c = the_cell(session, params);
  if (auto* e = std::get_if<EngineError>(&c)) return *e;
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const CellRef cell = std::get<CellRef>(c);
  Json out = Json::array();
  for (const auto& p :
       doc->calc.graph.precedents_of(cellwright_calc::SheetCell{wb.active_sheet, cell})) {
    Json one = Json::object();
    one["sheet"] = sheet_name(wb, p.sheet);
    one["range"] = p.range.a1();
    out.push_back(std::move(one));
  }
  return out;
}

Result trace_dependents(Session& session, const Json& params) {
  auto c = the_cell(session, params);
  if (auto* e = std::get_if<EngineError>(&c)) return *e;
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const CellRef cell = std::get<CellRef>(c);
  std::vector<cellwright_calc::SheetCell> deps;
  doc->calc.graph.dependents(wb.active_sheet, cell.row, cell.col, deps);
  // Orders by sheet, then row, then column, so the list comes out sheet by sheet in reading order.
  auto key = [](const cellwright_calc::SheetCell& s) {
    return std::tuple(s.sheet, s.cell.row, s.cell.col);
  };
  std::sort(deps.begin(), deps.end(),
            [&](const auto& a, const auto& b) { return key(a) < key(b); });
  // unique drops only equal neighbours, so the sort has to come first for a cell to be listed
  // once.
  deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
  Json out = Json::array();
  for (const auto& d : deps) {
    Json one = Json::object();
    one["sheet"] = sheet_name(wb, d.sheet);
    one["cell"] = d.cell.a1();
    out.push_back(std::move(one));
  }
  return out;
}

// The trace commands return lists and leave nothing in the session, so there is no state to clear
// here.
Result remove_arrows(Session&, const Json&) { return Json(); }

Result show_formulas(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  const Sheet* sheet = doc->workbook->sheet(si);
  // Without "on" the command flips the sheet's present setting. The value is settled before the
  // transaction, so the same one is stored and reported.
  bool on = bool_param(params, "on").value_or(sheet == nullptr || !sheet->show_formulas);
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->show_formulas = on;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  out["on"] = on;
  return out;
}

// Walks the stored cells of each sheet in workbook order and lists those whose value is an error.
// The circular list comes from what the last calculation left in doc->calc; nothing is
// recalculated here.
Result error_checking(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  Json errors = Json::array();
  const RangeRef whole(CellRef(0, 0),
                       CellRef(cellwright_core::addr::kMaxRow, cellwright_core::addr::kMaxCol));
  // The cap is tested here as well as in the inner loop, because the break below leaves only the
  // current sheet. Together they keep the list at 10000 entries or fewer.
  for (std::size_t si = 0; si < wb.sheets.size() && errors.size() < kMaxErrors; ++si) {
    const Sheet& sheet = *wb.sheet(si);
    for (auto pc : sheet.cells.iter_range(whole)) {
      if (!pc.cell.value.is_error()) continue;
      Json one = Json::object();
      one["sheet"] = sheet.name;
      one["cell"] = pc.pos.a1();
      one["error"] = pc.cell.value.display();
      // An error value that stands in the cell without a formula is reported with a null formula.
      one["formula"] = pc.cell.formula ? Json("=" + pc.cell.formula->text()) : Json(nullptr);
      errors.push_back(std::move(one));
      if (errors.size() >= kMaxErrors) break;
    }
  }
  Json circular = Json::array();
  for (const auto& c : doc->calc.circular) {
    const Sheet* s =
        c.sheet < wb.sheets.size() ? wb.sheet(static_cast<std::size_t>(c.sheet)) : nullptr;
    circular.push_back((s != nullptr ? s->name : std::string()) + "!" + c.cell.a1());
  }
  Json out = Json::object();
  out["errors"] = std::move(errors);
  out["circular"] = std::move(circular);
  return out;
}

// Parses the formula, evaluates chosen parts of its tree one by one in the place of the cell, then
// evaluates the whole. The workbook is only read, so stored values stay as they are.
Result evaluate_formula(Session& session, const Json& params) {
  auto c = the_cell(session, params);
  if (auto* e = std::get_if<EngineError>(&c)) return *e;
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const std::size_t si = wb.active_sheet;
  const CellRef cell = std::get<CellRef>(c);
  std::string text;
  // A formula passed in takes precedence over the stored one, but it is still evaluated as if it
  // stood in `cell`. Its leading equals signs are dropped, and one is put back in the reply.
  if (auto f = str_param(params, "formula")) {
    std::string_view rest = *f;
    while (rest.starts_with('=')) rest.remove_prefix(1);
    text = std::string(rest);
  } else {
    const Sheet* sheet = wb.sheet(si);
    const auto* stored = sheet != nullptr ? sheet->cells.get(cell.row, cell.col) : nullptr;
    if (stored == nullptr || !stored->formula)
      return EngineError::failed("The cell has no formula.");
    text = stored->formula->text();
  }
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  if (auto* pe = std::get_if<cellwright_formula::parser::ParseError>(&parsed))
    return EngineError::failed(pe->message);
  const ast::Expr& expr = std::get<ast::Expr>(parsed);
  // These pointers lead into the tree held by `parsed`, which must stay alive and unchanged until
  // the steps have been evaluated.
  std::vector<const ast::Expr*> nodes;
  expr.walk([&](const ast::Expr& e) {
    // Only references, operators with two sides and calls become steps. For SUM(A1:A3)*2 the
    // literal 2 gets no step of its own.
    if (e.kind == ast::Kind::Ref || e.kind == ast::Kind::Binary || e.kind == ast::Kind::Call)
      nodes.push_back(&e);
  });
  // Steps run from the last node walked to the first. The limit is applied after the reversal, so
  // a longer list loses the nodes that were walked first.
  std::reverse(nodes.begin(), nodes.end());
  if (nodes.size() > kMaxSteps) nodes.resize(kMaxSteps);
  // One time value serves all the steps and the result, so that they agree with each other.
  const auto now = doc->calc.fixed_now;
  Json steps = Json::array();
  for (const ast::Expr* n : nodes) {
    Json one = Json::object();
    one["expression"] = cellwright_formula::printer::print(*n);
    one["value"] = inspect::value_json(
        cellwright_calc::recalc::evaluate_expr(wb, si, cell.row, cell.col, *n, now));
    steps.push_back(std::move(one));
  }
  Json out = Json::object();
  out["formula"] = "=" + text;
  out["steps"] = std::move(steps);
  // The result is computed from the whole expression, not from the last step, so cutting the steps
  // to 200 doesn't affect it.
  out["result"] = inspect::value_json(
      cellwright_calc::recalc::evaluate_expr(wb, si, cell.row, cell.col, expr, now));
  return out;
}

Result evaluate(Session& session, const Json& params) {
  const auto formula = str_param(params, "formula");
  if (!formula) return bad("formulas.evaluate", std::string_view("missing `formula`"));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::size_t si = wb.active_sheet;
  // The sheet is settled before the cell is read: for "Data!B2" both the reading of the cell and
  // the evaluation use the index of Data. Text without a sheet stays on the active one, and an
  // unknown sheet is an error.
  if (auto cell_text = str_param(params, "cell")) {
    const SheetSplit split = split_sheet(*cell_text);
    if (split.sheet) {
      auto i = wb.sheet_index(*split.sheet);
      if (!i) return bad("cell", "no sheet named `" + *split.sheet + "`");
      si = *i;
    }
  }
  auto c = cell_param_on(session, params, "cell", si);
  if (auto* e = std::get_if<EngineError>(&c)) return *e;
  // With no cell given, the formula is evaluated as if it stood in the active cell.
  const CellRef cell = std::get<std::optional<CellRef>>(c).value_or(doc->selection.active);
  return inspect::value_json(
      cellwright_calc::recalc::evaluate(wb, si, cell.row, cell.col, *formula, doc->calc.fixed_now));
}

Result calc_now(Session& session, const Json&) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // The open workbook is shared as const, so the recalculation runs on a copy that then takes its
  // place. Whoever still holds the old pointer goes on seeing the old values. This doesn't go
  // through transact, unlike the option changes below.
  Workbook copy(*doc->workbook);
  doc->calc.recalc_all(copy);
  doc->workbook = std::make_shared<const Workbook>(std::move(copy));
  Json out = Json::object();
  out["cells"] = doc->calc.formula_count;
  return out;
}

// Each option is optional, and one that is absent stays as it was. The reply lists all four
// settings as they stand after the change.
Result calc_options(Session& session, const Json& params) {
  std::optional<CalcMode> mode;
  const auto mode_text = str_param(params, "mode");
  // An absent or unknown mode matches none of these, so `mode` stays empty and the workbook keeps
  // its mode without an error.
  if (mode_text == "automatic") mode = CalcMode::Automatic;
  if (mode_text == "automaticExceptTables") mode = CalcMode::AutomaticExceptTables;
  if (mode_text == "manual") mode = CalcMode::Manual;
  const auto iterative = bool_param(params, "iterative");
  const auto max_it = u32_param(params, "maxIterations");
  const auto max_change = f64_param(params, "maxChange");
  Json out = Json::object();
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    auto& calc = ctx.workbook.calc;
    // A copy taken before the edits, so that a setting sent again with its old value doesn't count
    // as a change.
    const auto before = calc;
    if (mode) calc.mode = *mode;
    if (iterative) calc.iterative = *iterative;
    // Out of range counts are pulled to the nearest limit: 0 becomes 1 and 40000 becomes 32767.
    if (max_it) calc.max_iterations = std::clamp<std::uint32_t>(*max_it, 1, 32767);
    // The sign is dropped, so -0.01 is stored as 0.01. Infinity and NaN are ignored.
    if (max_change && std::isfinite(*max_change)) calc.max_change = std::fabs(*max_change);
    const bool changed = calc.iterative != before.iterative ||
                         calc.max_iterations != before.max_iterations ||
                         calc.max_change != before.max_change;
    // Asking for automatic recalculates even if that was already the mode. Otherwise a changed
    // iteration setting is what triggers it, and not while the mode is manual.
    ctx.full_recalc = mode_text == "automatic" || (calc.mode != CalcMode::Manual && changed);
    // Filled inside the transaction so that the caller sees the stored values, after clamping. On
    // failure `out` is dropped and the error is returned.
    out["mode"] = cellwright_model::workbook::calc_mode_name(calc.mode);
    out["iterative"] = calc.iterative;
    out["maxIterations"] = calc.max_iterations;
    out["maxChange"] = calc.max_change;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return out;
}

}  // namespace cellwright_engine::cmd::formulas
