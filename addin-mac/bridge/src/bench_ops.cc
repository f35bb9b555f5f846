// The exported drawing benchmark: the overlay's ops drawn off screen.
#include <algorithm>
#include <vector>

#include "plvmac/draw.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"

// Returns what draw_ops gave in the last pass, -1 for a null text or a number out of range, and -2
// when no canvas could be made.
extern "C" long long plvmac_bench_ops(const char* ops, long long iterations, long long width, long long height,
                                      double* median, double* p95) {
  if (!ops || width < 1 || width > 8192 || height < 1 || height > 8192 || iterations < 1 || iterations > 100000)
    return -1;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  auto canvas = plvmac::bitmap_canvas(px.data(), static_cast<int>(width), static_cast<int>(height));
  if (!canvas) return -2;
  const std::string text(ops);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(iterations));
  long count = 0;
  for (long long i = 0; i < iterations; ++i) {
    const double t0 = plvmac::platform::now_ms();
    canvas->clear();
    // Splitting the text into ops is part of each timed pass, as is the clearing.
    count = plvmac::draw_ops(*canvas, plvmac::ops_of(text));
    times.push_back(plvmac::platform::now_ms() - t0);
  }
  std::sort(times.begin(), times.end());
  // Both indexes round down: 100 passes give the median at 49 and p95 at 94 (from 94.05), and a
  // single pass gives 0 for both. A null pointer skips that result.
  if (median) *median = times[static_cast<std::size_t>((iterations - 1) / 2)];
  if (p95) *p95 = times[static_cast<std::size_t>(static_cast<double>(iterations - 1) * 0.95)];
  return count;
}
