#include <gtest/gtest.h>

#include "cmd/edit/edit.h"
#include "engine_fixture.h"

namespace find_select_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_engine::cmd::edit::matches;
using cellwright_engine::cmd::edit::replace_ci;
using cellwright_engine::cmd::edit::wildcard;
using cellwright_engine::cmd::edit::wildcard_replace;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

TEST(Wildcard, PatternsAndEscapes) {
  struct Case {
    const char* text;
    const char* pattern;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"abc", "a?c", true},       {"ac", "a?c", false},
      {"a", "a*", true},          {"abc", "a*", true},
      {"*", "~*", true},          {"a", "~*", false},
      {"b", "~b", true},          {"a~", "a~", false},
      {"a", "a~", true},          {"", "*", true},
      {"", "?", false},           {"x.y", "*.*", true},
      {"äbc", "?bc", true},       {"abcabd", "*abd", true},
      {"abcabc", "*abd", false},  {"a?", "a~?", true},
      {"ab", "a~?", false},       {"ab", "a**b", true},
      {"ab", "a***?b", false},    {"axb", "a**?**b", true},
      {"", "**", true},           {"abc", "*?*?*?*?", false},
      {"abcd", "*?*?*?*?", true}, {"ba", "*a*b*", false},
      {"abab", "*ab*ab*", true},  {"aab", "*a?b", true},
      {"ab~", "ab~~", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard(c.text, c.pattern), c.hit) << c.text << " " << c.pattern;
  // Thousands of stars and question marks finish at once.
  std::string stars(5000, '*');
  std::string marks(5000, '?');
  EXPECT_TRUE(wildcard(std::string(4000, 'a'), stars + "a" + stars));
  EXPECT_FALSE(wildcard(std::string(4000, 'a'), marks));
  EXPECT_FALSE(wildcard(std::string(3000, 'a'), "*" + std::string(2000, 'a') + "b"));
}

TEST(Wildcard, MatchesAndCaseInsensitiveReplace) {
  EXPECT_TRUE(matches("Total Cost", "cost", false, false));
  EXPECT_FALSE(matches("Total Cost", "cost", true, false));
  EXPECT_FALSE(matches("Total Cost", "cost", false, true));
  EXPECT_TRUE(matches("a~b", "~", false, false));
  EXPECT_TRUE(matches("xa*y", "a~*", false, false));
  EXPECT_FALSE(matches("xaby", "a~*", false, false));
  EXPECT_TRUE(matches("", "*", false, true));
  EXPECT_TRUE(matches("ÉCOLE", "école", false, true));
  EXPECT_EQ(replace_ci("Cat and CAT", "cat", "dog"), "dog and dog");
  EXPECT_EQ(replace_ci("xCATy", "cat", ""), "xy");
  // Lower-casing İ changes the byte length: the replacement falls back to exact case.
  EXPECT_EQ(replace_ci("İcat Cat", "cat", "dog"), "İdog Cat");
}

using Find = Book;

TEST_F(Find, NextMatchWrapsAndListsInOrder) {
  set("B1", "apple");
  set("A2", "apple pie");
  set("C3", "pear");
  auto one = ok(s, "edit.find", R"({"what":"apple"})");
  EXPECT_EQ(one["cell"], "B1");
  EXPECT_EQ(one["count"], 2);
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"apple"})")["cell"], "A2");
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"apple"})")["cell"], "B1");
  EXPECT_EQ(doc().selection.a1(), "B1");
  auto rows = ok(s, "edit.find", R"({"what":"apple","all":true})");
  EXPECT_EQ(rows["results"][0]["cell"], "B1");
  auto cols = ok(s, "edit.find", R"({"what":"apple","all":true,"byColumns":true})");
  EXPECT_EQ(cols["results"][0]["cell"], "A2");
  EXPECT_EQ(cols["results"][1]["cell"], "B1");
  EXPECT_EQ(cols["results"][0]["sheet"], "Sheet1");
  EXPECT_EQ(fails(s, "edit.find", R"({"what":"plum"})"),
            "We couldn't find what you were looking for: plum");
  EXPECT_EQ(fails(s, "edit.find", R"({"what":""})"),
            "invalid parameters for `edit.find`: missing `what`");
  EXPECT_TRUE(s.last_find);
  // A pattern of one star over whole cells finds styled empty cells too.
  ok(s, "home.bold", R"({"range":"D9"})");
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"*","wholeCell":true,"all":true})")["count"], 4);
}

