/*
 * Tests how category labels are fitted to an axis and how much room they take. A Fixture holds a
 * chart, recorded text heights and a fake measurer, and hands them to the engine as bar::Inputs.
 * fit picks a mode from the label widths and the plot width; the mode then steers category_lines,
 * left_category_width and bottom_band, while overlap_ratio, available and stack_assignment supply
 * the numbers behind it. With 5 px a character, most expected widths can be worked out by counting
 * letters. Further tests cover the secondary axis band, category keys, label overrides and
 * repeated width queries.
 */
#include "plv_pptx_engine/axes/category_fit.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::axes {
namespace category_fit_test {

using model::Chart;
using plv_json::Value;

// A live measurer with chosen widths in engine pixels: 5 px a character
// unless the text is listed. It answers boxes the way the engine converts
// them back (px x 0.75 pt x 1.009765625), so the widths come out exact.
class FakeMeasurer : public text::MeasureText {
 public:
  // The transparent comparator lets px look up a string_view without building a std::string.
  std::map<std::string, double, std::less<>> widths;

  // Counts code points, not bytes, so the three-byte en dash in the wrap cases is 5 px wide like a
  // letter.
  double px(std::string_view s) const {
    if (auto it = widths.find(s); it != widths.end()) return it->second;
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < s.size(); ++chars) {
      std::size_t len = 1;
      plv_base::utf8::decode_at(s, pos, len);
      pos += len;
    }
    return 5.0 * static_cast<double>(chars);
  }
  // The font is ignored, so in tests using this measurer neither family nor size changes a width.
  // Sizes still matter for line heights.
  text::MeasureResult measure(std::string_view s, const text::Font&) override {
    return text::TextBox{px(s) * 0.75 * 1.009765625, 10, 1};
  }
  // Fails on purpose: line breaks expected in these tests have to come from the engine's own
  // wrapping on top of measure.
  text::WrapResult wrap(std::string_view, const text::Font&, double) override {
    return text::Unmeasurable::failed("not used");
  }
  bool has_face(const text::Font&) override { return true; }
};

// Owns what the Inputs refer to. Inputs sees later changes to the recorded heights and holds a
// pointer to the measurer, so a Fixture has to outlive the Inputs made from it.
struct Fixture {
  Chart chart;
  bar::Measured measured;
  bar::Spacing spacing = bar::spacing_presets(true);
  FakeMeasurer measurer;

  // The axis id "domain" marks the bottom axis as the category axis. Tests for horizontal charts
  // replace the axes with a "left" one, and one test turns the bottom axis into a value axis by
  // changing the id.
  explicit Fixture(std::vector<std::string> categories, Value labels = Value::object()) {
    chart.document = {{"chartType", "stackedBar"},
                      {"axes", {{"bottom", {{"id", "domain"}, {"labels", labels}}}}}};
    chart.categories = std::move(categories);
    chart.canvas_width = 800;
    chart.canvas_height = 500;
    chart.stacking = model::Stacking::Stacked;
  }
  // Returns a reference into the document, so a test can change a label setting between two calls
  // of inputs().
  Value& labels() { return chart.document["axes"]["bottom"]["labels"]; }
  bar::Inputs inputs() {
    // The value range is given as maximum, then minimum: 1000 and -50. The value axis test relies
    // on these two numbers as label texts.
    return bar::Inputs(chart, measured, spacing, 1000, -50, nullptr, &measurer);
  }
};

// Two categories on a 200 px plot with the full band usable: spacing 100 px.
Fixture two_labels(double label_width, Value labels = Value::object()) {
  // Without this factor the usable band would be 0.99 of the spacing, and the ratios below would
  // not come out as round numbers.
  labels["effectivePaddingFactor"] = 1;
  Fixture f({"first", "second"}, labels);
  f.measurer.widths = {{"first", label_width}, {"second", label_width}};
  return f;
}

