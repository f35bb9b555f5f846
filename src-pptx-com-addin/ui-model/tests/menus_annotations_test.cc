// Menu rows that add annotations: arrows, level arrows, level lines and
// axis breaks, and the anchors arrows attach to.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace menus_annotations_test {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;
namespace actions = plv_pptx_ui_model::menus::actions;
using menus::Context;
using menus::SceneFacts;
using menus::Target;
using menus::routing::MenuRoute;

// Parses a test literal with must_parse, so every document and expected text in these tests has to
// be well-formed JSON.
Value json(const char* text) { return plv_json::must_parse(text); }
// Parses and dumps again, so the expected text gets the writer's own formatting. Both sides of a
// comparison then come from the same dump, and the spacing of a literal does not matter.
std::string norm(const char* text) { return plv_json::dump(json(text)); }

// Builds the clicked element from attribute pairs and class names. Attributes are stored by name,
// so a name given twice keeps its last value, and their values stay strings, as in
// "data-column-index" set to "5". That lets rows feed unreadable numbers such as "2x" or "-1".
Target target(std::initializer_list<std::pair<const char*, const char*>> attrs,
              std::initializer_list<const char*> classes = {}) {
  Target t;
  for (const auto& [k, v] : attrs) t.attrs[k] = v;
  for (const char* c : classes) t.classes.push_back(c);
  return t;
}

// Turns plain ints into JSON values, the form that series indexes, value ranges and selections
// take in SceneFacts and Context.
std::vector<Value> values(std::initializer_list<int> list) {
  std::vector<Value> out;
  for (int i : list) out.push_back(i);
  return out;
}

// The edits with every fresh ten-character key written "{key}"; a key of
// another length or alphabet stays visible and fails the comparison.
std::string masked(const actions::OptCommand& c) {
  // A missing command becomes the word "none", which cannot be mistaken for dumped edits because
  // those are a JSON array and start with a bracket.
  if (!c) return "none";
  const std::string text = plv_json::dump(actions::edits_json(*c));
  // Masks the key that ends an edit's path, in these four collections only. The closing \b
  // matters: without it the first ten characters of an eleven-character key would be masked and
  // the wrong length would be harder to see.
  static const std::regex path(
      R"((annotations\.(cagrs|differenceArrows|levelArrows|levelLines)\.)[A-Za-z0-9]{10}\b)");
  // Masks keys stored as an "id" member, as level lines and axis breaks do. The closing quote
  // fixes the length at ten, so "old" and "primaryRange" pass through unchanged.
  static const std::regex id(R"("id":"[A-Za-z0-9]{10}")");
  // $1 puts back the path up to its last dot, so only the key is replaced. An arrow's key appears
  // in its path, a break's in its id and a level line's in both, which is why both passes run on
  // the same text.
  return std::regex_replace(std::regex_replace(text, path, "$1{key}"), id, R"("id":"{key}")");
}

// Style members that created adds to each expected arrow record. There are no braces around them
// because they are spliced into the middle of an object.
constexpr const char* kStyle =
    R"("labelShape":"pill","lineColor":"#000000","lineStyle":"solid","lineWidth":1.5)";

// One created record at "annotations.{collection}.{key}".
std::string created(const std::string& collection, const std::string& record_members,
                    const char* chart_type) {
  // The pieces are joined as text, so record_members must be a non-empty member list without
  // braces or a trailing comma.
  const std::string record =
      "{" + record_members + ",\"chartType\":\"" + chart_type + "\"," + kStyle + "}";
  // Only the record goes through json and dump; the wrapper around it is written by hand and must
  // match the dumped edits exactly. Thanks to the round trip, rows may list the members in
  // different orders: one puts displayMode before startSeries, others after it.
  return "[{\"path\":\"annotations." + collection +
         ".{key}\",\"value\":" + plv_json::dump(json(record.c_str())) + "}]";
}

// Gathers the anchors into one JSON array, so the number of anchors, their order and their
// contents are checked by a single string comparison.
std::string anchors(const std::vector<Value>& list) {
  Value a = Value::array();
  for (const Value& v : list) a.push_back(v);
  return plv_json::dump(a);
}

