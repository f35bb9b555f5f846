#include "cellwright_model/features.h"

namespace cellwright_model::features {

namespace {
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

std::optional<std::size_t> Table::column_index(std::string_view column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& name = columns[i];
    if (name.size() != column.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < name.size() && same; ++k) same = fold(name[k]) == fold(column[k]);
    if (same) return i;
  }
  return std::nullopt;
}

}  // namespace cellwright_model::features
