// Commands that mark cells: conditional-format rules, hyperlinks and following them, notes
// and threaded comments, and symbols typed into the active cell.

#include <gtest/gtest.h>

#include <string>

#include "cmd/insert/insert.h"
#include "engine_fixture.h"

namespace insert_cells_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_model::features::CfOperator;
using cellwright_model::features::CfRule;
using cellwright_model::style::Color;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace insert = cellwright_engine::cmd::insert;

// `rule(i)` reads the active rule list by position, where 0 is the newest rule added through the
// command. `at` throws on a missing position, so the test fails instead of reading past the end.
// The reference points into the sheet as it stands now; fetch it again after a command rather than
// keeping it.
struct Cells : Book {
  const CfRule& rule(std::size_t i = 0) { return sheet().cond_formats.at(i).rule; }
};

TEST_F(Cells, CellIsRulesTurnValuesIntoFormulaText) {
  EXPECT_EQ(
      ok(s, "home.conditionalFormat",
         R"({"range":"A1:A10","rule":{"type":"cellIs","operator":"greaterThan","value":100}})"),
      (Json{{"rules", 1}}));
  // `std::get` throws if the rule was stored as another kind, so this line also checks that
  // `cellIs` was understood.
  const auto& c = std::get<CfRule::CellIs>(rule().kind);
  EXPECT_EQ(c.op, CfOperator::Greater);
  EXPECT_EQ(c.a, "100");
  // The request named no style, so the rule takes the default one: light red fill with dark red
  // text.
  EXPECT_EQ(c.style.fill.fg, Color::rgb(0xFFC7CE));
  EXPECT_EQ(c.style.font.color, Color::rgb(0x9C0006));
  EXPECT_EQ(sheet().cond_formats[0].ranges, (std::vector<RangeRef>{*RangeRef::parse("A1:A10")}));

  // How a value becomes formula text: plain text is quoted and its inner quotes doubled, leading
  // equals signs are dropped however many there are, null becomes an empty text, true becomes the
  // quoted text "TRUE", and a text that reads as a number stays bare.
  struct Case {
    Json value;
    const char* formula;
  } cases[] = {
      {"abc", "\"abc\""}, {"=B1", "B1"},      {"==B1", "B1"}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {nullptr, "\"\""},  {true, "\"TRUE\""}, {"1.5", "1.5"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value.dump());
    // Neither a type nor an operator is sent, so the rule must fall back to `cellIs` with
    // greater-than. The second value is converted like the first and kept, although greater-than
    // compares with one value only.
    ok(s, "home.conditionalFormat",
       Json{{"range", "B1"}, {"rule", {{"value", k.value}, {"value2", k.value}}}}.dump());
    const auto& got = std::get<CfRule::CellIs>(rule().kind);
    EXPECT_EQ(got.op, CfOperator::Greater);
    EXPECT_EQ(got.a, k.formula);
    EXPECT_EQ(got.b, std::optional<std::string>(k.formula));
    // The newest rule goes first; the ones before it move down a place.
    EXPECT_EQ(sheet().cond_formats[0].priority, 1u);
    // Position 1 exists even on the first pass, because the A1:A10 rule above was added before the
    // loop.
    EXPECT_EQ(sheet().cond_formats[1].priority, 2u);
  }
}

