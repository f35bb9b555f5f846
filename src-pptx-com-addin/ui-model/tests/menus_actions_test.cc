// Context menu actions: what each menu row writes into the chart document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace menus_actions_test {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;
namespace actions = plv_pptx_ui_model::menus::actions;
using menus::Context;
using menus::SceneFacts;
using menus::Target;
using menus::routing::MenuRoute;

Value doc(const char* text) { return plv_json::must_parse(text); }

// Stands in for the clicked element: its attributes as name and value pairs, then its class names.
// A repeated attribute name keeps the last value.
Target target(std::initializer_list<std::pair<const char*, const char*>> attrs,
              std::initializer_list<const char*> classes = {}) {
  Target t;
  for (const auto& [k, v] : attrs) t.attrs[k] = v;
  for (const char* c : classes) t.classes.push_back(c);
  return t;
}

// Holds the four inputs of a Context. The tests often change one field and run again, which works
// because run and label build a new Context on each call. The default initialisers let a test give
// just the document.
struct Case {
  Value document;
  Target t{};
  std::vector<Value> sel{};
  SceneFacts facts{};
};

// Gives a command as JSON text, or "none" when the menu row has nothing to do. That word is not
// valid JSON, so it cannot be mixed up with a real edit list.
std::string edits(const actions::OptCommand& c) {
  if (!c) return "none";
  return plv_json::dump(actions::edits_json(*c));
}

std::string run(const Case& c, MenuRoute route, std::string_view action) {
  const Context context{c.document, c.t, c.sel, c.facts};
  return edits(actions::command_for(context, route, action));
}

// Takes the visible text of the menu row instead of a route and an action id.
std::string label(const Case& c, std::string_view text) {
  const Context context{c.document, c.t, c.sel, c.facts};
  return edits(actions::label_command(context, text));
}

// The value is pasted in as raw JSON. A string therefore needs its own quotes inside the argument,
// as in "\"Vertical axis\"", and object keys must be in the order in which dump prints them.
std::string set(const char* path, const char* value) {
  return std::string("{\"path\":\"") + path + "\",\"value\":" + value + "}";
}
// The length test is true once something follows the opening bracket, so the first part gets no
// comma and an empty list gives "[]".
std::string list(std::initializer_list<std::string> parts) {
  std::string out = "[";
  for (const auto& p : parts) out += (out.size() > 1 ? "," : "") + p;
  return out + "]";
}

// A setting may be one boolean for the chart or a list by series. With [true] and series 3 the
// list is filled up with false and the chosen entry switched on: [true,false,false,true]. If the
// entry already exists, just its own path is written. A scatter with a single boolean, or none,
// flips that boolean instead of building a list.
TEST(MenuActionsScatterPie, DataLabelListsAreSwitchedAndPadded) {
  struct Row {
    const char* visible;  // "annotations.dataLabels.visible", or nullptr
    MenuRoute route;
    const char* series;
    std::string want;
  } rows[] = {
      {"[true]", MenuRoute::Scatter, "3",
       list({set("annotations.dataLabels.visible", "[true,false,false,true]")})},
      {"true", MenuRoute::Scatter, "3", list({set("annotations.dataLabels.visible", "false")})},
      {nullptr, MenuRoute::Scatter, "3", list({set("annotations.dataLabels.visible", "true")})},
      {"[true,true]", MenuRoute::Scatter, "1",
       list({set("annotations.dataLabels.visible.1", "false")})},
      {nullptr, MenuRoute::Scatter, "x", "none"},
      // Pie: a missing list is n copies of false, n the rows.
      {nullptr, MenuRoute::Pie, "1",
       list({set("annotations.dataLabels.visible", "[false,true,false]")})},
      {"true", MenuRoute::Pie, "4",
       list({set("annotations.dataLabels.visible", "[false,false,false,false,true]")})},
      // Far past the chart's own rows: refused instead of a huge list.
      {"[true]", MenuRoute::Scatter, "100000000", "none"},
      {nullptr, MenuRoute::Pie, "100000000", "none"},
  };
  for (const Row& r : rows) {
    // The document is a scatter for the pie rows too, so the route picks the handling, not the
    // chart type. The three data rows give the pie its list length of 3; series 4 stretches it to
    // 5.
    Case c{doc(R"({"chartType":"scatter","seriesData":[["h"],["a"],["b"]]})")};
    if (r.visible)
      c.document["annotations"] = Value::object(
          {{"dataLabels", Value::object({{"visible", plv_json::must_parse(r.visible)}})}});
    c.t = target({{"data-series-index", r.series}});
    EXPECT_EQ(run(c, r.route, "showDataLabel"), r.want)
        << (r.visible ? r.visible : "missing") << " " << r.series;
  }
  // Without the attribute the scatter acts on series 0.
  Case c{doc(R"({"chartType":"scatter","annotations":{"dataLabels":{"visible":[false]}}})")};
  // The action is called hideDataLabel, yet it writes true: the row toggles the current state, and
  // entry 0 was hidden.
  EXPECT_EQ(run(c, MenuRoute::Scatter, "hideDataLabel"),
            list({set("annotations.dataLabels.visible.0", "true")}));
  // Other scatter ids are the size key's.
  EXPECT_NE(run(c, MenuRoute::Scatter, "showSizeKey"), "none");
  // An action that is neither a data label nor a size key row gives no command on this route.
  EXPECT_EQ(run(c, MenuRoute::Scatter, "showTitle"), "none");
}

