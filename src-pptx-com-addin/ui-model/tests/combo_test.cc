/*
 * Checks the rules for charts that mix bars and lines: which type and axis each series has, what
 * the panel offers, and which writes a change produces. Series index n stands for row n + 1 of
 * seriesData, as the first row is the header. writes_of() turns a command into "path=value"
 * strings, so the tests pin the order of the writes too. A type change stores the series type
 * first, then repairs annotations and axis bindings, and sets chartType last where the chart as a
 * whole changes.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/combo.h"

namespace combo_test {

using plv_json::Value;
using namespace plv_pptx_ui_model;
namespace combo = menus::combo;
using Strings = std::vector<std::string>;

Value doc(const char* text) { return plv_json::must_parse(text); }

// An absent command becomes the single entry "none", which keeps it apart from a command whose
// write list is empty.
Strings writes_of(const std::optional<commands::Command>& c) {
  if (!c) return {"none"};
  Strings out;
  for (const auto& w : c->writes) out.push_back(w.path + "=" + plv_json::dump(w.value));
  return out;
}

// In a combo without stored types the first series counts as a line and the next as a bar.
TEST(Combo, PanelTypesAndFallbacks) {
  const Value plain = doc(R"({"chartType":"combo","seriesData":[[],[],[],[]]})");
  EXPECT_EQ(combo::panel_type(plain, 0), "line");
  EXPECT_EQ(combo::panel_type(plain, 1), "bar");
  const Value based =
      doc(R"({"chartType":"combo","combo":{"baseChartType":"line","seriesTypes":{"2":"area"}},
    "seriesData":[[],[],[],[]]})");
  // With no entry of its own, series 1 takes baseChartType from series_type, but panel_type still
  // gives "bar". The two functions therefore can't be swapped for one another.
  EXPECT_EQ(combo::series_type(based, 1), "line");
  EXPECT_EQ(combo::panel_type(based, 1), "bar");
  EXPECT_EQ(combo::series_type(based, 2), "area");
  // The pair stands for a type not yet stored. It wins over the "area" held in the document.
  EXPECT_EQ(combo::series_type(based, 2, std::make_pair(std::uint64_t{2}, std::string("bar"))),
            "bar");
  EXPECT_EQ(combo::panel_type(doc(R"({"chartType":"stackedBar"})"), 0), "bar");
  EXPECT_TRUE(combo::shows_axis_column(plain));
  // Only the header row is present, so there is no series to assign to an axis.
  EXPECT_FALSE(combo::shows_axis_column(doc(R"({"chartType":"combo","seriesData":[[]]})")));
  EXPECT_TRUE(combo::shows_type_column(doc(R"({"chartType":"clusteredBar"})")));
  EXPECT_FALSE(combo::shows_type_column(doc(R"({"chartType":"pie"})")));
  // For a bar series the toggle shows the bar layout, with "stacked" as the fallback when none is
  // stored; a line series shows "line".
  EXPECT_EQ(combo::type_toggle_value(
                doc(R"({"chartType":"combo","combo":{"barLayout":"clustered"}})"), 1),
            "clustered");
  EXPECT_EQ(combo::type_toggle_value(plain, 1), "stacked");
  EXPECT_EQ(combo::type_toggle_value(plain, 0), "line");
}

TEST(Combo, AxisOptionsAndRoles) {
  auto labels = [](const std::vector<combo::AxisOption>& o) {
    Strings out;
    for (const auto& x : o) out.push_back(x.value + ":" + x.label);
    return out;
  };
  // Options follow the sides, left before right, and each carries the id of the axis found there.
  // Swapping the ids swaps the values but not the labels.
  EXPECT_EQ(labels(combo::axis_toggle_options(
                doc(R"({"axes":{"right":{"id":"primaryRange"},"left":{"id":"secondaryRange"}}})"))),
            (Strings{"secondaryRange:Left axis", "primaryRange:Right axis"}));
  EXPECT_EQ(labels(combo::axis_toggle_options(
                doc(R"({"axes":{"left":{"id":"primaryRange"},"right":{"id":"secondaryRange"}}})"))),
            (Strings{"primaryRange:Left axis", "secondaryRange:Right axis"}));
  const Value d =
      doc(R"({"axes":{"right":{"id":"secondaryRange","boundSeries":[2,-1,1.5,"3",0]}}})");
  // Only whole, non-negative numbers count as series indices: -1, 1.5 and the string "3" are
  // skipped, and the stored order is kept.
  EXPECT_EQ(combo::bound(d, "right"), (std::vector<std::uint64_t>{2, 0}));
  EXPECT_EQ(combo::series_axis_role(d, 2), "secondaryRange");
  // A series not listed on the secondary axis belongs to the primary one.
  EXPECT_EQ(combo::series_axis_role(d, 1), "primaryRange");
}

TEST(Combo, BindingSeriesToTheSecondaryAxis) {
  const Value d = doc(R"({"chartType":"line","seriesData":[[],["a"],["b"]],
    "axes":{"left":{"id":"primaryRange"},"right":{"id":"secondaryRange","boundSeries":[]}}})");
  EXPECT_EQ(writes_of(combo::bind_series_to_axes(d, {0}, "secondaryRange")),
            (Strings{"axes.right.boundSeries=[0]", "axes.right.visible=true",
                     "axes.right.enabled=true"}));
  // Both series move to the right, which leaves the primary axis without any, so it is switched
  // off in the same command.
  EXPECT_EQ(
      writes_of(combo::bind_series_to_axes(d, {0, 1}, "secondaryRange")),
      (Strings{"axes.right.boundSeries=[0,1]", "axes.right.visible=true", "axes.right.enabled=true",
               "axes.left.visible=false", "axes.left.enabled=false"}));
  const Value bound = doc(
      R"({"axes":{"right":{"id":"secondaryRange","boundSeries":[1]}},"seriesData":[[],[],[]]})");
  // A series already bound there, a document without axes and an empty selection each give no
  // command, so no empty step is offered for running.
  EXPECT_EQ(writes_of(combo::bind_series_to_axes(bound, {1}, "secondaryRange")), (Strings{"none"}));
  EXPECT_EQ(writes_of(combo::bind_series_to_axes(doc("{}"), {1}, "secondaryRange")),
            (Strings{"none"}));
  EXPECT_EQ(writes_of(combo::bind_series_to_axes(bound, {}, "secondaryRange")), (Strings{"none"}));
}

// The first line in a pure bar chart turns it into a combo. The former type and its bar layout are
// stored with it, so they are not lost when chartType changes.
TEST(Combo, TypeChangeToLineMakesACombination) {
  const Value d = doc(R"({"chartType":"stackedBar","seriesData":[[],["a"],["b"],["c"]]})");
  EXPECT_EQ(writes_of(combo::series_type_change(d, 2, "line")),
            (Strings{R"(combo.seriesTypes.2="line")", R"(combo.baseChartType="stackedBar")",
                     R"(combo.barLayout="stacked")", R"(chartType="combo")"}));
}

// Series 0 was the only line, so the chart stops being a combo and becomes clusteredBar. The arrow
// started at series 0 but had no end series, so it gains endSeries 0; the cagr already has both
// and needs no write. The secondary axis loses its only series and is switched off.
TEST(Combo, LastLineToClusteredBar) {
  const Value d = doc(R"({"chartType":"combo","seriesData":[[],["a"],["b"]],
    "combo":{"seriesTypes":{"0":"line","1":"bar"},"barLayout":"stacked"},
    "axes":{"left":{"id":"primaryRange"},"right":{"id":"secondaryRange","boundSeries":[0]}},
    "annotations":{"differenceArrows":{"d":{"start":1,"end":2,"startSeries":0}},"cagrs":{"c":{"startSeries":1,"endSeries":1}}}})");
  EXPECT_EQ(
      writes_of(combo::series_type_change(d, 0, "bar", std::string("clustered"))),
      (Strings{
          R"(combo.seriesTypes.0="bar")", R"(combo.barLayout="clustered")",
          R"(annotations.differenceArrows={"d":{"end":2,"endSeries":0,"start":1,"startSeries":0}})",
          "axes.right.boundSeries=[]", "axes.right.visible=false", "axes.right.enabled=false",
          R"(chartType="clusteredBar")"}));
}

// Stacked bars have no separate bar to anchor to, so series anchors are set to null. The cagr "p"
// starts and ends at category 2 and would then have no span, so it is dropped, while "q" runs from
// 1 to 3 and stays.
TEST(Combo, StackedLayoutDropsPointArrowsAndAnchors) {
  const Value d = doc(R"({"chartType":"combo","seriesData":[[],["a"],["b"]],
    "combo":{"seriesTypes":{"0":"line","1":"bar"},"barLayout":"clustered"},
    "annotations":{"cagrs":{"p":{"start":2,"end":2},"q":{"start":1,"end":3,"startSeries":1}}}})");
  Strings w = writes_of(combo::series_type_change(d, 0, "bar", std::string("stacked")));
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[2],
            R"(annotations.cagrs={"q":{"end":3,"endSeries":null,"start":1,"startSeries":null}})");
}

// No bar is left, so the difference arrows are cleared. The cagrs are already empty and get no
// write.
TEST(Combo, LastShownBarToLineClearsArrows) {
  const Value d = doc(R"({"chartType":"combo","seriesData":[[],["a"],["b"]],
    "combo":{"seriesTypes":{"0":"line","1":"bar"}},
    "annotations":{"differenceArrows":{"d":{}},"cagrs":{}}})");
  EXPECT_EQ(writes_of(combo::series_type_change(d, 1, "line")),
            (Strings{R"(combo.seriesTypes.1="line")", "annotations.differenceArrows={}",
                     R"(chartType="line")"}));
}

TEST(Combo, ResolveWrites) {
  // No series has a stored type, so there is nothing to settle.
  EXPECT_TRUE(
      combo::resolve_writes(doc(R"({"chartType":"combo","combo":{"seriesTypes":{}}})")).empty());
  auto paths = [](const combo::Writes& w) {
    Strings out;
    for (const auto& x : w) out.push_back(x.path + "=" + plv_json::dump(x.value));
    return out;
  };
  // Both series are lines, so the chart becomes a line chart, and the clustered bars it came from
  // are kept as base type and layout.
  EXPECT_EQ(paths(combo::resolve_writes(doc(R"({"chartType":"clusteredBar","seriesData":[[],[],[]],
    "combo":{"seriesTypes":{"0":"line","1":"line"}}})"))),
            (Strings{R"(combo.baseChartType="clusteredBar")", R"(combo.barLayout="clustered")",
                     R"(chartType="line")"}));
  // The stored layout decides which bar type a combo of bars becomes. It is already present, so
  // only chartType is written.
  EXPECT_EQ(paths(combo::resolve_writes(doc(R"({"chartType":"combo","seriesData":[[]],
    "combo":{"seriesTypes":{"0":"bar"},"barLayout":"clustered"}})"))),
            (Strings{R"(chartType="clusteredBar")"}));
  // A line chart whose only series is stored as a bar becomes a bar chart. No layout is given, so
  // the stacked form is used.
  EXPECT_EQ(paths(combo::resolve_writes(doc(R"({"chartType":"line","seriesData":[[],[]],
    "combo":{"seriesTypes":{"0":"bar"}}})"))),
            (Strings{R"(combo.baseChartType="stackedBar")", R"(chartType="stackedBar")"}));
}

}  // namespace combo_test
