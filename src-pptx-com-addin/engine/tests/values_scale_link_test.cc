/*
 * Exercises the functions that let charts share one value-axis scale through a scaleLink entry in
 * the chart document. The entry holds an id and a range: link_id and stored_range read it,
 * set_link, without_range and unlink rewrite it, and linked yields the range while it still covers
 * the chart's data. The remaining tests combine several ranges into one, find the side and
 * direction of a chart's value axis, and tell whether an edit touched its bounds. Each test builds
 * its own documents from short JSON texts, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/scale_link/scale_link.h"

namespace plv_pptx_engine::scale_link {
namespace values_scale_link_test {

plv_json::Value doc(const std::string& text) { return plv_json::parse_or(text); }

// Both strings are pasted in unquoted, so `values` must be two JSON numbers, one for each of
// categories A and B, and a non-empty `extra` must begin with a comma because it follows the
// closing bracket of seriesData.
std::string bars(const std::string& kind, const std::string& values,
                 const std::string& extra = "") {
  return R"({"chartType": ")" + kind + R"(", "seriesData": [["", "A", "B"], ["s", )" + values +
         "]]" + extra + "}";
}

void expect_range(const std::optional<Range>& got, double min, double max, double interval) {
  // A failed ASSERT leaves only this helper, which keeps the reads below off an empty optional;
  // the calling test carries on with its next check.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->min, min);
  EXPECT_EQ(got->max, max);
  EXPECT_EQ(got->interval, interval);
}

// An id counts only as a non-empty string inside a scaleLink object. An empty string, a number, a
// bare string in place of the object and a missing entry all give nullopt.
TEST(ScaleLink, LinkId) {
  EXPECT_EQ(link_id(doc(R"({"scaleLink": {"id": "g1"}})")), "g1");
  EXPECT_EQ(link_id(doc(R"({"scaleLink": {"id": ""}})")), std::nullopt);
  EXPECT_EQ(link_id(doc(R"({"scaleLink": {"id": 4}})")), std::nullopt);
  EXPECT_EQ(link_id(doc(R"({"scaleLink": "g1"})")), std::nullopt);
  EXPECT_EQ(link_id(doc("{}")), std::nullopt);
}

// A range is usable only as an object with three numbers, min below max and interval above 0.
// Equal ends (10 to 10), a quoted "0", a missing min and the array form are each refused.
TEST(ScaleLink, StoredRangeValidity) {
  struct Case {
    const char* range;
    bool valid;
  } cases[] = {
      {R"({"min": 0, "max": 100, "interval": 20})", true},
      {R"({"min": -0.5, "max": 2.5, "interval": 0.5})", true},
      {R"({"min": 10, "max": 10, "interval": 5})", false},
      {R"({"min": 20, "max": 10, "interval": 5})", false},
      {R"({"min": 0, "max": 100, "interval": 0})", false},
      {R"({"min": 0, "max": 100, "interval": -5})", false},
      {R"({"min": "0", "max": 100, "interval": 5})", false},
      {R"({"max": 100, "interval": 5})", false},
      {R"([0, 100, 5])", false},
  };
  for (const Case& c : cases) {
    auto stored =
        stored_range(doc(std::string(R"({"scaleLink": {"id": "g", "range": )") + c.range + "}}"));
    // Streaming the range text names the failing row, since the loop shares one expectation.
    EXPECT_EQ(stored.has_value(), c.valid) << c.range;
  }
}

TEST(ScaleLink, LinkedOnlyWhileTheRangeCoversTheData) {
  const std::string link =
      R"(, "scaleLink": {"id": "g", "range": {"min": 0, "max": 100, "interval": 20}})";
  // The load result is dereferenced directly, so each text passed here has to load as a chart.
  auto used = [&](const std::string& text) { return linked(*model::load_chart(doc(text))); };
  // The stored range is 0 to 100: a bar of 120 runs past the top, and the -1 further down falls
  // below the bottom, so either one drops the link.
  EXPECT_FALSE(used(bars("stackedBar", "60, 120", link)));
  expect_range(used(bars("stackedBar", "60, 80", link)), 0, 100, 20);
  EXPECT_FALSE(used(bars("clusteredBar", "-1, 80", link)));
  // Percent charts count as 0 to 100.
  expect_range(used(bars("stackedBar100", "600, 800", link)), 0, 100, 20);
  EXPECT_FALSE(used(bars("stackedBar", "60, 80")));
}

TEST(ScaleLink, CommonRange) {
  // The larger interval, 25, wins, and the outermost ends are then widened to its multiples: -10
  // goes down to -25, while 150 is already 6 x 25.
  expect_range(common({{0, 80, 20}, {-10, 150, 25}}), -25, 150, 25);
  // 0.0000001 lies within 1e-6 intervals of 0, so it is kept as it is.
  expect_range(common({{0.0000001, 100, 10}}), 0.0000001, 100, 10);
  // With interval 10 the lowest end 3 goes down to 0 and the highest end 97 up to 100.
  expect_range(common({{3, 97, 10}, {5, 40, 5}}), 0, 100, 10);
  // No ranges at all, or none with a positive interval, leaves nothing to combine.
  EXPECT_FALSE(common({}));
  EXPECT_FALSE(common({{0, 10, 0}, {0, 20, -1}}));
}

TEST(ScaleLink, WritesAndRemovals) {
  plv_json::Value d = doc(R"({"chartType": "stackedBar", "scaleLink": {"id": "old", "extra": 1}})");
  // set_link replaces the whole entry rather than merging into it: the old id and the "extra" key
  // are both gone afterwards.
  set_link(d, "g2", {-25, 150, 25});
  EXPECT_TRUE(plv_json::equal(
      d["scaleLink"],
      doc(R"({"id": "g2", "range": {"min": -25.0, "max": 150.0, "interval": 25.0}})")));
  expect_range(stored_range(d), -25, 150, 25);

  // The id stays, so the chart still names its link but holds no range of its own.
  plv_json::Value bare = without_range(d);
  EXPECT_TRUE(plv_json::equal(bare["scaleLink"], doc(R"({"id": "g2"})")));
  EXPECT_TRUE(d["scaleLink"].contains("range"));  // the original is untouched

  // A scaleLink that isn't an object comes back as it was.
  plv_json::Value odd = doc(R"({"scaleLink": "x"})");
  EXPECT_TRUE(plv_json::equal(without_range(odd), odd));
  unlink(d);
  EXPECT_FALSE(d.contains("scaleLink"));
  EXPECT_EQ(d["chartType"], "stackedBar");

  // A document that isn't an object can't hold the entry, so both calls leave it alone.
  plv_json::Value not_object = doc("[1]");
  set_link(not_object, "g", {0, 1, 1});
  unlink(not_object);
  EXPECT_TRUE(plv_json::equal(not_object, doc("[1]")));
}

// Without a primaryRange axis the side follows the orientation: left for upright bars, bottom for
// horizontal ones. When two sides carry that id, top and left each win over right, although right
// is written first. A bubble chart has no such side.
TEST(ScaleLink, PrimarySide) {
  struct Case {
    std::string text;
    std::optional<std::string> side;
  } cases[] = {
      {bars("stackedBar", "1, 2"), "left"},
      {bars("stackedBar", "1, 2", R"(, "orientation": "horizontal")"), "bottom"},
      {bars("stackedBar", "1, 2",
            R"(, "axes": {"right": {"id": "primaryRange"}, "top": {"id": "primaryRange"}})"),
       "top"},
      {bars("stackedBar", "1, 2",
            R"(, "axes": {"right": {"id": "primaryRange"}, "left": {"id": "primaryRange"}})"),
       "left"},
      {bars("bubble", "1, 2"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(primary_side(doc(c.text)), c.side) << c.text;
}

// Only the scale settings on the primary side count, here left; data and font size may change
// freely. The comparison is strict about form: 10 against 10.0 is a change, and so is adding
// customMin as null.
TEST(ScaleLink, BoundsChanged) {
  const std::string base = bars(
      "stackedBar", "1, 2", R"(, "axes": {"left": {"labels": {"customMax": 10, "fontSize": 12}}})");
  struct Case {
    std::string changed;
    bool differs;
  } cases[] = {
      {base, false},
      {bars("stackedBar", "5, 6",
            R"(, "axes": {"left": {"labels": {"customMax": 10, "fontSize": 30}}})"),
       false},
      {bars("stackedBar", "1, 2", R"(, "axes": {"left": {"labels": {"customMax": 10.0}}})"), true},
      {bars("stackedBar", "1, 2", R"(, "axes": {"left": {"labels": {"customMax": 12}}})"), true},
      {bars("stackedBar", "1, 2",
            R"(, "axes": {"left": {"labels": {"customMax": 10, "customMin": null}}})"),
       true},
      {bars("stackedBar", "1, 2",
            R"(, "axes": {"left": {"labels": {"customMax": 10, "preferredTickInterval": 2}}})"),
       true},
      // Settings on another side do not shape this chart's scale.
      {bars(
           "stackedBar", "1, 2",
           R"(, "axes": {"left": {"labels": {"customMax": 10}}, "right": {"labels": {"customMin": 1}}})"),
       false},
      {bars("bubble", "1, 2"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bounds_changed(doc(base), doc(c.changed)), c.differs) << c.changed;
}

TEST(ScaleLink, DirectionsAndBlockers) {
  // The tests compare these sentences in full, so a change of wording in blocker has to be
  // repeated here.
  const char* kPie = "Pie, scatter and Mekko charts have no value axis to share";
  const char* kPercent = "100% charts keep their 0 to 100% axis, so they can't share a scale";
  struct Case {
    std::string text;
    Direction direction;
    std::optional<std::string> blocker;
  } cases[] = {
      {bars("clusteredBar", "1, 2"), Direction::Vertical, std::nullopt},
      {bars("line", "1, 2"), Direction::Vertical, std::nullopt},
      {bars("stackedBar", "1, 2", R"(, "orientation": "horizontal")"), Direction::Horizontal,
       std::nullopt},
      {bars("waterfall", "1, 2"), Direction::Vertical, std::nullopt},
      {bars("stackedBar100", "1, 2"), Direction::None, kPercent},
      {bars("stackedArea100", "1, 2"), Direction::None, kPercent},
      {bars("donut", "1, 2"), Direction::None, kPie},
      {bars("mekko", "1, 2"), Direction::None, kPie},
      {bars("barMekko", "1, 2"), Direction::None, kPie},
      {R"({"chartType": "scatter", "seriesData": [["", "X", "Y"], ["p", 1, 2]]})", Direction::None,
       kPie},
      {bars("bubble", "1, 2"), Direction::None, kPie},
  };
  // The two answers go together: a chart with a direction has no blocker, and one with
  // Direction::None has a reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(direction(doc(c.text)), c.direction);
    EXPECT_EQ(blocker(doc(c.text)), c.blocker);
  }
}

// Sharing takes at least two found charts that all run the same way. A reference with no open
// chart is skipped, so column, missing, line is still Vertical, whereas a pie among them makes the
// result None.
TEST(ScaleLink, SharedDirection) {
  std::vector<OpenChart> open = {
      {"column", doc(bars("clusteredBar", "1, 2"))},
      {"line", doc(bars("line", "1, 2"))},
      {"across", doc(bars("stackedBar", "1, 2", R"(, "orientation": "horizontal")"))},
      {"across2", doc(bars("clusteredBar", "1, 2", R"(, "orientation": "horizontal")"))},
      {"pie", doc(bars("pie", "1, 2"))},
  };
  struct Case {
    std::vector<std::string> refs;
    Direction direction;
  } cases[] = {
      {{"column", "line"}, Direction::Vertical},
      {{"across", "across2"}, Direction::Horizontal},
      {{"across", "column"}, Direction::None},
      {{"column"}, Direction::None},
      {{}, Direction::None},
      {{"column", "line", "pie"}, Direction::None},
      {{"column", "missing", "line"}, Direction::Vertical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.refs));
    EXPECT_EQ(shared_direction(c.refs, open), c.direction);
  }
  // Open charts may also be reached through a look-up.
  std::vector<std::string> asked;
  // Returns a pointer into `open`, which stays valid because the vector is not changed after this
  // point, and notes each reference in the order it is asked for.
  auto lookup = [&](const std::string& ref) -> const plv_json::Value* {
    asked.push_back(ref);
    for (const OpenChart& chart : open) {
      if (chart.reference == ref) return &chart.document;
    }
    return nullptr;
  };
  EXPECT_EQ(shared_direction({"across", "across2"}, lookup), Direction::Horizontal);
  // The walk stops at the first chart that cannot share.
  EXPECT_EQ(shared_direction({"pie", "column", "line"}, lookup), Direction::None);
  // The list runs across both calls: two look-ups from the first, then only pie from the second.
  EXPECT_EQ(asked, (std::vector<std::string>{"across", "across2", "pie"}));
}

}  // namespace values_scale_link_test
}  // namespace plv_pptx_engine::scale_link
