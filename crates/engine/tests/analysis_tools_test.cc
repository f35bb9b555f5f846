// The analysis tools through the session: tool matching and the dialog request, placement and
// its refusals, the worked examples of each tool, and every figure of the t, F, analysis of
// variance, regression and descriptive reports against SciPy and NumPy.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine_fixture.h"

namespace {

using engine_fixture::fails;
using engine_fixture::ok;
using engine_fixture::run;
using Json = engine_fixture::Json;

// Fixture for the tests below: tool() runs the command and expects success, column() lays out
// input and at() reads the report back as JSON, so numbers, texts and blanks can be compared with
// one macro.
struct Analysis : engine_fixture::Book {
  Json tool(Json p) { return ok(s, "data.analysisToolPak", p.dump()); }
  // A report cell as results show it: a number, a text, or an error's code.
  Json at(const std::string& sheet_name, const char* a1) {
    // A missing sheet yields a text that matches no expected figure, so the test fails with a
    // readable message instead of reading through an empty index.
    const auto idx = doc().workbook->sheet_index(sheet_name);
    if (!idx) return "no sheet";
    // The parse result is used unchecked: a1 must be a valid cell reference.
    const auto c = *cellwright_core::addr::CellRef::parse(a1);
    const auto v = doc().workbook->sheet(*idx)->value(c.row, c.col);
    if (v.is_number()) return v.as_number();
    if (v.is_empty()) return nullptr;
    return v.display();
  }
  // Wraps each number in a row of its own, so the values run downwards from the top cell.
  void column(const char* top, const std::vector<double>& xs) {
    Json rows = Json::array();
    for (const double x : xs) rows.push_back(Json::array({x}));
    ok(s, "range.setValues", Json({{"range", top}, {"values", rows}}).dump());
  }
};

// Called without a tool, the command returns the tool list and asks the interface for the dialog.
// It must not leave an undo step, hence the count taken beforehand.
TEST_F(Analysis, ToolListMatchingAndDialog) {
  const std::size_t steps = doc().undo.size();
  const Json r = tool(Json::object());
  ASSERT_EQ(r["tools"].size(), 13u);
  EXPECT_EQ(r["tools"][0], Json({{"id", "anovaSingle"}, {"label", "Anova: Single Factor"}}));
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].text, "analysisToolPak");
  EXPECT_EQ(doc().undo.size(), steps);
  column("A1", {1, 2, 3});
  // The label, a hyphenated form and upper case must all reach the same tool. The second and third
  // runs land on the first report at K1, which is why overwrite is set.
  for (const char* name : {"Rank and Percentile", "rank-percentile", "RANKPERCENTILE"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(
        tool({{"tool", name}, {"range", "A1:A3"}, {"output", "K1"}, {"overwrite", true}})["tool"],
        "rankPercentile");
  }
  // The message quotes the name without the blanks that surrounded it.
  EXPECT_NE(fails(s, "data.analysisToolPak", R"({"tool":" nope "})").find("unknown tool `nope`"),
            std::string::npos);
}

