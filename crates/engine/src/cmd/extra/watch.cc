// The watch window, the formula menus and the add-ins hint. The watch list lives in the
// workbook but outside the undo history: undo and redo carry the current list across.

#include "cellwright_formula/ast.h"
#include "cellwright_formula/parser.h"
#include "cmd/extra/extra.h"
#include "cmd/hooks.h"

namespace cellwright_engine::cmd::extra {

namespace {
// Keeps a list of watched cell addresses in the workbook under a reserved name and evaluates it on
// request, and answers the formula menus from the command journal or the general function command.
// The list is a JSON array of strings written through the stash helpers, and watch_of finds it
// again among the defined names. Because changes to it bypass transact, keep_watch_list has to be
// applied to a snapshot being restored, or the list would go back in time with the cells.
constexpr std::string_view kWatch = "_cw_watch";

const cellwright_model::workbook::DefinedName* watch_of(const Workbook& wb) {
  for (const auto& n : wb.names) {
    if (n.name == kWatch) return &n;
  }
  return nullptr;
}
}  // namespace

// The current list wins in each case: it replaces an older one, is added where the restored
// snapshot has none, and its absence removes the restored one.
Snapshot keep_watch_list(const Workbook& current, Snapshot restored) {
  const auto* a = watch_of(current);
  const auto* b = watch_of(*restored);
  if (a == nullptr && b == nullptr) return restored;
  if (a != nullptr && b != nullptr && *a == *b) return restored;
  // Snapshots are shared, so the change is made in a copy and the restored one stays as the
  // history holds it.
  auto copy = std::make_shared<Workbook>(*restored);
  std::erase_if(copy->names, [](const auto& n) { return n.name == kWatch; });
  if (a != nullptr) copy->names.push_back(*a);
  return copy;
}

Result watch_window(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  std::vector<std::string> list;
  const Json stored = stash_get(*doc->workbook, kWatch);
  if (stored.is_array()) {
    for (const auto& v : stored)
      if (v.is_string()) list.push_back(v.get<std::string>());
  }
  const auto add = str_param(params, "add");
  const auto remove = str_param(params, "remove");
  // Adding an address already listed changes nothing. The comparison is on the exact text, so "A1"
  // and "$A$1" are separate entries.
  if (add && std::find(list.begin(), list.end(), *add) == list.end()) list.emplace_back(*add);
  if (remove) std::erase(list, std::string(*remove));
  if (add || remove) {
    const Json value = list;
    // The size is checked before the workbook is copied, so a refused list leaves the document as
    // it was.
    if (!stash_fits(value))
      return bad("formulas.watchWindow", std::string_view("the watch list is full"));
    auto copy = std::make_shared<Workbook>(*doc->workbook);
    stash_set(*copy, kWatch, value);
    doc->workbook = std::move(copy);
  }
  const Workbook& wb = *doc->workbook;
  Json out = Json::array();
  for (const auto& text : list) {
    const SheetSplit split = split_sheet(text);
    std::size_t si = wb.active_sheet;
    // An entry without a sheet follows whichever sheet is active. A sheet name that is not found
    // also falls back to the active sheet, so each entry still yields a row.
    if (split.sheet) si = wb.sheet_index(*split.sheet).value_or(wb.active_sheet);
    const std::string_view address = split.sheet ? split.rest : std::string_view(text);
    cellwright_core::addr::CellRef at;
    if (auto p = cellwright_core::addr::parse_a1_prefix(address); p && p->rest.empty())
      at = cellwright_core::addr::CellRef(p->row, p->col);
    Json entry{{"cell", text}, {"value", nullptr}, {"formula", nullptr}};
    if (const auto* sheet = wb.sheet(si)) {
      entry["value"] = sheet->value(at.row, at.col).display();
      const auto* cell = sheet->cells.get(at.row, at.col);
      if (cell != nullptr && cell->formula) entry["formula"] = "=" + cell->formula->text();
    }
    out.push_back(std::move(entry));
  }
  return out;
}

Result recently_used(Session& session, const Json&) {
  std::vector<std::string> names;
  // Walking backwards puts the most recently used functions first. The limit is tested between
  // journal entries, not between the functions of one formula.
  for (auto it = session.journal.rbegin(); it != session.journal.rend() && names.size() < 10;
       ++it) {
    if (it->id != "cell.set") continue;
    // With exceptions turned off, malformed JSON gives a discarded value, which leaves the input
    // empty below instead of throwing.
    const Json p = Json::parse(it->params, nullptr, false);
    std::string_view input;
    if (const Json* v = p.is_discarded() ? nullptr : member(p, "input"); v && v->is_string())
      input = v->get_ref<const std::string&>();
    while (input.starts_with('=')) input.remove_prefix(1);
    auto parsed = cellwright_formula::parser::parse_syntax(input, false);
    const auto* expr = std::get_if<cellwright_formula::ast::Expr>(&parsed);
    if (expr == nullptr) continue;
    for (const std::string* f : expr->functions())
      if (std::find(names.begin(), names.end(), *f) == names.end()) names.push_back(*f);
  }
  return Json(names);
}

Result use_in_formula(Session& session, const Json& params) {
  const auto name = str_param(params, "name");
  if (!name) return bad("formulas.useInFormula", std::string_view("missing `name`"));
  // The formula is not entered into a cell here: the request asks the interface to start an edit
  // holding, for example, "=TaxRate".
  session.ui_requests.push_back(UiRequest{UiRequest::Kind::Edit, {}, "=" + std::string(*name)});
  return Json();
}

Result add_ins(Session&, const Json&) {
  return Json{
      {"addIns", Json::array()},
      {"hint", "Use the control channel (cellwright-cli mcp) or Automate \xE2\x80\xBA scripts"}};
}

Result function_category(Session& session, std::string_view category) {
  return execute(session, "formulas.functions", Json{{"category", std::string(category)}});
}

Result more_functions(Session& session, const Json& params) {
  return function_category(session, str_param(params, "category").value_or("Statistical"));
}

}  // namespace cellwright_engine::cmd::extra
