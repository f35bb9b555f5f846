// The context menus of each route, from small documents and targets: the
// worked cases of the menus, one table per builder where cases share a shape.
#include <gtest/gtest.h>

#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace menus_builders_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus;
using builders::Items;
using native::MenuItem;

Value doc(const char* text) { return plv_json::must_parse(text); }

// Items as one line: "H:heading", "-" for a separator, "label/action".
std::string shown(const Items& items) {
  // Separators are joined like any other entry, so a divided menu reads "a | - | b". An empty list
  // gives an empty string, which is why many cases below expect "" for a builder that offers
  // nothing.
  std::string out;
  for (const MenuItem& i : items) {
    if (!out.empty()) out += " | ";
    // The kinds are tested in this order because item() is dereferenced unchecked in the last
    // branch, once separator and heading are ruled out. An item without an icon name prints
    // "(none)", so a missing icon shows up in the comparison.
    if (i.is_separator())
      out += "-";
    else if (const auto* h = i.heading_of())
      out += "H:" + h->text;
    else
      out += i.item()->label + "/" + i.item()->icon_name.value_or("(none)");
  }
  return out;
}

// Sets the target's own classes and attributes only. The tag, the ancestor data and the in_legend
// flag keep their defaults, and the tests that depend on them set them afterwards.
Target target(std::vector<std::string> classes, AttrMap attrs = {}) {
  Target t;
  t.classes = std::move(classes);
  t.attrs = std::move(attrs);
  return t;
}

// The text must hold a JSON array at the top level, because it is converted to a vector of values.
// The default stands for an empty selection.
std::vector<Value> selection(const char* json = "[]") {
  return doc(json).get<std::vector<Value>>();
}

// Inputs of one case, filled by position as document, target, selection, facts. Reordering the
// fields would break the brace initialisers throughout the tests. Each call to context() builds a
// fresh Context from the current fields, so a test can change one field and ask for the menu
// again.
struct Fixture {
  Value document{};
  Target t{};
  std::vector<Value> sel{};
  SceneFacts facts{};
  Context context() const { return Context{document, t, sel, facts}; }
};

// Goes through the full dispatch, unlike the tests that call a single builder. The three outcomes
// of the variant map to "(no menu)", "error ..." and "name: items". The last std::get relies on
// the two earlier returns, since it throws if another alternative is held.
std::string menu_of(const Fixture& f) {
  const auto built = builders::build_menu(f.context());
  if (std::holds_alternative<std::monostate>(built)) return "(no menu)";
  if (const auto* e = std::get_if<builders::MenuError>(&built)) return "error " + e->message;
  const auto& m = std::get<builders::BuiltMenu>(built);
  return std::string(m.name) + ": " + shown(m.items);
}

TEST(BuildMenu, DispatchAndNames) {
  Fixture multiline{doc("{}"), target({"contextMenu", "contextMenu-multiline"})};
  EXPECT_EQ(menu_of(multiline), "(no menu)");
  // The class alone gave no menu; once the ancestor id is present the same target gets its item.
  // This menu's name is empty, so the expected text starts with a bare colon.
  multiline.t.ancestors.multiline_id = "multiline-title";
  EXPECT_EQ(menu_of(multiline), ": Remove/hideMultiline");
  // Series 1 is switched off in itemVisibility, hence "Show in legend" rather than a hide item.
  // The swatch route reports its menu under the name "legend-rect".
  Fixture swatch{
      doc(R"({"chartType":"pie","legend":{"itemVisibility":{"1":false}}})"),
      target({"contextMenu", "contextMenu-legend-series-color"}, {{"data-series-index", "1"}})};
  EXPECT_EQ(menu_of(swatch),
            "legend-rect: H:Labels | Show data labels/showDataLabel | - | H:Annotations | Show in "
            "legend/showLegend | "
            "Add centre text/showDataLabel");
  Fixture none{doc("{}"), target({"contextMenu", "contextMenu-axisTitle"})};
  EXPECT_EQ(menu_of(none), "(no menu)");
  // This target carries a route class but not the plain contextMenu class that the other targets
  // in this test have.
  Fixture unrouted{doc("{}"), target({"contextMenu-bar"})};
  EXPECT_EQ(menu_of(unrouted), "(no menu)");
}

