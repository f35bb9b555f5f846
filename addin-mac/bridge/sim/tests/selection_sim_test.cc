// What the user selects on the slide, through the simulated PowerPoint with
// the real library and helper: the overlay's frame, handles and card are
// drawn for the charts selected and for nothing else, whichever way the
// selection changed (a press, an AI agent's Select).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace selection_sim_test {

namespace fs = std::filesystem;
using sim_run::changed_box;
using sim_run::lines_of;

// The simulator's window shows slide point (x, y) at window pixel
// (x + 120, y + 130): a 1200 × 800 view, the 960 × 540 slide centred, zoom 1.
constexpr double kSlideX = 120, kSlideY = 130;

class Selection : public ::testing::Test, protected sim_run::Home {
 protected:
  Selection() : Home("/tmp/plvsel-") {}
  std::string run(const std::string& body) { return sim_run::run_attached(root, body); }
};

// The number after `key` (such as "\"shape_id\":") in a text, after `from`.
long number_after(const std::string& text, const std::string& key, std::size_t from = 0) {
  const auto at = text.find(key, from);
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + key.size());
}

// The script lines of a press at a slide point, made after Escape twice, and
// of the look at what it selected.
std::string press_at(double x, double y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "key 53\nkey 53\ndown " + at + "\nup " + at + "\nwait 300\ncat chart.txt\n" +
         "mcp op\\tGetSelection\\t{}\n";
}

// What each press of `press_at` came to in a run: whether the overlay took
// it, the chart the overlay then had selected, the shape PowerPoint had
// selected (0 for none) and the agent's answer it was read from. Empty when
// the run printed a look short.
struct Outcome {
  bool swallowed = false;
  std::string chart;
  long long shape = 0;
  std::string answer;
};
std::vector<Outcome> outcomes(const std::string& out) {
  const auto charts = sim_run::chart_selections(out);
  const auto answers = lines_of(out, "mcp J\t{\"chart_refs\"");
  const auto downs = lines_of(out, "down ");
  if (charts.size() != answers.size() || downs.size() != answers.size()) return {};
  std::vector<Outcome> got;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool ids = answers[i].find("\"shape_ids\":[") != std::string::npos;
    got.push_back({downs[i] == "down swallow", charts[i],
                   ids ? number_after(answers[i], "\"shape_ids\":[") : 0, answers[i]});
  }
  return got;
}

