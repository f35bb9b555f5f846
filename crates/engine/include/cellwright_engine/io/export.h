#pragma once
// One sheet as text for other programs: delimited text and a standalone web page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cellwright_engine/error.h"
#include "cellwright_model/workbook.h"
#include "plv_base/result.h"

namespace cellwright_engine::io {

// Delimited text is refused past this size.
inline constexpr std::uint64_t kCsvLimit = 536870912;
// A web page holds at most this many used rows.
inline constexpr std::uint32_t kHtmlMaxRows = 100001;

// The used range of the sheet as delimited text with the delimiter byte.
plv_base::Result<std::vector<std::uint8_t>, EngineError> csv(
    const cellwright_model::workbook::Workbook& workbook,
    const cellwright_model::sheet::Sheet& sheet, std::uint8_t delimiter);

// "&", "<", ">" and the double quote as character references; everything else as it is.
std::string esc(std::string_view text);

// The sheet as a standalone web page; empty output for a sheet index outside the workbook.
plv_base::Result<std::vector<std::uint8_t>, EngineError> to_html(
    const cellwright_model::workbook::Workbook& workbook, std::size_t sheet);

}  // namespace cellwright_engine::io
