// The render entry, legend and each chart family's worked examples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>

#include "book.h"
#include "cellwright_core/date.h"
#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "test_measure.h"

namespace cellwright_chart::render {
namespace {

using cellwright_model::features::ChartKind;
using cellwright_model::features::LegendPos;
using testing::FixedMeasure;
using Opt = std::optional<double>;

SeriesData series(std::string name, std::vector<Opt> values, Rgba colour = Rgba::rgb(0x156082)) {
  SeriesData s;
  s.name = std::move(name);
  s.values = std::move(values);
  s.color = colour;
  return s;
}

Chart chart(ChartKind kind, LegendPos legend = LegendPos::None) {
  Chart c;
  c.kind = kind;
  c.legend = legend;
  c.gridlines = false;
  return c;
}

template <class T>
std::vector<const T*> all(const std::vector<Prim>& prims) {
  std::vector<const T*> out;
  for (const auto& p : prims)
    if (const T* q = p.as<T>()) out.push_back(q);
  return out;
}

std::vector<std::string> texts(const std::vector<Prim>& prims) {
  std::vector<std::string> out;
  for (const auto* t : all<Prim::Text>(prims)) out.push_back(t->text);
  return out;
}

bool has_text(const std::vector<Prim>& prims, std::string_view s) {
  for (const auto& t : texts(prims))
    if (t == s) return true;
  return false;
}

std::vector<Prim> draw(const Chart& c, const ChartData& d, float W = 400, float H = 300) {
  return render(c, d, FixedMeasure(), W, H);
}

TEST(ChartRender, DegenerateBoxesGiveNothing) {
  ChartData d;
  d.series = {series("S", {1, 2})};
  for (auto [w, h] : {std::pair{0.5f, 100.0f}, {100.0f, 2e7f}, {NAN, 100.0f}})
    EXPECT_TRUE(draw(chart(ChartKind::ColumnClustered), d, w, h).empty()) << w << " " << h;
  EXPECT_FALSE(draw(chart(ChartKind::ColumnClustered), d, 1, 1).empty());
}

TEST(ChartRender, TitleFromRecordOrSingleSeries) {
  ChartData d;
  d.series = {series("Only", {1, 2})};
  Chart c = chart(ChartKind::ColumnClustered);
  auto prims = draw(c, d, 200, 100);
  const auto* bg = prims.at(0).as<Prim::Rect>();
  EXPECT_EQ(bg->fill, kWhite);
  EXPECT_EQ(bg->stroke, (Stroke{kBorder, 1}));
  const auto* title = all<Prim::Text>(prims).at(0);
  EXPECT_EQ(title->text, "Only");
  EXPECT_EQ(title->size, 12);  // 0.12 × 100
  EXPECT_EQ(title->y, 4);      // pad of a 200 × 100 chart
  c.title = "   ";
  EXPECT_FALSE(has_text(draw(c, d, 200, 100), "Only"));
  c.title = "  Sales ";
  EXPECT_TRUE(has_text(draw(c, d, 200, 100), "Sales"));
}

// A pie of two series whose first one's cells are all hidden draws the second one, as Excel
// and LibreOffice draw it, its slices in the palette's colours from the first on, as theirs:
// the first slice does not take the second series' place colour, which the second slice has
// too. A colour of the series' own still colours the first slice.
TEST(ChartRender, APieWhoseFirstSeriesIsHiddenColoursItsSlicesInTurn) {
  using cellwright_model::features::Series;
  testing::Workbook wb;
  for (int r = 2; r <= 4; ++r) {
    testing::num(wb, "B" + std::to_string(r), 1);
    testing::num(wb, "C" + std::to_string(r), 10 * (r - 1));
  }
  wb.sheet_mut(0)->cols[1].hidden = true;
  Chart c = chart(ChartKind::Pie, LegendPos::Right);
  c.series.resize(2);
  c.series[0].values = "Sheet1!$B$2:$B$4";
  c.series[1].values = "Sheet1!$C$2:$C$4";
  const auto theme = cellwright_model::style::Theme::default_theme();
  const auto fills = [&](const Chart& chart) {
    std::vector<Rgba> out;
    // The drawn primitives are held here: the arcs listed point into them.
    const auto prims = draw(chart, resolve::resolve(wb, 0, chart), 400, 300);
    for (const auto* a : all<Prim::Arc>(prims)) out.push_back(a->fill);
    return out;
  };
  const auto palette = [&](std::size_t i) { return resolve::series_color(theme, i); };
  const auto drawn = fills(c);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn, (std::vector<Rgba>{palette(0), palette(1), palette(2)}));
  c.series[1].color = cellwright_model::style::Color::rgb(0x123456);
  EXPECT_EQ(fills(c), (std::vector<Rgba>{Rgba{0x12, 0x34, 0x56, 255}, palette(1), palette(2)}));
  // Nothing hidden: the first series is drawn, its first slice in its place's colour.
  wb.sheet_mut(0)->cols.clear();
  c.series[1].color.reset();
  EXPECT_EQ(fills(c), (std::vector<Rgba>{palette(0), palette(1), palette(2)}));
}

// The automatic title of a chart of one drawn series is the series' own name: a series without
// one (no name, or a name cell that is empty) is listed as Series1 in the legend, and the chart
// stands untitled, as Excel shows it. A chart of two series whose other one is hidden is drawn
// the same way.
TEST(ChartRender, AnAutomaticTitleIsOnlyASeriesOwnName) {
  using cellwright_model::features::Series;
  testing::Workbook wb;
  testing::text(wb, "B1", "Sales");
  for (int r = 2; r <= 4; ++r) {
    testing::num(wb, "B" + std::to_string(r), r);
    testing::num(wb, "C" + std::to_string(r), r + 1);
  }
  wb.sheet_mut(0)->cols[2].hidden = true;
  const auto one = [](std::optional<std::string> name, std::string values = "Sheet1!$B$2:$B$4") {
    Series s;
    s.values = std::move(values);
    s.name = std::move(name);
    return s;
  };
  const struct {
    const char* what;
    std::vector<Series> series;
    const char* title;  // none: no title drawn
  } cases[] = {
      {"named", {one("Sheet1!$B$1")}, "Sales"},
      {"literal", {one("\"Own\"")}, "Own"},
      {"no name", {one(std::nullopt)}, nullptr},
      {"empty name cell", {one("Sheet1!$A$1")}, nullptr},
      {"hidden other, named", {one("Sheet1!$B$1"), one(std::nullopt, "Sheet1!$C$2:$C$4")},
       "Sales"},
      {"hidden other, no name", {one(std::nullopt), one("Sheet1!$B$1", "Sheet1!$C$2:$C$4")},
       nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (const LegendPos legend : {LegendPos::None, LegendPos::Right}) {
      Chart c = chart(ChartKind::ColumnClustered, legend);
      c.series = k.series;
      const ChartData d = resolve::resolve(wb, 0, c);
      const auto prims = draw(c, d, 400, 300);
      // The title is the one text at the top, centred.
      std::vector<std::string> tops;
      for (const auto* t : all<Prim::Text>(prims))
        if (t->h_align == 1 && t->v_align == 0 && t->y < 20) tops.push_back(t->text);
      EXPECT_EQ(tops, k.title ? std::vector<std::string>{k.title} : std::vector<std::string>{});
      if (legend == LegendPos::Right) {
        EXPECT_TRUE(has_text(prims, k.title ? k.title : "Series1"));
      }
    }
  }
}

// A title of several lines (as a file's paragraphs read) is drawn line under line, never as
// one text holding a line feed, and the plot starts below its last line; a small chart keeps
// the lines that fit three tenths of its height.
TEST(ChartRender, TitleOfSeveralLinesStandsLineUnderLine) {
  ChartData d;
  d.series = {series("Only", {1, 2})};
  struct Case {
    const char* title;
    float height;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"Main\nSub line", 240, {"Main", "Sub line"}},
      {" Sales \n 2024 \nby region", 240, {"Sales", "2024", "by region"}},
      {"One\n\nThree", 240, {"One", "", "Three"}},
      {"Main\nSub line\nMore", 100, {"Main"}},
      {"Single", 240, {"Single"}},
  };
  for (const Case& c : cases) {
    Chart ch = chart(ChartKind::ColumnClustered);
    ch.title = c.title;
    const auto prims = draw(ch, d, 400, c.height);
    const auto texts = all<Prim::Text>(prims);
    const float ts = std::clamp(0.12f * c.height, 4.0f, 14.0f);
    const float pad = std::clamp(0.04f * std::min(400.0f, c.height), 2.0f, 10.0f);
    // An empty line draws nothing but keeps its room.
    std::size_t k = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      if (c.lines[i].empty()) continue;
      ASSERT_LT(k, texts.size()) << c.title;
      EXPECT_EQ(texts[k]->text, c.lines[i]) << c.title;
      EXPECT_FLOAT_EQ(texts[k]->y, pad + 1.3f * ts * static_cast<float>(i)) << c.title;
      EXPECT_EQ(texts[k]->h_align, 1) << c.title;
      ++k;
    }
    const float below = pad + 1.3f * ts * static_cast<float>(c.lines.size());
    for (; k < texts.size(); ++k)
      EXPECT_GT(texts[k]->y, below) << c.title << ": " << texts[k]->text;
    for (const auto* t : texts) EXPECT_EQ(t->text.find('\n'), std::string::npos) << c.title;
  }
}

