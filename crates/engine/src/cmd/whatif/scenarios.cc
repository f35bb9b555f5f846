// Scenarios: named sets of values for up to 32 changing cells, kept with the workbook in one
// hidden name so that they are saved, copied and undone with it.
#include <algorithm>
#include <cctype>

#include "cellwright_formula/printer.h"
#include "cmd/edit/edit.h"
#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::whatif {

namespace {

using cellwright_model::workbook::DefinedName;

// Keeps named sets of cell values inside the workbook and offers commands to list, add, show and
// delete them. The whole list is one JSON text, cut into quoted pieces joined by `&` so that it
// can stand as the formula of a defined name. Each command loads the full list from that name;
// adding and deleting change the loaded list and write it back whole within a transaction. Showing
// leaves the list alone and writes a scenario's values into the cells of its sheet. A scenario is
// identified by its name and sheet together, without regard to ASCII case.
constexpr std::string_view kStashName = "_cw_scenarios";
constexpr std::size_t kPiece = 250;
constexpr std::size_t kMaxScenarios = 1000;
constexpr std::size_t kMaxChanging = 32;

std::size_t scalar_count(std::string_view s) {
  // Counts characters of UTF-8 text by skipping continuation bytes, those of the form 10xxxxxx. A
  // two-byte letter such as é thus counts once.
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string dump_json(const Json& j) {
  // Bytes that are not valid UTF-8 become replacement characters; with the default handler the
  // dump would throw.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string active_sheet_name(const Workbook& wb) {
  const auto* s = wb.sheet(wb.active_sheet);
  return s != nullptr ? s->name : std::string();
}

std::string cells_text(const std::vector<CellRef>& cells) {
  std::string out;
  for (const CellRef& c : cells) {
    if (!out.empty()) out += ",";
    out += c.a1();
  }
  return out;
}

// The view returned points into `params`, so it must not outlive them.
Or<std::string_view> name_param(const Json& params, std::string_view id) {
  const Json* v = member(params, "name");
  if (v == nullptr || !v->is_string()) return bad(id, std::string("missing `name`"));
  return std::string_view(v->get_ref<const std::string&>());
}

}  // namespace

// Builds the formula text that decode_stash reads back. A JSON text of 600 characters becomes
// three literals of 250, 250 and 100 characters, joined by `&`. The limit counts characters before
// quotes are doubled.
std::string encode_stash(const std::vector<Scenario>& list) {
  std::string json = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Scenario& s = list[i];
    if (i > 0) json += ",";
    json += "{\"name\":" + dump_json(s.name) + ",\"sheet\":" + dump_json(s.sheet) +
            ",\"changing\":" + dump_json(s.changing) + ",\"values\":" + dump_json(s.values) +
            ",\"comment\":" + dump_json(s.comment) + "}";
  }
  json += "]";
  // Pieces of at most 250 characters, never cutting a character's bytes apart.
  std::string out;
  std::size_t at = 0;
  while (at < json.size()) {
    std::size_t end = at, chars = 0;
    while (end < json.size() && chars < kPiece) {
      // `end` moves over one lead byte and then its continuation bytes, so it stops only at the
      // start of a character or at the end of the text.
      ++end;
      while (end < json.size() && (static_cast<unsigned char>(json[end]) & 0xC0) == 0x80) ++end;
      ++chars;
    }
    if (!out.empty()) out += "&";
    out += "\"";
    for (std::size_t k = at; k < end; ++k) {
      // Inside a literal a quote is written twice, so `{"name"` is stored as `{""name""`.
      if (json[k] == '"') out += "\"";
      out += json[k];
    }
    out += "\"";
    at = end;
  }
  return out;
}

// Joins the contents of all quoted literals and ignores everything between them, such as `&` or
// spaces. For `"ab""c"&"d"` the result is `ab"cd`: the doubled quote gives one quote, and the
// quote before `&` closes the literal.
std::string decode_stash(std::string_view formula) {
  std::string out;
  bool inside = false;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    const char c = formula[i];
    if (!inside) {
      if (c == '"') inside = true;
      continue;
    }
    if (c != '"') {
      // A quote followed by another is content. This is why two literals need something between
      // them: if they touched, their quotes would read as one doubled quote.
      out += c;
    } else if (i + 1 < formula.size() && formula[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      inside = false;
    }
  }
  return out;
}

// Parses without exceptions and gives an empty list for text that is not a JSON array. The result
// is all or nothing: a single malformed entry discards the entries already read as well.
std::vector<Scenario> scenarios_of_text(std::string_view json) {
  const Json parsed = Json::parse(json, nullptr, false);
  std::vector<Scenario> list;
  if (parsed.is_discarded() || !parsed.is_array()) return list;
  for (const Json& e : parsed) {
    // The key is tested before it is read, because indexing a const JSON object with an absent key
    // is undefined behaviour.
    const auto text = [&](const char* key) { return e.contains(key) && e[key].is_string(); };
    if (!e.is_object() || !text("name") || !text("sheet") || !text("changing") ||
        !text("comment") || !e.contains("values") || !e["values"].is_array())
      return {};
    list.push_back(Scenario{e["name"].get<std::string>(), e["sheet"].get<std::string>(),
                            e["changing"].get<std::string>(), e["values"],
                            e["comment"].get<std::string>()});
  }
  return list;
}