// With no output given, the report goes to a new sheet, which becomes active; one undo takes that
// sheet away again. The refusals and the explicit placements follow on the first sheet.
TEST_F(Analysis, PlacementAndItsRefusals) {
  column("A1", {1, 2, 3, 5, 5});
  Json r = tool({{"tool", "descriptive"}, {"range", "A1:A5"}});
  EXPECT_EQ(r["sheet"], "Sheet2");
  EXPECT_EQ(r["range"], "A1:B15");
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook->sheets.size(), 1u);
  // The ranges below carry no sheet name, so the data sheet has to be the active one.
  ok(s, "sheet.activate", R"({"sheet":0})");
  set("D3", "=1");
  // The formula set in D3 lies inside C1:D15 and causes the first refusal. Other cases sit just
  // past a limit: XFD is the last column and the report needs two, A1:IX2 spans 258 columns, and
  // A1:B600000 holds 1.2 million cells. Confidence 100 and alpha 1 show that the upper bounds are
  // excluded.
  const struct {
    Json params;
    const char* error;
  } cases[] = {
      {{{"tool", "descriptive"}, {"range", "A1:A5"}, {"output", "C1"}},
       "The output range C1:D15 already holds data; pass overwrite: true to replace it."},
      {{{"tool", "descriptive"}, {"range", "A1:A5"}, {"outputTo", "range"}},
       "missing `output` (the output range)"},
      {{{"tool", "descriptive"}, {"range", "A1:A5"}, {"output", "XFD1"}},
       "The report doesn't fit on the sheet below and right of the output cell."},
      {{{"tool", "descriptive"}, {"range", "A1:A5"}, {"newSheet", "Sheet1"}}, "already taken"},
      {{{"tool", "descriptive"}}, "missing `range` (the input range)"},
      {{{"tool", "descriptive"}, {"range", "A1:A5"}, {"confidence", 100}},
       "the confidence level must be between 0 and 100"},
      {{{"tool", "tTestEqual"}, {"range1", "A1:A5"}, {"range2", "A1:A5"}, {"alpha", 1}},
       "alpha must be between 0 and 1"},
      {{{"tool", "correlation"}, {"range", "A1:IX2"}}, "too many variables (256 at most)"},
      {{{"tool", "movingAverage"}, {"range", "A1:B5"}},
       "Input range must be a single row or column."},
      {{{"tool", "descriptive"}, {"range", "A1:B600000"}},
       "the input range is too large (1000000 cells at most)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_NE(fails(s, "data.analysisToolPak", c.params.dump()).find(c.error), std::string::npos);
  }
  // The placement refused above now succeeds because overwrite is set. The mean is (1+2+3+5+5)/5 =
  // 3.2.
  r = tool({{"tool", "descriptive"},
            {"range", "A1:A5"},
            {"output", "C1"},
            {"overwrite", true},
            {"outputTo", "range"}});
  EXPECT_EQ(r["sheet"], "Sheet1");
  EXPECT_EQ(at("Sheet1", "D3"), 3.2);  // the formula cell was replaced by the Mean
  // With outputTo set to newSheet the output cell doesn't matter: C1 is occupied, yet no overwrite
  // is needed. The blanks around the sheet name are trimmed.
  r = tool({{"tool", "descriptive"},
            {"range", "A1:A5"},
            {"output", "C1"},
            {"outputTo", "newSheet"},
            {"newSheet", " Stats "}});
  EXPECT_EQ(r["sheet"], "Stats");
}

TEST_F(Analysis, DescriptiveWorkedExamples) {
  column("A1", {1, 2, 3, 5, 5});
  set("B1", "4");
  // kthLargest 2.7 is cut to 2, as the label Largest(2) shows, and the confidence level may be a
  // text with a percent sign.
  tool({{"tool", "descriptive"},
        {"range", "A1:C5"},
        {"output", "E1"},
        {"kthLargest", 2.7},
        {"confidence", "95%"}});
  // Column A has range 5-1 = 4, sum 16 and count 5, and its second largest value is again 5. One
  // number has a mean but no spread, so the standard error is #DIV/0! and the mode #N/A. The empty
  // column still reports 0 for maximum and count.
  const struct {
    const char* cell;
    Json want;
  } cells[] = {
      {"E1", "Column1"},     {"F3", 3.2},       {"F5", 3.0},
      {"F6", 5.0},           {"F11", 4.0},      {"F12", 1.0},
      {"F13", 5.0},          {"F14", 16.0},     {"F15", 5.0},
      {"E16", "Largest(2)"}, {"F16", 5.0},      {"E17", "Confidence Level(95.0%)"},
      {"G1", "Column2"},     {"H3", 4.0},       {"H4", "#DIV/0!"},
      {"H6", "#N/A"},        {"H8", "#DIV/0!"}, {"H10", "#DIV/0!"},
      {"I1", "Column3"},     {"J3", "#DIV/0!"}, {"J5", "#NUM!"},
      {"J13", 0.0},          {"J15", 0.0},
  };
  for (const auto& c : cells) EXPECT_EQ(at("Sheet1", c.cell), c.want) << c.cell;
}