TEST(BuildMenu, ComboSwatchShowsItsSeriesMenu) {
  // A combination chart's swatch gets the menu of its series' own type.
  Fixture f{
      doc(R"({"chartType":"combo","annotations":{"dataLabels":{"visible":[true]}}})"),
      target({"contextMenu", "contextMenu-legend-series-color"}, {{"data-series-index", "1"}})};
  // The types are keyed by the series index as text, matching the form of the data-series-index
  // attribute. Series 1 is a line, so its menu opens with Points; series 0 is a bar and opens with
  // Labels.
  f.facts.combo_series_types = {{"0", "bar"}, {"1", "line"}};
  // Thirty characters reach just past the first heading, enough to tell the line menu from the bar
  // menu. The length and the literal have to change together.
  EXPECT_EQ(menu_of(f).substr(0, 30), "legend-rect: H:Points | Show p");
  // Same document, other series: the visible list [true] has an entry for index 0, so the bar's
  // item offers to hide its data labels.
  f.t.attrs["data-series-index"] = "0";
  EXPECT_EQ(
      menu_of(f),
      "legend-rect: H:Labels | Hide data labels for this series/hideDataLabel | - | H:Legend | "
      "Hide from legend/hideLegend | Show series labels/showLegend");
}

// Calls the builder directly, so the result has no menu name in front and an empty list comes back
// as "". The empty braces are the selection; they must stay in place for the facts to land in the
// fourth field.
std::string general(const char* json, SceneFacts facts = {}) {
  Fixture f{doc(json), target({"contextMenu", "contextMenu-generalMenu"}), {}, std::move(facts)};
  return shown(builders::general(f.context()));
}

TEST(General, TitlesAxesLabelsLegendAnnotations) {
  // Only the main title is marked visible, so it alone gets a hide item while subtitle and
  // footnote get show items. The pie has neither an Axes nor an Annotations group here.
  EXPECT_EQ(
      general(R"({"chartType":"pie","title":{"visible":true}})"),
      "H:Titles & Text | Hide main title/hideTitle | Show subtitle/showSubtitle | Show "
      "footnote/showFootnote | "
      "Add text box/showTextBox | - | H:Labels | Add centre text/showDataLabel | - | H:Legend | "
      "Show legend/showLegend");
  // A line chart without range axes keeps the bare "Axes" heading.
  EXPECT_EQ(general(R"({"chartType":"line"})"),
            "H:Titles & Text | Show main title/showTitle | Show subtitle/showSubtitle | Show "
            "footnote/showFootnote | "
            "Add text box/showTextBox | - | H:Axes | - | H:Legend | Show legend/showLegend | "
            "Show series labels/showLegend | - | H:Annotations | Add level arrow/showLevelArrow | "
            "Add level line/showLevelLine | Shade categories/showShadedCategories | "
            "Shade value range/showShadedValueRange");
}

TEST(General, GridlineWords) {
  SceneFacts shown_lines;
  // The flag in a tally picks the word: false leads to "Hide all", true to "Show all". The left
  // axis owns the horizontal gridlines, the bottom axis the vertical ones.
  shown_lines.axis_tallies["left"] = AxisTallies{Tally{4, false}, Tally{4, false}};
  const std::string left =
      general(R"({"chartType":"clusteredBar","axes":{"left":{"id":"primaryRange"}}})", shown_lines);
  EXPECT_NE(left.find("Hide all horizontal gridlines/hideHorizontalGridlines"), std::string::npos)
      << left;
  SceneFacts bottom;
  // The two tallies differ on purpose of the check: the first is flagged, the second is not, and
  // the menu says "Show all". The gridline wording therefore follows the first tally.
  bottom.axis_tallies["bottom"] = AxisTallies{Tally{4, true}, Tally{4, false}};
  const std::string horizontal_bars =
      general(R"({"chartType":"clusteredBar","axes":{"bottom":{"id":"primaryRange"}}})", bottom);
  EXPECT_NE(horizontal_bars.find("Show all vertical gridlines/showVerticalGridlines"),
            std::string::npos);
  // A combination chart without counted gridlines reads its axis switch.
  SceneFacts empty;
  // A count of zero leaves nothing to judge by, so the document decides: gridlines.visible false
  // gives "Show all", true gives "Hide all".
  empty.axis_tallies["left"] = AxisTallies{Tally{0, false}, Tally{0, false}};
  EXPECT_NE(
      general(
          R"({"chartType":"combo","axes":{"left":{"id":"primaryRange","gridlines":{"visible":false}}}})",
          empty)
          .find("Show all horizontal gridlines"),
      std::string::npos);
  EXPECT_NE(
      general(
          R"({"chartType":"combo","axes":{"left":{"id":"primaryRange","gridlines":{"visible":true}}}})",
          empty)
          .find("Hide all horizontal gridlines"),
      std::string::npos);
  // With neither a count nor a switch there is no gridline item at all. The search is
  // case-sensitive and looks for the lower-case word used in the item labels, so it would not
  // notice a heading spelled "Gridlines".
  EXPECT_EQ(general(R"({"chartType":"combo","axes":{"left":{"id":"primaryRange"}}})", empty)
                .find("gridlines"),
            std::string::npos);
}