TEST(MenuActionsLines, PointLabelsAndSeriesLabels) {
  Case line{doc(R"({"chartType":"line","seriesData":[["h","a","b","c"],["s0",1,2,3]]})")};
  line.t =
      target({{"data-series-index", "0"}, {"data-column-index", "2"}}, {"contextMenu-dataLabel"});
  const std::string hidden = run(line, MenuRoute::DataLabel, "hideDataLabel");
  // The overrides are nested by series and then by column, here 0 and 2, and the whole object is
  // written at once.
  EXPECT_EQ(hidden, list({set("line.dataLabels.overrides", R"({"0":{"2":{"visible":false}}})")}));
  line.document["line"] = Value::object(
      {{"dataLabels",
        Value::object({{"overrides", plv_json::must_parse(R"({"0":{"2":{"visible":false}}})")}})}});
  // Labels show by default here, so showing one again removes the stored false. The entries left
  // empty on the way, 2 and then 0, are removed as well.
  EXPECT_EQ(run(line, MenuRoute::DataLabel, "showDataLabel"),
            list({set("line.dataLabels.overrides", "{}")}));
  // Another style key survives showing the label again.
  line.document["line"]["dataLabels"]["overrides"] =
      plv_json::must_parse(R"({"0":{"2":{"visible":false,"fontSize":9}}})");
  EXPECT_EQ(run(line, MenuRoute::DataLabel, "showDataLabel"),
            list({set("line.dataLabels.overrides", R"({"0":{"2":{"fontSize":9}}})")}));

  // Line points: with the chart default off, showing writes an explicit true.
  Case point{doc(
      R"({"chartType":"line","annotations":{"dataLabels":{"visible":false}},"seriesData":[["h","a","b","c"],["s",1,2,3]]})")};
  // The chart default is off, so dropping the override would not bring the label back; an explicit
  // true has to be stored. Compare the case above, where the default was on.
  point.t = target({{"data-series-index", "0"}, {"data-column-index", "2"}});
  EXPECT_EQ(run(point, MenuRoute::LinePoint, "showDataLabel"),
            list({set("line.dataLabels.overrides", R"({"0":{"2":{"visible":true}}})")}));
  point.t = target({{"data-series-index", "0"}, {"data-column-index", "-1"}});
  // A negative column refuses the whole command.
  EXPECT_EQ(run(point, MenuRoute::LinePoint, "showDataLabel"), "none");

  // One series' labels on the Line route.
  struct Row {
    const char* visible;
    std::string want;
  } rows[] = {
      {"true", list({set("annotations.dataLabels.visible", "[true,true,true,true,true]")})},
      {"[true,false,true,true,false,true]",
       list({set("annotations.dataLabels.visible.4", "true")})},
  };
  // Series 4 lies one past the four data rows. A plain true is spread into a list of five so that
  // the series gets an entry of its own; an existing list of six already has that entry, and one
  // path is enough.
  for (const Row& r : rows) {
    Case c{doc(R"({"chartType":"line","seriesData":[["h"],["a"],["b"],["c"]]})")};
    c.document["annotations"] = Value::object(
        {{"dataLabels", Value::object({{"visible", plv_json::must_parse(r.visible)}})}});
    c.t = target({{"data-series-index", "4"}});
    EXPECT_EQ(run(c, MenuRoute::Line, "showDataLabel"), r.want) << r.visible;
  }
  // An index far beyond the two data rows is refused, so that no list of that length is built.
  Case far{doc(R"({"chartType":"line","seriesData":[["h"],["a"]]})")};
  far.t = target({{"data-series-index", "99999999"}});
  EXPECT_EQ(run(far, MenuRoute::Line, "showDataLabel"), "none");

  // Series labels toggle: a hidden one shows, any other hides.
  Case sl{doc(
      R"({"chartType":"pie","seriesLabels":{"overrides":{"1":{"visible":false,"fontSize":8}}}})")};
  sl.t = target({{"data-series-index", "1"}});
  // Showing writes an explicit true here instead of removing the key, and fontSize is kept.
  EXPECT_EQ(run(sl, MenuRoute::SeriesLabel, "showAxisLabel"),
            list({set("seriesLabels.overrides", R"({"1":{"fontSize":8,"visible":true}})")}));
  sl.t = target({{"data-series-index", "2"}});
  // Series 2 has no entry, counts as shown and is hidden. Series 1 appears again because the
  // overrides object is written as a whole.
  EXPECT_EQ(run(sl, MenuRoute::SeriesLabel, "hideAxisLabel"),
            list({set("seriesLabels.overrides",
                      R"({"1":{"fontSize":8,"visible":false},"2":{"visible":false}})")}));
}

// The cell is column 3 of series 2 unless the row says otherwise. Stacked bars store it by series
// and then column, the Mekko by column and then series. A clustered bar has a total for each bar,
// so its path ends in 3.2, while a stack has one total for the column. "total" is a valid series
// in the waterfall; "x" is refused for a stacked bar.
TEST(MenuActionsBars, CellPathsByChartType) {
  struct Row {
    const char* type;
    const char* series;
    const char* action;
    std::string want;
  } rows[] = {
      {"stackedBar", "2", "hideDataLabel",
       list({set("bar.series.2.overrides.3.dataLabel.visible", "false")})},
      {"barMekko", "2", "hideDataLabel",
       list({set("barMekko.overrides.3.2.dataLabel.visible", "false")})},
      {"clusteredBar", "2", "showTotalLabel",
       list({set("annotations.totals.overrides.3.2.visible", "false")})},
      {"stackedBar", "2", "showTotalLabel",
       list({set("annotations.totals.overrides.3.visible", "false")})},
      {"waterfall", "total", "showDataLabel",
       list({set("waterfall.overrides.3.total.dataLabel.visible", "false")})},
      {"stackedBar", "x", "hideDataLabel", "none"},
      {"pie", "2", "hideDataLabel", "none"},
  };
  for (const Row& r : rows) {
    // Labels and totals both start visible, so the actions that find a path write false, including
    // those named show.
    Case c{doc(R"({"annotations":{"dataLabels":{"visible":true},"totals":{"visible":true}}})")};
    c.document["chartType"] = r.type;
    c.document["seriesData"] = plv_json::must_parse(
        R"([["h","a","b","c","d"],["s0",1,2,3,4],["s1",1,2,3,4],["s2",1,2,3,4]])");
    c.t = target({{"data-series-index", r.series}, {"data-column-index", "3"}});
    EXPECT_EQ(run(c, MenuRoute::Bar, r.action), r.want) << r.type << " " << r.action;
  }
  // A hidden label is shown again.
  Case hidden{doc(
      R"({"chartType":"stackedBar","annotations":{"dataLabels":{"visible":false}},"seriesData":[["h","a","b","c","d"],["s0",1,2,3,4],["s1",1,2,3,4],["s2",1,2,3,4]]})")};
  hidden.t = target({{"data-series-index", "2"}, {"data-column-index", "3"}});
  // The same toggle the other way round: the chart setting is off, so an action named hide writes
  // true.
  EXPECT_EQ(run(hidden, MenuRoute::Bar, "hideDataLabel"),
            list({set("bar.series.2.overrides.3.dataLabel.visible", "true")}));
  // A column that does not parse refuses.
  hidden.t = target({{"data-series-index", "2"}, {"data-column-index", "-1"}});
  EXPECT_EQ(run(hidden, MenuRoute::Bar, "hideDataLabel"), "none");
}

