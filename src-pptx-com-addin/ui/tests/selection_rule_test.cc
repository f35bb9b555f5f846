// How the overlay follows PowerPoint's selection, and the on/off switch.
#include "plv_pptx_ui/selection_rule.h"

#include <gtest/gtest.h>

#include "plv_pptx_ui/enabled.h"

namespace selection_rule_test {

namespace rule = plv_pptx_ui::selection_rule;
using Kind = rule::Native::Kind;

// All rows pass the same ids {1, 2}, so the count shows which kinds keep them: 1 and 3 do, 2 drops
// them. The values 0, 4 and 255 become Unknown with no ids.
TEST(SelectionRule, ReportsBecomeNativeSelections) {
  struct Case {
    std::uint8_t kind;
    Kind want;
    std::size_t charts;
  } cases[] = {{1, Kind::Charts, 2}, {3, Kind::Mixed, 2}, {2, Kind::NoCharts, 0},
               {0, Kind::Unknown, 0}, {4, Kind::Unknown, 0}, {255, Kind::Unknown, 0}};
  for (const auto& c : cases) {
    const auto n = rule::from_report(c.kind, {1, 2});
    // The cast makes a failure print the kind as a number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(n.kind, c.want) << int(c.kind);
    EXPECT_EQ(n.charts.size(), c.charts) << int(c.kind);
  }
}

TEST(SelectionRule, ClassifyFollowAndMiss) {
  const rule::Native charts{Kind::Charts, {1, 3}};
  const rule::Native mixed{Kind::Mixed, {2}};
  const rule::Native none{Kind::NoCharts, {}};
  const rule::Native unknown{};

  // Charts reported right after a select-all are its answer: mixed, outcome 1.
  auto [after_all, outcome] = rule::classify(charts, true);
  EXPECT_EQ(outcome, rule::kSelectAll);
  EXPECT_EQ(after_all, (rule::Native{Kind::Mixed, {1, 3}}));
  EXPECT_EQ(rule::followed(after_all), std::vector<rule::ChartId>{});

  // Without a select-all just before, the same charts pass through unchanged. A mixed report gives
  // kMixed whether or not the flag is set.
  EXPECT_EQ(rule::classify(charts, false), std::make_pair(charts, rule::kNothing));
  EXPECT_EQ(rule::classify(mixed, false), std::make_pair(mixed, rule::kMixed));
  EXPECT_EQ(rule::classify(mixed, true), std::make_pair(mixed, rule::kMixed));
  EXPECT_EQ(rule::classify(none, true), std::make_pair(none, rule::kNothing));
  EXPECT_EQ(rule::classify(unknown, false), std::make_pair(unknown, rule::kNothing));

  // No value and an empty list differ: an unknown selection yields nullopt, while mixed and
  // chartless ones yield a list with no charts in it.
  EXPECT_EQ(rule::followed(unknown), std::nullopt);
  EXPECT_EQ(rule::followed(charts), (std::vector<rule::ChartId>{1, 3}));
  EXPECT_EQ(rule::followed(mixed), std::vector<rule::ChartId>{});
  EXPECT_EQ(rule::followed(none), std::vector<rule::ChartId>{});

  // Order does not count, so {3, 1} matches the reported {1, 3}, but a list lacking one of the
  // charts is a miss. Mixed and unknown selections are not missed even against an empty list.
  EXPECT_FALSE(rule::missed(charts, {3, 1}));
  EXPECT_TRUE(rule::missed(charts, {1}));
  EXPECT_TRUE(rule::missed(charts, {}));
  EXPECT_FALSE(rule::missed(mixed, {}));
  EXPECT_FALSE(rule::missed(unknown, {}));
}

// The switch keeps its state between calls, so the test needs it on at the start and leaves it on
// at the end.
TEST(Enabled, SwitchAndTexts) {
  ASSERT_TRUE(plv_pptx_ui::enabled::is_on());
  // The result matches the state before the call, not the new one: true when turning off, false
  // when turning back on.
  EXPECT_TRUE(plv_pptx_ui::enabled::set(false));
  EXPECT_FALSE(plv_pptx_ui::enabled::is_on());
  EXPECT_FALSE(plv_pptx_ui::enabled::set(true));
  EXPECT_TRUE(plv_pptx_ui::enabled::is_on());
  EXPECT_EQ(plv_pptx_ui::enabled::label("Plotvane", true), "Plotvane on");
  EXPECT_EQ(plv_pptx_ui::enabled::label("Plotvane", false), "Plotvane off");
  EXPECT_EQ(plv_pptx_ui::enabled::tip("Plotvane"),
            "Turn Plotvane off to work in plain PowerPoint: no chart selection, toolbar or chart menus, and a "
            "chart's shapes act as ordinary shapes. Turn it on again to get everything back.");
}

}  // namespace selection_rule_test
