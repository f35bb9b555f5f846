// Dialogs: the value model, the registry's seeding, the OK parameters per id, and the dialog
// window driven frame by frame without a screen, with a recording runner in front of the
// session.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <thread>

#include <unistd.h>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/control.h"
#include "cellwright_ui/dialogs.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using dialogs::Dialog;
using dialogs::Field;
using nlohmann::json;
using testing::Headless;

json values(const Dialog& d) { return json::parse(d.values_json()); }
json shaped(const Dialog& d) { return json::parse(dialogs::ok_params(d)); }

Dialog open(Headless& h, std::string_view id, const json& params = json::object()) {
  auto d = Dialog::open(h.app, id, params.dump());
  EXPECT_TRUE(d) << id;
  return d ? *d : Dialog();
}

// A workbook change through the session, so the registry reads it like any other edit.
void edit_sheet(Headless& h, const std::function<void(cellwright_model::sheet::Sheet&)>& f) {
  testing::edit_active_sheet(h.app, f);
}

// The rows of the registry whose commands have no handler yet answer from this script; every
// other OK command runs the real engine.
const char* const kScripted[] = {"data.forecastSheet",
                                 "insert.link",
                                 "link.open",
                                 "insert.picture",
                                 "insert.sparkline",
                                 "review.newComment",
                                 "review.newNote",
                                 "chart.set",
                                 "pivot.calculatedField",
                                 "home.conditionalFormat",
                                 "pageLayout.margins",
                                 "pageLayout.headerFooter",
                                 "view.zoom"};

void script_missing_handlers(Headless& h) {
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    for (const char* s : kScripted) {
      if (name == s) return RunResult(JsonText{R"({"scripted":true})"});
    }
    return std::nullopt;
  };
}

// ---- the model

TEST(DialogModel, FormCopiesObjectsOnlyAndSetValueFollowsTheZoomRule) {
  EXPECT_EQ(Dialog::form("x", "X", "c", {}, "[1,2]").values_json(), "{}");
  EXPECT_EQ(Dialog::form("x", "X", "c", {}, "null").values_json(), "{}");
  EXPECT_EQ(Dialog::form("x", "X", "c", {}, R"({"b":1,"Z":2,"a":null})").values_json(),
            R"({"Z":2,"a":null,"b":1})");
  struct Case {
    const char* id;
    const char* value;
    const char* expect;
  } cases[] = {
      {"zoom", R"("75")", R"({"percent":75.0,"preset":"75"})"},
      {"zoom", R"("abc")", R"({"percent":40,"preset":"abc"})"},
      {"zoom", "75", R"({"percent":40,"preset":75})"},
      {"zoom", R"("1e999")", R"({"percent":null,"preset":"1e999"})"},
      {"zoom", R"(" 75")", R"({"percent":40,"preset":" 75"})"},
      {"series", R"("75")", R"({"percent":40,"preset":"75"})"},
  };
  for (const auto& c : cases) {
    Dialog d = Dialog::form(c.id, "T", "cmd", {}, R"({"percent":40})");
    d.set_value("preset", c.value);
    EXPECT_EQ(d.values_json(), c.expect) << c.id << " " << c.value;
  }
  Dialog d = Dialog::custom("sort", "Sort", "{}");
  d.set_value("unshown", "true");
  EXPECT_FALSE(d.command);
  EXPECT_EQ(d.values_json(), R"({"unshown":true})");
}

// ---- the registry

TEST(DialogRegistry, ColumnWidthsInCharacters) {
  const std::pair<double, double> cases[] = {{64, 8.43},   {12, 1}, {13, 1.14},
                                             {100, 13.57}, {0, 0},  {6, 0.5}};
  for (auto [px, chars] : cases) EXPECT_DOUBLE_EQ(dialogs::width_in_chars(px), chars) << px;
  Headless h;
  edit_sheet(h, [](auto& s) { s.cols[0].size = 100.0f; });
  EXPECT_EQ(values(open(h, "columnWidth"))["chars"], 13.57);
  EXPECT_EQ(values(open(h, "rowHeight"))["height"], 20.0);
  EXPECT_EQ(values(open(h, "defaultWidth"))["width"], 64);
}

TEST(DialogRegistry, WithoutADocumentTheDefaultsStandIn) {
  Headless h;
  h.app.session().documents.clear();
  EXPECT_EQ(values(open(h, "rowHeight"))["height"], 20);
  EXPECT_EQ(values(open(h, "columnWidth"))["chars"], 8.43);
  EXPECT_TRUE(values(open(h, "renameSheet"))["name"].is_null());
  EXPECT_EQ(values(open(h, "textToColumns"))["destination"], "");
  EXPECT_EQ(values(open(h, "insertPicture"))["at"], "");
  EXPECT_FALSE(open(h, "insertPicture").origin);
  EXPECT_EQ(values(open(h, "pageSetup")), json({{"left", 0.7},
                                                {"right", 0.7},
                                                {"top", 0.75},
                                                {"bottom", 0.75},
                                                {"header", 0.3},
                                                {"footer", 0.3}}));
  EXPECT_EQ(values(open(h, "zoom")), json({{"percent", 100}}));
}

