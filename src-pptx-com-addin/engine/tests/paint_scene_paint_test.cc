/*
 * Runs chart JSON snippets through the paint helpers and compares the resulting colours, text
 * records, dash lists and line breaks with fixed answers. Two kinds of bad input behaviour are
 * pinned: the low-level parsers report an empty optional, while the style readers built above them
 * fall back to defaults such as Arial, 12 points and black. Text measuring is passed in as a
 * function, so the wrapping and clamping results depend on a simple made-up width and not on real
 * fonts. The tick label tests compare two routes to the same text and need them to agree field for
 * field.
 */
#include "plv_pptx_engine/paint/scene_paint.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace plv_pptx_engine::chart {
namespace paint_scene_paint_test {

using plv_json::Value;

Value json(const char* text) { return plv_json::must_parse(text); }

// Every character (not byte) is 10 units wide, so widths are easy to reason
// about.
double ten_per_char(std::string_view s) {
  double n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return 10 * n;
}

// One row of the colour table; an empty want means the input must be refused rather than replaced
// by a default.
struct ColourCase {
  const char* input;
  std::optional<std::string> want;
};

TEST(ScenePaintCssColour, AcceptsNamesFunctionsAndHexOnly) {
  // Surrounding spaces and letter case do not matter, and three hex digits are doubled, so #a1c
  // becomes #AA11CC. Hex with four or eight digits is refused, but the fourth part of rgba is
  // ignored even when it is no number. Channels are clamped and rounded: 300 becomes FF, -4
  // becomes 00 and 127.5 becomes 128, which is 80 in hex.
  const ColourCase cases[] = {
      {"  White ", "#FFFFFF"},
      {"BLACK", "#000000"},
      {"#abc", "#AABBCC"},
      {"#a1c", "#AA11CC"},
      {"#1e90ff", "#1E90FF"},
      {"#abcd", std::nullopt},
      {"#aabbccdd", std::nullopt},
      {"#ggg", std::nullopt},
      {"rgb(1,2)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
      {"rgba(1,2,3,anything)", "#010203"},
      {"rgba(0,0,0,0.5)", "#000000"},
      {"RGB(0, 128, 255)", "#0080FF"},
      {"rgb(300, -4, 127.5)", "#FF0080"},
      {"rgb(1,2,x)", std::nullopt},
      {"transparent", std::nullopt},
      {"red", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paint::css_colour(c.input), c.want) << c.input;
  }
}

TEST(ScenePaintPaint, PaletteSlotOnlyForPaletteColours) {
  // The lower-case input shows that the palette lookup works on the normalised colour, since the
  // slot is found although the text comes back in capitals.
  const auto slot4 = paint::paint("#1e90ff");
  // ASSERT ends the test here on an empty result, before the lines below dereference it.
  ASSERT_TRUE(slot4);
  EXPECT_EQ(slot4->rgb_text, "#1E90FF");
  EXPECT_EQ(slot4->palette_slot, 4u);
  const auto plain = paint::paint("#123456");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->rgb_text, "#123456");
  EXPECT_FALSE(plain->palette_slot);
  EXPECT_FALSE(paint::paint("nope"));
}

TEST(ScenePaintOverWhite, BlendsEachChannelOverWhite) {
  struct Case {
    const char* colour;
    double opacity;
    std::optional<std::string> want;
  };
  // Opacity 0 gives white whatever the colour, opacity 1 gives the colour itself, and a colour
  // that cannot be parsed stays an empty result instead of turning white.
  const Case cases[] = {
      {"#666666", 0.9, "#757575"},  // 0.1*255 + 0.9*102 = 117.3
      {"#000000", 0.5, "#808080"},  // 127.5 rounds away from zero
      {"#123456", 1.0, "#123456"},  {"#123456", 0.0, "#FFFFFF"},
      {"#123456", 7.0, "#123456"},   // clamped to 1
      {"#123456", -3.0, "#FFFFFF"},  // clamped to 0
      {"bogus", 0.5, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paint::over_white(c.colour, c.opacity), c.want) << c.colour << " @" << c.opacity;
  }
}

TEST(ScenePaintSeriesColour, DocumentColoursThenPalette) {
  // The empty text at 0 and the number at 2 are both passed over for the palette colour of that
  // same index, so a bad entry does not shift the later series.
  const Value doc = json(R"({"legend": {"colors": ["", "#123456", 5]}})");
  EXPECT_EQ(paint::series_colour(doc, 0), "#8B0000");
  EXPECT_EQ(paint::series_colour(doc, 1), "#123456");
  EXPECT_EQ(paint::series_colour(doc, 2), "#FFD700");  // not a text
  // Past the end of both lists the palette repeats: #1E90FF is the colour found at slot 4 above,
  // and 12 is 4 after one round of eight.
  EXPECT_EQ(paint::series_colour(doc, 12), "#1E90FF");
  // Taken as written, not normalised.
  EXPECT_EQ(paint::series_colour(json(R"({"legend": {"colors": ["red"]}})"), 0), "red");
  // The colours must be an array; an object with the key "0" is not searched, so series 0 gets its
  // palette colour.
  EXPECT_EQ(paint::series_colour(json(R"({"legend": {"colors": {"0": "#111111"}}})"), 0),
            "#8B0000");
  EXPECT_EQ(paint::series_colour(Value(), 7), "#FF00FF");
}

TEST(ScenePaintHtmlStyle, RichTextColourWinsOverFontColour) {
  // The colour inside the span's style replaces fontColor, while unrelated keys such as fontSize
  // are carried over. Without such a span fontColor stays as it was, and a null style stays null.
  const Value with = paint::html_style(json(
      R"({"text": "<span style=\"color: #FF0000\">Hi</span>", "fontColor": "#00FF00", "fontSize": 9})"));
  EXPECT_EQ(with["fontColor"], "#ff0000");
  EXPECT_EQ(with["fontSize"], 9);
  const Value without = paint::html_style(json(R"({"text": "plain", "fontColor": "#00FF00"})"));
  EXPECT_EQ(without["fontColor"], "#00FF00");
  EXPECT_TRUE(paint::html_style(Value()).is_null());
  // The style holds the rich-text colour in lower case; it takes its capital form only when the
  // text record is built from it.
  EXPECT_EQ(paint::text("x", with, "left").color, "#FF0000");
}

TEST(ScenePaintText, ReadsStyleKeysByType) {
  // The raw strings here use the delimiter j because the JSON contains a closing bracket followed
  // by a quote, which would end a plain R"( literal early.
  const auto full = paint::text("Hello", json(R"j({"fontFamily": "Georgia", "fontSize": 9.5,
      "fontWeight": "bold", "fontStyle": "italic", "textDecoration": "underline line-through",
      "fontColor": "rgb(255, 0, 0)"})j"),
                                "center");
  EXPECT_EQ(full.content, "Hello");
  EXPECT_EQ(full.font_family, "Georgia");
  EXPECT_EQ(full.size_pt, 9.5);
  EXPECT_EQ(full.bold, true);
  EXPECT_EQ(full.italic, true);
  EXPECT_EQ(full.underline, true);
  EXPECT_EQ(full.color, "#FF0000");
  EXPECT_EQ(full.align, "center");
  EXPECT_FALSE(full.rotation);
  EXPECT_FALSE(full.wrap_pt);
  EXPECT_FALSE(full.unturned);

  // Values of the wrong type are not converted: the size "14" is a text and gives 12, and the
  // weight 700 is a number and gives no bold. Of the slanted styles, "oblique" does not count as
  // italic.
  const auto fallback =
      paint::text("", json(R"j({"fontFamily": 3, "fontSize": "14", "fontWeight": 700,
      "fontStyle": "oblique", "textDecoration": "none", "fontColor": "rgba(0,0,0,0)"})j"),
                  "right");
  EXPECT_EQ(fallback.font_family, "Arial");
  EXPECT_EQ(fallback.size_pt, 12);
  EXPECT_EQ(fallback.bold, false);
  EXPECT_EQ(fallback.italic, false);
  EXPECT_EQ(fallback.underline, false);
  EXPECT_EQ(fallback.color, "#000000");

  // As a text the weight is bold at "700" but not at "600", unlike the numeric 700 above, which is
  // ignored.
  EXPECT_EQ(paint::text("a", json(R"({"fontWeight": "600"})"), "left").bold, false);
  EXPECT_EQ(paint::text("a", json(R"({"fontWeight": "700"})"), "left").bold, true);
  // An empty family is still a text, so it is kept; Arial stands in only for a value of another
  // type or a missing one.
  EXPECT_EQ(paint::text("a", json(R"({"fontFamily": "", "fontSize": 8})"), "left").font_family, "");
  EXPECT_EQ(paint::text("a", json(R"({"fontColor": "pink"})"), "left").color, "#000000");
  EXPECT_EQ(paint::text("a", Value(), "left").size_pt, 12);
}

TEST(ScenePaintTickLabelStyle, OnlyTextValuedFontKeysOverride) {
  const Value labels = json(R"({"fontSize": 10, "fontWeight": "400", "fontColor": "#111111",
      "overrides": {
        "byIndex": {"1": {"fontWeight": "bold", "fontSize": 20, "fontColor": 5,
                          "fontStyle": "italic"}},
        "byValue": {"Apr": {"textDecoration": "underline", "fontFamily": "Times"}}}})");
  // The last two arguments are the label's index and its value; the flag picks which of them is
  // looked up. With false, index 1 is used and the entry for "Apr" must leave no trace.
  const Value by_index = paint::tick_label_style(labels, false, 1, "Apr");
  EXPECT_EQ(by_index["fontWeight"], "bold");
  EXPECT_EQ(by_index["fontStyle"], "italic");
  EXPECT_EQ(by_index["fontSize"], 10);          // not a font text key
  EXPECT_EQ(by_index["fontColor"], "#111111");  // non-text override ignored
  EXPECT_FALSE(by_index.contains("textDecoration"));

  // With true the lookup goes by "Apr" alone, so the bold set for index 1 does not apply. The
  // family in that entry is dropped, as it is not among the keys an override may change.
  const Value by_value = paint::tick_label_style(labels, true, 1, "Apr");
  EXPECT_EQ(by_value["textDecoration"], "underline");
  EXPECT_FALSE(by_value.contains("fontFamily"));
  EXPECT_EQ(by_value["fontWeight"], "400");

  // With no matching entry the result equals the whole label object, overrides included.
  EXPECT_EQ(paint::tick_label_style(labels, false, 0, "Jan"), labels);
}

// A tick label's text read through the label object must be the text of the
// copied style, for overrides of every kind and for label values that are not
// objects.
TEST(ScenePaintTickLabelStyle, TextReadThroughLabelsEqualsTextOfCopiedStyle) {
  const Value styled = json(R"({"fontSize": 10, "fontFamily": "Georgia", "fontWeight": "400",
      "fontStyle": "normal", "textDecoration": "none", "fontColor": "#111111",
      "overrides": {
        "byIndex": {"1": {"fontWeight": "bold", "fontSize": 20, "fontColor": 5,
                          "fontStyle": "italic"},
                    "2": {"fontColor": "red", "textDecoration": "underline", "fontWeight": 700},
                    "3": "bold"},
        "byValue": {"Apr": {"textDecoration": "underline", "fontFamily": "Times",
                            "fontColor": "#00ff00"}}}})");
  const Value bare = json(R"({"overrides": {"byIndex": {"0": {"fontWeight": "700",
      "fontStyle": "italic", "fontColor": "#0000ff"}}}})");
  // The last four values have no usable overrides: null, a number, an array and an object whose
  // overrides are a number. Both routes must still give the same default text.
  const Value cases[] = {
      styled, bare, Value(), json("3"), json(R"(["fontWeight"])"), json(R"({"overrides": 7})")};
  for (const Value& labels : cases) {
    // One axis's texts made in turn, the plain style kept between labels.
    paint::TickLabelTexts texts(labels);
    for (bool by_value : {false, true}) {
      // Indexes 1 and 2 have object overrides, 3 has a bare text in place of an object, and 0 and
      // 4 have none in the styled case, so plain and overridden labels alternate on the one texts
      // object.
      for (std::size_t index = 0; index < 5; ++index) {
        for (std::string_view key : {"Apr", "Jan"}) {
          SCOPED_TRACE(plv_json::dump(labels) + (by_value ? " by value " : " by index ") +
                       std::to_string(index) + " " + std::string(key));
          EXPECT_EQ(
              paint::tick_label_text("12", labels, by_value, index, key, "right"),
              paint::text("12", paint::tick_label_style(labels, by_value, index, key), "right"));
          // Content and alignment change from call to call, so anything wrongly held over from the
          // previous label shows up as a difference.
          const std::string content = std::string(key) + std::to_string(index);
          const std::string_view align = index % 2 == 0 ? "center" : "left";
          EXPECT_EQ(
              texts(content, by_value, index, key, align),
              paint::text(content, paint::tick_label_style(labels, by_value, index, key), align));
        }
      }
    }
  }
  // The overrides reach the text: a wrong route would leave these plain.
  const auto over = paint::tick_label_text("a", styled, false, 2, "Jan", "left");
  // The value_or defaults are the failing answers, so an unset flag fails the check too.
  EXPECT_TRUE(over.underline.value_or(false));
  EXPECT_FALSE(over.bold.value_or(true));
  EXPECT_TRUE(paint::tick_label_text("a", bare, false, 0, "Jan", "left").bold.value_or(false));
}

