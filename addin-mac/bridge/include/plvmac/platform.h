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
// Runs queued blocks, those queued meanwhile too; returns how many ran.
long run_main_queue();

}  // namespace plvmac::platform
