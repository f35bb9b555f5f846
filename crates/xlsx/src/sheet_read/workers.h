#pragma once
// Threads kept for the whole read of a sheet's rows. Each window of text hands its stretches
// to them instead of starting and joining threads of its own: on a loaded machine every join
// waited for a thread the scheduler had set aside, once a window. Tasks go to whichever
// thread is free, the caller's included, so a descheduled helper holds up nothing it has not
// taken.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cellwright_xlsx::sheet_read {

class Workers {
 public:
  // `helpers`: the threads besides the caller's.
  explicit Workers(std::size_t helpers);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Hands out task(k) for every k below `count`. The task must stay alive until finish().
  void start(std::size_t count, const std::function<void(std::size_t)>& task);
  // Returns once task k has run; runs tasks itself (those after k too) while some wait for
  // a thread. A task's exception comes back here, after every task of the batch has stopped.
  void wait(std::size_t k);
  // Returns once every task of the batch has run (exceptions are left to wait()).
  void finish() noexcept;

 private:
  void loop();
  // Runs task k outside the lock and records it as done; `lock` is held on entry and exit.
  void run(std::unique_lock<std::mutex>& lock, std::size_t k);

  std::mutex lock_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0, next_ = 0, finished_ = 0;
  std::vector<char> done_flags_;
  std::vector<std::exception_ptr> errors_;
  bool stop_ = false;
  bool waiting_ = false;  // the caller waits for a task to finish
  std::vector<std::jthread> threads_;
};

// Calls finish() when it goes out of scope, so that no task outlives what it refers to.
class WorkersBatch {
 public:
  WorkersBatch(Workers& w, std::size_t count, const std::function<void(std::size_t)>& task)
      : w_(w) {
    w_.start(count, task);
  }
  ~WorkersBatch() { w_.finish(); }
  WorkersBatch(const WorkersBatch&) = delete;
  WorkersBatch& operator=(const WorkersBatch&) = delete;

 private:
  Workers& w_;
};

}  // namespace cellwright_xlsx::sheet_read