// A text box beside a chart, or over it, selected while the overlay has the
// chart selected: PowerPoint selects the text box, the overlay lets go of the
// chart (no frame, handles or card left on it), and an agent asking for the
// selection is told the text box only. A chart selected together with the
// text box is PowerPoint's selection too, drawn by PowerPoint around both,
// with no overlay on the chart.
TEST_F(Selection, ASelectedShapeTakesTheSelectionFromTheOverlaysChart) {
  const fs::path example =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json");
  struct Case {
    const char* name;
    double box[4];      // the text box, slide points
    const char* how;    // script lines that select; {T} the text box's id, {C} the chart's
    bool chart_too;     // PowerPoint selects the chart with it
  } cases[] = {
      {"select beside", {720, 440, 120, 60}, "mcp op\\tSelect\\t{\"index\":1,\"shape_ids\":[{T}]}", false},
      {"select over", {150, 150, 120, 60}, "mcp op\\tSelect\\t{\"index\":1,\"shape_ids\":[{T}]}", false},
      {"press beside", {720, 440, 120, 60}, "down 780 470\nup 780 470", false},
      {"press over", {150, 150, 120, 60}, "down 200 170\nup 200 170", false},
      {"select with the chart", {720, 440, 120, 60},
       "mcp op\\tSelect\\t{\"index\":1,\"shape_ids\":[{C},{T}]}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string none = (root / "none.png").string(), shown = (root / "shown.png").string(),
                      chart_png = (root / "chart.png").string();
    auto num = [](double v) { return std::to_string(static_cast<long>(v)); };
    // First the text box, so that its shape id is known before the script
    // selects it: the chart is placed first and the box added after it.
    std::string head = "place c1 100 80 " + example.string() +
                       "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                       "mcp op\\tAddTextBox\\t{\"index\":1,\"text\":\"Note\",\"x\":" +
                       num(c.box[0]) + ",\"y\":" + num(c.box[1]) + ",\"w\":" + num(c.box[2]) +
                       ",\"h\":" + num(c.box[3]) + "}\nwait 300\nmcp op\\tInspectSlide\\t{\"index\":1}\n"
                       "shapes c1\nwindow-png " + none + "\n"
                       // The chart pressed where the text box is not: the overlay selects it.
                       "down 400 380\nup 400 380\nwait 300\ncat chart.txt\nwindow-png " +
                       chart_png + "\n";
    // The ids a fresh deck gives: the chart's group first, then the text box.
    std::string how = c.how;
    for (auto [mark, id] : {std::pair{"{T}", "3"}, std::pair{"{C}", "2"}})
      for (auto at = how.find(mark); at != std::string::npos; at = how.find(mark))
        how.replace(at, 3, id);
    const std::string out = run(head + how + "\nwait 300\ncat chart.txt\nmcp op\\tGetSelection\\t{}\n" +
                                "window-png " + shown + "\n");
    ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
    // The deck numbered its shapes as the script assumed.
    const auto inspected = out.find("mcp J\t{\"hidden\"");
    ASSERT_NE(inspected, std::string::npos) << out;
    ASSERT_EQ(number_after(out, "\"shape_id\":", inspected), 2) << out;
    ASSERT_EQ(number_after(out, "\"shape_id\":", out.find("TextBox", inspected)), 3) << out;

    const auto cats = sim_run::chart_selections(out);
    ASSERT_EQ(cats.size(), 2u) << out;
    ASSERT_EQ(cats[0], "c1") << "the overlay took the chart first\n" << out;
    EXPECT_EQ(cats[1], "") << "the overlay still has a chart selected\n" << out;

    const auto answers = lines_of(out, "mcp J\t{\"chart_refs\"");
    ASSERT_EQ(answers.size(), 1u) << out;
    const std::string& sel = answers[0];
    EXPECT_NE(sel.find(std::string("\"chart_refs\":") + (c.chart_too ? "[\"pptcom:c1\"]" : "[]")),
              std::string::npos)
        << sel;
    EXPECT_NE(sel.find("\"shape_ids\":[3]"), std::string::npos) << sel;
    EXPECT_NE(sel.find("\"overlay\":{\"chart_ref\":\"pptcom:c1\",\"chart_refs\":[]"),
              std::string::npos)
        << sel;

    // The window changed only where PowerPoint draws its selection: around
    // the text box (and the chart when it is selected too). The overlay's
    // card above the chart and its frame on the plot area are gone.
    const auto before = plvmac_sim::read_png(none), after = plvmac_sim::read_png(shown),
               with_chart = plvmac_sim::read_png(chart_png);
    ASSERT_TRUE(before && after && with_chart);
    ASSERT_TRUE(changed_box(*before, *with_chart)) << "the overlay drew no chart selection";
    const auto changed = changed_box(*before, *after);
    ASSERT_TRUE(changed) << "the window shows no selection";
    std::array<double, 4> want = {c.box[0], c.box[1], c.box[0] + c.box[2], c.box[1] + c.box[3]};
    if (c.chart_too) {
      // PowerPoint outlines the box around the chart's shapes.
      for (const auto& [name, b] : sim_run::shapes_of(out, "c1")) {
        want[0] = std::min(want[0], b.x);
        want[1] = std::min(want[1], b.y);
        want[2] = std::max(want[2], b.x + b.w);
        want[3] = std::max(want[3], b.y + b.h);
      }
    }
    const double at[4] = {kSlideX + want[0], kSlideY + want[1], kSlideX + want[2],
                          kSlideY + want[3]};
    for (int side = 0; side < 4; ++side)
      EXPECT_LE(std::fabs(double((*changed)[side]) - at[side]), 8.0)
          << "side " << side << ": the window changed up to " << (*changed)[side]
          << ", the selection's side is at " << at[side];
  }
}

// Tab walks the slide's shapes in their order, as PowerPoint's Tab does:
// from a chart the overlay has selected to a text box, which PowerPoint
// then has selected (and the overlay nothing), and on to the next chart,
// wrapping round; Shift-Tab goes back.
TEST_F(Selection, TabFromAChartSelectsTheNextShapeOfTheSlide) {
  const std::string bars =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  const std::string pie =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/pie-costs.json").string();
  const std::string none = (root / "none.png").string(), tabbed = (root / "tabbed.png").string();
  const std::string look = "wait 300\ncat chart.txt\nmcp op\\tGetSelection\\t{}\n";
  const std::string out = run(
      "place c1 40 40 " + bars + "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
      "mcp op\\tAddTextBox\\t{\"index\":1,\"text\":\"Note\",\"x\":660,\"y\":20,\"w\":120,\"h\":60}\n" +
      "place c2 320 190 " + pie + "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c2\"\n" +
      "wait 300\nwindow-png " + none + "\n" +
      // The first chart, then Tab: the text box.
      "down 100 100\nup 100 100\n" + look + "key 48\n" + look + "window-png " + tabbed + "\n" +
      // The second chart, then Shift-Tab: the text box again.
      "down 620 360\nup 620 360\n" + look + "key 48 shift\n" + look +
      // The second chart, then Tab: round to the first chart.
      "down 620 360\nup 620 360\n" + look + "key 48\n" + look);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  const auto charts = sim_run::chart_selections(out);
  const auto answers = lines_of(out, "mcp J\t{\"chart_refs\"");
  ASSERT_EQ(charts.size(), 6u) << out;
  ASSERT_EQ(answers.size(), 6u) << out;
  const struct {
    const char* overlay;  // the chart the overlay has selected
    bool text_box;        // PowerPoint has the text box selected
  } want[] = {{"c1", false}, {"", true}, {"c2", false}, {"", true}, {"c2", false}, {"c1", false}};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE("look " + std::to_string(i));
    EXPECT_EQ(charts[i], want[i].overlay) << out;
    EXPECT_NE(answers[i].find("\"chart_refs\":[]"), std::string::npos) << answers[i];
    EXPECT_EQ(answers[i].find("\"shape_ids\":[3]") != std::string::npos, want[i].text_box)
        << answers[i];
  }
  // The window shows the text box selected, and nothing on the chart it
  // came from.
  const auto before = plvmac_sim::read_png(none), after = plvmac_sim::read_png(tabbed);
  ASSERT_TRUE(before && after);
  const auto changed = changed_box(*before, *after);
  ASSERT_TRUE(changed) << "the window shows no selection";
  const double at[4] = {kSlideX + 660, kSlideY + 20, kSlideX + 780, kSlideY + 80};
  for (int side = 0; side < 4; ++side)
    EXPECT_LE(std::fabs(double((*changed)[side]) - at[side]), 8.0)
        << "side " << side << ": the window changed up to " << (*changed)[side]
        << ", the text box's side is at " << at[side];
}

// An oval and lines drawn over a chart take the presses where they are
// drawn, the chart those elsewhere in their frames, where the chart is what
// one sees: PowerPoint and the overlay agree on which is pressed.
TEST_F(Selection, ShapesOverAChartTakeThePressesWhereTheyAreDrawn) {
  const std::string bars =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  const struct {
    double x, y;
    long long shape;  // the shape PowerPoint selects; 0: the overlay selects the chart
  } presses[] = {
      // The oval (shape 3) over 300..500 × 150..270.
      {400, 210, 3},
      {495, 210, 3},  // just inside its right end
      {400, 153, 3},  // just inside its top
      {310, 160, 0},  // its frame's top-left corner
      {490, 262, 0},  // and bottom-right corner
      // A level line (4) 3 points thick at y 300 from x 300 to 500.
      {400, 300, 4},
      {400, 301.5, 4},
      {400, 304, 0},
      // A slanting line (5) from (600, 120) to (650, 300).
      {625, 210, 5},
      {610, 250, 0},  // in its frame, well left of it
  };
  std::string script =
      "place c1 100 80 " + bars + "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
      "mcp op\\tAddShape\\t{\"index\":1,\"preset\":\"ellipse\",\"x\":300,\"y\":150,\"w\":200,"
      "\"h\":120,\"fill\":\"#FF0000\"}\n"
      "mcp op\\tAddLine\\t{\"index\":1,\"x1\":300,\"y1\":300,\"x2\":500,\"y2\":300,\"weight\":3}\n"
      "mcp op\\tAddLine\\t{\"index\":1,\"x1\":600,\"y1\":120,\"x2\":650,\"y2\":300,\"weight\":3}\n"
      "wait 300\n";
  for (const auto& p : presses) script += press_at(p.x, p.y);
  const std::string out = run(script);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  ASSERT_EQ(lines_of(out, "mcp J\t{\"box\"").size(), 3u) << out;
  const auto got = outcomes(out);
  ASSERT_EQ(got.size(), std::size(presses)) << out;
  for (std::size_t i = 0; i < std::size(presses); ++i) {
    const auto& p = presses[i];
    SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y));
    // The overlay takes a press on the chart itself; PowerPoint gets those
    // on the shapes.
    EXPECT_EQ(got[i].swallowed, !p.shape);
    EXPECT_EQ(got[i].chart, p.shape ? "" : "c1") << out;
    EXPECT_EQ(got[i].shape, p.shape) << got[i].answer;
    // PowerPoint itself never holds the chart: the overlay has it.
    EXPECT_NE(got[i].answer.find("\"chart_refs\":[]"), std::string::npos) << got[i].answer;
  }
}

