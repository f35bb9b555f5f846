// The data sheet opened in the simulated PowerPoint with the real library,
// the real helper and a pipe peer standing in for plotvane-data over real
// named pipes: the sheet's edits rewrite the chart on the slide, the
// session's writes are one undo step, and a killed sheet is started anew.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plvmac_sim/render.h"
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
    ::setenv("PLV_DATASHEET_EXE", fs::absolute(std::string(PLV_SOURCE_DIR) + "/addin-mac/helper/tests/data/datasheet_peer.py").c_str(),
             1);
  }
  ~SheetSim() override {
    ::unsetenv("PLV_DATASHEET_EXE");
    if (tmp_set) ::unsetenv("TMPDIR");
  }
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
  // The example chart with what the peer is to do once it shows it.
  // `members`: JSON members without the braces.
  fs::path chart_with(const std::string& name, const std::string& members) {
    std::string doc = slurp(fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json"));
    doc.erase(doc.find_last_of('}'));
    const fs::path p = root / (name + ".json");
    std::ofstream(p) << doc << "," << members << "}";
    return p;
  }
  // A temporary folder of the run's own, where the helper makes the data
  // sheet's pipe folder (and the peer its log); TMPDIR until the test ends.
  fs::path private_tmp() {
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    tmp_set = true;
    return tmp;
  }
  bool tmp_set = false;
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
  // Each series' segments are drawn as one shape: North's grows taller with
  // its Q1 value going from 42 to 142, and the other series stay drawn.
  auto bar = [](const auto& shapes, const std::string& prefix) {
    for (const auto& [name, box] : shapes)
      if (name.rfind(prefix, 0) == 0) return box.h;
    return -1.0;
  };
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(log.find("\"ev\":\"gridsheet_open\""), std::string::npos) << log;
  ASSERT_GT(bar(lists[0], "segments-0-0"), 0) << out;
  EXPECT_GT(bar(lists[1], "segments-0-0"), bar(lists[0], "segments-0-0") + 50) << out;
  EXPECT_GT(bar(lists[1], "segments-1-0"), 0) << out;
  EXPECT_NE(log.find("\"ev\":\"sheet_session_end\",\"why\":\"sheet closed\""), std::string::npos)
      << log;
  EXPECT_EQ(count(log, "\"ev\":\"gridsheet_open\",\"helper\""), 2u) << log;
  // However many commits the edits took, PowerPoint got one more step.
  const auto steps = undo_lines(out);
  ASSERT_EQ(steps.size(), 2u) << out;
  EXPECT_EQ(steps[1][0], steps[0][0] + 1) << out;
  EXPECT_EQ(steps[1][2], steps[0][2] + 1) << out;
}

// The chart's own card has a Data button: pressed, it opens the data sheet
// over the chart as the ribbon's button does, and the edit made there
// rewrites the chart.
TEST_F(SheetSim, TheCardsDataButtonOpensTheSheet) {
  const std::string edits =
      R"([[["","Q1","Q2","Q3","Q4"],["North",142,45,51,58],["South",31,29,34,37],["West",18,22,25,27]]])";
  const fs::path chart = chart_with("card", "\"peerEdits\":" + edits);
  // Escape leaves the chart selected without its part: the chart's card.
  const std::string out =
      run(place(chart) + "key 53\nwait 200\nshapes c1\n" + "tap card-generalChart.data\n" +
          "wait-log 15000 \"ev\":\"commit\",\"what\":\"sheet\",\"helper\"\n" + "shapes c1\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_NE(log.find("\"ev\":\"gridsheet_open\",\"helper\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"sheet_open\",\"shown\":1,\"r\":1"), std::string::npos) << log;
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  auto bar = [](const auto& shapes) {
    for (const auto& [name, box] : shapes)
      if (name.rfind("segments-0-0", 0) == 0) return box.h;
    return -1.0;
  };
  ASSERT_GT(bar(lists[0]), 0) << out;
  EXPECT_GT(bar(lists[1]), bar(lists[0]) + 50) << out;
}

