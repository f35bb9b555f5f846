// A gate the main loop's worker waits at before each layout (its
// `before_load` hook): tests hold a layout there to see what is answered
// while it runs, from the order of events rather than from a clock.
#pragma once

#include <condition_variable>
#include <mutex>

namespace worker_gate {

// A gate the worker's hook waits at: `entered` counts the loads that reached
// it, `open` lets them all pass; the first `through` pass without waiting.
struct Gate {
  std::mutex mu;
  std::condition_variable cv;
  int entered = 0;
  int through = 0;
  bool opened = false;
  void pass() {
    std::unique_lock<std::mutex> lock(mu);
    ++entered;
    cv.notify_all();
    if (entered <= through) return;
    cv.wait(lock, [&] { return opened; });
  }
  void wait_entered(int n) {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return entered >= n; });
  }
  void open() {
    std::lock_guard<std::mutex> lock(mu);
    opened = true;
    cv.notify_all();
  }
};

}  // namespace worker_gate
