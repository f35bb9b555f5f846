// Toolbar presses in the simulated PowerPoint with the real library and
// helper: a user selects a bar and picks a colour from its card, types a
// data label's number format and picks the label's parts; each press is one
// chart write, and the slide's picture shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace toolbar_sim_test {

namespace fs = std::filesystem;
using sim_run::slurp;

class ToolbarSim : public ::testing::Test, protected sim_run::Home {
 protected:
  ToolbarSim() : Home("/tmp/plvt-") {}
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
};

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pixels of two pictures that differ inside a box of slide points.
long differing(const plvmac_sim::Image& a, const plvmac_sim::Image& b, const sim_run::Box& box) {
  long n = 0;
  for (long y = long(box.y); y < long(box.y + box.h) && y < a.height && y < b.height; ++y)
    for (long x = long(box.x); x < long(box.x + box.w) && x < a.width && x < b.width; ++x)
      n += a.at(int(x), int(y)) != b.at(int(x), int(y));
  return n;
}

TEST_F(ToolbarSim, ColourNumberFormatAndLabelPartsEachWriteTheChartOnce) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const fs::path before = root / "before.png", coloured = root / "coloured.png",
                 labelled = root / "labelled.png", percent = root / "percent.png",
                 parts = root / "parts.png";
  const std::string committed = "wait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\n";
  // The bar is picked before the data labels are shown, which would cover
  // its middle. Option 12 of the 56 swatches is the base colour #1E90FF.
  const std::string out = run("place c1 100 80 " + example.string() +
                              "\n"
                              "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "click c1 center\n"
                              "png " +
                              before.string() + "\n" +
                              "click c1 segment-0-1\n"
                              "press\tsegment-0-1\tfillAndStroke.fillColor\tchoice\t12\n" +
                              committed +
                              "cat write.txt\n"
                              "png " +
                              coloured.string() + "\n" +
                              "test-export set\tannotations.dataLabels.visible\t[true,true,true]\n"
                              "wait-log 10000 \"ev\":\"commit\",\"what\":\"set\"\n"
                              "shapes c1\n"
                              "png " +
                              labelled.string() + "\n" +
                              "click c1 dataLabel-0-1\n"
                              "press\tdataLabel-0-1\tnumberFormat.format\ttext\t0.0%\n" +
                              committed + "png " + percent.string() + "\n" +
                              "press\tdataLabel-0-1\ttext.displayType\tchoice\t3\n" + committed +
                              "cat write.txt\n"
                              "png " +
                              parts.string() +
                              "\n"
                              // Presses that fit no button: a choice past the
                              // list and an id the toolbar does not hold.
                              "press\tdataLabel-0-1\ttext.displayType\tchoice\t999\n"
                              "press\tdataLabel-0-1\tfillAndStroke.fillColor\tchoice\t0\n"
                              "wait 300\n");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  EXPECT_NE(out.find("press fillAndStroke.fillColor 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("press numberFormat.format 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("press text.displayType 1\n"), std::string::npos) << out;
  // Three presses that fit their buttons, three committed chart writes,
  // none refused; the two that fit none wrote nothing.
  EXPECT_EQ(count_of(log, "\"ev\":\"commit\",\"what\":\"press\""), 3u) << log;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"ev\":\"commit\",\"what\":\"press\"") != std::string::npos) {
      EXPECT_NE(line.find("\"r\":1"), std::string::npos) << line;
    }
  // The colour went to the one segment as its own override, the typed
  // format to the data labels' absolute part and the parts to the labels.
  const std::size_t first_write = out.find("cat write.txt D\t");
  ASSERT_NE(first_write, std::string::npos) << out;
  const std::string after_colour =
      out.substr(first_write, out.find("cat write.txt end", first_write) - first_write);
  EXPECT_NE(after_colour.find("#1E90FF"), std::string::npos) << after_colour.substr(0, 400);
  const std::size_t last_write = out.rfind("cat write.txt D\t");
  const std::string last =
      out.substr(last_write, out.find("cat write.txt end", last_write) - last_write);
  EXPECT_NE(last.find(R"("labelParts":["absolute","percentage"])"), std::string::npos)
      << last.substr(0, 400);
  EXPECT_NE(last.find(R"("numberFormatAbsolute":{"customFormat":{)"), std::string::npos);
  EXPECT_NE(last.find(R"("postfix":"%")"), std::string::npos);

  const auto shapes = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(shapes.size(), 1u) << out;
  ASSERT_TRUE(shapes[0].count("dataLabel-0-1")) << out;
  const sim_run::Box label = shapes[0].at("dataLabel-0-1");
  const auto b = plvmac_sim::read_png(before.string());
  const auto l = plvmac_sim::read_png(labelled.string());
  const auto c = plvmac_sim::read_png(coloured.string());
  const auto p = plvmac_sim::read_png(percent.string());
  const auto q = plvmac_sim::read_png(parts.string());
  ASSERT_TRUE(b && l && c && p && q);
  // The picked swatch fills the middle of Q1's second segment.
  const std::uint32_t centre = c->at(int(label.x + label.w / 2), int(label.y - 8));
  EXPECT_EQ(centre & 0xFFFFFF, 0x1E90FFu) << std::hex << centre;
  EXPECT_NE(b->at(int(label.x + label.w / 2), int(label.y - 8)) & 0xFFFFFF, 0x1E90FFu);
  // The typed format rewrites the label's text; the parts add a line.
  const sim_run::Box around{label.x - 10, label.y - 12, label.w + 20, label.h + 24};
  EXPECT_GT(differing(*l, *p, around), 20);
  EXPECT_GT(differing(*p, *q, around), 20);
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// The card names of the "card-" lines of the bridge's target map, in order.
std::vector<std::string> card_of(const std::string& out) {
  std::vector<std::string> ids;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    const std::string prefix = "cat targets.txt card-";
    if (l.rfind(prefix, 0) == 0)
      ids.push_back(l.substr(prefix.size(), l.find(' ', prefix.size()) - prefix.size()));
  }
  return ids;
}

