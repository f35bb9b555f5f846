// Data validation through the session's commands, and its helpers on their own.
#include "cmd/data/validation.h"

#include <gtest/gtest.h>

#include "cellwright_engine/session.h"

namespace validation_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_engine::JsonText;
using cellwright_engine::Session;
using cellwright_model::features::CfOperator;
using cellwright_model::features::Validation;
using cellwright_model::features::ValidationKind;
namespace data = cellwright_engine::cmd::data;

// Dereferences the parse result unchecked, so the text must be a valid range; a single cell such
// as "D4" counts as one.
RangeRef a1(const char* text) { return *RangeRef::parse(text); }

// The command's JSON answer, or its error text.
std::string run(Session& s, const char* id, const std::string& params) {
  auto r = s.run(id, params);
  if (auto* t = std::get_if<JsonText>(&r)) return t->text;
  return "error: " + std::get<std::string>(r);
}

// Each test starts with a new workbook. sheet() goes through the active document on each call, so
// it shows the state after the latest command.
struct ValidationCommands : ::testing::Test {
  Session s;
  void SetUp() override { s.new_workbook(); }
  const cellwright_model::sheet::Sheet& sheet() { return *s.active_doc()->workbook->sheet(0); }
  // The input is pasted into the JSON as it stands, so a quote or backslash in it would have to be
  // escaped by the caller.
  std::string validate(const char* cell, const std::string& input) {
    return run(s, "data.validate",
               R"({"cell":")" + std::string(cell) + R"(","input":")" + input + "\"}");
  }
};

TEST_F(ValidationCommands, NewRuleTakesItsCellsFromOlderRules) {
  ASSERT_EQ(run(s, "data.validation",
                R"({"range":"A1:D4","type":"whole","formula1":"1","formula2":"10"})"),
            "null");
  ASSERT_EQ(
      run(s, "data.validation", R"({"range":"B2:C3","type":"list","formula1":"\"Yes, No\""})"),
      "null");
  ASSERT_EQ(sheet().validations.size(), 2u);
  // Cutting B2:C3 out of A1:D4 leaves four pieces, compared in this order: the row above, the row
  // below, the strip to the left and the strip to the right.
  const std::vector<RangeRef> left = {a1("A1:D1"), a1("A4:D4"), a1("A2:A3"), a1("D2:D3")};
  EXPECT_EQ(sheet().validations[0].ranges, left);
  EXPECT_EQ(sheet().validations[1].ranges, std::vector<RangeRef>{a1("B2:C3")});
  EXPECT_EQ(sheet().validations[1].kind, ValidationKind::List);
  // A rule whose cells are all taken disappears; "clear" removes without adding.
  ASSERT_EQ(run(s, "data.validation", R"({"range":"B2:C3","clear":true})"), "null");
  ASSERT_EQ(run(s, "data.validation", R"({"range":"A1:D4","clear":true})"), "null");
  EXPECT_TRUE(sheet().validations.empty());
  // Undo brings the rules back.
  ASSERT_EQ(run(s, "edit.undo", "{}"), R"({"undone":"Data Validation"})");
  // Undo reverts just the last clear. That brings back the whole-number rule with its remaining
  // pieces, while the list rule, removed by the earlier clear, stays gone, hence 1.
  EXPECT_EQ(sheet().validations.size(), 1u);
}

TEST_F(ValidationCommands, WithoutTypeTheDialogIsAsked) {
  // With no type given the command still succeeds, but it stores no rule and queues a request for
  // the interface instead.
  ASSERT_EQ(run(s, "data.validation", R"({"range":"A1"})"), "null");
  EXPECT_TRUE(sheet().validations.empty());
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].text, "dataValidation");
  EXPECT_EQ(s.ui_requests[0].payload, "{}");
}

