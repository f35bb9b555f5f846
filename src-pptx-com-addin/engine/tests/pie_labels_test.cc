#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plv_pptx_engine/pie/labels.h"

namespace pie = plv_pptx_engine::pie;
using plv_json::Value;

namespace pie_labels_test {

constexpr double kPi = 3.141592653589793;

pie::CalloutSeed seed(std::size_t index, double angle, double w = 60, double h = 14) {
  pie::CalloutSeed s;
  s.index = index;
  s.angle = angle;
  s.start = angle - 0.1;
  s.end = angle + 0.1;
  s.width = w;
  s.height = h;
  return s;
}


TEST(PieLabels, LabelAngle) {
  const Value d = plv_json::must_parse(R"({"seriesLabels": {"overrides": {"0": {"angle": 10},
    "1": {"angle": 0.25}, "2": {"angle": "0.5"}, "3": 7}}})");
  EXPECT_EQ(pie::label_angle(d, 0, 0, 1), 1);       // clamped into the slice
  EXPECT_EQ(pie::label_angle(d, 1, 0, 1), 0.25);
  EXPECT_EQ(pie::label_angle(d, 2, 0, 1), 0.5);      // not a number: the middle
  EXPECT_EQ(pie::label_angle(d, 3, 0.2, 1), 0.6);    // not an object
  EXPECT_EQ(pie::label_angle(Value(), 9, 1, 2), 1.5);
  // A NaN span must not stop anything.
  EXPECT_NO_FATAL_FAILURE(pie::label_angle(d, 0, NAN, NAN));
}

TEST(PieLabels, Explode) {
  const Value d = plv_json::must_parse(R"({"pie": {"explode": [0.5, 0, -1, "1"]}})");
  const auto [dx, dy] = pie::explode(d, 0, 0, kPi / 2);
  EXPECT_DOUBLE_EQ(dx, 10 * std::cos(-kPi / 4));
  EXPECT_DOUBLE_EQ(dy, 10 * std::sin(-kPi / 4));
  EXPECT_EQ(pie::explode(d, 1, 0, 1), (std::pair{0.0, 0.0}));
  EXPECT_EQ(pie::explode(d, 3, 0, 1), (std::pair{0.0, 0.0}));
  EXPECT_EQ(pie::explode(d, 7, 0, 1), (std::pair{0.0, 0.0}));
  // Negative values move the slice inward: at 3 o'clock, to the left.
  const auto in = pie::explode(d, 2, kPi / 2 - 0.1, kPi / 2 + 0.1);
  EXPECT_NEAR(in.first, -20, 1e-12);
}

TEST(PieLabels, StackGroupsAndOrder) {
  // One label per quarter plus a second in the first: the result lists the
  // quarters in order, the first quarter from 3 o'clock upwards.
  const std::vector<pie::CalloutSeed> seeds = {seed(0, 0.3), seed(1, 1.2), seed(2, 2.0),
                                               seed(3, 3.5), seed(4, 5.5)};
  const auto out = pie::stack(seeds, std::nullopt, 400, 300, 100);
  ASSERT_EQ(out.size(), 5u);
  const std::size_t order[] = {1, 0, 2, 3, 4};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(out[k].index, order[k]) << k;
  EXPECT_TRUE(out[0].right);
  EXPECT_TRUE(out[2].right);
  EXPECT_FALSE(out[3].right);
  EXPECT_FALSE(out[4].right);
  for (const auto& l : out) {
    // Right labels start after the elbow end plus the gap, left ones end there.
    const double gap = 0.2 * l.label.height;
    if (l.right) {
      EXPECT_DOUBLE_EQ(l.text_x, l.elbow_end.first + gap);
      EXPECT_DOUBLE_EQ(l.label.x, l.text_x);
    } else {
      EXPECT_DOUBLE_EQ(l.text_x, l.elbow_end.first - gap);
      EXPECT_DOUBLE_EQ(l.label.x + l.label.width, l.text_x);
    }
    EXPECT_DOUBLE_EQ(l.elbow_start.first, 400 + 115 * std::cos(seeds[l.index].angle - kPi / 2));
  }
}

TEST(PieLabels, NeighboursAreStackedApart) {
  // Two right labels at 1.0 and 1.05 rad: 1.05 goes first, 1.0 must clear it.
  const std::vector<pie::CalloutSeed> seeds = {seed(0, 1.0), seed(1, 1.05)};
  const auto out = pie::stack(seeds, std::nullopt, 400, 300, 100);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].index, 1u);
  EXPECT_EQ(out[0].elbow, 20);
  const pie::Box& a = out[0].label;
  const pie::Box& b = out[1].label;
  // The second label box keeps 6 px from the first, or sits clear beside it.
  const bool apart_vertically = b.y + b.height + 6 <= a.y || a.y + a.height + 6 <= b.y;
  const bool apart_horizontally = b.x >= a.x + a.width || a.x >= b.x + b.width;
  EXPECT_TRUE(apart_vertically || apart_horizontally);
  EXPECT_LE(out[1].y, 300 + 115 * std::sin(1.0 - kPi / 2));  // stacked upward
}

TEST(PieLabels, BoundsShortenTheElbow) {
  const std::vector<pie::CalloutSeed> seeds = {seed(0, kPi / 2)};
  const auto free = pie::stack(seeds, std::nullopt, 400, 300, 100);
  ASSERT_EQ(free.size(), 1u);
  const double right = free[0].group.x + free[0].group.width;
  struct Case {
    double over;
    double elbow;
  };
  for (const Case c : {Case{12, 8}, Case{40, 5}, Case{-3, 20}}) {
    const auto out = pie::stack(seeds, std::pair{0.0, right - c.over}, 400, 300, 100);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_DOUBLE_EQ(out[0].elbow, c.elbow) << c.over;
    EXPECT_DOUBLE_EQ(out[0].elbow_end.first, out[0].elbow_start.first + c.elbow);
  }
}

TEST(PieLabels, OddAnglesFinish) {
  const std::vector<pie::CalloutSeed> seeds = {seed(0, NAN), seed(1, -1), seed(2, 100),
                                               seed(3, INFINITY)};
  const auto out = pie::stack(seeds, std::pair{0.0, 800.0}, 400, 300, 100);
  EXPECT_EQ(out.size(), 4u);
  for (const auto& l : out) EXPECT_FALSE(l.right);  // all in the last group
}

}  // namespace pie_labels_test