TEST(MenuAnchors, StackedAndMekkoNeighbours) {
  SceneFacts f;
  f.column_count = 6;
  // Column 5 is the last of six, so the neighbour is the one before it, column 4. Both anchors
  // keep series 2.
  EXPECT_EQ(
      anchors(actions::stacked_anchors(f, 5, 2)),
      norm(
          R"([{"columnIndex":5,"seriesIndex":2,"type":"barTop"},{"columnIndex":4,"seriesIndex":2,"type":"barTop"}])"));
  // With no column given, the anchors fall back to columns 0 and 1, and the series passed in is
  // dropped: both carry null although 2 was given.
  EXPECT_EQ(
      anchors(actions::stacked_anchors(f, std::nullopt, 2)),
      norm(
          R"([{"columnIndex":0,"seriesIndex":null,"type":"barTop"},{"columnIndex":1,"seriesIndex":null,"type":"barTop"}])"));
  // One column: from the segment below the top one (or the given one) to the
  // stack's top.
  struct Row {
    // With three series the top one is index 2, so series 2 or no series starts at 1, the segment
    // below the top. Series 0 is already lower and stays. A series that is not a number, "x", is
    // passed through as it is. With no series there is nothing below the top, so both ends are
    // null.
    std::uint64_t series_count;
    Value series;
    const char* want;
  } rows[] = {
      {3, 2,
       R"([{"columnIndex":0,"seriesIndex":1,"type":"barTop"},{"columnIndex":0,"seriesIndex":null,"type":"barTop"}])"},
      {3, nullptr,
       R"([{"columnIndex":0,"seriesIndex":1,"type":"barTop"},{"columnIndex":0,"seriesIndex":null,"type":"barTop"}])"},
      {3, 0,
       R"([{"columnIndex":0,"seriesIndex":0,"type":"barTop"},{"columnIndex":0,"seriesIndex":null,"type":"barTop"}])"},
      {3, "x",
       R"([{"columnIndex":0,"seriesIndex":"x","type":"barTop"},{"columnIndex":0,"seriesIndex":null,"type":"barTop"}])"},
      {0, nullptr,
       R"([{"columnIndex":0,"seriesIndex":null,"type":"barTop"},{"columnIndex":0,"seriesIndex":null,"type":"barTop"}])"},
  };
  for (const Row& r : rows) {
    SceneFacts one;
    one.column_count = 1;
    one.series_count = r.series_count;
    EXPECT_EQ(anchors(actions::stacked_anchors(one, 0, r.series)), norm(r.want))
        << plv_json::dump(r.series);
  }

  const Value mekko = json(R"({"chartType":"barMekko"})");
  const Target t;
  const std::vector<Value> sel;
  SceneFacts m;
  // The order in which columns are drawn, which differs from their indexes: column 2 comes first,
  // then 0, then 1. Neighbours are looked up by position in this list.
  m.mekko_column_order = {2, 0, 1};
  m.column_count = 3;
  const Context cm{mekko, t, sel, m};
  // Reduces an anchor list to its two column indexes. It reads entries 0 and 1 without a check, so
  // it needs at least two anchors.
  auto columns = [](const std::vector<Value>& a) {
    return plv_json::dump(a[0]["columnIndex"]) + "," + plv_json::dump(a[1]["columnIndex"]);
  };
  // Column 0 sits at position 1 of {2, 0, 1}, so its partner is the next entry, 1. Column 1 is
  // last in the list and takes the entry before it, 0. With no column, or with 9, which is not in
  // the list, the first two entries are used: 2 and 0.
  EXPECT_EQ(columns(actions::bar_mekko_anchors(cm, 0, 1)), "0,1");
  EXPECT_EQ(columns(actions::bar_mekko_anchors(cm, 1, 1)), "1,0");
  EXPECT_EQ(columns(actions::bar_mekko_anchors(cm, std::nullopt, 1)), "2,0");
  EXPECT_EQ(columns(actions::bar_mekko_anchors(cm, 9, 1)), "2,0");
  EXPECT_EQ(plv_json::dump(actions::bar_mekko_anchors(cm, 0, 1)[0]["type"]),
            "\"stackedBarSegment\"");
  // The pair function gives the same columns as the anchors, with the requested column first and
  // its neighbour second, so the result is not sorted.
  EXPECT_EQ(actions::bar_mekko_pair(cm, 1), std::make_pair(1u, 0u));
  // A one-column drawn order pairs its column with 1, or 0 with itself.
  SceneFacts lone = m;
  lone.mekko_column_order = {3};
  EXPECT_EQ(actions::bar_mekko_pair(Context{mekko, t, sel, lone}, 3), std::make_pair(3u, 1u));
  lone.mekko_column_order = {0};
  EXPECT_EQ(actions::bar_mekko_pair(Context{mekko, t, sel, lone}, 0), std::make_pair(0u, 0u));
  // Other charts take the stacked anchors.
  const Value stacked = json(R"({"chartType":"stackedBar"})");
  // For a stacked chart the drawn order in m is ignored and its column count of 3 decides. No
  // column gives 0 and 1; column 2 is the last one and pairs with 1.
  EXPECT_EQ(actions::bar_mekko_pair(Context{stacked, t, sel, m}, std::nullopt),
            std::make_pair(0u, 1u));
  EXPECT_EQ(actions::bar_mekko_pair(Context{stacked, t, sel, m}, 2), std::make_pair(2u, 1u));
}