// The ratio is (width - spacing) / spacing with a spacing of 100 px: 101 gives 0.01 and stacks,
// while 100.5 gives exactly 0.005 and stays, as the limit itself is still accepted. An unknown
// mechanism, or one that is not a string, behaves as if none were set. For rotation the angle
// grows with the ratio between the two configured bounds. At ratio 0.5 the factor 0.17678 equals
// 0.5 to the power 2.5, so bounds of 0 and 89 give 15.73, rounded to 16 and returned as a negative
// angle. Equal bounds fix the angle whatever the ratio.
TEST(CategoryFitVertical, OverlapAboveHalfPercentStacksUnlessRotationAsked) {
  struct Case {
    double width;
    Value labels;
    Fit want;
  } cases[] = {
      {100, Value::object(), {CategoryFit::AsIs, 0}},
      {100.5, Value::object(), {CategoryFit::AsIs, 0}},  // ratio exactly 0.005
      {101, Value::object(), {CategoryFit::Stack, 0}},
      {101, {{"fitMechanism", "alternating"}}, {CategoryFit::Stack, 0}},
      {101, {{"fitMechanism", 3}}, {CategoryFit::Stack, 0}},
      {300, {{"fitMechanism", "rotation"}}, {CategoryFit::Rotate, -60}},  // ratio 2, capped
      {150, {{"fitMechanism", "rotation"}}, {CategoryFit::Rotate, -31}},  // ratio 0.5
      {150,
       {{"fitMechanism", "rotation"},
        {"minRotationAngleDegrees", 30},
        {"maxRotationAngleDegrees", 30}},
       {CategoryFit::Rotate, -30}},
      {150,
       {{"fitMechanism", "rotation"},
        {"minRotationAngleDegrees", 0},
        {"maxRotationAngleDegrees", 89}},
       {CategoryFit::Rotate, -16}},  // 89 x 0.17678 = 15.73
  };
  for (Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.labels) + " width " + std::to_string(c.width));
    Fixture f = two_labels(c.width, c.labels);
    EXPECT_EQ(fit(f.inputs(), 200), c.want);
  }
}

// Wrapping has no half-percent tolerance: 100.5 px in a 100 px band wraps, though the default
// mechanism leaves the same label alone.
TEST(CategoryFitVertical, WrapMechanismNeverRotates) {
  struct Case {
    double width;
    double plot_width;
    CategoryFit want;
  } cases[] = {
      {300, 200, CategoryFit::Wrap},
      {100, 200, CategoryFit::AsIs},  // fits its 100 px band exactly
      {100.5, 200, CategoryFit::Wrap},
      {300, 0, CategoryFit::AsIs},  // no band at all
  };
  for (const Case& c : cases) {
    Fixture f = two_labels(c.width, {{"fitMechanism", "wrap"}});
    EXPECT_EQ(fit(f.inputs(), c.plot_width).mode, c.want);
  }
  // With no categories there is nothing to overlap, so even a requested rotation ends as AsIs.
  Fixture empty({}, {{"fitMechanism", "rotation"}});
  EXPECT_EQ(fit(empty.inputs(), 200).mode, CategoryFit::AsIs);
}

// The limit is a fifth of the canvas width, 160 px of 800, and a label of exactly 160 still fits.
// Asking for rotation turns wrapping off here without rotating, and "none" is a mode of its own,
// which left_category_width handles by cutting.
TEST(CategoryFitHorizontal, MechanismAndFifthOfCanvas) {
  struct Case {
    Value labels;
    double canvas_width;
    double label_width;
    CategoryFit want;
  } cases[] = {
      {{{"fitMechanism", "none"}}, 800, 900, CategoryFit::None},
      {{{"fitMechanism", "rotation"}}, 800, 900, CategoryFit::AsIs},
      {{{"fitMechanism", "wrap"}}, 800, 161, CategoryFit::Wrap},
      {Value::object(), 800, 161, CategoryFit::Wrap},
      {Value::object(), 800, 160, CategoryFit::AsIs},
      {Value::object(), 0, 161, CategoryFit::AsIs},  // never wrapped without a canvas
  };
  for (Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.labels));
    Fixture f({"a", "b"});
    f.chart.horizontal = true;
    f.chart.canvas_width = c.canvas_width;
    // The category axis of a horizontal chart is the left one.
    f.chart.document["axes"] = {{"left", {{"id", "domain"}, {"labels", c.labels}}}};
    // Label "a" is not listed and measures 5 px, so the wider "b" alone decides the result.
    f.measurer.widths = {{"b", c.label_width}};
    // The plot width of 0 has no influence on a horizontal chart; the canvas width is what counts.
    EXPECT_EQ(fit(f.inputs(), 0).mode, c.want);
  }
}

