/*
 * Checks the commands that the chart_writes builders make for a chart document. Each test parses a
 * small JSON document, passes it to a builder, and looks either at the edits inside the returned
 * command or at the document after running it. leaves() flattens a command tree into ordered
 * "path=value" strings, so a test can pin which edits are made and in what sequence. run()
 * executes the command on a copy, so one constant document can serve several builders. chart_type
 * and orientation return an optional that is empty when the change is refused, which is why their
 * results are dereferenced before use.
 */
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/label_style.h"
#include "plv_pptx_ui_model/path.h"

namespace chart_writes_test {

using plv_json::Value;
using namespace plv_pptx_ui_model;
using commands::Command;
using commands::Composite;
using commands::Edits;
namespace cw = menus::chart_writes;

Value doc(const char* text) { return plv_json::must_parse(text); }

// The leaf commands of a command tree, each as "path=value" of its one edit.
void leaves(const Command& c, std::vector<std::string>& out) {
  // get_if yields null when the body holds another alternative, so a body that is neither Edits
  // nor Composite adds nothing to the list.
  if (const auto* e = std::get_if<Edits>(&c.body)) {
    for (const auto& edit : e->edits) {
      // Only a Delete gets the "-" mark and loses its value. The other edit kinds print alike as
      // path=value, so this text cannot tell a set from an append.
      std::string kind = edit.kind == commands::Edit::Kind::Delete ? "-" : "";
      out.push_back(
          kind + edit.path +
          (edit.kind == commands::Edit::Kind::Delete ? "" : "=" + plv_json::dump(edit.value)));
    }
  } else if (const auto* comp = std::get_if<Composite>(&c.body)) {
    // Children are visited depth first in list order, so the strings come out in the order in
    // which the composite holds its edits.
    for (const auto& sub : comp->commands) leaves(sub, out);
  }
}
std::vector<std::string> leaves(const Command& c) {
  std::vector<std::string> out;
  leaves(c, out);
  return out;
}

// The command is taken by value because execute changes it: an Edits body records its undo list
// while running. The document is copied too, so the caller's constant stays usable for the next
// builder.
Value run(const Value& d, Command c) {
  Value copy = d;
  commands::Host host;
  c.execute(copy, host);
  return copy;
}

// An empty optional means there is nothing to run. It is returned for the type the chart already
// has and for "combo" as a target, while "line" gives a command.
TEST(ChartType, RefusesSameTypeAndCombo) {
  const Value d = doc(R"({"chartType":"stackedBar","seriesData":[["", "a"],["s", 1]]})");
  EXPECT_FALSE(cw::chart_type(d, "stackedBar"));
  EXPECT_FALSE(cw::chart_type(d, "combo"));
  EXPECT_TRUE(cw::chart_type(d, "line"));
}

// Series 1 is bound to the secondary axis. Going to clusteredBar empties boundSeries and sets both
// enabled and visible to false; going to line leaves the binding and the flags as they were.
TEST(ChartType, SecondaryAxisSwitchedOffExceptForLineKinds) {
  const Value d =
      doc(R"({"chartType":"stackedBar","axes":{"right":{"id":"secondaryRange","boundSeries":[1],
    "enabled":true,"visible":true}}})");
  Value bar = run(d, *cw::chart_type(d, "clusteredBar"));
  EXPECT_EQ(plv_json::dump(*path::get(bar, "axes.right.boundSeries")), "[]");
  EXPECT_EQ(plv_json::dump(*path::get(bar, "axes.right.enabled")), "false");
  EXPECT_EQ(plv_json::dump(*path::get(bar, "axes.right.visible")), "false");
  Value line = run(d, *cw::chart_type(d, "line"));
  EXPECT_EQ(plv_json::dump(*path::get(line, "axes.right.boundSeries")), "[1]");
  EXPECT_EQ(plv_json::dump(*path::get(line, "axes.right.visible")), "true");
}