TEST_F(Find, FormulasOrShownValuesAndOtherSheets) {
  set("A1", "=1+1");
  ok(s, "home.numberFormat", R"({"range":"A1","code":"0.00"})");
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"=1+1"})")["cell"], "A1");
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"2.00","lookIn":"values"})")["value"], "2.00");
  EXPECT_NE(fails(s, "edit.find", R"({"what":"2.00"})").find("couldn't find"), std::string::npos);
  ok(s, "home.insertSheet");
  set("B2", "needle");
  ok(s, "selection.set", R"({"sheet":0,"range":"A1"})");
  auto r = ok(s, "edit.find", R"({"what":"needle","within":"workbook"})");
  EXPECT_EQ(r["sheet"], 1);
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  ok(s, "selection.set", R"({"sheet":0,"range":"A1"})");
  EXPECT_NE(fails(s, "edit.find", R"({"what":"needle","within":"sheet","all":true})").size(), 0u);
}

TEST_F(Find, OneMatchWorkbookWrapAndSpilledValues) {
  set("C3", "only");
  ok(s, "selection.set", R"({"range":"C3"})");
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"only"})"),
            Json::parse(R"({"cell":"C3","sheet":0,"value":"only","count":1})"));
  EXPECT_EQ(doc().selection.a1(), "C3");
  // From the last match of the last sheet the search wraps to the lowest sheet with one.
  ok(s, "home.insertSheet");
  ok(s, "home.insertSheet");
  set("B2", "pin");
  ok(s, "selection.set", R"({"sheet":0,"range":"A1"})");
  set("D4", "pin");
  ok(s, "selection.set", R"({"sheet":2,"range":"B2"})");
  auto r = ok(s, "edit.find", R"({"what":"pin","within":"workbook"})");
  EXPECT_EQ(r["sheet"], 0);
  EXPECT_EQ(r["cell"], "D4");
  EXPECT_EQ(doc().workbook->active_sheet, 0u);
  // Values spilled by a dynamic array are not stored cells, so they are not searched.
  set("F1", "=SEQUENCE(3)");
  ASSERT_EQ(sheet().value(2, 5).as_number(), 3);
  EXPECT_NE(fails(s, "edit.find", R"({"what":"3","lookIn":"values"})").find("couldn't find"),
            std::string::npos);
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"1","lookIn":"values"})")["cell"], "F1");
}

TEST_F(Find, ReplaceEntersTheTextAsTyped) {
  set("A1", "Cat");
  set("A2", "CAT");
  set("A3", "x1");
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"cat","with":"dog","matchCase":true})")["replaced"],
            0);
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"cat","with":"dog"})")["replaced"], 2);
  EXPECT_EQ(sheet().value(1, 0).display(), "dog");
  ok(s, "edit.replace", R"({"what":"1","with":"","wholeCell":false,"within":"sheet"})");
  EXPECT_EQ(sheet().value(2, 0).display(), "x");
  set("A4", "'12a");
  ok(s, "edit.replace", R"({"what":"12a","with":"12","wholeCell":true})");
  EXPECT_EQ(sheet().value(3, 0).as_number(), 12);
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().value(3, 0).display(), "12a");
  // Only the active cell with `all` false.
  ok(s, "selection.set", R"({"range":"C1"})");
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"dog","with":"cat","all":false})")["replaced"], 0);
}

