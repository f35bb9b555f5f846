/*
 * Checks the command that styles selected chart segments and the lookups behind it. A segment id
 * joins a series and a category, such as 1-2, or total and a category. Values are stored as
 * overrides per segment and, in the cases that lift, move to one place for the whole series once
 * its drawn segments agree. after() runs the command on a copy of the document and dumps the
 * result, so an expected string shows the complete styling state.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/segment_style.h"

namespace segment_style_test {

using plv_json::Value;
using namespace plv_pptx_ui_model;
namespace ss = menus::segment_style;

Value doc(const char* text) { return plv_json::must_parse(text); }

// The document after the command ran, or "none".
std::string after(const Value& d, const std::vector<std::string>& ids, std::uint64_t categories,
                  const char* key, const Value& value) {
  // No command means there is nothing to write, which the tests tell apart from a command that
  // leaves an empty document.
  auto c = ss::command(d, ids, categories, key, value);
  if (!c) return "none";
  Value copy = d;
  commands::Host host;
  c->execute(copy, host);
  // The chart's data and type are inputs, dropped so that only styling remains to compare.
  copy.erase("seriesData");
  copy.erase("chartType");
  return plv_json::dump(copy);
}

const char* kStacked =
    R"({"chartType":"stackedBar","seriesData":[["","a","b","c"],["s0",1,2,3],["s1",4,5,6]]})";

TEST(SegmentStyle, PerSegmentThenLiftedToTheSeries) {
  Value d = doc(kStacked);
  // Series 1 sits at index 1, so the array gets null for series 0. Segment 1-1 is still without
  // the colour, so nothing lifts yet.
  EXPECT_EQ(
      after(d, {"1-0", "1-2"}, 3, "color", "#112233"),
      R"({"bar":{"series":[null,{"overrides":{"0":{"color":"#112233"},"2":{"color":"#112233"}}}]}})");
  // The third segment alike: the colour moves to the series, the overrides go.
  auto c = ss::command(d, {"1-0", "1-2"}, 3, "color", "#112233");
  commands::Host host;
  // Runs on d itself, because the next command has to find the two stored overrides.
  c->execute(d, host);
  EXPECT_EQ(after(d, {"1-1"}, 3, "color", "#112233"),
            R"({"bar":{"series":[null,{"overrides":{}}]},"legend":{"colors":[null,"#112233"]}})");
}

TEST(SegmentStyle, WholeSeriesAtOnceAndCommandShape) {
  const Value d =
      doc(R"({"chartType":"stackedBar","seriesData":[["","a","b","c"],["s0",1,2,3],["s1",4,5,6]],
    "bar":{"series":[null,{"overrides":{"0":{"color":"#000000","fontSize":9}}}]}})");
  // Only the colour leaves the override of segment 0; its font size of 9 stays. The colour lands
  // in legend.colors at index 1, with null padding before it.
  EXPECT_EQ(
      after(d, {"1-0", "1-1", "1-2"}, 3, "color", "#abcdef"),
      R"({"bar":{"series":[null,{"overrides":{"0":{"fontSize":9}}}]},"legend":{"colors":[null,"#abcdef"]}})");
  auto c = ss::command(d, {"1-0", "1-1", "1-2"}, 3, "color", "#abcdef");
  ASSERT_TRUE(c);
  // A lift touches two top-level members: bar loses the override and legend gains the colour.
  ASSERT_EQ(c->writes.size(), 2u);
  EXPECT_EQ(c->writes[0].path, "bar");
  EXPECT_EQ(c->writes[1].path, "legend");
}

TEST(SegmentStyle, DrawnSegments) {
  const ss::SegmentFamily bar{ss::SegmentFamily::Kind::Bar, {}};
  const ss::SegmentFamily wf{ss::SegmentFamily::Kind::Waterfall, {}};
  const ss::SegmentFamily combo{ss::SegmentFamily::Kind::Combo, {}};
  const Value d = doc(R"({"seriesData":[["","a","b","c","d"],["s",0,"","x"," 2 "]],
    "waterfall":{"columns":[{},{},{"isTotal":true}]}})");
  // Zero counts as drawn and padded numeric text is read as a number, but an empty cell and the
  // text x are left out: categories 0 and 3.
  EXPECT_EQ(ss::actual_indices(d, bar, "0", 4), (std::vector<std::uint64_t>{0, 3}));
  // A waterfall treats column 0 as a total beside the flagged column 2, so of 0 and 3 the series
  // keeps only 3.
  EXPECT_EQ(ss::actual_indices(d, wf, "0", 4), (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(ss::actual_indices(d, wf, "total", 4), (std::vector<std::uint64_t>{0, 2}));
  // The data has no row for series 7, and here all three categories count as drawn.
  EXPECT_EQ(ss::actual_indices(d, combo, "7", 3), (std::vector<std::uint64_t>{0, 1, 2}));
  // Two selected of two drawn segments count as the whole series.
  const Value gaps =
      doc(R"({"chartType":"stackedBar","seriesData":[["","a","b","c"],["s",1,"",3]]})");
  EXPECT_EQ(after(gaps, {"0-0", "0-2"}, 3, "color", "#111111"),
            R"({"legend":{"colors":["#111111"]}})");
}

TEST(SegmentStyle, WaterfallTotalsAndMekkoCells) {
  const Value wf = doc(R"({"chartType":"waterfall","seriesData":[["","a","b"],["s",1,2]]})");
  // The colour lifts; the column's object stays, empty.
  EXPECT_EQ(after(wf, {"total-0"}, 2, "color", "#222222"),
            R"({"waterfall":{"overrides":{"0":{}},"totalBarColor":"#222222"}})");
  // The stroke stays on the segment, although the colour of the same single total was lifted.
  EXPECT_EQ(after(wf, {"total-0"}, 2, "stroke", "#222222"),
            R"({"waterfall":{"overrides":{"0":{"total":{"stroke":"#222222"}}}}})");
  const Value mekko = doc(
      R"({"chartType":"mekko","seriesData":[["","a","b","c","d","e"],["s0",1,1,1,1,1],["s1",1,1,1,1,1],["s2",1,1,1,1,1]]})");
  // Mekko overrides are keyed by category first, then series: series 2 in category 4 gives 4.2,
  // the reverse of the id 2-4.
  EXPECT_EQ(ss::cell_path(*ss::family(mekko), "2", 4), "mekko.overrides.4.2");
  EXPECT_EQ(after(mekko, {"2-4"}, 5, "stroke", "#333333"),
            R"({"mekko":{"overrides":{"4":{"2":{"stroke":"#333333"}}}}})");
  // With all five cells alike, the stroke goes to index 2 of bar.seriesStrokes, a member of bar
  // even though the chart is a mekko.
  EXPECT_EQ(after(mekko, {"2-0", "2-1", "2-2", "2-3", "2-4"}, 5, "stroke", "#333333"),
            R"({"bar":{"seriesStrokes":[null,null,"#333333"]}})");
}

TEST(SegmentStyle, StrokeStylesAndResets) {
  const Value d = doc(kStacked);
  // The value is a width and a dash pattern split at the bar: 1.5 and 4,2.
  EXPECT_EQ(
      after(d, {"0-1"}, 3, "strokeStyle", "1.5|4,2"),
      R"({"bar":{"series":[{"overrides":{"1":{"strokeDashArray":"4,2","strokeWidth":1.5}}}]}})");
  EXPECT_EQ(after(d, {"0-1"}, 3, "strokeStyle", "2|"),
            R"({"bar":{"series":[{"overrides":{"1":{"strokeDashArray":"","strokeWidth":2}}}]}})");
  // The bar is required even when the dash part is empty, as the case above shows.
  EXPECT_EQ(after(d, {"0-1"}, 3, "strokeStyle", "2"), "none");
  EXPECT_EQ(after(d, {"0-1"}, 3, "strokeStyle", " 2|x"), "none");
  // Resetting a segment that stores no colour changes nothing, so there is no command.
  EXPECT_EQ(after(d, {"0-1"}, 3, "resetColor", nullptr), "none");
  EXPECT_EQ(after(d, {"nope", "-1", "1-"}, 3, "color", "#111111"), "none");
  EXPECT_EQ(after(doc(R"({"chartType":"pie"})"), {"0-1"}, 3, "color", "#111111"), "none");
  const Value wf = doc(R"({"chartType":"waterfall","seriesData":[["","a","b"],["s",1,2]],
    "waterfall":{"overrides":{"1":{"0":{"stroke":"#1","strokeWidth":2}},"2":{"0":{"stroke":"#1"},"1":{"color":"#2"}}}}})");
  // Reset drops both stroke and strokeWidth and then prunes emptied objects: category 1
  // disappears, while category 2 keeps the colour of series 1. A lift, by contrast, leaves the
  // empty object behind.
  EXPECT_EQ(after(wf, {"0-1", "0-2"}, 2, "resetStroke", nullptr),
            R"({"waterfall":{"overrides":{"2":{"1":{"color":"#2"}}}}})");
}

TEST(SegmentStyle, OverridesAndIntegerVersusFloat) {
  const Value d = doc(R"({"chartType":"stackedBar","seriesData":[["","a","b"],["s",1,2]],
    "bar":{"series":[{"overrides":{"0":{"strokeWidth":0,"stroke":""},"1":{"stroke":false,"color":"#1"}}}]}})");
  // The last argument asks about the stroke when true and about the colour when false. A width of
  // 0 with an empty stroke still counts as an override, but a stroke of false doesn't.
  EXPECT_TRUE(ss::has_override(d, {"0-0"}, true));
  EXPECT_FALSE(ss::has_override(d, {"0-1"}, true));
  EXPECT_TRUE(ss::has_override(d, {"0-1"}, false));
  EXPECT_FALSE(ss::has_override(d, {"0-0"}, false));
  // The stored integer 2 and the written float 2.0 differ: nothing lifts.
  const Value ints = doc(R"({"chartType":"stackedBar","seriesData":[["","a","b"],["s",1,2]],
    "bar":{"series":[{"overrides":{"0":{"strokeWidth":2}}}]}})");
  // Both widths dump as 2, so only the missing lift reveals that they differ.
  EXPECT_EQ(
      after(ints, {"0-1"}, 2, "strokeStyle", "2|"),
      R"({"bar":{"series":[{"overrides":{"0":{"strokeWidth":2},"1":{"strokeDashArray":"","strokeWidth":2}}}]}})");
}

}  // namespace segment_style_test
