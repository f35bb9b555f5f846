// The chart session's native data sheet: the grid the add-in draws inside PowerPoint.
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper::chart {

namespace ds = plv_pptx_datasheet;

// Replaces any sheet already held with one built from the current document; sheet_apply refuses
// edits until this has run.
std::string Chart::sheet_open(std::string_view decimal_separator) {
  sheet = ds::sheet::Sheet::make(document,
                                 ds::number::culture_from_decimal_separator(decimal_separator));
  return sheet_lines(sheet->grid);
}

std::variant<bool, std::string> Chart::sheet_apply(std::size_t row, std::size_t col,
                                                   ds::sheet::Edit edit, const Cx& cx) {
  if (!sheet) return std::string("the data sheet is not open");
  // Cursor and anchor share one cell, so the edit starts from a single-cell selection.
  sheet->cursor = sheet->anchor = {row, col};
  auto data = sheet->apply(edit);
  // False means the edit produced no data to store; failures come back as the string instead.
  if (!data) return false;
  // The edit goes into a copy, so the document changes only through replace_document.
  plv_json::Value next = document;
  ds::sheet::apply_to_document(next, std::move(*data));
  if (auto status = replace_document(std::move(next), cx); !status.ok()) return status.error();
  return true;
}

std::string Chart::sheet_lines(const ds::grid::Grid& grid) {
  std::string out =
      "Z\t" + std::to_string(grid.rows.size()) + "\t" + std::to_string(grid.cols()) + "\n";
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    // Bounded by this row's own length, so a short row gives fewer C lines than the Z line's
    // column count.
    for (std::size_t c = 0; c < grid.rows[r].size(); ++c) {
      // Cleaning turns tabs into spaces and newlines into a literal \n, keeping each cell to one
      // line of five tab-separated fields.
      out += "C\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" +
             (grid.editable(r, c) ? "1" : "0") + "\t" +
             clean_utf8(ds::grid::Cell::display(grid.rows[r][c])) + "\n";
    }
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::chart
