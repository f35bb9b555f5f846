// Reading the six clients' state back, as the Connect AI agents window does
// for every refresh: each client's files connected, under a scratch home.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plv_mcp_connect/connection.h"

namespace {

namespace mc = plv_mcp_connect;

void BM_SnapshotSixClients(benchmark::State& state) {
  char tmpl[] = "/tmp/plv-connect-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::filesystem::path root(tmpl);
  const auto exe = root / "plv-pptx-mac-mcp";
  std::ofstream(exe) << "";
  mc::ServerSpec spec;
  spec.matcher = mc::FileName{"plv-pptx-mac-mcp"};
  spec.entry_key = spec.old_entry_key = "plotvane-powerpoint";
  spec.label = "Plotvane";
  spec.display_name = "Plotvane for PowerPoint";
  const mc::ConnectionEnv env{
      spec,
      root / "home",
      exe.string(),
      {[](const std::string&,
          const std::vector<std::string>&) -> plv_base::Result<mc::restart::Ran, std::string> {
         return mc::restart::Ran{1, ""};
       },
       [](std::chrono::milliseconds) {}}};
  for (mc::ProviderId c : mc::kAllProviders) {
    if (!env.connect(c)) state.SkipWithError("connect failed");
  }
  for (auto _ : state) {
    for (mc::ProviderId c : mc::kAllProviders) benchmark::DoNotOptimize(env.snapshot(c));
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_SnapshotSixClients)->Unit(benchmark::kMillisecond);

// A FIFO at every client's configuration path, as a user's mistake or an
// attacker may leave one: connect and the window's refresh answer "Could
// not read" without waiting for a writer.
void BM_ConnectAndRefreshOverFifos(benchmark::State& state) {
  char tmpl[] = "/tmp/plv-connect-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::filesystem::path root(tmpl);
  mc::ServerSpec spec;
  spec.matcher = mc::FileName{"plv-pptx-mac-mcp"};
  spec.entry_key = spec.old_entry_key = "plotvane-powerpoint";
  spec.label = "Plotvane";
  spec.display_name = "Plotvane for PowerPoint";
  const mc::ConnectionEnv env{spec, root / "home", (root / "plv-pptx-mac-mcp").string(), {}};
  for (mc::ProviderId c : mc::kAllProviders) {
    const auto path = mc::ProviderId::config_path(c, env.home);
    std::filesystem::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0600) != 0) state.SkipWithError("no FIFO");
  }
  for (auto _ : state) {
    for (mc::ProviderId c : mc::kAllProviders) {
      if (env.connect(c)) state.SkipWithError("connected over a FIFO");
      benchmark::DoNotOptimize(env.snapshot(c));
    }
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ConnectAndRefreshOverFifos)->Unit(benchmark::kMicrosecond);

}  // namespace
