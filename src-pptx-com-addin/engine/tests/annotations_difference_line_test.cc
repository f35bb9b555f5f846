// Difference arrows on vertical line charts, through the public entry: the
// bracket stands on the points of a line as it stands on column tops, its
// label reads the change between those points, and the plot makes room for
// it below the title.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace plv_pptx_engine::chart {
namespace annotations_difference_line_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::PathSeg;
using plv_pptx_scene::Scene;
using testing::find_element;
using testing::scene_of;
using testing::template_with;

// Where a value and a category stand, read off the drawn axes: the value
// labels' numbers at their tick marks, the category labels' centres.
struct Axes {
  const Scene& scene;

  double category_x(std::size_t c) const {
    const Element* label = find_element(scene, "axisLabel-bottom-" + std::to_string(c));
    EXPECT_NE(label, nullptr) << c;
    return label ? label->bounds.x + label->bounds.w / 2 : NAN;
  }

  double value_y(double v) const {
    std::vector<std::pair<double, double>> ticks;  // (value, y)
    for (std::size_t k = 0;; ++k) {
      const Element* label = find_element(scene, "axisLabel-left-" + std::to_string(k));
      const Element* tick = find_element(scene, "tickMark-left-" + std::to_string(k));
      if (!label || !tick) break;
      ticks.emplace_back(std::stod(label->text->content), tick->bounds.y);
    }
    EXPECT_GE(ticks.size(), 2U);
    if (ticks.size() < 2) return NAN;
    const auto [v0, y0] = ticks.front();
    const auto [v1, y1] = ticks.back();
    return y0 + (v - v0) / (v1 - v0) * (y1 - y0);
  }
};

struct Case {
  const char* what;
  const char* arrow;  // the arrow object
  std::size_t from;   // its categories
  std::size_t to;
  const char* hidden;      // seriesVisibility overrides
  double start_value;      // the point the arrow starts on
  double end_value;        // the point its head stands on
  double highest_between;  // the highest point of that line between the two
  const char* percentage;  // the label's text
};

// Series 1 runs 10, 20, 15, 25; series 2 runs 15, 10, 25, 20.
const Case kCases[] = {
    {"no series named: the first line", R"({"start":0,"end":3})", 0, 3, "{}", 10, 25, 20, "+150%"},
    {"the second series named", R"({"start":0,"end":3,"startSeries":1,"endSeries":1})", 0, 3, "{}",
     15, 20, 25, "+33%"},
    {"from one line to the other", R"({"start":0,"end":3,"startSeries":1,"endSeries":0})", 0, 3,
     "{}", 15, 25, 25, "+67%"},
    {"the first line hidden", R"({"start":0,"end":3})", 0, 3, R"({"0":false})", 15, 20, 25, "+33%"},
    {"a higher point between", R"({"start":0,"end":2})", 0, 2, "{}", 10, 15, 20, "+50%"},
    {"backwards, falling", R"({"start":3,"end":1,"startSeries":1,"endSeries":1})", 3, 1, "{}", 20,
     10, 25, "-50%"},
};

TEST(DifferenceLine, StandsOnThePointsOfTheLine) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string patch = std::string(R"({"title":{"visible":true,"text":"Monthly users"},)") +
                              R"("seriesVisibility":{"overrides":)" + c.hidden + "}," +
                              R"("annotations":{"differenceArrows":{"d":)" + c.arrow + "}}}";
    const Scene scene = scene_of(template_with("line", patch));
    const Axes axes{scene};
    const Element* line = find_element(scene, "annotation-d-line");
    const Element* head = find_element(scene, "annotation-d-head");
    const Element* pill = find_element(scene, "annotation-d-pill");
    const Element* text = find_element(scene, "annotation-d-text-percentage");
    ASSERT_TRUE(line && head && pill && text);
    ASSERT_TRUE(line->path && line->path->size() == 6);
    ASSERT_TRUE(head->path && !head->path->empty());
    const auto& legs = *line->path;
    const PathSeg& foot = legs.front();
    const PathSeg& tip = head->path->front();

    // The first leg rises from just above the start point, the head points
    // down at the end point: a few points clear of the markers, no more.
    EXPECT_NEAR(foot.x, axes.category_x(c.from), 0.5);
    EXPECT_NEAR(tip.x, axes.category_x(c.to), 0.5);
    const double start_y = axes.value_y(c.start_value);
    const double end_y = axes.value_y(c.end_value);
    EXPECT_LT(foot.y, start_y);
    EXPECT_GT(foot.y, start_y - 8);
    EXPECT_LT(tip.y, end_y);
    EXPECT_GT(tip.y, end_y - 8);

    // The connector runs above both ends and above the line's points
    // between them.
    const double connector = legs[3].y;
    EXPECT_LT(connector, std::min(start_y, end_y) - 10);
    EXPECT_LT(connector, axes.value_y(c.highest_between) - 5);

    // Label and bracket stand below the title's place (the top stack's
    // items before the chart padding).
    const std::optional<double> title_bottom = testing::above_chart_padding(scene);
    ASSERT_TRUE(title_bottom.has_value());
    EXPECT_GT(*title_bottom, 0);
    EXPECT_GE(pill->bounds.y, *title_bottom);
    EXPECT_GE(line->bounds.y, *title_bottom);
    EXPECT_EQ(text->text->content, c.percentage);
  }
}

// An arrow whose named line has no point at one end is left out, as an arrow
// between categories the chart does not have is.
TEST(DifferenceLine, NoPointNoArrow) {
  for (const char* arrow :
       {R"({"start":0,"end":3,"startSeries":0,"endSeries":0})", R"({"start":1,"end":3})"}) {
    SCOPED_TRACE(arrow);
    const std::string patch = std::string(R"({"seriesData":[["","Q1","Q2","Q3","Q4"],)") +
                              R"(["Series 1",10,null,15,null],["Series 2",null,10,null,20]],)" +
                              R"("seriesVisibility":{"overrides":{"1":false}},)" +
                              R"("annotations":{"differenceArrows":{"d":)" + arrow + "}}}";
    const Scene scene = scene_of(template_with("line", patch));
    EXPECT_NE(find_element(scene, "line-0"), nullptr);
    EXPECT_EQ(find_element(scene, "annotation-d-line"), nullptr);
  }
}

}  // namespace annotations_difference_line_test
}  // namespace plv_pptx_engine::chart