std::vector<Scenario> load_scenarios(const Workbook& wb) {
  for (const DefinedName& n : wb.names) {
    // Only a name of workbook scope counts; one with the same spelling that belongs to a sheet is
    // passed over, here and when storing.
    if (!n.scope && plv_base::ascii::iequal(n.name, kStashName))
      return scenarios_of_text(decode_stash(n.formula));
  }
  return {};
}

// Removes every workbook-wide stash name before adding the new one, so at most one remains. An
// empty list leaves no name behind, and loading then gives an empty list again.
void store_scenarios(Workbook& wb, const std::vector<Scenario>& list) {
  std::erase_if(wb.names, [](const DefinedName& n) {
    return !n.scope && plv_base::ascii::iequal(n.name, kStashName);
  });
  if (list.empty()) return;
  wb.names.push_back(DefinedName{std::string(kStashName), std::nullopt, encode_stash(list),
                                 "Cellwright Scenario Manager data", true});
}

Json scenario_json(const Scenario& s) {
  return Json{{"name", s.name},
              {"sheet", s.sheet},
              {"changing", s.changing},
              {"values", s.values},
              {"comment", s.comment}};
}

// Returns the whole list with the index of the match, so that a caller can erase the entry and
// store the rest. A scenario on the active sheet is preferred; the second loop accepts the first
// one of that name on another sheet. If both Q1 and Q2 have `Low`, the command acts on Q2's while
// Q2 is active.
Or<std::pair<std::vector<Scenario>, std::size_t>> find_scenario(const Workbook& wb,
                                                                const Json& params,
                                                                std::string_view id) {
  auto name = name_param(params, id);
  if (failed(name)) return err(name);
  const std::string_view wanted = std::get<std::string_view>(name);
  std::vector<Scenario> list = load_scenarios(wb);
  const std::string here = active_sheet_name(wb);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (plv_base::ascii::iequal(list[i].name, wanted) &&
        plv_base::ascii::iequal(list[i].sheet, here))
      return std::pair{std::move(list), i};
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (plv_base::ascii::iequal(list[i].name, wanted)) return std::pair{std::move(list), i};
  }
  return bad(id, "no scenario named `" + std::string(wanted) + "`");
}

Result scenario_list(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::string sheet = active_sheet_name(wb);
  // An explicit `sheet` replaces the active sheet as the filter, and `*` lets scenarios of all
  // sheets through.
  if (const Json* v = member(params, "sheet"); v != nullptr && v->is_string())
    sheet = v->get<std::string>();
  Json list = Json::array();
  for (const Scenario& s : load_scenarios(wb)) {
    if (sheet == "*" || plv_base::ascii::iequal(s.sheet, sheet)) list.push_back(scenario_json(s));
  }
  return Json{{"scenarios", std::move(list)}};
}

// Checks everything and builds the new list before the transaction starts, so a rejected request
// changes nothing. The reply is the scenario as stored, with the name trimmed and the cells
// spelled out.
Result scenario_add(Session& session, const Json& params) {
  constexpr std::string_view id = "data.scenarioAdd";
  const Json* name_v = member(params, "name");
  const std::string name = name_v != nullptr && name_v->is_string()
                               ? std::string(plv_base::ascii::trim_c_space(name_v->get_ref<const std::string&>()))
                               : "";
  if (name.empty()) return bad(id, std::string("missing `name`"));
  if (scalar_count(name) > 255)
    return bad(id, std::string("the name is too long (255 characters max)"));
  const Json* changing = member(params, "changing");
  if (changing == nullptr || !changing->is_string())
    return bad(id, std::string("missing `changing`"));
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  auto cells = cell_list(wb, changing->get_ref<const std::string&>(), id, kMaxChanging);
  if (failed(cells)) return err(cells);
  const auto& [sheet, list] = std::get<std::pair<std::size_t, std::vector<CellRef>>>(cells);
  if (list.empty()) return bad(id, std::string("no changing cells"));
  Json values = Json::array();
  if (const Json* v = member(params, "values"); v != nullptr && v->is_array()) {
    // Values and cells are paired by position, so the counts must match: three values for two
    // cells are refused.
    if (v->size() != list.size()) {
      return bad(id, std::to_string(v->size()) + " values for " + std::to_string(list.size()) +
                         " changing cells");
    }
    values = *v;
  } else {
    // Without an array of values, the scenario records what the cells hold now.
    for (const CellRef& c : list)
      values.push_back(value_json(wb.sheet(sheet)->value(c.row, c.col)));
  }
  std::string comment;
  if (const Json* c = member(params, "comment"); c != nullptr && c->is_string())
    comment = c->get<std::string>();
  // The sheet is stored by name, apart from the cells. The cells are written one by one, so a
  // range `B2:B4` is kept as `B2,B3,B4`.
  Scenario made{name, wb.sheet(sheet)->name, cells_text(list), std::move(values),
                std::move(comment)};
  std::vector<Scenario> stored = load_scenarios(wb);
  const auto same = std::find_if(stored.begin(), stored.end(), [&](const Scenario& s) {
    return plv_base::ascii::iequal(s.name, made.name) &&
           plv_base::ascii::iequal(s.sheet, made.sheet);
  });
  // Replacing needs `replace` to be exactly true and keeps the entry's place in the list. The
  // limit on the number of scenarios is tested only when one is added, so a full list can still be
  // edited.
  if (same != stored.end()) {
    const Json* replace = member(params, "replace");
    if (replace == nullptr || !replace->is_boolean() || !replace->get<bool>())
      return EngineError::failed("A scenario named '" + made.name +
                                 "' already exists on this sheet.");
    *same = made;
  } else {
    if (stored.size() >= kMaxScenarios) return bad(id, std::string("too many scenarios"));
    stored.push_back(made);
  }
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    store_scenarios(ctx.workbook, stored);
    return Json::object();
  });
  if (failed(r)) return r;
  return scenario_json(made);
}