TEST(ScenePaintDash, SplitsAtCommasAndSpaces) {
  // Lengths are divided by the line width: 4 and 2 at width 2 give 2 and 1. Parts that are not
  // numbers, like the x below, are skipped.
  EXPECT_EQ(paint::dash_in_widths("4, 2", 2), (std::vector<double>{2, 1}));
  EXPECT_EQ(paint::dash_in_widths("4 2 x 6", 2), (std::vector<double>{2, 1, 3}));
  // A zero width cannot be divided by, so there is no pattern; the same holds when no number is
  // found or no dash is given.
  EXPECT_FALSE(paint::dash_in_widths("4,2", 0));
  EXPECT_FALSE(paint::dash_in_widths("solid", 1));
  EXPECT_FALSE(paint::dash_in_widths(std::nullopt, 1));
}

TEST(ScenePaintWrapWords, GreedyLinesAtSpaces) {
  struct Case {
    const char* text;
    double max_width;
    std::vector<std::string> want;
  };
  // A word wider than the limit gets a line of its own and is not split. Empty or blank text still
  // yields one empty line, and a tab is no break.
  const Case cases[] = {
      {"alpha beta", 1, {"alpha", "beta"}},
      {"alpha  beta", 1000, {"alpha beta"}},    // two spaces are one gap
      {"aa bb cc dd", 50, {"aa bb", "cc dd"}},  // "aa bb" is exactly 50: fits
      {"a verylongword b", 30, {"a", "verylongword", "b"}},
      {"", 10, {""}},
      {"   ", 10, {""}},
      {"tab\there", 10, {"tab\there"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paint::wrap_words(c.text, ten_per_char, c.max_width), c.want) << c.text;
  }
}

TEST(ScenePaintClampLines, ShortensWithEllipsisToFit) {
  struct Case {
    const char* text;
    Value max_lines;
    double width;
    std::string want;
  };
  // The limit counts wrapped lines, not characters. At width 60, "abc d" plus the ellipsis is six
  // characters and just fits, while one more letter would make 70 and wrap. Commas and spaces left
  // at the cut are removed before the ellipsis is added, which is why ", ab cd" can shrink to the
  // ellipsis alone.
  const Case cases[] = {
      // Fits already: unchanged.
      {"one two", Value(2), 40, "one two"},
      // Not a positive plain integer, or no width: unchanged.
      {"aa bb cc dd ee", Value(2.0), 50, "aa bb cc dd ee"},
      {"aa bb cc dd ee", Value(0), 50, "aa bb cc dd ee"},
      {"aa bb cc dd ee", Value(-1), 50, "aa bb cc dd ee"},
      {"aa bb cc dd ee", Value("1"), 50, "aa bb cc dd ee"},
      {"aa bb cc dd ee", Value(1), 0, "aa bb cc dd ee"},
      // A cut after "word, " keeps the word and adds the ellipsis.
      {"word, more text", Value(1), 70, "word\u2026"},
      // Cut inside a word: the longest prefix whose clamp still fits.
      {"abc defghij", Value(1), 60, "abc d\u2026"},
      // A single over-wide word is still one line: unchanged.
      {"abcdefgh", Value(1), 5, "abcdefgh"},
      // No cut fits: the ellipsis alone.
      {", ab cd", Value(1), 1, "\u2026"},
      // Paragraphs count separately.
      {"ab\ncd\nef", Value(2), 100, "ab\ncd\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paint::clamp_lines(c.text, c.max_lines, c.width, ten_per_char), c.want) << c.text;
  }
}

TEST(ScenePaintClampLines, CountsCharactersNotBytes) {
  // Each "\u00e9" is two bytes; a cut by bytes would split one.
  const char* text = "\u00e9\u00e9\u00e9 \u00e9\u00e9";
  // Six characters measure 60 and fit unchanged; at 40 there is room for three letters and the
  // ellipsis.
  EXPECT_EQ(paint::clamp_lines(text, Value(1), 60, ten_per_char), text);
  EXPECT_EQ(paint::clamp_lines(text, Value(1), 40, ten_per_char), "\u00e9\u00e9\u00e9\u2026");
}

}  // namespace paint_scene_paint_test
}  // namespace plv_pptx_engine::chart
