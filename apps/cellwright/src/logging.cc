/*
 * Filters log records by target and level, writes each accepted one to a descriptor, and also
 * keeps it in a size-capped file. Logging can begin before the file's folder is known: log holds
 * lines in a bounded buffer until attach_dir opens the file and replays them, or no_file gives up
 * on it. install builds the filter from an environment variable or a default and registers the
 * logger for the life of the process. The mutex guards the file, buffer and counters, while
 * filtering, formatting and the descriptor write happen outside it.
 */
#include "plotvane_data/logging.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "cellwright_core/text_util.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plotvane_data::logging {
namespace {

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Repeats after short writes and interrupted calls; on any other error, or a zero-byte write, the
// rest is dropped silently.
void write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string_view level_word(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  return "TRACE";
}

}  // namespace

// The index of the matching name is cast to LevelFilter, so the table order must agree with the
// enum's values. Case is ignored, and an unknown word gives nullopt.
std::optional<LevelFilter> level_named(std::string_view w) {
  static constexpr std::string_view kNames[] = {"off", "error", "warn", "info", "debug", "trace"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (plv_base::ascii::iequal(w, kNames[i])) return static_cast<LevelFilter>(i);
  return std::nullopt;
}

// A trailing * makes a plain prefix test, so "net*" accepts "network" and "*" accepts everything.
// Otherwise the target must equal the pattern or continue it with "::": "net" accepts "net::tcp"
// but not "network".
bool matches(std::string_view pattern, std::string_view target) {
  if (pattern.ends_with('*')) return target.starts_with(pattern.substr(0, pattern.size() - 1));
  if (target == pattern) return true;
  return target.size() > pattern.size() + 1 && target.starts_with(pattern) &&
         target.substr(pattern.size(), 2) == "::";
}

std::string numbered(int n) {
  return n == 0 ? std::string("cellwright.log") : "cellwright." + std::to_string(n) + ".log";
}

// Reads comma-separated pieces. With "warn,net=debug,ui", the default level becomes Warn, net gets
// Debug and ui gets Trace. The last bare level wins; empty pieces, and pairs with an empty pattern
// or unknown level, are skipped.
Filter Filter::parse(std::string_view spec) {
  Filter f;
  while (true) {
    const auto comma = spec.find(',');
    const std::string_view piece = plv_base::utf8::trim_white_space(spec.substr(0, comma));
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      if (eq != std::string_view::npos) {
        const auto pattern = plv_base::utf8::trim_white_space(piece.substr(0, eq));
        const auto level = level_named(plv_base::utf8::trim_white_space(piece.substr(eq + 1)));
        if (!pattern.empty() && level) f.directives.push_back({std::string(pattern), *level});
      } else if (auto level = level_named(piece)) {
        f.level = *level;
      } else {
        f.directives.push_back({std::string(piece), static_cast<LevelFilter>(Level::Trace)});
      }
    }
    if (comma == std::string_view::npos) break;
    spec.remove_prefix(comma + 1);
  }
  return f;
}

// The longest matching pattern decides, even when it is stricter than a shorter one. On equal
// length the later directive wins because of >=; with no match the default level applies.
bool Filter::enabled(Level level, std::string_view target) const {
  const Directive* best = nullptr;
  for (const auto& d : directives)
    if (matches(d.pattern, target) && (!best || d.pattern.size() >= best->pattern.size()))
      best = &d;
  return static_cast<LevelFilter>(level) <= (best ? best->level : this->level);
}

// An upper bound over all targets: a record above this level cannot pass enabled, though one at or
// below it still may fail.
LevelFilter Filter::max_level() const {
  LevelFilter m = level;
  for (const auto& d : directives) m = std::max(m, d.level);
  return m;
}

// Negative times are clamped to the epoch; 1500 gives 1970-01-01T00:00:01.500Z.
std::string utc_time(std::int64_t ms) {
  if (ms < 0) ms = 0;
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  ::gmtime_r(&secs, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return buf;
}

std::string thread_name() {
  // On Linux the initial thread's id equals the process id.
  if (::syscall(SYS_gettid) == ::getpid()) return "main";
  char name[32] = {};
  if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0 || !name[0]) return "?";
  // A thread nobody named carries the process's own name.
  static const std::string process = [] {
    std::ifstream comm("/proc/self/comm");
    std::string s;
    std::getline(comm, s);
    return s;
  }();
  return process == name ? std::string("?") : std::string(name);
}

std::string format_line(std::string_view time, Level level, std::string_view thread,
                        std::string_view target, std::string_view message) {
  if (message.ends_with('\n')) message.remove_suffix(1);
  std::string word(level_word(level));
  word.resize(std::max<std::size_t>(word.size(), 5), ' ');
  std::string line;
  // The 16 spare bytes cover 13 fixed ones: a five-character level word and eight of spacing,
  // punctuation and newline.
  line.reserve(time.size() + thread.size() + target.size() + message.size() + 16);
  line.append(time).append(" ").append(word).append(" [").append(thread).append("] ");
  line.append(target).append(": ").append(message).append("\n");
  return line;
}

