// The platform seam of the bridge: clock, home folder and main queue. The
// Linux implementation runs queued blocks when the host drains its queue.
#pragma once

#include <functional>
#include <string>

namespace plvmac::platform {

// Milliseconds of the monotonic clock (raw uptime on the Mac).
double now_ms();
// The process's home folder (the sandbox container's data folder on the Mac).
std::string home_dir();
// Queues a block for the main thread.
void queue_main(std::function<void()> block);
// Stands in for the read sources and timers of the main queue: called each
// time the host drains the queue.
void add_poller(std::function<void()> poll);
// The user's script folder of the host application ("Application Scripts"
// on the Mac); empty when it does not exist. It is never created.
std::string app_scripts_dir();
// Runs a handler of a script file with one text argument and gives back the
// handler's text result or an error code (0 when it ran). The host provides
// this: the Linux layer looks its function "plvmac_host_run_script" up in the
// host process (code -1 without one). The argument is data: no shell and no
// command line is ever built from it.
struct ScriptResult {
  std::string text;
  int code = 0;
};
ScriptResult run_script(const std::string& path, const std::string& handler, const std::string& argument);
// Runs the pollers, then queued blocks, those queued meanwhile too; returns how many ran.
long run_main_queue();

}  // namespace plvmac::platform
