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
  // Numbers and percentages are recognised; a piece starting with "=" stays text.
  set("A5", "12%,=1+2,001");
  ok(s, "data.textToColumns", R"({"range":"A5","delimiters":[","],"destination":"C5"})");
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"C5"})")["value"], 0.12);
  EXPECT_EQ(input("D5"), "=1+2");
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"D5"})")["value"], "=1+2");
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"E5"})")["value"], 1);
  // A split that would run past the last column is refused and changes nothing.
  set("A7", "a,b,c");
  const auto before = doc().workbook;
  EXPECT_EQ(fails(s, "data.textToColumns", R"({"range":"A7","delimiters":[","],"destination":"XFC7"})"),
            "The split text doesn't fit on the sheet at this destination.");
  EXPECT_EQ(doc().workbook, before);
}

}  // namespace data_tools_test
