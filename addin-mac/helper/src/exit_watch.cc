/*
 * Ends the helper after the process it was started for: parse_pid reads the process id, and start
 * polls alive on a thread of its own until that process is gone.
 */
#include "plv_pptx_mac_helper/exit_watch.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace plv_pptx_mac_helper::exit_watch {

std::optional<std::int32_t> parse_pid(std::string_view value) {
  // Ten digits are enough for 2147483647 and can't overflow the 64-bit sum before the range check.
  if (value.empty() || value.size() > 10) return std::nullopt;
  std::int64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n <= 0 || n > 2147483647) return std::nullopt;
  return static_cast<std::int32_t>(n);
}

bool alive(std::int32_t pid) {
  if (::kill(pid, 0) == 0) return true;
  // Other errors, such as EPERM, still mean the process exists.
  return errno != ESRCH;
}

void start(std::int32_t pid, std::ostream& err, std::function<void()> end, long period_ms,
           std::function<void()> before_end) {
  // The thread is detached and holds err by reference, so the stream must outlive it.
  std::thread([pid, &err, end = std::move(end), period_ms, before_end = std::move(before_end)] {
    while (alive(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(period_ms));
    if (before_end) before_end();
    err << "PowerPoint ended; the helper ends with it\n";
    err.flush();
    end();
  }).detach();
}

}  // namespace plv_pptx_mac_helper::exit_watch