// With several marks selected the written value follows the action's name, and one command covers
// them all. With a single mark the row toggles that mark.
TEST(MenuActionsMultiSelection, SeveralSeriesOrColumnsGiveOneCommand) {
  Case lines{doc(R"({"chartType":"line","seriesData":[["h"],["a"],["b"]]})")};
  lines.t = target({{"data-series-index", "1"}});
  lines.sel = {doc(R"({"type":"line","seriesIndex":1})"),
               doc(R"({"type":"line","seriesIndex":0})")};
  // The edits keep the order of the selection, series 1 before series 0.
  EXPECT_EQ(run(lines, MenuRoute::Line, "hideLinePoints"),
            list({set("line.overrides.1.drawPoints", "false"),
                  set("line.overrides.0.drawPoints", "false")}));
  // The document has no setting, so a list of three is built from the data rows with the two
  // selected series on and the third off.
  EXPECT_EQ(run(lines, MenuRoute::Line, "showDataLabel"),
            list({set("annotations.dataLabels.visible", "[true,true,false]")}));
  lines.sel.pop_back();  // one selected: the series handler answers
  // The document holds no drawPoints for series 1, which counts as off, so the toggle switches it
  // on.
  EXPECT_EQ(run(lines, MenuRoute::Line, "hideLinePoints"),
            list({set("line.overrides.1.drawPoints", "true")}));

  const char* bars =
      R"([{"type":"bar","seriesIndex":0,"columnIndex":2},{"type":"bar","seriesIndex":1,"columnIndex":2}])";
  // Both bars stand in column 2 and belong to series 0 and 1. This pair is used for the clustered
  // and the stacked case.
  Case clustered{doc(R"({"chartType":"clusteredBar"})")};
  clustered.t = target({{"data-series-index", "0"}, {"data-column-index", "2"}});
  for (const Value& b : doc(bars)) clustered.sel.push_back(b);
  EXPECT_EQ(run(clustered, MenuRoute::Bar, "showTotalLabel"),
            list({set("annotations.totals.overrides.2.0.visible", "true"),
                  set("annotations.totals.overrides.2.1.visible", "true")}));
  Case stacked = clustered;
  stacked.document["chartType"] = "stackedBar";
  // The two selected bars share one stack and thus one total, so a single edit results where the
  // clustered chart needed two.
  EXPECT_EQ(run(stacked, MenuRoute::Bar, "showTotalLabel"),
            list({set("annotations.totals.overrides.2.visible", "true")}));
  // Data labels still belong to single bars, so two edits remain.
  EXPECT_EQ(run(stacked, MenuRoute::Bar, "hideDataLabel"),
            list({set("bar.series.0.overrides.2.dataLabel.visible", "false"),
                  set("bar.series.1.overrides.2.dataLabel.visible", "false")}));
}

TEST(MenuActionsLegend, EntriesToggleWhicheverIdIsChosen) {
  Case c{doc(
      R"({"chartType":"stackedBar","legend":{"visible":true,"itemVisibility":{"1":false}},"seriesData":[["h"],["a"],["b"],["c"]]})")};
  // The entry is identified by an index taken from an ancestor of the clicked element, not from
  // the element's own attributes.
  c.t.ancestors.legend_index = "1";
  const std::string show = run(c, MenuRoute::LegendText, "showLegend");
  EXPECT_NE(show, "none");
  // Both action ids must give the same edit, since the entry's current state decides the
  // direction.
  EXPECT_EQ(show, run(c, MenuRoute::LegendText, "hideLegend"));
  c.t.ancestors.legend_index = "x";
  EXPECT_EQ(run(c, MenuRoute::LegendText, "showLegend"), "none");
  c.t.ancestors.legend_index = "1";
  // No list exists yet: one is built for the three data rows, with false everywhere but at the
  // clicked entry.
  EXPECT_EQ(run(c, MenuRoute::LegendRect, "showDataLabel"),
            list({set("annotations.dataLabels.visible", "[false,true,false]")}));
  c.t.ancestors.legend_index = std::nullopt;
  EXPECT_EQ(run(c, MenuRoute::LegendRect, "showLegend"), "none");
  // Needs no entry index; emptying itemVisibility brings all entries back at once.
  EXPECT_EQ(run(c, MenuRoute::Legend, "showAll"), list({set("legend.itemVisibility", "{}")}));
}

