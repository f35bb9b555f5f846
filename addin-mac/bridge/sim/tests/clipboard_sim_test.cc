// PowerPoint's clipboard keys over a chart selected in the simulated
// PowerPoint, with the real library and helper: Delete, Command-C and
// Command-V act on the chart the user selected, whatever other charts the
// slide shows, and a pasted chart is a chart of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sim_run.h"

namespace clipboard_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

class ClipboardSim : public ::testing::Test, protected sim_run::Home {
 protected:
  ClipboardSim() : Home("/tmp/plvc-") {}
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
};

// The ids of the slide's charts each time the script listed them.
std::vector<std::vector<std::string>> chart_lists(const std::string& out) {
  std::vector<std::vector<std::string>> lists;
  for (const auto& l : sim_run::lines_of(out, "charts")) {
    lists.emplace_back();
    std::istringstream ids(l.substr(6));
    for (std::string id; ids >> id;) lists.back().push_back(id);
  }
  return lists;
}

const std::string kBar = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
const std::string kPie = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/pie-costs.json").string();

// Two charts on the slide, each selected once so that the overlay knows
// both; then the bar chart is selected again, alone.
const std::string kBoth =
    "place c1 40 40 " + kBar + "\nplace c2 500 300 " + kPie +
    "\nselect-until 30000 c2 -- \"ev\":\"shared_state\",\"n\":1,\"id\":\"c2\",\"sel\":\"1\"\n"
    "select-until 30000 c1 -- \"ev\":\"shared_state\",\"n\":2,\"id\":\"c1\",\"sel\":\"1\"\n"
    "charts\n";

TEST_F(ClipboardSim, DeleteTakesOnlyTheSelectedChartOffTheSlideAndUndoPutsItBack) {
  const std::string out = run(kBoth +
                              "key 51\nwait-log 10000 \"ev\":\"clip_done\",\"kind\":4\ncharts\n"
                              "undo\nwait-log 10000 \"ev\":\"shared_ov\"\ncharts\ncat clip.txt\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find(" missing"), std::string::npos) << out << log;
  EXPECT_NE(out.find("key swallow\n"), std::string::npos) << out;
  const auto lists = chart_lists(out);
  ASSERT_EQ(lists.size(), 3u) << out;
  EXPECT_EQ(lists[0], (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(lists[1], std::vector<std::string>{"c2"}) << "the pie was not selected";
  EXPECT_EQ(lists[2], (std::vector<std::string>{"c1", "c2"}));
  // The library named the selected chart alone to PowerPoint.
  EXPECT_EQ(sim_run::lines_of(out, "cat clip.txt "),
            (std::vector<std::string>{"cat clip.txt c1", "cat clip.txt end"}));
}

TEST_F(ClipboardSim, ACopiedChartIsPastedAsAChartOfItsOwn) {
  const std::string out =
      run(kBoth +
          "key 8 cmd\nwait-log 10000 \"ev\":\"clip_done\",\"kind\":1\n"
          "key 9 cmd\nwait-log 10000 \"ev\":\"clip_done\",\"kind\":3\ncharts\n"
          // PowerPoint selects what it pasted; the user hides its legend.
          "select-until 30000 c1-2 -- \"ev\":\"sel\",\"on\":1,\"shared\":1,\"selected\":\"c1-2\"\n"
          "shapes c1\nshapes c1-2\nright-click c1-2 legendText-0\n"
          "wait-log 10000 \"ev\":\"popup\"\ntap pop-menu-Hide_legend\n"
          "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nshapes c1\nshapes c1-2\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find(" missing"), std::string::npos) << out << log;
  ASSERT_EQ(out.find(" none"), std::string::npos) << out << log;
  const auto lists = chart_lists(out);
  ASSERT_EQ(lists.size(), 2u) << out;
  EXPECT_EQ(lists[1], (std::vector<std::string>{"c1", "c2", "c1-2"})) << "one copy, of the bar";
  const auto bar = sim_run::shape_lists(out, "c1"), copy = sim_run::shape_lists(out, "c1-2");
  ASSERT_EQ(bar.size(), 2u) << out;
  ASSERT_EQ(copy.size(), 2u) << out;
  // Pasted onto its source's slide, a little below and to the right of it.
  ASSERT_EQ(copy[0].size(), bar[0].size()) << out;
  for (const auto& [name, b] : bar[0]) {
    ASSERT_TRUE(copy[0].count(name)) << name;
    EXPECT_NEAR(copy[0].at(name).x, b.x + 12, 0.01) << name;
    EXPECT_NEAR(copy[0].at(name).y, b.y + 12, 0.01) << name;
  }
  // The menu's row changed the copy only.
  EXPECT_TRUE(copy[0].count("legendText-0")) << out;
  EXPECT_FALSE(copy[1].count("legendText-0")) << out;
  EXPECT_TRUE(bar[1].count("legendText-0")) << out;
  EXPECT_EQ(bar[1].size(), bar[0].size()) << out;
}

// Command-X takes the chart off its slide; on a new slide, with nothing
// selected, PowerPoint's own Command-V pastes it there under its own id, and
// its parts answer the pointer on that slide.
TEST_F(ClipboardSim, ACutChartIsPastedOnAnotherSlideAndAnswersThere) {
  const std::string out =
      run("place c1 100 80 " + kBar + "\nselect-until 30000 c1 -- \"ev\":\"sel\",\"on\":1\n" +
          "key 7 cmd\nwait-log 10000 \"ev\":\"clip_done\",\"kind\":2\ncharts\n"
          "new-slide\nwait-log-any 10000 \"charts\":0\nkey 9 cmd\ncharts\n"
          // PowerPoint selected what it pasted; the overlay holds it.
          "select-until 30000 c1 -- \"ev\":\"sel\",\"on\":1,\"shared\":1,\"selected\":\"c1\"\n"
          "right-click c1 segment-0-1\nwait-log 10000 \"ev\":\"popup\"\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find(" missing"), std::string::npos) << out << log;
  EXPECT_NE(out.find("key pass\n"), std::string::npos) << "the paste was PowerPoint's: " << out;
  const auto lists = chart_lists(out);
  ASSERT_EQ(lists.size(), 2u) << out;
  EXPECT_TRUE(lists[0].empty()) << out;
  EXPECT_EQ(lists[1], std::vector<std::string>{"c1"});
  const std::string right = sim_run::last_with(log, "\"ev\":\"shared_right\"");
  EXPECT_NE(right.find("\"menu\":1,\"key\":\"segment-0-1\""), std::string::npos) << right;
}

}  // namespace clipboard_sim_test
