/*
 * Checks the legend's gaps, name wrapping and grid placement, and the gaps around a size key.
 * Charts are built in memory, and a measuring function passed to the legend calls replaces real
 * fonts, so expected positions can be worked out by hand. A vertical legend first fixes a wrapping
 * width and then adds columns until the height fits; a horizontal one tries a single row, then
 * narrower names, then more rows. Both fill the grid column by column. Two ways of asking for text
 * widths must give the same grid, bit for bit.
 */
#include "plv_pptx_engine/bar/legend.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {
namespace legend_test {

using plv_json::Value;

// A measurer that gives every character 5 px, whatever the size.
double five_per_char(std::string_view text, double) {
  // Ignoring the size makes widths simple to predict: "S1" is 10 px and a ten-letter name 50 px.
  return 5.0 * static_cast<double>(text.size());
}

// A bar chart with one series per name (base font 12 pt: canvas edge 4 px).
model::Chart chart_with(const std::vector<std::string>& names, Value legend, double width,
                        double height) {
  // The first row holds the column headings, so series 0 is the second row. Rows are spelled out
  // as arrays because a brace list of string-led pairs builds an object, as the document below
  // does.
  Value rows = Value::array({Value::array({"", "A"})});
  for (const std::string& name : names) rows.push_back(Value::array({name, 1}));
  model::Chart c;
  c.document = {{"chartType", "stackedBar"}, {"seriesData", rows}, {"legend", legend}};
  // The legend gets this size less the canvas edge of 4 px on both sides, so a width of 312 leaves
  // 304 and a height of 58 leaves 50.
  c.canvas_width = width;
  c.canvas_height = height;
  return c;
}

// Default legend at 11 pt: marker width 4.5 + 14.3, column gap 9.5, row gap
// 0, line height 15.4, line step 11 x 1.333 x 1.15.
constexpr double kMarker = 4.5 + 11 * 1.3;
constexpr double kLineHeight = 11 * 1.4;
// A wrapped name grows by this step per extra line, not by the line height: two lines take 15.4 +
// 16.862 = 32.262 px.
constexpr double kLineStep = 11 * 1.333 * 1.15;

struct Place {
  // Index of the series in the chart data, which differs from the item's place in the grid when
  // the order is reversed.
  std::size_t series;
  double x, y;
  std::vector<std::string> lines;
};

void expect_items(const LegendGrid& grid, const std::vector<Place>& want) {
  // A failed assertion leaves this helper but not the test that called it. It keeps the loop from
  // indexing past the end of a grid that is too short.
  ASSERT_EQ(grid.items.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(grid.items[i].series, want[i].series);
    EXPECT_DOUBLE_EQ(grid.items[i].x, want[i].x);
    EXPECT_DOUBLE_EQ(grid.items[i].y, want[i].y);
    EXPECT_EQ(grid.items[i].lines, want[i].lines);
  }
}

TEST(LegendGaps, DefaultsAndEmValues) {
  struct Case {
    const char* legend;
    double marker, entry;
  } cases[] = {
      {R"({})", 4.5, 9.5},
      {R"(null)", 4.5, 9.5},
      {R"({"text":{"fontSize":0}})", 4.5, 9.5},  // not above 0: 11 pt
      {R"({"text":{"fontSize":22}})", 9, 19},
      {R"({"entryGap":0.3,"text":{"fontSize":11}})", 4.5, 11 * 0.3 * 1.333},
      {R"({"markerGap":0.31,"entryGap":-2})", 11 * 0.31 * 1.333, 0},
      {R"({"markerGap":-1,"entryGap":"0.3"})", 0, 9.5},
      {R"({"markerGap":9,"text":{"fontSize":10}})", 10 * 9 * 1.333, 8.5},  // no cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    const LegendGaps g = legend_gaps(plv_json::must_parse(c.legend));
    EXPECT_DOUBLE_EQ(g.marker_gap, c.marker);
    EXPECT_DOUBLE_EQ(g.entry_gap, c.entry);
  }
}

TEST(LegendGrid, NoEntriesGiveAnEmptyGrid) {
  // With no names the data holds just the heading row. Both sizes must come out as 0, without a
  // stray marker width or line height.
  const LegendGrid grid = legend_grid(chart_with({}, Value::object(), 800, 500), five_per_char);
  EXPECT_TRUE(grid.items.empty());
  EXPECT_EQ(grid.width, 0);
  EXPECT_EQ(grid.height, 0);
}

TEST(LegendGrid, OneSeriesVerticalIsOneCell) {
  const LegendGrid grid = legend_grid(chart_with({"S1"}, Value::object(), 800, 500), five_per_char);
  expect_items(grid, {{0, 0, 0, {"S1"}}});
  EXPECT_DOUBLE_EQ(grid.width, 10 + kMarker);  // the last column has no gap
  EXPECT_DOUBLE_EQ(grid.height, kLineHeight);
}

TEST(LegendGrid, VerticalAddsColumnsUntilTheHeightFits) {
  const std::vector<std::string> five = {"S1", "S2", "S3", "S4", "S5"};
  // Offset from one column to the next: 10 px of text, the 18.8 px marker part and the 9.5 px gap
  // make 38.3.
  const double column = 10 + kMarker + 9.5;
  // Room for three rows (50 px after the 8 px edge room): two columns of 3 + 2.
  const LegendGrid two = legend_grid(chart_with(five, Value::object(), 800, 58), five_per_char);
  // One column would be 5 x 15.4 = 77 px high, over the 50 available. Two columns need three rows,
  // 46.2 px, which fits, so the search stops there.
  expect_items(two, {{0, 0, 0, {"S1"}},
                     {1, 0, kLineHeight, {"S2"}},
                     {2, 0, kLineHeight * 2, {"S3"}},
                     {3, column, 0, {"S4"}},
                     {4, column, kLineHeight, {"S5"}}});
  EXPECT_DOUBLE_EQ(two.width, column + 10 + kMarker);
  EXPECT_DOUBLE_EQ(two.height, kLineHeight * 3);

  // Room for two rows only: three columns of 2 + 2 + 1.
  const LegendGrid three = legend_grid(chart_with(five, Value::object(), 800, 48), five_per_char);
  // Three rows of 46.2 px exceed the 40 px left here, so a third column is needed to get down to
  // two rows, 30.8 px.
  expect_items(three, {{0, 0, 0, {"S1"}},
                       {1, 0, kLineHeight, {"S2"}},
                       {2, column, 0, {"S3"}},
                       {3, column, kLineHeight, {"S4"}},
                       {4, column * 2, 0, {"S5"}}});

  // Never more columns than entries, even when one row does not fit either.
  const LegendGrid tiny = legend_grid(chart_with(five, Value::object(), 800, 10), five_per_char);
  // Just 2 px remain and a single row needs 15.4, so the search ends at one column per entry and
  // returns a grid that is too high.
  EXPECT_EQ(tiny.items[4].y, 0);
  EXPECT_DOUBLE_EQ(tiny.items[4].x, column * 4);
}

TEST(LegendGrid, RowGapFromEntryGap) {
  // entryGap 1 em at 11 pt: 14.663 px between columns, 14.663 - 9.5 between rows.
  const LegendGrid grid =
      legend_grid(chart_with({"S1", "S2", "S3"}, Value{{"entryGap", 1}}, 800, 500), five_per_char);
  // What the gap has beyond the default 9.5 goes between rows: 14.663 - 9.5 = 5.163 px. It counts
  // between rows but not after the last, so the height is 46.2 + 2 x 5.163 = 56.526.
  const double row_gap = 11 * 1.333 - 9.5;
  ASSERT_EQ(grid.items.size(), 3u);
  EXPECT_DOUBLE_EQ(grid.items[1].y, kLineHeight + row_gap);
  EXPECT_DOUBLE_EQ(grid.items[2].y, (kLineHeight + row_gap) * 2);
  EXPECT_DOUBLE_EQ(grid.height, kLineHeight * 3 + 2 * row_gap);
}

TEST(LegendGrid, ReverseOrderCarriesSeriesIndexes) {
  const Value legend = {{"reverseOrder", true}, {"orientation", "horizontal"}};
  const LegendGrid grid =
      legend_grid(chart_with({"North", "South", "West"}, legend, 800, 500), five_per_char);
  // Each column is as wide as its own name needs: "West" takes 20 + 18.8 + 9.5 = 48.3 px and
  // "South" 53.3, which puts "North" at 101.6.
  const double west = 20 + kMarker + 9.5;
  const double south = 25 + kMarker + 9.5;
  expect_items(grid,
               {{2, 0, 0, {"West"}}, {1, west, 0, {"South"}}, {0, west + south, 0, {"North"}}});

  // Only the boolean true reverses.
  const Value quoted = {{"reverseOrder", "true"}, {"orientation", "horizontal"}};
  const LegendGrid kept =
      legend_grid(chart_with({"North", "South", "West"}, quoted, 800, 500), five_per_char);
  // The string "true" leaves the data order in place, so series 0 comes first.
  EXPECT_EQ(kept.items[0].series, 0u);
  EXPECT_EQ(kept.items[0].lines, std::vector<std::string>{"North"});
}

TEST(LegendGrid, HorizontalTakesFewestRowsThatFit) {
  const std::vector<std::string> names = {"Aaaaaaaaaa", "Bbbbbbbbbb", "Cccccccccc", "Dddddddddd"};
  // 50 + 18.8 + 9.5 = 78.3 px. A canvas of 312 leaves 304, barely enough for the single row of
  // 303.7.
  const double column = 50 + kMarker + 9.5;
  const Value legend = {{"orientation", "horizontal"}};
  // One row is 3 x 78.3 + 68.8 = 303.7 wide; two rows of two columns 147.1.
  const LegendGrid row = legend_grid(chart_with(names, legend, 312, 500), five_per_char);
  EXPECT_EQ(row.items[3].y, 0);
  EXPECT_DOUBLE_EQ(row.width, column * 3 + 50 + kMarker);
  const LegendGrid grid = legend_grid(chart_with(names, legend, 208, 500), five_per_char);
  // Filling goes down the columns in a horizontal legend too: the second name lies below the
  // first, not beside it.
  expect_items(grid, {{0, 0, 0, {names[0]}},
                      {1, 0, kLineHeight, {names[1]}},
                      {2, column, 0, {names[2]}},
                      {3, column, kLineHeight, {names[3]}}});
}

TEST(LegendGrid, HorizontalShrinksLongNamesOntoTwoLines) {
  const Value legend = {{"orientation", "horizontal"}};
  const std::string name = "aaaa bbbb cccc dddd eeee ffff";  // 145 px
  // Widths tried: 130.5 (first line 120 px, too wide for 130 less the marker),
  // then 117.45, where "aaaa bbbb cccc dddd" (95 px) starts the name.
  const LegendGrid grid = legend_grid(chart_with({name}, legend, 138, 500), five_per_char);
  expect_items(grid, {{0, 0, 0, {"aaaa bbbb cccc dddd", "eeee ffff"}}});
  // The grid is as wide as the longest line that results, 95 px, not as the wrapping width of
  // 117.45 px.
  EXPECT_DOUBLE_EQ(grid.width, 95 + kMarker);
  EXPECT_DOUBLE_EQ(grid.height, kLineHeight + kLineStep);
}

TEST(LegendGrid, HorizontalTooWideEvenAtSevenCharactersIsStillReturned) {
  const Value legend = {{"orientation", "horizontal"}};
  // 102.641 px (seven times the legend font) is the narrowest wrapping width.
  const LegendGrid one =
      legend_grid(chart_with({"Alpha Beta Gamma Delta"}, legend, 100, 500), five_per_char);
  // The first line is 80 px and 98.8 with its marker, still over the 92 px available. Wrapping
  // stops at the lower limit, so the legend overflows rather than breaking the name further.
  expect_items(one, {{0, 0, 0, {"Alpha Beta Gamma", "Delta"}}});
  EXPECT_GT(one.width, 92);

  // Two long names: one row never fits, so they go onto rows at that width.
  const std::string name = "aaaa bbbb cccc dddd eeee ffff";
  // Side by side the wrapped names would need 95 + 18.8 + 9.5 + 95 + 18.8 = 237.1 px, against 150
  // available. Stacked they need 113.8, and the second row starts below both lines of the first.
  const LegendGrid two = legend_grid(chart_with({name, name}, legend, 158, 500), five_per_char);
  expect_items(two, {{0, 0, 0, {"aaaa bbbb cccc dddd", "eeee ffff"}},
                     {1, 0, kLineHeight + kLineStep, {"aaaa bbbb cccc dddd", "eeee ffff"}}});
}

TEST(LegendGrid, HorizontalLegendNeverWrapsWhenOneRowFits) {
  const Value legend = {{"orientation", "horizontal"}};
  // 38 characters make 190 px, or 208.8 with the marker, well within 792. The grid, the wrap query
  // and the line query must agree that no wrapping takes place.
  const std::string name = "A rather long series name for a legend";
  const LegendGrid grid = legend_grid(chart_with({name}, legend, 800, 500), five_per_char);
  expect_items(grid, {{0, 0, 0, {name}}});
  EXPECT_FALSE(legend_wrap(chart_with({name}, legend, 800, 500), five_per_char).has_value());
  EXPECT_EQ(legend_label_lines(chart_with({name}, legend, 800, 500), name, five_per_char),
            std::vector<std::string>{name});
}

// The wrapping width is the largest of three candidates: seven characters' worth, 102.641 px; a
// quarter of the canvas less the marker part; and the longest single word. At 400 px the quarter
// gives 81.2 and loses; at 800 it gives 181.2 and wins. The long word of 34 letters needs 170 px,
// so it is not broken.
TEST(LegendWrap, VerticalWidthAndLines) {
  struct Case {
    std::vector<std::string> names;
    double canvas_width;
    double want;
  } cases[] = {
      {{"Short"}, 400, 11 * 7 * 1.333},                         // seven characters' worth
      {{"Short"}, 800, 800 * 0.25 - kMarker},                   // a quarter of the canvas
      {{"Supercalifragilisticexpialidocious", "x"}, 400, 170},  // longest word
  };
  for (const Case& c : cases) {
    // The null entry leaves the orientation key out, which must act like "vertical".
    for (const char* orientation : std::vector<const char*>{"vertical", nullptr}) {
      Value legend = Value::object();
      if (orientation) legend["orientation"] = orientation;
      const auto wrap =
          legend_wrap(chart_with(c.names, legend, c.canvas_width, 500), five_per_char);
      ASSERT_TRUE(wrap.has_value());
      EXPECT_DOUBLE_EQ(wrap->max_width, c.want);
      EXPECT_EQ(wrap->max_lines, 3u);
    }
  }
}

TEST(LegendWrap, LabelLinesOfAVerticalLegend) {
  // The wrapping width belongs to the chart, not to the name asked about: the long second name
  // widens the room for the first one too, whose 135 px then stay on one line.
  const model::Chart chart =
      chart_with({"Northern region total sales", "Supercalifragilisticexpialidocious"},
                 Value::object(), 400, 500);
  // The unbroken name sets the width to 170 px; it fits that exactly.
  EXPECT_EQ(legend_label_lines(chart, "Supercalifragilisticexpialidocious", five_per_char),
            std::vector<std::string>{"Supercalifragilisticexpialidocious"});
  EXPECT_EQ(legend_label_lines(chart, "Northern region total sales", five_per_char),
            std::vector<std::string>{"Northern region total sales"});
  // Without a long word the width falls back to 102.641 px, room for 20 characters. "Northern
  // region total" has 21, so the line breaks before "total".
  const model::Chart narrow =
      chart_with({"Northern region total sales and margin in percent"}, Value::object(), 400, 500);
  EXPECT_EQ(legend_label_lines(narrow, "Northern region total sales and margin in percent",
                               five_per_char),
            (std::vector<std::string>{"Northern region", "total sales and", "margin in percent"}));
  // At most three lines: what is left joins the last line.
  EXPECT_EQ(
      legend_label_lines(narrow, "aaaaaaaaaaaaaaa bbbbbbbbbbbbbbb ccccccccccccccc ddd eee",
                         five_per_char),
      (std::vector<std::string>{"aaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbb", "ccccccccccccccc ddd eee"}));
}

TEST(LegendGrid, OrientationOtherThanVerticalIsHorizontal) {
  const std::string name = "Northern region total sales and margin in percent";
  const LegendGrid vertical =
      legend_grid(chart_with({name}, Value{{"orientation", 5}}, 400, 500), five_per_char);
  // An orientation that is not a string counts as vertical, so the name wraps at 102.641 px.
  EXPECT_EQ(vertical.items[0].lines.size(), 3u);
  const LegendGrid other =
      legend_grid(chart_with({name}, Value{{"orientation", "sideways"}}, 800, 500), five_per_char);
  // The 245 px name would wrap in a vertical legend on this canvas, where the limit is 181.2 px. A
  // single line therefore shows that an unknown word is taken as horizontal.
  EXPECT_EQ(other.items[0].lines, std::vector<std::string>{name});
}

// Widths that differ from character to character and with the size, so
// that columns and rows of a grid differ in size.
double uneven(std::string_view text, double px) {
  double w = 0;
  // The cast to unsigned keeps the remainder from going negative for bytes above 127 where char is
  // signed. At size 10 an "S" is 3 + 83 % 7 = 9 wide.
  for (const char c : text) w += 0.3 * px + static_cast<double>(static_cast<unsigned char>(c) % 7);
  return w;
}

// `count` names of lengths and words that vary, some long enough to wrap.
std::vector<std::string> varied_names(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "S" + std::to_string(i);
    // Zero to three further words, each lengthened by up to eight letters. Index 7 gives "S7" and
    // three times "wordxxxxxxx"; index 8 gives plain "S8".
    for (std::size_t w = 0; w < i % 4; ++w) name += " word" + std::string(i % 9, 'x');
    names.push_back(std::move(name));
  }
  return names;
}

