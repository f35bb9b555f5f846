// The dialog pages of their own, driven frame by frame without a screen: what each shows,
// what its buttons send, and how it closes. Commands still without an engine handler answer
// from scripts shaped like the engine's answers; the rest run on the real engine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "cellwright_model/features.h"
#include "cellwright_ui/control.h"
#include "cellwright_ui/dialogs.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/version.h"
#include "headless.h"

namespace cellwright_ui::dialog_pages_test {
namespace {

using dialogs::Dialog;
using nlohmann::json;
using testing::Headless;

// Parses the page's current values afresh, so a result taken before a click does not follow later
// changes and has to be read again.
json values(const Dialog& d) { return json::parse(d.values_json()); }

// The fixture for these pages. Input goes through the headless context as a user's would, and the
// tests then look at the app's state, the drawn texts and the commands in `h.sent`.
struct Pages : ::testing::Test {
  Headless h;
  // Answers for the commands a test scripts; every other command reaches the engine.
  std::map<std::string, std::function<RunResult(const json&)>> script;

  Pages() {
    // The hook looks in `script` when a command arrives, not when it is installed, so a test can
    // add or replace an answer between two steps. Returning no value hands the command on to the
    // engine.
    h.answer = [this](std::string_view name, const std::string& p) -> std::optional<RunResult> {
      auto it = script.find(std::string(name));
      if (it == script.end()) return std::nullopt;
      // Empty parameters reach the script as JSON null. With exceptions turned off, malformed text
      // gives a discarded value instead of throwing through the app.
      return it->second(json::parse(p.empty() ? "null" : p, nullptr, false));
    };
  }
  // Opens the dialog as a client does, through the control channel's "ui.dialog".
  void open(std::string_view id, const json& params = json::object()) {
    // The name is written into a copy, so the caller's parameters stay as they were and can be
    // used for a further call.
    json p = params;
    p["name"] = id;
    const auto out = control::handle(h.app, h.ctx, "ui.dialog", p.dump());
    // A failed assertion here returns from this helper, not from the test. That is why tests that
    // go on to dereference the dialog often assert it once more.
    ASSERT_TRUE(std::holds_alternative<control::Answer>(out)) << id;
    h.settle();
    ASSERT_TRUE(h.app.dialog) << id;
  }
  void press(tk::Key k) { h.settle(tk::key_tap(k)); }
  void type(const std::string& text) { h.settle({tk::Event::typed(text)}); }
  void set(const char* cell, const char* input) {
    // A result holds either the JSON answer or an error string. The string is taken out just when
    // the assertion fails, which is the case in which the variant holds it.
    auto r = h.app.run("cell.set", json{{"cell", cell}, {"input", input}}.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << std::get<std::string>(r);
  }
  void select(const char* cell) {
    auto r = h.app.session_run("selection.set", json{{"cell", cell}}.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(r));
  }
  // Clicks the box right of (or under) a label and types into it, replacing its text.
  void type_into(std::string_view label, const std::string& text, bool under = false) {
    auto r = h.text_rect(label, "dialog");
    ASSERT_TRUE(r) << label;
    // The box is found by distance from its label: 40 to the right at mid-height, or 20 in and 12
    // below. A change of the dialogs' spacing can make this miss.
    const tk::Vec2 p =
        under ? tk::Vec2{r->left + 20, r->bottom + 12} : tk::Vec2{r->right + 40, r->center().y};
    h.click(p);
    const tk::Modifiers ctrl{true, false, false, false};
    // Ctrl+A and Backspace empty the box first. Without them the new text would join what the box
    // already holds, such as a default.
    h.settle({tk::Event::key_down(tk::Key::A, ctrl), tk::Event::key_up(tk::Key::A, ctrl),
              tk::Event::key_down(tk::Key::Backspace), tk::Event::key_up(tk::Key::Backspace)});
    type(text);
  }
  // Clicks a text of the dialog (the ribbon has a Delete and an OK of its own).
  void tap(std::string_view text) { h.click_text(text, "dialog"); }
  bool shows(std::string_view text) { return h.text_rect(text, "dialog").has_value(); }
  // Builds the successful kind of scripted answer. A refusal is made by returning a plain string,
  // which the variant keeps as the error.
  static RunResult ok(const json& j) { return RunResult(JsonText{j.dump()}); }
};

// ---- analysis tools

TEST_F(Pages, DataAnalysisOpensOnAToolOnlyForItsExactId) {
  // The single cell is replaced at once by the range B2:C9, and the form must show that range as
  // its input.
  select("B2");
  (void)h.app.session_run("selection.set", R"({"range":"B2:C9"})");
  // The four cases are the exact id, the same word with a capital, no tool at all and a value that
  // is not a string. The last three must end on the list rather than fail.
  struct Case {
    json params;
    bool form;
  } cases[] = {{{{"tool", "histogram"}}, true},
               {{{"tool", "Histogram"}}, false},
               {json::object(), false},
               {{{"tool", 7}}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    open("analysisToolPak", c.params);
    const json v = values(*h.app.dialog);
    if (c.form) {
      EXPECT_EQ(v["tool"], "histogram");
      EXPECT_EQ(v["range"], "B2:C9");
      EXPECT_EQ(h.app.dialog->title, "Histogram");
      EXPECT_TRUE(shows("Bin Range (blank for automatic bins):"));
    } else {
      EXPECT_EQ(v["tool"], "");
      EXPECT_TRUE(shows("Analysis Tools"));
      EXPECT_FALSE(shows("Input Range:"));
    }
    // Drops the page and draws frames without it, so the next case starts from a newly opened
    // dialog instead of the state of this one.
    h.app.dialog.reset();
    h.settle();
  }
}

TEST_F(Pages, DataAnalysisDefaultsPerTool) {
  // The defaults depend on the tool as well as the selection. The same "A1:A9" lands in `range1`
  // here and in `inputY` for regression, and the confidence is blank here but "95" there.
  const json descriptive = json::parse(dialogs::toolpak_defaults("A1:A9", "descriptive"));
  EXPECT_EQ(descriptive["summary"], true);
  EXPECT_EQ(descriptive["confidence"], "");
  EXPECT_EQ(descriptive["range1"], "A1:A9");
  EXPECT_EQ(descriptive["outputTo"], "newSheet");
  const json regression = json::parse(dialogs::toolpak_defaults("A1:A9", "regression"));
  EXPECT_EQ(regression["inputY"], "A1:A9");
  EXPECT_EQ(regression["inputX"], "");
  EXPECT_EQ(regression["confidence"], "95");
  // Every tool has a form whose first field reads a range.
  for (const char* tool :
       {"anovaSingle", "correlation", "covariance", "descriptive", "exponentialSmoothing", "fTest",
        "histogram", "movingAverage", "rankPercentile", "regression", "tTestPaired", "tTestEqual",
        "tTestUnequal"}) {
    EXPECT_TRUE(dialogs::is_toolpak_tool(tool));
    const auto fields = dialogs::toolpak_fields(tool);
    // The check for an empty list has to stop the test, because the next line reads the first
    // field.
    ASSERT_FALSE(fields.empty()) << tool;
    EXPECT_NE(fields[0].label.find("Range"), std::string::npos) << tool;
  }
  // Tool ids are matched with their exact case, which is why the capitalised caption of the list
  // is not an id.
  EXPECT_FALSE(dialogs::is_toolpak_tool("Regression"));
}

// The list, a double click into the form, typing into the output box, the refusal for
// occupied cells and Replace, as the engine's answers come.
TEST_F(Pages, DataAnalysisListFormAndOverwrite) {
  int runs = 0;
  // Refuses until the request carries `overwrite`, as an engine would whose output cells are
  // taken. The page turns this refusal into a question instead of an app message.
  script["data.analysisToolPak"] = [&](const json& p) {
    ++runs;
    if (!p.value("overwrite", false))
      return RunResult(std::string("`data.analysisToolPak`: The output range already holds data."));
    return ok({{"sheet", "Sheet1"}});
  };
  select("A1");
  open("analysisToolPak");
  // One click just marks the tool: `pick` is set and the list stays. Enter then moves the mark
  // into `tool`, which brings up the form.
  tap("Regression");
  EXPECT_EQ(values(*h.app.dialog)["pick"], "regression");
  EXPECT_TRUE(shows("Analysis Tools"));
  press(tk::Key::Enter);
  EXPECT_EQ(values(*h.app.dialog)["tool"], "regression");
  EXPECT_TRUE(shows("Confidence Level (%):"));
  EXPECT_TRUE(shows("95"));
  // Typing in the output box also switches `outputTo` from its default "newSheet" to "range", so
  // the user need not choose the option as well.
  type_into("Output Range:", "E1");
  json v = values(*h.app.dialog);
  EXPECT_EQ(v["output"], "E1");
  EXPECT_EQ(v["outputTo"], "range");
  // The spaces belong to the button's caption, and the lookup needs them.
  tap("   OK   ");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_FALSE(h.app.message);
  EXPECT_TRUE(shows("The output range already holds data. Replace it with the report?"));
  // Cancel at the question goes back to the form and removes `askOverwrite`; it does not close the
  // dialog. The next OK therefore asks the engine again from the start.
  tap("Cancel");
  EXPECT_FALSE(values(*h.app.dialog).contains("askOverwrite"));
  EXPECT_TRUE(shows("Output options"));
  tap("   OK   ");
  tap("Replace");
  EXPECT_FALSE(h.app.dialog);
  // Three requests are expected: the first OK, the OK after Cancel, and Replace. The first two are
  // refused.
  const auto sent = h.sent_named("data.analysisToolPak");
  ASSERT_EQ(sent.size(), 3u);
  json first = sent[0].params;
  json last = sent[2].params;
  EXPECT_EQ(last["overwrite"], true);
  // With `overwrite` taken out, the last request must equal the first. Replace repeats what the
  // form held and changes nothing else.
  last.erase("overwrite");
  EXPECT_EQ(first, last);
  EXPECT_EQ(first["output"], "E1");
  EXPECT_EQ(runs, 3);
}

// ---- Solver

TEST_F(Pages, SolverOpensWithTheDefaultsOrTheSavedModel) {
  select("C4");
  open("solver");
  json v = values(*h.app.dialog);
  // The whole object is compared, so a default that is added, dropped or changes its type fails
  // here. The objective is the selected cell.
  EXPECT_EQ(v, json({{"objective", "C4"},
                     {"goal", "max"},
                     {"value", "0"},
                     {"variables", ""},
                     {"constraints", json::array()},
                     {"nonNegative", true},
                     {"method", "grg"},
                     {"newOp", "<="}}));
  EXPECT_TRUE(shows("GRG Nonlinear"));
  EXPECT_TRUE(shows("GRG Nonlinear: a local optimum of a smooth model, from the current values."));
  // A second spelling of the method is accepted as well, and the page still shows the name it
  // shows for "grg".
  h.app.dialog->set_value("method", R"("nonlinear")");
  h.settle();
  EXPECT_TRUE(shows("GRG Nonlinear"));
}

// A model the sheet keeps comes back: its value as the box's text, its other keys as saved.
TEST_F(Pages, SolverOpensOnTheSheetsSavedModel) {
  // The model is rebuilt from defined names. As the checks below show, the goal type 3 comes back
  // as "value", relation 4 as "int" and engine 3 as "evolutionary".
  const std::pair<const char*, const char*> names[] = {{"solver_opt", "=Sheet1!$B$10"},
                                                       {"solver_typ", "=3"},
                                                       {"solver_val", "=12.5"},
                                                       {"solver_adj", "=Sheet1!$B$2:$B$5"},
                                                       {"solver_num", "=1"},
                                                       {"solver_lhs1", "=Sheet1!$B$2"},
                                                       {"solver_rel1", "=4"},
                                                       {"solver_eng", "=3"},
                                                       {"solver_ssz", "=50"}};
  for (const auto& [name, refers] : names) {
    // The names are scoped to the sheet, because the saved model belongs to one sheet.
    const RunResult r =
        h.app.run("formulas.defineName",
                  json{{"name", name}, {"refersTo", refers}, {"scope", "Sheet1"}}.dump());
    ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << std::get<std::string>(r);
  }
  // C4 is selected so that a page that ignored the saved model would show C4 as its objective
  // instead of B10.
  select("C4");
  open("solver");
  const json v = values(*h.app.dialog);
  EXPECT_EQ(v["objective"], "B10");
  EXPECT_EQ(v["goal"], "value");
  EXPECT_EQ(v["value"], "12.5");
  EXPECT_EQ(v["variables"], "B2:B5");
  // `solver_num` says that one constraint is stored. An "int" constraint has no right side, so
  // none is needed among the names and none appears in the item.
  EXPECT_EQ(v["constraints"], json({"B2 int"}));
  EXPECT_EQ(v["method"], "evolutionary");
  EXPECT_EQ(v["populationSize"], 50);
  EXPECT_EQ(v["newOp"], "<=");
  EXPECT_TRUE(shows("Evolutionary"));
  EXPECT_TRUE(shows("12.5"));
}

TEST_F(Pages, SolverConstraintEditor) {
  // Both sides are trimmed, "int" and "bin" drop whatever stands on the right, and a blank left
  // side gives no item: " B2 ", "int", "5" becomes "B2 int".
  struct Case {
    const char* lhs;
    const char* op;
    const char* rhs;
    std::optional<std::string> item;
  } cases[] = {{" B2 ", "int", "5", "B2 int"},
               {"B5", "<=", " 10 ", "B5 <= 10"},
               {"B3", "bin", "", "B3 bin"},
               {"  ", ">=", "1", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(dialogs::constraint_item(c.lhs, c.op, c.rhs), c.item) << c.lhs << c.op << c.rhs;

  open("solver");
  // `set_value` takes JSON text, so a string needs its own quotes inside the raw literal.
  h.app.dialog->set_value("newLhs", R"(" B2 ")");
  h.app.dialog->set_value("newOp", R"("int")");
  h.app.dialog->set_value("newRhs", R"("5")");
  h.settle();
  // Add moves the trimmed item to the list and empties both sides but keeps the operator, which
  // helps when several constraints of one kind follow.
  tap("Add");
  json v = values(*h.app.dialog);
  EXPECT_EQ(v["constraints"], json({"B2 int"}));
  EXPECT_EQ(v["newLhs"], "");
  EXPECT_EQ(v["newRhs"], "");
  EXPECT_EQ(v["newOp"], "int");
  // A blank left side adds nothing.
  tap("Add");
  EXPECT_EQ(values(*h.app.dialog)["constraints"].size(), 1u);
  h.app.dialog->set_value("constraints", R"(["A1 <= 1","A2 <= 2","A3 <= 3"])");
  // Index 2 is the last of the three constraints. Deleting it also clears the selection, so the
  // next Delete cannot hit a row that moved into its place.
  h.app.dialog->selected = 2;
  h.settle();
  tap("Delete");
  EXPECT_EQ(values(*h.app.dialog)["constraints"], json({"A1 <= 1", "A2 <= 2"}));
  tap("Delete");  // nothing is selected now
  EXPECT_EQ(values(*h.app.dialog)["constraints"].size(), 2u);
  // A click on a constraint selects it, after which Delete has a row to act on again.
  tap("A1 <= 1");
  tap("Delete");
  EXPECT_EQ(values(*h.app.dialog)["constraints"], json({"A2 <= 2"}));
}

TEST_F(Pages, SolveNeedsAnObjectiveAndEnterDoesNotSolve) {
  // The scripted answer comes back at once, so this test covers the page's own checks without a
  // search running.
  script["data.solver"] = [](const json&) {
    return ok({{"message", "Solver found a solution."}, {"changed", true}});
  };
  open("solver");
  // An objective of spaces counts as blank, so neither the button nor Enter may send a request.
  h.app.dialog->set_value("objective", R"("   ")");
  h.settle();
  tap("  Solve  ");
  press(tk::Key::Enter);
  EXPECT_TRUE(h.sent_named("data.solver").empty());
  ASSERT_TRUE(h.app.dialog);
  h.app.dialog->set_value("objective", R"("B7")");
  h.app.dialog->set_value("populationSize", "50");
  h.settle();
  tap("  Solve  ");
  // One request in total shows that the earlier click and key press were dropped and not kept back
  // until the objective was filled in.
  const auto sent = h.sent_named("data.solver");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["objective"], "B7");
  EXPECT_EQ(sent[0].params["populationSize"], 50);
  ASSERT_TRUE(h.app.dialog);
  // The answer replaces the Solver page with another dialog, so the tests tell the two apart by
  // id.
  EXPECT_EQ(h.app.dialog->id, "solverResults");
}

// Solve on the real engine: the search runs on a thread of its own and the page waits with
// its Stop, edits of cells are refused meanwhile, and the answer replaces the page.
struct SolverSearch : Pages {
  // Waits, frame by frame, for the search to end and Solver Results to show.
  bool results() {
    // Up to 6000 rounds of at least 10 ms give the search about a minute. The sleep leaves time to
    // its thread and `settle` runs the frames in which the page can change. The condition is
    // tested again at the end because the loop may also have run out.
    for (int i = 0; i < 6000 && !(h.app.dialog && h.app.dialog->id == "solverResults"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      h.settle();
    }
    return h.app.dialog && h.app.dialog->id == "solverResults";
  }
  // Reads through the session and expects a number. A refused command or a cell without a number
  // makes this throw, which fails the test.
  double number(const char* cell) {
    const RunResult r = h.app.session_run("cell.get", json{{"cell", cell}}.dump());
    return json::parse(std::get<JsonText>(r).text)["value"].get<double>();
  }
};

TEST_F(SolverSearch, TheAnswerOfTheSearchReplacesThePage) {
  set("B1", "0");
  set("B2", "=B1*(10-B1)");
  // The selected cell becomes the objective by default, so the test fills in nothing but the
  // variables.
  select("B2");
  open("solver");
  h.app.dialog->set_value("variables", R"("B1")");
  h.settle();
  tap("  Solve  ");
  ASSERT_TRUE(results());
  // The run must be gone once its answer is shown; while it is set, edits of cells are refused.
  EXPECT_FALSE(h.app.solver_run);
  const json v = values(*h.app.dialog);
  EXPECT_EQ(v["status"], "converged");
  // B1*(10-B1) is largest halfway between its zeros 0 and 10, at B1 = 5. The search is numeric,
  // hence the tolerance.
  EXPECT_NEAR(number("B1"), 5, 1e-3);
  // Its place and its model: the results close to nothing, and the page comes back saved.
  EXPECT_FALSE(h.app.dialog->parent);
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  // With D4 selected and nothing typed, "B1" in the variables can come just from the model that
  // was saved with the sheet.
  select("D4");
  open("solver");
  EXPECT_EQ(values(*h.app.dialog)["variables"], "B1");
  EXPECT_EQ(values(*h.app.dialog)["value"], "0");
}

TEST_F(SolverSearch, StopOrEscapeEndsALongRunWithItsBestPoint) {
  set("D1", "1");
  set("D2", "1");
  set("E1", "=SIN(D1)*COS(D2)+D1/10");
  // The settings keep the search from settling early: convergence 0 and a long allowance without
  // improvement, with 200000 evaluations as the limit. The constraints hold both variables between
  // 0 and 100.
  const json model = {{"objective", "E1"},
                      {"variables", "D1:D2"},
                      {"constraints", {"D1:D2 <= 100", "D1:D2 >= 0"}},
                      {"method", "evolutionary"},
                      {"convergence", 0},
                      {"generationsWithoutImprovement", 100000},
                      {"maxEvaluations", 200000}};
  for (const bool by_escape : {false, true}) {
    SCOPED_TRACE(by_escape ? "Escape" : "Stop");
    open("solver");
    // Each value is written as JSON text because that is what `set_value` expects: a number stays
    // bare, a string keeps its quotes.
    for (const auto& [key, value] : model.items()) h.app.dialog->set_value(key, value.dump());
    h.settle();
    tap("  Solve  ");
    // The run is looked at right after the click, before any waiting, so the checks that follow
    // see the page while the search is in progress.
    ASSERT_TRUE(h.app.solver_run);
    EXPECT_TRUE(shows("Solving\xE2\x80\xA6"));
    EXPECT_FALSE(shows("  Solve  "));
    EXPECT_EQ(h.app.dialog->id, "solver");
    // An edit is answered with an error string while the search runs. Reading the same cell still
    // works, as the check after it shows.
    const RunResult edit = h.app.run("cell.set", R"({"cell":"H1","input":"5"})");
    ASSERT_TRUE(std::holds_alternative<std::string>(edit));
    EXPECT_NE(std::get<std::string>(edit).find("Solver is running"), std::string::npos);
    EXPECT_TRUE(
        std::holds_alternative<JsonText>(h.app.session_run("cell.get", R"({"cell":"H1"})")));
    // Stopped once the first generation is being scored, so that there is a best point.
    for (int i = 0; i < 6000 && dialogs::solver_evaluations(h.app).value_or(0) < 150; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above may also end by running out of time, so the count is checked again. Without a
    // scored point, Stop would have no best solution to report.
    ASSERT_GE(dialogs::solver_evaluations(h.app).value_or(0), 150u);
    if (by_escape) {
      press(tk::Key::Escape);
    } else {
      tap(" Stop ");
    }
    ASSERT_TRUE(results());
    const json v = values(*h.app.dialog);
    // A stopped run is reported in the same way as one that used up its evaluations. The counts
    // below tell them apart: at least 150 but fewer than the limit of 200000.
    EXPECT_EQ(v["status"], "iterationLimit");
    EXPECT_EQ(v["message"],
              "Solver stopped at its evaluation limit; the best solution found satisfies the "
              "constraints.");
    EXPECT_GE(v["evaluations"].get<std::uint64_t>(), 150u);
    EXPECT_LT(v["evaluations"].get<std::uint64_t>(), 200000u);
    ASSERT_TRUE(v["values"].contains("D1"));
    // Compared exactly, without a tolerance: the value in the results must be the one that was
    // written to the cell.
    EXPECT_EQ(v["values"]["D1"].get<double>(), number("D1"));
    // The counter has a value just while a search is running, so it is empty again here. The
    // polling loop relies on this with its `value_or(0)`.
    EXPECT_FALSE(dialogs::solver_evaluations(h.app));
    h.app.dialog.reset();
    h.settle();
  }
}

TEST_F(Pages, SolverResultsRestoreAndReports) {
  // Shaped like a finished solve that moved B2 from 1 to 4. The page gets both sets of values
  // because the report needs them even after the sheet has been restored.
  const json result = {{"message", "Solver found a solution."},
                       {"changed", true},
                       {"values", {{"B2", 4}}},
                       {"original", {{"B2", 1}}},
                       {"status", "optimal"}};
  script["data.solverReport"] = [](const json&) { return ok({{"sheets", {"Answer Report 1"}}}); };
  // Limits alone, with the original values restored: one undo, then the report request.
  open("solverResults", result);
  tap("Restore Original Values");
  tap("Limits");
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("edit.undo").size(), 1u);
  auto reports = h.sent_named("data.solverReport");
  ASSERT_EQ(reports.size(), 1u);
  // The request carries the values the dialog was given, not a new reading of the sheet. The
  // result had no model, so that key is sent as null.
  EXPECT_EQ(reports[0].params, json({{"reports", {"limits"}},
                                     {"model", nullptr},
                                     {"values", {{"B2", 4}}},
                                     {"original", {{"B2", 1}}},
                                     {"message", "Solver found a solution."}}));
  // Looks up where the two commands stand in the sent list. The undo has to come first, so that
  // the original values are back before the report is made.
  std::size_t undo_at = 0, report_at = 0;
  for (std::size_t i = 0; i < h.sent.size(); ++i) {
    if (h.sent[i].name == "edit.undo") undo_at = i;
    if (h.sent[i].name == "data.solverReport") report_at = i;
  }
  EXPECT_LT(undo_at, report_at);

  // The cases cover two reports on a kept solution, Cancel after choosing to restore, a result
  // that changed nothing, and `restore` already set by the result. Just the last one leads to an
  // undo.
  struct Case {
    json result;
    std::vector<const char*> clicks;
    bool cancel;
    std::size_t undos;
    std::optional<json> reports;
  } cases[] = {
      {result, {"Answer", "Limits"}, false, 0, json({"answer", "limits"})},
      {result, {"Restore Original Values"}, true, 0, std::nullopt},
      {json({{"changed", false}, {"values", {{"B2", 4}}}}), {}, false, 0, std::nullopt},
      {json({{"changed", true}, {"restore", true}, {"values", json::object()}}),
       {},
       false,
       1,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result.dump());
    // Forgets the commands of the earlier cases, so the counts below belong to this case alone.
    h.sent.clear();
    open("solverResults", c.result);
    // The choice to keep or restore is offered just for a result that changed cells, and the
    // reports just when there are values to report.
    EXPECT_EQ(shows("Keep Solver Solution"), c.result["changed"] == true);
    EXPECT_EQ(shows("Reports:"), !c.result["values"].empty());
    for (const char* click : c.clicks) tap(click);
    tap(c.cancel ? " Cancel " : "   OK   ");
    EXPECT_FALSE(h.app.dialog);
    EXPECT_EQ(h.sent_named("edit.undo").size(), c.undos);
    const auto sent = h.sent_named("data.solverReport");
    ASSERT_EQ(sent.size(), c.reports ? 1u : 0u);
    if (c.reports) {
      EXPECT_EQ(sent[0].params["reports"], *c.reports);
    }
  }
}

// ---- the analysis tools on the engine's own handler

TEST_F(Pages, DataAnalysisOnTheEngineAsksBeforeOverwriting) {
  const char* cells[] = {"B1", "B2", "B3", "B4", "B5", "B6"};
  // Fills B1 to B6 with i * 3 + 1, that is 1, 4, 7, 10, 13 and 16.
  for (int i = 0; i < 6; ++i) set(cells[i], std::to_string(i * 3 + 1).c_str());
  (void)h.app.session_run("selection.set", R"({"range":"B1:B6"})");
  // The first round writes its report to free cells. The second aims at the same place, finds the
  // first report there and so has to ask.
  for (int round = 0; round < 2; ++round) {
    open("analysisToolPak", {{"tool", "descriptive"}});
    h.app.dialog->set_value("output", R"("D1")");
    h.app.dialog->set_value("outputTo", R"("range")");
    h.settle();
    tap("   OK   ");
    if (round == 1) {
      ASSERT_TRUE(h.app.dialog);
      EXPECT_FALSE(h.app.message);
      ASSERT_TRUE(shows("The output range already holds data. Replace it with the report?"));
      tap("Replace");
    }
    EXPECT_FALSE(h.app.dialog) << (h.app.message ? h.app.message->second : "");
    // Row 0, column 3 counted from zero is D1, the top left cell of the chosen output.
    EXPECT_FALSE(h.app.active_doc()->workbook->sheets[0]->value(0, 3).is_empty());
  }
  EXPECT_EQ(h.sent_named("data.analysisToolPak").back().params["overwrite"], true);
}

// ---- Goal Seek

TEST_F(Pages, GoalSeekReadsTheValueAsTyped) {
  // Text that reads as infinity or not-a-number is sent as null, since JSON has no such numbers.
  // Text that is no number at all gives 0, and a leading space or a decimal comma counts as that.
  struct Case {
    const char* to;
    json sent;
  } cases[] = {{"2.5e3", 2500.0}, {"inf", nullptr}, {"-INF", nullptr}, {"nan", nullptr},
               {"abc", 0},        {" 3", 0},        {"1,5", 0},        {"-4", -4.0}};
  for (const auto& c : cases) {
    // The parameters are made from the dialog's values alone, so no page has to be open for these
    // cases.
    Dialog d = Dialog::custom("goalSeek", "Goal Seek", "{}");
    d.set_value("set", R"("B7")");
    d.set_value("to", json(c.to).dump());
    const json p = json::parse(dialogs::goal_seek_params(d));
    EXPECT_EQ(p, json({{"set", "B7"}, {"to", c.sent}, {"changing", ""}})) << c.to;
  }
}

TEST_F(Pages, GoalSeekToastsItsAnswerOrShowsTheRefusal) {
  // Refuses a blank changing cell, which is the page's default. The first OK therefore meets the
  // error and the second run the success.
  script["data.goalSeek"] = [](const json& p) {
    if (p["changing"] == "") return RunResult(std::string("`data.goalSeek`: Enter a cell."));
    return ok({{"value", 3.75}, {"converged", true}});
  };
  select("B7");
  open("goalSeek");
  EXPECT_EQ(values(*h.app.dialog), json({{"set", "B7"}, {"to", "0"}, {"changing", ""}}));
  EXPECT_FALSE(h.app.dialog->command);
  tap("   OK   ");
  // A refusal closes this page and moves to the app's message, under the dialog's title and
  // without the command name in front.
  EXPECT_FALSE(h.app.dialog);
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(*h.app.message, std::make_pair(std::string("Goal Seek"), std::string("Enter a cell.")));
  h.app.message.reset();
  open("goalSeek");
  h.app.dialog->set_value("changing", R"("B2")");
  h.app.dialog->set_value("to", R"("2.5e3")");
  h.settle();
  // Enter does what OK does on this page, unlike on the Solver page.
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  ASSERT_TRUE(h.app.toast);
  EXPECT_EQ(h.app.toast->first, "Goal Seeking found a solution: 3.75");
  // "2.5e3" was typed as text and is sent as the number 2500.
  EXPECT_EQ(h.sent_named("data.goalSeek").back().params["to"], 2500.0);
  EXPECT_EQ(h.sent_named("data.goalSeek").size(), 2u);
  // Cancel runs nothing.
  open("goalSeek");
  tap(" Cancel ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("data.goalSeek").size(), 2u);
}

// The real search: the formula cell reaches its target through the changing cell.
TEST_F(Pages, GoalSeekOnTheEngine) {
  set("B2", "1");
  set("B5", "=B2*4");
  open("goalSeek");
  h.app.dialog->set_value("set", R"("B5")");
  h.app.dialog->set_value("to", R"("15")");
  h.app.dialog->set_value("changing", R"("B2")");
  h.settle();
  tap("   OK   ");
  ASSERT_TRUE(h.app.toast) << (h.app.message ? h.app.message->second : "");
  // B5 is four times B2, so a target of 15 needs B2 = 15 / 4 = 3.75.
  EXPECT_EQ(h.app.toast->first, "Goal Seeking found a solution: 3.75");
  // Row 1, column 1 counted from zero is B2. The answer is written to the changing cell, not just
  // shown.
  EXPECT_EQ(h.app.active_sheet()->value(1, 1).display(), "3.75");
}

// ---- Insert Chart

TEST_F(Pages, ChartChoicesAndIcons) {
  Dialog d = Dialog::custom("recommendedCharts", "Insert Chart", "{}");
  d.data = dialogs::JsonValue::parse(
      R"([{"type":"line","label":"Line"},{"type":"pie","subtype":"","label":"Pie"},7])");
  d.tab = "Recommended Charts";
  auto list = dialogs::chart_choices(d);
  // The 7 is not a chart, yet it keeps its place as an entry with an empty label. Dropping it
  // would shift the indexes against the data.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].subtype, "");
  EXPECT_EQ(list[2].label, "");
  d.tab = "All Charts";
  list = dialogs::chart_choices(d);
  // This tab lists the fixed catalogue of 20 charts and takes nothing from the dialog's data.
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[19].label, "Combo");
  dialogs::select_chart(d, 2);
  EXPECT_EQ(values(d), json({{"type", "column"}, {"subtype", "stacked100"}}));
  // The 20 choices run from 0 to 19, so index 20 is just past the end and leaves the earlier pick
  // in place.
  dialogs::select_chart(d, 20);
  EXPECT_EQ(d.selected, 2u);
  // An unknown tab without data offers nothing to pick, so selection 0 is out of range too and
  // neither the selection nor the values change.
  d.tab = "Other";
  d.data.reset();
  dialogs::select_chart(d, 0);
  EXPECT_EQ(d.selected, 2u);
  EXPECT_EQ(values(d)["type"], "column");

  const int chart = *icons::from_name("chart");
  // Types are matched exactly. "Column" and "doughnuts" are not known types and fall back to the
  // general chart icon.
  const std::pair<const char*, int> icon_cases[] = {{"column", chart},
                                                    {"waterfall", chart},
                                                    {"line", *icons::from_name("line chart")},
                                                    {"radar", *icons::from_name("line chart")},
                                                    {"doughnut", *icons::from_name("pie chart")},
                                                    {"bubble", *icons::from_name("scatter")},
                                                    {"Column", chart},
                                                    {"doughnuts", chart}};
  for (const auto& [type, icon] : icon_cases) EXPECT_EQ(dialogs::chart_icon(type), icon) << type;
}

TEST_F(Pages, InsertChartPicksInsertsAndSelectsTheChart) {
  script["insert.chartRecommendations"] = [](const json&) {
    return ok(
        json::array({{{"type", "bar"}, {"label", "Clustered Bar"}},
                     {{"type", "line"}, {"subtype", "markers"}, {"label", "Line with Markers"}}}));
  };
  // Captured by reference, so the test can change the id that the scripted command answers between
  // two inserts.
  int answer_chart = 0;
  script["insert.chart"] = [&](const json&) {
    if (answer_chart < 0) return ok({{"chart", -1}});
    return ok({{"chart", answer_chart}});
  };
  open("recommendedCharts");
  // The page opens with its first recommendation picked. That one has no subtype, which becomes an
  // empty string and not a missing key.
  EXPECT_EQ(values(*h.app.dialog), json({{"type", "bar"}, {"subtype", ""}}));
  // Changing the tab picks the first chart of the other list, so no choice from the
  // recommendations is carried over.
  tap("All Charts");
  EXPECT_EQ(values(*h.app.dialog), json({{"type", "column"}, {"subtype", ""}}));
  EXPECT_EQ(h.app.dialog->selected, 0u);
  EXPECT_TRUE(shows("Clustered Column"));
  answer_chart = 7;
  tap("Stacked Column");
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("insert.chart").back().params,
            json({{"type", "column"}, {"subtype", "stacked"}}));
  // The id in the answer becomes the selected object, which leaves the new chart selected once the
  // dialog is closed.
  EXPECT_EQ(h.app.selected_object, 7u);
  // A double click inserts at once; a negative chart id clears the selection.
  answer_chart = -1;
  open("recommendedCharts");
  const auto r = h.text_rect("Line with Markers", "dialog");
  ASSERT_TRUE(r);
  // Both clicks are handed over together at the same point, with no frames run in between, so they
  // count as a double click.
  h.settle({tk::Event::press(r->center()), tk::Event::release(r->center()),
            tk::Event::press(r->center()), tk::Event::release(r->center())});
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("insert.chart").back().params,
            json({{"type", "line"}, {"subtype", "markers"}}));
  EXPECT_FALSE(h.app.selected_object);
}

// Each chart family's menu ends with More Charts…, which opens Insert Chart on the catalogue.
TEST_F(Pages, MoreChartsOpensInsertChartOnTheCatalogue) {
  script["insert.chartRecommendations"] = [](const json&) {
    return ok(json::array({{{"type", "line"}, {"label", "Line"}}}));
  };
  // The two key sequences open the menus of two different chart families. Both must lead to the
  // same page.
  for (const char* keys : {"NC1", "NHI"}) {
    testing::show_keytips(h);
    testing::type_keys(h, keys);
    h.click_text("More Charts…");
    ASSERT_TRUE(h.app.dialog) << keys;
    EXPECT_EQ(h.app.dialog->id, "recommendedCharts");
    // A line chart is recommended here, but the page must open on the catalogue with its first
    // entry and not on that recommendation.
    EXPECT_EQ(h.app.dialog->tab, "All Charts");
    EXPECT_EQ(values(*h.app.dialog), json({{"type", "column"}, {"subtype", ""}}));
    EXPECT_TRUE(h.sent_named("insert.chart").empty());
    h.app.dialog.reset();
    h.settle();
  }
}

TEST_F(Pages, InsertChartFailureKeepsTheDialog) {
  // With an empty list of recommendations there is no first entry to pick, which is the state this
  // test needs.
  script["insert.chartRecommendations"] = [](const json&) { return ok(json::array()); };
  script["insert.chart"] = [](const json&) {
    return RunResult(std::string("`insert.chart`: Select data for the chart first."));
  };
  open("recommendedCharts");
  ASSERT_TRUE(h.app.dialog);
  tap("   OK   ");
  // Unlike Goal Seek, this page stays open when its command is refused, so the user can still
  // change the choice after reading the message.
  ASSERT_TRUE(h.app.dialog);
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(*h.app.message, std::make_pair(std::string("Insert Chart"),
                                           std::string("Select data for the chart first.")));
  // Nothing was ever picked: the command gets nulls and answers as the engine does.
  EXPECT_EQ(h.sent_named("insert.chart").back().params,
            json({{"type", nullptr}, {"subtype", nullptr}}));
}

// ---- Select Data Source

TEST_F(Pages, SelectDataSendsOnlyWhatChanged) {
  // `range0` and `categories0` hold what the page opened with. The parameters come from comparing
  // the present values with these two.
  const json seed = {{"chart", 3},
                     {"range", "=Sheet1!A1:C4"},
                     {"range0", "=Sheet1!A1:C4"},
                     {"categories", "=Sheet1!A2:A4"},
                     {"categories0", "=Sheet1!A2:A4"},
                     {"names", {"North", "", "South"}},
                     {"remove", json::array()}};
  // A changed range is sent with the categories and without the removals, whose indexes belong to
  // the old series. Categories that were blank from the start are left out, while those just
  // blanked go as "". Marks that are not valid indexes send nothing.
  struct Case {
    json edits;
    std::optional<json> sent;
  } cases[] = {
      {json::object(), std::nullopt},
      {{{"range", "=Sheet1!A1:C4"}}, std::nullopt},
      {{{"remove", {1}}}, json({{"chart", 3}, {"removeSeries", {1}}})},
      {{{"remove", {1}}, {"range", "=Sheet1!A1:D4"}},
       json({{"chart", 3}, {"range", "=Sheet1!A1:D4"}, {"categories", "=Sheet1!A2:A4"}})},
      {{{"range", "=Sheet1!A1:D4"}, {"categories", ""}},
       json({{"chart", 3}, {"range", "=Sheet1!A1:D4"}, {"categories", ""}})},
      {{{"range", "=Sheet1!A1:D4"}, {"categories", ""}, {"categories0", ""}},
       json({{"chart", 3}, {"range", "=Sheet1!A1:D4"}})},
      {{{"categories", "=Sheet1!B2:B4"}}, json({{"chart", 3}, {"categories", "=Sheet1!B2:B4"}})},
      {{{"remove", {"x", -1}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    json v = seed;
    // `update` replaces whole top-level keys, so an edit of "remove" stands in for the entire
    // list.
    v.update(c.edits);
    Dialog d = Dialog::custom("selectData", "Select Data Source", v.dump());
    const auto p = dialogs::select_data_params(d);
    // Both must have a value or both be empty before the next lines read them.
    ASSERT_EQ(p.has_value(), c.sent.has_value()) << c.edits;
    if (p) {
      EXPECT_EQ(json::parse(*p), *c.sent) << c.edits;
    }
  }
}

TEST_F(Pages, SelectDataRemoveKeepAndOk) {
  script["chart.selectData"] = [](const json&) { return ok(json::object()); };
  // The page reads nothing but its values; a dialog the registry would seed from a chart.
  h.app.dialog = Dialog::custom("selectData", "Select Data Source",
                                json({{"chart", 3},
                                      {"range", "=A1:C4"},
                                      {"range0", "=A1:C4"},
                                      {"categories", ""},
                                      {"categories0", ""},
                                      {"names", {"North", ""}},
                                      {"remove", json::array()}})
                                    .dump());
  h.settle();
  // The second series has no name and is listed by its position, counted from 1.
  EXPECT_TRUE(shows("Series2"));
  // With no edits, OK closes the page without sending a command.
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_TRUE(h.sent_named("chart.selectData").empty());
  // This time the categories and the removal list are missing altogether. The page has to treat
  // them as empty.
  h.app.dialog = Dialog::custom(
      "selectData", "Select Data Source",
      json({{"chart", 3}, {"range", "=A1:C4"}, {"range0", "=A1:C4"}, {"names", {"North", ""}}})
          .dump());
  h.settle();
  // Marks the first series, whose button then reads Keep. The one Remove left belongs to the
  // second series.
  tap("Remove");
  EXPECT_EQ(values(*h.app.dialog)["remove"], json::array({0}));
  // One series is left: its Remove does nothing.
  tap("Remove");
  EXPECT_EQ(values(*h.app.dialog)["remove"], json::array({0}));
  // Keep takes the mark away again; the chart itself is not touched until OK.
  tap("Keep");
  EXPECT_EQ(values(*h.app.dialog)["remove"], json::array());
  tap("Remove");
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("chart.selectData").back().params,
            json({{"chart", 3}, {"removeSeries", {0}}}));
}

// The registry seeds the page from a chart the engine inserted; Remove and OK send the mark.
TEST_F(Pages, SelectDataOnAnInsertedChart) {
  script["chart.selectData"] = [](const json&) { return ok(json::object()); };
  // Each of these cells holds its own address as text. The series names "B1" and "C1" expected
  // below are therefore cell contents, not references.
  for (const char* cell : {"B1", "C1"}) set(cell, cell);
  for (const char* cell : {"A2", "A3"}) set(cell, cell);
  for (const char* cell : {"B2", "B3", "C2", "C3"}) set(cell, "4");
  (void)h.app.session_run("selection.set", R"({"range":"A1:C3"})");
  const RunResult r = h.app.run("insert.chart", R"({"type":"column"})");
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << std::get<std::string>(r);
  // The id is taken from the engine's answer, so the test does not depend on how charts are
  // numbered.
  const json chart = json::parse(std::get<JsonText>(r).text)["chart"];
  open("selectData", {{"chart", chart}});
  const json v = values(*h.app.dialog);
  EXPECT_EQ(v["chart"], chart);
  // At opening the range equals its remembered copy. If they differed, OK would send a new range
  // although nothing had been edited.
  EXPECT_EQ(v["range"], v["range0"]);
  EXPECT_NE(v["range"].get<std::string>().find("A1:C3"), std::string::npos) << v;
  // The series are listed by the names the chart shows for them, read from their cells.
  EXPECT_EQ(v["names"], json({"B1", "C1"})) << v;
  tap("Remove");
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("chart.selectData").back().params,
            json({{"chart", chart}, {"removeSeries", {0}}}));
  // Without a chart there is nothing to edit.
  h.app.open_dialog("selectData", R"({"chart":999})");
  EXPECT_FALSE(h.app.dialog);
  // An unknown chart leaves no page open, just the message.
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->second, "Select a chart first.");
}

// Insert Chart lists what the engine recommends for the selection and inserts the pick; Select
// Data's OK removes the marked series in the engine itself.
TEST_F(Pages, InsertChartAndSelectDataOnTheEngine) {
  for (const char* cell : {"B1", "C1"}) set(cell, cell);
  for (const char* cell : {"A2", "A3"}) set(cell, cell);
  for (const char* cell : {"B2", "B3", "C2", "C3"}) set(cell, "4");
  (void)h.app.session_run("selection.set", R"({"range":"A1:C3"})");
  open("recommendedCharts");
  for (const char* label :
       {"Clustered Column", "Clustered Bar", "Stacked Column", "Line with Markers", "Stacked Bar"})
    EXPECT_TRUE(shows(label)) << label;
  // The selection holds two series, B and C, and no pie chart is offered for it.
  EXPECT_FALSE(shows("Pie"));
  EXPECT_EQ(values(*h.app.dialog), json({{"type", "column"}, {"subtype", ""}}));
  tap("Stacked Column");
  press(tk::Key::Enter);
  ASSERT_FALSE(h.app.dialog);
  const auto* sheet = h.app.active_sheet();
  ASSERT_EQ(sheet->charts.size(), 1u);
  EXPECT_EQ(sheet->charts[0].kind, cellwright_model::features::ChartKind::ColumnStacked);
  EXPECT_EQ(h.app.selected_object, sheet->charts[0].id);

  // The id is read from the sheet before the page is opened. After the removal the sheet is
  // fetched again instead of using the earlier pointer.
  open("selectData", {{"chart", sheet->charts[0].id}});
  tap("Remove");
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_FALSE(h.app.message);
  sheet = h.app.active_sheet();
  ASSERT_EQ(sheet->charts[0].series.size(), 1u);
  // The first series was marked, so the one that remains is named by C1. The model keeps the name
  // as a reference, not as its text.
  EXPECT_EQ(sheet->charts[0].series[0].name, "Sheet1!$C$1");
}

// ---- Spelling, on the engine's own check

TEST_F(Pages, SpellingIgnoresChangesAndChangesAll) {
  set("A1", "teh cat");
  set("A2", "recieve");
  set("A3", "teh end");
  open("spelling");
  ASSERT_TRUE(h.app.dialog->data);
  const json data = json::parse(h.app.dialog->data->dump());
  ASSERT_TRUE(data.contains("issues")) << data;
  // The three misspelt words are needed further down, where the entries are read by index.
  ASSERT_GE(data["issues"].size(), 3u) << data;
  // Words and suggestions are read from the engine's answer, so the test does not fix which
  // correction the dictionary puts first.
  const std::string first_word = data["issues"][0]["word"];
  EXPECT_TRUE(h.has_text_starting("Not in Dictionary ("));
  const std::size_t journal_before = h.app.session().journal.size();
  h.settle();
  h.settle();
  // The sheet went to the entry's cell once, not once a frame.
  EXPECT_EQ(h.app.session().journal.size(), journal_before);
  // Showing an entry selects its cell, so the user sees the word where it stands in the sheet.
  EXPECT_EQ(h.sent_named("selection.set").back().params,
            json({{"cell", data["issues"][0]["cell"]}}));
  // No pick yet: no Change buttons.
  EXPECT_FALSE(shows("Change"));
  const std::string suggestion = data["issues"][0]["suggestions"][0];
  tap(suggestion);
  EXPECT_EQ(values(*h.app.dialog)["pick"], suggestion);
  tap("Change All");
  const auto changes = h.sent_named("review.changeSpelling");
  ASSERT_EQ(changes.size(), 1u);
  // Change All names the word but no cell, because it applies to the whole sheet.
  EXPECT_EQ(changes[0].params, json({{"word", first_word}, {"to", suggestion}, {"all", true}}));
  EXPECT_FALSE(changes[0].params.contains("cell"));
  // The pick does not carry over to the next word.
  EXPECT_EQ(values(*h.app.dialog)["pick"], "");
  EXPECT_FALSE(shows("Change"));
  // The page goes on to the next entry of the list it was opened with; the check is not run again.
  EXPECT_EQ(h.app.dialog->selected, 1u);
  // Change sends all three keys and writes only that cell.
  const std::string second_cell = data["issues"][1]["cell"];
  const std::string second_to = data["issues"][1]["suggestions"][0];
  tap(second_to);
  tap("Change");
  EXPECT_EQ(h.sent_named("review.changeSpelling").back().params,
            json({{"cell", second_cell}, {"word", data["issues"][1]["word"]}, {"to", second_to}}));
  // The first two entries are dealt with, so the loop starts at 2. An entry whose word Change All
  // has already replaced is still stepped past here.
  for (std::size_t i = 2; i < data["issues"].size(); ++i) tap("Ignore Once");
  EXPECT_TRUE(shows("The spelling check is complete for the entire sheet."));
  const auto* sheet = h.app.active_sheet();
  // Rows and columns count from zero: A1 and A3 were both corrected by Change All, and A2 by the
  // single Change.
  EXPECT_EQ(sheet->value(0, 0).display(), suggestion + " cat");
  EXPECT_EQ(sheet->value(2, 0).display(), suggestion + " end");
  EXPECT_EQ(sheet->value(1, 0).display(), second_to);
  tap("OK");
  EXPECT_FALSE(h.app.dialog);
}

TEST_F(Pages, SpellingErrorAndEmptyPages) {
  // The sheet is empty, so there is no entry to step through and the closing text appears at once.
  open("spelling");
  EXPECT_TRUE(shows("The spelling check is complete for the entire sheet."));
  script["review.spelling"] = [](const json&) {
    return RunResult(std::string("`review.spelling`: No dictionary is installed."));
  };
  h.app.dialog.reset();
  open("spelling");
  // A failed check shows its reason in the page. The OK button of a completed check is absent, so
  // the two cannot be confused.
  EXPECT_TRUE(shows("No dictionary is installed."));
  EXPECT_FALSE(shows("OK"));
}

// ---- Pick From List, Save a Copy and the result view

TEST_F(Pages, PickListOffersTheValuesAboveUpToAGap) {
  set("C1", "far");
  set("C3", "3");
  set("C4", "x");
  set("C5", "3");
  select("C6");
  // Going up from C6 the values are "3", "x" and "3", then C2 is empty and ends the run, so "far"
  // is not offered. The repeated "3" appears once and the list is sorted.
  EXPECT_EQ(dialogs::pick_list_values(h.app), std::vector<std::string>({"3", "x"}));
  select("C1");
  EXPECT_TRUE(dialogs::pick_list_values(h.app).empty());
  set("D1", "b");
  set("D2", "B");
  select("D3");
  // Values that differ just in case are kept as separate choices, with the capital first.
  EXPECT_EQ(dialogs::pick_list_values(h.app), std::vector<std::string>({"B", "b"}));
  select("C6");
  open("pickList");
  tap("x");
  EXPECT_FALSE(h.app.dialog);
  // The command has no cell in it, so it writes to the selected one, C6.
  EXPECT_EQ(h.sent_named("cell.set").back().params, json({{"input", "x"}}));
  EXPECT_EQ(h.app.active_sheet()->value(5, 2).display(), "x");
}

// A text picked from the column is entered as that text, into a General cell and into one
// formatted as text alike, where typing its caption would read a number, a date, a formula or
// a truth value; a number picked stays a number.
TEST_F(Pages, PickListEntersATextAsThatText) {
  struct Case {
    const char* typed;  // what made the text above
    const char* caption;
  };
  const Case cases[] = {{"'007", "007"},   {"'1/2", "1/2"}, {"'=A1", "=A1"},
                        {"'TRUE", "TRUE"}, {"'12%", "12%"}, {"plain", "plain"}};
  // Both formats are tried because they read typed input differently: a cell formatted as text
  // keeps it, while a General cell would interpret it.
  for (const char* format : {"General", "@"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(format) + " " + c.caption);
      set("F1", c.typed);
      auto r =
          h.app.session_run("home.numberFormat", json{{"range", "F2"}, {"code", format}}.dump());
      ASSERT_TRUE(std::holds_alternative<JsonText>(r));
      select("F2");
      open("pickList");
      tap(c.caption);
      ASSERT_FALSE(h.app.dialog);
      // Row 1, column 5 counted from zero is F2. A cell that was never written is a null pointer,
      // so that is checked before it is used.
      const auto* cell = h.app.active_sheet()->cells.get(1, 5);
      ASSERT_NE(cell, nullptr);
      // This matters for "=A1", which would become a formula if its caption were simply typed in.
      EXPECT_FALSE(cell->formula);
      ASSERT_TRUE(cell->value.is_text()) << cell->value.display();
      EXPECT_EQ(cell->value.as_text(), c.caption);
    }
  }
  set("F1", "42");
  // The last round left F2 formatted as text. Clearing it removes that format, so that the picked
  // 42 can be stored as a number.
  auto r = h.app.session_run("edit.clearAll", json{{"range", "F2"}}.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r));
  select("F2");
  open("pickList");
  tap("42");
  const auto* cell = h.app.active_sheet()->cells.get(1, 5);
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->value.is_number());
  EXPECT_EQ(cell->value.as_number(), 42);
}

TEST_F(Pages, SaveCopyChoosesTheCommandAndSuggestsAName) {
  // Just HTML and CSV have export commands of their own; both workbook formats go through the same
  // save command.
  const std::pair<const char*, const char*> commands[] = {{"html", "file.exportHtml"},
                                                          {"csv", "file.exportCsv"},
                                                          {"xlsm", "file.saveAs"},
                                                          {"xlsx", "file.saveAs"}};
  for (const auto& [format, command] : commands)
    EXPECT_EQ(dialogs::save_copy_command(format), command);
  script["file.exportHtml"] = [](const json&) { return ok(json::object()); };
  std::vector<std::string> suggested;
  // Empty at first, which is how the chooser reports that the user cancelled. Later it holds the
  // chosen path.
  std::optional<std::string> chosen;
  h.app.services.pick_save_path = [&](const std::string& name) {
    suggested.push_back(name);
    return chosen;
  };
  open("saveCopy", {{"format", "html"}});
  EXPECT_TRUE(shows("Save a copy as .html"));
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  // The chooser was called once with a suggested name, and since it gave no path, nothing was
  // exported although the dialog has closed.
  EXPECT_EQ(suggested, std::vector<std::string>({"Copy.html"}));
  EXPECT_TRUE(h.sent_named("file.exportHtml").empty());
  chosen = "/tmp/chosen.html";
  open("saveCopy", {{"format", "html"}});
  tap("   OK   ");
  EXPECT_EQ(h.sent_named("file.exportHtml").back().params, json({{"path", "/tmp/chosen.html"}}));
  // A typed path needs no chooser; without a chooser an empty box saves nothing.
  script["file.exportCsv"] = [](const json&) { return ok(json::object()); };
  open("saveCopy", {{"format", "csv"}});
  h.app.dialog->set_value("path", R"("/tmp/typed.csv")");
  h.settle();
  tap("   OK   ");
  EXPECT_EQ(h.sent_named("file.exportCsv").back().params, json({{"path", "/tmp/typed.csv"}}));
  h.app.services.pick_save_path = nullptr;
  open("saveCopy");
  // Without a format among the parameters the page falls back to a workbook file.
  EXPECT_TRUE(shows("Save a copy as .xlsx"));
  tap("   OK   ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_TRUE(h.sent_named("file.saveAs").empty());
}

TEST_F(Pages, ResultViewIsIndentedJson) {
  Dialog d = Dialog::custom("statistics", "Workbook Statistics", "{}");
  // A dialog that has no data shows the text "null" instead of failing.
  EXPECT_EQ(dialogs::result_text(d), "null");
  d.data = dialogs::JsonValue::parse(R"({"b":[1,{"c":true}],"a":"x"})");
  // Keys come out sorted, "a" before "b" although the input has them the other way round, with two
  // spaces for each level.
  EXPECT_EQ(dialogs::result_text(d),
            "{\n  \"a\": \"x\",\n  \"b\": [\n    1,\n    {\n      \"c\": true\n    }\n  ]\n}");
  // The engine's own answers, shown as the engine gave them.
  set("A1", "=1/0");
  for (const char* id : {"statistics", "accessibility", "errorChecking", "evaluateFormula"}) {
    open(id);
    ASSERT_TRUE(h.app.dialog->data) << id;
    const std::string text = dialogs::result_text(*h.app.dialog);
    // Parsed forms are compared, so the text may differ from the engine's answer in layout but not
    // in content.
    EXPECT_EQ(json::parse(text), json::parse(h.app.dialog->data->dump())) << id;
    const std::string first_line = text.substr(0, text.find('\n'));
    // The text may be drawn as one piece or line by line; finding its first line is enough in the
    // second case.
    EXPECT_TRUE(shows(text) || h.has_text_starting(first_line)) << id;
    h.app.dialog.reset();
  }
}

// ---- Name Manager

TEST_F(Pages, NameManagerListsCreatesEditsAndDeletes) {
  open("nameManager");
  EXPECT_TRUE(shows("No names defined"));
  // Edit… and Delete do nothing without a selected name.
  tap("Delete");
  EXPECT_TRUE(h.sent_named("formulas.deleteName").empty());
  set("A1", "a text that is far longer than thirty characters");
  (void)h.app.run("formulas.defineName",
                  json{{"name", "Long"}, {"refersTo", "=Sheet1!$A$1"}}.dump());
  (void)h.app.run(
      "formulas.defineName",
      json{{"name", "Local"}, {"refersTo", "=Sheet1!$B$1"}, {"scope", "Sheet1"}}.dump());
  h.settle();
  const auto rows = dialogs::name_rows(h.app);
  ASSERT_EQ(rows.size(), 2u);
  // The order of the two names is not assumed here, so the row is looked up by its name.
  const auto& longer = rows[0].name == "Long" ? rows[0] : rows[1];
  // The value is cut to 30 characters, the opening quote included: 1 + 29. The closing quote falls
  // away with the rest.
  EXPECT_EQ(longer.value, "\"a text that is far longer tha");
  EXPECT_TRUE(shows(longer.value));
  // Edit… on the sheet-scoped name passes its name and scope twice.
  tap("Local");
  tap("Edit…");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "defineName");
  const json v = values(*h.app.dialog);
  // The old name and scope are kept beside the editable ones, so the command can find the name
  // that is being renamed.
  EXPECT_EQ(v["oldName"], "Local");
  EXPECT_EQ(v["oldScope"], "Sheet1");
  EXPECT_EQ(v["scope"], "Sheet1");
  h.app.dialog->set_value("name", R"("Renamed")");
  h.settle();
  tap("   OK   ");
  ASSERT_TRUE(h.app.dialog);
  // OK in the editor returns to the manager it was opened from, and the list there already shows
  // the new name.
  EXPECT_EQ(h.app.dialog->id, "nameManager");
  EXPECT_TRUE(shows("Renamed"));
  EXPECT_FALSE(shows("Local"));
  tap("Renamed");
  tap("Delete");
  // The scope goes with the name, since the same name may exist for the workbook and for a sheet.
  EXPECT_EQ(h.sent_named("formulas.deleteName").back().params,
            json({{"name", "Renamed"}, {"scope", "Sheet1"}}));
  EXPECT_EQ(dialogs::name_rows(h.app).size(), 1u);
  tap(" Close ");
  EXPECT_FALSE(h.app.dialog);
}

// ---- the rules manager

TEST_F(Pages, RulesManagerListsWithoutJournallingAndSendsMoves) {
  using namespace cellwright_model::features;
  using cellwright_core::addr::RangeRef;
  // Accepts the command but changes nothing, so the rows stay as they are and both button presses
  // below refer to row 0.
  script["home.manageRules"] = [](const json&) { return ok(json::object()); };
  open("manageRules");
  EXPECT_TRUE(shows("There are no conditional formatting rules on this sheet."));
  h.app.dialog.reset();
  // The rules are stored against their priorities: the scale with 2 comes first and the cell rule
  // with 1 second. A page that listed them as stored would show them the wrong way round.
  testing::edit_active_sheet(h.app, [](cellwright_model::sheet::Sheet& s) {
    CondFormat scale;
    scale.ranges = {*RangeRef::parse("B1:B10"), *RangeRef::parse("D1:D10")};
    scale.rule.kind = CfRule::ColorScale{};
    scale.priority = 2;
    CondFormat cell;
    cell.ranges = {*RangeRef::parse("A1:A10")};
    cell.rule.kind = CfRule::CellIs{};
    cell.priority = 1;
    s.cond_formats = {scale, cell};
  });
  const auto rows = dialogs::rule_rows(h.app);
  ASSERT_EQ(rows.size(), 2u);
  // `rule_line` takes an index from zero and writes a number from one. Several ranges are joined
  // with commas.
  EXPECT_EQ(dialogs::rule_line(0, rows[0]), "1. CellIs  applies to A1:A10");
  EXPECT_EQ(dialogs::rule_line(1, rows[1]), "2. ColorScale  applies to B1:B10,D1:D10");
  // The journal is measured before the page opens, because reading the rules in each frame must
  // not add entries to it.
  const std::size_t journal = h.app.session().journal.size();
  open("manageRules");
  h.settle();
  EXPECT_EQ(h.app.session().journal.size(), journal);
  EXPECT_TRUE(shows("2. ColorScale  applies to B1:B10,D1:D10"));
  // The button found is the one of the first row, hence index 0 in the request.
  tap("\u25BC");
  EXPECT_EQ(h.sent_named("home.manageRules").back().params, json({{"moveDown", 0}}));
  tap("Delete");
  EXPECT_EQ(h.sent_named("home.manageRules").back().params, json({{"delete", 0}}));
  EXPECT_TRUE(h.app.dialog);
}

// The page's buttons on the engine's own command: the rule a row shows is the one that moves
// or goes, also on a sheet whose rules are kept out of their priority order, as a read file
// keeps them.
TEST_F(Pages, RulesManagerMovesAndDeletesTheRuleOfItsRow) {
  using namespace cellwright_model::features;
  using cellwright_core::addr::RangeRef;
  testing::edit_active_sheet(h.app, [](cellwright_model::sheet::Sheet& s) {
    CondFormat scale;
    scale.ranges = {*RangeRef::parse("B1:B10"), *RangeRef::parse("D1:D10")};
    scale.rule.kind = CfRule::ColorScale{};
    scale.priority = 2;
    CondFormat cell;
    cell.ranges = {*RangeRef::parse("A1:A10")};
    cell.rule.kind = CfRule::CellIs{};
    cell.priority = 1;
    s.cond_formats = {scale, cell};
  });
  open("manageRules");
  EXPECT_TRUE(shows("1. CellIs  applies to A1:A10"));
  // Moves the rule of the first row, CellIs, which is stored second. Using the row number as an
  // index into the stored list would move ColorScale instead.
  tap("\u25BC");
  h.settle();
  EXPECT_TRUE(shows("1. ColorScale  applies to B1:B10,D1:D10"));
  EXPECT_TRUE(shows("2. CellIs  applies to A1:A10"));
  EXPECT_FALSE(h.app.message) << h.app.message->second;
  // After the move the first row is ColorScale, so that is the rule that goes and CellIs remains.
  tap("Delete");
  h.settle();
  EXPECT_TRUE(shows("1. CellIs  applies to A1:A10"));
  EXPECT_FALSE(shows("ColorScale"));
  ASSERT_EQ(h.app.active_sheet()->cond_formats.size(), 1u);
  // Undo takes back the deletion but not the move before it, so ColorScale returns to the first
  // row. The open page shows this without being opened again.
  h.app.run_or_alert("edit.undo");
  h.settle();
  EXPECT_TRUE(shows("1. ColorScale  applies to B1:B10,D1:D10"));
}

// The macros page lists what the engine's listing answers: the workbook's scripts by name with
// their steps.
TEST_F(Pages, MacrosListTheWorkbooksScripts) {
  open("macros");
  EXPECT_TRUE(shows("This workbook has no scripts or macros."));
  h.app.dialog.reset();
  ASSERT_TRUE(std::holds_alternative<JsonText>(h.app.run(
      "automate.newScript",
      json{{"name", "Fill"},
           {"commands", {{{"command", "cell.set"}, {"params", {{"cell", "A1"}, {"input", "1"}}}}}}}
          .dump())));
  // Created without any commands, so the page must list it with 0 steps. The script above has one,
  // which takes the singular.
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      h.app.run("automate.newScript", json{{"name", "Empty"}}.dump())));
  open("macros");
  EXPECT_TRUE(shows("Fill"));
  EXPECT_TRUE(shows("\u2014 1 step"));
  EXPECT_TRUE(shows("Empty"));
  EXPECT_TRUE(shows("\u2014 0 steps"));
}

