// In-cell sparklines.

#include <gtest/gtest.h>

#include <cmath>

#include "book.h"
#include "cellwright_chart/sparkline.h"

namespace cellwright_chart::sparkline {
namespace {

using Kind = cellwright_model::features::SparklineKind;
using Opt = std::optional<double>;
constexpr Rgba kBlue{43, 124, 211, 255};

template <class T>
std::vector<const T*> all(const std::vector<Prim>& prims) {
  std::vector<const T*> out;
  for (const auto& p : prims)
    if (const T* q = p.as<T>()) out.push_back(q);
  return out;
}

TEST(ChartSparkline, NothingWithoutRoomOrNumbers) {
  EXPECT_TRUE(render_sparkline(Kind::Line, {1, 2}, kBlue, false, 0.5f, 20).empty());
  EXPECT_TRUE(render_sparkline(Kind::Line, {1, 2}, kBlue, false, 20, 2e6f).empty());
  EXPECT_TRUE(render_sparkline(Kind::Column, {std::nullopt, NAN}, kBlue, false, 50, 20).empty());
  EXPECT_TRUE(render_sparkline(Kind::Column, {}, kBlue, false, 50, 20).empty());
}

TEST(ChartSparkline, LinesMarkersAndConstants) {
  // One value: one marker in the middle whatever the flag.
  auto p = render_sparkline(Kind::Line, {5}, kBlue, false, 50, 20);
  ASSERT_EQ(all<Prim::Circle>(p).size(), 1u);
  EXPECT_EQ(all<Prim::Circle>(p)[0]->cx, 25);
  EXPECT_EQ(all<Prim::Circle>(p)[0]->cy, 10);
  // A 20-high cell: inset 2 and markers of radius 1.6; a constant line at mid-height.
  p = render_sparkline(Kind::Line, {3, 3, 3}, kBlue, true, 50, 20);
  const auto lines = all<Prim::Line>(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->points.front(), (Point{2, 10}));
  EXPECT_EQ(lines[0]->points.back(), (Point{48, 10}));
  EXPECT_EQ(lines[0]->width, 1.25f);
  EXPECT_FLOAT_EQ(all<Prim::Circle>(p).at(0)->r, 1.6f);
  // A 40-high cell: markers of radius 3, more than the inset of 2, so the points stand in by
  // the radius and the markers at the edges, the first, last, high and low, are drawn whole.
  for (const bool markers : {true, false}) {
    SCOPED_TRACE(markers ? "every point marked" : "only the ends marked, by their colours");
    cellwright_chart::sparkline::Options marked;
    marked.first = kBlue;
    marked.last = kBlue;
    marked.high = kBlue;
    marked.low = kBlue;
    p = render_sparkline(Kind::Line, {1, 5, 3, 2}, kBlue, markers, 60, 40, marked);
    const auto circles = all<Prim::Circle>(p);
    ASSERT_EQ(circles.size(), markers ? 4u : 3u);
    for (const auto* c : circles) EXPECT_FLOAT_EQ(c->r, 3) << c->cx << "," << c->cy;
    EXPECT_EQ(all<Prim::Line>(p).at(0)->points.front(), (Point{3, 37}));
    EXPECT_FLOAT_EQ(circles[1]->cy, 3);
    EXPECT_FLOAT_EQ(circles.back()->cx, 57);
  }
  // Without markers the line keeps the inset of 2.
  p = render_sparkline(Kind::Line, {1, 5, 3, 2}, kBlue, false, 60, 40);
  EXPECT_TRUE(all<Prim::Circle>(p).empty());
  EXPECT_EQ(all<Prim::Line>(p).at(0)->points.front(), (Point{2, 38}));
  // Gaps split the line.
  p = render_sparkline(Kind::Line, {1, 2, std::nullopt, 3, 4}, kBlue, false, 50, 20);
  EXPECT_EQ(all<Prim::Line>(p).size(), 2u);
  EXPECT_TRUE(all<Prim::Circle>(p).empty());
}

TEST(ChartSparkline, ColumnsAndWinLoss) {
  auto p = render_sparkline(Kind::Column, {3, -2, 0}, kBlue, false, 60, 20);
  auto bars = all<Prim::Rect>(p);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->fill, kBlue);
  EXPECT_EQ(bars[1]->fill, kNegative);
  // Zero line at 2 + 16 × 3/5; the 3 bar reaches the inset at the top, −2 hangs below.
  const float zero = 2 + 16 * 3.0f / 5;
  EXPECT_FLOAT_EQ(bars[0]->y, 2);
  EXPECT_FLOAT_EQ(bars[0]->y + bars[0]->h, zero);
  EXPECT_FLOAT_EQ(bars[1]->y, zero);
  EXPECT_FLOAT_EQ(bars[2]->h, 0.5f);
  EXPECT_FLOAT_EQ(bars[2]->y, zero);

