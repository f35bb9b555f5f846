/*
 * Exercises the drags that change bar gap, corner radius and label place, together with the
 * rounding, readout texts and JSON conversion beside them. A drag is built from its starting
 * values and a press point, takes pointer positions through on_move, and hands back its document
 * changes from on_up. Between those calls the tests read its public state and its readout text. An
 * empty list from on_up means that nothing is to be written.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plv_json/json.h"
#include "plv_pptx_handles/bar.h"
#include "plv_pptx_handles/label.h"
#include "plv_pptx_handles/readout.h"
#include "plv_pptx_handles/write.h"

namespace bar_label_test {

using plv_json::Value;
using namespace plv_pptx_handles;

// must_parse throws on bad JSON, so a typo in a test document fails the test instead of running it
// on null.
Value doc(const char* text) { return plv_json::must_parse(text); }

TEST(ToPrecision12, RoundsToTwelveDigits) {
  // The sum is 0.30000000000000004 as a double, and EXPECT_EQ compares exactly, so this passes
  // only if the noise is rounded off.
  EXPECT_EQ(to_precision_12(0.1 + 0.2), 0.3);
  EXPECT_EQ(to_precision_12(0.0), 0.0);
  EXPECT_EQ(to_precision_12(INFINITY), INFINITY);
  EXPECT_TRUE(std::isnan(to_precision_12(NAN)));
  // Fifteen digits go in; the last three, 345, fall below the twelfth digit and become zeros.
  EXPECT_EQ(to_precision_12(123456789012345.0), 123456789012000.0);
  EXPECT_EQ(to_precision_12(-2.5 * 0.1), -0.25);
}

// Halves go toward positive infinity, not away from zero: 23.5 gives 24 but -2.5 gives -2. A value
// that rounds to zero shows neither a minus nor a plus.
TEST(Readout, SizeIsHalfUp) {
  EXPECT_EQ(readout::size("px", 23.5), "24 px");
  EXPECT_EQ(readout::size("px", -0.4), "0 px");
  EXPECT_EQ(readout::size("px", -2.5), "-2 px");
  EXPECT_EQ(readout::signed_whole(12.5), "+13");
  EXPECT_EQ(readout::signed_whole(-12.5), "-12");
  EXPECT_EQ(readout::signed_whole(0.4), "0");
}

TEST(WriteJson, KindsBecomeJson) {
  EXPECT_EQ(*json_of(Write::number("a", 2.5).value), Value(2.5));
  // JSON has no NaN, so such a number is written as null.
  EXPECT_TRUE(json_of(Write::number("a", NAN).value)->is_null());
  EXPECT_EQ(*json_of(Write::text("a", "x").value), Value("x"));
  EXPECT_TRUE(json_of(Write::null("a").value)->is_null());
  // An offset holds two numbers and has no single JSON value, so the result is empty.
  EXPECT_FALSE(json_of(Write::offset("a", 1, 2).value));
}

// Edges 0 and 1 are left and right and follow x; 2 and 3 are top and bottom and follow y. The move
// is counted from a press at 100.
struct GapCase {
  const char* document;
  uint8_t edge;
  double move;  // along the edge's coordinate
  double padding;
};

// Moving an edge outward takes 2 / maxWidth from the padding for each pixel, or 0.02 without a
// usable maxWidth. The result stays within 0 and 0.85: in the last case 0.1 + 50 × 0.02 = 1.1 is
// held at 0.85.
TEST(BarResizeDrag, PixelsBecomePadding) {
  const GapCase cases[] = {
      {R"({"bar":{"padding":0.8,"maxWidth":40}})", 1, 10, 0.3},  // 10 px × 2 / 40
      {R"({"bar":{"padding":0.8}})", 1, 10, 0.6},                // 10 px × 0.02
      {R"({"bar":{"padding":0.5}})", 0, 10, 0.7},                // the left edge moving right narrows
      {R"({"bar":{"padding":0.5}})", 2, -10, 0.3},               // the top edge moving up widens
      {R"({"bar":{"padding":0.5}})", 3, 10, 0.3},
      {R"({"bar":{"padding":0.5,"maxWidth":-4}})", 1, 10, 0.3},  // a maxWidth that is not positive is ignored
      {R"({})", 1, 10, 0.0},
      {R"({"bar":{"padding":0.1}})", 1, -50, 0.85},
  };
  for (const auto& c : cases) {
    bar::BarResizeDrag d(doc(c.document), c.edge, 100);
    const bool vertical_edge = c.edge < 2;
    d.on_move(vertical_edge ? 100 + c.move : 0, vertical_edge ? 0 : 100 + c.move);
    // The cast makes the edge print as a number; a uint8_t would go out as a character.
    EXPECT_NEAR(d.padding, c.padding, 1e-12) << c.document << " edge " << int(c.edge);
  }
}

TEST(BarResizeDrag, BoundHoldsAndTurningBackActsAtOnce) {
  bar::BarResizeDrag d(doc(R"({"bar":{"padding":0.85}})"), 1, 100);
  // The right edge moving left widens the gap, which is already at its bound, so on_move reports
  // no change.
  EXPECT_FALSE(d.on_move(50, 0));
  EXPECT_FALSE(d.on_move(20, 0));
  EXPECT_EQ(d.padding, 0.85);
  // The overshoot past the bound is not undone first: back past the press it acts.
  EXPECT_TRUE(d.on_move(105, 0));
  // Five pixels past the press at 0.02 each take 0.85 to 0.75. Counted from the refused position
  // 20, the same move would have run down to 0.
  EXPECT_NEAR(d.padding, 0.75, 1e-12);
  // A pointer that is no number leaves the gap and the last position alone.
  EXPECT_FALSE(d.on_move(NAN, 0));
  EXPECT_NEAR(d.padding, 0.75, 1e-12);
  EXPECT_TRUE(d.on_move(100, 0));
  EXPECT_NEAR(d.padding, 0.85, 1e-12);
}

// With edge_rate 100, ten pixels are 10 / 100 = 0.1 of padding. The maxWidth of 40 would have made
// them 0.5 and closed the gap.
TEST(BarResizeDrag, EdgeRateWins) {
  bar::BarResizeDrag d(doc(R"({"bar":{"padding":0.5,"maxWidth":40}})"), 1, 0);
  d.edge_rate = 100;
  d.on_move(10, 0);
  EXPECT_NEAR(d.padding, 0.4, 1e-12);
}

TEST(BarResizeDrag, WritesAboveTolerance) {
  bar::BarResizeDrag d(doc(R"({"bar":{"padding":0.5}})"), 1, 0);
  // A change of 0.0005 is too small to write, while 0.002 below is written.
  d.padding = 0.5005;
  EXPECT_TRUE(d.on_up().empty());
  d.padding = 0.502;
  EXPECT_EQ(d.on_up(), Writes{Write::number("bar.padding", 0.502)});
  // 12.5 percent shows as 13 because the readout rounds halves up.
  d.padding = 0.125;
  EXPECT_EQ(d.readout(), "Gap 13%");
  d.padding = 0.004;
  EXPECT_EQ(d.readout(), "Gap 0%");
}

// The radius grows by the mean of dx and dy, is rounded to a whole pixel and stays within 0 and 10
// here. From 3, the move (1, 0) gives 3.5 and so 4, and (40, 40) would give 43 but stops at 10.
TEST(BarCornerRadiusDrag, FollowsTheDiagonal) {
  struct {
    double dx, dy, radius;
  } cases[] = {{4, 4, 7}, {40, 40, 10}, {-20, -20, 0}, {1, 0, 4}, {0, 0, 3}};
  for (const auto& c : cases) {
    bar::BarCornerRadiusDrag d(doc(R"({"bar":{"cornerRadius":3}})"), 10, 10, 1, 1);
    d.on_move(10 + c.dx, 10 + c.dy);
    EXPECT_EQ(d.radius, c.radius) << c.dx;
  }
  // The sign -1 turns x round: going 4 left and 4 down counts as (4, 4), so 3 becomes 7.
  bar::BarCornerRadiusDrag flipped(doc(R"({"bar":{"cornerRadius":3}})"), 10, 10, -1, 1);
  EXPECT_TRUE(flipped.on_move(6, 14));
  EXPECT_EQ(flipped.radius, 7);
  EXPECT_EQ(flipped.readout(), "7 px");
  EXPECT_EQ(flipped.on_up(), Writes{Write::number("bar.cornerRadius", 7)});
  // A cornerRadius that is not a number starts from 0, and a drag without a move writes nothing.
  bar::BarCornerRadiusDrag unset(doc(R"({"bar":{"cornerRadius":"x"}})"), 0, 0, 1, 1);
  EXPECT_EQ(unset.start, 0);
  EXPECT_TRUE(unset.on_up().empty());
}

TEST(LabelPlacementDrag, SnapsBackAndWritesNull) {
  // The automatic place is (100, 100), the label stands at (130, 100) and the press is at (135,
  // 105), so the label keeps 5 pixels up and left of the pointer.
  label::LabelPlacementDrag d("pie.labels.overrides.0", std::pair{30.0, 0.0}, 100, 100, 130, 100, 135, 105);
  EXPECT_EQ(d.readout(), "x +30 px, y 0 px");
  EXPECT_EQ(d.on_move(115, 95), (std::pair{110.0, 90.0}));  // 14.1 pixels away: still custom
  EXPECT_FALSE(d.snapped);
  // (107, 95) is 8.6 pixels from the automatic place, near enough to snap. The returned position
  // still follows the pointer.
  EXPECT_EQ(d.on_move(112, 100), (std::pair{107.0, 95.0}));
  EXPECT_TRUE(d.snapped);
  EXPECT_EQ(d.readout(), "Automatic position");
  EXPECT_EQ(d.on_up(), Writes{Write::null("pie.labels.overrides.0")});
}

TEST(LabelPlacementDrag, WritesOffsetsOnlyWhenChanged) {
  label::LabelPlacementDrag same("p", std::pair{30.0, 0.0}, 0, 0, 30, 0, 30, 0);
  // The move makes the label custom, but 0.0005 pixels from the stored offset is too little to
  // write.
  same.on_move(30.0005, 0);
  EXPECT_TRUE(same.custom);
  EXPECT_TRUE(same.on_up().empty());

  label::LabelPlacementDrag fresh("p", std::nullopt, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(fresh.on_up().empty());  // no move yet
  fresh.on_move(-20.4, 30);
  EXPECT_EQ(fresh.readout(), "x -20 px, y +30 px");
  // Only the readout is rounded; the written offset keeps -20.4.
  EXPECT_EQ(fresh.on_up(), Writes{Write::offset("p", -20.4, 30)});

  // Without a path the drag still moves and reads out, but on_up has nowhere to write.
  label::LabelPlacementDrag no_path(std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0);
  no_path.on_move(50, 50);
  EXPECT_EQ(no_path.readout(), "x +50 px, y +50 px");
  EXPECT_TRUE(no_path.on_up().empty());
}

}  // namespace bar_label_test