// A user clicks a bar of the stacked bar chart: the card over it is the
// bar's own toolbar, its fill, its outline and the order of the segments.
TEST_F(ToolbarSim, ASelectedBarShowsItsSegmentCard) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const fs::path card = root / "card.png";
  const std::string out = run("place c1 100 80 " + example.string() +
                              "\n"
                              "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "click c1 center\n"
                              "click c1 segment-0-1\n"
                              "wait 400\n"
                              "cat targets.txt\n"
                              "overlay-png " +
                              card.string() + "\n");
  EXPECT_NE(out.find("cat targets.txt selected "), std::string::npos) << out;
  EXPECT_EQ(card_of(out),
            (std::vector<std::string>{"fillAndStroke.fillColor", "fillAndStroke.resetColor",
                                      "fillAndStroke.strokeColor", "fillAndStroke.resetStroke",
                                      "fillAndStroke.strokeStyle", "stackOrder.order"}))
      << out;
  EXPECT_TRUE(plvmac_sim::read_png(card.string()));
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// What the last "cat targets.txt" of a run says is selected: the chart and
// its parts, as "c2 segment-1-1".
std::vector<std::string> selections(const std::string& out) {
  std::vector<std::string> seen;
  std::string chart;
  for (const auto& line : sim_run::lines_of(out, "cat targets.txt ")) {
    std::istringstream f(line.substr(16));
    std::string word, value;
    f >> word >> value;
    if (word == "selected") chart = value;
    if (word == "parts") seen.push_back(chart + " " + value);
  }
  return seen;
}