// Bars divide the plot by the number of categories, 200 / 3. Lines reach from edge to edge and
// divide by one less, 200 / 2. Centring a line gives it the bar spacing, but an area keeps the
// edge-to-edge spacing even when centred.
TEST(OverlapRatio, SpacingByChartFamily) {
  // Three labels 150 px wide on a 200 px plot, full band usable.
  struct Case {
    const char* name;
    bool line_like, area;
    const char* alignment;
    double want;
  } cases[] = {
      {"bars", false, false, nullptr, (150 - 200 / 3.0) / (200 / 3.0)},
      {"line", true, false, nullptr, (150 - 100.0) / 100},  // 200 / (3 - 1)
      {"centred line", true, false, "center", (150 - 200 / 3.0) / (200 / 3.0)},
      {"centred area", true, true, "center", (150 - 100.0) / 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f({"a", "b", "c"}, {{"effectivePaddingFactor", 1}});
    f.chart.line_like = c.line_like;
    f.chart.area = c.area;
    // A null alignment leaves the key out of the document, so the chart family's default applies.
    if (c.alignment) f.chart.document["axes"]["bottom"]["categoryAlignment"] = c.alignment;
    f.measurer.widths = {{"a", 150}, {"b", 150}, {"c", 150}};
    EXPECT_DOUBLE_EQ(overlap_ratio(f.inputs(), 200), c.want);
  }
  // A single label has no neighbour to overlap, so the ratio is 0 however wide it is.
  Fixture one({"a"});
  one.measurer.widths = {{"a", 900}};
  EXPECT_EQ(overlap_ratio(one.inputs(), 200), 0);
}

TEST(OverlapRatio, MekkoSpacingFromCentresAndEmptyColumnsSkipped) {
  // Spans (0, 0.25) and (0.25, 1): on a 200 px plot the centres are 100 px
  // apart, while the usable bands (0.99 of 50 and 150) would average 99.
  Fixture f({"a", "b"});
  f.chart.mekko = true;
  f.chart.values = {{1, 3}};
  f.chart.blanks = {{false, false}};
  f.measurer.widths = {{"a", 150}, {"b", 150}};
  // The columns are 50 and 150 px wide with centres at 25 and 125, so the spacing is 100 and the
  // ratio (150 - 100) / 100.
  EXPECT_DOUBLE_EQ(overlap_ratio(f.inputs(), 200), 0.5);
  // At 400 px the centres are 200 px apart. Labels that fit give 0, not a negative ratio.
  EXPECT_EQ(overlap_ratio(f.inputs(), 400), 0);

  Fixture gap({"a", "b", "c"});
  gap.chart.mekko = true;
  gap.chart.values = {{1, 0, 1}};  // the middle column has no width
  gap.chart.blanks = {{false, false, false}};
  gap.measurer.widths = {{"a", 900}, {"b", 900}, {"c", 900}};
  // Both neighbouring pairs touch the empty column and are skipped. The labels of "a" and "c" are
  // not compared with each other either; at 900 px wide and 100 px apart they would give 8.
  EXPECT_EQ(overlap_ratio(gap.inputs(), 200), 0);
}

// Four categories on 400 px have 100 px each. By default 0.99 of that is usable;
// maxWidthPaddingFactor scales the band further, while an effectivePaddingFactor of 1 yields the
// full 100.
TEST(Available, BandShareOfEachCategory) {
  Fixture f({"a", "b", "c", "d"});
  EXPECT_DOUBLE_EQ(available(f.chart, Value::object(), 0, 400), 0.99 * 100);
  EXPECT_DOUBLE_EQ(available(f.chart, {{"maxWidthPaddingFactor", 0.5}}, 3, 400), 0.99 * 50);
  EXPECT_DOUBLE_EQ(available(f.chart, {{"effectivePaddingFactor", 1}}, 2, 400), 100);
  // A negative plot width gives 0, not a negative width.
  EXPECT_EQ(available(f.chart, Value::object(), 0, -400), 0);
  f.chart.mekko = true;
  f.chart.values = {{1, 3, 0, 4}};
  f.chart.blanks = {{false, false, false, false}};
  // Mekko columns share the plot by value: column 1 holds 3 of 8, so 3 / 8 x 400 = 150. The column
  // with value 0 gets no room.
  EXPECT_DOUBLE_EQ(available(f.chart, {{"effectivePaddingFactor", 1}}, 1, 400), 150);
  EXPECT_EQ(available(f.chart, Value::object(), 2, 400), 0);
  EXPECT_EQ(available(f.chart, Value::object(), 9, 400), 0);  // no span
}

// stackingLevels is the highest level, not the number of rows: 1 gives levels 0 and 1. Fractions
// are dropped, so 2.5 acts as 2, and 7 is held at 3. The default offset is the line height times
// 1.05, so 18 px becomes 18.9. A given offset such as 12.5 is taken as it stands, but a
// stackingOffset of 0 yields 20.
TEST(StackAssignment, OverlappingLabelsCycleThroughLevels) {
  struct Case {
    Value labels;
    std::vector<std::uint32_t> levels;
    double offset;
  } cases[] = {
      // Without a font size the labels measure at 15.996 px: floor(18.0956) = 18.
      {Value::object(), {0, 1, 2, 0, 1}, 18 * 1.05},
      {{{"stackingLevels", 1}}, {0, 1, 0, 1, 0}, 18 * 1.05},
      {{{"stackingLevels", 2.5}}, {0, 1, 2, 0, 1}, 18 * 1.05},
      {{{"stackingLevels", 7}, {"stackingOffset", 0}}, {0, 1, 2, 3, 0}, 20},
      {{{"stackingOffset", 12.5}, {"fontSize", 10}}, {0, 1, 2, 0, 1}, 12.5},
      {{{"fontSize", 10}}, {0, 1, 2, 0, 1}, 15 * 1.05},  // floor(13.33 x 1.1 + 0.5)
  };
  for (Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.labels));
    Fixture f({"a", "b", "c", "d", "e"}, c.labels);
    // Centres at 50, 150, ..., 450; every label 300 px wide.
    for (const char* t : {"a", "b", "c", "d", "e"}) f.measurer.widths[t] = 300;
    const StackAssignment a = stack_assignment(f.inputs(), 500);
    EXPECT_EQ(a.levels, c.levels);
    EXPECT_DOUBLE_EQ(a.offset, c.offset);
  }
  // Labels 40 px wide at a spacing of 100 do not meet, so each stays on level 0.
  Fixture apart({"a", "b", "c"});
  for (const char* t : {"a", "b", "c"}) apart.measurer.widths[t] = 40;
  EXPECT_EQ(stack_assignment(apart.inputs(), 300).levels, (std::vector<std::uint32_t>{0, 0, 0}));
}

