/*
 * Checks how a bar chart's layout inputs turn a JSON document, recorded sizes and font widths into
 * text heights, axis title stacks, value label widths and legend gaps. Most tests build a Fixture,
 * edit its document or recorded sizes, and then ask a freshly made Inputs for one number. Inputs
 * refers to the chart and the recorded sizes instead of copying them, so their owner has to
 * outlive it. Recorded sizes win where they apply, and otherwise the expected values come from
 * font sizes and width tables. Sizes in the document are points and results are pixels, so 12 pt
 * appears as 16 px.
 */
#include "plv_pptx_engine/bar/inputs.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_engine/text/metrics.h"

namespace plv_pptx_engine::bar {
namespace model_inputs_test {

using plv_json::Value;

// Builds a chart directly from a document without going through load_chart, so the tests can use
// partial documents. A missing canvas width or height becomes 0.
model::Chart chart_of(Value document) {
  model::Chart c;
  const auto* width = plv_json::find_path(document, {"canvas", "width"});
  const auto* height = plv_json::find_path(document, {"canvas", "height"});
  c.canvas_width = width != nullptr ? width->get<double>() : 0.0;
  c.canvas_height = height != nullptr ? height->get<double>() : 0.0;
  // The move has to come last, because width and height point into the document and are read just
  // above.
  c.document = std::move(document);
  return c;
}

// A chart whose base font is 12 pt, so the canvas edge margin is 4 px.
Value base_document() {
  return plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]]})");
}

// Owns everything an Inputs is built over. A test changes the members first and then calls
// inputs(), and the fixture must stay alive while the result is in use.
struct Fixture {
  model::Chart chart;
  Measured measured;
  Spacing spacing = spacing_presets(true);
  std::optional<text::TextMetrics> metrics;

  // Spacing starts from the font-scaled presets; a test that needs the other set assigns spacing
  // afterwards.
  explicit Fixture(Value document) : chart(chart_of(std::move(document))) {}

  // Makes a new context on each call, with 1000 and -50 as the ends of the primary value range.
  // Without recorded metrics it passes a null pointer, and without a plot argument the context has
  // no plot rectangle.
  bar::Inputs inputs(std::optional<bar::PlotRect> plot = std::nullopt) const {
    bar::Inputs in(chart, measured, spacing, 1000, -50, metrics ? &*metrics : nullptr);
    in.plot_rect = plot;
    return in;
  }
};

// Plot right edge 604 minus the 4 px canvas edge: the available width g = 600.
const bar::PlotRect kPlot{10, 400, 40, 604};

TEST(InputsTextHeight, ExactSampleWithinHundredthOfAvailableWidth) {
  Fixture f(base_document());
  f.chart.document["title"] = {{"visible", true}, {"text", "Sales"}};
  f.measured.title_height = 99;
  // The second sample is 0.004 px from g = 600, so its 37 is returned as recorded, with no
  // rescaling. It also wins over the recorded title height of 99.
  f.measured.samples["title"] = {{500, 20}, {600.004, 37}};
  EXPECT_EQ(f.inputs(kPlot).text_h("title"), 37);
  // Without a plot rectangle the samples are not consulted.
  EXPECT_EQ(f.inputs().text_h("title"), 99);
}