  p = render_sparkline(Kind::WinLoss, {3, -2, 0}, kBlue, false, 60, 20);
  bars = all<Prim::Rect>(p);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_FLOAT_EQ(bars[0]->h, bars[1]->h);
  EXPECT_EQ(bars[1]->fill, kNegative);
}

// A group's kept options as a file gives them.
cellwright_model::features::SparklineGroup group(std::string attrs, std::string elements) {
  cellwright_model::features::SparklineGroup g;
  g.attrs = std::move(attrs);
  g.elements = std::move(elements);
  return g;
}

// The group's options, read from its kept text, reach the drawing: marked points take their
// colours by precedence, the axis sits at zero, and the line has the group's weight.
TEST(ChartSparkline, GroupOptionsAreDrawn) {
  constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 128, 0, 255}, kGold{255, 192, 0, 255},
      kPurple{112, 48, 160, 255}, kGrey{128, 128, 128, 255}, kAxis{0, 0, 255, 255};
  const std::string colours =
      R"(<x14:colorSeries rgb="FF2B7CD3"/><x14:colorNegative rgb="FF808080"/>)"
      R"(<x14:colorAxis rgb="FF0000FF"/><x14:colorMarkers rgb="FF7030A0"/>)"
      R"(<x14:colorFirst rgb="FFFFC000"/><x14:colorLast rgb="FF008000"/>)"
      R"(<x14:colorHigh rgb="FFFF0000"/><x14:colorLow theme="5" tint="0"/>)";
  const auto theme = cellwright_model::style::Theme::default_theme();
  const auto low_rgb = cellwright_model::style::Color::theme(5).resolve(theme).value();
  const Rgba kLow{low_rgb.r, low_rgb.g, low_rgb.b, 255};
  struct Case {
    const char* name;
    Kind kind;
    std::string attrs;
    std::vector<Opt> values;
    bool markers;
    std::vector<Rgba> fills;  // of the bars, or of the markers of a line, in order
    float line_weight;        // of the line sparkline's line
    std::optional<float> axis_y;
  };
  // 60 × 20 box: inset 2, inner height 16.
  const std::vector<Case> cases = {
      {"column high, low and negative: high over negative, low over negative",
       Kind::Column,
       R"( high="1" low="1" negative="1")",
       {4, -1, 2, -3},
       false,
       {kRed, kGrey, kBlue, kLow},
       0,
       std::nullopt},
      {"column first and last over negative; no negative red once the group says no",
       Kind::Column,
       R"( first="1" last="1" negative="0")",
       {-1, -2, 3, -4},
       false,
       {kGold, kBlue, kBlue, kGreen},
       0,
       std::nullopt},
      {"win/loss high point by its value, axis at the middle",
       Kind::WinLoss,
       R"( high="1" negative="1" displayXAxis="1")",
       {1, 5, -2},
       false,
       {kBlue, kRed, kGrey},
       0,
       2 + 8.0f},
      {"column over values straddling zero: axis at zero, bars from it",
       Kind::Column,
       R"( displayXAxis="1")",
       {3, -1},
       false,
       {kBlue, kNegative},
       0,
       2 + 16 * 3.0f / 4},
      {"line markers in their colour, first and last over them, weight kept",
       Kind::Line,
       R"( markers="1" first="1" last="1" lineWeight="2.25")",
       {1, 3, 2, 4},
       true,
       {kGold, kPurple, kPurple, kGreen},
       2.25f,
       std::nullopt},
      {"line without markers marks only its high, low and negative points",
       Kind::Line,
       R"( high="1" low="1" negative="1" displayXAxis="1")",
       {2, -1, -2, 6},
       false,
       {kGrey, kLow, kRed},
       1.25f,
       2 + 16 * 6.0f / 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto g = group(c.attrs, colours);
    const auto p =
        render_sparkline(c.kind, c.values, kBlue, c.markers, 60, 20, options_of(&g, theme, kBlue));
    std::vector<Rgba> fills;
    if (c.kind == Kind::Line) {
      for (const auto* m : all<Prim::Circle>(p)) fills.push_back(m->fill.value());
    } else {
      for (const auto* b : all<Prim::Rect>(p)) fills.push_back(b->fill.value());
    }
    EXPECT_EQ(fills, c.fills);
    std::vector<const Prim::Line*> axes, series;
    for (const auto* l : all<Prim::Line>(p)) (l->color == kAxis ? axes : series).push_back(l);
    if (c.kind == Kind::Line) {
      ASSERT_EQ(series.size(), 1u);
      EXPECT_FLOAT_EQ(series[0]->width, c.line_weight);
    }
    ASSERT_EQ(axes.size(), c.axis_y ? 1u : 0u);
    if (c.axis_y) {
      EXPECT_FLOAT_EQ(axes[0]->points.front().y, *c.axis_y);
      EXPECT_FLOAT_EQ(axes[0]->points.back().y, *c.axis_y);
      EXPECT_FLOAT_EQ(axes[0]->points.front().x, 2);
      EXPECT_FLOAT_EQ(axes[0]->points.back().x, 58);
      // Bars stand on the axis, above it or hanging below.
      for (const auto* b : all<Prim::Rect>(p))
        EXPECT_TRUE(b->y == *c.axis_y || b->y + b->h == *c.axis_y) << b->y << " " << b->h;
    }
  }
  // Values that do not straddle zero give a line no axis.
  const auto g = group(R"( displayXAxis="1")", colours);
  const auto p =
      render_sparkline(Kind::Line, {1, 2, 3}, kBlue, false, 60, 20, options_of(&g, theme, kBlue));
  for (const auto* l : all<Prim::Line>(p)) EXPECT_NE(l->color, kAxis);
  // A sparkline without a group draws as one made here: negative bars red, no axis.
  const auto plain = render_sparkline(Kind::Column, {3, -1}, kBlue, false, 60, 20,
                                      options_of(nullptr, theme, kBlue));
  ASSERT_EQ(all<Prim::Rect>(plain).size(), 2u);
  EXPECT_EQ(all<Prim::Rect>(plain)[1]->fill, kNegative);
  EXPECT_TRUE(all<Prim::Line>(plain).empty());
}

// Points equal to the expected ones within a thousandth of a unit.
void expect_points(const std::vector<Point>& got, const std::vector<Point>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << "point " << i;
  }
}