// Levels are stored by category index but handed out from left to right. Drawn in the order 2, 1,
// 0, the categories get levels 0, 1 and 2, which reads as {2, 1, 0} by index.
TEST(StackAssignment, FollowsRenderOrder) {
  // A barMekko sorted by width: category 2 is drawn first, at the left.
  Fixture f({"a", "b", "c"});
  f.chart.document["barMekko"] = {{"sort", "widthDesc"}};
  f.chart.mekko_widths = std::vector<double>{1, 2, 5};
  f.chart.values = {{0, 0, 0}, {1, 1, 1}};
  f.chart.blanks = {{true, true, true}, {false, false, false}};
  // On the 800 px plot the columns are 500, 200 and 100 px wide, with centres at 250, 600 and 750.
  // Labels of 500 px therefore overlap their neighbours.
  for (const char* t : {"a", "b", "c"}) f.measurer.widths[t] = 500;
  const StackAssignment a = stack_assignment(f.inputs(), 800);
  EXPECT_EQ(a.levels, (std::vector<std::uint32_t>{2, 1, 0}));
}

// A limit of 0 lines or a width of 0 turns wrapping off and returns the text as one line; an empty
// text still gives one empty line. Otherwise lines break at spaces or after a run of hyphens or an
// en dash, which stays at the end of its line. Blank paragraphs count towards the limit. When text
// is left over, the last line ends in "..." and is shortened until that fits: "cccc d..." is 9
// characters, exactly the 45 px allowed.
TEST(Wrap, LinesPiecesAndOverflow) {
  struct Case {
    const char* text;
    std::size_t most_lines;
    double width;
    std::vector<std::string> want;
  } cases[] = {
      {"aa bb cc", 0, 100, {"aa bb cc"}},
      {"", 3, 100, {""}},
      {"aa bb cc", 3, 0, {"aa bb cc"}},
      {"aa bb cc", 3, 100, {"aa bb cc"}},
      {"aa bb ccc", 1, 40, {"aa bb..."}},  // the two words and "..." fit
      {"aa bb cc", 1, 35, {"aa b..."}},    // only a prefix does
      {"aa bb cc", 1, 25, {"aa..."}},      // the space before "..." is dropped
      {"abcdefghij", 5, 20, {"abcd", "efgh", "ij"}},
      {"abc", 5, 3, {"a", "b", "c"}},  // a character wider than the width stands alone
      {"one\n\ntwo", 5, 100, {"one", "", "two"}},
      {"  one  \n   ", 5, 100, {"one", ""}},
      {"aa bb\n", 1, 100, {"aa bb..."}},  // the empty paragraph overflows
      {"well-known fact", 5, 50, {"well-known", "fact"}},
      {"well-known fact", 5, 30, {"well-", "known", "fact"}},
      {"a--bcd", 5, 20, {"a--", "bcd"}},
      {"abc- de", 5, 20, {"abc-", "de"}},
      {"2010\u20132020", 5, 30, {"2010\u2013", "2020"}},
      {"aaaa bbbb cccc dddd", 2, 45, {"aaaa bbbb", "cccc dddd"}},
      {"aaaa bbbb cccc dddd eeee", 2, 45, {"aaaa bbbb", "cccc d..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.most_lines) + " / " +
                 std::to_string(c.width));
    Fixture f({});
    // Family and size are placeholders here, since the fake measurer ignores the font.
    EXPECT_EQ(wrap(f.inputs(), c.text, "Arial", c.most_lines, c.width, 12), c.want);
  }
}

// The three dots take 15 px and are part of the width: 35 px leaves room for four characters, "ab
// c". Spaces left before the dots are dropped, so "a    b" becomes "a..." at 20 px. The dots are
// returned even where they are too wide themselves.
TEST(Truncate, CutsWithEllipsis) {
  struct Case {
    const char* text;
    double width;
    const char* want;
  } cases[] = {
      {"", 100, "..."},       {"abc", 14, "..."},  // even "..." (15 px) does not fit
      {"abc", 100, "abc..."},                      // appended even when the text fits
      {"ab cd", 25, "ab..."}, {"ab cd", 35, "ab c..."}, {"a    b", 20, "a..."}, {"   b", 19, "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture f({});
    EXPECT_EQ(truncate(f.inputs(), c.text, "Arial", c.width, 12), c.want);
  }
}

// Each line holds 30 px, or six characters, so two four-letter words never share one. A limit of
// 2.7 counts as 2. Limits of 0 and -1 act as if none were set, but 0.5 drops to 0 lines, for which
// wrap returns the whole text.
TEST(CategoryLines, WrapUsesBandAndLineLimit) {
  struct Case {
    Value max_lines;
    std::vector<std::string> want;
  } cases[] = {
      {nullptr, {"aaaa", "bbbb", "cccc"}}, {2.7, {"aaaa", "bbb..."}},
      {0.5, {"aaaa bbbb cccc"}},           {0, {"aaaa", "bbbb", "cccc"}},
      {-1, {"aaaa", "bbbb", "cccc"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.max_lines));
    Value labels = {{"effectivePaddingFactor", 1}};
    if (!c.max_lines.is_null()) labels["wrapMaxLines"] = c.max_lines;
    Fixture f({"aaaa bbbb cccc", "x"}, labels);
    // 60 px plot over two categories: 30 px each.
    EXPECT_EQ(category_lines(f.inputs(), CategoryFit::Wrap, 0, 60), c.want);
    // Modes other than Wrap keep the label in one piece here, even where it is wider than its
    // band.
    EXPECT_EQ(category_lines(f.inputs(), CategoryFit::AsIs, 0, 60),
              std::vector<std::string>{"aaaa bbbb cccc"});
    EXPECT_EQ(category_lines(f.inputs(), CategoryFit::Stack, 1, 60), std::vector<std::string>{"x"});
  }
}

// The result is the width of the widest line as drawn, not the limit. The long label has 19
// characters, 95 px; cut for mode None it keeps 17 characters including the dots, so 85 px and not
// 87.5.
TEST(LeftCategoryWidth, ByMode) {
  Fixture f({"aaa bbb ccc ddd eee", "short"});
  f.chart.horizontal = true;
  f.chart.canvas_width = 175;  // wrap at 35 px, cut at 87.5 px
  f.chart.document["axes"] = {{"left", {{"id", "domain"}, {"labels", Value::object()}}}};
  EXPECT_EQ(left_category_width(f.inputs(), CategoryFit::AsIs), 95);
  EXPECT_EQ(left_category_width(f.inputs(), CategoryFit::Rotate), 95);
  EXPECT_EQ(left_category_width(f.inputs(), CategoryFit::Wrap), 35);  // "aaa bbb", "ccc ddd"
  EXPECT_EQ(left_category_width(f.inputs(), CategoryFit::None), 85);  // "aaa bbb ccc dd..."
  f.chart.canvas_width = 0;
  // Without a canvas width there is no limit to cut at, so the full label counts.
  EXPECT_EQ(left_category_width(f.inputs(), CategoryFit::None), 95);
  Fixture none({});
  EXPECT_EQ(left_category_width(none.inputs(), CategoryFit::AsIs), 0);
}

TEST(BottomBand, CategoryLabelsByMode) {
  Fixture f({"alpha", "beta gamma"}, {{"fontSize", 12}});
  // Width size 15.996: line height floor(17.5956 + 0.5) = 18.
  f.measurer.widths = {{"alpha", 100}, {"beta gamma", 60}};
  // Recorded heights are keyed by text and font size in tenths of a pixel: 12 pt is 16 px, hence
  // 160. The key -1 is used when the labels set no font size.
  f.measured.label_boxes[{"beta gamma", 160}] = 19;  // recorded at 16 px
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::AsIs, 400, 0), 19);
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::None, 400, 0), 19);
  f.measured.label_boxes.clear();
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::AsIs, 400, 0), 17);  // round(16 x 1.07)

  // Angles are rounded half away from zero before the turn.
  const double want = 18 * std::cos(M_PI / 6) + 0.5 * 100;
  EXPECT_NEAR(bottom_band(f.inputs(), CategoryFit::Rotate, 400, -30), want, 1e-9);
  EXPECT_NEAR(bottom_band(f.inputs(), CategoryFit::Rotate, 400, -29.5), want, 1e-9);
  EXPECT_NEAR(bottom_band(f.inputs(), CategoryFit::Rotate, 400, 0), 18, 1e-12);

  // 80 px plot: 39.6 px bands; "beta gamma" needs two lines.
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::Wrap, 80, 0), 36);
  // Stack: the two labels overlap, so the second rises one level.
  f.labels()["stackingOffset"] = 25;
  // One line of 18 px plus one level of 25 px gives 43.
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::Stack, 80, 0), 18 + 25);
}

