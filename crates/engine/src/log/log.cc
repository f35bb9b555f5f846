#include "cellwright_engine/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace cellwright_engine::log {

namespace {

std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}

Sink& current() {
  static Sink sink;
  return sink;
}

}  // namespace

void warn(std::string_view target, std::string_view message) {
  std::lock_guard lock(sink_mutex());
  if (current()) {
    current()(target, message);
    return;
  }
  std::fprintf(stderr, "WARN %.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
}

Sink set_sink(Sink sink) {
  std::lock_guard lock(sink_mutex());
  Sink before = std::move(current());
  current() = std::move(sink);
  return before;
}

}  // namespace cellwright_engine::log