TEST(MenuAnchors, TypesByChartKindAndSeries) {
  SceneFacts f;
  // Series types are keyed by the index written as a string, while the rows below pass numbers.
  // Series 1 must find "1" and be treated as a line; -1 has no entry and falls back to a bar.
  f.combo_series_types =
      std::map<std::string, std::string, std::less<>>{{"0", "bar"}, {"1", "line"}};
  const Target t;
  const std::vector<Value> sel;
  // The kind of JSON value matters as well as the chart type. A numeric series picks a segment in
  // waterfall, stackedBar and barMekko, even 0.5, while the string "1" on stackedBar100 gives
  // barTop. On a waterfall the string "total" picks the total bar and null gives barTop. Line and
  // area charts give linePoint with or without a series.
  struct Row {
    const char* type;
    Value series;
    const char* want;
  } rows[] = {
      {"waterfall", "total", "waterfallTotal"},
      {"waterfall", 2, "waterfallSegment"},
      {"waterfall", nullptr, "barTop"},
      {"stackedBar", 1, "stackedBarSegment"},
      {"stackedBar100", "1", "barTop"},
      {"barMekko", 0.5, "stackedBarSegment"},
      {"line", nullptr, "linePoint"},
      {"stackedArea100", 3, "linePoint"},
      {"combo", 1, "linePoint"},
      {"combo", 0, "barTop"},
      {"combo", -1, "barTop"},
      {"clusteredBar", 1, "barTop"},
  };
  for (const Row& r : rows) {
    const Value d = Value::object({{"chartType", r.type}});
    EXPECT_EQ(actions::anchor_type(Context{d, t, sel, f}, r.series), r.want)
        << r.type << " " << plv_json::dump(r.series);
  }
  // A combo chart counts as clustered through its combo.barLayout member, not through its
  // chartType.
  EXPECT_TRUE(
      actions::clustered(json(R"({"chartType":"combo","combo":{"barLayout":"clustered"}})")));
  EXPECT_FALSE(
      actions::clustered(json(R"({"chartType":"combo","combo":{"barLayout":"stacked"}})")));
}

// The general menu's annotation rows, with a fixed clock so the key is the
// one the next counter value gives.
TEST(MenuAnnotations, GeneralMenuArrowsLevelLinesAndBreaks) {
  // Static storage lets the lambda below read the value without capturing anything.
  static constexpr std::uint64_t t0 = 1700000000000000000ULL;
  const actions::keys::Clock clock = [] { return t0; };
  const Target t;
  const std::vector<Value> sel;
  // Rows ending in "none" are chart types for which the action yields no command. In the others,
  // arrows from this menu start at the first two columns because nothing was clicked. Clustered
  // bars take series 1, the first entry of series_indexes, while the line chart's level arrow uses
  // series 0, which that list does not contain.
  struct Row {
    const char* document;
    const char* action;
    std::string want;
  } rows[] = {
      {R"({"chartType":"stackedBar"})", "showCAGRArrow",
       created("cagrs", R"("start":0,"end":1,"startSeries":null,"endSeries":null)", "stackedBar")},
      {R"({"chartType":"stackedBar"})", "showDifferenceArrow",
       created(
           "differenceArrows",
           R"("start":0,"end":1,"startSeries":null,"endSeries":null,"displayMode":"percentage")",
           "stackedBar")},
      // Clustered bars run the arrow along the first series.
      {R"({"chartType":"clusteredBar"})", "showCAGRArrow",
       created("cagrs", R"("start":0,"end":1,"startSeries":1,"endSeries":1)", "clusteredBar")},
      {R"({"chartType":"line"})", "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":0,"seriesIndex":0,"type":"linePoint"},{"columnIndex":1,"seriesIndex":0,"type":"linePoint"}],"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)",
           "line")},
      {R"({"chartType":"scatter"})", "showCAGRArrow", "none"},
      {R"({"chartType":"pie"})", "showLevelArrow", "none"},
      {R"({"chartType":"mekko"})", "showLevelLine", "none"},
      {R"({"chartType":"bubble"})", "showLevelLine", "none"},
      {R"({"chartType":"pie"})", "showLevelLine", "none"},
      // A level line halfway up the drawn values; the collection is made
      // first when the chart has none.
      {R"({"chartType":"scatter"})", "showLevelLine",
       R"([{"path":"annotations.levelLines","value":{}},{"path":"annotations.levelLines.{key}","value":{"axisPosition":"left","color":"#000000","dashArray":"","id":"{key}","label":"50.0","labelBackground":true,"labelFontColor":"#000000","labelFontFamily":"Arial","labelFontSize":10,"labelPosition":"right","labelVisible":true,"layer":"foreground","value":50,"width":1.5}}])"},
      {R"({"chartType":"line","annotations":{"levelLines":{}}})", "showLevelLine",
       R"([{"path":"annotations.levelLines.{key}","value":{"axisPosition":"left","color":"#000000","dashArray":"","id":"{key}","label":"50.0","labelBackground":true,"labelFontColor":"#000000","labelFontFamily":"Arial","labelFontSize":10,"labelPosition":"right","labelVisible":true,"layer":"foreground","value":50,"width":1.5}}])"},
      // Axis breaks: the middle tenth of the axis, appended to the breaks.
      {R"({"chartType":"line","axes":{"left":{"id":"primaryRange"}},"seriesData":[["h","a","b"],["s",1,2]]})",
       "addAxisBreak",
       R"([{"path":"axes.left.breaks","value":[{"coverageMode":"fullWidth","domainEnd":55,"domainStart":45,"gapPixels":4,"id":"{key}"}]}])"},
      {R"({"chartType":"clusteredBar","axes":{"bottom":{"id":"primaryRange","breaks":[{"id":"old"}]}},"seriesData":[["h","a","b"],["s",1,2]]})",
       "addAxisBreak",
       R"([{"path":"axes.bottom.breaks","value":[{"id":"old"},{"coverageMode":"local","domainEnd":55,"domainStart":45,"gapPixels":4,"id":"{key}"}]}])"},
      {R"({"chartType":"line","axes":{"left":{"id":"domain"}}})", "addAxisBreak", "none"},
      // A text box is placed by dragging, not from the menu.
      {R"({"chartType":"line"})", "showTextBox", "none"},
  };
  for (const Row& r : rows) {
    const Value d = json(r.document);
    SceneFacts f;
    // The facts behind the expected numbers. A range of 0 to 100 puts the level line at 50 with
    // the label "50.0", and a domain of 0 to 100 puts the break at 45 to 55. Range and domain are
    // separate facts: level lines read the first, breaks the second.
    f.value_range = values({0, 100});
    f.value_domain = std::make_pair(0.0, 100.0);
    f.series_indexes = values({1, 2});
    EXPECT_EQ(masked(actions::general(Context{d, t, sel, f}, r.action, clock)), r.want)
        << r.document << " " << r.action;
  }
  // The key is the clock's and the counter's, as drawn for this request.
  const Value d = json(R"({"chartType":"stackedBar"})");
  const SceneFacts f;
  // The counter has to be read before the command is made, because making a key moves it on. It is
  // loaded rather than assumed to be zero, since other tests in the same process also draw keys.
  const std::string next = actions::keys::mix(t0, actions::keys::COUNTER.load());
  const auto c = actions::general(Context{d, t, sel, f}, "showCAGRArrow", clock);
  // Stops the test here on an empty result, since the next line dereferences it.
  ASSERT_TRUE(c);
  EXPECT_EQ(plv_json::dump(actions::edits_json(*c)[0]["path"]),
            "\"annotations.cagrs." + next + "\"");
}

