/*
 * Checks how level lines are read from a chart document, placed at an edge or between columns,
 * given room beside the plot, and drawn as line and label records. stacked builds a four-column
 * document around the level lines of a test, and Loaded lays it out with a fixed plot box and a
 * value range of 0 to 10 over 400 px. The expected numbers follow from that geometry: one value
 * unit is 40 px, and drawn bounds are pixels times 0.75.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/level_lines/level_lines.h"

namespace plv_pptx_engine::level_lines {
namespace level_lines_test {

using plv_json::Value;
using testing_ann::Loaded;

Value stacked(const char* lines) {
  Value doc = plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "axes":{"left":{"id":"primaryRange"}},
    "seriesData":[["", "A", "B", "C", "D"], ["S1", 3, 5, 4, 2]]})");
  doc["annotations"]["levelLines"] = plv_json::must_parse(lines);
  return doc;
}

// The pointer refers into the vector passed in, so that vector must stay alive and unchanged while
// the result is used. An absent key gives null, which one check below expects.
const annotations::Drawn* by_key(const std::vector<annotations::Drawn>& all, const std::string& key) {
  for (const auto& d : all) {
    if (d.key == key) return &d;
  }
  return nullptr;
}

// Four columns give positions 0 to 8, two per column. The first and last are the plot edges, and a
// fraction is cut off, so 3.7 becomes position 3.
TEST(LevelLinesPlace, IndexesEdgesAndFallback) {
  const Loaded doc(stacked("{}"), 50, 20, 700, 400, 0, 10);
  struct Case {
    const char* line;
    Place want;
  };
  const Case cases[] = {
      {R"({"labelPositionIndex":0})", {Place::Kind::Start, 0}},
      {R"({"labelPositionIndex":8})", {Place::Kind::End, 0}},
      {R"({"labelPositionIndex":3.7})", {Place::Kind::Interior, 3}},
      // Above n, negative or absent: away from the primary (left) axis.
      {R"({"labelPositionIndex":9})", {Place::Kind::End, 0}},
      {R"({"labelPositionIndex":-1})", {Place::Kind::End, 0}},
      {R"({})", {Place::Kind::End, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(place(doc.laid.chart, plv_json::must_parse(c.line)), c.want) << c.line;
  // With the primary axis on the right, a line that names no position goes to the start, the edge
  // opposite that axis.
  Value right = stacked("{}");
  right["axes"] = plv_json::must_parse(R"({"right":{"id":"primaryRange"}})");
  const Loaded r(right, 50, 20, 700, 400, 0, 10);
  EXPECT_EQ(place(r.laid.chart, Value::object()).kind, Place::Kind::Start);
}

TEST(LevelLinesEdges, RoomForEdgeLabels) {
  const Loaded doc(stacked(R"({"a":{"value":5},"b":{"value":"7"},
    "c":{"value":20,"labelVisible":false,"labelPositionIndex":0},"d":{"value":3,"labelPositionIndex":2}})"),
                   50, 20, 700, 400, 0, 10);
  // Only "a" and "c" ask for room: "b" holds text instead of a number, and "d" sits at an interior
  // position.
  const plv_pptx_scene::Edges e = edges(doc.inputs());
  // "a" at the right edge, "c" (hidden label, value clamped to 10) at the left.
  EXPECT_EQ(e.right, std::ceil(bar::text_width("5", "Arial", 13.33) + 17));
  EXPECT_EQ(e.left, std::ceil(bar::text_width("10", "Arial", 13.33) + 17));
  EXPECT_EQ(e.top, 0);
  EXPECT_EQ(e.bottom, 0);

  Value h = stacked(R"({"a":{"value":5}})");
  h["orientation"] = "horizontal";
  const Loaded hd(h, 50, 20, 700, 400, 0, 10);
  // Horizontal: the height of "0", round(13.33 x 1.07) = 14, plus 14.
  EXPECT_EQ(edges(hd.inputs()).bottom, 28);
}

TEST(LevelLinesDraw, ClampedLinesPushedLabelsAndWidthZero) {
  const Loaded doc(stacked(R"({
    "a":{"value":9},"b":{"value":9.25},"c":{"value":9.5},
    "hi":{"value":50,"labelPositionIndex":3},
    "thin":{"value":2,"width":0,"dashArray":"4 2"},
    "dash":{"value":1,"width":2,"dashArray":"4, 2"},
    "zero":{"value":1.5,"width":2,"dashArray":"0 0"},
    "text":{"value":"3"}})"),
                   50, 20, 700, 400, 0, 10);
  const auto all = draw(doc.laid, doc.inputs());
  // Seven usable lines, each a line and a label record; the text value is ignored.
  EXPECT_EQ(all.size(), 14u);
  EXPECT_EQ(by_key(all, "hll-line-text"), nullptr);

  // Value 50 is clamped to the maximum: the line runs along the plot top.
  const auto* hi = by_key(all, "hll-line-hi");
  ASSERT_TRUE(hi);
  EXPECT_DOUBLE_EQ(hi->elements.at(0).bounds.y, 20 * 0.75);

  // 10 px apart at the same edge: each label 22 px below the previous one.
  auto label_cy = [&](const char* key) {
    const auto* d = by_key(all, key);
    // The text is the last element of a label record, and dividing by 0.75 turns its centre back
    // into pixels.
    const auto& t = d->elements.back();
    return (t.bounds.y + t.bounds.h / 2) / 0.75;
  };
  // The values 9.5, 9.25 and 9 are 0.25 apart, which is 10 px of the plot. The highest label is
  // the reference and the lower ones move down.
  const double c = label_cy("hll-label-c");
  EXPECT_NEAR(label_cy("hll-label-b"), c + 22, 1e-9);
  EXPECT_NEAR(label_cy("hll-label-a"), c + 44, 1e-9);

  const auto* thin = by_key(all, "hll-line-thin");
  ASSERT_TRUE(thin);
  // Width 0 removes the stroke but keeps both the line record and the label.
  EXPECT_TRUE(thin->elements.empty());
  EXPECT_TRUE(by_key(all, "hll-label-thin"));

  // Dash lengths come out as multiples of the line width: 4 / 2 = 2 and 2 / 2 = 1. A pattern of
  // zeros leaves the dash unset.
  EXPECT_EQ(by_key(all, "hll-line-dash")->elements.at(0).dash, (std::vector<double>{2, 1}));
  EXPECT_FALSE(by_key(all, "hll-line-zero")->elements.at(0).dash);

  const auto* label = by_key(all, "hll-label-dash");
  ASSERT_EQ(label->elements.size(), 2u);
  // The pill precedes the text, the order label_cy relies on. Its corner is 3 px, or 2.25 after
  // scaling.
  EXPECT_EQ(label->elements[0].id, "annotation-hll-label-dash-pill");
  EXPECT_EQ(label->elements[0].corner_pt, 2.25);
  EXPECT_EQ(label->elements[1].text->content, "1");
}

TEST(LevelLinesValues, EffectiveAndFont) {
  // The two calls pass their bounds in opposite orders, and the second result equals the larger
  // bound in both. 12 is cut to 10, while a text value ends at the lower bound, 5.
  EXPECT_EQ(effective(plv_json::must_parse(R"({"value":12})"), 10, 0), (std::pair<double, double>{10, 10}));
  EXPECT_EQ(effective(plv_json::must_parse(R"({"value":"x"})"), 5, 10), (std::pair<double, double>{5, 10}));
  const Loaded doc(stacked("{}"), 50, 20, 700, 400, 0, 10);
  EXPECT_EQ(font(doc.laid.chart, plv_json::must_parse(R"({"labelFontSize":7})")),
            (std::pair<double, std::string>{7, "Arial"}));
}

TEST(LevelLinesPositions, SpinePositionsOfTheSolvedPlot) {
  const Loaded doc(stacked("{}"), 100, 20, 400, 400, 0, 10);
  const auto p = label_positions(doc.laid);
  // step 100, padding 0.3: bands start at 115 + 100 i, 70 wide.
  ASSERT_EQ(p.size(), 9u);
  // Position 0 lies 10.5 before the first band, at 104.5. Odd positions are band centres, 115 + 35
  // = 150, even ones between bands are the middle of the gap, and the last is the plot's right
  // edge, 100 + 400.
  EXPECT_DOUBLE_EQ(p[0], 115 - 0.15 * 70);
  EXPECT_DOUBLE_EQ(p[1], 150);
  EXPECT_DOUBLE_EQ(p[2], (115 + 70 + 215) / 2.0);
  EXPECT_DOUBLE_EQ(p[8], 800 - 300);
}

}  // namespace level_lines_test
}  // namespace plv_pptx_engine::level_lines