// Texts of cells that break into lines (a header typed with line breaks) stand on one line,
// each break a space: in the legend, on the category axis and in the axis titles, for columns
// and for a pie.
TEST(ChartRender, TextsOfSeveralLinesStandOnOneLine) {
  ChartData d;
  d.series = {series("Sales\n2024", {1, 2}), series("Cost\r\n2024", {2, 1})};
  d.categories = {"North\nEast", "South\rWest"};
  for (const ChartKind kind : {ChartKind::ColumnClustered, ChartKind::Pie}) {
    Chart c = chart(kind, LegendPos::Right);
    c.x_title = "Region\nof sale";
    c.y_title = "Amount\n(EUR)";
    const auto prims = draw(c, d, 600, 300);
    for (const auto* t : all<Prim::Text>(prims))
      EXPECT_EQ(t->text.find_first_of("\r\n"), std::string::npos) << t->text;
    EXPECT_TRUE(has_text(prims, kind == ChartKind::Pie ? "North East" : "Sales 2024"));
    EXPECT_TRUE(has_text(prims, kind == ChartKind::Pie ? "South West" : "Cost 2024"));
    if (kind != ChartKind::Pie) {
      EXPECT_TRUE(has_text(prims, "North East"));
      EXPECT_TRUE(has_text(prims, "Region of sale"));
      EXPECT_TRUE(has_text(prims, "Amount (EUR)"));
    }
  }
}

// The category axis's title stands beside the categories and the value axis's beside the
// values: at the foot and the left of columns, at the left and the foot of horizontal bars.
TEST(ChartRender, AxisTitlesStandBesideTheirAxes) {
  ChartData d;
  d.categories = {"a", "b"};
  d.series = {series("S", {1, 2})};
  const struct {
    ChartKind kind;
    const char *foot, *side;
  } cases[] = {{ChartKind::ColumnClustered, "Cats", "Vals"},
               {ChartKind::Line, "Cats", "Vals"},
               {ChartKind::BarClustered, "Vals", "Cats"},
               {ChartKind::BarStacked, "Vals", "Cats"},
               {ChartKind::BarStacked100, "Vals", "Cats"}};
  for (const auto& c : cases) {
    Chart ch = chart(c.kind);
    ch.x_title = "Cats";
    ch.y_title = "Vals";
    const auto prims = draw(ch, d, 400, 300);
    const Prim::Text* foot = nullptr;
    const Prim::Text* side = nullptr;
    for (const auto* t : all<Prim::Text>(prims)) {
      if (t->text != "Cats" && t->text != "Vals") continue;
      (t->rotation != 0 ? side : foot) = t;
    }
    ASSERT_TRUE(foot && side) << static_cast<int>(c.kind);
    EXPECT_EQ(foot->text, c.foot) << static_cast<int>(c.kind);
    EXPECT_GT(foot->y, 250) << static_cast<int>(c.kind);
    EXPECT_EQ(side->text, c.side) << static_cast<int>(c.kind);
    EXPECT_LT(side->x, 50) << static_cast<int>(c.kind);
  }
}

TEST(ChartLegend, EntriesByKind) {
  ChartData d;
  d.series = {series("A", {1, 2}), series("B", {3, 4})};
  d.categories = {"x", "y"};
  d.series[0].trendlines.emplace_back();
  d.series[0].trendlines[0].resolved_color = Rgba::rgb(0xFF0000);
  struct Case {
    ChartKind kind;
    std::vector<std::string> labels;
  } cases[] = {
      {ChartKind::ColumnClustered, {"A", "B", "Linear (A)"}},
      {ChartKind::ColumnStacked, {"A", "B"}},
      {ChartKind::Pie, {"x", "y"}},
      {ChartKind::Waterfall, {"Increase", "Decrease", "Total"}},
      {ChartKind::Funnel, {}},
      {ChartKind::Histogram, {}},
      {ChartKind::Stock, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& e : legend_entries(chart(c.kind, LegendPos::Right), d)) got.push_back(e.label);
    EXPECT_EQ(got, c.labels) << static_cast<int>(c.kind);
  }
  EXPECT_TRUE(legend_entries(chart(ChartKind::Line, LegendPos::None), d).empty());
  const auto swatches = legend_entries(chart(ChartKind::LineMarkers, LegendPos::Right), d);
  EXPECT_EQ(swatches[0].swatch, Swatch::LineMarker);
  EXPECT_EQ(swatches[2].swatch, Swatch::Line);
  EXPECT_EQ(swatches[2].color, Rgba::rgb(0xFF0000));
}

TEST(ChartLegend, ASeriesOfHiddenCellsIsLeftOutAndAHiddenNameStillNames) {
  // Series by rows: names in A1:A3, values in B:C; row 2 is hidden, and so is row 3's name
  // column A, which leaves row 3 plotted under its name.
  cellwright_model::workbook::Workbook wb;
  const char* names[] = {"North", "South", "West"};
  for (int r = 0; r < 3; ++r) {
    const std::string row = std::to_string(r + 1);
    testing::text(wb, "A" + row, names[r]);
    testing::num(wb, "B" + row, r + 1);
    testing::num(wb, "C" + row, r + 2);
  }
  auto* sheet = wb.sheet_mut(0);
  sheet->rows[1].hidden = true;
  sheet->cols[0].hidden = true;
  Chart c = chart(ChartKind::ColumnClustered, LegendPos::Right);
  for (int r = 0; r < 3; ++r) {
    cellwright_model::features::Series s;
    const std::string row = std::to_string(r + 1);
    s.name = "Sheet1!$A$" + row;
    s.values = "Sheet1!$B$" + row + ":$C$" + row;
    c.series.push_back(s);
  }
  const ChartData d = resolve::resolve(wb, 0, c);
  ASSERT_EQ(d.series.size(), 3u);  // the record's places stay, for the panes that list them
  EXPECT_EQ(d.series[2].name, "West");
  EXPECT_TRUE(d.series[1].hidden);
  EXPECT_FALSE(d.series[0].hidden);
  std::vector<std::string> legend;
  for (const auto& t : texts(draw(c, d)))
    if (t == "North" || t == "South" || t == "West") legend.push_back(t);
  EXPECT_EQ(legend, (std::vector<std::string>{"North", "West"}));
  // The bars of the two shown series only: two categories each.
  EXPECT_EQ(all<Prim::Rect>(draw(chart(ChartKind::ColumnClustered), d)).size(), 1u + 4u);
}

TEST(ChartLegend, RightLegendShowsTheRowsThatFit) {
  ChartData d;
  for (int i = 0; i < 40; ++i) d.series.push_back(series("S" + std::to_string(i), {1}));
  Chart c = chart(ChartKind::ColumnClustered, LegendPos::Right);
  c.title = "";
  // 100 high, pad 4: a plot box of 92 holds six rows of 14.4.
  const auto prims = draw(c, d, 300, 100);
  int shown = 0;
  for (const auto& t : texts(prims))
    if (t.size() >= 2 && t[0] == 'S' && std::isdigit(static_cast<unsigned char>(t[1]))) ++shown;
  EXPECT_EQ(shown, 6);
}

TEST(ChartLegend, BottomLegendDropsWhatItsRowsCannotHold) {
  ChartData d;
  for (int i = 0; i < 30; ++i)
    d.series.push_back(series("Long series name " + std::to_string(i), {1}));
  Chart c = chart(ChartKind::ColumnClustered, LegendPos::Bottom);
  c.title = "";
  const auto prims = draw(c, d, 300, 250);
  int shown = 0;
  for (const auto& t : texts(prims))
    if (t.rfind("Long", 0) == 0) ++shown;
  // ⌊0.3 × 230 / 14.4⌋ = 4 rows of two entries.
  EXPECT_EQ(shown, 8);
}

TEST(ChartFrame, AxisLineAtZeroOrTheMinimum) {
  const FixedMeasure m;
  for (auto [lo, hi, zero] : {std::tuple{-5.0, 20.0, 0.0}, {5.0, 20.0, 5.0}}) {
    Ctx ctx(m);
    const axis::Fmt fmt("General");
    const axis::Scale s{lo, hi, 5};
    const Box plot = frame(ctx, {0, 0, 300, 200}, CatAxis{{"a", "b"}, std::nullopt},
                           ValAxis{&fmt, s}, nullptr, false, false);
    const float want = plot.bottom() - plot.h * static_cast<float>((zero - lo) / (hi - lo));
    bool found = false;
    for (const auto* l : all<Prim::Line>(ctx.prims))
      if (l->color == kAxis && std::abs(l->points[0].y - want) < 1e-3) found = true;
    EXPECT_TRUE(found) << lo;
  }
}