TEST(DialogRegistry, SeedsFromTheSheetAndTheParameters) {
  Headless h;
  // The default margins are stored as 32-bit floats; the dialog offers their short form.
  EXPECT_EQ(open(h, "pageSetup").values_json(),
            R"({"bottom":0.75,"footer":0.3,"header":0.3,"left":0.7,"right":0.7,"top":0.75})");
  EXPECT_EQ(values(open(h, "headerFooter")), json({{"footer", "&CPage &P of &N"}, {"header", ""}}));
  edit_sheet(h, [](auto& s) { s.zoom = 85; });
  EXPECT_EQ(values(open(h, "zoom")), json({{"percent", 85}}));
  EXPECT_FALSE(Dialog::open(h.app, "Zoom", "{}"));
  EXPECT_FALSE(Dialog::open(h.app, "nothing", "{}"));

  EXPECT_EQ(open(h, "comment", {{"threaded", false}}).id, "note");
  EXPECT_EQ(open(h, "comment", {{"threaded", false}}).command, "review.newNote");
  EXPECT_EQ(open(h, "comment", {{"threaded", 0}}).id, "comment");
  EXPECT_EQ(open(h, "comment").title, "New Comment");

  const Dialog unhide = open(h, "unhideSheet", {{"sheets", json::array({"Q1", 3, "Q2"})}});
  EXPECT_EQ(unhide.fields[1].text, "Hidden: Q1, Q2");
  EXPECT_EQ(values(unhide)["sheet"], "Q1");
  EXPECT_EQ(open(h, "unhideSheet").fields[1].text, "Hidden: ");
  EXPECT_EQ(values(open(h, "moveSheet")), json({{"copy", false}, {"to", 0}}));
  EXPECT_EQ(values(open(h, "moveSheet", {{"sheet", 2}}))["sheet"], 2);

  EXPECT_EQ(open(h, "insertPicture", {{"placement", "Cell"}}).title, "Place Picture over Cells");
  EXPECT_EQ(open(h, "insertPicture", {{"placement", "cell"}}).title, "Place Picture in Cell");
  EXPECT_EQ(open(h, "defineName", {{"oldName", 3}}).title, "New Name");
  EXPECT_EQ(values(open(h, "defineName"))["refersTo"], "=Sheet1!$A$1");
  EXPECT_EQ(open(h, "cfQuick", {{"title", 5}}).title, "Conditional Formatting");
  EXPECT_EQ(open(h, "cfQuick", {{"operator", "between"}}).fields.size(), 3u);
  EXPECT_EQ(values(open(h, "cfQuick", {{"type", "containsText"}}))["period"], "today");
  EXPECT_EQ(open(h, "cfQuick", {{"type", "top10"}}).fields[0].name, "formula");
  EXPECT_TRUE(values(open(h, "saveChanges"))["title"].is_null());
  EXPECT_EQ(values(open(h, "insertFunction"))["category"], "Most Recently Used");
  EXPECT_EQ(open(h, "find", {{"replace", true}}).tab, "Replace");
  EXPECT_EQ(open(h, "find", {{"replace", 1}}).tab, "Find");
  EXPECT_EQ(open(h, "about").title, "About Cellwright");
  EXPECT_EQ(open(h, "about", {{"tab", "models"}}).tab, "About");
  EXPECT_EQ(open(h, "start").title, "Cellwright");
  EXPECT_TRUE(values(open(h, "chartTitle"))["chart"].is_null());

  const Dialog open_pw =
      open(h, "openPassword", {{"name", "/tmp/x/Budget.xlsx"}, {"base64", "AA"}});
  EXPECT_EQ(open_pw.fields[0].text, "'Budget.xlsx' is protected.");
  EXPECT_EQ(values(open_pw),
            json({{"base64", "AA"}, {"name", "/tmp/x/Budget.xlsx"}, {"password", ""}}));
  EXPECT_EQ(open(h, "openPassword").fields[0].text, "'This workbook' is protected.");
}

TEST(DialogRegistry, SelectDataNeedsAChartOfTheActiveSheet) {
  Headless h;
  for (const json& chart : {json(-1), json(1.5), json("1"), json(nullptr), json(7)}) {
    h.app.message.reset();
    EXPECT_FALSE(Dialog::open(h.app, "selectData", json({{"chart", chart}}).dump())) << chart;
    ASSERT_TRUE(h.app.message) << chart;
    EXPECT_EQ(*h.app.message,
              std::make_pair(std::string("Select Data"), std::string("Select a chart first.")));
  }
  edit_sheet(h, [](auto& s) {
    cellwright_model::features::Chart c;
    c.id = 7;
    c.source = "Sheet1!A1:B4";
    c.series.resize(2);
    c.series[0].categories = "Sheet1!A2:A4";
    c.series[1].name = "Sales";
    s.charts.push_back(c);
  });
  const Dialog d = open(h, "selectData", {{"chart", 7}});
  EXPECT_EQ(values(d)["range"], "=Sheet1!A1:B4");
  EXPECT_EQ(values(d)["categories0"], "=Sheet1!A2:A4");
  EXPECT_EQ(values(d)["names"], json({"Series1", "Sales"}));
}

TEST(DialogRegistry, PaneIdsOpenNoDialogAndCloseTheOpenOne) {
  Headless h;
  h.app.open_dialog("sort");
  ASSERT_TRUE(h.app.dialog);
  h.app.open_dialog("watch");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.app.task_pane, "watch");
  h.app.open_dialog("selectionPane");
  EXPECT_EQ(h.app.task_pane, "selection");
  // Every id of the table opens its dialog, the four pane and command ids none.
  int opened = 0;
  for (auto id : dialogs::registry_ids()) {
    h.app.message.reset();
    if (Dialog::open(h.app, id, "{}")) ++opened;
  }
  // "selectData" without a chart and "recommendedCharts" without its engine command refuse.
  EXPECT_EQ(dialogs::registry_ids().size(), 67u);
  EXPECT_GE(opened, 60);
}

// While the window edits a chart's data only the allowed dialogs open.
TEST(DialogRegistry, DataSheetModeOpensOnlyItsDialogs) {
  Headless h;
  h.app.datasheet = true;
  for (const char* id : {"sort", "find", "goTo", "zoom", "formatCells", "columnWidth"}) {
    h.app.open_dialog(id, "{}");
    EXPECT_TRUE(h.app.dialog) << id;
  }
  for (const char* id : {"subtotal", "protectSheet", "commandSearch", "dataValidation"}) {
    h.app.dialog.reset();
    h.app.open_dialog(id, "{}");
    EXPECT_FALSE(h.app.dialog) << id;
  }
}

