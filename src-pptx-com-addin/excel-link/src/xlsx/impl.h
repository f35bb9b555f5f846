#pragma once
// What an opened workbook holds, whichever file format it came from: the workbook model
// (values, and styles for the formats that have them) and its defined names.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_model/workbook.h"
#include "plv_base/result.h"
#include "plv_pptx_excel_link/xlsx.h"

namespace plv_pptx_excel_link::xlsx {

struct XlsxFile::Impl {
  cellwright_model::workbook::Workbook workbook;
  std::vector<std::pair<std::string, std::string>> names;  // (name, formula text)
  bool styled = false;                                     // xlsx only
};

}  // namespace plv_pptx_excel_link::xlsx