// Asking for each width once must not change the result, not even in the last bit. The comparison
// needs a measurer that gives the same width for the same text and size, and the cases lead
// through the different ways the grid search can end.
TEST(LegendGrid, AskingEachWidthOnceGivesTheGridOfAskingOnEveryTry) {
  const Value horizontal = {{"orientation", "horizontal"}};
  const std::string long_name = "aaaa bbbb cccc dddd eeee ffff gggg";
  struct Case {
    const char* what;
    std::vector<std::string> names;
    Value legend;
    double width, height;
  } cases[] = {
      {"vertical, dozens of columns", varied_names(400), Value::object(), 800, 300},
      {"vertical, names of up to three lines", varied_names(60), Value::object(), 300, 120},
      {"vertical, fits in one column", varied_names(5), Value::object(), 800, 500},
      {"vertical, one row does not fit either", varied_names(30), Value::object(), 800, 10},
      {"vertical, reversed with a row gap", varied_names(90),
       Value{{"reverseOrder", true}, {"entryGap", 1}}, 600, 200},
      {"horizontal, rows until the width fits", varied_names(300), horizontal, 700, 500},
      {"horizontal, one row", varied_names(4), horizontal, 800, 500},
      {"horizontal, long names shrunk onto two lines", {long_name}, horizontal, 160, 500},
      {"horizontal, too wide at seven characters",
       {"Alpha Beta Gamma Delta"},
       horizontal,
       100,
       500},
      {"horizontal, rows at the narrowest width", std::vector<std::string>(7, long_name),
       horizontal, 158, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const model::Chart chart = chart_with(c.names, c.legend, c.width, c.height);
    const LegendGrid every = legend_grid(chart, uneven, WidthAsks::each_try);
    const LegendGrid once = legend_grid(chart, uneven, WidthAsks::once);
    // Two empty grids would match without proving anything.
    ASSERT_FALSE(every.items.empty());
    // Comparing the bits is stricter than comparing doubles, which treats 0 and -0 as equal.
    // Adding the same widths in another order could show up here.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(once.width), std::bit_cast<std::uint64_t>(every.width));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(once.height),
              std::bit_cast<std::uint64_t>(every.height));
    ASSERT_EQ(once.items.size(), every.items.size());
    for (std::size_t i = 0; i < every.items.size(); ++i) {
      SCOPED_TRACE("item " + std::to_string(i));
      EXPECT_EQ(once.items[i].series, every.items[i].series);
      EXPECT_EQ(once.items[i].lines, every.items[i].lines);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(once.items[i].x),
                std::bit_cast<std::uint64_t>(every.items[i].x));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(once.items[i].y),
                std::bit_cast<std::uint64_t>(every.items[i].y));
    }
  }
}

