// The main of a benchmark of the helper's requests: the process's allocator
// is set up as the helper program sets it, so the figures are what the
// program pays, and not the cost of mapping fresh pages for each run.
#pragma once

#include <benchmark/benchmark.h>

#include "plv_pptx_mac_helper/platform/allocator.h"

int main(int argc, char** argv) {
  plv_pptx_mac_helper::platform::keep_freed_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
