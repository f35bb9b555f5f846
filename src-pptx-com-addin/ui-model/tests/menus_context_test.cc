// The value rules every menu reads the document with, the route and kind of
// a target, the projection of a selection and the JSON rows of a menu.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/native.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/routing.h"
#include "plv_pptx_ui_model/menus/state.h"

namespace menus_context_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus;
using native::MenuItem;

// Parses a literal written in the test itself, so each case can state its document as JSON text.
// The result comes back by value, and tests that pass the address of a document therefore keep it
// in a named variable first.
Value doc(const char* text) { return plv_json::must_parse(text); }

// The two rules that surprise most are in the table: the text "0" is true although the number 0 is
// false, and an empty list or object is true although an empty text is false.
TEST(Truthy, FollowsJavaScript) {
  struct Case {
    const char* json;
    bool truthy;
  } cases[] = {{"null", false}, {"false", false}, {"true", true}, {"0", false},
               {"0.0", false},  {"-0.0", false},  {"-1", true},   {"0.5", true},
               {"\"\"", false}, {"\"0\"", true},  {"[]", true},   {"{}", true}};
  for (const Case& c : cases) EXPECT_EQ(truthy(doc(c.json)), c.truthy) << c.json;
  // The cast gives the argument a pointer type, the form in which lookups such as Context::at
  // report an absent member. A missing member thus reads as false without a check by the caller.
  EXPECT_FALSE(truthy(static_cast<const Value*>(nullptr)));
  // JSON has no spelling for NaN, so this case can't go through doc() and is built directly.
  EXPECT_FALSE(truthy(Value(std::nan(""))));
}

