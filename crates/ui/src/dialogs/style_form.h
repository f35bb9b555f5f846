#pragma once
// The working style of Format Cells as JSON: read leniently from the form "cell.get" answers
// (colour texts, names) or from the workbook format's style record, and written in the
// record's form, which "home.formatCells" reads.

#include <optional>

#include "cellwright_model/style.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

// The style record (JSON) of "cell.get"'s style answer; null when the answer holds none.
Json style_from_cell_answer(const Json& answer_style);
// A style from its record; none when the value is no style record.
std::optional<cellwright_model::style::Style> read_style(const Json& record);
// The record of a style.
Json write_style(const cellwright_model::style::Style& style);

}  // namespace cellwright_ui::dialogs
