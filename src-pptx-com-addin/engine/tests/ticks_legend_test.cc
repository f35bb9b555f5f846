/*
 * Lays out whole template documents, builds their legend elements and compares the result with
 * positions worked out by hand in pixels and scaled by 0.75 to points. The Legend fixture does the
 * layout once in its constructor; box() and grid() then derive the expected geometry from that
 * same layout, so a test checks how the entries are placed and not how the layout was solved.
 * Order matters in many tests, since an entry's icon or line, its marker and its text must come
 * out in that sequence. The last test needs no layout and calls the scatter icon functions
 * directly with a small JSON document.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/furniture.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/legend.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/details/legend.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/scatter/legend.h"
#include "plv_pptx_engine/seed/lay_out.h"

namespace plv_pptx_engine::details {
namespace ticks_legend_test {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// A template laid out with the default recorded measurements, with `patch`
// merged into the document.
struct Legend {
  std::optional<seed::Laid> laid;
  std::vector<Element> out;

  // The patch is merged before the layout, so it can change the space the legend gets as well as
  // its look. The measurements are static and shared by all fixtures in the run. An unknown
  // template or a failed layout is reported and leaves laid and out empty; inputs(), box() and
  // grid() read laid without a check and need a layout that succeeded.
  Legend(std::string_view name, std::string_view patch) {
    static const document::Measurements m = document::default_measurements();
    std::optional<Value> doc = document::document_for(name);
    EXPECT_TRUE(doc.has_value()) << name;
    if (!doc) return;
    doc->merge_patch(plv_json::must_parse(patch));
    laid = seed::lay_out(*doc, m.layout, true, &m.samples, m.metrics, nullptr,
                         seed::default_options());
    EXPECT_TRUE(laid.has_value()) << name;
    if (laid) legend_entries(*laid, inputs(), out);
  }

  bar::Inputs inputs() const { return bar::Inputs(laid->chart, laid->measured, laid->spacing); }

  // The solved legend rectangle in pixels. If the layout holds no legend box, the expectation
  // fails but an empty rectangle is returned, so that the end iterator is not read.
  plv_pptx_scene::Rect box() const {
    const auto boxes = bar::furniture(inputs(), laid->solved);
    const auto it = boxes.find(std::string_view("legend"));
    EXPECT_NE(it, boxes.end());
    return it == boxes.end() ? plv_pptx_scene::Rect{} : it->second;
  }

  // Recomputes the grid with the widths text_width gives for these inputs in Arial. Item positions
  // are relative to the legend's content corner, which is why the tests add the box corner and the
  // padding, or another origin, to them.
  bar::LegendGrid grid() const {
    const bar::Inputs in = inputs();
    return bar::legend_grid(laid->chart, [&](std::string_view t, double px) {
      return text_width(in, t, "Arial", px);
    });
  }

  // Points into out, so it is valid only while the fixture lives. An id that does not occur gives
  // null; tests that dereference the result directly rely on the entry being there.
  const Element* find(std::string_view id) const {
    for (const Element& e : out) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }

  // Keeps the order of out, so comparing with a list checks sequence and completeness at once, not
  // just presence.
  std::vector<std::string> ids() const {
    std::vector<std::string> r;
    for (const Element& e : out) r.push_back(e.id);
    return r;
  }
};

constexpr double kPad = 5;  // legend padding of the font-scaled spacing

// Default font size 11: a row is 1.4 x 11 = 15.4 px high, and the icon is 14.3 px wide and 11 px
// high, starting 2.2 px below the row's top. The second entry is used so that the item's offset
// within the grid takes part in the result.
TEST(TicksLegend, BarEntriesHaveIconThenText) {
  Legend l("stackedBar", R"({"legend": {"position": "rightTop"}})");
  ASSERT_EQ(l.ids(), (std::vector<std::string>{"legendIcon-0", "legendText-0", "legendIcon-1",
                                               "legendText-1"}));
  const plv_pptx_scene::Rect box = l.box();
  const bar::LegendGrid grid = l.grid();
  const bar::LegendItem& item = grid.items.at(1);
  const double f = 11;
  const double x = item.x + box.x + kPad;
  const double y = item.y + box.y + kPad;

  const Element& icon = *l.find("legendIcon-1");
  EXPECT_EQ(icon.kind, ElementKind::LegendItem);
  EXPECT_EQ(icon.key, "icon:1");
  EXPECT_TRUE(icon.visible);
  EXPECT_FALSE(icon.side.has_value());
  EXPECT_NEAR(icon.bounds.x, x * 0.75, 1e-9);
  EXPECT_NEAR(icon.bounds.y, (y + 0.2 * f) * 0.75, 1e-9);
  EXPECT_NEAR(icon.bounds.w, 1.3 * f * 0.75, 1e-9);
  EXPECT_NEAR(icon.bounds.h, f * 0.75, 1e-9);
  EXPECT_EQ(icon.corner_pt, 1.5);
  EXPECT_EQ(icon.fill, paint::paint("#FF4500"));
  // The outline defaults to white at width 1.
  EXPECT_EQ(icon.stroke, paint::paint("#ffffff"));
  // One pixel is 0.75 pt.
  EXPECT_EQ(icon.stroke_width_pt, 0.75);

  const Element& text = *l.find("legendText-1");
  const bar::Inputs in = l.inputs();
  // The font size counts as pixels for the icon but as points for the text, so the text is
  // measured at 1.333 x 11 = 14.663 px.
  const double s = 1.333 * f;
  const std::string& name = item.lines.front();
  const double h = text_height(in, name, "Arial", s);
  const double gap = bar::legend_gaps(l.laid->chart.document["legend"]).marker_gap;
  EXPECT_EQ(text.key, "text:" + name);
  EXPECT_EQ(text.text->content, name);
  EXPECT_EQ(text.text->align, "left");
  EXPECT_NEAR(text.bounds.x, (x + 1.3 * f + gap) * 0.75, 1e-9);
  // Half of what the row's 15.4 px leave over goes above the text, which centres it whatever
  // height was measured.
  EXPECT_NEAR(text.bounds.y, (y + (1.4 * f - h) * 0.5) * 0.75, 1e-9);
  EXPECT_NEAR(text.bounds.w, text_width(in, name, "Arial", s) * 0.75, 1e-9);
  EXPECT_NEAR(text.bounds.h, h * 0.75, 1e-9);
}

TEST(TicksLegend, HiddenSeriesLeaveNoEntryAndIconsCountIcons) {
  Legend l("stackedBar", R"({"legend": {"position": "rightTop"},
      "seriesVisibility": {"overrides": {"0": false}}})");
  ASSERT_EQ(l.ids(), (std::vector<std::string>{"legendIcon-1", "legendText-1"}));
  // The id keeps the series index 1, while the key counts the icons made so far and starts at 0
  // for the first one shown.
  EXPECT_EQ(l.find("legendIcon-1")->key, "icon:0");
}

TEST(TicksLegend, FontSizeScalesRowsAndIcons) {
  Legend l("stackedBar", R"({"legend": {"position": "rightTop", "text": {"fontSize": 22}}})");
  const Element& icon = *l.find("legendIcon-0");
  // 1.3 x 22 = 28.6 px, so the width follows the legend's own font size and not the default 11.
  EXPECT_NEAR(icon.bounds.w, 28.6 * 0.75, 1e-9);
  EXPECT_NEAR(icon.bounds.h, 22 * 0.75, 1e-9);
  const Element& text = *l.find("legendText-0");
  const double h = text_height(l.inputs(), text.text->content, "Arial", 1.333 * 22);
  // The text is centred in a row 30.8 px high.
  EXPECT_NEAR(text.bounds.y - icon.bounds.y, ((30.8 - h) * 0.5 - 0.2 * 22) * 0.75, 1e-9);
}

TEST(TicksLegend, OriginFollowsPosition) {
  {
    // Top and bottom legends aligned left start at the canvas margin.
    Legend l("stackedBar", R"({"legend": {"position": "bottomLeft"}})");
    // The margin depends on the chart's base font size, so it is asked for and not written as a
    // number.
    const double margin = bar::edge_margin(l.laid->chart.base_font_pt());
    const bar::LegendGrid grid = l.grid();
  const bar::LegendItem& item = grid.items.at(0);
    EXPECT_NEAR(l.find("legendIcon-0")->bounds.x, (item.x + margin) * 0.75, 1e-9);
    // Only x leaves the legend box here. Vertically the entry still starts at the box's top plus
    // padding, and 2.2 is the icon's drop of 0.2 x 11.
    EXPECT_NEAR(l.find("legendIcon-0")->bounds.y, (item.y + l.box().y + kPad + 2.2) * 0.75,
                1e-9);
  }
  {
    // A left legend of its own starts where the left stack puts it.
    Legend l("stackedBar", R"({"legend": {"position": "leftBottom"}})");
    const double start = l.laid->solved.left.get("legend").start;
    const bar::LegendGrid grid = l.grid();
  const bar::LegendItem& item = grid.items.at(0);
    // The stack's start is used as it is: neither the box's x nor the padding is added.
    EXPECT_NEAR(l.find("legendIcon-0")->bounds.x, (item.x + start) * 0.75, 1e-9);
  }
}

TEST(TicksLegend, NoLegendBoxNoEntries) {
  Legend l("stackedBar", R"({"legend": {"visible": false}})");
  EXPECT_TRUE(l.out.empty());
}

TEST(TicksLegend, ComboLineSeriesGetLineAndMarkerInsteadOfIcon) {
  Legend l("combo", R"({"legend": {"position": "rightTop"}, "line": {"drawPoints": true}})");
  // Series 0 is the combo chart's line series and gets a line with a marker on it; the two bar
  // series keep their icons. The marker follows the line in the list and the text closes the
  // entry.
  ASSERT_EQ(l.ids(), (std::vector<std::string>{"legendLine-0", "legendMarker-0", "legendText-0",
                                               "legendIcon-1", "legendText-1", "legendIcon-2",
                                               "legendText-2"}));
  // Icon keys count icons: the first bar icon is icon 0.
  EXPECT_EQ(l.find("legendIcon-1")->key, "icon:0");
  EXPECT_EQ(l.find("legendIcon-2")->key, "icon:1");

  const double f = 11;
  const plv_pptx_scene::Rect box = l.box();
  const bar::LegendGrid grid = l.grid();
  const bar::LegendItem& item = grid.items.at(0);
  const double x = item.x + box.x + kPad;
  const double y = item.y + box.y + kPad;
  const Element& line = *l.find("legendLine-0");
  EXPECT_EQ(line.kind, ElementKind::Line);
  EXPECT_FALSE(line.visible);
  EXPECT_FALSE(line.key.has_value());
  EXPECT_EQ(line.stroke, paint::paint("#8B0000"));
  // 0.25 x 11 = 2.75 px lies above the floor of 2 px, which gives 2.0625 pt. The floor would take
  // over for font sizes below 8.
  EXPECT_NEAR(*line.stroke_width_pt, std::max(0.25 * f, 2.0) * 0.75, 1e-12);
  EXPECT_NEAR(line.bounds.x, x * 0.75, 1e-9);
  // 0.7 x 11 = 7.7 px is the middle of the 15.4 px row. The line is flat, so its box has a height
  // of 0.
  EXPECT_NEAR(line.bounds.y, (y + 0.7 * f) * 0.75, 1e-9);
  EXPECT_NEAR(line.bounds.w, 1.3 * f * 0.75, 1e-9);
  EXPECT_EQ(line.bounds.h, 0);
  const Element& marker = *l.find("legendMarker-0");
  // Compares centres, so the check holds whatever size the marker has: half the icon width across
  // (7.15 px) and half the row height down (7.7 px).
  EXPECT_NEAR(marker.bounds.x + 0.5 * marker.bounds.w, (x + 0.65 * f) * 0.75, 1e-9);
  EXPECT_NEAR(marker.bounds.y + 0.5 * marker.bounds.h, (y + 0.7 * f) * 0.75, 1e-9);
}

TEST(TicksLegend, LineDashFollowsSeriesStyleInLineWidths) {
  Legend l("line", R"({"legend": {"position": "rightTop"},
      "line": {"width": 4, "overrides": {"1": {"strokeDashArray": "8,4"}}}})");
  const Element& solid = *l.find("legendLine-0");
  const Element& dashed = *l.find("legendLine-1");
  ASSERT_TRUE(dashed.dash.has_value());
  // A dash is stored in multiples of the line width: 8 / 2.5 / 4 = 0.8 and 4 / 2.5 / 4 = 0.4. The
  // vectors are compared exactly, so the expected values are written as the same chain of
  // divisions.
  EXPECT_EQ(*dashed.dash, (std::vector<double>{8 / 2.5 / 4, 4 / 2.5 / 4}));
  EXPECT_FALSE(solid.dash.has_value());
  // Markers only where the series draws points.
  EXPECT_EQ(l.find("legendMarker-0"), nullptr);
  EXPECT_EQ(l.find("legendIcon-0"), nullptr);
}

TEST(TicksLegend, StackedAreaIconLineAndOpacity) {
  // The dash text is untidy on purpose: "4, 2 x,,": the stray letter and the empty parts must drop
  // out and leave 4 and 2.
  Legend l("stackedArea", R"({"legend": {"position": "rightTop", "colors": ["#8B0000", "red"]},
      "area": {"fillOpacity": 0.5, "strokeDashArray": "4, 2 x,,",
               "overrides": {"1": {"fillOpacity": 0.25}}}})");
  ASSERT_EQ(l.ids(), (std::vector<std::string>{"legendIcon-0", "legendLine-0", "legendText-0",
                                               "legendIcon-1", "legendLine-1", "legendText-1"}));
  const double f = 11;
  const double m = std::max(0.25 * f, 2.0);
  const Element& icon = *l.find("legendIcon-0");
  EXPECT_EQ(icon.key, "icon:0");
  EXPECT_NEAR(icon.bounds.h, 0.7 * f * 0.75, 1e-9);
  // The area icon is 7.7 px high, less than a bar's 11, and the line runs along its top edge, like
  // the outline over a filled area.
  EXPECT_NEAR(l.find("legendLine-0")->bounds.y, icon.bounds.y, 1e-9);
  // The opacity is blended into an opaque colour over white: at 0.5 the red part 139 becomes 197.
  EXPECT_EQ(icon.fill, paint::paint(*paint::over_white("#8B0000", 0.5)));
  EXPECT_FALSE(icon.corner_pt.has_value());
  // The divisor is the legend line's width of 2.75 px, so 4 becomes about 0.58 and 2 about 0.29.
  EXPECT_EQ(*l.find("legendLine-0")->dash, (std::vector<double>{4 / 2.5 / m, 2 / 2.5 / m}));
  // A colour name is no paint: no fill, no stroke.
  EXPECT_FALSE(l.find("legendIcon-1")->fill.has_value());
  EXPECT_FALSE(l.find("legendLine-1")->stroke.has_value());
}

TEST(TicksLegend, StackedAreaGradientReplacesTint) {
  Legend l("stackedArea", R"({"legend": {"position": "rightTop"},
      "area": {"fillType": "gradient", "gradientTarget": "transparent"}})");
  const Element& icon = *l.find("legendIcon-0");
  ASSERT_TRUE(icon.gradient.has_value());
  // The patch names no opacity, and the top stop is the series colour at 0.35 over white. The
  // plain fill repeats that stop.
  EXPECT_EQ(icon.gradient->top, *paint::over_white("#8B0000", 0.35));
  EXPECT_EQ(icon.fill, paint::paint(icon.gradient->top));
}

TEST(TicksLegend, PieIconOutlineFallsBackToPieLine) {
  Legend l("pie", R"({"legend": {"visible": true, "position": "rightTop"},
      "pie": {"line": {"color": "#123456", "width": 4, "dashArray": "2,2"}}})");
  ASSERT_FALSE(l.out.empty());
  const Element& icon = l.out.front();
  EXPECT_EQ(icon.stroke, paint::paint("#123456"));
  // The pie line's width of 4 comes out as 1.5 pt, which is 2 px, and its dash of 2,2 as 1,1: the
  // icon's outline is thinner than the one in the chart.
  EXPECT_NEAR(*icon.stroke_width_pt, 1.5, 1e-12);
  EXPECT_EQ(icon.dash, (std::vector<double>{1, 1}));

  Legend own("pie", R"({"legend": {"visible": true, "position": "rightTop"},
      "pie": {"seriesStrokes": ["#abcdef"], "seriesStrokeWidths": [0]}})");
  ASSERT_FALSE(own.out.empty());
  // The series' own width of 0 removes the outline altogether, even though a stroke colour is
  // given for it.
  EXPECT_FALSE(own.out.front().stroke.has_value());
}

TEST(TicksLegend, ScatterIconsComeFromTheScatterStyle) {
  Legend l("scatter", R"({"legend": {"visible": true, "position": "rightTop"},
      "scatter": {"shape": "diamond"}})");
  ASSERT_FALSE(l.out.empty());
  const Element& icon = l.out.front();
  EXPECT_EQ(icon.key, "icon:0");
  EXPECT_EQ(icon.kind, ElementKind::LegendItem);
  EXPECT_TRUE(icon.path.has_value());
  // Scatter icons are one font size wide.
  const plv_pptx_scene::Rect box = l.box();
  const bar::LegendGrid grid = l.grid();
  const bar::LegendItem& item = grid.items.at(0);
  const double f = 11;
  const double cx = item.x + box.x + kPad + 0.5 * f;
  // The centre lies half a font size, 5.5 px, to the right of the content's edge, and the diamond
  // reaches 0.4 x 11 = 4.4 px to either side of it.
  EXPECT_NEAR(icon.bounds.x, (cx - 0.4 * f) * 0.75, 1e-9);
  EXPECT_EQ(icon.fill, paint::paint(*paint::over_white(
                           scatter::series_colour(l.laid->chart.document, 0), 0.9)));
}

// Icons are drawn at the origin with size 10 in a row 14 high, so the centre is (5, 7) and the
// shape reaches 4 px from it.
TEST(TicksScatterLegendIcon, ShapeStrokeAndColour) {
  const Value doc = plv_json::must_parse(R"({"legend": {"colors": ["spreadsheet", "#00ff00"]},
      "scatter": {"shapes": ["cross", 5], "shape": "square",
                  "seriesStrokes": ["#111111", "#222222"], "seriesStrokeWidths": [4, -1],
                  "seriesStrokeDashArrays": ["6 2"]}})");
  EXPECT_EQ(scatter::series_colour(doc, 0), "#8B0000");  // "spreadsheet" is no colour
  EXPECT_EQ(scatter::series_colour(doc, 1), "#00ff00");
  const Element cross = scatter::legend_icon(doc, 0, "#00ff00", 0, 0, 10, 14);
  EXPECT_EQ(cross.id, "legendIcon-0");
  EXPECT_FALSE(cross.fill.has_value());
  EXPECT_EQ(cross.stroke, paint::paint("#00ff00"));
  // The width is scaled by 0.3 for the legend: 4 x 0.3 = 1.2 px, or 0.9 pt. The dash 6 2 is halved
  // to 3 1. A cross is made of strokes alone, hence no fill.
  EXPECT_NEAR(*cross.stroke_width_pt, 4 * 0.3 * 0.75, 1e-12);
  EXPECT_EQ(cross.dash, (std::vector<double>{3, 1}));
  EXPECT_NEAR(cross.bounds.x, (5 - 4) * 0.75, 1e-12);
  EXPECT_NEAR(cross.bounds.y, (7 - 4) * 0.75, 1e-12);

  // A shape that is not a text falls back to the chart's; a negative width
  // draws no stroke.
  const Element square = scatter::legend_icon(doc, 1, "#00ff00", 0, 0, 10, 14);
  ASSERT_TRUE(square.path.has_value());
  EXPECT_FALSE(square.stroke.has_value());
  EXPECT_EQ(square.fill, paint::paint(*paint::over_white("#00ff00", 0.9)));
  // A null document has no scatter style at all, and the icon is then a circle. Its corner equals
  // its radius: 4 px, or 3 pt.
  const Element circle = scatter::legend_icon(Value(), 2, "#00ff00", 0, 0, 10, 14);
  EXPECT_EQ(circle.corner_pt, 3);
}

}  // namespace ticks_legend_test
}  // namespace plv_pptx_engine::details