TEST(LegendGrid, EveryTryAsksEachLineAgainAndOnceAsksItOnce) {
  // Five one-word names with room for two rows: the wrapping width reads
  // each word, each name is asked whether it fits, and then one, two and
  // three columns are tried.
  const std::vector<std::string> five = {"S1", "S2", "S3", "S4", "S5"};
  const model::Chart chart = chart_with(five, Value::object(), 800, 48);
  for (const WidthAsks asks : {WidthAsks::each_try, WidthAsks::once}) {
    std::vector<std::string> heard;
    const LegendGrid grid = legend_grid(
        chart,
        [&](std::string_view text, double px) {
          // Stored as an owned string, since the view need not outlive the call.
          heard.emplace_back(text);
          return five_per_char(text, px);
        },
        asks);
    ASSERT_EQ(grid.items.size(), 5u);
    EXPECT_EQ(grid.items[4].y, 0);  // three columns
    std::vector<std::string> want;
    // Two passes come before the grid search in either mode. Trying one, two and three columns
    // then adds three passes or one, so the five names are heard 25 or 15 times.
    const int grid_asks = asks == WidthAsks::each_try ? 3 : 1;
    for (int pass = 0; pass < 2 + grid_asks; ++pass)
      want.insert(want.end(), five.begin(), five.end());
    // Comparing whole lists fixes the order of the questions as well as their number.
    EXPECT_EQ(heard, want) << (asks == WidthAsks::each_try ? "each try" : "once");
  }
}

}  // namespace legend_test
}  // namespace plv_pptx_engine::bar

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/key_gaps.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/spacing.h"

