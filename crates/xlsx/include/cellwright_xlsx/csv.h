#pragma once
// Delimited text: import of comma-, semicolon- or tab-separated text (any delimiter byte) into a
// new one-sheet workbook, and export of one sheet's used range under a size limit. Both work on
// whole buffers in memory.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/error.h"

namespace cellwright_xlsx::csv {

struct CsvOptions {
  std::uint8_t date1904 = 0;   // 1 = the 1904 date system
  std::uint8_t convert = 1;    // 1 = fields go through the input parser; 0 = all text
  std::uint8_t delimiter = 0;  // 0 = detect among ',', ';' and tab
  std::uint8_t quote = 0;      // 0 = the double quote
};

// The export limit the engine passes: 512 MiB.
inline constexpr std::uint64_t kDefaultLimit = 536870912;

// The decoded text as code points: UTF-8 or UTF-16 after a byte-order mark, UTF-8 when valid,
// otherwise windows-1252.
std::u32string decode(std::span<const std::uint8_t> bytes);

// The delimiter chosen for `text` when none is given.
char32_t detect_delimiter(std::u32string_view text, char32_t quote);

// A new workbook with one sheet "Sheet1" holding the records.
Result<cellwright_model::workbook::Workbook> read_csv(std::span<const std::uint8_t> bytes,
                                                     const CsvOptions& options);

// The text of a cell as the grid shows it (the engine's display text).
using CellText = std::function<std::string(const cellwright_model::workbook::Workbook&,
                                           const cellwright_model::sheet::Sheet&, std::uint32_t,
                                           std::uint32_t)>;

// The used range of `sheet` as UTF-8 delimited text, rows ended by CR LF; `delimiter` 0 is the
// comma. Fails with a too-large error when the output would pass `limit_bytes`.
Result<std::vector<std::uint8_t>> write_csv_limited(const cellwright_model::workbook::Workbook& wb,
                                                   const cellwright_model::sheet::Sheet& sheet,
                                                   std::uint8_t delimiter,
                                                   std::uint64_t limit_bytes,
                                                   const CellText& cell_text);

}  // namespace cellwright_xlsx::csv
