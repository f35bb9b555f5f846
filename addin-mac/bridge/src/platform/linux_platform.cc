#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "plvmac/platform.h"

namespace plvmac::platform {

namespace {
std::deque<std::function<void()>>& queue() {
  static std::deque<std::function<void()>> q;
  return q;
}
}  // namespace

double now_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  double offset = 0;
  // Tests move the clock forward to pass the start spacing without waiting.
  if (const char* o = std::getenv("PLVMAC_CLOCK_OFFSET_MS")) offset = std::atof(o);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6 + offset;
}

std::string home_dir() {
  const char* h = std::getenv("HOME");
  return h ? h : "/tmp";
}

std::string app_scripts_dir() {
  std::string home = home_dir();
  auto at = home.find("/Library/Containers/");
  if (at != std::string::npos) home = home.substr(0, at);
  const std::string d = home + "/Library/Application Scripts/com.microsoft.Powerpoint";
  struct stat st {};
  return ::stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? d : std::string();
}

ScriptResult run_script(const std::string& path, const std::string& handler, const std::string& argument) {
  using HostRun = int (*)(const char*, const char*, const char*, char*, unsigned long);
  auto run = reinterpret_cast<HostRun>(::dlsym(RTLD_DEFAULT, "plvmac_host_run_script"));
  if (!run) return {"", -1};
  std::vector<char> out(65536, '\0');
  const int code = run(path.c_str(), handler.c_str(), argument.c_str(), out.data(), out.size());
  out.back() = '\0';
  return {code == 0 ? std::string(out.data()) : std::string(), code};
}

std::vector<std::function<void()>>& pollers() {
  static std::vector<std::function<void()>> p;
  return p;
}

void add_poller(std::function<void()> poll) { pollers().push_back(std::move(poll)); }

void queue_main(std::function<void()> block) { queue().push_back(std::move(block)); }

long run_main_queue() {
  long n = 0;
  for (auto& p : pollers()) p();
  while (!queue().empty()) {
    auto b = std::move(queue().front());
    queue().pop_front();
    b();
    ++n;
  }
  return n;
}

}  // namespace plvmac::platform