TEST(InputsTextHeight, NearestSampleRescaledByLineCounts) {
  const std::string text = "Quarterly revenue by region and product line";
  // A text without a fontSize is measured at 11 pt, and 11 * 4 / 3 is about 14.67 px.
  const double px = 44.0 / 3;  // no fontSize: 11 pt
  const double w = text_width(text, "Arial", px);
  // These assertions guard the numbers below: the text must fit on one line at 600 px and take
  // exactly two at 200 px. If the width tables change, the test stops here instead of failing with
  // a puzzling height.
  ASSERT_GT(w, 200);
  ASSERT_LT(w, 600);
  ASSERT_EQ(
      wrap_lines(
          text, kNoLineLimit, [&](std::string_view s) { return text_width(s, "Arial", px); }, 200)
          .size(),
      2u);

  Fixture f(base_document());
  f.chart.document["title"] = {{"visible", true}, {"text", text}};
  // Recorded at 200 px as two lines of 20; at 600 px the text takes one line.
  f.measured.samples["title"] = {{200, 40}, {1100, 70}};
  // The 200 px sample is 400 px away from g and the 1100 px one is 500 px away, so the first is
  // used. Its two lines of 40 px become one line: 40 * 1 / 2 = 20. The farther sample would have
  // given 70.
  EXPECT_EQ(f.inputs(kPlot).text_h("title"), 20);

  // Equal distance from g: the earlier sample (590, one line) is used.
  f.measured.samples["title"] = {{590, 30}, {610, 50}};
  // Both samples are 10 px away from g. The one used holds one line at either width, so its 30
  // stays as it is; the later sample would have given 50.
  EXPECT_EQ(f.inputs(kPlot).text_h("title"), 30);
}

TEST(InputsTextHeight, SampleJustOutsideToleranceIsRewrapped) {
  // A recorded width of 600.01 px for the whole text: it fits the sample's
  // 600.02 on one line but needs two lines at g = 600.
  Fixture f(base_document());
  f.chart.document["subtitle"] = {{"visible", true}, {"text", "Alpha beta"}};
  text::Sample s;
  s.api = "measureText";
  s.text = "Alpha beta";
  s.family = "Arial";
  // Font sizes in a recording are pixels. This one matches the 11 pt default, since the subtitle
  // has no fontSize.
  s.font_size = 44.0 / 3;
  s.width = 600.01;
  s.height = 16;
  f.metrics = text::TextMetrics::from_samples({s});
  f.measured.samples["subtitle"] = {{600.02, 40}};
  // The sample is 0.02 px from g, more than the hundredth that counts as exact. The height is
  // therefore rescaled by line counts: 40 * 2 / 1 = 80.
  EXPECT_EQ(f.inputs(kPlot).text_h("subtitle"), 80);
}

TEST(InputsTextHeight, FontFaceAndSizeComeFromTheText) {
  // The face attribute decides the family; with a recorded width only for
  // Segoe UI at 16 px (12 pt) the text is known to need two lines at 600.
  Fixture f(base_document());
  const std::string text = R"(<font face="Segoe UI">Alpha beta</font>)";
  f.chart.document["footnote"] = {{"visible", true}, {"text", text}, {"fontSize", 12}};
  text::Sample s;
  s.api = "measureText";
  s.text = "Alpha beta";
  s.family = "Segoe UI";
  s.font_size = 16;
  s.width = 650;
  f.metrics = text::TextMetrics::from_samples({s});
  f.measured.samples["footnote"] = {{700, 18}};
  // The recorded 650 px fits the 700 px sample on one line but needs two at 600 px, so 18 becomes
  // 36. The markup itself must not be measured, because the recording is for the bare words.
  EXPECT_EQ(f.inputs(kPlot).text_h("footnote"), 36);
  // Any key other than title or subtitle reads the footnote.
  EXPECT_EQ(f.inputs(kPlot).text_h("note"), 36);
}