// The floating card of a bar of the lower chart lies over the bars of the
// chart above it. A press between the card's controls, a drag from there
// and a right press there are the card's: the lower chart keeps its bar
// selected, nothing of the chart beneath is selected, hovered or given a
// menu.
TEST_F(ToolbarSim, TheCardTakesThePointerBetweenItsControlsOverAnotherChart) {
  const auto example = [](const char* name) {
    return fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json").string();
  };
  const std::string setup = "place c1 100 0 " + example("stacked-bar-revenue") +
                            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                            "place c2 100 200 " + example("clustered-bar-headcount") +
                            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c2\"\n"
                            "click c2 center\nwait 300\ncat targets.txt\n";
  const std::string first = run(setup);
  // The card's controls in window points (y up), and the slide's top-left.
  struct Rect {
    double x, y, w, h;
  };
  std::vector<Rect> controls;
  double left = 0, top = 0;
  for (const auto& line : sim_run::lines_of(first, "cat targets.txt ")) {
    std::istringstream f(line.substr(16));
    std::string name;
    Rect r{};
    f >> name >> r.x >> r.y >> r.w >> r.h;
    if (name.rfind("card-", 0) == 0) controls.push_back(r);
    if (name == "slide0") left = r.x, top = r.y;
  }
  ASSERT_GE(controls.size(), 2u) << first;
  const std::string selected = selections(first).back();
  ASSERT_EQ(selected.rfind("c2 segment-", 0), 0u) << first;
  // A point in the first gap between two controls of a row, in slide
  // points (y down).
  std::optional<std::pair<int, int>> gap;
  for (std::size_t i = 0; i + 1 < controls.size() && !gap; ++i) {
    const Rect &a = controls[i], &b = controls[i + 1];
    if (a.y == b.y && b.x - (a.x + a.w) >= 6)
      gap = std::pair<int, int>(int((a.x + a.w + b.x) / 2 - left), int(top - (a.y + a.h / 2)));
  }
  ASSERT_TRUE(gap) << first;
  const std::string at = std::to_string(gap->first) + " " + std::to_string(gap->second);
  const std::string away = std::to_string(gap->first + 40) + " " + std::to_string(gap->second + 60);
  const fs::path before = root / "before.png", over = root / "over.png";
  const std::string out =
      run(setup + "window-png " + before.string() + "\nmove " + at + "\nwait 200\nwindow-png " +
          over.string() + "\ndown " + at + "\nup " + at + "\nwait 300\ncat targets.txt\ndown " + at +
          "\ndrag " + away + "\nup " + away + "\nwait 300\ncat targets.txt\nright-down " + at +
          "\nright-up " + at + "\nwait 300\nmenus\ncat targets.txt\n");
  const std::vector<std::string> seen = selections(out);
  ASSERT_EQ(seen.size(), 4u) << out;
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], selected) << "gesture " << i;
  EXPECT_EQ(out.find("cat targets.txt pop"), std::string::npos) << "a menu opened\n" << out;
  EXPECT_EQ(out.find("\nmenu "), std::string::npos) << out;
  EXPECT_EQ(slurp(folder / "frame.txt"), "") << "a chart moved";
  // Nothing beneath lights up while the pointer rests on the card.
  const auto a = plvmac_sim::read_png(before.string()), b = plvmac_sim::read_png(over.string());
  ASSERT_TRUE(a && b);
  EXPECT_LT(differing(*a, *b, sim_run::Box{0, 0, double(a->width), double(a->height)}), 50);
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// A chart at the top of the slide view has its card inside its frame, over
// the subtitle, whose line runs on under the card. A double click on the
// card between its controls edits no text beneath it: the subtitle is
// neither edited in place nor prompted for, and the chart stays selected as
// it was.
TEST_F(ToolbarSim, ADoubleClickOnTheCardEditsNoTextBeneathIt) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  std::ofstream(root / "script.txt")
      << "cb on\nview 0 0 1200 560\nattach 960\nwait-log 20000 \"ev\":\"push_open\"\n"
      << "place c1 100 0 " << example.string()
      << "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nclick c1 center\nwait 300\n"
         "test-export set\tsubtitle.visible\ttrue\n"
         "wait-log 10000 \"ev\":\"commit\",\"what\":\"set\"\nwait 300\n"
         "test-export set\tsubtitle.text\t\"Revenue by region and quarter, in millions of "
         "dollars, as booked\"\n"
         "wait-log 10000 \"ev\":\"commit\",\"what\":\"set\"\nwait 300\n"
         "click c1 plotArea\nwait 300\ncat targets.txt\npoint c1 subtitle\ndouble-click c1 subtitle\n"
         "wait 500\n"
         "text-edit\nprompt\ncat targets.txt\ndetach\n";
  const std::string out = sim_run::run_sim(root, root / "script.txt");
  const std::string log = slurp(folder / "events.jsonl");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out << log;
  // The subtitle's middle lies across the card's controls, above their
  // buttons: on the card's label row (window points, y up).
  double left = 1e9, right = -1e9, top = -1e9, subtitle_y = 0, subtitle_x = 0;
  bool subtitle = false;
  for (const auto& line : sim_run::lines_of(out, "cat targets.txt ")) {
    std::istringstream f(line.substr(16));
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    f >> name >> x >> y >> w >> h;
    if (name.rfind("card-", 0) == 0) {
      left = std::min(left, x), right = std::max(right, x + w), top = std::max(top, y + h);
    } else if (name == "subtitle" && !subtitle) {
      subtitle = true, subtitle_x = x + w / 2, subtitle_y = y + h / 2;
    }
  }
  ASSERT_TRUE(subtitle) << out;
  ASSERT_TRUE(left < subtitle_x && subtitle_x < right && top < subtitle_y && subtitle_y < top + 20)
      << "the subtitle is not under the card's labels\n" << out;
  // The double click lands on the subtitle's letters, where the card covers
  // them (window points, y up, from the slide's place in the window).
  double sx = 0, sy = 0, sw = 0, sh = 0, cx = 0, cy = 0;
  for (const auto& line : sim_run::lines_of(out, "cat targets.txt slide ")) {
    std::istringstream(line.substr(22)) >> sx >> sy >> sw >> sh;
  }
  const auto clicked = sim_run::lines_of(out, "point subtitle ");
  ASSERT_EQ(clicked.size(), 1u) << out;
  std::istringstream(clicked[0].substr(15)) >> cx >> cy;
  EXPECT_TRUE(left < sx + cx && sx + cx < right && top < sy + sh - cy && sy + sh - cy < top + 20)
      << "the double click at " << cx << ", " << cy << " is not on the card's labels\n" << out;
  EXPECT_NE(out.find("\ntext-edit  idle "), std::string::npos) << out;
  EXPECT_NE(out.find("\nprompt closed "), std::string::npos) << out;
  EXPECT_EQ(log.find("\"ev\":\"text_prompt\""), std::string::npos) << log;
  // The plot area selected before the double click stays selected.
  EXPECT_EQ(selections(out).back(), "c1 plotArea") << out;
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// A user selects the left value axis and presses its card's "Right": the
// axis moves across the plot and stays selected there, its card still the
// axis line's, whether the right side was empty (a stacked bar) or held the
// other value axis, which comes to the left (a combination chart).
TEST_F(ToolbarSim, AnAxisMovedToTheOtherSideStaysSelected) {
  for (const char* name : {"stacked-bar-revenue", "combo-labels"}) {
    const fs::path example =
        fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json");
    const std::string out = run("place c1 100 80 " + example.string() +
                                "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                                "click c1 axisLine-left\nwait 300\ncat targets.txt\n"
                                "tap card-axisLine.axisPosition.right\n"
                                "wait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\n"
                                "wait 300\ncat targets.txt\n");
    ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << name << out;
    // The selected parts' keys each time, the whole line.
    const auto seen = sim_run::lines_of(out, "cat targets.txt parts ");
    ASSERT_EQ(seen.size(), 2u) << name << out;
    EXPECT_NE(seen[0].find(" axisLine-left"), std::string::npos) << name << ": " << seen[0];
    EXPECT_NE(seen[1].find(" axisLine-right"), std::string::npos) << name << ": " << seen[1];
    EXPECT_EQ(seen[1].find("-left"), std::string::npos) << name << ": " << seen[1];
    const auto card = card_of(out.substr(out.rfind("tap card-axisLine")));
    EXPECT_NE(std::find(card.begin(), card.end(), "axisLine.axisPosition.left"), card.end())
        << name << out;
  }
}

