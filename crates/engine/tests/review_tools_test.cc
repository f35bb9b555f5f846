// Comment stepping, notes, the display toggles, accessibility and the workbook statistics.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace review_tools_test {

using cellwright_core::addr::CellRef;
using cellwright_model::features::Comment;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Review : engine_fixture::Book {
  // Edits a copy of the workbook and puts it in the document's place, past the commands. So the
  // setup leaves no undo step and no journal line, which the tests that count both rely on.
  template <class F>
  void change(F&& edit) {
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    edit(*wb);
    doc().workbook = wb;
    // The dependency graph was built for the replaced workbook, so it is built again for the new
    // one.
    doc().calc.rebuild(*wb);
  }
  // The text is the cell's own address, so a test can tell which comment it holds. `visible`
  // starts true so that a conversion clearing it can be seen. `a1` must be a valid address, since
  // the parse result is used unchecked.
  void comment(std::size_t sheet, const char* a1, bool threaded) {
    change([&](auto& wb) {
      Comment c;
      c.threaded = threaded;
      c.visible = true;
      c.author = "ann";
      c.text = a1;
      wb.sheet_mut(sheet)->comments[*CellRef::parse(a1)] = c;
    });
  }
  // Appends the sheet after the others without activating it or adding an undo step.
  void add_sheet(const char* name) {
    change([&](auto& wb) {
      wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(name));
    });
  }
};

// Steps go row by row: B2 comes before A5 although its column is later. The third step runs past
// the last comment and starts over at B2, and stepping back from A1 wraps to A5.
TEST_F(Review, StepsThroughThreadedCommentsWithWrapAround) {
  comment(0, "B2", true);
  comment(0, "A5", true);
  comment(0, "C1", false);  // a note is skipped
  const std::size_t journal = s.journal.size();
  EXPECT_EQ(ok(s, "review.nextComment"), Json::parse(R"({"sheet":"Sheet1","cell":"B2"})"));
  EXPECT_EQ(ok(s, "review.nextComment"), Json::parse(R"({"sheet":"Sheet1","cell":"A5"})"));
  EXPECT_EQ(ok(s, "review.nextComment"), Json::parse(R"({"sheet":"Sheet1","cell":"B2"})"));
  EXPECT_EQ(doc().selection.active, *CellRef::parse("B2"));
  // Steps are journaled but are no edits, so the undo list stays empty.
  EXPECT_EQ(s.journal.size(), journal + 3);
  EXPECT_TRUE(doc().undo.empty());
  ok(s, "selection.set", R"({"cell":"A1"})");
  EXPECT_EQ(ok(s, "review.previousComment"), Json::parse(R"({"sheet":"Sheet1","cell":"A5"})"));
}

TEST_F(Review, StepsAcrossSheetsSkippingHiddenOnesAndGrowsOverMerges) {
  add_sheet("Two");
  add_sheet("Three");
  comment(1, "B2", true);
  comment(2, "D4", true);
  change([](auto& wb) {
    wb.sheet_mut(1)->merges.push_back(*cellwright_core::addr::RangeRef::parse("B2:C3"));
  });
  // With Three hidden, its D4 no longer counts and B2 on Two is the one stop left. The second step
  // therefore comes back to the same cell.
  ok(s, "sheet.hide", R"({"sheet":"Three"})");
  EXPECT_EQ(ok(s, "review.nextComment"), Json::parse(R"({"sheet":"Two","cell":"B2"})"));
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  // B2 is part of a merge, so the selection covers the whole of B2:C3.
  EXPECT_EQ(doc().selection.ranges.back().a1(), "B2:C3");
  EXPECT_EQ(ok(s, "review.nextComment"), Json::parse(R"({"sheet":"Two","cell":"B2"})"));
}

// A note on the visible sheet and a threaded comment on a hidden one: neither can be stepped to,
// so the command is unavailable rather than a step that goes nowhere.
TEST_F(Review, CommentStepsUnavailableWithoutVisibleThreadedComments) {
  comment(0, "A1", false);
  add_sheet("Hidden");
  comment(1, "A1", true);
  ok(s, "sheet.hide", R"({"sheet":"Hidden"})");
  EXPECT_EQ(fails(s, "review.nextComment"),
            "command `review.nextComment` is not available right now: there are no comments in "
            "this workbook");
}