// A pattern with wildcards replaces what it matches: the leftmost stretch, as short as it can
// be from there (a "*" at the end takes the rest), then on after it; a "~" keeps the next
// character literal, and the text around keeps its case.
TEST(WildcardReplace, ReplacesTheStretchesThePatternMatches) {
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    bool match_case;
    const char* got;
  };
  const std::vector<Case> cases = {
      {"John (Sales) Smith", " (*)", "", false, "John Smith"},
      {"a (b) c (d) e", "(*)", "", false, "a  c  e"},
      {"<p>Hi</p> x", "<*>", "", false, "Hi x"},
      {"anything at all", "*", "x", false, "x"},
      {"abc", "?", "x", false, "xxx"},
      {"Total: 12, left", ",*", "", false, "Total: 12"},
      {"banana", "a*", "x", false, "bx"},
      {"a,b,c", "*,", "", false, "c"},
      {"aabab", "*b", "x", false, "xx"},
      {"Banana", "a?a", "_", false, "B_na"},
      {"ABCabc", "b?", "-", false, "A-a-"},
      {"ABCabc", "b?", "-", true, "ABCa-"},
      {"5*3 and 5x3", "5~*3", "15", false, "15 and 5x3"},
      {"x?y x!y", "x~?y", "z", false, "z x!y"},
      {"Straße ÄBC", "ä?c", "xyz", false, "Straße xyz"},
      {"no match here", "q*z", "", false, "no match here"},
      {"axxbyyb tail", "a*b", "[]", false, "[]yyb tail"},
      {"xaybyc", "a*b?c", "#", false, "x#"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcard_replace(c.text, c.what, c.with, c.match_case), c.got)
        << c.text << " / " << c.what;
}

using ReplacePeer = engine_fixture::PeerBook;

// LibreOffice's Replace All with wildcards takes the same stretches of the same texts: the
// leftmost, the shortest from there, the rest of the text after a closing "*". (Its escape
// character is not Excel's "~", so the cases here need none.)
TEST_F(ReplacePeer, WildcardStretchesAreLibreOfficesToo) {
  const Json cases = Json::array({
      {"John (Sales) Smith", " (*)", ""},
      {"a (b) c (d) e", "(*)", ""},
      {"<p>Hi</p> x", "<*>", ""},
      {"anything at all", "*", "x"},
      {"abc", "?", "x"},
      {"Total: 12, left", ",*", ""},
      {"banana", "a*", "x"},
      {"a,b,c", "*,", ""},
      {"aabab", "*b", "x"},
      {"Banana", "A?A", "_"},
      {"ABCabc", "b?", "-"},
      {"axxbyyb tail", "a*b", "[]"},
      {"xaybyc", "a*b?c", "#"},
      {"aXbYcZbc", "a*b*c", "_"},
      {"((a)) b", "(*)", "-"},
      {"abcb", "b*", "."},
      {"Straße ÄBC", "ä?c", "xyz"},
      {"no match here", "q*z", ""},
  });
  const Json theirs = peer_answers("wildcard_replace_peer.py", cases);
  ASSERT_FALSE(theirs.is_null());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(wildcard_replace(c[0].get<std::string>(), c[1].get<std::string>(),
                               c[2].get<std::string>(), false),
              theirs[i].get<std::string>())
        << c.dump();
  }
}

// Find and Replace with a wildcard pattern changes what the pattern matched, so removing a
// bracketed remark leaves the rest of each cell; a cell the pattern does not reach stays as it
// was and is not counted.
TEST_F(Find, ReplaceWithWildcardsReplacesTheMatchedStretch) {
  set("A1", "Widget (old stock)");
  set("A2", "Gadget (new) (boxed)");
  set("A3", "Plain");
  set("A4", "'0012 (x)");
  EXPECT_EQ(ok(s, "edit.replace", R"~({"what":" (*)","with":""})~")["replaced"], 3);
  EXPECT_EQ(value("A1"), "Widget");
  EXPECT_EQ(value("A2"), "Gadget");
  EXPECT_EQ(value("A3"), "Plain");
  // What is left reads as typed: 0012 becomes the number 12, as it does for a plain pattern.
  EXPECT_EQ(value("A4"), 12);
  ok(s, "edit.undo");
  EXPECT_EQ(value("A2"), "Gadget (new) (boxed)");
  // With match case the pattern's letters must match as written.
  EXPECT_EQ(
      ok(s, "edit.replace", R"({"what":"g?dget","with":"Tool","matchCase":true})")["replaced"], 0);
  EXPECT_EQ(
      ok(s, "edit.replace", R"({"what":"G?dget","with":"Tool","matchCase":true})")["replaced"], 1);
  EXPECT_EQ(value("A2"), "Tool (new) (boxed)");
}

