// Clocks and memory counters of the platform the engine runs on.
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "plv_pptx_chartops/engine.h"

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace plv_pptx_chartops::engine {

std::optional<std::chrono::nanoseconds> thread_cpu_time() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return std::nullopt;
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

std::optional<std::size_t> resident_bytes() {
  // statm's second field is the resident set in pages.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return std::nullopt;
  unsigned long size = 0, resident = 0;
  int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (got != 2) return std::nullopt;
  long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return std::nullopt;
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(page);
}

std::optional<std::size_t> heap_bytes() {
  // Under the sanitizers malloc is theirs, and they count it.
  if (&__sanitizer_get_current_allocated_bytes != nullptr)
    return __sanitizer_get_current_allocated_bytes();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 info = mallinfo2();
  std::size_t used = info.uordblks + info.hblkhd;
  if (used > 0) return used;
#endif
  return resident_bytes();
}

}  // namespace plv_pptx_chartops::engine