TEST(DialogRegistry, ValidationDefaultsComeFromTheRuleUnderTheActiveCell) {
  Headless h;
  EXPECT_EQ(json::parse(dialogs::validation_defaults(h.app)), json({{"dropdown", true},
                                                                    {"errorStyle", "stop"},
                                                                    {"ignoreBlank", true},
                                                                    {"operator", "between"},
                                                                    {"type", "list"}}));
  edit_sheet(h, [](auto& s) {
    using namespace cellwright_model::features;
    Validation miss;
    miss.ranges = {*RangeRef::parse("D1:D9")};
    Validation hit;
    hit.ranges = {*RangeRef::parse("C1"), *RangeRef::parse("A1:B2")};
    hit.kind = ValidationKind::TextLength;
    hit.op = CfOperator::LessOrEqual;
    hit.f1 = "10";
    hit.error_style = ErrorStyle::Information;
    s.validations = {miss, miss, hit};
  });
  const json v = json::parse(dialogs::validation_defaults(h.app));
  EXPECT_EQ(v["type"], "textLength");
  EXPECT_EQ(v["operator"], "lessOrEqual");
  EXPECT_EQ(v["errorStyle"], "information");
  EXPECT_EQ(v["formula1"], "10");
  EXPECT_FALSE(v.contains("formula2"));
  const auto fields = dialogs::data_validation_fields("textLength", "lessOrEqual");
  ASSERT_GE(fields.size(), 3u);
  EXPECT_EQ(fields[2].label, "Maximum:");
  const auto dates = dialogs::data_validation_fields("date", "between");
  EXPECT_EQ(dates[2].label, "Start date:");
  EXPECT_EQ(dates[3].label, "End date:");
  EXPECT_EQ(dialogs::data_validation_fields("date", "equal")[2].label, "Date:");
  std::vector<std::string> any;
  for (const auto& f : dialogs::data_validation_fields("any", "between")) any.push_back(f.label);
  EXPECT_EQ(any,
            (std::vector<std::string>{"Allow", "Input message:", "Error style", "Error message:"}));
}

// ---- the OK parameters

TEST(DialogOk, ParametersAreShapedPerId) {
  Headless h;
  struct Case {
    const char* id;
    json set;
    json expect_in;  // keys that must hold these values
    std::vector<const char*> absent;
  } cases[] = {
      {"subtotal", {{"columnsText", " c , d ,,"}}, {{"columns", {"C", "D", "", ""}}}, {}},
      {"subtotal", {{"columnsText", "   "}}, json::object(), {"columns"}},
      {"removeDuplicates", {{"columnsText", "a"}}, {{"columns", {"A"}}, {"header", true}}, {}},
      {"series", {{"stop", "1e3"}}, {{"stop", 1000.0}, {"step", 1}}, {}},
      {"series", {{"stop", ""}}, json::object(), {"stop"}},
      {"series", {{"stop", " 5"}}, json::object(), {"stop"}},
      {"series", {{"stop", "1e999"}}, {{"stop", nullptr}}, {}},
      {"zoom", {{"preset", "50"}}, {{"preset", "50"}, {"percent", 50.0}}, {}},
      {"dataValidation",
       {{"type", "list"}, {"formula1", "a,b"}, {"formula2", "x"}},
       {{"formula1", "a,b"}, {"dropdown", true}},
       {"operator", "formula2"}},
      {"dataValidation",
       {{"type", "whole"}, {"operator", "greater"}, {"formula1", "1"}, {"formula2", "9"}},
       {{"operator", "greater"}, {"formula1", "1"}},
       {"formula2", "dropdown"}},
      {"dataValidation",
       {{"type", "any"}, {"formula1", "1"}},
       json::object(),
       {"formula1", "formula2", "operator", "dropdown"}},
      {"defineName", {{"scope", "Workbook"}}, json::object(), {"scope"}},
      {"defineName", {{"scope", "workbook"}}, {{"scope", "workbook"}}, {}},
      {"textToColumns", {{"space", true}}, {{"delimiters", {"\t", ",", " "}}}, {}},
      {"allowEditRanges",
       {{"title", "  "}, {"removePassword", true}},
       {{"password", ""}, {"action", "add"}},
       {"title", "removePassword"}},
  };
  for (const auto& c : cases) {
    Dialog d = open(h, c.id);
    for (auto it = c.set.begin(); it != c.set.end(); ++it) d.set_value(it.key(), it->dump());
    const json p = shaped(d);
    for (auto it = c.expect_in.begin(); it != c.expect_in.end(); ++it)
      EXPECT_EQ(p.value(it.key(), json("<missing>")), *it) << c.id << " " << it.key() << " " << p;
    for (const char* key : c.absent)
      EXPECT_FALSE(p.contains(key)) << c.id << " " << key << " " << p;
  }
  Dialog zoom = open(h, "zoom");
  json raw = values(zoom);
  raw.erase("percent");
  zoom = Dialog::form("zoom", "Zoom", "view.zoom", {}, json({{"preset", "x"}}).dump());
  EXPECT_EQ(shaped(zoom)["percent"], 100.0);
  const Dialog cf = open(h, "cfQuick");
  EXPECT_EQ(shaped(cf), json({{"rule", values(cf)}}));
  // The dialog's own values are left as they were.
  Dialog sub = open(h, "subtotal");
  sub.set_value("columnsText", R"("c")");
  (void)dialogs::ok_params(sub);
  EXPECT_FALSE(values(sub).contains("columns"));
}

// As in Excel, what the rule dialog takes is written for the active cell; the rule keeps it for
// the first cell of the selection, so selecting upwards from A7 and typing "=$B7>10" tests
// every cell of A1:A7 against its own row.
TEST(DialogOk, RuleFormulasAreReadFromTheActiveCell) {
  using cellwright_model::features::CfRule;
  Headless h;
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      h.app.session_run("selection.set", R"({"range":"A1:A7","active":"A7"})")));
  struct Case {
    json opener;
    const char* field;
    const char* typed;
    const char* stored;
  } cases[] = {
      {{{"type", "expression"}}, "formula", "=$B7>10", "$B1>10"},
      {{{"type", "expression"}}, "formula", "B7+C$7>0", "B1+C$7>0"},
      {{{"type", "cellIs"}, {"operator", "greater"}}, "value", "=$B7", "$B1"},
      // A plain value is no formula: it stays as typed.
      {{{"type", "cellIs"}, {"operator", "greater"}}, "value", "7", "7"},
  };
  for (const auto& c : cases) {
    Dialog d = open(h, "cfQuick", c.opener);
    d.set_value(c.field, json(c.typed).dump());
    ASSERT_TRUE(
        std::holds_alternative<JsonText>(h.app.session_run(*d.command, dialogs::ok_params(d))))
        << c.typed;
    const auto& rule = h.app.active_sheet()->cond_formats.front();
    EXPECT_EQ(rule.ranges.front().a1(), "A1:A7");
    if (const auto* e = std::get_if<CfRule::Expression>(&rule.rule.kind)) {
      EXPECT_EQ(e->formula, c.stored) << c.typed;
    } else {
      EXPECT_EQ(std::get<CfRule::CellIs>(rule.rule.kind).a, c.stored) << c.typed;
    }
  }
}

