/*
 * Counts the cores open to the calling thread, from its affinity mask on Linux, else from the
 * hardware count, and never returns 0.
 */
#include "plv_base/cores.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <thread>

namespace plv_base {

std::size_t usable_cores() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return static_cast<std::size_t>(n);
  }
#endif
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}

}  // namespace plv_base