TEST_F(Cells, RuleKindsStylesAndRefusals) {
  struct Case {
    const char* rule;
    // The position of the rule's alternative in the `kind` variant. Reordering or inserting
    // alternatives there changes these numbers.
    std::size_t kind;
  } cases[] = {
      {R"({"type":"expression","formula":"=A1>2"})", 1},
      {R"({"type":"notContainsText","text":"x"})", 3},
      {R"({"type":"duplicate"})", 10},
      {R"({"type":"top10","rank":-3})", 12},
      {R"({"type":"aboveAverage","below":true})", 13},
      {R"({"type":"colorScale","colors":["#FF0000","nope","00FF00"]})", 15},
      {R"({"type":"colorScale","colors":["#FF0000"]})", 15},
      {R"({"type":"dataBar","min":{"type":"percent","value":10},"max":{"type":"formula","value":"$B$1"}})",
       16},
      {R"({"type":"iconSet"})", 17},
  };
  // The rules pile up on one sheet and the checks below rely on it: with nine cases, case n
  // counted from 0 ends at position 8 - n. Adding or moving a case shifts every position read
  // after the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    ok(s, "home.conditionalFormat", std::string(R"({"range":"A1:A3","rule":)") + c.rule + "}");
    EXPECT_EQ(rule().kind.index(), c.kind);
  }
  // Case 0 now sits at position 8. Its formula is stored without the leading equals sign.
  EXPECT_EQ(std::get<CfRule::Expression>(sheet().cond_formats[8].rule.kind).formula, "A1>2");
  // A rank of -3 is not kept; the rule gets rank 10 instead.
  EXPECT_EQ(std::get<CfRule::Top10>(sheet().cond_formats[5].rule.kind).rank, 10u);
  // Three colours were sent but "nope" is not one, so it is left out and two stops remain. The
  // colour without a hash sign still counts.
  const auto& two = std::get<CfRule::ColorScale>(sheet().cond_formats[3].rule.kind);
  EXPECT_EQ(two.stops.size(), 2u);
  // A single colour still gives a scale of three stops, with an automatic colour in the middle.
  const auto& three = std::get<CfRule::ColorScale>(rule(2).kind);
  ASSERT_EQ(three.stops.size(), 3u);
  EXPECT_EQ(three.stops[1].second, Color::automatic());
  const auto& bar = std::get<CfRule::DataBar>(rule(1).kind);
  EXPECT_EQ(bar.min.kind, cellwright_model::features::CfValueKind::Kind::Percent);
  EXPECT_EQ(bar.max.formula, "$B$1");
  EXPECT_EQ(bar.color, Color::rgb(0x638EC6));
  EXPECT_EQ(std::get<CfRule::IconSet>(rule().kind).set, "3TrafficLights1");

  ok(s, "home.conditionalFormat", R"({"rule":{"type":"blanks","preset":"redBorder"}})");
  const auto& border = std::get<CfRule::Blanks>(rule().kind).style.borders;
  EXPECT_EQ(border.left.color, Color::rgb(0xC00000));
  EXPECT_EQ(border.bottom.style, cellwright_model::style::BorderStyle::Thin);
  // A style sent with the rule is used by itself: the text is bold and no default fill is mixed
  // in, hence the pattern check below.
  ok(s, "home.conditionalFormat", R"({"rule":{"type":"errors","style":{"font":{"bold":true}}}})");
  const auto& own = std::get<CfRule::Errors>(rule().kind).style;
  EXPECT_TRUE(own.font.bold);
  EXPECT_EQ(own.fill.pattern, cellwright_model::style::PatternType::None);

  // Holding the pointer lets the later comparisons test identity: a refused command, or one that
  // only asks for a dialog, must leave the very same workbook object in place, not an equal copy.
  // It also keeps the old object alive, so its address can't be reused by a new one.
  const auto before = doc().workbook;
  EXPECT_EQ(fails(s, "home.conditionalFormat", R"({"rule":{"type":"sparkle"}})"),
            "invalid parameters for `home.conditionalFormat`: unknown rule type `sparkle`");
  EXPECT_EQ(fails(s, "home.conditionalFormat", R"({"rule":{"operator":"above"}})"),
            "invalid parameters for `home.conditionalFormat`: unknown operator `above`");
  EXPECT_NE(fails(s, "home.conditionalFormat", R"({"rule":{"style":{"font":{"bold":"very"}}}})")
                .find("invalid parameters for `home.conditionalFormat`: "),
            std::string::npos);
  EXPECT_EQ(doc().workbook, before);
  // No rule at all asks for the dialog.
  EXPECT_TRUE(ok(s, "home.conditionalFormat", R"({"range":"A1"})").is_null());
  EXPECT_EQ(s.ui_requests.back().text, "newFormattingRule");
  EXPECT_EQ(doc().workbook, before);
}

// Clear Rules from Selected Cells takes the rules off the selected cells alone: the cells
// around them keep their rules, which still read at each cell as before.
TEST_F(Cells, ClearingRulesTakesThemOffTheSelectedCellsOnly) {
  struct Case {
    const char* cleared;
    std::vector<const char*> left;  // the rule's ranges afterwards; none: the rule is gone
    const char* formula;            // the rule's formula afterwards, at its new first cell
  };
  // The formula is written for the first cell of the rule's first range. Clearing B5 splits B2:B11
  // but leaves B2 first, so the text stays. Clearing B2 makes B3 first, so B2>C2*5 becomes
  // B3>C3*5: the references move down a row and the constant doesn't. E1 is higher on the sheet
  // but stands second in the list, so it doesn't set the base.
  const Case cases[] = {
      {"B5", {"B2:B4", "B6:B11", "E1"}, "B2>C2*5"},
      {"B2", {"B3:B11", "E1"}, "B3>C3*5"},
      {"A1:B2", {"B3:B11", "E1"}, "B3>C3*5"},
      {"B3:B11", {"B2", "E1"}, "B2>C2*5"},
      {"E1", {"B2:B11"}, "B2>C2*5"},
      {"A6:F6", {"B2:B5", "B7:B11", "E1"}, "B2>C2*5"},
      {"B2:B11,E1", {}, nullptr},
      {"G1:H20", {"B2:B11", "E1"}, "B2>C2*5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleared);
    // Rules left by the previous case would be counted below, so each case starts from none. On
    // the first pass there is nothing to clear, and that must succeed too.
    ok(s, "home.clearRules", R"({"sheet":true})");
    ok(s, "home.conditionalFormat",
       R"({"range":"B2:B11,E1","rule":{"type":"expression","formula":"=B2>C2*5"}})");
    ok(s, "home.clearRules", Json{{"range", c.cleared}}.dump());
    // When the rule is gone there is no formula to compare, and `rule()` would throw on the empty
    // list.
    if (c.left.empty()) {
      EXPECT_TRUE(sheet().cond_formats.empty());
      continue;
    }
    // A split adds ranges to the same rule; it doesn't make a second rule.
    ASSERT_EQ(sheet().cond_formats.size(), 1u);
    std::vector<RangeRef> left;
    for (const char* r : c.left) left.push_back(*RangeRef::parse(r));
    // The order counts: the pieces of a split range take its place in the list, ahead of E1.
    EXPECT_EQ(sheet().cond_formats[0].ranges, left);
    EXPECT_EQ(std::get<CfRule::Expression>(rule().kind).formula, c.formula);
  }
  // The selection is what is cleared when no range is named.
  ok(s, "home.clearRules", R"({"sheet":true})");
  ok(s, "home.conditionalFormat", R"({"range":"A1:A3","rule":{"type":"blanks"}})");
  ok(s, "selection.set", R"({"range":"A2"})");
  ok(s, "home.clearRules", "{}");
  ASSERT_EQ(sheet().cond_formats.size(), 1u);
  EXPECT_EQ(sheet().cond_formats[0].ranges,
            (std::vector<RangeRef>{*RangeRef::parse("A1"), *RangeRef::parse("A3")}));
}

TEST_F(Cells, ClearingAndManagingRules) {
  // Both areas of this rule lie inside A1:E10, while the next two rules lie wholly outside it, so
  // the clear below removes exactly this one.
  ok(s, "home.conditionalFormat", R"({"range":"A1:C10,E1","rule":{"type":"blanks"}})");
  ok(s, "home.conditionalFormat", R"({"range":"H1:H5","rule":{"type":"errors"}})");
  ok(s, "home.conditionalFormat", R"({"range":"J1","rule":{"type":"unique"}})");
  // Every cell the rule covers is cleared: the rule goes.
  ok(s, "home.clearRules", R"({"range":"A1:E10"})");
  ASSERT_EQ(sheet().cond_formats.size(), 2u);

  Json listed = ok(s, "home.manageRules");
  ASSERT_EQ(listed["rules"].size(), 2u);
  // Braces around one text build a one-element JSON array, which is the shape the ranges are
  // listed in.
  EXPECT_EQ(listed["rules"][0]["ranges"], (Json{"J1"}));
  EXPECT_TRUE(listed["rules"][0]["rule"].is_object());
  // The newest rule, J1, is at position 0; moving it down puts H1:H5 first.
  ok(s, "home.manageRules", R"({"moveDown":0})");
  EXPECT_EQ(sheet().cond_formats[0].ranges[0].a1(), "H1:H5");
  // Moving up the first rule and deleting a position past the end are both accepted and change
  // nothing.
  ok(s, "home.manageRules", R"({"moveUp":0,"delete":99})");
  EXPECT_EQ(sheet().cond_formats[0].ranges[0].a1(), "H1:H5");
  EXPECT_EQ(sheet().cond_formats[1].priority, 2u);
  ok(s, "home.manageRules", R"({"delete":0})");
  ASSERT_EQ(sheet().cond_formats.size(), 1u);
  // J1 had priority 2 and becomes 1 once the rule before it is deleted: priorities are renumbered
  // without gaps.
  EXPECT_EQ(sheet().cond_formats[0].priority, 1u);
  ok(s, "home.clearRules", R"({"sheet":true})");
  EXPECT_TRUE(sheet().cond_formats.empty());
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().cond_formats.size(), 1u);
}

// A read file keeps its rules in file order with their own priorities; the listing and the
// positions the rules manager sends follow the order the rules apply in.
TEST_F(Cells, ManagingRulesCountsPositionsInPriorityOrder) {
  using cellwright_model::features::CondFormat;
  // The rules are put in directly because the command places each new rule first and could not
  // produce this order. The workbook and the sheet are both copied: a copied workbook still shares
  // its sheets, so editing one in place would change the old workbook too.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  auto sh = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  CondFormat scale, cell, blanks;
  scale.ranges = {*RangeRef::parse("B1:B10")};
  scale.rule.kind = CfRule::ColorScale{};
  scale.priority = 2;
  cell.ranges = {*RangeRef::parse("A1:A10")};
  cell.rule.kind = CfRule::CellIs{};
  cell.priority = 1;
  blanks.ranges = {*RangeRef::parse("C1")};
  blanks.rule.kind = CfRule::Blanks{};
  blanks.priority = 3;
  // Stored order is B1:B10, C1, A1:A10, but priorities 2, 3 and 1 make the order of use A1:A10,
  // B1:B10, C1. The two differ at every position, so counting by storage would give wrong results
  // below.
  sh->cond_formats = {scale, blanks, cell};
  wb->sheets[0] = sh;
  doc().workbook = wb;
  // Runs the listing command anew on each call and names each rule by its first range, which is
  // unique here.
  const auto first_ranges = [&] {
    std::vector<std::string> out;
    const Json listed = ok(s, "home.manageRules");
    for (const Json& r : listed["rules"]) out.push_back(r["ranges"][0]);
    return out;
  };
  EXPECT_EQ(first_ranges(), (std::vector<std::string>{"A1:A10", "B1:B10", "C1"}));
  ok(s, "home.manageRules", R"({"moveDown":0})");
  EXPECT_EQ(first_ranges(), (std::vector<std::string>{"B1:B10", "A1:A10", "C1"}));
  // Position 2 is now C1, which changes places with A1:A10.
  ok(s, "home.manageRules", R"({"moveUp":2})");
  EXPECT_EQ(first_ranges(), (std::vector<std::string>{"B1:B10", "C1", "A1:A10"}));
  ok(s, "home.manageRules", R"({"delete":0})");
  EXPECT_EQ(first_ranges(), (std::vector<std::string>{"C1", "A1:A10"}));
  ASSERT_EQ(sheet().cond_formats.size(), 2u);
  // After an edit the stored list itself is in priority order, numbered from 1.
  EXPECT_EQ(sheet().cond_formats[0].priority, 1u);
  EXPECT_EQ(sheet().cond_formats[1].priority, 2u);
}

TEST_F(Cells, LinksOutsideTheWorkbook) {
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  ok(s, "formulas.defineName", R"({"name":"Sales","refersTo":"=Sheet1!$A$1"})");
  const auto& wb = *doc().workbook;
  // A hash sign makes a target internal without looking the name up, and a sheet name followed by
  // a cell reference is internal even if no such sheet exists. A known sheet followed by something
  // that is no reference, a workbook in brackets, or an empty sheet name counts as outside.
  struct Case {
    const char* target;
    bool outside;
  } cases[] = {{"#Anything", false},
               {"Sales", false},
               {"Sheet2!A1", false},
               {"'Sheet2'!B2:C3", false},
               {"Sheet2!Nope", true},
               {"Book.xlsx", true},
               {"Other!A1", false},
               {"[Book.xlsx]Sheet1!A1", true},
               {"!A1", true},
               {"B2", false},
               {" https://x.org ", true}};
  for (const auto& c : cases)
    EXPECT_EQ(insert::links_outside(wb, 0, c.target), c.outside) << c.target;
}

TEST_F(Cells, InsertLinkStylesTheCellAndOpenFollowsIt) {
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  // The link commands below name a cell but no sheet, so the first sheet has to be active before
  // they run.
  ok(s, "sheet.activate", R"({"sheet":0})");
  // A1 is empty, so it takes the target as its text. B1 below already holds 12 and keeps it.
  ok(s, "insert.link", R"({"cell":"A1","target":"Sheet2!B3"})");
  EXPECT_EQ(value("A1"), "Sheet2!B3");
  const auto& link = sheet().hyperlinks.at(CellRef(0, 0));
  EXPECT_FALSE(link.external);
  const auto& style = doc().workbook->styles.get(sheet().style_id(0, 0));
  EXPECT_EQ(style.font.color, Color::theme(10, 0));
  EXPECT_EQ(style.font.underline, cellwright_model::style::Underline::Single);

  set("B1", "12");
  ok(s, "insert.link", R"({"cell":"B1","target":"Book.xlsx","tooltip":"tip"})");
  EXPECT_EQ(value("B1"), 12);
  EXPECT_TRUE(sheet().hyperlinks.at(CellRef(0, 1)).external);
  EXPECT_EQ(sheet().hyperlinks.at(CellRef(0, 1)).tooltip, std::optional<std::string>("tip"));
  set("C1", "=1+1");
  // A text sent with the link replaces the cell's content, here a formula, which must be gone
  // afterwards.
  ok(s, "insert.link", R"({"cell":"C1","target":"https://example.com","text":"site"})");
  EXPECT_EQ(value("C1"), "site");
  EXPECT_FALSE(sheet().cells.get(0, 2)->formula);
  // A typed text is the link's own display text too, which a save writes; without one the
  // link shows its target.
  EXPECT_EQ(sheet().hyperlinks.at(CellRef(0, 2)).display, std::optional<std::string>("site"));
  EXPECT_EQ(sheet().hyperlinks.at(CellRef(0, 0)).display, std::nullopt);

  // Following: a place in the workbook is selected, an address waits for the user's yes, a
  // file link goes to Go To and is refused there.
  ok(s, "link.open", R"({"cell":"A1"})");
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  // `CellRef` takes row, then column, both from 0: B3 is (2, 1).
  EXPECT_EQ(doc().selection.active, CellRef(2, 1));
  ok(s, "sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(ok(s, "link.open", R"({"cell":"C1"})"), (Json{{"opened", "https://example.com"}}));
  EXPECT_EQ(s.ui_requests.back().kind, cellwright_engine::UiRequest::Kind::OpenUrl);
  EXPECT_EQ(s.ui_requests.back().text, "https://example.com");
  EXPECT_EQ(fails(s, "link.open", R"({"cell":"B1"})"), "Reference isn't valid.");
  EXPECT_EQ(fails(s, "link.open", R"({"url":"ftp://host"})"),
            "Links of type \"ftp:\" aren't opened. Only http, https and mailto links are allowed.");
  // Both leading hash signs are dropped before the place is looked up. Following it also leaves
  // Sheet2 active, so the first sheet is activated again before the next check.
  ok(s, "link.open", R"({"url":"##Sheet2!C4"})");
  EXPECT_EQ(doc().selection.active, CellRef(3, 2));
  ok(s, "sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(fails(s, "link.open", R"({"cell":"Z9"})"), "There's no hyperlink in this cell.");

  // Removing a link leaves the text it had put in the cell.
  ok(s, "insert.link", R"({"cell":"A1","remove":true})");
  EXPECT_EQ(sheet().hyperlinks.count(CellRef(0, 0)), 0u);
  EXPECT_EQ(value("A1"), "Sheet2!B3");
  const auto before = doc().workbook;
  EXPECT_TRUE(ok(s, "insert.link").is_null());
  EXPECT_EQ(s.ui_requests.back().text, "insertLink");
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(Cells, NotesAndThreadedComments) {
  ok(s, "selection.set", R"({"range":"B2"})");
  // No cell is named here or in the replies, so they go to the selected cell, B2.
  EXPECT_EQ(ok(s, "review.newNote", R"({"text":"x"})"), (Json{{"cell", "B2"}}));
  const auto& note = sheet().comments.at(CellRef(1, 1));
  EXPECT_EQ(note.author, "Cellwright User");
  EXPECT_FALSE(note.threaded);
  ok(s, "review.replyComment", R"({"text":"r1","author":"Ann"})");
  ok(s, "review.replyComment", R"({"text":"r2"})");
  EXPECT_EQ(
      sheet().comments.at(CellRef(1, 1)).replies,
      (std::vector<std::pair<std::string, std::string>>{{"Ann", "r1"}, {"Cellwright User", "r2"}}));
  // A new comment on a cell that has a note replaces it: the cell becomes threaded and the two
  // replies are gone.
  ok(s, "review.newComment", R"({"cell":"B2","text":"thread"})");
  EXPECT_TRUE(sheet().comments.at(CellRef(1, 1)).threaded);
  EXPECT_TRUE(sheet().comments.at(CellRef(1, 1)).replies.empty());

  // A flag of the wrong type is refused, as by every command, rather than read as true.
  EXPECT_EQ(fails(s, "review.resolveComment", R"({"resolved":"no"})"),
            "invalid parameters for `review.resolveComment`: `resolved` must be true or false, not "
            "\"no\"");
  ok(s, "review.resolveComment");
  EXPECT_TRUE(sheet().comments.at(CellRef(1, 1)).resolved);
  ok(s, "review.resolveComment", R"({"resolved":false})");
  EXPECT_FALSE(sheet().comments.at(CellRef(1, 1)).resolved);
  ok(s, "review.showNote");
  // The command toggles, so a second call hides the note again; one that only showed notes would
  // fail the next check.
  ok(s, "review.showNote");
  EXPECT_FALSE(sheet().comments.at(CellRef(1, 1)).visible);
  EXPECT_EQ(fails(s, "review.replyComment", R"({"cell":"Q9","text":"x"})"),
            "There's no comment in this cell.");

  // A note without text is created empty, not refused.
  ok(s, "review.newNote", R"({"cell":"D4"})");
  EXPECT_EQ(sheet().comments.at(CellRef(3, 3)).text, "");
  ok(s, "review.newNote", R"({"cell":"A1","text":"a"})");
  // The range covers A1 and B2 but not D4, so of the three comments only the one on D4 is left.
  ok(s, "review.deleteComment", R"({"cell":"A1:C3"})");
  EXPECT_EQ(sheet().comments.size(), 1u);
  EXPECT_EQ(sheet().comments.count(CellRef(3, 3)), 1u);
  ok(s, "selection.set", R"({"range":"D4"})");
  ok(s, "review.deleteComment");
  EXPECT_TRUE(sheet().comments.empty());
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().comments.size(), 1u);
}

TEST_F(Cells, SymbolsAreTypedAtTheEndOfTheActiveCell) {
  // The symbol is added to the cell's input text and the whole is entered again: "=1+2" with "0"
  // becomes =1+20, which is 21, and "12" with "%" becomes 0.12. An empty symbol leaves the cell as
  // it was.
  struct Case {
    const char* input;
    const char* ch;
    Json value;
  } cases[] = {
      {"", "\xE2\x82\xAC", "\xE2\x82\xAC"}, {"=1+2", "0", 21}, {"12", "%", 0.12}, {"ab", "", "ab"}};
  // The cases share A1, and only an empty input clears it. Entering 12% leaves a percent format
  // behind, so a plain number in a case added after it would be read as a percentage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    if (*c.input)
      set("A1", c.input);
    else
      ok(s, "edit.clearAll", R"({"range":"A1"})");
    ok(s, "selection.set", R"({"range":"A1"})");
    ok(s, "insert.symbol", Json{{"char", c.ch}}.dump());
    EXPECT_EQ(value("A1"), c.value);
  }
}

}  // namespace insert_cells_test
