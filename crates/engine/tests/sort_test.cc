// Sorting blocks by values, custom lists, colours and case, with formulas, row records and
// objects following their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "cellwright_model/workbook.h"
#include "cmd/data/sort.h"
#include "engine_fixture.h"

namespace sort_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_model::workbook::Workbook;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Sorting : engine_fixture::Book {
  template <class F>
  void edit_book(F&& f) {
    Workbook wb(*doc().workbook);
    f(wb);
    doc().calc.rebuild(wb);
    auto snap = std::make_shared<Workbook>(std::move(wb));
    doc().calc.recalc_all(*snap);
    doc().workbook = snap;
  }
  std::string input(std::string_view cell) {
    auto r = RangeRef::parse(cell);
    return sheet().input_text(r->start.row, r->start.col);
  }
  std::vector<std::string> column(char col, int first, int last) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r)
      out.push_back(input(std::string(1, col) + std::to_string(r)));
    return out;
  }
  void fill(char col, int first, std::initializer_list<const char*> inputs) {
    int r = first;
    for (const char* in : inputs) {
      if (*in != 0) set(std::string(1, col) + std::to_string(r), in);
      ++r;
    }
  }
};

using Texts = std::vector<std::string>;

TEST_F(Sorting, ValueOrderWithBlanksLast) {
  fill('A', 1, {"10", "apple", "TRUE", "#N/A", ""});
  fill('B', 1, {"1", "2", "3", "4", "5"});
  EXPECT_EQ(ok(s, "data.sortDescending", R"({"range":"A1:B5"})"),
            Json::parse(R"({"sorted":"A1:B5"})"));
  EXPECT_EQ(column('A', 1, 5), (Texts{"#N/A", "TRUE", "apple", "10", ""}));
  EXPECT_EQ(column('B', 1, 5), (Texts{"4", "3", "2", "1", "5"}));
  ok(s, "data.sortAscending", R"({"range":"A1:B5"})");
  EXPECT_EQ(column('A', 1, 5), (Texts{"10", "apple", "TRUE", "#N/A", ""}));
  EXPECT_EQ(doc().undo.back().label, "Sort A to Z");
}

TEST_F(Sorting, ErrorsKeepTheirOrderAndCaseMatching) {
  fill('A', 1, {"#DIV/0!", "#N/A"});
  ok(s, "data.sortDescending", R"({"range":"A1:A2"})");
  EXPECT_EQ(column('A', 1, 2), (Texts{"#DIV/0!", "#N/A"}));
  fill('C', 1, {"Apple", "apple"});
  ok(s, "data.sort", R"({"range":"C1:C2","header":false,"keys":[{"column":"C"}]})");
  EXPECT_EQ(column('C', 1, 2), (Texts{"Apple", "apple"}));
  ok(s, "data.sort",
     R"({"range":"C1:C2","header":false,"matchCase":true,"keys":[{"column":"C"}]})");
  EXPECT_EQ(column('C', 1, 2), (Texts{"apple", "Apple"}));
  ok(s, "data.sort",
     R"({"range":"C1:C2","header":false,"matchCase":true,"keys":[{"column":"C","order":"desc"}]})");
  EXPECT_EQ(column('C', 1, 2), (Texts{"Apple", "apple"}));
}

// Matching case puts lower case first in every cased script, not only in ASCII and Latin-1.
TEST_F(Sorting, MatchCaseOrdersLowerCaseFirstBeyondLatin1) {
  const std::pair<const char*, const char*> pairs[] = {
      {"Žluva", "žluva"}, {"Źdźbło", "źdźbło"}, {"Żaba", "żaba"},   {"Ābols", "ābols"},
      {"Ĺad", "ĺad"},     {"Ŋa", "ŋa"},         {"Σίτος", "σίτος"}, {"Жук", "жук"},
      {"Ђак", "ђак"},     {"Արև", "արև"},
  };
  for (const auto& [upper, lower] : pairs) {
    fill('C', 1, {upper, lower});
    ok(s, "data.sort",
       R"({"range":"C1:C2","header":false,"matchCase":true,"keys":[{"column":"C"}]})");
    EXPECT_EQ(column('C', 1, 2), (Texts{lower, upper})) << upper;
    ok(s, "data.sort",
       R"({"range":"C1:C2","header":false,"matchCase":true,"keys":[{"column":"C","order":"desc"}]})");
    EXPECT_EQ(column('C', 1, 2), (Texts{upper, lower})) << upper;
  }
}

