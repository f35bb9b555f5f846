/*
 * Appends trace events as one JSON object a line and keeps a marker file on disk while a session
 * runs. A marker still there at the next start means the last session did not clear it, and that
 * is logged before the marker is rewritten. Events need a file named trace to exist; the time
 * spent writing them is summed, so callers can tell tracing cost from their own work.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "plvmac/bridge.h"
#include "plvmac/platform.h"
#include "plv_base/ascii.h"

namespace plvmac {

namespace {
// -1 means not looked up yet. The first tracing() call settles it, and reset_log() leaves it
// alone.
int g_trace = -1;
std::FILE* g_log = nullptr;
char g_marker_path[1024] = {0};
bool g_marker_once = false;
double g_trace_ms = 0;

void exit_clear() { clear_running_marker("exit"); }

}  // namespace

std::string json_safe(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\\')
      out += '/';
    else if (c == '"')
      out += '\'';
    // Control characters would break the one-object-a-line log.
    else if (static_cast<unsigned char>(c) < 0x20)
      out += ' ';
    else
      out += c;
  }
  return out;
}

bool tracing() {
  if (g_trace < 0) g_trace = exists("trace") ? 1 : 0;
  return g_trace == 1;
}

double trace_ms() { return g_trace_ms; }

void add_trace_ms(double ms) {
  if (ms > 0) g_trace_ms += ms;
}

void log_event(const std::string& fields) {
  if (!tracing()) return;
  double t = platform::now_ms();
  if (!g_log) g_log = open_log("events.jsonl");
  if (g_log) {
    std::fprintf(g_log, "{\"t\":%.3f,%s}\n", t, fields.c_str());
    // Flushed per event, so a crash does not lose lines held in the stdio buffer.
    std::fflush(g_log);
  }
  add_trace_ms(platform::now_ms() - t);
}

void close_log() {
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
}

void write_running_marker() {
  // Read before write_atomic() below replaces the old content.
  auto old = read_file("pptx-mac-addin.running");
  if (!g_marker_once) {
    g_marker_once = true;
    std::snprintf(g_marker_path, sizeof g_marker_path, "%s",
                  path_of("pptx-mac-addin.running").c_str());
    // A static initialiser runs once per process, so the handler is not registered again after
    // reset_log().
    static const bool cleared_at_exit = std::atexit(exit_clear) == 0;
    (void)cleared_at_exit;
    if (old) {
      std::string prev = std::string(plv_base::ascii::trim_xml_space(*old));
      if (std::FILE* f = open_log("vba.log")) {
        std::fprintf(f, "%.3f\tthe previous session did not end cleanly (%s)\n", platform::now_ms(),
                     prev.c_str());
        std::fclose(f);
      }
      log_event("\"ev\":\"unclean\",\"previous\":\"" + json_safe(prev) + "\"");
    }
  }
  std::time_t now = std::time(nullptr);
  char iso[64];
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &tm);
  write_atomic("pptx-mac-addin.running", "pid=" + std::to_string(::getpid()) + " since=" + iso);
}

void reset_log() {
  close_log();
  g_marker_once = false;
  g_marker_path[0] = 0;
  g_trace_ms = 0;
}

void clear_running_marker(const char* why) {
  // An empty path means this process has not claimed the marker, so one left by another session
  // stays.
  if (g_marker_path[0] == 0 || ::access(g_marker_path, F_OK) != 0) return;
  ::unlink(g_marker_path);
  log_event(std::string("\"ev\":\"running_cleared\",\"why\":\"") + why + "\"");
}

}  // namespace plvmac