// The category labels stand beside the axis line where it crosses zero (Excel's "next to
// axis"), at the foot or the top of the plot (its left or right for bars), or nowhere; beside a
// line inside the plot they leave no empty strip at its foot.
TEST(ChartFrame, CategoryLabelsStandWhereTheAxisSays) {
  using cellwright_model::features::TickLabels;
  const FixedMeasure m;
  const axis::Fmt fmt("General");
  const axis::Scale s{-10, 30, 10};
  const Box box{0, 0, 300, 200};
  for (const bool horizontal : {false, true}) {
    Box low_plot;
    for (const TickLabels at :
         {TickLabels::Low, TickLabels::NextTo, TickLabels::High, TickLabels::None}) {
      Ctx ctx(m);
      CatAxis cat{{"a", "b"}, std::nullopt};
      cat.position = at;
      const Box plot = frame(ctx, box, cat, ValAxis{&fmt, s}, nullptr, horizontal, false);
      if (at == TickLabels::Low) low_plot = plot;
      const float axis_y = plot.bottom() - plot.h * 0.25f;  // zero is a quarter up
      const float axis_x = plot.x + plot.w * 0.25f;
      const Prim::Text* label = nullptr;
      for (const auto* t : all<Prim::Text>(ctx.prims))
        if (t->text == "a") label = t;
      const std::string what = std::string(horizontal ? "bars " : "columns ") +
                               std::to_string(static_cast<int>(at));
      if (at == TickLabels::None) {
        EXPECT_FALSE(label) << what;
        continue;
      }
      ASSERT_TRUE(label) << what;
      if (!horizontal) {
        const float want = at == TickLabels::Low      ? plot.bottom() + 3
                           : at == TickLabels::NextTo ? axis_y + 3
                                                      : plot.y - 3;
        EXPECT_NEAR(label->y, want, 1e-3) << what;
        EXPECT_EQ(label->v_align, at == TickLabels::High ? 2 : 0) << what;
        EXPECT_LE(label->y + (at == TickLabels::High ? 0 : 12.6f), box.bottom()) << what;
        EXPECT_GE(label->y - (at == TickLabels::High ? 12.6f : 0), box.y) << what;
      } else {
        const float want = at == TickLabels::Low      ? plot.x - 4
                           : at == TickLabels::NextTo ? axis_x - 4
                                                      : plot.right() + 4;
        EXPECT_NEAR(label->x, want, 1e-3) << what;
        EXPECT_EQ(label->h_align, at == TickLabels::High ? 0 : 2) << what;
        // The label, 5 wide, stays inside the box on its side of the anchor.
        EXPECT_GE(label->x - (at == TickLabels::High ? 0 : 5), box.x) << what;
        EXPECT_LE(label->x + (at == TickLabels::High ? 5 : 0), box.right()) << what;
      }
      if (at == TickLabels::NextTo) {
        // Beside a line inside the plot the labels take none of the foot (the left for bars).
        if (!horizontal) {
          EXPECT_GT(plot.h, low_plot.h + 5) << what;
        } else {
          EXPECT_GT(plot.w, low_plot.w + 1) << what;
        }
      }
    }
  }
}

TEST(ChartFrame, TheWidestBarLabelIsShownWhole) {
  // A measure under which the widest label's width plus the margin's gap, less the gap again,
  // rounds below the width itself.
  struct Odd final : Measure {
    float text_width(std::string_view text, bool, float) const override {
      return text == "May" ? 10.03f : 5.0f * static_cast<float>(text.size()) / 3;
    }
  };
  ChartData d;
  d.categories = {"Jan", "May", "Jun"};
  d.series = {series("S", {1, 2, 3})};
  for (const ChartKind kind : {ChartKind::BarClustered, ChartKind::Funnel}) {
    Chart c = chart(kind);
    c.title = "";
    EXPECT_TRUE(has_text(render(c, d, Odd(), 400, 300), "May")) << static_cast<int>(kind);
  }
}

TEST(ChartFrame, CrowdedCategoryLabelsAreStrided) {
  const FixedMeasure m;
  Ctx ctx(m);
  CatAxis cat;
  for (int i = 0; i < 500; ++i) cat.labels.push_back(std::to_string(i));
  const axis::Fmt fmt("General");
  frame(ctx, {0, 0, 300, 200}, cat, ValAxis{&fmt, {0, 1, 0.2}}, nullptr, false, false);
  const auto t = texts(ctx.prims);
  // Six tick labels plus a strided share of the 500.
  EXPECT_LT(t.size(), 60u);
  EXPECT_GT(t.size(), 6u);
}

// Beside a zero line inside the plot, the category labels are drawn over the columns and bars
// that reach below it, so that a negative column hides none of them.
TEST(ChartCartesian, CategoryLabelsAreDrawnOverTheColumns) {
  for (const ChartKind kind : {ChartKind::ColumnClustered, ChartKind::BarClustered}) {
    ChartData d;
    d.categories = {"up", "down"};
    d.series = {series("S", {5, -3})};
    Chart c = chart(kind);
    c.title = "";
    const auto prims = draw(c, d);
    std::size_t last_bar = 0, label = 0;
    for (std::size_t i = 0; i < prims.size(); ++i) {
      if (const auto* r = prims[i].as<Prim::Rect>(); r && r->fill == Rgba::rgb(0x156082))
        last_bar = i;
      if (const auto* t = prims[i].as<Prim::Text>(); t && t->text == "down") label = i;
    }
    EXPECT_GT(label, last_bar) << static_cast<int>(kind);
  }
}

TEST(ChartCartesian, StackedPercentWithNegatives) {
  ChartData d;
  d.series = {series("A", {3}), series("B", {-1})};
  Chart c = chart(ChartKind::BarStacked100);
  const auto prims = draw(c, d);
  EXPECT_TRUE(has_text(prims, "-100%"));
  EXPECT_TRUE(has_text(prims, "100%"));
  const auto rects = all<Prim::Rect>(prims);
  ASSERT_EQ(rects.size(), 3u);  // background and two segments
  // Widths 0.75 and 0.25 of the half axis.
  EXPECT_NEAR(rects[1]->w / rects[2]->w, 3.0, 1e-3);
  EXPECT_NEAR(rects[1]->x, rects[2]->x + rects[2]->w, 1e-3);
}

TEST(ChartCartesian, ComboDrawsAreasThenColumnsThenLines) {
  ChartData d;
  d.series = {series("Col", {1, 2, 3}), series("Line", {2, 3, 1}), series("Area", {1, 1, 1})};
  d.series[0].kind = ChartKind::ColumnClustered;
  d.series[1].kind = ChartKind::Line;
  d.series[2].kind = ChartKind::Area;
  const auto prims = draw(chart(ChartKind::Combo), d);
  std::vector<char> order;
  for (const auto& p : prims) {
    if (p.as<Prim::Polygon>()) order.push_back('a');
    if (const auto* r = p.as<Prim::Rect>(); r && r->fill == d.series[0].color && r->w < 100)
      order.push_back('c');
    if (const auto* l = p.as<Prim::Line>(); l && l->width == 2.25f) order.push_back('l');
  }
  EXPECT_EQ(std::string(order.begin(), order.end()), "acccl");
}

TEST(ChartCartesian, SecondaryAxisOnlyBesidePrimarySeries) {
  ChartData d;
  d.series = {series("A", {1, 2}), series("B", {100, 200})};
  d.series[1].secondary = true;
  EXPECT_TRUE(has_text(draw(chart(ChartKind::Line), d), "250"));
  d.series[0].secondary = true;  // every series secondary: all on the primary axis
  const auto one_axis = draw(chart(ChartKind::Line), d);
  EXPECT_TRUE(has_text(one_axis, "250"));
  EXPECT_FALSE(has_text(one_axis, "2.5"));
}

// What one series' markers were drawn as: the primitive kind, how many, and the first one's
// fill, outline and width across.
struct MarkerDrawn {
  std::string shape;  // "circle", "rect", "polygon", "lines" or "none"
  std::size_t count = 0;
  Rgba fill;
  std::optional<Stroke> outline;
  float across = 0;
  friend bool operator==(const MarkerDrawn&, const MarkerDrawn&) = default;
};

std::ostream& operator<<(std::ostream& os, const MarkerDrawn& m) {
  auto hex = [](Rgba c) { return (c.r << 16) | (c.g << 8) | c.b; };
  os << m.shape << " x" << m.count << " fill " << std::hex << hex(m.fill);
  if (m.outline) os << " outline " << hex(m.outline->color) << std::dec << "/" << m.outline->width;
  return os << std::dec << " across " << m.across;
}

// The markers among a line chart's primitives: everything but its background, its 2.25-wide
// series line (2 on a radar) and the frame's thin lines of the axis colour.
MarkerDrawn markers_drawn(const std::vector<Prim>& prims) {
  MarkerDrawn m;
  m.shape = "none";
  auto take = [&](const char* shape, Rgba fill, std::optional<Stroke> outline, float across) {
    if (m.count++ == 0) {
      m.shape = shape;
      m.fill = fill;
      m.outline = outline;
      m.across = across;
    }
  };
  for (const auto* c : all<Prim::Circle>(prims)) take("circle", *c->fill, c->stroke, 2 * c->r);
  for (const auto* r : all<Prim::Rect>(prims))
    if (r->stroke && r->stroke->width == 0.75f) take("rect", *r->fill, r->stroke, r->w);
  for (const auto* p : all<Prim::Polygon>(prims)) {
    const auto [lo, hi] = std::minmax_element(p->points.begin(), p->points.end(),
                                              [](Point a, Point b) { return a.x < b.x; });
    take("polygon", p->fill, p->stroke, hi->x - lo->x);
  }
  for (const auto* l : all<Prim::Line>(prims))
    if (l->width != 2.25f && l->width != 2.0f && l->color != kAxis && l->color != kBorder)
      take("lines", l->color, std::nullopt, l->points.back().x - l->points.front().x);
  return m;
}

