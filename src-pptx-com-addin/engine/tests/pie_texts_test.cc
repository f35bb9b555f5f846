/*
 * Checks how label text is chosen, composed, measured and shortened. A label's configuration gives
 * a list of part kinds, compose turns them into text pieces with separators, and truncate_parts
 * measures the pieces and cuts the name until the label fits. Pieces carry flags for being the
 * name and for using the data-label font, so wording and measuring stay in step. Expected widths
 * come from pie::measure, not from constants, so they follow whatever font metrics are in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pie_fixture.h"
#include "plv_pptx_engine/pie/texts.h"

namespace pie = plv_pptx_engine::pie;
using pie_test::Fixture;
using pie_test::pie_doc;
using plv_json::Value;
using Kinds = std::vector<std::string>;

TEST(PieTextsParts, KindsFromLabelPartsOrDisplayType) {
  struct Case {
    const char* config;
    bool series;
    Kinds want;
  };
  // A filled labelParts list wins over displayType, with repeats and unknown kinds removed; an
  // empty list counts as absent. The series flag changes the meaning of displayType:
  // label_absolute includes the name only for series labels, and percentage_absolute, which isn't
  // taken there, falls back to the name. Without a usable type, series labels show the name and
  // data labels the absolute value.
  const Case cases[] = {
      {R"({"labelParts": ["text", "text", "absolute", "bogus"]})", false, {"text", "absolute"}},
      {R"({"labelParts": [], "displayType": "percentage"})", true, {"percentage"}},
      {R"({"displayType": "label_absolute"})", false, {"absolute"}},
      {R"({"displayType": "label_absolute"})", true, {"text", "absolute"}},
      {R"({"displayType": "label_percentage"})", true, {"text", "percentage"}},
      {R"({"displayType": "absoluteWithPercentage"})", false, {"absolute", "percentage"}},
      {R"({"displayType": "percentage_absolute"})", false, {"percentage", "absolute"}},
      {R"({"displayType": "percentage_absolute"})", true, {"text"}},
      {R"({"displayType": 3})", false, {"absolute"}},
      {R"({})", true, {"text"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pie::parts(plv_json::must_parse(c.config), c.series), c.want) << c.config << c.series;
  }
}

TEST(PieTextsParts, ComposeJoinsNameFirst) {
  const auto join = [](const std::vector<pie::Part>& parts) {
    std::string s;
    for (const auto& p : parts) s += p.text;
    return s;
  };
  EXPECT_EQ(join(pie::compose({"text", "absolute", "percentage"}, "Apples", "12", "34%")),
            "Apples - 12 (34%)");
  EXPECT_EQ(join(pie::compose({"absolute", "percentage"}, "Apples", "12", "34%")), "12 (34%)");
  // The order of the kinds doesn't matter: the name comes first, then the absolute value, then the
  // percentage. An empty percentage drops out together with its brackets.
  EXPECT_EQ(pie::compose({"percentage", "absolute"}, "Apples", "12", ""),
            (std::vector<pie::Part>{{"12", false, false}}));
  EXPECT_EQ(pie::compose({"absolute", "text"}, "Apples", "12", "34%"),
            (std::vector<pie::Part>{{"Apples", true, false}, {" - 12", false, false}}));
}

TEST(PieTextsValues, DefaultFormatsAndVisibility) {
  const Value d = pie_doc(R"([["A", 1], ["B", 2]])",
                          R"({"annotations": {"dataLabels": {"visible": [true, "yes"],
                              "displayType": "absolute_percentage"}}})");
  const auto [absolute, percentage] = pie::formats(d);
  EXPECT_EQ(percentage["customFormat"]["postfix"], "%");
  // The default percentage format rounds to whole numbers and adds the sign, so 34.2 becomes 34%.
  EXPECT_EQ(pie::numbers(d, 1, 34.2).second, "34%");
  const auto s = pie::slices(d);
  const auto text = pie::value_text(d, s[0]);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, pie::numbers(d, 1, s[0].percent).first + " (33%)");
  // The visibility entry "yes" is not the boolean true, so B has no value text.
  EXPECT_EQ(pie::value_text(d, s[1]), std::nullopt);

  const Value hidden = pie_doc(R"([["A", 1], ["B", 9]])",
                               R"({"annotations": {"dataLabels": {"visible": true}},
                                   "pie": {"labelVisibilityThreshold": 20,
                                           "dataLabels": {"overrides": {"1": {"visible": false}}}}})");
  // B has 90% and clears the threshold of 20, so only its override can hide it; A's 10% fails the
  // threshold alone.
  const auto hs = pie::slices(hidden);
  EXPECT_EQ(pie::value_text(hidden, hs[0]), std::nullopt);  // 10% is below the threshold
  EXPECT_EQ(pie::value_text(hidden, hs[1]), std::nullopt);  // switched off
}

TEST(PieTextsFonts, DefaultsAndOverrides) {
  // Sizes are in pixels, at 1.333 per point: 15.996 is 12 points and 13.33 is 10.
  EXPECT_EQ(pie::fonts(Value()), (pie::Fonts{15.996, "Arial", 13.33, "Arial"}));
  const auto f = pie::fonts(plv_json::must_parse(R"({"seriesLabels": {"fontSize": 9, "fontFamily": "Inter"},
    "annotations": {"dataLabels": {"fontSize": "9", "fontFamily": 4}}})"));
  // Each setting falls back by itself. The series size becomes 9 * 1.333, while the size given as
  // a string and the numeric family are ignored.
  EXPECT_EQ(f, (pie::Fonts{9 * 1.333, "Inter", 13.33, "Arial"}));
}

TEST(PieTextsOutside, MovedValueKeepsTheDataLabelFont) {
  const Value d = pie_doc(R"([["Apples", 1], ["Pears", 3]])",
                          R"({"annotations": {"dataLabels": {"labelParts": ["text", "absolute"]}}})");
  const auto s = pie::slices(d);
  // Series labels are off, so a slice gets an outside label only when its index is among the moved
  // values. The "x" stored there doesn't show up in the result, which is composed again from the
  // kinds.
  EXPECT_EQ(pie::outside_parts(d, s[0], {}, "1", "25%"), std::nullopt);
  const auto moved = pie::outside_parts(d, s[0], {{0, "x"}}, "1", "25%");
  EXPECT_EQ(moved, (std::vector<pie::Part>{{"Apples", true, false}, {" - 1", false, true}}));

  Fixture f(d);
  // Two clearly different sizes, so that measuring a piece in the wrong font changes the width.
  const pie::Fonts fonts{20, "Arial", 10, "Arial"};
  const auto m = pie::truncate_parts(f.inputs, *moved, fonts, 1000);
  EXPECT_EQ(m.text, "Apples - 1");
  // The separator is measured in the series-label font although it shares a piece with the value;
  // only the value itself uses the smaller one.
  const double want = pie::measure(f.inputs, "Apples", 20, "Arial").first +
                      pie::measure(f.inputs, " - ", 20, "Arial").first +
                      pie::measure(f.inputs, "1", 10, "Arial").first;
  EXPECT_EQ(m.width, want);
  EXPECT_EQ(m.height, pie::measure(f.inputs, "Apples - 1", 20, "Arial").second);

  // With series labels shown the whole label is in the series-label font.
  const Value shown = pie_doc(R"([["Apples", 1]])", R"({"seriesLabels": {"visible": true}})");
  const auto sp = pie::outside_parts(shown, pie::slices(shown)[0], {}, "1", "100%");
  EXPECT_EQ(sp, (std::vector<pie::Part>{{"Apples", true, false}}));
}

TEST(PieTextsTruncate, ShortensTheNameOnly) {
  Fixture f(pie_doc(R"([["A", 1]])"));
  const pie::Fonts fonts;
  const std::string name(20, 'a');
  const double name_w = pie::measure(f.inputs, name, fonts.series_size, fonts.series_family).first;
  // Nine whole characters fit into 9.5, and three of them make way for the dots, leaving six
  // letters.
  const double room = name_w * 95 / 200;  // 9.5 characters of room keep 9 - 3 = 6
  const auto m = pie::truncate_parts(f.inputs, {{name, true, false}}, fonts, room);
  EXPECT_EQ(m.text, "aaaaaa...");
  EXPECT_LE(m.width, room);

  // The values keep their room; a name with no room at all ends as "...".
  const std::vector<pie::Part> parts{{name, true, false}, {" - 12", false, false}};
  const double values_w = pie::measure(f.inputs, " - 12", fonts.series_size, "Arial").first;
  // The room equals the width of the value alone, so the name shrinks to bare dots. The value is
  // never cut, and the label may therefore end up wider than the room.
  EXPECT_EQ(pie::truncate_parts(f.inputs, parts, fonts, values_w).text, "... - 12");
  const auto whole = pie::truncate_parts(f.inputs, parts, fonts, 1e9);
  EXPECT_EQ(whole.text, name + " - 12");
  // Empty text has no height either, not the height of an empty line.
  EXPECT_EQ(pie::measure(f.inputs, "", 12, "Arial"), (std::pair{0.0, 0.0}));
}