// A script that came with the workbook (its stash written as a file keeps it, not by this
// session) runs only after OK on the page that asks; Cancel runs nothing.
TEST_F(Pages, AScriptFromTheWorkbookRunsOnlyAfterItsConfirmation) {
  auto* doc = h.app.active_doc();
  // The change is made on a copy that then replaces the document's workbook. No command is run, so
  // the session has no record of making this script itself.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  cellwright_model::workbook::DefinedName stash;
  stash.name = "_cw_scripts";
  stash.hidden = true;
  stash.formula =
      R"("{""Fill"":[{""command"":""cell.set"",""params"":{""cell"":""A1"",""input"":""7""}},)"
      R"({""command"":""cell.set"",""params"":{""cell"":""A2"",""input"":""8""}}]}")";
  wb->names.push_back(stash);
  doc->workbook = wb;
  // Reads A1 anew at each call, so the same lambda shows the cell before and after the script.
  const auto a1 = [&] {
    const RunResult r = h.app.session_run("cell.get", R"({"cell":"A1"})");
    return json::parse(std::get<JsonText>(r).text)["value"];
  };
  // Cancel comes first: the script must not have run by then, and A1 has to be still empty when
  // the second round starts.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "OK" : "Cancel");
    const RunResult asked = h.app.run("automate.runScript", R"({"name":"Fill"})");
    ASSERT_TRUE(std::holds_alternative<JsonText>(asked)) << std::get<std::string>(asked);
    // The first request runs no step; it just answers that a confirmation is needed, and the page
    // opens from that.
    EXPECT_EQ(json::parse(std::get<JsonText>(asked).text), json({{"ran", 0}, {"confirm", true}}));
    h.settle();
    ASSERT_TRUE(h.app.dialog);
    EXPECT_EQ(h.app.dialog->id, "confirmScript");
    EXPECT_EQ(h.app.dialog->title, "Run Script");
    EXPECT_TRUE(a1().is_null());
    EXPECT_TRUE(h.has_text_starting("The script \"Fill\" came with this workbook"));
    // The text states how many steps would run, which is 2 for this script, so the user can judge
    // it before agreeing.
    EXPECT_NE(dialogs::confirm_script_text(*h.app.dialog).find("Its 2 steps run"),
              std::string::npos);
    tap(yes ? "   OK   " : " Cancel ");
    EXPECT_FALSE(h.app.dialog);
    EXPECT_FALSE(h.app.message) << h.app.message->second;
    if (yes) {
      EXPECT_EQ(a1(), 7);
      const auto sent = h.sent_named("automate.runScript");
      ASSERT_FALSE(sent.empty());
      // OK sends the same request again with `confirmed` added. This second request is the one
      // that runs the steps.
      EXPECT_EQ(sent.back().params, json({{"name", "Fill"}, {"confirmed", true}}));
    } else {
      EXPECT_TRUE(a1().is_null());
    }
  }
}

