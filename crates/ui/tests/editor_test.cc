// Cell entries: pointing, the function at the caret, references and their colours, function
// and column completion, F4, the Spanish formula language and the name box.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/formula_bar.h"
#include "cellwright_ui/formula_locale.h"
#include "headless.h"

namespace cellwright_ui {
namespace {

using editor::EditState;
using editor::RefSpan;

// Puts the caret behind the last character, so each test sees the entry as it stands when its text
// has just been typed. The size is in bytes, which is what set_byte_caret takes.
EditState entry(std::string text) {
  EditState e = EditState::make(0, 4, 4, std::move(text), true, false);
  e.set_byte_caret(e.text.size());
  return e;
}

// What stands just before the caret decides, with trailing spaces skipped: after "=A1 +   " a
// reference can go in, after "=SUM(A1" it can't, since an operand is already there. The text must
// also be a formula: "A1+" is plain text, and a leading "+" counts only once something follows it,
// as in "+A1*".
TEST(EditorText, PointingNeedsAnOperatorOrOpenCallBeforeTheCaret) {
  for (auto [text, can] : std::initializer_list<std::pair<const char*, bool>>{{"=SUM(A1,", true},
                                                                              {"=SUM(A1", false},
                                                                              {"=A1 +   ", true},
                                                                              {"A1+", false},
                                                                              {"=", true},
                                                                              {"+", false},
                                                                              {"+A1*", true},
                                                                              {"=A1", false}}) {
    EXPECT_EQ(entry(text).can_point(), can) << text;
  }
}

TEST(EditorText, PointingTwiceReplacesAndTypingBetweenKeepsBoth) {
  EditState e = entry("=");
  e.insert_ref("B2");
  EXPECT_EQ(e.text, "=B2");
  EXPECT_EQ(e.byte_caret(), 3u);
  // A typed "=A1" refuses pointing, yet here it is allowed, because B2 was pointed and its span is
  // still open to be replaced.
  EXPECT_TRUE(e.can_point());
  e.insert_ref("C3");
  EXPECT_EQ(e.text, "=C3");
  // Typing ends the pointed reference: the next point appends after the operator.
  e.text += "+";
  // Changing the text directly bypasses the editor's own typing, so the test has to drop the span
  // and move the caret itself. With the span left in place, D4 would go over C3 instead of after
  // the "+".
  e.point_span.reset();
  e.set_byte_caret(e.text.size());
  e.insert_ref("D4");
  EXPECT_EQ(e.text, "=C3+D4");
}

TEST(EditorText, CaretCountsCharactersNotBytes) {
  EditState e = entry("=\"äö\"&A1");
  // The eight characters take ten bytes, as "ä" and "ö" are two bytes each in UTF-8.
  EXPECT_EQ(e.caret, 8u);
  EXPECT_EQ(e.byte_caret(), 10u);
  // A byte offset inside "ä" rounds down to the character's start.
  e.set_byte_caret(3);
  // "ä" fills bytes 2 and 3, so offset 3 falls in its middle and goes back to 2. Only single-byte
  // characters come before it, so the character and byte carets agree.
  EXPECT_EQ(e.caret, 2u);
  EXPECT_EQ(e.byte_caret(), 2u);
}

TEST(EditorText, CurrentFunctionFindsTheInnermostOpenCall) {
  using Want = std::optional<std::pair<std::string, std::size_t>>;
  // The number is the zero-based argument the caret is in. In the first case SUM is already
  // closed, and the two commas belonging to IF give 2; the comma inside "a,b" isn't counted. An
  // open array constant such as {1,2 gives no function, and names come back in capitals.
  for (auto [text, want] : std::initializer_list<std::pair<const char*, Want>>{
           {"=IF(A1>0,SUM(B1:B3),", Want{{"IF", 2}}},
           {"=IF(A1>0,\"a,b\",", Want{{"IF", 2}}},
           {"=SUM({1,2", std::nullopt},
           {"=sum(1,max(2", Want{{"MAX", 0}}},
           {"=A1+", std::nullopt},
           {"SUM(1,", std::nullopt}}) {
    EXPECT_EQ(entry(text).current_function(), want) << text;
  }
}

TEST(EditorText, ReferencesShareAColourWhenTheyNameTheSameCells) {
  // A1 and $a$1 share slot 0, because neither dollar signs nor letter case make a different cell.
  // The offsets are bytes with an exclusive end: D4 fills 22 and 23, so its end is 24.
  const auto refs = editor::formula_refs("=A1+$a$1+Sheet2!B2:C3+D4");
  ASSERT_EQ(refs.size(), 4u);
  EXPECT_EQ(refs[0].slot, 0u);
  EXPECT_EQ(refs[1].slot, 0u);
  EXPECT_EQ(refs[2].slot, 1u);
  EXPECT_EQ(refs[2].sheet, "Sheet2");
  EXPECT_EQ(refs[2].range, *cellwright_core::addr::RangeRef::parse("B2:C3"));
  EXPECT_EQ(refs[3].slot, 2u);
  EXPECT_EQ(refs[0].start, 1u);
  EXPECT_EQ(refs[0].end, 3u);
  EXPECT_EQ(refs[3].start, 22u);
  EXPECT_EQ(refs[3].end, 24u);
  // An unclosed text literal leaves the whole formula without references, even the A1 in front of
  // it.
  EXPECT_TRUE(editor::formula_refs("=A1&\"open").empty());
  // Nine distinct references: the ninth takes the first colour again.
  const auto nine = editor::formula_refs("=A1+A2+A3+A4+A5+A6+A7+A8+A9");
  ASSERT_EQ(nine.size(), 9u);
  EXPECT_EQ(nine[7].slot, 7u);
  EXPECT_EQ(nine[8].slot, 0u);
  // Inside a text literal and in function names nothing is a reference.
  EXPECT_TRUE(editor::formula_refs("=\"A1\"&LOG10(2)").empty());
}

TEST(EditorText, FunctionListOffersNamesByPrefixAndAcceptOpensTheCall) {
  const auto& names = formula_bar::function_names();
  std::vector<std::string> all_su;
  for (const auto& n : names)
    if (n.starts_with("SU")) all_su.push_back(n);
  // The expected list is cut to the limit as well. Taking the smaller size matters, since resizing
  // a shorter list up would pad it with empty names.
  all_su.resize(std::min(all_su.size(), editor::kMaxCandidates));
  EditState su = entry("=su");
  su.update_autocomplete(names);
  EXPECT_EQ(su.candidates, all_su);
  EXPECT_FALSE(su.candidates.empty());
  // More than twelve names begin with S: the list stops at twelve.
  EditState s = entry("=s");
  s.update_autocomplete(names);
  EXPECT_EQ(s.candidates.size(), editor::kMaxCandidates);
  // Nothing is offered for a name already complete, for a number, or for text that is not a
  // formula.
  for (const char* none : {"=VLOOKUP", "=1", "=A1+2", "su"}) {
    EditState e = entry(none);
    e.update_autocomplete(names);
    EXPECT_TRUE(e.candidates.empty()) << none;
  }
  EditState vlo = entry("=VLO");
  vlo.update_autocomplete(names);
  ASSERT_EQ(vlo.candidates.size(), 1u);
  ASSERT_TRUE(vlo.accept_autocomplete());
  EXPECT_EQ(vlo.text, "=VLOOKUP(");
  // The caret lands behind the opening parenthesis, ready for the first argument: "=VLOOKUP(" is
  // nine characters long.
  EXPECT_EQ(vlo.caret, 9u);
}

// A blank text between Apricot and Apple doesn't end the search, so both still match "ap" and
// nothing is offered. Text typed in full, such as "apple", has nothing left to complete.
TEST(EditorText, ColumnCompletionNeedsOneMatchIgnoringCase) {
  struct Case {
    std::vector<const char*> above;
    const char* typed;
    std::optional<std::string> want;
  };
  // The nearest cell above is visited first and gives the suggestion its letter case.
  for (const Case& c : std::vector<Case>{{{"Apple", "apricot"}, "ap", std::nullopt},
                                         {{"Apricot", "", "Apple"}, "ap", std::nullopt},
                                         {{"APPLE", "Apple"}, "app", "Apple"},
                                         {{"120", "Apple"}, "12", std::nullopt},
                                         {{"1,25 kg"}, "1,2", "1,25 kg"},
                                         {{"Apple"}, "apple", std::nullopt}}) {
    cellwright_model::sheet::Sheet s("S");
    std::uint32_t row = 0;
    for (const char* text : c.above)
      s.set_value(row++, 2, cellwright_core::value::Value::text(text));
    // The loop has left row just below the last text, so the completion is asked for the first
    // free cell of the column.
    EXPECT_EQ(editor::column_completion(s, row, 2, c.typed), c.want) << c.typed;
  }
}

TEST(EditorText, F4CyclesTheAnchoringOfTheReferenceAtTheCaret) {
  struct Case {
    const char* text;
    std::size_t caret;
    const char* want;
    std::size_t caret_after;  // the end of the new reference
  };
  // The order is A1, $A$1, A$1, $A1 and back to A1. Each corner of a range steps on its own:
  // $A$1:B$2 becomes A$1:$B2. The caret may also touch the edge of a reference, as in "B7" at 0,
  // and no equals sign is needed.
  for (const Case& c : std::vector<Case>{{"=$B$2+C3", 3, "=B$2+C3", 4},
                                         {"=$B$2+C3", 7, "=$B$2+$C$3", 10},
                                         {"=A1", 3, "=$A$1", 5},
                                         {"=A$1", 3, "=$A1", 4},
                                         {"=$A1", 2, "=A1", 3},
                                         {"=Sheet1!A1:B2", 13, "=Sheet1!$A$1:$B$2", 17},
                                         {"=Sheet1!$A$1:B$2", 10, "=Sheet1!A$1:$B2", 15},
                                         {"B7", 0, "$B$7", 4}}) {
    const auto got = editor::cycle_reference(c.text, c.caret);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(got->first, c.want) << c.text;
    EXPECT_EQ(got->second, c.caret_after) << c.text;
  }
  // Caret 4 touches only the function name, so there is no reference to change.
  EXPECT_FALSE(editor::cycle_reference("=SUM(1,2)", 4));
  EXPECT_FALSE(editor::cycle_reference("", 0));
}

class SpanishFixture : public ::testing::Test {
 protected:
  testing::Headless h;
  // Looked up anew at each call, so a helper used after a command works on the document's current
  // workbook.
  const cellwright_model::workbook::Workbook& wb() { return *h.app.active_doc()->workbook; }
  // The row picks the cell in column A the text is meant for, because the cell's format affects
  // the result.
  formula_locale::Canonical canonical(std::string_view typed, std::uint32_t row = 0) {
    return formula_locale::canonical(typed, true, wb(), 0, row, 0);
  }
};

TEST_F(SpanishFixture, CommitsInTheCanonicalLanguage) {
  // A missing closing parenthesis is supplied, a decimal comma becomes a point, and "-A1" gains an
  // equals sign because it refers to a cell.
  for (auto [typed, stored] :
       std::initializer_list<std::pair<const char*, const char*>>{{"=SUMA(A1;B1)", "=SUM(A1,B1)"},
                                                                  {"=suma(a1;b1", "=SUM(A1,B1)"},
                                                                  {"1,5", "1.5"},
                                                                  {"12,5%", "12.5%"},
                                                                  {"-A1", "=-A1"}}) {
    const auto got = canonical(typed);
    ASSERT_TRUE(std::holds_alternative<std::string>(got)) << typed;
    EXPECT_EQ(std::get<std::string>(got), stored) << typed;
  }
  // These come back unchanged: a number with a grouping point, a plain negative number, which is
  // not made a formula, a word and a lone sign.
  for (const char* same : {"1.234,5", "-5", "hola", "+"})
    EXPECT_EQ(std::get<std::string>(canonical(same)), same);
  EXPECT_TRUE(std::holds_alternative<formula_locale::Error>(canonical("=SUMA(A1;*")));
  // The canonical language stores every text as typed.
  EXPECT_EQ(std::get<std::string>(formula_locale::canonical("=SUMA(A1;B1)", false, wb(), 0, 0, 0)),
            "=SUMA(A1;B1)");
}

TEST_F(SpanishFixture, TextCellsKeepTheTypedFormula) {
  auto r = h.app.session_run("home.numberFormat", R"({"range":"A3","format":"Text"})");
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << std::get<std::string>(r);
  // Row 2 is A3, just formatted as Text, so SUMA is not translated to SUM as it would be in an
  // ordinary cell.
  EXPECT_EQ(std::get<std::string>(canonical("=SUMA(A1)", 2)), "=SUMA(A1)");
}

TEST_F(SpanishFixture, DisplayNamesSignaturesAndUserFunctions) {
  EXPECT_EQ(formula_locale::display("=SUM(A1,B1)", true, wb(), 0), "=SUMA(A1;B1)");
  // The _xludf. prefix is hidden even with the Spanish flag off.
  EXPECT_EQ(formula_locale::display("=_xludf.MYFUNC(A1)", false, wb(), 0), "=MYFUNC(A1)");
  EXPECT_EQ(formula_locale::display_template("=SUM(", true, wb(), 0), "=SUMA(");
  EXPECT_EQ(formula_locale::completion_name("SUM", true, wb(), 0), "SUMA");
  EXPECT_EQ(formula_locale::completion_name("SUM", false, wb(), 0), "SUM");
  // The signature is found by either name, and its arguments are parted by semicolons, not commas.
  EXPECT_EQ(formula_locale::signature("SUMA", true), formula_locale::signature("SUM", true));
  const auto max = formula_locale::signature("MAX", true);
  ASSERT_TRUE(max);
  EXPECT_EQ(max->find(','), std::string::npos) << *max;
  EXPECT_NE(max->find(';'), std::string::npos) << *max;
  // Once the workbook has a name SUMA, completion offers SUM instead of the Spanish name. This
  // step comes last, since the name would change the earlier completion check.
  auto r = h.app.session_run("formulas.defineName", R"({"name":"SUMA","refersTo":"=Sheet!$A$1"})");
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << std::get<std::string>(r);
  EXPECT_EQ(formula_locale::completion_name("SUM", true, wb(), 0), "SUM");
}

// Cell and range addresses, in either letter case and with or without a sheet, go to the cells;
// another word defines a name.
TEST(NameBox, AddressesJumpAndOtherWordsNameTheSelection) {
  testing::Headless h;
  for (auto [typed, want] : std::initializer_list<std::pair<const char*, const char*>>{
           {"b5", "edit.goTo"},
           {"Sheet2!B5", "edit.goTo"},
           {"AB12", "edit.goTo"},
           {"C2:D9", "edit.goTo"},
           {"Sales", "formulas.defineName"}}) {
    EXPECT_EQ(formula_bar::name_box_command(h.app, typed), std::optional<std::string>(want))
        << typed;
  }
  // A fresh session stands on A1, which the box already shows, so neither that nor blanks give a
  // command.
  EXPECT_FALSE(formula_bar::name_box_command(h.app, "A1"));
  EXPECT_FALSE(formula_bar::name_box_command(h.app, "  "));
}

}  // namespace
}  // namespace cellwright_ui