TEST(MenuAnnotations, BreaksBetweenTransitionsAndLevelLineLabels) {
  // The axis has no breaks yet, so a new break is element 0 of the edit's value, which is where
  // the range lambda looks for it.
  const Value d = json(
      R"({"chartType":"waterfall","axes":{"left":{"id":"primaryRange"}},"seriesData":[["h","a"],["s",1]]})");
  auto range = [&](SceneFacts f) {
    const auto c = actions::add_break(d, f);
    if (!c) return std::string("none");
    // The edits are kept in a named value because b refers into them; a temporary would be gone
    // before the dump.
    const Value edits = actions::edits_json(*c);
    const Value& b = edits[0]["value"][0];
    return plv_json::dump(b["domainStart"]) + "-" + plv_json::dump(b["domainEnd"]);
  };
  SceneFacts f;
  EXPECT_EQ(range(f), "none");  // not laid out: no domain
  f.value_domain = std::make_pair(0.0, 100.0);
  EXPECT_EQ(range(f), "45-55");
  // The break goes between the transitions nearest to the middle, here 40 and 60 around 50, and is
  // inset by a tenth of their distance at both ends: 40 + 2 and 60 - 2.
  f.break_transitions = std::vector<double>{10, 40, 60, 90};
  EXPECT_EQ(range(f), "42-58");
  // Without a transition on both sides of the middle the result is the plain middle tenth again.
  f.break_transitions = std::vector<double>{60, 90};  // nothing below the middle
  EXPECT_EQ(range(f), "45-55");
  // Here 50 is the upper neighbour and 20 the lower one. They are 30 apart, so the inset is 3 and
  // the break runs from 23 to 47.
  f.break_transitions = std::vector<double>{20, 50};  // the middle itself counts as above
  EXPECT_EQ(range(f), "23-47");

  // No list grows past the chart's own index bound: a chart of two rows of
  // two cells takes three breaks.
  Value full = d;
  // Two rows of two cells are the seriesData of d. With three breaks present a fourth is refused;
  // with two present the third is still accepted, so the limit is tested from both sides.
  full["axes"]["left"]["breaks"] = json(R"([{"id":"a"},{"id":"b"},{"id":"c"}])");
  SceneFacts g;
  g.value_domain = std::make_pair(0.0, 100.0);
  EXPECT_FALSE(actions::add_break(full, g));
  full["axes"]["left"]["breaks"] = json(R"([{"id":"a"},{"id":"b"}])");
  EXPECT_TRUE(actions::add_break(full, g));

  const Target t;
  const std::vector<Value> sel;
  // The label is half the sum of the two range ends, written with one decimal: 0 and 105 give
  // 52.5, -3 and 0 give -1.5. The larger end may come first, as in 0.5 and 0.0. Expected labels
  // include their quotes because they are compared with a dumped string.
  struct Row {
    std::vector<Value> range;
    const char* label;
  } rows[] = {
      {values({0, 105}), "\"52.5\""},         {values({-3, 0}), "\"-1.5\""},
      {{Value(0.5), Value(0.0)}, "\"0.3\""},  // 0.25 is exact: the tie goes up
      {{Value(0.7), Value(0.0)}, "\"0.3\""},  // 0.35 is stored a little below
      {{Value(0.05), Value(0.0)}, "\"0.0\""},
  };
  for (const Row& r : rows) {
    SceneFacts lf;
    lf.value_range = r.range;
    const auto c = actions::add_level_line(Context{d, t, sel, lf});
    ASSERT_TRUE(c);
    // The document has no levelLines collection, so the first edit creates it and the line itself
    // is the last edit. That is why back() is used rather than index 0.
    EXPECT_EQ(plv_json::dump(actions::edits_json(*c).back()["value"]["label"]), r.label);
  }
  SceneFacts bad;
  // A range end must be a JSON number. The string "0" is refused even though it reads as one, and
  // an empty range gives no command either.
  bad.value_range = std::vector<Value>{Value("0"), Value(100)};
  EXPECT_FALSE(actions::add_level_line(Context{d, t, sel, bad}));
  bad.value_range = std::vector<Value>{Value(1.7e308), Value(1.7e308)};
  EXPECT_FALSE(actions::add_level_line(Context{d, t, sel, bad}));  // the sum is past every double
  bad.value_range = std::vector<Value>{};
  EXPECT_FALSE(actions::add_level_line(Context{d, t, sel, bad}));
}