// A group is pressed where its members are drawn, as PowerPoint hits a group
// by its members: two small boxes grouped over a chart leave the chart's bar
// between them to the overlay, and a group on the bare slide is not selected
// by a press between its members. The overlay and PowerPoint agree.
TEST_F(Selection, AGroupTakesThePressesOnlyWhereItsMembersAre) {
  const std::string bars =
      fs::absolute(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json").string();
  const struct {
    double x, y;
    long long shape;   // the shape PowerPoint selects; 0: none
    bool chart;        // the overlay selects the chart
  } presses[] = {
      {220, 135, 7, false},  // the first box of the group over the chart
      {620, 345, 7, false},  // its second box
      {500, 300, 0, true},   // the chart's bar between them, inside the group's frame
      {735, 455, 8, false},  // a box of the group on the bare slide
      {830, 455, 0, false},  // between that group's boxes
  };
  // The ids a fresh deck gives: the chart's group 2, the boxes 3 to 6, the
  // group of 3 and 4 is 7 and that of 5 and 6 is 8.
  std::string script =
      "place c1 100 80 " + bars + "\nselect-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n";
  for (const char* box : {"200,\"y\":120", "600,\"y\":330", "720,\"y\":440", "900,\"y\":440"})
    script += std::string("mcp op\\tAddShape\\t{\"index\":1,\"preset\":\"rectangle\",\"x\":") +
              box + ",\"w\":30,\"h\":30,\"fill\":\"#FF0000\"}\n";
  script +=
      "mcp op\\tRunCommands\\t{\"index\":1,\"commands\":[{\"command\":\"arrange.group\","
      "\"args\":{\"ids\":[\"3\",\"4\"]}},{\"command\":\"arrange.group\",\"args\":{\"ids\":"
      "[\"5\",\"6\"]}}]}\nwait 300\n";
  for (const auto& p : presses) script += press_at(p.x, p.y);
  const std::string out = run(script);
  ASSERT_EQ(out.find("select-until missing"), std::string::npos) << out;
  ASSERT_NE(out.find("{\"command\":\"arrange.group\",\"ok\":true,\"shape_id\":8}"),
            std::string::npos)
      << out;
  const auto got = outcomes(out);
  ASSERT_EQ(got.size(), std::size(presses)) << out;
  for (std::size_t i = 0; i < std::size(presses); ++i) {
    const auto& p = presses[i];
    SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y));
    EXPECT_EQ(got[i].swallowed, p.chart);
    EXPECT_EQ(got[i].chart, p.chart ? "c1" : "") << out;
    EXPECT_EQ(got[i].shape, p.shape) << got[i].answer;
  }
}

}  // namespace selection_sim_test
