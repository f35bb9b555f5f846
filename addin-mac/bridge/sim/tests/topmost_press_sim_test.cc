// A press on a chart in the simulated PowerPoint, with the real library and
// helper, goes to the part drawn on top where it lands: the value axis line
// is painted over the start of a series line that begins on it, so a press
// there selects the axis, and a press on the line beside it the series (a
// hidden marker at that start is painted nowhere and takes nothing from the
// axis line); a
// text box laid over a selected legend or pie label is dragged by a press on
// it, where the selected part's own drag would otherwise take it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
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
  // The same chart with one marker of the first series shown: every other
  // point of that series gets a hidden marker, the first one on the axis.
  const fs::path hidden_markers = root / "line-users-hidden-markers.json";
  {
    std::string text = sim_run::slurp(chart);
    const std::string marker = "\"pointMarker\": {";
    const auto at = text.find(marker);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + marker.size(), R"("overrides": {"0": {"3": {"visible": true}}}, )");
    std::ofstream(hidden_markers) << text;
  }
  // Slide points of the chart placed at (100, 80): the left axis line runs
  // down x = 186.975 and the first series starts on it at y = 207; a little
  // to the right the line alone is under the press.
  struct Case {
    const char* name;
    const char* chart;  // c1 as it comes, c2 with hidden markers on a slide of its own
    double x, y;
    const char* selected;  // a key the selection holds
    const char* not_selected;
  } cases[] = {
      {"on the axis where the line starts", "c1", 187.5, 207, " axisLine-left", " line-0"},
      {"on the line beside the axis", "c1", 193, 206.8, " line-0", " axisLine-left"},
      {"on the axis over a hidden marker", "c2", 187.5, 207, " axisLine-left", " line-0"},
      {"on the line beside a hidden marker", "c2", 193, 206.8, " line-0", " axisLine-left"},
  };
  std::string body;
  std::string on;
  for (const Case& c : cases) {
    if (on != c.chart) {
      if (!on.empty()) body += "window-png " + (root / (on + "-pressed.png")).string() + "\nnew-slide\n";
      on = c.chart;
      body += "place " + on + " 100 80 " + (on == "c1" ? chart : hidden_markers).string() +
              "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"" + on + "\"\nshapes " + on +
              "\n";
    }
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    // A press in the open plot first opens the chart; the next press selects
    // a part of it.
    body += "key 53\nkey 53\ndown 500 300\nup 500 300\nwait 300\ndown " + at + "\nup " + at +
            "\nwait 300\ncat targets.txt\n";
  }
  body += "window-png " + (root / (on + "-pressed.png")).string() + "\n";
  const std::string out = sim_run::run_attached(root, body);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  // The charts stand where the cases assume.
  for (const char* id : {"c1", "c2"}) {
    const auto shapes = sim_run::shapes_of(out, id);
    ASSERT_TRUE(shapes.count("axisLine-left")) << id << out;
    EXPECT_NEAR(shapes.at("axisLine-left").x, 186.975, 0.01) << id;
  }
  const auto parts = selected_parts(out);
  ASSERT_EQ(parts.size(), std::size(cases)) << out;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string held = parts[i] + " ";
    EXPECT_NE(held.find(std::string(cases[i].selected) + " "), std::string::npos) << parts[i];
    EXPECT_EQ(held.find(std::string(cases[i].not_selected) + " "), std::string::npos) << parts[i];
  }
}