// The group's empty-cell, axis and direction options: a 60 × 20 box, inset 2, inner 56 × 16.
TEST(ChartSparkline, EmptyCellsAxisEndsAndDirectionFollowTheGroup) {
  const auto theme = cellwright_model::style::Theme::default_theme();
  // The drawing last made, kept for the pointers into it.
  std::vector<Prim> drawn;
  const auto draw = [&](Kind kind, std::string attrs,
                        std::vector<Opt> values) -> const std::vector<Prim>& {
    const auto g = group(std::move(attrs), "");
    drawn = render_sparkline(kind, values, kBlue, false, 60, 20, options_of(&g, theme, kBlue));
    return drawn;
  };
  const std::vector<Opt> gappy = {1, std::nullopt, 3};
  // Gaps split the line; zero draws the empty cell at 0, the line's lowest point; span joins
  // the points either side of it.
  auto lines = all<Prim::Line>(draw(Kind::Line, R"( displayEmptyCellsAs="gap")", gappy));
  EXPECT_TRUE(lines.empty());
  lines = all<Prim::Line>(draw(Kind::Line, R"( displayEmptyCellsAs="zero")", gappy));
  ASSERT_EQ(lines.size(), 1u);
  expect_points(lines[0]->points, {{2, 2 + 16 * 2 / 3.0f}, {30, 18}, {58, 2}});
  lines = all<Prim::Line>(draw(Kind::Line, R"( displayEmptyCellsAs="span")", gappy));
  ASSERT_EQ(lines.size(), 1u);
  expect_points(lines[0]->points, {{2, 18}, {58, 2}});

  // Custom ends: 0 .. 8 puts 2 a quarter of the way up and 4 at half height.
  lines = all<Prim::Line>(
      draw(Kind::Line, R"( manualMin="0" manualMax="8" minAxisType="custom" maxAxisType="custom")",
           {2, 4}));
  ASSERT_EQ(lines.size(), 1u);
  expect_points(lines[0]->points, {{2, 14}, {58, 10}});
  // Custom values the group does not use (individual ends) change nothing.
  lines = all<Prim::Line>(draw(Kind::Line, R"( manualMin="0" manualMax="8")", {2, 4}));
  expect_points(lines.at(0)->points, {{2, 18}, {58, 2}});
  // Columns against custom ends, each case's first bar reaching half-way up (y 10 .. 18).
  struct Bars {
    const char* name;
    std::string attrs;
    std::vector<Opt> values;
  };
  const std::vector<Bars> columns = {
      {"5 of a custom maximum 10, the 20 after it cut at the top",
       R"( manualMax="10" maxAxisType="custom")",
       {5, 20}},
      {"a custom minimum above zero: 4 of 3 .. 5 stands on the bottom",
       R"( manualMin="3" manualMax="5" minAxisType="custom" maxAxisType="custom")",
       {4, 5}},
      {"ends that cross are not used: 4 of 0 .. 8 on zero",
       R"( manualMin="9" manualMax="1" minAxisType="custom" maxAxisType="custom")",
       {4, 8}},
  };
  for (const Bars& c : columns) {
    SCOPED_TRACE(c.name);
    const auto bars = all<Prim::Rect>(draw(Kind::Column, c.attrs, c.values));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FLOAT_EQ(bars[0]->y, 10);
    EXPECT_FLOAT_EQ(bars[0]->y + bars[0]->h, 18);
    EXPECT_FLOAT_EQ(bars[1]->y, 2);
  }

  // Right to left: the first value's bar stands at the right edge, a line starts there.
  auto bars = all<Prim::Rect>(draw(Kind::Column, R"( rightToLeft="1")", {1, 2}));
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_FLOAT_EQ(bars[0]->x, 58 - 2.8f - 22.4f);
  EXPECT_GT(bars[0]->x, bars[1]->x);
  lines = all<Prim::Line>(draw(Kind::Line, R"( rightToLeft="1")", {1, 3}));
  ASSERT_EQ(lines.size(), 1u);
  expect_points(lines[0]->points, {{58, 18}, {2, 2}});
}