// Replace looks in the text the formula bar shows: a date as its editor text, which enters
// again as a date, and a formatted number as its digits.
TEST_F(Find, ReplaceLooksInWhatTheFormulaBarShows) {
  set("A1", "3/5/2024");
  set("A2", "1234.5");
  ok(s, "home.numberFormat", R"({"range":"A2","code":"#,##0.00"})");
  set("A3", "12024");
  ASSERT_EQ(ok(s, "edit.find", R"({"what":"2024","all":true})")["count"], 2);
  const double march5 = sheet().value(0, 0).as_number();
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"2024","with":"2025"})")["replaced"], 2);
  EXPECT_EQ(sheet().value(0, 0).as_number(), march5 + 365);
  EXPECT_EQ(sheet().value(2, 0).as_number(), 12025);
  // The serial number behind a date is not what the user sees, so it is not replaced.
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"4572","with":"0"})")["replaced"], 0);
  EXPECT_EQ(sheet().value(0, 0).as_number(), march5 + 365);
  // A formatted number is replaced in the digits the formula bar shows, not in its format's
  // separators, and keeps its format.
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"1,234","with":"9"})")["replaced"], 0);
  EXPECT_EQ(sheet().value(1, 0).as_number(), 1234.5);
  EXPECT_EQ(ok(s, "edit.replace", R"({"what":"234","with":"999"})")["replaced"], 1);
  EXPECT_EQ(sheet().value(1, 0).as_number(), 1999.5);
  EXPECT_EQ(ok(s, "edit.find", R"({"what":"1,999.50","all":true})")["count"], 1);
}

TEST_F(Find, ReplacedFormulaBreaksIntoText) {
  set("A5", "=A1+B1");
  ok(s, "home.bold", R"({"range":"A5"})");
  ASSERT_NE(sheet().cells.get(4, 0)->style, 0u);
  ok(s, "edit.replace", R"~({"what":"B1","with":")"})~");
  const auto* cell = sheet().cells.get(4, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->formula);
  EXPECT_EQ(cell->value.display(), "=A1+)");
  EXPECT_EQ(cell->style, 0u);
  set("A6", "=SUM(A1)");
  ok(s, "edit.replace", R"~({"what":"SUM(A1)","with":"SUM(A1","wholeCell":false})~");
  EXPECT_EQ(sheet().cells.get(5, 0)->formula->text(), "SUM(A1)");
}

TEST_F(Find, PatternsOfThousandsOfWildcardsOverManyCells) {
  Json rows = Json::array();
  for (int r = 0; r < 2000; ++r)
    rows.push_back(Json::array({std::string(200, 'a'), "x" + std::to_string(r), "ab"}));
  ok(s, "range.setValues", Json{{"range", "A1"}, {"values", rows}}.dump());
  const std::string stars(5000, '*'), marks(5000, '?');
  struct Case {
    std::string what;
    bool whole;
    int count;  // 0: nothing is found
  };
  const std::vector<Case> cases = {
      {stars, true, 6000},
      {stars + "b" + stars, false, 2000},
      {marks, false, 0},
      {std::string(200, '?'), true, 2000},
      {stars + std::string(201, '?'), false, 0},
      {"x" + stars + "9" + stars, true, 542},
      {"x" + stars + "9", true, 200},
  };
  for (const auto& c : cases) {
    Json p{{"what", c.what}, {"wholeCell", c.whole}, {"all", true}};
    if (c.count == 0) {
      EXPECT_NE(fails(s, "edit.find", p.dump()).find("couldn't find"), std::string::npos);
    } else {
      EXPECT_EQ(ok(s, "edit.find", p.dump())["count"], c.count) << c.what.size();
    }
  }
}

using Select = Book;

TEST_F(Select, SetAndMove) {
  auto r = ok(s, "selection.set", R"({"range":"A1:B2,D4"})");
  EXPECT_EQ(r, Json::parse(R"({"selection":"A1:B2,D4","active":"D4"})"));
  ok(s, "selection.set", R"({"range":"A1:B2,D4","active":"B2"})");
  EXPECT_EQ(doc().selection.active.a1(), "B2");
  EXPECT_EQ(doc().selection.anchor.a1(), "D4");
  struct Move {
    const char* from;
    const char* params;
    const char* active;
  };
  const std::vector<Move> moves = {
      {"A3", R"({"dr":-5})", "A1"},
      {"A3", R"({"dr":2000000})", "A1048576"},
      {"A3", R"({"dr":1.5,"dc":1})", "B3"},
      {"C3", R"({"dc":-9223372036854775807})", "A3"},
  };
  for (const auto& m : moves) {
    ok(s, "selection.set", std::string(R"({"range":")") + m.from + "\"}");
    EXPECT_EQ(ok(s, "selection.move", m.params)["active"], m.active) << m.params;
  }
  ok(s, "selection.set", R"({"range":"A1"})");
  ok(s, "selection.move", R"({"dr":1,"extend":true})");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":1,"extend":true})"),
            Json::parse(R"({"selection":"A1:A3","active":"A1"})"));
}

