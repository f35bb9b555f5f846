/*
 * Checks how bar segments get their colours and how waterfall values turn into columns and
 * connector lines. Charts are put together by hand from a document, a stacking kind and rows of
 * numbers, so loading plays no part. A colour falls through ordered sources: the segment's own
 * override, the legend colour of its series, then a palette or a neutral grey, while the word
 * "spreadsheet" sends segment_colour to a grid of sheet colours. SegmentColours must give the same
 * answers as that direct read. The column tests follow a running total from one column to the
 * next, and the connector test turns the same bases into pixel positions.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/colors_waterfall.h"

namespace plv_pptx_engine::bar {
namespace colors_waterfall_test {

using plv_json::Value;
using Pieces = std::vector<std::pair<std::size_t, double>>;

// Fields not set here keep the defaults of model::Chart, among them the bar padding that the
// connector test counts on.
model::Chart chart_of(Value document, model::Stacking stacking,
                      std::vector<std::vector<double>> values = {}) {
  model::Chart c;
  c.document = std::move(document);
  c.stacking = stacking;
  c.values = std::move(values);
  // The first row alone fixes the number of categories. Without values the chart has none, which
  // is enough for tests that only read colours from the document.
  if (!c.values.empty()) c.categories.resize(c.values[0].size(), "c");
  return c;
}

TEST(SeriesColours, LegendPaletteAndNeutral) {
  // The empty first entry does not count as a colour, so series 0 shows each kind's fallback,
  // while series 1 shows that a legend colour wins for stacked and clustered alike.
  const Value doc = {{"legend", {{"colors", {"", "#123456"}}}}};
  const model::Chart stacked = chart_of(doc, model::Stacking::Stacked);
  const model::Chart clustered = chart_of(doc, model::Stacking::Clustered);
  const model::Chart waterfall = chart_of(doc, model::Stacking::Waterfall);
  const model::Chart percent = chart_of(doc, model::Stacking::Percent);
  EXPECT_EQ(series_colour(stacked, 0), "#8B0000");
  EXPECT_EQ(series_colour(percent, 0), "#8B0000");
  EXPECT_EQ(series_colour(clustered, 0), "#333333");
  EXPECT_EQ(series_colour(waterfall, 0), "#333333");
  EXPECT_EQ(series_colour(stacked, 1), "#123456");
  EXPECT_EQ(series_colour(clustered, 1), "#123456");
  // Series 9 and 7 lie past the legend's two entries and take palette colours.
  EXPECT_EQ(series_colour(stacked, 9), "#FF4500");
  EXPECT_EQ(series_colour(stacked, 7), "#FF00FF");

  model::Chart mekko = chart_of(Value::object(), model::Stacking::Stacked);
  // The stacking stays Stacked, which alone would give a palette colour. The mekko flag, or a set
  // mekko_widths further down, is what switches the fallback to neutral.
  mekko.mekko = true;
  EXPECT_EQ(series_colour(mekko, 2), "#333333");
  model::Chart bar_mekko = chart_of(Value::object(), model::Stacking::Stacked);
  bar_mekko.mekko_widths = std::vector<double>{1, 2};
  EXPECT_EQ(series_colour(bar_mekko, 2), "#333333");
  // A legend colour that is not a string does not count.
  EXPECT_EQ(series_colour(chart_of({{"legend", {{"colors", {5}}}}}, model::Stacking::Stacked), 0),
            "#8B0000");
}

TEST(SeriesColours, SegmentOverridesAndSheetColours) {
  // The nesting differs by kind: bar overrides sit under the series and then the point, while
  // mekko and barMekko overrides are keyed by point first and series second. The calls below pass
  // the point before the series.
  const Value doc = {
      {"bar",
       {{"series",
         {{{"overrides", {{"1", {{"color", "#00AA00"}}}, {"2", {{"color", "spreadsheet"}}}}}}}}}},
      {"mekko", {{"overrides", {{"1", {{"0", {{"color", "#0000AA"}}}}}}}}},
      {"barMekko", {{"overrides", {{"1", {{"0", {{"color", "#AA0000"}}}}}}}}},
  };
  const model::Chart plain = chart_of(doc, model::Stacking::Stacked);
  EXPECT_EQ(segment_colour(plain, 1, 0), "#00AA00");
  EXPECT_EQ(segment_colour(plain, 0, 0), "#8B0000");
  EXPECT_EQ(segment_colour(plain, 2, 0), "#4a90e2");  // no sheet colours

  model::Chart mekko = plain;
  mekko.mekko = true;
  EXPECT_EQ(segment_colour(mekko, 1, 0), "#0000AA");
  // The bar section's override for point 2 is not consulted for a mekko chart, so the neutral
  // colour remains.
  EXPECT_EQ(segment_colour(mekko, 2, 0), "#333333");
  model::Chart bar_mekko = plain;
  bar_mekko.mekko_widths = std::vector<double>{1};
  EXPECT_EQ(segment_colour(bar_mekko, 1, 0), "#AA0000");

  Value with_sheet = doc;
  // The colour grid has the shape of the data grid, with a header row and a name column. Point p
  // of series s is therefore at row s + 1, column p + 1: point 2 of series 0 reads row 1, column
  // 3.
  with_sheet["seriesDataColors"] = {{"", "", "", ""}, {"", "#010101", "#020202", ""}};
  const model::Chart sheet = chart_of(with_sheet, model::Stacking::Stacked);
  EXPECT_EQ(segment_colour(sheet, 2, 0), "");  // an empty sheet colour is taken as is
  // A legend colour "spreadsheet" also reads the sheet.
  with_sheet["legend"] = {{"colors", {"spreadsheet"}}};
  const model::Chart legend_sheet = chart_of(with_sheet, model::Stacking::Stacked);
  EXPECT_EQ(segment_colour(legend_sheet, 0, 0), "#010101");
  // Point 5 would be column 6 of a row with four cells, so the fixed fallback colour is used.
  EXPECT_EQ(segment_colour(legend_sheet, 5, 0), "#4a90e2");
}

// The table made once per layout answers every cell as the document read
// does: own overrides, legend colours, "spreadsheet" cells and the palette,
// for plain, mekko and bar-mekko charts, and past its cells too.
TEST(SeriesColours, TableAgreesWithTheDocumentRead) {
  // The data mixes the awkward cases: a series without overrides, an empty and a numeric override
  // colour, a number in the sheet, and a last sheet row with no cell for point 3.
  const Value doc = {
      {"bar",
       {{"series",
         {{{"overrides", {{"1", {{"color", "#00AA00"}}}, {"2", {{"color", "spreadsheet"}}}}}},
          Value::object(),
          {{"overrides", {{"0", {{"color", ""}}}, {"3", {{"color", 7}}}}}}}}}},
      {"mekko",
       {{"overrides",
         {{"1", {{"0", {{"color", "#0000AA"}}}, {"2", {{"color", "spreadsheet"}}}}}}}}},
      {"barMekko", {{"overrides", {{"0", {{"1", {{"color", "#AA0000"}}}}}}}}},
      {"legend", {{"colors", {"", "spreadsheet", "#123456"}}}},
      {"seriesDataColors",
       {{"", "", "", "", ""}, {"", "#010101", "#020202", ""}, {"", "#111111", 5, "#131313"}}},
  };
  const std::vector<std::vector<double>> values(3, std::vector<double>(4, 1.0));
  model::Chart plain = chart_of(doc, model::Stacking::Stacked, values);
  model::Chart clustered = chart_of(doc, model::Stacking::Clustered, values);
  model::Chart mekko = plain;
  mekko.mekko = true;
  model::Chart bar_mekko = plain;
  bar_mekko.mekko_widths = std::vector<double>{1, 1, 1, 1};
  for (const model::Chart* chart : {&plain, &clustered, &mekko, &bar_mekko}) {
    const SegmentColours table(*chart);
    // A default-made SegmentColours holds nothing of the chart, so it has to answer through the
    // chart passed to at().
    const SegmentColours none;
    // Series 3 and point 4 lie outside the chart's cells.
    for (std::size_t s = 0; s <= 3; ++s) {
      for (std::size_t p = 0; p <= 4; ++p) {
        const std::string read = segment_colour(*chart, p, s);
        EXPECT_EQ(table.at(*chart, p, s), read) << "series " << s << " point " << p;
        EXPECT_EQ(none.at(*chart, p, s), read) << "series " << s << " point " << p;
      }
    }
  }
  // A few cells spelled out, so the agreement above is not of two wrong reads.
  const SegmentColours table(plain);
  // Point 1 of series 0 has an override of its own, which is used before the legend is looked at.
  EXPECT_EQ(table.at(plain, 1, 0), "#00AA00");
  EXPECT_EQ(table.at(plain, 2, 0), "");         // a "spreadsheet" override, an empty sheet cell
  EXPECT_EQ(table.at(plain, 0, 1), "#111111");  // the legend's "spreadsheet" reads the sheet
  EXPECT_EQ(table.at(plain, 1, 1), "#4a90e2");  // a sheet cell that is not a text
  EXPECT_EQ(table.at(plain, 0, 2), "#123456");  // an empty override does not count
  EXPECT_EQ(table.at(plain, 3, 2), "#123456");  // nor does one that is not a text
  const SegmentColours mekko_table(mekko);
  EXPECT_EQ(mekko_table.at(mekko, 1, 0), "#0000AA");
  // Neither the mekko overrides nor the legend's empty first entry gives a colour here, and the
  // bar section's "spreadsheet" for the same cell is ignored.
  EXPECT_EQ(mekko_table.at(mekko, 2, 0), "#333333");
}

TEST(WaterfallColours, TotalAndSeries) {
  struct Case {
    Value doc;
    std::string total;
  };
  // The column's own "total" override is looked at first, then totalBarColor, then the grey
  // #808080. An empty text, "spreadsheet" or a number in totalBarColor ends in the grey too.
  const Case cases[] = {
      {Value::object(), "#808080"},
      {{{"waterfall", {{"totalBarColor", ""}}}}, "#808080"},
      {{{"waterfall", {{"totalBarColor", "spreadsheet"}}}}, "#808080"},
      {{{"waterfall", {{"totalBarColor", "#222222"}}}}, "#222222"},
      {{{"waterfall",
         {{"totalBarColor", "#222222"},
          {"overrides", {{"3", {{"total", {{"color", "#111111"}}}}}}}}}},
       "#111111"},
      // The override is present, so its emptiness decides.
      {{{"waterfall",
         {{"totalBarColor", "#222222"}, {"overrides", {{"3", {{"total", {{"color", ""}}}}}}}}}},
       "#808080"},
      {{{"waterfall", {{"totalBarColor", 7}}}}, "#808080"},
  };
  for (const Case& c : cases) {
    // Column 3 matches the key "3" in the overrides. No values are given, so the colour rests on
    // the document alone.
    EXPECT_EQ(waterfall_total_colour(chart_of(c.doc, model::Stacking::Waterfall), 3), c.total)
        << plv_json::dump(c.doc);
  }

  const Value doc = {
      {"legend", {{"colors", {"#0A0A0A", "spreadsheet"}}}},
      {"waterfall",
       {{"overrides",
         {{"1", {{"0", {{"color", "#FEFEFE"}}}, {"1", {{"color", "spreadsheet"}}}}}}}}},
  };
  const model::Chart wf = chart_of(doc, model::Stacking::Waterfall);
  EXPECT_EQ(waterfall_series_colour(wf, 1, 0), "#FEFEFE");
  // Unlike segment_colour, this function hands the word "spreadsheet" back as it stands, so a
  // caller must be ready for a result that is not a colour.
  EXPECT_EQ(waterfall_series_colour(wf, 1, 1), "spreadsheet");
  EXPECT_EQ(waterfall_series_colour(wf, 0, 0), "#0A0A0A");
  // Series 2 is past the legend's two entries and gets a palette colour, not the neutral grey that
  // series_colour gives for waterfall charts.
  EXPECT_EQ(waterfall_series_colour(wf, 0, 2), "#FFD700");
}

TEST(WaterfallColumns, RunningTotalsAndTotals) {
  const model::Chart c = chart_of({{"waterfall", {{"columns", {{"3", {{"isTotal", true}}}}}}}},
                                  model::Stacking::Waterfall, {{10, 5, -3, 0}});
  const std::vector<WfColumn> cols = waterfall_columns(c);
  ASSERT_EQ(cols.size(), 4u);
  // A base is the running total before the column and an end the total after it: 0 + 10 = 10, 10 +
  // 5 = 15, 15 - 3 = 12. The total column adds nothing, so it stays at 12.
  const double bases[] = {0, 10, 15, 12}, ends[] = {10, 15, 12, 12};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cols[i].base, bases[i]) << i;
    EXPECT_EQ(cols[i].end, ends[i]) << i;
  }
  // The first column counts as a total and a fresh start although the document marks only column
  // 3.
  EXPECT_TRUE(cols[0].is_total && cols[0].fresh);
  EXPECT_EQ(cols[0].segments, (Pieces{{0, 10}}));
  EXPECT_FALSE(cols[1].is_total || cols[1].fresh);
  EXPECT_EQ(cols[2].negative, -3);
  EXPECT_EQ(cols[2].delta, -3);
  EXPECT_TRUE(cols[3].is_total);
  EXPECT_EQ(cols[3].delta, 0);
  // The total bar's height comes from the running sum, not from its own value 0, so positive is 12
  // while delta is 0.
  EXPECT_EQ(cols[3].positive, 12);
  EXPECT_EQ(cols[3].negative, 0);
  EXPECT_EQ(cols[3].segments, (Pieces{{0, 12}}));
  EXPECT_EQ(cols[3].carried, (Pieces{{0, 12}}));
}

TEST(WaterfallColumns, StartBarsCancellationAndShownSegments) {
  // A start bar at column 2 begins again from 0; the total after it carries
  // only what came since.
  const model::Chart restart = chart_of(
      {{"waterfall", {{"columns", {{"2", {{"startBar", true}}}, {"3", {{"isTotal", true}}}}}}}},
      model::Stacking::Waterfall, {{10, 5, 7, 0}});
  const auto r = waterfall_columns(restart);
  // A start bar is fresh without being a total. Its base is 0 rather than the 15 reached before
  // it.
  EXPECT_TRUE(r[2].start_bar && r[2].fresh && !r[2].is_total);
  EXPECT_EQ(r[2].base, 0);
  EXPECT_EQ(r[2].end, 7);
  EXPECT_EQ(r[3].carried, (Pieces{{0, 7}}));
  EXPECT_EQ(r[3].positive, 7);

  // Series 0 cancels to exactly 0 and leaves the carried list; series 1 has
  // no value at column 0 and joins later.
  const model::Chart cancel = chart_of({{"waterfall", {{"columns", {{"2", {{"isTotal", true}}}}}}}},
                                       model::Stacking::Waterfall, {{10, -10, 0}, {0, 5, 0}});
  const auto k = waterfall_columns(cancel);
  EXPECT_EQ(k[0].carried, (Pieces{{0, 10}}));
  // A column's segments are its own changes, with zeros left out, while carried holds the sums so
  // far. Series 0 goes 10 - 10 = 0 and drops out; series 1 keeps 5.
  EXPECT_EQ(k[1].segments, (Pieces{{0, -10}, {1, 5}}));
  EXPECT_EQ(k[1].positive, 5);
  EXPECT_EQ(k[1].negative, -10);
  EXPECT_EQ(k[1].carried, (Pieces{{1, 5}}));
  EXPECT_EQ(k[2].segments, (Pieces{{1, 5}}));

  // A total with its segments keeps the carried pieces' own sums; without
  // them it shows the running total, here below 0.
  const Value shown = {
      {"waterfall", {{"columns", {{"2", {{"isTotal", true}, {"showSegments", true}}}}}}}};
  const model::Chart mixed = chart_of(shown, model::Stacking::Waterfall, {{-8, 0, 0}, {3, 0, 0}});
  const auto m = waterfall_columns(mixed);
  EXPECT_TRUE(m[2].show_segments);
  EXPECT_EQ(m[2].positive, 3);
  // With segments shown the two signs stay apart, 3 above 0 and -8 below. Hidden, they net to one
  // bar of -8 + 3 = -5.
  EXPECT_EQ(m[2].negative, -8);
  const model::Chart hidden = chart_of({{"waterfall", {{"columns", {{"2", {{"isTotal", true}}}}}}}},
                                       model::Stacking::Waterfall, {{-8, 0, 0}, {3, 0, 0}});
  const auto h = waterfall_columns(hidden);
  EXPECT_EQ(h[2].positive, 0);
  EXPECT_EQ(h[2].negative, -5);

  // NaN values are skipped; rows shorter than the categories read as 0.
  model::Chart odd = chart_of(Value::object(), model::Stacking::Waterfall, {{1, std::nan(""), 2}});
  // The row is added after chart_of has fixed three categories, so this series has a value for
  // column 0 only.
  odd.values.push_back({4});
  const auto o = waterfall_columns(odd);
  EXPECT_EQ(o[1].segments, Pieces{});
  EXPECT_EQ(o[2].segments, (Pieces{{0, 2}}));
  // 1 + 4 = 5 at column 0, nothing at column 1, then + 2 gives 7. Had the NaN been added, every
  // later total would be NaN as well.
  EXPECT_EQ(o[2].end, 7);
}

TEST(WaterfallConnectors, VerticalAndHorizontal) {
  model::Chart c = chart_of({{"waterfall", {{"columns", {{"2", {{"startBar", true}}}}}}}},
                            model::Stacking::Waterfall, {{10, 5, 7, 1}});
  Values v;
  // Only the bounds are set: a range of 20 over a height of 200 makes each unit 10 pixels.
  v.min = 0;
  v.max = 20;
  const plv_pptx_scene::Rect rect{50, 20, 300, 200};
  // n = 4, padding 0.3: step 300 / 4 = 75, first slot at 50 + (300 - 3.7 * 75) / 2.
  const auto vertical = waterfall_connectors(c, v, rect);
  // Four columns have three joints. The one into column 2 is left out because a start bar does not
  // continue the previous total. A connector's column is the one it leads into.
  ASSERT_EQ(vertical.size(), 2u);  // none leads into the start bar
  const double first = 50 + (300 - 3.7 * 75) * 0.5;
  EXPECT_EQ(vertical[0].column, 1u);
  // The slots start at 50 + 22.5 / 2 = 61.25, and a bar fills 0.7 * 75 = 52.5 of its slot. The
  // line thus spans the gap from 113.75, where bar 0 ends, to 136.25, where bar 1 begins.
  EXPECT_DOUBLE_EQ(vertical[0].x0, first + 0.7 * 75);
  EXPECT_DOUBLE_EQ(vertical[0].x1, first + 75);
  // Pixel y grows downwards, so a value is measured up from the bottom edge at 220: 10 units put
  // the line at 120.
  EXPECT_DOUBLE_EQ(vertical[0].y0, 20 + 200 - 100);  // base 10 of 20
  EXPECT_DOUBLE_EQ(vertical[0].y1, vertical[0].y0);
  EXPECT_EQ(vertical[1].column, 3u);
  EXPECT_DOUBLE_EQ(vertical[1].x0, first + 2 * 75 + 0.7 * 75);
  EXPECT_DOUBLE_EQ(vertical[1].y0, 20 + 200 - 70);  // base 7

  // Turned round, the slots run down the height of 200 with a step of 50, and values run right
  // over the width of 300. Base 10 of 20 is 150 pixels from the left edge at 50, so x is the same
  // at both ends and only y changes.
  c.horizontal = true;
  const auto horizontal = waterfall_connectors(c, v, rect);
  ASSERT_EQ(horizontal.size(), 2u);
  const double hfirst = 20 + (200 - 3.7 * 50) * 0.5;
  EXPECT_DOUBLE_EQ(horizontal[0].x0, 50 + 150);
  EXPECT_DOUBLE_EQ(horizontal[0].x1, 50 + 150);
  EXPECT_DOUBLE_EQ(horizontal[0].y0, hfirst + 0.7 * 50);
  EXPECT_DOUBLE_EQ(horizontal[0].y1, hfirst + 50);

  // With no categories there is no joint to draw, and the result is an empty list.
  EXPECT_TRUE(
      waterfall_connectors(chart_of(Value::object(), model::Stacking::Waterfall), v, rect).empty());
}

}  // namespace colors_waterfall_test
}  // namespace plv_pptx_engine::bar
