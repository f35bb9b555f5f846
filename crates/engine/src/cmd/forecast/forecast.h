#pragma once
// The forecast sheet command and its parameter and range helpers.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cellwright_functions/ets.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::forecast {

// A numeric parameter: none when absent or blank; a text may end in "%" (not divided).
Or<std::optional<double>> number(const Json& params, std::string_view key);
// The cells of a one-column or one-row range, at most 10,001.
Or<std::vector<CellRef>> line_cells(const RangeRef& range);
// The steps from the last point of the timeline to `end`, rounded up, at most m.
Or<std::uint32_t> steps_to(const cellwright_functions::ets::Timeline& timeline, std::uint32_t m,
                           double end);
Result forecast_sheet(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::forecast
