/*
 * Runs the shaded-region drawing on small charts and checks the ids, order, bounds, paint and
 * label text of the elements that come back. A test writes its regions as JSON, chart_with or a
 * directly built Loaded lays the chart out on a fixed plot, and draw turns the layout and its
 * inputs into elements. Expected boxes are worked out by hand in layout pixels and converted by
 * pt, because the elements carry points. Element order matters throughout, since the tests index
 * body, border and label by position.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/shaded_regions/draw.h"
#include "regions_fixture.h"
#include "text_fake_measurer.h"

namespace plv_pptx_engine::shaded_regions {
namespace regions_draw_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Rect;
using testing_ann::Loaded;
using testing_regions::document;

// Absorbs rounding from the pixel-to-point products; it is far smaller than any distance the tests
// need to tell apart.
constexpr double kEps = 1e-9;

// A clustered column chart of four categories, plot 100..500 x 0..400,
// values 0..100 (4 px per unit); the category boundaries lie at 100, 200,
// 300, 400 and 500.
Loaded chart_with(const char* regions, const char* kind = "clusteredBar") {
  // The series values 10 to 40 do not set the scale; the 0 and 100 handed to Loaded do, which
  // keeps the pixel sums below simple.
  plv_json::Value doc = document(kind, R"([["", "A", "B", "C", "D"], ["S1", 10, 20, 30, 40]])");
  // This is the whole map from region id to region, so a test can also pass something that is not
  // a map, such as an array.
  doc["annotations"]["shadedRegions"] = plv_json::must_parse(regions);
  return Loaded(doc, 100, 0, 400, 400, 0, 100);
}

// Callers pass a temporary chart that is gone after the call's statement, so the returned elements
// must not refer back into it.
std::vector<Element> draw_of(const Loaded& l) { return draw(l.laid, l.inputs()); }

// One layout pixel is 0.75 pt (96 against 72 to the inch), so a box 200 px wide is expected as 150
// pt.
Rect pt(double x, double y, double w, double h) { return {x * 0.75, y * 0.75, w * 0.75, h * 0.75}; }

// The checks are non-fatal, so one wrong side does not hide the results for the other three.
void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, kEps);
  EXPECT_NEAR(got.y, want.y, kEps);
  EXPECT_NEAR(got.w, want.w, kEps);
  EXPECT_NEAR(got.h, want.h, kEps);
}

// Returns a pointer into the caller's vector, valid only while that vector lives unchanged, or
// null when no element has the id.
const Element* find(const std::vector<Element>& elements, const std::string& id) {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

TEST(RegionsDraw, BodiesCoverTheirSpansAndTheRestOfThePlot) {
  struct Case {
    const char* region;
    Rect want;
  };
  // Values map to y as 400 - 4 * value: 25 gives 300 and 50 gives 200, hence top 200 and height
  // 100. In the last case the axis end is x 500 and category 3 starts at 400, so the edges are
  // sorted to 400..500, while the huge values are clamped to the plot's 0..400.
  const std::vector<Case> cases = {
      // Categories 1 before to 2 after: the plot's full height between them.
      {R"({"x": {"from": {"category": 1, "at": "before"}, "to": {"category": 2, "at": "after"}}})",
       pt(200, 0, 200, 400)},
      // A value span: the plot's full width.
      {R"({"y": {"from": 25, "to": 50}})", pt(100, 200, 400, 100)},
      // Neither span: the whole plot.
      {R"({})", pt(100, 0, 400, 400)},
      // Both spans, edges reversed and beyond the axis.
      {R"({"x": {"from": {"end": "end"}, "to": {"category": 3, "at": "before"}},
           "y": {"from": 1e308, "to": -1e308}})",
       pt(400, 0, 100, 400)},
  };
  for (const Case& c : cases) {
    // The region goes in under the id "r", which the expected element id and key both contain.
    const std::string doc = std::string(R"({"r": )") + c.region + "}";
    const auto elements = draw_of(chart_with(doc.c_str()));
    // Fatal, because the next line indexes the vector; the exact count also shows that no border
    // or label appears unasked.
    ASSERT_EQ(elements.size(), 1u) << c.region;
    const Element& body = elements[0];
    EXPECT_EQ(body.id, "shaded-region-r-body");
    EXPECT_EQ(body.kind, ElementKind::Annotation);
    EXPECT_EQ(body.key, "shaded-region-r");
    // The body belongs to the region alone: it must not be tied to a series or category, nor carry
    // an outline or text.
    EXPECT_FALSE(body.series || body.category || body.placement || body.stroke || body.text);
    EXPECT_TRUE(body.visible);
    expect_rect(body.bounds, c.want);
  }
}

TEST(RegionsDraw, FillColourAndOpacity) {
  struct Case {
    const char* fill;  // the region's "fill" member, or nullptr for none
    std::optional<std::string> colour;
    double opacity;
  };
  // Colour and opacity are settled separately. A missing colour falls back to grey and a missing
  // opacity to 0.15, readable colours come out in upper case, and opacity is clamped to 0..1, so
  // 1.7 becomes 1 and -0.2 becomes 0. An unreadable colour is not replaced by the grey: it leaves
  // the fill unset.
  const std::vector<Case> cases = {
      {nullptr, "#7F7F7F", 0.15},
      {R"({})", "#7F7F7F", 0.15},
      {R"({"color": "#ff0000", "opacity": 0.4})", "#FF0000", 0.4},
      {R"({"color": "#123456", "opacity": 1.7})", "#123456", 1},
      {R"({"color": "#123456", "opacity": -0.2})", "#123456", 0},
      {R"({"color": "not a colour", "opacity": 0.5})", std::nullopt, 0.5},
      {R"({"color": ""})", std::nullopt, 0.15},
  };
  for (const Case& c : cases) {
    std::string doc = R"({"r": {)";
    if (c.fill != nullptr) doc += std::string(R"("fill": )") + c.fill;
    doc += "}}";
    const auto elements = draw_of(chart_with(doc.c_str()));
    ASSERT_EQ(elements.size(), 1u) << doc;
    const Element& body = elements[0];
    // Presence is compared first and fatally, so the fill is dereferenced below only when there is
    // one.
    ASSERT_EQ(body.fill.has_value(), c.colour.has_value()) << doc;
    if (c.colour) {
      EXPECT_EQ(body.fill->rgb_text, *c.colour) << doc;
    }
    // The opacity is set even when an unreadable colour has left the body without a fill.
    ASSERT_TRUE(body.fill_opacity.has_value());
    EXPECT_EQ(*body.fill_opacity, c.opacity) << doc;
  }
}

TEST(RegionsDraw, BordersAreInsetByHalfTheirWidthAndNeedRoom) {
  // Category 1's slot (200..300) and values 50..62.5 (y 150..200): 100 x 50 px.
  const auto with_border = [](const char* border) {
    // No fill or label is given, so a second element can only be the border.
    const std::string doc = std::string(R"({"r": {"x": {"from": {"category": 1, "at": "before"},
                                      "to": {"category": 1, "at": "after"}},
                               "y": {"from": 50, "to": 62.5}, "border": )") +
                            border + "}}";
    return draw_of(chart_with(doc.c_str()));
  };

  const auto drawn = with_border(R"({"width": 2, "color": "#00ff00"})");
  ASSERT_EQ(drawn.size(), 2u);
  const Element& b = drawn[1];
  EXPECT_EQ(b.id, "shaded-region-r-border");
  EXPECT_EQ(b.kind, ElementKind::Annotation);
  EXPECT_EQ(b.key, "shaded-region-r");
  // A stroke is centred on its path, so half of the 2 px width is taken off each side: 200 + 1,
  // 150 + 1, 100 - 2 and 50 - 2. The outer edge of the line then meets the body's edge.
  expect_rect(b.bounds, pt(201, 151, 98, 48));
  // The body alone paints the inside; a fill here would lay a second coat over it.
  EXPECT_FALSE(b.fill.has_value());
  ASSERT_TRUE(b.stroke.has_value());
  EXPECT_EQ(b.stroke->rgb_text, "#00FF00");
  // The width is converted too: 2 px * 0.75 = 1.5 pt.
  EXPECT_EQ(b.stroke_width_pt, 1.5);
  EXPECT_FALSE(b.dash.has_value());

  // Too wide for the region, or no width at all: the body alone.
  for (const char* none :
       {R"({"width": 60})", R"({"width": 50})", R"({"width": 0})", R"({"width": -3})", R"({})"}) {
    // The width must be above 0 and below the region's shorter side. At exactly 50 px the inset
    // box would have no height left, so the border is dropped while the body stays.
    const auto only_body = with_border(none);
    ASSERT_EQ(only_body.size(), 1u) << none;
    EXPECT_EQ(only_body[0].id, "shaded-region-r-body");
  }
  // Width 49 still fits under the 50 px height.
  EXPECT_EQ(with_border(R"({"width": 49})").size(), 2u);

  // An unreadable colour leaves the stroke paint out, not the border.
  const auto unpainted = with_border(R"({"width": 2, "color": "chartreuse-ish"})");
  ASSERT_EQ(unpainted.size(), 2u);
  EXPECT_FALSE(unpainted[1].stroke.has_value());
  EXPECT_EQ(unpainted[1].stroke_width_pt, 1.5);
}

TEST(RegionsDraw, BorderDashesAreInMultiplesOfTheWidth) {
  struct Case {
    const char* dash;
    std::optional<std::vector<double>> want;
  };
  // Each length is divided by the border width of 2, so 4 and 2 become 2 and 1. Entries that do
  // not read as numbers are skipped, and a zero may stay beside a positive length, as in 3 and 0.
  // A list with no positive length gives a solid line.
  const std::vector<Case> cases = {
      {"4, 2", std::vector<double>{2, 1}},
      {"4 2", std::vector<double>{2, 1}},
      {"6,x,0", std::vector<double>{3, 0}},
      {"0,0", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"-4,-2", std::nullopt},
  };
  for (const Case& c : cases) {
    plv_json::Value doc =
        document("clusteredBar", R"([["", "A", "B", "C", "D"], ["S1", 1, 2, 3, 4]])");
    // The region has no spans, so it covers the whole plot and leaves ample room for the border.
    doc["annotations"]["shadedRegions"]["r"]["border"] = {{"width", 2}, {"dashArray", c.dash}};
    Loaded l(doc, 100, 0, 400, 400, 0, 100);
    const auto elements = draw(l.laid, l.inputs());
    ASSERT_EQ(elements.size(), 2u) << c.dash;
    // Compares the optionals whole, so an empty list in place of no dash would fail as well.
    EXPECT_EQ(elements[1].dash, c.want) << c.dash;
  }
}

TEST(RegionsDraw, LabelsSitAtTheTopUnlessTheRegionHangsFromThePlotTop) {
  struct Case {
    const char* span;
    double want_top;  // layout px
  };
  // A label line is 13.2 px high and keeps 4 px from the region's edge. For the region at y 0..200
  // the bottom position is 200 - 4 - 13.2 = 182.8. The value 99.8 lies at y 0.8, inside the 1 px
  // tolerance. A region that touches both the top and the bottom of the plot keeps its label at
  // the top.
  const std::vector<Case> cases = {
      // The whole plot height: 4 px below the region's top.
      {R"("x": {"from": {"category": 0, "at": "before"}, "to": {"category": 0, "at": "after"}})",
       4},
      // From the plot top (value axis end) down to the middle: at its bottom.
      {R"("y": {"from": 50, "to": {"end": "end"}})", 200 - 4 - 13.2},
      // Within 1 px of the plot top still counts as reaching it.
      {R"("y": {"from": 50, "to": 99.8})", 200 - 4 - 13.2},
      // A band in the middle: at its top.
      {R"("y": {"from": 25, "to": 50})", 204},
      // A band down to the plot bottom: at its top.
      {R"("y": {"from": {"end": "start"}, "to": 50})", 204},
  };
  for (const Case& c : cases) {
    const std::string doc = std::string(R"({"r": {)") + c.span +
                            R"(, "label": {"text": "Forecast", "visible": true}}})";
    const auto elements = draw_of(chart_with(doc.c_str()));
    ASSERT_EQ(elements.size(), 2u) << c.span;
    const Element& label = elements[1];
    EXPECT_EQ(label.id, "shaded-region-r-label");
    EXPECT_EQ(label.kind, ElementKind::Annotation);
    EXPECT_EQ(label.key, "shaded-region-r");
    EXPECT_NEAR(label.bounds.y, c.want_top * 0.75, kEps) << c.span;
    EXPECT_NEAR(label.bounds.h, 13.2 * 0.75, kEps);
    ASSERT_TRUE(label.text.has_value());
    EXPECT_EQ(label.text->content, "Forecast");
  }
}

TEST(RegionsDraw, LabelTextStyleAndCentring) {
  const auto elements = draw_of(chart_with(
      R"({"r": {"x": {"from": {"category": 1, "at": "before"}, "to": {"category": 2, "at": "after"}},
                "label": {"text": "Q3", "visible": true}}})"));
  ASSERT_EQ(elements.size(), 2u);
  const Element& label = elements[1];
  // Allowance 200 - 8 = 192 px, centred on the region's centre x = 300.
  expect_rect(label.bounds, pt(300 - 96, 4, 192, 13.2));
  ASSERT_TRUE(label.text.has_value());
  const plv_pptx_scene::Text& t = *label.text;
  EXPECT_EQ(t.font_family, "Arial");
  // 11 px * 0.75 = 8.25 pt; the 13.2 px line height is 1.2 times the same 11 px.
  EXPECT_EQ(t.size_pt, 8.25);
  EXPECT_EQ(t.color, "#404040");
  EXPECT_EQ(t.align, "center");
  EXPECT_EQ(t.bold, false);
  EXPECT_EQ(t.italic, false);
  EXPECT_FALSE(label.fill || label.stroke || label.placement);

  // A region 10 px wide gets the 20 px minimum and overhangs it.
  plv_json::Value doc = document("clusteredBar");
  plv_json::Value row = plv_json::Value::array({"S1"});
  plv_json::Value header = plv_json::Value::array({""});
  // Forty categories over a 400 px plot make slots of 10 px. Less the 8 px of padding, that leaves
  // 2 px, which is under the minimum label width.
  for (int i = 0; i < 40; ++i) {
    header.push_back("C" + std::to_string(i));
    row.push_back(i);
  }
  doc["seriesData"] = plv_json::Value::array({header, row});
  doc["annotations"]["shadedRegions"]["r"] = plv_json::must_parse(
      R"({"x": {"from": {"category": 5, "at": "before"}, "to": {"category": 5, "at": "after"}},
          "label": {"text": "x", "visible": true}})");
  Loaded narrow(doc, 100, 0, 400, 400, 0, 100);
  const auto small = draw(narrow.laid, narrow.inputs());
  ASSERT_EQ(small.size(), 2u);
  EXPECT_NEAR(small[0].bounds.w, 10 * 0.75, kEps);
  // Back to pixels, because pt scales its arguments: category 5 covers 150..160, so the centre is
  // 155 and the label runs from 145 to 165.
  const double centre = (small[0].bounds.x + small[0].bounds.w / 2) / 0.75;
  expect_rect(small[1].bounds, pt(centre - 10, 4, 20, 13.2));
}

TEST(RegionsDraw, LabelsAreLeftOutWhenHiddenOrEmpty) {
  // A label needs an object with some text and an explicit true for "visible"; leaving that member
  // out counts as hidden. An unusable label costs the region its label only, not its body.
  for (const char* label : {R"({"text": "Forecast", "visible": false})", R"({"text": "Forecast"})",
                            R"({"text": "", "visible": true})", R"("Forecast")"}) {
    const std::string doc = std::string(R"({"r": {"label": )") + label + "}}";
    const auto elements = draw_of(chart_with(doc.c_str()));
    ASSERT_EQ(elements.size(), 1u) << label;
    EXPECT_EQ(elements[0].id, "shaded-region-r-body");
  }
}

TEST(RegionsDraw, LabelParagraphsAndWrappingUseTheMeasuringContext) {
  // Two line feeds make three lines, the middle one empty.
  const auto paragraphs =
      draw_of(chart_with(R"({"r": {"label": {"text": "Q1\n\nQ2", "visible": true}}})"));
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[1].text->content, "Q1\n\nQ2");
  EXPECT_NEAR(paragraphs[1].bounds.h, 39.6 * 0.75, kEps);

  // A live measurer that finds every character very wide puts each word on
  // its own line; the estimate keeps the short text on one.
  Loaded l = chart_with(R"({"r": {"label": {"text": "Plan vs actual", "visible": true}}})");
  // Without a measurer the text width is estimated, and the short text fits the allowance of 400 -
  // 8 = 392 px.
  EXPECT_EQ(draw(l.laid, l.inputs())[1].text->content, "Plan vs actual");
  testing::FakeMeasurer wide;
  wide.per_char = 100;
  bar::Inputs measured = l.inputs();
  // The inputs hold just the address, so the measurer has to outlive the draw call.
  measured.measurer = &wide;
  const auto wrapped = draw(l.laid, measured);
  ASSERT_EQ(wrapped.size(), 2u);
  // Line breaks go between words and replace the space; no word is split here, however wide it
  // measures.
  EXPECT_EQ(wrapped[1].text->content, "Plan\nvs\nactual");
  EXPECT_NEAR(wrapped[1].bounds.h, 3 * 13.2 * 0.75, kEps);
  EXPECT_FALSE(wide.measured_fonts.empty());
  EXPECT_EQ(wide.measured_fonts[0].family, "Arial");
  EXPECT_EQ(wide.measured_fonts[0].size, 8.25);  // 11 px in points
}

TEST(RegionsDraw, RegionsArePaintedInIdOrderEachAsBodyBorderLabel) {
  const auto elements = draw_of(chart_with(R"({
    "b": {"border": {"width": 1}, "label": {"text": "B", "visible": true}},
    "a": {"border": {"width": 1}, "label": {"text": "A", "visible": true}},
    "skipped": {"y": {"from": 50, "to": 50.1}, "label": {"text": "thin", "visible": true}},
    "unreadable": {"x": {"from": {"category": 1}, "to": {"end": "end"}}}
  })"));
  // The map lists "b" first, yet "a" must come out first. "skipped" is 0.1 * 4 = 0.4 px high,
  // under the half pixel a span needs, and so loses its label as well. "unreadable" has a category
  // edge without "at" and is left out without disturbing the others.
  std::vector<std::string> ids;
  for (const Element& e : elements) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"shaded-region-a-body", "shaded-region-a-border",
                                           "shaded-region-a-label", "shaded-region-b-body",
                                           "shaded-region-b-border", "shaded-region-b-label"}));
  EXPECT_EQ(find(elements, "shaded-region-b-label")->text->content, "B");
}

// Pie and donut charts have no axes to place a span on, so even a region without spans, which
// fills the plot elsewhere, yields nothing.
TEST(RegionsDraw, ChartsWithoutRegionAxesOrRegionsDrawNothing) {
  EXPECT_TRUE(draw_of(chart_with(R"({"r": {}})", "pie")).empty());
  EXPECT_TRUE(draw_of(chart_with(R"({"r": {}})", "donut")).empty());
  EXPECT_TRUE(draw_of(chart_with(R"({})")).empty());
  // An array carries no region ids, so it counts as having no regions.
  EXPECT_TRUE(draw_of(chart_with(R"([{"x": null}])")).empty());
}

TEST(RegionsDraw, HostileRegionValuesNeverBreakTheDrawing) {
  plv_json::Value doc = document("stackedBar");
  plv_json::Value& all = doc["annotations"]["shadedRegions"];
  for (int i = 0; i < 2000; ++i) {
    // The category indexes are the lowest signed and the highest unsigned 64-bit integers, the
    // latter too big for a signed index. The border width is tiny but positive, so the border is
    // still due, and dividing the dash 1e308 by it exceeds the range of a double.
    all["r" + std::to_string(i)] = plv_json::must_parse(
        R"({"x": {"from": {"category": -9223372036854775808, "at": "before"},
                  "to": {"category": 18446744073709551615, "at": "after"}},
            "y": {"from": -1e308, "to": 1.7976931348623157e308},
            "fill": {"opacity": 1e308},
            "border": {"width": 1e-300, "dashArray": "1e308,1e-308"},
            "label": {"text": "a b c d e f g h", "visible": true}})");
  }
  Loaded l(doc, 100, 0, 400, 400, 0, 10);
  const auto elements = draw(l.laid, l.inputs());
  // Out-of-range edges are clamped instead of rejected, so all 2000 regions keep their body,
  // border and label.
  ASSERT_EQ(elements.size(), 3u * 2000);
  for (const Element& e : elements) {
    EXPECT_TRUE(std::isfinite(e.bounds.x) && std::isfinite(e.bounds.y) &&
                std::isfinite(e.bounds.w) && std::isfinite(e.bounds.h))
        << e.id;
  }
  // The opacity of 1e308 is clamped to 1.
  EXPECT_EQ(elements[0].fill_opacity, 1);

  // A zero-size plot places nothing that would need a span.
  Loaded empty(doc, 0, 0, 0, 0, 0, 10);
  EXPECT_TRUE(draw(empty.laid, empty.inputs()).empty());
}

}  // namespace regions_draw_test
}  // namespace plv_pptx_engine::shaded_regions