// The validation dialog reads its formulas from the active cell too, and shows a rule's formulas
// as they read from there; a list of items is no formula and stays as typed.
TEST(DialogOk, ValidationFormulasAreReadFromTheActiveCell) {
  Headless h;
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      h.app.session_run("selection.set", R"({"range":"A1:A7","active":"A7"})")));
  struct Case {
    const char* type;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"custom", "=$B7>10", "$B1>10"},
      {"custom", "B7<>C$7", "B1<>C$7"},
      {"list", "B7,C7", "B7,C7"},
      {"list", "=$D$1:$D$3", "$D$1:$D$3"},
  };
  for (const auto& c : cases) {
    Dialog d = open(h, "dataValidation");
    d.set_value("type", json(c.type).dump());
    d.set_value("formula1", json(c.typed).dump());
    ASSERT_TRUE(
        std::holds_alternative<JsonText>(h.app.session_run(*d.command, dialogs::ok_params(d))))
        << c.typed;
    const auto& rules = h.app.active_sheet()->validations;
    ASSERT_EQ(rules.size(), 1u) << c.typed;
    EXPECT_EQ(rules.front().ranges.front().a1(), "A1:A7");
    EXPECT_EQ(rules.front().f1, c.stored) << c.typed;
  }
  // Opened again from A7 over the custom rule, it shows what was typed there, and an OK
  // without changes keeps the rule as it was.
  ASSERT_TRUE(std::holds_alternative<JsonText>(h.app.session_run(
      "data.validation", R"({"type":"custom","formula1":"$B1>10"})")));
  Dialog again = open(h, "dataValidation");
  EXPECT_EQ(values(again)["formula1"], "$B7>10");
  ASSERT_TRUE(std::holds_alternative<JsonText>(
      h.app.session_run(*again.command, dialogs::ok_params(again))));
  EXPECT_EQ(h.app.active_sheet()->validations.front().f1, "$B1>10");
}

// ---- the window, frame by frame

struct DialogWindow : ::testing::Test {
  Headless h;
  void open_dialog(std::string_view id, const json& params = json::object()) {
    h.app.open_dialog(id, params.dump());
    h.settle();
    ASSERT_TRUE(h.app.dialog) << id;
  }
  void press(tk::Key k, tk::Modifiers m = {}) { h.settle(tk::key_tap(k, m)); }
  void type(const std::string& text) { h.settle({tk::Event::typed(text)}); }
  void ok_button() { h.click_text("   OK   "); }
};

TEST_F(DialogWindow, TheRoadOfOneDialog) {
  open_dialog("insertCells");
  EXPECT_TRUE(h.text_rect("Insert", "dialog"));
  h.click_text("Shift cells right");
  EXPECT_EQ(values(*h.app.dialog)["shift"], "right");
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  const auto sent = h.sent_named("home.insertCells");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, json({{"shift", "right"}}));
}

TEST_F(DialogWindow, AFailedOkShowsTheMessageAndKeepsTheDialog) {
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "sheet.rename")
      return RunResult(std::string("`sheet.rename`: That name is taken."));
    return std::nullopt;
  };
  open_dialog("renameSheet");
  ok_button();
  ASSERT_TRUE(h.app.dialog);
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(*h.app.message,
            std::make_pair(std::string("Rename Sheet"), std::string("That name is taken.")));
}

TEST_F(DialogWindow, EscapeInATextBoxClosesAndTheParentComesBack) {
  open_dialog("renameSheet");
  // A dialog opened from this one while it draws keeps it as its parent.
  Dialog child = *Dialog::open(h.app, "zoom", "{}");
  child.parent = std::make_unique<Dialog>(std::move(*h.app.dialog));
  h.app.dialog = std::move(child);
  h.settle();
  ASSERT_EQ(h.app.dialog->id, "zoom");
  press(tk::Key::Escape);
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "renameSheet");
  // Cancel brings the parent back the same way, with the values it had.
  h.app.dialog->set_value("name", R"("Kept")");
  child = *Dialog::open(h.app, "zoom", "{}");
  child.parent = std::make_unique<Dialog>(std::move(*h.app.dialog));
  h.app.dialog = std::move(child);
  h.settle();
  h.click_text(" Cancel ");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(values(*h.app.dialog)["name"], "Kept");
  // The text box takes the focus on a click; Escape there closes the dialog all the same.
  auto box = h.text_rect("Kept", "dialog");
  ASSERT_TRUE(box);
  h.click(box->center());
  type("x");
  press(tk::Key::Escape);
  EXPECT_FALSE(h.app.dialog);
}

// Ctrl+A in a text field selects all of its text, so the next key replaces the whole of it,
// in every kind of field a dialog has: the one-line boxes, a box that takes line breaks, and
// a field that opens with the focus.
TEST_F(DialogWindow, CtrlASelectsTheWholeTextOfAField) {
  script_missing_handlers(h);
  struct Case {
    const char* dialog;
    json params;
    const char* value;  // the field's member of the dialog's values
    const char* seed;   // its text before, which a click finds
  } cases[] = {
      {"find", json::object(), "what", "findme"},
      {"find", {{"replace", true}}, "with", "other"},
      {"renameSheet", json::object(), "name", "Sheet1"},
      {"comment", {{"threaded", false}}, "text", "a note"},
  };
  const tk::Modifiers ctrl{true, false, false, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + c.value);
    open_dialog(c.dialog, c.params);
    h.app.dialog->set_value(c.value, json(c.seed).dump());
    h.settle();
    auto box = h.text_rect(c.seed, "dialog");
    ASSERT_TRUE(box);
    h.click({box->right - 2, box->center().y});
    // The chord as xdotool and others send it: Ctrl goes up before A, here in the frame that
    // takes A's press.
    h.frame({tk::Event::key_down(tk::Key::LeftCtrl, ctrl)});
    h.settle({tk::Event::key_down(tk::Key::A, ctrl), tk::Event::key_up(tk::Key::LeftCtrl),
              tk::Event::key_up(tk::Key::A), tk::Event::key_down(tk::Key::Backspace),
              tk::Event::key_up(tk::Key::Backspace)});
    type("new");
    ASSERT_TRUE(h.app.dialog);
    EXPECT_EQ(values(*h.app.dialog)[c.value], "new");
    h.app.dialog.reset();
    h.settle();
  }
}

// ---- closing and quitting with unsaved changes