// A sample with a note laid over it, written under the test's home.
fs::path noted(const fs::path& root, const std::string& name, const std::string& left,
               const std::string& top, const std::string& note = "Note",
               const std::string& ground = "#ffffff") {
  std::string text =
      sim_run::slurp(fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/" + name + ".json"));
  const std::string none = "\"multilines\": []";
  if (text.find(none) == std::string::npos) return {};
  text.replace(text.find(none), none.size(),
               R"("multilines": [{"id": "note", "type": "text", "visible": true, "x": 0, "y": 0,
      "leftXPercentage": )" + left + ", \"topYPercentage\": " + top + R"(, "width": 60,
      "fontFamily": "Arial", "fontSize": 14, "fontColor": "#000000", "fontWeight": "normal",
      "fontStyle": "normal", "textDecoration": "none", "backgroundColor": ")" + ground + R"(",
      "textAlign": "left", "positionRelativeTo": "drawableChartArea",
      "shiftDirection": "shiftDown", "movable": true, "deletable": true, "text": ")" + note +
                   "\"}]");
  const fs::path file =
      root / (name + "-noted-" + std::to_string(std::hash<std::string>{}(note + ground)) + ".json");
  std::ofstream(file) << text;
  return file;
}

// A part selected, then the note laid over it pressed where it covers the
// part and dragged 20 right and 36 up: the note moves, the part stays.
TEST_F(TopmostPress, ANoteOverASelectedPartIsDraggedByAPressOnIt) {
  struct Case {
    const char* name;
    const char* sample;
    const char* left;
    const char* top;
    const char* part;          // a key the selection holds after the first press
    double part_x, part_y;     // on the part beside the note
    double note_x, note_y;     // on the note where it covers the part
  } cases[] = {
      // The note over most of the legend, pressed on its second entry
      // below the spacing hint the selected legend shows.
      {"the legend", "line-users", "-0.17", "0.92", "legendText-1", 152, 386, 125, 386},
      // The note over the left half of the largest slice's label.
      {"a pie label", "pie-costs", "0.7357", "0.4616", "seriesLabel-0", 605, 258, 570, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path chart = noted(root, c.sample, c.left, c.top);
    ASSERT_FALSE(chart.empty());
    auto at = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
    std::ofstream(folder / "write.txt", std::ios::trunc) << "";
    const std::string out = sim_run::run_attached(
        root, "place c1 100 80 " + chart.string() +
                  "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n"
                  "down 150 150\nup 150 150\nwait 300\ndown " + at(c.part_x, c.part_y) +
                  "\nup " + at(c.part_x, c.part_y) + "\nwait 300\ncat targets.txt\ndown " +
                  at(c.note_x, c.note_y) + "\ndrag " + at(c.note_x + 2, c.note_y - 6) +
                  "\ndrag " + at(c.note_x + 10, c.note_y - 26) + "\ndrag " +
                  at(c.note_x + 20, c.note_y - 36) + "\nup " + at(c.note_x + 20, c.note_y - 36) +
                  "\nwait 500\ncat targets.txt\ncat write.txt\nwindow-png " +
                  (root / (std::string(c.sample) + ".png")).string() + "\n");
    ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
    const auto shapes = sim_run::shapes_of(out, "c1");
    ASSERT_TRUE(shapes.count("textBox-note") && shapes.count(c.part)) << out;
    const auto& note = shapes.at("textBox-note");
    const auto& part = shapes.at(c.part);
    auto holds = [](const sim_run::Box& b, double x, double y) {
      return b.x < x && x < b.x + b.w && b.y < y && y < b.y + b.h;
    };
    // The first press lies on the part alone, the second on both.
    ASSERT_TRUE(holds(part, c.part_x, c.part_y) && !holds(note, c.part_x, c.part_y));
    ASSERT_TRUE(holds(part, c.note_x, c.note_y) && holds(note, c.note_x, c.note_y));
    const auto parts = selected_parts(out);
    ASSERT_EQ(parts.size(), 2u) << out;
    EXPECT_NE((parts[0] + " ").find(std::string(" ") + c.part + " "), std::string::npos) << parts[0];
    EXPECT_EQ(parts[1], " textBox-note");
    // The chart written holds the note moved by the drag and nothing else
    // moved.
    std::map<std::string, std::pair<double, double>> moved;
    for (const auto& l : sim_run::lines_of(out, "cat write.txt U\t")) {
      std::istringstream f(l.substr(l.find('\t') + 1));
      std::string ids, id, kind;
      double x = 0, y = 0;
      if (std::getline(f, ids, '\t') && std::getline(f, id, '\t') && std::getline(f, kind, '\t') &&
          f >> x >> y)
        moved[id] = {x, y};
    }
    EXPECT_EQ(moved.size(), 1u) << out;
    if (!moved.count("textBox-note")) {
      ADD_FAILURE() << "the note did not move";
      continue;
    }
    EXPECT_NEAR(moved["textBox-note"].first - note.x, 20, 1);
    EXPECT_NEAR(moved["textBox-note"].second - note.y, -36, 1);
  }
}

// A note holding only formatting (no character is drawn) and no ground of
// its own lies over the legend: a press where it stands goes to the legend
// entry the user sees there, as a press beside it does. The same note with a
// word in it, or with a white ground that hides the entry, takes the press.
TEST_F(TopmostPress, ANoteThatDrawsNothingLeavesThePressToThePartUnderIt) {
  struct Case {
    const char* name;
    const char* text;    // the note's stored text, JSON-escaped
    const char* ground;  // its background colour
    const char* want;    // the selection after the press
  } cases[] = {
      {"formatting alone", R"(<div><b></b></div>)", "transparent", " legendText-1"},
      {"a line break alone", R"(<div><br></div>)", "transparent", " legendText-1"},
      {"white space in a font", R"(<font face=\"Arial\"> &nbsp; </font>)", "transparent",
       " legendText-1"},
      {"formatting on a white ground", R"(<div><b></b></div>)", "#ffffff", " textBox-note"},
      {"a word", R"(<b>Note</b>)", "transparent", " textBox-note"},
  };
  std::string body;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const fs::path chart =
        noted(root, "line-users", "-0.17", "0.92", cases[i].text, cases[i].ground);
    ASSERT_FALSE(chart.empty());
    const std::string id = "c" + std::to_string(i + 1);
    if (i) body += "new-slide\n";
    body += "place " + id + " 100 80 " + chart.string() +
            "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"" + id +
            "\"\ndown 150 150\nup 150 150\nwait 300\ndown 125 386\nup 125 386\nwait 300\n"
            "cat targets.txt\n";
  }
  const std::string out = sim_run::run_attached(root, body);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  const auto parts = selected_parts(out);
  ASSERT_EQ(parts.size(), std::size(cases)) << out;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NE((parts[i] + " ").find(std::string(cases[i].want) + " "), std::string::npos)
        << parts[i];
    if (std::string(cases[i].want) != " textBox-note") {
      EXPECT_EQ((parts[i] + " ").find(" textBox-note "), std::string::npos) << parts[i];
    }
  }
}

