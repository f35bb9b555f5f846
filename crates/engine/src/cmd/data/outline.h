#pragma once
// Outline commands: grouping, detail, outline levels and subtotals.

#include <cstdint>

#include "cmd/frame.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::data {

struct OutlineLines {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool columns = false;
};

// The lines a grouping command works on: "rows", else "cols", else the selection's last range
// (its columns when it covers whole columns but not whole rows, or as "by" says).
OutlineLines outline_lines(const Session& session, const Json& params);

Result group(Session& session, const Json& params, bool raise);
Result detail(Session& session, const Json& params, bool hide);
Result show_levels(Session& session, const Json& params);
Result subtotal(Session& session, const Json& params);
// Runs "edit.flashFill" with the same parameters as one undo step.
Result flash_fill(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::data
