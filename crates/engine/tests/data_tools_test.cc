// Remove duplicates and text to columns.
#include <gtest/gtest.h>

#include "cmd/data/tools.h"
#include "engine_fixture.h"

namespace data_tools_test {

using cellwright_core::addr::RangeRef;
using cellwright_engine::cmd::data::split_delimited;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
using Texts = std::vector<std::string>;

struct Tools : engine_fixture::Book {
  std::string input(std::string_view cell) {
    auto r = RangeRef::parse(cell);
    return sheet().input_text(r->start.row, r->start.col);
  }
  void rows(std::initializer_list<std::pair<const char*, const char*>> list, int first = 1) {
    int r = first;
    for (const auto& [a, b] : list) {
      if (*a) set("A" + std::to_string(r), a);
      if (*b) set("B" + std::to_string(r), b);
      ++r;
    }
  }
};

TEST_F(Tools, RemoveDuplicatesKeepsFirstOccurrences) {
  rows({{"Name", "N"}, {"x", "1"}, {"X", "1"}, {"y", "2"}, {"x", "1"}});
  EXPECT_EQ(ok(s, "data.removeDuplicates", R"({"range":"A1:B5","header":true})"),
            Json::parse(R"({"removed":2,"remaining":2})"));
  EXPECT_EQ(input("A2"), "x");
  EXPECT_EQ(input("A3"), "y");
  EXPECT_EQ(input("B3"), "2");
  EXPECT_EQ(input("A4"), "");
  EXPECT_EQ(input("B5"), "");
  EXPECT_EQ(doc().undo.back().label, "Remove Duplicates");
}

TEST_F(Tools, RemoveDuplicatesColumnsAndFormulas) {
  rows({{"a", "1"}, {"a", "2"}, {"b", "3"}, {"b", "=A4"}}, 2);
  set("C1", "h");
  // Only column A is compared; the kept rows carry column B along.
  EXPECT_EQ(ok(s, "data.removeDuplicates", R"({"range":"A2:B5","header":false,"columns":["A"]})"),
            Json::parse(R"({"removed":2,"remaining":2})"));
  EXPECT_EQ(input("B3"), "3");
  // An empty column list makes every key equal.
  rows({{"1", ""}, {"1.0", ""}, {"2", ""}}, 10);
  EXPECT_EQ(ok(s, "data.removeDuplicates", R"({"range":"A10:A12","header":false,"columns":[]})"),
            Json::parse(R"({"removed":2,"remaining":1})"));
  // A formula that moves up a row keeps pointing at the same relative place.
  rows({{"p", "5"}, {"p", "6"}, {"q", "=B21*2"}}, 20);
  ok(s, "data.removeDuplicates", R"({"range":"A20:A22","header":false})");
  EXPECT_EQ(input("A21"), "q");
  EXPECT_EQ(input("B21"), "6");  // column B is outside the block: it stays
}

// The block's rows either move as whole rows of the store (nothing else on them) or cell by
// cell (a cell beside the block keeps them apart): both give the same sheet, the formulas
// that move keep their relative places, readers outside the block are recalculated, and the
// undo puts back every cell.
TEST_F(Tools, RemoveDuplicatesWholeRowsAndCellByCell) {
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "a cell beside the block" : "whole rows");
    SetUp();
    rows({{"p", "5"}, {"P", "6"}, {"q", "7"}, {"p", "8"}, {"r", "9"}}, 20);
    for (int r = 20; r <= 24; ++r) set("C" + std::to_string(r), "=B" + std::to_string(r) + "*2");
    if (beside) set("F21", "keep");
    set("H1", "=SUM(B20:B24)");
    set("H2", "=C21");
    set("H3", "=COUNTA(A20:A24)");
    const auto before = doc().workbook;
    EXPECT_EQ(
        ok(s, "data.removeDuplicates", R"({"range":"A20:C24","header":false,"columns":["A"]})"),
        Json::parse(R"({"removed":2,"remaining":3})"));
    const std::vector<std::pair<const char*, const char*>> expect = {
        {"A20", "p"},      {"B20", "5"}, {"C20", "=B20*2"}, {"A21", "q"},      {"B21", "7"},
        {"C21", "=B21*2"}, {"A22", "r"}, {"B22", "9"},      {"C22", "=B22*2"}, {"A23", ""},
        {"C23", ""},       {"A24", ""},  {"C24", ""}};
    for (const auto& [cell, text] : expect) EXPECT_EQ(input(cell), text) << cell;
    EXPECT_EQ(input("F21"), beside ? "keep" : "");
    EXPECT_EQ(value("C21"), 14);
    EXPECT_EQ(value("H1"), 21);
    EXPECT_EQ(value("H2"), 14);
    EXPECT_EQ(value("H3"), 3);
    EXPECT_EQ(sheet().cells.len(), before->sheet(0)->cells.len() - 6);
    ok(s, "edit.undo");
    EXPECT_EQ(doc().workbook, before);
    EXPECT_EQ(value("H1"), 35);
  }
}