TEST_F(Select, HiddenLinesMergesAndJumps) {
  ok(s, "selection.set", R"({"range":"A2"})");
  ok(s, "home.hideRows");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":1})")["active"], "A3");
  ok(s, "selection.set", R"({"range":"A1:A3"})");
  ok(s, "home.unhideRows");
  ok(s, "home.mergeCells", R"({"range":"A1:B3"})");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(doc().selection.a1(), "A1:B3");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":1})")["active"], "A4");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "selection.move", R"({"dc":1})")["active"], "C1");
  set("E1", "1");
  set("E2", "2");
  set("E3", "3");
  ok(s, "selection.set", R"({"range":"E1"})");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":5,"jump":true})")["active"], "E3");
}

// Whichever part of a merged area is clicked, the area is selected as the one cell it stands
// for: its first cell is active, and a move or a Shift extension starts from the whole area.
TEST_F(Select, AnyPartOfAMergedAreaSelectsItFromItsFirstCell) {
  ok(s, "home.mergeCells", R"({"range":"D2:E3"})");
  struct Move {
    const char* params;
    const char* selection;
    const char* active;
  };
  const std::vector<Move> moves = {
      {R"({"dr":1})", "D4", "D4"},
      {R"({"dc":1})", "F2", "F2"},
      {R"({"dr":-1})", "D1", "D1"},
      {R"({"dc":-1})", "C2", "C2"},
      {R"({"dr":1,"extend":true})", "D2:E4", "D2"},
      {R"({"dc":1,"extend":true})", "D2:F3", "D2"},
      {R"({"dr":-1,"extend":true})", "D1:E3", "D2"},
      {R"({"dc":-1,"extend":true})", "C2:E3", "D2"},
  };
  for (const char* part : {"D2", "E2", "D3", "E3"}) {
    EXPECT_EQ(ok(s, "selection.set", Json{{"cell", part}}.dump()),
              Json::parse(R"({"selection":"D2:E3","active":"D2"})"))
        << part;
    EXPECT_EQ(doc().selection.anchor.a1(), "D2") << part;
    for (const auto& m : moves) {
      ok(s, "selection.set", Json{{"cell", part}}.dump());
      const Json moved = ok(s, "selection.move", m.params);
      EXPECT_EQ(moved["selection"], m.selection) << part << " " << m.params;
      EXPECT_EQ(moved["active"], m.active) << part << " " << m.params;
    }
  }
  // Enter and Tab inside a larger selection visit the merged cell once, at its first cell.
  struct Steps {
    const char* params;
    std::vector<std::string> seen;
  };
  const std::vector<Steps> steps = {
      {R"({})", {"D2", "D4", "E1", "E4", "D1"}},
      {R"({"byRow":true})", {"E1", "D2", "D4", "E4", "D1"}},
      {R"({"forward":false})", {"E4", "E1", "D4", "D2", "D1"}},
  };
  for (const auto& st : steps) {
    ok(s, "selection.set", R"({"range":"D1:E4","active":"D1"})");
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < st.seen.size(); ++i)
      seen.push_back(ok(s, "selection.next", st.params)["active"]);
    EXPECT_EQ(seen, st.seen) << st.params;
  }
  // Going to a covered cell by its address lands on the merged area the same way.
  EXPECT_EQ(ok(s, "edit.goTo", R"({"reference":"E3"})"),
            Json::parse(R"({"selection":"D2:E3","active":"D2"})"));
}

