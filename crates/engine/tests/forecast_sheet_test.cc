// The forecast sheet through the session: the worked monthly example with its formulas, the
// table and the chart; the options and their refusals; hindcasts; the steps to an end date.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace {

using engine_fixture::fails;
using engine_fixture::ok;
using Json = engine_fixture::Json;

// Forecasts run on two columns of monthly data, and results are read back as cell input text, so a
// formula is compared as written and not by its value. The forecast's new sheet becomes the active
// one, so a bare address passed to input() then means a cell of the forecast sheet.
struct ForecastSheet : engine_fixture::Book {
  // Month in A1, Sales in B1, the first of each month of 2024 below, sales 10, 12, ...
  void monthly() {
    set("A1", "Month");
    set("B1", "Sales");
    // The m % 3 term keeps the sales off a straight line: months 1 to 4 give 13, 16, 16 and 19.
    for (int m = 1; m <= 12; ++m) {
      set("A" + std::to_string(m + 1), std::to_string(m) + "/1/2024");
      set("B" + std::to_string(m + 1), std::to_string(10 + 2 * m + (m % 3)));
    }
  }
  Json forecast(Json p) { return ok(s, "data.forecastSheet", p.dump()); }
  std::string input(const char* a1) {
    return ok(s, "cell.get", Json({{"cell", a1}}).dump())["input"].get<std::string>();
  }
};

TEST_F(ForecastSheet, MonthlyHistoryGivesFormulasTableAndChart) {
  monthly();
  ok(s, "selection.set", R"({"range":"A1:B13"})");
  const Json r = forecast(Json::object());
  EXPECT_EQ(r, Json({{"sheet", "Sheet2"},
                     {"table", "Table1"},
                     {"chart", r["chart"]},
                     {"history", 12},
                     {"periods", 4},
                     {"fitted", 12}}));
  EXPECT_EQ(doc().workbook->active_sheet, 0u);  // inserted before the active sheet
  EXPECT_EQ(doc().workbook->sheet(0)->name, "Sheet2");
  EXPECT_EQ(input("A1"), "Month");
  EXPECT_EQ(input("C1"), "Forecast(Sales)");
  EXPECT_EQ(input("D1"), "Lower Confidence Bound(Sales)");
  EXPECT_EQ(input("E1"), "Upper Confidence Bound(Sales)");
  // Row 13 is the last known month. The forecast and its bounds repeat the sales value there, so
  // their chart lines start where the sales line ends.
  EXPECT_EQ(input("C13"), "=B13");
  EXPECT_EQ(input("D13"), "=C13");
  // The target date is relative and the history absolute, so each forecast row reads the same
  // twelve months.
  EXPECT_EQ(input("C14"), "=FORECAST.ETS(A14,$B$2:$B$13,$A$2:$A$13,1,1)");
  EXPECT_EQ(input("D14"), "=C14-FORECAST.ETS.CONFINT(A14,$B$2:$B$13,$A$2:$A$13,0.95,1,1)");
  EXPECT_TRUE(value("C14").is_number());  // recalculated when the transaction committed
  const auto& sh = sheet(0);
  const auto a17 = sh.value(16, 0);
  ASSERT_TRUE(a17.is_number());
  EXPECT_EQ(a17.as_number(), 45748);  // 1 April 2025, the fourth month after December 2024
  ASSERT_EQ(sh.tables.size(), 1u);
  // One header row, 12 months of history and 4 forecast periods make 17 rows.
  EXPECT_EQ(sh.tables[0].range.a1(), "A1:E17");
  ASSERT_EQ(sh.charts.size(), 1u);
  EXPECT_EQ(sh.charts[0].series.size(), 4u);
  // The sales series runs on to row 17, past the last sale in row 13, to cover the same rows as
  // the forecast.
  EXPECT_EQ(sh.charts[0].series[0].values, "Sheet2!$B$2:$B$17");
  // The table fills columns 0 to 4 and column 5 stays free, which puts the chart at column 6.
  EXPECT_EQ(sh.charts[0].anchor.cell.col, 6u);
  // Sheet, table, chart and formulas go away together in a single undo step.
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook->sheets.size(), 1u);
}