TEST(MenuActionsGeneral, LegendAxesLabelsAndGridlines) {
  Case legend{doc(
      R"({"legend":{"visible":false,"itemVisibility":{"0":false,"1":false,"2":false}},"seriesData":[["h"],["a"],["b"],["c"]]})")};
  legend.facts.has_data_rows = true;
  // All three entries are hidden one by one. Switching the legend on alone would leave it empty,
  // so the entry settings are cleared first.
  EXPECT_EQ(run(legend, MenuRoute::General, "showLegend"),
            list({set("legend.itemVisibility", "{}"), set("legend.visible", "true")}));
  legend.document["legend"]["itemVisibility"]["2"] = true;
  // One entry is visible again, so the entry settings are left alone and just the legend itself is
  // toggled, from false to true.
  EXPECT_EQ(run(legend, MenuRoute::General, "hideLegend"), list({set("legend.visible", "true")}));

  Case axis{doc(
      R"({"axes":{"left":{"id":"primaryRange"},"bottom":{"id":"domain","gridlines":{"visible":false}}}})")};
  // An axis without a visible setting counts as hidden here, so the toggle writes true.
  EXPECT_EQ(run(axis, MenuRoute::General, "hideYAxis"), list({set("axes.left.visible", "true")}));
  // The document has no right axis, and none is created for it.
  EXPECT_EQ(run(axis, MenuRoute::General, "hideRightYAxis"), "none");
  // Vertical gridlines of a column chart are the category axis's.
  EXPECT_EQ(run(axis, MenuRoute::General, "showVerticalGridlines"),
            list({set("axes.bottom.gridlines.visible", "true"),
                  set("axes.bottom.gridlines.overrides", "{}")}));
  // The left axis has no gridlines entry: no command.
  EXPECT_EQ(run(axis, MenuRoute::General, "showHorizontalGridlines"), "none");
  // Mostly hidden drawn gridlines are shown, whatever the document says.
  axis.document["axes"]["bottom"]["gridlines"]["visible"] = true;
  // The tally describes what is drawn: four gridlines, mostly hidden. It outweighs the document's
  // visible:true, so the action writes true again and clears the overrides, which could still hide
  // single lines.
  axis.facts.axis_tallies["bottom"].gridlines = menus::Tally{4, true};
  EXPECT_EQ(run(axis, MenuRoute::General, "hideVerticalGridlines"),
            list({set("axes.bottom.gridlines.visible", "true"),
                  set("axes.bottom.gridlines.overrides", "{}")}));

  Case bars{doc(
      R"({"chartType":"clusteredBar","bar":{"series":[{"overrides":{"1":{"dataLabel":{"visible":false}}}}]},"seriesData":[["h"],["a"],["b"],["c"]]})")};
  bars.facts.data_label_tally = menus::Tally{6, true};
  // Chart-wide switching has to clear the cell overrides, or single bars would keep their old
  // state. The label entry of column 1 disappears, the series entry itself stays with empty
  // overrides, and the list gets one true for each of the three data rows.
  EXPECT_EQ(run(bars, MenuRoute::General, "showDataLabel"),
            list({set("bar.series", R"([{"overrides":{}}])"),
                  set("annotations.dataLabels.visible", "[true,true,true]")}));
  Case groups{doc(
      R"({"chartType":"scatter","seriesData":[["h"],[1,2,3,4,"A"],[1,2,3,4,"B"],[1,2,3,4,"A"],[1,2,3]]})")};
  // No tally is given and no setting exists: the labels count as shown and are switched off,
  // despite the action's name. The list has three entries for four data rows, so in a scatter its
  // length is not the row count.
  EXPECT_EQ(run(groups, MenuRoute::General, "showDataLabel"),
            list({set("scatter.dataLabels.overrides", "{}"),
                  set("annotations.dataLabels.visible", "[false,false,false]")}));
  Case bare{doc(R"({"chartType":"line"})")};
  // A chart without any data still gets a list, ten entries long.
  EXPECT_EQ(run(bare, MenuRoute::General, "showDataLabel"),
            list({set("line.dataLabels.overrides", "{}"),
                  set("annotations.dataLabels.visible",
                      "[false,false,false,false,false,false,false,false,false,false]")}));

  Case totals{doc(
      R"({"annotations":{"totals":{"overrides":{"2":{"visible":false,"fontSize":9},"3":{"visible":true}}}}})")};
  totals.facts.total_label_tally = menus::Tally{5, true};
  // Only the visible key is taken out of each override. Entry 3 held nothing else and disappears;
  // entry 2 keeps its fontSize.
  EXPECT_EQ(run(totals, MenuRoute::General, "hideTotalLabel"),
            list({set("annotations.totals.overrides", R"({"2":{"fontSize":9}})"),
                  set("annotations.totals.visible", "true")}));

  Case pie{doc(
      R"({"chartType":"pie","seriesLabels":{"overrides":{"0":{"visible":false},"1":{"visible":false,"fontColor":"#000000"},"2":5}}})")};
  EXPECT_EQ(run(pie, MenuRoute::General, "showSeriesLabel"), "none");  // nothing counted
  // With three labels counted and most of them hidden, the row has something to act on. Entry 0 is
  // emptied and dropped, entry 1 keeps its colour, and entry 2, the plain number 5, is dropped
  // too.
  pie.facts.series_label_tally = menus::Tally{3, true};
  EXPECT_EQ(run(pie, MenuRoute::General, "showSeriesLabel"),
            list({set("seriesLabels.overrides", R"({"1":{"fontColor":"#000000"}})"),
                  set("seriesLabels.visible", "true")}));

  Case title{doc(
      R"({"title":{"visible":0,"text":"Sales"},"subtitle":{"visible":"no"},"footnote":{"text":"  "}})")};
  // Visibility goes by truthiness: 0 counts as hidden and is switched on, while the string "no" in
  // the next check counts as visible and is switched off.
  EXPECT_EQ(run(title, MenuRoute::General, "showTitle"), list({set("title.visible", "true")}));
  EXPECT_EQ(run(title, MenuRoute::General, "showSubtitle"),
            list({set("subtitle.visible", "false")}));
  // A footnote of blanks would show nothing, so a placeholder text is written before it is made
  // visible.
  EXPECT_EQ(
      run(title, MenuRoute::General, "showFootnote"),
      list({set("footnote.text", "\"Enter footnote text\""), set("footnote.visible", "true")}));
  EXPECT_EQ(run(title, MenuRoute::General, "showTextBox"), "none");
}

TEST(MenuActionsGeneral, NewShadedRegions) {
  // With a fixed clock no test result depends on the time. The key also contains a counter, which
  // is why the region helper leaves it out of the comparison.
  const actions::keys::Clock fixed = [] { return std::uint64_t{1700000000000000000}; };
  auto region = [&](const Case& c, const char* action) -> std::string {
    const Context context{c.document, c.t, c.sel, c.facts};
    const auto command = actions::general(context, action, fixed);
    if (!command) return "none";
    // The record, without the generated key.
    const Value e = actions::edits_json(*command);
    // The record is the last edit; when the document has no collection yet, an edit that creates
    // it comes first.
    return plv_json::dump(e[e.size() - 1]["value"]);
  };
  Case line{doc(R"({"chartType":"line"})")};
  line.facts.category_count = 7;
  // The default covers the middle category alone: 7 / 2 gives index 3, at both ends. A single
  // category gives index 0, and with none there is nothing to shade.
  EXPECT_EQ(region(line, "showShadedCategories"),
            R"({"x":{"from":{"at":"before","category":3},"to":{"at":"after","category":3}}})");
  line.facts.category_count = 1;
  EXPECT_EQ(region(line, "showShadedCategories"),
            R"({"x":{"from":{"at":"before","category":0},"to":{"at":"after","category":0}}})");
  line.facts.category_count = 0;
  EXPECT_EQ(region(line, "showShadedCategories"), "none");
  line.facts.value_range = std::vector<Value>{Value(0), Value(100)};
  // By default the region runs from the middle of the range, 50 of 0 to 100, to the open end. It
  // works although the category count is still 0.
  EXPECT_EQ(region(line, "showShadedValueRange"), R"({"y":{"from":50,"to":{"end":"end"}}})");
  Case scatter{doc(R"({"chartType":"scatter"})")};
  scatter.facts.value_range = std::vector<Value>{Value(0), Value(100)};
  // Both directions are set: x spans the whole width, y the middle fifth of the range, 40 to 60.
  EXPECT_EQ(region(scatter, "showShadedArea"),
            R"({"x":{"from":{"end":"start"},"to":{"end":"end"}},"y":{"from":40,"to":60}})");
  Case pie{doc(R"({"chartType":"pie"})")};
  pie.facts.category_count = 7;
  // A pie has no category axis to shade, so the count of 7 does not help.
  EXPECT_EQ(region(pie, "showShadedCategories"), "none");
  // A document without regions first gets the collection.
  const Context context{line.document, line.t, line.sel, line.facts};
  // The collection must exist before a key can be set in it, so the order of the two edits
  // matters.
  const Value e = actions::edits_json(*actions::general(context, "showShadedValueRange", fixed));
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(plv_json::dump(e[0]), set("annotations.shadedRegions", "{}"));
  // A pending region at the pointer wins over the default.
  line.facts.pending_regions["values"] = doc(R"({"y":{"from":7,"to":9}})");
  EXPECT_EQ(region(line, "showShadedValueRange"), R"({"y":{"from":7,"to":9}})");
}

TEST(MenuActionsResets, GridlinesSizeKeyAndLabelResets) {
  const Value grid = doc(
      R"({"axes":{"left":{"gridlines":{"visible":true,"overrides":{"10":{"visible":false}}}},"bottom":{}}})");
  EXPECT_EQ(edits(actions::gridlines_toggle(grid, "left", false)),
            list({set("axes.left.gridlines.visible", "false"),
                  set("axes.left.gridlines.overrides", "{}")}));
  EXPECT_EQ(edits(actions::gridlines_toggle(grid, "bottom", true)), "none");

  // The current state decides, not the action's name: "yes" is truthy and is hidden, an existing
  // sizeKey without visible is shown. If there is no sizeKey at all, a full default record is
  // written. It takes its font from the legend text and falls back to Arial when that is empty.
  struct Row {
    const char* document;
    const char* action;
    std::string want;
  } keys[] = {
      {R"({"sizeKey":{"visible":true}})", "hideSizeKey", list({set("sizeKey.visible", "false")})},
      {R"({"sizeKey":{"visible":"yes"}})", "hideSizeKey", list({set("sizeKey.visible", "false")})},
      {R"({"sizeKey":{}})", "hideSizeKey", list({set("sizeKey.visible", "true")})},
      {R"({"legend":{"text":{"fontFamily":"Calibri"}}})", "showSizeKey",
       list({set(
           "sizeKey",
           R"({"mode":"wide","orientation":"horizontal","position":"topLeft","text":{"fontColor":"black","fontFamily":"Calibri","fontSize":11},"title":null,"values":null,"visible":true,"x":0,"y":0})")})},
      {R"({"legend":{"text":{"fontFamily":""}}})", "showSizeKey",
       list({set(
           "sizeKey",
           R"({"mode":"wide","orientation":"horizontal","position":"topLeft","text":{"fontColor":"black","fontFamily":"Arial","fontSize":11},"title":null,"values":null,"visible":true,"x":0,"y":0})")})},
      {R"({})", "showLegend", "none"},
  };
  for (const Row& r : keys)
    EXPECT_EQ(edits(actions::size_key_visibility(doc(r.document), r.action)), r.want) << r.document;

  namespace clear = actions::clear_data_label_visibility;
  // Clearing removes the visible key and then whatever became empty. Point 3 disappears, point 4
  // keeps its fontSize, and series 1, a plain number, is dropped.
  const Value sp = doc(R"({"0":{"3":{"visible":false},"4":{"visible":true,"fontSize":9}},"1":7})");
  EXPECT_EQ(plv_json::dump(clear::series_point(&sp)), R"({"0":{"4":{"fontSize":9}}})");
  EXPECT_EQ(plv_json::dump(clear::series_point(nullptr)), "{}");
  // Here visible sits one level deeper, inside dataLabel. Cell 0 is emptied and dropped, cell 1
  // keeps its colour, and cell 2 has no label settings and stays as it is. A null dataLabel (4)
  // survives. Of the cells that are not objects, the number 5 and the empty string are dropped and
  // "x" is kept.
  const Value cs = doc(
      R"({"2":{"0":{"dataLabel":{"visible":false}},"1":{"dataLabel":{"visible":true,"fontColor":"#000000"}},"2":{"fill":"#888888"},"3":5,"4":{"dataLabel":null},"5":"","6":"x"}})");
  EXPECT_EQ(
      plv_json::dump(clear::column_series(&cs)),
      R"({"2":{"1":{"dataLabel":{"fontColor":"#000000"}},"2":{"fill":"#888888"},"4":{"dataLabel":null},"6":"x"}})");
  // 0 and the empty string are falsy and count as no series at all, so no edit results. true and
  // the empty list pass through unchanged. A series collection that is an object is cleaned like a
  // list: cell 1 goes, the fill of cell 2 stays.
  struct Bar {
    const char* series;
    const char* want;
  } bars[] = {{"[]", "[]"},
              {"0", "none"},
              {"\"\"", "none"},
              {"true", "true"},
              {R"({"a":{"overrides":{"1":{"dataLabel":{"visible":false}},"2":{"fill":"red"}}}})",
               R"({"a":{"overrides":{"2":{"fill":"red"}}}})"}};
  for (const Bar& b : bars) {
    Value d = Value::object({{"bar", Value::object({{"series", plv_json::must_parse(b.series)}})}});
    const auto pair = clear::bar_series(d);
    // The second half of the pair is the new value for the series; the first is not checked here.
    EXPECT_EQ(pair ? plv_json::dump(pair->second) : "none", b.want) << b.series;
  }
}

TEST(MenuActionsRemovals, ElementsAndBreaks) {
  Case br{doc(
      R"({"axes":{"left":{"id":"primaryRange","breaks":[{"id":"b1","from":1},{"id":"b2","from":5}]}}})")};
  br.t = target({{"data-break-id", "b2"}});
  // The list is written back without b2. In the expected text "from" stands before "id" because
  // dump prints keys in sorted order, not in the order of the input.
  EXPECT_EQ(run(br, MenuRoute::Break, "removeAxisBreak"),
            list({set("axes.left.breaks", R"([{"from":1,"id":"b1"}])")}));
  br.t = target({{"data-break-id", "nope"}});
  EXPECT_EQ(run(br, MenuRoute::Break, "removeAxisBreak"), "none");
  br.t = target({{"data-break-id", ""}});
  // An empty id is treated like one that matches no break.
  EXPECT_EQ(run(br, MenuRoute::Break, "removeAxisBreak"), "none");

  Case lvl{doc(R"({"annotations":{"levelLines":{"k1":{"value":5}}}})")};
  lvl.t = target({{"data-level-line-id", "k1"}});
  EXPECT_NE(run(lvl, MenuRoute::LevelLine, "hideLevelLine"), "none");
  // The target still carries a level line id. The shaded region route does not accept it in place
  // of a region id, so nothing is removed.
  EXPECT_EQ(run(lvl, MenuRoute::ShadedRegion, "hideLevelLine"), "none");  // no region id
  lvl.t = target({});
  EXPECT_EQ(run(lvl, MenuRoute::LevelLine, "hideLevelLine"), "none");
}

TEST(MenuActionsAxes, AxisTitleLabelsAndSingleGridlines) {
  Case ax{doc(
      R"({"axes":{"left":{"axisTitle":{"visible":false,"text":"  "}},"bottom":{"axisTitle":{"text":"Sales"}},"right":{"visible":false}}})")};
  ax.t = target({}, {"contextMenu-axes-left"});
  // The class name tells which axis was clicked. Its title is just blanks, so a default text goes
  // in before the title is shown; the bottom axis below already has a text and needs one edit.
  EXPECT_EQ(run(ax, MenuRoute::Axes, "showAxisTitle"),
            list({set("axes.left.axisTitle.text", "\"Vertical axis\""),
                  set("axes.left.axisTitle.visible", "true")}));
  ax.t = target({}, {"contextMenu-axes-bottom"});
  EXPECT_EQ(run(ax, MenuRoute::Axes, "showAxisTitle"),
            list({set("axes.bottom.axisTitle.visible", "true")}));
  ax.t = target({}, {"contextMenu-axes-right"});
  // The right axis is hidden, so the hide action shows it.
  EXPECT_EQ(run(ax, MenuRoute::Axes, "hideYAxis"), list({set("axes.right.visible", "true")}));

  Case lbl{doc(R"({"chartType":"stackedBar","axes":{"left":{},"bottom":{}}})")};
  lbl.t = target(
      {{"data-axis-position", "left"}, {"data-value-original", "1000"}, {"data-label-index", "2"}});
  // The left axis holds values, so its label is stored under the value 1000 and the label index 2
  // is ignored.
  EXPECT_EQ(run(lbl, MenuRoute::AxisLabel, "hideAxisLabel"),
            list({set("axes.left.labels.overrides.byValue", R"({"1000":{"visible":false}})")}));
  // A band scale makes the bottom labels categories. They are stored by index, and the value 2020
  // is ignored.
  lbl.facts.category_scale = "band";
  lbl.t = target({{"data-axis-position", "bottom"},
                  {"data-value-original", "2020"},
                  {"data-label-index", "2"}});
  EXPECT_EQ(run(lbl, MenuRoute::AxisLabel, "hideAxisLabel"),
            list({set("axes.bottom.labels.overrides.byIndex.2.visible", "false")}));

  // Single gridlines: an override equal to the axis's settings is dropped.
  Case gl{doc(
      R"({"axes":{"left":{"gridlines":{"visible":true,"color":"#ccc","overrides":{"10":{"visible":false}}}}}})")};
  gl.t = target({{"data-tick-value", "10"}}, {"contextMenu-gridLine-left"});
  // Tick 10 would get visible:true, which the axis already says, so the entry is removed instead
  // of stored. Hiding differs from the axis and keeps its entry.
  EXPECT_EQ(run(gl, MenuRoute::Gridline, "showHorizontalGridlines"),
            list({set("axes.left.gridlines.overrides", "{}")}));
  EXPECT_EQ(run(gl, MenuRoute::Gridline, "hideHorizontalGridlines"),
            list({set("axes.left.gridlines.overrides", R"({"10":{"visible":false}})")}));
  // An axis label in the selection counts as well: its tickIndex 3 is used as the gridline key
  // next to tickValue 10. The keys are printed in text order, "10" before "3".
  gl.sel = {doc(R"({"type":"gridLine","position":"left","tickValue":10})"),
            doc(R"({"type":"axisLabel","position":"left","tickIndex":3})")};
  EXPECT_EQ(run(gl, MenuRoute::Gridline, "hideHorizontalGridlines"),
            list({set("axes.left.gridlines.overrides",
                      R"({"10":{"visible":false},"3":{"visible":false}})")}));
  gl.sel.clear();
  gl.t = target({{"data-tick-value", "abc"}}, {"contextMenu-gridLine-left"});
  // A tick value that is not a number gives no command.
  EXPECT_EQ(run(gl, MenuRoute::Gridline, "hideHorizontalGridlines"), "none");
}

TEST(MenuActionsLabels, RecognisedByLabelText) {
  Case pie{doc(R"({"chartType":"pie","pie":{"innerRadiusRatio":0}})")};
  // A ratio of 0 is a full pie with no hole for a text, so the hole is opened along with the
  // label.
  EXPECT_EQ(label(pie, "Add centre text"),
            list({set("pie.innerRadiusRatio", "0.5"),
                  set("pie.centerLabel", R"({"content":"total","visible":true})")}));
  // The hole is there now and stays as it is. The existing caption is kept while content and
  // visible are filled in.
  pie.document["pie"]["innerRadiusRatio"] = 0.6;
  pie.document["pie"]["centerLabel"] = doc(R"({"caption":"Total","visible":false})");
  EXPECT_EQ(
      label(pie, "Add centre text"),
      list({set("pie.centerLabel", R"({"caption":"Total","content":"total","visible":true})")}));
  EXPECT_EQ(label(pie, "Remove centre caption"), list({set("pie.centerLabel.caption", "\"\"")}));
  // A pie cannot draw direct labels: the row is left to its route.
  EXPECT_EQ(label(pie, "Show series labels"), "none");
  EXPECT_EQ(label(pie, "Hide key title"), list({set("sizeKey.titleVisible", "false")}));
  EXPECT_EQ(label(pie, "Something else"), "none");

  Case line{doc(R"({"chartType":"line","seriesData":[["h","a"],["s",1]]})")};
  // Series labels and legend are switched against each other in one command, so the names are not
  // shown twice.
  EXPECT_EQ(label(line, "Show series labels"),
            list({set("directLabels.visible", "true"), set("legend.visible", "false")}));
  // The document has no directLabels yet, so there is nothing to hide.
  EXPECT_EQ(label(line, "Hide series labels"), "none");
  line.document["directLabels"] = doc(
      R"({"visible":true,"overrides":{"0":{"manualPlacement":{"x":1}},"1":{"manualPlacement":1,"dy":2},"2":3}})");
  EXPECT_EQ(label(line, "Show legend"),
            list({set("directLabels.visible", "false"), set("legend.visible", "true")}));
  // Only the placement is taken out. Entry 0 held nothing else and goes, entry 1 keeps dy, and
  // entry 2, a plain number, is dropped.
  EXPECT_EQ(label(line, "Reset series label positions"),
            list({set("directLabels.overrides", R"({"1":{"dy":2}})")}));

  Case grid{doc(R"({"axes":{"left":{"gridlines":{"visible":true}}}})")};
  grid.t = target({}, {"contextMenu-gridLine", "contextMenu-gridLine-left"});
  EXPECT_EQ(label(grid, "Hide All Horizontal Gridlines"),
            list({set("axes.left.gridlines.visible", "false"),
                  set("axes.left.gridlines.overrides", "{}")}));

  Case total{doc(R"({"chartType":"clusteredBar","annotations":{"totals":{"visible":true}}})")};
  total.t =
      target({{"data-column-index", "4"}, {"data-series-index", "1"}}, {"contextMenu-totalLabel"});
  // In a clustered bar the total belongs to column 4 and series 1. For the stacked bar below, the
  // series of the same target is ignored and the path ends at the column.
  EXPECT_EQ(label(total, "Hide label"),
            list({set("annotations.totals.overrides.4.1.visible", "false")}));
  total.document["chartType"] = "stackedBar";
  EXPECT_EQ(label(total, "Hide label"),
            list({set("annotations.totals.overrides.4.visible", "false")}));
}

TEST(MenuActionsTerms, PointVisibilityAndSelectedValues) {
  // A state equal to the series default is not stored: the entry is removed and empty parents go
  // with it, leaving {}. A state that differs is written out. Where the path meets something that
  // is not an object, such as 5, "x" or a list, the overrides stay untouched.
  struct Row {
    const char* overrides;
    bool visible;
    bool series_default;
    const char* want;
  } rows[] = {
      {R"({"0":{"2":{"visible":false}}})", true, true, "{}"},
      {R"({"0":{"2":{"visible":false}}})", true, false, R"({"0":{"2":{"visible":true}}})"},
      {R"({})", false, true, R"({"0":{"2":{"visible":false}}})"},
      {R"({"0":5})", false, true, R"({"0":5})"},
      {R"({"0":{"2":"x"}})", false, true, R"({"0":{"2":"x"}})"},
      {R"([1])", false, true, R"([1])"},
  };
  for (const Row& r : rows) {
    Value o = doc(r.overrides);
    actions::point_visibility(o, "0", "2", r.visible, r.series_default);
    EXPECT_EQ(plv_json::dump(o), r.want) << r.overrides;
  }
  const Value stacked = doc(R"({"chartType":"stackedBar"})");
  const Value clustered = doc(R"({"chartType":"clusteredBar"})");
  const Target t;
  const std::vector<Value> sel;
  const SceneFacts f;
  // A null pointer means that no series was passed. A stacked chart then answers null and a
  // clustered one series 0. A pointer to a JSON null is a different input and gives null back.
  EXPECT_TRUE(actions::selected_series(Context{stacked, t, sel, f}, nullptr).is_null());
  EXPECT_EQ(plv_json::dump(actions::selected_series(Context{clustered, t, sel, f}, nullptr)), "0");
  const Value two = 2;
  const Value null = nullptr;
  EXPECT_EQ(plv_json::dump(actions::selected_series(Context{stacked, t, sel, f}, &null)), "null");
  // The second value wins when it is there; a JSON null and a null pointer both fall back to the
  // first.
  EXPECT_EQ(plv_json::dump(actions::selected_pair(Value(1), &two)), "2");
  EXPECT_EQ(plv_json::dump(actions::selected_pair(Value(1), &null)), "1");
  EXPECT_EQ(plv_json::dump(actions::selected_pair(Value(1), nullptr)), "1");
}

TEST(MenuActionsKeys, FixedClockRepeatsAndTakenKeysAreSkipped) {
  // Static storage lets the lambda below use t without a capture.
  static constexpr std::uint64_t t = 1700000000123456789ULL;
  // The same clock and counter give the same key on every run.
  EXPECT_EQ(actions::keys::mix(t, 0), actions::keys::mix(t, 0));
  EXPECT_NE(actions::keys::mix(t, 0), actions::keys::mix(t, 1));
  EXPECT_EQ(actions::keys::mix(t, 0).size(), 10u);
  // A million keys of one clock tick do not repeat.
  std::vector<std::uint64_t> packed;
  packed.reserve(1000000);
  for (std::uint64_t c = 0; c < 1000000; ++c) {
    // Packs the characters of a key into one number, which is cheaper to sort than a million
    // strings. Equal keys always give equal numbers, so a repeated key could not go unnoticed.
    std::uint64_t v = 0;
    for (char ch : actions::keys::mix(t, c))
      v = v * 62 + static_cast<std::uint64_t>(static_cast<unsigned char>(ch));
    packed.push_back(v);
  }
  std::sort(packed.begin(), packed.end());
  // Sorting puts equal numbers side by side, so comparing neighbours is enough.
  EXPECT_EQ(std::adjacent_find(packed.begin(), packed.end()), packed.end());

  const actions::keys::Clock fixed = [] { return t; };
  for (const char* collection :
       {"annotations.cagrs", "annotations.differenceArrows", "annotations.levelArrows",
        "annotations.levelLines", "annotations.shadedRegions"}) {
    // The counter is shared by everything in the process and other tests move it on, so its value
    // is read here and not assumed. Nothing may draw a key between this line and the unique_key
    // call, or the prediction is wrong.
    const std::uint64_t next = actions::keys::COUNTER.load();
    const std::string taken = actions::keys::mix(t, next);
    Value d = Value::object();
    const std::string path(collection);
    // Occupies the very key that would be handed out next, in one collection at a time. The name
    // after the dot is the member of annotations.
    d["annotations"][path.substr(path.find('.') + 1)][taken] = Value::object();
    const std::string key = actions::unique_key(d, fixed);
    EXPECT_NE(key, taken) << collection;
    // The clock stands still, so the way past a taken key is the counter: one step on, and the
    // next key is free.
    EXPECT_EQ(key, actions::keys::mix(t, next + 1)) << collection;
  }
  // Break ids count too: a new break must not take an existing one's id.
  const std::uint64_t next = actions::keys::COUNTER.load();
  Value d = Value::object();
  d["axes"]["left"]["breaks"] =
      Value::array({Value::object({{"id", actions::keys::mix(t, next)}})});
  EXPECT_EQ(actions::unique_key(d, fixed), actions::keys::mix(t, next + 1));
}

// Runs the command on a document and compares the outcome, where the other tests in the file
// compare the edits. Labels on means legend off, and the other way round.
TEST(DirectLabelsVisible, LabelsAndLegendReplaceEachOther) {
  struct {
    bool visible;
    const char* before;
    const char* after;
  } cases[] = {
      {true, R"({"legend":{"visible":true}})",
       R"({"directLabels":{"visible":true},"legend":{"visible":false}})"},
      {true, R"({"legend":{"visible":false}})",
       R"({"directLabels":{"visible":true},"legend":{"visible":false}})"},
      {false, R"({"directLabels":{"visible":true}})",
       R"({"directLabels":{"visible":false},"legend":{"visible":true}})"},
  };
  for (const auto& c : cases) {
    auto command = actions::direct_labels_visible(c.visible);
    // Two writes, also when the legend is already as it should be.
    EXPECT_EQ(command.writes.size(), 2u);
    Value doc = plv_json::must_parse(c.before);
    plv_pptx_ui_model::commands::Host host;
    // Changes doc in place. A directLabels or legend entry that the document does not have yet is
    // created by the writes, as the expected texts show.
    command.execute(doc, host);
    EXPECT_EQ(plv_json::dump(doc), c.after);
  }
}

}  // namespace menus_actions_test