// ---- Insert Function

TEST_F(Pages, InsertFunctionFiltersAndStartsTheFormula) {
  const auto all = dialogs::function_rows("", false);
  ASSERT_FALSE(all.empty());
  // With no search text the list is cut at 300 rows.
  EXPECT_LE(all.size(), 300u);
  const auto sum = dialogs::function_rows("SUM", false);
  ASSERT_FALSE(sum.empty());
  // The search ignores case: "SUM" and "sum" find the same number of functions.
  EXPECT_EQ(sum.size(), dialogs::function_rows("sum", false).size());
  bool sum_listed = false;
  for (const auto& r : sum) sum_listed = sum_listed || r.shown == "SUM";
  EXPECT_TRUE(sum_listed);
  bool suma_listed = false;
  for (const auto& r : dialogs::function_rows("suma", true))
    suma_listed = suma_listed || r.shown == "SUMA";
  EXPECT_TRUE(suma_listed);
  EXPECT_TRUE(dialogs::function_rows("no function is called this", false).empty());

  open("insertFunction");
  // Typed without clicking anything first, so the search box must have the focus as soon as the
  // page opens.
  type("average");
  const auto rows = dialogs::function_rows("average", false);
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(h.has_text_starting(rows[0].shown));
  // No row was picked, so Enter takes the first one. It starts an edit with the name and an open
  // bracket, ready for the arguments.
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  ASSERT_TRUE(h.app.edit);
  EXPECT_EQ(h.app.edit->text, "=" + rows[0].shown + "(");
  // With a formula being typed, the name is appended to it.
  // The text as the control channel's edit request sets it.
  h.app.edit->text = "=1+";
  // Byte 3 is the end of "=1+". The caret is set with the text and marked as changed, so that the
  // following frames bring the edit box up to date.
  h.app.edit->set_byte_caret(3);
  h.app.edit->caret_dirty = true;
  h.settle();
  open("insertFunction");
  ASSERT_TRUE(h.app.edit) << (h.app.message ? h.app.message->second : "");
  EXPECT_EQ(h.app.edit->text, "=1+");
  type("average");
  ASSERT_TRUE(h.app.edit);
  // The letters went to the search box; the formula being typed must not change until a function
  // is chosen.
  EXPECT_EQ(h.app.edit->text, "=1+");
  press(tk::Key::Enter);
  ASSERT_TRUE(h.app.edit);
  EXPECT_EQ(h.app.edit->text, "=1+" + rows[0].shown + "(");
  // A remembered row past a shrunken list only closes.
  h.app.edit.reset();
  open("insertFunction");
  // 5000 lies beyond the 300 rows the list can have, so there is no function to insert whatever
  // the search finds.
  h.app.dialog->selected = 5000;
  h.settle();
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  EXPECT_FALSE(h.app.edit);
}