TEST_F(Analysis, RankHistogramMatrixAndSmoothing) {
  ok(s, "range.setValues", R"({"range":"A1","values":[[7],[3],[7],[null],[1]]})");
  tool({{"tool", "rankPercentile"}, {"range", "A1:A5"}, {"output", "C1"}});
  // Columns are position in the input, value, rank and percentile, sorted downwards. Both 7s share
  // rank 1 and 3 gets rank 3. The blank isn't counted but keeps its position, so 1 is point 5. The
  // percentile of 7 is 2/3 cut, not rounded, to 0.666.
  const std::vector<std::vector<Json>> ranks = {
      {1.0, 7.0, 1.0, 0.666}, {3.0, 7.0, 1.0, 0.666}, {2.0, 3.0, 3.0, 0.333}, {5.0, 1.0, 4.0, 0.0}};
  const char* cols[] = {"C", "D", "E", "F"};
  for (std::size_t r = 0; r < ranks.size(); ++r) {
    for (std::size_t c = 0; c < 4; ++c) {
      const std::string a1 = std::string(cols[c]) + std::to_string(r + 2);
      EXPECT_EQ(at("Sheet1", a1.c_str()), ranks[r][c]) << a1;
    }
  }
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"F2"})")["text"], "66.60%");

  s.new_workbook();
  column("A1", {1, 2, 2, 3, 10});
  column("B1", {2, 5});
  // A bin counts values up to and including its bound: 1, 2, 2 fall in bin 2, 3 in bin 5, and 10
  // under More. The cumulative share at the second bin is 4/5 = 0.8. The sorted copy puts the
  // fullest bin, 2, first.
  tool({{"tool", "histogram"},
        {"range", "A1:A5"},
        {"bins", "B1:B2"},
        {"output", "D1"},
        {"cumulative", true},
        {"pareto", true}});
  EXPECT_EQ(at("Sheet1", "E2"), 3.0);
  EXPECT_EQ(at("Sheet1", "E3"), 1.0);
  EXPECT_EQ(at("Sheet1", "D4"), "More");
  EXPECT_EQ(at("Sheet1", "F3"), 0.8);
  EXPECT_EQ(at("Sheet1", "F4"), 1.0);
  EXPECT_EQ(at("Sheet1", "G1"), "Bin");  // the sorted copy starts at column D of the report
  EXPECT_EQ(at("Sheet1", "G2"), 2.0);
  column("K1", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Without bins the bounds are derived from the data: from 1 to 9 in three steps of 8/3. The
  // maximum is itself the last bound, so More stays at 0.
  tool({{"tool", "histogram"}, {"range", "K1:K9"}, {"output", "M1"}});
  EXPECT_NEAR(at("Sheet1", "M3").get<double>(), 1 + 8.0 / 3, 1e-15);
  EXPECT_EQ(at("Sheet1", "M5"), 9.0);
  EXPECT_EQ(at("Sheet1", "N6"), 0.0);
  EXPECT_NE(fails(s, "data.analysisToolPak", R"({"tool":"histogram","range":"Z1:Z3"})")
                .find("The input range holds no numbers."),
            std::string::npos);

  s.new_workbook();
  // The second column is twice the first and the third is constant. A constant has no variance, so
  // its correlation with another column is #DIV/0!, though the diagonal still shows 1. The upper
  // triangle stays empty.
  ok(s, "range.setValues", R"({"range":"A1","values":[[1,2,5],[2,4,5],[3,6,5]]})");
  tool({{"tool", "correlation"}, {"range", "A1:C3"}, {"output", "E1"}});
  EXPECT_EQ(at("Sheet1", "F1"), "Column 1");
  EXPECT_EQ(at("Sheet1", "F3"), 1.0);
  EXPECT_EQ(at("Sheet1", "G4"), "#DIV/0!");
  EXPECT_EQ(at("Sheet1", "H4"), 1.0);
  EXPECT_EQ(at("Sheet1", "G2"), nullptr);
  // Covariance divides by n, not n-1: the deviations -1, 0, 1 give 2/3 for the first column, 4/3
  // against its double and 8/3 for the double itself.
  tool({{"tool", "covariance"}, {"range", "A1:C3"}, {"output", "E6"}});
  EXPECT_NEAR(at("Sheet1", "F7").get<double>(), 2.0 / 3, 1e-15);
  EXPECT_NEAR(at("Sheet1", "F8").get<double>(), 4.0 / 3, 1e-15);
  EXPECT_NEAR(at("Sheet1", "G8").get<double>(), 8.0 / 3, 1e-15);
  EXPECT_EQ(at("Sheet1", "H9"), 0.0);

  s.new_workbook();
  column("A1", {10, 20, 30, 40});
  // The default damping is 0.3: C3 = 0.7*20 + 0.3*10 = 17 and C4 = 0.7*30 + 0.3*17 = 26.1. The
  // standard error needs three forecast errors, 10, 13 and 13.9, whose squares sum to 462.21, so
  // D4 is the first to have one.
  tool({{"tool", "exponentialSmoothing"},
        {"range", "A1:A4"},
        {"output", "C1"},
        {"standardErrors", true}});
  EXPECT_EQ(at("Sheet1", "C1"), "#N/A");
  EXPECT_EQ(at("Sheet1", "C2"), 10.0);
  EXPECT_EQ(at("Sheet1", "C3"), 17.0);
  EXPECT_NEAR(at("Sheet1", "C4").get<double>(), 26.1, 1e-12);
  EXPECT_EQ(at("Sheet1", "D3"), "#N/A");
  EXPECT_NEAR(at("Sheet1", "D4").get<double>(), std::sqrt(462.21 / 3), 1e-12);
  EXPECT_NEAR(at("Sheet1", "D4").get<double>(), 12.4125, 1e-4);
  column("F1", {1, 2, 3, 4, 5});
  // The default interval is 3, so H3 is the first average, (1+2+3)/3. An error needs three
  // averages in turn; here each value is 1 above its average, which makes I5 equal 1.
  tool({{"tool", "movingAverage"}, {"range", "F1:F5"}, {"output", "H1"}, {"standardErrors", true}});
  EXPECT_EQ(at("Sheet1", "H2"), "#N/A");
  EXPECT_EQ(at("Sheet1", "H3"), 2.0);
  EXPECT_EQ(at("Sheet1", "H5"), 4.0);
  EXPECT_EQ(at("Sheet1", "I4"), "#N/A");
  EXPECT_EQ(at("Sheet1", "I5"), 1.0);
  // Not whole, below the least allowed, and longer than the five values.
  for (const Json& interval : {Json(2.5), Json(0), Json(6)}) {
    EXPECT_NE(
        fails(s, "data.analysisToolPak",
              Json({{"tool", "movingAverage"}, {"range", "F1:F5"}, {"interval", interval}}).dump())
            .find("The interval must be a whole number"),
        std::string::npos);
  }
}