TEST_F(ForecastSheet, OptionsHindcastAndRefusals) {
  monthly();
  Json r = forecast({{"range", "A1:B13"},
                     {"confidenceInterval", false},
                     {"statistics", true},
                     {"chart", "Column"},
                     {"periods", 2.5},
                     {"aggregate", "SUM"}});
  // A fractional count is rounded up: 2.5 periods become 3.
  EXPECT_EQ(r["periods"], 3);
  const auto& sh = sheet(0);
  // Without the bounds the table ends at column C. D stays free, the statistics take E and F, and
  // the chart moves to column 7.
  EXPECT_EQ(input("E1"), "Statistic");
  // SUM is written as 7 in the last argument, so the optional arguments before it have to be
  // spelled out too.
  EXPECT_EQ(input("F2"), "=FORECAST.ETS.STAT($B$2:$B$13,$A$2:$A$13,1,1,1,7)");
  EXPECT_EQ(input("C14"), "=FORECAST.ETS(A14,$B$2:$B$13,$A$2:$A$13,1,1,7)");
  EXPECT_EQ(sh.charts[0].anchor.cell.col, 7u);
  // The first forecast pushed Sheet1 to index 1. The next one is inserted before it again, so
  // Sheet1 is activated by index 2 further down.
  ok(s, "sheet.activate", R"({"sheet":1})");
  r = forecast({{"range", "Sheet1!A1:B13"}, {"forecastStart", "3/1/2024"}});
  // A start on 1 March leaves January and February to fit. Row 3 is then the joining row, and row
  // 4, March itself, is already a forecast.
  EXPECT_EQ(r["fitted"], 2);
  EXPECT_EQ(input("C3"), "=B3");
  EXPECT_EQ(input("C4"), "=FORECAST.ETS(A4,$B$2:$B$3,$A$2:$A$3,1,1)");
  ok(s, "sheet.activate", R"({"sheet":2})");
  // Between the second and the third step after December: rounded up to the third.
  r = forecast({{"range", "Sheet1!A1:B13"}, {"end", "2/15/2025"}});
  EXPECT_EQ(r["periods"], 3);
  // The ranges name Sheet1 because a forecast sheet is active by now. Several cases sit just past
  // a limit: A1:A10002 is a header and 10001 rows, an end of 12/1/2024 equals the last point, and
  // a start of 2/1/2024 leaves one value to fit.
  const struct {
    Json params;
    const char* error;
  } cases[] = {
      {{{"range", "Sheet1!A1:A13"}},
       "Select a timeline column and a values column for the forecast."},
      {{{"timeline", "Sheet1!A2:A13"}}, "give both `timeline` and `values`, or neither"},
      {{{"range", "Sheet1!A1:B13"}, {"periods", 0}}, "`periods` is from 1 to"},
      {{{"range", "Sheet1!A1:B13"}, {"seasonality", 8761}}, "`seasonality` is \"auto\""},
      {{{"range", "Sheet1!A1:B13"}, {"seasonality", 2.5}}, "`seasonality` is \"auto\""},
      {{{"range", "Sheet1!A1:B13"}, {"confidence", 100}}, "`confidence` is between 0 and 1"},
      {{{"range", "Sheet1!A1:B13"}, {"fillMissing", "Mean"}},
       "`fillMissing` is interpolate or zeros, not `mean`"},
      {{{"range", "Sheet1!A1:B13"}, {"chart", "pie"}}, "`chart` is line or column, not `pie`"},
      {{{"range", "Sheet1!A1:B13"}, {"end", "12/1/2024"}},
       "The forecast end must be after the last point of the timeline."},
      {{{"range", "Sheet1!A1:B13"}, {"end", "9/1/9999"}}, "at most"},
      {{{"range", "Sheet1!A1:B13"}, {"end", "soon"}}, "`end` is not a number or a date: `soon`"},
      {{{"range", "Sheet1!A1:B13"}, {"forecastStart", "2/1/2024"}},
       "The forecast start needs at least two values"},
      {{{"range", "Sheet1!A1:B13"}, {"forecastStart", "2/2/2024"}},
       "`forecastStart` is not on the timeline"},
      {{{"timeline", "Sheet1!A1:A10002"}, {"values", "Sheet1!B1:B10002"}},
       "at most 10000 rows of history"},
      {{{"timeline", "Sheet1!A1:B3"}, {"values", "Sheet1!B1:B3"}}, "each one row or one column"},
  };
  // The errors are compared as substrings, so a case needs to spell out only the part that tells
  // its refusal from the others.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_NE(fails(s, "data.forecastSheet", c.params.dump()).find(c.error), std::string::npos);
  }
  s.new_workbook();
  ok(s, "range.setValues", R"({"range":"A1","values":[[1,5],[2,6],["x",7]]})");
  EXPECT_EQ(fails(s, "data.forecastSheet", R"({"range":"A1:B3"})"),
            "The timeline must hold numbers or dates (A3 isn't one).");
  // The steps are 1 and 8, so no constant step can be found.
  ok(s, "range.setValues", R"({"range":"A1","values":[[1,5],[2,6],[10,7]]})");
  EXPECT_EQ(fails(s, "data.forecastSheet", R"({"range":"A1:B3"})"),
            "The timeline needs at least two points a constant step apart.");
}

TEST_F(ForecastSheet, ATimelineEndingInTheYear9999CannotRunPastIt) {
  set("A1", "Month");
  set("B1", "Sales");
  for (int m = 1; m <= 12; ++m) {
    set("A" + std::to_string(m + 1), std::to_string(m) + "/1/9999");
    set("B" + std::to_string(m + 1), std::to_string(m));
  }
  // The last point is 1 December 9999, so even the first forecast month would fall in the year
  // 10000.
  EXPECT_NE(fails(s, "data.forecastSheet", R"({"range":"A1:B13","periods":2})")
                .find("the forecast runs past the last date"),
            std::string::npos);
  // Here the end date itself can't be read, so the refusal comes from parsing and not from
  // counting steps.
  EXPECT_NE(fails(s, "data.forecastSheet", R"({"range":"A1:B13","end":"1/1/10000"})")
                .find("`end` is not a number or a date: `1/1/10000`"),
            std::string::npos);
}

}  // namespace
