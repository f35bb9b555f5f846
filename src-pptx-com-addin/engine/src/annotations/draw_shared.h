// Small readers shared by the annotation painters.
#pragma once

#include <cstddef>
#include <optional>

#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::annotations {

// A series' value at a column: the bar cell when it holds one, else the
// line cell of a line series; nothing for a missing value.
inline std::optional<double> series_cell(const model::Chart& chart, std::size_t series,
                                         std::size_t column) {
  if (series < chart.values.size() && column < chart.values[series].size()) {
    const bool blank = series < chart.blanks.size() && column < chart.blanks[series].size() &&
                       chart.blanks[series][column];
    if (!blank) return chart.values[series][column];
  }
  if (chart.combo && series < chart.combo->line_values.size()) {
    const auto& row = chart.combo->line_values[series];
    if (column < row.size()) return row[column];
  }
  return std::nullopt;
}

}  // namespace plv_pptx_engine::annotations