// One click on a chart. Target, selection and facts are held by value, so table rows can build
// them in place and the Context made in run can use them for the whole call.
struct BarCase {
  const char* document;
  Target t;
  std::vector<Value> selection;
  SceneFacts facts;
};

// Sends the case through command_for, the route dispatch, instead of calling one action directly.
// No clock is passed here, so the keys cannot be predicted and the result is compared in masked
// form.
std::string run(const BarCase& c, MenuRoute route, std::string_view action) {
  const Value d = json(c.document);
  return masked(actions::command_for(Context{d, c.t, c.selection, c.facts}, route, action));
}

// Facts for a bar chart in which columns and categories are the same number. The series count is
// the length of the list, so bars(6, {1, 2}) has two series whose indexes start at 1. Range,
// domain and drawn order are left at their defaults.
SceneFacts bars(std::uint64_t columns, std::initializer_list<int> series) {
  SceneFacts f;
  f.column_count = columns;
  f.category_count = columns;
  f.series_count = series.size();
  f.series_indexes = values(series);
  return f;
}

Value bar_sel(int column, int series) {
  return Value::object({{"type", "bar"}, {"columnIndex", column}, {"seriesIndex", series}});
}

// A single click runs the arrow from column 0 to the clicked column. A click on column 0 ends at 1
// instead, so the arrow does not end where it starts. With one category the arrow runs between
// series: from 2, the last of {0, 1, 2}, it wraps to 0. With bars selected in columns 4, 1 and 3
// it runs from 1 to 4 and the clicked column 3 plays no part.
TEST(MenuAnnotations, ArrowsChosenOnABar) {
  const char* clustered = R"({"chartType":"clusteredBar"})";
  const char* stacked = R"({"chartType":"stackedBar"})";
  // Growth arrows added from a bar carry a label and a font size, which the ones from the general
  // menu lack. The leading comma is there because the text is appended to a member list.
  const std::string cagr_label = R"(,"label":"","fontSize":8)";
  // Level arrows keep their ends in selection order: bars 4 and 0 give anchors 4 and then 0, where
  // the growth arrow sorts its columns. Two selected stacked bars anchor to their segments, while
  // a single click on a stacked bar anchors to barTop.
  struct Row {
    BarCase c;
    const char* action;
    std::string want;
  } rows[] = {
      {{clustered,
        target({{"data-series-index", "2"}, {"data-column-index", "5"}}),
        {},
        bars(6, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":5,"startSeries":2,"endSeries":2)" + cagr_label,
               "clusteredBar")},
      {{clustered,
        target({{"data-series-index", "2"}, {"data-column-index", "0"}}),
        {},
        bars(6, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":1,"startSeries":2,"endSeries":2)" + cagr_label,
               "clusteredBar")},
      // A series the chart does not draw falls back to its first series.
      {{clustered,
        target({{"data-series-index", "7"}, {"data-column-index", "3"}}),
        {},
        bars(6, {1, 2})},
       "showDifferenceArrow",
       created("differenceArrows",
               R"("start":0,"end":3,"startSeries":1,"endSeries":1,"displayMode":"percentage")",
               "clusteredBar")},
      // One category: from the clicked bar to the next series, wrapping.
      {{clustered,
        target({{"data-series-index", "2"}, {"data-column-index", "0"}}),
        {},
        bars(1, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":0,"startSeries":2,"endSeries":0)" + cagr_label,
               "clusteredBar")},
      {{clustered,
        target({{"data-series-index", "0"}, {"data-column-index", "0"}}),
        {},
        bars(1, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":0,"startSeries":0,"endSeries":1)" + cagr_label,
               "clusteredBar")},
      // Several selected bars: from the leftmost to the rightmost, each end
      // on its own bar's series (stacked bars too).
      {{stacked,
        target({{"data-series-index", "1"}, {"data-column-index", "3"}}),
        {bar_sel(4, 0), bar_sel(1, 2), bar_sel(3, 1)},
        bars(6, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":1,"end":4,"startSeries":2,"endSeries":0)" + cagr_label,
               "stackedBar")},
      // Stacked bars give no series to a single arrow.
      {{stacked,
        target({{"data-series-index", "1"}, {"data-column-index", "3"}}),
        {},
        bars(6, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":3,"startSeries":null,"endSeries":null)" + cagr_label,
               "stackedBar")},
      // An unreadable column anchors the arrow at the first column.
      {{stacked,
        target({{"data-series-index", "1"}, {"data-column-index", "-1"}}),
        {},
        bars(6, {0, 1, 2})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":1,"startSeries":null,"endSeries":null)" + cagr_label,
               "stackedBar")},
      // Level arrows: the clicked column and its neighbour, the previous one
      // for the last column.
      {{clustered,
        target({{"data-series-index", "1"}, {"data-column-index", "3"}}),
        {},
        bars(4, {0, 1})},
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":3,"seriesIndex":1,"type":"barTop"},{"columnIndex":2,"seriesIndex":1,"type":"barTop"}],"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)",
           "clusteredBar")},
      {{stacked,
        target({{"data-series-index", "1"}, {"data-column-index", "5"}}),
        {},
        bars(6, {0, 1, 2})},
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":5,"seriesIndex":1,"type":"barTop"},{"columnIndex":4,"seriesIndex":1,"type":"barTop"}],"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)",
           "stackedBar")},
      // Exactly two selected bars are the level arrow's two ends.
      {{stacked,
        target({{"data-series-index", "1"}, {"data-column-index", "5"}}),
        {bar_sel(4, 2), bar_sel(0, 1)},
        bars(6, {0, 1, 2})},
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":4,"seriesIndex":2,"type":"stackedBarSegment"},{"columnIndex":0,"seriesIndex":1,"type":"stackedBarSegment"}],"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)",
           "stackedBar")},
      // Legend swatches add nothing.
      {{stacked,
        target({{"data-series-index", "1"}}, {"contextMenu-legend-series-color"}),
        {},
        bars(6, {0, 1})},
       "showCAGRArrow",
       "none"},
  };
  // The failure message reads the first attribute of the target, so each row needs at least one.
  // The message is only built when the comparison fails.
  for (const Row& r : rows)
    EXPECT_EQ(run(r.c, MenuRoute::Bar, r.action), r.want)
        << r.c.document << " " << r.action << " "
        << plv_json::dump(Value(r.c.t.attrs.begin()->second));
}

