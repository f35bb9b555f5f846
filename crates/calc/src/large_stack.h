// Runs work on a thread with a large stack: a recalculation pass computes
// formulas depth first, and chains of formulas read on demand nest deeply.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

namespace cellwright_calc::detail {

// On a fresh thread, joined before returning.
void with_large_stack(const std::function<void()>& work);

// One large-stack thread kept for many runs, so that a small incremental
// pass does not pay for creating a thread and mapping its stack.
class LargeStackRunner {
 public:
  LargeStackRunner();
  ~LargeStackRunner();
  LargeStackRunner(const LargeStackRunner&) = delete;
  LargeStackRunner& operator=(const LargeStackRunner&) = delete;

  // Runs the work on the kept thread (on a fresh one when none could be
  // started) and rethrows what it throws.
  void run(const std::function<void()>& work);

 private:
  static void* main(void* self);

  std::mutex lock_;
  std::mutex busy_;  // one run at a time
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  std::exception_ptr error_;
  bool done_ = false;
  bool stop_ = false;
  bool started_ = false;
  pthread_t thread_{};
};

}  // namespace cellwright_calc::detail
