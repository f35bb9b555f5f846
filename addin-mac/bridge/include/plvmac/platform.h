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
// Runs the pollers, then queued blocks, those queued meanwhile too; returns how many ran.
long run_main_queue();

}  // namespace plvmac::platform