// Gridlines are replaced whole and not merged, so the stray "x":1 on the left axis disappears. The
// primaryRange axis gets the darker default and the axis with the id "spare" the lighter one, both
// hidden. An axis that is null must stay null and not turn into an object. Of the annotations,
// cagrs and differenceArrows end up empty, even when the latter was absent, and levelLines
// survive.
TEST(ChartType, GridlinesAnnotationsAndCombo) {
  const Value d = doc(
      R"({"chartType":"line","axes":{"left":{"id":"primaryRange","gridlines":{"visible":true,"x":1}},
    "right":{"id":"spare"},"top":null},"annotations":{"cagrs":{"a":{}},"levelLines":{"l":{}}}})");
  Value out = run(d, *cw::chart_type(d, "stackedBar"));
  EXPECT_EQ(
      plv_json::dump(*path::get(out, "axes.left.gridlines")),
      R"({"color":"#aaaaaa","dashArray":"5,5","opacity":0.8,"overrides":{},"visible":false,"width":0.5})");
  EXPECT_EQ(
      plv_json::dump(*path::get(out, "axes.right.gridlines")),
      R"({"color":"#cccccc","dashArray":"5,5","opacity":0.5,"overrides":{},"visible":false,"width":0.5})");
  EXPECT_TRUE(path::get(out, "axes.top")->is_null());
  EXPECT_EQ(plv_json::dump(*path::get(out, "annotations")),
            R"({"cagrs":{},"differenceArrows":{},"levelLines":{"l":{}}})");
  EXPECT_EQ(plv_json::dump(*path::get(out, "combo")),
            R"({"barLayout":"stacked","baseChartType":null,"seriesTypes":{}})");
  // Level arrows present and truthy are emptied; absent ones stay absent.
  const Value with = doc(R"({"chartType":"line","annotations":{"levelArrows":{"x":{}}}})");
  EXPECT_EQ(plv_json::dump(
                *path::get(run(with, *cw::chart_type(with, "pie")), "annotations.levelArrows")),
            "{}");
}

// A bar mekko keeps its widths in the first series row, so entering it inserts a "Width" row of
// ones, one for each category, and each old series index grows by one. Here boundSeries [0,2]
// becomes [1,3] and item visibility "0" becomes "1", while the key "total" is no index and stays.
// Both colour lists repeat their first series colour for the new row: seriesDataColors keeps its
// header entry "h" and goes from h,x,y to h,x,x,y, and legend.colors goes from A,B to A,A,B.
TEST(ChartType, EnteringBarMekkoShiftsSeries) {
  const Value d = doc(R"({"chartType":"stackedBar",
    "seriesData":[["", "a", "b", "c"],["A", 1, 2, 3],["B", 4, 5, 6]],
    "seriesDataColors":["h","x","y"],
    "legend":{"colors":["A","B"],"itemVisibility":{"0":false,"total":true}},
    "axes":{"left":{"id":"primaryRange","boundSeries":[0,2]}}})");
  auto c = cw::chart_type(d, "barMekko");
  ASSERT_TRUE(c);
  // The full list is compared, so the sequence matters here as well as the content. Data and
  // colours move before the type changes.
  EXPECT_EQ(
      leaves(*c),
      (std::vector<std::string>{
          R"(combo={"barLayout":"stacked","baseChartType":null,"seriesTypes":{}})",
          R"(axes={"left":{"boundSeries":[1,3],"gridlines":{"color":"#aaaaaa","dashArray":"5,5","opacity":0.8,"overrides":{},"visible":false,"width":0.5},"id":"primaryRange"}})",
          R"(annotations={"cagrs":{},"differenceArrows":{}})",
          R"(seriesData=[["","a","b","c"],["Width",1,1,1],["A",1,2,3],["B",4,5,6]])",
          R"(seriesDataColors=["h","x","x","y"])", R"(legend.colors=["A","A","B"])",
          R"(legend.itemVisibility={"1":false,"total":true})", R"(chartType="barMekko")"}));
  // The composite's writes are the leaves' writes, chart type last.
  EXPECT_EQ(c->writes.back().path, "chartType");
}