struct Closing : DialogWindow {
  // An edit the workbook has not saved.
  void modify(const char* value = "5") {
    h.settle({tk::Event::typed(value)});
    press(tk::Key::Enter);
    ASSERT_TRUE(h.app.active_doc()->modified());
  }
  bool window_closed() {
    for (const auto& c : h.ctx.take_window_commands())
      if (c.kind == tk::WindowCommand::Kind::Close) return true;
    return false;
  }
  std::filesystem::path file(const char* name) {
    const auto p =
        std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove(p);
    return p;
  }
};

// A quit with unsaved changes asks on the Save Changes page; Cancel keeps the window and the
// edit, Don't Save closes the workbook unsaved and the quit goes on, and a window with nothing
// unsaved may close at once.
TEST_F(Closing, AQuitAsksAndCancelOrDontSaveDecide) {
  EXPECT_TRUE(h.app.may_close());
  modify();
  EXPECT_FALSE(h.app.may_close());
  h.app.request_quit();
  h.settle();
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "saveChanges");
  EXPECT_TRUE(h.text_rect("Do you want to save the changes you made to Book1?", "dialog"));
  h.click_text("Cancel", "dialog");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_FALSE(h.app.quitting);
  EXPECT_FALSE(window_closed());
  EXPECT_TRUE(h.app.active_doc()->modified());
  // Escape is a Cancel too.
  h.app.request_quit();
  h.settle();
  ASSERT_TRUE(h.app.dialog);
  press(tk::Key::Escape);
  h.settle();
  EXPECT_FALSE(h.app.dialog);
  EXPECT_FALSE(window_closed());
  // Don't Save: the workbook closes without its edit, and the window closes after it.
  h.app.request_quit();
  h.settle();
  h.click_text("Don't Save", "dialog");
  h.settle();
  EXPECT_EQ(h.sent_named("file.close").back().params, json({{"force", true}}));
  EXPECT_TRUE(window_closed());
  EXPECT_TRUE(h.app.may_close());
}

// Save writes the workbook to its file before it closes; a second modified workbook is asked
// about in turn.
TEST_F(Closing, SaveWritesTheFileAndTheNextWorkbookIsAskedAbout) {
  const auto path = file("saved.xlsx");
  modify("41");
  auto r = h.app.session_run("file.saveAs", json{{"path", path.string()}}.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << std::get<std::string>(r);
  modify("42");
  ASSERT_TRUE(std::holds_alternative<JsonText>(h.app.session_run("file.new", "{}")));
  modify("7");
  ASSERT_EQ(h.app.session().documents.size(), 2u);
  h.app.request_quit();
  h.settle();
  ASSERT_TRUE(h.app.dialog);
  h.click_text("Save", "dialog");
  h.settle();
  // The first modified workbook was the saved one: its file holds the new value.
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "saveChanges");
  EXPECT_FALSE(window_closed());
  cellwright_engine::Session reader;
  auto opened = reader.run("file.open", json{{"path", path.string()}}.dump());
  ASSERT_TRUE(std::holds_alternative<cellwright_engine::JsonText>(opened));
  EXPECT_EQ(reader.active_doc()->workbook->sheets[0]->input_text(0, 0), "41");
  EXPECT_EQ(reader.active_doc()->workbook->sheets[0]->input_text(1, 0), "42");
  h.click_text("Don't Save", "dialog");
  h.settle();
  EXPECT_TRUE(window_closed());
  std::filesystem::remove(path);
}

// Close (Ctrl+W, the File view's Close) asks only about a modified workbook, and closes the
// workbook without closing the window; the window always keeps a workbook.
TEST_F(Closing, CloseAsksOnlyWhenThereAreChanges) {
  h.app.run_or_alert("file.close", "{}");
  h.settle();
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.app.session().documents.size(), 1u);
  modify();
  h.app.run_or_alert("file.close", "{}");
  h.settle();
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "saveChanges");
  h.click_text("Don't Save", "dialog");
  h.settle();
  EXPECT_FALSE(h.app.dialog);
  EXPECT_FALSE(h.app.active_doc()->modified());
  EXPECT_FALSE(window_closed());
}

// The File view is left by Escape and by its Back button.
TEST_F(DialogWindow, EscapeAndBackLeaveTheFileView) {
  h.app.open_backstage("info");
  h.settle();
  ASSERT_TRUE(h.app.backstage);
  press(tk::Key::Escape);
  EXPECT_FALSE(h.app.backstage);
  h.app.open_backstage("home");
  h.settle();
  h.click_text("Back");
  EXPECT_FALSE(h.app.backstage);
  // A dialog over the File view takes the Escape itself.
  h.app.open_backstage("home");
  open_dialog("zoom");
  press(tk::Key::Escape);
  EXPECT_FALSE(h.app.dialog);
  EXPECT_TRUE(h.app.backstage);
}

// What a person types as soon as a form comes up lands in its first box, with no click first;
// a value set from outside while that box has the keys (a script's) is what the box then shows
// and what OK sends.
TEST_F(DialogWindow, TypingRightAfterAFormOpensFillsItsFirstBox) {
  struct Case {
    std::string_view id;
    json params;
    std::string_view field;
  };
  for (const Case& c :
       {Case{"comment", {{"threaded", false}}, "text"}, Case{"comment", json::object(), "text"},
        Case{"defineName", json::object(), "name"}}) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params.dump());
    script_missing_handlers(h);
    open_dialog(c.id, c.params);
    ASSERT_TRUE(h.app.dialog);
    type("Typed");
    EXPECT_EQ(values(*h.app.dialog)[std::string(c.field)], "Typed");
    h.app.dialog->set_value(c.field, json("Scripted").dump());
    h.settle();
    EXPECT_TRUE(h.text_rect("Scripted", "dialog"));
    EXPECT_EQ(values(*h.app.dialog)[std::string(c.field)], "Scripted");
    press(tk::Key::Escape);
    EXPECT_FALSE(h.app.dialog);
  }
}

// The note box takes line breaks: Enter types one there and Ctrl+Enter confirms the note.
TEST_F(DialogWindow, EnterInTheNoteBoxTypesALineBreak) {
  script_missing_handlers(h);
  open_dialog("comment", {{"threaded", false}});
  auto box = h.text_rect("Note:", "dialog");
  ASSERT_TRUE(box);
  h.click({box->left + 20, box->bottom + 30});
  type("first");
  press(tk::Key::Enter);
  type("second");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(values(*h.app.dialog)["text"], "first\nsecond");
  press(tk::Key::Enter, {true, false, false, false});
  EXPECT_FALSE(h.app.dialog);
  const auto sent = h.sent_named("review.newNote");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, json({{"text", "first\nsecond"}}));
}