// A click on the open plot selects the plot area, of a chart with values
// and of one whose series hold none yet (its axes and legend drawn around an
// empty plot): the overlay's selection and the agent's both name it, not a
// selection of nothing.
TEST_F(TopmostPress, AClickOnTheOpenPlotSelectsThePlotArea) {
  const fs::path sample = fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  // The same chart with every value cell emptied: each number of its grid
  // (the names are texts) becomes null.
  const fs::path blank = root / "stacked-bar-revenue-blank.json";
  {
    const std::string text = sim_run::slurp(sample);
    const auto from = text.find("\"seriesData\"");
    ASSERT_NE(from, std::string::npos);
    std::string out = text.substr(0, from);
    int depth = 0;
    bool in_text = false;
    std::size_t i = from;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (in_text) {
        in_text = !(c == '"' && text[i - 1] != '\\');
      } else if (c == '"') {
        in_text = true;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']' && --depth == 0) {
        break;
      } else if (depth == 2 && (c == '-' || (c >= '0' && c <= '9'))) {
        while (i + 1 < text.size() &&
               std::string_view("0123456789.eE+-").find(text[i + 1]) != std::string_view::npos)
          ++i;
        out += "null";
        continue;
      }
      out += c;
    }
    ASSERT_LT(i, text.size());
    out += text.substr(i);
    std::ofstream(blank) << out;
  }
  struct Case {
    const char* name;
    fs::path chart;
    double x, y;  // in the open plot, above the bars of the chart with values
  } cases[] = {
      {"with values", sample, 300, 130},
      {"without values", blank, 400, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    const std::string out = sim_run::run_attached(
        root, "place c1 100 80 " + c.chart.string() +
                  "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n"
                  "down " + at + "\nup " + at + "\nwait 300\ndown " + at + "\nup " + at +
                  "\nwait 300\ncat targets.txt\nmcp op\\tGetSelection\\t{}\n");
    ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
    const auto shapes = sim_run::shapes_of(out, "c1");
    // The chart drawn: its value axis, and bars only where it has values.
    ASSERT_TRUE(shapes.count("axisLine-left")) << out;
    const bool bars = std::any_of(shapes.begin(), shapes.end(),
                                  [](const auto& one) { return one.first.starts_with("segment"); });
    EXPECT_EQ(bars, c.chart == sample);
    EXPECT_EQ(selected_parts(out), std::vector<std::string>{" plotArea"}) << out;
    const auto answers = sim_run::lines_of(out, "mcp ");
    ASSERT_EQ(answers.size(), 1u) << out;
    EXPECT_NE(answers[0].find(R"("overlay":{"chart_ref":"pptcom:c1","chart_refs":["pptcom:c1"],"parts":["plotArea"]})"),
              std::string::npos)
        << answers[0];
  }
}

