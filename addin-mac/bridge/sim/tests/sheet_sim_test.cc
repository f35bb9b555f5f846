// The data sheet opened in the simulated PowerPoint with the real library,
// the real helper and a pipe peer standing in for plotvane-data over real
// named pipes: the sheet's edits rewrite the chart on the slide, the
// session's writes are one undo step, and a killed sheet is started anew.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim_run.h"

namespace sheet_sim_test {

namespace fs = std::filesystem;
using sim_run::shape_lists;
using sim_run::slurp;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The "undo-steps" lines: depth, redo depth and steps closed.
std::vector<std::array<long, 3>> undo_lines(const std::string& out) {
  std::vector<std::array<long, 3>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("undo-steps ", 0) != 0) continue;
    std::array<long, 3> v{};
    std::istringstream(line.substr(11)) >> v[0] >> v[1] >> v[2];
    lines.push_back(v);
  }
  return lines;
}

class SheetSim : public ::testing::Test, protected sim_run::Home {
 protected:
  SheetSim() : Home("/tmp/plvs-") {
    ::setenv("PLV_DATASHEET_EXE", fs::absolute("../../helper/tests/data/datasheet_peer.py").c_str(),
             1);
  }
  ~SheetSim() override { ::unsetenv("PLV_DATASHEET_EXE"); }
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
  // The example chart with what the peer is to do once it shows it.
  // `members`: JSON members without the braces.
  fs::path chart_with(const std::string& name, const std::string& members) {
    std::string doc = slurp(fs::absolute("../../../examples/stacked-bar-revenue.json"));
    doc.erase(doc.find_last_of('}'));
    const fs::path p = root / (name + ".json");
    std::ofstream(p) << doc << "," << members << "}";
    return p;
  }
  std::string place(const fs::path& chart) {
    return "place c1 100 80 " + chart.string() + "\n" +
           "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" + "click c1 center\n";
  }
};

TEST_F(SheetSim, EditsInTheSheetRewriteTheChartAsOneUndoStep) {
  // Two edits of North's Q1 value, as the user types them.
  const std::string edits =
      R"([[["","Q1","Q2","Q3","Q4"],["North",100,45,51,58],["South",31,29,34,37],["West",18,22,25,27]],)"
      R"([["","Q1","Q2","Q3","Q4"],["North",142,45,51,58],["South",31,29,34,37],["West",18,22,25,27]]])";
  // The sheet then ends, as when the user quits it: the helper's poll
  // answers "X" and the session closes its one undo step.
  const fs::path chart =
      chart_with("edits", "\"peerEdits\":" + edits + ",\"peerExitAfterEdits\":true");
  const std::string out =
      run(place(chart) + "shapes c1\nundo-steps\nopen-sheet\n" +
          "wait-log 15000 \"ev\":\"commit\",\"what\":\"sheet\",\"helper\"\n" +
          "wait-log 15000 \"ev\":\"sheet_session_end\"\n" + "shapes c1\nundo-steps\n" +
          // A sheet that ended is started anew by the next opening.
          "open-sheet\n");
  EXPECT_EQ(count(out, "open-sheet 1\n"), 2u) << out;
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  // North's Q1 bar is the first series' first segment: it grows from 42 to
  // 142 while Q2's stays.
  auto bar = [](const auto& shapes, const std::string& prefix) {
    for (const auto& [name, box] : shapes)
      if (name.rfind(prefix, 0) == 0) return box.h;
    return -1.0;
  };
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(log.find("\"ev\":\"gridsheet_open\""), std::string::npos) << log;
  EXPECT_GT(bar(lists[1], "bar-0-0"), bar(lists[0], "bar-0-0") * 3) << out;
  EXPECT_DOUBLE_EQ(bar(lists[1], "bar-0-1"), bar(lists[0], "bar-0-1")) << out;
  EXPECT_NE(log.find("\"ev\":\"sheet_session_end\",\"why\":\"sheet closed\""), std::string::npos)
      << log;
  EXPECT_EQ(count(log, "\"ev\":\"gridsheet_open\",\"helper\""), 2u) << log;
  // However many commits the edits took, PowerPoint got one more step.
  const auto steps = undo_lines(out);
  ASSERT_EQ(steps.size(), 2u) << out;
  EXPECT_EQ(steps[1][0], steps[0][0] + 1) << out;
  EXPECT_EQ(steps[1][2], steps[0][2] + 1) << out;
}

}  // namespace sheet_sim_test

namespace sheet_sim_test {

// The data-sheet window follows PowerPoint as the simulated system screen says: another
// application in front hides it, PowerPoint or the sheet itself in front shows it, and
// the presentation window dragged to a second display takes it along, centred over the
// presentation window. The peer logs every "follow" the helper's follow thread sends.
TEST_F(SheetSim, TheSheetFollowsPowerPointsWindowAndTheFrontApplication) {
  const fs::path tmp = root / "tmp";
  fs::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const std::string log = (tmp / "plv-datasheet-*" / "sheet-peer.log").string();
  const fs::path chart = chart_with("follow", "\"peerEdits\":[]");
  const std::string out = run(
      place(chart) + "open-sheet\n" + "wait-in 15000 1 " + log +
      " -- \"shown\":true,\"type\":\"follow\"\n" + "screen-front 1\n" + "wait-in 15000 1 " + log +
      " -- \"shown\":false,\"type\":\"follow\"\n" + "screen-front sheet\n" + "wait-in 15000 2 " +
      log + " -- \"shown\":true,\"type\":\"follow\"\n" +
      "screen-displays 0,0,1440,900;1440,0,1920,1080\n" + "screen-deck 1600 100 1200 800\n" +
      "wait-in 15000 1 " + log + " -- \"place\":[1560,90,1280,820],\"shown\":true\n" +
      "screen-deck off\n" + "wait-in 15000 2 " + log + " -- \"shown\":false,\"type\":\"follow\"\n");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(count(out, "wait-in seen\n"), 5u) << out;
  EXPECT_EQ(count(out, "wait-in missing\n"), 0u) << out;
  EXPECT_EQ(count(out, " ok\n"), 5u) << out;
  // The helper's diagnostics name who was in front each time.
  const std::string helper_log = slurp(folder / "helper-started.log");
  EXPECT_NE(helper_log.find("follow: shown false, active app 1,"), std::string::npos) << helper_log;
}

}  // namespace sheet_sim_test
