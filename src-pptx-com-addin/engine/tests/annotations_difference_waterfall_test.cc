// A difference arrow over a waterfall, laid out as the add-in lays a chart
// out: the columns between its ends float on the running total, so the
// connector must run above their tops and their total labels, not above the
// sums of their own values (which lie near the axis), and the room the chart
// keeps above the plot must hold the label where the connector is drawn.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "waterfall_bars.h"

namespace plv_pptx_engine::annotations_difference_waterfall_test {

using plv_pptx_scene::Element;
using namespace testing::waterfall_bars;

struct Case {
  const char* name;
  const char* patch;  // merged into the waterfall template
  std::size_t start, end;
  bool horizontal;
  // The connector runs 8 px beyond the cleared top of this column (`gap`
  // pixels above its bar); a gap of -1: only that it clears is checked.
  std::size_t level_of;
  double gap;
};

TEST(WaterfallDifference, ConnectorAndLabelClearTheFloatingColumnsBetween) {
  const Case cases[] = {
      // 100, +50, -40 to a total of 110: both floating bars reach 150, so the
      // connector runs above them and their labels, not 18 px above the 110
      // column through the middle of both bars. The title is shown: the
      // label must stay below its place.
      {"bridge", R"({"seriesData": [["", "Start", "Up", "Down", "End"],
                                    ["Value", 100, 50, -40, 0]],
                     "title": {"visible": true},
                     "waterfall": {"columns": {"2": null, "3": {"isTotal": true}}},
                     "annotations": {"differenceArrows": {"d": {"start": 0, "end": 3}}}})",
       0, 3, false, 1, kTotalsGap},
      // Three rises and a fall: the highest bar between is the third.
      {"climb", R"({"seriesData": [["", "A", "B", "C", "D", "E"],
                                   ["Value", 50, 20, 30, -10, 0]],
                    "waterfall": {"columns": {"2": null, "4": {"isTotal": true}}},
                    "annotations": {"differenceArrows": {"d": {"start": 0, "end": 4}}}})",
       0, 4, false, 2, kTotalsGap},
      // A subtotal between stands on zero, its own values sum to nothing;
      // without totals shown the gap is the plain one. Drawn right to left.
      {"subtotal", R"({"seriesData": [["", "A", "B", "Sub", "D", "Total"],
                                      ["Value", 50, 40, 0, -30, 0]],
                       "waterfall": {"columns": {"2": {"isTotal": true}, "4": {"isTotal": true}}},
                       "annotations": {"totals": {"visible": false},
                                       "differenceArrows": {"d": {"start": 4, "end": 0}}}})",
       4, 0, false, 2, kPlainGap},
      // The bridge on its side: the connector stands right of the bars.
      {"horizontal bridge", R"({"orientation": "horizontal",
                     "seriesData": [["", "Start", "Up", "Down", "End"],
                                    ["Value", 100, 50, -40, 0]],
                     "waterfall": {"columns": {"2": null, "3": {"isTotal": true}}},
                     "annotations": {"differenceArrows": {"d": {"start": 0, "end": 3}}}})",
       0, 3, true, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plv_pptx_scene::Scene s = testing::scene_of(testing::template_with("waterfall", c.patch));
    const Element* line = testing::find_element(s, "annotation-d-line");
    const Element* pill = testing::find_element(s, "annotation-d-pill");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(pill, nullptr);
    // Leg, corner, connector, corner, leg.
    ASSERT_TRUE(line->path && line->path->size() == 6);
    const auto& path = *line->path;
    const Point leg = point_of(path[0].x, path[0].y, c.horizontal);
    const Point from = point_of(path[2].x, path[2].y, c.horizontal);
    const Point to = point_of(path[3].x, path[3].y, c.horizontal);
    EXPECT_NEAR(from.up, to.up, 1e-6);
    const double level = to.up;

    const std::vector<Band> bars = bars_of(s, c.horizontal);
    ASSERT_GT(bars.size(), std::max(c.start, c.end));
    const std::vector<Band> labels = total_labels_of(s, c.horizontal);

    // The start leg rises from over the middle of the start bar.
    EXPECT_NEAR(leg.along, (bars[c.start].a0 + bars[c.start].a1) / 2, 1e-6);
    if (c.gap > 0) {
      EXPECT_NEAR(level, bars[c.level_of].top - c.gap - 8, 1e-6);
      // The label is centred on the connector.
      const Band box = band_of(*pill, c.horizontal);
      EXPECT_NEAR((box.top + box.bottom) / 2, level, 1e-6);
    }

    // What the user sees: the connector passes over every column between
    // the ends and over every total label, and the label box touches none.
    const double lo = std::min(from.along, to.along);
    const double hi = std::max(from.along, to.along);
    for (std::size_t i = std::min(c.start, c.end) + 1; i < std::max(c.start, c.end); ++i) {
      EXPECT_LT(level, bars[i].top) << "bar " << i;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (labels[i].a0 < hi && lo < labels[i].a1) {
        EXPECT_LT(level, labels[i].top) << "label " << i;
      }
    }
    const Band box = band_of(*pill, c.horizontal);
    for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_FALSE(overlaps(box, bars[i])) << i;
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_FALSE(overlaps(box, labels[i])) << i;

    // The room above the plot was asked for the label where it is drawn: it
    // stays inside the canvas, below the title's place (the top stack's
    // items before the chart padding) and off every text of the chart.
    const auto& b = pill->bounds;
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.w, s.width);
    EXPECT_LE(b.y + b.h, s.height);
    const std::optional<double> above_padding = testing::above_chart_padding(s);
    ASSERT_TRUE(above_padding.has_value());
    EXPECT_GT(*above_padding, 0);
    EXPECT_GE(b.y, *above_padding);
    for (const Element& e : s.elements) {
      if (!e.visible || !e.text || e.id.rfind("annotation-", 0) == 0) continue;
      const auto& t = e.bounds;
      const bool apart = t.x + t.w <= b.x || b.x + b.w <= t.x || t.y + t.h <= b.y || b.y + b.h <= t.y;
      EXPECT_TRUE(apart) << e.id;
    }
  }
}

}  // namespace plv_pptx_engine::annotations_difference_waterfall_test