TEST(General, ArrowsByCategoriesAndSeries) {
  // One column with three series separates the two chart types: the clustered bar still offers a
  // difference arrow, while the stacked bar with the same counts does not.
  SceneFacts one_column;
  one_column.column_count = 1;
  one_column.series_count = 3;
  EXPECT_NE(general(R"({"chartType":"clusteredBar"})", one_column).find("Add difference arrow"),
            std::string::npos);
  EXPECT_EQ(general(R"({"chartType":"stackedBar"})", one_column).find("Add difference arrow"),
            std::string::npos);
  // A waterfall without a total tally still offers hiding all totals.
  EXPECT_NE(general(R"({"chartType":"waterfall"})").find("Hide all total labels/hideTotalLabel"),
            std::string::npos);
}

TEST(Axes, SidesAndItems) {
  // An axis that exists but is an empty object still gets a menu. Without a tally for its labels
  // the builder offers to hide them, so absent settings read as shown.
  Fixture empty_axis{doc(R"({"chartType":"line","axes":{"left":{}}})"),
                     target({"contextMenu", "contextMenu-axes"}, {{"data-axis-position", "left"}})};
  EXPECT_EQ(
      shown(builders::axes(empty_axis.context())),
      "H:Axis | Show axis title/showAxisTitle | Show tickmarks/showTickMarks | - | H:Labels | "
      "Hide all axis labels/hideAxisLabel");
  // The document has no left axis, and the builder answers with an empty list even though class
  // and attribute both name that side.
  Fixture missing{doc(R"({"axes":{}})"),
                  target({"contextMenu-axes-left"}, {{"data-axis-position", "left"}})};
  EXPECT_TRUE(builders::axes(missing.context()).empty());
  // No position attribute is given, so the side has to come from the class suffix "-left".
  Fixture range{
      doc(R"({"chartType":"stackedBar","axes":{"left":{"id":"primaryRange","visible":true}}})"),
      target({"contextMenu-axes-left"})};
  // Both tallies are flagged here, which turns the label item as well as the gridline item into
  // "Show all".
  range.facts.axis_tallies["left"] = AxisTallies{Tally{5, true}, Tally{5, true}};
  EXPECT_EQ(shown(builders::axes(range.context())),
            "H:Axis | Hide range axis/hideYAxis | Show axis title/showAxisTitle | Show "
            "tickmarks/showTickMarks | - | "
            "H:Labels | Show all axis labels/showAxisLabel | - | H:Gridlines | "
            "Show all horizontal gridlines/showHorizontalGridlines | - | H:Break | Add "
            "break/addAxisBreak");
}

TEST(Axes, RolesClassesAndSeries) {
  // Both sides have the same role, and the lookup settles on the left one.
  const Value both =
      doc(R"({"axes":{"left":{"id":"primaryRange"},"right":{"id":"primaryRange"}}})");
  EXPECT_EQ(builders::position_by_role(both, "primaryRange"), "left");
  // Each prefix appears with both sides, in opposite order. The later class wins: axes lists left
  // then right and gives "right", gridLine lists right then left and gives "left". Other prefixes
  // do not disturb the result.
  Fixture f{doc("{}"), target({"contextMenu-axes-left", "contextMenu-axes-right",
                               "contextMenu-gridLine-right", "contextMenu-gridLine-left"})};
  EXPECT_EQ(builders::position_from_classes(f.context(), "contextMenu-axes"), "right");
  EXPECT_EQ(builders::position_from_classes(f.context(), "contextMenu-gridLine"), "left");
  SceneFacts bound;
  // Series 0 is bound to the secondary axis. The first row of seriesData is the header, so two
  // rows hold only series 0 and nothing remains for the left axis; three rows add series 1, which
  // does.
  bound.secondary_bound_series = {Value(0)};
  const Value two_rows =
      doc(R"({"seriesData":[["",1],["a",1]],"axes":{"left":{"id":"primaryRange"}}})");
  const Value three_rows =
      doc(R"({"seriesData":[["",1],["a",1],["b",2]],"axes":{"left":{"id":"primaryRange"}}})");
  EXPECT_FALSE(builders::has_axis_series(two_rows, bound, "left"));
  EXPECT_TRUE(builders::has_axis_series(three_rows, bound, "left"));
}