TEST(MenuAnnotations, WaterfallAndMekkoArrows) {
  // Columns 0 and 1 are ordinary, 2 is a total that also shows segments, and 3 is a plain total. A
  // click on series 0 in column 3 therefore anchors the total bar there and the segment of series
  // 0 in column 2. A click with series "total" anchors both ends on "total", even in column 1,
  // which is not a total column.
  const char* waterfall =
      R"({"chartType":"waterfall","waterfall":{"columns":[{},{},{"isTotal":true,"showSegments":true},{"isTotal":true}]}})";
  const std::string level_tail =
      R"(,"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)";
  struct Row {
    BarCase c;
    MenuRoute route;
    const char* action;
    std::string want;
  } rows[] = {
      // The last column pairs with the one before it; a total column that
      // does not show segments anchors its total bar.
      {{waterfall,
        target({{"data-series-index", "0"}, {"data-column-index", "3"}}),
        {},
        bars(4, {0})},
       MenuRoute::Bar,
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":3,"seriesIndex":"total","type":"waterfallTotal"},{"columnIndex":2,"seriesIndex":0,"type":"waterfallSegment"}])" +
               level_tail,
           "waterfall")},
      {{waterfall,
        target({{"data-series-index", "total"}, {"data-column-index", "1"}}),
        {},
        bars(4, {0})},
       MenuRoute::Bar,
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":1,"seriesIndex":"total","type":"waterfallTotal"},{"columnIndex":2,"seriesIndex":"total","type":"waterfallTotal"}])" +
               level_tail,
           "waterfall")},
      // "showCAGRArrow" on a total column hands on the series "total".
      {{waterfall,
        target({{"data-series-index", "total"}, {"data-column-index", "3"}}),
        {},
        bars(4, {0})},
       MenuRoute::Bar,
       "showCAGRArrow",
       created("cagrs",
               R"("start":0,"end":3,"startSeries":null,"endSeries":null,"label":"","fontSize":8)",
               "waterfall")},
      // Bar mekko: a difference arrow to the neighbour in drawn order.
      {{R"({"chartType":"barMekko"})",
        target({{"data-series-index", "1"}, {"data-column-index", "1"}}),
        {},
        [] {
          // The lambda is called on the spot because the row needs a drawn order on top of what
          // bars fills in. Column 1 is last in {2, 0, 1}, so its neighbour is 0, and the arrow
          // keeps the clicked column as its start.
          SceneFacts f = bars(3, {0, 1});
          f.mekko_column_order = {2, 0, 1};
          return f;
        }()},
       MenuRoute::Bar,
       "showDifferenceArrow",
       created(
           "differenceArrows",
           R"("start":1,"end":0,"startSeries":null,"endSeries":null,"displayMode":"percentage")",
           "barMekko")},
      // A series of a line chart: a level arrow over its first two points.
      {{R"({"chartType":"line"})", target({{"data-series-index", "1"}}), {}, bars(5, {0, 1})},
       MenuRoute::Line,
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":0,"seriesIndex":1,"type":"linePoint"},{"columnIndex":1,"seriesIndex":1,"type":"linePoint"}])" +
               level_tail,
           "line")},
      {{R"({"chartType":"line"})", target({{"data-series-index", "x"}}), {}, bars(5, {0, 1})},
       MenuRoute::Line,
       "showLevelArrow",
       "none"},
  };
  // The route comes from the row, since the line chart cases go through MenuRoute::Line. Those
  // targets name a series but no column, so the arrow takes points 0 and 1; a series of "x" cannot
  // be read and yields no command.
  for (const Row& r : rows)
    EXPECT_EQ(run(r.c, r.route, r.action), r.want) << r.c.document << " " << r.action;
}