TEST(ChartMarkers, SeriesDrawTheirOwnAsRead) {
  using cellwright_model::features::SeriesMarker;
  using cellwright_model::style::Color;
  const Rgba automatic = Rgba::rgb(0x156082), white = kWhite;
  const Rgba red = Rgba::rgb(0xFF0000), green = Rgba::rgb(0x00B050);
  struct Case {
    const char* what;
    std::optional<SeriesMarker> marker;
    MarkerDrawn drawn;
    ChartKind kind = ChartKind::LineMarkers;
  };
  const Case cases[] = {
      {"red circle of size 9 on an automatic line",
       SeriesMarker{"circle", 9, Color::rgb(0xFF0000), std::nullopt},
       {"circle", 3, red, Stroke{white, 0.75f}, 9}},
      {"symbol none",
       SeriesMarker{"none", std::nullopt, std::nullopt, std::nullopt},
       {"none", 0, {}, std::nullopt, 0}},
      {"no kept marker", std::nullopt, {"circle", 3, automatic, Stroke{white, 0.75f}, 7}},
      {"size alone, in the line's colour",
       SeriesMarker{"", 12, std::nullopt, std::nullopt},
       {"circle", 3, automatic, Stroke{white, 0.75f}, 12}},
      {"theme-filled square with a green outline",
       SeriesMarker{"square", 6, Color::theme(5), Color::rgb(0x00B050)},
       {"rect", 3, Rgba::rgb(0xE97132), Stroke{green, 0.75f}, 6}},
      {"diamond",
       SeriesMarker{"diamond", 8, Color::rgb(0xFF0000), std::nullopt},
       {"polygon", 3, red, Stroke{white, 0.75f}, 8}},
      {"triangle",
       SeriesMarker{"triangle", 10, std::nullopt, std::nullopt},
       {"polygon", 3, automatic, Stroke{white, 0.75f}, 10}},
      {"x strokes in the outline colour",
       SeriesMarker{"x", 8, Color::rgb(0xFF0000), Color::rgb(0x00B050)},
       {"lines", 6, green, std::nullopt, 8}},
      {"plus strokes in the fill without an outline",
       SeriesMarker{"plus", 8, Color::rgb(0xFF0000), std::nullopt},
       {"lines", 6, red, std::nullopt, 8}},
      {"star: an x and an upright stroke",
       SeriesMarker{"star", 8, std::nullopt, std::nullopt},
       {"lines", 9, automatic, std::nullopt, 8}},
      {"dash: a flat bar",
       SeriesMarker{"dash", 8, Color::rgb(0xFF0000), std::nullopt},
       {"rect", 3, red, Stroke{white, 0.75f}, 8}},
      {"dot: a circle half the size",
       SeriesMarker{"dot", 8, Color::rgb(0xFF0000), std::nullopt},
       {"circle", 3, red, Stroke{white, 0.75f}, 4}},
      {"picture, which is drawn as a circle",
       SeriesMarker{"picture", 5, std::nullopt, std::nullopt},
       {"circle", 3, automatic, Stroke{white, 0.75f}, 5}},
      {"scatter points with their own diamond",
       SeriesMarker{"diamond", 8, Color::rgb(0xFF0000), std::nullopt},
       {"polygon", 3, red, Stroke{white, 0.75f}, 8},
       ChartKind::Scatter},
      {"scatter points with symbol none",
       SeriesMarker{"none", std::nullopt, std::nullopt, std::nullopt},
       {"none", 0, {}, std::nullopt, 0},
       ChartKind::Scatter},
      {"a radar's own diamonds",
       SeriesMarker{"diamond", 8, Color::rgb(0xFF0000), std::nullopt},
       {"polygon", 3, red, Stroke{white, 0.75f}, 8},
       ChartKind::Radar},
      {"a radar's automatic markers, as circles in the line's colour",
       SeriesMarker{"auto", std::nullopt, std::nullopt, std::nullopt},
       {"circle", 3, automatic, Stroke{white, 0.75f}, 7},
       ChartKind::Radar},
      {"a radar without markers of its own",
       std::nullopt,
       {"none", 0, {}, std::nullopt, 0},
       ChartKind::Radar},
  };
  testing::Workbook wb;
  for (int k = 0; k < 3; ++k) testing::num(wb, "A" + std::to_string(k + 1), k + 1);
  for (const Case& c : cases) {
    Chart rec = chart(c.kind);
    rec.series.emplace_back();
    rec.series[0].values = "A1:A3";
    rec.series[0].marker = c.marker;
    const auto prims = draw(rec, resolve::resolve(wb, 0, rec));
    EXPECT_EQ(markers_drawn(prims), c.drawn) << c.what;
    if (c.kind != ChartKind::LineMarkers) continue;
    // The line keeps its automatic colour whatever the markers are.
    bool line = false;
    for (const auto* l : all<Prim::Line>(prims)) line |= l->width == 2.25f && l->color == automatic;
    EXPECT_TRUE(line) << c.what;
  }
}

TEST(ChartCartesian, GapsLabelsAndForecastSlots) {
  ChartData d;
  d.series = {series("A", {1, std::nullopt, 3, 4})};
  auto prims = draw(chart(ChartKind::Line), d);
  int lines = 0;
  for (const auto* l : all<Prim::Line>(prims))
    if (l->width == 2.25f) ++lines;
  EXPECT_EQ(lines, 1);  // the isolated first point draws no line
  d.series[0].values = {1, std::nullopt, 3};
  prims = draw(chart(ChartKind::LineMarkers), d);
  EXPECT_EQ(all<Prim::Circle>(prims).size(), 2u);

  ChartData many;
  std::vector<Opt> v(201, 1.0);
  many.series = {series("M", v)};
  many.categories.assign(201, "c");
  Chart c = chart(ChartKind::ColumnClustered);
  c.data_labels = true;
  c.title = "";
  for (const auto& t : texts(draw(c, many))) EXPECT_NE(t, "1");
  many.series[0].values.resize(200);
  many.categories.resize(200);
  EXPECT_TRUE(has_text(draw(c, many), "1"));

  ChartData fc;
  fc.series = {series("F", std::vector<Opt>(10, 2.0))};
  fc.series[0].trendlines.emplace_back();
  fc.series[0].trendlines[0].forward = 2.5;
  // 13 slots: the bars keep their slot pitch, and the axis line spans 13 of them.
  const FixedMeasure m;
  Ctx ctx(m);
  cartesian(ctx, chart(ChartKind::ColumnClustered), fc, {0, 0, 400, 300}, false);
  const auto rects = all<Prim::Rect>(ctx.prims);
  ASSERT_EQ(rects.size(), 10u);
  const float slot = rects[1]->x - rects[0]->x;
  const Prim::Line* axis_line = nullptr;
  for (const auto* l : all<Prim::Line>(ctx.prims))
    if (l->color == kAxis) axis_line = l;
  ASSERT_TRUE(axis_line);
  EXPECT_NEAR((axis_line->points[1].x - axis_line->points[0].x) / slot, 13, 1e-3);
}

// The centres of a chart's columns along the plot, in the order drawn.
std::vector<float> column_centres(const std::vector<Prim>& prims) {
  std::vector<float> out;
  for (const auto* r : all<Prim::Rect>(prims))
    if (r->fill == Rgba::rgb(0x156082)) out.push_back(r->x + r->w / 2);
  return out;
}

// Columns (or points) whose categories are dates stand as far apart as their dates: by days,
// by months when every date falls on one day of the month, by years when on one day of one
// month, or by the unit the chart names; a text axis spaces them evenly.
TEST(ChartCartesian, DatesArePlacedByTheirDistanceInTime) {
  using cellwright_model::features::CategoryAxis;
  using cellwright_model::features::DateUnit;
  struct Case {
    const char* what;
    std::vector<double> dates;
    DateUnit unit;
    CategoryAxis axis;
    std::vector<float> places;  // the columns' places in slots from the first
    std::string label;          // a date the axis shows, in the dates' format
  };
  // 2024-01-01 is serial 45292.
  const Case cases[] = {
      {"days", {45292, 45293, 45302}, DateUnit::Auto, CategoryAxis::Auto, {0, 1, 10}, "5-Jan"},
      {"months", {45292, 45323, 45413}, DateUnit::Auto, CategoryAxis::Auto, {0, 1, 4}, "1-Mar"},
      {"years", {43891, 44256, 45352}, DateUnit::Auto, CategoryAxis::Date, {0, 1, 4}, "1-Mar"},
      {"days named", {45292, 45323, 45352}, DateUnit::Days, CategoryAxis::Date, {0, 31, 60},
       "1-Jan"},
      {"text axis", {45292, 45293, 45302}, DateUnit::Auto, CategoryAxis::Text, {0, 1, 2}, ""},
  };
  for (const Case& c : cases) {
    ChartData d;
    d.series = {series("S", {1, 2, 3})};
    d.category_dates.emplace();
    for (double v : c.dates) {
      d.category_dates->push_back(v);
      d.categories.push_back(std::to_string(v));
    }
    d.date_format = "d-mmm";
    Chart ch = chart(ChartKind::ColumnClustered);
    ch.title = "";
    ch.date_unit = c.unit;
    ch.category_axis = c.axis;
    const auto prims = draw(ch, d, 800, 300);
    const auto x = column_centres(prims);
    ASSERT_EQ(x.size(), 3u) << c.what;
    const float slot = (x[1] - x[0]) / (c.places[1] - c.places[0]);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR((x[i] - x[0]) / slot, c.places[i], 1e-3) << c.what << " " << i;
    if (!c.label.empty()) {
      EXPECT_TRUE(has_text(prims, c.label)) << c.what;
    }
  }
}