// The chart-type shortcut (Control-Option-Command-C) lists the chart types by
// group and inserts the one chosen.
TEST_F(SheetSim, TheChartTypeShortcutInsertsTheChosenType) {
  const std::string out =
      run("menu-choice 7\nkey 8 ctrl,opt,cmd\nwait 300\nmenus\ncalls\ncat write.txt\n");
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(out.find("menu header\t0\t0\t-1\tLine Charts\n"), std::string::npos) << out;
  EXPECT_NE(out.find("menu item\t1\t0\t7\tLine\n"), std::string::npos) << out;
  EXPECT_NE(log.find("\"ev\":\"chart_type\",\"type\":\"line\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"insert\""), std::string::npos) << log;
  EXPECT_NE(out.find("\"chartType\":\"line\""), std::string::npos) << out;
}

}  // namespace sheet_sim_test

namespace sheet_sim_test {

// The data-sheet window follows PowerPoint as the simulated system screen says: another
// application in front hides it, PowerPoint or the sheet itself in front shows it, and
// the presentation window dragged to a second display takes it along, centred over the
// presentation window. The peer logs every "follow" the helper's follow thread sends.
TEST_F(SheetSim, TheSheetFollowsPowerPointsWindowAndTheFrontApplication) {
  // Each wait ends as soon as its line is logged; the bound only has to outlast a
  // loaded machine starting the helper and the peer.
  const fs::path tmp = private_tmp();
  const std::string log = (tmp / "plv-datasheet-*" / "sheet-peer.log").string();
  const fs::path chart = chart_with("follow", "\"peerEdits\":[]");
  const std::string out = run(
      place(chart) + "open-sheet\n" + "wait-in 60000 1 " + log +
      " -- \"shown\":true,\"type\":\"follow\"\n" + "screen-front 1\n" + "wait-in 60000 1 " + log +
      " -- \"shown\":false,\"type\":\"follow\"\n" + "screen-front sheet\n" + "wait-in 60000 2 " +
      log + " -- \"shown\":true,\"type\":\"follow\"\n" +
      "screen-displays 0,0,1440,900;1440,0,1920,1080\n" + "screen-deck 1600 100 1200 800\n" +
      "wait-in 60000 1 " + log + " -- \"place\":[1560,90,1280,820],\"shown\":true\n" +
      "screen-deck off\n" + "wait-in 60000 2 " + log + " -- \"shown\":false,\"type\":\"follow\"\n");
  EXPECT_EQ(count(out, "wait-in seen\n"), 5u) << out;
  EXPECT_EQ(count(out, "wait-in missing\n"), 0u) << out;
  EXPECT_EQ(count(out, " ok\n"), 5u) << out;
  // The helper's diagnostics name who was in front each time.
  const std::string helper_log = slurp(folder / "helper-started.log");
  EXPECT_NE(helper_log.find("follow: shown false, active app 1,"), std::string::npos) << helper_log;
}

}  // namespace sheet_sim_test

namespace sheet_sim_test {

// The panel's cells as the "panel" step prints them: (row, column) to editable and text.
std::map<std::pair<int, int>, std::pair<int, std::string>> panel_cells(const std::string& out,
                                                                       std::size_t nth) {
  std::map<std::pair<int, int>, std::pair<int, std::string>> cells;
  std::istringstream in(out);
  std::size_t seen = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("panel open", 0) == 0 || l.rfind("panel closed", 0) == 0) ++seen;
    if (seen != nth + 1 || l.rfind("panel-cell ", 0) != 0) continue;
    std::istringstream f(l.substr(11));
    int r = 0, c = 0, e = 0;
    std::string text;
    f >> r >> c >> e;
    std::getline(f >> std::ws, text);
    cells[{r, c}] = {e, text};
  }
  return cells;
}

