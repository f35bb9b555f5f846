#pragma once
// The sheet's AutoFilter and the tables' own filters: installing and removing the AutoFilter,
// per-column criteria, the evaluation that hides and shows the data rows; the drop-down's
// entries are in drop_down.h. Inside a table with a header row the commands work on the
// table's criteria.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/data/drop_down.h"
#include "cmd/frame.h"

namespace cellwright_engine::cmd::data {

// Evaluates the sheet's AutoFilter and writes the hidden flags of its data rows; nothing when
// the index is past the last sheet or the sheet has no AutoFilter.
void apply_filter(Workbook& workbook, std::size_t sheet);
// The same for the sheet's table at that index, with the table's own criteria over its rows
// (the totals row left alone).
void apply_table_filter(Workbook& workbook, std::size_t sheet, std::size_t table);
// One condition of a custom criterion for a cell of value `v` showing `t`.
bool custom_ok(const cellwright_core::value::Value& v, std::string_view t, std::string_view op,
               std::string_view operand);
// The installing branch of "data.filter".
Result install_filter(Session& session, const Json& params);

Result toggle_filter(Session& session, const Json& params);
Result filter_by(Session& session, const Json& params);
Result clear_filter(Session& session, const Json& params);
Result reapply(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
