#pragma once
// View settings that change the current workbook in place instead of through an edit: a
// document without unsaved changes stays so, and undo does not step back over them.

#include <functional>

#include "cellwright_model/sheet.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::view {

// Applies `change` to a copy of the sheet and installs it when it changed anything.
Result change_in_place(Session& session, std::size_t sheet,
                       const std::function<void(cellwright_model::sheet::Sheet&)>& change);

}  // namespace cellwright_engine::cmd::view