// Every dialog of the table lays out inside the window: its texts lie on the screen.
TEST_F(DialogWindow, EveryDialogLaysOutOnScreen) {
  script_missing_handlers(h);
  for (auto id : dialogs::registry_ids()) {
    h.app.open_dialog(id, "{}");
    h.app.message.reset();
    if (!h.app.dialog) continue;
    h.settle();
    h.settle();
    for (const auto& s : h.ctx.shapes()) {
      // Rows a scroll area clips away are not shown.
      if (s.kind != tk::Shape::Kind::Text || s.layer != "dialog" || !s.clip.contains(s.points[0]))
        continue;
      EXPECT_TRUE(s.points[0].y >= 0 && s.points[0].y < 800 && s.points[0].x >= 0 &&
                  s.points[0].x < 1280)
          << id << ": \"" << s.text << "\" at " << s.points[0].x << "," << s.points[0].y;
    }
    h.app.dialog.reset();
  }
}

TEST_F(DialogWindow, GoToHandsItsPlaceToGoToSpecial) {
  open_dialog("goTo");
  h.click_text("Special…");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "goToSpecial");
  EXPECT_FALSE(h.app.dialog->parent);
  press(tk::Key::Escape);
  EXPECT_FALSE(h.app.dialog);
}

TEST_F(DialogWindow, SolverResultsFollowASuccessfulSolve) {
  h.answer = [](std::string_view name, const std::string&) -> std::optional<RunResult> {
    if (name == "data.solver") return RunResult(JsonText{R"({"status":"found"})"});
    return std::nullopt;
  };
  open_dialog("solver");
  h.click_text("  Solve  ");
  ASSERT_TRUE(h.app.dialog);
  EXPECT_EQ(h.app.dialog->id, "solverResults");
  EXPECT_EQ(values(*h.app.dialog)["status"], "found");
  EXPECT_FALSE(h.app.dialog->parent);
  press(tk::Key::Escape);
  EXPECT_FALSE(h.app.dialog);
}

TEST_F(DialogWindow, PasteSpecialLettersWithoutFocus) {
  open_dialog("pasteSpecial");
  struct Step {
    tk::Key key;
    tk::Modifiers mods;
    const char* what;
    json transpose;
  } steps[] = {
      {tk::Key::C, {}, "comments", nullptr},
      {tk::Key::F, {}, "formulas", nullptr},
      {tk::Key::T, {}, "formats", nullptr},
      {tk::Key::V, {}, "values", nullptr},
      {tk::Key::E, {}, "values", true},
      {tk::Key::E, {}, "values", false},
      {tk::Key::C, {true, false, false, false}, "values", false},
      {tk::Key::F, {false, false, false, true}, "values", false},
      {tk::Key::T, {false, true, false, false}, "formats", false},
  };
  for (const auto& s : steps) {
    h.settle({tk::Event::key_down(s.key, s.mods), tk::Event::typed(s.mods.shift ? "T" : "x"),
              tk::Event::key_up(s.key, s.mods)});
    const json v = values(*h.app.dialog);
    EXPECT_EQ(v["what"], s.what) << static_cast<int>(s.key);
    EXPECT_EQ(v.value("transpose", json(nullptr)), s.transpose) << static_cast<int>(s.key);
  }
  // A held E: the auto-repeat presses do not toggle again.
  tk::Event again = tk::Event::key_down(tk::Key::E);
  again.repeat = true;
  h.settle({tk::Event::key_down(tk::Key::E), tk::Event::key_up(tk::Key::E), again,
            tk::Event::key_up(tk::Key::E)});
  EXPECT_EQ(values(*h.app.dialog)["transpose"], true);
  // Nothing of the letters reached the grid or an editor.
  EXPECT_FALSE(h.app.edit);
}

// A modal dialog holds the window, as it was opened for the selection of that moment and its
// OK applies to the selection then: a click, a right click or the wheel on the cells beside
// it, and a click on the ribbon's Bold, do nothing. Find and Replace stays beside the sheet,
// which the wheel still scrolls. The wheel over any dialog does not scroll the cells beneath
// it. Once the dialog is closed a click selects the cell.
TEST_F(DialogWindow, WhatLiesBesideAModalDialogTakesNoPointer) {
  script_missing_handlers(h);
  const std::pair<const char*, bool> cases[] = {
      {"formatCells", true}, {"insertCells", true}, {"insertFunction", true}, {"find", false}};
  const auto cell = [&](std::uint32_t row, std::uint32_t col) {
    return h.app.grid.last_geo->screen_cell_rect(*h.app.active_sheet(), row, col);
  };
  const auto bold = [&]() -> std::optional<tk::Rect> {
    for (const auto& n : h.ctx.access_nodes())
      if (n.role == tk::AccessNode::Role::Button && n.label.starts_with("Bold")) return n.rect;
    return std::nullopt;
  };
  for (const auto& [id, modal] : cases) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(std::holds_alternative<JsonText>(
        h.app.session_run("selection.set", R"({"cell":"B2"})")));
    h.settle();
    const auto view = h.app.view();
    open_dialog(id);
    // The dialog's face: the first filled rectangle it paints, its window's ground.
    std::optional<tk::Rect> face;
    for (const auto& s : h.ctx.shapes())
      if (!face && s.layer == "dialog" && s.kind == tk::Shape::Kind::FillRect)
        face = tk::Rect{s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y};
    ASSERT_TRUE(face);
    h.settle({tk::Event::moved(face->center()), tk::Event::scroll({0, -3})});
    EXPECT_EQ(h.app.view(), view) << "wheel over the dialog";
    const tk::Vec2 beside = cell(24, 0).center();
    ASSERT_FALSE(face->contains(beside));
    if (!modal) {
      h.settle({tk::Event::moved(beside), tk::Event::scroll({0, -3})});
      EXPECT_NE(h.app.view(), view) << "wheel beside the dialog";
      ASSERT_TRUE(h.app.dialog);
      press(tk::Key::Escape);
      continue;
    }
    h.click(beside);
    ASSERT_TRUE(h.app.dialog);
    EXPECT_EQ(h.app.dialog->id, id);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "B2");
    h.settle({tk::Event::moved(beside), tk::Event::press(beside, tk::Button::Secondary),
              tk::Event::release(beside, tk::Button::Secondary)});
    EXPECT_FALSE(h.app.grid.cell_menu);
    h.settle({tk::Event::moved(beside), tk::Event::scroll({0, -3})});
    EXPECT_EQ(h.app.view(), view) << "wheel beside the dialog";
    const auto b = bold();
    ASSERT_TRUE(b);
    ASSERT_FALSE(face->contains(b->center()));
    h.click(b->center());
    EXPECT_TRUE(h.sent_named("home.bold").empty());
    ASSERT_TRUE(h.app.dialog);
    EXPECT_EQ(h.app.dialog->id, id);
    press(tk::Key::Escape);
    ASSERT_FALSE(h.app.dialog);
    h.click(beside);
    EXPECT_EQ(h.app.active_doc()->selection.active.a1(), "A25");
  }
}