// ---- start, macros, journal, About

TEST_F(Pages, StartPageSamplesAndRecent) {
  // The scripted answer keeps the engine from replacing the workbook, so just the request made by
  // each tile is examined.
  script["file.new"] = [](const json&) { return ok(json::object()); };
  open("start");
  tap("Quarterly Sales Dashboard");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("file.new").back().params, json({{"sample", "sales"}}));
  open("start");
  tap("Blank workbook");
  // A blank workbook is asked for with an empty object, without a key for the sample.
  EXPECT_EQ(h.sent_named("file.new").back().params, json::object());
  h.app.ui_state.recent = {"/nowhere/book.xlsx"};
  open("start");
  tap("/nowhere/book.xlsx");
  EXPECT_FALSE(h.app.dialog);
  // The file does not exist. The start page closes all the same, and the failure is shown as a
  // message.
  EXPECT_TRUE(h.app.message);
}

TEST_F(Pages, MacroLines) {
  // Whole numbers from zero up count as steps, and 3.0 is one of them; 2.5, -1 and the string "4"
  // all give 0. For a VBA project the step count is ignored.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name":"a","steps":1})", "\u2014 1 step"},
      {R"({"steps":2})", "\u2014 2 steps"},
      {R"({"steps":2.5})", "\u2014 0 steps"},
      {R"({"steps":-1})", "\u2014 0 steps"},
      {R"({"steps":3.0})", "\u2014 3 steps"},
      {R"({"steps":"4"})", "\u2014 0 steps"},
      {R"({"kind":"vba","steps":9})", "\u2014 VBA project (preserved, not run)"},
  };
  for (const auto& [item, line] : cases) EXPECT_EQ(dialogs::macro_line_text(item), line) << item;
  script["view.macros"] = [](const json&) {
    return ok(json::array({{{"name", "Tidy"}, {"steps", 1}}, {{"kind", "vba"}}}));
  };
  open("macros");
  EXPECT_TRUE(shows("Tidy"));
  EXPECT_TRUE(shows("(unnamed)"));
  EXPECT_TRUE(shows("\u2014 VBA project (preserved, not run)"));
  h.app.dialog.reset();
  // A listing that fails is shown as an empty one, not as an error.
  script["view.macros"] = [](const json&) { return RunResult(std::string("no document")); };
  open("macros");
  EXPECT_TRUE(shows("This workbook has no scripts or macros."));
}

