/*
 * Builds the whole book in memory in two stages: cell blocks are written to sheet 0 first, then
 * charts are appended whose series refer to those blocks by address. Moving a block therefore
 * means changing the references below it. The local add numbers and places the charts in call
 * order, so one inserted in the middle shifts the id and anchor of all that follow. Small helpers
 * return fresh series for each chart, which lets a variant change its own copy.
 */
#pragma once
// The fixture workbook of the golden pictures: one chart of every kind and the variants that
// matter (combos with a secondary axis, each legend position, each trend-line kind, 100 %
// stacks with negatives, a crowded legend), over one sheet of data. The checked-in
// tests/data/charts.json is this book, written by the golden test when CW_UPDATE_GOLDENS is set.

#include <string>

#include "book.h"
#include "cellwright_model/features.h"

namespace cellwright_chart::testing {

using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::LegendPos;
using cellwright_model::features::Series;
using cellwright_model::features::Trendline;
using cellwright_model::features::TrendlineKind;

// A name is either a reference such as =B1 or a text in its own quotes, such as "Measured" with
// the quotes included. The categories are always set here, whatever text is passed; a chart that
// should have none resets them afterwards, as the histogram does.
inline Series fixture_series(std::string values, std::string name, std::string categories) {
  Series s;
  s.values = std::move(values);
  s.name = std::move(name);
  s.categories = std::move(categories);
  return s;
}

inline Workbook fixture_book() {
  Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  // West is below zero in January and April, which gives the stacked and 100 % charts negative
  // parts to place.
  const double north[] = {12, 15, 14, 18, 21, 24}, south[] = {9, 11, 8, 13, 12, 16},
               west[] = {-4, 6, 7, -2, 9, 11};
  text(wb, "A1", "Month");
  text(wb, "B1", "North");
  text(wb, "C1", "South");
  text(wb, "D1", "West");
  for (int i = 0; i < 6; ++i) {
    const std::string r = std::to_string(i + 2);
    text(wb, "A" + r, months[i]);
    num(wb, "B" + r, north[i]);
    num(wb, "C" + r, south[i]);
    num(wb, "D" + r, west[i]);
  }
  // Scatter, bubble and trend data in F:H, the box plot in J, the waterfall in L:M, OHLC in O:R.
  const double xs[] = {1, 2, 3, 4, 5, 6, 7, 8}, ys[] = {2.1, 3.9, 6.2, 8.1, 9.8, 12.2, 14.1, 15.8},
               sizes[] = {3, 1, 4, 1, 5, 9, 2, 6};
  for (int i = 0; i < 8; ++i) {
    const std::string r = std::to_string(i + 2);
    num(wb, "F" + r, xs[i]);
    num(wb, "G" + r, ys[i]);
    num(wb, "H" + r, sizes[i]);
  }
  // The 100 lies far from the other nine values, 1 to 9, and stands in the middle of the list, so
  // the data is not in sorted order.
  const double box[] = {1, 2, 3, 4, 100, 5, 6, 7, 8, 9};
  for (int i = 0; i < 10; ++i) num(wb, "J" + std::to_string(i + 2), box[i]);
  const char* steps[] = {"Start", "Sales", "Costs", "Tax", "Total"};
  // The running sum goes 10, 18, 13, 11, and the last step adds 0, leaving 11 at "Total".
  const double flow[] = {10, 8, -5, -2, 0};
  for (int i = 0; i < 5; ++i) {
    text(wb, "L" + std::to_string(i + 2), steps[i]);
    num(wb, "M" + std::to_string(i + 2), flow[i]);
  }
  // In each row the low is the smallest and the high the largest of the four prices. Rows 1, 3 and
  // 4 close above their opening and rows 2 and 5 below it, so both directions occur.
  const double o[] = {10, 12, 11, 13, 15}, h[] = {13, 14, 14, 16, 17}, l[] = {9, 10, 10, 12, 13},
               c[] = {12, 11, 13, 15, 14};
  for (int i = 0; i < 5; ++i) {
    const std::string r = std::to_string(i + 2);
    num(wb, "O" + r, o[i]);
    num(wb, "P" + r, h[i]);
    num(wb, "Q" + r, l[i]);
    num(wb, "R" + r, c[i]);
  }

  auto& charts = wb.sheet_mut(0)->charts;
  std::uint32_t id = 1;
  // Appends a chart and returns a reference to it for settings that have no parameter. Use that
  // reference before the next call, since a further push_back may move the stored charts.
  auto add = [&](ChartKind kind, std::vector<Series> series, std::optional<std::string> title,
                 LegendPos legend = LegendPos::Right, float w = 360, float h = 240) -> Chart& {
    Chart ch;
    ch.id = id++;
    ch.kind = kind;
    ch.series = std::move(series);
    ch.title = std::move(title);
    ch.legend = legend;
    // Charts are spaced 14 apart from 10: id 1 gets 10, id 2 gets 24, id 3 gets 38. The id must
    // already be set when this runs.
    ch.anchor.cell = {static_cast<std::uint32_t>(10 + 14 * (ch.id - 1)), 0};
    ch.anchor.width = w;
    ch.anchor.height = h;
    charts.push_back(std::move(ch));
    return charts.back();
  };
  // Categories are the same A2:A7 for all three series, and each name is read from the header cell
  // above its values.
  auto regions = [] {
    return std::vector<Series>{fixture_series("B2:B7", "=B1", "A2:A7"),
                               fixture_series("C2:C7", "=C1", "A2:A7"),
                               fixture_series("D2:D7", "=D1", "A2:A7")};
  };
  auto north_only = [] { return std::vector<Series>{fixture_series("B2:B7", "=B1", "A2:A7")}; };

  for (ChartKind k :
       {ChartKind::ColumnClustered, ChartKind::ColumnStacked, ChartKind::ColumnStacked100,
        ChartKind::BarClustered, ChartKind::BarStacked, ChartKind::BarStacked100, ChartKind::Line,
        ChartKind::LineMarkers, ChartKind::LineStacked, ChartKind::Area, ChartKind::AreaStacked,
        ChartKind::Radar}) {
    add(k, regions(), "Sales by region");
  }
  // These kinds get a single series and no title, and their data labels are switched on through
  // the returned reference.
  for (ChartKind k : {ChartKind::Pie, ChartKind::Doughnut, ChartKind::Sunburst, ChartKind::Treemap,
                      ChartKind::Funnel}) {
    add(k, north_only(), std::nullopt).data_labels = true;
  }
  add(ChartKind::Scatter, {fixture_series("G2:G9", "\"Measured\"", "F2:F9")}, "Scatter");
  add(ChartKind::ScatterLines, {fixture_series("G2:G9", "\"Measured\"", "F2:F9")}, "Lines")
      .series[0]
      .smooth = true;
  {
    Series s = fixture_series("G2:G9", "\"Growth\"", "F2:F9");
    s.bubble_sizes = "H2:H9";
    add(ChartKind::Bubble, {s}, "Bubbles");
  }
  // The reset leaves the histogram's series without categories at all, rather than with a text
  // set.
  add(ChartKind::Histogram, {fixture_series("J2:J11", "\"Spread\"", "")}, std::nullopt)
      .series[0]
      .categories.reset();
  add(ChartKind::Waterfall, {fixture_series("M2:M6", "\"Bridge\"", "L2:L6")}, "Bridge")
      .data_labels = true;
  add(ChartKind::BoxWhisker,
      {fixture_series("J2:J11", "\"Spread\"", ""), fixture_series("B2:B7", "=B1", "")}, "Spread");
  // The series come in the order open, high, low, close. Five prices go with the first five
  // months, hence A2:A6.
  add(ChartKind::Stock,
      {fixture_series("O2:O6", "\"Open\"", "A2:A6"), fixture_series("P2:P6", "\"High\"", "A2:A6"),
       fixture_series("Q2:Q6", "\"Low\"", "A2:A6"), fixture_series("R2:R6", "\"Close\"", "A2:A6")},
      "Prices");
  {
    // One chart mixes three cases: the first series keeps no kind of its own, the second is set to
    // an area, and the third moves to the secondary axis. The third also writes its reference in
    // parentheses, so the list form of a reference is drawn as well.
    auto s = regions();
    s[2].secondary = true;
    s[2].values = "(D2:D7)";
    s[1].kind = ChartKind::Area;
    Chart& c = add(ChartKind::Combo, s, "Combo with a secondary axis");
    c.x_title = "Month";
    c.y_title = "Units";
  }
  // Each legend position.
  for (LegendPos p : {LegendPos::None, LegendPos::Bottom, LegendPos::Top, LegendPos::Left}) {
    add(ChartKind::ColumnClustered, regions(), "Legend", p);
  }
  // 100 % stacks with negatives, labelled.
  add(ChartKind::ColumnStacked100, regions(), "Shares", LegendPos::Bottom).data_labels = true;
  add(ChartKind::BarStacked100, regions(), "Shares", LegendPos::Top).data_labels = true;
  // Each trend-line kind, with its equation and R².
  {
    // One series collects all six trend lines, so they are drawn together over the same points.
    Series s = fixture_series("G2:G9", "\"Measured\"", "F2:F9");
    const TrendlineKind kinds[] = {TrendlineKind::of(TrendlineKind::Type::Linear),
                                   TrendlineKind::of(TrendlineKind::Type::Exponential),
                                   TrendlineKind::of(TrendlineKind::Type::Logarithmic),
                                   TrendlineKind::polynomial(3),
                                   TrendlineKind::of(TrendlineKind::Type::Power),
                                   TrendlineKind::moving_average(3)};
    for (const auto& k : kinds) {
      Trendline t;
      t.kind = k;
      // Only the linear and power lines show an equation, and only the linear one shows R² and
      // runs forward. The polynomial is the dashed one.
      t.display_equation =
          k.type == TrendlineKind::Type::Linear || k.type == TrendlineKind::Type::Power;
      t.display_r_squared = k.type == TrendlineKind::Type::Linear;
      t.forward = k.type == TrendlineKind::Type::Linear ? 2 : 0;
      t.dash = k.type == TrendlineKind::Type::Polynomial
                   ? cellwright_model::features::LineDash::Dash
                   : cellwright_model::features::LineDash::Solid;
      s.trendlines.push_back(t);
    }
    add(ChartKind::Scatter, {s}, "Trend lines", LegendPos::Bottom, 420, 300);
    Series col = fixture_series("B2:B7", "=B1", "A2:A7");
    // Index 0 is the linear line because kinds starts with it; reordering that list changes this
    // chart too.
    col.trendlines = {s.trendlines[0]};
    add(ChartKind::ColumnClustered, {col}, std::nullopt, LegendPos::Bottom);
  }
  // Forty series on a right legend in a plot 92 high: six shown.
  {
    // All forty series read the same cells and differ only in their names, so the legend is what
    // this chart puts under pressure.
    std::vector<Series> many;
    for (int i = 0; i < 40; ++i)
      many.push_back(
          fixture_series("B2:B7", "\"Series number " + std::to_string(i + 1) + "\"", "A2:A7"));
    add(ChartKind::LineMarkers, many, "", LegendPos::Right, 300, 100);
  }
  return wb;
}

}  // namespace cellwright_chart::testing