TEST_F(Sorting, CustomListsAndKeysOutsideTheBlock) {
  fill('A', 1, {"low", "7", "HIGH", "zzz", "Medium"});
  ok(s, "data.sort",
     R"({"range":"A1:A5","header":false,"keys":[{"column":0,"customList":["High","Medium",3,"Low"]}]})");
  EXPECT_EQ(column('A', 1, 5), (Texts{"HIGH", "Medium", "low", "7", "zzz"}));
  // The key column lies outside the block: it orders the rows and stays put.
  fill('C', 1, {"c", "a", "b"});
  fill('E', 1, {"3", "1", "2"});
  ok(s, "data.sort", R"({"range":"C1:C3","header":false,"keys":[{"column":"E"}]})");
  EXPECT_EQ(column('C', 1, 3), (Texts{"a", "b", "c"}));
  EXPECT_EQ(column('E', 1, 3), (Texts{"3", "1", "2"}));
}

TEST_F(Sorting, HeaderGuessAndClampedColumn) {
  fill('A', 1, {"Name", "b", "a"});
  fill('B', 1, {"Score", "2", "1"});
  fill('C', 1, {"Key", "1", "2"});
  // "Z" clamps to column C; the header (text over numbers) stays.
  EXPECT_EQ(ok(s, "data.sortDescending", R"({"range":"A1:C3","column":"Z"})"),
            Json::parse(R"({"sorted":"A2:C3"})"));
  EXPECT_EQ(column('A', 1, 3), (Texts{"Name", "a", "b"}));
  // A sorted block changes no cell but still answers.
  const auto before = doc().workbook;
  EXPECT_EQ(ok(s, "data.sortDescending", R"({"range":"A1:C3","column":"C"})"),
            Json::parse(R"({"sorted":"A2:C3"})"));
  EXPECT_EQ(doc().workbook->sheet(0)->cells.diff(before->sheet(0)->cells).size(), 0u);
}