TEST(BottomBand, LabelsWithoutFontSizeAreMeasuredAtTwelvePoints) {
  Fixture f({"alpha", "beta gamma"});
  f.measurer.widths = {{"alpha", 100}, {"beta gamma", 60}};
  // Line height floor(15.996 x 1.1 + 0.5) = 18, as with "fontSize" 12.
  EXPECT_NEAR(bottom_band(f.inputs(), CategoryFit::Rotate, 400, 0), 18, 1e-12);
  // Wrapping falls back to the same size, so two lines again take 36 px.
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::Wrap, 80, 0), 36);
}

TEST(BottomBand, HeightsWithoutFontSizeAndWithoutCategories) {
  Fixture f({});
  // With no categories to measure, a row of digits serves as the sample text, so the band keeps a
  // height instead of shrinking to 0.
  f.measured.label_boxes[{"1234567890", -1}] = 33;
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::AsIs, 400, 0), 33);
  f.labels()["fontSize"] = 9;  // height size 12: round(12.84) for unrecorded texts
  f.measured.label_boxes.clear();
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::AsIs, 400, 0), 13);
}

TEST(BottomBand, ValueAxisAtTheBottomMeasuresItsEnds) {
  Fixture f({"a"});
  // This id makes the bottom axis a value axis. Its band is the taller of the two end labels,
  // "1000" at 25 and "-50" at 30, and the category mode passed in does not matter.
  f.chart.document["axes"]["bottom"]["id"] = "primaryRange";
  f.measured.label_boxes[{"1000", -1}] = 25;
  f.measured.label_boxes[{"-50", -1}] = 30;
  f.measured.label_boxes[{"0", -1}] = 40;
  EXPECT_EQ(bottom_band(f.inputs(), CategoryFit::Stack, 400, 0), 30);
  bar::Inputs in = f.inputs();
  // With the minimum at 5 the lower end label becomes "0", whose recorded height is 40.
  in.value_min = 5;  // the lower end never starts above 0
  EXPECT_EQ(bottom_band(in, CategoryFit::AsIs, 400, 0), 40);
}