TEST(Gridline, SingleMultiAndOverrides) {
  // Two overrides under a visible axis: null for 500 does not count as hidden, whereas false for
  // 1000 does.
  const char* json =
      R"({"axes":{"left":{"gridlines":{"visible":true,"overrides":{"500":{"visible":null},"1000":{"visible":false}}}}}})";
  const auto menu = [&](const char* tick, const char* sel = "[]") {
    Fixture f{doc(json),
              target({"contextMenu", "contextMenu-gridLine", "contextMenu-gridLine-left"},
                     {{"data-tick-value", tick}}),
              selection(sel)};
    return shown(builders::gridline(f.context()));
  };
  EXPECT_EQ(menu("500"),
            "Hide Horizontal Gridline (500)/hideHorizontalGridlines | "
            "Hide All Horizontal Gridlines/hideHorizontalGridlines");
  // The tick "1e3" finds the override stored under "1000", so ticks are matched as numbers, while
  // the label repeats the attribute text as written. Text that is no number, such as "abc" below,
  // gives an empty menu.
  EXPECT_EQ(menu("1e3"),
            "Show Horizontal Gridline (1e3)/showHorizontalGridlines | "
            "Hide All Horizontal Gridlines/hideHorizontalGridlines");
  EXPECT_EQ(menu("abc"), "");
  // With a selection the wording turns to the plural without a tick value. The hidden 1000 and the
  // shown 500 on the left lead to "Show". The entries mix numeric and text tick values, another
  // item type and another side. The "Hide All" item is the same as without a selection, as it
  // follows the axis switch.
  EXPECT_EQ(menu("500", R"([{"type":"gridLine","position":"left","tickValue":1000},
                           {"type":"axisLabel","position":"left","tickValue":"500"},
                           {"type":"gridLine","position":"right","tickValue":500}])"),
            "Show Horizontal gridlines/showHorizontalGridlines | Hide All Horizontal "
            "Gridlines/hideHorizontalGridlines");
}

TEST(SmallMenus, BreakLevelLineRegionArrow) {
  const Value d = doc(R"({"axes":{"left":{"id":"primaryRange","breaks":[{"id":"b1"}]}},
    "annotations":{"levelLines":{"l1":{}},"shadedRegions":{"r1":{"a":1},"r2":false},
                   "levelArrows":{"a1":{}},"cagrs":{"c1":null}}})");
  // Takes the builder as a plain function pointer and gives the target no classes, so these menus
  // depend only on the id attribute and the shared document.
  const auto items = [&](Items (*b)(const Context&), AttrMap attrs) {
    Fixture f{d, target({}, std::move(attrs))};
    return shown(b(f.context()));
  };
  EXPECT_EQ(items(builders::break_menu, {{"data-break-id", "b1"}}), "Remove break/removeAxisBreak");
  // An id that is not in the document gives no menu, so a stale target cannot offer to remove
  // something that is gone.
  EXPECT_EQ(items(builders::break_menu, {{"data-break-id", "b2"}}), "");
  EXPECT_EQ(items(builders::level_line, {{"data-level-line-id", "l1"}}), "Remove/hideLevelLine");
  EXPECT_EQ(items(builders::shaded_region, {{"data-shaded-region-id", "r1"}}),
            "H:Shaded region | Delete shaded region/hideLevelLine");
  // The region's stored value matters, not just its key: r2 exists but is false, so it gets no
  // menu, while the object r1 does.
  EXPECT_EQ(items(builders::shaded_region, {{"data-shaded-region-id", "r2"}}), "");
  EXPECT_EQ(items(builders::arrow, {{"level-Rect-id", "a1"}}), "Remove/hideLevelArrow");
  // Here a null value does not suppress the menu, unlike the false region above. The CAGR entry
  // still gets its remove item, but that item has no icon. An empty id, as in the next case,
  // matches nothing.
  EXPECT_EQ(items(builders::arrow, {{"arrow-line-id", "c1"}}), "Remove/(none)");
  EXPECT_EQ(items(builders::arrow, {{"arrow-line-id", ""}}), "");
}

