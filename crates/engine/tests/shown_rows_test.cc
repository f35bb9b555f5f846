// Commands that write into a selection over a filtered list change the rows the list shows
// and leave the rows its filter hides as they were; rows hidden by hand are written like any
// other. Undo gives back the sheet exactly and redo the command's outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cellwright_model/workbook.h"
#include "engine_fixture.h"

namespace shown_rows_test {

using engine_fixture::Json;
using engine_fixture::ok;

// A list in A1:B7: fruit names over quantities 1 to 6. Filtered to "apple", rows 3, 5 and 7
// (pear, kiwi, pear) are hidden; the same rows hidden by hand instead leave no filter.
struct ShownRows : engine_fixture::Book {
  enum class Hidden { ByFilter, ByHand };

  void list(Hidden how) {
    set("A1", "Fruit");
    set("B1", "Qty");
    const char* fruit[] = {"apple", "pear", "apple", "kiwi", "apple", "pear"};
    for (int i = 0; i < 6; ++i) {
      set("A" + std::to_string(i + 2), fruit[i]);
      set("B" + std::to_string(i + 2), std::to_string(i + 1));
    }
    set("D1", "x");
    if (how == Hidden::ByFilter) {
      ok(s, "data.filter", R"({"range":"A1:B7"})");
      ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})");
    } else {
      for (const char* r : {"3:3", "5:5", "7:7"}) ok(s, "home.hideRows", Json{{"rows", r}}.dump());
    }
    for (std::uint32_t row : {2u, 4u, 6u}) ASSERT_FALSE(hidden(row)) << row;
    for (std::uint32_t row : {3u, 5u, 7u}) {
      ASSERT_TRUE(hidden(row)) << row;
      ASSERT_EQ(sheet().is_row_filtered(row - 1), how == Hidden::ByFilter) << row;
    }
  }
  bool hidden(std::uint32_t row1) {
    auto it = sheet().rows.find(row1 - 1);
    return it != sheet().rows.end() && it->second.hidden;
  }
  // What column B's cell of a one-based row holds: its value, formula and whole style.
  std::string cell_b(std::uint32_t row1) {
    const auto* c = sheet().cells.get(row1 - 1, 1);
    if (c == nullptr) return "(none)";
    const auto& style = doc().workbook->styles.get(c->style);
    return c->value.display() + "|" + (c->formula ? "f" : "") + "|" +
           (style.font.bold ? "bold" : "") + "|" +
           (style.borders.bottom.style == cellwright_model::style::BorderStyle::None ? ""
                                                                                     : "border");
  }
  std::map<std::uint32_t, std::string> column_b() {
    std::map<std::uint32_t, std::string> out;
    for (std::uint32_t r = 2; r <= 7; ++r) out[r] = cell_b(r);
    return out;
  }
};

struct Case {
  const char* name;
  const char* command;
  const char* params;
  // The one-based rows of B2:B7 the command changes when rows 3, 5 and 7 are filtered out,
  // and when they are hidden by hand.
  std::vector<std::uint32_t> filtered, by_hand;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"Fill Down", "edit.fillDown", "{}", {4, 6}, {3, 4, 5, 6, 7}},
      {"Fill Range With Input", "range.fill", R"({"input":"9"})", {2, 4, 6}, {2, 3, 4, 5, 6, 7}},
      {"Clear Contents (Delete)", "edit.clearContents", "{}", {2, 4, 6}, {2, 3, 4, 5, 6, 7}},
      {"Clear All", "edit.clearAll", "{}", {2, 4, 6}, {2, 3, 4, 5, 6, 7}},
      {"Bold", "home.bold", "{}", {2, 4, 6}, {2, 3, 4, 5, 6, 7}},
      {"Borders", "home.borders", R"({"preset":"all"})", {2, 4, 6}, {2, 3, 4, 5, 6, 7}},
      {"Paste one cell into the selection", "edit.paste", "{}", {2, 4, 6}, {2, 3, 4, 5, 6, 7}},
  };
  return all;
}

void run_case(ShownRows& t, ShownRows::Hidden how, const Case& c) {
  SCOPED_TRACE(c.name);
  if (std::string_view(c.command) == "edit.paste") ok(t.s, "edit.copy", R"({"range":"D1"})");
  ok(t.s, "selection.set", R"({"range":"B2:B7","active":"B2"})");
  const auto before = t.column_b();
  ok(t.s, c.command, c.params);
  const auto after = t.column_b();
  const auto& changed = how == ShownRows::Hidden::ByFilter ? c.filtered : c.by_hand;
  for (std::uint32_t r = 2; r <= 7; ++r) {
    const bool expect = std::find(changed.begin(), changed.end(), r) != changed.end();
    EXPECT_EQ(after.at(r) != before.at(r), expect)
        << "row " << r << ": " << before.at(r) << " -> " << after.at(r);
  }
  ok(t.s, "edit.undo");
  EXPECT_EQ(t.column_b(), before) << "undo";
  ok(t.s, "edit.redo");
  EXPECT_EQ(t.column_b(), after) << "redo";
}

TEST_F(ShownRows, ASelectionOverAFilteredListWritesTheRowsItShows) {
  for (const Case& c : cases()) {
    s.new_workbook();
    list(Hidden::ByFilter);
    run_case(*this, Hidden::ByFilter, c);
  }
}

TEST_F(ShownRows, RowsHiddenByHandAreWrittenWithTheRest) {
  for (const Case& c : cases()) {
    s.new_workbook();
    list(Hidden::ByHand);
    run_case(*this, Hidden::ByHand, c);
  }
}

// A table's own filter hides rows the same way as a sheet's AutoFilter.
TEST_F(ShownRows, ATableFilterLeavesItsHiddenRowsAsTheyWere) {
  list(Hidden::ByHand);
  for (const char* r : {"3:3", "5:5", "7:7"}) ok(s, "home.unhideRows", Json{{"rows", r}}.dump());
  ok(s, "insert.table", R"({"range":"A1:B7"})");
  ok(s, "selection.set", R"({"cell":"B3"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})");
  ASSERT_EQ(sheet().tables.size(), 1u);
  ASSERT_FALSE(sheet().autofilter.has_value());
  for (std::uint32_t row : {3u, 5u, 7u}) ASSERT_TRUE(sheet().is_row_filtered(row - 1)) << row;
  ok(s, "selection.set", R"({"range":"B2:B7","active":"B2"})");
  ok(s, "range.fill", R"({"input":"9"})");
  EXPECT_EQ(value("B2"), 9);
  EXPECT_EQ(value("B4"), 9);
  EXPECT_EQ(value("B3"), 2);
  EXPECT_EQ(value("B7"), 6);
}

// The copy of a filtered list holds the rows it shows, one text line each.
TEST_F(ShownRows, ACopyOfAFilteredListHoldsItsShownRows) {
  list(Hidden::ByFilter);
  const Json copied = ok(s, "edit.copy", R"({"range":"A1:B7"})");
  ASSERT_TRUE(copied.contains("text")) << copied.dump();
  EXPECT_EQ(copied["text"], "Fruit\tQty\napple\t1\napple\t3\napple\t5\n");
}

}  // namespace shown_rows_test