TEST_F(Analysis, TestsAndRegressionWorkedExamples) {
  column("A1", {1, 2, 3, 4});
  column("B1", {2, 4, 6, 8});
  // The differences are -1 to -4, with mean -2.5 and standard error about 0.6455, hence t near
  // -3.873. B is twice A, so the correlation is 1.
  tool({{"tool", "tTestPaired"}, {"range1", "A1:A4"}, {"range2", "B1:B4"}, {"output", "D1"}});
  EXPECT_EQ(at("Sheet1", "D1"), "t-Test: Paired Two Sample for Means");
  EXPECT_EQ(at("Sheet1", "E7"), 1.0);  // Pearson Correlation
  EXPECT_EQ(at("Sheet1", "E9"), 3.0);  // df
  EXPECT_NEAR(at("Sheet1", "E10").get<double>(), -3.872983346207417, 1e-12);
  column("H1", {1, 2, 3});
  column("I1", {4, 5, 6});
  // Both samples have variance 1, so the pooled variance is 1 and t = -3 / sqrt(2/3), with 3+3-2 =
  // 4 degrees of freedom.
  tool({{"tool", "tTestEqual"}, {"range1", "H1:H3"}, {"range2", "I1:I3"}, {"output", "K1"}});
  EXPECT_EQ(at("Sheet1", "L7"), 1.0);
  EXPECT_NEAR(at("Sheet1", "L10").get<double>(), -3.6742346141747673, 1e-12);
  EXPECT_EQ(at("Sheet1", "L9"), 4.0);

  s.new_workbook();
  column("A1", {3, 5, 7, 9, 11});
  column("B1", {1, 2, 3, 4, 5});
  // The data follow y = 1 + 2x exactly. With no residual variance the F and t ratios divide by
  // zero, and the report must show that as an error rather than a huge number.
  tool({{"tool", "regression"},
        {"inputY", "A1:A5"},
        {"inputX", "B1:B5"},
        {"output", "D1"},
        {"residuals", true}});
  EXPECT_NEAR(at("Sheet1", "E17").get<double>(), 1, 1e-12);
  EXPECT_NEAR(at("Sheet1", "E18").get<double>(), 2, 1e-12);
  EXPECT_EQ(at("Sheet1", "E5"), 1.0);
  EXPECT_EQ(at("Sheet1", "H12"), "#DIV/0!");  // F
  EXPECT_EQ(at("Sheet1", "I12"), "#DIV/0!");
  EXPECT_EQ(at("Sheet1", "G18"), "#DIV/0!");  // t Stat
  EXPECT_EQ(at("Sheet1", "D22"), "RESIDUAL OUTPUT");
  EXPECT_EQ(at("Sheet1", "E24"), "Predicted Y");
  EXPECT_EQ(at("Sheet1", "K16"), "Lower 95.0%");
  // B1:R5 has 17 columns, one too many. Three rows with two predictors and an intercept leave no
  // degrees of freedom. The last case relies on column C still being empty.
  const struct {
    Json params;
    const char* error;
  } cases[] = {
      {{{"inputY", "A1:B5"}, {"inputX", "B1:B5"}}, "Input Y range must be a single column."},
      {{{"inputY", "A1:A4"}, {"inputX", "B1:B5"}}, "must have the same number of rows"},
      {{{"inputY", "A1:A5"}, {"inputX", "B1:R5"}}, "Input X range must have 16 columns or fewer."},
      {{{"inputY", "A1:A3"}, {"inputX", "A1:B3"}}, "Too few observations"},
      {{{"inputY", "A1:A5"}, {"inputX", "B1:C5"}}, "non-numeric"},
  };
  for (const auto& c : cases) {
    Json p = c.params;
    p["tool"] = "regression";
    SCOPED_TRACE(p.dump());
    EXPECT_NE(fails(s, "data.analysisToolPak", p.dump()).find(c.error), std::string::npos);
  }
  // Filled only now, after the non-numeric case. C repeats B, so the two predictors can't be told
  // apart.
  column("C1", {1, 2, 3, 4, 5});
  EXPECT_NE(
      fails(s, "data.analysisToolPak", R"({"tool":"regression","inputY":"A1:A5","inputX":"B1:C5"})")
          .find("collinear"),
      std::string::npos);
}

