#include "plv_pptx_scene/parts.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_json/json.h"

namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

std::string described(const Element& e) {
  auto n = [](const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : "-"; };
  return e.id + " " + std::string(plv_pptx_scene::kind_name(e.kind)) + " " + n(e.series) + " " +
         n(e.category) + " " + (e.side ? std::string(plv_pptx_scene::side_name(*e.side)) : "-") +
         " " + e.key.value_or("-") + " " + (e.text ? e.text->content : "-");
}

// What a chart shows crosses from the helper to the MCP server as parts: the
// visible texts, annotations, gridlines and axis lines with their names and
// texts, and the axis breaks' marks, read back as they were; of the bars, a series' first (what it is
// drawn as, in which colour) and a total column, the others staying out.
TEST(Parts, VisibleElementsCrossWithTheirNamesAndTexts) {
  plv_pptx_scene::Scene scene;
  Element label;
  label.id = "dataLabel-1-0";
  label.kind = ElementKind::DataLabel;
  label.series = 0;
  label.category = 1;
  plv_pptx_scene::Text text;
  text.content = "Dip\n26";
  text.size_pt = 10;
  label.text = text;
  label.bounds = {1, 2, 3, 4};
  Element tick;
  tick.id = "axisLabel-left-0";
  tick.kind = ElementKind::TickLabel;
  tick.side = plv_pptx_scene::Side::Left;
  plv_pptx_scene::Text zero;
  zero.content = "0";
  tick.text = zero;
  Element line;
  line.id = "axisLine-left";
  line.key = "axisLine";
  line.side = plv_pptx_scene::Side::Left;
  Element hidden = label;
  hidden.id = "dataLabel-2-0";
  hidden.visible = false;
  Element bar;
  bar.id = "segment-1-0";
  bar.kind = ElementKind::Segment;
  bar.series = 0;
  bar.category = 1;
  bar.fill = plv_pptx_scene::Paint::rgb("#1F4E79");
  Element next = bar;
  next.id = "segment-2-0";
  next.category = 2;
  Element total;
  total.id = "segment-3-total";
  total.kind = ElementKind::Segment;
  total.category = 3;
  total.fill = plv_pptx_scene::Paint::rgb("#808080");
  Element grid;
  grid.id = "gridline-left-1";
  grid.kind = ElementKind::Gridline;
  grid.side = plv_pptx_scene::Side::Left;
  Element arrow;
  arrow.id = "annotation-c1-line";
  arrow.kind = ElementKind::Annotation;
  arrow.key = "c1";
  // An axis break's mark crosses once, by its mask; its edge lines stay out.
  Element mask;
  mask.id = "axisBreak-0-4-0-mask";
  Element edge = mask;
  edge.id = "axisBreak-0-4-0-top";
  scene.elements = {bar, next, total, label, hidden, tick, line, grid, arrow, mask, edge};
  std::vector<std::string> read;
  const auto elements = plv_pptx_scene::parts_from_json(plv_pptx_scene::parts_json(scene));
  for (const auto& e : elements) read.push_back(described(e));
  EXPECT_EQ(read, (std::vector<std::string>{"segment-1-0 segment 0 1 - - -",
                                            "segment-3-total segment - 3 - - -",
                                            "dataLabel-1-0 dataLabel 0 1 - - Dip\n26",
                                            "axisLabel-left-0 tickLabel - - left - 0",
                                            "axisLine-left other - - left axisLine -",
                                            "gridline-left-1 gridline - - left - -",
                                            "annotation-c1-line annotation - - - c1 -",
                                            "axisBreak-0-4-0-mask other - - - - -"}));
  ASSERT_GE(elements.size(), 2u);
  EXPECT_EQ(elements[0].fill, plv_pptx_scene::Paint::rgb("#1F4E79"));
  EXPECT_EQ(elements[1].fill, plv_pptx_scene::Paint::rgb("#808080"));
}

// The legend's marks cross with their colours, so the texts beside them
// can be told apart by the series they stand for: a swatch's fill and
// outline, a line's stroke; and a series' line with its stroke. A mark
// that names no series (and is no total column) stays out.
TEST(Parts, LegendMarksCrossWithTheirColours) {
  plv_pptx_scene::Scene scene;
  Element icon;
  icon.id = "legendIcon-1";
  icon.kind = ElementKind::LegendItem;
  icon.key = "icon:0";
  icon.fill = plv_pptx_scene::Paint::rgb("#2E75B6");
  icon.stroke = plv_pptx_scene::Paint::rgb("#FFFFFF");
  Element line;
  line.id = "legendLine-0";
  line.kind = ElementKind::Line;
  line.stroke = plv_pptx_scene::Paint::rgb("#C00000");
  Element series_line = line;
  series_line.id = "line-0";
  series_line.series = 0;
  Element stray = line;
  stray.id = "line-9";
  Element text;
  text.id = "legendText-1";
  text.kind = ElementKind::LegendItem;
  text.fill = plv_pptx_scene::Paint::rgb("#000000");
  plv_pptx_scene::Text t;
  t.content = "Software";
  text.text = t;
  Element hidden = icon;
  hidden.id = "legendIcon-2";
  hidden.visible = false;
  scene.elements = {series_line, stray, icon, text, line, hidden};
  const plv_json::Value parts = plv_pptx_scene::parts_json(scene);
  EXPECT_EQ(
      plv_json::dump(parts),
      R"([{"id":"line-0","kind":"line","series":0,"stroke":"#C00000"},)"
      R"({"fill":"#2E75B6","id":"legendIcon-1","key":"icon:0","kind":"legendItem","stroke":"#FFFFFF"},)"
      R"({"id":"legendText-1","kind":"legendItem","text":"Software"},)"
      R"({"id":"legendLine-0","kind":"line","stroke":"#C00000"}])");
  const auto read = plv_pptx_scene::parts_from_json(parts);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].stroke, plv_pptx_scene::Paint::rgb("#C00000"));
  EXPECT_EQ(read[1].fill, plv_pptx_scene::Paint::rgb("#2E75B6"));
  EXPECT_EQ(read[1].stroke, plv_pptx_scene::Paint::rgb("#FFFFFF"));
  EXPECT_FALSE(read[2].fill);
  EXPECT_EQ(read[3].stroke, plv_pptx_scene::Paint::rgb("#C00000"));
}

// A parts list from outside reads what it can: entries without a string id
// are skipped, an unknown kind is Other and a member of the wrong type is
// absent.
TEST(Parts, ForeignListsReadWhatTheyCan) {
  const struct {
    const char* parts;
    std::vector<std::string> read;
  } cases[] = {
      {R"({"id":"x"})", {}},
      {R"([1,"a",{},{"id":7},{"id":"t","kind":"title","text":"Sales"}])",
       {"t title - - - - Sales"}},
      {R"([{"id":"a","kind":"nope","series":-1,"category":1.5,"side":"middle","key":3,"text":9}])",
       {"a other - - - - -"}},
      {R"([{"id":"b","kind":"segment","series":4294967296,"category":2}])",
       {"b segment - 2 - - -"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    std::vector<std::string> read;
    for (const auto& e : plv_pptx_scene::parts_from_json(plv_json::parse_or(c.parts)))
      read.push_back(described(e));
    EXPECT_EQ(read, c.read);
  }
}

}  // namespace