// Rows compare by their shown texts without case: numbers formatted alike are equal, and so
// are a number and the text it shows; a row that repeats none stays.
TEST_F(Tools, RemoveDuplicatesComparesShownTexts) {
  rows({{"1", "Ab"},
        {"1.2", "aB"},
        {"'1", "ab"},
        {"2", "ab"},
        {"", "ab"},
        {"", "ab"},
        {"TRUE", ""},
        {"true", ""}});
  ok(s, "home.numberFormat", R"({"range":"A1:A2","code":"0"})");
  EXPECT_EQ(ok(s, "data.removeDuplicates", R"({"range":"A1:B8","header":false})"),
            Json::parse(R"({"removed":4,"remaining":4})"));
  const std::vector<std::pair<const char*, const char*>> expect = {
      {"A1", "1"}, {"A2", "2"}, {"A3", ""}, {"B3", "ab"}, {"A4", "TRUE"}, {"A5", ""}, {"B5", ""}};
  for (const auto& [cell, text] : expect) EXPECT_EQ(input(cell), text) << cell;
}

TEST(SplitDelimited, QualifiersAndConsecutiveDelimiters) {
  const Texts comma{","};
  EXPECT_EQ(split_delimited("a,b,,c", comma, false, "\""), (Texts{"a", "b", "", "c"}));
  EXPECT_EQ(split_delimited("a,b,,c", comma, true, "\""), (Texts{"a", "b", "c"}));
  EXPECT_EQ(split_delimited(",a", comma, true, "\""), (Texts{"", "a"}));
  EXPECT_EQ(split_delimited("x,\"y,z\",w", comma, false, "\""), (Texts{"x", "y,z", "w"}));
  EXPECT_EQ(split_delimited("\"a\"\"b\",c", comma, false, "\""), (Texts{"a\"b", "c"}));
  EXPECT_EQ(split_delimited("a,b", {"\t"}, false, "\""), (Texts{"a,b"}));
}

TEST_F(Tools, TextToColumns) {
  struct Case {
    const char* params;
    const char* text;
    Texts pieces;
  };
  const Case cases[] = {
      {R"({"range":"A1","fixedWidths":[3,6]})", "abcdefgh", {"abc", "def", "gh"}},
      {R"({"range":"A1","fixedWidths":[6,3]})", "abcdefgh", {"abcdef", "", "defgh"}},
      {R"({"range":"A1","fixedWidths":[3,20]})", "abcd", {"abc", "d"}},
      {R"({"range":"A1","delimiters":[";"],"other":"|"})", "a;b|c", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    set("A1", c.text);
    for (const char* col : {"B1", "C1", "D1"}) set(col, "old");
    ok(s, "data.textToColumns", c.params);
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(input(std::string(1, static_cast<char>('A' + i)) + "1"), c.pieces[i]) << c.params;
    }
  }
  // Every piece goes through the rule typing follows: numbers, percentages and dates are
  // recognised, "=" and a sign before a reference make formulas, an apostrophe keeps text, and a
  // formula that cannot be entered stays text without failing the split.
  set("A3", "4");
  struct Piece {
    const char* cell;
    Json formula;  // the formula the cell holds, or null
    const char* shown;
  };
  s.clock_ms = 1709596800000.0;  // 2024-03-05: a day and month alone fall in the session's year
  set("A5", "12%,=1+2,001,-A3,+A3*2,'=1+2,3/14,=SUM(1;,TRUE,-5,kept");
  set("J5", "old");
  ok(s, "data.textToColumns", R"({"range":"A5","delimiters":[","],"destination":"C5"})");
  const Piece pieces[] = {
      {"C5", nullptr, "12%"},    {"D5", "=1+2", "3"},        {"E5", nullptr, "1"},
      {"F5", "=-A3", "-4"},      {"G5", "=+A3*2", "8"},      {"H5", nullptr, "=1+2"},
      {"I5", nullptr, "14-Mar"}, {"J5", nullptr, "=SUM(1;"}, {"K5", nullptr, "TRUE"},
      {"L5", nullptr, "-5"},     {"M5", nullptr, "kept"},
  };
  for (const auto& p : pieces) {
    const Json got = ok(s, "cell.get", Json{{"cell", p.cell}}.dump());
    EXPECT_EQ(got["formula"], p.formula) << p.cell;
    EXPECT_EQ(got["text"], p.shown) << p.cell;
  }
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"I5"})")["value"], 45365);  // 14 March 2024
  // A split that would run past the last column is refused and changes nothing.
  set("A7", "a,b,c");
  const auto before = doc().workbook;
  EXPECT_EQ(
      fails(s, "data.textToColumns", R"({"range":"A7","delimiters":[","],"destination":"XFC7"})"),
      "The split text doesn't fit on the sheet at this destination.");
  EXPECT_EQ(doc().workbook, before);
}

}  // namespace data_tools_test
