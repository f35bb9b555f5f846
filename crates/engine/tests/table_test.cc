/*
 * Pins the command table and how a Session answers from it. The tests read the rows straight from
 * cmd::specs() and compare them with what lookup, info, commands() and run give back for the same
 * ids. Each test that needs a session makes its own, so nothing carries over from one test to the
 * next. Within a test the order of calls matters, because a command's availability depends on
 * whether new_workbook() has run and on what has been edited since.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine_fixture.h"

namespace table_test {

using namespace cellwright_engine;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

TEST(CommandTable, HasEveryRowOnceInModuleOrder) {
  const auto& rows = cmd::specs();
  // ASSERT stops the test here on a wrong size, before front(), rows[11] and back() rely on it.
  ASSERT_EQ(rows.size(), 341u);
  std::set<std::string_view> ids;
  // insert() reports false in second for an id already in the set, so a duplicate fails with its
  // id printed.
  for (const auto& r : rows) EXPECT_TRUE(ids.insert(r.id).second) << r.id;
  EXPECT_EQ(rows.front().id, "file.new");
  EXPECT_EQ(rows[11].id, "cell.set");
  EXPECT_EQ(rows.back().id, "pageLayout.pageSetup");
  // The extra list is followed directly by the draw list.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    // The loop stops one short of the end so that rows[i + 1] stays in range.
    if (rows[i].id == "formulas.watchWindow") {
      EXPECT_EQ(rows[i + 1].id, "draw.pen");
    }
  }
}

TEST(CommandTable, CountsOfShortcutsPathsFlagsAndChecks) {
  std::size_t shortcuts = 0, no_path = 0, both = 0, neither = 0, history_only = 0, journal_only = 0;
  std::size_t has_doc = 0, always = 0;
  for (const auto& r : cmd::specs()) {
    shortcuts += r.shortcut.has_value();
    no_path += r.menu.empty();
    // These four counts split the table by its two flags, so they must add up to its size: 246 +
    // 44 + 1 + 50 = 341. A new row changes exactly one of them.
    both += r.journal && r.history;
    neither += !r.journal && !r.history;
    history_only += !r.journal && r.history;
    journal_only += r.journal && !r.history;
    // Rows are told apart by the address of their check function. 320 and 15 leave 6 rows with
    // some other check.
    has_doc += r.check == &cmd::has_doc;
    always += r.check == &cmd::always;
  }
  EXPECT_EQ(shortcuts, 65u);
  EXPECT_EQ(no_path, 63u);
  EXPECT_EQ(both, 246u);
  EXPECT_EQ(neither, 44u);
  EXPECT_EQ(history_only, 1u);
  EXPECT_EQ(journal_only, 50u);
  EXPECT_EQ(has_doc, 320u);
  EXPECT_EQ(always, 15u);
}

TEST(CommandTable, LookupIsExact) {
  EXPECT_NE(cmd::find_command("edit.undo"), nullptr);
  // Neither letter case nor a leading space is forgiven, and running an unknown id echoes it
  // unchanged in the error.
  EXPECT_EQ(cmd::find_command("EDIT.UNDO"), nullptr);
  EXPECT_EQ(cmd::find_command(" edit.undo"), nullptr);
  Session s;
  EXPECT_EQ(fails(s, "EDIT.UNDO"), "unknown command `EDIT.UNDO`");
}

TEST(CommandTable, InfoAsJson) {
  Session s;
  s.new_workbook();
  // The result of find_command is dereferenced unchecked, so ids passed here must exist in the
  // table.
  const auto info = [&](std::string_view id) {
    return Json::parse(cmd::find_command(id)->info(s).json());
  };
  const Json all = info("edit.selectAll");
  EXPECT_EQ(all["menu"], Json::array({"Edit"}));
  EXPECT_EQ(all["shortcut"], "Cmd+A");
  EXPECT_EQ(all["label"], "Select All");
  const Json set = info("cell.set");
  // A row without a menu path or shortcut still has both keys, as an empty array and null, whereas
  // disabled_reason is left out while the command is enabled.
  EXPECT_EQ(set["menu"], Json::array());
  EXPECT_TRUE(set["shortcut"].is_null());
  EXPECT_EQ(set["params"],
            R"({cell?: "B2", input: "text, number or =formula", sheet?, array?: bool})");
  EXPECT_FALSE(set.contains("disabled_reason"));
  const Json undo = info("edit.undo");
  EXPECT_EQ(undo["enabled"], false);
  EXPECT_EQ(undo["disabled_reason"], "nothing to undo");
  EXPECT_EQ(info("edit.find")["menu"], Json::array({"Home", "Editing", "Find & Select"}));
  // The three escaped bytes are the UTF-8 form of one ellipsis character, not three dots.
  EXPECT_EQ(info("edit.pasteSpecial")["label"], "Paste Special\xE2\x80\xA6");
}

TEST(CommandTable, AvailabilityWithoutAndWithADocument) {
  Session s;
  std::map<std::string, CommandInfo> by_id;
  for (auto& c : s.commands()) by_id[c.id] = c;
  EXPECT_TRUE(by_id["file.new"].enabled);
  EXPECT_TRUE(by_id["file.open"].enabled);
  EXPECT_TRUE(by_id["app.commands"].enabled);
  // Without a workbook the missing document is the reason given; once one is open, the same
  // command reports its own reason, that there is nothing to undo.
  EXPECT_EQ(by_id["edit.undo"].disabled_reason, "no workbook open");
  EXPECT_EQ(by_id["view.ruler"].disabled_reason, "no workbook open");
  EXPECT_EQ(fails(s, "edit.undo"),
            "command `edit.undo` is not available right now: no workbook open");
  s.new_workbook();
  EXPECT_EQ(fails(s, "edit.undo"),
            "command `edit.undo` is not available right now: nothing to undo");
  EXPECT_EQ(fails(s, "edit.pasteSpecial"),
            "command `edit.pasteSpecial` is not available right now: the clipboard is empty");
  EXPECT_EQ(fails(s, "review.nextComment"),
            "command `review.nextComment` is not available right now: there are no comments in "
            "this workbook");
  ok(s, "cell.set", R"({"cell":"A1","input":"1"})");
  for (auto& c : s.commands()) {
    if (c.id == "edit.undo") {
      EXPECT_TRUE(c.enabled);
    }
  }
}

TEST(CommandTable, RowsWithoutABodyRefuseAndLeaveHistoryAndJournal) {
  Session s;
  s.new_workbook();
  ok(s, "cell.set", R"({"cell":"A1","input":"1"})");
  // The baselines are taken after one real edit, so the undo list is not empty and a refusal that
  // dropped or added a step would show.
  const auto journal = s.journal.size();
  const auto undo = s.active_doc()->undo.size();
  const auto wb = s.active_doc()->workbook;
  // Rows without a body are listed while their commands are being built; each refuses.
  for (const auto& r : cmd::specs()) {
    if (r.handler != nullptr) continue;
    auto out = s.run(r.id, "{}");
    // run() answers with a variant, and a refusal is its string alternative.
    const auto* text = std::get_if<std::string>(&out);
    ASSERT_NE(text, nullptr) << r.id;
    if (r.check(s)) continue;  // still refused by its availability check first
    EXPECT_EQ(*text, "`" + std::string(r.id) + "` is not available in this build");
  }
  for (const char* id : {"cell.set", "range.setValues", "selection.set", "edit.undo", "edit.redo",
                         "document.inspect", "sheet.read", "cell.get", "selection.stats",
                         "history.list", "app.commands"}) {
    // The commands listed here must keep a handler; losing one would move it silently into the
    // group refused above.
    EXPECT_NE(cmd::find_command(id)->handler, nullptr) << id;
  }
  EXPECT_EQ(s.journal.size(), journal);
  EXPECT_EQ(s.active_doc()->undo.size(), undo);
  EXPECT_EQ(s.active_doc()->workbook, wb);
}

TEST(CommandTable, AppCommandsSearchesIdsAndLabels) {
  Session s;
  const Json all = ok(s, "app.commands");
  ASSERT_TRUE(all.is_array());
  EXPECT_EQ(all.size(), 341u);
  // The upper-case search still finds document.inspect, so unlike lookup by id the search ignores
  // case. A search without a match gives an empty array, not an error.
  const Json found = ok(s, "app.commands", R"({"search":"INSPECT"})");
  bool has = false;
  for (const auto& c : found) has = has || c["id"] == "document.inspect";
  EXPECT_TRUE(has);
  EXPECT_EQ(ok(s, "app.commands", R"({"search":"no such words anywhere"})"), Json::array());
  EXPECT_TRUE(s.journal.empty());
}

}  // namespace table_test