// Writes the values on the scenario's own sheet, which need not be the active one, since the
// lookup can fall back to other sheets.
Result scenario_show(Session& session, const Json& params) {
  constexpr std::string_view id = "data.scenarioShow";
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  auto found = find_scenario(*doc->workbook, params, id);
  if (failed(found)) return err(found);
  const auto& list = std::get<std::pair<std::vector<Scenario>, std::size_t>>(found).first;
  const std::size_t index = std::get<std::pair<std::vector<Scenario>, std::size_t>>(found).second;
  const Scenario& sc = list[index];
  const auto sheet = doc->workbook->sheet_index(sc.sheet);
  if (!sheet) return bad(id, "the scenario's sheet `" + sc.sheet + "` no longer exists");
  const std::string quoted = cellwright_formula::printer::quote_sheet(sc.sheet) + "!";
  // The stored text has no sheet; every piece is read on the scenario's sheet.
  std::string on_sheet;
  // Each piece gets its own sheet prefix, because a prefix before the first piece alone would
  // leave the rest without one.
  for (const std::string_view piece : split_commas(sc.changing)) {
    if (!on_sheet.empty()) on_sheet += ",";
    on_sheet += quoted + std::string(piece);
  }
  auto cells = cell_list(*doc->workbook, on_sheet, id, kMaxChanging);
  if (failed(cells)) return err(cells);
  const auto& targets = std::get<std::pair<std::size_t, std::vector<CellRef>>>(cells).second;
  const std::int32_t year = edit::typed_year(session);
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    auto target = ctx.sheet_mut(*sheet);
    if (failed(target)) return err(target);
    // Stops at the shorter of the two lists, so a stored entry with too few values leaves its last
    // cells as they are.
    for (std::size_t i = 0; i < targets.size() && i < sc.values.size(); ++i) {
      const CellRef c = targets[i];
      // Stored values pass through the conversion for input, which needs the target position and
      // the year fetched above.
      auto cell = edit::input_to_cell(edit::json_to_input(sc.values[i]), *sheet, c.row, c.col,
                                      ctx.workbook, year);
      if (auto* e = std::get_if<EngineError>(&cell)) return *e;
      Sheet* s = ctx.workbook.sheet_mut(*sheet);
      auto& made = std::get<std::optional<cellwright_model::cell::Cell>>(cell);
      // When the conversion yields no cell or an empty one, the existing cell is removed, so its
      // old content does not survive.
      if (!made || made->is_empty()) {
        s->remove_cell(c.row, c.col);
      } else {
        s->set_cell(c.row, c.col, std::move(*made));
      }
      ctx.changed.push_back(Changed{*sheet, c.row, c.col});
    }
    return Json::object();
  });
  if (failed(r)) return r;
  return scenario_json(sc);
}

Result scenario_delete(Session& session, const Json& params) {
  constexpr std::string_view id = "data.scenarioDelete";
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  auto found = find_scenario(*doc->workbook, params, id);
  if (failed(found)) return err(found);
  auto& list = std::get<std::pair<std::vector<Scenario>, std::size_t>>(found).first;
  const std::size_t index = std::get<std::pair<std::vector<Scenario>, std::size_t>>(found).second;
  // Copied before the erase, which destroys the entry, as the reply still needs the name.
  const std::string name = list[index].name;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    // Deleting the last scenario passes an empty list, which removes the defined name itself.
    store_scenarios(ctx.workbook, list);
    return Json::object();
  });
  if (failed(r)) return r;
  return Json{{"deleted", name}};
}

}  // namespace cellwright_engine::cmd::whatif