// Leaving reverses the shift: the "Width" row goes and each series index drops by one. Visibility
// "0" belonged to the widths row and is dropped, while "2" becomes "1". In boundSeries [0,1.5,2]
// the 0 goes with the widths row, 1.5 is no index and is dropped, and 2 becomes 1. The mekko
// override key "+3" is read as the number 3 and comes back as "2"; the key "x" is no number and is
// kept.
TEST(ChartType, LeavingBarMekko) {
  const Value d =
      doc(R"({"chartType":"barMekko","seriesData":[["", "a"],["Width", 1],["A", 1],["B", 2]],
    "seriesVisibility":{"overrides":{"0":false,"2":false}},
    "axes":{"left":{"id":"primaryRange","boundSeries":[0,1.5,2]}},
    "mekko":{"overrides":{"c":{"+3":1,"x":2}}}})");
  Value out = run(d, *cw::chart_type(d, "stackedBar"));
  EXPECT_EQ(plv_json::dump(*path::get(out, "seriesData")), R"([["","a"],["A",1],["B",2]])");
  EXPECT_EQ(plv_json::dump(*path::get(out, "seriesVisibility.overrides")), R"({"1":false})");
  EXPECT_EQ(plv_json::dump(*path::get(out, "axes.left.boundSeries")), "[1]");
  EXPECT_EQ(plv_json::dump(*path::get(out, "mekko.overrides")), R"({"c":{"2":1,"x":2}})");
  // Too few rows: nothing moves.
  const Value short_doc = doc(R"({"chartType":"barMekko","seriesData":[["", "a"],["Width", 1]],
    "legend":{"itemVisibility":{"1":false}}})");
  // With only a header and one row, removing the row would leave no series. The data is kept, and
  // the item visibility key "1" must then stay unshifted as well, or it would point at another
  // series.
  Value same = run(short_doc, *cw::chart_type(short_doc, "stackedBar"));
  EXPECT_EQ(plv_json::dump(*path::get(same, "seriesData")), R"([["","a"],["Width",1]])");
  EXPECT_EQ(plv_json::dump(*path::get(same, "legend.itemVisibility")), R"({"1":false})");
}

// combo and annotations already equal what the change would write, so they get no edit and only
// the type remains. The keys of combo stand in another order here than in the dumps above, which
// makes no difference to the comparison.
TEST(ChartType, UnchangedKeysGiveNoChild) {
  const Value d = doc(
      R"({"chartType":"pie","combo":{"seriesTypes":{},"baseChartType":null,"barLayout":"stacked"},
    "annotations":{"cagrs":{},"differenceArrows":{}}})");
  EXPECT_EQ(leaves(*cw::chart_type(d, "donut")),
            (std::vector<std::string>{R"(chartType="donut")"}));
}

// Turning to horizontal moves each axis by its role: primaryRange from left to bottom, domain from
// bottom to left, secondaryRange from right to top. Side names inside an axis follow the move, so
// the domain axis has its label position changed from bottom to left and its title id from
// multiline-bottom-title to multiline-left-title. Title rotation depends on the new side: -90 on
// the left, 0 at the bottom and top, 90 on the right.
TEST(Orientation, RemapsAxesAndRefuses) {
  const Value d = doc(R"({"axes":{
    "left":{"id":"primaryRange","axisTitle":{"id":"multiline-left-title"}},
    "bottom":{"id":"domain","labels":{"position":"bottom"},"axisTitle":{"id":"multiline-bottom-title"}},
    "right":{"id":"secondaryRange","axisTitle":{"id":7}},"extra":1}})");
  // The document has no orientation key and still refuses "vertical", so a missing value counts as
  // vertical. Axes given as an array are refused too, since there are no sides to remap.
  EXPECT_FALSE(cw::orientation(d, "vertical"));
  EXPECT_FALSE(cw::orientation(doc(R"({"axes":[]})"), "horizontal"));
  auto c = cw::orientation(d, "horizontal");
  ASSERT_TRUE(c);
  Value out = run(d, std::move(*c));
  EXPECT_EQ(plv_json::dump(*path::get(out, "orientation")), R"("horizontal")");
  const Value& axes = *path::get(out, "axes");
  // The result holds exactly the four sides; the member "extra" is not carried over.
  EXPECT_EQ(axes.size(), 4u);
  EXPECT_EQ(
      plv_json::dump(axes["left"]),
      R"({"axisTitle":{"id":"multiline-left-title","rotation":-90},"id":"domain","labels":{"position":"left"},"position":"left"})");
  EXPECT_EQ(
      plv_json::dump(axes["bottom"]),
      R"({"axisTitle":{"id":"multiline-bottom-title","rotation":0},"id":"primaryRange","position":"bottom"})");
  // A title id with no "-" keeps its text, as JavaScript's String() gives it.
  EXPECT_EQ(plv_json::dump(axes["top"]),
            R"({"axisTitle":{"id":7,"rotation":0},"id":"secondaryRange","position":"top"})");
  // No axis moved to the right side, so it is filled with a disabled, hidden placeholder whose id
  // is "unused".
  EXPECT_EQ(
      plv_json::dump(axes["right"]),
      R"({"axisTitle":{"id":"multiline-right-title","rotation":90,"text":"","visible":false},"enabled":false,"id":"unused","labels":{"visible":false},"position":"right","scaleType":"band","visible":false})");
  // A spare axis fills the empty side instead of the placeholder.
  Value spare = cw::remap_axes(
      doc(R"({"left":{"id":"primaryRange"},"bottom":{"id":"domain"},"top":{"id":"x"}})"),
      "horizontal");
  EXPECT_EQ(plv_json::dump(spare["right"]), R"({"id":"x","position":"right"})");
}

