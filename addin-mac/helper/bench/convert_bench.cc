// Converting the other add-in's chart as the add-in asks for it: "tcfind" reads
// the saved copy of a 20-slide deck (a data object and a chart on every slide)
// and the chart of the last slide, 12 categories by 8 series, and "tcmap"
// places it; the aim is under 100 ms together. "tcbtn" runs on every hover of
// such a chart and aims under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../../src-pptx-com-addin/tc/tests/tcdeck.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace {

namespace h = plv_pptx_mac_helper;
namespace fs = std::filesystem;

std::string twelve_by_eight() {
  tc_deck::TcData d;
  tc_deck::SequenceChart chart;
  for (int c = 0; c < 12; ++c) chart.categories.push_back("Month " + std::to_string(c + 1));
  for (int s = 0; s < 8; ++s) {
    chart.series.push_back("Region " + std::to_string(s + 1));
    std::vector<std::optional<double>> row;
    for (int c = 0; c < 12; ++c) row.push_back(10 + (s * 7 + c * 3) % 23);
    chart.values.push_back(row);
    chart.series_theme.push_back(5 + s % 6);
  }
  chart.write(d);
  return d.xml();
}

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("plv-convert-bench-" + std::to_string(::getpid()));
  Folder() {
    fs::create_directories(dir);
    ::setenv("PLV_STATE_DIR", dir.c_str(), 1);
  }
  ~Folder() { fs::remove_all(dir); }
};

void BM_FindAndMapTwelveByEightOnSlide20(benchmark::State& state) {
  Folder folder;
  std::vector<tc_deck::TcSlide> slides(20, tc_deck::TcSlide{twelve_by_eight()});
  const std::string path = (folder.dir / "tc-copy.pptx").string();
  std::ofstream(path, std::ios::binary) << tc_deck::deck_of(slides);
  h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("tc"); });
  helper.set_state_dir(folder.dir);
  for (auto _ : state) {
    auto found = helper.handle("tcfind\t20\tTC-chart\t" + path);
    auto placed = helper.handle("tcmap\t40.000\t60.000\t480.000\t300.000");
    if (!found.ok() || !placed.ok()) {
      state.SkipWithError("the conversion failed");
      return;
    }
    benchmark::DoNotOptimize(placed);
  }
}
BENCHMARK(BM_FindAndMapTwelveByEightOnSlide20)->Unit(benchmark::kMillisecond);

void BM_ButtonOnHover(benchmark::State& state) {
  Folder folder;
  h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("tc"); });
  for (auto _ : state) {
    auto answer = helper.handle(
        "tcbtn\t100.000\t80.000\t420.000\t260.000\t960.000\t540.000\t12.000\t30.000\t1.500\t2."
        "000\tconvert");
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_ButtonOnHover)->Unit(benchmark::kMicrosecond);

}  // namespace