TEST(TopValueBand, SecondaryAxisEndLabels) {
  Fixture plain({"a", "b"});
  EXPECT_EQ(top_value_band(plain.inputs()), 0);  // no secondary axis

  const auto chart = model::load_chart(
      plv_json::must_parse(R"({"chartType":"combo","canvas":{"width":600,"height":400},
    "seriesData":[["","A","B"],["Bars",1,2],["Line",5,12]],
    "combo":{"seriesTypes":{"0":"bar","1":"line"}},
    "axes":{"right":{"id":"secondaryRange","boundSeries":[1]},"top":{"labels":{"fontSize":9}}}})"));
  ASSERT_TRUE(chart.has_value());
  const auto scale = bar::secondary_values_in(*chart, std::nullopt);
  ASSERT_TRUE(scale.has_value());
  // The ends have to differ, or recording a height for the upper label would also cover the lower
  // one and the last check would prove nothing.
  ASSERT_NE(scale->max, scale->min);
  const std::string top_text = bar::format_number(Value(), scale->max);
  bar::Measured measured;
  const bar::Spacing spacing = bar::spacing_presets(true);
  const bar::Inputs in(*chart, measured, spacing);
  // 9 pt labels are 12 px high: round(12 x 1.07) when nothing is recorded.
  EXPECT_EQ(top_value_band(in), 13);
  // The context was built before this entry and still finds it, as it refers to the recorded
  // heights and does not copy them. The key 120 shows that the 9 pt size is read from the top
  // axis, though the secondary range is declared on the right.
  measured.label_boxes[{top_text, 120}] = 21;
  EXPECT_EQ(top_value_band(in), 21);
  measured.label_boxes[{top_text, 120}] = 4;
  EXPECT_EQ(top_value_band(in), 13);  // the other end is taller
}