// The first row of an AutoFilter holds its buttons: a block that starts there keeps that row
// as its header, also when the header and its column are all texts and alike in weight, for
// the quick sorts and for a sort whose keys leave the header to be guessed; and the block
// around a cell of the list starts there, leaving out a title right above it.
TEST_F(Sorting, AnAutoFiltersButtonRowStaysItsHeader) {
  struct Case {
    const char* command;
    const char* params;
    Texts column;
  };
  const Case cases[] = {
      {"data.sortAscending", R"({"column":"A"})", {"Fruit", "apple", "fig", "pear"}},
      {"data.sortDescending", R"({"column":"A"})", {"Fruit", "pear", "fig", "apple"}},
      {"data.sort",
       R"({"range":"A1:B4","keys":[{"column":"A"}]})",
       {"Fruit", "apple", "fig", "pear"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ok(s, "edit.clearAll", R"({"range":"A1:D9"})");
    if (sheet().autofilter) ok(s, "data.filter");
    fill('A', 1, {"Fruit", "pear", "apple", "fig"});
    fill('B', 1, {"Shop", "north", "south", "west"});
    ok(s, "selection.set", R"({"cell":"A2"})");
    ok(s, "data.filter");
    ASSERT_TRUE(sheet().autofilter);
    ok(s, c.command, c.params);
    EXPECT_EQ(column('A', 1, 4), c.column);
  }
  // A title right above the button row touches the list but is no row of it.
  ok(s, "data.filter");
  ok(s, "edit.clearAll", R"({"range":"A1:D9"})");
  fill('A', 1, {"Stock", "Fruit", "pear", "apple", "fig"});
  fill('B', 2, {"Shop", "north", "south", "west"});
  ok(s, "data.filter", R"({"range":"A2:B5"})");
  ok(s, "selection.set", R"({"cell":"B4"})");
  EXPECT_EQ(ok(s, "data.sortAscending", R"({"column":"A"})"), Json::parse(R"({"sorted":"A3:B5"})"));
  EXPECT_EQ(column('A', 1, 5), (Texts{"Stock", "Fruit", "apple", "fig", "pear"}));
  EXPECT_EQ(column('B', 3, 5), (Texts{"south", "west", "north"}));
  // Also from the button row itself.
  ok(s, "selection.set", R"({"cell":"A2"})");
  EXPECT_EQ(ok(s, "data.sortDescending", R"({"column":"A"})"),
            Json::parse(R"({"sorted":"A3:B5"})"));
  EXPECT_EQ(column('A', 1, 5), (Texts{"Stock", "Fruit", "pear", "fig", "apple"}));
  ok(s, "selection.set", R"({"cell":"B4"})");
  ok(s, "data.sortAscending", R"({"column":"A"})");
  // Rows typed under the filter's range since it was set are sorted with it.
  fill('A', 6, {"date"});
  fill('B', 6, {"east"});
  EXPECT_EQ(ok(s, "data.sortDescending", R"({"column":"A"})"),
            Json::parse(R"({"sorted":"A3:B6"})"));
  EXPECT_EQ(column('A', 1, 6), (Texts{"Stock", "Fruit", "pear", "fig", "date", "apple"}));
  ok(s, "edit.clearAll", R"({"range":"A1:D9"})");
  fill('A', 1, {"Fruit", "pear", "apple", "fig"});
  fill('B', 1, {"Shop", "north", "south", "west"});
  // Without the filter the same block guesses no header, as before.
  ok(s, "data.filter");
  ASSERT_FALSE(sheet().autofilter);
  ok(s, "data.sortAscending", R"({"range":"A1:B4","column":"A"})");
  EXPECT_EQ(column('A', 1, 4), (Texts{"apple", "fig", "Fruit", "pear"}));
}

// A list filtered to apple and then sorted shows the apples and only them: a row the filter
// hid does not come into view at a shown position, nor an apple go out of view at a hidden
// one; rows hidden by hand under a filter without criteria stay as they were.
TEST_F(Sorting, AFilteredListShowsWhatItsCriteriaPassAfterASort) {
  struct Case {
    const char* command;
    const char* params;
  };
  const Case cases[] = {
      {"data.sortDescending", R"({"column":"B"})"},
      {"data.sortAscending", R"({"column":"C"})"},
      {"data.sort", R"({"range":"A1:C7","header":true,"keys":[{"column":"B","order":"desc"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ok(s, "edit.clearAll", R"({"range":"A1:D9"})");
    if (sheet().autofilter) ok(s, "data.filter");
    fill('A', 1, {"Fruit", "apple", "pear", "apple", "kiwi", "apple", "pear"});
    fill('B', 1, {"Qty", "1", "2", "3", "4", "5", "6"});
    fill('C', 1, {"Shop", "f", "e", "d", "c", "b", "a"});
    ok(s, "selection.set", R"({"cell":"B2"})");
    ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})");
    ASSERT_TRUE(sheet().autofilter);
    ok(s, c.command, c.params);
    std::vector<std::string> shown, hidden;
    for (std::uint32_t r = 1; r <= 6; ++r) {
      const auto it = sheet().rows.find(r);
      const bool off = it != sheet().rows.end() && it->second.hidden;
      (off ? hidden : shown).push_back(input("A" + std::to_string(r + 1)));
    }
    EXPECT_EQ(shown, (Texts{"apple", "apple", "apple"}));
    EXPECT_EQ(hidden.size(), 3u);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), "apple"), 0);
  }
  // A filter with no criteria leaves a row hidden by hand hidden, at its place.
  ok(s, "data.filter");
  ok(s, "data.filter");
  ASSERT_TRUE(sheet().autofilter && sheet().autofilter->criteria.empty());
  edit_book([](Workbook& wb) { wb.sheet_mut(0)->rows[3].hidden = true; });
  ok(s, "data.sortAscending", R"({"column":"B"})");
  ASSERT_TRUE(sheet().rows.count(3));
  EXPECT_TRUE(sheet().rows.at(3).hidden);
  EXPECT_EQ(std::count_if(sheet().rows.begin(), sheet().rows.end(),
                          [](const auto& r) { return r.second.hidden; }),
            1);
}