TEST_F(ValidationCommands, WholeNumbersBetweenBoundsInEitherOrder) {
  // The second pass puts its rule on A1 over the first one. Bounds of 10 and 1 must accept 5 and
  // refuse 11 just as 1 and 10 do.
  for (const char* bounds :
       {R"("formula1":"1","formula2":"10")", R"("formula1":"10","formula2":"1")"}) {
    ASSERT_EQ(
        run(s, "data.validation", std::string(R"({"range":"A1","type":"whole",)") + bounds + "}"),
        "null");
    EXPECT_EQ(validate("A1", "5"), R"({"ok":true})");
    // 5.5 lies within the bounds and fails for not being whole. A rule without its own message,
    // style or title answers with this default text, Stop and an empty title.
    EXPECT_EQ(
        validate("A1", "5.5"),
        R"({"message":"This value doesn't match the data validation restrictions defined for this cell.","ok":false,"style":"Stop","title":""})");
    EXPECT_EQ(validate("A1", "11").substr(0, 11), R"({"message":)");
    EXPECT_NE(validate("A1", "word"), R"({"ok":true})");
  }
  // No operator is given, so the rule means "between", as in the loop above, but its second bound
  // is absent. Even 1 is then refused, in line with the Between case without f2 in
  // SubtractAndCompare.
  ASSERT_EQ(
      run(s, "data.validation",
          R"({"range":"B1","type":"whole","formula1":"1","errorMessage":"No","errorStyle":"warning","errorTitle":"T"})"),
      "null");
  EXPECT_EQ(validate("B1", "1"), R"({"message":"No","ok":false,"style":"Warning","title":"T"})");
  // No rule covers C9, so whatever is typed there is accepted.
  EXPECT_EQ(validate("C9", "anything"), R"({"ok":true})");
}

TEST_F(ValidationCommands, QuotedListIgnoresAsciiCaseButNotBlanks) {
  ASSERT_EQ(
      run(s, "data.validation", R"({"range":"A1:A3","type":"list","formula1":"\"Yes, No\""})"),
      "null");
  // The space after the comma is trimmed from the list's items.
  EXPECT_EQ(data::list_items(*s.active_doc()->workbook, 0, sheet().validations[0]),
            (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(validate("A2", "yes"), R"({"ok":true})");
  // The typed value, unlike the items, is not trimmed, so " yes" does not match "Yes".
  EXPECT_NE(validate("A2", " yes"), R"({"ok":true})");
  EXPECT_EQ(validate("A2", ""), R"({"ok":true})");  // blanks allowed by default
}

TEST_F(ValidationCommands, ListFromARangeSkipsEmptyCells) {
  ASSERT_EQ(run(s, "range.setValues", R"({"range":"A1","values":[["x"],[2.5],[""],["z"]]})"),
            "{\"cells\":4}");
  // This rule is built by hand and not stored in the sheet; list_items gets it directly, along
  // with the workbook and sheet index.
  Validation rule;
  rule.kind = ValidationKind::List;
  rule.ranges = {a1("C1")};
  rule.f1 = "$A$1:$A$4";
  EXPECT_EQ(data::list_items(*s.active_doc()->workbook, 0, rule),
            (std::vector<std::string>{"x", "2.5", "z"}));
  // Text that is neither quoted, a range nor a plain name comes back as a single item, while a
  // plain name that is not defined gives no items.
  rule.f1 = "Alpha+Beta";
  EXPECT_EQ(data::list_items(*s.active_doc()->workbook, 0, rule),
            (std::vector<std::string>{"Alpha+Beta"}));
  rule.f1 = "NoSuchName";
  EXPECT_TRUE(data::list_items(*s.active_doc()->workbook, 0, rule).empty());
  rule.f1 = "\"a,, b ,\"";
  // Splitting at the commas gives "a", "", " b " and ""; trimming and dropping the empty pieces
  // leaves "a" and "b".
  EXPECT_EQ(data::list_items(*s.active_doc()->workbook, 0, rule),
            (std::vector<std::string>{"a", "b"}));
}

TEST_F(ValidationCommands, TextLengthCountsCharactersNotBytes) {
  ASSERT_EQ(run(s, "data.validation",
                R"({"range":"A1","type":"textLength","operator":"lessOrEqual","formula1":"3"})"),
            "null");
  // The text has 3 characters but takes 5 bytes in UTF-8, so a limit of 3 would refuse it if bytes
  // were counted.
  EXPECT_EQ(validate("A1", "\u00e9t\u00e9"), R"({"ok":true})");
  EXPECT_NE(validate("A1", "abcd"), R"({"ok":true})");
}

TEST_F(ValidationCommands, CustomFormulaSeesTheTypedValue) {
  ASSERT_EQ(run(s, "range.setValues", R"({"range":"A5","values":[[3]]})"), "{\"cells\":1}");
  ASSERT_EQ(run(s, "data.validation", R"({"range":"A1:A10","type":"custom","formula1":"=A1>0"})"),
            "null");
  // The rule is stored without its leading equals sign.
  EXPECT_EQ(sheet().validations[0].f1, "A1>0");
  // A5 holds 3, which satisfies the rule, so refusing -1 shows that the typed value stands in for
  // the stored one. The formula is written for A1, the first cell of the range, and shifts to A5
  // for this check.
  EXPECT_NE(validate("A5", "-1"), R"({"ok":true})");
  EXPECT_EQ(validate("A5", "4"), R"({"ok":true})");
}

TEST_F(ValidationCommands, CircleInvalidListsFailingCells) {
  // With no rules there is nothing to fail, and the answer is an empty list rather than an error.
  EXPECT_EQ(run(s, "data.circleInvalid", "{}"), R"({"invalid":[]})");
  ASSERT_EQ(run(s, "range.setValues", R"({"range":"A1","values":[[5],[50],["x"]]})"),
            "{\"cells\":3}");
  // An answer starting with "{" is a JSON object; a failure would start with the "error: " that
  // run() puts in front.
  ASSERT_EQ(run(s, "cell.set", R"({"cell":"A4","input":"=2*3"})").substr(0, 1), "{");
  ASSERT_EQ(run(s, "cell.set", R"({"cell":"A5","input":"=20*3"})").substr(0, 1), "{");
  ASSERT_EQ(run(s, "data.validation",
                R"({"range":"A1:A9","type":"whole","formula1":"1","formula2":"10"})"),
            "null");
  // Formula cells are judged by their values: A4 shows 6 and passes, A5 shows 60 and fails.
  EXPECT_EQ(run(s, "data.circleInvalid", "{}"), R"({"invalid":["A2","A3","A5"]})");
}

TEST(ValidationHelpers, SubtractAndCompare) {
  // Ranges that do not meet leave the first one whole, and a range that is fully covered leaves
  // nothing.
  EXPECT_EQ(data::subtract_range(a1("A1:B2"), a1("D4")), std::vector<RangeRef>{a1("A1:B2")});
  EXPECT_TRUE(data::subtract_range(a1("B2"), a1("A1:C3")).empty());
  const struct {
    CfOperator op;
    // f1 and f2 say whether each bound is present; the bounds themselves are fixed at 1 and 10 in
    // the call below. Equal with v = 1 therefore passes with the first bound present and fails
    // without it.
    bool f1, f2;
    double v;
    bool pass;
  } cases[] = {
      {CfOperator::Between, true, true, 5, true},
      {CfOperator::Between, true, false, 5, false},
      {CfOperator::NotBetween, true, true, 11, true},
      {CfOperator::Equal, true, false, 1, true},
      {CfOperator::Equal, false, false, 1, false},
      {CfOperator::Less, true, false, 0, true},
      {CfOperator::GreaterOrEqual, true, false, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data::compare_op(c.op, c.f1, c.f2, c.v, 1, 10), c.pass)
        << static_cast<int>(c.op) << " " << c.v;
  }
}

TEST(ValidationHelpers, FormulasMoveWithTheirCell) {
  // The numbers are zero-based row and column of the old cell, then of the new one. Moving two
  // down and two right turns A1 into C3, while the absolute $B$1 stays.
  EXPECT_EQ(data::move_rule_formula("=A1+$B$1", 0, 0, 2, 2), "=C3+$B$1");
  // Going from B2 to A1 would push the reference to A1 off the sheet.
  EXPECT_EQ(data::move_rule_formula("A1", 1, 1, 0, 0), "#REF!");
  // Text that does not parse as a formula comes back unchanged.
  EXPECT_EQ(data::move_rule_formula("=((", 0, 0, 3, 3), "=((");
  // Row 4 is A5, so A1 becomes A5. An equals sign is neither added here nor removed in the next
  // case.
  EXPECT_EQ(data::formula_at("A1>0", 0, 0, 4, 0), "A5>0");
  EXPECT_EQ(data::formula_at("=A1", 0, 0, 0, 0), "=A1");
}

// A cut and pasted cell keeps checking against the limits its rule named where it stood, as a
// moved formula keeps naming its cells; a copy checks against the cells at the same offset from
// its new place. A limit that moved along with the cell is followed there.
TEST_F(ValidationCommands, ACutCellKeepsItsLimitsAndACopyShiftsThem) {
  // A1:A3 must stay below the number beside each, in B1:B3.
  ASSERT_EQ(run(s, "range.setValues", R"({"range":"B1","values":[[10],[20],[30]]})"),
            R"({"cells":3})");
  // The formula is written for A1 and is relative, so A2 is checked against B2 and A3 against B3.
  ASSERT_EQ(run(s, "data.validation",
                R"({"range":"A1:A3","type":"whole","operator":"less","formula1":"=B1"})"),
            "null");
  ASSERT_EQ(run(s, "range.setValues", R"({"range":"G10","values":[[100],[100]]})"),
            R"({"cells":2})");
  const std::string fits = R"({"ok":true})";
  // Cut A2 to F10: it still answers to B2 (20), not to G10 beside its new place.
  ASSERT_EQ(run(s, "edit.cut", R"({"range":"A2"})").substr(0, 1), "{");
  ASSERT_EQ(run(s, "edit.paste", R"({"at":"F10"})").substr(0, 1), "{");
  EXPECT_EQ(validate("F10", "15"), fits);
  // 50 would pass against the 100 in G10, so this refusal shows that B2's 20 is still the limit.
  EXPECT_NE(validate("F10", "50"), fits);
  // Copy A3 to F11: the copy answers to G11 (100) beside it.
  ASSERT_EQ(run(s, "edit.copy", R"({"range":"A3"})").substr(0, 1), "{");
  ASSERT_EQ(run(s, "edit.paste", R"({"at":"F11"})").substr(0, 1), "{");
  // 50 would fail against the 30 in B3, so this pass shows that the copy shifted its limit.
  EXPECT_EQ(validate("F11", "50"), fits);
  // A rule naming a cell that moves with it follows that cell: A5 < A6, both cut to D1:D2.
  ASSERT_EQ(run(s, "data.validation",
                R"({"range":"A5","type":"whole","operator":"less","formula1":"=A6"})"),
            "null");
  ASSERT_EQ(run(s, "cell.set", R"({"cell":"A6","input":"7"})").substr(0, 1), "{");
  ASSERT_EQ(run(s, "edit.cut", R"({"range":"A5:A6"})").substr(0, 1), "{");
  ASSERT_EQ(run(s, "edit.paste", R"({"at":"D1"})").substr(0, 1), "{");
  // The 7 from A6 now stands in D2, so 6 passes and 8 does not.
  EXPECT_EQ(validate("D1", "6"), fits);
  EXPECT_NE(validate("D1", "8"), fits);
  // Onto another sheet the cut cell still answers to B1 (10) of the sheet it came from.
  ASSERT_EQ(run(s, "home.insertSheet", "{}").substr(0, 6).find("error"), std::string::npos);
  // Sheet 0 is activated explicitly, so that the cut takes A1 of Sheet1 whichever sheet the
  // insertion left active.
  ASSERT_NE(run(s, "sheet.activate", R"({"sheet":0})").find("Sheet1"), std::string::npos);
  ASSERT_EQ(run(s, "edit.cut", R"({"range":"A1"})").substr(0, 1), "{");
  ASSERT_NE(run(s, "sheet.activate", R"({"sheet":1})").find("Sheet2"), std::string::npos);
  ASSERT_EQ(run(s, "edit.paste", R"({"at":"C3"})").substr(0, 1), "{");
  const auto& moved = s.active_doc()->workbook->sheet(1)->validations;
  ASSERT_EQ(moved.size(), 1u);
  // The sheet name has to be added, since a plain B1 in a rule on Sheet2 would mean that sheet's
  // own B1.
  EXPECT_EQ(moved[0].f1, "Sheet1!B1");
}

}  // namespace validation_test
