#pragma once
// A canonical text of a read workbook and its warnings, one fact a line, for comparing this
// reader with other readers of the same files.

#include <string>
#include <vector>

#include "cellwright_model/workbook.h"

namespace xlsx_dump {

std::string dump(const cellwright_model::workbook::Workbook& wb,
                 const std::vector<std::string>& warnings);

}  // namespace xlsx_dump
