/*
 * Checks the two ways that sizes get into Measured: measured_sizes takes them from recorded text
 * samples, and document_sizes computes them from the chart document with a text-width function.
 * The run helper supplies a width of five pixels a character, so expected sizes can be worked out
 * by hand. Both functions change a Measured that may already hold values, so several tests seed it
 * with old ones to see which are replaced, cleared or kept.
 */
#include "plv_pptx_engine/bar/sizes.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/sample.h"

namespace plv_pptx_engine::bar {
namespace sizes_test {

using plv_json::Value;
using text::Sample;

// With the defaults this counts as a box of its subject; fit = true or the api measureText makes a
// sample that is passed over.
Sample box(std::string subject, std::optional<double> width, std::optional<double> height,
           std::string api = "multiline.measure", bool fit = false) {
  Sample s;
  s.api = std::move(api);
  s.subject = std::move(subject);
  s.width = width;
  s.height = height;
  s.fit = fit;
  return s;
}

// The width of 100 is fixed because the title table is keyed by max_width, the limit the text was
// wrapped at, and not by the width it took up.
Sample title_sample(std::string subject, std::optional<double> max_width, double height,
                    bool fit = false) {
  Sample s = box(std::move(subject), 100, height, "multiline.measure", fit);
  s.max_width = max_width;
  return s;
}

// A label sample has no subject; it is found by its text and font size.
Sample bbox(std::string text, std::optional<double> font_size, std::optional<double> height) {
  Sample s;
  s.api = "getBBox";
  s.text = std::move(text);
  s.font_size = font_size;
  s.height = height;
  return s;
}

// An empty sample list still clears what measured_sizes derives afresh: the three block heights,
// the legend size and the samples table. The title rectangle and the axis title sizes outlive it.
TEST(MeasuredSizes, NoSamplesClearsSampleFieldsOnly) {
  Measured m;
  m.title_height = 10;
  m.subtitle_height = 11;
  m.footnote_height = 12;
  m.legend_size = std::make_pair(1.0, 2.0);
  m.samples["title"] = {{300, 20}};
  m.title = plv_pptx_scene::Rect{0, 0, 5, 5};
  m.axis_title_sizes["left"] = 9;
  measured_sizes({}, m);
  EXPECT_FALSE(m.title_height || m.subtitle_height || m.footnote_height || m.legend_size);
  EXPECT_TRUE(m.samples.empty());
  EXPECT_EQ(m.title, (plv_pptx_scene::Rect{0, 0, 5, 5}));
  EXPECT_EQ(m.axis_title_sizes.at("left"), 9);
}

// The last box sample of a subject wins, so title is 30: the later ones are fitted, from another
// api or named Title, and the match is case-sensitive. A last sample of height 0 clears the value
// instead of leaving the old 7.
TEST(MeasuredSizes, BlockHeightsFromLastBoxSample) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Measured m;
  m.footnote_height = 7;
  measured_sizes({box("title", 100, 20), box("title", 100, 30),
                  box("title", 100, 99, "multiline.measure", true),  // fitted: not a box
                  box("title", 100, 98, "measureText"),              // other api
                  box("subtitle", 100, 40, "legend.getDimensions"), box("footnote", 100, 0),
                  box("Title", 100, 50)},
                 m);
  EXPECT_EQ(m.title_height, 30);
  EXPECT_EQ(m.subtitle_height, 40);
  EXPECT_FALSE(m.footnote_height.has_value());  // its last box sample is 0 high