// A line through dates out of order runs from the earliest to the latest, and a category
// without a date on a date axis has no point.
TEST(ChartCartesian, ALineThroughDatesRunsInTimeOrder) {
  ChartData d;
  d.series = {series("S", {3, 1, 2, 4})};
  d.category_dates = std::vector<Opt>{45302, 45292, 45293, std::nullopt};
  d.categories = {"c", "a", "b", ""};
  d.date_format = "d-mmm";
  Chart c = chart(ChartKind::Line);
  c.title = "";
  const FixedMeasure m;
  Ctx ctx(m);
  cartesian(ctx, c, d, {0, 0, 600, 300}, false);
  std::vector<Point> line;
  for (const auto* l : all<Prim::Line>(ctx.prims))
    if (l->width == 2.25f) line = l->points;
  ASSERT_EQ(line.size(), 3u);
  EXPECT_LT(line[0].x, line[1].x);
  EXPECT_LT(line[1].x, line[2].x);
  EXPECT_NEAR((line[2].x - line[1].x) / (line[1].x - line[0].x), 9, 1e-3);
  // Values 1, 2, 3 in time order: each point higher than the one before.
  EXPECT_GT(line[0].y, line[1].y);
  EXPECT_GT(line[1].y, line[2].y);
}

TEST(ChartCircular, PieSlicesAndLabels) {
  ChartData d;
  d.series = {series("P", {1, -1, 2})};
  Chart c = chart(ChartKind::Pie);
  c.data_labels = true;
  const auto prims = draw(c, d);
  const auto arcs = all<Prim::Arc>(prims);
  ASSERT_EQ(arcs.size(), 3u);
  const double q = std::numbers::pi / 2;
  EXPECT_NEAR(arcs[0]->end - arcs[0]->start, q, 1e-5);
  EXPECT_NEAR(arcs[1]->end - arcs[1]->start, q, 1e-5);
  EXPECT_NEAR(arcs[2]->end - arcs[2]->start, 2 * q, 1e-5);
  EXPECT_TRUE(has_text(prims, "-1"));
  d.series[0].values = {std::nullopt, 0.0};
  EXPECT_TRUE(all<Prim::Arc>(draw(c, d)).empty());
  c.kind = ChartKind::Doughnut;
  d.series[0].values = {1, 1};
  const auto doughnut = draw(c, d);
  const auto ring = all<Prim::Arc>(doughnut);
  EXPECT_NEAR(ring[0]->r_inner / ring[0]->r_outer, 0.5, 1e-5);
}

TEST(ChartCircular, ADoughnutDrawsARingPerSeriesAndAPieItsFirstSeries) {
  ChartData d;
  d.series = {series("Inner", {1, 1}), series("Middle", {1, 3}), series("Outer", {2, 2})};
  Chart c = chart(ChartKind::Doughnut);
  const auto prims = draw(c, d);  // the arcs point into it
  const auto arcs = all<Prim::Arc>(prims);
  ASSERT_EQ(arcs.size(), 6u);
  // Three rings of equal thickness between the hole (half the radius) and the rim, the first
  // series innermost; each ring's slices share its own series' total.
  const float R = arcs[4]->r_outer;
  EXPECT_NEAR(arcs[0]->r_inner, R / 2, 1e-3);
  EXPECT_NEAR(arcs[0]->r_outer, R * 2 / 3, 1e-3);
  EXPECT_NEAR(arcs[2]->r_inner, R * 2 / 3, 1e-3);
  EXPECT_NEAR(arcs[2]->r_outer, R * 5 / 6, 1e-3);
  EXPECT_NEAR(arcs[4]->r_inner, R * 5 / 6, 1e-3);
  EXPECT_NEAR(arcs[3]->end - arcs[3]->start, 1.5 * std::numbers::pi, 1e-5);
  EXPECT_EQ(arcs[1]->fill, arcs[3]->fill);  // a category keeps its colour on every ring
  c.kind = ChartKind::Pie;
  EXPECT_EQ(all<Prim::Arc>(draw(c, d)).size(), 2u);
}

TEST(ChartCircular, TreemapSquarifiesIntoTheBox) {
  std::vector<std::pair<std::size_t, double>> items;
  const double v[] = {6, 6, 4, 3, 2, 2, 1};
  for (std::size_t i = 0; i < 7; ++i) items.emplace_back(i, v[i]);
  const auto tiles = treemap_tiles(items, {0, 0, 6, 4});
  ASSERT_EQ(tiles.size(), 7u);
  double area = 0;
  for (const auto& t : tiles) {
    EXPECT_NEAR(static_cast<double>(t.w) * t.h, v[t.index], 1e-4);
    EXPECT_GE(t.x, -1e-4);
    EXPECT_LE(t.x + t.w, 6 + 1e-4);
    area += t.w * t.h;
  }
  EXPECT_NEAR(area, 24, 1e-3);
  EXPECT_TRUE(std::isinf(worst({}, 3)));
}

TEST(ChartStats, BoxPlotQuartilesOutliersAndMean) {
  EXPECT_EQ(quantile({1, 2, 3, 4, 100}, 0.25), 2);
  EXPECT_EQ(quantile({1, 2, 3, 4, 100}, 0.5), 3);
  EXPECT_EQ(quantile({1, 2, 3, 4, 100}, 0.75), 4);
  EXPECT_EQ(quantile({}, 0.5), 0);
  ChartData d;
  d.series = {series("B", {1, 2, 3, 4, 100})};
  const FixedMeasure m;
  Ctx ctx(m);
  box_whisker(ctx, chart(ChartKind::BoxWhisker), d, {0, 0, 400, 300});
  const auto circles = all<Prim::Circle>(ctx.prims);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_FALSE(circles[0]->fill);
  // The mean cross sits at 22 on a scale of 0 … 120.
  const auto lines = all<Prim::Line>(ctx.prims);
  const Prim::Line* cross = nullptr;
  for (const auto* l : lines)
    if (l->color == kWhite && l->width == 1.25f) cross = l;
  ASSERT_TRUE(cross);
  const float ym = (cross->points[0].y + cross->points[1].y) / 2;
  const float y100 = circles[0]->cy;
  // y(v) is linear: y(22) − y(0) = 22/100 × (y(100) − y(0)).
  const auto rects = all<Prim::Rect>(ctx.prims);
  ASSERT_EQ(rects.size(), 1u);
  const float y4 = rects[0]->y, y2 = rects[0]->y + rects[0]->h;
  const float per = (y2 - y4) / 2;  // one unit
  EXPECT_NEAR(y4 - ym, 18 * per, 0.01);
  EXPECT_NEAR(y4 - y100, 96 * per, 0.01);
}

TEST(ChartStats, StockRolesBySeriesCount) {
  ChartData d;
  d.series = {series("C", {1, 2, 3})};
  const FixedMeasure m;
  Ctx one(m);
  stock(one, chart(ChartKind::Stock), d, {0, 0, 400, 300});
  EXPECT_EQ(all<Prim::Circle>(one.prims).size(), 3u);
  d.series = {series("H", {4, 5}), series("L", {1, 2})};
  Ctx two(m);
  stock(two, chart(ChartKind::Stock), d, {0, 0, 400, 300});
  int dark = 0;
  for (const auto* l : all<Prim::Line>(two.prims))
    if (l->color == (Rgba{64, 64, 64, 255})) ++dark;
  EXPECT_EQ(dark, 2);
  d.series = {series("O", {2}), series("H", {4}), series("L", {1}), series("C", {2})};
  Ctx ohlc(m);
  stock(ohlc, chart(ChartKind::Stock), d, {0, 0, 400, 300});
  const auto bodies = all<Prim::Rect>(ohlc.prims);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]->fill, kWhite);
  EXPECT_EQ(bodies[0]->h, 0.75f);
}

// Volume columns beside open, high, low and close on the secondary axis, as Excel's and
// LibreOffice's stock chart with volume: the stock series are drawn as a stock chart draws
// them, a high-low line and a candle a day (white where the price rose) at the days' slots,
// on their own scale, and no line runs through them. The volume is drawn as columns.
TEST(ChartStats, StockSeriesBesideVolumeColumnsAreCandles) {
  ChartData d;
  d.series = {series("Volume", {2000, 1000, 1500}), series("Open", {26, 25, 23}),
              series("High", {27, 26, 25}), series("Low", {23, 19, 20}),
              series("Close", {25, 23, 24})};
  d.series[0].kind = ChartKind::ColumnClustered;
  for (std::size_t i = 1; i < 5; ++i) {
    d.series[i].kind = ChartKind::Stock;
    d.series[i].secondary = true;
  }
  const FixedMeasure m;
  Ctx ctx(m);
  cartesian(ctx, chart(ChartKind::Combo), d, {0, 0, 600, 300}, false);
  constexpr Rgba kDark{64, 64, 64, 255};
  std::vector<const Prim::Rect*> columns, candles;
  for (const auto* r : all<Prim::Rect>(ctx.prims)) {
    if (r->fill == d.series[0].color) columns.push_back(r);
    if (r->stroke && r->stroke->color == kDark) candles.push_back(r);
  }
  EXPECT_EQ(columns.size(), 3u);
  ASSERT_EQ(candles.size(), 3u);
  // Day 1 fell (dark), day 2 fell, day 3 rose (white).
  EXPECT_EQ(candles[0]->fill, kDark);
  EXPECT_EQ(candles[1]->fill, kDark);
  EXPECT_EQ(candles[2]->fill, kWhite);
  std::vector<const Prim::Line*> high_low;
  for (const auto* l : all<Prim::Line>(ctx.prims)) {
    for (std::size_t i = 1; i < 5; ++i) EXPECT_NE(l->color, d.series[i].color);
    if (l->color == kDark && l->points.size() == 2 && l->points[0].x == l->points[1].x)
      high_low.push_back(l);
  }
  ASSERT_EQ(high_low.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    // The candle stands on its day's high-low line, centred on the day's column.
    EXPECT_NEAR(candles[k]->x + candles[k]->w / 2, high_low[k]->points[0].x, 0.01);
    EXPECT_NEAR(columns[k]->x + columns[k]->w / 2, high_low[k]->points[0].x, 0.01);
    // The line reaches from the high to the low, beyond both ends of the candle.
    const float top = std::min(high_low[k]->points[0].y, high_low[k]->points[1].y);
    const float bottom = std::max(high_low[k]->points[0].y, high_low[k]->points[1].y);
    EXPECT_LT(top, candles[k]->y);
    EXPECT_GT(bottom, candles[k]->y + candles[k]->h);
  }
}

