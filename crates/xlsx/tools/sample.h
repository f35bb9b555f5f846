#pragma once
// A workbook built in code that holds every element the package writer writes.

#include "cellwright_model/workbook.h"

namespace xlsx_sample {

cellwright_model::workbook::Workbook sample_workbook();

}  // namespace xlsx_sample
