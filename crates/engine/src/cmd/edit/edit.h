#pragma once
// Cell entry, set values, selection and the undo and redo commands.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cmd/frame.h"

namespace cellwright_engine::cmd::edit {

Result cell_set(Session& session, const Json& params);
Result range_set_values(Session& session, const Json& params);
Result selection_set(Session& session, const Json& params);
Result undo(Session& session, const Json& params);
Result redo(Session& session, const Json& params);

// The content typing `text` into the cell would give: a cell, or nothing (the position must
// hold nothing), or the refusal. Only the workbook's style table changes.
std::variant<std::optional<cellwright_model::cell::Cell>, EngineError> input_to_cell(
    std::string_view text, std::size_t sheet, std::uint32_t row, std::uint32_t col,
    Workbook& workbook);
std::string json_to_input(const Json& value);
// The message of the first call of a known function with a wrong argument count.
std::optional<std::string> check_arg_counts(const cellwright_formula::ast::Expr& expr);

}  // namespace cellwright_engine::cmd::edit
