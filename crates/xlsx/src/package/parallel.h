#pragma once
// Work shared out on a few threads for one save: each index once, any thread, and an
// exception of a task carried back to the caller instead of ending the process.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace cellwright_xlsx::package {

// The threads `run_on_threads` uses for `count` tasks: at most `threads`, at least one.
inline std::size_t workers_for(std::size_t count, unsigned threads) {
  return std::max<std::size_t>(std::min<std::size_t>(std::max(threads, 1u), count), 1);
}

// Calls task(index, worker) for every index below `count`, on workers_for(count, threads)
// threads, the caller's among them; `worker` (0 for the caller's thread) tells them apart for
// state a thread keeps across its tasks. Once a task throws, the tasks not yet started are
// skipped and the first exception is rethrown here after every thread has stopped.
template <class Task>
void run_on_threads(std::size_t count, unsigned threads, Task&& task) {
  const std::size_t workers = workers_for(count, threads);
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr failure;
  const auto work = [&](std::size_t worker) {
    try {
      for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i, worker);
    } catch (...) {
      std::lock_guard lock(failing);
      if (!failure) failure = std::current_exception();
      next.store(count);
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(workers - 1);
    for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(work, w);
    work(0);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cellwright_xlsx::package
