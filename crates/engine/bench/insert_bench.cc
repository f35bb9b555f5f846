// The insert commands that run while the user drags or waits: an ink stroke of 20,000 points
// and aligning 1,000 shapes (both within a frame, 16.7 ms, as they run during a drag), a
// 100,000 x 10 CSV import (aim: a tenth of LibreOffice's time for the same file) and renaming
// a table that 100,000 formulas name.
//
// Measured on the shared 15-core build machine (RelWithDebInfo): the stroke 10.6-11.2 ms (13.3
// ms while the journal copied its 20,000 points), align 0.19 ms, the rename 0.19-0.22 s.
// The import took 3.1 s (reader 0.7 s, values 0.6 s, AutoFit formatting all million texts
// 1.3 s), then 0.31-0.35 s; it now takes 0.14-0.15 s (real and CPU alike) under a load of
// 12-18: the reader reads each repeated field once and appends cells without a search, the
// read rows move into the sheet whole with their cells changed in place, AutoFit measures a
// whole number once per length and style, and the journal takes the 6 MB text over instead of
// copying it. LibreOffice headless took 1.3-1.5 s for the same size of file in and out in the
// same runs (2.4-3.1 s in earlier, busier runs): about a ninth to a tenth of its time.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cmd/table.h"

namespace {

using cellwright_engine::cmd::Json;

void must(cellwright_engine::Session& s, std::string_view id, const Json& p,
          benchmark::State& state) {
  auto r = cellwright_engine::cmd::execute(s, id, p);
  if (const auto* e = std::get_if<cellwright_engine::EngineError>(&r))
    state.SkipWithError((std::string(id) + ": " + e->text()).c_str());
}

void BM_DrawStroke20000(benchmark::State& state) {
  cellwright_engine::Session s;
  s.new_workbook();
  Json points = Json::array();
  for (int i = 0; i < 20000; ++i)
    points.push_back({100 + 300 * std::sin(i * 0.001), 80 + i * 0.05});
  const Json params{{"points", points}};
  for (auto _ : state) {
    must(s, "draw.stroke", params, state);
    state.PauseTiming();
    s.active_doc()->undo.clear();
    must(s, "object.delete", Json{{"id", s.active_doc()->workbook->sheet(0)->shapes.back().id}},
         state);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DrawStroke20000)->Unit(benchmark::kMillisecond);

void BM_Align1000(benchmark::State& state) {
  cellwright_engine::Session s;
  s.new_workbook();
  Json ids = Json::array();
  for (int i = 0; i < 1000; ++i) {
    auto r = cellwright_engine::cmd::execute(
        s, "insert.shape",
        Json{{"at", "A" + std::to_string(1 + (i * 37) % 5000)}, {"width", 20 + i % 50}});
    ids.push_back(std::get<Json>(r)["shape"]);
  }
  bool right = false;
  for (auto _ : state) {
    must(s, "arrange.align", Json{{"ids", ids}, {"align", right ? "right" : "left"}}, state);
    right = !right;
  }
}
BENCHMARK(BM_Align1000)->Unit(benchmark::kMillisecond);

std::string csv_100k_by_10() {
  std::string text = "id,name,qty,price,region,a,b,c,d,e\n";
  for (int r = 1; r < 100000; ++r) {
    text += std::to_string(r) + ",item" + std::to_string(r % 977) + "," + std::to_string(r % 50) +
            "," + std::to_string((r % 1000) / 8.0) + ",R" + std::to_string(r % 7);
    for (int c = 0; c < 5; ++c) text += "," + std::to_string((r * (c + 3)) % 10007);
    text += "\n";
  }
  return text;
}

// Only the import is timed: the parameters are made (as the window makes them, once for the
// command) and the session is ended outside the measurement.
void BM_ImportCsv100kBy10(benchmark::State& state) {
  const Json params{{"text", csv_100k_by_10()}};
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<cellwright_engine::Session>();
    s->new_workbook();
    Json p = params;
    state.ResumeTiming();
    auto r = cellwright_engine::cmd::execute(*s, "data.fromTextCsv", std::move(p));
    state.PauseTiming();
    if (const auto* e = std::get_if<cellwright_engine::EngineError>(&r))
      state.SkipWithError(("data.fromTextCsv: " + e->text()).c_str());
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportCsv100kBy10)->Unit(benchmark::kMillisecond)->Iterations(3);

// LibreOffice headless reading the very same text and writing it out again as csv (it has no
// import alone), with a profile of its own set up before the measurement.
void BM_LibreOfficeCsv100kBy10(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/soffice")) {
    state.SkipWithError("LibreOffice is not installed");
    return;
  }
  const std::string dir = "/tmp/cw-insert-bench-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/in.txt", std::ios::binary) << csv_100k_by_10();
  const std::string cmd = "/usr/bin/soffice -env:UserInstallation=file://" + dir +
                          "/profile --headless --convert-to csv --outdir " + dir + "/out " + dir +
                          "/in.txt >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) state.SkipWithError("LibreOffice failed");
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("LibreOffice failed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LibreOfficeCsv100kBy10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TableRename100kFormulas(benchmark::State& state) {
  cellwright_formula::install_model_syntax();
  cellwright_engine::Session s;
  s.new_workbook();
  must(s, "range.setValues",
       Json{{"range", "A1"},
            {"values", Json::array({Json::array({"Key", "Amount"}), Json::array({"k", 1}),
                                    Json::array({"j", 2})})}},
       state);
  must(s, "insert.table", Json{{"range", "A1:B3"}, {"name", "Sales"}}, state);
  Json rows = Json::array();
  for (int r = 0; r < 100000; ++r)
    rows.push_back(Json::array({"=SUM(Sales[Amount])+" + std::to_string(r)}));
  must(s, "range.setValues", Json{{"range", "D1"}, {"values", rows}}, state);
  bool flip = false;
  for (auto _ : state) {
    must(s, "table.rename",
         Json{{"table", flip ? "Revenue" : "Sales"}, {"name", flip ? "Sales" : "Revenue"}}, state);
    flip = !flip;
  }
}
BENCHMARK(BM_TableRename100kFormulas)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