// For Mekko charts the key's text is the column's centre as a percentage of the plot, not the
// category name: a span from 0.25 to 0.75 gives "50".
TEST(CategoryKey, MekkoColumnsByPositionAndCentre) {
  Chart c;
  c.mekko = true;
  c.categories = {"a", "b", "c"};
  c.values = {{1, 2, 1}};  // spans (0, 0.25), (0.25, 0.75), (0.75, 1)
  c.blanks = {{false, false, false}};
  EXPECT_EQ(category_key(c, 0, "a"), (CategoryKey{0, "12.5"}));
  EXPECT_EQ(category_key(c, 1, "b"), (CategoryKey{1, "50"}));
  EXPECT_EQ(category_key(c, 2, "c"), (CategoryKey{2, "87.5"}));
  c.values = {{0, 3}};  // (0, 0) and (0, 1)
  c.categories = {"a", "b"};
  EXPECT_EQ(category_key(c, 0, "a"), (CategoryKey{0, "0"}));
  // After a column of no width, "b" gets index 0 just like "a", so here the index is not the
  // category's own. The centre texts "0" and "50" still tell them apart.
  EXPECT_EQ(category_key(c, 1, "b"), (CategoryKey{0, "50"}));
  c.values = {{1, 2}};  // (0, 1/3), (1/3, 1)
  // The centre is written with its full digits, without rounding.
  EXPECT_EQ(category_key(c, 1, "b"), (CategoryKey{1, "66.66666666666666"}));

  Chart bars;
  bars.categories = {"a"};
  EXPECT_EQ(category_key(bars, 0, "Q1"), (CategoryKey{0, "Q1"}));
  // On other charts index and text pass through unchanged, even for an index beyond the category
  // list.
  EXPECT_EQ(category_key(bars, 7, "Q8"), (CategoryKey{7, "Q8"}));
}