// A stock chart over dates places each day's glyph by its date, so a weekend leaves a gap and
// the labels are the dates; over text categories the days stand evenly.
TEST(ChartStats, StockDaysStandAsFarApartAsTheirDates) {
  using cellwright_model::features::CategoryAxis;
  // Fri 5, Mon 8, Tue 9 and Wed 10 January 2024; a blank category has no place.
  ChartData d;
  d.series = {series("H", {5, 6, 7, 8, 9}), series("L", {1, 2, 3, 4, 5}),
              series("C", {3, 4, 5, 6, 7})};
  d.category_dates = std::vector<Opt>{45296, 45299, 45300, 45301, std::nullopt};
  d.categories = {"a", "b", "c", "d", ""};
  d.date_format = "d-mmm";
  const FixedMeasure m;
  auto high_low_xs = [&](CategoryAxis axis) {
    Chart c = chart(ChartKind::Stock);
    c.category_axis = axis;
    Ctx ctx(m);
    stock(ctx, c, d, {0, 0, 600, 300});
    std::vector<float> xs;
    for (const auto* l : all<Prim::Line>(ctx.prims))
      if (l->color == (Rgba{64, 64, 64, 255}) && l->width == 1.25f && l->points.size() == 2 &&
          l->points[0].x == l->points[1].x)
        xs.push_back(l->points[0].x);
    return std::pair{xs, texts(ctx.prims)};
  };
  const auto [dated, labels] = high_low_xs(CategoryAxis::Auto);
  ASSERT_EQ(dated.size(), 4u);
  const float day = dated[2] - dated[1];
  EXPECT_NEAR((dated[1] - dated[0]) / day, 3, 1e-3);
  EXPECT_NEAR((dated[3] - dated[2]) / day, 1, 1e-3);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "6-Jan"), labels.end());
  const auto [even, text_labels] = high_low_xs(CategoryAxis::Text);
  ASSERT_EQ(even.size(), 5u);
  EXPECT_NEAR(even[1] - even[0], even[2] - even[1], 1e-3);
  EXPECT_NE(std::find(text_labels.begin(), text_labels.end(), "a"), text_labels.end());
}

// A date axis labels whole steps from the first date: a few days, whole months or whole years
// apart as many as have room, or the step the chart names, each label at its own date.
TEST(ChartCartesian, DateLabelsStepByWholeUnitsFromTheFirstDate) {
  using cellwright_model::features::ChartKind;
  using cellwright_model::features::DateUnit;
  namespace date = cellwright_core::date;
  struct Case {
    const char* what;
    std::int32_t y, mo, d;  // the first date
    std::size_t count;      // dates from it, a day (or a month) apart
    bool monthly;
    std::optional<double> major;
    DateUnit major_unit;
    int step_days, step_months;  // the step between labels expected
    std::size_t labels;          // how many labels
  };
  const Case cases[] = {
      {"two years of days", 2024, 1, 1, 731, false, {}, DateUnit::Auto, 0, 3, 8},
      {"from mid-month", 2024, 1, 15, 400, false, {}, DateUnit::Auto, 0, 2, 7},
      {"ten days", 2024, 3, 4, 10, false, {}, DateUnit::Auto, 1, 0, 10},
      {"sixty days", 2024, 3, 4, 60, false, {}, DateUnit::Auto, 7, 0, 9},
      {"twenty years of months", 2000, 1, 1, 240, true, {}, DateUnit::Auto, 0, 24, 10},
      {"its own step", 2024, 1, 1, 366, false, 4.0, DateUnit::Months, 0, 4, 3},
      {"its own step in its unit", 2024, 1, 1, 366, false, 40.0, DateUnit::Auto, 40, 0, 10},
      // A step finer than the axis's unit is as long in the axis's unit, a whole one at least.
      {"sixty days on months", 2024, 1, 1, 12, true, 60.0, DateUnit::Days, 0, 2, 6},
      {"a week on months", 2024, 1, 1, 6, true, 7.0, DateUnit::Days, 0, 1, 6},
  };
  for (const Case& c : cases) {
    ChartData d;
    std::vector<Opt> values;
    d.category_dates.emplace();
    for (std::size_t i = 0; i < c.count; ++i) {
      const auto k = static_cast<std::int64_t>(i);
      const auto serial =
          c.monthly ? date::serial_from_ymd(date::DateSystem::D1900, c.y + (c.mo - 1 + k) / 12,
                                            (c.mo - 1 + k) % 12 + 1, c.d)
                    : date::serial_from_ymd(date::DateSystem::D1900, c.y, c.mo, c.d + k);
      ASSERT_TRUE(serial);
      d.category_dates->push_back(*serial);
      d.categories.push_back(std::to_string(*serial));
      values.push_back(static_cast<double>(i % 7));
    }
    d.series = {series("S", values)};
    d.date_format = "yyyy-mm-dd";
    Chart ch = chart(ChartKind::Line);
    ch.title = "";
    ch.date_major = c.major;
    ch.date_major_unit = c.major_unit;
    const FixedMeasure m;
    Ctx ctx(m);
    cartesian(ctx, ch, d, {0, 0, 600, 300}, false);
    struct Shown {
      std::int64_t y;
      std::int32_t mo, d;
      float x;
    };
    std::vector<Shown> shown;
    for (const auto* t : all<Prim::Text>(ctx.prims)) {
      int y = 0, mo = 0, dd = 0;
      if (t->text.size() == 10 && std::sscanf(t->text.c_str(), "%d-%d-%d", &y, &mo, &dd) == 3)
        shown.push_back({y, mo, dd, t->x});
    }
    ASSERT_EQ(shown.size(), c.labels) << c.what;
    EXPECT_EQ(shown[0].y, c.y) << c.what;
    EXPECT_EQ(shown[0].mo, c.mo) << c.what;
    EXPECT_EQ(shown[0].d, c.d) << c.what;
    const auto day0 = date::days_from_civil(shown[0].y, shown[0].mo, shown[0].d);
    float per_slot = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
      const Shown& a = shown[i - 1];
      const Shown& b = shown[i];
      if (c.step_months) {
        EXPECT_EQ((b.y - a.y) * 12 + b.mo - a.mo, c.step_months) << c.what << " " << i;
        EXPECT_EQ(b.d, c.d) << c.what << " " << i;
      } else {
        EXPECT_EQ(date::days_from_civil(b.y, b.mo, b.d) - date::days_from_civil(a.y, a.mo, a.d),
                  c.step_days)
            << c.what << " " << i;
      }
      // Each label stands at its own date: as far from the first as its date is.
      const auto span = c.monthly ? (b.y - shown[0].y) * 12 + b.mo - shown[0].mo
                                  : date::days_from_civil(b.y, b.mo, b.d) - day0;
      const float here = (b.x - shown[0].x) / static_cast<float>(span);
      if (i == 1) per_slot = here;
      EXPECT_NEAR(here, per_slot, 1e-3) << c.what << " " << i;
    }
  }
}

TEST(ChartStats, HistogramBins) {
  ChartData d;
  d.series = {series("H", {1, 2, 3, 4})};
  const auto prims = draw(chart(ChartKind::Histogram), d);
  // The General formatter at a step of 0.15 writes one decimal.
  EXPECT_TRUE(has_text(prims, "[1.0, 2.5]"));
  EXPECT_TRUE(has_text(prims, "(2.5, 4.0]"));
  d.series[0].values = {7, 7, 7};
  const auto same = draw(chart(ChartKind::Histogram), d);
  EXPECT_TRUE(has_text(same, "[7.0, 7.0]"));
  std::vector<Opt> many;
  for (int i = 0; i < 50000; ++i) many.push_back(i);
  d.series[0].values = many;
  const FixedMeasure m;
  Ctx ctx(m);
  histogram(ctx, chart(ChartKind::Histogram), d, {0, 0, 400, 300});
  EXPECT_EQ(all<Prim::Rect>(ctx.prims).size(), 100u);
}

TEST(ChartStats, WaterfallBridge) {
  ChartData d;
  d.categories = {"A", "B", "C"};
  d.series = {series("W", {10, -3, 5})};
  const FixedMeasure m;
  Ctx ctx(m);
  waterfall(ctx, chart(ChartKind::Waterfall), d, {0, 0, 400, 300});
  const auto rects = all<Prim::Rect>(ctx.prims);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[1]->fill, kDecrease);
  EXPECT_EQ(rects[0]->fill, kIncrease);
  EXPECT_EQ(rects[3]->fill, d.series[0].color);
  const float unit = rects[0]->h / 10;
  EXPECT_NEAR(rects[1]->h, 3 * unit, 1e-3);
  EXPECT_NEAR(rects[3]->h, 12 * unit, 1e-3);
  EXPECT_TRUE(has_text(ctx.prims, "Total"));
  int connectors = 0;
  for (const auto* l : all<Prim::Line>(ctx.prims)) connectors += l->dashed;
  EXPECT_EQ(connectors, 3);

  d.categories = {"A", "Grand TOTAL"};
  d.series[0].values = {5, 20};
  Ctx own(m);
  waterfall(own, chart(ChartKind::Waterfall), d, {0, 0, 400, 300});
  const auto bars = all<Prim::Rect>(own.prims);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(bars[1]->h / bars[0]->h, 4, 1e-3);
}