// The totals of a stacked chart drawn on a ground of their own: the ground
// PowerPoint paints is the box the total's text is set in, a little taller
// than the label's laid-out box. A press anywhere on it, in its corners or
// on the strip below the laid-out box, selects the total, where it used to
// select the plot area behind it.
TEST_F(TopmostPress, APressOnATotalsGroundSelectsTheTotal) {
  std::string text = sim_run::slurp(
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json"));
  const std::string clear = "\"backgroundColor\": \"transparent\",\n      \"leadline\"";
  ASSERT_NE(text.find(clear), std::string::npos);
  text.replace(text.find(clear), clear.size(), "\"backgroundColor\": \"#FFE699\",\n      \"leadline\"");
  const fs::path chart = root / "grounded-totals.json";
  std::ofstream(chart) << text;
  // Slide points on the first column's total, "91": its ground is drawn
  // over (237.08, 174.02) to (248.19, 186.14), its laid-out box is
  // (237.13, 174.83) to (248.13, 185.33).
  const std::pair<double, double> points[] = {
      {242, 180}, {242, 186}, {238, 175}, {248, 175}, {238, 185}, {248, 185}};
  std::string body = "place c1 100 80 " + chart.string() +
                     "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\nshapes c1\n";
  for (const auto& [x, y] : points) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    body += "key 53\nkey 53\ndown 300 130\nup 300 130\nwait 300\ndown " + at + "\nup " + at +
            "\nwait 300\ncat targets.txt\n";
  }
  body += "window-png " + (root / "grounded.png").string() + "\n";
  const std::string out = sim_run::run_attached(root, body);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  const auto shapes = sim_run::shapes_of(out, "c1");
  ASSERT_TRUE(shapes.count("totalLabel-0")) << out;
  const auto& ground = shapes.at("totalLabel-0");
  EXPECT_NEAR(ground.y, 174.02, 0.05);
  EXPECT_NEAR(ground.y + ground.h, 186.14, 0.05);
  for (const auto& [x, y] : points)
    ASSERT_TRUE(ground.x < x && x < ground.x + ground.w && ground.y < y && y < ground.y + ground.h);
  const auto parts = selected_parts(out);
  ASSERT_EQ(parts.size(), std::size(points)) << out;
  for (std::size_t i = 0; i < parts.size(); ++i)
    EXPECT_EQ(parts[i], " totalLabel-0") << points[i].first << " " << points[i].second;
}

}  // namespace topmost_press_sim_test
