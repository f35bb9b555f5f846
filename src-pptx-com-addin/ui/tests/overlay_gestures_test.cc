// Selection gestures inside a chart: click normalising, axis and legend
// drill-down, toggles, ranges and select all, on hand-built placed lists.
#include "plv_pptx_ui/overlay/geom/gestures.h"

#include <gtest/gtest.h>

namespace overlay_gestures_test {

namespace og = plv_pptx_ui::overlay_geom;
using og::Selection;
using plv_pptx_scene::ElementKind;

Selection el(std::string k) { return Selection{Selection::Element{std::move(k)}}; }
Selection series(std::uint32_t s) { return Selection{Selection::Series{s}}; }
Selection parts(std::vector<Selection> e) { return *Selection::from_parts(std::move(e)); }

og::Placed placed(std::string id, ElementKind kind = ElementKind::Other, std::optional<std::uint32_t> s = {},
                  std::optional<std::uint32_t> c = {}, plv_pptx_scene::Rect b = {}) {
  og::Placed p;
  p.id = std::move(id);
  p.kind = kind;
  p.series = s;
  p.category = c;
  p.bounds = b;
  return p;
}

// A stacked bar chart of three categories and three series: category c at
// x = 100c, series s stacked upwards (higher s is higher on screen).
std::vector<og::Placed> stacked() {
  std::vector<og::Placed> out;
  for (std::uint32_t c = 0; c < 3; ++c) {
    for (std::uint32_t s = 0; s < 3; ++s) {
      out.push_back(placed("segment-" + std::to_string(c) + "-" + std::to_string(s), ElementKind::Segment, s, c,
                           {100.0 * c, 300.0 - 50 * s, 40, 50}));
    }
  }
  out.push_back(placed("legendIcon-1", ElementKind::LegendItem));
  out.push_back(placed("legendText-1", ElementKind::LegendItem));
  out.push_back(placed("axisLine-left", ElementKind::Line));
  out.push_back(placed("axisLabel-left-2", ElementKind::TickLabel));
  return out;
}

TEST(OverlayGestures, SelectNormalisesKeys) {
  struct Case {
    const char* key;
    const char* want;
  };
  for (const Case& c : {Case{"dataLabelBackground-1-4", "dataLabel-1-4"}, Case{"axisBreak-2-gap-top", "axisBreak-2"},
                        Case{"axisBreak-x", "axisBreak-x"}, Case{"areaLine-3-edge", "area-3"},
                        Case{"areaLine-", "area-"}, Case{"segment-1-2", "segment-1-2"}}) {
    EXPECT_EQ(og::select(c.key), el(c.want)) << c.key;
  }
}

TEST(OverlayGestures, ValueAxesAndTheLegendDrillDown) {
  const auto p = stacked();
  const std::vector<std::string> sides{"left"};
  auto at = [&](std::string_view id) -> const og::Placed& {
    for (const auto& e : p)
      if (e.id == id) return e;
    throw std::runtime_error("missing");
  };
  EXPECT_EQ(og::select_in(at("axisLine-left"), nullptr, sides, p), Selection{Selection::Axis{"left"}});
  EXPECT_EQ(og::select_in(at("axisLabel-left-2"), nullptr, sides, p), el("axisLabel-left-2"));
  // Text: legend, labels, then the text; with the markers selected: labels.
  Selection s = og::select_in(at("legendText-1"), nullptr, sides, p);
  EXPECT_EQ(s, el("legend"));
  s = og::select_in(at("legendText-1"), &s, sides, p);
  EXPECT_EQ(s, el("legend-labels"));
  s = og::select_in(at("legendText-1"), &s, sides, p);
  EXPECT_EQ(s, el("legendText-1"));
  const Selection markers = el("legend-markers");
  EXPECT_EQ(og::select_in(at("legendText-1"), &markers, sides, p), el("legend-labels"));
  // A marker with the markers selected takes its series on a bar chart.
  const Selection m = og::select_in(at("legendIcon-1"), &markers, sides, p);
  EXPECT_EQ(m, parts({series(1), el("legendIcon-1")}));
  EXPECT_EQ(og::legend_series_click(nullptr, m, false), m);
  EXPECT_FALSE(og::legend_series_click(nullptr, el("legend"), false));
  // On a pie the slice answers; "total" gives the totals.
  std::vector<og::Placed> pie{placed("slice-1", ElementKind::Segment), placed("legendIcon-1"),
                              placed("legendIcon-total")};
  EXPECT_EQ(og::select_in(pie[1], &markers, sides, pie), parts({el("slice-1"), el("legendIcon-1")}));
  EXPECT_EQ(og::select_in(pie[2], &markers, sides, pie),
            parts({Selection{Selection::Totals{}}, el("legendIcon-total")}));
}

TEST(OverlayGestures, ToggleAndRange) {
  const auto p = stacked();
  const Selection a = el("segment-0-1");
  // Command-click on a selected entry removes it; the last one clears.
  auto [t, fresh] = og::toggle(&a, a);
  EXPECT_FALSE(t);
  EXPECT_FALSE(fresh);
  const Selection s1 = series(1);
  auto [added, f2] = og::toggle(&s1, el("segment-0-2"));
  EXPECT_EQ(added, parts({series(1), el("segment-0-2")}));
  EXPECT_FALSE(f2);
  const Selection axis{Selection::Axis{"left"}};
  auto [other, f3] = og::toggle(&a, axis);
  EXPECT_EQ(other, axis);
  EXPECT_TRUE(f3);
  // A block of segments from category 0 to 2 between the two stack positions.
  auto [block, f4] = og::range(&a, el("segment-2-2"), p, false);
  EXPECT_FALSE(f4);
  EXPECT_EQ(Selection::keys(block, p), (std::vector<std::string>{"segment-0-1", "segment-0-2", "segment-1-1",
                                                                  "segment-1-2", "segment-2-1", "segment-2-2"}));
  auto [run, f5] = og::range(&s1, el("segment-1-2"), p, false);
  EXPECT_EQ(run, parts({series(1), series(2)}));
  auto [alone, f6] = og::range(nullptr, el("segment-1-2"), p, false);
  EXPECT_EQ(alone, el("segment-1-2"));
  EXPECT_TRUE(f6);
}

TEST(OverlayGestures, SelectAllWidensStepByStep) {
  auto p = stacked();
  const Selection one = el("segment-1-2");
  const Selection first = og::expand(one, p);
  EXPECT_EQ(first, series(2));
  EXPECT_EQ(og::expand(first, p), parts({series(0), series(1), series(2)}));
  // Data labels: first the labels of the series, then all.
  for (std::uint32_t c = 0; c < 2; ++c) {
    for (std::uint32_t s = 0; s < 2; ++s)
      p.push_back(placed("dataLabel-" + std::to_string(c) + "-" + std::to_string(s), ElementKind::DataLabel, s, c));
  }
  const Selection label = og::expand(el("dataLabel-0-1"), p);
  EXPECT_EQ(label, parts({el("dataLabel-0-1"), el("dataLabel-1-1")}));
  EXPECT_EQ(Selection::keys(og::expand(label, p), p).size(), 4u);
  const Selection axis{Selection::Axis{"left"}};
  EXPECT_EQ(og::expand(axis, p), axis);
}

}  // namespace overlay_gestures_test
