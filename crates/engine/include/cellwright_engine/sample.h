#pragma once
// The sample workbooks: each is made by a fixed script of ordinary commands run against a
// private session, and handed out only when every step succeeded.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "cellwright_model/workbook.h"

namespace cellwright_engine {
class Session;
}

namespace cellwright_engine::sample {

// "Household Budget", "Quarterly Sales Dashboard", "Gradebook"; "Sample" for other names.
std::string title(std::string_view name);
// The finished workbook of "budget", "sales" or "grades"; none for another name or when a
// step of the script failed.
std::optional<cellwright_model::workbook::Workbook> build(std::string_view name);
// The same, telling why there is none: an empty text for a name that is no sample, else the
// first failed step ("{id} failed: {error}").
std::variant<cellwright_model::workbook::Workbook, std::string> build_or_failure(
    std::string_view name);
// Runs one step (parameters as JSON text); a failure is logged as a warning.
bool run(Session& session, std::string_view id, std::string_view params_json);

// The scripts, against the session's active document; true when every step succeeded.
bool budget(Session& session);
bool sales(Session& session);
bool grades(Session& session);

}  // namespace cellwright_engine::sample
