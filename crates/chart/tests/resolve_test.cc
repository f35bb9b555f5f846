// Resolving chart records against workbooks.

#include <gtest/gtest.h>

#include <limits>

#include "book.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_model/color.h"
#include "month_table.h"

namespace cellwright_chart::resolve {
namespace {

using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::Series;
using testing::num;
using testing::put;
using testing::text;

Series series(std::string values, std::optional<std::string> name = std::nullopt,
              std::optional<std::string> categories = std::nullopt) {
  Series s;
  s.values = std::move(values);
  s.name = std::move(name);
  s.categories = std::move(categories);
  return s;
}

std::vector<std::optional<double>> opt(std::initializer_list<std::optional<double>> v) { return v; }

TEST(ChartParseRef, SheetNamesQuotesAndRanges) {
  Workbook wb;
  testing::add_sheet(wb, "Q1 'data'");
  struct Case {
    std::string text;
    std::optional<std::size_t> sheet;
    std::string range;
  } cases[] = {
      {"A1:B3", 0, "A1:B3"},
      {" ==$A$1 ", 0, "A1:A1"},
      {"sheet1!C2", 0, "C2:C2"},
      {"'Q1 ''data'''!A:A", 1, "A1:A1048576"},
      {"Nowhere!A1", std::nullopt, ""},
      {"SUM(A1:A3)", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto r = parse_ref(wb, 0, c.text);
    ASSERT_EQ(r.has_value(), c.sheet.has_value()) << c.text;
    if (!r) continue;
    EXPECT_EQ(r->first, *c.sheet) << c.text;
    EXPECT_EQ(r->second, *cellwright_core::addr::RangeRef::parse(c.range)) << c.text;
  }
}

TEST(ChartEvalList, ListsRangesAndFormulas) {
  Workbook wb;
  num(wb, "A1", 1);
  num(wb, "A2", 2);
  num(wb, "B1", 3);
  text(wb, "B2", "x");
  struct Case {
    std::string text;
    std::vector<std::optional<double>> want;
  } cases[] = {
      {"(A1:A2,B1:B2)", opt({1, 2, 3, std::nullopt})},
      {"(A1:A2)", opt({1, 2})},
      {"(A1:A2", opt({std::nullopt})},  // unbalanced: evaluated whole, an error
      {"A1:B2", opt({1, 3, 2, std::nullopt})},
      {"=SUM(A1:B1)*2", opt({8})},
      {"{4,5;6,7}", opt({4, 5, 6, 7})},
      {"((A1,B1),(A2))", opt({1, 3, 2})},
      {"('a,b'!A1,A2)", opt({std::nullopt, 2})},
      {"", {}},
      {"1/0", opt({std::nullopt})},
  };
  for (const auto& c : cases) EXPECT_EQ(nums(wb, 0, c.text), c.want) << c.text;
  // Nesting past four levels is evaluated as one formula.
  EXPECT_EQ(nums(wb, 0, "(((((A1,A2)))))").size(), 1u);
}

// A series' numbers are read without the values in between: they must be the numbers of the
// values a name or a label would get, whatever the cells hold, spilled values included.
TEST(ChartEvalList, NumbersAreThoseOfTheValues) {
  Workbook wb;
  num(wb, "A1", 1.5);
  text(wb, "A2", "x");
  put(wb, 0, "A3", Value::boolean(true));
  put(wb, 0, "A4", Value::error(cellwright_core::value::CellError::NA));
  num(wb, "A5", std::numeric_limits<double>::infinity());
  num(wb, "A7", -2);
  num(wb, "B2", 7);
  auto* s = wb.sheet_mut(0);
  // C1 spills C1:C3, and B1 holds a stored value over a spilled one.
  s->spill_values[{0, 2}] = Value::number(10);
  s->spill_values[{1, 2}] = Value::number(11);
  s->spill_values[{2, 2}] = Value::text("t");
  s->spill_values[{0, 1}] = Value::number(99);
  num(wb, "B1", 5);
  struct Case {
    std::string text;
    std::vector<std::optional<double>> want;
  } cases[] = {
      {"A1:A7",
       opt({1.5, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, -2})},
      {"B1:C3", opt({5, 10, 7, 11, std::nullopt, std::nullopt})},
      {"(C2:C3,A7,B1:B2)", opt({11, std::nullopt, -2, 5, 7})},
      {"Sheet1!$C$1", opt({10})},
      {"SUM(B1:B2)", opt({12})},
      {"(A1,SUM(B1:B2),C1)", opt({1.5, 12, 10})},
  };
  const auto of_values = [&](std::string_view text) {
    std::vector<std::optional<double>> v;
    for (const Value& x : eval_list_in(wb, 0, text)) v.push_back(number_of(x));
    return v;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nums(wb, 0, c.text), c.want) << c.text;
    EXPECT_EQ(of_values(c.text), c.want) << c.text;
  }
  // Cut at the cap in the same place, an evaluated part after a whole column included.
  EXPECT_EQ(nums(wb, 0, "(A:A,SUM(B1:B2))").size(), kMaxValues);
  EXPECT_EQ(nums(wb, 0, "(A1:A5,A:A)"), of_values("(A1:A5,A:A)"));
}

TEST(ChartEvalList, StopsAtOneHundredThousandValues) {
  Workbook wb;
  num(wb, "A1", 1);
  EXPECT_EQ(eval_list_in(wb, 0, "A:A").size(), kMaxValues);
  EXPECT_EQ(eval_list_in(wb, 0, "(A:A,B1:B5)").size(), kMaxValues);
  EXPECT_EQ(eval_list_in(wb, 0, "(B1:B5,A:A)").size(), kMaxValues);
}

TEST(ChartResolve, NamesColoursAndKinds) {
  Workbook wb;
  const std::size_t s2 = testing::add_sheet(wb, "Sheet2");
  text(wb, "B1", "North", s2);
  text(wb, "B1", "South");
  for (int i = 0; i < 12; ++i) {
    if (i == 3 || i == 5) continue;
    text(wb, "C" + std::to_string(i + 1), "w" + std::to_string(i));
  }
  Chart c;
  c.series = {series("A1", std::nullopt), series("A1", "\"Say \"\"hi\"\"\""),
              series("A1", "Sheet2!B1"),  series("A1", "B1"),
              series("A1", "=B1"),        series("A1", "=C1:C12"),
              series("A1", "   ")};
  const ChartData d = resolve(wb, 0, c);
  ASSERT_EQ(d.series.size(), 7u);
  EXPECT_EQ(d.series[0].name, "Series1");
  EXPECT_EQ(d.series[1].name, "Say \"hi\"");
  EXPECT_EQ(d.series[2].name, "North");
  EXPECT_EQ(d.series[3].name, "B1");
  EXPECT_EQ(d.series[4].name, "South");
  EXPECT_EQ(d.series[5].name, "w0 w1 w2 w4 w6 w7 w8 w9");
  EXPECT_EQ(d.series[6].name, "Series7");
  // The 7th series is accent 1 lightened by 0.4.
  const auto accent1 = cellwright_model::style::apply_tint({0x15, 0x60, 0x82}, 0.4);
  EXPECT_EQ(d.series[6].color, (Rgba{accent1.r, accent1.g, accent1.b, 255}));
  EXPECT_EQ(d.series[0].color, Rgba::rgb(0x156082));
  EXPECT_EQ(d.series[1].color, Rgba::rgb(0xE97132));

  Chart combo;
  combo.kind = ChartKind::Combo;
  combo.series = {series("A1"), series("A1"), series("A1")};
  combo.series[2].kind = ChartKind::Area;
  combo.series[0].color = cellwright_model::style::Color::rgb(0x123456);
  const ChartData cd = resolve(wb, 0, combo);
  EXPECT_EQ(cd.series[0].kind, ChartKind::ColumnClustered);
  EXPECT_EQ(cd.series[1].kind, ChartKind::Line);
  EXPECT_EQ(cd.series[2].kind, ChartKind::Area);
  EXPECT_EQ(cd.series[0].color, Rgba::rgb(0x123456));

  Chart many;
  for (int i = 0; i < 300; ++i) many.series.push_back(series("A1"));
  EXPECT_EQ(resolve(wb, 0, many).series.size(), 255u);
}

TEST(ChartResolve, CategoriesXValuesAndFormats) {
  Workbook wb;
  testing::put(wb, 0, "A1", testing::Value::number(45658), "yyyy-mm-dd");
  num(wb, "A2", 2.5);
  num(wb, "B1", 10);
  num(wb, "B2", 20);
  testing::put(wb, 0, "C1", testing::Value::number(0.5), "0%");
  num(wb, "C2", 0.25);
  text(wb, "D2", "n/a");
  num(wb, "D1", 1);
  Chart c;
  c.series = {series("C1:C2", std::nullopt, "A1:A2"), series("B1:B2", std::nullopt, "B1:B2")};
  ChartData d = resolve(wb, 0, c);
  EXPECT_EQ(d.categories, (std::vector<std::string>{"2025-01-01", "2.5"}));
  EXPECT_EQ(d.series[0].number_format, "0%");
  EXPECT_EQ(d.series[1].number_format, "General");
  EXPECT_FALSE(d.series[0].x_values);

  c.kind = ChartKind::Scatter;
  c.series = {series("B1:B2", std::nullopt, "A1:A2"), series("B1:B2", std::nullopt, "D1:D2")};
  d = resolve(wb, 0, c);
  EXPECT_EQ(*d.series[0].x_values, opt({45658, 2.5}));
  EXPECT_FALSE(d.series[1].x_values);  // one text cell: no x values at all

  Chart plain;
  plain.series = {series("B1:B2"), series("(B1:B2,B1:B2,A2)")};
  d = resolve(wb, 0, plain);
  EXPECT_EQ(d.categories, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  ASSERT_EQ(d.point_colors.size(), 5u);
  EXPECT_EQ(d.point_colors[1], Rgba::rgb(0xE97132));
  EXPECT_EQ(d.series[1].values, opt({10, 20, 10, 20, 2.5}));
}

// Categories are dates when every one is a number its cell shows as a date, or empty; a
// number in another format, or a text, makes them labels only.
TEST(ChartResolve, CategoriesAreDatesWhenEachCellShowsADate) {
  Workbook wb;
  put(wb, 0, "A1", testing::Value::number(45292), "d-mmm");
  put(wb, 0, "A3", testing::Value::number(45300.75), "yyyy-mm-dd hh:mm");
  put(wb, 0, "B1", testing::Value::number(45292), "d-mmm");
  put(wb, 0, "B2", testing::Value::number(7), "0.0");
  put(wb, 0, "C1", testing::Value::number(45292), "d-mmm");
  text(wb, "C2", "later");
  put(wb, 0, "D1", testing::Value::number(0.5), "h:mm");
  for (const char* v : {"E1", "E2", "E3"}) num(wb, v, 1);
  Chart c;
  c.series = {series("E1:E3", std::nullopt, "A1:A3")};
  ChartData d = resolve(wb, 0, c);
  ASSERT_TRUE(d.category_dates);
  EXPECT_EQ(*d.category_dates, opt({45292, std::nullopt, 45300.75}));
  EXPECT_EQ(d.date_format, "d-mmm");
  EXPECT_EQ(d.categories, (std::vector<std::string>{"1-Jan", "", "2024-01-09 18:00"}));
  for (const char* other : {"B1:B2", "C1:C2", "D1", "E1:E2"}) {
    c.series = {series("E1:E2", std::nullopt, other)};
    EXPECT_FALSE(resolve(wb, 0, c).category_dates) << other;
  }
}

TEST(ChartResolve, HiddenRowsAndColumnsAreLeftOut) {
  // Dates in A1:A4 label values in B and x values in C; row 2 is hidden, and so is column E of
  // a series across E1:G1.
  Workbook wb;
  for (int r = 0; r < 4; ++r) {
    const std::string row = std::to_string(r + 1);
    testing::put(wb, 0, "A" + row, testing::Value::number(45658 + r), "yyyy-mm-dd");
    num(wb, "B" + row, 10 * (r + 1));
    num(wb, "C" + row, r + 0.5);
  }
  num(wb, "E1", 7);
  num(wb, "F1", 8);
  num(wb, "G1", 9);
  auto* sheet = wb.sheet_mut(0);
  sheet->rows[1].hidden = true;
  sheet->cols[4].hidden = true;
  Chart c;
  c.series = {series("B1:B4", std::nullopt, "A1:A4"), series("E1:G1")};
  ChartData d = resolve(wb, 0, c);
  EXPECT_EQ(d.categories, (std::vector<std::string>{"2025-01-01", "2025-01-03", "2025-01-04"}));
  EXPECT_EQ(d.series[0].values, opt({10, 30, 40}));
  EXPECT_EQ(d.series[1].values, opt({8, 9}));

  c.kind = ChartKind::Scatter;
  c.series = {series("B1:B4", std::nullopt, "C1:C4")};
  d = resolve(wb, 0, c);
  EXPECT_EQ(*d.series[0].x_values, opt({0.5, 2.5, 3.5}));
  EXPECT_EQ(d.series[0].values, opt({10, 30, 40}));

  // A list evaluated on its own keeps the hidden cells (a sparkline's date axis drops them
  // itself only when its group says so).
  EXPECT_EQ(nums(wb, 0, "B1:B4"), opt({10, 20, 30, 40}));
  EXPECT_EQ(eval_list_in(wb, 0, "E1:G1", 0).size(), 3u);

  // Shown again, the row is plotted again.
  sheet->rows[1].hidden = false;
  EXPECT_EQ(resolve(wb, 0, c).series[0].values, opt({10, 20, 30, 40}));
}

// A series over a table column plots the cells the sheet shows, as one over the same cells'
// reference does: rows hidden by the table's filter and hidden columns are left out, and a
// series whose column is hidden is not drawn.
TEST(ChartResolve, TableColumnsLeaveTheirHiddenCellsOut) {
  Workbook wb;
  text(wb, "A1", "Month");
  text(wb, "B1", "Sales");
  text(wb, "C1", "Cost");
  for (int r = 2; r <= 9; ++r) {
    const std::string row = std::to_string(r);
    text(wb, "A" + row, "m" + row);
    testing::put(wb, 0, "B" + row, testing::Value::number(10 * r), "0.0");
    num(wb, "C" + row, r);
  }
  auto* sheet = wb.sheet_mut(0);
  sheet->tables.push_back(month_table::monthly());
  for (std::uint32_t r = 2; r <= 7; ++r) sheet->rows[r].hidden = true;  // rows 3 to 8, filtered
  sheet->cols[2].hidden = true;                                        // column C
  Chart c;
  c.series = {series("Monthly[Sales]", std::nullopt, "Monthly[Month]"),
              series("Monthly[[#Data],[Cost]]"), series("Sheet1!$B$2:$B$9")};
  const ChartData d = resolve(wb, 0, c);
  ASSERT_EQ(d.series.size(), 3u);
  EXPECT_EQ(d.categories, (std::vector<std::string>{"m2", "m9"}));
  EXPECT_EQ(d.series[0].values, opt({20, 90}));
  EXPECT_EQ(d.series[0].values, d.series[2].values);
  EXPECT_EQ(d.series[0].number_format, "0.0");
  EXPECT_FALSE(d.series[0].hidden);
  EXPECT_TRUE(d.series[1].hidden);
  EXPECT_FALSE(d.series[2].hidden);
  // Every data row filtered out hides the table's series alike.
  for (std::uint32_t r = 1; r <= 8; ++r) sheet->rows[r].hidden = true;
  sheet->cols.erase(2);
  const ChartData all = resolve(wb, 0, c);
  for (const auto& s : all.series) EXPECT_TRUE(s.hidden) << s.name;
}

// Categories of two columns, a year written once over its quarters, label each value's row
// once, as the saved chart caches them in two levels: the year of a row without one is the
// year above it. Across, categories of two rows label each column of a row of values. A hidden
// row leaves its label out with its value.
TEST(ChartResolve, CategoriesOfSeveralColumnsLabelEachPointOnce) {
  Workbook wb;
  const char* years[] = {"2023", "", "2024", ""};
  for (int r = 0; r < 4; ++r) {
    const std::string row = std::to_string(r + 2);
    if (*years[r]) text(wb, "A" + row, years[r]);
    text(wb, "B" + row, r % 2 ? "Q2" : "Q1");
    num(wb, "C" + row, r + 1);
    // The same laid across: years in row 10, quarters in row 11, values in row 12.
    const std::string col(1, static_cast<char>('E' + r));
    if (*years[r]) text(wb, col + "10", years[r]);
    text(wb, col + "11", r % 2 ? "Q2" : "Q1");
    num(wb, col + "12", r + 1);
  }
  Chart c;
  c.series = {series("Sheet1!$C$2:$C$5", std::nullopt, "Sheet1!$A$2:$B$5")};
  const std::vector<std::string> labels = {"2023 Q1", "2023 Q2", "2024 Q1", "2024 Q2"};
  ChartData d = resolve(wb, 0, c);
  EXPECT_EQ(d.categories, labels);
  EXPECT_EQ(d.series[0].values, opt({1, 2, 3, 4}));
  c.series = {series("Sheet1!$E$12:$H$12", std::nullopt, "Sheet1!$E$10:$H$11")};
  EXPECT_EQ(resolve(wb, 0, c).categories, labels);
  c.series = {series("Sheet1!$C$2:$C$5", std::nullopt, "Sheet1!$A$2:$B$5")};
  wb.sheet_mut(0)->rows[3].hidden = true;  // row 4: 2024 Q1
  d = resolve(wb, 0, c);
  EXPECT_EQ(d.categories, (std::vector<std::string>{"2023 Q1", "2023 Q2", "2024 Q2"}));
  EXPECT_EQ(d.series[0].values, opt({1, 2, 4}));
}

// A series over a defined name of cells plots the cells the sheet shows of them, as one over
// the cells' reference does, and is not drawn when they are all hidden.
TEST(ChartResolve, NamesOfCellsLeaveTheirHiddenCellsOut) {
  Workbook wb;
  for (int r = 1; r <= 4; ++r) num(wb, "B" + std::to_string(r), r);
  wb.names.push_back({"Sales", std::nullopt, "=Sheet1!$B$1:$B$4", "", false});
  wb.names.push_back({"Again", std::nullopt, "Sales", "", false});
  wb.sheet_mut(0)->rows[1].hidden = true;
  Chart c;
  c.series = {series("Sales"), series("Again")};
  ChartData d = resolve(wb, 0, c);
  EXPECT_EQ(d.series[0].values, opt({1, 3, 4}));
  EXPECT_EQ(d.series[1].values, opt({1, 3, 4}));
  for (std::uint32_t r = 0; r < 4; ++r) wb.sheet_mut(0)->rows[r].hidden = true;
  d = resolve(wb, 0, c);
  EXPECT_TRUE(d.series[0].hidden);
  EXPECT_TRUE(d.series[1].hidden);
}

TEST(ChartResolve, TrendLinesTakeTheSeriesColourWithoutTheirOwn) {
  Workbook wb;
  num(wb, "A1", 1);
  Chart c;
  c.series = {series("A1")};
  for (int i = 0; i < 20; ++i) c.series[0].trendlines.emplace_back();
  c.series[0].trendlines[1].color = cellwright_model::style::Color::theme(5);
  c.series[0].trendlines[2].dash = cellwright_model::features::LineDash::Dash;
  const auto d = resolve(wb, 0, c);
  const auto& t = d.series[0].trendlines;
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(t[0].resolved_color, d.series[0].color);
  EXPECT_EQ(t[1].resolved_color, Rgba::rgb(0xE97132));
  EXPECT_EQ(t[0].dash, cellwright_model::features::LineDash::Solid);
  EXPECT_EQ(t[2].dash, cellwright_model::features::LineDash::Dash);
}

TEST(ChartValueText, EveryKind) {
  using cellwright_core::value::Array;
  using cellwright_core::value::CellError;
  EXPECT_EQ(value_text(Value()), "");
  EXPECT_EQ(value_text(Value::number(2.5)), "2.5");
  EXPECT_EQ(value_text(Value::text("a")), "a");
  EXPECT_EQ(value_text(Value::boolean(true)), "TRUE");
  EXPECT_EQ(value_text(Value::error(CellError::NA)), "#N/A");
  EXPECT_EQ(value_text(Value::array(Array({Value::text("first"), Value::number(2)}, 1, 2))),
            "first");
  EXPECT_EQ(value_text(Value::array(Array({}, 0, 0))), "");
}

}  // namespace
}  // namespace cellwright_chart::resolve