TEST_F(Review, ConvertNotesOnce) {
  add_sheet("Two");
  comment(0, "A1", false);
  comment(0, "B1", false);
  comment(1, "C3", false);
  comment(0, "D4", true);
  ok(s, "sheet.hide", R"({"sheet":"Two"})");
  // Taken after the setup, so the hiding of the sheet cannot blur the count of one step for the
  // whole conversion.
  const std::size_t undo = doc().undo.size();
  // The three are A1 and B1 on the first sheet and C3 on the hidden one; D4 is threaded already.
  EXPECT_EQ(ok(s, "review.convertToComments"), Json::parse(R"({"converted":3})"));
  const auto& c = doc().workbook->sheet(1)->comments.begin()->second;
  EXPECT_TRUE(c.threaded);
  EXPECT_FALSE(c.visible);
  EXPECT_EQ(c.text, "C3");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  EXPECT_EQ(doc().undo.back().label, "Convert to Comments");
  // With no notes left the command succeeds, counts 0 and adds no undo step.
  EXPECT_EQ(ok(s, "review.convertToComments"), Json::parse(R"({"converted":0})"));
  EXPECT_EQ(doc().undo.size(), undo + 1);
}

// Without `on` a call flips the state; with it the state is set, so a repeat changes nothing. A
// string in place of a boolean is refused and leaves the flag as it was.
TEST_F(Review, DisplayToggles) {
  EXPECT_EQ(ok(s, "review.showComments"), Json::parse(R"({"on":true})"));
  EXPECT_EQ(ok(s, "review.showComments"), Json::parse(R"({"on":false})"));
  EXPECT_EQ(ok(s, "review.showComments", R"({"on":true})"), Json::parse(R"({"on":true})"));
  EXPECT_EQ(ok(s, "review.showComments", R"({"on":true})"), Json::parse(R"({"on":true})"));
  EXPECT_EQ(
      fails(s, "review.showAllNotes", R"({"on":"yes"})"),
      "invalid parameters for `review.showAllNotes`: `on` must be true or false, not \"yes\"");
  EXPECT_FALSE(s.show_all_notes);
  EXPECT_EQ(ok(s, "review.showAllNotes", R"({"on":true})"), Json::parse(R"({"on":true})"));
  EXPECT_TRUE(s.show_all_notes);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(Review, AccessibilityIssues) {
  EXPECT_EQ(ok(s, "review.checkAccessibility"),
            Json::parse(R"([{"sheet":"Sheet1","issue":"Default sheet name"}])"));
  // The check of names heeds case: "sheet1" passes where "Sheet1" did not, while "Sheets" below is
  // reported without having a number.
  ok(s, "sheet.rename", R"({"name":"sheet1"})");
  EXPECT_EQ(ok(s, "review.checkAccessibility"), Json::array());
  add_sheet("Sheets");
  // Of the two images only the one without `alt` is reported, by its id as "Picture 4".
  change([](auto& wb) {
    cellwright_model::features::Image a, b;
    a.id = 4;
    b.id = 5;
    b.alt = "logo";
    wb.sheet_mut(1)->images = {a, b};
  });
  change([](auto& wb) {
    wb.sheet_mut(1)->merges = {*cellwright_core::addr::RangeRef::parse("A1:B1"),
                               *cellwright_core::addr::RangeRef::parse("A3:B3")};
  });
  // The two merges make one issue with a count, and the issues of a sheet come in a fixed order,
  // which the comparison of whole arrays checks as well.
  EXPECT_EQ(ok(s, "review.checkAccessibility"), Json::parse(R"([
    {"sheet":"Sheets","issue":"Missing alternative text","object":"Picture 4"},
    {"sheet":"Sheets","issue":"Merged cells","count":2},
    {"sheet":"Sheets","issue":"Default sheet name"}])"));
}

TEST_F(Review, WorkbookStatistics) {
  EXPECT_EQ(ok(s, "review.workbookStatistics"), Json::parse(R"({
    "sheet":{"name":"Sheet1","endOfSheet":null,"cellsWithData":0,"formulas":0,"tables":0,"charts":0,"comments":0},
    "workbook":{"sheets":1,"cellsWithData":0,"tables":0,"charts":0,"names":0}})"));
  set("A1", "1");
  set("C4", "=A1*2");
  // E9 gets a fill and no value. It moves the end of the sheet out to E9 but is not among the
  // sheet's two cells with data.
  ok(s, "home.fillColor", R"({"range":"E9","color":"#FF0000"})");
  comment(0, "B2", false);
  const Json st = ok(s, "review.workbookStatistics");
  EXPECT_EQ(st["sheet"]["cellsWithData"], 2);
  EXPECT_EQ(st["sheet"]["formulas"], 1);
  EXPECT_EQ(st["sheet"]["comments"], 1);
  EXPECT_EQ(st["sheet"]["endOfSheet"], "E9");
  EXPECT_EQ(st["workbook"]["cellsWithData"], 3);  // the styled cell counts here only
  // The statistics only read, so they must not be journaled. The test for an empty journal comes
  // first because back() needs an entry.
  EXPECT_TRUE(s.journal.empty() || s.journal.back().id != "review.workbookStatistics");
}

}  // namespace review_tools_test
