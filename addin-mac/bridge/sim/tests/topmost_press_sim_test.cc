// A press on a chart in the simulated PowerPoint, with the real library and
// helper, selects the part drawn on top where it lands: the value axis line
// is painted over the start of a series line that begins on it, so a press
// there selects the axis, and a press on the line beside it the series.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim_run.h"

namespace topmost_press_sim_test {

namespace fs = std::filesystem;

class TopmostPress : public ::testing::Test, protected sim_run::Home {
 protected:
  TopmostPress() : Home("/tmp/plvtop-") {}
};

// The selected parts' keys of each "cat targets.txt" of a run, in order.
std::vector<std::string> selected_parts(const std::string& out) {
  std::vector<std::string> parts;
  for (const auto& l : sim_run::lines_of(out, "cat targets.txt parts"))
    parts.push_back(l.substr(std::string("cat targets.txt parts").size()));
  return parts;
}

TEST_F(TopmostPress, TheAxisLineOverALinesStartTakesThePress) {
  const fs::path chart = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/line-users.json");
  // Slide points of the chart placed at (100, 80): the left axis line runs
  // down x = 186.975 and the first series starts on it at y = 207; a little
  // to the right the line alone is under the press.
  struct Case {
    const char* name;
    double x, y;
    const char* selected;  // a key the selection holds
    const char* not_selected;
  } cases[] = {
      {"on the axis where the line starts", 187.5, 207, " axisLine-left", " line-0"},
      {"on the line beside the axis", 193, 206.8, " line-0", " axisLine-left"},
  };
  std::string body = "place c1 100 80 " + chart.string() +
                     "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n";
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    // A press in the open plot first opens the chart; the next press selects
    // a part of it.
    body += "key 53\nkey 53\ndown 500 300\nup 500 300\nwait 300\ndown " + at + "\nup " + at +
            "\nwait 300\ncat targets.txt\n";
  }
  body += "window-png " + (root / "pressed.png").string() + "\n";
  const std::string out = sim_run::run_attached(root, body);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  // The chart stands where the cases assume.
  const auto shapes = sim_run::shapes_of(out, "c1");
  ASSERT_TRUE(shapes.count("axisLine-left")) << out;
  EXPECT_NEAR(shapes.at("axisLine-left").x, 186.975, 0.01);
  const auto parts = selected_parts(out);
  ASSERT_EQ(parts.size(), std::size(cases)) << out;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string held = parts[i] + " ";
    EXPECT_NE(held.find(std::string(cases[i].selected) + " "), std::string::npos) << parts[i];
    EXPECT_EQ(held.find(std::string(cases[i].not_selected) + " "), std::string::npos) << parts[i];
  }
}

}  // namespace topmost_press_sim_test