// Tests both sides of the limit with one column of 100001 numbers. The accepted run reports 100002
// rows: the bins, a heading and More.
TEST_F(Analysis, HundredThousandAndOneBinsAreRefused) {
  Json rows = Json::array();
  for (int i = 0; i < 100001; ++i) rows.push_back(Json::array({i}));
  ok(s, "range.setValues", Json({{"range", "B1"}, {"values", rows}}).dump());
  column("A1", {1, 2, 3});
  EXPECT_NE(fails(s, "data.analysisToolPak",
                  R"({"tool":"histogram","range":"A1:A3","bins":"B1:B100001"})")
                .find("too many bins (100000 at most)"),
            std::string::npos);
  EXPECT_EQ(tool({{"tool", "histogram"}, {"range", "A1:A3"}, {"bins", "B1:B100000"}})["rows"],
            100002);
}

// Every figure of the t, F, analysis-of-variance, regression and descriptive reports against
// SciPy and NumPy, on generated data.
TEST_F(Analysis, FiguresMatchScipy) {
  // The fixed seed repeats the same draws from run to run with a given standard library.
  std::mt19937_64 rng(33);
  std::normal_distribution<double> norm(10, 3);
  const auto sample = [&](std::size_t n) {
    std::vector<double> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(std::round(norm(rng) * 1000) / 1000);
    return v;
  };
  // The third sample is shorter, so the two-sample tests meet unequal sizes and the analysis of
  // variance meets blank cells in A1:C12.
  const auto a = sample(12), b = sample(12), c = sample(9);
  std::vector<double> x1 = sample(20), x2 = sample(20), y;
  // The noise term keeps the fit from being exact, so F and t are finite here. Its mean isn't
  // zero, which merely shifts the intercept.
  for (std::size_t i = 0; i < 20; ++i)
    y.push_back(std::round((3 + 1.5 * x1[i] - 0.7 * x2[i] + norm(rng) / 3) * 1000) / 1000);
  column("A1", a);
  column("B1", b);
  column("C1", c);
  column("E1", y);
  column("F1", x1);
  column("G1", x2);
  // Seventeen digits carry a double through text unchanged, so Python works on the same inputs.
  // Python accepts the trailing comma.
  const auto list = [](const std::vector<double>& v) {
    std::ostringstream o;
    o.precision(17);
    o << "[";
    for (const double x : v) o << x << ",";
    o << "]";
    return o.str();
  };
  // Ties a report cell to the key under which the script prints the expected value.
  struct Figure {
    std::string sheet, cell, key;
  };
  std::vector<Figure> figures;
  // Runs a tool onto a sheet of its own and notes the cells to compare later. The new sheet
  // becomes active, so the input ranges have to name Sheet1.
  const auto report = [&](Json p, const std::string& name,
                          std::vector<std::pair<std::string, std::string>> cells) {
    p["newSheet"] = name;
    tool(p);
    for (auto& [cell, key] : cells) figures.push_back({name, cell, key});
  };
  report({{"tool", "tTestPaired"}, {"range1", "Sheet1!A1:A12"}, {"range2", "Sheet1!B1:B12"}},
         "paired",
         {{"B10", "pt"},
          {"B11", "pp1"},
          {"B12", "pc1"},
          {"B13", "pp2"},
          {"B14", "pc2"},
          {"B7", "pr"}});
  report({{"tool", "tTestEqual"}, {"range1", "Sheet1!A1:A12"}, {"range2", "Sheet1!C1:C9"}}, "equal",
         {{"B7", "ep"}, {"B10", "et"}, {"B11", "ep1"}, {"B13", "ep2"}, {"B14", "ec2"}});
  report({{"tool", "tTestUnequal"}, {"range1", "Sheet1!A1:A12"}, {"range2", "Sheet1!C1:C9"}},
         "unequal", {{"B8", "udf"}, {"B9", "ut"}, {"B10", "up1"}, {"B12", "up2"}, {"B13", "uc2"}});
  report({{"tool", "fTest"}, {"range1", "Sheet1!A1:A12"}, {"range2", "Sheet1!C1:C9"}}, "ftest",
         {{"B8", "ff"}, {"B9", "fp"}, {"B10", "fc"}});
  report({{"tool", "anovaSingle"}, {"range", "Sheet1!A1:C12"}}, "anova",
         {{"B12", "assb"}, {"B13", "assw"}, {"E12", "af"}, {"F12", "ap"}, {"G12", "ac"}});
  report({{"tool", "regression"}, {"inputY", "Sheet1!E1:E20"}, {"inputX", "Sheet1!F1:G20"}},
         "regression",
         {{"B5", "r2"},
          {"B6", "ar2"},
          {"B7", "se"},
          {"E12", "rf"},
          {"F12", "rsig"},
          {"B17", "b0"},
          {"B18", "b1"},
          {"B19", "b2"},
          {"C17", "s0"},
          {"C18", "s1"},
          {"C19", "s2"},
          {"E18", "p1"},
          {"F19", "lo2"}});
  report({{"tool", "descriptive"}, {"range", "Sheet1!A1:A12"}, {"confidence", 90}}, "descriptive",
         {{"B3", "dm"},
          {"B4", "dse"},
          {"B5", "dmed"},
          {"B7", "dsd"},
          {"B9", "dkurt"},
          {"B10", "dskew"},
          {"B16", "dconf"}});

  // Builds one script that computes the figures for all the reports and prints them as a single
  // JSON object. The degrees of freedom of the unequal-variance test are rounded before the tails
  // are taken, and the F test uses the lower tail when the ratio is below 1, so the expected
  // values follow the same conventions as the reports.
  std::ostringstream py;
  py.precision(17);
  py << "import json\nimport numpy as np\nfrom scipy import stats\n"
     << "a=np.array(" << list(a) << ");b=np.array(" << list(b) << ");c=np.array(" << list(c)
     << ");y=np.array(" << list(y) << ");x1=np.array(" << list(x1) << ");x2=np.array(" << list(x2)
     << ")\nT=stats.t;F=stats.f;o={}\n"
     << R"PY(d=a-b;n=len(d);t=d.mean()/(d.std(ddof=1)/np.sqrt(n))
o.update(pt=t,pp1=T.sf(abs(t),n-1),pc1=T.ppf(0.95,n-1),pp2=2*T.sf(abs(t),n-1),pc2=T.ppf(0.975,n-1),pr=np.corrcoef(a,b)[0,1])
r=stats.ttest_ind(a,c,equal_var=True);df=len(a)+len(c)-2
o.update(ep=((len(a)-1)*a.var(ddof=1)+(len(c)-1)*c.var(ddof=1))/df,et=r.statistic,ep1=r.pvalue/2,ep2=r.pvalue,ec2=T.ppf(0.975,df))
va=a.var(ddof=1)/len(a);vc=c.var(ddof=1)/len(c);udf=round((va+vc)**2/(va**2/(len(a)-1)+vc**2/(len(c)-1)));ut=(a.mean()-c.mean())/np.sqrt(va+vc)
o.update(udf=udf,ut=ut,up1=T.sf(abs(ut),udf),up2=2*T.sf(abs(ut),udf),uc2=T.ppf(0.975,udf))
f=a.var(ddof=1)/c.var(ddof=1);d1=len(a)-1;d2=len(c)-1
o.update(ff=f,fp=F.cdf(f,d1,d2) if f<1 else F.sf(f,d1,d2),fc=F.ppf(0.05,d1,d2) if f<1 else F.isf(0.05,d1,d2))
g=[a,b,c];al=np.concatenate(g);G=al.mean();ssb=sum(len(x)*(x.mean()-G)**2 for x in g);ssw=sum(((x-x.mean())**2).sum() for x in g)
fo=stats.f_oneway(a,b,c);o.update(assb=ssb,assw=ssw,af=fo.statistic,ap=fo.pvalue,ac=F.isf(0.05,2,len(al)-3))
X=np.column_stack([np.ones(len(y)),x1,x2]);beta=np.linalg.solve(X.T@X,X.T@y);res=y-X@beta;sse=res@res;dfe=len(y)-3
mse=sse/dfe;cov=mse*np.linalg.inv(X.T@X);se=np.sqrt(np.diag(cov));sst=((y-y.mean())**2).sum();ssr=sst-sse
fr=(ssr/2)/mse;tt=beta/se
o.update(r2=ssr/sst,ar2=1-mse/(sst/(len(y)-1)),se=np.sqrt(mse),rf=fr,rsig=F.sf(fr,2,dfe),b0=beta[0],b1=beta[1],b2=beta[2],s0=se[0],s1=se[1],s2=se[2],p1=2*T.sf(abs(tt[1]),dfe),lo2=beta[2]-T.ppf(0.975,dfe)*se[2])
n=len(a);o.update(dm=a.mean(),dse=a.std(ddof=1)/np.sqrt(n),dmed=np.median(a),dsd=a.std(ddof=1),dkurt=stats.kurtosis(a,bias=False),dskew=stats.skew(a,bias=False),dconf=a.std(ddof=1)*T.ppf(0.95,n-1)/np.sqrt(n))
print(json.dumps({k:float(v) for k,v in o.items()}))
)PY";
  // The process id keeps test processes running side by side from sharing a script.
  const std::string script =
      ::testing::TempDir() + "/analysis_" + std::to_string(::getpid()) + ".py";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(script) << py.str();
  const std::string out = run("/usr/bin/python3 " + script);
  // Removed before the assertion, which would otherwise return early and leave the file behind.
  std::remove(script.c_str());
  ASSERT_EQ(out.find("(failed)"), std::string::npos) << out;
  const Json want = Json::parse(out);
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.sheet + "!" + f.cell + " " + f.key);
    const Json got = at(f.sheet, f.cell.c_str());
    // Stops at an error text or blank, which could not be converted to a number below.
    ASSERT_TRUE(got.is_number()) << got;
    const double w = want[f.key].get<double>();
    // The tolerance is relative for expected values above 1 in size and absolute below: 1e-9 for
    // 0.02, but 1e-7 for 100.
    EXPECT_LE(std::fabs(got.get<double>() - w), 1e-9 * std::max(1.0, std::fabs(w)))
        << got.get<double>() << " vs " << w;
  }
}

}  // namespace