TEST(AxisLabel, GridlineAndLabelGroups) {
  const char* bar = R"({"chartType":"clusteredBar","axes":{"left":{"gridlines":{"visible":true}},
    "bottom":{"gridlines":{"visible":true,"overrides":{"0":{"visible":0}}}}}})";
  const auto menu = [&](const char* json, AttrMap attrs, const char* sel = "[]") {
    Fixture f{doc(json), target({"contextMenu", "contextMenu-axisLabel"}, std::move(attrs)),
              selection(sel)};
    return shown(builders::axis_label(f.context()));
  };
  EXPECT_EQ(menu(bar, {{"data-axis-position", "left"},
                       {"data-value-original", "100"},
                       {"data-label-index", "1"}}),
            "H:Gridline | Hide gridline/hideHorizontalGridlines | - | H:Actions | Remove "
            "label/hideAxisLabel");
  // The bottom axis has visible gridlines as well, yet the label "Q1" of this clustered bar gets
  // only the actions group.
  EXPECT_EQ(menu(bar, {{"data-axis-position", "bottom"},
                       {"data-value-original", "Q1"},
                       {"data-label-index", "0"}}),
            "H:Actions | Remove label/hideAxisLabel");
  // The override holds the number 0, not false. It does not count as hidden, so the line chart's
  // label still offers "Hide gridline". An index of -1 and a missing index act alike: both drop
  // the "Remove label" action.
  const char* line =
      R"({"chartType":"line","axes":{"bottom":{"gridlines":{"visible":true,"overrides":{"0":{"visible":0}}}}}})";
  EXPECT_EQ(menu(line, {{"data-axis-position", "bottom"},
                        {"data-value-original", "0"},
                        {"data-label-index", "-1"}}),
            "H:Gridline | Hide gridline/hideVerticalGridlines");
  EXPECT_EQ(menu(line, {{"data-axis-position", "bottom"}, {"data-value-original", "0"}}),
            "H:Gridline | Hide gridline/hideVerticalGridlines");
  const char* labels =
      R"({"chartType":"clusteredBar","axes":{"left":{"labels":{"overrides":{"byValue":{"2":{"visible":false}}}}}}})";
  const AttrMap at_one = {
      {"data-axis-position", "left"}, {"data-value-original", "1"}, {"data-label-index", "0"}};
  // Labels 1 and 3 are shown and 2 is hidden by its override. Shown labels are in the majority,
  // two to one, so the group action hides.
  EXPECT_EQ(
      menu(labels, at_one, R"([{"type":"axisLabel","position":"left","tickValue":"1","tickIndex":0},
    {"type":"axisLabel","position":"left","tickValue":3,"tickIndex":2},
    {"type":"axisLabel","position":"left","tickValue":"2","tickIndex":1}])"),
      "H:Actions | Hide labels/hideAxisLabel");
  // One shown and one hidden label make a tie, and a tie offers showing. An empty axis position,
  // in the last case, gives no menu.
  EXPECT_EQ(menu(labels, at_one, R"([{"type":"axisLabel","position":"left","tickValue":"2"},
    {"type":"axisLabel","position":"left","tickValue":"1"}])"),
            "H:Actions | Show labels/showAxisLabel");
  EXPECT_EQ(menu(labels, {{"data-axis-position", ""}}), "");
}

TEST(SizeKey, TitleAndKey) {
  // While the key itself is hidden its title gets no item, whatever titleVisible says.
  Fixture f{doc(R"({"sizeKey":{"visible":false,"titleVisible":0}})"), target({})};
  f.facts.sized_points = true;
  EXPECT_EQ(shown(builders::size_key(f.context())), "Show size key/showSizeKey");
  // The document and the fact are changed together to describe a visible key. The titleVisible
  // value 0 is not false, so the title counts as shown and gets a hide item.
  f.document = doc(R"({"sizeKey":{"visible":true,"titleVisible":0}})");
  f.facts.size_key_visible = true;
  EXPECT_EQ(shown(builders::size_key(f.context())),
            "Hide key title/hideSizeKey | Hide size key/hideSizeKey");
}

TEST(SeriesMenus, BarsWithAndWithoutSeriesLevel) {
  Fixture mekko{doc(R"({"chartType":"mekko"})"),
                target({}, {{"data-series-index", "1"}, {"data-column-index", "2"}})};
  // The second argument chooses the scope: false words the items for one bar and its column, true
  // (used further down) for the whole series.
  EXPECT_EQ(shown(builders::bar(mekko.context(), false)),
            "H:Labels | Show data label for this bar/showDataLabel | Hide total label for this "
            "column/hideTotalLabel | "
            "Show series labels/showLegend");
  Fixture hundred{doc(R"({"chartType":"stackedBar100"})"),
                  target({}, {{"data-series-index", "0"}})};
  EXPECT_EQ(shown(builders::bar(hundred.context(), false)),
            "H:Labels | Show data label for this bar/showDataLabel | Hide total label for this "
            "column/hideTotalLabel | "
            "Show series labels/showLegend | - | H:Annotations | Add level arrow/showLevelArrow");
  // The series index may be the word "total" instead of a number. This bar still gets label and
  // arrow items, but no "Show series labels".
  Fixture waterfall{doc(R"({"chartType":"waterfall"})"),
                    target({}, {{"data-series-index", "total"}})};
  waterfall.facts.column_count = 1;
  EXPECT_EQ(shown(builders::bar(waterfall.context(), false)),
            "H:Labels | Show data label for this bar/showDataLabel | Hide total label for this "
            "column/hideTotalLabel | - | "
            "H:Annotations | Add level arrow/showLevelArrow");
  // A clustered layout has a total per bar, so the item says "for this bar". Overrides are keyed
  // by column, then series; the target has no column attribute, yet the entry under column 0 is
  // found.
  Fixture clustered{doc(R"({"chartType":"combo","combo":{"barLayout":"clustered"},
                            "annotations":{"totals":{"overrides":{"0":{"1":{"visible":false}}}}}})"),
                    target({}, {{"data-series-index", "1"}})};
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the menu open.
  EXPECT_EQ(shown(builders::bar(clustered.context(), false))
                .rfind("H:Labels | Show data label for this bar/showDataLabel | Show total label "
                       "for this bar/showTotalLabel |",
                       0),
            0u);
  // The plain true for dataLabels does not make the series count as labelled here, because the
  // document has no seriesData rows to spread it over. The line case in the next test has rows and
  // gets the hide item.
  Fixture level{doc(R"({"chartType":"stackedBar","annotations":{"dataLabels":{"visible":true}}})"),
                target({}, {{"data-series-index", "0"}})};
  EXPECT_EQ(shown(builders::bar(level.context(), true)),
            "H:Labels | Show data labels for this series/showDataLabel | - | H:Legend | Hide from "
            "legend/hideLegend | "
            "Show series labels/showLegend");
  // A tie offers showing.
  Fixture tie{
      doc(R"({"chartType":"clusteredBar","bar":{"series":[{"overrides":{"0":{"dataLabel":{"visible":true}}}}]}})"),
      target({}, {{"data-series-index", "0"}}),
      selection(
          R"([{"type":"bar","seriesIndex":0,"columnIndex":0},{"type":"bar","seriesIndex":0,"columnIndex":1}])")};
  // One selected bar has its label switched on by an override and the other has no setting, which
  // counts as hidden: one against one. The 44 characters end just after the first item and its
  // divider.
  EXPECT_EQ(shown(builders::bar(tie.context(), false)).substr(0, 44),
            "H:Labels | Show data labels/showDataLabel | ");
}