// A bubble series without y values (as LibreOffice saves one) stands in the legend and draws no
// bubble, as Excel shows a series whose values are empty; the series beside it is drawn.
TEST(ChartScatter, ABubbleSeriesWithoutYValuesIsListedAndDrawsNothing) {
  using cellwright_model::features::Series;
  testing::Workbook wb;
  for (int r = 1; r <= 3; ++r) {
    const std::string row = std::to_string(r);
    testing::num(wb, "A" + row, r);
    testing::num(wb, "B" + row, 2 * r);
    testing::num(wb, "C" + row, r);
  }
  Chart c = chart(ChartKind::Bubble, LegendPos::Right);
  Series full, empty;
  full.name = "\"Full\"";
  full.categories = empty.categories = "Sheet1!$A$1:$A$3";
  full.values = "Sheet1!$B$1:$B$3";
  full.bubble_sizes = empty.bubble_sizes = "Sheet1!$C$1:$C$3";
  empty.name = "\"No Y\"";
  c.series = {full, empty};
  const auto prims = draw(c, resolve::resolve(wb, 0, c), 400, 300);
  EXPECT_TRUE(has_text(prims, "Full"));
  EXPECT_TRUE(has_text(prims, "No Y"));
  // Three bubbles of the first series and the two legend markers.
  EXPECT_EQ(all<Prim::Circle>(prims).size(), 5u);
}

TEST(ChartScatter, BubblesLargestFirstAndTrendRange) {
  ChartData d;
  d.series = {series("B", {1, 2})};
  d.series[0].bubble_sizes = std::vector<Opt>{1, 4};
  const FixedMeasure m;
  Ctx ctx(m);
  scatter(ctx, chart(ChartKind::Bubble), d, {0, 0, 400, 300});
  const auto bubbles = all<Prim::Circle>(ctx.prims);
  ASSERT_EQ(bubbles.size(), 2u);
  EXPECT_NEAR(bubbles[0]->r / bubbles[1]->r, 2, 1e-4);
  EXPECT_EQ(bubbles[0]->fill->a, 192);
  d.series[0].bubble_sizes = std::vector<Opt>{0, -1};
  Ctx none(m);
  scatter(none, chart(ChartKind::Bubble), d, {0, 0, 400, 300});
  EXPECT_TRUE(all<Prim::Circle>(none.prims).empty());

  ChartData t;
  t.series = {series("T", {1, 2, 3})};
  t.series[0].x_values = std::vector<Opt>{8, 9, 10};
  t.series[0].trendlines.emplace_back();
  t.series[0].trendlines[0].forward = 5;
  Chart c = chart(ChartKind::Scatter);
  const auto prims = draw(c, t);
  EXPECT_TRUE(has_text(prims, "16"));
  d.series[0].values = {std::nullopt};
  EXPECT_EQ(draw(chart(ChartKind::Scatter), d).size(), 2u);  // background and title
}

// A scatter chart's x values stand beside the horizontal axis line where it crosses y = 0, as
// category labels do, over the points; or at the foot, or nowhere, where the chart says so.
TEST(ChartScatter, XLabelsStandBesideTheAxisLine) {
  using cellwright_model::features::TickLabels;
  ChartData d;
  SeriesData s = series("S", {-4, 2, 6});
  s.x_values = std::vector<Opt>{1, 2, 3};
  d.series = {s};
  for (const TickLabels at : {TickLabels::NextTo, TickLabels::Low, TickLabels::None}) {
    Chart c = chart(ChartKind::Scatter);
    c.title = "";
    c.category_labels = at;
    const FixedMeasure m;
    Ctx ctx(m);
    const Box box{0, 0, 400, 300};
    scatter(ctx, c, d, box);
    // The lowest y tick, -6, stands at the plot's foot.
    float axis_y = -1, foot = -1;
    for (const auto* l : all<Prim::Line>(ctx.prims))
      if (l->color == kAxis && l->points[0].y == l->points[1].y) axis_y = l->points[0].y;
    for (const auto* t : all<Prim::Text>(ctx.prims))
      if (t->text == "-6") foot = t->y;
    std::size_t last_marker = 0, x_label = 0;
    const Prim::Text* label = nullptr;
    for (std::size_t i = 0; i < ctx.prims.size(); ++i) {
      if (ctx.prims[i].as<Prim::Circle>()) last_marker = i;
      const auto* t = ctx.prims[i].as<Prim::Text>();
      if (t && t->text == "2.0") {
        label = t;
        x_label = i;
      }
    }
    if (at == TickLabels::None) {
      EXPECT_FALSE(label);
      continue;
    }
    ASSERT_TRUE(label) << static_cast<int>(at);
    ASSERT_GT(axis_y, 0);
    // The y scale runs from below zero, so the axis line stands above the plot's foot.
    EXPECT_LT(axis_y, foot - 10);
    EXPECT_NEAR(label->y, (at == TickLabels::NextTo ? axis_y : foot) + 3, 1e-3);
    EXPECT_GT(x_label, last_marker);
  }
}

TEST(ChartScatter, DatesAlongTheHorizontalAxisReadAsDates) {
  cellwright_model::workbook::Workbook wb;
  for (int r = 0; r < 4; ++r) {
    const std::string row = std::to_string(r + 1);
    testing::put(wb, 0, "A" + row, testing::Value::number(46027 + 7 * r), "yyyy-mm-dd");
    testing::num(wb, "B" + row, 120 + r);
  }
  Chart c = chart(ChartKind::Scatter);
  cellwright_model::features::Series s;
  s.values = "Sheet1!$B$1:$B$4";
  s.categories = "Sheet1!$A$1:$A$4";
  c.series = {s};
  const ChartData d = resolve::resolve(wb, 0, c);
  EXPECT_EQ(d.series[0].x_number_format, "yyyy-mm-dd");
  std::size_t dates = 0;
  for (const auto& t : texts(draw(c, d, 600, 300)))
    if (t.size() == 10 && t.rfind("2026-", 0) == 0) ++dates;
  EXPECT_GE(dates, 2u);
}

TEST(ChartTrendLabels, OnlyTheRowsThatFit) {
  const FixedMeasure m;
  Ctx ctx(m);
  draw_trend_labels(ctx, {0, 0, 200, 50}, {"a", "b", "c", "d", "e", "f"});
  EXPECT_EQ(texts(ctx.prims), (std::vector<std::string>{"a", "b", "c"}));
}

// Where a value label stands against its bar, along the value axis: "past end", "inside end",
// "inside base", "amid" or "elsewhere". Only which way the text runs from its anchor counts.
std::string label_place(const Prim::Text& t, const Prim::Rect& bar, bool horizontal, bool up) {
  const float at = horizontal ? t.x : t.y;
  const std::uint8_t align = horizontal ? t.h_align : t.v_align;
  const float lo = align == 0 ? at : align == 2 ? at - 1 : at - 0.5f;
  const float hi = lo + 1;
  // Up: the end lies at the greater coordinate (bars across growing right), else the lesser.
  const float a = horizontal ? bar.x : bar.y, b = horizontal ? bar.x + bar.w : bar.y + bar.h;
  const float end = up ? b : a, base = up ? a : b;
  const float mid = (lo + hi) / 2;
  if (std::abs(mid - (a + b) / 2) < 0.6f) return "amid";
  if (up ? lo >= end : hi <= end) return "past end";
  if (lo < std::min(a, b) || hi > std::max(a, b)) return "elsewhere";
  return std::abs(mid - end) < std::abs(mid - base) ? "inside end" : "inside base";
}

