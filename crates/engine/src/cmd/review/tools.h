#pragma once
// The Review tab's tools besides protection: comment stepping, notes, the display toggles,
// the accessibility check and the workbook statistics.

#include "cmd/frame.h"

namespace cellwright_engine::cmd::review {

Result step_comment(Session& session, bool forward);
Result convert_notes(Session& session, const Json& params);
Result show_comments(Session& session, const Json& params);
Result show_all_notes(Session& session, const Json& params);
Result accessibility(Session& session, const Json& params);
Result stats(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::review
