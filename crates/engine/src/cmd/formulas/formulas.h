#pragma once
// The Formulas tab: defined names, AutoSum and the function list, auditing and evaluation, and
// the calculation commands.

#include <optional>
#include <string>
#include <string_view>

#include "cmd/frame.h"

namespace cellwright_engine::cmd::formulas {

// Defined names.
bool valid_name(std::string_view text);
Result define_name(Session& session, const Json& params);
Result delete_name(Session& session, const Json& params);
Result name_manager(Session& session, const Json& params);
Result create_from_selection(Session& session, const Json& params);
// Rewrites every cell and name formula that uses the old name (as the scope rules read it).
void rename_name_in_formulas(Workbook& workbook, std::string_view old_name,
                             std::optional<std::size_t> old_scope, std::string_view new_name);

// AutoSum, Insert Function and the function list (sorted by name).
Result auto_sum(Session& session, const Json& params);
Result insert_function(Session& session, const Json& params);
Result list_functions(Session& session, const Json& params);
const Json& function_list();

// Auditing and evaluation.
Result trace_precedents(Session& session, const Json& params);
Result trace_dependents(Session& session, const Json& params);
Result remove_arrows(Session& session, const Json& params);
Result show_formulas(Session& session, const Json& params);
Result error_checking(Session& session, const Json& params);
Result evaluate_formula(Session& session, const Json& params);
Result evaluate(Session& session, const Json& params);

// Calculation.
Result calc_now(Session& session, const Json& params);
Result calc_options(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::formulas