  Measured n;
  measured_sizes({box("title", 100, nan), box("subtitle", 100, std::nullopt)}, n);
  ASSERT_TRUE(n.title_height.has_value());  // NaN passes "not at most 0"
  EXPECT_TRUE(std::isnan(*n.title_height));
  EXPECT_FALSE(n.subtitle_height.has_value());
}

TEST(MeasuredSizes, TitleSamplesKeepFirstHeightPerWidth) {
  Measured m;
  m.samples["legend"] = {{1, 1}};  // emptied first
  measured_sizes({title_sample("title", 300, 20), title_sample("title", 300.005, 25),
                  title_sample("title", 250, 18), title_sample("title", 400, 30, true),
                  title_sample("title", std::nullopt, 30), title_sample("title", 500, 0),
                  title_sample("footnote", 600, 12), title_sample("legend", 600, 12)},
                 m);
  ASSERT_EQ(m.samples.size(), 2u);
  EXPECT_EQ(m.samples.at("title"), (std::vector<std::pair<double, double>>{{300, 20}, {250, 18}}));
  EXPECT_EQ(m.samples.at("footnote"), (std::vector<std::pair<double, double>>{{600, 12}}));
}

// The axis title and text box maps are updated in place: top and old have no new sample and stay.
// The last box sample wins, so left is 19, while zero heights and the unknown side middle add no
// entry.
TEST(MeasuredSizes, AxisTitlesLegendAndTextBoxes) {
  Measured m;
  m.axis_title_sizes["top"] = 5;
  m.text_box_heights["old"] = 3;
  measured_sizes({box("axisTitle:left", 80, 17), box("axisTitle:left", 80, 19),
                  box("axisTitle:right", 80, 0), box("axisTitle:middle", 80, 4),
                  box("legend", 80, 40, "legend.getDimensions"), box("textbox:tb1", 200, 33),
                  box("textbox:tb1", 200, 35, "measureText"), box("textbox:tb2", 200, 0)},
                 m);
  EXPECT_EQ(m.axis_title_sizes,
            (std::map<std::string, double, std::less<>>{{"left", 19}, {"top", 5}}));
  EXPECT_EQ(m.legend_size, std::make_pair(80.0, 40.0));
  // The last box sample of tb1 is the multiline one: a measureText is no box.
  EXPECT_EQ(m.text_box_heights,
            (std::map<std::string, double, std::less<>>{{"old", 3}, {"tb1", 33}}));

  // The last legend sample is 0 wide, which clears the size; the usable sample before it is not
  // taken instead.
  Measured zero;
  zero.legend_size = std::make_pair(1.0, 1.0);
  measured_sizes(
      {box("legend", 80, 40, "legend.getDimensions"), box("legend", 0, 40, "legend.getDimensions")},
      zero);
  EXPECT_FALSE(zero.legend_size.has_value());
}

// A label box is keyed by its text and ten times the font size, rounded, with -1 for no size. A
// later sample replaces an earlier one, so 14.5 beats 14. A sample with a label and a y also
// records an offset, even when its height of 0 gives no box.
TEST(MeasuredSizes, LabelBoxesAndOffsets) {
  Sample owned = bbox("12%", 12, 15);
  owned.label = "dataLabel";
  owned.y = 3.5;
  Sample offset_only = bbox("Total", 12, 0);
  offset_only.label = "total";
  offset_only.y = -2;
  Measured m;
  measured_sizes({bbox("12%", 11.25, 14), bbox("12%", 11.24, 13), bbox("12%", std::nullopt, 16),
                  bbox("12%", 11.25, 14.5), owned, offset_only},
                 m);
  EXPECT_EQ(m.label_boxes.at({"12%", 113}), 14.5);  // 112.5 rounds away from zero
  EXPECT_EQ(m.label_boxes.at({"12%", 112}), 13);
  EXPECT_EQ(m.label_boxes.at({"12%", -1}), 16);
  EXPECT_EQ(m.label_boxes.at({"12%", 120}), 15);
  EXPECT_EQ(m.label_boxes.count({"Total", 120}), 0u);
  EXPECT_EQ(m.label_offsets.at({"dataLabel", "12%"}), 3.5);
  EXPECT_EQ(m.label_offsets.at({"total", "Total"}), -2);
}

// Five pixels a character; remembers the families it was asked for.
struct Widths {
  std::vector<std::string> families;
  double operator()(std::string_view text, std::string_view family, double) {
    families.emplace_back(family);
    return 5.0 * static_cast<double>(text.size());
  }
};

model::Chart chart_of(Value document, double width = 800) {
  model::Chart c;
  c.document = std::move(document);
  c.canvas_width = width;
  c.canvas_height = 500;
  return c;
}

struct SizesRun {
  Measured m;
  std::vector<std::string> families;
};

// The lambda refers to the local w, so the families land in it even if fn is copied; they are
// moved out only after document_sizes has returned.
SizesRun run(const model::Chart& chart, Measured m = {}) {
  Widths w;
  FamilyWidthFn fn = [&w](std::string_view t, std::string_view f, double s) { return w(t, f, s); };
  document_sizes(chart, spacing_presets(true), fn, m);
  return SizesRun{std::move(m), std::move(w.families)};
}

// title_height is the bare line height, while the rectangle adds 8 px: 16 gives 24. Markup is not
// measured, so the Segoe UI case is two characters, 10 px, wide.
TEST(DocumentSizes, TitleLineHeightFromBothFamilies) {
  struct Case {
    const char* title;
    double line_height;
    double width;
    const char* face;
  } cases[] = {
      // 44/3 px Arial: 13 + 3 + 0.
      {R"({"visible":true,"text":"Sales","fontFamily":"Arial"})", 16, 25, "Arial"},
      // No fontFamily: the empty family's extents, 16 + 4.
      {R"({"visible":true,"text":"Sales"})", 20, 25, "Arial"},
      // The face of the text decides the measuring family and the second extents.
      {R"({"visible":true,"text":"<font face=\"Segoe UI\">Hi</font>","fontFamily":"Arial"})", 20,
       10, "Segoe UI"},
      // 12 pt = 16 px Arial: 14 + 3 + r(0.5232) = 18.
      {R"({"visible":true,"text":"Sales","fontFamily":"Arial","fontSize":12})", 18, 25, "Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const SizesRun r = run(chart_of(Value::object({{"title", plv_json::must_parse(c.title)}})));
    EXPECT_EQ(r.m.title_height, c.line_height);
    EXPECT_EQ(r.m.title, (plv_pptx_scene::Rect{0, 0, c.width, 8 + c.line_height}));
    ASSERT_FALSE(r.families.empty());
    EXPECT_EQ(r.families.back(), c.face);
  }
}

