// The extra list through the command table: stashes in hidden names, scripts and recording,
// checkbox cells, the watch window and formula menus, windows and views, theme shortcuts.

#include <gtest/gtest.h>

#include <string>

#include "cmd/extra/extra.h"
#include "engine_fixture.h"

namespace extra_commands_test {

using cellwright_core::addr::CellRef;
using cellwright_model::workbook::DefinedName;
using cellwright_model::workbook::Workbook;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace extra = cellwright_engine::cmd::extra;

// Works on bare workbooks without a session, so the stash functions are checked apart from the
// commands that use them.
TEST(Stash, RoundTripsAndReadsBothLiteralForms) {
  Workbook wb;
  // A stash that was never written reads as an empty object, not as null, so callers can look up
  // keys without a check first.
  EXPECT_EQ(extra::stash_get(wb, "_cw_scripts"), Json::object());
  // Each entry strains one part of the encoding. A quote is escaped once for JSON and doubled
  // again for the formula literal, so the 300 quotes grow to 900 characters and cuts fall among
  // escapes; the 600 letters need several pieces; the last entry has characters of two and three
  // bytes.
  const Json value = {{"a \"quoted\" \\ name", {1, "x\"y", nullptr}},
                      {"long", std::string(600, 'q')},
                      {"wide", std::string(300, '"')},
                      {"\xC3\xA4", "\xE2\x82\xAC"}};
  extra::stash_set(wb, "_cw_scripts", value);
  EXPECT_EQ(extra::stash_get(wb, "_cw_scripts"), value);
  // The workbook had no names before, so the last one is the one just written.
  const auto& name = wb.names.back();
  EXPECT_TRUE(name.hidden);
  EXPECT_FALSE(name.scope.has_value());
  // Long values are literals of at most 250 characters joined by "&".
  EXPECT_NE(name.formula.find("\"&\""), std::string::npos);
  // Walks the literals by their outer quotes: `at` stands on an opening quote and `end` on the
  // closing quote before the next join. The value holds no ampersand, so a join can't be mistaken
  // for content.
  std::size_t at = 0;
  while (at < name.formula.size()) {
    const auto end = name.formula.find("\"&\"", at);
    const auto piece =
        name.formula.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    // 250 characters plus the two enclosing quotes make 252; the size counts bytes, with doubled
    // quotes as two.
    EXPECT_LE(piece.size(), 252u);
    if (end == std::string::npos) break;
    // Skips the closing quote and the ampersand, which lands on the next opening quote.
    at = end + 2;
  }

  // The first two formulas decode, one plain and one joined from two literals. The others must
  // read as empty rather than fail: a lone quote, a literal that never closes, a join with nothing
  // after it, text without quotes, and a sound literal whose JSON is cut short.
  struct Case {
    const char* formula;
    Json value;
  } cases[] = {
      {R"("[1,2]")", Json::array({1, 2})},
      {R"("{""a"":"&"1}")", Json{{"a", 1}}},
      {R"(")", Json::object()},
      {R"("{}x)", Json::object()},
      {R"("{"&)", Json::object()},
      {R"(not json)", Json::object()},
      {R"("{""a"":")", Json::object()},
  };
  for (const auto& c : cases) {
    Workbook w;
    w.names.push_back(DefinedName{"_cw_views", std::nullopt, c.formula, "", true});
    EXPECT_EQ(extra::stash_get(w, "_cw_views"), c.value) << c.formula;
  }
  Workbook arr;
  extra::stash_set(arr, "_cw_watch", Json::array({"A1"}));
  // The stored value is an array. stash_map promises an object, so a value of another shape comes
  // back as an empty one.
  EXPECT_EQ(extra::stash_map(arr, "_cw_watch"), Json::object());

  // Names differing in case are left alone; every scope of the exact name is replaced.
  Workbook scoped;
  scoped.names.push_back(DefinedName{"_CW_SCRIPTS", std::nullopt, R"("{}")", "", true});
  scoped.names.push_back(DefinedName{"_cw_watch", 0, R"("[""S""]")", "", true});
  scoped.names.push_back(DefinedName{"_cw_watch", std::nullopt, R"("[""W""]")", "", true});
  // Two names match exactly; the one scoped to sheet 0 comes first in the list and is the one
  // read.
  EXPECT_EQ(extra::stash_get(scoped, "_cw_watch"), Json::array({"S"}));
  extra::stash_set(scoped, "_cw_watch", Json::array());
  // Three names less the two that matched, plus the one written, leaves two. The new one is
  // appended with workbook scope.
  ASSERT_EQ(scoped.names.size(), 2u);
  EXPECT_EQ(scoped.names[0].name, "_CW_SCRIPTS");
  EXPECT_FALSE(scoped.names[1].scope.has_value());
  // A stash past the bound reads as nothing and is not written.
  Workbook huge;
  huge.names.push_back(
      DefinedName{"_cw_scripts", std::nullopt, "\"" + std::string(10 << 20, 'x') + "\"", "", true});
  EXPECT_EQ(extra::stash_get(huge, "_cw_scripts"), Json::object());
  // 5 << 20 is 5,242,880 characters before the JSON quotes are added, which is already too much to
  // store.
  EXPECT_FALSE(extra::stash_fits(Json(std::string(5 << 20, 'x'))));
}

// Adds nothing to Book; it only gives these tests a suite name of their own. The session `s` and
// the helpers doc(), sheet(), value() and set() come from the fixture.
struct Extra : Book {};

TEST_F(Extra, ScriptsAreSavedListedRunAndDeleted) {
  // The middle step names the very script it is saved in, so running it would recurse without end
  // if it were not passed over.
  const Json steps =
      Json::array({{{"command", "cell.set"}, {"params", {{"cell", "A1"}, {"input", "5"}}}},
                   {{"command", "automate.runScript"}, {"params", {{"name", "S"}}}},
                   {{"command", "cell.set"}, {"params", {{"cell", "A2"}, {"input", "=A1*2"}}}}});
  EXPECT_EQ(ok(s, "automate.newScript", Json{{"name", "S"}, {"commands", steps}}.dump()),
            (Json{{"name", "S"}}));
  // Without `commands` the script is saved with no steps; only `name` is required.
  ok(s, "automate.newScript", R"({"name":"Empty"})");
  // "Empty" was saved last but is listed first, so the list is in name order. The count covers the
  // stored steps, including the one a run passes over.
  EXPECT_EQ(ok(s, "automate.allScripts"),
            (Json::array({{{"name", "Empty"}, {"steps", 0}}, {{"name", "S"}, {"steps", 3}}})));
  EXPECT_EQ(ok(s, "view.macros"), ok(s, "automate.allScripts"));
  EXPECT_EQ(ok(s, "automate.runScript", R"({"name":"Empty"})"), (Json{{"ran", 0}}));
  // The step that runs a script is passed over: a script never calls scripts.
  EXPECT_EQ(ok(s, "automate.runScript", R"({"name":"S"})"), (Json{{"ran", 2}}));
  // The steps run in order: A1 becomes 5, then =A1*2 gives 10.
  EXPECT_EQ(value("A2"), 10);
  // One undo takes back the whole run, the first step's A1 as well as A2, so a script makes a
  // single entry in the undo history.
  ok(s, "edit.undo");
  EXPECT_TRUE(value("A1").is_null());

  // Every refusal names the command and the parameter at fault. The texts are compared whole, so
  // rewording a message means changing this table.
  struct Case {
    const char* command;
    const char* params;
    const char* error;
  } cases[] = {
      {"automate.newScript", R"({})",
       "invalid parameters for `automate.newScript`: missing `name`"},
      {"automate.newScript", R"({"name":"x","commands":{}})",
       "invalid parameters for `automate.newScript`: `commands` must be an array"},
      {"automate.runScript", R"({"name":"Nope"})",
       "invalid parameters for `automate.runScript`: no such script"},
      {"automate.runScript", R"({})",
       "invalid parameters for `automate.runScript`: missing `name`"},
      {"automate.deleteScript", R"({})",
       "invalid parameters for `automate.deleteScript`: missing `name`"},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(s, c.command, c.params), c.error) << c.params;
  Json many = Json::array();
  // 100,001 steps is one more than the limit. The empty objects are no obstacle themselves, since
  // steps are not examined when a script is saved.
  for (int i = 0; i < 100001; ++i) many.push_back(Json::object());
  EXPECT_EQ(fails(s, "automate.newScript", Json{{"name", "big"}, {"commands", many}}.dump()),
            "invalid parameters for `automate.newScript`: a script holds at most 100,000 steps");

  // A step without a command is accepted on saving and fails only when run, as a command with an
  // empty name.
  ok(s, "automate.newScript", R"({"name":"Bad","commands":[{"params":{}}]})");
  EXPECT_EQ(fails(s, "automate.runScript", R"({"name":"Bad"})"), "unknown command ``");
  // Saving this script works too; the ban on file commands is applied when the step is about to
  // run.
  ok(s, "automate.newScript",
     R"({"name":"Saver","commands":[{"command":"file.saveAs","params":{"path":"/tmp/x.xlsx"}}]})");
  EXPECT_EQ(fails(s, "automate.runScript", R"({"name":"Saver"})"),
            "A script can't run `file.saveAs`: scripts never open, save or export files.");
  ok(s, "automate.deleteScript", R"({"name":"S"})");
  // Deleting a script that is already gone is not an error.
  ok(s, "automate.deleteScript", R"({"name":"S"})");
  // "Empty", "Bad" and "Saver" remain: "S" was deleted and "big" was refused.
  EXPECT_EQ(ok(s, "automate.allScripts").size(), 3u);
}

TEST_F(Extra, AScriptThatCameWithTheWorkbookAsksFirst) {
  // The document's workbook is changed by copying it and putting the copy in its place, so holders
  // of the earlier pointer keep what they had.
  auto wb = std::make_shared<Workbook>(*doc().workbook);
  // Written straight into the stash instead of through automate.newScript, so the session has not
  // seen this script made and must treat it as the file's.
  extra::stash_set(*wb, "_cw_scripts",
                   Json{{"Theirs", Json::array({{{"command", "cell.set"},
                                                 {"params", {{"cell", "B1"}, {"input", "1"}}}}})}});
  wb->vba_project = std::vector<std::uint8_t>(12, 0);
  doc().workbook = wb;
  // The first call runs nothing: it answers with `confirm`, leaves a request for the user
  // interface, and B1 stays blank. The same call with `confirmed` then does the work.
  EXPECT_EQ(ok(s, "automate.runScript", R"({"name":"Theirs"})"),
            (Json{{"ran", 0}, {"confirm", true}}));
  EXPECT_EQ(s.ui_requests.back().text, "confirmScript");
  EXPECT_TRUE(value("B1").is_null());
  EXPECT_EQ(ok(s, "automate.runScript", R"({"name":"Theirs","confirmed":true})"),
            (Json{{"ran", 1}}));
  EXPECT_EQ(value("B1"), 1);
  // A VBA project is shown after the scripts as an entry of its own. Its size is the 12 bytes put
  // in above, and `executed` is false because it is only listed.
  const Json listed = ok(s, "automate.allScripts");
  EXPECT_EQ(
      listed.back(),
      (Json{{"name", "(VBA)"}, {"steps", 0}, {"kind", "vba"}, {"size", 12}, {"executed", false}}));
}

TEST_F(Extra, RecordingSavesTheJournaledSteps) {
  // Stopping when nothing is being recorded is answered normally, not refused.
  EXPECT_EQ(ok(s, "automate.recordActions", R"({"stop":true})"), (Json{{"recording", false}}));
  // A recording is a mark in the journal, and the saved script takes its number from that
  // position, so the size is noted before recording starts.
  const auto start = s.journal.size();
  EXPECT_EQ(ok(s, "automate.recordActions"), (Json{{"recording", true}}));
  set("A1", "1");
  ok(s, "arrange.selectionPane");  // not journaled, so not recorded
  set("A2", "2");
  // The same command without parameters stops a running recording and saves it, as `stop` does.
  const Json done = ok(s, "automate.recordActions");
  EXPECT_EQ(
      done,
      (Json{{"recording", false}, {"saved", "Script " + std::to_string(start)}, {"steps", 2}}));
  const Json scripts = extra::stash_map(*doc().workbook, "_cw_scripts");
  const Json& steps = scripts["Script " + std::to_string(start)];
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0]["command"], "cell.set");
  EXPECT_EQ(steps[1]["params"]["cell"], "A2");
  // A recording started at entry 42 is saved as "Script 42".
  s.record_mark = 42;
  // The mark was moved by hand, so the journal is lengthened where needed to keep the mark within
  // it.
  s.journal.resize(std::max<std::size_t>(s.journal.size(), 42));
  EXPECT_EQ(ok(s, "automate.recordActions", R"({"stop":true})")["saved"], "Script 42");
  // Recorded scripts are this session's own and run without asking.
  EXPECT_EQ(ok(s, "automate.runScript", Json{{"name", "Script " + std::to_string(start)}}.dump()),
            (Json{{"ran", 2}}));
}

TEST_F(Extra, CheckboxCellsAndTheirToggle) {
  // A number, a blank and a boolean, because inserting a checkbox treats them differently: only
  // the blank gets a new value, FALSE, while 5 and TRUE stay.
  ok(s, "range.setValues", R"({"range":"A1","values":[[5],[null],[true]]})");
  // Bold goes on first, to show below that the checkbox format and centring are added to a cell's
  // style and don't replace it.
  ok(s, "home.bold", R"({"range":"A1:A3"})");
  ok(s, "insert.checkbox", R"({"range":"A1:A3"})");
  EXPECT_EQ(value("A1"), 5);
  EXPECT_EQ(value("A2"), false);
  EXPECT_EQ(value("A3"), true);
  for (std::uint32_t r = 0; r < 3; ++r) {
    const auto& st = doc().workbook->styles.get(sheet().style_id(r, 0));
    EXPECT_EQ(st.num_fmt.text(), "checkbox");
    EXPECT_EQ(st.align.h, cellwright_model::style::HAlign::Center);
    EXPECT_TRUE(st.font.bold);
  }
  set("B1", "=1>2");
  ok(s, "insert.checkbox", R"({"range":"B1"})");
  // A formula's result can't be toggled: B1 still shows FALSE and keeps its formula, though it has
  // the checkbox format.
  ok(s, "cell.toggleCheckbox", R"({"cell":"B1"})");
  EXPECT_EQ(value("B1"), false);
  EXPECT_TRUE(sheet().cells.get(0, 1)->formula);
  ok(s, "cell.toggleCheckbox", R"({"cell":"A2"})");
  EXPECT_EQ(value("A2"), true);
  ok(s, "cell.toggleCheckbox", R"({"cell":"A2"})");
  EXPECT_EQ(value("A2"), false);
  set("C1", "TRUE");
  // C1 holds a boolean but lacks the checkbox format, so it is left alone.
  ok(s, "cell.toggleCheckbox", R"({"cell":"C1"})");
  EXPECT_EQ(value("C1"), true);
  // Without a cell: the selection, checkbox cells only.
  ok(s, "selection.set", R"({"range":"A1:C3"})");
  // A2 goes from FALSE to TRUE and A3 from TRUE to FALSE. A1 has the format but holds a number,
  // and C1 has no format, so both stay.
  ok(s, "cell.toggleCheckbox");
  EXPECT_EQ(value("A2"), true);
  EXPECT_EQ(value("A3"), false);
  EXPECT_EQ(value("A1"), 5);
  EXPECT_EQ(value("C1"), true);

  const auto before = doc().workbook;
  // The areas are counted together: 1 + 100,001 cells. The limit is 100,000, which the call on
  // F1:F100000 just meets.
  EXPECT_EQ(fails(s, "insert.checkbox", R"({"range":"D1,E1:E100001"})"),
            "invalid parameters for `insert.checkbox`: range too large");
  // Compares pointers: a refused command leaves the very same workbook in place, not an equal
  // copy.
  EXPECT_EQ(doc().workbook, before);
  ok(s, "insert.checkbox", R"({"range":"F1:F100000"})");
  EXPECT_EQ(value("F100000"), false);
}

TEST_F(Extra, WatchWindowStaysOutOfTheUndoHistory) {
  set("B5", "=2+3");
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  // Makes Sheet1 the active sheet, which the entries without a usable sheet name are read from.
  ok(s, "sheet.activate", R"({"sheet":0})");
  // Marks the document as saved, so that modified() below can only be true because of the watch
  // list.
  const auto saved = doc().saved = doc().workbook;
  Json w = ok(s, "formulas.watchWindow", R"({"add":"Sheet1!B5"})");
  // Adding an entry that is already there doesn't list it twice.
  ok(s, "formulas.watchWindow", R"({"add":"Sheet1!B5"})");
  EXPECT_TRUE(doc().modified());
  w = ok(s, "formulas.watchWindow", R"({"add":"B5:C6"})");
  ok(s, "formulas.watchWindow", R"({"add":"Gone!B5"})");
  // Adding and removing the same text in one call leaves the list as it was, so three entries
  // remain.
  w = ok(s, "formulas.watchWindow", R"({"add":"x","remove":"x"})");
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], (Json{{"cell", "Sheet1!B5"}, {"value", "5"}, {"formula", "=2+3"}}));
  EXPECT_EQ(w[1]["cell"], "B5:C6");
  // A range of several cells has no single value to show, so it reads as empty text.
  EXPECT_EQ(w[1]["value"], "");
  // No sheet is called "Gone"; the entry stays listed and shows 5, the value of B5 on the active
  // sheet.
  EXPECT_EQ(w[2]["value"], "5");
  set("A1", "1");
  // Takes back the edit of A1; the three watch entries are still there afterwards.
  ok(s, "edit.undo");
  EXPECT_EQ(ok(s, "formulas.watchWindow").size(), 3u);
}