// Sort and Filter from an empty cell with nothing around it have no list to work on: each is
// refused with Excel's words, leaving the sheet, its filter and the dialogs alone. A lone
// filled cell is a list of one.
TEST_F(Sorting, AnEmptyCellAloneIsNoList) {
  const char* msg =
      "This can't be applied to the selected range. Select a single cell in a range and try again.";
  fill('A', 1, {"Fruit", "pear", "apple"});
  struct Case {
    const char* command;
    const char* params;
  };
  const Case cases[] = {
      {"data.sortAscending", "{}"},
      {"data.sortDescending", "{}"},
      {"data.sort", R"({"keys":[{"column":"C"}]})"},
      {"data.sort", "{}"},
      {"data.filter", "{}"},
      {"data.filterBy", R"({"column":"C","values":["x"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    ok(s, "selection.set", R"({"cell":"C5"})");
    s.ui_requests.clear();
    EXPECT_EQ(fails(s, c.command, c.params), msg);
    EXPECT_FALSE(sheet().autofilter);
    EXPECT_TRUE(s.ui_requests.empty());
  }
  EXPECT_EQ(column('A', 1, 3), (Texts{"Fruit", "pear", "apple"}));
  // Given a range, the command does as told; a filled cell alone takes a filter.
  ok(s, "data.filter", R"({"range":"C5"})");
  ASSERT_TRUE(sheet().autofilter);
  ok(s, "data.filter");
  set("C5", "x");
  ok(s, "selection.set", R"({"cell":"C5"})");
  EXPECT_EQ(ok(s, "data.filter")["range"], "C5");
}

TEST_F(Sorting, FormulasMoveWithRelativeParts) {
  fill('A', 2, {"4", "3", "2", "1"});
  set("B2", "=A2*2");
  set("C2", "=$A$2*2");
  set("D5", "=A2");
  ok(s, "data.sort", R"({"range":"A2:D5","header":false,"keys":[{"column":"A"}]})");
  EXPECT_EQ(input("B5"), "=A5*2");
  EXPECT_EQ(input("C5"), "=$A$2*2");
  EXPECT_EQ(input("D2"), "=#REF!");
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"B5"})")["value"], 8);
}

TEST_F(Sorting, TwoKeysWithTiesKindsAndTolerance) {
  // Column A: numbers with ties (0.1+0.2 equals 0.3 within the comparison's tolerance), a
  // text, an empty cell; column B breaks ties in descending order.
  fill('A', 1, {"2", "1", "2", "1", "x", "", "0.3", "=0.1+0.2"});
  fill('B', 1, {"5", "6", "7", "8", "9", "10", "1", "2"});
  ok(s, "data.sort",
     R"({"range":"A1:B8","header":false,"keys":[{"column":"A"},{"column":"B","order":"desc"}]})");
  EXPECT_EQ(column('B', 1, 8), (Texts{"2", "1", "8", "6", "7", "5", "9", "10"}));
  // Descending on the first key keeps the empty cell last and equal rows in their order.
  ok(s, "data.sort", R"({"range":"A1:B8","header":false,"keys":[{"column":"A","order":"desc"}]})");
  EXPECT_EQ(column('B', 1, 8), (Texts{"9", "7", "5", "8", "6", "2", "1", "10"}));
}

TEST_F(Sorting, RowRecordsAndAnchors) {
  fill('A', 1, {"3", "2", "1"});
  edit_book([](Workbook& wb) {
    auto* sh = wb.sheet_mut(0);
    sh->rows[0].size = 50.0f;
    sh->rows[0].custom = true;
    sh->rows[2].hidden = true;
    cellwright_model::features::Chart c;
    c.id = 1;
    c.anchor.cell = CellRef(0, 0);
    c.anchor.height = 30.0f;  // inside row 1 (50 high)
    sh->charts = {c};
  });
  ok(s, "data.sort", R"({"range":"A1:A3","header":false,"keys":[{"column":"A"}]})");
  EXPECT_EQ(column('A', 1, 3), (Texts{"1", "2", "3"}));
  ASSERT_TRUE(sheet().rows.count(2));
  EXPECT_EQ(sheet().rows.at(2).size, 50.0f);
  // The hidden state stays with the position: row 3 is still hidden, row 1 is not.
  EXPECT_TRUE(sheet().rows.at(2).hidden);
  const auto first = sheet().rows.find(0);
  EXPECT_TRUE(first == sheet().rows.end() || (!first->second.hidden && !first->second.size));
  EXPECT_EQ(sheet().charts[0].anchor.cell, CellRef(2, 0));
  EXPECT_FLOAT_EQ(sheet().charts[0].anchor.height, 30.0f);
}