TEST(SeriesMenus, LineAreaPieScatter) {
  // Three rows are a header and two series, so the plain true reaches series 1 and its labels can
  // be hidden.
  Fixture line{
      doc(R"({"chartType":"line","annotations":{"dataLabels":{"visible":true}},"seriesData":[[],[],[]]})"),
      target({}, {{"data-series-index", "1"}})};
  EXPECT_EQ(shown(builders::line(line.context())),
            "H:Points | Show points for this series/showLinePoints | - | H:Labels | "
            "Hide data labels for this series/hideDataLabel | - | H:Annotations | Hide from "
            "legend/hideLegend | "
            "Add level arrow/showLevelArrow | Show series labels/showLegend");
  // The visible centre label brings two items at once, one to add a caption and one to remove the
  // text. As with the stacked bar above, a plain true without rows leaves the data labels on offer
  // to show.
  Fixture pie{doc(R"({"chartType":"pie","annotations":{"dataLabels":{"visible":true}},
                       "pie":{"innerRadiusRatio":0.5,"centerLabel":{"visible":true,"content":"total"}}})"),
              target({}, {{"data-series-index", "0"}})};
  EXPECT_EQ(shown(builders::pie(pie.context())),
            "H:Labels | Show data labels/showDataLabel | - | H:Annotations | Hide from "
            "legend/hideLegend | "
            "Add centre caption/showDataLabel | Remove centre text/hideDataLabel");
  Fixture area{doc(R"({"chartType":"stackedArea","area":{"overrides":{"0":{"drawPoints":true}}}})"),
               target({}, {{"data-series-index", "0"}})};
  EXPECT_EQ(shown(builders::area(area.context()))
                .rfind("H:Points | Hide Points for this Series/hideLinePoints |", 0),
            0u);
  // The list [false,true] is read by position, so series 1 has labels to hide. The empty sizeKey
  // object is not enough to count as shown; sized points are present, so the key is offered.
  Fixture scatter{
      doc(R"({"chartType":"bubble","annotations":{"dataLabels":{"visible":[false,true]}},"sizeKey":{}})"),
      target({}, {{"data-series-index", "1"}})};
  scatter.facts.sized_points = true;
  EXPECT_EQ(shown(builders::scatter(scatter.context())),
            "Hide data labels for this series/hideDataLabel | - | Hide from legend/hideLegend | "
            "Show size key/showSizeKey");
}

TEST(SeriesMenus, PaddedReadings) {
  // The list [true] is read as if filled up to index 2. Index 0 keeps true, index 1 is a gap and
  // reads false, index 3 lies beyond the end, and -1 and 1.5 are no positions at all; these last
  // three give no value.
  const Value one = doc(R"({"annotations":{"dataLabels":{"visible":[true]}}})");
  struct Case {
    const char* other;
    std::optional<bool> value;
  } cases[] = {
      {"0", true}, {"1", false}, {"3", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}};
  for (const Case& c : cases) {
    const auto v = builders::padded_other(one, "2", c.other, true);
    // Presence is compared first, and the values only when both exist, because a failed EXPECT
    // does not stop the loop. The index is printed to show which case failed.
    EXPECT_EQ(v.has_value(), c.value.has_value()) << c.other;
    if (v && c.value) {
      EXPECT_EQ(v->get<bool>(), *c.value) << c.other;
    }
  }
  const Value flat = doc(R"({"annotations":{"dataLabels":{"visible":true}},"seriesData":[[],[]]})");
  // With two rows, index 1 gives back the third argument, true or false.
  EXPECT_TRUE(builders::padded_series_visible(flat, "1", true)->get<bool>());
  EXPECT_FALSE(builders::padded_series_visible(flat, "1", false)->get<bool>());
  // This checks the optional itself, not the boolean inside: index 2 must give no value. An
  // optional holding false would fail here.
  EXPECT_FALSE(builders::padded_series_visible(flat, "2", true));
}

