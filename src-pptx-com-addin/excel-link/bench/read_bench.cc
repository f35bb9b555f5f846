// Reading a 200 × 200 linked range from its workbook file, as an update from a closed
// workbook does: open the package, find the link's name, read values, formats and fills.
// The workbook comes from openpyxl; compare with scripts in tests/data (openpyxl reading
// the same file) by hand.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "plv_pptx_excel_link/xlsx.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> workbook() {
  const fs::path file =
      fs::temp_directory_path() / ("excel-link-bench-" + std::to_string(::getpid()) + ".xlsx");
  const fs::path script =
      fs::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "make_wide.py";
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(file);
  return bytes;
}

void BM_Read200x200LinkedRange(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = workbook();
  if (bytes.empty()) {
    state.SkipWithError("no workbook from openpyxl");
    return;
  }
  for (auto _ : state) {
    auto opened = plv_pptx_excel_link::xlsx::open_bytes(bytes);
    if (!opened.ok()) {
      state.SkipWithError(opened.error().c_str());
      return;
    }
    auto read = opened->read_link("wide");
    if (!read.ok()) {
      state.SkipWithError("the link does not read");
      return;
    }
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_Read200x200LinkedRange)->Unit(benchmark::kMillisecond);

}  // namespace
