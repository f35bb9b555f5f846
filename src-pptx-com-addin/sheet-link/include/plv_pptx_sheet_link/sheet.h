#pragma once
// The chart grid as the data-sheet window uses it: the rows it shows for a document, the
// "seriesData" it sends for edited rows, and the rows as pipe JSON ("cells" of a state).

#include "plv_json/value.h"
#include "plv_pptx_datasheet/grid.h"

namespace plv_pptx_sheet_link::sheet {

using plv_pptx_datasheet::grid::Cell;
using plv_pptx_datasheet::grid::Rows;

Rows cells_of(const plv_json::Value& document);
plv_json::Value series_data_of(const plv_json::Value& document, Rows rows);
// One array per row: empty null, finite numbers as numbers (others null), texts as strings.
plv_json::Value cells_to_json(const Rows& rows);

}  // namespace plv_pptx_sheet_link::sheet
