#pragma once
// The process's logging facade: records of a level, a target (the module path they come
// from, such as "cellwright_engine::cmd") and a message. A program installs one `Logger`
// that filters and writes them; without one, warnings and errors go to standard error.
// A test can also take the warnings through a sink.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace cellwright_engine::log {

// Error is the lowest level, Trace the highest; a filter of level F passes records at or
// below F.
enum class Level : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };
// A level filter: 0 is "off", otherwise a Level value.
using LevelFilter = std::uint8_t;

class Logger {
 public:
  virtual ~Logger() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void log(Level level, std::string_view target, std::string_view message) = 0;
  virtual void flush() {}
};

// Installs the process's logger (it must live until the process ends) and the most verbose
// level any of its filters passes. False, and nothing changes, when one was installed already.
bool install(Logger* logger, LevelFilter max_level);
Logger* logger();

// False for a record above every filter, before the logger is asked.
bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
void warn(std::string_view target, std::string_view message);
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

using Sink = std::function<void(std::string_view target, std::string_view message)>;
// Installs a sink for warnings (an empty one restores the logger) and gives back the one before.
Sink set_sink(Sink sink);

}  // namespace cellwright_engine::log
