#pragma once
// The text that binds a pivot chart to its PivotTable: the sheet name (quoted where a formula
// would quote it), "!" and the PivotTable name.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cellwright_engine::pivot {

std::string chart_link(std::string_view sheet, std::string_view pivot);
// (sheet name, PivotTable name); none when the text is not such a link.
std::optional<std::pair<std::string, std::string>> parse_chart_link(std::string_view text);

}  // namespace cellwright_engine::pivot