TEST_F(Extra, FormulaMenus) {
  // A session with no document: the function menus answer without one.
  cellwright_engine::Session none;
  const Json fin = ok(none, "formulas.financial");
  ASSERT_FALSE(fin.empty());
  for (const auto& f : fin) EXPECT_EQ(f["category"], "Financial");
  for (const auto& f : ok(none, "formulas.moreFunctions")) EXPECT_EQ(f["category"], "Statistical");
  EXPECT_EQ(ok(none, "home.addIns")["addIns"], Json::array());

  set("A1", "=SUM(A2:A3)");
  set("B1", "=IF(B2>0,AVERAGE(C1:C3),0)");
  set("C1", "text");
  // Newest formula first, and within a formula the order in which the functions are written. The
  // plain text in C1 adds nothing.
  EXPECT_EQ(ok(s, "formulas.recentlyUsed"), (Json{"IF", "AVERAGE", "SUM"}));
  set("D1", "=SUM(B1:B2)");
  // SUM moves to the front and is not listed a second time.
  EXPECT_EQ(ok(s, "formulas.recentlyUsed"), (Json{"SUM", "IF", "AVERAGE"}));
  set("E1", "=ABS(1)+SIN(1)+COS(1)+TAN(1)+EXP(1)+LN(1)+INT(1)+MOD(1,1)+PI()+SQRT(1)+SIGN(1)");
  // This formula alone uses eleven functions. With the three from before there would be fourteen,
  // but older ones are dropped.
  EXPECT_EQ(ok(s, "formulas.recentlyUsed").size(), 11u);

  EXPECT_EQ(fails(s, "formulas.useInFormula"),
            "invalid parameters for `formulas.useInFormula`: missing `name`");
  // The name is not looked up, as this test defines no "Sales". The command only asks the
  // interface to start editing with "=Sales".
  ok(s, "formulas.useInFormula", R"({"name":"Sales"})");
  EXPECT_EQ(s.ui_requests.back().kind, cellwright_engine::UiRequest::Kind::Edit);
  EXPECT_EQ(s.ui_requests.back().payload, std::optional<std::string>("=Sales"));
}