TEST_F(DialogWindow, SortConfirmedAtOnce) {
  open_dialog("sort");
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  const auto sent = h.sent_named("data.sort");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.dump(),
            R"({"header":true,"keys":[{"by":"values","column":"A","order":"asc"}]})");
}

TEST_F(DialogWindow, SortLevelsAddRemoveAndUpperCase) {
  open_dialog("sort");
  h.click_text("+ Add Level");
  h.click_text("+ Add Level");
  ASSERT_EQ(values(*h.app.dialog)["levels"].size(), 3u);
  EXPECT_EQ(values(*h.app.dialog)["levels"][2]["column"], "B");
  h.click_text("Z to A");
  EXPECT_EQ(values(*h.app.dialog)["levels"][0]["order"], "desc");
  h.click_text("✕");
  const json levels = values(*h.app.dialog)["levels"];
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]["column"], "B");
  h.app.dialog->set_value("levels", R"([{"column":"c","by":"size"}])");
  h.settle();
  EXPECT_EQ(values(*h.app.dialog)["levels"],
            json::parse(R"([{"by":"size","column":"C","order":"asc"}])"));
  h.click_text("✕");
  EXPECT_EQ(values(*h.app.dialog)["levels"].size(), 1u);
  h.click_text(" Cancel ");
  EXPECT_FALSE(h.app.dialog);
  EXPECT_TRUE(h.sent_named("data.sort").empty());
}

TEST_F(DialogWindow, ReplaceAllToastsTheCountAndFindAllListsResults) {
  h.answer = [](std::string_view name, const std::string& p) -> std::optional<RunResult> {
    if (name == "edit.replace") return RunResult(JsonText{R"({"replaced":5})"});
    if (name == "edit.find" && json::parse(p).value("all", false))
      return RunResult(JsonText{
          R"({"count":2,"results":[{"sheet":"Sheet1","cell":"A1","value":"x"},{"sheet":"Q2","cell":"B3","value":"xy"}]})"});
    if (name == "edit.find")
      return RunResult(std::string("We couldn't find what you were looking for: x"));
    return std::nullopt;
  };
  open_dialog("find", {{"replace", true}});
  h.click_text("Replace All");
  ASSERT_TRUE(h.app.toast);
  EXPECT_EQ(h.app.toast->first, "All done. We made 5 replacements.");
  EXPECT_TRUE(h.app.dialog);
  const json p = h.sent_named("edit.replace").back().params;
  EXPECT_EQ(p, json({{"all", true},
                     {"inSelection", true},
                     {"matchCase", false},
                     {"what", ""},
                     {"wholeCell", false},
                     {"with", ""},
                     {"within", "sheet"}}));
  h.click_text("Find");
  EXPECT_FALSE(h.text_rect("Replace All"));
  h.click_text("Find All");
  EXPECT_TRUE(h.text_rect("2 cell(s) found"));
  h.click_text("Q2  B3  xy");
  EXPECT_EQ(h.sent_named("sheet.activate").back().params, json({{"sheet", "Q2"}}));
  EXPECT_EQ(h.sent_named("selection.set").back().params, json({{"cell", "B3"}}));
  // Enter is Find Next here; a failure shows in the message box and the dialog stays.
  press(tk::Key::Enter);
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->first, "Find and Replace");
  EXPECT_TRUE(h.app.dialog);
}

TEST_F(DialogWindow, InsertPictureTakesPickedFilesUpTo16MiB) {
  std::shared_ptr<dialogs::PictureSlot> slot;
  h.app.services.pick_picture_later = [&](std::shared_ptr<dialogs::PictureSlot> s) { slot = s; };
  open_dialog("insertPicture");
  EXPECT_TRUE(h.text_rect("No picture selected"));
  const auto deliver = [&](std::size_t n) {
    h.click_text("Browse…");
    ASSERT_TRUE(slot);
    std::thread([&, n] {
      std::lock_guard lock(slot->lock);
      slot->entries.push_back({"pic.png", std::vector<std::uint8_t>(n, 0x89)});
    }).join();
    h.settle();
  };
  deliver(dialogs::kMaxPictureBytes);
  EXPECT_FALSE(h.app.message);
  EXPECT_EQ(values(*h.app.dialog)["alt"], "pic.png");
  EXPECT_EQ(values(*h.app.dialog)["base64"].get<std::string>().size(), 22369624u);
  EXPECT_FALSE(values(*h.app.dialog).contains("path"));
  deliver(dialogs::kMaxPictureBytes + 1);
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->second, "Choose a PNG or JPEG no larger than 16 MB.");
  EXPECT_EQ(values(*h.app.dialog)["alt"], "pic.png");
  h.app.message.reset();
  // Another sheet became active: the picture would land elsewhere, so OK refuses.
  {
    auto* doc = h.app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    wb->sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Other"));
    wb->active_sheet = 1;
    doc->workbook = wb;
  }
  h.settle();
  ok_button();
  ASSERT_TRUE(h.app.message);
  EXPECT_EQ(h.app.message->second,
            "Return to the original worksheet to insert this picture, or cancel and choose "
            "another cell.");
  EXPECT_TRUE(h.sent_named("insert.picture").empty());
  EXPECT_TRUE(h.app.dialog);
}

