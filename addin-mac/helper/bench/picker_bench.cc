// The insert path's costs: the native picker's drawing at scale 2, a new
// chart that takes the organisation's default set (the script engine warm),
// and the boot settings read from memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/boot/starters.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/picker.h"

namespace {

namespace fs = std::filesystem;
namespace h = plv_pptx_mac_helper;
namespace pk = plv_pptx_ui::picker;

// Times three steps of putting a chart on a slide against one made-up boot document, kBoot. The
// two benchmarks that need an account each hold a SignedIn on the stack, which sets process-wide
// state before the timed loop and undoes most of it on scope exit. The picker benchmark needs no
// account and parses kBoot itself.
const char* kBoot = R"({"organizationSettings":{"colorScheme":["#AA0000","#00BB00"]},
  "chartDefaultSets":[{"id":"s1","name":"Brand","style":{"palette":["#123456","#654321"]}},
                      {"id":"s2","name":"Second"}]})";

// Signed in with the settings already in memory; no network is asked.
struct SignedIn {
  // The process id in the name keeps two runs at the same time out of each other's directory.
  fs::path root = fs::temp_directory_path() / ("plv-pickbench-" + std::to_string(::getpid()));
  SignedIn() {
    fs::create_directories(root / "state");
    ::setenv("PLV_STATE_DIR", (root / "state").c_str(), 1);
    h::auth::keychain::install(h::auth::keychain::file_store((root / "keys").string()));
    (void)h::auth::keychain::write(
        h::auth::account(),
        plv_pptx_ui::auth::Session{"tok-1", "Ann", "ann@example.com"}.to_json());
    h::auth::set_phase(plv_pptx_ui::auth::SignedIn{"Ann", "ann@example.com"});
    // The clock is pinned to the same number that store is given below, so the two agree however
    // long the benchmark runs.
    h::boot::set_clock([] { return std::uint64_t{1'800'000'000}; });
    h::boot::store("ann@example.com", plv_json::must_parse(kBoot), 1'800'000'000);
  }
  // Clears the settings, clock, phase and environment variable so the next benchmark does not
  // inherit them, and removes the directory last.
  ~SignedIn() {
    h::boot::forget("ann@example.com");
    h::boot::set_clock(nullptr);
    h::auth::set_phase(plv_pptx_ui::auth::SignedOut{});
    ::unsetenv("PLV_STATE_DIR");
    fs::remove_all(root);
  }
};

void BM_PickerOpsScale2(benchmark::State& state) {
  const auto boot = plv_json::must_parse(kBoot);
  auto list = plv_pptx_ui::templates::list(nullptr, h::boot::starters::STARTERS.get());
  // The picker is built once, outside the loop, so only ops is timed.
  auto p = pk::Picker::make(pk::sets(&boot), pk::chart_types(), std::move(list), std::nullopt);
  const auto& palette = plv_pptx_ui::kit::tokens::Palette::current();
  for (auto _ : state) benchmark::DoNotOptimize(p.ops(palette, 0, 0, 2));
}
BENCHMARK(BM_PickerOpsScale2)->Unit(benchmark::kMicrosecond);

void BM_NewWithDefaultsWarm(benchmark::State& state) {
  SignedIn signed_in;
  // Declared before helper because the id lambda holds a reference to it; ids run c1, c2 and so
  // on.
  int n = 0;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [&n] { return "c" + std::to_string(++n); }};
  (void)helper.handle("new\t960\t540\t");  // warms the script engine
  for (auto _ : state) {
    // Chosen again in every pass, inside the timed region; s1 is the set in kBoot that carries a
    // palette.
    h::picker::choose(h::picker::Set{"s1"});
    auto r = helper.handle("new\t960\t540\tpie");
    if (!std::holds_alternative<std::string>(r)) state.SkipWithError("new failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_NewWithDefaultsWarm)->Unit(benchmark::kMillisecond);

void BM_BootSettingsFromMemory(benchmark::State& state) {
  SignedIn signed_in;
  for (auto _ : state) benchmark::DoNotOptimize(h::boot::settings());
}
BENCHMARK(BM_BootSettingsFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