// The native data panel against the real helper: the test macro opens it and edits a
// cell, then the user inserts a row from its context menu and pastes a block; each answer
// rewrites the chart on the slide and the table the panel draws.
TEST_F(SheetSim, TheNativePanelEditsTheChart) {
  const fs::path chart = chart_with("panel", "\"peerEdits\":[]");
  const std::string out = run(
      place(chart) + "shapes c1\n" + "test-export sheet\t1\t1\t142\n" + "panel\n" + "panel-png " +
      (root / "panel1.png").string() + "\n" + "shapes c1\n" + "panel-menu 2 3 insrow\n" +
      "panel-paste 7\\t8\\n9\\t10\n" + "panel\n" + "panel-png " + (root / "panel2.png").string() +
      "\n" + "shapes c1\n" + "panel-close\n" + "panel-edit 1 1 5\n");
  EXPECT_EQ(count(out, "test-export sheet 1\n"), 1u) << out;
  const auto first = panel_cells(out, 0);
  EXPECT_EQ(first.at({0, 1}), (std::pair<int, std::string>{1, "North"})) << out;
  EXPECT_EQ(first.at({1, 1}), (std::pair<int, std::string>{1, "142"})) << out;
  EXPECT_EQ(first.at({0, 0}).first, 0) << out;
  const auto second = panel_cells(out, 1);
  EXPECT_EQ(second.at({2, 0}).second, "") << out;  // the inserted row
  EXPECT_EQ(second.at({2, 3}).second, "7") << out;
  EXPECT_EQ(second.at({3, 4}).second, "10") << out;
  EXPECT_EQ(count(out, "panel-close ok\n"), 1u) << out;
  EXPECT_EQ(count(out, "panel-edit refused\n"), 1u) << out;  // closed: no more events

  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 3u) << out;
  auto height = [](const auto& shapes, const std::string& name) {
    auto it = shapes.find(name);
    return it == shapes.end() ? -1.0 : it->second.h;
  };
  // The series' segments are drawn as one shape each: North's grows taller with its Q1
  // value going from 42 to 142; the paste adds a fourth series.
  EXPECT_GT(height(lists[1], "segments-0-0"), height(lists[0], "segments-0-0") + 50) << out;
  EXPECT_LT(height(lists[1], "segments-3-0"), 0) << out;
  EXPECT_GT(height(lists[2], "segments-3-0"), 0) << out;

  // With tracing on, sheet.txt places the first cells on screen, inside the panel's frame
  // (x from the left, y from the top of the 900-point screen), columns left to right and
  // rows top to bottom.
  std::istringstream frame_line(out.substr(out.find("panel open ")));
  std::string word;
  int shows = 0;
  std::string title;
  double fx = 0, fy = 0, fw = 0, fh = 0;
  frame_line >> word >> word >> shows >> title >> fx >> fy >> fw >> fh;
  ASSERT_GT(fw, 0) << out;
  std::map<std::pair<int, int>, std::pair<double, double>> places;
  std::istringstream sheet(slurp(folder / "sheet.txt"));
  for (std::string l; std::getline(sheet, l);) {
    std::istringstream f(l);
    int r = 0, c = 0;
    double x = 0, y = 0;
    f >> word >> r >> c >> x >> y;
    EXPECT_EQ(word, "cell") << l;
    places[{r, c}] = {x, y};
  }
  ASSERT_TRUE(places.count({1, 1}) && places.count({0, 0}) && places.count({1, 0})) << out;
  for (const auto& [cell, xy] : places) {
    EXPECT_GT(xy.first, fx) << cell.first << " " << cell.second;
    EXPECT_LT(xy.first, fx + fw) << cell.first << " " << cell.second;
    EXPECT_GT(xy.second, 900 - (fy + fh)) << cell.first << " " << cell.second;
    EXPECT_LT(xy.second, 900 - fy) << cell.first << " " << cell.second;
  }
  const auto left = places[{1, 0}], right = places[{1, 1}], above = places[{0, 0}];
  EXPECT_GT(right.first, left.first);
  EXPECT_GT(left.second, above.second);

  // The drawn panel grew a column for the pasted block.
  const auto one = plvmac_sim::read_png((root / "panel1.png").string());
  const auto two = plvmac_sim::read_png((root / "panel2.png").string());
  ASSERT_TRUE(one && two);
  EXPECT_GT(two->width, one->width);
  EXPECT_GT(two->height, one->height);
}

}  // namespace sheet_sim_test

