// The scenario summary: the active sheet's scenarios side by side on a new sheet, with the
// values result cells would take under each, computed on trial copies.
#include <algorithm>

#include "cellwright_core/parse.h"
#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::whatif {

namespace {

// Builds a report sheet with one column for the current values and one for each scenario of the
// active sheet. It first turns the stored scenarios into lists of cell and value, then runs each
// list through one shared trial to get the result cells. Scenarios, value lists and computed
// results are parallel: index k in each belongs to report column 3 + k. Only after all of this has
// succeeded does a transaction append the sheet, which is then made active.
constexpr std::string_view kSummary = "data.scenarioSummary";

// Turns a stored JSON value into a cell value for the trial and the report. Null and empty text
// give an empty value, and an array or object is kept as its JSON text.
Value report_value(const Json& v, cellwright_core::date::DateSystem system) {
  if (v.is_null()) return Value();
  if (v.is_boolean()) return Value::boolean(v.get<bool>());
  if (v.is_number()) {
    const double x = v.get<double>();
    return Value::number(x == 0 ? 0.0 : x);
  }
  if (v.is_string()) {
    const std::string& t = v.get_ref<const std::string&>();
    if (t.empty()) return Value();
    // Typing the text gives its value, but never a formula.
    if (t.front() == '=') return Value::text(t);
    return cellwright_core::parse::parse_input(t, system).value;
  }
  return Value::text(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string abs_address(CellRef c) {
  const std::string a1 = c.a1();
  // The first digit separates column from row: `B12` splits at position 1 and gives `$B$12`.
  const std::size_t digits = a1.find_first_of("0123456789");
  return "$" + a1.substr(0, digits) + "$" + a1.substr(digits);
}

}  // namespace

Result scenario_summary(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const std::size_t sheet = wb.active_sheet;
  const auto* active = wb.sheet(sheet);
  if (active == nullptr) return EngineError::no_workbook();
  std::vector<Scenario> scenarios;
  for (Scenario& s : load_scenarios(wb)) {
    if (plv_base::ascii::iequal(s.sheet, active->name)) scenarios.push_back(std::move(s));
  }
  if (scenarios.empty()) return EngineError::failed("There are no scenarios on this sheet.");
  std::vector<CellRef> results;
  if (const Json* rc = member(params, "resultCells"); rc != nullptr && rc->is_string()) {
    const std::string& t = rc->get_ref<const std::string&>();
    // A text of only spaces and tabs counts as no result cells, and the report then has no result
    // section.
    if (t.find_first_not_of(" \t") != std::string::npos) {
      auto got = cell_list(wb, t, kSummary, 255);
      if (failed(got)) return err(got);
      // Result cells are later computed and labelled without a sheet name, so they must all lie on
      // the active sheet.
      if (std::get<std::pair<std::size_t, std::vector<CellRef>>>(got).first != sheet)
        return bad(kSummary, std::string("result cells must be on the scenarios' sheet"));
      results = std::get<std::pair<std::size_t, std::vector<CellRef>>>(std::move(got)).second;
    }
  }
  std::vector<CellRef> changing;
  std::vector<std::vector<std::pair<CellRef, Value>>> maps;
  for (const Scenario& s : scenarios) {
    auto got = cell_list(wb, s.changing, kSummary, 32);
    if (failed(got)) return err(got);
    const auto& cells = std::get<std::pair<std::size_t, std::vector<CellRef>>>(got).second;
    std::vector<std::pair<CellRef, Value>> map;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // Collects the changing cells of all scenarios without duplicates, in order of first
      // appearance. One scenario on B2,B3 and another on B3,B4 give the rows B2, B3 and B4.
      if (std::find(changing.begin(), changing.end(), cells[i]) == changing.end())
        changing.push_back(cells[i]);
      // A cell without a stored value still gets its row, but this scenario does not change it.
      if (i >= s.values.size()) continue;
      Value v = report_value(s.values[i], wb.date_system);
      const auto same =
          std::find_if(map.begin(), map.end(), [&](const auto& p) { return p.first == cells[i]; });
      // If a scenario names a cell twice, the later value replaces the earlier one, so trial and
      // report use the same value.
      if (same != map.end()) {
        same->second = std::move(v);
      } else {
        map.emplace_back(cells[i], std::move(v));
      }
    }
    maps.push_back(std::move(map));
  }
  Trial trial(*doc);
  std::vector<Output> outs;
  for (const CellRef c : results) outs.push_back(Output{sheet, c});
  std::vector<std::vector<Value>> computed;
  // Each run starts from the trial's snapshot, so one scenario's values do not carry over into the
  // next.
  for (const auto& map : maps) {
    std::vector<Change> changes;
    for (const auto& [cell, v] : map) changes.push_back(Change{sheet, cell, v});
    computed.push_back(outs.empty() ? std::vector<Value>() : trial.run(changes, outs));
  }
  std::string name = "Scenario Summary";
  // Tries the plain name first, then adds 2, 3 and so on until no sheet has that name.
  for (int n = 2; wb.sheet_index(name); ++n) name = "Scenario Summary " + std::to_string(n);

  const auto style_code = [&](CellRef c) {
    const auto id = active->style_id(c.row, c.col);
    return wb.styles.get(id).num_fmt;
  };
  std::size_t index = 0;
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    auto& w = ctx.workbook;
    const auto heading =
        w.styles.derive(0, [](cellwright_model::style::Style& st) { st.font.bold = true; });
    auto out = std::make_shared<Sheet>(name);
    const auto put = [&](std::uint32_t row, std::uint32_t col, Value v,
                         cellwright_model::style::StyleId style) {
      // An empty value in the default style needs no cell. With any other style the cell is
      // written, so that it keeps its number format.
      if (v.is_empty() && style == 0) return;
      out->set_cell(row, col, cellwright_model::cell::Cell(std::move(v), {}, style));
    };
    // Takes over only the number format of the source cell; everything else comes from the default
    // style.
    const auto valued = [&](CellRef c) {
      const auto code = style_code(c);
      return w.styles.derive(0, [&](cellwright_model::style::Style& st) { st.num_fmt = code; });
    };
    put(1, 1, Value::text("Scenario Summary"), heading);
    put(2, 2, Value::text("Current Values:"), heading);
    for (std::size_t k = 0; k < scenarios.size(); ++k)
      put(2, static_cast<std::uint32_t>(3 + k), Value::text(scenarios[k].name), heading);
    put(3, 1, Value::text("Changing Cells:"), heading);
    std::uint32_t row = 4;
    for (const CellRef c : changing) {
      const auto vs = valued(c);
      const Value now = active->value(c.row, c.col);
      put(row, 1, Value::text(abs_address(c)), 0);
      put(row, 2, now, vs);
      for (std::size_t k = 0; k < maps.size(); ++k) {
        const auto it = std::find_if(maps[k].begin(), maps[k].end(),
                                     [&](const auto& p) { return p.first == c; });
        // A scenario that does not set this cell shows the current value, which is also what its
        // trial run used.
        put(row, static_cast<std::uint32_t>(3 + k), it != maps[k].end() ? it->second : now, vs);
      }
      ++row;
    }
    if (!results.empty()) {
      put(row++, 1, Value::text("Result Cells:"), heading);
      for (std::size_t i = 0; i < results.size(); ++i) {
        const CellRef c = results[i];
        const auto vs = valued(c);
        put(row, 1, Value::text(abs_address(c)), 0);
        put(row, 2, active->value(c.row, c.col), vs);
        for (std::size_t k = 0; k < computed.size(); ++k)
          put(row, static_cast<std::uint32_t>(3 + k),
              i < computed[k].size() ? computed[k][i] : Value(), vs);
        ++row;
      }
    }
    // `row` is the next free row here, so the note stands after one blank row.
    put(row + 1, 1,
        Value::text("Notes: Current Values column represents values of changing cells at time "
                    "Scenario Summary Report was created."),
        0);
    out->cols[1].size = 110;
    out->cols[2].size = 100;
    // Appending leaves the indexes of the existing sheets as they are. The new index is kept for
    // the switch, which happens only once the transaction has succeeded.
    w.sheets.push_back(std::move(out));
    index = w.sheets.size() - 1;
    ctx.full_recalc = true;
    return Json::object();
  });
  if (failed(r)) return r;
  doc->wb_switch_sheet(index);
  return Json{{"sheet", name},
              {"scenarios", scenarios.size()},
              {"changingCells", changing.size()},
              {"resultCells", results.size()}};
}

}  // namespace cellwright_engine::cmd::whatif
