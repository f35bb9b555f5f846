// The what-if commands' cell and range readers, and goal seek through the session: the
// search's worked steps, its refusals, one undo step that restores exactly, and trial runs
// that never see each other or reach the document.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cmd/whatif/whatif.h"
#include "engine_fixture.h"

namespace {

using engine_fixture::fails;
using engine_fixture::ok;
using Json = engine_fixture::Json;
using cellwright_core::value::Value;
using cellwright_engine::cmd::whatif::Change;
using cellwright_engine::cmd::whatif::Output;
using cellwright_engine::cmd::whatif::seek;
using cellwright_engine::cmd::whatif::Trial;

// Builds the parameters for one search. `to` is JSON and not a double so that a test can also pass
// the target as text.
struct GoalSeek : engine_fixture::Book {
  Json seek_to(const std::string& set, const Json& to, const std::string& changing) {
    Json p = {{"set", set}, {"to", to}, {"changing", changing}};
    return ok(s, "data.goalSeek", p.dump());
  }
};

TEST_F(GoalSeek, LinearFormulaStepsToTheTargetInThreeIterations) {
  set("B2", "1");
  set("B5", "=B2*2");
  const Json r = seek_to("B5", 10, "B2");
  EXPECT_EQ(r["value"], 5.0);
  EXPECT_EQ(r["result"], 10.0);
  // The formula is tried at 1, 1.01, 3.01 and 5. The start isn't counted, which leaves three
  // iterations.
  EXPECT_EQ(r["iterations"], 3);
  EXPECT_EQ(r["converged"], true);
  EXPECT_EQ(value("B2"), 5.0);
  EXPECT_EQ(value("B5"), 10.0);
}

// The points run 1, 1.01, about 1.4975, 1.4008, 1.4138 and 1.4142. The fifth point misses the
// target by about 0.0011, just outside the tolerance, so one more step is needed.
TEST_F(GoalSeek, SquareRootOfTwoInFiveIterations) {
  set("B2", "1");
  set("B5", "=B2*B2");
  const Json r = seek_to("B5", 2, "B2");
  // The search stops at a result close enough to 2, not at the exact root, so the expected value
  // is the point it stops on.
  EXPECT_NEAR(r["value"].get<double>(), 1.414215, 1e-5);
  EXPECT_EQ(r["iterations"], 5);
  EXPECT_EQ(r["converged"], true);
  EXPECT_LE(std::fabs(r["result"].get<double>() - 2), 0.001);
}

// The points the search visits, recorded by a plain function: the first secant candidate 5 is
// pulled back to 3.01, within 100 times the last step plus one.
TEST(Seek, PullsAFarSecantStepBackAndRecordsEveryPoint) {
  std::vector<double> xs;
  // `seek` looks for a zero of the function it is given, so a caller passes the distance from its
  // target. The other arguments are the iteration limit, the start and the tolerance on that
  // distance.
  const auto r = seek(
      [&](double x) {
        xs.push_back(x);
        return 2 * x - 10;
      },
      100, 1, 0.001);
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_DOUBLE_EQ(xs[1], 1.01);
  // The step from 1 to 1.01 is 0.01, so the next may be at most 100 × 0.01 + 1 = 2 long, and 1.01
  // + 2 = 3.01. From there the step of 1.99 to the root is well within its own cap.
  EXPECT_NEAR(xs[2], 3.01, 1e-12);
  EXPECT_NEAR(xs[3], 5, 1e-12);
  EXPECT_EQ(r.iterations, 3u);
  EXPECT_TRUE(r.converged);
}

TEST(Seek, BracketsThenBisectsAStepFunctionAndStopsAtTheBound) {
  // No step converges on a jump of 1 at 3: once bracketed the search narrows the bracket
  // onto the jump and ends with the best point, unconverged, never past the bound.
  int calls = 0;
  const auto r = seek(
      [&](double x) {
        ++calls;
        // The value jumps from -0.5 to 0.5 at 3, so its size is at least 0.5 everywhere and the
        // tolerance of 0.001 can't be met.
        return (x - 3) + (x < 3 ? -0.5 : 0.5);
      },
      100, 0, 0.001);
  EXPECT_FALSE(r.converged);
  EXPECT_LE(r.iterations, 100u);
  // The function runs once for the start, which isn't an iteration, and once per iteration after
  // that.
  EXPECT_EQ(calls, static_cast<int>(r.iterations) + 1);
  EXPECT_NEAR(r.x, 3, 1e-6);
}

TEST(Seek, NoValueAnywhereEndsWithoutAnAnswer) {
  // NaN is how a function tells the search that a point has no value.
  const auto r = seek([](double) { return std::nan(""); }, 100, 4, 0.001);
  EXPECT_FALSE(r.converged);
  EXPECT_LE(r.iterations, 100u);
  EXPECT_EQ(r.x, 4);  // the start stays best when no point has a value
}

// The second point is tried even when the limit is 0. It is one hundredth above the start of 1,
// and its distance of 98.99 beats 99, so it becomes the answer although the search hasn't
// converged.
TEST(Seek, LimitsBelowTwoStillTryTheSecondPoint) {
  for (std::uint32_t limit : {0u, 1u}) {
    int calls = 0;
    const auto r = seek(
        [&](double x) {
          ++calls;
          return x - 100;
        },
        limit, 1, 0.001);
    EXPECT_EQ(calls, 2) << limit;
    EXPECT_EQ(r.iterations, 1u) << limit;
    EXPECT_DOUBLE_EQ(r.x, 1.01) << limit;
  }
}

// The start is checked before the search takes any step, so a target already met costs no
// iteration.
TEST_F(GoalSeek, StartThatMeetsTheTargetWritesItselfWithNoIterations) {
  set("B2", "5");
  set("B5", "=B2*2");
  const Json r = seek_to("B5", 10, "B2");
  EXPECT_EQ(r["iterations"], 0);
  EXPECT_EQ(r["converged"], true);
  EXPECT_EQ(r["value"], 5.0);
}

TEST_F(GoalSeek, TextAndEmptyChangingCellsStartAtZero) {
  set("B5", "=B2*2+4");
  // From 0 the formula gives 4, and it reaches 10 at 3.
  Json r = seek_to("B5", 10, "B2");  // B2 empty
  EXPECT_EQ(r["converged"], true);
  EXPECT_NEAR(r["value"].get<double>(), 3, 0.001);
  set("C2", "abc");
  set("C5", "=N(C2)+1");
  // N of a text is 0, so the formula has a value from the beginning. The answer then replaces the
  // text `abc` with a number.
  r = seek_to("C5", 4, "C2");
  EXPECT_NEAR(r["value"].get<double>(), 3, 0.001);
  EXPECT_EQ(value("C2").is_number(), true);
}

// B5 stays at 6 whatever B2 holds, so no point is better than another. The start remains the best
// one, and the search uses up its whole limit.
TEST_F(GoalSeek, IndependentFormulaNeverConvergesAndWritesTheStart) {
  set("B2", "7");
  set("C1", "3");
  set("B5", "=C1*2");
  const Json r = seek_to("B5", 10, "B2");
  EXPECT_EQ(r["converged"], false);
  // This is the limit of a workbook whose calculation options haven't been changed.
  EXPECT_EQ(r["iterations"], 100);
  EXPECT_EQ(r["value"], 7.0);
  EXPECT_EQ(value("B2"), 7.0);
}

// The formula again doesn't depend on the changing cell, so the iteration count is the limit
// itself and shows where it came from.
TEST_F(GoalSeek, MaximumIterationsComeFromTheWorkbook) {
  set("B2", "7");
  set("B5", "=C1*2");
  ok(s, "formulas.calculationOptions", R"({"maxIterations":12})");
  EXPECT_EQ(seek_to("B5", 10, "B2")["iterations"], 12);
}

// In manual mode the document doesn't recalculate on its own. The search still has to see a new B5
// for each value it tries, or the misses would all be equal and it couldn't converge.
TEST_F(GoalSeek, ManualCalculationStillSeesRecalculatedValues) {
  set("B2", "1");
  set("B5", "=B2*2");
  ok(s, "formulas.calculationOptions", R"({"mode":"manual"})");
  const Json r = seek_to("B5", 10, "B2");
  EXPECT_EQ(r["converged"], true);
  EXPECT_EQ(r["value"], 5.0);
}

TEST_F(GoalSeek, ErrorPointsHaveNoValueAndAnErrorResultIsShownAsItsCode) {
  // 1/(B2-2) reaches 0.5 at 4; the search starts on the pole at 2.
  set("B2", "2");
  set("B5", "=1/(B2-2)");
  Json r = seek_to("B5", 0.5, "B2");
  EXPECT_EQ(r["converged"], true);
  // A result within 0.001 of 0.5 allows the input to be about 0.004 away from 4, hence the wider
  // margin here.
  EXPECT_NEAR(r["value"].get<double>(), 4, 0.01);
  // A formula that is an error everywhere keeps the start and shows the error.
  set("C2", "1");
  set("C5", "=C2/0");
  r = seek_to("C5", 3, "C2");
  EXPECT_EQ(r["converged"], false);
  // The reply carries the error's code as text, where null would hide why the search failed.
  EXPECT_EQ(r["result"], "#DIV/0!");
}

TEST_F(GoalSeek, TargetReadsAsNumberText) {
  set("B2", "1");
  set("B5", "=B2*2");
  // The comma is read as a thousands separator, so the target is 1000 and the input 500.
  EXPECT_NEAR(seek_to("B5", "1,000", "B2")["value"].get<double>(), 500, 0.001);
}

// A sheet name with a space is quoted, and the name is matched without regard to case. B2 inside
// the formula means the B2 of the formula's own sheet.
TEST_F(GoalSeek, OtherSheetsByPrefix) {
  ok(s, "home.insertSheet", R"({"name":"Plan two"})");
  ok(s, "cell.set", R"({"cell":"'Plan two'!B2","input":"1"})");
  ok(s, "cell.set", R"({"cell":"'Plan two'!B5","input":"=B2*3"})");
  const Json r = seek_to("'plan two'!B5", 9, "'Plan two'!B2");
  EXPECT_EQ(r["converged"], true);
  EXPECT_NEAR(r["value"].get<double>(), 3, 0.001);
}

TEST_F(GoalSeek, RefusalsLeaveTheDocumentAsItWas) {
  set("B2", "1");
  set("B3", "=1");
  set("B5", "=B2*2");
  // The comparison below is between pointers: a refused command must leave the same workbook
  // object in place, not an equal copy.
  const auto before = doc().workbook;
  // A parameter of the wrong type, such as 5 for `set`, reads as missing, and `true` isn't taken
  // as a number. The last two cases keep the roles apart: the set cell needs a formula, and the
  // changing cell mustn't have one.
  const struct {
    const char* params;
    const char* message;
  } cases[] = {
      {R"({"to":1,"changing":"B2"})", "invalid parameters for `data.goalSeek`: missing `set`"},
      {R"({"set":5,"to":1,"changing":"B2"})",
       "invalid parameters for `data.goalSeek`: missing `set`"},
      {R"({"set":"B5","to":1})", "invalid parameters for `data.goalSeek`: missing `changing`"},
      {R"({"set":"B5:B6","to":1,"changing":"B2"})",
       "invalid parameters for `data.goalSeek`: `set` is not a cell: `B5:B6`"},
      {R"({"set":"B5","to":1,"changing":"B2x"})",
       "invalid parameters for `data.goalSeek`: `changing` is not a cell: `B2x`"},
      {R"({"set":"Nope!B5","to":1,"changing":"B2"})",
       "invalid parameters for `data.goalSeek`: no sheet named `Nope`"},
      {R"({"set":"B5","to":"abc","changing":"B2"})",
       "invalid parameters for `data.goalSeek`: `to` must be a number"},
      {R"({"set":"B5","changing":"B2"})",
       "invalid parameters for `data.goalSeek`: `to` must be a number"},
      {R"({"set":"B5","to":true,"changing":"B2"})",
       "invalid parameters for `data.goalSeek`: `to` must be a number"},
      {R"({"set":"B2","to":1,"changing":"B2"})", "Cell must contain a formula."},
      {R"({"set":"B5","to":1,"changing":"B3"})", "Cell must contain a value."},
  };
  for (const auto& c : cases) {
    // The full text is compared here, so the prefix with the command's name is part of what is
    // checked.
    EXPECT_EQ(fails(s, "data.goalSeek", c.params), c.message) << c.params;
    EXPECT_EQ(doc().workbook, before) << c.params;
  }
}

TEST(GoalSeekNoBook, NeedsAWorkbook) {
  // A bare session in place of the fixture, because the fixture opens a workbook. The parameters
  // are valid, so the refusal comes from the missing workbook.
  cellwright_engine::Session s;
  EXPECT_EQ(fails(s, "data.goalSeek", R"({"set":"B5","to":1,"changing":"B2"})"),
            "command `data.goalSeek` is not available right now: no workbook open");
}

TEST_F(GoalSeek, OneUndoStepRestoresExactly) {
  set("B2", "1");
  set("B5", "=B2*2");
  set("C5", "=B5+1");
  const auto before = doc().workbook;
  // The count is taken after the set-up, whose own edits may have added steps.
  const std::size_t steps = doc().undo.size();
  seek_to("B5", 10, "B2");
  EXPECT_EQ(doc().undo.size(), steps + 1);
  EXPECT_EQ(doc().undo.back().label, "Goal Seek");
  // C5 is neither the set cell nor the changing one. It shows that cells further down the chain
  // are recalculated when the answer is written.
  EXPECT_EQ(value("C5"), 11.0);
  ok(s, "edit.undo");
  EXPECT_EQ(value("B2"), 1.0);
  EXPECT_EQ(value("B5"), 2.0);
  EXPECT_EQ(value("C5"), 3.0);
  // Undo puts the earlier workbook object back, which is stronger than the three equal values
  // above.
  EXPECT_EQ(doc().workbook, before);
}

// Trial runs start from the trial's workbook every time, and a run that replaces a formula
// leaves no trace in the recalculation state that later runs share: any order of the same runs
// gives the same results, and the document is never touched.
TEST_F(GoalSeek, TrialRunsAreIndependentOfTheirOrder) {
  set("B1", "2");
  set("B2", "=B1*10");
  set("B3", "=B2+B1");
  const auto before = doc().workbook;
  // A change is a sheet index, a row and column counted from 0, and a value, so {0, 1} is B1 and
  // {1, 1} is B2.
  const std::vector<std::vector<Change>> runs = {
      {Change{0, {0, 1}, Value::number(5)}},    // B1 = 5
      {Change{0, {1, 1}, Value::number(100)}},  // B2's formula replaced by 100
      {},                                       // nothing changed
      {Change{0, {0, 1}, Value::text("x")}},    // a text input
      {Change{0, {0, 1}, Value::number(-1)}, Change{0, {1, 1}, Value::number(7)}},
      {Change{9, {0, 0}, Value::number(1)}},  // a missing sheet is skipped
  };
  // Reads B2, B3 and a cell on sheet 9, which doesn't exist and comes back as an empty value.
  const std::vector<Output> outs = {{0, {1, 1}}, {0, {2, 1}}, {9, {0, 0}}};
  std::vector<std::vector<Json>> forward;
  {
    // One trial serves all the runs in this block, so anything left over from one run would show
    // in the next. The second pass below uses a new trial.
    Trial t(doc());
    for (const auto& r : runs) {
      std::vector<Json> got;
      for (const auto& v : t.run(r, outs))
        got.push_back(cellwright_engine::cmd::whatif::value_json(v));
      forward.push_back(got);
    }
  }
  // B1 = 5 makes B2 50 and B3 55. The next run puts 100 over B2's formula, so B3 is 100 + 2 = 102,
  // and the empty run after it has to return to 20 and 22.
  EXPECT_EQ(forward[0], (std::vector<Json>{50.0, 55.0, nullptr}));
  EXPECT_EQ(forward[1], (std::vector<Json>{100.0, 102.0, nullptr}));
  EXPECT_EQ(forward[2], (std::vector<Json>{20.0, 22.0, nullptr}));
  EXPECT_EQ(forward[3][0], "#VALUE!");
  // Both changes apply together: B2 is the fixed 7, and B3 adds the -1 from B1 to give 6.
  EXPECT_EQ(forward[4], (std::vector<Json>{7.0, 6.0, nullptr}));
  EXPECT_EQ(forward[5], (std::vector<Json>{20.0, 22.0, nullptr}));
  Trial t(doc());
  // The index is unsigned, so it is tested before it is decremented; a plain `i >= 0` would hold
  // forever.
  for (std::size_t i = runs.size(); i-- > 0;) {
    std::vector<Json> got;
    for (const auto& v : t.run(runs[i], outs))
      got.push_back(cellwright_engine::cmd::whatif::value_json(v));
    EXPECT_EQ(got, forward[i]) << "run " << i << " backwards";
  }
  // And after the formula replacement the formula still drives its dependents.
  EXPECT_EQ(cellwright_engine::cmd::whatif::value_json(t.run(runs[0], outs)[1]), 55.0);
  EXPECT_EQ(doc().workbook, before);
}

TEST(WhatIfValueJson, EveryKind) {
  using cellwright_core::value::CellError;
  using cellwright_engine::cmd::whatif::value_json;
  EXPECT_EQ(value_json(Value()), nullptr);
  EXPECT_EQ(value_json(Value::number(2.5)), 2.5);
  // JSON has no way to write infinity, so it becomes null, just as an empty value does.
  EXPECT_EQ(value_json(Value::number(INFINITY)), nullptr);
  EXPECT_EQ(value_json(Value::text("a")), "a");
  EXPECT_EQ(value_json(Value::boolean(true)), true);
  EXPECT_EQ(value_json(Value::error(CellError::Num)), "#NUM!");
}

// The tests below rely on this layout. C4 and A2 give sheet 0 the used range A1:C4, and `Data two`
// stays empty.
struct WhatIfArgs : engine_fixture::Book {
  void SetUp() override {
    Book::SetUp();
    ok(s, "home.insertSheet", R"({"name":"Data two"})");
    // References without a prefix are read on the active sheet, so the first sheet is made active
    // again.
    ok(s, "sheet.activate", R"({"sheet":0})");
    set("C4", "1");
    set("A2", "x");
  }
  const cellwright_model::workbook::Workbook& wb() { return *doc().workbook; }
};

TEST_F(WhatIfArgs, RangesWithSheetsAndWholeColumnsCutToTheUsedRange) {
  using cellwright_engine::cmd::whatif::parse_range;
  // Whole columns and rows are cut to the used range A1:C4, so B:Z becomes B1:C4. Those entirely
  // outside it, like D:E, shrink to their first cell, and so do A:B on the empty sheet. An
  // ordinary range is kept as written: A1:C5 still ends at row 5.
  const struct {
    const char* text;
    std::size_t sheet;
    const char* a1;
  } cases[] = {
      {"B3", 0, "B3"},
      {" A1:C5 ", 0, "A1:C5"},
      {"$A$1:$B$2", 0, "A1:B2"},
      {"A:C", 0, "A1:C4"},
      {"B:Z", 0, "B1:C4"},
      {"2:3", 0, "A2:C3"},
      {"D:E", 0, "D1"},
      {"5:9", 0, "A5"},
      {"'data two'!A:B", 1, "A1"},
      {"'Data two'!B2:C3", 1, "B2:C3"},
  };
  for (const auto& c : cases) {
    auto r = parse_range(wb(), c.text, "data.test");
    // The result holds either an error or a sheet and range. It has to be checked first, since
    // `std::get` throws on the alternative that isn't there.
    ASSERT_FALSE(cellwright_engine::cmd::failed(r)) << c.text;
    const auto& [sheet, range] =
        std::get<std::pair<std::size_t, cellwright_core::addr::RangeRef>>(r);
    EXPECT_EQ(sheet, c.sheet) << c.text;
    EXPECT_EQ(range.a1(), c.a1) << c.text;
  }
  const auto error = [&](const char* text) {
    // The command name passed in is what appears in the message, so a made-up one serves here.
    return std::get<cellwright_engine::EngineError>(parse_range(wb(), text, "data.test")).text();
  };
  EXPECT_EQ(error("Nope!A1"), "invalid parameters for `data.test`: no sheet named `Nope`");
  EXPECT_EQ(error("'Data two'!A1:"),
            "invalid parameters for `data.test`: not a range: `'Data two'!A1:`");
}

TEST_F(WhatIfArgs, CellListsKeepEachCellOnceWithinTheLimit) {
  using cellwright_engine::cmd::whatif::cell_list;
  using Cells = std::pair<std::size_t, std::vector<cellwright_core::addr::CellRef>>;
  // The order is row by row, and callers pair values with cells by position, so it matters as much
  // as the contents.
  auto r = cell_list(wb(), "B2:C3,B2", "data.scenarioAdd", 32);
  ASSERT_FALSE(cellwright_engine::cmd::failed(r));
  std::vector<std::string> got;
  for (const auto& c : std::get<Cells>(r).second) got.push_back(c.a1());
  EXPECT_EQ(got, (std::vector<std::string>{"B2", "C2", "B3", "C3"}));
  // A list of nothing but blanks and commas isn't an error: it gives no cells, with sheet 0 in
  // place of a sheet.
  r = cell_list(wb(), " , ", "data.scenarioAdd", 32);
  EXPECT_TRUE(std::get<Cells>(r).second.empty());
  EXPECT_EQ(std::get<Cells>(r).first, 0u);
  EXPECT_EQ(std::get<Cells>(cell_list(wb(), "'Data two'!A1", "x", 32)).first, 1u);
  // 32 distinct cells pass; a repeat never counts, but a range that alone is larger fails
  // before any of its cells is taken.
  EXPECT_FALSE(cellwright_engine::cmd::failed(cell_list(wb(), "A1:A32,A1:A32", "x", 32)));
  const auto error = [&](const char* text) {
    return std::get<cellwright_engine::EngineError>(cell_list(wb(), text, "data.scenarioAdd", 32))
        .text();
  };
  const std::string bad = "invalid parameters for `data.scenarioAdd`: ";
  EXPECT_EQ(error("A1:A33"), bad + "too many cells (at most 32)");
  // Neither range is over the limit alone, but together they have 40 different cells.
  EXPECT_EQ(error("A1:A20,B1:B20"), bad + "too many cells (at most 32)");
  // A to AG is 33 columns. The range is counted in full although the used range ends at C, so
  // cutting doesn't apply to an ordinary range.
  EXPECT_EQ(error("A1:AG1"), bad + "too many cells (at most 32)");
  // The whole sheet is cut to the used range A1:C4 first.
  EXPECT_EQ(std::get<Cells>(cell_list(wb(), "A1:XFD1048576", "x", 32)).second.size(), 12u);
  EXPECT_EQ(error("A1,'Data two'!A2"), bad + "all cells must be on one sheet");
  EXPECT_EQ(error("A1,junk"), bad + "not a range: `junk`");
}

TEST_F(WhatIfArgs, CellAndRangeParameters) {
  using cellwright_engine::cmd::whatif::cell_arg;
  using cellwright_engine::cmd::whatif::range_arg;
  using cellwright_engine::cmd::whatif::SheetCellArg;
  // Dollar signs are accepted and dropped, and the sheet name is matched without regard to case.
  auto c = cell_arg(s, Json{{"at", "'DATA TWO'!$B$7"}}, "at", "data.x");
  ASSERT_FALSE(cellwright_engine::cmd::failed(c));
  EXPECT_EQ(std::get<SheetCellArg>(c).sheet, 1u);
  EXPECT_EQ(std::get<SheetCellArg>(c).cell.a1(), "B7");
  const auto error = [&](const Json& p) {
    return std::get<cellwright_engine::EngineError>(cell_arg(s, p, "at", "data.x")).text();
  };
  EXPECT_EQ(error(Json::object()), "invalid parameters for `data.x`: missing `at`");
  // A number in place of text is reported as missing, the same as no parameter at all.
  EXPECT_EQ(error(Json{{"at", 3}}), "invalid parameters for `data.x`: missing `at`");
  EXPECT_EQ(error(Json{{"at", "B7:B8"}}),
            "invalid parameters for `data.x`: `at` is not a cell: `B7:B8`");
  EXPECT_EQ(error(Json{{"at", "Gone!B7"}}),
            "invalid parameters for `data.x`: no sheet named `Gone`");
  // A whole column given as a parameter is cut to the used range too, which here ends at row 4.
  auto r = range_arg(s, Json{{"r", "A:A"}}, "r", "data.x");
  ASSERT_FALSE(cellwright_engine::cmd::failed(r));
  EXPECT_EQ((std::get<std::pair<std::size_t, cellwright_core::addr::RangeRef>>(r).second.a1()),
            "A1:A4");
  // The `error` helper above calls `cell_arg`, so the refusal from `range_arg` is read out
  // separately.
  EXPECT_EQ(
      std::get<cellwright_engine::EngineError>(range_arg(s, Json::object(), "r", "data.x")).text(),
      "invalid parameters for `data.x`: missing `r`");
}

}  // namespace
