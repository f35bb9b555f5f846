// The Data tab's Flash Fill: the editing command under another ribbon path.
#include "cmd/composite.h"
#include "cmd/data/outline.h"

namespace cellwright_engine::cmd::data {

Result flash_fill(Session& session, const Json& params) {
  // The editing command records its own undo step; this row records the one step instead.
  Composite composite(session);
  Result r = execute(session, "edit.flashFill", params);
  if (std::holds_alternative<EngineError>(r)) {
    composite.restore();
  } else {
    composite.finish();
  }
  return r;
}

}  // namespace cellwright_engine::cmd::data