TEST_F(Select, NextAllRegionRowsColumns) {
  ok(s, "selection.set", R"({"range":"B2:C3"})");
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(ok(s, "selection.next")["active"]);
  EXPECT_EQ(seen, (std::vector<std::string>{"B3", "C2", "C3", "B2"}));
  seen.clear();
  for (int i = 0; i < 4; ++i)
    seen.push_back(ok(s, "selection.next", R"({"byRow":true})")["active"]);
  EXPECT_EQ(seen, (std::vector<std::string>{"C2", "B3", "C3", "B2"}));

  set("B2", "1");
  set("C3", "2");
  ok(s, "selection.set", R"({"range":"B2"})");
  EXPECT_EQ(ok(s, "edit.selectAll")["selection"], "B2:C3");
  EXPECT_EQ(ok(s, "edit.selectAll")["selection"], "A1:XFD1048576");
  ok(s, "selection.set", R"({"range":"H20"})");
  EXPECT_EQ(ok(s, "edit.selectAll")["selection"], "A1:XFD1048576");
  ok(s, "selection.set", R"({"range":"C3"})");
  EXPECT_EQ(ok(s, "selection.currentRegion")["selection"], "B2:C3");
  EXPECT_EQ(doc().selection.active.a1(), "C3");
  ok(s, "selection.set", R"({"range":"B2:D5"})");
  EXPECT_EQ(ok(s, "selection.column")["selection"], "B:D");
  EXPECT_EQ(doc().selection.anchor.a1(), "B1");
  ok(s, "selection.set", R"({"range":"B2:D5"})");
  EXPECT_EQ(ok(s, "selection.row")["selection"], "2:5");
  EXPECT_EQ(doc().selection.anchor.a1(), "A2");
}

// A list under a merged title: Select All, the current region and Ctrl+arrow take the merged
// cells as the single cells the user sees.
TEST_F(Select, RegionAndJumpsGoOverMergedCells) {
  set("A1", "Quarterly report");
  ok(s, "home.mergeCells", R"({"range":"A1:D1"})");
  for (const char* a : {"A2", "B2", "A3", "B3", "A4", "B4", "A7"}) set(a, "1");
  set("A5", "total");
  ok(s, "home.mergeCells", R"({"range":"A5:A6"})");
  ok(s, "selection.set", R"({"range":"B3"})");
  EXPECT_EQ(ok(s, "selection.currentRegion")["selection"], "A1:D7");
  ok(s, "selection.set", R"({"range":"B3"})");
  EXPECT_EQ(ok(s, "edit.selectAll")["selection"], "A1:D7");
  // Ctrl+Down from A2 runs through the merged A5:A6 to A7; Ctrl+Up from A7 goes back to A1,
  // which selects the merged title.
  ok(s, "selection.set", R"({"range":"A2"})");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":1,"jump":true})")["active"], "A7");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":-1,"jump":true})"),
            Json::parse(R"({"selection":"A1:D1","active":"A1"})"));
  // Ctrl+Right from the title leaves it for the sheet's edge, not for a cell it covers.
  EXPECT_EQ(ok(s, "selection.move", R"({"dc":1,"jump":true})")["active"], "XFD1");
  // Ctrl+Shift+Down from the title's block ends on the merged total and covers it whole.
  ok(s, "selection.set", R"({"range":"A3"})");
  EXPECT_EQ(ok(s, "selection.move", R"({"dr":1,"jump":true,"extend":true})")["selection"], "A3:A7");
}