// The second argument is the category and the third the series: 1 and 0 lead to
// bar.series.0.overrides.1. The first edit builds bar.series as an array holding the nested
// containers, so the second can set the text inside them. The third puts "text" in front of the
// "absolute" part.
TEST(LabelText, BarChartWritesContainerTextAndParts) {
  const Value d = doc(R"({"chartType":"clusteredBar","seriesData":[["","a","b"],["s",1,2]]})");
  Command c = cw::label_text(d, 1, 0, "Revenue");
  EXPECT_EQ(leaves(c),
            (std::vector<std::string>{R"(bar.series=[{"overrides":{"1":{"dataLabel":{}}}}])",
                                      R"(bar.series.0.overrides.1.dataLabel.textLabel="Revenue")",
                                      R"(annotations.dataLabels.labelParts=["text","absolute"])"}));
  Value out = run(d, std::move(c));
  EXPECT_EQ(plv_json::dump(*path::get(out, "bar.series.0.overrides.1.dataLabel")),
            R"({"textLabel":"Revenue"})");
}

// Each case here leaves out one of the edits that a first label on a bar chart needs: the
// containers exist already, the text is blank, the chart is a pie, or "text" is already among the
// parts. Blank text is still stored exactly as given.
TEST(LabelText, BlankTextPieAndExistingContainers) {
  const Value d = doc(R"({"chartType":"stackedBar","seriesData":[["","a"],["s",1]],
    "bar":{"series":[{"overrides":{"0":{"dataLabel":{"fontWeight":"bold"}}}}]}})");
  // Nothing to prepare: no container child; blank text: no label parts.
  EXPECT_EQ(leaves(cw::label_text(d, 0, 0, "  ")),
            (std::vector<std::string>{R"(bar.series.0.overrides.0.dataLabel.textLabel="  ")"}));
  const Value pie = doc(R"({"chartType":"pie","seriesData":[["","a"],["s",1]]})");
  for (const auto& leaf : leaves(cw::label_text(pie, 0, 0, "x")))
    EXPECT_EQ(leaf.find("labelParts"), std::string::npos) << leaf;
  // Parts already holding "text" are left alone.
  const Value parts = doc(R"({"chartType":"stackedBar","seriesData":[["","a"],["s",1]],
    "annotations":{"dataLabels":{"labelParts":["percentage","text"]}}})");
  for (const auto& leaf : leaves(cw::label_text(parts, 0, 0, "x")))
    EXPECT_EQ(leaf.find("labelParts"), std::string::npos) << leaf;
  const Value wf = doc(R"({"chartType":"waterfall","seriesData":[["","a"],["s",1]]})");
  // The total segment of a waterfall is stored under the key "total" instead of a series index.
  // Position 1 is read because another edit comes before the text.
  EXPECT_EQ(leaves(cw::label_text(wf, 0, menus::label_style::kTotal, "T")).at(1),
            R"(waterfall.overrides.0.total.dataLabel.textLabel="T")");
}