// A path is cut at its dots and each piece is taken as a member name of an object, even when it
// looks like a number or is empty.
TEST(ContextAt, WalksMembersButNeverLists) {
  const Value d =
      doc(R"({"legend":{"colors":["#fff"],"a":{"":{"b":1}}},"x":{"1":2},"chartType":3})");
  const Target t;
  const std::vector<Value> sel;
  const SceneFacts f;
  const Context c{d, t, sel, f};
  // The list does hold an element 0, so null here comes from refusing to step into a list. The
  // next check proves that the list itself can be reached.
  EXPECT_EQ(c.at("legend.colors.0"), nullptr);
  ASSERT_NE(c.at("legend.colors"), nullptr);
  // The piece "1" is a member name of the object x, not a position, which is why this numeric step
  // succeeds where the one into colors fails.
  EXPECT_EQ(c.at("x.1")->get<int>(), 2);
  // Two dots in a row leave an empty piece between them, and it matches the member whose name is
  // empty: legend, a, "", b leads to 1.
  EXPECT_EQ(c.at("legend.a..b")->get<int>(), 1);
  // An empty path gives null, not the whole document.
  EXPECT_EQ(c.at(""), nullptr);
  EXPECT_EQ(c.at("legend.missing.deeper"), nullptr);
  EXPECT_EQ(c.chart_type(), "");  // a number is no chart type
  const Value typed = doc(R"({"chartType":"pie"})");
  // The parentheses are needed because the preprocessor doesn't treat braces as grouping, and the
  // commas inside them would split the macro argument.
  EXPECT_EQ((Context{typed, t, sel, f}).chart_type(), "pie");
}

// The kind of parent decides how the step is read: a list wants plain digits within its length, an
// object wants the exact member name.
TEST(StateIndex, StepsIntoObjectsAndPlainIndexes) {
  const Value list = doc(R"([10, 20])");
  ASSERT_NE(state::index(&list, "0"), nullptr);
  EXPECT_EQ(state::index(&list, "0")->get<int>(), 10);
  // Leading zeros are accepted on a list, so "01" is position 1 and finds 20.
  EXPECT_EQ(state::index(&list, "01")->get<int>(), 20);
  // Signs, blanks, a decimal point and an empty text are all refused. "2" is well formed but one
  // past the end of the two elements, and the last entry is too large for a 64-bit number and must
  // fail instead of wrapping round to a valid position.
  for (const char* bad : {"+0", "-1", "", "2", "1.0", " 1", "99999999999999999999"})
    EXPECT_EQ(state::index(&list, bad), nullptr) << bad;
  // The same "+0" that a list refuses is found here, because an object compares the text as it
  // stands.
  const Value obj = doc(R"({"+0":1})");
  EXPECT_NE(state::index(&obj, "+0"), nullptr);
  // A null parent gives null, so one lookup can feed the next without a check in between.
  EXPECT_EQ(state::index(nullptr, "0"), nullptr);
  // Unlike in JavaScript, a text can't be indexed by character.
  const Value text = doc(R"("abc")");
  EXPECT_EQ(state::index(&text, "0"), nullptr);
}

// Leading blanks are skipped, then one optional sign, then digits up to the first other character:
// "  +42abc" gives 42. No digit after the sign means no value. Numbers beyond 64 bits give no
// value either, where JavaScript would round. The range is symmetric: the largest positive value
// passes, but -9223372036854775808 is refused although the type could hold it.
TEST(ParseInt, ReadsLikeJavaScript) {
  // The no-break space counts as a blank and is given as its two UTF-8 bytes. Its literal is split
  // before the 7 because 7 is a hex digit and would otherwise become part of the escape.
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {{"  +42abc", 42},
               {"\xC2\xA0"
                "7",
                7},
               {"12px", 12},
               {"3.9", 3},
               {"-0", 0},
               {"-12", -12},
               {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
               {"99999999999999999999", std::nullopt},
               {"-9223372036854775808", std::nullopt},
               {"-x", std::nullopt},
               {"+-5", std::nullopt},
               {".5", std::nullopt},
               {"", std::nullopt},
               {"   ", std::nullopt},
               {"+", std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(state::parse_int(std::string_view(c.text)), c.value) << c.text;
  EXPECT_EQ(state::parse_int(std::nullopt), std::nullopt);
  // The key form writes the parsed number back as text, so " -1x" becomes "-1". A failed or absent
  // parse becomes the text "NaN", which is the member name JavaScript would look up with such an
  // index.
  EXPECT_EQ(state::parse_int_key(std::string_view("abc")), "NaN");
  EXPECT_EQ(state::parse_int_key(std::string_view(" -1x")), "-1");
  EXPECT_EQ(state::parse_int_key(std::nullopt), "NaN");
}

// The longest prefix that forms a number counts and the rest is ignored. In "1e5.5" the exponent
// ends at the second point, giving 100000; in "1e" the unfinished exponent is dropped, giving 1;
// "0x10" stops at the x and gives 0. Too large a value becomes infinity instead of failing.
TEST(ParseFloat, ReadsLikeJavaScript) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"-Infinity", -INFINITY},
               {"Infinityx", INFINITY},
               {" 12.50 ", 12.5},
               {"1.2.3", 1.2},
               {"1e5.5", 100000},
               {"1.5e-3x", 0.0015},
               {"5.", 5},
               {".5", 0.5},
               {"1e", 1},
               {"0x10", 0},
               {"1e400", INFINITY},
               {"1.e2", 100}};
  // The comparison is exact, so "1.5e-3x" must give the very double that the literal 0.0015 has. A
  // parser that builds up rounding errors digit by digit could fail here.
  for (const Case& c : cases) EXPECT_EQ(parse_float(c.text), c.value) << c.text;
  // NaN is unequal to itself, so these cases can't share the table above. "infinity" fails because
  // the word is matched with its capital letter, and "-.e1" because it has no digit before the
  // exponent.
  for (const char* nan : {"infinity", "+", "", "e5", ".", "-.e1", "abc"})
    EXPECT_TRUE(std::isnan(parse_float(nan))) << nan;
}

// A tick is null, a number or a text. Numbers get one key however they were written, so "3" and
// "3.0" meet under "3", and 1e21 is written out in full digits.
TEST(Tick, ParsesAndKeys) {
  struct Case {
    std::optional<std::string_view> text;
    const char* key;
    // Tells whether number() must return a pointer; for text and null ticks it is null.
    bool number;
  } cases[] = {{"3", "3", true},
               {"3.0", "3", true},
               {"Q1", "Q1", false},
               {std::nullopt, "null", false},
               {"", "", false},
               {"0.1", "0.1", true},
               {"1e21", "1000000000000000000000", true}};
  for (const Case& c : cases) {
    const state::Tick t = state::Tick::parse(c.text);
    EXPECT_EQ(t.key(), c.key) << c.key;
    EXPECT_EQ(t.number() != nullptr, c.number) << c.key;
  }
  EXPECT_TRUE(state::Tick::parse(std::nullopt).is_null());
  // An empty text is still a text tick and differs from the null tick, although neither holds a
  // number. Their keys differ too: "" against "null".
  ASSERT_NE(state::Tick::parse("").text(), nullptr);
}

// An attribute that is present but empty must stay distinct from an absent one, hence the optional
// result. Classes are compared whole, so "contextMenu-bar" doesn't count as "contextMenu".
TEST(TargetReads, ExactNames) {
  Target t;
  t.classes = {"contextMenu-bar"};
  t.attrs["data-column-index"] = "";
  EXPECT_FALSE(t.attr("data-series-index"));
  EXPECT_EQ(t.attr("data-column-index"), std::optional<std::string_view>(""));
  EXPECT_FALSE(t.classed("contextMenu"));
  EXPECT_TRUE(t.classed("contextMenu-bar"));
}

TEST(SceneFactsStats, AbsentSidesReadAsEmpty) {
  SceneFacts f;
  // The first tally belongs to the gridlines and the second to the axis labels. Leaving out the
  // second, and the whole "top" axis, covers both ways in which a side can be absent; each reads
  // as count 0 and not mostly hidden.
  f.axis_tallies["left"] = AxisTallies{Tally{3, true}, std::nullopt};
  EXPECT_TRUE(f.gridline_stats("left").mostly_hidden);
  EXPECT_EQ(f.gridline_stats("left").count, 3);
  EXPECT_EQ(f.axis_label_stats("left").count, 0);
  EXPECT_FALSE(f.gridline_stats("top").mostly_hidden);
}

// Builds a target that carries classes and no attributes, which is all the routing tests below
// look at.
Target classed(std::vector<std::string> classes) {
  Target t;
  t.classes = std::move(classes);
  return t;
}

// A route needs the bare "contextMenu" class as well as a specific one, so "contextMenu-bar" alone
// has none. The order on the element doesn't decide: contextMenu-axes comes before
// contextMenu-axisLabel in one case, yet the route is AxisLabel. Names match whole, so
// "contextMenu-bars" leads nowhere.
TEST(Routing, FirstRouteClassInTableOrder) {
  using routing::MenuRoute;
  struct Case {
    std::vector<std::string> classes;
    std::optional<MenuRoute> route;
  } cases[] = {
      {{"contextMenu-bar"}, std::nullopt},
      {{"contextMenu"}, std::nullopt},
      {{}, std::nullopt},
      {{"contextMenu", "contextMenu-axes", "contextMenu-axisLabel"}, MenuRoute::AxisLabel},
      {{"contextMenu-bar", "contextMenu", "contextMenu-legend-series-color"},
       MenuRoute::LegendRect},
      {{"contextMenu", "contextMenu-sizekey-part"}, MenuRoute::SizeKey},
      {{"contextMenu", "contextMenu-shadedRegion"}, MenuRoute::ShadedRegion},
      {{"contextMenu", "contextMenu-multiline"}, MenuRoute::Multiline},
      {{"contextMenu", "contextMenu-bars"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(routing::menu_route(classed(c.classes)), c.route);
  // Routes and menu names are not one to one: the shaded region uses the "general" menu, and
  // Multiline is a valid route whose menu name is empty. Callers can't take an empty name to mean
  // that no route was found.
  EXPECT_EQ(routing::menu_name(MenuRoute::ShadedRegion), "general");
  EXPECT_EQ(routing::menu_name(MenuRoute::Multiline), "");
  EXPECT_EQ(routing::menu_name(MenuRoute::LegendRect), "legend-rect");
  EXPECT_EQ(routing::menu_name(MenuRoute::PieCenterLabel), "pieCenterLabel");
  EXPECT_EQ(routing::route_text(MenuRoute::Break), "Break");
}

// Unlike the route, the kind doesn't need the bare "contextMenu" class. Where a general and a more
// specific class are both present, the specific one wins, as with line and linePoint or arrow and
// arrowLabelPart.
TEST(Routing, ElementKinds) {
  using routing::ElementKind;
  // Waterfall is found as part of a class name, as in "x-waterfall-y", but not across two classes
  // such as "a-water" and "fall". The connector's classes contain that word too, so it has to be
  // recognised first. "contextMenu-axes-" has nothing after its last hyphen and gives no kind.
  struct Case {
    std::vector<std::string> classes;
    std::optional<ElementKind> kind;
  } cases[] = {
      {{"waterfall-segment", "contextMenu-bar"}, ElementKind::Waterfall},
      {{"contextMenu-waterfallConnector", "waterfall-connector-3"},
       ElementKind::WaterfallConnector},
      {{"contextMenu-line", "contextMenu-linePoint"}, ElementKind::LinePoint},
      {{"a-water", "fall"}, std::nullopt},
      {{"x-waterfall-y"}, ElementKind::Waterfall},
      {{"multiline-text", "contextMenu-bar"}, ElementKind::Multiline},
      {{"contextMenu-legend-series-color"}, ElementKind::Legend},
      {{"contextMenu-levelLine", "contextMenu-levelLineLabel"}, ElementKind::LevelLineLabel},
      {{"contextMenu-arrow", "contextMenu-arrowLabelPart"}, ElementKind::ArrowLabelPart},
      {{"break-handle"}, ElementKind::Break},
      {{"contextMenu-gridLine-top"}, ElementKind::Gridline},
      {{"contextMenu-axes-"}, std::nullopt},
      {{"contextMenu-axisLabel"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(routing::element_type(classed(c.classes)), c.kind);
}

// A selection is reduced to one outcome: entries of one type give Single, differing types give
// Mixed, and a selection with nothing left to act on gives Nothing.
TEST(Routing, Projection) {
  using Outcome = routing::Projection::Outcome;
  const auto p = [](const char* json, bool closed = false) {
    return routing::project(plv_json::must_parse(json).get<std::vector<Value>>(), closed);
  };
  const auto two = p(R"([{"type":"bar","key":"b"},{"type":"bar","key":"a"}])");
  EXPECT_EQ(two.outcome, Outcome::Single);
  // The keys are sorted, so selecting b then a gives the same identity as a then b.
  EXPECT_EQ(two.identity, "bar:a,b");
  EXPECT_EQ(two.kind, "bar");
  EXPECT_EQ(p(R"([{"type":"bar","key":"b"},{"type":"line","key":"a"}])").outcome, Outcome::Mixed);
  // Legend icons are left out before anything else is judged, so a selection of nothing but icons
  // equals an empty one.
  EXPECT_EQ(p(R"([{"type":"legendIcon"}])").outcome, Outcome::Nothing);
  EXPECT_EQ(p(R"([])").outcome, Outcome::Nothing);
  // An entry without a key keeps the colon and leaves the part after it empty.
  EXPECT_EQ(p(R"([{"type":"mainTitle"}])").identity, "mainTitle:");
  // A single entry can still be Mixed: the chart itself and a type that isn't text both end there.
  EXPECT_EQ(p(R"([{"type":"chart"}])").outcome, Outcome::Mixed);
  EXPECT_EQ(p(R"([{"type":5}])").outcome, Outcome::Mixed);
  // The closed flag decides the outcome even though a bar is selected.
  EXPECT_EQ(p(R"([{"type":"bar"}])", true).outcome, Outcome::Closed);
  // The icon doesn't turn this into a mixture, and the numeric key 7 isn't text, so it adds
  // nothing to the identity.
  EXPECT_EQ(p(R"([{"type":"legendIcon"},{"type":"pie","key":7}])").identity, "pie:");
}

// One dumped row per line lets a single comparison check the content, number and order of the
// rows. The expected texts rely on the dump writing members in alphabetical order.
std::string rows_text(const std::vector<Value>& rows) {
  std::string out;
  for (const Value& r : rows) out += plv_json::dump(r) + "\n";
  return out;
}

// A separator is written only between two rows. Of the six items here three rows remain: the
// heading, one separator for the two in the middle, and the label.
TEST(Serialize, SeparatorsNeverLeadTrailOrDouble) {
  const std::vector<MenuItem> items{MenuItem::separator(),
                                    MenuItem::heading("Axes"),
                                    MenuItem::separator(),
                                    MenuItem::separator(),
                                    MenuItem::label("Show <b>x</b>", "showX"),
                                    MenuItem::separator()};
  // Ids count the item rows and skip separators, so the label is 0-1 although it is the third row.
  // A heading becomes a disabled item, and markup in a label is stripped.
  EXPECT_EQ(rows_text(native::serialize_menu_items(items, 0)),
            "{\"enabled\":false,\"id\":\"plvctx-0-0\",\"kind\":\"item\",\"label\":\"Axes\"}\n"
            "{\"kind\":\"separator\"}\n"
            "{\"enabled\":true,\"iconName\":\"showX\",\"id\":\"plvctx-0-1\",\"kind\":\"item\","
            "\"label\":\"Show x\"}\n");
  EXPECT_TRUE(
      native::serialize_menu_items({MenuItem::separator(), MenuItem::separator()}, 0).empty());
  EXPECT_TRUE(native::serialize_menu_items({}, 0).empty());
  // No separator was passed in, yet one appears: a heading that follows another row brings its
  // own.
  EXPECT_EQ(
      rows_text(native::serialize_menu_items({MenuItem::heading("A"), MenuItem::heading("B")}, 0)),
      "{\"enabled\":false,\"id\":\"plvctx-0-0\",\"kind\":\"item\",\"label\":\"A\"}\n"
      "{\"kind\":\"separator\"}\n"
      "{\"enabled\":false,\"id\":\"plvctx-0-1\",\"kind\":\"item\",\"label\":\"B\"}\n");
}

TEST(Serialize, CheckAndDisabledItems) {
  MenuItem check = MenuItem::label("Snap", "snap");
  // std::get throws if the item holds another alternative, so this works on labels but not on
  // separators. Setting checked turns the row's kind into "check", and the icon name is then left
  // out.
  std::get<MenuItem::Item>(check.value).checked = true;
  MenuItem off = MenuItem::label("Off", "off");
  std::get<MenuItem::Item>(off.value).enabled = false;
  // The 7 becomes the middle part of each id. The disabled item stays in the list and still uses
  // up a number.
  const auto rows = native::serialize_menu_items(
      {MenuItem::label("a", "a"), MenuItem::separator(), check, off}, 7);
  EXPECT_EQ(rows_text(rows),
            "{\"enabled\":true,\"iconName\":\"a\",\"id\":\"plvctx-7-0\",\"kind\":\"item\","
            "\"label\":\"a\"}\n"
            "{\"kind\":\"separator\"}\n"
            "{\"checked\":true,\"enabled\":true,\"id\":\"plvctx-7-1\",\"kind\":\"check\",\"label\":"
            "\"Snap\"}\n"
            "{\"enabled\":false,\"iconName\":\"off\",\"id\":\"plvctx-7-2\",\"kind\":\"item\","
            "\"label\":\"Off\"}\n");
}

// Entities are decoded in one pass, so "&amp;lt;" ends as "&lt;" and not as "<"; numeric ones stay
// as they are. A "<" without its end drops the rest, so "a<b" gives "a". Outer blanks survive in "
// x  " but are trimmed in "<b> x </b>".
TEST(PlainText, MarkupAndEntities) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"<font face=\"Arial\">Sales</font> 2024", "Sales 2024"},
               {"a > b", "a > b"},
               {"&nbsp;Total&nbsp;", "Total"},
               {"  x  ", "  x  "},
               {"<b> x </b>", "x"},
               {"R&amp;D", "R&D"},
               {"&amp;lt;", "&lt;"},
               {"&#39;", "&#39;"},
               {"a<b", "a"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(native::to_plain_text(c.in), c.out) << c.in;
}

// In a list that has entries, a position past the end such as 5 and a name such as x count as
// shown, while -1 is hidden.
TEST(StateRules, SeriesLevel) {
  const Value list = doc("[true, false]");
  struct Case {
    const char* series;
    bool shown;
  } cases[] = {{"0", true},    {"1", false},  {"5", true},   {"x", true},  {"null", false},
               {"1.0", false}, {"-1", false}, {"+1", false}, {"nan", true}};
  for (const Case& c : cases) EXPECT_EQ(state::series_level(&list, c.series), c.shown) << c.series;
  // An empty list hides everything, unlike a position past the end of a filled one. A plain true
  // covers each series, but the text "yes" doesn't, although it is truthy: a value that isn't a
  // list must be the boolean.
  const Value empty = doc("[]"), yes = doc("true"), text = doc("\"yes\"");
  EXPECT_FALSE(state::series_level(&empty, "0"));
  EXPECT_TRUE(state::series_level(&yes, "3"));
  EXPECT_FALSE(state::series_level(&text, "0"));
  EXPECT_FALSE(state::series_level(nullptr, "0"));
}

TEST(StateRules, DataLabels) {
  SceneFacts combo;
  combo.combo_series_types = {{"0", "bar"}, {"1", "line"}};
  // Waterfall overrides are nested by column and then by series or "total". A falsy 0 hides the
  // label like false, and a column or series without an entry falls back to the chart-wide true.
  const Value wf = doc(R"({"chartType":"waterfall","annotations":{"dataLabels":{"visible":true}},
    "waterfall":{"overrides":{"3":{"total":{"dataLabel":{"visible":0}},"1":{"dataLabel":{"visible":false}}}}}})");
  EXPECT_FALSE(state::should_show_data_label(wf, {}, "3", "total"));
  EXPECT_TRUE(state::should_show_data_label(wf, {}, "2", "total"));
  EXPECT_FALSE(state::should_show_data_label(wf, {}, "3", "1"));
  EXPECT_TRUE(state::should_show_data_label(wf, {}, "3", "0"));
  // Line overrides are nested series first, then point, while bar overrides sit in the series list
  // and are keyed by column. The call takes the column first, so "2", "1" reads point 2 of line
  // series 1.
  const Value c = doc(R"({"chartType":"combo","annotations":{"dataLabels":{"visible":false}},
    "line":{"dataLabels":{"overrides":{"1":{"2":{"visible":true}}}}},
    "bar":{"series":[{"overrides":{"2":{"dataLabel":{"visible":true}}}}]}})");
  EXPECT_TRUE(state::should_show_data_label(c, combo, "2", "1"));
  EXPECT_FALSE(state::should_show_data_label(c, combo, "3", "1"));
  EXPECT_TRUE(state::should_show_data_label(c, combo, "2", "0"));
  // Without the facts' series types the line override is not read.
  EXPECT_FALSE(state::should_show_data_label(c, {}, "2", "1"));
  const Value arr =
      doc(R"({"chartType":"stackedBar","annotations":{"dataLabels":{"visible":[false,true]}}})");
  EXPECT_TRUE(state::should_show_data_label(arr, {}, "0", "1"));
  // The total stays hidden under a per-series list, even though that list shows series 1.
  EXPECT_FALSE(state::should_show_data_label(arr, {}, "0", "total"));
}

TEST(StateRules, TotalLabels) {
  const Value mekko = doc(R"({"chartType":"mekko","mekko":{"showTotals":false}})");
  EXPECT_FALSE(state::should_show_total_label(mekko, "0", std::nullopt));
  EXPECT_TRUE(
      state::should_show_total_label(doc(R"({"chartType":"stackedBar"})"), "0", std::nullopt));
  // The nearest setting wins: the entry "1" inside column 2, then column 2 itself, then the global
  // flag. Part "0" of column 2 has no entry and takes the column's true, while column 3 falls
  // through to the global false.
  const Value o = doc(
      R"({"annotations":{"totals":{"visible":false,"overrides":{"2":{"visible":true,"1":{"visible":false}}}}}})");
  EXPECT_TRUE(state::should_show_total_label(o, "2", std::nullopt));
  EXPECT_FALSE(state::should_show_total_label(o, "2", std::string_view("1")));
  EXPECT_TRUE(state::should_show_total_label(o, "2", std::string_view("0")));
  EXPECT_FALSE(state::should_show_total_label(o, "3", std::nullopt));
}

TEST(StateRules, PointMarkersAndPointLabels) {
  const Value d =
      doc(R"({"chartType":"line","line":{"drawPoints":true,"overrides":{"1":{"drawPoints":false}},
    "pointMarker":{"overrides":{"0":{"4":{"visible":"no"},"5":{"visible":false}}}},
    "dataLabels":{"overrides":{"0":{"1":{"visible":1},"2":{"visible":true}}}}},
    "annotations":{"dataLabels":{"visible":[false]}}})");
  // The text "no" doesn't hide the marker; point 5 shows that a real false does.
  EXPECT_TRUE(state::should_show_line_point_marker(d, "0", "4"));
  EXPECT_FALSE(state::should_show_line_point_marker(d, "0", "5"));
  EXPECT_FALSE(state::should_show_line_point_marker(d, "1", "0"));
  EXPECT_FALSE(state::should_show_line_point_data_label(d, "0", "1"));  // 1 is no boolean
  EXPECT_TRUE(state::should_show_line_point_data_label(d, "0", "2"));
  EXPECT_FALSE(state::should_show_line_point_marker(doc(R"({"chartType":"line"})"), "0", "4"));
  // The chart type is checked too: a leftover line setting has no effect on a pie.
  EXPECT_FALSE(state::should_show_line_point_marker(
      doc(R"({"chartType":"pie","line":{"drawPoints":true}})"), "0", "0"));
  EXPECT_EQ(state::point_marker_config_key(doc(R"({"chartType":"stackedArea100"})")), "area");
}

// Overrides exist by tick value and by index, and the axis side, scale and chart type settle which
// of them is read.
TEST(StateRules, AxisLabels) {
  const Value bar = doc(R"({"chartType":"clusteredBar","axes":{
    "left":{"labels":{"overrides":{"byValue":{"1000":{"visible":false}},"byIndex":{"0":{"visible":false}}}}},
    "bottom":{"labels":{"overrides":{"byIndex":{"2":{"visible":null}},"byValue":{"7":{"visible":false}}}}}}})");
  const auto tick = [](const char* t) { return state::Tick::parse(std::string_view(t)); };
  EXPECT_FALSE(
      state::should_show_axis_label(bar, "left", "0", tick("1000"), std::string_view("band")));
  EXPECT_TRUE(
      state::should_show_axis_label(bar, "left", "1", tick("2000"), std::string_view("band")));
  // The member is present but null, and that hides the label; it isn't treated as if it were
  // absent.
  EXPECT_FALSE(
      state::should_show_axis_label(bar, "bottom", "2", tick("x"), std::string_view("band")));
  // On a band scale the bottom axis goes by index, so the entry for value 7 is ignored. The next
  // check has the same tick on a linear scale, where that entry does hide it.
  EXPECT_TRUE(
      state::should_show_axis_label(bar, "bottom", "7", tick("7"), std::string_view("band")));
  EXPECT_FALSE(
      state::should_show_axis_label(bar, "bottom", "0", tick("7"), std::string_view("linear")));
  const Value mekko = doc(
      R"({"chartType":"mekko","axes":{"bottom":{"labels":{"overrides":{"byIndex":{"0":{"visible":false}}}}}}})");
  // A mekko chart reads the bottom axis by index even though the scale is linear.
  EXPECT_FALSE(
      state::should_show_axis_label(mekko, "bottom", "0", tick("7"), std::string_view("linear")));
  // A null tick has no usable value, so the entry for index 0 hides it. The empty text below
  // behaves the same way.
  EXPECT_FALSE(state::should_show_axis_label(bar, "left", "0", state::Tick::parse(std::nullopt),
                                             std::nullopt));
  EXPECT_FALSE(state::should_show_axis_label(bar, "left", "0", tick(""), std::nullopt));
  // An overrides member that isn't an object counts as no overrides, and the label stays visible.
  EXPECT_TRUE(state::should_show_axis_label(doc(R"({"axes":{"left":{"labels":{"overrides":0}}}})"),
                                            "left", "0", tick("1"), std::nullopt));
}