TEST_F(Sorting, RefusalsAndTheDialog) {
  fill('A', 1, {"2", "1"});
  edit_book([](Workbook& wb) { wb.sheet_mut(0)->merges = {*RangeRef::parse("A2:B2")}; });
  const auto before = doc().workbook;
  EXPECT_EQ(fails(s, "data.sortAscending", R"({"range":"A1:B2"})"),
            "To do this, all the merged cells need to be the same size.");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(
      fails(s, "data.sort", R"({"range":"A1:B2","orientation":"columns","keys":[{"row":0}]})"),
      "invalid parameters for `data.sort`: sort key row must be 1 or greater");
  Json many = Json::array();
  for (int i = 0; i < 65; ++i) many.push_back({{"column", "A"}});
  EXPECT_EQ(fails(s, "data.sort", Json({{"range", "A1:A2"}, {"keys", many}}).dump()),
            "invalid parameters for `data.sort`: too many sort levels (64 max)");
  EXPECT_EQ(fails(s, "data.sort", R"({"range":"A1:XFD1048576","keys":[{"column":"A"}]})"),
            "invalid parameters for `data.sort`: range too large");
  EXPECT_TRUE(ok(s, "data.sort", R"({"range":"A1:A2","keys":[]})").is_null());
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].text, "sort");
  EXPECT_EQ(Json::parse(*s.ui_requests[0].payload),
            Json::parse(R"({"range":"A1:A2","header":false})"));
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(Sorting, ColumnsOrientationAndColourKeys) {
  set("A1", "c");
  set("B1", "a");
  set("C1", "b");
  set("A2", "3");
  set("B2", "1");
  set("C2", "2");
  ok(s, "data.sort",
     R"({"range":"A1:C2","header":false,"orientation":"columns","keys":[{"row":1}]})");
  EXPECT_EQ(input("A1"), "a");
  EXPECT_EQ(input("A2"), "1");
  EXPECT_EQ(input("C1"), "c");
  edit_book([](Workbook& wb) {
    auto red = wb.styles.get(0);
    red.fill.pattern = cellwright_model::style::PatternType::Solid;
    red.fill.fg = cellwright_model::style::Color::rgb(0xFF0000);
    auto blue = red;
    blue.fill.fg = cellwright_model::style::Color::rgb(0x0000FF);
    const auto r = wb.styles.intern(red), b = wb.styles.intern(blue);
    auto* sh = wb.sheet_mut(0);
    sh->cells.set(4, 0,
                  cellwright_model::cell::Cell(cellwright_core::value::Value::number(1.0), {}, r));
    sh->cells.set(5, 0,
                  cellwright_model::cell::Cell(cellwright_core::value::Value::number(2.0), {}, 0));
    sh->cells.set(6, 0,
                  cellwright_model::cell::Cell(cellwright_core::value::Value::number(3.0), {}, b));
  });
  ok(s, "data.sort",
     R"({"range":"A5:A7","header":false,"keys":[{"column":"A","by":"cellColor"}]})");
  EXPECT_EQ(column('A', 5, 7), (Texts{"3", "1", "2"}));  // blue, red, then no fill
}

TEST(CaseOrder, LowercaseFirstAtTheFirstCaseDifference) {
  using cellwright_engine::cmd::data::case_order;
  EXPECT_LT(case_order("apple", "Apple"), 0);
  EXPECT_GT(case_order("Apple", "apple"), 0);
  EXPECT_EQ(case_order("apple", "apple"), 0);
  EXPECT_LT(case_order("\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"), 0);  // été before Été
}

}  // namespace sort_test
