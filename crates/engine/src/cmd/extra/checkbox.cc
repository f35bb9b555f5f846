#include "cmd/hooks.h"

namespace cellwright_engine::cmd::extra {

bool is_checkbox_cell(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                      std::uint32_t col) {
  const Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return false;
  return workbook.styles.get(s->style_id(row, col)).num_fmt.text() == "checkbox";
}

}  // namespace cellwright_engine::cmd::extra
