#pragma once
// The view commands that have bodies here.

#include "cmd/table.h"

namespace cellwright_engine::cmd::view {

Result zoom(Session& session, const Json& params);
Result zoom100(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::view
