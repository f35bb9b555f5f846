// The engine thread and its job channel. A Runner owns one thread ("chartops")
// that owns one engine; jobs are served one at a time in the order they were
// sent, and every caller blocks until its own answer arrives. Waiting in the
// queue has no limit and does not count against a job's CPU limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plv_pptx_chartops/engine.h"
#include "plv_pptx_chartops/error.h"

namespace plv_pptx_chartops::worker {

class Runner {
 public:
  // `script` is evaluated once, before the first job, when the engine starts.
  Runner(std::string script, engine::Limits limits);
  ~Runner();  // stop()

  // Ends the engine thread after the jobs already sent; the engine is dropped
  // on its own thread. Later jobs fail.
  void stop();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // The script's answer text for one call of `apply`, or the failure.
  std::variant<std::string, Error> call(std::string_view op, std::string chart, std::string args,
                                        std::optional<std::string> seed = std::nullopt);

  // Evaluates `script` on the engine thread and waits for the outcome.
  plv_base::Result<void, Error> evaluate(std::string script, std::chrono::nanoseconds limit);

  // Sends an evaluate job and does not wait for it (the warm-up).
  void evaluate_detached(std::string script, std::chrono::nanoseconds limit);

  struct Job;     // one unit of work and its reply channel
  struct Shared;  // the job channel, shared with the engine thread

 private:
  plv_base::Result<void, Error> send(std::unique_ptr<Job> job);

  std::string script_;
  engine::Limits limits_;
  std::shared_ptr<Shared> shared_;  // the channel; created on the first job
  std::mutex mutex_;                // guards shared_ and joined_
  bool joined_ = false;
};

// The process-wide runner: the embedded chart-operations script with 256 MiB,
// 512 KiB and 10 s. It is stopped when the process exits, before the engine
// library's own static objects go.
Runner& process_runner();

}  // namespace plv_pptx_chartops::worker
