/*
 * Checks how the size key of a scatter chart gets its values, circles, labels, title and place.
 * Apart from the merge test, the tests build a JSON chart document, load it into a Fixture and
 * give the chart or its Inputs to the scatter code. Placing the key also needs a solved layout,
 * which the origin test fills by hand instead of running the solver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/scatter/size_key.h"

namespace pe = plv_pptx_engine;
using plv_json::Value;

namespace size_key_test {

// A bubble chart whose sizes run up to `max`, with a visible size key.
Value bubble_doc(double max, const char* key = "{}") {
  Value d = plv_json::must_parse(R"({"chartType":"scatter","canvas":{"width":800,"height":500},
    "seriesData":[["name","x","y","Volume","series"]]})");
  // Index 3 of a row is the size. The two sizes have to differ, here max / 3 and max, since equal
  // sizes make a plain scatter chart, which has no size key.
  d["seriesData"].push_back(Value::array({"a", 1, 2, max / 3, "S"}));
  d["seriesData"].push_back(Value::array({"b", 3, 4, max, "S"}));
  d["sizeKey"] = plv_json::must_parse(key);
  // Set after the parse so that it overrides any visible in key. A test that wants a hidden key
  // therefore changes the returned document.
  d["sizeKey"]["visible"] = true;
  return d;
}

struct Fixture {
  pe::model::Chart chart;
  pe::bar::Measured measured;
  pe::bar::Spacing spacing = pe::bar::spacing_presets(true);
  explicit Fixture(const Value& doc) : chart(*pe::model::load_chart(doc)) {}
  pe::bar::Inputs inputs() const { return pe::bar::Inputs(chart, measured, spacing); }
};

std::vector<std::string> label_texts(const pe::scatter::SizeKey& k) {
  std::vector<std::string> out;
  for (const auto& l : k.labels) out.push_back(l.text);
  return out;
}

// Given values lose duplicates, negatives and non-numbers: [5, 5, -1, "x", 10] leaves 5 and 10.
// When nothing usable is left, as with [] or [0], the automatic values for the maximum come back.
TEST(SizeKey, AutomaticAndGivenValues) {
  struct Case {
    double max;
    const char* key;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {870, "{}", {"100", "250", "800"}},
      {0.046, "{}", {"0.005", "0.02", "0.04"}},
      {870, R"({"values": [5, 5, -1, "x", 10]})", {"5", "10"}},
      {870, R"({"values": []})", {"100", "250", "800"}},
      {870, R"({"values": [0]})", {"100", "250", "800"}},
  };
  for (const Case& c : cases) {
    Fixture f(bubble_doc(c.max, c.key));
    const auto key = pe::scatter::size_key(f.inputs());
    ASSERT_TRUE(key) << c.key;
    EXPECT_EQ(label_texts(*key), c.labels) << c.max << " " << c.key;
    ASSERT_EQ(key->circles.size(), c.labels.size());
    // The largest circle is a bubble of the largest value: 1.5 x radius at max.
    if (c.max == 870 && c.labels.size() == 3) {
      // 800 of 870 gives 7.5 * sqrt(800 / 870), about 7.19 px. The square root makes the area, not
      // the width, follow the value; the 1.5 px floor has no effect at this size.
      EXPECT_DOUBLE_EQ(key->circles[2][2], std::max(5 * 1.5 * std::sqrt(800.0 / 870.0), 1.5));
    }
  }
}

TEST(SizeKey, CapKeepsTheLargestCircleWithinTwiceTheFontSize) {
  // A tiny key font: twice 2 px * 1.333 is 5.3 px, below the 7.5 px bubble of
  // the maximum, so the largest value steps down until its circle fits.
  Fixture f(bubble_doc(1000, R"({"labelText": {"fontSize": 2}})"));
  const auto key = pe::scatter::size_key(f.inputs());
  ASSERT_TRUE(key);
  // The limit is 5.33 px. A value of 600 would need 7.5 * sqrt(0.6) = 5.81 px, so 500 is the first
  // step down that fits.
  const double d = 2 * 1.333 * 2;
  for (const auto& c : key->circles) EXPECT_LE(c[2], d);
  // 1000 gives 7.5 px, 900 .. 600 are still wider; 7.5 * sqrt(0.5) = 5.30 fits.
  EXPECT_EQ(key->labels.back().text, "500");
}

TEST(SizeKey, NoKeyWithoutBubblesOrVisibility) {
  Value plain = bubble_doc(5);
  plain["seriesData"][1][3] = 5;  // all sizes equal: a plain scatter chart
  Value hidden = bubble_doc(870);
  // The text "true" is not the boolean true, so the key stays hidden.
  hidden["sizeKey"]["visible"] = "true";
  Value bar = plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "seriesData":[["", "A"], ["S", 1]], "sizeKey": {"visible": true}})");
  for (const Value& d : {plain, hidden, bar}) {
    Fixture f(d);
    EXPECT_FALSE(pe::scatter::size_key(f.inputs()));
    EXPECT_FALSE(pe::scatter::size_key_origin(f.inputs(), pe::solver::Solved{}));
  }
}

TEST(SizeKey, TitleTextAndVisibility) {
  {
    Fixture f(bubble_doc(870));
    const auto key = pe::scatter::size_key(f.inputs());
    ASSERT_TRUE(key && key->title);
    EXPECT_EQ(key->title->text, "Volume");  // the size column's header
    EXPECT_FALSE(key->title->centred);
  }
  for (const char* k : {R"({"titleVisible": false})", R"({"title": ""})"}) {
    Fixture with(bubble_doc(870));
    Fixture without(bubble_doc(870, k));
    const auto a = pe::scatter::size_key(with.inputs());
    const auto b = pe::scatter::size_key(without.inputs());
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(b->title) << k;
    EXPECT_LT(b->width, a->width) << k;  // a row key puts its title beside
  }
  Value header = bubble_doc(870);
  // A null header leaves no column name to show, so the title falls back to "Size".
  header["seriesData"][0][3] = nullptr;
  Fixture f(header);
  const auto key = pe::scatter::size_key(f.inputs());
  ASSERT_TRUE(key && key->title);
  EXPECT_EQ(key->title->text, "Size");
}

TEST(SizeKey, CompactLabelsKeepOneLineApart) {
  // Circles of 5 and 10 in a compact key have tops closer than one line:
  // the upper label is pushed a line height above the lower one, and the key
  // moves down so the top label stays half a line inside.
  Fixture f(bubble_doc(870, R"({"mode": "compact", "values": [500, 800], "titleVisible": false})"));
  const auto key = pe::scatter::size_key(f.inputs());
  ASSERT_TRUE(key);
  ASSERT_EQ(key->labels.size(), 2u);
  const double px = 11 * 1.333;
  const double lh = px * 1.2;
  // Label 0 belongs to 500 and label 1 to 800, with y growing downwards. The circles measure about
  // 5.7 and 7.2 px against a line of 11 * 1.333 * 1.2 = 17.6 px.
  EXPECT_NEAR(key->labels[0].y - key->labels[1].y, lh, 1e-9);
  EXPECT_GE(key->labels[1].y, lh * 0.5 - 1e-9);
  ASSERT_EQ(key->leaders.size(), 2u);
  // Every circle stands on the same bottom line.
  EXPECT_DOUBLE_EQ(key->circles[0][1] + key->circles[0][2],
                   key->circles[1][1] + key->circles[1][2]);
}

// The side is the prefix of the position. Null or a number docks at the top, but unknown text such
// as "middle" means free.
TEST(SizeKey, KeySide) {
  const std::pair<const char*, const char*> cases[] = {
      {"null", "top"},          {R"("topRight")", "top"},      {R"("bottomCenter")", "bottom"},
      {R"("leftTop")", "left"}, {R"("rightBottom")", "right"}, {R"("free")", "free"},
      {R"("xy")", "free"},      {R"("middle")", "free"},       {"5", "top"},
  };
  for (const auto& [pos, side] : cases) {
    Value d = bubble_doc(870);
    d["sizeKey"]["position"] = plv_json::must_parse(pos);
    Fixture f(d);
    EXPECT_EQ(pe::scatter::key_side(f.chart), side) << pos;
  }
}

// Keys of the second object win and the rest of the first survive. A second value that is no
// object is ignored, and a first value that is no object comes back unchanged.
TEST(SizeKey, Merged) {
  const Value base = plv_json::must_parse(R"({"fontSize": 11, "fontColor": "black"})");
  EXPECT_EQ(
      pe::scatter::merged(base, plv_json::must_parse(R"({"fontSize": 14, "fontWeight": "bold"})")),
      plv_json::must_parse(R"({"fontSize": 14, "fontColor": "black", "fontWeight": "bold"})"));
  EXPECT_EQ(pe::scatter::merged(base, plv_json::must_parse("[1]")), base);
  EXPECT_EQ(pe::scatter::merged(plv_json::must_parse("3"), base), plv_json::must_parse("3"));
}

TEST(SizeKey, OriginDocksAndClamps) {
  pe::solver::Solved solved;
  solved.plot = {100, 80, 600, 340};
  // The title takes 0 to 20 px from the top edge, so a key docked there starts at y = 20, not at
  // the plot's top of 80.
  solved.top = pe::bar::stacked({{"title", 20, true}, {"sizeKey", 30, true}});
  struct Case {
    const char* key;
    double x;  // NaN: not checked
    double y;
  };
  Fixture probe(bubble_doc(870));
  const auto k = pe::scatter::size_key(probe.inputs());
  ASSERT_TRUE(k);
  const double w = k->width;
  const double m = probe.chart.canvas_edge();
  // A free position is a fraction of the plot: x = 1.2 is 100 + 600 * 1.2 = 820 px, beyond the 800
  // px canvas. With outsideChart it stays there; without it the key is pulled back until its right
  // side is one canvas edge inside. The topRight key ends at the plot's right side, 700.
  const Case cases[] = {
      {R"({"position": "topRight"})", 700 - w, 20},
      {R"({"position": "topLeft"})", m, 20},
      {R"({"position": "topMiddle"})", m, 20},
      {R"({"position": "free", "x": 1.2, "y": 0, "outsideChart": true})", 100 + 600 * 1.2, 80},
      {R"({"position": "free", "x": 1.2, "y": 0})", 800 - w - m, 80},
  };
  for (const Case& c : cases) {
    Fixture f(bubble_doc(870, c.key));
    const auto box = pe::scatter::size_key_origin(f.inputs(), solved);
    ASSERT_TRUE(box) << c.key;
    EXPECT_DOUBLE_EQ(box->x, c.x) << c.key;
    EXPECT_DOUBLE_EQ(box->y, c.y) << c.key;
    EXPECT_DOUBLE_EQ(box->w, w);
  }
}

}  // namespace size_key_test