// Labels stand at the chart's own place where it fits the kind, above and below zero, and
// where the kind draws them elsewhere.
TEST(ChartLabels, BarsAndPointsLabelAtTheChartsPlace) {
  using cellwright_model::features::LabelPlace;
  struct Case {
    ChartKind kind;
    std::optional<LabelPlace> place;
    const char* positive;  // where the label of 43 stands, and of -17
    const char* negative;
  };
  const Case bars[] = {
      {ChartKind::ColumnClustered, std::nullopt, "past end", "past end"},
      {ChartKind::ColumnClustered, LabelPlace::OutsideEnd, "past end", "past end"},
      {ChartKind::ColumnClustered, LabelPlace::InsideEnd, "inside end", "inside end"},
      {ChartKind::ColumnClustered, LabelPlace::InsideBase, "inside base", "inside base"},
      {ChartKind::ColumnClustered, LabelPlace::Center, "amid", "amid"},
      {ChartKind::ColumnClustered, LabelPlace::Left, "past end", "past end"},
      {ChartKind::BarClustered, LabelPlace::InsideEnd, "inside end", "inside end"},
      {ChartKind::BarClustered, LabelPlace::InsideBase, "inside base", "inside base"},
      {ChartKind::BarClustered, std::nullopt, "past end", "past end"},
      {ChartKind::ColumnStacked, std::nullopt, "amid", "amid"},
      {ChartKind::ColumnStacked, LabelPlace::InsideBase, "inside base", "inside base"},
      {ChartKind::BarStacked, LabelPlace::InsideEnd, "inside end", "inside end"},
      {ChartKind::ColumnStacked, LabelPlace::OutsideEnd, "amid", "amid"},
  };
  const Rgba colour = Rgba::rgb(0x156082);
  for (const Case& c : bars) {
    SCOPED_TRACE(std::to_string(int(c.kind)) + " " +
                 (c.place ? std::to_string(int(*c.place)) : "none"));
    ChartData d;
    d.series = {series("S", {43, -17}, colour)};
    d.categories = {"a", "b"};
    Chart rec = chart(c.kind);
    rec.data_labels = true;
    rec.label_place = c.place;
    const auto prims = draw(rec, d);
    std::vector<const Prim::Rect*> rects;
    for (const auto* r : all<Prim::Rect>(prims))
      if (r->fill && *r->fill == colour) rects.push_back(r);
    ASSERT_EQ(rects.size(), 2u);
    const bool across = c.kind == ChartKind::BarClustered || c.kind == ChartKind::BarStacked;
    // Drawn in the categories' order.
    const Prim::Rect *first = rects[0], *second = rects[1];
    for (const auto* t : all<Prim::Text>(prims)) {
      if (t->text == "43") {
        EXPECT_EQ(label_place(*t, *first, across, across), c.positive);
      }
      if (t->text == "-17") {
        EXPECT_EQ(label_place(*t, *second, across, !across), c.negative);
      }
    }
  }
  // Points: (dx, dy) of the label's anchor from its point, and the text's anchors.
  struct PointCase {
    ChartKind kind;
    std::optional<LabelPlace> place;
    int dx, dy;  // signs
    std::uint8_t h, v;
  };
  const PointCase points[] = {
      {ChartKind::Line, std::nullopt, 0, -1, 1, 2},
      {ChartKind::Line, LabelPlace::Above, 0, -1, 1, 2},
      {ChartKind::LineMarkers, LabelPlace::Below, 0, 1, 1, 0},
      {ChartKind::Line, LabelPlace::Left, -1, 0, 2, 1},
      {ChartKind::Line, LabelPlace::Right, 1, 0, 0, 1},
      {ChartKind::Line, LabelPlace::Center, 0, 0, 1, 1},
      {ChartKind::Line, LabelPlace::InsideEnd, 0, -1, 1, 2},
      {ChartKind::Scatter, LabelPlace::Left, -1, 0, 2, 1},
      {ChartKind::Scatter, std::nullopt, 0, -1, 1, 2},
      {ChartKind::ScatterLines, LabelPlace::Below, 0, 1, 1, 0},
  };
  const auto sign = [](float v) { return std::abs(v) < 0.01f ? 0 : v < 0 ? -1 : 1; };
  for (const PointCase& c : points) {
    SCOPED_TRACE(std::to_string(int(c.kind)) + " " +
                 (c.place ? std::to_string(int(*c.place)) : "none"));
    ChartData d;
    d.series = {series("S", {10, 43, 20}, colour)};
    d.series[0].x_values = std::vector<Opt>{1, 2, 3};
    d.categories = {"a", "b", "c"};
    Chart rec = chart(c.kind);
    rec.data_labels = true;
    rec.label_place = c.place;
    const auto prims = draw(rec, d);
    // The point of 43: the middle of the series' line, or of its markers.
    std::optional<Point> at;
    for (const auto* l : all<Prim::Line>(prims))
      if (l->color == colour && l->points.size() == 3) at = l->points[1];
    if (!at) {
      std::vector<Point> marks;
      for (const auto* m : all<Prim::Circle>(prims)) marks.push_back({m->cx, m->cy});
      if (marks.size() == 3) at = marks[1];
    }
    ASSERT_TRUE(at);
    const Prim::Text* label = nullptr;
    for (const auto* t : all<Prim::Text>(prims))
      if (t->text == "43") label = t;
    ASSERT_TRUE(label);
    EXPECT_EQ(sign(label->x - at->x), c.dx);
    EXPECT_EQ(sign(label->y - at->y), c.dy);
    EXPECT_EQ(label->h_align, c.h);
    EXPECT_EQ(label->v_align, c.v);
  }
}

// Categories on tick marks stand at the plot's edges and a slot apart between them: a line's
// first and last points and their labels at the ends, an area reaching both edges, the first
// and the last column cut in half at the edges, and a trend line through the points.
TEST(ChartCategories, OnTickMarksTheEndsStandAtThePlotsEdges) {
  const Rgba colour = Rgba::rgb(0x156082);
  ChartData d;
  d.series = {series("S", {10, 20, 30}, colour)};
  d.categories = {"a", "b", "c"};
  const auto edges = [](const std::vector<Prim>& prims) {
    // The gridlines span the plot.
    for (const auto* l : all<Prim::Line>(prims))
      if (l->color == kBorder && l->points.size() == 2 && l->points[0].y == l->points[1].y)
        return std::pair(l->points[0].x, l->points[1].x);
    return std::pair(0.0f, 0.0f);
  };
  const auto label_x = [](const std::vector<Prim>& prims, std::string_view text) {
    for (const auto* t : all<Prim::Text>(prims))
      if (t->text == text) return t->x;
    return -1.0f;
  };
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "on tick marks" : "between them");
    Chart line = chart(ChartKind::Line);
    line.gridlines = true;
    line.categories_on_ticks = on;
    ChartData trended = d;
    TrendlineData trend;
    trend.resolved_color = Rgba::rgb(0xC00000);
    trended.series[0].trendlines.push_back(trend);
    auto prims = draw(line, trended);
    const auto [left, right] = edges(prims);
    ASSERT_LT(left, right);
    const float slot = (right - left) / (on ? 2.0f : 3.0f);
    const float first = on ? left : left + slot / 2;
    const Prim::Line* run = nullptr;
    const Prim::Line* fit = nullptr;
    for (const auto* l : all<Prim::Line>(prims)) {
      if (l->color == colour && l->points.size() == 3) run = l;
      if (l->color == trend.resolved_color) fit = l;
    }
    ASSERT_TRUE(run && fit);
    EXPECT_NEAR(run->points[0].x, first, 0.01);
    EXPECT_NEAR(run->points[2].x, first + 2 * slot, 0.01);
    EXPECT_NEAR(label_x(prims, "a"), first, 0.01);
    EXPECT_NEAR(label_x(prims, "c"), first + 2 * slot, 0.01);
    // The trend of points on a straight line runs through them.
    for (const Point& p : fit->points) {
      const float share = (p.x - run->points[0].x) / (run->points[2].x - run->points[0].x);
      EXPECT_NEAR(p.y, run->points[0].y + share * (run->points[2].y - run->points[0].y), 0.05);
    }

    Chart area = chart(ChartKind::Area);
    area.gridlines = true;
    area.categories_on_ticks = on;
    prims = draw(area, d);
    float lo = 1e9f, hi = -1e9f;
    for (const auto* p : all<Prim::Polygon>(prims))
      if (p->fill == colour)
        for (const Point& q : p->points) {
          lo = std::min(lo, q.x);
          hi = std::max(hi, q.x);
        }
    EXPECT_NEAR(lo, first, 0.01);
    EXPECT_NEAR(hi, first + 2 * slot, 0.01);

    Chart columns = chart(ChartKind::ColumnClustered);
    columns.gridlines = true;
    columns.categories_on_ticks = on;
    prims = draw(columns, d);
    const auto [cl, cr] = edges(prims);
    std::vector<const Prim::Rect*> bars;
    for (const auto* r : all<Prim::Rect>(prims))
      if (r->fill && *r->fill == colour) bars.push_back(r);
    ASSERT_EQ(bars.size(), 3u);
    for (const auto* b : bars) {
      EXPECT_GE(b->x, cl - 0.01);
      EXPECT_LE(b->x + b->w, cr + 0.01);
    }
    EXPECT_NEAR(bars[0]->w, on ? bars[1]->w / 2 : bars[1]->w, 0.01);
    EXPECT_NEAR(bars[2]->w, on ? bars[1]->w / 2 : bars[1]->w, 0.01);
    EXPECT_NEAR(bars[1]->x + bars[1]->w / 2, (cl + cr) / 2, 0.01);
  }
}

TEST(ChartRadar, RingsAndSpokes) {
  ChartData d;
  d.series = {series("R", {1, 2, 3, 4, 5})};
  Chart c = chart(ChartKind::Radar);
  c.gridlines = true;
  const FixedMeasure m;
  Ctx ctx(m);
  radar(ctx, c, d, {0, 0, 400, 300});
  bool pentagon = false;
  for (const auto* l : all<Prim::Line>(ctx.prims))
    if (l->color == kBorder && l->points.size() == 6) pentagon = true;
  EXPECT_TRUE(pentagon);
  std::vector<Opt> thousand(1000, 1.0);
  d.series[0].values = thousand;
  Ctx big(m);
  radar(big, c, d, {0, 0, 400, 300});
  int spokes = 0;
  for (const auto* l : all<Prim::Line>(big.prims))
    if (l->color == kBorder && l->points.size() == 2) ++spokes;
  EXPECT_EQ(spokes, 72);  // every 14th of 1000
}

TEST(ChartFunnel, LowRowsHaveNoText) {
  ChartData d;
  std::vector<Opt> v;
  for (int i = 0; i < 100; ++i) v.push_back(100 - i);
  d.series = {series("F", v)};
  const FixedMeasure m;
  Ctx ctx(m);
  funnel(ctx, chart(ChartKind::Funnel), d, {0, 0, 400, 300});
  EXPECT_TRUE(texts(ctx.prims).empty());
  EXPECT_EQ(all<Prim::Rect>(ctx.prims).size(), 100u);
}

}  // namespace
}  // namespace cellwright_chart::render
