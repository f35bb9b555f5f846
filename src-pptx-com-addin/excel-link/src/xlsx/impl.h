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

// An Excel 97-2003 workbook (BIFF8 in a compound file): its values and defined names.
plv_base::Result<XlsxFile::Impl, std::string> open_xls(std::span<const std::uint8_t> bytes);

}  // namespace plv_pptx_excel_link::xlsx