TEST(DocumentSizes, LinesFromMarkupAndWrapping) {
  // Canvas 200 with a 4 px canvas edge: titles wrap at 200 - 8 - 4 = 188 px.
  const std::string long_line(20, 'a');
  const std::string text = "First line<br>" + long_line + " " + long_line;  // 205 px
  // The part after the break needs 41 * 5 = 205 px of 188 and wraps at its space, giving three
  // lines in all. The rectangle is as wide as the longest line, 20 * 5 = 100 px.
  const SizesRun r = run(
      chart_of(Value::object(
                   {{"subtitle",
                     Value::object({{"visible", true}, {"text", text}, {"fontFamily", "Arial"}})}}),
               200));
  EXPECT_EQ(r.m.subtitle_height, 16 * 3);
  EXPECT_EQ(r.m.subtitle, (plv_pptx_scene::Rect{0, 0, 100, 8 + 48}));

  const SizesRun empty = run(chart_of(
      Value::object({{"footnote", Value::object({{"visible", true}, {"text", "<br>"}})}})));
  EXPECT_EQ(empty.m.footnote_height, 20);  // one empty line
  EXPECT_EQ(empty.m.footnote, (plv_pptx_scene::Rect{0, 0, 0, 28}));
}

TEST(DocumentSizes, AWordWiderThanTheLineTakesTheLinesItIsBrokenInto) {
  // Wrapping at 188 px, five pixels a character: 37 characters a line. A
  // word of 80 (a CJK title has no spaces) is broken between characters,
  // as the presentation program breaks it in the title's box: three lines.
  // Words that fit are wrapped at their spaces as before.
  struct Case {
    std::string text;
    double lines;
    double width;
  } cases[] = {
      {std::string(80, 'x'), 3, 185},
      {"ab " + std::string(80, 'x'), 4, 185},
      {std::string(30, 'a') + " " + std::string(30, 'b'), 2, 150},
      {std::string(37, 'x'), 1, 185},
  };
  // 80 characters split into 37, 37 and 6. With "ab " in front the long word starts on a line of
  // its own, so there are four lines. 37 characters take 185 px and just fit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SizesRun r = run(chart_of(
        Value::object(
            {{"title",
              Value::object({{"visible", true}, {"text", c.text}, {"fontFamily", "Arial"}})}}),
        200));
    EXPECT_EQ(r.m.title_height, 16 * c.lines);
    EXPECT_EQ(r.m.title, (plv_pptx_scene::Rect{0, 0, c.width, 8 + 16 * c.lines}));
  }
}

// Visibility has to be stated: a block without visible counts as hidden. Sizes that came from
// samples are removed too, or room would be kept for text that isn't drawn.
TEST(DocumentSizes, HiddenBlocksLoseSampleSizes) {
  for (const char* subtitle : {R"({"visible":false,"text":"S"})", R"({"text":"S"})",
                               R"({"visible":true,"text":""})", R"({"visible":true})"}) {
    SCOPED_TRACE(subtitle);
    Measured m;
    m.subtitle_height = 30;
    m.subtitle = plv_pptx_scene::Rect{0, 0, 50, 38};
    m.samples["subtitle"] = {{300, 30}};
    const SizesRun r =
        run(chart_of(Value::object({{"subtitle", plv_json::must_parse(subtitle)}})), m);
    EXPECT_FALSE(r.m.subtitle_height.has_value());
    EXPECT_FALSE(r.m.subtitle.has_value());
    EXPECT_EQ(r.m.samples.at("subtitle").size(), 1u);  // samples stay as they were
  }
}

