/*
 * Checks how gridline settings become drawn lines, working up from dash text through the look of a
 * single tick to finished elements. A look merges the gridlines' own settings with the override
 * stored under the tick's key, and each field has its own rule for falling back. The last test
 * covers the similar but separate rules for the lines of a line chart. Settings are in pixels,
 * while elements come out in points, at 0.75 points to the pixel.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "det_fixture.h"
#include "plv_pptx_engine/details/gridlines.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::details {
namespace det_gridlines_test {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::Side;
using Dash = std::optional<std::vector<double>>;

// Commas and blanks both separate, and empty pieces are skipped. A piece counts only if the whole
// of it is a number, so "5px" is dropped, not read as 5.
TEST(DetGridlines, DashTexts) {
  struct Case {
    const char* text;
    std::vector<double> numbers;
  } cases[] = {
      {"5,5", {5, 5}},          {"5, 5", {5, 5}}, {" 4  2 ", {4, 2}}, {"4,x,2", {4, 2}},
      {"1.5e1,-2", {15, -2}},   {"+3", {3}},      {"", {}},           {",, ,", {}},
      {"0x10,5px,5", {5}},  // hexadecimal and units are not numbers
      {"inf,nan,1e999,2", {2}},
  };
  // With finite_only set, "inf", "nan" and the overflowing 1e999 are dropped as well, which leaves
  // only the 2 of that row.
  for (const Case& c : cases)
    EXPECT_EQ(paint::dash_numbers(c.text, /*finite_only=*/true), c.numbers) << c.text;
}

