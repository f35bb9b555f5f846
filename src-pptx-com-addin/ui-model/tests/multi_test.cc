/*
 * Checks multi::fan, which turns one menu edit on several selected chart elements into a single
 * undivided answer: not a multi-selection edit, handled with nothing to write, or a command. The
 * local fan wrapper flattens that answer into strings through leaves, so expectations fix both the
 * edits and their order. The document, the selected ids and the category and series counts
 * together decide whether a value goes to single elements, to a series or to the whole chart.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/multi.h"

namespace multi_test {

using plv_json::Value;
using namespace plv_pptx_ui_model;
namespace multi = menus::multi;
using Strings = std::vector<std::string>;

Value doc(const char* text) { return plv_json::must_parse(text); }

// Walks nested composites depth first, so the strings come out in command order. A deletion is
// "-path" and a write is "path=" followed by the value as JSON. A body of another kind adds
// nothing.
void leaves(const commands::Command& c, Strings& out) {
  if (const auto* e = std::get_if<commands::Edits>(&c.body)) {
    for (const auto& edit : e->edits)
      out.push_back(edit.kind == commands::Edit::Kind::Delete
                        ? "-" + edit.path
                        : edit.path + "=" + plv_json::dump(edit.value));
  } else if (const auto* comp = std::get_if<commands::Composite>(&c.body)) {
    for (const auto& sub : comp->commands) leaves(sub, out);
  }
}

// "not multi", "no command", or the leaves of the command.
Strings fan(const Value& d, const Strings& ids, std::uint64_t categories, std::uint64_t series,
            const char* path, const Value& value) {
  auto o = multi::fan(d, ids, categories, series, path, value);
  // The two empty outcomes must stay apart: NotMulti declines the edit, while Handled without a
  // command accepts it and has nothing to change.
  if (std::holds_alternative<multi::NotMulti>(o)) return {"not multi"};
  const auto& h = std::get<multi::Handled>(o);
  if (!h.command) return {"no command"};
  Strings out;
  leaves(*h.command, out);
  return out;
}

TEST(Multi, SelectionKinds) {
  const Value line = doc(R"({"chartType":"line"})");
  // Line and area ids mixed in one selection are declined, and so is a single id in the next
  // check.
  EXPECT_EQ(fan(line, {"line-series-0", "area-series-1"}, 3, 2, "line.seriesColor", "red"),
            (Strings{"not multi"}));
  EXPECT_EQ(fan(line, {"line-series-0"}, 3, 2, "line.seriesColor", "red"), (Strings{"not multi"}));
  // The rgb() colour is stored as hex. Index 2 is accepted although the series count passed is 2,
  // so ids are not checked against that count here.
  EXPECT_EQ(fan(line, {"line-series-0", "line-series-2"}, 3, 2, "line.seriesColor", "rgb(1,2,3)"),
            (Strings{R"(legend.colors.0="#010203")", R"(legend.colors.2="#010203")"}));
  // A value of the wrong type is declined, as is an unknown path below.
  EXPECT_EQ(fan(line, {"line-series-0", "line-series-2"}, 3, 2, "line.seriesColor", 5),
            (Strings{"not multi"}));
  EXPECT_EQ(fan(line, {"line-series-0", "line-series-2"}, 3, 2, "line.unknown", "x"),
            (Strings{"not multi"}));
}

TEST(Multi, AreaColourResetsFills) {
  // After the colours come the fill resets, written once for the chart and not per series. The
  // strokeOpacity differs from 1 by a tiny amount and causes no write.
  const Value d =
      doc(R"({"chartType":"stackedArea100","area":{"fillOpacity":0.5,"fillType":"gradient",
    "strokeOpacity":1.0000000001}})");
  EXPECT_EQ(fan(d, {"area-series-0", "area-series-1"}, 3, 2, "line.seriesColor", "#aaaaaa"),
            (Strings{R"(legend.colors.0="#aaaaaa")", R"(legend.colors.1="#aaaaaa")",
                     R"(area.fillType="solid")", "area.fillOpacity=0.6"}));
}

TEST(Multi, SmoothnessStrokeAndDrawPoints) {
  const Value d = doc(R"({"chartType":"line"})");
  // A single true becomes two settings for each series, the curve type and its parameter.
  EXPECT_EQ(
      fan(d, {"line-series-0", "line-series-1"}, 3, 2, "line.smoothness.any", true),
      (Strings{R"(line.overrides.0.curveType="cardinal")", "line.overrides.0.curveParameter=0.85",
               R"(line.overrides.1.curveType="cardinal")",
               "line.overrides.1.curveParameter=0.85"}));
  EXPECT_EQ(fan(d, {"line-series-0", "line-series-1"}, 3, 2, "line.smoothness.any", "yes"),
            (Strings{"not multi"}));
  // Smoothness is declined for area series, although the same ids accept drawPoints further down.
  EXPECT_EQ(fan(d, {"area-series-0", "area-series-1"}, 3, 2, "line.smoothness.any", true),
            (Strings{"not multi"}));
  // A stroke style is "width|dash". Without the bar it is accepted but writes nothing; "2|4" gives
  // width 2 and dash "4".
  EXPECT_EQ(fan(d, {"line-series-0", "line-series-1"}, 3, 2, "line.strokeStyle", "2"),
            (Strings{"no command"}));
  EXPECT_EQ(fan(d, {"line-series-0", "line-series-1"}, 3, 2, "line.strokeStyle", "2|4"),
            (Strings{"line.overrides.0.width=2", R"(line.overrides.0.strokeDashArray="4")",
                     "line.overrides.1.width=2", R"(line.overrides.1.strokeDashArray="4")"}));
  // The ids pick the config: these writes go to area even though the path and the chart type both
  // say line.
  EXPECT_EQ(fan(d, {"area-series-0", "area-series-3"}, 3, 2, "line.drawPoints.x", true),
            (Strings{"area.overrides.0.drawPoints=true", "area.overrides.3.drawPoints=true"}));
}

TEST(Multi, PieSlices) {
  const Value d = doc(
      R"({"chartType":"pie","pie":{"overrides":{"0":{"stroke":"#1","explode":0.1},"1":{"strokeWidth":2}}}})");
  // With three of three slices selected the colour goes to the shared pie.line. The slices' own
  // stroke settings and the series stroke lists are cleared with it, or they would still hold
  // older values. Slice 0 keeps its explode, while slice 1 had just a strokeWidth and its override
  // disappears.
  EXPECT_EQ(
      fan(d, {"pie-0", "pie-1", "pie-2"}, 1, 3, "fillAndStroke.strokeColor", "#123456"),
      (Strings{
          R"(pie={"line":{"color":"#123456"},"overrides":{"0":{"explode":0.1}},"seriesStrokeDashArrays":[],"seriesStrokeWidths":[],"seriesStrokes":[]})"}));
  EXPECT_EQ(
      fan(d, {"pie-0", "pie-1", "pie-2"}, 1, 3, "fillAndStroke.resetStroke", nullptr),
      (Strings{
          R"(pie={"line":{"color":"#ffffff","dashArray":"","width":0},"overrides":{"0":{"explode":0.1}},"seriesStrokeDashArrays":[],"seriesStrokeWidths":[],"seriesStrokes":[]})"}));
  // Two slices against a series count of 1 do not count as the whole pie. The colour is merged
  // into both overrides, so explode and strokeWidth survive, and the overrides object is written
  // in one edit.
  EXPECT_EQ(
      fan(d, {"pie-0", "pie-1"}, 1, 1, "fillAndStroke.strokeColor", "#123456"),
      (Strings{
          R"(pie.overrides={"0":{"explode":0.1,"stroke":"#123456"},"1":{"stroke":"#123456","strokeWidth":2}})"}));
  // The reset strips stroke and strokeWidth from the chosen slices. Slice 1 is left empty and is
  // dropped.
  EXPECT_EQ(fan(d, {"pie-0", "pie-1"}, 1, 3, "fillAndStroke.resetStroke", nullptr),
            (Strings{R"(pie.overrides={"0":{"explode":0.1}})"}));
  EXPECT_EQ(fan(d, {"pie-0", "pie-1"}, 1, 3, "fillAndStroke.strokeStyle", "nope"),
            (Strings{"not multi"}));
}

TEST(Multi, PointMarkers) {
  const Value d = doc(
      R"({"chartType":"line","line":{"pointMarker":{"overrides":{"0":{"1":{"radius":3}},"1":{"0":{"radius":2,"x":1}}},
    "series":{"1":{"radius":4},"0":{"shape":"c"}}}}})");
  // Ids are linePoint-series-category, and these six are the full grid of 2 series by 3
  // categories.
  const Strings all = {"linePoint-0-0", "linePoint-0-1", "linePoint-0-2",
                       "linePoint-1-0", "linePoint-1-1", "linePoint-1-2"};
  // The full grid writes one chart-wide radius and deletes the radius stored for single points and
  // series. Other keys next to them, such as "x" and "shape", are not touched.
  EXPECT_EQ(
      fan(d, all, 3, 2, "fillAndStroke.size", 5),
      (Strings{"line.pointMarker.radius=5", "-line.pointMarker.overrides.0.1.radius",
               "-line.pointMarker.overrides.1.0.radius", "-line.pointMarker.series.1.radius"}));
  // The three points of series 1 make a full series, so the write goes one level lower. The radius
  // of point 0.1 stays because it belongs to series 0.
  EXPECT_EQ(
      fan(d, {"linePoint-1-0", "linePoint-1-1", "linePoint-1-2"}, 3, 2, "fillAndStroke.size", 5),
      (Strings{"line.pointMarker.series.1.radius=5", "-line.pointMarker.overrides.1.0.radius"}));
  // Two of three categories are not a full series, so each point gets its own override.
  EXPECT_EQ(fan(d, {"linePoint-1-0", "linePoint-1-2"}, 3, 2, "fillAndStroke.size", 5),
            (Strings{"line.pointMarker.overrides.1.0.radius=5",
                     "line.pointMarker.overrides.1.2.radius=5"}));
  EXPECT_EQ(fan(doc(R"({"chartType":"clusteredBar"})"), {"linePoint-1-0", "linePoint-1-2"}, 3, 2,
                "fillAndStroke.size", 5),
            (Strings{"not multi"}));
}

// An outline needs a colour and a width above 0: a press on one half gives
// each point without the other half the one the card shows, point by point
// ("series-point" ids).
TEST(Multi, ScatterOutlineHalvesBringTheOtherHalf) {
  const char* scatter =
      R"({"chartType":"scatter","legend":{"colors":["#ff0000"]},
    "scatter":{"seriesStrokeWidths":[0,2],"seriesStrokes":[null,"#abc"],"overrides":{"4":{"strokeWidth":0.5}}}})";
  const char* bubble = R"({"chartType":"bubble","scatter":{"seriesStrokeWidths":[0]}})";
  struct Case {
    const char* document;
    Strings ids;
    const char* path;
    Value value;
    Strings writes;
  };
  // Point 0-1 has series width 0 and gets width 1 with the colour. Point 1-2 has width 2 from its
  // series and point 4 has 0.5 of its own, so neither needs one. For the style "3|5,5", point 0-1
  // has no stroke and gets a colour, while 1-2 keeps "#abc". A width of 0 draws no outline and
  // brings no colour.
  const Case cases[] = {
      {scatter, {"0-1", "1-2", "0-4"}, "fillAndStroke.strokeColor", "#123456",
       {R"(scatter.overrides.1.stroke="#123456")", "scatter.overrides.1.strokeWidth=1",
        R"(scatter.overrides.2.stroke="#123456")", R"(scatter.overrides.4.stroke="#123456")"}},
      {scatter, {"0-1", "1-2"}, "fillAndStroke.strokeStyle", "3|5,5",
       {"scatter.overrides.1.strokeWidth=3", R"(scatter.overrides.1.strokeDashArray="5,5")",
        R"x(scatter.overrides.1.stroke="rgb(199, 0, 0)")x", "scatter.overrides.2.strokeWidth=3",
        R"(scatter.overrides.2.strokeDashArray="5,5")"}},
      {scatter, {"0-1", "0-3"}, "fillAndStroke.strokeStyle", "0|",
       {"scatter.overrides.1.strokeWidth=0", R"(scatter.overrides.1.strokeDashArray="")",
        "scatter.overrides.3.strokeWidth=0", R"(scatter.overrides.3.strokeDashArray="")"}},
      {bubble, {"0-0", "0-1"}, "fillAndStroke.strokeColor", "#123456",
       {R"(scatter.overrides.0.stroke="#123456")", "scatter.overrides.0.strokeWidth=1",
        R"(scatter.overrides.1.stroke="#123456")", "scatter.overrides.1.strokeWidth=1"}},
      {bubble, {"0-0", "0-1"}, "fillAndStroke.strokeStyle", "2|",
       {"scatter.overrides.0.strokeWidth=2", R"(scatter.overrides.0.strokeDashArray="")",
        "scatter.overrides.1.strokeWidth=2", R"(scatter.overrides.1.strokeDashArray="")"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fan(doc(c.document), c.ids, 0, 0, c.path, c.value), c.writes)
        << c.document << " " << c.path;
}

TEST(Multi, ScatterPointsAndConnectors) {
  const Value s = doc(R"({"chartType":"scatter","scatter":{"overrides":{"7":{"stroke":"#1"}}}})");
  // Overrides are keyed by the point alone, so 3-7 and 5-7 write the same path twice. Repeated
  // writes are not merged.
  EXPECT_EQ(fan(s, {"3-7", "5-7"}, 0, 0, "fillAndStroke.fillColor", "#222222"),
            (Strings{R"(scatter.overrides.7.color="#222222")",
                     R"(scatter.overrides.7.color="#222222")"}));
  // No colour is stored for these points, so the reset has nothing to delete. The stroke reset
  // below deletes just the one key that exists.
  EXPECT_EQ(fan(s, {"3-7", "5-8"}, 0, 0, "fillAndStroke.resetColor", nullptr),
            (Strings{"no command"}));
  EXPECT_EQ(fan(s, {"3-7", "5-8"}, 0, 0, "fillAndStroke.resetStroke", nullptr),
            (Strings{"-scatter.overrides.7.stroke"}));
  // These ids carry no chart name, so the chart type has to tell whether they mean scatter points.
  EXPECT_EQ(fan(doc(R"({"chartType":"line"})"), {"3-7", "5-7"}, 0, 0, "fillAndStroke.fillColor",
                "#222222"),
            (Strings{"not multi"}));
  const Value w = doc(
      R"({"chartType":"waterfall","waterfall":{"connectorOverrides":{"1":{"connectorColor":"#1"}}}})");
  // The whole override is written back with the new keys merged in, which is why connector 1 keeps
  // its connectorColor.
  EXPECT_EQ(
      fan(w, {"waterfallConnector-1", "waterfallConnector-2"}, 0, 0,
          "waterfallConnector.strokeStyle", "2|4,4"),
      (Strings{
          R"(waterfall.connectorOverrides.1={"connectorColor":"#1","connectorDasharray":"4,4","connectorWidth":2})",
          R"(waterfall.connectorOverrides.2={"connectorDasharray":"4,4","connectorWidth":2})"}));
  // The text after the first dash is read as a signed number, so a double dash means connector -1,
  // a key separate from connector 1.
  EXPECT_EQ(fan(w, {"waterfallConnector--1", "waterfallConnector-2"}, 0, 0,
                "waterfallConnector.lineColor", "#3"),
            (Strings{R"(waterfall.connectorOverrides.-1={"connectorColor":"#3"})",
                     R"(waterfall.connectorOverrides.2={"connectorColor":"#3"})"}));
  // A width that is not a number declines the edit here, unlike the line style without a bar,
  // which was accepted with no command.
  EXPECT_EQ(fan(w, {"waterfallConnector-1", "waterfallConnector-2"}, 0, 0,
                "waterfallConnector.strokeStyle", "x|"),
            (Strings{"not multi"}));
}

}  // namespace multi_test
