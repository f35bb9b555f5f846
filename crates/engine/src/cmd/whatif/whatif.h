#pragma once
// Goal seek and the readers and trial machinery that the what-if commands share: the cell and
// range arguments, the JSON form of cell values, and the private trial copy of a workbook on
// which substitutions are evaluated without ever reaching the document.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_core/value.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::whatif {

using cellwright_core::value::Value;
using cellwright_model::workbook::Workbook;

// The text without the C white space at either end.

// The pieces of a text between its commas, as they stand (callers trim them).
std::vector<std::string_view> split_commas(std::string_view text);

// A sheet by its name (ASCII case-insensitive), or `fallback` when there is no name.
Or<std::size_t> sheet_named(const Workbook& wb, const std::optional<std::string>& name,
                            std::size_t fallback, std::string_view id);
// An A1 range with an optional sheet prefix; whole columns or rows are cut to the used range.
Or<std::pair<std::size_t, RangeRef>> parse_range(const Workbook& wb, std::string_view text,
                                                 std::string_view id);
// Comma-separated cells and ranges of one sheet, each cell once, at most `limit` cells.
Or<std::pair<std::size_t, std::vector<CellRef>>> cell_list(const Workbook& wb,
                                                           std::string_view text,
                                                           std::string_view id, std::size_t limit);

struct SheetCellArg {
  std::size_t sheet = 0;
  CellRef cell;
};
// One cell named by the text parameter `key`.
Or<SheetCellArg> cell_arg(const Session& session, const Json& params, std::string_view key,
                          std::string_view id);
// The sheet and range named by the text parameter `key`.
Or<std::pair<std::size_t, RangeRef>> range_arg(const Session& session, const Json& params,
                                               std::string_view key, std::string_view id);

// A cell value as results show it: null, number (null when not finite), text, boolean, the
// error's code, or an array's first element.
Json value_json(const Value& value);

struct Change {
  std::size_t sheet = 0;
  CellRef cell;
  Value value;
};
struct Output {
  std::size_t sheet = 0;
  CellRef cell;
};

// A private copy of a document's workbook, calculating automatically, and of its recalculation
// state. Every run starts from that copy again, so runs never see each other's changes, and
// the state a run leaves behind is put back so that the order of runs cannot change results.
class Trial {
 public:
  explicit Trial(const DocState& doc);
  std::vector<Value> run(const std::vector<Change>& changes, const std::vector<Output>& outputs);
  const Workbook& workbook() const { return workbook_; }

 private:
  Workbook workbook_;
  cellwright_calc::recalc::Calc calc_;
};

struct Seek {
  double x = 0;
  double fx = 0;
  std::uint32_t iterations = 0;
  bool converged = false;
};
// The secant search, with bisection once the answer is bracketed, for f(x) = 0 (f gives NaN
// where there is no value), from `start`, within `tol`, in at most min(limit, 10000) steps.
Seek seek(const std::function<double(double)>& f, std::uint32_t limit, double start, double tol);

Result goal_seek(Session& session, const Json& params);
Result data_table(Session& session, const Json& params);
Result consolidate(Session& session, const Json& params);
Result scenario_summary(Session& session, const Json& params);
// Whether a list cell (its displayed text and value) meets a text criterion such as ">100",
// "=abc", "a*" or "<>".
bool text_criterion(std::string_view criterion, std::string_view shown, const Value& value);
Result advanced_filter(Session& session, const Json& params);

// A named set of values for changing cells of one sheet.
struct Scenario {
  std::string name;
  std::string sheet;
  std::string changing;  // relative A1 cells joined by commas
  Json values;           // an array, one per changing cell
  std::string comment;
};

// The scenario list as formula string literals of at most 250 characters joined by "&".
std::string encode_stash(const std::vector<Scenario>& list);
// The concatenated contents of the string literals of a formula text.
std::string decode_stash(std::string_view formula);
// The list a JSON text describes; empty for anything else.
std::vector<Scenario> scenarios_of_text(std::string_view json);
std::vector<Scenario> load_scenarios(const Workbook& wb);
void store_scenarios(Workbook& wb, const std::vector<Scenario>& list);
Json scenario_json(const Scenario& s);
// The stored list and the position of the scenario `name` means: on the active sheet first.
Or<std::pair<std::vector<Scenario>, std::size_t>> find_scenario(const Workbook& wb,
                                                                const Json& params,
                                                                std::string_view id);
Result scenario_list(Session& session, const Json& params);
Result scenario_add(Session& session, const Json& params);
Result scenario_show(Session& session, const Json& params);
Result scenario_delete(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::whatif