// Walks the fallbacks used when no sample can answer. A recorded height of 12.5 wins over the box.
// Otherwise the box height less the title gap is used: 30 - 8 = 22 with font-scaled spacing and 30
// - 10 = 20 without. A box of 5 would give -3 and ends at 0, as does having no box at all.
TEST(InputsTextHeight, FallsBackToRecordedHeightThenBoxLessTitleGap) {
  struct Case {
    std::optional<double> height;
    std::optional<plv_pptx_scene::Rect> box;
    bool font_scaled;  // title_gap 8, else 10
    double want;
  } cases[] = {
      {12.5, plv_pptx_scene::Rect{0, 0, 100, 30}, true, 12.5},
      {std::nullopt, plv_pptx_scene::Rect{0, 0, 100, 30}, true, 22},
      {std::nullopt, plv_pptx_scene::Rect{0, 0, 100, 30}, false, 20},
      {std::nullopt, plv_pptx_scene::Rect{0, 0, 100, 5}, true, 0},
      {std::nullopt, std::nullopt, true, 0},
  };
  for (const Case& c : cases) {
    Fixture f(base_document());
    f.spacing = spacing_presets(c.font_scaled);
    f.measured.title_height = c.height;
    f.measured.title = c.box;
    // Samples without a document text do not answer either.
    f.measured.samples["title"] = {{300, 40}};
    EXPECT_EQ(f.inputs(kPlot).text_h("title"), c.want);
  }
}

// An axis title's thickness is 1.6 times its font size in points, so 12 gives 19.2. A fontSize
// that is missing or is a string counts as 11, which gives 17.6. The title exists only if visible
// is the boolean true and text is a non-empty string.
TEST(InputsAxisTitle, ShownOnlyWithVisibleTrueAndText) {
  struct Case {
    const char* axis_title;
    std::optional<double> want;
  } cases[] = {
      {R"({"visible":true,"text":"Revenue","fontSize":12})", 12 * 1.6},
      {R"({"visible":true,"text":"Revenue"})", 11 * 1.6},
      {R"({"visible":true,"text":"Revenue","fontSize":"12"})", 11 * 1.6},
      {R"({"visible":true,"text":""})", std::nullopt},
      {R"({"text":"Revenue"})", std::nullopt},
      {R"({"visible":"true","text":"Revenue"})", std::nullopt},
      {R"({"visible":true,"text":5})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis_title);
    Fixture f(base_document());
    f.chart.document["axes"]["left"]["axisTitle"] = plv_json::must_parse(c.axis_title);
    EXPECT_EQ(f.inputs().axis_title_h("left"), c.want);
    std::vector<StackItem> items;
    f.inputs().push_axis_title(items, "left", {"outer", "title", "inner"});
    // A title that is not shown must add nothing at all, not even its gaps, or the stack would
    // keep empty space for it.
    EXPECT_EQ(items.size(), c.want ? 3u : 0u);
    // The title was set on the left axis, so asking for the right one finds none.
    EXPECT_EQ(f.inputs().axis_title_h("right"), std::nullopt);
  }
}

TEST(InputsAxisTitle, RecordedThicknessWins) {
  Fixture f(base_document());
  f.chart.document["axes"]["bottom"]["axisTitle"] = {{"visible", true}, {"text", "Year"}};
  f.measured.axis_title_sizes["bottom"] = 17;
  // The recorded 17 replaces the 17.6 that 11 * 1.6 would give. Recordings are kept by side, so
  // the left axis still has no title.
  EXPECT_EQ(f.inputs().axis_title_h("bottom"), 17);
  EXPECT_EQ(f.inputs().axis_title_h("left"), std::nullopt);
}

// Checks the outer gap, title and inner gap that are pushed for one side. A numeric edge or inner
// override is a multiple of the font size: an inner of 0.5 at 10 pt is 0.5 * 13.33 = 6.67 px. An
// edge of 9 would be 120 px there but is held at 80. An edge of 1 without a fontSize gives 16 px,
// one em at 12 pt, although the title's own height still uses 11 pt. An inner of 0 is honoured,
// while -2 and the string "1" leave the default gap in place.
TEST(InputsAxisTitle, ItemsWithOffsetsAndOverrides) {
  struct Case {
    const char* axis_title;
    double outer, title, inner;
  } cases[] = {
      {R"({"visible":true,"text":"T","fontSize":12})", 5.5, 12 * 1.6, 4.8},
      {R"({"visible":true,"text":"T"})", 5, 11 * 1.6, 4.8},
      {R"({"visible":true,"text":"T","fontSize":10,"spacing":{"edge":9,"inner":0.5}})", 80, 16,
       10 * 0.5 * 4 / 3.0},
      {R"({"visible":true,"text":"T","spacing":{"edge":1,"inner":-2}})", 16, 11 * 1.6, 4.8},
      {R"({"visible":true,"text":"T","fontSize":22,"spacing":{"edge":"1","inner":0}})", 10,
       22 * 1.6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis_title);
    Fixture f(base_document());
    f.chart.document["axes"]["top"]["axisTitle"] = plv_json::must_parse(c.axis_title);
    // The stack already holds an item, which shows that the title's three items are appended after
    // it in order.
    std::vector<StackItem> items{{"before", 3, true}};
    f.inputs().push_axis_title(items, "top", {"topTitleOuter", "topTitle", "topTitleInner"});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].name, "topTitleOuter");
    EXPECT_EQ(items[2].name, "topTitle");
    EXPECT_EQ(items[3].name, "topTitleInner");
    EXPECT_DOUBLE_EQ(items[1].size, c.outer);
    EXPECT_DOUBLE_EQ(items[2].size, c.title);
    EXPECT_DOUBLE_EQ(items[3].size, c.inner);
    for (const StackItem& item : items) EXPECT_TRUE(item.present);
  }
}

