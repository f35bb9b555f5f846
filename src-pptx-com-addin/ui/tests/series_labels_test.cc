/*
 * Checks the rules for a chart's series labels: reading their keys, rounding a dragged offset,
 * deleting, resetting and swapping sides, selecting a range and placing the chip beside them. The
 * editing functions return a command instead of changing the document, so the tests run it on a
 * copy and inspect the result. Where there is nothing to change, the optional command is empty.
 * The range and chip tests need no command and work on placed boxes built by hand.
 */
#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/path.h"

namespace series_labels_test {

using plv_json::Value;
namespace sl = plv_pptx_ui::series_labels;
using plv_pptx_ui_model::commands::Command;

Value doc(const char* text) { return plv_json::must_parse(text); }

// The document is taken by value, so the caller's stays as it was and can serve several commands
// in one test.
Value run(Command command, Value document) {
  plv_pptx_ui_model::commands::Host host;
  command.execute(document, host);
  return document;
}

// Each box is 20 wide and 10 high, which puts its centre at x + 10; the chip's expected position
// depends on this.
plv_pptx_ui::overlay_geom::Placed label(const char* id, double x, double y) {
  plv_pptx_ui::overlay_geom::Placed p;
  p.id = id;
  p.bounds = {x, y, 20, 10};
  return p;
}

// The number must fill the rest of the key and fit 32 bits: 4294967295 is accepted, 4294967296 is
// not. A leading plus is allowed, but not without digits.
TEST(SeriesLabels, KeysAndPaths) {
  EXPECT_EQ(sl::series_of("directLabel-7"), 7u);
  EXPECT_EQ(sl::series_of("directLabel-+7"), 7u);
  EXPECT_EQ(sl::series_of("directLabel-4294967295"), 4294967295u);
  for (const char* bad : {"directLabel-", "directLabel-+", "directLabel-4294967296", "directLabel-1x", "label-1"}) {
    EXPECT_FALSE(sl::series_of(bad)) << bad;
  }
  EXPECT_TRUE(sl::is_placement("directLabels.overrides.12.manualPlacement"));
  EXPECT_FALSE(sl::is_placement("directLabels.overrides.x.manualPlacement"));
  EXPECT_FALSE(sl::is_placement("directLabels.overrides.12.visible"));
  EXPECT_FALSE(sl::is_placement("directLabels.overrides..manualPlacement"));
}

TEST(SeriesLabels, PlacementRounding) {
  // An offset of exactly 3 still counts as no move and gives null.
  EXPECT_TRUE(sl::placement(2, 0).is_null());
  EXPECT_TRUE(sl::placement(3, 0).is_null());
  const Value p = sl::placement(12.34, -5.06);
  EXPECT_EQ(p["dx"], Value(12.3));
  EXPECT_EQ(p["dy"], Value(-5.1));
  // The -3.05 takes the offset just past 3, so there is a placement to read; 0.25 is exact in
  // binary and so a true half.
  EXPECT_EQ(sl::placement(0.25, -3.05)["dx"], Value(0.3));  // halves away from zero
}

// Deleting some of the shown labels hides each through its own override. Deleting all of them
// turns the labels off as a whole, shows the legend instead and clears the hidden mark of series
// 0.
TEST(SeriesLabels, DeleteSomeOrAll) {
  const Value d = doc(R"({"directLabels":{"visible":true,"overrides":{"0":{"visible":false},"2":{"visible":null}}},"legend":{"visible":false}})");
  const auto some = sl::delete_labels(d, {1, 2}, {1, 2, 3});
  ASSERT_TRUE(some);
  const Value hidden = run(*some, d);
  EXPECT_EQ(hidden["directLabels"]["overrides"]["1"]["visible"], Value(false));
  EXPECT_EQ(hidden["directLabels"]["overrides"]["2"]["visible"], Value(false));
  const auto all = sl::delete_labels(d, {1, 2, 3}, {1, 2, 3});
  ASSERT_TRUE(all);
  const Value off = run(*all, d);
  EXPECT_EQ(off["directLabels"]["visible"], Value(false));
  EXPECT_EQ(off["legend"]["visible"], Value(true));
  EXPECT_TRUE(off["directLabels"]["overrides"]["0"]["visible"].is_null());
  EXPECT_FALSE(sl::delete_labels(d, {}, {1}));
}

TEST(SeriesLabels, ResetKeepsOtherOverrides) {
  const Value d = doc(
      R"({"directLabels":{"overrides":{"0":{"manualPlacement":{"dx":1,"dy":2}},"1":{"visible":false,"manualPlacement":{"dx":3,"dy":4}},"2":7}}})");
  // Override 0 held only a placement and goes entirely, 1 keeps its visibility, and 2, which is
  // not an object, is dropped.
  const auto reset = sl::reset_positions(d);
  ASSERT_TRUE(reset);
  EXPECT_EQ(plv_json::dump(run(*reset, d)["directLabels"]["overrides"]), R"({"1":{"visible":false}})");
  EXPECT_FALSE(sl::reset_positions(doc(R"({"directLabels":{"overrides":{"0":{"manualPlacement":null}}}})")));
  EXPECT_FALSE(sl::reset_positions(doc("{}")));
}

TEST(SeriesLabels, SwapSide) {
  // With no side stored the labels count as being on the right, so the first swap writes left.
  EXPECT_EQ(run(sl::swap_side(doc(R"({"chartType":"line"})")), doc(R"({"chartType":"line"})"))["directLabels"]["side"],
            Value("left"));
  const Value left = doc(R"({"chartType":"line","directLabels":{"side":"left"}})");
  EXPECT_EQ(run(sl::swap_side(left), left)["directLabels"]["side"], Value("right"));
}

TEST(SeriesLabels, RangeAndChip) {
  const std::vector<plv_pptx_ui::overlay_geom::Placed> elements = {
      label("directLabel-0", 100, 50), label("segment-1", 0, 0), label("directLabel-1", 100, 10),
      label("directLabel-2", 100, 30)};
  // By height the column reads 1 (y 10), 2 (y 30), 0 (y 50). Going from 0 to 2 therefore takes the
  // lower two, listed top down although the range starts at the bottom.
  const auto run_of = sl::range(false, elements, "directLabel-0", "directLabel-2");
  ASSERT_TRUE(run_of);
  ASSERT_EQ(run_of->size(), 2u);  // ordered by height: 1, 2, 0
  EXPECT_EQ((*run_of)[0].id, "directLabel-2");
  EXPECT_EQ((*run_of)[1].id, "directLabel-0");
  EXPECT_FALSE(sl::range(false, elements, "directLabel-0", "directLabel-9"));
  EXPECT_FALSE(sl::range(false, elements, "segment-1", "directLabel-0"));
  const auto chip = sl::chip_box(doc(R"({"chartType":"line"})"), elements, {0, 0, 400, 300});
  ASSERT_TRUE(chip);
  // The column's centre is 100 + 20 / 2 = 110, less half the chip's 13.5. The top label starts at
  // y 10, too little room for 13.5 above it, so y stops at 0.
  EXPECT_EQ(*chip, (sl::Rectangle{110 - 6.75, 0, 13.5, 13.5}));  // above the column, held inside
  EXPECT_FALSE(sl::chip_box(doc("{}"), {label("segment-1", 0, 0)}, {0, 0, 400, 300}));
}

}  // namespace series_labels_test
