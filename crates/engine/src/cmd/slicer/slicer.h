#pragma once
// Slicers: boxes of item buttons that filter one column of a table through the sheet's
// AutoFilter. The grid view asks `slicer_items` for the buttons and their selected state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::slicer {

using cellwright_model::features::Slicer;

// (position in the active sheet's slicers, id).
Or<std::pair<std::size_t, std::uint32_t>> find_slicer(const Session& session, const Json& params);
std::vector<std::string> column_values(const Workbook& workbook, std::size_t sheet,
                                       std::string_view table, std::string_view column);
std::vector<std::pair<std::string, bool>> slicer_items(const Workbook& workbook, std::size_t sheet,
                                                       const Slicer& slicer);
// Writes the slicer's selection into the sheet's AutoFilter and re-applies it. Nothing changes
// when the slicer, its table or its column is gone; an AutoFilter that does not cover the
// slicer's column is refused with a message rather than filtering another column.
plv_base::Status reapply_slicer(Workbook& workbook, std::size_t sheet, std::uint32_t id);

Result insert_slicer(Session& session, const Json& params);
Result slicer_toggle(Session& session, const Json& params);
Result slicer_select_all(Session& session, const Json& params);
Result slicer_delete(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::slicer