// The label width is that of the wider end of the value range, whichever end that is: with 5 and
// -123456 the lower end decides. A fontSize that is missing or below 1 is raised to 1 pt, and a
// fontFamily that is not a string becomes Arial.
TEST(InputsValueLabelWidth, WiderEndLabelAtLabelSize) {
  struct Case {
    const char* labels;
    double max, min;
    const char* wide;
    const char* family;
    double px;
  } cases[] = {
      {R"({})", 1000, -50, "1000", "Arial", 1.333},  // no fontSize: 1 pt
      {R"({"fontSize":0.5})", 1000, -50, "1000", "Arial", 1.333},
      {R"({"fontSize":9,"fontFamily":"Inter"})", 5, -123456, "-123456", "Inter", 9 * 1.333},
      {R"({"fontSize":12,"fontFamily":7})", 40, 0, "40", "Arial", 12 * 1.333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    Fixture f(base_document());
    const Value axis = {{"id", "primaryRange"}, {"labels", plv_json::must_parse(c.labels)}};
    bar::Inputs in = f.inputs();
    in.value_max = c.max;
    in.value_min = c.min;
    // The comparison is exact, so the factor has to be 1.333 and not 4 / 3: 9 pt is measured at
    // 11.997 px, not 12.
    EXPECT_EQ(in.value_label_width(axis), text_width(c.wide, c.family, c.px));
  }
}

TEST(InputsValueLabelWidth, SecondaryIdWithoutSecondaryAxisUsesPrimaryRange) {
  Fixture f(base_document());
  const Value axis = {{"id", "secondaryRange"}, {"labels", {{"fontSize", 10}}}};
  // The id alone does not make a secondary axis. This chart has none, so the labels come from the
  // primary ends, 1000 and -50, and "1000" is the wider.
  EXPECT_EQ(f.inputs().value_label_width(axis), text_width("1000", "Arial", 10 * 1.333));
}

// A right axis with a bound series is measured by the ends of its own scale, here the one that
// covers -5 to 123456. The expected width is rebuilt from the same steps: get the scale, format
// both ends as ticks, and take the wider.
TEST(InputsValueLabelWidth, SecondaryAxisMeasuresItsOwnEnds) {
  const auto chart = model::load_chart(plv_json::must_parse(R"({"chartType":"combo",
    "canvas":{"width":600,"height":400},
    "seriesData":[["","A","B"],["Bars",1,2],["Line",-5,123456]],
    "combo":{"seriesTypes":{"0":"bar","1":"line"}},
    "axes":{"right":{"id":"secondaryRange","boundSeries":[1],"labels":{"fontSize":10}}}})"));
  ASSERT_TRUE(chart.has_value());
  const auto scale = secondary_values_in(*chart, std::nullopt);
  ASSERT_TRUE(scale.has_value());
  // The tick format depends on the scale's interval, so the scale has to be worked out before the
  // labels can be formatted.
  const Value format =
      tick_format(secondary_format(chart->document["axes"]["right"]), scale->interval);
  const double px = 10 * 1.333;
  const double want = std::max(text_width(format_number(format, scale->max), "Arial", px),
                               text_width(format_number(format, scale->min), "Arial", px));
  const Measured measured;
  const Spacing spacing = spacing_presets(true);
  // The primary range (1 to 2) would give much narrower labels.
  const bar::Inputs in(*chart, measured, spacing, 2, 0);
  EXPECT_EQ(in.value_label_width(chart->document["axes"]["right"]), want);
  // Makes sure the equality above means something: a width taken from the primary range's "2"
  // could not pass this bound.
  EXPECT_GT(want, text_width("2", "Arial", px) * 3);
}

// The stacks ask for the same axes on every frame pass, through copies of
// the context at other value ranges: each answer is the one a fresh context
// gives, and a live measurer hears both end labels every time (the plan's
// text log keeps one line a call).
TEST(InputsValueLabelWidth, RepeatedAsksAnswerAsAFreshContextDoes) {
  const auto chart = model::load_chart(plv_json::must_parse(R"({"chartType":"combo",
    "canvas":{"width":600,"height":400},
    "seriesData":[["","A","B"],["Bars",1,2],["Line",-5,123456]],
    "combo":{"seriesTypes":{"0":"bar","1":"line"}},
    "axes":{"left":{"id":"primaryRange","labels":{"fontSize":9,"fontFamily":"Inter"}},
            "right":{"id":"secondaryRange","boundSeries":[1],"labels":{"fontSize":10}}}})"));
  ASSERT_TRUE(chart.has_value());
  const Value& left = chart->document["axes"]["left"];
  const Value& right = chart->document["axes"]["right"];
  // A measurer whose widths depend on text length alone, 3.5 px a character, and which counts the
  // measure calls. Wrapping reports a failure because label widths should not need it.
  struct Counting : text::MeasureText {
    int calls = 0;
    text::MeasureResult measure(std::string_view s, const text::Font&) override {
      ++calls;
      return text::TextBox{3.5 * static_cast<double>(s.size()), 10, 1};
    }
    text::WrapResult wrap(std::string_view, const text::Font&, double) override {
      return text::Unmeasurable::failed("not used");
    }
    bool has_face(const text::Font&) override { return true; }
  };
  struct Ask {
    const Value* axis;
    double max, min;
  };
  // The order matters: axes and ranges alternate, and earlier asks return after others came
  // between. An answer kept from the previous ask, or kept without regard to the range, would then
  // show up as a difference. The seventh ask changes only the lower end.
  const Ask asks[] = {{&left, 1000, -50}, {&right, 1000, -50}, {&left, 2, 0},
                      {&left, 1000, -50}, {&right, 5, 0},      {&left, 2, 0},
                      {&left, 1000, -5},  {&right, 1000, -50}, {&left, 1000, -50}};
  const Measured measured;
  const Spacing spacing = spacing_presets(true);
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live measurer" : "width tables");
    Counting counting;
    // The fresh contexts have a counter of their own. With a shared one, each step would add four
    // calls and the check for two would fail.
    Counting fresh_counting;
    text::MeasureText* measurer = live ? &counting : nullptr;
    const bar::Inputs in(*chart, measured, spacing, 1000, -50, nullptr, measurer);
    for (std::size_t k = 0; k < std::size(asks); ++k) {
      const Ask& a = asks[k];
      // Each ask goes through a new copy of the same context, so anything the copies share with it
      // lives through the whole loop.
      bar::Inputs copy = in;
      copy.value_max = a.max;
      copy.value_min = a.min;
      const bar::Inputs fresh(*chart, measured, spacing, a.max, a.min, nullptr,
                              live ? &fresh_counting : nullptr);
      const int before = counting.calls;
      EXPECT_EQ(copy.value_label_width(*a.axis), fresh.value_label_width(*a.axis)) << k;
      if (live) {
        // Two calls, one for each end label, are expected even when the same ask was answered
        // before. Reusing a stored width without measuring would leave the count unchanged.
        EXPECT_EQ(counting.calls, before + 2) << k;
      }
    }
  }
  // The asks differ where they should: the primary range's ends are read.
  const bar::Inputs wide(*chart, measured, spacing, 1000, -50);
  const bar::Inputs narrow(*chart, measured, spacing, 2, 0);
  EXPECT_GT(wide.value_label_width(left), narrow.value_label_width(left));
}

