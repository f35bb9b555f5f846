/*
 * Turns a chart document into sheet rows, edited rows back into series data, and rows into pipe
 * JSON, leaving the chart's layout rules to Grid.
 */
#include "plv_pptx_sheet_link/sheet.h"

#include <cmath>

namespace plv_pptx_sheet_link::sheet {

using plv_pptx_datasheet::grid::Grid;

Rows cells_of(const plv_json::Value& document) { return Grid::from_document(document).rows; }

plv_json::Value series_data_of(const plv_json::Value& document, Rows rows) {
  return Grid::from_cells(document, std::move(rows)).series_data();
}

plv_json::Value cells_to_json(const Rows& rows) {
  plv_json::Array out;
  out.reserve(rows.size());
  // Each cell yields exactly one element, empty ones included, so positions in the JSON match the
  // sheet's columns; rows keep their own lengths.
  for (const auto& row : rows) {
    plv_json::Array line;
    line.reserve(row.size());
    for (const Cell& c : row) {
      switch (c.kind) {
        case Cell::Kind::Empty:
          line.emplace_back(nullptr);
          break;
        case Cell::Kind::Number:
          line.push_back(std::isfinite(c.number) ? plv_json::Value(c.number)
                                                 : plv_json::Value(nullptr));
          break;
        case Cell::Kind::Text:
          line.emplace_back(c.text);
          break;
      }
    }
    out.emplace_back(std::move(line));
  }
  return out;
}

}  // namespace plv_pptx_sheet_link::sheet