// The dash comes out in multiples of the line width: "6 0 3" at width 2 gives 3, 0, 1.5. A width
// that is absent, 0 or not a number counts as 0.5, so "5,5" alone gives 10, 10. At least one
// number must be above zero, or there is no dash; once one is, zero and negative entries stay in
// the list. An array in place of text gives no dash.
TEST(DetGridlines, GridlineDash) {
  struct Case {
    const char* style;
    Dash dash;
  } cases[] = {
      {R"({"width": 0.5, "dashArray": "5,5"})", std::vector<double>{10, 10}},
      {R"({"dashArray": "5,5"})", std::vector<double>{10, 10}},
      {R"({"width": 2, "dashArray": "0,0"})", std::nullopt},
      {R"({"width": 1, "dashArray": "4, -2"})", std::vector<double>{4, -2}},
      {R"({"width": 2, "dashArray": "6 0 3"})", std::vector<double>{3, 0, 1.5}},
      {R"({"width": 0, "dashArray": "1"})", std::vector<double>{2}},
      {R"({"width": "2", "dashArray": "1"})", std::vector<double>{2}},
      {R"({"width": 1, "dashArray": "-1,-2"})", std::nullopt},
      {R"({"width": 1, "dashArray": "none"})", std::nullopt},
      {R"({"width": 1, "dashArray": [4, 2]})", std::nullopt},
      {R"({"width": 1})", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gridline_dash(plv_json::must_parse(c.style)), c.dash) << c.style;
}

// The rows ask for the tick with key "5", so an override under "5" applies and one under "6" does
// not. The defaults are hidden, #aaaaaa, width 0.5 and no dash.
TEST(DetGridlines, LookOfOneTick) {
  struct Case {
    const char* gridlines;
    bool visible;
    const char* colour;
    double width;
    // Already divided by the merged width, so "4,2" reads 8, 4 at the default width 0.5.
    Dash dash;
  } cases[] = {
      {R"({"visible": true})", true, "#aaaaaa", 0.5, std::nullopt},
      {R"({"visible": "yes"})", false, "#aaaaaa", 0.5, std::nullopt},
      {R"({})", false, "#aaaaaa", 0.5, std::nullopt},
      {R"({"visible": false, "overrides": {"5": {"visible": true}}})", true, "#aaaaaa", 0.5,
       std::nullopt},
      // A null override falls through to the gridlines' own value.
      {R"({"visible": true, "overrides": {"5": {"visible": null}}})", true, "#aaaaaa", 0.5,
       std::nullopt},
      // A non-boolean override hides: it is not null, and not true.
      {R"({"visible": true, "overrides": {"5": {"visible": 1}}})", false, "#aaaaaa", 0.5,
       std::nullopt},
      // Override width 0 falls back; gridlines width 0 is kept.
      {R"({"visible": true, "width": 2, "overrides": {"5": {"width": 0}}})", true, "#aaaaaa", 2,
       std::nullopt},
      {R"({"visible": true, "overrides": {"5": {"width": 0}}})", true, "#aaaaaa", 0.5,
       std::nullopt},
      {R"({"visible": true, "width": 0})", true, "#aaaaaa", 0, std::nullopt},
      {R"({"visible": true, "width": 1, "overrides": {"5": {"width": 3}}})", true, "#aaaaaa", 3,
       std::nullopt},
      // An empty override colour falls back; an empty gridlines colour is kept.
      {R"({"visible": true, "color": "#112233", "overrides": {"5": {"color": ""}}})", true,
       "#112233", 0.5, std::nullopt},
      {R"({"visible": true, "color": "", "overrides": {"5": {"color": "red"}}})", true, "red", 0.5,
       std::nullopt},
      {R"({"visible": true, "color": 7})", true, "#aaaaaa", 0.5, std::nullopt},
      // The dash is measured in the merged width.
      {R"({"visible": true, "width": 2, "dashArray": "4,2", "overrides": {"5": {"width": 1}}})",
       true, "#aaaaaa", 1, std::vector<double>{4, 2}},
      {R"({"visible": true, "dashArray": "4,2", "overrides": {"5": {"dashArray": "1,1"}}})", true,
       "#aaaaaa", 0.5, std::vector<double>{2, 2}},
      {R"({"visible": true, "dashArray": "4,2", "overrides": {"5": {"dashArray": null}}})", true,
       "#aaaaaa", 0.5, std::vector<double>{8, 4}},
      // Overrides of other keys do not apply.
      {R"({"visible": true, "overrides": {"6": {"visible": false, "width": 4}}})", true, "#aaaaaa",
       0.5, std::nullopt},
      // Overrides that hold no line's own look.
      {R"({"visible": true, "width": 3, "overrides": {}})", true, "#aaaaaa", 3, std::nullopt},
      {R"({"visible": false, "overrides": 5})", false, "#aaaaaa", 0.5, std::nullopt},
  };
  for (const Case& c : cases) {
    const Value settings = plv_json::must_parse(c.gridlines);
    // The key is the text form of the tick's value, the same text that names the entry in
    // "overrides".
    const GridlineLook look = gridline_look(settings, "5");
    EXPECT_EQ(look.visible, c.visible) << c.gridlines;
    EXPECT_EQ(look.colour, c.colour) << c.gridlines;
    EXPECT_EQ(look.width, c.width) << c.gridlines;
    EXPECT_EQ(look.dash, c.dash) << c.gridlines;
    // A look shared by every line exists only where no line has its own.
    const Value* overrides = plv_json::find(settings, "overrides");
    // An empty object, or a value that is no object such as 5, holds no override, so those rows
    // still have a shared look.
    const bool own = overrides != nullptr && overrides->is_object() && !overrides->empty();
    const std::optional<GridlineLook> shared = shared_gridline_look(settings);
    // Checked in both directions: a shared look must be present without overrides, even when the
    // lines are hidden, and absent as soon as one override exists, even if it is for another tick.
    // It stops the test before the shared look is compared.
    ASSERT_EQ(shared.has_value(), !own) << c.gridlines;
    if (shared) {
      // Where it exists, the shared look must equal the one worked out for a single tick, so
      // callers may use either.
      EXPECT_EQ(shared->visible, look.visible) << c.gridlines;
      EXPECT_EQ(shared->colour, look.colour) << c.gridlines;
      EXPECT_EQ(shared->width, look.width) << c.gridlines;
      EXPECT_EQ(shared->dash, look.dash) << c.gridlines;
    }
  }
}

// Three ticks go in, the one at value 1 is hidden by its override, and two lines must come out.
TEST(DetGridlines, VerticalLinesForGivenTicks) {
  const Value settings = plv_json::must_parse(R"({"visible": true, "color": "#1e90ff", "width": 2,
      "overrides": {"1": {"visible": false}, "0": {"color": "#123456"}}})");
  // Each tick is a value and its pixel position along the axis. The value -0.0 is there to
  // separate the two uses of a tick's value: finding the override and writing the key.
  const std::vector<Tick> ticks{{-0.0, 100}, {1, 200}, {2.5, 300}};
  const std::vector<Element> lines = gridlines(settings, ticks, Side::Bottom, 40, 400);
  // Guards the indexing below.
  ASSERT_EQ(lines.size(), 2u);
  // Hidden ticks keep their place in the ids.
  EXPECT_EQ(lines[0].id, "gridline-bottom-0");
  EXPECT_EQ(lines[1].id, "gridline-bottom-2");
  // -0 finds the override under "0" but keeps its sign in the key.
  EXPECT_EQ(lines[0].key, "-0");
  // The colour text is written in upper case, whatever the case in the settings.
  EXPECT_EQ(lines[0].stroke->rgb_text, "#123456");
  EXPECT_EQ(lines[1].key, "2.5");
  EXPECT_EQ(lines[1].stroke->rgb_text, "#1E90FF");
  EXPECT_EQ(lines[1].stroke->palette_slot, 4u);
  for (const Element& e : lines) {
    EXPECT_EQ(e.kind, plv_pptx_scene::ElementKind::Gridline);
    EXPECT_EQ(e.side, Side::Bottom);
    // Width 2 in pixels is 1.5 points.
    EXPECT_EQ(e.stroke_width_pt, 1.5);
    EXPECT_TRUE(e.visible);
    EXPECT_FALSE(e.dash);
  }
  // Position 300 becomes 225, the start 40 becomes 30 and the length 400 becomes 300, each times
  // 0.75. A vertical line has a box of no width.
  EXPECT_EQ(lines[1].bounds, (plv_pptx_scene::Rect{225, 30, 0, 300}));
  // Without gridlines settings nothing is drawn.
  EXPECT_TRUE(gridlines(Value(), ticks, Side::Top, 0, 10).empty());
}