// A user selects a waterfall's floating column and presses its card's
// "Total": the column, now drawn as a total from the axis, stays selected
// with its card, and so it does through Command-Z and Command-Shift-Z.
TEST_F(ToolbarSim, AWaterfallColumnMadeATotalStaysSelected) {
  const fs::path example =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/waterfall-bridge.json");
  const std::string out = run("place c1 100 80 " + example.string() +
                              "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "click c1 segment-1-0\nwait 300\ncat targets.txt\n"
                              "tap card-waterfallColumn.type.total\n"
                              "wait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\n"
                              "wait 300\ncat targets.txt\nparts c1\n"
                              "undo\nwait 300\ncat targets.txt\nredo\nwait 300\ncat targets.txt\n");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out;
  // The column became a total: its category's bar is drawn under the
  // total's key.
  ASSERT_FALSE(sim_run::lines_of(out, "part c1 segment-1-total ").empty()) << out;
  EXPECT_TRUE(sim_run::lines_of(out, "part c1 segment-1-0 ").empty()) << out;
  EXPECT_EQ(sim_run::lines_of(out, "cat targets.txt parts "),
            (std::vector<std::string>{"cat targets.txt parts segment-1-0",
                                      "cat targets.txt parts segment-1-total",
                                      "cat targets.txt parts segment-1-0",
                                      "cat targets.txt parts segment-1-total"}))
      << out;
  // The card right after the press is the column's, not the whole chart's.
  const auto pressed = out.find("tap card-waterfallColumn");
  const auto card = card_of(out.substr(pressed, out.find("part c1 ", pressed) - pressed));
  EXPECT_NE(std::find(card.begin(), card.end(), "waterfallColumn.type.total"), card.end()) << out;
  EXPECT_EQ(std::find(card.begin(), card.end(), "generalChart.chartType"), card.end()) << out;
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// The pixels of a picture inside a box of slide points (widened by `grow`
// on each side) that a test of their colour holds for.
template <typename Test>
long pixels_where(const plvmac_sim::Image& img, const sim_run::Box& box, double grow, Test test) {
  long n = 0;
  for (long y = long(box.y - grow); y <= long(box.y + box.h + grow); ++y)
    for (long x = long(box.x - grow); x <= long(box.x + box.w + grow); ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const std::uint32_t c = img.at(int(x), int(y));
      n += test(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
    }
  return n;
}

// The scatter sample's points have no outline (their series' width is 0).
// A user gives one point an outline colour alone from its card, another an
// outline style alone: each point is outlined on the slide, the first in
// the picked colour at the card's default width, the second at the picked
// width in the outline colour the card shows (the fill darkened). Command-Z
// takes each back.
TEST_F(ToolbarSim, AScatterPointsOutlineColourOrWidthAloneDrawsTheOutline) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/scatter-stores.json");
  const fs::path before = root / "before.png", coloured = root / "coloured.png",
                 widened = root / "widened.png", undone = root / "undone.png";
  const std::string committed = "wait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\n";
  // Swatch 9 is #FF4500; style 5 is a solid line 3 wide.
  const std::string out = run(
      "place c1 100 80 " + example.string() +
      "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
      "shapes c1\npng " + before.string() +
      "\nclick c1 point-0-0\nwait 80\n"
      "press\tpoint-0-0\tfillAndStroke.strokeColor\tchoice\t9\n" + committed +
      "cat write.txt\npng " + coloured.string() +
      "\nclick c1 point-1-0\nwait 80\n"
      "press\tpoint-1-0\tfillAndStroke.strokeStyle\tchoice\t5\n" + committed +
      "cat write.txt\npng " + widened.string() + "\nundo\nwait 80\nundo\nwait 80\npng " +
      undone.string() + "\n");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out;
  const auto shapes = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(shapes.size(), 1u) << out;
  ASSERT_TRUE(shapes[0].count("point-0-0") && shapes[0].count("point-1-0")) << out;
  const sim_run::Box first = shapes[0].at("point-0-0"), second = shapes[0].at("point-1-0");
  const auto b = plvmac_sim::read_png(before.string());
  const auto c = plvmac_sim::read_png(coloured.string());
  const auto w = plvmac_sim::read_png(widened.string());
  const auto u = plvmac_sim::read_png(undone.string());
  ASSERT_TRUE(b && c && w && u);
  // Orange-red: the picked outline; the points are filled #2E75B6.
  const auto orange = [](int r, int g, int bl) { return r > 200 && g < 150 && bl < 120; };
  EXPECT_EQ(pixels_where(*b, first, 2, orange), 0);
  EXPECT_GT(pixels_where(*c, first, 2, orange), 8);
  // Darker than the fill anywhere (an edge over the white slide is paler).
  const auto dark = [](int r, int g, int bl) { return r + g + bl < 310; };
  EXPECT_EQ(pixels_where(*c, second, 3, dark), 0);
  EXPECT_GT(pixels_where(*w, second, 3, dark), 12);
  EXPECT_EQ(pixels_where(*w, second, 3, orange), 0);
  const double left = std::min(first.x, second.x) - 6, top = std::min(first.y, second.y) - 6;
  EXPECT_EQ(differing(*b, *u,
                      {left, top, std::max(first.x, second.x) + first.w + 12 - left,
                       std::max(first.y, second.y) + first.h + 12 - top}),
            0);
  // What was written: each half with the other it needs.
  const auto docs = sim_run::lines_of(out, "cat write.txt D\t");
  ASSERT_EQ(docs.size(), 2u) << out;
  EXPECT_NE(docs[1].find(R"("0":{"stroke":"#FF4500","strokeWidth":1})"), std::string::npos)
      << docs[1].substr(0, 600);
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// A scatter chart of stores in two regions, with a third region whose only
// store has no floor area: the chart draws two groups of points. A user
// opens "Manage Series" from the chart's card: it lists the two groups the
// chart draws, no more; unticking the second's "Visible" takes its point off
// the slide and leaves the first group's.
TEST_F(ToolbarSim, AScatterChartsSeriesPanelListsTheGroupsItDraws) {
  std::ifstream in(std::string(PLV_SOURCE_DIR) + "/examples/scatter-stores.json");
  std::stringstream text;
  text << in.rdbuf();
  plv_json::Value document = plv_json::must_parse(text.str());
  document["seriesData"] = plv_json::must_parse(
      R"([["","Floor area","Sales","Size","Group"],["Store A",12,3.1,1,"North"],)"
      R"(["Store B",18,4.6,1,"South"],["Store C","n/a",5.2,1,"West"],["Store D",31,7.9,1,"North"]])");
  document["legend"]["colors"] = plv_json::must_parse(R"(["#2E75B6","#C00000"])");
  const fs::path chart = root / "regions.json", before = root / "before.png",
                 hidden = root / "hidden.png";
  std::ofstream(chart) << plv_json::dump(document);
  const std::string out = run("place c1 100 80 " + chart.string() +
                              "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                              "shapes c1\npng " + before.string() +
                              "\nclick c1 plotArea\nwait 80\n"
                              "tap card-generalChart.seriesVisibility\nwait 100\ncat targets.txt\n"
                              "tap pop-generalChart.seriesVisibility.visible.1\n"
                              "wait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\n"
                              "shapes c1\npng " + hidden.string() + "\n");
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out;
  const std::string row_head = "cat targets.txt pop-generalChart.seriesVisibility.visible.";
  std::vector<std::string> rows;
  for (const auto& l : sim_run::lines_of(out, row_head))
    rows.push_back(l.substr(row_head.size(), l.find(' ', row_head.size()) - row_head.size()));
  EXPECT_EQ(rows, (std::vector<std::string>{"0", "1"})) << out;
  const auto shapes = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(shapes.size(), 2u) << out;
  // Points are named by point, then series: Store B is South's point.
  ASSERT_TRUE(shapes[0].count("point-1-1") && shapes[0].count("point-0-0")) << out;
  EXPECT_FALSE(shapes[1].count("point-1-1")) << out;
  EXPECT_TRUE(shapes[1].count("point-0-0") && shapes[1].count("point-2-0")) << out;
  const auto b = plvmac_sim::read_png(before.string());
  const auto h = plvmac_sim::read_png(hidden.string());
  ASSERT_TRUE(b && h);
  const auto red = [](int r, int g, int bl) { return r > 150 && g < 80 && bl < 80; };
  const auto blue = [](int r, int, int bl) { return bl > 150 && r < 90; };
  EXPECT_GT(pixels_where(*b, shapes[0].at("point-1-1"), 1, red), 12);
  EXPECT_EQ(pixels_where(*h, shapes[0].at("point-1-1"), 1, red), 0);
  EXPECT_EQ(pixels_where(*b, shapes[0].at("point-0-0"), 1, blue),
            pixels_where(*h, shapes[0].at("point-0-0"), 1, blue));
  EXPECT_GT(pixels_where(*h, shapes[0].at("point-0-0"), 1, blue), 12);
}

}  // namespace toolbar_sim_test

namespace toolbar_sim_test {

// A user selects the legend of the stacked bar chart. Its card offers what
// the chart draws of a legend, and each of those presses changes the
// legend on the slide (Command-Z takes it back); no fill or outline is
// offered, as the chart draws no box behind its legend.
TEST_F(ToolbarSim, TheLegendsCardOffersOnlyWhatTheSlideShows) {
  const fs::path example = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  const std::vector<std::string> presses = {"legend.orientation.horizontal", "legend.reverseOrder",
                                            "legend.entryGap.up", "legend.markerGap.up"};
  std::string steps = "place c1 100 80 " + example.string() +
                      "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                      "click c1 legend\nwait 80\ncat targets.txt\npng " +
                      (root / "before.png").string() + "\n";
  for (std::size_t n = 0; n < presses.size(); ++n)
    steps += "key 53\nkey 53\nclick c1 legend\nwait 60\ntap card-" + presses[n] +
             "\nwait-log 10000 \"ev\":\"commit\",\"what\":\"press\"\npng " +
             (root / (std::to_string(n) + ".png")).string() + "\nundo\nwait 80\n";
  const std::string out = run(steps);
  ASSERT_EQ(out.find("wait-log missing"), std::string::npos) << out;
  std::vector<std::string> card;
  for (const auto& id : card_of(out))
    if (id.rfind("legend.", 0) == 0 && std::find(card.begin(), card.end(), id) == card.end())
      card.push_back(id);
  EXPECT_EQ(card, (std::vector<std::string>{
                      "legend.labelSeriesDirectly", "legend.orientation.vertical",
                      "legend.orientation.horizontal", "legend.reverseOrder",
                      "legend.entryGap.down", "legend.entryGap.value", "legend.entryGap.up",
                      "legend.markerGap.down", "legend.markerGap.value", "legend.markerGap.up"}))
      << out;
  const auto before = plvmac_sim::read_png((root / "before.png").string());
  ASSERT_TRUE(before);
  for (std::size_t n = 0; n < presses.size(); ++n) {
    const auto after = plvmac_sim::read_png((root / (std::to_string(n) + ".png")).string());
    ASSERT_TRUE(after) << presses[n];
    EXPECT_TRUE(sim_run::changed_box(*before, *after)) << presses[n] << ": the slide is unchanged";
  }
}

}  // namespace toolbar_sim_test
