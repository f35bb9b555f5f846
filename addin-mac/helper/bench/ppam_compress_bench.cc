// Compressing the VBA module of the add-in package, as each release's
// staging does once: a 64 KiB module of VBA-like text.
#include <benchmark/benchmark.h>

#include <string>

#include "plv_pptx_mac_helper/ppam.h"

namespace {

void BM_CompressModule64K(benchmark::State& state) {
  std::string module;
  for (int i = 0; module.size() < 64 * 1024; ++i)
    module +=
        "Private Declare PtrSafe Function plvmac_export_" + std::to_string(i) +
        " Lib \"/Users/me/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane/plvmac.dylib\" "
        "(ByVal arg As LongPtr) As Long\n";
  module.resize(64 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(plv_pptx_mac_helper::ppam::compress(module));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 1024);
}
BENCHMARK(BM_CompressModule64K)->Unit(benchmark::kMillisecond);

}  // namespace