// The flag chooses the table: false looks up the index as a decimal string, true looks up the
// label text. A missing entry, null labels or an "overrides" that is not an object yields null, so
// callers can pass settings as they come.
TEST(LabelOverride, ByIndexOrByValue) {
  const Value labels = plv_json::must_parse(R"({"overrides":{"byIndex":{"12":{"text":"x"}},
                                                     "byValue":{"Q1":{"visible":false}}}})");
  EXPECT_EQ(label_override(labels, false, 12, "Q1"), plv_json::must_parse(R"({"text":"x"})"));
  EXPECT_EQ(label_override(labels, true, 12, "Q1"), plv_json::must_parse(R"({"visible":false})"));
  EXPECT_TRUE(label_override(labels, false, 1, "Q1").is_null());
  EXPECT_TRUE(label_override(labels, true, 12, "Q2").is_null());
  EXPECT_TRUE(label_override(Value(), false, 12, "Q1").is_null());
  EXPECT_TRUE(label_override(Value{{"overrides", 3}}, true, 0, "Q1").is_null());
}

// The solver asks for every category label's width several times a pass.
// Each answer is text_w's, for the family and size asked, through copies of
// the context too; a live measurer is asked every time (the plan's text log
// keeps one line a call).
TEST(CategoryWidths, EachAnswerIsTheLabelsWidthAtTheFamilyAndSizeAsked) {
  Fixture f({"a", "bbbb", "cc"});
  f.measurer.widths = {{"bbbb", 33}};
  struct Ask {
    std::size_t index;
    const char* family;
    double size;
  };
  // The same labels come back with another family or size and then with the first one again, so an
  // answer remembered for the wrong font would show up.
  const Ask asks[] = {{1, "Arial", 12}, {1, "Arial", 20}, {0, "Arial", 12}, {1, "Inter", 12},
                      {1, "Arial", 12}, {2, "Arial", 20}, {1, "Arial", 20}, {0, "Arial", 12}};
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live measurer" : "width tables");
    struct Counting : FakeMeasurer {
      int calls = 0;
      text::MeasureResult measure(std::string_view s, const text::Font& font) override {
        ++calls;
        return FakeMeasurer::measure(s, font);
      }
    } counting;
    counting.widths = f.measurer.widths;
    const bar::Inputs in(f.chart, f.measured, f.spacing, 1000, -50, nullptr,
                         live ? &counting : nullptr);
    const bar::Inputs copy = in;
    for (std::size_t k = 0; k < std::size(asks); ++k) {
      const Ask& a = asks[k];
      // Alternating between the original and its copy checks that both give the same answers,
      // whichever was asked first.
      const bar::Inputs& from = k % 2 == 0 ? in : copy;
      const int before = counting.calls;
      const double want = in.text_w(f.chart.categories[a.index], a.family, a.size);
      EXPECT_EQ(from.category_w(a.index, a.family, a.size), want) << k;
      if (live) {
        // One call comes from text_w just above and one from category_w. A remembered width would
        // leave the count at one.
        EXPECT_EQ(counting.calls, before + 2) << k;
      }
    }
  }
}

}  // namespace category_fit_test
}  // namespace plv_pptx_engine::axes