TEST_F(Pages, JournalShowsTheNewest500WithSecretsMasked) {
  auto& session = h.app.session();
  // Drops what opening the workbook may have recorded, so that the positions below can be counted
  // exactly.
  session.journal.clear();
  for (int i = 0; i < 600; ++i)
    session.journal_append("cell.set", json{{"input", std::to_string(i)}}.dump());
  // Masking has to cover keys inside nested objects and longer names that contain the word, such
  // as `sheetPassword`.
  session.journal_append("review.protectSheet",
                         json{{"password", "hunter2"}, {"inner", {{"sheetPassword", "x"}}}}.dump());
  const auto lines = dialogs::journal_lines(session);
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines[0],
            R"(review.protectSheet {"inner":{"sheetPassword":"********"},"password":"********"})");
  EXPECT_EQ(lines[1], R"(cell.set {"input":"599"})");
  // The newest entry comes first. One line is the protection entry, so 499 remain for the cells:
  // inputs 599 down to 101.
  EXPECT_EQ(lines[499], R"(cell.set {"input":"101"})");
  // A huge entry (a whole file opened from base64) is cut on screen, at a character boundary.
  session.journal_append("file.open", json{{"base64", std::string(5000, 'Q') + "é"}}.dump());
  const std::string cut = dialogs::journal_lines(session)[0];
  EXPECT_LT(cut.size(), 2100u);
  EXPECT_TRUE(cut.starts_with(R"(file.open {"base64":"QQQ)"));
  EXPECT_TRUE(cut.ends_with("Q…"));
  open("journal");
  EXPECT_TRUE(shows(lines[1]));
  // Looks through all the shapes drawn, not just those of the dialog, so the password may not
  // appear elsewhere in the window either.
  for (const auto& s : h.ctx.shapes()) EXPECT_EQ(s.text.find("hunter2"), std::string::npos);
}

