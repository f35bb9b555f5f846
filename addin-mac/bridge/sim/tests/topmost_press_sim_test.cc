// A press on a chart in the simulated PowerPoint, with the real library and
// helper, goes to the part drawn on top where it lands: the value axis line
// is painted over the start of a series line that begins on it, so a press
// there selects the axis, and a press on the line beside it the series; a
// text box laid over the selected legend is dragged by a press on it, where
// the legend's own drag would otherwise take it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

TEST_F(TopmostPress, ATextBoxOverTheSelectedLegendIsDraggedByAPressOnIt) {
  // The sample with a note laid over most of its legend (the legend stands
  // at slide (103, 370) to (155, 395) with the chart at (100, 80); the note
  // at (102, 371), 45 by 18.75).
  std::string text =
      sim_run::slurp(fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/line-users.json"));
  const std::string none = "\"multilines\": []";
  ASSERT_NE(text.find(none), std::string::npos);
  text.replace(text.find(none), none.size(),
               R"("multilines": [{"id": "note", "type": "text", "visible": true, "x": 0, "y": 0,
      "leftXPercentage": -0.17, "topYPercentage": 0.92, "width": 60, "fontFamily": "Arial",
      "fontSize": 14, "fontColor": "#000000", "fontWeight": "normal", "fontStyle": "normal",
      "textDecoration": "none", "backgroundColor": "#ffffff", "textAlign": "left",
      "positionRelativeTo": "drawableChartArea", "shiftDirection": "shiftDown",
      "movable": true, "deletable": true, "text": "Note"}])");
  const fs::path chart = root / "noted.json";
  std::ofstream(chart) << text;
  // The legend selected by a press on the end of its second entry, beside
  // the note; then the note pressed where it covers that entry (below the
  // spacing hint the selected legend shows) and dragged up and right.
  const std::string out = sim_run::run_attached(
      root, "place c1 100 80 " + chart.string() +
                "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n"
                "down 500 300\nup 500 300\nwait 300\ndown 152 386\nup 152 386\nwait 300\n"
                "cat targets.txt\ndown 125 386\ndrag 127 380\ndrag 135 360\ndrag 145 350\n"
                "up 145 350\nwait 500\ncat targets.txt\ncat write.txt\n");
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  const auto shapes = sim_run::shapes_of(out, "c1");
  ASSERT_TRUE(shapes.count("textBox-note") && shapes.count("legendText-1")) << out;
  const auto& note = shapes.at("textBox-note");
  const auto& entry = shapes.at("legendText-1");
  // The press lies on the note over the entry; the first press on the entry
  // alone.
  ASSERT_TRUE(note.x < 125 && 125 < note.x + note.w && note.y < 386 && 386 < note.y + note.h);
  ASSERT_TRUE(entry.x < 125 && 152 < entry.x + entry.w && entry.y < 386 && 386 < entry.y + entry.h);
  ASSERT_GT(152, note.x + note.w);
  const auto parts = selected_parts(out);
  ASSERT_EQ(parts.size(), 2u) << out;
  EXPECT_NE((parts[0] + " ").find(" legend "), std::string::npos) << parts[0];
  EXPECT_EQ(parts[1], " textBox-note");
  // The chart written holds the note moved by the drag: 36 up, 20 right.
  double x = 0, y = 0;
  for (const auto& l : sim_run::lines_of(out, "cat write.txt U\t")) {
    std::istringstream f(l.substr(l.find('\t') + 1));
    std::string ids, id, kind;
    if (std::getline(f, ids, '\t') && std::getline(f, id, '\t') && id == "textBox-note" &&
        std::getline(f, kind, '\t'))
      f >> x >> y;
  }
  EXPECT_NEAR(x - note.x, 20, 1) << out;
  EXPECT_NEAR(y - note.y, -36, 1) << out;
}

}  // namespace topmost_press_sim_test