namespace plv_pptx_engine::bar {
namespace legend_test {

// Uses default measurements and one fixed spacing preset, so the results differ by document and
// side alone.
SizeKeyGaps gaps_for(const Value& document, std::string_view side) {
  model::Chart chart;
  chart.document = document;
  const Measured measured;
  const Spacing spacing = spacing_presets(true);
  const bar::Inputs inputs(chart, measured, spacing);
  return size_key_gaps(inputs, side);
}

// The default padding of 8 scales from 11 pt to half pixels. Spacing values are em at 4/3 px per
// pt: an edge of 1.5 at 12 pt gives 24. An edge of 9 is cut to 6, so 10 pt gives 80 px. A negative
// edge gives 0, and the string "2" leaves the default padding.
TEST(SizeKeyGaps, DockedBesideOrBelowThePlot) {
  struct Case {
    const char* size_key;
    double edge, padding;
  } cases[] = {
      {R"({})", 0, 8},
      {R"({"text":{"fontSize":10}})", 0, 7.5},  // floor(14.545 + 0.5) half pixels
      {R"({"text":{"fontSize":10},"spacing":{"edge":9}})", 10 * 6 * 4 / 3.0, 7.5},
      {R"({"spacing":{"edge":1.5,"inner":1}})", 24, 16},  // 12 pt when no size
      {R"({"text":{"fontSize":0},"spacing":{"edge":-1,"inner":"2"}})", 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_key);
    const Value document = {{"sizeKey", plv_json::must_parse(c.size_key)}};
    // These sides share one rule; "top" is handled differently and has its own test.
    for (std::string_view side : {"bottom", "left", "right", "free"}) {
      const SizeKeyGaps g = gaps_for(document, side);
      EXPECT_DOUBLE_EQ(g.edge_gap, c.edge);
      EXPECT_DOUBLE_EQ(g.padding, c.padding);
    }
  }
}

// Both gaps scale with the legend's font from 2 and 8 at 11 pt, so 22 pt doubles them. A size that
// is not positive counts as 11 pt.
TEST(SizeKeyGaps, OnTopFollowsTheLegendFont) {
  struct Case {
    const char* legend;
    double top, bottom;
  } cases[] = {
      {R"({})", 2, 8},
      {R"({"text":{"fontSize":11}})", 2, 8},
      {R"({"text":{"fontSize":22}})", 4, 16},
      {R"({"text":{"fontSize":5.5}})", 1, 4},
      {R"({"text":{"fontSize":-3}})", 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // The size key's own spacing does not matter on top.
    const Value document = {
        {"legend", plv_json::must_parse(c.legend)},
        {"sizeKey", {{"text", {{"fontSize", 30}}}, {"spacing", {{"edge", 2}}}}}};
    // By the rule for the other sides, 30 pt and an edge of 2 em would give 80 px here. The
    // expected 1 to 4 px show that the size key's settings are ignored.
    const SizeKeyGaps g = gaps_for(document, "top");
    EXPECT_EQ(g.edge_gap, c.top);
    EXPECT_EQ(g.padding, c.bottom);
    model::Chart chart;
    chart.document = document;
    // A second function reports the same two gaps, top first, and has to stay in step with this
    // one.
    EXPECT_EQ(scatter::key_gaps(chart), std::make_pair(c.top, c.bottom));
  }
}

}  // namespace legend_test
}  // namespace plv_pptx_engine::bar