// The chart has one category and one series, so 50 and 4294967295 both lie past its end, whether
// given as the category or as the series. Building containers up to the larger index would take
// over four billion entries, so the index must be checked before anything is prepared.
TEST(LabelText, IndexPastTheChartWritesNothing) {
  const Value d = doc(R"({"chartType":"clusteredBar","seriesData":[["","a"],["s",1]]})");
  for (std::uint64_t big : {std::uint64_t{4294967295u}, std::uint64_t{50}}) {
    Value out = run(d, cw::label_text(d, 0, big, "x"));
    EXPECT_TRUE(plv_json::equal(out, d)) << plv_json::dump(out);
    out = run(d, cw::label_text(d, big, 0, "x"));
    EXPECT_TRUE(plv_json::equal(out, d)) << plv_json::dump(out);
  }
}

// legend_items takes the item indices, the wanted visibility and the number of series. It adds a
// legend.visible edit only when the change would leave that flag out of step: hiding the last
// visible entry turns the legend off, and showing one in a hidden legend turns it on.
TEST(Legend, ItemsKeepLegendVisibleInStep) {
  const Value d = doc(R"({"chartType":"stackedBar","seriesData":[["",""],["A",1],["B",2]]})");
  // One entry hidden while the other stays: the plain change command.
  EXPECT_EQ(leaves(cw::legend_items(d, {0}, false, 2)),
            (std::vector<std::string>{"legend.itemVisibility.0=false"}));
  // leaves() gives the same text for a plain command and for a composite with one child, so the
  // body has to be inspected directly.
  EXPECT_FALSE(std::holds_alternative<Composite>(cw::legend_items(d, {0}, false, 2).body));
  EXPECT_EQ(leaves(cw::legend_items(d, {0, 1}, false, 2)),
            (std::vector<std::string>{"legend.itemVisibility.0=false",
                                      "legend.itemVisibility.1=false", "legend.visible=false"}));
  const Value hidden = doc(
      R"({"chartType":"stackedBar","seriesData":[["",""],["A",1]],"legend":{"visible":false}})");
  EXPECT_EQ(leaves(cw::legend_items(hidden, {0}, true, 1)),
            (std::vector<std::string>{"legend.itemVisibility.0=true", "legend.visible=true"}));
  // A hidden series, a blank name and the widths series never count.
  const Value odd =
      doc(R"({"chartType":"barMekko","seriesData":[["",""],["Width",1],["  ",2],["C",3]],
    "seriesVisibility":{"overrides":{"2":false}}})");
  // Series index n is data row n + 1. Index 0 is the widths row of the bar mekko, index 1 has a
  // blank name and index 2 is hidden by its override, so nothing is left to show.
  EXPECT_FALSE(cw::any_series_legend_visible(odd, {}, 3));
  const Value named = doc(R"({"chartType":"barMekko","seriesData":[["",""],["Width",1],["B",2]]})");
  EXPECT_TRUE(cw::any_series_legend_visible(named, {}, 2));
  // The map holds visibilities about to be written and wins over the document. Series 1 was the
  // only one that counted, so hiding it there makes the answer false.
  EXPECT_FALSE(cw::any_series_legend_visible(named, {{1, false}}, 2));
}

