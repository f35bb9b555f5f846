#pragma once
// The sheet's AutoFilter: installing and removing it, per-column criteria, the evaluation that
// hides and shows its data rows, and the entries of a column's drop-down.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/frame.h"

namespace cellwright_engine::cmd::data {

// Evaluates the sheet's AutoFilter and writes the hidden flags of its data rows; nothing when
// the index is past the last sheet or the sheet has no AutoFilter.
void apply_filter(Workbook& workbook, std::size_t sheet);
// One condition of a custom criterion for a cell of value `v` showing `t`.
bool custom_ok(const cellwright_core::value::Value& v, std::string_view t, std::string_view op,
               std::string_view operand);
// The drop-down entries (text, checked) of a sheet column, in display order.
std::vector<std::pair<std::string, bool>> filter_values(const Workbook& workbook, std::size_t sheet,
                                                        std::uint32_t column);
// The installing branch of "data.filter".
Result install_filter(Session& session, const Json& params);

Result toggle_filter(Session& session, const Json& params);
Result filter_by(Session& session, const Json& params);
Result clear_filter(Session& session, const Json& params);
Result reapply(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
