// A CAGR arrow over a waterfall, laid out as the add-in lays a chart out: the
// columns between its ends float on the running total, so the arrow must
// clear their tops, not the sums of their own values (which lie near the
// axis), and its label must stay off the bars it passes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "waterfall_bars.h"

namespace plv_pptx_engine::annotations_cagr_waterfall_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::Scene;
using testing::find_element;
using namespace testing::waterfall_bars;

struct Case {
  const char* name;
  const char* patch;  // merged into the waterfall template
  std::size_t start, end;
  bool horizontal;
  // Where the line's two ends lie: `gap` pixels above the top of the named
  // columns (a gap of -1: only that the line is level and clear is checked).
  std::size_t start_level_of, end_level_of;
  double gap;
};

TEST(WaterfallCagr, ArrowAndLabelClearTheFloatingColumnsBetween) {
  const Case cases[] = {
      // The bridge 120, +18, +9, -14 to a total of 133: the Volume and Costs
      // bars reach 147, so the arrow runs level above them and their labels,
      // not from about 130 to 137 through the Price bar.
      {"bridge", R"({"seriesData": [["", "FY24", "Price", "Volume", "Costs", "FY25"],
                                    ["Value", 120, 18, 9, -14, 0]],
                     "waterfall": {"columns": {"2": null, "4": {"isTotal": true}}},
                     "annotations": {"cagrs": {"c": {"start": 0, "end": 4}}}})",
       0, 4, false, 2, 2, kTotalsGap},
      // 80 rising to 110, falling to 100 and rising to 125: the end is higher
      // than the columns between, so only the start is lifted and the arrow
      // slopes up over them.
      {"slope", R"({"seriesData": [["", "A", "B", "C", "D"], ["Value", 80, 30, -10, 25]],
                    "waterfall": {"columns": {"2": null}},
                    "annotations": {"cagrs": {"c": {"start": 0, "end": 3}}}})",
       0, 3, false, 1, 3, kTotalsGap},
      // A subtotal between stands on zero; without totals shown the gap is
      // the plain one, above the last rise to 85.
      {"subtotal", R"({"seriesData": [["", "A", "B", "Sub", "D", "Total"],
                                      ["Value", 50, 20, 0, 15, 0]],
                       "waterfall": {"columns": {"2": {"isTotal": true}, "4": {"isTotal": true}}},
                       "annotations": {"totals": {"visible": false},
                                       "cagrs": {"c": {"start": 0, "end": 4}}}})",
       0, 4, false, 3, 3, kPlainGap},
      // The bridge on its side: the arrow stands right of the bars.
      {"horizontal bridge", R"({"orientation": "horizontal",
                     "seriesData": [["", "FY24", "Price", "Volume", "Costs", "FY25"],
                                    ["Value", 120, 18, 9, -14, 0]],
                     "waterfall": {"columns": {"2": null, "4": {"isTotal": true}}},
                     "annotations": {"cagrs": {"c": {"start": 0, "end": 4}}}})",
       0, 4, true, 2, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Scene s = testing::scene_of(testing::template_with("waterfall", c.patch));
    const Element* line = find_element(s, "annotation-c-line");
    const Element* pill = find_element(s, "annotation-c-pill");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(pill, nullptr);
    ASSERT_TRUE(line->path && line->path->size() == 2);
    const Point p0 = point_of((*line->path)[0].x, (*line->path)[0].y, c.horizontal);
    const Point p1 = point_of((*line->path)[1].x, (*line->path)[1].y, c.horizontal);

    const std::vector<Band> bars = bars_of(s, c.horizontal);
    ASSERT_GT(bars.size(), std::max(c.start, c.end));
    const std::vector<Band> labels = total_labels_of(s, c.horizontal);

    // The line runs from over the middle of the start bar towards the middle
    // of the end bar, where the head takes its last few pixels.
    const double start_mid = (bars[c.start].a0 + bars[c.start].a1) / 2;
    const double end_mid = (bars[c.end].a0 + bars[c.end].a1) / 2;
    EXPECT_NEAR(p0.along, start_mid, 1e-6);
    const Band box = band_of(*pill, c.horizontal);
    EXPECT_NEAR((box.a0 + box.a1) / 2, (start_mid + end_mid) / 2, 1e-6);
    if (c.gap > 0) {
      const double start_level = bars[c.start_level_of].top - c.gap;
      const double end_level = bars[c.end_level_of].top - c.gap;
      EXPECT_NEAR(p0.up, start_level, 1e-6);
      const double slope = (end_level - start_level) / (end_mid - start_mid);
      EXPECT_NEAR(p1.up, start_level + slope * (p1.along - start_mid), 1e-6);
      // The label is centred on the line, halfway.
      EXPECT_NEAR((box.top + box.bottom) / 2, (start_level + end_level) / 2, 1e-6);
    } else {
      EXPECT_NEAR(p0.up, p1.up, 1e-6);
    }

    // What the user sees: the line passes over every column between the
    // ends and over every total label, and the label box touches neither.
    auto level_at = [&](double along) {
      return p0.up + (p1.up - p0.up) * (along - p0.along) / (p1.along - p0.along);
    };
    auto clear_of = [&](const Band& b, const char* what, std::size_t i) {
      const double from = std::max(b.a0, std::min(p0.along, p1.along));
      const double to = std::min(b.a1, std::max(p0.along, p1.along));
      if (!(from < to)) return;
      EXPECT_LT(level_at(from), b.top) << what << " " << i;
      EXPECT_LT(level_at(to), b.top) << what << " " << i;
    };
    for (std::size_t i = std::min(c.start, c.end) + 1; i < std::max(c.start, c.end); ++i) {
      clear_of(bars[i], "bar", i);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) clear_of(labels[i], "total label", i);
    for (std::size_t i = 0; i < bars.size(); ++i) EXPECT_FALSE(overlaps(box, bars[i])) << i;
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_FALSE(overlaps(box, labels[i])) << i;
  }
}

}  // namespace plv_pptx_engine::annotations_cagr_waterfall_test