TEST(MenuAnnotations, ArrowsFromTotalLabels) {
  // Builds a click on a total label. Without a series the attribute is left out altogether rather
  // than set to an empty string, which is what the fallback rows below rely on.
  auto total = [](const char* column, const char* series = nullptr) {
    Target t = target({{"data-column-index", column}}, {"contextMenu-totalLabel"});
    if (series) t.attrs["data-series-index"] = series;
    return t;
  };
  const char* stacked = R"({"chartType":"stackedBar"})";
  const char* clustered = R"({"chartType":"clusteredBar"})";
  const std::string cagr = R"(,"label":"","fontSize":8)";
  SceneFacts no_list = bars(6, {});
  // bars stores a list even when it is given no series. The reset makes the list absent, the case
  // in which a clustered arrow falls back to series 0.
  no_list.series_indexes.reset();
  // Growth and difference arrows end at the clicked label and start one column before it, so
  // column 4 gives 3 to 4; column 0 has none before it and gives 0 to 1. With six columns, 6 is
  // just out of range, and "2x" is refused rather than read as 2. The stacked level arrow goes to
  // columns 0 and 1 even though column 3 was clicked.
  struct Row {
    BarCase c;
    const char* action;
    std::string want;
  } rows[] = {
      {{stacked, total("0"), {}, bars(6, {0, 1})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":1,"startSeries":null,"endSeries":null)" + cagr,
               "stackedBar")},
      {{stacked, total("1"), {}, bars(6, {0, 1})},
       "showCAGRArrow",
       created("cagrs", R"("start":0,"end":1,"startSeries":null,"endSeries":null)" + cagr,
               "stackedBar")},
      {{stacked, total("4"), {}, bars(6, {0, 1})},
       "showDifferenceArrow",
       created(
           "differenceArrows",
           R"("start":3,"end":4,"startSeries":null,"endSeries":null,"displayMode":"percentage")",
           "stackedBar")},
      // Clustered: the label's series, else the first listed series, else 0.
      {{clustered, total("4", "1"), {}, bars(6, {2, 3})},
       "showCAGRArrow",
       created("cagrs", R"("start":3,"end":4,"startSeries":1,"endSeries":1)" + cagr,
               "clusteredBar")},
      {{clustered, total("4"), {}, bars(6, {2, 3})},
       "showCAGRArrow",
       created("cagrs", R"("start":3,"end":4,"startSeries":2,"endSeries":2)" + cagr,
               "clusteredBar")},
      {{clustered, total("4"), {}, no_list},
       "showCAGRArrow",
       created("cagrs", R"("start":3,"end":4,"startSeries":0,"endSeries":0)" + cagr,
               "clusteredBar")},
      // The clicked column must be drawn.
      {{stacked, total("6"), {}, bars(6, {0, 1})}, "showCAGRArrow", "none"},
      {{stacked, total("6"), {}, bars(6, {0, 1})}, "showLevelArrow", "none"},
      {{stacked, total("-2"), {}, bars(6, {0, 1})}, "showCAGRArrow", "none"},
      {{stacked, total("2x"), {}, bars(6, {0, 1})}, "showCAGRArrow", "none"},
      {{R"({"chartType":"stackedBar100"})", total("2"), {}, bars(6, {0, 1})},
       "showCAGRArrow",
       "none"},
      // Bar mekko difference arrows take the drawn-order pair, whatever the
      // column count says.
      {{R"({"chartType":"barMekko"})",
        total("7"),
        {},
        [] {
          // Column 7 is neither within the count of 2 nor in the drawn order {1, 0}, so the first
          // two entries of that order are used: start 1, end 0.
          SceneFacts f = bars(2, {0, 1});
          f.mekko_column_order = {1, 0};
          return f;
        }()},
       "showDifferenceArrow",
       created(
           "differenceArrows",
           R"("start":1,"end":0,"displayMode":"percentage","startSeries":null,"endSeries":null)",
           "barMekko")},
      // Waterfall level arrows: each end on its column's total bar when the
      // column is a total.
      {{R"({"chartType":"waterfall","waterfall":{"columns":[{},{},{"isTotal":true}]}})",
        total("2"),
        {},
        bars(3, {0})},
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":1,"seriesIndex":null,"type":"barTop"},{"columnIndex":2,"seriesIndex":"total","type":"waterfallTotal"}],"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)",
           "waterfall")},
      {{stacked, total("3"), {}, bars(6, {0, 1})},
       "showLevelArrow",
       created(
           "levelArrows",
           R"("anchorPoints":[{"columnIndex":0,"seriesIndex":null,"type":"barTop"},{"columnIndex":1,"seriesIndex":null,"type":"barTop"}],"verticalLinePositionIndex":null,"displayMode":"percentage","label":"","fontSize":8)",
           "stackedBar")},
  };
  for (const Row& r : rows)
    EXPECT_EQ(run(r.c, MenuRoute::TotalLabel, r.action), r.want)
        << r.c.document << " " << r.action << " column " << r.c.t.attrs.at("data-column-index");
}

