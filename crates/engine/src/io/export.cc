/*
 * Exports a sheet as delimited text or as a complete HTML page, both returned as bytes. csv hands
 * the work to the CSV writer with the display text as its cell source, while to_html builds the
 * page itself and shares cell direction and CSS with the clipboard code. Both report an export
 * that is too large as an EngineError rather than cutting it short.
 */
#include "cellwright_engine/io/export.h"

#include "cellwright_engine/display.h"
#include "cellwright_engine/io/clipboard_html.h"
#include "cellwright_model/sheet.h"
#include "cellwright_xlsx/csv.h"
#include "plv_base/result.h"

namespace cellwright_engine::io {

plv_base::Result<std::vector<std::uint8_t>, EngineError> csv(
    const cellwright_model::workbook::Workbook& workbook,
    const cellwright_model::sheet::Sheet& sheet, std::uint8_t delimiter) {
  // Passing display::cell_text makes the writer take its cell text from the same function as the
  // HTML export.
  auto out = cellwright_xlsx::csv::write_csv_limited(workbook, sheet, delimiter, kCsvLimit,
                                                     &display::cell_text);
  if (!out) return EngineError::failed(out.error().message());
  return std::move(out).value();
}

// Unlike the clipboard's escape_into, this leaves line breaks as they are. Quotes are escaped as
// well, so the result also fits inside a quoted attribute.
std::string esc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

plv_base::Result<std::vector<std::uint8_t>, EngineError> to_html(
    const cellwright_model::workbook::Workbook& workbook, std::size_t sheet_index) {
  const auto* sheet = workbook.sheet(sheet_index);
  // A sheet index that does not exist gives empty bytes, not an error.
  if (sheet == nullptr) return std::vector<std::uint8_t>{};
  std::string out =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + esc(sheet->name) +
      "</title><style>table{border-collapse:collapse;font-family:Calibri,Carlito,Arial,sans-serif;"
      "font-size:11pt}td{border:1px solid #d4d4d4;padding:2px 4px;white-space:nowrap}</style>"
      "</head><body><table";
  if (sheet->right_to_left) out += " dir=\"rtl\"";
  out += '>';
  // A sheet with no used range still yields a valid page, with an empty table.
  if (const auto used = sheet->used_range()) {
    // Widened to 64 bits before adding 1, so a range over all 32-bit rows could not wrap to 0 and
    // slip under the limit. Rows 3 to 12 count as 10; hidden rows are counted too.
    const std::uint64_t rows = std::uint64_t{used->end.row} - used->start.row + 1;
    if (rows > kHtmlMaxRows) {
      return EngineError::failed("the sheet is too tall for a web page (" + std::to_string(rows) +
                                 " rows, at most " + std::to_string(kHtmlMaxRows) +
                                 "). Save as .xlsx or CSV instead.");
    }
    for (std::uint32_t row = used->start.row;; ++row) {
      auto line = sheet->rows.find(row);
      if (line == sheet->rows.end() || !line->second.hidden) {
        out += "<tr>";
        for (std::uint32_t col = used->start.col;; ++col) {
          const auto* merge = sheet->merge_at(row, col);
          const bool top_left =
              merge != nullptr && merge->start.row == row && merge->start.col == col;
          // Cells covered by a merge are left out, since the spans of its top-left cell already
          // claim their places; writing them would push the rest of the row sideways.
          if (merge == nullptr || top_left) {
            const std::string text = display::cell_text(workbook, *sheet, row, col);
            const CellDir dir = CellDir::of(*sheet, row, col, text);
            out += "<td style=\"";
            out += html_cell_css(workbook, *sheet, row, col, dir);
            out += '"';
            out += dir.attribute();
            if (top_left) {
              out += " rowspan=\"" + std::to_string(merge->end.row - row + 1) + "\" colspan=\"" +
                     std::to_string(merge->end.col - col + 1) + "\"";
            }
            out += '>';
            out += esc(text);
            out += "</td>";
          }
          // Leaving from inside the body includes the last column without ever stepping past it.
          if (col == used->end.col) break;
        }
        out += "</tr>";
      }
      if (row == used->end.row) break;
    }
  }
  out += "</table></body></html>";
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

}  // namespace cellwright_engine::io
