// Records and data no one should write, ending in bounded time and memory with a drawable list.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "book.h"
#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_chart/sparkline.h"
#include "prims_json.h"

namespace cellwright_chart {
namespace {

using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::Series;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets only the reference and the optional name; each test adds what else it needs.
Series values(std::string v, std::optional<std::string> name = std::nullopt) {
  Series s;
  s.values = std::move(v);
  s.name = std::move(name);
  return s;
}

TEST(ChartHostile, WholeColumnsOfAMillionRowsStopAtTheCap) {
  testing::Workbook wb;
  auto* s = wb.sheet_mut(0);
  // Each seventh row holds its own row number and the rows between stay blank, so values[7] is 7
  // and values[8] is empty below.
  for (std::uint32_t r = 0; r < 1'000'000; r += 7) s->set_value(r, 0, testing::Value::number(r));
  Chart c;
  c.kind = ChartKind::Line;
  // The second series lists the column three times and must still stop at one shared cap, not at
  // three. The third takes a whole row, one value for each of 16384 columns.
  c.series = {values("A:A", "=A:A"), values("(A:A,A:A,A:A)"), values("1:1")};
  c.series[0].categories = "A:A";
  const ChartData d = resolve::resolve(wb, 0, c);
  ASSERT_EQ(d.series.size(), 3u);
  EXPECT_EQ(d.series[0].values.size(), resolve::kMaxValues);
  EXPECT_EQ(d.series[1].values.size(), resolve::kMaxValues);
  EXPECT_EQ(d.series[2].values.size(), 16384u);
  EXPECT_EQ(*d.series[0].values[7], 7);
  EXPECT_FALSE(d.series[0].values[8]);
  // A name taken from a whole column joins its filled cells with spaces and ends early, here after
  // eight numbers.
  EXPECT_EQ(d.series[0].name, "0 7 14 21 28 35 42 49");
  EXPECT_EQ(d.categories.size(), resolve::kMaxValues);
  const tools::FixedMeasure m;
  const auto prims = render::render(c, d, m, 600, 400);
  EXPECT_EQ(tools::outside_box(prims, 600, 400), "");
}

TEST(ChartHostile, DeepAndUnbalancedParentheses) {
  testing::Workbook wb;
  testing::num(wb, "A1", 1);
  // A parser that recursed on each parenthesis would need 100000 nested calls here. Only the size
  // of the result is checked, as what such texts yield does not matter, just that evaluation
  // returns.
  for (const std::string& text : {std::string(100000, '(') + "A1" + std::string(100000, ')'),
                                  std::string(100000, '(') + "A1", "A1" + std::string(100000, ')'),
                                  "(" + std::string(50000, ',') + ")", std::string(100000, '\'')}) {
    const auto v = resolve::eval_list_in(wb, 0, text);
    EXPECT_LE(v.size(), resolve::kMaxValues);
  }
  // Many parts stop at the cap too.
  std::string parts = "(";
  // 3001 parts of 100 cells make 300100, and the list is cut to the cap.
  for (int i = 0; i < 3000; ++i) parts += "A1:A100,";
  parts += "A1)";
  EXPECT_EQ(resolve::eval_list_in(wb, 0, parts).size(), resolve::kMaxValues);
}

TEST(ChartHostile, HugeNumbersLongNamesAndHugeBoxes) {
  ChartData d;
  const std::string long_name(32767, 'N');
  for (int s = 0; s < 300; ++s) {
    SeriesData sd;
    sd.name = long_name;
    // Only four of the seven values are finite, fewer than the seven points fit_trendline wants
    // for degree 6. The range from −1e308 to 1e308 overflows a double when subtracted, and 5e-324
    // is the smallest positive one.
    sd.values = {kNaN, kInf, -kInf, 1e308, -1e308, 0, 5e-324};
    sd.x_values = sd.values;
    sd.bubble_sizes = std::vector<std::optional<double>>{-1, 0, kNaN, kInf, 1e308, 1, 2};
    TrendlineData t;
    t.kind = cellwright_model::features::TrendlineKind::polynomial(6);
    t.forward = 1e300;
    t.backward = kInf;
    t.display_equation = true;
    sd.trendlines.push_back(t);
    d.series.push_back(std::move(sd));
  }
  // Far more categories than the seven values of each series, so the two lengths disagree.
  d.categories.assign(100001, "c");
  d.categories[0] = long_name;
  const tools::FixedMeasure m;
  // Casts 0 to 24, as many values as there are kinds in the fixture book; a new kind needs a
  // higher bound to be covered.
  for (int k = 0; k < 25; ++k) {
    Chart c;
    c.kind = static_cast<ChartKind>(k);
    c.title = long_name;
    c.x_title = long_name;
    c.y_title = long_name;
    c.data_labels = true;
    for (auto [w, h] : {std::pair{1e7f, 1e7f}, {3.0f, 3.0f}, {500.0f, 300.0f}}) {
      const auto prims = render::render(c, d, m, w, h);
      EXPECT_EQ(tools::outside_box(prims, w, h), "") << k << " " << w;
      // Where the long texts cannot fit they are cut to 399 characters and "…" at most.
      if (w > 1000) continue;
      for (const auto& p : prims) {
        if (const auto* t = p.as<Prim::Text>()) {
          // size() counts bytes, and "…" takes three in UTF-8.
          EXPECT_LE(t->text.size(), 399u + 3) << k;
        }
      }
    }
  }
}

// Dates that span more days than a chart has slots step by months or years instead; dates out
// of any calendar, or not numbers, have no place; nothing is drawn outside the box.
TEST(ChartHostile, DatesOverCenturiesAndOutOfTheCalendar) {
  using cellwright_model::features::CategoryAxis;
  using cellwright_model::features::DateUnit;
  // The first count is 164 years of 12 months plus 4, or 1972; the second is the years 1900 to
  // 9999, or 8100, although days were asked for. In the last case the blank and the −1 drop out,
  // leaving two neighbouring days.
  const struct {
    std::vector<std::optional<double>> dates;
    DateUnit unit;
    std::size_t slots;  // 0: no date axis at all
  } cases[] = {
      {{1, 30000, 60000}, DateUnit::Auto, 1972},          // 1900-01 to 2064-04 by months
      {{1, 2958465}, DateUnit::Days, 8100},               // the whole calendar by years
      {{-5, kNaN, 3e6, kInf}, DateUnit::Auto, 0},         // none of them a date
      {{45292, std::nullopt, -1, 45293}, DateUnit::Auto, 2},
  };
  const tools::FixedMeasure m;
  for (const auto& c : cases) {
    ChartData d;
    d.category_dates = c.dates;
    d.categories.assign(c.dates.size(), "c");
    d.date_format = "yyyy-mm-dd";
    SeriesData s;
    s.name = "S";
    s.values.assign(c.dates.size(), 1.0);
    d.series = {s};
    Chart chart;
    chart.kind = ChartKind::ColumnClustered;
    chart.category_axis = CategoryAxis::Date;
    chart.date_unit = c.unit;
    const auto slots = render::date_slots(chart, d, c.dates.size());
    // A missing result counts as 0, which is how the table marks a chart without a date axis.
    EXPECT_EQ(slots ? slots->count : 0, c.slots) << c.slots;
    if (slots) {
      EXPECT_EQ(slots->labels.size(), slots->count);
    }
    const auto prims = render::render(chart, d, m, 600, 400);
    EXPECT_EQ(tools::outside_box(prims, 600, 400), "") << c.slots;
  }
}

TEST(ChartHostile, SparklinesOfHostileValues) {
  // The widths run from narrower than the five values could share at one unit each to a million,
  // at a fixed height of 20.
  for (float w : {1.0f, 1e6f, 3.0f}) {
    const auto p =
        sparkline::render_sparkline(cellwright_model::features::SparklineKind::Column,
                                    {kNaN, 1e308, -1e308, kInf, 0}, {0, 0, 0, 255}, true, w, 20);
    EXPECT_EQ(tools::outside_box(p, w, 20), "") << w;
  }
}

}  // namespace
}  // namespace cellwright_chart