AppLogger::AppLogger(Filter filter, int stderr_fd)
    : filter_(std::move(filter)), stderr_fd_(stderr_fd) {}

AppLogger::~AppLogger() {
  if (file_) std::fclose(file_);
}

bool AppLogger::enabled(Level level, std::string_view target) const {
  return filter_.enabled(level, target);
}

void AppLogger::log(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::string line = format_line(utc_time(now), level, thread_name(), target, message);
  write_all(stderr_fd_, line);
  std::lock_guard lock(mutex_);
  if (file_) {
    append(line);
  } else if (!stopped_) {
    // A full buffer keeps its oldest lines and only counts the newer ones.
    if (buffer_.size() < kBufferLines)
      buffer_.push_back(line);
    else
      dropped_ = add_saturating(dropped_, 1);
  }
}

// The caller must hold mutex_. A line that lands exactly on kFileLimit is still written; the first
// to exceed it is replaced by a notice, and stopped_ then blocks further appends. A write or flush
// error closes the file for good unless attach_dir opens another.
void AppLogger::append(const std::string& line) {
  if (stopped_ || !file_) return;
  const std::uint64_t total = add_saturating(written_, line.size());
  std::string notice;
  const std::string* out = &line;
  if (total > kFileLimit) {
    stopped_ = true;
    notice = "log file reached " + std::to_string(kFileLimit) +
             " bytes; later records go to standard error only\n";
    out = &notice;
  } else {
    written_ = total;
  }
  if (std::fwrite(out->data(), 1, out->size(), file_) != out->size() || std::fflush(file_) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    stopped_ = true;
  }
}

std::variant<std::filesystem::path, std::string> AppLogger::attach_dir(
    const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::lock_guard lock(mutex_);
  // Failure also ends buffering, so later lines don't pile up in memory waiting for a file.
  auto fail = [&](const std::string& why) {
    buffer_.clear();
    dropped_ = 0;
    stopped_ = true;
    return std::variant<fs::path, std::string>(folder.string() + ": " + why);
  };
  if (const std::error_code ec = private_folder(folder)) return fail(ec.message());
  // The older file must move first: 1 becomes 2, replacing any previous 2, then 0 becomes 1. In
  // the reverse order the current log would overwrite file 1 before that was kept.
  for (int n : {1, 0}) {
    const fs::path from = folder / numbered(n);
    const fs::path to = folder / numbered(n + 1);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      // A missing file is normal, as on a first run.
      if (errno != ENOENT) return fail(std::strerror(errno));
      continue;
    }
    // Older runs' files may have been written readable by everyone.
    ::chmod(to.c_str(), 0600);
  }
  const fs::path path = folder / numbered(0);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  ::fchmod(fd, 0600);
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) {
    // The message is taken before close, which may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return fail(why);
  }
  // An earlier file is closed only once its replacement is open.
  if (file_) std::fclose(file_);
  file_ = f;
  written_ = 0;
  stopped_ = false;
  std::vector<std::string> lines = std::move(buffer_);
  buffer_.clear();
  for (const auto& l : lines) append(l);
  // Written after the replayed lines, which is where the gap falls, since the dropped lines came
  // after the buffered ones.
  if (dropped_ != 0) {
    append(std::to_string(dropped_) +
           " earlier log lines were dropped before the log file was opened\n");
    dropped_ = 0;
  }
  return path;
}

std::error_code private_folder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path at;
  for (const auto& part : folder) {
    at /= part;
    // EEXIST lets existing parents pass, but it is also reported for a non-directory, hence the
    // stat check below.
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return {errno, std::generic_category()};
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  // Permissions are tightened only on the final folder, and only when this user owns it; existing
  // parents keep theirs.
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700) ::chmod(folder.c_str(), 0700);
  return ec;
}

// Ends the wait for a file: buffered lines are discarded and log stops collecting new ones, while
// descriptor output continues.
void AppLogger::no_file() {
  std::lock_guard lock(mutex_);
  buffer_.clear();
  dropped_ = 0;
  stopped_ = true;
}

// An unset or blank variable selects kDefaultSpec. If registration is refused, the new logger is
// deleted and null is returned.
AppLogger* install() {
  const char* env = std::getenv(kFilterVariable);
  std::string_view spec = env ? plv_base::utf8::trim_white_space(env) : std::string_view{};
  if (spec.empty()) spec = kDefaultSpec;
  static AppLogger* installed = nullptr;
  auto* logger = new AppLogger(Filter::parse(spec));  // lives until the process ends
  if (!cellwright_engine::log::install(logger, logger->filter().max_level())) {
    delete logger;
    return nullptr;
  }
  installed = logger;
  return installed;
}

}  // namespace plotvane_data::logging