TEST(SeriesMenus, MarkersAndLinePoints) {
  Fixture combo{doc(R"({"chartType":"combo"})"),
                target({}, {{"data-series-index", "0"}, {"data-column-index", "3"}})};
  combo.facts.combo_series_types = {{"0", "bar"}, {"1", "line"}};
  Items out;
  // Each pair is series index, then column index. Series 0 is a bar, so nothing is appended; that
  // leaves the same list empty for the next call, where line series 1 brings in the marker group.
  builders::marker_items(combo.context(), {{"0", "3"}}, out);
  EXPECT_TRUE(out.empty());
  builders::marker_items(combo.context(), {{"0", "3"}, {"1", "3"}}, out);
  // The builder appends its own separator first, even to an empty list, so it is meant to follow
  // other groups.
  EXPECT_EQ(shown(out), "- | H:Marker | Add marker/showLinePoints");
  Fixture point{doc(R"({"chartType":"line","line":{"drawPoints":true}})"),
                target({}, {{"data-series-index", "0"}, {"data-column-index", "abc"}})};
  // A column index that is not a number gives an empty menu, even though the chart draws points.
  EXPECT_TRUE(builders::line_point(point.context()).empty());
  point.t.attrs["data-column-index"] = "2";
  EXPECT_EQ(
      shown(builders::line_point(point.context())),
      "H:Labels | Add data label/showDataLabel | - | H:Marker | Remove marker/hideLinePoints");
}

TEST(SeriesMenus, DirectLabelItems) {
  // The override only has to contain manualPlacement; although its value is false, the reset item
  // is offered.
  Fixture f{
      doc(R"({"chartType":"line","directLabels":{"visible":true,"overrides":{"0":{"manualPlacement":false}}}})"),
      target({})};
  EXPECT_EQ(shown(builders::direct_label_items(f.context())),
            "Show legend/showLegend | Reset series label positions/showLegend");
  // A horizontal barMekko gets no series label items at all.
  f.document = doc(R"({"chartType":"barMekko","orientation":"horizontal"})");
  EXPECT_TRUE(builders::direct_label_items(f.context()).empty());
}

TEST(LegendMenus, LegendTextAndSeriesLabels) {
  Fixture legend{doc(R"({"legend":{"visible":true,"itemVisibility":{"1":false}}})"), target({})};
  EXPECT_EQ(shown(builders::legend(legend.context())),
            "Hide legend/hideLegend | Show all legend items/showAll");
  // Without a visible setting the legend counts as hidden, and an item stored as true is not
  // hidden, so "Show all legend items" disappears.
  legend.document = doc(R"({"legend":{"itemVisibility":{"1":true}}})");
  EXPECT_EQ(shown(builders::legend(legend.context())), "Show legend/showLegend");
  Fixture text{doc(R"({"legend":{"itemVisibility":{"2":false,"a":false}}})"), target({})};
  EXPECT_TRUE(builders::legend_text(text.context()).empty());
  // The index is read from the ancestor, and only once the target is marked as being in the
  // legend. " 2 " and "+2" both find the key "2", while "a" is matched as plain text.
  text.t.in_legend = true;
  for (const char* index : {" 2 ", "+2", "a"}) {
    text.t.ancestors.legend_index = index;
    EXPECT_EQ(shown(builders::legend_text(text.context())), "Show in legend/showLegend") << index;
  }
  // Only a real false hides a label: the number 0 under series 1 still counts as shown, the false
  // under series 2 does not.
  Fixture label{doc(R"({"seriesLabels":{"overrides":{"1":{"visible":0},"2":{"visible":false}}}})"),
                target({}, {{"data-series-index", "1"}})};
  EXPECT_EQ(shown(builders::series_label(label.context())), "Hide label/hideAxisLabel");
  label.t.attrs["data-series-index"] = "2";
  EXPECT_EQ(shown(builders::series_label(label.context())), "Show label/showAxisLabel");
  // Overrides may also be an array indexed by series. Two of the three selected labels are hidden,
  // so the majority leads to "Show".
  label.document =
      doc(R"({"seriesLabels":{"overrides":[{"visible":false},{"visible":false},{}]}})");
  label.sel =
      selection(R"([{"type":"seriesLabel","seriesIndex":0},{"type":"seriesLabel","seriesIndex":1},
                            {"type":"seriesLabel","seriesIndex":2}])");
  EXPECT_EQ(shown(builders::series_label(label.context())), "Show series labels/showAxisLabel");
}