TEST_F(Select, GoToReferencesNamesAndTables) {
  ok(s, "home.insertSheet");
  ok(s, "selection.set", R"({"sheet":0,"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.goTo", R"({"reference":"Sheet2!$A$1"})")["selection"], "A1");
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  EXPECT_EQ(ok(s, "edit.goTo", R"({"reference":"B5"})")["selection"], "B5");
  EXPECT_EQ(fails(s, "edit.goTo", R"({"reference":"A1,B2"})"), "Reference isn't valid.");
  EXPECT_EQ(fails(s, "edit.goTo", "{}"), "invalid parameters for `edit.goTo`: missing `reference`");
  EXPECT_EQ(fails(s, "edit.goTo", Json{{"reference", std::string(1 << 20, 'A')}}.dump()),
            "Reference isn't valid.");
  ok(s, "sheet.rename", R"({"sheet":0,"name":"It's $1"})");
  ok(s, "formulas.defineName", R"({"name":"Block","refersTo":"='It''s $1'!$B$2:$C$4"})");
  EXPECT_EQ(ok(s, "edit.goTo", R"({"reference":"block"})")["selection"], "B2:C4");
  EXPECT_EQ(doc().workbook->active_sheet, 0u);
}

TEST_F(Select, GoToTablesSelectTheirDataRows) {
  ok(s, "home.insertSheet");
  ok(s, "sheet.rename", R"({"sheet":1,"name":"It's $1"})");
  ok(s, "selection.set", R"({"sheet":0,"range":"A1"})");
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  auto table = [](const char* name, const char* range, bool header, bool totals) {
    cellwright_model::features::Table t;
    t.name = name;
    t.range = *cellwright_core::addr::RangeRef::parse(range);
    t.header_row = header;
    t.totals_row = totals;
    return t;
  };
  wb->sheet_mut(1)->tables.push_back(table("Sales", "B2:C10", true, true));
  wb->sheet_mut(1)->tables.push_back(table("Heads", "E2:F2", true, false));
  wb->sheet_mut(0)->tables.push_back(table("Plain", "A5:A7", false, false));
  wb->sheet_mut(0)->tables.push_back(table("Totals", "H1:H4", false, true));
  doc().workbook = wb;
  struct Case {
    const char* reference;
    const char* selection;
    std::size_t sheet;
  };
  const std::vector<Case> cases = {
      {"sales", "B3:C9", 1},
      {"Heads", "E2:F2", 1},
      {"Plain", "A5:A7", 0},
      {"Totals", "H1:H3", 0},
  };
  for (const auto& c : cases) {
    ok(s, "selection.set", R"({"sheet":0,"range":"A1"})");
    EXPECT_EQ(ok(s, "edit.goTo", Json{{"reference", c.reference}}.dump())["selection"], c.selection)
        << c.reference;
    EXPECT_EQ(doc().workbook->active_sheet, c.sheet) << c.reference;
  }
}

TEST_F(Select, GoToSpecialKinds) {
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial"), Json::parse(R"({"selection":"A1","count":1})"));
  for (const char* c : {"B2", "B3", "B4", "C3"}) set(c, "1");
  set("D1", "=1/0");
  set("D2", "t");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"constants"})")["selection"], "B2:B4,C3,D2");
  EXPECT_EQ(doc().selection.active.a1(), "B2");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"errors"})")["selection"], "D1");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"formulas"})")["selection"], "D1");
  ok(s, "selection.set", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"lastCell"})")["selection"], "D4");
  ok(s, "selection.set", R"({"range":"A1:A2,C5"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"numbers"})")["count"], 4);
  EXPECT_EQ(fails(s, "edit.goToSpecial", R"({"kind":"sparkles"})"),
            "invalid parameters for `edit.goToSpecial`: unknown kind `sparkles`");
  ok(s, "selection.set", R"({"range":"A:D"})");
  EXPECT_EQ(fails(s, "edit.goToSpecial", R"({"kind":"sparkles"})"),
            "invalid parameters for `edit.goToSpecial`: range too large");
  ok(s, "selection.set", R"({"range":"A1:D4"})");
  EXPECT_EQ(fails(s, "edit.goToSpecial", R"({"kind":"comments"})"), "No cells were found.");
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->sheet_mut(0)->comments[CellRef(2, 1)] = cellwright_model::features::Comment{};
  wb->sheet_mut(0)->comments[CellRef(0, 3)] = cellwright_model::features::Comment{};
  doc().workbook = wb;
  for (const char* kind : {"comments", "notes"}) {
    ok(s, "selection.set", R"({"range":"A1:D4"})");
    EXPECT_EQ(ok(s, "edit.goToSpecial", Json{{"kind", kind}}.dump()),
              Json::parse(R"({"selection":"B3,D1","count":2})"))
        << kind;
    EXPECT_EQ(doc().selection.active.a1(), "D1");
  }
  // Side by side in a row, cells stay ranges of their own.
  set("C2", "2");
  ok(s, "selection.set", R"({"range":"B2:C2"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"numbers"})")["selection"], "B2,C2");
  ok(s, "selection.set", R"({"range":"A1:D4"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"text"})")["selection"], "D2");
  // A selected merged cell is one cell: the search covers the sheet, as from any single cell.
  set("F1", "m");
  ok(s, "home.mergeCells", R"({"range":"F1:G2"})");
  ok(s, "selection.set", R"({"range":"G2"})");
  EXPECT_EQ(ok(s, "edit.goToSpecial", R"({"kind":"text"})")["selection"], "D2,F1");
}

