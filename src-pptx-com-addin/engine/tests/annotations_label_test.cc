/*
 * Checks the label of an annotation from its settings to its drawn elements: which lines it has,
 * their texts, number formats, colours and sizes, the box around them, and the strokes of the
 * arrow itself. label_parts picks the lines, parts gives them text, colour, size and a centre,
 * level_arrows::pill sizes the box, and a Builder turns the result into scene elements. Number
 * formats and colours are also tested alone, since they follow rules of their own for links
 * between formats and for refused input. Parts and boxes are in pixels, scene elements in points
 * (0.75 per pixel).
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::annotations {
namespace annotations_label_test {

using plv_json::Value;
using testing_ann::Loaded;

// Small positive stacks; most tests need the chart only for its defaults and canvas.
Value column_chart() {
  return plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B", "C"], ["S1", 3, 5, 4], ["S2", 1, 2, 1]]})");
}

// Folds name, text and colour into one string per line, so a whole label compares in one check and
// a mismatch prints readably.
std::vector<std::string> names(const std::vector<Part>& ps) {
  std::vector<std::string> out;
  for (const Part& p : ps) out.push_back(p.name + "|" + p.text + "|" + p.colour);
  return out;
}

// One line, 40 px wide and 14 px high, in the four shapes. The box row shows the terms at work: 40
// + 2 x 3.1 = 46.2 wide and 14 + 2 x 1.8 = 17.6 high.
TEST(AnnotationsLabelShape, BoxesAroundOneLine) {
  const std::vector<level_arrows::PartSize> one{{12, 40, 14}};
  struct Case {
    const char* shape;
    double width;
    double height;
  };
  // The pill case is the documented example; the others follow the same
  // terms by hand (K = 14, g = 1.8, q = 3.1).
  const Case cases[] = {{"pill", 56.3378, 18},
                        {"none", 44.2, 18},
                        {"box", 46.2, 17.6},
                        {"circle", 85.0446, 19.7647}};
  for (const Case& c : cases) {
    const auto [w, h] = level_arrows::pill(one, c.shape);
    // The expected sizes are written to four decimals, hence the tolerance.
    EXPECT_NEAR(w, c.width, 1e-4) << c.shape;
    EXPECT_NEAR(h, c.height, 1e-4) << c.shape;
  }
}

// T is the height of the stacked lines with the pixel between them, 14 + 1 + 12 = 27, and K is
// half of that, the mean over two lines.
TEST(AnnotationsLabelShape, MoreLinesMakeTallerBoxes) {
  const std::vector<level_arrows::PartSize> two{{12, 40, 14}, {10.664, 30, 12}};
  const auto [w, h] = level_arrows::pill(two, "pill");
  // T = 27, K = 13.5, g = 1.8 + 0.2, H = 0.4 + 27 + 2 x 3.1 = 33.6.
  EXPECT_NEAR(h, 33.6, 1e-9);
  // Only the widest line counts towards the width: 40, not 40 + 30.
  EXPECT_GT(w, 40 + 2 * 4.0);
}

// An explicit labelParts list beats the display mode; unknown names, non-strings and repeats are
// skipped, and the first mention fixes the order. If nothing usable is left, the percentage is
// shown. Growth arrows know no absolute value, so they come back to the percentage whatever they
// ask for. Without a list, a label that isn't blank goes first.
TEST(AnnotationsLabelParts, NamesFollowModeLabelAndExplicitList) {
  struct Case {
    const char* arrow;
    const char* kind;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {R"({})", "difference", {"percentage"}},
      {R"({"displayMode":"absoluteWithPercentage","label":" Q1 "})", "difference",
       {"label", "absolute", "percentage"}},
      {R"({"displayMode":"percentageWithAbsolute"})", "difference", {"percentage", "absolute"}},
      {R"({"displayMode":"absolute","text":"x"})", "level", {"label", "absolute"}},
      {R"({"labelParts":["percentage","label","percentage","bogus",3]})", "difference",
       {"percentage", "label"}},
      {R"({"labelParts":["absolute"]})", "cagr", {"percentage"}},
      {R"({"labelParts":[],"label":"   "})", "difference", {"percentage"}},
      {R"({"displayMode":"absolute"})", "cagr", {"percentage"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_parts(plv_json::must_parse(c.arrow), c.kind), c.want) << c.arrow;
  }
  // A blank "label" counts as absent, so "text" is used, trimmed.
  EXPECT_EQ(label_text(plv_json::must_parse(R"({"label":"  ","text":" t "})")), "t");
}

TEST(AnnotationsLabelParts, TextsColoursAndSizes) {
  Loaded doc(column_chart(), 50, 20, 700, 400, 0, 10);
  const bar::Inputs in = doc.inputs();
  {
    // The absolute text is passed in but not shown, because the default mode asks for the
    // percentage only.
    const auto ps = parts(in, plv_json::must_parse("{}"), "difference", "+2", "+50%", 0);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].text, "+50%");
    EXPECT_EQ(ps[0].colour, "#444444");
    EXPECT_EQ(ps[0].font_size, 8);
    // Font sizes are in points and are turned into pixels with 1.333, not 4/3, so the width must
    // be measured at exactly 8 x 1.333 to match.
    EXPECT_DOUBLE_EQ(ps[0].pixel_size, 8 * 1.333);
    EXPECT_DOUBLE_EQ(ps[0].width, bar::text_width("+50%", "Arial", 8 * 1.333));
  }
  {
    const Value arrow = plv_json::must_parse(
        R"({"displayMode":"absoluteWithPercentage","label":" Q1 ","fontColorPercentage":"#ff0000"})");
    // A percentage that follows the absolute value is put in brackets. The label is trimmed, and a
    // colour of the arrow's own comes out in upper case.
    EXPECT_EQ(names(parts(in, arrow, "difference", "+2", "+50%", 0)),
              (std::vector<std::string>{"label|Q1|#444444", "absolute|+2|#444444",
                                        "percentage|(+50%)|#FF0000"}));
  }
  {
    // A colour the parser refuses keeps the grey of the line's position.
    const Value arrow = plv_json::must_parse(
        R"({"displayMode":"absoluteWithPercentage","fontColorPercentage":"red"})");
    // "red" is refused because colour names other than black and white aren't read.
    EXPECT_EQ(names(parts(in, arrow, "difference", "+2", "+50%", 0)),
              (std::vector<std::string>{"absolute|+2|#444444", "percentage|(+50%)|#666666"}));
  }
  {
    // An asked-for label without text shows a placeholder; empty number lines drop out.
    const Value arrow = plv_json::must_parse(R"({"labelParts":["percentage","label","absolute"]})");
    // The percentage leads here, so it has no brackets. The absolute line was asked for, but its
    // text is empty and it is left out.
    EXPECT_EQ(names(parts(in, arrow, "difference", "", "+5%", 0)),
              (std::vector<std::string>{"percentage|+5%|#444444", "label|<text>|#444444"}));
  }
}

TEST(AnnotationsLabelParts, StackedAroundTheCentreWithOnePixelGaps) {
  Loaded doc(column_chart(), 50, 20, 700, 400, 0, 10);
  const Value arrow = plv_json::must_parse(
      R"({"displayMode":"absoluteWithPercentage","fontSizeAbsolute":9,"fontSizePercentage":7.5})");
  // The last argument is the centre of the whole stack. The lines are 13 and 11 px high with 1 px
  // between, 25 in all, so the stack starts at 87.5; the first line is centred on 87.5 + 6.5 = 94
  // and the second on 101.5 + 5.5 = 107.
  const auto ps = parts(doc.inputs(), arrow, "difference", "+2", "+5%", 100);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].height, 13);
  EXPECT_EQ(ps[1].height, 11);
  EXPECT_DOUBLE_EQ(ps[0].centre, 94);
  EXPECT_DOUBLE_EQ(ps[1].centre, 107);
}

// The sign is part of the text, and minus zero must read as plus zero.
TEST(AnnotationsNumberTexts, SignsAndGrowthRates) {
  Loaded doc(column_chart(), 50, 20, 700, 400, 0, 10);
  const model::Chart& chart = doc.laid.chart;
  const Value arrow = Value::object();
  EXPECT_EQ(percentage_text(chart, arrow, -0.0), "+0%");
  // Only the first character is pinned for a value that isn't a number.
  EXPECT_EQ(percentage_text(chart, arrow, std::nan("")).substr(0, 1), "-");
  EXPECT_EQ(percentage_text(chart, arrow, -12.4), "-12%");
  struct Case {
    double start, end, periods;
    const char* want;
  };
  // The rate is (end / start)^(1 / periods) - 1: 121 / 100 over two periods is 1.1, so +10%. A
  // start of zero or less, a negative end or no periods has no rate and gives "N/M". An end of
  // zero does have one, -100%, and -0.0 must count as zero rather than as negative.
  const Case cases[] = {{100, 121, 2, "+10%"}, {100, 81, 2, "-10%"}, {0, 10, 2, "N/M"},
                        {-5, 10, 2, "N/M"},    {100, -1, 2, "N/M"},  {100, 0, 2, "-100%"},
                        {100, -0.0, 2, "-100%"}, {100, 121, 0, "N/M"}};
  for (const Case& c : cases) {
    EXPECT_EQ(cagr_text(chart, arrow, c.start, c.end, c.periods), c.want)
        << c.start << " " << c.end << " " << c.periods;
  }
}

// The last argument of arrow_format chooses the percentage format (true) or the absolute one
// (false). A format set on the arrow itself comes before both defaults.
TEST(AnnotationsNumberTexts, FormatsComeFromTheArrowOrTheDefaults) {
  const Value document = plv_json::must_parse(R"({"annotations":{"dataLabels":{"numberFormat":
    {"mode":"custom","customFormat":{"decimalPlaces":2}}}}})");
  const Value own = plv_json::must_parse(
      R"({"numberFormatAbsolute":{"mode":"custom","customFormat":{"prefix":"$"}}})");
  EXPECT_EQ(arrow_format(document, own, false)["customFormat"]["prefix"], "$");
  // Without an own percentage format the default custom format ends in "%".
  EXPECT_EQ(arrow_format(document, Value::object(), true)["customFormat"]["postfix"], "%");
  // The absolute default names "link", not "linked", and so resolves to the
  // plain default format rather than the data labels' two decimals.
  EXPECT_EQ(arrow_format(document, Value::object(), false)["customFormat"]["decimalPlaces"], 0);
}

// The toolbar's resolver reads the same documents the same way (its tests
// hold the twins of these).
TEST(AnnotationsNumberSpecs, ACircleOfLinksEndsAtItsFirstSourcesOwnFormat) {
  // Data labels and totals point at each other. Starting from either, the walk returns to its
  // start, and the format kept is the one of the source asked for: D for data labels, T for
  // totals. The result is a plain custom format with no source left in it.
  const Value two = plv_json::must_parse(R"({"annotations":{
      "dataLabels":{"numberFormat":{"mode":"linked","source":"totalLabels","customFormat":{"prefix":"D"}}},
      "totals":{"numberFormat":{"mode":"linked","source":"dataLabels","customFormat":{"prefix":"T"}}}}})");
  EXPECT_EQ(plv_json::dump(details::linked_format(two, "dataLabels")),
            R"({"customFormat":{"prefix":"D"},"mode":"custom"})");
  EXPECT_EQ(plv_json::dump(details::linked_format(two, "totalLabels")),
            R"({"customFormat":{"prefix":"T"},"mode":"custom"})");
  // Data labels follow the axis, which sits on a circle with the totals: the
  // axis's own format, with the decimals its ticks need.
  const Value three = plv_json::must_parse(R"({
    "axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":0.25,
      "numberFormat":{"mode":"linked","source":"totalLabels","customFormat":{"prefix":"A"}}}}},
    "annotations":{
      "dataLabels":{"numberFormat":{"mode":"linked","source":"primaryRangeAxis"}},
      "totals":{"numberFormat":{"mode":"linked","source":"primaryRangeAxis","customFormat":{"prefix":"T"}}}}})");
  // The prefix is the axis's A, not the totals' T, and ticks 0.25 apart need two decimals.
  EXPECT_EQ(plv_json::dump(details::linked_format(three, "dataLabels")),
            R"({"customFormat":{"decimalPlaces":2,"prefix":"A"},"mode":"custom"})");
}

TEST(AnnotationsNumberSpecs, LinksFollowSourcesUntilACycle) {
  const Value document = plv_json::must_parse(R"({
    "axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":0.25,
      "numberFormat":{"mode":"custom","customFormat":{"decimalPlaces":0}}}}},
    "annotations":{
      "dataLabels":{"numberFormat":{"mode":"linked","source":"totalLabels"}},
      "totals":{"numberFormat":{"mode":"linked","source":"dataLabels"}}}})");
  // A circle: each source shows its own format.
  EXPECT_EQ(details::linked_format(document, "dataLabels")["mode"], "custom");
  // The "%" handed in as the default postfix isn't added to a format reached through a link, so
  // the postfix stays empty.
  const Value resolved = details::resolve_spec(
      document, plv_json::must_parse(R"({"mode":"linked","source":"dataLabels"})"), "%");
  EXPECT_EQ(resolved["mode"], "custom");
  EXPECT_EQ(resolved["customFormat"]["postfix"], "");

  // The axis itself says 0 decimals. Labels linked to it get the 2 that its 0.25 ticks need, while
  // asking for the axis's own format returns the 0 unchanged.
  const Value to_axis = plv_json::must_parse(R"({
    "axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":0.25,
      "numberFormat":{"mode":"custom","customFormat":{"decimalPlaces":0}}}}},
    "annotations":{"dataLabels":{"numberFormat":{"mode":"linked","source":"primaryRangeAxis"}}}})");
  EXPECT_EQ(details::linked_format(to_axis, "dataLabels")["customFormat"]["decimalPlaces"], 2);
  EXPECT_EQ(details::linked_format(to_axis, "primaryRangeAxis")["customFormat"]["decimalPlaces"],
            0);
}

// Names and rgb() are read in any case, with outer spaces cut. Three-digit hex is doubled digit by
// digit; hex with alpha is refused, while the fourth part of rgba() is simply ignored. Channels
// are clamped and then rounded: 300 gives FF, -4 gives 00 and 127.5 gives 80.
TEST(AnnotationsColours, CssColourForms) {
  struct Case {
    const char* text;
    std::optional<std::string> want;
  };
  const Case cases[] = {{" White ", "#FFFFFF"},        {"BLACK", "#000000"},
                        {"#abc", "#AABBCC"},           {"#abcd", std::nullopt},
                        {"#aabbccdd", std::nullopt},   {"#ggg", std::nullopt},
                        {"rgb(1,2)", std::nullopt},    {"rgb(1,2,3", std::nullopt},
                        {"rgba(1,2,3,anything)", "#010203"}, {"RGB(0, 128, 255)", "#0080FF"},
                        {"rgb(1,2,x)", std::nullopt},  {"transparent", std::nullopt},
                        {"rgb(300, -4, 127.5)", "#FF0080"}, {"red", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(paint::css_colour(c.text), c.want) << c.text;
  // A colour that matches a palette entry carries its slot as well as its hex text; one that
  // matches none keeps the text alone.
  const auto slot = paint::paint("#1e90ff");
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->rgb_text, "#1E90FF");
  EXPECT_EQ(slot->palette_slot, 4u);
  EXPECT_FALSE(paint::paint("#123456")->palette_slot);
}

// Named dashes are matched by exact case, and a name without a pattern gives nothing, meaning an
// unbroken line.
TEST(AnnotationsDash, PatternsAndDashTexts) {
  EXPECT_EQ(dash("dotted"), (std::vector<double>{1, 3}));
  EXPECT_EQ(dash("dash-dot"), (std::vector<double>{8, 4, 2, 4}));
  EXPECT_EQ(dash("Dotted"), std::nullopt);
  EXPECT_EQ(dash("solid"), std::nullopt);
  // Dash lengths are divided by the line width: "4, 2" at width 2 becomes 2 and 1. Commas and
  // spaces both separate, and a width of zero is refused, as it can't be divided by.
  EXPECT_EQ(paint::dash_in_widths("4, 2", 2), (std::vector<double>{2, 1}));
  EXPECT_EQ(paint::dash_in_widths("4 2", 2), (std::vector<double>{2, 1}));
  EXPECT_EQ(paint::dash_in_widths("4,2", 0), std::nullopt);
  EXPECT_EQ(paint::dash_in_widths("a,b", 2), std::nullopt);
}

TEST(AnnotationsBuilder, PathsScaleToPointsAndBoundsRound) {
  Loaded doc(column_chart(), 50, 20, 700, 400, 0, 10);
  // "3px" is text rather than a number, so the width stays at 1.5. The path below is given its own
  // width of 2 px, which becomes 1.5 points.
  Builder b(doc.laid.chart, "k1", plv_json::must_parse(R"({"lineWidth":"3px","lineColor":"#FF4500"})"));
  EXPECT_EQ(b.width(), 1.5);
  b.path("line",
         {plv_pptx_scene::PathSeg::move(10.4, 10.4),
          plv_pptx_scene::PathSeg::quad(100, 100, 20.5, 20.5)},
         std::vector<double>{4, 4}, false, 2);
  // done() is called on an rvalue and hands the elements over, so the builder must not be used
  // afterwards.
  const Drawn d = std::move(b).done();
  ASSERT_EQ(d.elements.size(), 1u);
  const auto& e = d.elements[0];
  EXPECT_EQ(e.id, "annotation-k1-line");
  EXPECT_EQ(e.key, "k1");
  // The control point does not count towards the bounds.
  EXPECT_DOUBLE_EQ(e.bounds.x, 10.4 * 0.75);
  EXPECT_DOUBLE_EQ(e.bounds.w, (20.5 - 10.4) * 0.75);
  EXPECT_DOUBLE_EQ((*e.path)[1].cx, 75);
  EXPECT_EQ(e.stroke->palette_slot, 1u);
  EXPECT_DOUBLE_EQ(*e.stroke_width_pt, 1.5);
  EXPECT_EQ(e.dash, (std::vector<double>{4, 4}));
  // The extent stays in pixels and is rounded to whole ones: 10.4 gives 10 and 20.5 gives 21.
  EXPECT_EQ(d.min_x, 10);
  EXPECT_EQ(d.max_x, 21);

  // An unreadable colour doesn't stop the line: the element is still made, only without a stroke,
  // and a negative width falls back to 1.5.
  Builder bad(doc.laid.chart, "k2", plv_json::must_parse(R"({"lineColor":"nope","lineWidth":-2})"));
  EXPECT_EQ(bad.width(), 1.5);
  bad.line("line", 0, 0, 1, 1, std::nullopt, 1.5);
  const Drawn d2 = std::move(bad).done();
  EXPECT_FALSE(d2.elements[0].stroke);
}

// The box is added before the text, so the text is painted over it.
TEST(AnnotationsBuilder, LabelShapes) {
  Loaded doc(column_chart(), 50, 20, 700, 400, 0, 10);
  const bar::Inputs in = doc.inputs();
  const Value arrow = Value::object();
  const auto ps = parts(in, arrow, "difference", "", "+5%", 50);
  {
    Builder b(doc.laid.chart, "a", arrow);
    // "none" still draws a white, borderless box, which keeps lines behind the text from crossing
    // it.
    b.label(ps, "middle", "none", 100);
    const Drawn d = std::move(b).done();
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[0].id, "annotation-a-pill");
    EXPECT_EQ(d.elements[0].corner_pt, 3);
    EXPECT_FALSE(d.elements[0].stroke);
    EXPECT_EQ(d.elements[0].fill->rgb_text, "#FFFFFF");
    EXPECT_EQ(d.elements[1].id, "annotation-a-text-percentage");
    EXPECT_EQ(d.elements[1].text->content, "+5%");
    EXPECT_EQ(d.elements[1].text->align, "center");
  }
  {
    Builder b(doc.laid.chart, "a", arrow);
    // The circle is drawn as a path rather than a rectangle with rounded corners, so it has no
    // corner radius.
    const PixelBox box = b.label(ps, "end", "circle", 100);
    const Drawn d = std::move(b).done();
    const auto& pill = d.elements[0];
    ASSERT_TRUE(pill.path);
    EXPECT_EQ(pill.path->size(), 18u);
    EXPECT_FALSE(pill.corner_pt);
    EXPECT_TRUE(pill.stroke);
    // Anchored at its end: the text ends at x = 100.
    EXPECT_DOUBLE_EQ(d.elements[1].bounds.x + d.elements[1].bounds.w, 75);
    const auto [w, h] = level_arrows::pill(level_arrows::sizes_of(ps), "circle");
    // The returned box keeps the computed width; only the height grows, here by 8 x 1.333 / 4 =
    // 2.666 px, which is more than the minimum of 2.
    EXPECT_DOUBLE_EQ(box.w, w);
    EXPECT_DOUBLE_EQ(box.h, h + 8 * 1.333 / 4);  // the circle grows by max(px / 4, 2)
  }
  {
    Builder b(doc.laid.chart, "a", arrow);
    // Without lines nothing is drawn, but the caller still gets a box of no width at the anchor to
    // work with.
    const PixelBox box = b.label({}, "middle", "pill", 42);
    EXPECT_EQ(box.x, 42);
    EXPECT_EQ(box.w, 0);
    EXPECT_TRUE(std::move(b).done().elements.empty());
  }
}

}  // namespace annotations_label_test
}  // namespace plv_pptx_engine::annotations
