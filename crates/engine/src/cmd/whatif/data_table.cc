// Data tables: every body cell is the result of substituting edge values into the input cells
// on a trial copy, written as a static snapshot in one undo step.
#include <cstdint>

#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"

namespace cellwright_engine::cmd::whatif {

namespace {

constexpr std::string_view kDataTable = "data.dataTable";
// Bounds the body cells, and with them the trial runs, since two inputs take one run per body
// cell.
constexpr std::uint64_t kMaxBody = 100000;

// An empty string counts as not given, so an input field left blank does not reach `cell_arg`.
// Values of other types are ignored as well.
bool given(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  return v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty();
}

}  // namespace

// The first row and first column of `range` are the edges, the rest is the body. `rowInput` takes
// the values along the top edge, `columnInput` those down the left edge. Results are collected
// from the trial first and then written in one transaction.
Result data_table(Session& session, const Json& params) {
  auto table = range_arg(session, params, "range", kDataTable);
  if (failed(table)) return err(table);
  std::optional<SheetCellArg> row_input, column_input;
  if (given(params, "rowInput")) {
    auto c = cell_arg(session, params, "rowInput", kDataTable);
    if (failed(c)) return err(c);
    row_input = std::get<SheetCellArg>(c);
  }
  if (given(params, "columnInput")) {
    auto c = cell_arg(session, params, "columnInput", kDataTable);
    if (failed(c)) return err(c);
    column_input = std::get<SheetCellArg>(c);
  }
  if (!row_input && !column_input)
    return bad(kDataTable, std::string("give `rowInput`, `columnInput` or both"));
  const std::size_t sheet = std::get<std::pair<std::size_t, RangeRef>>(table).first;
  const RangeRef range = std::get<std::pair<std::size_t, RangeRef>>(table).second;
  const std::uint32_t t = range.start.row, b = range.end.row;
  const std::uint32_t l = range.start.col, r = range.end.col;
  // The edges use up one row and one column, so anything smaller has no body. The test also keeps
  // the subtractions below from wrapping.
  if (b <= t || r <= l)
    return bad(kDataTable, std::string("the table needs at least two rows and two columns"));
  const std::uint64_t body = std::uint64_t{b - t} * (r - l);
  if (body > kMaxBody) {
    return bad(kDataTable,
               "the table body is too large (" + std::to_string(kMaxBody) + " cells max)");
  }
  // An input cell inside the table would be both a place to substitute into and an edge or result
  // cell. The same address on another sheet is fine.
  for (const auto& input : {row_input, column_input}) {
    if (input && input->sheet == sheet && range.contains(input->cell))
      return EngineError::failed("Input cell reference is not valid.");
  }
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto* s = doc->workbook->sheet(sheet);
  if (s == nullptr) return EngineError::no_workbook();
  // Edge values are read from the document's own sheet, not from the trial, so substitutions do
  // not change them.
  const auto at = [&](std::uint32_t row, std::uint32_t col) { return s->value(row, col); };

  Trial trial(*doc);
  struct Written {
    CellRef cell;
    Value value;
  };
  std::vector<Written> results;
  results.reserve(body);
  std::string mode;
  if (row_input && column_input) {
    mode = "twoVariable";
    // With two inputs the formula is the corner cell, and each body cell needs its own run: 10
    // rows by 3 columns take 30 runs.
    for (std::uint32_t i = t + 1; i <= b; ++i) {
      for (std::uint32_t j = l + 1; j <= r; ++j) {
        const auto got = trial.run({Change{row_input->sheet, row_input->cell, at(t, j)},
                                    Change{column_input->sheet, column_input->cell, at(i, l)}},
                                   {Output{sheet, {t, l}}});
        results.push_back({{i, j}, got.front()});
      }
    }
  } else if (row_input) {
    mode = "row";
    std::vector<Output> edge;
    // With just a row input the formulas stand in the left column. One run per body column yields
    // all its rows, so the same 10 by 3 table takes 3 runs.
    for (std::uint32_t i = t + 1; i <= b; ++i) edge.push_back(Output{sheet, {i, l}});
    for (std::uint32_t j = l + 1; j <= r; ++j) {
      const auto got = trial.run({Change{row_input->sheet, row_input->cell, at(t, j)}}, edge);
      // Results come back in the order of `edge`, which starts at row t + 1; hence the offset.
      for (std::uint32_t i = t + 1; i <= b; ++i) results.push_back({{i, j}, got[i - t - 1]});
    }
  } else {
    mode = "column";
    std::vector<Output> edge;
    // The mirror case: formulas along the top edge and one run per body row, 10 for that table.
    for (std::uint32_t j = l + 1; j <= r; ++j) edge.push_back(Output{sheet, {t, j}});
    for (std::uint32_t i = t + 1; i <= b; ++i) {
      const auto got = trial.run({Change{column_input->sheet, column_input->cell, at(i, l)}}, edge);
      for (std::uint32_t j = l + 1; j <= r; ++j) results.push_back({{i, j}, got[j - l - 1]});
    }
  }

  auto written = transact(session, [&](Ctx& ctx) -> Result {
    auto target = ctx.sheet_mut(sheet);
    if (failed(target)) return err(target);
    Sheet* out = std::get<Sheet*>(target);
    for (const Written& w : results) {
      // Writes the value without a formula and keeps the style the cell already has. The edges are
      // left alone.
      out->set_cell(
          w.cell.row, w.cell.col,
          cellwright_model::cell::Cell(w.value, {}, out->style_id(w.cell.row, w.cell.col)));
      ctx.changed.push_back(Changed{sheet, w.cell.row, w.cell.col});
    }
    return Json::object();
  });
  if (failed(written)) return written;
  Json result = Json::object();
  // Names the body alone: for a table in B2:D4 this is C3:D4, with 4 cells.
  result["range"] = RangeRef{{t + 1, l + 1}, {b, r}}.a1();
  result["cells"] = results.size();
  result["mode"] = mode;
  // Tells the caller that the results are fixed values, which do not follow later edits of the
  // edges or inputs.
  result["static"] = true;
  return result;
}

}  // namespace cellwright_engine::cmd::whatif