TEST(DocumentSizes, LegendNeedsAPositionAndAWidth) {
  const Value rows = plv_json::must_parse(R"([["", "A"], ["North", 1], ["South", 2]])");
  Value legend = Value::object({{"visible", true},
                                {"position", "right"},
                                {"orientation", "horizontal"},
                                {"text", Value::object({{"fontFamily", "Inter"}})}});
  const SizesRun shown = run(chart_of(
      Value::object({{"chartType", "stackedBar"}, {"seriesData", rows}, {"legend", legend}})));
  // Two cells of 25 px text, 18.8 px markers and one 9.5 px gap: 97.1 x 15.4.
  ASSERT_TRUE(shown.m.legend_size.has_value());
  EXPECT_DOUBLE_EQ(shown.m.legend_size->first, 2 * (25 + 4.5 + 14.3) + 9.5);
  EXPECT_DOUBLE_EQ(shown.m.legend_size->second, 11 * 1.4);
  ASSERT_TRUE(shown.m.legend.has_value());
  // The rectangle is 10 px larger than the measured legend in both directions, here 107.1 x 25.4.
  EXPECT_DOUBLE_EQ(shown.m.legend->w, shown.m.legend_size->first + 10);
  EXPECT_DOUBLE_EQ(shown.m.legend->h, shown.m.legend_size->second + 10);
  EXPECT_EQ(shown.families.front(), "Inter");

  for (const Value& position : {Value(), Value(""), Value(3)}) {
    Value hidden = legend;
    // The null entry stands for a legend with no position at all, so the key is erased instead of
    // being set to null.
    if (position.is_null()) {
      hidden.erase("position");
    } else {
      hidden["position"] = position;
    }
    Measured m;
    m.legend_size = std::make_pair(5.0, 5.0);
    m.legend = plv_pptx_scene::Rect{0, 0, 5, 5};
    const SizesRun r = run(
        chart_of(
            Value::object({{"chartType", "stackedBar"}, {"seriesData", rows}, {"legend", hidden}})),
        m);
    EXPECT_FALSE(r.m.legend_size.has_value());
    EXPECT_FALSE(r.m.legend.has_value());
  }
}

TEST(DocumentSizes, RightLegendNarrowsTheTitle) {
  // A right legend 97.1 px wide reserves 97.1 + 8 px: titles wrap at
  // 800 - 8 - 105.1 - 4 = 682.9 px, so a 700 px title breaks.
  const Value rows = plv_json::must_parse(R"([["", "A"], ["North", 1], ["South", 2]])");
  const Value legend =
      Value::object({{"visible", true}, {"position", "rightTop"}, {"orientation", "horizontal"}});
  const std::string words = std::string(69, 'a') + " " + std::string(70, 'b');  // 700 px
  const SizesRun r = run(chart_of(Value::object(
      {{"chartType", "stackedBar"},
       {"seriesData", rows},
       {"legend", legend},
       {"title", Value::object({{"visible", true}, {"text", words}, {"fontFamily", "Arial"}})}})));
  // Two lines of 16. Without the legend's share the text would have 800 - 8 - 4 = 788 px and fit
  // on one.
  EXPECT_EQ(r.m.title_height, 32);
}

TEST(DocumentSizes, AxisTitlesAreMeasuredUnwrapped) {
  Measured m;
  m.axis_title_sizes["top"] = 12;  // from samples: replaced by the document's
  const Value axes = plv_json::must_parse(R"({
    "left": {"axisTitle": {"visible": true, "text": "Revenue"}},
    "right": {"axisTitle": {"visible": true, "text": "A<br>B"}},
    "bottom": {"axisTitle": {"visible": true, "text": "Year", "fontFamily": "Segoe UI", "fontSize": 12}},
    "top": {"axisTitle": {"visible": false, "text": "Hidden"}}})");
  // Top is hidden, so its old 12 goes. Right has two lines of 16. An axis title without a
  // fontFamily gets 16 a line, where a title block without one gets 20.
  const SizesRun r = run(chart_of(Value::object({{"axes", axes}})), m);
  EXPECT_EQ(r.m.axis_title_sizes, (std::map<std::string, double, std::less<>>{
                                      {"bottom", 21}, {"left", 16}, {"right", 32}}));
}

}  // namespace sizes_test
}  // namespace plv_pptx_engine::bar
