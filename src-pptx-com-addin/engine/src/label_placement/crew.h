// A few helper threads that share out the items of one step of the placement
// with the thread that asks. Every item writes only its own result, so what a
// step computes does not depend on how many threads took part or which one
// took which item; a crew of no helpers runs every item on the caller.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plv_pptx_engine::label_placement {

class Crew {
 public:
  // Starts up to `helpers` threads; one that cannot be started leaves its
  // share to the others and the caller.
  explicit Crew(std::size_t helpers) {
    for (std::size_t k = 0; k < helpers; ++k) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (...) {
        break;
      }
    }
  }

  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  ~Crew() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  std::size_t size() const { return threads_.size() + 1; }

  // Calls body(first, last) over [0, n) in consecutive slices, on the helpers
  // and the caller, and returns once every slice is done. It waits only for
  // slices under way: on a busy machine a helper that wakes late finds every
  // slice taken and leaves without touching the step.
  void each(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    // Slices small enough to even out unequal items, large enough that
    // taking one costs little beside its work.
    const std::size_t slice = std::max<std::size_t>(1, n / (size() * 8));
    if (threads_.empty() || n <= slice) {
      body(0, n);
      return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->count = n;
    job->slice = slice;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      ++round_;
    }
    wake_.notify_all();
    work(*job);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return job->done.load() == n; });
    job_.reset();
  }

 private:
  struct Job {
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::size_t count = 0;
    std::size_t slice = 1;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
  };

  // Takes slices until none is left. The step's body is called only for a
  // slice taken, and every slice is taken before the caller returns.
  void work(Job& job) {
    for (;;) {
      const std::size_t first = job.next.fetch_add(job.slice);
      if (first >= job.count) return;
      const std::size_t last = std::min(job.count, first + job.slice);
      (*job.body)(first, last);
      if (job.done.fetch_add(last - first) + (last - first) == job.count) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
      }
    }
  }

  void serve() {
    std::size_t seen = 0;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        job = job_;
      }
      if (job) work(*job);
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::shared_ptr<Job> job_;
  std::size_t round_ = 0;
  bool stopping_ = false;
};

}  // namespace plv_pptx_engine::label_placement
