// An axis line's context menu, as a user plays it in the simulated
// PowerPoint with the real library and helper: the right button on the line
// of a value, a category or a mekko axis, one row of the menu, and the
// shapes PowerPoint holds afterwards. Each row acts on the whole axis, not on
// the one tick whose label happens to be the axis's first.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sim_run.h"

namespace axis_menu_sim_test {

namespace fs = std::filesystem;

bool starts(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// Shapes of a list whose names begin with `prefix`.
std::size_t count(const std::map<std::string, sim_run::Box>& shapes, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& [name, box] : shapes) n += starts(name, prefix) ? 1 : 0;
  return n;
}

// What a row must leave on the slide, for the axis's side.
enum class Then {
  LabelsGone,     // no label of the axis is drawn
  TicksGone,      // no tick mark of the axis is drawn
  TicksAll,       // a tick mark between every two categories of the axis
  GridlinesAll,   // a gridline at every label but the one on the baseline
  TitleShown,     // the axis's title is drawn
  AxisGone,       // neither the axis's line nor its labels are drawn
};

struct Case {
  const char* chart;  // a sample of examples/
  const char* side;
  const char* row;    // the menu row as its target is named
  Then then;
};

TEST(AxisMenuSim, EveryRowOfAnAxisLinesMenuActsOnTheWholeAxis) {
  const Case cases[] = {
      // A value axis.
      {"stacked-bar-revenue", "left", "Show_all_horizontal_gridlines", Then::GridlinesAll},
      {"stacked-bar-revenue", "left", "Hide_all_axis_labels", Then::LabelsGone},
      {"stacked-bar-revenue", "left", "Hide_tickmarks", Then::TicksGone},
      {"stacked-bar-revenue", "left", "Show_axis_title", Then::TitleShown},
      {"stacked-bar-revenue", "left", "Hide_range_axis", Then::AxisGone},
      // Category axes.
      {"stacked-bar-revenue", "bottom", "Hide_all_axis_labels", Then::LabelsGone},
      {"stacked-bar-revenue", "bottom", "Show_tickmarks", Then::TicksAll},
      {"stacked-bar-revenue", "bottom", "Show_axis_title", Then::TitleShown},
      {"line-users", "bottom", "Show_all_vertical_gridlines", Then::GridlinesAll},
      // A mekko's axes.
      {"mekko-market", "left", "Hide_all_axis_labels", Then::LabelsGone},
      {"mekko-market", "left", "Hide_tickmarks", Then::TicksGone},
      {"mekko-market", "left", "Hide_range_axis", Then::AxisGone},
      {"mekko-market", "left", "Show_axis_title", Then::TitleShown},
      {"mekko-market", "bottom", "Hide_all_axis_labels", Then::LabelsGone},
      {"mekko-market", "bottom", "Show_tickmarks", Then::TicksAll},
  };
  const std::size_t n = std::size(cases);
  std::vector<std::string> outs(n);
  constexpr std::size_t kDesks = 4;
  std::vector<std::thread> desks;
  for (std::size_t d = 0; d < kDesks; ++d)
    desks.emplace_back([&, d] {
      const sim_run::Home home("/tmp/plva" + std::to_string(d) + "-");
      for (std::size_t i = d; i < n; i += kDesks) {
        const Case& c = cases[i];
        std::error_code ec;
        fs::remove(home.folder / "events.jsonl", ec);
        const std::string chart =
            std::string(PLV_SOURCE_DIR) + "/examples/" + c.chart + ".json";
        outs[i] = sim_run::run_attached(
            home.root,
            "place c1 100 80 " + chart + "\n" +
                "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
                "select-until 30000 c1 -- \"ev\":\"sel\",\"on\":1,\"shared\":1,\"selected\":\"c1\"\n"
                "shapes c1\n"
                "right-click c1 axisLine-" +
                c.side + "\nwait-log 10000 \"ev\":\"popup\"\nwait 700\ntap pop-menu-" + c.row +
                "\nwait-log 10000 \"ev\":\"commit\",\"what\":\"popup\"\nshapes c1\n");
      }
    });
  for (auto& t : desks) t.join();

  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    const std::string what = std::string(c.chart) + " " + c.side + " axis, " + c.row;
    const std::string& out = outs[i];
    EXPECT_NE(out.find("tap pop-menu-" + std::string(c.row) + " swallow"), std::string::npos)
        << what << ": the menu has no such row\n"
        << out;
    EXPECT_EQ(out.find("wait-log missing"), std::string::npos) << what << "\n" << out;
    const auto lists = sim_run::shape_lists(out, "c1");
    ASSERT_EQ(lists.size(), 2u) << what << "\n" << out;
    const auto& before = lists[0];
    const auto& after = lists[1];
    const std::string side = c.side;
    const std::size_t labels = count(before, "axisLabel-" + side + "-");
    ASSERT_GE(labels, 3u) << what;
    switch (c.then) {
      case Then::LabelsGone:
        EXPECT_EQ(count(after, "axisLabel-" + side + "-"), 0u) << what;
        break;
      case Then::TicksGone:
        EXPECT_GE(count(before, "tickMark-" + side + "-"), 3u) << what;
        EXPECT_EQ(count(after, "tickMark-" + side + "-"), 0u) << what;
        break;
      case Then::TicksAll:
        EXPECT_EQ(count(before, "tickMark-" + side + "-"), 0u) << what;
        EXPECT_GE(count(after, "tickMark-" + side + "-"), labels - 1) << what;
        break;
      case Then::GridlinesAll:
        EXPECT_EQ(count(before, "gridline-" + side + "-"), 0u) << what;
        EXPECT_GE(count(after, "gridline-" + side + "-"), labels - 1) << what;
        break;
      case Then::TitleShown:
        EXPECT_EQ(count(before, "axisTitle-" + side), 0u) << what;
        EXPECT_EQ(count(after, "axisTitle-" + side), 1u) << what;
        break;
      case Then::AxisGone:
        EXPECT_EQ(count(after, "axisLine-" + side), 0u) << what;
        EXPECT_EQ(count(after, "axisLabel-" + side + "-"), 0u) << what;
        break;
    }
    // The rest of the chart stays drawn.
    EXPECT_EQ(count(after, "frame"), 1u) << what;
  }
}

}  // namespace axis_menu_sim_test