TEST_F(Extra, CustomViewsSplitAndTheRuler) {
  ok(s, "selection.set", R"({"range":"C3:D4"})");
  ok(s, "view.zoom", R"({"percent":150})");
  ok(s, "view.customViews", R"({"save":"Mine"})");
  // Saving under the same name again overwrites, so one view comes back. It keeps the sheet index,
  // selection, zoom and frozen cell, here null for none.
  Json views = ok(s, "view.customViews", R"({"save":"Mine"})");
  EXPECT_EQ(
      views,
      (Json{{"Mine", {{"sheet", 0}, {"selection", "C3:D4"}, {"zoom", 150}, {"freeze", nullptr}}}}));
  // Selection, freeze and zoom are all changed, so that showing the view has to restore each one.
  // The stored null must remove the freeze set here.
  ok(s, "selection.set", R"({"range":"A1"})");
  ok(s, "view.freezePanes", R"({"cell":"B2"})");
  ok(s, "view.zoom", R"({"percent":100})");
  ok(s, "view.customViews", R"({"show":"Mine"})");
  EXPECT_EQ(doc().selection.a1(), "C3:D4");
  EXPECT_EQ(sheet().zoom, 150);
  EXPECT_FALSE(sheet().freeze.has_value());
  EXPECT_EQ(fails(s, "view.customViews", R"({"show":"Never"})"),
            "invalid parameters for `view.customViews`: no such view");
  EXPECT_EQ(ok(s, "view.customViews", R"({"delete":"Mine"})"), Json::object());

  ok(s, "selection.set", R"({"range":"C3"})");
  ok(s, "view.split");
  // The split is kept as a freeze at the active cell. C3 is row 2, column 2 counted from 0, and a
  // second call clears it.
  EXPECT_EQ(sheet().freeze, std::optional<CellRef>(CellRef(2, 2)));
  ok(s, "view.split");
  EXPECT_FALSE(sheet().freeze.has_value());

  // Rulers start shown.
  EXPECT_EQ(ok(s, "view.ruler"), (Json{{"on", false}}));
  EXPECT_EQ(ok(s, "view.ruler"), (Json{{"on", true}}));
  // With `on` given the ruler is set to that state; without it, each call flips the state.
  EXPECT_EQ(ok(s, "view.ruler", R"({"on":true})"), (Json{{"on", true}}));
}

