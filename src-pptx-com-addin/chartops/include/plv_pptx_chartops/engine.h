// The embedded JavaScript engine behind the chart-operations runner, reduced
// to what the runner needs: create with limits, evaluate a strict global
// script, call `globalThis.plvChartOps.apply` with strings. The interface
// keeps the engine's own headers out of every caller, so another engine can
// take its place.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plv_base/result.h"

namespace plv_pptx_chartops::engine {

struct Limits {
  std::size_t memory_bytes = 268435456;  // engine heap and the memory a job may add
  std::size_t stack_bytes = 524288;      // native stack the engine may use
  std::chrono::nanoseconds call_time = std::chrono::seconds(10);  // engine CPU per call
};

// The engine's own text for what went wrong (a thrown value's text form, a
// compile error, a limit that was passed).
struct Failure {
  std::string text;
};

class Engine {
 public:
  virtual ~Engine() = default;

  // Evaluates `script` as a global script in strict mode; at most `limit` of
  // the engine thread's CPU time.
  virtual plv_base::Result<void, Failure> evaluate(std::string_view script,
                                                   std::chrono::nanoseconds limit) = 0;

  // Calls `globalThis.plvChartOps.apply(op, chart, args)` (and the seed as a
  // fourth string when there is one) and answers the string it returns.
  virtual std::variant<std::string, Failure> apply(std::string_view op, std::string_view chart,
                                                   std::string_view args,
                                                   const std::optional<std::string>& seed,
                                                   std::chrono::nanoseconds limit) = 0;
};

// Creates an engine bound to the calling thread: it must be used and dropped
// on that thread only, and that thread's stack must comfortably exceed
// `limits.stack_bytes`.
std::variant<std::unique_ptr<Engine>, Failure> create(const Limits& limits);

// Frees the engine library's process-wide state once no engine is left (at
// process exit); nothing when no engine was ever made.
void shut_down();

// CPU time the calling thread has used; nullopt when the clock cannot be read.
std::optional<std::chrono::nanoseconds> thread_cpu_time();

// The process's resident memory in bytes; nullopt when it cannot be read.
std::optional<std::size_t> resident_bytes();

// The bytes the process's allocator has handed out and not yet taken back
// (freed memory that the allocator keeps does not count, unlike the resident
// size); the resident size where the allocator does not tell.
std::optional<std::size_t> heap_bytes();

}  // namespace plv_pptx_chartops::engine
