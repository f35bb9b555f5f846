// A few helper threads that share out the items of one step of the placement
// with the thread that asks. Every item writes only its own result, so what a
// step computes does not depend on how many threads took part or which one
// took which item; a crew of no helpers runs every item on the caller.
//
// The helpers are the process's: started the first time a crew asks for
// them and kept, asleep between steps, until the process ends. A crowded
// chart's placement runs a dozen steps or more, and starting threads for
// each (their stacks mapped, their scratch grown afresh) cost more at a
// thousand labels than the steps themselves saved.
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

// The process's helper threads. Each step offered to them is a job that up
// to a given number of them may join; a helper takes slices of the newest
// job with a seat free, and a job's caller works through it too, so a job is
// finished even when no helper comes (on a busy machine, or in a child
// process that has none of its parent's threads).
class Helpers {
 public:
  // Never more, whatever a crew asks for.
  static constexpr std::size_t kMost = 31;

  struct Job {
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::size_t count = 0;
    std::size_t slice = 1;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    // Helpers that may still join; read and written under the lock.
    std::size_t seats = 0;
  };

  static Helpers& shared() {
    static Helpers helpers;
    return helpers;
  }

  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  ~Helpers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Starts helpers until there are `wanted` (at most kMost) and returns how
  // many there are; one that cannot be started leaves the count lower.
  std::size_t reserve(std::size_t wanted) {
    wanted = std::min(wanted, kMost);
    std::lock_guard<std::mutex> lock(mutex_);
    while (threads_.size() < wanted && !stopping_) {
      try {
        threads_.emplace_back([this] { serve(); });
      } catch (...) {
        break;
      }
    }
    return threads_.size();
  }

  // How many helpers wait for a job.
  std::size_t asleep() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asleep_;
  }

  // Offers `job` to `seats` helpers, works through it on the calling thread
  // and returns once every slice is done. It waits only for slices under
  // way: a helper that wakes late finds every slice taken and leaves
  // without touching the step. The caller wakes every helper a seat is for
  // itself: helpers woken by helpers, two at a time, saved the caller half a
  // millisecond of a thousand-label layout on a quiet machine, but on a busy
  // one each hand-on waited for a core and most seats went untaken.
  void run(const std::shared_ptr<Job>& job, std::size_t seats) {
    bool all = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->seats = seats;
      open_.push_back(job);
      all = seats >= asleep_;
    }
    if (all) {
      wake_.notify_all();
    } else {
      for (std::size_t k = 0; k < seats; ++k) wake_.notify_one();
    }
    work(*job);
    std::unique_lock<std::mutex> lock(mutex_);
    close(*job);
    finished_.wait(lock, [&] { return job->done.load() == job->count; });
  }

 private:
  Helpers() = default;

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
        finished_.notify_all();
      }
    }
  }

  // Takes the job off the open list, once its seats are gone or its caller
  // has worked through it. Under the lock.
  void close(const Job& job) {
    std::erase_if(open_, [&](const std::shared_ptr<Job>& j) { return j.get() == &job; });
  }

  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++asleep_;
      wake_.wait(lock, [&] { return stopping_ || !open_.empty(); });
      --asleep_;
      if (stopping_) return;
      std::shared_ptr<Job> job = open_.back();
      if (--job->seats == 0) close(*job);
      lock.unlock();
      work(*job);
      job.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<Job>> open_;
  std::size_t asleep_ = 0;
  bool stopping_ = false;
};

class Crew {
 public:
  // Up to `helpers` of the process's helpers beside the caller; there may be
  // fewer when threads cannot be started.
  explicit Crew(std::size_t helpers)
      : helpers_(helpers == 0 ? 0 : std::min(helpers, Helpers::shared().reserve(helpers))) {}

  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  std::size_t size() const { return helpers_ + 1; }

  // Calls body(first, last) over [0, n) in consecutive slices, on the helpers
  // and the caller, and returns once every slice is done. `least` is the
  // fewest items worth a thread of their own: a step of cheap items calls
  // fewer helpers, and one of fewer than twice that many runs on the caller
  // alone, where waking helpers would cost more than they save.
  void each(std::size_t n, std::size_t least,
            const std::function<void(std::size_t, std::size_t)>& body) {
    if (n == 0) return;
    const std::size_t threads = std::min(size(), n / std::max<std::size_t>(least, 1));
    if (threads <= 1) {
      body(0, n);
      return;
    }
    // Slices small enough to even out unequal items, large enough that
    // taking one costs little beside its work.
    const std::size_t slice = std::max<std::size_t>(1, n / (threads * 8));
    if (n <= slice) {
      body(0, n);
      return;
    }
    auto job = std::make_shared<Helpers::Job>();
    job->body = &body;
    job->count = n;
    job->slice = slice;
    Helpers::shared().run(job, threads - 1);
  }

  // The same for items that each cost enough for a thread of their own.
  void each(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    each(n, 1, body);
  }

 private:
  std::size_t helpers_ = 0;
};

}  // namespace plv_pptx_engine::label_placement
