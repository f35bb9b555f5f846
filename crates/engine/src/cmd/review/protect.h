#pragma once
// Sheet and workbook protection and the ranges a password unlocks on a protected sheet.

#include <string>
#include <string_view>
#include <vector>

#include "cellwright_model/password.h"
#include "cmd/frame.h"

namespace cellwright_engine::cmd::review {

Result protect_sheet(Session& session, const Json& params);
Result unprotect_sheet(Session& session, const Json& params);
Result protect_workbook(Session& session, const Json& params);
Result allow_edit_ranges(Session& session, const Json& params);

// A new iterated hash of a non-empty password, with a fresh random salt.
cellwright_model::password::PasswordHash new_password_hash(std::string_view password);
// The A1 texts of the ranges joined by "," without spaces.
std::string range_text(const std::vector<RangeRef>& ranges);

}  // namespace cellwright_engine::cmd::review
