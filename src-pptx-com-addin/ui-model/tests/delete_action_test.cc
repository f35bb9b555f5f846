/*
 * Pins down what deleting a selection writes into a chart document. Most tests parse a small JSON
 * document, pass it to delete_action with the selected keys and optional scene facts, and let
 * edits_of flatten the returned command into strings. The comparison is against an ordered list,
 * so the order of edits is part of what is checked, not just their content. These commands are
 * inspected without being executed. The last two tests skip edits_of and call the key translation
 * and the in-place hiding helper directly.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/delete_action.h"

namespace delete_action_test {

using plv_json::Value;
using namespace plv_pptx_ui_model;
using delete_action::DeleteFacts;

Value doc(const char* text) { return plv_json::must_parse(text); }

// The command's edits as "path=value" ("-path" for deletes); "none" for no command.
std::vector<std::string> edits_of(const Value& d, const std::vector<std::string>& keys,
                                  const DeleteFacts& facts = {}) {
  auto c = delete_action::delete_action(d, keys, facts);
  if (!c) return {"none"};
  // The returned strings are built from the body alone. A command that also carried writes would
  // otherwise look complete here, so their absence is checked first.
  EXPECT_TRUE(c->writes.empty());
  std::vector<std::string> out;
  // A body holding another alternative makes std::get throw, which gtest reports as a failed test.
  for (const auto& e : std::get<commands::Edits>(c->body).edits) {
    if (e.kind == commands::Edit::Kind::Delete) {
      out.push_back("-" + e.path);
    } else if (e.kind == commands::Edit::Kind::RemoveById) {
      out.push_back("-" + e.path + "#" + e.id);
    } else {
      out.push_back(e.path + "=" + plv_json::dump(e.value));
    }
  }
  return out;
}

using List = std::vector<std::string>;

// Two legend keys give one edit, and the edits follow the order in which the keys were selected.
// The axis id decides whether an axis can go: left is a primaryRange and gets hidden, bottom is
// the domain and is passed over.
TEST(DeleteAction, SwitchesCollapseAndRangeAxesOnly) {
  const Value d = doc(R"({"axes":{"left":{"id":"primaryRange"},"bottom":{"id":"domain"}}})");
  EXPECT_EQ(
      edits_of(d, {"legend", "legend-markers", "axis-left", "axis-bottom", "multiline-title"}),
      (List{"legend.visible=false", "axes.left.visible=false", "title.visible=false"}));
  // When no key leads to an edit, the result is no command at all, not a command with an empty
  // list.
  EXPECT_EQ(edits_of(d, {"plotArea", "axis-bottom"}), (List{"none"}));
  EXPECT_EQ(edits_of(d, {"sizeKey-title", "sizeKey-circles"}),
            (List{"sizeKey.titleVisible=false", "sizeKey.visible=false"}));
}

// The facts list the gridlines of the axis. Selecting all three switches the base off and empties
// the overrides; selecting 0 and 2 leaves the base alone and hides those two by index. In the
// hidden-base case entry 0 ends up equal to the base and is dropped, while entry 2 is kept and its
// 1.0 is printed as 1.
TEST(DeleteAction, Gridlines) {
  DeleteFacts facts;
  facts.gridline_keys = {"gridLine-left-0", "gridLine-left-1", "gridLine-left-2"};
  const Value d = doc(R"({"axes":{"left":{"gridlines":{"visible":true,"color":"#aaaaaa"}}}})");
  EXPECT_EQ(edits_of(d, {"gridLine-left-0", "gridLine-left-1", "gridLine-left-2"}, facts),
            (List{"axes.left.gridlines.visible=false", "axes.left.gridlines.overrides={}"}));
  EXPECT_EQ(
      edits_of(d, {"gridLine-left-0", "gridLine-left-2"}, facts),
      (List{R"(axes.left.gridlines.overrides={"0":{"visible":false},"2":{"visible":false}})"}));
  // A hidden base: entries that only repeat it go away.
  const Value hidden = doc(R"({"axes":{"left":{"gridlines":{"visible":false,"width":1,
    "overrides":{"0":{"width":1},"2":{"width":1.0}}}}}})");
  // The float 1.0 is no repeat of the integer 1, so entry 2 stays.
  EXPECT_EQ(edits_of(hidden, {"gridLine-left-0", "gridLine-left-2"}, facts),
            (List{R"(axes.left.gridlines.overrides={"2":{"visible":false,"width":1}})"}));
}

// The key reads position, index, value. A bar chart's bottom labels are stored by index (3), a
// scatter's by value (2020), and the unused map is still written as an empty object.
TEST(DeleteAction, AxisLabels) {
  const Value bar = doc(R"({"chartType":"stackedBar"})");
  EXPECT_EQ(
      edits_of(bar, {"axisLabel-bottom-3-2020"}),
      (List{R"(axes.bottom.labels.overrides={"byIndex":{"3":{"visible":false}},"byValue":{}})"}));
  DeleteFacts scatter;
  scatter.is_scatter = true;
  EXPECT_EQ(
      edits_of(doc(R"({"chartType":"scatter"})"), {"axisLabel-bottom-3-2020"}, scatter),
      (List{
          R"(axes.bottom.labels.overrides={"byIndex":{},"byValue":{"2020":{"visible":false}}})"}));
  // On the left axis the value is everything after the index, so "4--5" means index 4 and value
  // -5. A key that ends after the index is stored under the empty string. The three entries are
  // printed in text order, not in selection order.
  EXPECT_EQ(
      edits_of(bar, {"axisLabel-left-3-2020", "axisLabel-left-4--5", "axisLabel-left-3"}),
      (List{
          R"(axes.left.labels.overrides={"byIndex":{},"byValue":{"":{"visible":false},"-5":{"visible":false},"2020":{"visible":false}}})"}));
  EXPECT_EQ(edits_of(bar, {"axisLabel-right-1-2"}), (List{"none"}));
}

// The key names the column or point first and the series second: dataLabel-3-10 is entry 3 of
// series 10. Where it is stored depends on the chart type, and so does the nesting: bars go by
// series first, the waterfall by column first.
TEST(DeleteAction, DataLabelsByChartType) {
  struct Case {
    const char* document;
    List keys;
    List expected;
  };
  DeleteFacts facts;
  // Marks series 1 as drawn by a line. In the combo case its label goes to the line overrides
  // while series 0 goes to the bars; the same facts are passed with the other chart types too.
  facts.combo_line_series = {1};
  // Stacked bar writes come in numeric series order, 2 before 10, although 10 was selected first.
  // "total" is accepted as a series by the waterfall and refused by the stacked bar. The scatter
  // keeps its overrides in a list, so hiding point 4 of a two-entry list fills places 2 and 3 with
  // null and leaves the existing entries as they are.
  const Case cases[] = {
      {R"({"chartType":"stackedBar"})",
       {"dataLabel-3-10", "dataLabel-1-2"},
       {R"(bar.series.2.overrides={"1":{"dataLabel":{"visible":false}}})",
        R"(bar.series.10.overrides={"3":{"dataLabel":{"visible":false}}})"}},
      {R"({"chartType":"waterfall"})",
       {"dataLabel-4-total", "dataLabel-4-0"},
       {R"(waterfall.overrides={"4":{"0":{"dataLabel":{"visible":false}},"total":{"dataLabel":{"visible":false}}}})"}},
      {R"({"chartType":"stackedBar"})", {"dataLabel-4-total"}, {"none"}},
      {R"({"chartType":"combo"})",
       {"dataLabel-5-1", "dataLabel-5-0"},
       {R"(bar.series.0.overrides={"5":{"dataLabel":{"visible":false}}})",
        R"(line.dataLabels.overrides={"1":{"5":{"visible":false}}})"}},
      {R"({"chartType":"donut"})", {"dataLabel-1-0"}, {"none"}},
      {R"({"chartType":"bubble"})", {"dataLabel-1-0"}, {"none"}},
      {R"({"chartType":"line"})", {"dataLabel-1-0-x"}, {"none"}},
      {R"({"chartType":"pie"})",
       {"dataLabel-1-2"},
       {R"(pie.dataLabels.overrides={"2":{"visible":false}})"}},
      {R"({"chartType":"stackedArea"})",
       {"dataLabel-1-2"},
       {R"(area.dataLabels.overrides={"2":{"1":{"visible":false}}})"}},
      {R"({"chartType":"scatter","seriesData":[[],[],[],[],[],[],[]],"scatter":{"dataLabels":{"overrides":[{"a":1},5]}}})",
       {"dataLabel-4-0", "dataLabel-x-0"},
       {R"(scatter.dataLabels.overrides=[{"a":1},5,null,null,{"visible":false}])"}},
      // A point far past the chart's data is not padded in.
      {R"({"chartType":"scatter","seriesData":[[],[]]})",
       {"dataLabel-4000000000-0"},
       {"scatter.dataLabels.overrides=[]"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edits_of(doc(c.document), c.keys, facts), c.expected) << c.document;
}

// In linePoint-2-7 the series is 2 and the point 7. The marker path follows the chart type, and a
// clustered bar has none to write.
TEST(DeleteAction, PointsTotalsSeriesLabelsAndCentre) {
  EXPECT_EQ(edits_of(doc(R"({"chartType":"clusteredBar"})"), {"linePoint-2-7"}), (List{"none"}));
  EXPECT_EQ(edits_of(doc(R"({"chartType":"line"})"), {"linePoint-2-7"}),
            (List{R"(line.pointMarker.overrides={"2":{"7":{"visible":false}}})"}));
  EXPECT_EQ(edits_of(doc(R"({"chartType":"stackedArea"})"), {"linePoint-2-7"}),
            (List{R"(area.pointMarker.overrides={"2":{"7":{"visible":false}}})"}));
  // A total key with one number hides the total of a column; a second number narrows it to one
  // series within that column. Both forms share one overrides object.
  EXPECT_EQ(
      edits_of(doc("{}"), {"totalLabel-3", "totalLabel-4-1"}),
      (List{
          R"(annotations.totals.overrides={"3":{"visible":false},"4":{"1":{"visible":false}}})"}));
  EXPECT_EQ(edits_of(doc("{}"), {"pieCenterLabel-caption"}),
            (List{R"(pie.centerLabel.caption="")"}));
  // Deleting the caption alone just empties its text. With the headline selected as well, the
  // whole centre label is switched off instead.
  EXPECT_EQ(edits_of(doc("{}"), {"pieCenterLabel-caption", "pieCenterLabel-headline"}),
            (List{"pie.centerLabel.visible=false"}));
}

TEST(DeleteAction, PieDataAndOutsideSeriesLabelsMergeIntoOneWrite) {
  DeleteFacts facts;
  // Slice 3 is listed as an outside slice, so deleting its series label hides its data label too.
  // Slice 2 is not listed and loses its series label alone.
  facts.pie_outside_slices = {3};
  EXPECT_EQ(edits_of(doc(R"({"chartType":"pie"})"),
                     {"dataLabel-0-1", "seriesLabel-3", "seriesLabel-2"}, facts),
            (List{R"(pie.dataLabels.overrides={"1":{"visible":false},"3":{"visible":false}})",
                  R"(seriesLabels.overrides={"2":{"visible":false},"3":{"visible":false}})"}));
  // With no data label key in front, the series label path is touched first and therefore comes
  // first in the result.
  EXPECT_EQ(edits_of(doc(R"({"chartType":"pie"})"), {"seriesLabel-3"}, facts),
            (List{R"(seriesLabels.overrides={"3":{"visible":false}})",
                  R"(pie.dataLabels.overrides={"3":{"visible":false}})"}));
}

TEST(DeleteAction, ArrowPartsBreaksAndObjects) {
  const Value d =
      doc(R"({"annotations":{"differenceArrows":{"d1":{"labelParts":["absolute","percentage"]}},
    "cagrs":{"c1":{}},"levelLines":{"9":{}}},
    "axes":{"left":{"id":"primaryRange","breaks":[{"id":"a"},{"id":"b"},{"x":1}]}},
    "multilines":[{"id":"tb","deletable":0},{"id":"tb","deletable":true}]})");
  // The remaining part is written back as a shorter list. Removing both parts at once gives no
  // command.
  EXPECT_EQ(edits_of(d, {"arrowLabelPart::d1::absolute"}),
            (List{R"(annotations.differenceArrows.d1.labelParts=["percentage"])"}));
  EXPECT_EQ(edits_of(d, {"arrowLabelPart::d1::absolute", "arrowLabelPart::d1::percentage"}),
            (List{"none"}));
  // The list is written back whole without the matching break; an entry that has no id stays in
  // it.
  EXPECT_EQ(edits_of(d, {"break-a"}), (List{R"(axes.left.breaks=[{"id":"b"},{"x":1}])"}));
  EXPECT_EQ(edits_of(doc("{}"), {"break-a"}), (List{"none"}));
  // The deletes come after the value write, although their keys were selected first.
  EXPECT_EQ(edits_of(d, {"c1", "level-line-9", "waterfallConnector-2"}),
            (List{R"(waterfall.columns.2={"isTotal":false,"showSegments":false,"startBar":true})",
                  "-annotations.cagrs.c1", "-annotations.levelLines.9"}));
  // The first text box with the id is not deletable; the scan goes on. The
  // edit itself comes from the delete rule, which looks at the first one.
  EXPECT_EQ(edits_of(d, {"tb"}), (List{"none"}));
}

// Translates the ids of drawn elements into delete keys. Fixed names must match in full, so
// "legendX" gives nothing. An id that ends right after "textbox:" gives an empty key, which is not
// the same as no key. Axis titles are looked up in the document, and a numeric id there (right, 3)
// gives no key.
TEST(DeleteAction, EngineKeys) {
  const Value d = doc(
      R"({"axes":{"left":{"axisTitle":{"id":"multiline-left-title"}},"right":{"axisTitle":{"id":3}}}})");
  struct Case {
    const char* id;
    std::optional<std::string> key;
  };
  const Case cases[] = {{"title", "multiline-title"},
                        {"footnote", "multiline-footnote"},
                        {"legend", "legend"},
                        {"legendX", std::nullopt},
                        {"shaded-region-r1", "shaded-region-r1"},
                        {"textbox:tb1", "tb1"},
                        {"textbox:", ""},
                        {"annotation-hll-label-9-text", "level-line-9"},
                        {"annotation-hll-line-", "level-line-"},
                        {"annotation-cagr1-label", "cagr1"},
                        {"annotation-", std::nullopt},
                        {"axisTitle-left", "multiline-left-title"},
                        {"axisTitle-right", std::nullopt},
                        {"plotArea", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(delete_action::engine_delete_key(d, c.id), c.key) << c.id;
}

// Any step of the path that is not an object is replaced by one: the number 5 and the list [1] are
// both lost. Siblings such as "b" are kept.
TEST(DeleteAction, HideAtReplacesNonObjects) {
  Value v = 5;
  delete_action::hide_at(v, {"a", "b"});
  EXPECT_EQ(plv_json::dump(v), R"({"a":{"b":{"visible":false}}})");
  Value w = doc(R"({"a":[1],"b":2})");
  delete_action::hide_at(w, {"a"});
  EXPECT_EQ(plv_json::dump(w), R"({"a":{"visible":false},"b":2})");
}

}  // namespace delete_action_test
