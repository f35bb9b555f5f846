#pragma once
// The banded look of cells inside sheet tables: a table style name becomes a colour scheme,
// and a cell's own style gets the scheme's header, stripe and total formatting laid over it.
// Nothing is stored; the grid painter and the PDF writer ask for every table cell they draw.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cellwright_model/features.h"
#include "cellwright_model/style.h"
#include "cellwright_model/workbook.h"

namespace cellwright_engine::tables {

using cellwright_model::style::Color;

// The colour scheme of a table style.
struct TableLook {
  Color header_text;
  std::optional<Color> header_fill;
  std::optional<Color> first_stripe;
  std::optional<Color> second_stripe;
  std::optional<Color> header_rule;
  std::optional<Color> total_rule;
  bool header_bold = true;
  friend bool operator==(const TableLook&, const TableLook&) = default;
};

// ("Light" | "Medium" | "Dark", number); anything unrecognised is ("Medium", 2).
std::pair<std::string_view, std::uint32_t> parse_style_name(std::string_view name);
TableLook look(std::string_view name);
// The style a cell of `table` is drawn with: its own style with the table's look laid over.
cellwright_model::style::Style table_cell_style(const cellwright_model::workbook::Workbook& workbook,
                                                std::size_t sheet,
                                                const cellwright_model::features::Table& table,
                                                std::uint32_t row, std::uint32_t col);

}  // namespace cellwright_engine::tables
