#include "plv_base/ordered_parts.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "plv_base/cores.h"

namespace plv_base::ordered_parts {
namespace detail {
namespace {

// The process's helper threads, started when first wanted and kept: on a
// virtual machine a thread costs a tenth of a millisecond to start and
// join, as much as a part of a thousand-category chart's text takes to
// write. Never destroyed, so no thread is joined while the program exits;
// the helpers wait parked until then.
class Pool {
 public:
  static constexpr std::size_t kMost = 8;

  Pool() : owner_(::getpid()) {}

  // The pool, or none in a child made by fork(): its helpers are the
  // parent's, and a lock held by one of them at the fork stays held.
  static Pool* shared() {
    static Pool* const pool = new Pool;
    return ::getpid() == pool->owner_ ? pool : nullptr;
  }

  void offer(Job& job) {
    std::lock_guard lock(m_);
    if (job.wanted == 0) return;
    while (threads_ < kMost && idle_ + started_waiting_ < job.wanted + waiting_wanted_) {
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::system_error&) {
        break;
      }
      ++threads_;
      ++started_waiting_;
    }
    waiting_wanted_ += job.wanted;
    offers_.push_back(&job);
    work_.notify_all();
  }

  void finish(Job& job) {
    std::unique_lock lock(m_);
    for (auto it = offers_.begin(); it != offers_.end(); ++it) {
      if (*it != &job) continue;
      waiting_wanted_ -= job.wanted;
      job.wanted = 0;
      offers_.erase(it);
      break;
    }
    done_.wait(lock, [&] { return job.active == 0; });
  }

 private:
  void serve() {
    std::unique_lock lock(m_);
    --started_waiting_;
    while (true) {
      ++idle_;
      work_.wait(lock, [&] { return !offers_.empty(); });
      --idle_;
      Job* job = offers_.front();
      --waiting_wanted_;
      if (--job->wanted == 0) offers_.pop_front();
      ++job->active;
      lock.unlock();
      job->body();
      lock.lock();
      if (--job->active == 0) done_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<Job*> offers_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  std::size_t started_waiting_ = 0;  // started, not yet waiting for work
  std::size_t waiting_wanted_ = 0;   // helpers the open offers still want
  const pid_t owner_;
};

}  // namespace

void offer(Job& job) {
  job.wanted = helpers_for(job.wanted);
  if (job.wanted > 0) Pool::shared()->offer(job);
}

void finish(Job& job) {
  if (Pool* pool = Pool::shared()) pool->finish(job);
}

}  // namespace detail

std::size_t helpers_for(std::size_t wanted) {
  // No more helpers than the caller leaves cores for: on a single allowed
  // core the helpers could only take the caller's core in turn, and a long
  // chart's scene text, hundreds of switches between them, took a tenth
  // longer than the caller writing every part itself.
  if (detail::Pool::shared() == nullptr) return 0;
  return std::min(wanted, plv_base::usable_cores() - 1);
}

}  // namespace plv_base::ordered_parts
