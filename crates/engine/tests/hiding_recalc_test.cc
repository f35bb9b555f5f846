// Commands that hide or show rows without writing a cell: SUBTOTAL and AGGREGATE, which skip
// hidden or filtered rows, must show what a full recalculation gives after each of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "engine_fixture.h"

namespace hiding_recalc_test {

using engine_fixture::ok;

struct Step {
  const char* id;
  const char* params;
};

struct HidingRecalc : engine_fixture::Book {
  // A1:B10 a filterable list (category, amount), E1:E5 totals over it.
  void list() {
    const char* cats[] = {"x", "y", "x", "z", "y", "x", "z", "y", "x"};
    set("A1", "Cat");
    set("B1", "Amount");
    for (int i = 0; i < 9; ++i) {
      set("A" + std::to_string(i + 2), cats[i]);
      set("B" + std::to_string(i + 2), std::to_string((i + 1) * 2 + (i % 3)));
    }
    set("E1", "=SUBTOTAL(109,B2:B10)");
    set("E2", "=SUBTOTAL(103,B2:B10)");
    set("E3", "=SUBTOTAL(9,B2:B10)");
    set("E4", "=AGGREGATE(9,5,B2:B10)");
    set("E5", "=AGGREGATE(9,6,B2:B10)");
  }
  // Every formula of A1:F40 whose shown value differs from a one-off evaluation of its text.
  std::vector<std::string> stale() {
    std::vector<std::string> out;
    const auto& wb = *doc().workbook;
    const auto& sh = *wb.sheet(0);
    for (std::uint32_t r = 0; r < 40; ++r) {
      for (std::uint32_t c = 0; c < 6; ++c) {
        const std::string text = sh.input_text(r, c);
        if (text.empty() || text[0] != '=') continue;
        const auto fresh = cellwright_calc::recalc::evaluate(wb, 0, r, c, text.substr(1));
        const auto shown = sh.value(r, c);
        if (!(fresh == shown)) {
          out.push_back(cellwright_core::addr::CellRef(r, c).a1() + " " + text);
        }
      }
    }
    return out;
  }
};

TEST_F(HidingRecalc, EveryHidingCommandLeavesTheTotalsOfAFullRecalculation) {
  // Each case is a sequence run on a fresh list; the check follows every step.
  const std::vector<std::vector<Step>> cases = {
      {{"data.filterBy", R"({"column":"A","values":["x"]})"}, {"data.clearFilter", "{}"}},
      {{"data.filterBy", R"({"column":"A","values":["x"]})"},
       {"cell.set", R"({"cell":"A3","input":"x"})"},
       {"data.reapply", "{}"}},
      {{"data.filterBy", R"({"column":"A","values":["y"]})"}, {"data.filter", "{}"}},
      {{"home.hideRows", R"({"rows":"3:4"})"}, {"home.unhideRows", R"({"rows":"2:10"})"}},
      {{"data.group", R"({"rows":"3:5"})"},
       {"data.hideDetail", R"({"rows":"3:5"})"},
       {"data.showDetail", R"({"rows":"3:5"})"},
       {"data.showLevels", R"({"rows":1})"},
       {"data.ungroup", R"({"rows":"3:5"})"}},
      {{"home.rowHeight", R"({"rows":"6:7","height":0})"},
       {"home.rowHeight", R"({"rows":"6:7","height":20})"}},
      {{"data.filterBy", R"({"column":"A","values":["x","z"]})"},
       {"data.sortDescending", R"({"range":"A1:B10","column":"B"})"},
       {"data.clearFilter", "{}"}},
      {{"home.hideRows", R"({"rows":"4:4"})"},
       {"data.removeDuplicates", R"({"range":"A1:B10","columns":["A"],"header":true})"}},
      {{"data.subtotal", R"({"range":"A1:B10","groupBy":"A","columns":["B"]})"},
       {"data.showLevels", R"({"rows":2})"},
       {"data.showLevels", R"({"rows":3})"}},
  };
  for (const auto& steps : cases) {
    s.new_workbook();
    list();
    std::string trail;
    for (const Step& st : steps) {
      trail += std::string(" ") + st.id;
      ok(s, st.id, st.params);
      EXPECT_EQ(stale(), std::vector<std::string>()) << "after" << trail;
    }
  }
}

TEST_F(HidingRecalc, ClearingAFilterShowsTheWholeTotal) {
  list();
  ok(s, "data.filterBy", R"({"column":"A","values":["z"]})");
  EXPECT_EQ(value("E2"), 2);
  ok(s, "data.clearFilter");
  EXPECT_EQ(value("E2"), 9);
  EXPECT_EQ(value("E1"), value("E3"));
}

}  // namespace hiding_recalc_test
