#pragma once
// The PivotTable commands: how a command finds its PivotTable, the keyword readers and caption
// rules the family shares, the JSON description callers see, the area operations of the field
// list, and the handlers of the command rows.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cellwright_engine/pivot.h"
#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_engine::pivot::Source;
using cellwright_model::features::PivotCalcField;
using cellwright_model::features::PivotDateGroup;
using cellwright_model::features::PivotField;
using cellwright_model::features::PivotFunc;
using cellwright_model::features::PivotTable;
using cellwright_model::features::PivotValue;

// A PivotTable's place: the sheet and the position in that sheet's list.
struct Place {
  std::size_t sheet = 0;
  std::size_t index = 0;
};

inline constexpr std::string_view kValuesField = "\xCE\xA3 Values";  // "Σ Values"

Or<Place> find_pivot(const Session& session, const Json& params);
// The record at a place, or null when the place holds none (it went away since it was found).
const PivotTable* pivot_at(const Workbook& workbook, Place place);
EngineError no_such_pivot();
Json with(const Json& value, std::string_view key, Json item);
EngineError other(std::string message);
Or<std::string> canonical(std::string_view id, const Source& source, std::string_view name);
Or<std::string> canonical_any(std::string_view id, const PivotTable& pivot, const Source& source,
                              std::string_view name);

// Small readers the handlers share.
// A text member, or none when absent or of another JSON type.
std::optional<std::string_view> text_member(const Json& params, std::string_view key);
// A non-negative integer member, or none.
std::optional<std::uint64_t> count_member(const Json& params, std::string_view key);
// Whether the field is a row or column field (ASCII letters folded).
bool on_axis(const PivotTable& pivot, std::string_view field);

// Keywords and captions.
std::optional<PivotFunc> func_param(std::optional<std::string_view> text);
std::optional<PivotDateGroup> group_param(std::optional<std::string_view> text);
std::string auto_name(PivotFunc func, std::string_view field);
std::string unique_value_name(const PivotTable& pivot, std::string_view base,
                              std::optional<std::size_t> skip);
const PivotCalcField* calc_field(const PivotTable& pivot, std::string_view name);
std::string_view func_word(PivotFunc func);
std::string_view layout_key(cellwright_model::features::PivotLayout layout);

Json pivot_json(const Workbook& workbook, std::size_t sheet, const PivotTable& pivot);

// Creation helpers.
Or<std::string> source_param(const Session& session, const Json& params);
std::uint32_t next_pivot_id(const Workbook& workbook);
std::string auto_pivot_name(const Workbook& workbook);

// Area operations.
Or<std::string> area_param(std::string_view id, std::optional<std::string_view> text);
Done add_to_area(std::string_view id, PivotTable& pivot, const Source& source,
                 std::string_view field, std::string_view area, std::optional<PivotFunc> func,
                 std::optional<std::string> caption, std::optional<std::uint64_t> position);
Or<std::string> remove_from_area(std::string_view id, PivotTable& pivot, std::string_view field,
                                 std::string_view area);
std::optional<PivotField> take_from_axes(PivotTable& pivot, std::string_view field);
void insert_axis_field(PivotTable& pivot, bool rows, PivotField field,
                       std::optional<std::uint64_t> position);
Or<PivotField*> axis_field(std::string_view id, PivotTable& pivot, std::string_view field);
bool is_values_field(const Source& source, std::string_view text);
std::vector<Json> field_list(const Json* value);

// The common body of a command that changes one PivotTable: inside the edit transaction the
// record at `place` is copied, its source read, `change` applied, the record put back and the
// report rewritten; the result gets "range". The source is read with its fields' kinds and no
// rows unless `reading` asks for them: the refresh reads them itself, after it has counted
// the row items, so a change that makes the report too large is refused before they are read.
using Change = std::function<Or<Json>(PivotTable&, const Source&, Ctx&)>;
Result edit_pivot(
    Session& session, Place place, bool replace, const Change& change,
    cellwright_engine::pivot::Reading reading = cellwright_engine::pivot::Reading::Kinds);
bool replace_param(const Json& params);

// Handlers of the command rows.
Result insert_pivot(Session& session, const Json& params);
Result recommended(Session& session, const Json& params);
Result summarize_table(Session& session, const Json& params);
Result calculated_field(Session& session, const Json& params);
Result insert_pivot_chart(Session& session, const Json& params);
Result fields(Session& session, const Json& params);
Result list(Session& session, const Json& params);
Result add_field(Session& session, const Json& params);
Result remove_field(Session& session, const Json& params);
Result move_field(Session& session, const Json& params);
Result value_settings(Session& session, const Json& params);
Result filter(Session& session, const Json& params);
Result sort(Session& session, const Json& params);
Result group(Session& session, const Json& params);
Result collapse(Session& session, const Json& params);
Result layout(Session& session, const Json& params);
Result grand_totals(Session& session, const Json& params);
Result subtotals(Session& session, const Json& params);
Result refresh(Session& session, const Json& params);
Result refresh_all(Session& session, const Json& params);
Result change_source(Session& session, const Json& params);
Result delete_pivot(Session& session, const Json& params);

// The suggestions of Recommended PivotTables for a source.
Json suggestions(const Workbook& workbook, const Source& source);

}  // namespace cellwright_engine::cmd::pivot
