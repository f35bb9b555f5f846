// One short home folder ending in PowerPoint's container folder for the whole
// test process: the bridge fixes its add-in folder at first use.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"

namespace bridge_env {

inline const std::string& home() {
  static const std::string h = [] {
    std::string root = "/tmp/plvb-" + std::to_string(::getpid());
    std::string data = root + "/Library/Containers/com.microsoft.Powerpoint/Data";
    std::filesystem::create_directories(data);
    ::setenv("HOME", data.c_str(), 1);
    static std::string remove_at_exit = root;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(remove_at_exit, ec);
    });
    (void)plvmac::dir();
    // The trace switch is decided at the first log call of the process.
    std::ofstream(plvmac::path_of("trace")) << "";
    return data;
  }();
  return h;
}

inline std::string slurp(const std::string& name) {
  std::ifstream in(plvmac::path_of(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void put(const std::string& name, const std::string& text) {
  std::ofstream(plvmac::path_of(name), std::ios::binary) << text;
}

inline void remove(const std::string& name) { std::filesystem::remove(plvmac::path_of(name)); }

// The lines that begin with `head`, in order.
inline std::vector<std::string> starting(const std::vector<std::string>& lines,
                                         const std::string& head) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

// The event log's records of one kind from byte `from` on, each up to its
// closing brace.
inline std::vector<std::string> events_since(std::size_t from, const std::string& ev) {
  std::vector<std::string> out;
  const std::string log = slurp("events.jsonl");
  const std::string key = "\"ev\":\"" + ev + "\"";
  for (auto at = log.find(key, from); at != std::string::npos; at = log.find(key, at + 1))
    out.push_back(log.substr(at, log.find('}', at) - at));
  return out;
}

// Moves the library's clock on (it only ever moves forward in a process)
// and runs the timers that came due.
inline void advance_ms(double ms) {
  // From the offset the process has now: a test that set it itself must not
  // turn the library's clock back for the next.
  const char* now = std::getenv("PLVMAC_CLOCK_OFFSET_MS");
  const double offset = (now ? std::atof(now) : 0) + ms;
  ::setenv("PLVMAC_CLOCK_OFFSET_MS", std::to_string(offset).c_str(), 1);
  plvmac_run_main_queue();
}

// The VBA macro's calls as (operation, argument), in order; `vba` records one
// and answers 1, as the add-in's macro does when it ran.
inline std::vector<std::pair<long long, long long>>& vba_calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}
inline long long vba(long long op, long long arg) {
  vba_calls().emplace_back(op, arg);
  return 1;
}

}  // namespace bridge_env
