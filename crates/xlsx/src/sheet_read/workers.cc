#include "sheet_read/workers.h"

namespace cellwright_xlsx::sheet_read {

Workers::Workers(std::size_t helpers) {
  threads_.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { loop(); });
}

Workers::~Workers() {
  finish();
  {
    std::lock_guard lock(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  threads_.clear();  // joins
}

void Workers::start(std::size_t count, const std::function<void(std::size_t)>& task) {
  {
    std::lock_guard lock(lock_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    finished_ = 0;
    done_flags_.assign(count, 0);
    errors_.assign(count, nullptr);
  }
  // Every helper is woken at once: woken one by one, each waking the next as it took a task,
  // the last of them started a scheduler's wake-up per helper after the batch did, and a
  // window's batch lasts little more than a few of those, so the helpers idled through a
  // good part of every window.
  wake_.notify_all();
}

void Workers::run(std::unique_lock<std::mutex>& lock, std::size_t k) {
  const std::function<void(std::size_t)>& task = *task_;
  lock.unlock();
  std::exception_ptr error;
  try {
    task(k);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  errors_[k] = error;
  done_flags_[k] = 1;
  ++finished_;
  if (waiting_) done_.notify_all();
}

void Workers::loop() {
  std::unique_lock lock(lock_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || next_ < count_; });
    if (stop_) return;
    const std::size_t k = next_++;
    run(lock, k);
  }
}

void Workers::wait(std::size_t k) {
  std::unique_lock lock(lock_);
  while (!done_flags_[k]) {
    // A task not yet taken is run here rather than waited for: the helpers are what a
    // window waits on, and the caller idling through most of each window left one thread
    // of the read's share unused. One after k only delays reading rows already scanned,
    // which the rest of the window's tasks outlast.
    if (next_ < count_) {
      run(lock, next_++);
    } else {
      waiting_ = true;
      done_.wait(lock);
      waiting_ = false;
    }
  }
  if (std::exception_ptr error = errors_[k]) {
    lock.unlock();
    finish();
    std::rethrow_exception(error);
  }
}

void Workers::finish() noexcept {
  std::unique_lock lock(lock_);
  while (finished_ < count_) {
    if (next_ < count_) {
      run(lock, next_++);
    } else {
      waiting_ = true;
      done_.wait(lock);
      waiting_ = false;
    }
  }
  task_ = nullptr;
  count_ = next_ = finished_ = 0;
}

}  // namespace cellwright_xlsx::sheet_read