TEST_F(Extra, NewWindowHideAndUnhide) {
  set("A1", "7");
  ok(s, "selection.set", R"({"range":"B2"})");
  const auto title = doc().display_title();
  EXPECT_EQ(ok(s, "view.newWindow"), (Json{{"index", 1}}));
  // The new window is a document of its own with the title numbered ":2" and no path, but with the
  // cells and selection of the first.
  EXPECT_EQ(doc().display_title(), title + ":2");
  EXPECT_FALSE(doc().path.has_value());
  EXPECT_EQ(value("A1"), 7);
  EXPECT_EQ(doc().selection.active, CellRef(1, 1));
  set("A1", "8");
  // The first document still has 7 after the second was set to 8: the windows don't share edits.
  EXPECT_EQ(s.documents[0].workbook->sheet(0)->value(0, 0).as_number(), 7);
  ok(s, "view.newWindow");
  s.active = 1;
  ok(s, "view.hideWindow");
  // Hiding 1 activates 0. Hiding 0 then passes over the hidden 1 to reach 2, and hiding 2, with no
  // other window showing, returns the index to 0.
  EXPECT_EQ(s.active, 0u);
  ok(s, "view.hideWindow");
  EXPECT_EQ(s.active, 2u);
  ok(s, "view.hideWindow");
  EXPECT_EQ(s.active, 0u);
  const Json listed = ok(s, "view.switchWindows");
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_TRUE(listed[1]["hidden"].get<bool>());
  EXPECT_TRUE(listed[0]["active"].get<bool>());
  ok(s, "view.unhideWindow");
  EXPECT_EQ(s.active, 2u);
  // An index past the last window is ignored without an error.
  ok(s, "view.unhideWindow", R"({"index":7})");
  EXPECT_EQ(s.active, 2u);
  cellwright_engine::Session none;
  EXPECT_EQ(ok(none, "view.switchWindows"), Json::array());
}