TEST(LabelMenus, DataLabels) {
  // With background set, the attributes go to the ancestors instead of the target, as for a click
  // on the box behind a label's text.
  const auto menu = [](const char* json, AttrMap attrs, bool background = false) {
    Fixture f{doc(json), target(background ? std::vector<std::string>{"selectable-text-background"}
                                           : std::vector<std::string>{})};
    if (background)
      f.t.ancestors.attrs = std::move(attrs);
    else
      f.t.attrs = std::move(attrs);
    return shown(builders::data_label(f.context()));
  };
  // A value that is not a number gives no menu for a stacked bar, whereas the pie in the next case
  // accepts the same "n/a".
  EXPECT_EQ(menu(R"({"chartType":"stackedBar"})", {{"data-value-original", "n/a"},
                                                   {"data-column-index", "0"},
                                                   {"data-series-index", "0"}}),
            "");
  EXPECT_EQ(
      menu(R"({"chartType":"pie"})", {{"data-value-original", "n/a"}, {"data-series-index", "0"}}),
      "Hide label/hideDataLabel");
  // The total's override sits under its column and then the word "total", the same word the series
  // attribute carries.
  EXPECT_EQ(
      menu(
          R"({"chartType":"stackedBar","waterfall":{"overrides":{"2":{"total":{"dataLabel":{"visible":false}}}}}})",
          {{"data-value-original", "12"},
           {"data-column-index", "2"},
           {"data-series-index", "total"}},
          true),
      "Show label/showDataLabel");
  EXPECT_EQ(
      menu(R"({"chartType":"line"})",
           {{"data-value-original", "5"}, {"data-column-index", "1"}, {"data-series-index", "0"}}),
      "Hide label/hideDataLabel | - | H:Marker | Add marker/showLinePoints");
  // These overrides are keyed by series, then column: series 0, column 1. Total label overrides
  // use the reverse order, so the two paths must not be swapped.
  EXPECT_EQ(
      menu(
          R"({"chartType":"line","line":{"dataLabels":{"overrides":{"0":{"1":{"visible":false}}}}}})",
          {{"data-value-original", "5"}, {"data-column-index", "1"}, {"data-series-index", "0"}}),
      "Show label/showDataLabel | - | H:Marker | Add marker/showLinePoints");
  EXPECT_EQ(menu(R"({"chartType":"bubble"})", {{"data-value-original", "5"}}), "");
  // A background without the label group's attributes has nothing to read.
  Fixture bare{doc(R"({"chartType":"stackedBar"})"), target({"selectable-text-background"})};
  EXPECT_TRUE(builders::data_label(bare.context()).empty());
}

TEST(LabelMenus, TotalLabels) {
  // Attributes are placed on the ancestors, with the series fixed at 1. Only column, category
  // count and tag vary.
  const auto menu = [](const char* json, const char* column, std::uint64_t categories,
                       const char* tag = "text") {
    Fixture f{doc(json), target({})};
    f.t.tag = tag;
    f.t.ancestors.attrs = AttrMap{{"data-column-index", column}, {"data-series-index", "1"}};
    f.facts.category_count = categories;
    return shown(builders::total_label(f.context()));
  };
  EXPECT_EQ(
      menu(R"({"chartType":"stackedBar"})", "2", 3),
      "H:Labels | Hide label/hideTotalLabel | Hide all totals/hideTotalLabel | - | H:Annotations | "
      "Add CAGR/showCAGRArrow | Add difference arrow/showDifferenceArrow | Add level "
      "arrow/showLevelArrow");
  // With a single category the whole annotations group is left out. The mekko below loses it even
  // with three categories.
  EXPECT_EQ(menu(R"({"chartType":"stackedBar"})", "0", 1),
            "H:Labels | Hide label/hideTotalLabel | Hide all totals/hideTotalLabel");
  EXPECT_EQ(menu(R"({"chartType":"mekko"})", "0", 3),
            "H:Labels | Hide label/hideTotalLabel | Hide all totals/hideTotalLabel");
  // The tag matters too: a rect with the same attributes gets no menu.
  EXPECT_EQ(menu(R"({"chartType":"stackedBar"})", "0", 3, "rect"), "");
  // The override addresses column 0, series 1. A clustered bar honours it and offers "Show label";
  // the stacked bar below carries the same override but still offers "Hide label", as its total
  // belongs to the column and not to one series.
  const char* clustered =
      R"({"chartType":"clusteredBar","annotations":{"totals":{"overrides":{"0":{"1":{"visible":false}}}}}})";
  EXPECT_EQ(menu(clustered, "0", 1),
            "H:Labels | Show label/showTotalLabel | Hide all totals/hideTotalLabel");
  const char* stacked =
      R"({"chartType":"stackedBar","annotations":{"totals":{"overrides":{"0":{"1":{"visible":false}}}}}})";
  EXPECT_EQ(menu(stacked, "0", 1),
            "H:Labels | Hide label/hideTotalLabel | Hide all totals/hideTotalLabel");
}

}  // namespace menus_builders_test
