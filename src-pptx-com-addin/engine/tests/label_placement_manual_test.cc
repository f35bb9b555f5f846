/*
 * Checks manual label offsets in two steps: parsing them from JSON into an optional pixel pair,
 * and laying out labels where some carry such a pair. The layout tests pass labels and offsets
 * matched by index, then read back the states in the same order. A label with an offset goes to
 * its anchor plus that offset, clamped to the frame, while the others are placed by the automatic
 * engine around it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plv_pptx_engine/label_placement/manual.h"

namespace lp = plv_pptx_engine::label_placement;
using plv_json::Value;

namespace label_placement_manual_test {

// The anchor ends up as the centre of the w by h box, as the expected edges below show; other
// fields keep their defaults.
lp::Label text_label(double x, double y, double w, double h) {
  lp::Label l;
  l.anchor = {x, y};
  l.w = w;
  l.h = h;
  return l;
}

// Each extent is cut off at zero before multiplying, since two negative gaps would otherwise give
// a positive area for boxes that are apart on both axes. Boxes that only touch count as 0.
double overlap(const plv_pptx_scene::Edges& a, const plv_pptx_scene::Edges& b) {
  return std::max(std::min(a.right, b.right) - std::max(a.left, b.left), 0.0) *
         std::max(std::min(a.bottom, b.bottom) - std::max(a.top, b.top), 0.0);
}

TEST(LabelPlacementManual, ReadsOffsets) {
  struct Case {
    const char* json;
    lp::ManualOffset expected;
  };
  // With a 400 by 200 frame, a numeric ratio wins over dx and dy, so 0.25 gives 100 and the
  // missing axis becomes 0. A ratio given as a string is skipped, and the pixel fallback then
  // needs both dx and dy as numbers.
  const Case cases[] = {
      {R"({"dxRatio": 0.25, "dx": 7, "dy": 9})", std::pair{100.0, 0.0}},
      {R"({"dyRatio": -0.5})", std::pair{0.0, -100.0}},
      {R"({"dxRatio": 1, "dyRatio": 0.5})", std::pair{400.0, 100.0}},
      {R"({"dxRatio": "0.25", "dx": 12, "dy": -3.5})", std::pair{12.0, -3.5}},
      {R"({"dxRatio": "0.25", "dx": 12})", std::nullopt},
      {R"({"dx": 12})", std::nullopt},
      {R"({"dx": 12, "dy": null})", std::nullopt},
      {R"({"dx": 0, "dy": 0})", std::pair{0.0, 0.0}},
      {"null", std::nullopt},
      {"[1, 2]", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lp::manual_offset(plv_json::must_parse(c.json), 400, 200), c.expected) << c.json;
  }
  // Infinite values do not count (JSON text cannot carry them).
  Value inf = Value::object();
  inf["dx"] = 1.0;
  inf["dy"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(lp::manual_offset(inf, 400, 200), std::nullopt);
  // A NaN ratio is passed over like a missing one, and the fallback fails again on the infinite
  // dy.
  inf["dxRatio"] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(lp::manual_offset(inf, 400, 200), std::nullopt);
}

TEST(LabelPlacementManual, ManualStatesAreClampedIntoTheFrame) {
  std::vector<lp::Label> labels = {text_label(30, 100, 40, 10), text_label(300, 100, 40, 10)};
  labels[0].box_offset = {0, -6};
  // The raw targets are (-70, 120) and (800, -400). Centres must stay half a label size inside the
  // frame, giving x from 20 to 580 and y from 5 to 395.
  const std::vector<lp::ManualOffset> offsets = {std::pair{-100.0, 20.0}, std::pair{500.0, -500.0}};
  const auto states = lp::layout_labels_with_manual(labels, offsets, {}, {0, 0, 600, 400},
                                                    lp::Preset::stacked_bar(false), 600, 400);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].pos, (lp::Point{20, 120}));  // half the width from the left edge
  EXPECT_EQ(states[0].box,
            (plv_pptx_scene::Edges{0, 109, 40, 119}));  // box offset not part of the clamp
  EXPECT_EQ(states[1].pos, (lp::Point{580, 5}));
  EXPECT_TRUE(states[0].moved);
  EXPECT_TRUE(states[1].moved);
}

TEST(LabelPlacementManual, WithoutOffsetsItIsThePlainEngine) {
  const std::vector<lp::Label> labels = {text_label(100, 100, 30, 12), text_label(104, 100, 30, 12)};
  // A label past the end of the offsets counts as having none.
  const std::vector<lp::ManualOffset> offsets = {std::nullopt};  // shorter than the labels
  const lp::Preset preset = lp::Preset::line();
  EXPECT_EQ(lp::layout_labels_with_manual(labels, offsets, {}, {0, 0, 600, 400}, preset, 600, 400),
            lp::layout_labels(labels, {}, {0, 0, 600, 400}, preset));
}

TEST(LabelPlacementManual, AutomaticLabelsAvoidTheManualOne) {
  // The manual label is dropped right on the other label's home.
  const std::vector<lp::Label> labels = {text_label(100, 100, 30, 12), text_label(300, 300, 30, 12)};
  const std::vector<lp::ManualOffset> offsets = {std::pair{200.0, 200.0}};
  const auto states = lp::layout_labels_with_manual(labels, offsets, {}, {0, 0, 600, 400},
                                                    lp::Preset::scatter(), 600, 400);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].pos, (lp::Point{300, 300}));
  EXPECT_EQ(overlap(states[0].box, states[1].box), 0.0);
  EXPECT_TRUE(states[1].moved);
}

TEST(LabelPlacementManual, AllManualLabelsNeedNoEngine) {
  const std::vector<lp::Label> labels = {text_label(100, 100, 30, 12), text_label(100, 100, 30, 12)};
  // A zero offset still makes a label manual, so both stay put although their boxes overlap.
  const std::vector<lp::ManualOffset> offsets = {std::pair{0.0, 0.0}, std::pair{5.0, 0.0}};
  const auto states = lp::layout_labels_with_manual(labels, offsets, {}, {0, 0, 600, 400},
                                                    lp::Preset::scatter(), 600, 400);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].pos, (lp::Point{100, 100}));
  EXPECT_EQ(states[1].pos, (lp::Point{105, 100}));
}

}  // namespace label_placement_manual_test
