/*
 * Runs the whole detail pass on hand-made layouts and looks at the gridlines that come out: which
 * ticks get one, where it stands, its key, and its place among the other families. The fixture's
 * plot is 600 by 400 pixels at (100, 50) with values from 0 to 10 every 2.5, so a position can be
 * worked out by hand and then multiplied by 0.75 to give points. A recurring rule is that an axis
 * line removes the gridline it would cover while the other lines keep their index.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "det_fixture.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/details/pass.h"

namespace plv_pptx_engine::details {
namespace det_pass_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::Rect;
using plv_pptx_scene::Side;
using testing::DetFixture;
using testing::ids_of;

// A test that changes the scale or the plot must do so before this call, since the pass reads them
// from the fixture.
std::vector<Element> run(const DetFixture& f) { return details(f.laid, f.inputs()); }

// The id without its trailing index: "gridline-left-3" -> "gridline-left".
std::string family_of(const std::string& id) {
  // Cuts at the last dash, so the dash inside the family name survives. An id without a dash is
  // returned whole.
  const std::size_t dash = id.rfind('-');
  return dash == std::string::npos ? id : id.substr(0, dash);
}

// Families of `wanted` in the order they first appear; a family that comes
// back after another one appears twice.
std::vector<std::string> family_order(const std::vector<Element>& elements,
                                      const std::vector<std::string>& wanted) {
  std::vector<std::string> order;
  for (const Element& e : elements) {
    const std::string f = family_of(e.id);
    // Elements of other families are skipped before the comparison, so they do not split a family
    // into two runs.
    if (std::find(wanted.begin(), wanted.end(), f) == wanted.end()) continue;
    if (order.empty() || order.back() != f) order.push_back(f);
  }
  return order;
}

// The pointer goes into the given list, so that list must outlive it. This is why the tests keep
// the result of run() in a variable before they search it.
const Element* find(const std::vector<Element>& elements, const std::string& id) {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

TEST(DetPass, FamiliesOfAVerticalChartInOrder) {
  DetFixture f(R"({"axes": {
      "left": {"visible": true, "enabled": true, "gridlines": {"visible": true}},
      "right": {"id": "primaryRange", "visible": true, "enabled": true,
                "gridlines": {"visible": true}},
      "bottom": {"id": "domain", "visible": true, "gridlines": {"visible": true}}}})");
  const std::vector<Element> out = run(f);
  const std::vector<std::string> families{"gridline-left",   "axisLabel-left",  "gridline-right",
                                          "axisLabel-right", "gridline-bottom", "axisLabel-bottom"};
  // Equality shows three things at once: each family is present, in this order, and in one
  // unbroken run.
  EXPECT_EQ(family_order(out, families), families);
  // The bottom axis line covers the value 0 at the plot's bottom edge.
  EXPECT_EQ(ids_of(out, "gridline-left"),
            (std::vector<std::string>{"gridline-left-1", "gridline-left-2", "gridline-left-3",
                                      "gridline-left-4"}));
  const Element* line = find(out, "gridline-left-1");
  ASSERT_NE(line, nullptr);
  // Value 2.5 is a quarter of the way up: y = 50 + 400 * 0.75 = 350 px, or 262.5 pt. The left edge
  // 100 gives 75 and the width 600 gives 450.
  EXPECT_EQ(line->bounds, (Rect{75, 262.5, 450, 0}));
  EXPECT_EQ(line->key, "2.5");
  EXPECT_EQ(line->side, Side::Left);
  EXPECT_EQ(line->stroke->rgb_text, "#AAAAAA");
  // The default width of 0.5 px in points.
  EXPECT_EQ(line->stroke_width_pt, 0.375);
  // Category gridlines stand at the slot centres, keyed by index.
  const Element* category = find(out, "gridline-bottom-1");
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->key, "1");
  EXPECT_EQ(category->side, Side::Bottom);
  // The second of two slots is centred at three quarters of the width: 100 + 450 = 550 px, or
  // 412.5 pt.
  EXPECT_EQ(category->bounds, (Rect{412.5, 37.5, 0, 300}));
  EXPECT_NE(find(out, "gridline-bottom-0"), nullptr);
}

// Left gridlines need only their own "visible", while the right ones also need the axis to be
// enabled with a boolean true.
TEST(DetPass, RightGridlinesNeedEnabledTrue) {
  // The setting is absent, then text, then false; none of them may count as enabled.
  for (const char* enabled : {"", R"(, "enabled": "true")", R"(, "enabled": false)"}) {
    DetFixture f(std::string(R"({"axes": {"left": {"gridlines": {"visible": true}},
        "right": {"id": "primaryRange", "visible": true, "gridlines": {"visible": true})") +
                 enabled + "}}}");
    const std::vector<Element> out = run(f);
    EXPECT_TRUE(ids_of(out, "gridline-right").empty()) << enabled;
    // Values 0 to 10 every 2.5 make five ticks, and no axis line is set that would cover one.
    EXPECT_EQ(ids_of(out, "gridline-left").size(), 5u) << enabled;
  }
  // Here "visible" of the axis itself is left out, so "enabled" alone is enough.
  DetFixture on(R"({"axes": {"right": {"id": "primaryRange", "enabled": true,
      "gridlines": {"visible": true}}}})");
  EXPECT_EQ(ids_of(run(on), "gridline-right").size(), 5u);
}

// The override for 2.5 hides tick 1, and the ids then go from 0 to 2 without being renumbered.
TEST(DetPass, HiddenTicksKeepTheirIndex) {
  DetFixture f(R"({"axes": {"left": {"gridlines": {"visible": true,
      "overrides": {"2.5": {"visible": false}, "10": {"width": 0, "color": ""}}, "width": 2}}}})");
  const std::vector<Element> out = run(f);
  EXPECT_EQ(ids_of(out, "gridline-"),
            (std::vector<std::string>{"gridline-left-0", "gridline-left-2", "gridline-left-3",
                                      "gridline-left-4"}));
  const Element* top = find(out, "gridline-left-4");
  ASSERT_NE(top, nullptr);
  // The override's width 0 and empty colour both fall back: the width to the gridlines' 2 px,
  // which is 1.5 pt, and the colour to the default.
  EXPECT_EQ(top->stroke_width_pt, 1.5);
  EXPECT_EQ(top->stroke->rgb_text, "#AAAAAA");
}

// Two different lines can cover a gridline. The zero line needs "visible" true and "enabled" not
// false, and removes tick 2. The line at the plot's bottom edge needs "enabled" true and removes
// tick 0, the value -5. With both set, both ticks go.
TEST(DetPass, ZeroLineOfANegativeChart) {
  struct Case {
    const char* bottom;
    std::vector<std::string> left;
  } cases[] = {
      // Ticks -5 .. 10 every 2.5; 0 is tick 2 at y 316.67.
      {R"({"visible": true})", {"0", "1", "3", "4", "5", "6"}},
      {R"({"visible": true, "enabled": true})", {"1", "3", "4", "5", "6"}},
      {R"({"visible": false})", {"0", "1", "2", "3", "4", "5", "6"}},
      {R"({"visible": true, "enabled": false})", {"0", "1", "2", "3", "4", "5", "6"}},
      {R"({"enabled": true})", {"1", "2", "3", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    DetFixture f(std::string(R"({"axes": {"left": {"gridlines": {"visible": true}}, "bottom": )") +
                 c.bottom + "}}");
    // The range is 15 wide, so 0 lies at 50 + 400 * 10 / 15 = 316.67 px.
    f.scale(-5, 10, 2.5);
    std::vector<std::string> expected;
    for (const std::string& i : c.left) expected.push_back("gridline-left-" + i);
    EXPECT_EQ(ids_of(run(f), "gridline-"), expected) << c.bottom;
  }
  // Above the range the zero line is clamped to the plot's bottom edge.
  DetFixture f(
      R"({"axes": {"left": {"gridlines": {"visible": true}}, "bottom": {"visible": true}}})");
  // The value 0 lies outside 5 to 15. Its line is held at the bottom edge, where it covers tick 0,
  // the value 5, so the first gridline left is number 1.
  f.scale(5, 15, 2.5);
  EXPECT_EQ(ids_of(run(f), "gridline-left").front(), "gridline-left-1");
}

// Tick 4, the value 10, lies on the plot's top edge, so the enabled top axis covers it and 3 is
// the last index.
TEST(DetPass, TopAxisLineRemovesTheTopGridline) {
  DetFixture f(R"({"axes": {"left": {"gridlines": {"visible": true}}, "top": {"enabled": true}}})");
  EXPECT_EQ(ids_of(run(f), "gridline-left").back(), "gridline-left-3");
}

// Values now run from left to right, so the left axis takes the part that the bottom axis has in a
// vertical chart: "visible" brings the zero line and "enabled" the line at the left edge. With a
// minimum of 0 both fall on tick 0, and only the range from -5 tells them apart.
TEST(DetPass, HorizontalValueGridlines) {
  struct Case {
    const char* left;
    double min;
    std::vector<std::string> bottom;
  } cases[] = {
      {R"({"id": "domain"})", 0, {"0", "1", "2", "3", "4"}},
      {R"({"id": "domain", "visible": true})", 0, {"1", "2", "3", "4"}},
      {R"({"id": "domain", "enabled": true})", 0, {"1", "2", "3", "4"}},
      // -5 .. 10: the zero line at x 300 is tick 2.
      {R"({"id": "domain", "visible": true})", -5, {"0", "1", "3", "4", "5", "6"}},
      {R"({"id": "domain", "enabled": true})", -5, {"1", "2", "3", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    DetFixture f(std::string(R"({"orientation": "horizontal", "axes": {"left": )") + c.left +
                 R"(, "bottom": {"id": "primaryRange", "gridlines": {"visible": true}}}})");
    // With the minimum at -5, 0 lies at 100 + 600 * 5 / 15 = 300 px, a third of the way along.
    f.scale(c.min, 10, 2.5);
    std::vector<std::string> expected;
    for (const std::string& i : c.bottom) expected.push_back("gridline-bottom-" + i);
    const std::vector<Element> out = run(f);
    EXPECT_EQ(ids_of(out, "gridline-"), expected) << c.left << " " << c.min;
  }
  DetFixture f(R"({"orientation": "horizontal", "axes": {"bottom": {"gridlines": {"visible": true}},
      "left": {"id": "domain", "gridlines": {"visible": true}}}})");
  const std::vector<Element> out = run(f);
  const Element* line = find(out, "gridline-bottom-1");
  ASSERT_NE(line, nullptr);
  // Value 2.5 lies at 100 + 600 * 0.25 = 250 px, or 187.5 pt, and the line spans the plot's
  // height.
  EXPECT_EQ(line->bounds, (Rect{187.5, 37.5, 0, 300}));
  EXPECT_EQ(line->key, "2.5");
  // A horizontal chart draws no value gridlines on its left axis.
  EXPECT_TRUE(ids_of(out, "gridline-left").empty());
  // Nor on a bottom category axis.
  DetFixture domain(R"({"orientation": "horizontal", "axes": {"bottom": {"id": "domain",
      "gridlines": {"visible": true}}}})");
  EXPECT_TRUE(ids_of(run(domain), "gridline-").empty());
}

// Mekko columns differ in width, so their gridlines stand at the middle of each column and not at
// even slots, and the key is that middle in percent of the plot's width.
TEST(DetPass, MekkoColumnGridlines) {
  DetFixture f(R"({"chartType": "mekko", "axes": {"bottom": {"id": "domain",
      "gridlines": {"visible": true}}, "left": {"enabled": true}}})");
  // Each pair holds the start and end of a column as fractions of the plot's width. A column from
  // 0 to 0.4 would have its middle at 0.2, so its line would stand at 220 px, or 165 pt, under the
  // key "20".
  const auto columns = f.laid.chart.mekko_columns();
  ASSERT_TRUE(columns);
  ASSERT_EQ(columns->size(), 2u);
  const std::vector<Element> out = run(f);
  EXPECT_EQ(ids_of(out, "gridline-bottom"),
            (std::vector<std::string>{"gridline-bottom-0", "gridline-bottom-1"}));
  for (std::size_t i = 0; i < 2; ++i) {
    const double mid = 0.5 * ((*columns)[i].first + (*columns)[i].second);
    const Element* line = find(out, "gridline-bottom-" + std::to_string(i));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->bounds, (Rect{(100 + 600 * mid) * 0.75, 37.5, 0, 300}));
    EXPECT_EQ(line->key, bar::plain_number(100 * mid));
  }
}

// The percent lines come from the tick interval in the axis labels. A custom interval that is a
// number wins over the preferred one, even when it is 0 and so gives no lines; given as text it is
// passed over. An interval of 30 stops at 90, the last step within 100. One as tiny as 1e-12 gives
// no lines, where counting it out would take 1e14 steps.
TEST(DetPass, HorizontalMekkoPercentGridlines) {
  struct Case {
    const char* labels;
    const char* extra;
    std::vector<std::string> keys;
  } cases[] = {
      {R"({"customTickInterval": 25})", "", {"0", "25", "50", "75", "100"}},
      {R"({"customTickInterval": 30, "preferredTickInterval": 50})", "", {"0", "30", "60", "90"}},
      {R"({"customTickInterval": "25", "preferredTickInterval": 50})", "", {"0", "50", "100"}},
      {R"({"customTickInterval": 0, "preferredTickInterval": 50})", "", {}},
      {R"({})", "", {}},
      {R"({"customTickInterval": 1e-12})", "", {}},
      // The top axis line covers the 0 line at the plot's top edge.
      {R"({"customTickInterval": 25})", R"(, "top": {"enabled": true})", {"25", "50", "75", "100"}},
  };
  for (const Case& c : cases) {
    DetFixture f(std::string(R"({"chartType": "mekko", "orientation": "horizontal", "axes":
        {"left": {"id": "domain", "gridlines": {"visible": true}, "labels": )") +
                 c.labels + "}" + c.extra + "}}");
    std::vector<std::string> keys;
    for (const Element& e : run(f)) {
      // Compares keys, not ids, because the percentages are what the interval decides.
      if (e.id.rfind("gridline-left-", 0) == 0) keys.push_back(*e.key);
    }
    EXPECT_EQ(keys, c.keys) << c.labels << c.extra;
  }
  DetFixture f(R"({"chartType": "mekko", "orientation": "horizontal", "axes": {"left":
      {"gridlines": {"visible": true}, "labels": {"customTickInterval": 25}}}})");
  const std::vector<Element> out = run(f);
  const Element* line = find(out, "gridline-left-1");
  ASSERT_NE(line, nullptr);
  // Percentages run from the top down, unlike values in a vertical chart: 25 lies at 50 + 400 *
  // 0.25 = 150 px, or 112.5 pt. So 0 is at the top edge, where a top axis line can cover it.
  EXPECT_EQ(line->bounds, (Rect{75, 112.5, 450, 0}));
}

// The axis settings are filled in as for columns and must have no effect: no gridlines, labels,
// tick marks or axis lines.
TEST(DetPass, PiesHaveNoAxes) {
  DetFixture f(R"({"chartType": "pie", "axes": {
      "left": {"visible": true, "enabled": true, "gridlines": {"visible": true}},
      "bottom": {"id": "domain", "visible": true, "gridlines": {"visible": true}}}})");
  for (const Element& e : run(f)) {
    EXPECT_NE(e.id.rfind("gridline-", 0), 0u) << e.id;
    EXPECT_NE(e.id.rfind("axisLabel-", 0), 0u) << e.id;
    EXPECT_NE(e.id.rfind("tickMark-", 0), 0u) << e.id;
    EXPECT_NE(e.id.rfind("axisLine-", 0), 0u) << e.id;
  }
  // The same axes on columns do draw.
  DetFixture columns(R"({"axes": {"left": {"gridlines": {"visible": true}}}})");
  EXPECT_FALSE(ids_of(run(columns), "gridline-").empty());
}

// No gridlines may come from a range of no width, a reversed range, an interval of 0, or an
// interval so small against the range that the number of ticks overflows a double.
TEST(DetPass, EmptyAndHostileScales) {
  struct Case {
    double min, max, interval;
  } cases[] = {{0, 0, 1}, {10, 0, 2.5}, {0, 10, 0}, {0, 1e300, 1e-300}};
  for (const Case& c : cases) {
    DetFixture f(R"({"axes": {"left": {"gridlines": {"visible": true}}}})");
    f.scale(c.min, c.max, c.interval);
    EXPECT_TRUE(ids_of(run(f), "gridline-").empty()) << c.min << " " << c.max;
  }
  // A plot of no size still draws its lines, all on one spot.
  DetFixture flat(R"({"axes": {"left": {"gridlines": {"visible": true}}}})");
  // Only the plot is flattened and the scale stays valid, so ticks still exist and their positions
  // all collapse to the origin.
  flat.laid.solved.plot = {0, 0, 0, 0};
  for (const Element& e : run(flat)) {
    if (e.id.rfind("gridline-", 0) != 0) continue;
    EXPECT_EQ(e.bounds, (Rect{0, 0, 0, 0})) << e.id;
  }
}

}  // namespace det_pass_test
}  // namespace plv_pptx_engine::details

namespace plv_pptx_engine::details {
namespace det_pass_test {

// Many categories and series: the pass finishes, one category gridline per
// category, ids in category order.
TEST(DetPass, ManyCategories) {
  // The first cell of the header row is the empty corner above the series names; the categories
  // follow it.
  plv_json::Value header = plv_json::Value::array({""});
  plv_json::Value row = plv_json::Value::array({"S"});
  for (int i = 0; i < 10000; ++i) {
    header.push_back("C" + std::to_string(i));
    // Runs through -3 to 3, so the columns mix negative, zero and positive values.
    row.push_back(i % 7 - 3);
  }
  plv_json::Value doc = plv_json::must_parse(R"({"axes": {"bottom": {"id": "domain",
      "gridlines": {"visible": true}}}})");
  doc["seriesData"] = plv_json::Value::array({header, row});
  testing::DetFixture f(plv_json::dump(doc));
  const std::vector<plv_pptx_scene::Element> out = details(f.laid, f.inputs());
  const std::vector<std::string> ids = testing::ids_of(out, "gridline-bottom-");
  // Stops before front() and back() are used on a list that might be empty.
  ASSERT_EQ(ids.size(), 10000u);
  EXPECT_EQ(ids.front(), "gridline-bottom-0");
  EXPECT_EQ(ids.back(), "gridline-bottom-9999");
}

TEST(DetPass, ManySeries) {
  plv_json::Value rows = plv_json::Value::array({plv_json::Value::array({"", "A", "B", "C"})});
  // The thousand series share one name. Their column sums are 2000, -1000 and 2500, because s % 5
  // adds up to 10 over five rows and there are 200 such groups.
  for (int s = 0; s < 1000; ++s) rows.push_back(plv_json::Value::array({"S", s % 5, -1, 2.5}));
  plv_json::Value doc = plv_json::must_parse(R"({"axes": {"left": {"gridlines":
      {"visible": true}}}, "annotations": {"totals": {"visible": true}}})");
  doc["seriesData"] = rows;
  testing::DetFixture f(plv_json::dump(doc));
  // This range holds the three sums and has five ticks, from -1000 to 3000. No axis line is set,
  // so each tick keeps its gridline.
  f.scale(-1000, 3000, 1000);
  const std::vector<plv_pptx_scene::Element> out = details(f.laid, f.inputs());
  EXPECT_EQ(testing::ids_of(out, "gridline-left-").size(), 5u);
}

}  // namespace det_pass_test
}  // namespace plv_pptx_engine::details
