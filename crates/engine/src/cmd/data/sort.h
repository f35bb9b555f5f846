#pragma once
// Sorting blocks of cells, and the column, range and header readers the Data commands share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::data {

struct SortKey {
  std::string compare_by = "values";  // "values", "cellColor", "fontColor"; others never decide
  std::optional<std::vector<std::string>> custom_list;
  std::uint32_t key_line = 0;  // sheet column when sorting rows, sheet row when sorting columns
  bool descending = false;
};

inline constexpr std::size_t kMaxSortKeys = 64;
inline constexpr std::uint64_t kMaxSortCells = 20000000;

// Column letters (leading "$" ignored) give that column; a non-negative integer is an offset
// from `first`; anything else gives none.
std::optional<std::uint32_t> col_param(const Json* value, std::uint32_t first);
// The block a Data command works on when the parameters give no "range".
Or<RangeRef> data_range(const Session& session, const Json& params);
bool guess_header(const Workbook& workbook, const Sheet& sheet, const RangeRef& range);
// Orders two texts equal apart from case: lowercase first; 0 when no such difference.
int case_order(std::string_view a, std::string_view b);
cellwright_model::features::Anchor sorted_anchor(const Sheet& before, const Sheet& after,
                                                 const cellwright_model::features::Anchor& anchor,
                                                 bool by_columns, std::uint32_t first_line,
                                                 std::uint32_t last_line,
                                                 const std::vector<std::uint32_t>& new_position);
Result do_sort(Session& session, const RangeRef& range, bool header,
               const std::vector<SortKey>& keys, bool by_columns, bool match_case);

Result sort_ascending(Session& session, const Json& params);
Result sort_descending(Session& session, const Json& params);
Result sort(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