TEST_F(DialogWindow, SearchCommandsListsAtMost40WithPaths) {
  const auto all = dialogs::command_entries(h.app, "");
  ASSERT_EQ(all.size(), 40u);
  bool path_seen = false;
  for (const auto& e : all) path_seen = path_seen || e.path.find(" \u203a ") != std::string::npos;
  EXPECT_TRUE(path_seen);
  const auto upper = dialogs::command_entries(h.app, "BOLD");
  EXPECT_EQ(upper.size(), dialogs::command_entries(h.app, "bold").size());
  ASSERT_FALSE(upper.empty());
  EXPECT_FALSE(dialogs::command_entries(h.app, "insertcells").empty());
  open_dialog("commandSearch");
  type("bold");
  press(tk::Key::Up);
  EXPECT_EQ(h.app.dialog->selected, 0u);
  press(tk::Key::Enter);
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named(upper[0].id).size(), 1u);
}

TEST_F(DialogWindow, FormatCellsKeepsVerticalTextUntilTheSliderMoves) {
  (void)h.app.run("home.formatCells", R"({"style":{"align":{"rotation":255}}})");
  open_dialog("formatCells", {{"tab", "Alignment"}});
  h.settle();
  press(tk::Key::Enter);
  const auto sent = h.sent_named("home.formatCells");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().params["style"]["align"]["rotation"], 255);
}

TEST_F(DialogWindow, FormatCellsBorderTabSetsStylesAndKeepsColours) {
  (void)h.app.run(
      "home.formatCells",
      R"({"style":{"borders":{"top":{"style":"Thin","color":{"Rgb":16711680}},"diag_down":{"style":"Thin","color":"Auto"}}}})");
  open_dialog("formatCells", {{"tab", "Border"}});
  EXPECT_TRUE(h.text_rect("Preview"));
  // The first "thick" label is on the "Top" row.
  h.click_text("thick");
  json style = values(*h.app.dialog)["style"];
  EXPECT_EQ(style["borders"]["top"]["style"], "Thick");
  EXPECT_EQ(style["borders"]["top"]["color"], json({{"Rgb", 16711680}}));
  h.click_text("Outline");
  style = values(*h.app.dialog)["style"];
  EXPECT_EQ(style["borders"]["top"]["style"], "Thin");
  EXPECT_EQ(style["borders"]["diag_down"]["style"], "Thin");
  h.click_text("None");
  style = values(*h.app.dialog)["style"];
  EXPECT_EQ(style["borders"]["diag_down"]["style"], "None");
  ok_button();
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("home.formatCells").size(), 2u);
}

TEST_F(DialogWindow, FormatCellsNumberTabFollowsTheCode) {
  (void)h.app.run("cell.set", R"({"cell":"A1","value":"0.25"})");
  (void)h.app.run("home.formatCells", R"({"style":{"num_fmt":"0.00%"}})");
  open_dialog("formatCells");
  EXPECT_EQ(h.app.dialog->tab, "Number");
  EXPECT_TRUE(h.text_rect("25.00%"));
  h.click_text("Currency");
  EXPECT_EQ(values(*h.app.dialog)["style"]["num_fmt"], "\"$\"#,##0.00");
  EXPECT_TRUE(h.text_rect("$0.25"));
  h.click_text(" Cancel ");
  EXPECT_EQ(h.sent_named("home.formatCells").size(), 1u);
}

// ---- the control channel

std::string control(Headless& h, std::string_view method, const json& params) {
  const auto out = control::handle(h.app, h.ctx, method, params.dump());
  const auto* a = std::get_if<control::Answer>(&out);
  return a ? a->json : std::string();
}

TEST(DialogControl, SetConfirmAndCancel) {
  Headless h;
  EXPECT_EQ(json::parse(control(h, "ui.dialog.set", {{"field", "x"}}))["error"],
            "no dialog is open");
  EXPECT_EQ(json::parse(control(h, "ui.dialog.confirm", json::object()))["error"],
            "no dialog is open");
  EXPECT_EQ(json::parse(control(h, "ui.dialog", {{"name", "protectSheet"}}))["result"]["dialog"],
            "protectSheet");
  EXPECT_EQ(json::parse(control(h, "ui.dialog.set", {{"value", 1}}))["error"], "missing `field`");
  const json set =
      json::parse(control(h, "ui.dialog.set", {{"field", "password"}, {"value", "hunter2"}}));
  EXPECT_EQ(set["result"]["password"], "********");
  EXPECT_EQ(values(*h.app.dialog)["password"], "hunter2");
  EXPECT_EQ(json::parse(control(h, "ui.inspect", json::object())).dump().find("hunter2"),
            std::string::npos);
  (void)control(h, "ui.dialog.set", {{"field", "sort"}, {"value", true}});
  const json done = json::parse(control(h, "ui.dialog.confirm", json::object()));
  EXPECT_EQ(done["ok"], true) << done;
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(h.sent_named("review.protectSheet").back().params,
            json({{"password", "hunter2"}, {"sort", true}}));

  (void)control(h, "ui.dialog", {{"name", "sort"}});
  EXPECT_EQ(json::parse(control(h, "ui.dialog.confirm", json::object()))["error"],
            "this dialog has no OK command; drive it with its own commands");
  EXPECT_TRUE(h.app.dialog);
  (void)control(h, "ui.dialog.set", {{"field", "tab"}, {"value", "Other"}});
  EXPECT_EQ(h.app.dialog->tab, "Other");
  (void)control(h, "ui.dialog.cancel", json::object());
  EXPECT_FALSE(h.app.dialog);
  EXPECT_EQ(json::parse(control(h, "ui.dialog.cancel", json::object()))["ok"], true);
}

// Every form id through the control channel: confirmed with its seeded values, the command
// receives the shaped values; rows without an engine handler answer from the script.
TEST(DialogControl, EveryFormIdConfirms) {
  Headless h;
  script_missing_handlers(h);
  for (auto id : dialogs::registry_ids()) {
    (void)control(h, "ui.dialog", {{"name", id}});
    if (!h.app.dialog || !h.app.dialog->command) {
      h.app.dialog.reset();
      continue;
    }
    const std::string command = *h.app.dialog->command;
    const json expected = json::parse(dialogs::ok_params(*h.app.dialog));
    h.sent.clear();
    (void)control(h, "ui.dialog.confirm", json::object());
    const auto sent = h.sent_named(command);
    ASSERT_FALSE(sent.empty()) << id;
    EXPECT_EQ(sent.front().params, expected) << id;
    h.app.dialog.reset();
    h.app.message.reset();
  }
}

}  // namespace
}  // namespace cellwright_ui
