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
