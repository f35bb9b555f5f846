/*
 * Passes log messages to whoever is registered for them. A warning goes first to the sink, if one
 * is set, whatever the level limit; otherwise it takes the path of write, which applies the limit
 * and hands over to the installed logger or, without one, to stderr.
 */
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

// Callers must hold sink_mutex while they use the reference.
Sink& current() {
  static Sink sink;
  return sink;
}

// The pointer is stored without ownership and is not cleared here, so an installed logger must
// stay alive.
std::atomic<Logger*> g_logger{nullptr};
// Until a logger says otherwise, warnings and errors pass.
std::atomic<LevelFilter> g_max{static_cast<LevelFilter>(Level::Warn)};

std::string_view level_word(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
  }
  return "?";
}

}  // namespace

bool install(Logger* logger, LevelFilter max_level) {
  Logger* none = nullptr;
  // Only the first logger is accepted; a later call returns false and leaves the level as it was.
  if (!g_logger.compare_exchange_strong(none, logger)) return false;
  g_max.store(max_level);
  return true;
}

Logger* logger() { return g_logger.load(); }

bool enabled(Level level, std::string_view target) {
  if (static_cast<LevelFilter>(level) > g_max.load(std::memory_order_relaxed)) return false;
  Logger* l = g_logger.load();
  return l ? l->enabled(level, target) : true;
}

void write(Level level, std::string_view target, std::string_view message) {
  if (static_cast<LevelFilter>(level) > g_max.load(std::memory_order_relaxed)) return;
  if (Logger* l = g_logger.load()) {
    l->log(level, target, message);
    return;
  }
  const auto word = level_word(level);
  std::fprintf(stderr, "%.*s %.*s: %.*s\n", static_cast<int>(word.size()), word.data(),
               static_cast<int>(target.size()), target.data(), static_cast<int>(message.size()),
               message.data());
}

void warn(std::string_view target, std::string_view message) {
  {
    // The sink runs under this lock, so it must not call warn or set_sink itself. The lock is
    // released before write.
    std::lock_guard lock(sink_mutex());
    if (current()) {
      current()(target, message);
      return;
    }
  }
  write(Level::Warn, target, message);
}

Sink set_sink(Sink sink) {
  std::lock_guard lock(sink_mutex());
  Sink before = std::move(current());
  current() = std::move(sink);
  return before;
}

}  // namespace cellwright_engine::log