// Without an override, the gaps grow with the legend's font size: the edge is 2 px at 11 pt and 4
// px at 22 pt, and the inner gap is 8 px and 16 px. The edge gap is 0 for bottomCenter and for a
// hidden legend. A numeric override is a multiple of the font size, so 9 at 10 pt is 9 * 13.33 =
// 120 px. With no fontSize an override counts 12 pt, so an inner of 2 is 32 px, whereas the
// default gaps match those at 11 pt. The string "2" is not taken as an override.
TEST(InputsLegendGap, SpacingTokensAndOverrides) {
  struct Case {
    const char* legend;
    const char* key;
    double want;
  } cases[] = {
      {R"({"visible":true,"position":"bottomCenter"})", "edge", 0},
      {R"({"visible":true,"position":"topLeft","text":{"fontSize":11}})", "edge", 2},
      {R"({"visible":true,"position":"topLeft","text":{"fontSize":22}})", "edge", 4},
      {R"({"visible":true,"position":"topLeft"})", "edge", 2},
      {R"({"visible":false,"position":"topLeft"})", "edge", 0},  // no legend shown
      {R"({"visible":true,"position":"bottomCenter","text":{"fontSize":11}})", "inner", 8},
      {R"({"visible":true,"position":"bottomCenter","text":{"fontSize":22}})", "inner", 16},
      {R"({"visible":true,"position":"bottomCenter"})", "inner", 8},
      {R"({"visible":true,"text":{"fontSize":0}})", "inner", 8},
      // A given em value is taken as it is: no cap, no sign test.
      {R"({"visible":true,"spacing":{"edge":9},"text":{"fontSize":10}})", "edge", 120},
      {R"({"visible":true,"spacing":{"edge":-1},"text":{"fontSize":10}})", "edge", -40 / 3.0},
      {R"({"visible":true,"spacing":{"inner":2}})", "inner", 32},
      {R"({"visible":true,"position":"topLeft","spacing":{"edge":"2"}})", "edge", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.legend) + " " + c.key);
    Value doc = base_document();
    doc["legend"] = plv_json::must_parse(c.legend);
    Fixture f(doc);
    EXPECT_DOUBLE_EQ(f.inputs().legend_gap(c.key), c.want);
  }
}

TEST(Inputs, WithChartKeepsEverythingElse) {
  Fixture f(base_document());
  model::Chart other = f.chart;
  other.canvas_width = 300;
  bar::Inputs in = f.inputs(kPlot);
  in.level_arrow_edges = {1, 2, 3, 4};
  const bar::Inputs copy = in.with_chart(other);
  // Comparing addresses shows that the copy refers to the other chart itself and still to the same
  // recorded sizes. Both must therefore outlive the copy.
  EXPECT_EQ(&copy.chart, &other);
  EXPECT_EQ(&copy.measured, &f.measured);
  EXPECT_EQ(copy.plot_rect, kPlot);
  EXPECT_EQ(copy.level_arrow_edges, (plv_pptx_scene::Edges{1, 2, 3, 4}));
  EXPECT_EQ(copy.value_max, 1000);
}

}  // namespace model_inputs_test
}  // namespace plv_pptx_engine::bar
