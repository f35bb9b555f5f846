/*
 * Runs callables on pthreads whose stack size is set here, and shares out numbered pieces of work
 * among threads. with_large_stack makes one thread per call, LargeStackRunner hands jobs to a kept
 * thread through job_ and done_, and WorkerPool announces a run to its threads by raising
 * generation_ under lock_. Exceptions are caught on the thread that met them and rethrown in the
 * caller. Work travels as a plain pointer, which holds because a run returns only once no thread
 * is using it. Calling run on a pool or a started runner from inside its own work would block on
 * busy_.
 */
#include "large_stack.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace cellwright_calc::detail {
namespace {

constexpr std::size_t kStackBytes = std::size_t{512} << 20;
// A pool thread computes one formula at a time and never nests into others.
constexpr std::size_t kWorkerStackBytes = std::size_t{64} << 20;

struct Job {
  const std::function<void()>* work;
  std::exception_ptr error;
};

void* trampoline(void* p) {
  auto* job = static_cast<Job*>(p);
  try {
    (*job->work)();
  } catch (...) {
    // Kept for the caller, as an exception leaving a pthread start function would end the process.
    job->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void with_large_stack(const std::function<void()>& work) {
  // The other thread writes into this frame, so the join has to come before error is read or the
  // function returns.
  Job job{&work, nullptr};
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 &&
                 pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
                 pthread_create(&thread, &attr, trampoline, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    // Without a thread the work still runs; only very deep nesting is at risk.
    work();
    return;
  }
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

LargeStackRunner::LargeStackRunner() {
  pthread_attr_t attr;
  pthread_t thread;
  started_ = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
             pthread_create(&thread, &attr, &LargeStackRunner::main, this) == 0;
  pthread_attr_destroy(&attr);
  if (started_) thread_ = thread;
}

LargeStackRunner::~LargeStackRunner() {
  if (!started_) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_flag_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
  pthread_join(thread_, nullptr);
}

namespace {

// How long each side of a hand-over keeps looking before it sleeps: bulk callers (the
// conditional formats of a painted frame) hand over thousands of small jobs one after the
// other, and a sleeping thread takes some tens of microseconds to wake each time.
constexpr auto kSpin = std::chrono::microseconds(20);

template <class Ready>
bool spin_until(Ready&& ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (unsigned i = 0;; ++i) {
    if (ready()) return true;
    // The clock is read on every 64th try only (i = 63, 127, ...), so most tries cost just the
    // test of the flag.
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

}  // namespace

void* LargeStackRunner::main(void* p) {
  auto* self = static_cast<LargeStackRunner*>(p);
  while (true) {
    const auto has_job = [&] {
      return self->stop_flag_.load(std::memory_order_acquire) ||
             self->job_.load(std::memory_order_acquire) != nullptr;
    };
    if (!spin_until(has_job)) {
      std::unique_lock<std::mutex> g(self->lock_);
      self->wake_.wait(g, has_job);
    }
    const std::function<void()>* job = self->job_.load(std::memory_order_acquire);
    // A posted job is run even if stop_flag_ is set as well; waking without a job is what ends the
    // thread.
    if (job == nullptr) return nullptr;
    std::exception_ptr error;
    try {
      (*job)();
    } catch (...) {
      error = std::current_exception();
    }
    self->error_ = error;
    // Cleared before done_ is set: from then on the caller may return and the next run may post
    // its job, which a later clearing would wipe out. Relaxed is enough because the release store
    // to done_ publishes this and error_.
    self->job_.store(nullptr, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> g(self->lock_);
      self->done_.store(true, std::memory_order_release);
    }
    self->wake_.notify_all();
  }
}

void LargeStackRunner::run(const std::function<void()>& work) {
  // This path does not take busy_, so runs without a kept thread may overlap.
  if (!started_) {
    with_large_stack(work);
    return;
  }
  std::lock_guard<std::mutex> one(busy_);
  // Lowered before the job is posted; done afterwards, it could overwrite the true of a job that
  // finished at once, and the wait below would not end.
  done_.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> g(lock_);
    job_.store(&work, std::memory_order_release);
  }
  wake_.notify_all();
  const auto finished = [&] { return done_.load(std::memory_order_acquire); };
  if (!spin_until(finished)) {
    std::unique_lock<std::mutex> g(lock_);
    wake_.wait(g, finished);
  }
  // Taken out while busy_ is still held, so the next run starts with error_ empty.
  std::exception_ptr error = std::exchange(error_, nullptr);
  if (error) std::rethrow_exception(error);
}

WorkerPool::WorkerPool(std::size_t threads) {
  const std::size_t extra = threads > 1 ? threads - 1 : 0;
  // Reserved up front: the threads hold pointers into the list.
  starts_.reserve(extra);
  threads_.reserve(extra);
  for (std::size_t i = 0; i < extra; ++i) {
    // Index 0 belongs to the caller: with threads = 4 the started ones get 1, 2 and 3.
    starts_.push_back(Start{this, i + 1});
    pthread_attr_t attr;
    pthread_t thread;
    const bool started = pthread_attr_init(&attr) == 0 &&
                         pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0 &&
                         pthread_create(&thread, &attr, &WorkerPool::main, &starts_.back()) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
      starts_.pop_back();
      break;
    }
    threads_.push_back(thread);
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  for (pthread_t t : threads_) pthread_join(t, nullptr);
}

void* WorkerPool::main(void* p) {
  const auto* start = static_cast<const Start*>(p);
  WorkerPool* self = start->pool;
  std::size_t seen = 0;
  std::unique_lock<std::mutex> g(self->lock_);
  while (true) {
    self->wake_.wait(g, [&] { return self->stop_ || self->generation_ != seen; });
    if (self->stop_) return nullptr;
    // Jumps to the latest run: a thread that slept through runs 4 and 5 wakes once, with seen = 5.
    seen = self->generation_;
    // Woken after the caller finished the work: nothing is left to take.
    if (!self->open_) continue;
    // Counted under the same hold of lock_ as the test of open_, so either the caller waits for
    // this thread or the thread finds the run closed and leaves job_ alone.
    ++self->running_;
    const auto* job = self->job_;
    g.unlock();
    std::exception_ptr error;
    try {
      (*job)(start->index);
    } catch (...) {
      error = std::current_exception();
    }
    g.lock();
    if (error && !self->error_) self->error_ = error;
    if (--self->running_ == 0) self->done_.notify_all();
  }
}

void WorkerPool::run(const std::function<void(std::size_t)>& work) {
  std::lock_guard<std::mutex> one(busy_);
  {
    std::lock_guard<std::mutex> g(lock_);
    job_ = &work;
    running_ = 0;
    error_ = nullptr;
    open_ = true;
    ++generation_;
  }
  wake_.notify_all();
  // Held back until the other threads are done, since they may still be calling work.
  std::exception_ptr error;
  try {
    work(0);
  } catch (...) {
    error = std::current_exception();
  }
  std::unique_lock<std::mutex> g(lock_);
  // The caller's call returns when no piece is left: threads that have not
  // joined by now would find none, so the run waits only for those that did.
  open_ = false;
  done_.wait(g, [&] { return running_ == 0; });
  job_ = nullptr;
  // The caller's own exception goes first, then the first one a thread recorded.
  if (!error) error = std::exchange(error_, nullptr);
  g.unlock();
  if (error) std::rethrow_exception(error);
}

Claims::Claims(std::size_t count, std::size_t parts, std::size_t chunk)
    : parts_(new Part[parts == 0 ? 1 : parts]),
      part_count_(parts == 0 ? 1 : parts),
      chunk_(chunk == 0 ? 1 : chunk) {
  for (std::size_t t = 0; t < part_count_; ++t) {
    // Each part ends where the next begins, whatever the remainder: count = 10 in 3 parts gives
    // [0, 3), [3, 6) and [6, 10).
    parts_[t].next.store(count * t / part_count_, std::memory_order_relaxed);
    parts_[t].end = count * (t + 1) / part_count_;
  }
}

std::pair<std::size_t, std::size_t> Claims::next(std::size_t thread) {
  for (std::size_t i = 0; i < part_count_; ++i) {
    Part& p = parts_[(thread + i) % part_count_];
    // Keeps next from growing with each call on a spent part. Threads racing past this test can
    // still push it beyond end, so the claimed start is checked again. With part [0, 3) and chunk
    // 2 the claims are [0, 2), then [2, 3).
    if (p.next.load(std::memory_order_relaxed) >= p.end) continue;
    const std::size_t from = p.next.fetch_add(chunk_, std::memory_order_relaxed);
    if (from < p.end) return {from, std::min(p.end, from + chunk_)};
  }
  return {0, 0};
}

}  // namespace cellwright_calc::detail
