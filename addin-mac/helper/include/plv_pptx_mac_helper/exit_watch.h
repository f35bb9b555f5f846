// The helper ends with the PowerPoint process it serves: a thread polls the
// process whose id the bridge passed in PLV_EXIT_WITH.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace plv_pptx_mac_helper::exit_watch {

// The process id of PLV_EXIT_WITH's value: a decimal number above 0.
std::optional<std::int32_t> parse_pid(std::string_view value);

// Whether the process exists: kill(pid, 0) succeeds, or fails for another
// reason than ESRCH (a process the helper may not signal counts as alive).
bool alive(std::int32_t pid);

// Starts the watcher thread: every `period_ms` it checks the process; once
// it is gone it prints the last line on `err` and calls `end` (which, in the
// program, ends the process with status 0).
// `before_end` runs first when given (the sandboxed per-user helper places a
// downloaded update's add-in package there).
void start(std::int32_t pid, std::ostream& err, std::function<void()> end, long period_ms = 500,
           std::function<void()> before_end = {});

}  // namespace plv_pptx_mac_helper::exit_watch