TEST_F(Pages, AboutNamesTheProgramAndItsVersion) {
  open("about");
  EXPECT_TRUE(shows("Cellwright"));
  EXPECT_TRUE(shows("Version " + std::string(kVersion)));
  EXPECT_EQ(std::string(kVersionLine), "Cellwright " + std::string(kVersion));
  tap("Models");
  EXPECT_EQ(h.app.dialog->tab, "Models");
  EXPECT_FALSE(shows("Version " + std::string(kVersion)));
  h.app.dialog.reset();
  open("about", {{"tab", "models"}});
  // Tab names are matched exactly, so "models" in small letters is not taken and the page opens on
  // its first tab.
  EXPECT_EQ(h.app.dialog->tab, "About");
  // A tab name that does not exist, set directly on the dialog, shows the content of the About tab
  // instead of an empty page.
  h.app.dialog->tab = "Else";
  h.settle();
  EXPECT_TRUE(shows("Version " + std::string(kVersion)));
}

TEST_F(Pages, AgentControlCountsTheCommands) {
  open("agents");
  EXPECT_TRUE(shows("plotvane-data --control 7979        # JSON-lines control channel"));
  // The number is taken from the engine's own list, so adding a command does not break this test.
  const std::string count = std::to_string(h.app.session().commands().size());
  EXPECT_TRUE(h.has_text_starting(count + " engine commands are available."));
}

}  // namespace
}  // namespace cellwright_ui::dialog_pages_test