namespace sheet_sim_test {

// A chart whose data comes from Excel opens its source instead: "gsopen" answers "L", the
// VBA is asked (operation 18) to open the linked workbook, and no data sheet starts.
TEST_F(SheetSim, ALinkedChartOpensItsSourceInsteadOfTheSheet) {
  const fs::path tmp = private_tmp();
  const fs::path chart = chart_with("linked", R"("origin":{"type":"excel"})");
  const std::string out = run(place(chart) + "open-sheet\nwait 300\ncalls\n");
  EXPECT_EQ(count(out, "open-sheet 1\n"), 1u) << out;
  EXPECT_NE(out.find(" 18:0"), std::string::npos) << out;
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(log.find(R"("ev":"gridsheet_open","helper":)"), std::string::npos) << log;
  EXPECT_NE(log.find(R"(,"answer":"L"})"), std::string::npos) << log;
  EXPECT_EQ(log.find(R"("ev":"sheet_keys")"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(tmp)) << "a data sheet was started";
}

}  // namespace sheet_sim_test

namespace sheet_sim_test {

// An AI agent opens the chart's data through the MCP server's "op" lines: the helper relays
// OpenDataSheet to the VBA, which names the selected chart with its slide entry, and the
// helper starts the data sheet over real pipes with it. The sheet's edit comes back as a
// chart write; GetDataSheetState and CloseDataSheet reach the helper directly.
TEST_F(SheetSim, AnAgentOpensAsksAndClosesTheDataSheetByOpLines) {
  sim_run::sign_in(*this);
  (void)private_tmp();
  const std::string edits =
      R"([[["","Q1","Q2","Q3","Q4"],["North",142,45,51,58],["South",31,29,34,37],["West",18,22,25,27]]])";
  const fs::path chart = chart_with("agent", "\"peerEdits\":" + edits);
  // The waits are long because the sheet is a real program: on a machine
  // running many sanitized tests at once, its close alone has taken over 15 s.
  // They also count records already written, since a slow OpenDataSheet keeps
  // the host running long enough for the sheet's commit to land before its
  // wait starts.
  const std::string out =
      run(place(chart) + "shapes c1\nundo-steps\n" + "mcp op\\tGetDataSheetState\\t{}\n" +
          "mcp op\\tOpenDataSheet\\t{}\n" +
          "wait-log-any 60000 \"ev\":\"commit\",\"what\":\"sheet\",\"helper\"\n" + "shapes c1\n" +
          "mcp op\\tGetDataSheetState\\t{}\n" + "mcp op\\tCloseDataSheet\\t{}\n" +
          "wait-log-any 60000 \"ev\":\"sheet_session_end\"\n" + "undo-steps\n" +
          "mcp op\\tGetDataSheetState\\t{}\n" +
          // A chart the slide does not hold is the helper's to refuse.
          "mcp op\\tOpenDataSheet\\t{\"chart_ref\":\"pptcom:nope\"}\n");
  const auto answers = sim_run::lines_of(out, "mcp ");
  ASSERT_EQ(answers.size(), 6u) << out;
  EXPECT_EQ(answers[0], "mcp J\t{\"exists\":false,\"ok\":true}") << out;
  // The VBA named the selected chart: the sheet opened with its cells.
  EXPECT_NE(answers[1].find("\"chart_ref\":\"pptcom:c1\""), std::string::npos) << out;
  EXPECT_NE(answers[1].find("\"open\":true"), std::string::npos) << out;
  EXPECT_NE(answers[1].find("\"North\""), std::string::npos) << out;
  // The run's attach, the sheet's commit and the session's end were all logged.
  EXPECT_EQ(count(out, "wait-log seen\n"), 3u) << out;
  // The running sheet answers the state query with what it holds after the edit.
  EXPECT_NE(answers[2].find("\"alive\":true"), std::string::npos) << out;
  EXPECT_NE(answers[2].find("[\"North\",142,45,51,58]"), std::string::npos) << out;
  EXPECT_NE(answers[2].find("\"chart_ref\":\"c1\""), std::string::npos) << out;
  EXPECT_NE(answers[2].find("\"visible\":true"), std::string::npos) << out;
  EXPECT_EQ(answers[3], "mcp J\t{\"closed\":true,\"ok\":true}") << out;
  // The sheet's closing ends the data-sheet session ("X"), which owes PowerPoint its one
  // undo step.
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(log.find("\"ev\":\"sheet_session_end\",\"why\":\"sheet closed\""), std::string::npos)
      << log;
  const auto steps = undo_lines(out);
  ASSERT_EQ(steps.size(), 2u) << out;
  EXPECT_EQ(steps[1][0], steps[0][0] + 1) << out;
  EXPECT_NE(answers[4].find("\"visible\":false"), std::string::npos) << out;
  EXPECT_NE(answers[5].find("\"not_found\""), std::string::npos) << out;
  // The edit rewrote the chart: North's Q1 segment grew from 42 to 142.
  const auto lists = shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 2u) << out;
  EXPECT_GT(sim_run::height_of(lists[1], "segments-0-0"),
            sim_run::height_of(lists[0], "segments-0-0") + 50)
      << out;
}

}  // namespace sheet_sim_test
