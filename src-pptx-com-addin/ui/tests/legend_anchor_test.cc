/*
 * Checks how a chart part placed freely outside the chart keeps its point on the slide. One helper
 * builds a valid legend, and the tests spoil or vary it to pin when a stored point is read, how
 * slide points and frame fractions convert into each other, and which parts a shift moves.
 */
#include "plv_pptx_ui/legend_anchor.h"

#include <gtest/gtest.h>

namespace legend_anchor_test {

namespace la = plv_pptx_ui::legend_anchor;
using plv_json::Value;

Value outside_legend() {
  return Value::object({{"position", "free"}, {"outsideChart", true}, {"slideLeft", 12.5}, {"slideTop", 300}});
}

TEST(LegendAnchor, SlidePlaceOnlyForFreeOutsideElementsWithNumbers) {
  EXPECT_EQ(la::slide_place(Value::object({{"legend", outside_legend()}}), "legend"), std::make_pair(12.5, 300.0));
  EXPECT_EQ(la::slide_place(Value::object({{"legend", outside_legend()}}), "sizeKey"), std::nullopt);
  // Each case changes one field of a fresh valid legend, so no other field can explain the
  // refusal. The strings "true" and "12" must not be coerced.
  const std::vector<std::pair<const char*, Value>> spoilers{
      {"position", "rightTop"}, {"outsideChart", false}, {"outsideChart", "true"}, {"slideLeft", "12"},
      {"slideTop", nullptr}};
  for (const auto& [key, value] : spoilers) {
    auto legend = outside_legend();
    legend[key] = value;
    EXPECT_EQ(la::slide_place(Value::object({{"legend", legend}}), "legend"), std::nullopt) << key;
  }
  EXPECT_EQ(la::slide_place(Value::array(), "legend"), std::nullopt);
  EXPECT_EQ(la::slide_place(Value::object({{"legend", 3}}), "legend"), std::nullopt);
}

TEST(LegendAnchor, FractionsAreTheInverseOfTheSlidePoint) {
  const la::Frame frame{800, 450, 100, 60, 40, 50};  // room 640 by 360
  const auto [x, y] = la::slide_point(frame, 0.25, -0.5, 30, 20);
  // x is 30 + (100 + 160) * 0.75 = 225, and y is 20 + (40 - 180) * 0.75 = -85, so a negative
  // result is kept.
  EXPECT_DOUBLE_EQ(x, 30 + (100 + 0.25 * 640) * 0.75);
  EXPECT_DOUBLE_EQ(y, 20 + (40 - 0.5 * 360) * 0.75);
  const auto [fx, fy] = la::fractions(frame, x, y, 30, 20);
  EXPECT_NEAR(fx, 0.25, 1e-12);
  EXPECT_NEAR(fy, -0.5, 1e-12);
  // No room on an axis: its fraction is 0.
  const auto [zx, zy] = la::fractions(la::Frame{100, 450, 60, 40, 40, 50}, 500, 200, 0, 0);
  EXPECT_EQ(zx, 0);
  EXPECT_NEAR(zy, (200 / 0.75 - 40) / 360, 1e-12);
}

TEST(LegendAnchor, ShiftMovesOnlyOutsideElements) {
  Value doc = Value::object({{"legend", outside_legend()}, {"sizeKey", outside_legend()}, {"id", "c"}});
  // Still outside the chart but no longer free, so the shift must leave it alone.
  doc["sizeKey"]["position"] = "bottomLeft";
  const auto moved = la::shifted(doc, 10, -5);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ((*moved)["legend"]["slideLeft"], 22.5);
  EXPECT_EQ((*moved)["legend"]["slideTop"], 295.0);
  EXPECT_EQ((*moved)["sizeKey"], doc["sizeKey"]);
  EXPECT_EQ(doc["legend"]["slideLeft"], 12.5);  // the original is untouched
  EXPECT_EQ(la::shifted(Value::object({{"legend", Value::object({{"position", "free"}})}}), 1, 1), std::nullopt);
}

}  // namespace legend_anchor_test