TEST(MenuAnnotations, AxisMenuBreakAndScatterGroups) {
  // The axis is taken from the class name: the target has no attributes, and
  // "contextMenu-axes-left" leads to an edit of axes.left.breaks.
  BarCase c{
      R"({"chartType":"stackedBar","axes":{"left":{"id":"primaryRange"}},"seriesData":[["h","a"],["s",1]]})",
      target({}, {"contextMenu-axes-left"}),
      {},
      {}};
  // The middle tenth of 0 to 10 is 4.5 to 5.5, which also shows that the ends are not rounded to
  // whole numbers.
  c.facts.value_domain = std::make_pair(0.0, 10.0);
  EXPECT_EQ(
      run(c, MenuRoute::Axes, "addAxisBreak"),
      R"([{"path":"axes.left.breaks","value":[{"coverageMode":"local","domainEnd":5.5,"domainStart":4.5,"gapPixels":4,"id":"{key}"}]}])");

  // The fifth cell of a data row names its group. Names are trimmed, so "A" and " A " are one
  // group, and the short row "d" adds one for rows without a name: 3 in total. Null and "" share
  // that unnamed group, and 1 equals "1", giving 2. With no data rows, or seriesData that is not a
  // list, the answer is 1 rather than 0.
  struct Row {
    const char* document;
    std::uint64_t want;
  } rows[] = {
      {R"({"seriesData":[["h"],["a",1,2,3,"A"],["b",1,2,3," A "],["c",1,2,3,"B"],["d",1]]})", 3},
      {R"({"seriesData":[["h"],["a",1,2,3,null],["b",1,2,3,""],["c",1,2,3,1],["d",1,2,3,"1"]]})",
       2},
      {R"({"seriesData":[["h"]]})", 1},
      {R"({"seriesData":5})", 1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(actions::scatter_groups(json(r.document)), r.want) << r.document;
}

TEST(MenuAnnotations, NewKeysAvoidBreakIds) {
  static constexpr std::uint64_t t0 = 1600000000000000000ULL;
  const actions::keys::Clock fixed = [] { return t0; };
  // Read before any key is drawn in this test; a key drawn between here and the final check would
  // shift the expected value.
  const std::uint64_t next = actions::keys::COUNTER.load();
  // A break with a numeric id and one with no id at all come first, so the search for used ids has
  // to get past both to reach the clash.
  Value d = json(R"({"axes":{"right":{"breaks":[{"id":1},{}]}}})");
  // Plants the very key that the fixed clock and the current counter would produce. The clock does
  // not move, so only the counter can make the next attempt different, and the expected key is the
  // one for next + 1.
  d["axes"]["right"]["breaks"].push_back(Value::object({{"id", actions::keys::mix(t0, next)}}));
  EXPECT_EQ(actions::unique_key(d, fixed), actions::keys::mix(t0, next + 1));
}

}  // namespace menus_annotations_test
