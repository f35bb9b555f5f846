/*
 * Checks the functions that read a chart document for the menus: where a label's style is stored,
 * which parts a label shows, whether a cell holds typed text, and which config owns the point
 * markers. The tests parse small JSON documents, make a call and compare the answer, using dumped
 * JSON where whole objects matter. label_style::initialize is the call that changes its document
 * in place, so its checks build a fresh one for each call.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/label_style.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace menus_readers_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus;
using Strings = std::vector<std::string>;

Value doc(const char* text) { return plv_json::must_parse(text); }

TEST(LabelStyle, KeysByChartType) {
  // The first index lands under "overrides". The second is the series, which mekko nests below it
  // and the bar layout puts first, as series, 2, overrides, 3.
  EXPECT_EQ(label_style::data_label_keys(doc(R"({"chartType":"mekko"})"), 3, 2),
            (Strings{"mekko", "overrides", "3", "2", "dataLabel"}));
  // kTotal stands in the series place and becomes the word "total" in the path instead of a
  // number.
  EXPECT_EQ(
      label_style::data_label_keys(doc(R"({"chartType":"waterfall"})"), 3, label_style::kTotal),
      (Strings{"waterfall", "overrides", "3", "total", "dataLabel"}));
  // Without a chartType the path falls back to the bar layout.
  EXPECT_EQ(label_style::data_label_keys(doc("{}"), 3, 2),
            (Strings{"bar", "series", "2", "overrides", "3", "dataLabel"}));
}

TEST(LabelStyle, InitializeCreatesTheOverride) {
  using label_style::Family;
  Value d = doc(
      R"({"chartType":"stackedBar","seriesData":[["","a","b"],["s",1,2],["t",3,4]],"bar":{"series":[0]}})");
  // Series 1 is the next free position in bar.series, so the list grows by one object and the 0
  // already there stays.
  label_style::initialize(Family::DataLabels, d, {1, 1, true});
  EXPECT_EQ(plv_json::dump(d["bar"]), R"({"series":[0,{"overrides":{"1":{"dataLabel":{}}}}]})");
  Value m = doc(R"({"chartType":"mekko","mekko":{"overrides":{"0":false}}})");
  // The false stored under "0" cannot hold children, so it is replaced by an object on the way
  // down.
  label_style::initialize(Family::DataLabels, m, {0, 1, true});
  EXPECT_EQ(plv_json::dump(m["mekko"]), R"({"overrides":{"0":{"1":{"dataLabel":{}}}}})");
  // A name meeting a list keeps the list; an index past the chart changes nothing.
  Value total = doc(R"({"bar":{"series":[1]}})");
  label_style::initialize(Family::DataLabels, total, {0, label_style::kTotal, true});
  EXPECT_EQ(plv_json::dump(total), R"({"bar":{"series":[1]}})");
  Value far = doc(R"({"seriesData":[["",1]],"bar":{"series":[]}})");
  // A list reaches an index by growing up to it, so this one would need over four billion entries.
  // The index must be checked against the chart before anything is written.
  label_style::initialize(Family::DataLabels, far, {0, 4294967295u, true});
  EXPECT_EQ(plv_json::dump(far["bar"]), R"({"series":[]})");
  Value totals = doc(R"({"annotations":{"totals":{}}})");
  // Total overrides are keyed by the first index alone and have no dataLabel level. They need an
  // existing annotations.totals, which the next case shows is not created on demand.
  label_style::initialize(Family::TotalLabels, totals, {2, 0, false});
  EXPECT_EQ(plv_json::dump(totals), R"({"annotations":{"totals":{"overrides":{"2":{}}}}})");
  Value no_totals = doc("{}");
  label_style::initialize(Family::TotalLabels, no_totals, {2, 0, false});
  EXPECT_EQ(plv_json::dump(no_totals), "{}");
}

TEST(LabelStyle, ChildByIndex) {
  const Value list = doc("[1,2]");
  const Value object = doc(R"({"1":"x"})");
  // This has to be an ASSERT, since the next line dereferences the result.
  ASSERT_TRUE(label_style::child(list, 1));
  EXPECT_EQ(plv_json::dump(*label_style::child(list, 1)), "2");
  EXPECT_FALSE(label_style::child(list, 2));
  EXPECT_EQ(plv_json::dump(*label_style::child(object, 1)), R"("x")");
  // A scalar has no children and gives an empty result, not an error.
  EXPECT_FALSE(label_style::child(doc("3"), 0));
}

TEST(LabelParts, PartIds) {
  struct Case {
    const char* document;
    bool cell_text;
    Strings parts;
  };
  // A labelParts list keeps its order but loses repeats, non-strings and unknown names. An empty
  // list falls back to displayType, and there cell text puts "text" in front. Matching is
  // case-sensitive, so "Percentage" ends at the default, "absolute".
  const Case cases[] = {
      {R"({"annotations":{"dataLabels":{"labelParts":["percentage","text","percentage",3,"label"]}}})",
       true,
       {"percentage", "text"}},
      {R"({"annotations":{"dataLabels":{"labelParts":[],"displayType":"percentage_absolute"}}})",
       true,
       {"text", "percentage", "absolute"}},
      {R"({"annotations":{"dataLabels":{"labelParts":[],"displayType":"percentage_absolute"}}})",
       false,
       {"percentage", "absolute"}},
      {"{}", false, {"absolute"}},
      {R"({"annotations":{"dataLabels":{"displayType":"Percentage"}}})", false, {"absolute"}},
      {R"({"annotations":{"dataLabels":{"displayType":"absoluteWithPercentage"}}})",
       false,
       {"absolute", "percentage"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bar_toolbars::data_label_part_ids(doc(c.document), c.cell_text), c.parts)
        << c.document;
}

TEST(LabelParts, CellTextInEveryStore) {
  struct Case {
    const char* document;
    bool has;
  };
  // Three layouts are searched, and a null series is stepped over. Blank text, a number, or a
  // series store that is an object instead of a list does not count.
  const Case cases[] = {
      {R"({"waterfall":{"overrides":{"2":{"total":{"dataLabel":{"textLabel":"Hi"}}}}}})", true},
      {R"({"bar":{"series":[null,{"overrides":{"4":{"dataLabel":{"textLabel":"x"}}}}]}})", true},
      {R"({"area":{"dataLabels":{"overrides":{"1":{"4":{"textLabel":"x"}}}}}})", true},
      {R"({"bar":{"series":[{"overrides":{"4":{"dataLabel":{"textLabel":"   "}}}}]}})", false},
      {R"({"bar":{"series":[{"overrides":{"4":{"dataLabel":{"textLabel":7}}}}]}})", false},
      {R"({"bar":{"series":{"0":{"overrides":{"4":{"dataLabel":{"textLabel":"x"}}}}}}})", false},
      {"{}", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bar_toolbars::has_any_cell_text(doc(c.document)), c.has) << c.document;
  // label_part_ids looks for cell text itself: "Hi" adds "text" before the default "absolute".
  EXPECT_EQ(bar_toolbars::label_part_ids(doc(cases[0].document)), (Strings{"text", "absolute"}));
}

TEST(ArrowLabels, TextAndParts) {
  EXPECT_EQ(toolbar::arrow_label_text(doc(R"({"label":"  Up  "})")), "Up");
  // A label that is blank after trimming gives way to "text".
  EXPECT_EQ(toolbar::arrow_label_text(doc(R"({"label":"  ","text":" t "})")), "t");
  EXPECT_EQ(toolbar::arrow_label_text(doc(R"({"label":5})")), "");
  struct Case {
    const char* arrow;
    const char* kind;
    Strings parts;
  };
  // A cagr arrow has no "absolute" part. Filtering ["absolute"] therefore leaves nothing and the
  // default "percentage" is used, with "label" in front once the arrow has text.
  const Case cases[] = {
      {R"({"labelParts":["percentage","label","percentage","nope"]})",
       "difference",
       {"percentage", "label"}},
      {R"({"labelParts":["absolute"]})", "cagr", {"percentage"}},
      {R"({"labelParts":["absolute"],"text":"x"})", "cagr", {"label", "percentage"}},
      {R"({"displayMode":"absoluteWithPercentage","label":"   "})",
       "difference",
       {"absolute", "percentage"}},
      {R"({"displayMode":"percentageWithAbsolute"})", "level", {"percentage", "absolute"}},
      {R"({"displayMode":"absolute","label":"L"})", "level", {"label", "absolute"}},
      {R"({"displayMode":"other"})", "difference", {"percentage"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolbar::arrow_label_parts(doc(c.arrow), c.kind), c.parts) << c.arrow;
}

TEST(MenuState, PointMarkerOwner) {
  // A combo chart keeps its point markers in the line config.
  EXPECT_EQ(state::point_marker_config_key(doc(R"({"chartType":"combo"})")), "line");
  EXPECT_EQ(state::point_marker_config_key(doc(R"({"chartType":"line"})")), "line");
  EXPECT_EQ(state::point_marker_config_key(doc(R"({"chartType":"stackedArea100"})")), "area");
  EXPECT_EQ(state::point_marker_config_key(doc(R"({"chartType":"pie"})")), std::nullopt);
  EXPECT_EQ(state::point_marker_config_key(doc(R"({"chartType":3})")), std::nullopt);
  EXPECT_EQ(state::point_marker_config_key(doc("{}")), std::nullopt);
}

}  // namespace menus_readers_test