// For a scatter chart the legend entries come from the group column, not from the rows. G2 is
// hidden through categoryVisibility, so G1 is the one visible entry, and hiding item 0 leaves
// none.
TEST(Legend, ScatterGroupsAndTotal) {
  const Value d = doc(
      R"({"chartType":"scatter","seriesData":[["x","y","s","l","g"],[1,2,3,"a"," G1 "],[1,2,3,"b","G2"]],
    "scatter":{"categoryVisibility":{"G2":false}}})");
  EXPECT_TRUE(cw::any_series_legend_visible(d, {}, 1));
  EXPECT_FALSE(cw::any_series_legend_visible(d, {{0, false}}, 1));
  const Value none = doc(R"({"chartType":"stackedBar","seriesData":[["",""],["A",1]],
    "legend":{"itemVisibility":{"0":false}}})");
  // Series A is already hidden, so switching off the total removes the last entry and the legend
  // goes with it.
  EXPECT_EQ(
      leaves(cw::legend_total(none, false, 1)),
      (std::vector<std::string>{"legend.itemVisibility.total=false", "legend.visible=false"}));
  const Value off = doc(R"({"legend":{"visible":false}})");
  EXPECT_EQ(leaves(cw::legend_total(off, true, 0)),
            (std::vector<std::string>{"legend.itemVisibility.total=true", "legend.visible=true"}));
  // A missing legend.visible does not count as hidden, so no second edit is needed to show the
  // legend.
  EXPECT_EQ(leaves(cw::legend_total(doc("{}"), true, 0)),
            (std::vector<std::string>{"legend.itemVisibility.total=true"}));
}

// Forms that parse as rgb become uppercase hex: 255, 0 and 128 give FF, 00 and 80, and the alpha
// of rgba is dropped. Text that does not parse comes back unchanged, as with two components, a
// letter or the out-of-range 256. Hex input keeps its own case. The parser accepts a plus sign and
// a doubled closing parenthesis.
TEST(Colours, PaletteForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"rgb(255, 0, 128)", "#FF0080"}, Case{"RGBA(255,0,128,0.5)", "#FF0080"},
        Case{"  rgb(1,2,3)", "#010203"}, Case{"#ff0080", "#ff0080"}, Case{"red", "red"},
        Case{"rgb(1,2)", "rgb(1,2)"}, Case{"rgb(1,2,x)", "rgb(1,2,x)"},
        Case{"rgb(256,0,0)", "rgb(256,0,0)"}, Case{"rgb(+1,2,3))", "#010203"}})
    EXPECT_EQ(cw::palette_colour(c.in), c.out) << c.in;
}

// Colours set on single segments would hide the new series colour, so they are removed from that
// series and from no other. Override "0" keeps its fontSize, while "1" held only a colour and
// vanishes with it.
TEST(Colours, SeriesColourDropsSegmentColours) {
  const Value d = doc(
      R"({"bar":{"series":[{"overrides":{"0":{"color":"#111111","fontSize":9},"1":{"color":"#222222"}}},
    {"overrides":{"0":{"color":"#333333"}}}]}})");
  Command c = cw::series_colour(d, 0, "rgb(1,2,3)");
  EXPECT_EQ(
      leaves(c),
      (std::vector<std::string>{
          R"(legend.colors.0="#010203")",
          R"(bar.series=[{"overrides":{"0":{"fontSize":9}}},{"overrides":{"0":{"color":"#333333"}}}])"}));
  // bar.series may also be an object keyed by series index. Once its only override is empty, the
  // overrides member is removed too, leaving {} for series 2.
  const Value only = doc(R"({"bar":{"series":{"2":{"overrides":{"0":{"color":"#111111"}}}}}})");
  EXPECT_EQ(leaves(cw::series_colour(only, 2, "#aaaaaa")).back(), R"(bar.series={"2":{}})");
  EXPECT_EQ(leaves(cw::series_colour(doc("{}"), 2, "#aaaaaa")),
            (std::vector<std::string>{R"(legend.colors.2="#aaaaaa")"}));
}

// Showing a series removes its override. Here it was the last one, so the whole seriesVisibility
// member is deleted and no empty object stays behind; hiding writes the complete object. The
// showing command lists no writes, so its path has to be read from its edits.
TEST(Visibility, SeriesVisibilityHasNoWrites) {
  Command show =
      cw::series_visibility(doc(R"({"seriesVisibility":{"overrides":{"2":false}}})"), 2, true);
  EXPECT_TRUE(show.writes.empty());
  EXPECT_EQ(leaves(show), (std::vector<std::string>{"-seriesVisibility"}));
  EXPECT_EQ(leaves(cw::series_visibility(doc("{}"), 0, false)),
            (std::vector<std::string>{R"(seriesVisibility={"overrides":{"0":false}})"}));
}

}  // namespace chart_writes_test