TEST_F(Extra, ThemeAndCellStyleShortcuts) {
  // Builds "#000000" to "#000011". The counter is written in decimal but read as hex, so the last
  // colour is 0x11, not 11.
  Json twelve = Json::array();
  for (int i = 0; i < 12; ++i)
    twelve.push_back("#0000" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  ok(s, "pageLayout.themeColors", Json{{"colors", twelve}}.dump());
  EXPECT_EQ(doc().workbook->theme.name, "Wright");
  EXPECT_EQ(doc().workbook->theme.colors[11], 0x11u);
  // A part left out keeps its present value: the minor font stays Calibri, and the colours set
  // before survive.
  ok(s, "pageLayout.themeFonts", R"({"major":"Georgia"})");
  EXPECT_EQ(doc().workbook->theme.major_font, "Georgia");
  EXPECT_EQ(doc().workbook->theme.minor_font, "Calibri");
  EXPECT_EQ(doc().workbook->theme.colors[11], 0x11u);
  EXPECT_NE(fails(s, "pageLayout.themeColors", R"({"name":"Nope"})").find("unknown theme"),
            std::string::npos);
  // Theme effects are accepted but change nothing, so no undo step may appear.
  const auto undo = doc().undo.size();
  EXPECT_TRUE(ok(s, "pageLayout.themeEffects", R"({"name":"Glow"})").is_null());
  EXPECT_EQ(doc().undo.size(), undo);

  ok(s, "home.drawBorder", R"({"range":"B2:C3","edge":"outline"})");
  // B2 is the top left corner of B2:C3. An outline gives it a top border, but its right side lies
  // inside the range and gets none.
  const auto& b2 = doc().workbook->styles.get(sheet().style_id(1, 1)).borders;
  EXPECT_NE(b2.top.style, cellwright_model::style::BorderStyle::None);
  EXPECT_EQ(b2.right.style, cellwright_model::style::BorderStyle::None);

  ok(s, "home.bold", R"({"range":"A1"})");
  ok(s, "home.newCellStyle", R"({"name":"Accent Note","fromCell":"A1"})");
  // Style names are matched without regard to case. The second call replaces the first style and
  // its spelling is the one kept.
  ok(s, "home.newCellStyle", R"({"name":"ACCENT NOTE","fromCell":"A1"})");
  const auto& styles = doc().workbook->cell_styles;
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles[0].first, "ACCENT NOTE");
  EXPECT_TRUE(styles[0].second.font.bold);
  EXPECT_EQ(fails(s, "home.newCellStyle"),
            "invalid parameters for `home.newCellStyle`: missing `name`");
}

}  // namespace extra_commands_test