// Sparklines drawn in a sheet: hidden rows and columns leave their data out unless the group
// shows them, a group with the same axis for all draws every member on the widest range, and
// a date axis spaces the points by their dates.
TEST(ChartSparkline, SheetDataHiddenCellsAndOneAxisForTheGroup) {
  using cellwright_model::features::Sparkline;
  using cellwright_model::features::SparklineGroup;
  testing::Workbook wb;  // its one sheet, Sheet1
  auto* sheet = wb.sheet_mut(0);
  for (int c = 0; c < 3; ++c) {
    testing::num(wb, std::string(1, static_cast<char>('A' + c)) + "1", c + 1);        // 1 2 3
    testing::num(wb, std::string(1, static_cast<char>('A' + c)) + "2", 2 * (c + 1));  // 2 4 6
  }
  sheet->cols[1].hidden = true;  // B
  const auto member = [&](std::string source, std::uint32_t row,
                          std::shared_ptr<const SparklineGroup> g) {
    Sparkline sp;
    sp.source = std::move(source);
    sp.cell = {row, 4};
    sp.group = std::move(g);
    return sp;
  };
  // What the data evaluates to, cell by cell, as the callers give it.
  const auto evaluated = [&](std::size_t i) {
    const auto r = cellwright_core::addr::RangeRef::parse(sheet->sparklines[i].source).value();
    std::vector<Opt> out;
    for (std::uint32_t c = r.start.col; c <= r.end.col; ++c)
      out.push_back(sheet->value(r.start.row, c).as_number());
    return out;
  };
  const auto points = [&](std::size_t i) {
    const auto prims = render_in_sheet(wb, 0, *sheet, i, kBlue, 60, 20, evaluated);
    const auto lines = all<Prim::Line>(prims);
    return lines.empty() ? std::vector<Point>{} : lines[0]->points;
  };
  const auto make = [](std::string attrs) {
    return std::make_shared<const SparklineGroup>(group(std::move(attrs), ""));
  };
  // Hidden B: two points, 1 and 3; shown, three.
  sheet->sparklines = {member("A1:C1", 0, make(""))};
  expect_points(points(0), {{2, 18}, {58, 2}});
  sheet->sparklines = {member("A1:C1", 0, make(R"( displayHidden="1")"))};
  EXPECT_EQ(points(0).size(), 3u);
  // The same axis for all: row 1 (1 .. 3) drawn on 1 .. 6, as its group's row 2 is.
  sheet->cols[1].hidden = false;
  const auto same = make(R"( minAxisType="group" maxAxisType="group")");
  sheet->sparklines = {member("A1:C1", 0, same), member("A2:C2", 1, same),
                       member("A1:A1", 2, make(""))};
  const auto y = [](double v) { return static_cast<float>(2 + 16 - 16 * (v - 1) / 5); };
  expect_points(points(0), {{2, y(1)}, {30, y(2)}, {58, y(3)}});
  expect_points(points(1), {{2, y(2)}, {30, y(4)}, {58, y(6)}});
  // Drawing the members one by one with the ends kept works them out once for the group.
  GroupExtents kept;
  std::size_t asked = 0;
  const auto counted = [&](std::size_t i) {
    ++asked;
    return evaluated(i);
  };
  for (std::size_t i = 0; i < 2; ++i)
    render_in_sheet(wb, 0, *sheet, i, kBlue, 60, 20, counted, &kept);
  EXPECT_EQ(asked, 2u + 2u);  // both members once for the ends, then each one's own values
  EXPECT_EQ(kept.at(same.get()), (std::pair<double, double>(1, 6)));
  // Each on its own axis otherwise.
  sheet->sparklines[0].group = make("");
  expect_points(points(0), {{2, 18}, {30, 10}, {58, 2}});

  // A date axis: days 100, 101 and 107 in row 3 put the middle point a seventh of the way.
  for (int c = 0; c < 3; ++c)
    testing::num(wb, std::string(1, static_cast<char>('A' + c)) + "3", c == 2 ? 107 : 100 + c);
  auto dated = group(R"( dateAxis="1")", "");
  dated.date_range = "Sheet1!A3:C3";
  sheet->sparklines = {member("A1:C1", 0, std::make_shared<const SparklineGroup>(dated))};
  expect_points(points(0), {{2, 18}, {2 + 56 / 7.0f, 10}, {58, 2}});
  // Columns: one slot of 56 / 8 for each of the eight days, bars in the slots of their days.
  sheet->sparklines[0].kind = Kind::Column;
  const auto prims = render_in_sheet(wb, 0, *sheet, 0, kBlue, 60, 20, evaluated);
  const auto bars = all<Prim::Rect>(prims);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_NEAR(bars[0]->w, 0.8f * 7, 1e-4);
  EXPECT_NEAR(bars[1]->x, 2 + 7 + 0.7f, 1e-4);
  EXPECT_NEAR(bars[2]->x, 2 + 7 * 7 + 0.7f, 1e-4);
  // Dates that are not numbers space the points evenly.
  testing::text(wb, "A3", "soon");
  testing::text(wb, "B3", "later");
  testing::text(wb, "C3", "last");
  sheet->sparklines[0].kind = Kind::Line;
  expect_points(points(0), {{2, 18}, {30, 10}, {58, 2}});
  // Without the flag the kept range is not used.
  dated.attrs.clear();
  sheet->sparklines = {member("A1:C1", 0, std::make_shared<const SparklineGroup>(dated))};
  expect_points(points(0), {{2, 18}, {30, 10}, {58, 2}});
}

TEST(ChartSparkline, LongRunsAreThinnedAndStayInTheBox) {
  std::vector<Opt> v;
  for (int i = 0; i < 200000; ++i) v.push_back(i % 2 ? 1e308 : -1e308);
  const auto p = render_sparkline(Kind::Line, v, kBlue, true, 100, 20);
  const auto lines = all<Prim::Line>(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0]->points.size(), 4000u);
  EXPECT_LT(all<Prim::Circle>(p).size(), 1000u);
  for (const auto* l : lines)
    for (Point q : l->points) {
      EXPECT_GE(q.y, 0);
      EXPECT_LE(q.y, 20);
    }
}

}  // namespace
}  // namespace cellwright_chart::sparkline