// Orientation alone doesn't settle it: a horizontal stackedBar is supported and a horizontal
// barMekko isn't. A missing chart type, or one that isn't text, means no support.
TEST(DirectLabels, SupportedCharts) {
  struct Case {
    const char* json;
    bool supported;
  } cases[] = {{R"({"chartType":"line"})", true},
               {R"({"chartType":"clusteredBar"})", false},
               {R"({"chartType":"barMekko","orientation":"horizontal"})", false},
               {R"({"chartType":"stackedBar","orientation":"horizontal"})", true},
               {R"({"chartType":"stackedArea100"})", true},
               {R"({"chartType":5})", false},
               {R"({})", false}};
  for (const Case& c : cases)
    EXPECT_EQ(builders::supports_direct_labels(doc(c.json)), c.supported) << c.json;
}

}  // namespace menus_context_test

namespace menus_context_test {

// The start flag beats the total flag, as column 2 has both and is "start". Column 0 is "start"
// even when its entry is null or the document has no columns at all. Whatever carries no flag is a
// contribution, and so is the negative index, which must not reach into the list.
TEST(WaterfallColumnType, FromTheFlags) {
  const Value d = doc(
      R"({"waterfall":{"columns":[null,{"isTotal":true},{"isTotal":true,"startBar":true},{}]}})");
  EXPECT_EQ(bar_toolbars::waterfall_column_type(d, 0), "start");
  EXPECT_EQ(bar_toolbars::waterfall_column_type(d, 1), "total");
  EXPECT_EQ(bar_toolbars::waterfall_column_type(d, 2), "start");
  EXPECT_EQ(bar_toolbars::waterfall_column_type(d, 3), "contribution");
  EXPECT_EQ(bar_toolbars::waterfall_column_type(d, -1), "contribution");
  EXPECT_EQ(bar_toolbars::waterfall_column_type(doc("{}"), 0), "start");
}

}  // namespace menus_context_test
