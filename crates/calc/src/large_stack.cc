#include "large_stack.h"

#include <pthread.h>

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
    job->error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void with_large_stack(const std::function<void()>& work) {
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
    stop_ = true;
  }
  wake_.notify_all();
  pthread_join(thread_, nullptr);
}

void* LargeStackRunner::main(void* p) {
  auto* self = static_cast<LargeStackRunner*>(p);
  std::unique_lock<std::mutex> g(self->lock_);
  while (true) {
    self->wake_.wait(g, [&] { return self->stop_ || self->job_ != nullptr; });
    if (self->job_ == nullptr) return nullptr;
    const std::function<void()>* job = self->job_;
    g.unlock();
    std::exception_ptr error;
    try {
      (*job)();
    } catch (...) {
      error = std::current_exception();
    }
    g.lock();
    self->error_ = error;
    self->job_ = nullptr;
    self->done_ = true;
    self->wake_.notify_all();
  }
}

void LargeStackRunner::run(const std::function<void()>& work) {
  if (!started_) {
    with_large_stack(work);
    return;
  }
  std::lock_guard<std::mutex> one(busy_);
  std::unique_lock<std::mutex> g(lock_);
  job_ = &work;
  done_ = false;
  wake_.notify_all();
  wake_.wait(g, [&] { return done_; });
  std::exception_ptr error = std::exchange(error_, nullptr);
  g.unlock();
  if (error) std::rethrow_exception(error);
}

WorkerPool::WorkerPool(std::size_t threads) {
  const std::size_t extra = threads > 1 ? threads - 1 : 0;
  // Reserved up front: the threads hold pointers into the list.
  starts_.reserve(extra);
  threads_.reserve(extra);
  for (std::size_t i = 0; i < extra; ++i) {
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
    seen = self->generation_;
    // Woken after the caller finished the work: nothing is left to take.
    if (!self->open_) continue;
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
  if (!error) error = std::exchange(error_, nullptr);
  g.unlock();
  if (error) std::rethrow_exception(error);
}

}  // namespace cellwright_calc::detail