// The style is asked for series 1, so an override counts only under "1". For the width the order
// is override, "width", "strokeWidth", then 2; a width given as text is passed over.
TEST(DetGridlines, ComboLineStyle) {
  struct Case {
    const char* line;
    double width;
    // Kept as written, not divided by the width as for gridlines: "6 3" at width 2 stays 6, 3.
    // Here too a list without a number above zero means no dash.
    Dash dash;
  } cases[] = {
      {"{}", 2, std::nullopt},
      {R"({"strokeWidth": 4})", 4, std::nullopt},
      {R"({"width": 3, "strokeWidth": 4})", 3, std::nullopt},
      {R"({"width": 3, "overrides": {"1": {"width": 1.5}}})", 1.5, std::nullopt},
      {R"({"width": "3"})", 2, std::nullopt},
      // The override's empty dash wins over the line's and parses to nothing.
      {R"({"strokeDashArray": "6 3", "overrides": {"1": {"width": 3, "strokeDashArray": ""}}})", 3,
       std::nullopt},
      {R"({"strokeDashArray": "6 3"})", 2, std::vector<double>{6, 3}},
      {R"({"strokeDashArray": "6 3", "overrides": {"0": {"strokeDashArray": "1"}}})", 2,
       std::vector<double>{6, 3}},
      {R"({"strokeDashArray": "0, -1"})", 2, std::nullopt},
      {R"({"overrides": {"1": {"strokeDashArray": "4,0"}}})", 2, std::vector<double>{4, 0}},
  };
  for (const Case& c : cases) {
    // The fixture's default data has two series, so index 1 exists.
    testing::DetFixture f(std::string(R"({"chartType": "line", "line": )") + c.line + "}");
    const LineStyle style = combo_line_style(f.laid.chart, 1);
    EXPECT_EQ(style.width, c.width) << c.line;
    EXPECT_EQ(style.dash, c.dash) << c.line;
  }
}

}  // namespace det_gridlines_test
}  // namespace plv_pptx_engine::details
