// Runs work on a thread with a large stack: a recalculation pass computes
// formulas depth first, and chains of formulas read on demand nest deeply.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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
  // Set under lock_ (so that a sleeping side cannot miss them) and read by spinning too.
  std::atomic<const std::function<void()>*> job_{nullptr};
  std::exception_ptr error_;  // written by the kept thread before done_
  std::atomic<bool> done_{false};
  std::atomic<bool> stop_flag_{false};
  bool started_ = false;
  pthread_t thread_{};
};

// Threads kept for the parallel part of a pass. run() calls work(t) on the
// caller as thread 0 and once on each other thread t that wakes before the
// caller's own call has returned, then returns when every call has,
// rethrowing the first exception any of them threw. The work must therefore
// be shared out by the calls themselves (each takes the next piece left
// until none is), so that the caller alone can do all of it: a thread the
// machine is slow to wake costs the run nothing.
class WorkerPool {
 public:
  // `threads` counts the caller: a pool of 1 starts no thread.
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads that run the work, the caller included (fewer than asked
  // when some could not be started).
  std::size_t size() const { return threads_.size() + 1; }
  void run(const std::function<void(std::size_t)>& work);

 private:
  struct Start {
    WorkerPool* pool;
    std::size_t index;
  };
  static void* main(void* start);

  std::mutex busy_;  // one run at a time
  std::mutex lock_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t generation_ = 0;
  bool open_ = false;        // whether a woken thread may still join the run
  std::size_t running_ = 0;  // threads in the run's work
  std::exception_ptr error_;
  bool stop_ = false;
  std::vector<Start> starts_;
  std::vector<pthread_t> threads_;
};

// Pieces 0..count-1 of a pool's run shared out so that each thread starts on
// a part of its own, the same part in every run of the same count: the rows
// a thread read or computed in the last pass are then still in its caches,
// not in another core's. A thread done with its part takes what is left of
// the others', so the caller alone still does all of it. Made with one part
// for any number of threads, it is a single run every thread takes from.
class Claims {
 public:
  Claims(std::size_t count, std::size_t parts, std::size_t chunk);
  // The next run [first, second) for `thread`; empty once every piece is taken.
  std::pair<std::size_t, std::size_t> next(std::size_t thread);

 private:
  struct alignas(64) Part {
    std::atomic<std::size_t> next{0};
    std::size_t end = 0;
  };
  std::unique_ptr<Part[]> parts_;
  std::size_t part_count_;
  std::size_t chunk_;
};

}  // namespace cellwright_calc::detail
