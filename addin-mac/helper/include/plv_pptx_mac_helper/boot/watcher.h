// Which watcher thread the server starts: the update watcher when the helper
// runs from the per-user installation outside PowerPoint's sandbox, else the
// PowerPoint-exit watcher when PowerPoint's process id is known, else none.
#pragma once

#include <cstdint>
#include <optional>

namespace plv_pptx_mac_helper::boot {

struct Facts {
  bool per_user = false;   // the executable lies in the per-user installation
  bool sandboxed = false;  // the process runs inside PowerPoint's sandbox
};

// The facts of this process.
Facts facts();

enum class Watcher { Update, Exit, None };
Watcher watcher(const Facts& facts, std::optional<std::int32_t> powerpoint);

}  // namespace plv_pptx_mac_helper::boot
