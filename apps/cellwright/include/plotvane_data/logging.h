#pragma once
// The application log: one process-wide logger that filters records by level and target,
// writes each accepted record as one line to standard error and keeps it too, in memory
// until start-up has decided about the log file, then in "cellwright.log" of the log folder
// (the two files before it kept as "cellwright.1.log" and "cellwright.2.log").

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cellwright_engine/log.h"

namespace plotvane_data::logging {

using cellwright_engine::log::Level;
using cellwright_engine::log::LevelFilter;

// The variable that holds the filter specification, and the one used without it.
inline constexpr const char* kFilterVariable = "CELLWRIGHT_LOG";
inline constexpr std::string_view kDefaultSpec = "warn,cellwright*=info";
inline constexpr std::size_t kBufferLines = 512;
inline constexpr std::uint64_t kFileLimit = 16777216;

// "off", "error" … "trace" in any case.
std::optional<LevelFilter> level_named(std::string_view word);
bool matches(std::string_view pattern, std::string_view target);
// 0 gives "cellwright.log", n gives "cellwright.{n}.log".
std::string numbered(int n);

// Makes `folder` and its missing parents for files that are the user's alone (the log, the
// preferences, the window's state): created folders get mode 0700, and the folder itself,
// when it is the user's, is set to 0700. The system's error when it cannot be made.
std::error_code private_folder(const std::filesystem::path& folder);

struct Filter {
  struct Directive {
    std::string pattern;
    LevelFilter level;
  };
  LevelFilter level = static_cast<LevelFilter>(Level::Error);
  std::vector<Directive> directives;

  // Pieces split at ","; "target=level" directives, a bare level as the default, any other
  // bare piece a directive at trace. Unreadable pieces are skipped.
  static Filter parse(std::string_view spec);
  bool enabled(Level level, std::string_view target) const;
  // The most verbose level that any part of the filter passes.
  LevelFilter max_level() const;
};

// The record line without its time: "{level:<5} [{thread}] {target}: {message}".
std::string format_line(std::string_view time, Level level, std::string_view thread,
                        std::string_view target, std::string_view message);
// Milliseconds since 1970 as "2026-01-02T03:04:05.006Z"; earlier clocks give the epoch.
std::string utc_time(std::int64_t ms_since_epoch);
// The calling thread's name: "main" for the main thread, "?" for one without a name.
std::string thread_name();

class AppLogger final : public cellwright_engine::log::Logger {
 public:
  explicit AppLogger(Filter filter, int stderr_fd = 2);
  ~AppLogger() override;

  // Rotates and opens the log file in the folder (created with its parents); its path, or
  // "{folder}: {failure}".
  std::variant<std::filesystem::path, std::string> attach_dir(const std::filesystem::path& folder);
  // No log file: records go to standard error only from now on.
  void no_file();

  bool enabled(Level level, std::string_view target) const override;
  void log(Level level, std::string_view target, std::string_view message) override;
  void flush() override {}

  const Filter& filter() const { return filter_; }

 private:
  void append(const std::string& line);  // the sink's mutex is held

  Filter filter_;
  int stderr_fd_;
  std::mutex mutex_;
  std::vector<std::string> buffer_;
  std::uint64_t dropped_ = 0;
  std::uint64_t written_ = 0;
  std::FILE* file_ = nullptr;
  bool stopped_ = false;
};

// Builds the logger from the filter variable and installs it for the whole process; none
// when a logger was installed already.
AppLogger* install();

}  // namespace plotvane_data::logging
