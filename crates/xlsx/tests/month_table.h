#pragma once
// The table the chart tests lay over their books' header row and eight months of sales and
// costs in A1:C9.

#include "cellwright_model/features.h"

namespace month_table {

inline cellwright_model::features::Table monthly() {
  cellwright_model::features::Table table;
  table.id = 1;
  table.name = "Monthly";
  table.range = *cellwright_core::addr::RangeRef::parse("A1:C9");
  table.header_row = true;
  table.columns = {"Month", "Sales", "Cost"};
  return table;
}

}  // namespace month_table
