// Runs a test's body as a process confined to a single core would: the work
// that splits into parts side by side on a machine of several cores is
// then made by the caller alone, and must give what the parts give.
#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace plv_test {

// Calls `body()` with the calling thread allowed only the first core it may
// use now, then gives it back every core it had.
template <typename Body>
void on_one_core(const Body& body) {
  cpu_set_t was;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &was)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  struct Restore {
    const cpu_set_t& cores;
    ~Restore() { EXPECT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0); }
  } restore{was};
  body();
}

// `body()` on every core the thread may use and then on one alone.
template <typename Body>
void on_all_cores_and_on_one(const Body& body) {
  {
    SCOPED_TRACE("on every allowed core");
    body();
  }
  SCOPED_TRACE("on one core");
  on_one_core(body);
}

// Where two long texts first differ, with a little of each from there, or
// "" when they are equal: a failed comparison of texts of megabytes then
// reads in a line, where the framework's own difference of them would take
// more memory than a test has.
inline std::string first_difference(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at < n && a[at] == b[at]) ++at;
  if (at == n && a.size() == b.size()) return "";
  return "at byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ": \"" + std::string(a.substr(at, 40)) + "\" against \"" +
         std::string(b.substr(at, 40)) + "\"";
}

}  // namespace plv_test