TEST_F(Select, GoToSpecialKeepsTwoThousandRanges) {
  Json rows = Json::array();
  for (int r = 0; r < 3000; ++r) {
    Json row = Json::array();
    for (int c = 0; c < 2; ++c) row.push_back((r + c) % 2 == 0 ? Json(1) : Json());
    rows.push_back(row);
  }
  ok(s, "range.setValues", Json{{"range", "A1"}, {"values", rows}}.dump());
  ok(s, "selection.set", R"({"range":"A1:B3000"})");
  auto r = ok(s, "edit.goToSpecial", R"({"kind":"numbers"})");
  EXPECT_EQ(r["count"], 3000);
  EXPECT_EQ(doc().selection.ranges.size(), 2000u);
}

}  // namespace find_select_test

namespace find_select_test {

// With "inSelection" and more than one cell selected, find and replace keep to the selection
// (Find Next moves the active cell inside it and leaves it selected); one cell selected, or the
// whole workbook searched, looks everywhere.
TEST_F(Find, ASelectedRangeIsWhatIsSearched) {
  struct Case {
    const char* name;
    const char* selection;
    Json params;
    const char* active;     // the active cell after Find Next
    const char* selected;   // the selection after Find Next
    std::vector<std::pair<const char*, const char*>> after;  // the cells after Replace All
  } cases[] = {
      {"a range selected", "B1:C6", Json{{"inSelection", true}}, "B2", "B1:C6",
       {{"A1", "apple"}, {"B2", "kiwi pie"}, {"C5", "kiwi"}}},
      {"two ranges selected", "A1,C5", Json{{"inSelection", true}}, "C5", "A1,C5",
       {{"A1", "kiwi"}, {"B2", "apple pie"}, {"C5", "kiwi"}}},
      {"one cell selected", "B1", Json{{"inSelection", true}}, "B2", "B2",
       {{"A1", "kiwi"}, {"B2", "kiwi pie"}, {"C5", "kiwi"}}},
      {"a range, not asked for", "B1:C6", Json::object(), "B2", "B2",
       {{"A1", "kiwi"}, {"B2", "kiwi pie"}, {"C5", "kiwi"}}},
      {"a range, the workbook searched", "B1:C6", Json{{"inSelection", true}, {"within", "workbook"}},
       "B2", "B2", {{"A1", "kiwi"}, {"B2", "kiwi pie"}, {"C5", "kiwi"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cellwright_engine::Session fresh;
    fresh.new_workbook();
    for (const auto& [cell, text] : {std::pair{"A1", "apple"}, {"A2", "pear"}, {"B2", "apple pie"},
                                     {"C5", "apple"}})
      ok(fresh, "cell.set", Json{{"cell", cell}, {"input", text}}.dump());
    ok(fresh, "selection.set", Json{{"range", c.selection}, {"active", "B1"}}.dump());
    Json p = c.params;
    p["what"] = "apple";
    if (std::string_view(c.selection).find_first_of(":,") == std::string_view::npos)
      ok(fresh, "selection.set", Json{{"cell", c.selection}}.dump());
    ok(fresh, "edit.find", p.dump());
    const auto& sel = fresh.active_doc()->selection;
    EXPECT_EQ(sel.active.a1(), c.active);
    EXPECT_EQ(sel.a1(), c.selected);
    ok(fresh, "selection.set", Json{{"range", c.selection}}.dump());
    p["with"] = "kiwi";
    ok(fresh, "edit.replace", p.dump());
    for (const auto& [cell, text] : c.after)
      EXPECT_EQ(ok(fresh, "cell.get", Json{{"cell", cell}}.dump())["value"], text) << cell;
  }
  // Nothing in the selection is nothing found.
  set("A1", "apple");
  set("B3", "pear");
  ok(s, "selection.set", R"({"range":"B1:B5"})");
  EXPECT_EQ(fails(s, "edit.find", R"({"what":"apple","inSelection":true})"),
            "We couldn't find what you were looking for: apple");
}

}  // namespace find_select_test
