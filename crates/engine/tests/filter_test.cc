// The AutoFilter commands, the row evaluation, custom conditions, wildcards and the drop-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "cellwright_core/compare.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/workbook.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

#include "cellwright_engine/fill.h"
#include "cmd/data/filter.h"
#include "cmd/edit/edit.h"
#include "engine_fixture.h"

namespace filter_test {

namespace fill = cellwright_engine::fill;

using cellwright_core::value::Value;
using cellwright_engine::cmd::data::custom_ok;
using cellwright_engine::cmd::data::filter_values;
using cellwright_engine::cmd::edit::wildcard;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Filter : engine_fixture::Book {
  // Column A holds a header and the given inputs below it.
  void column(const std::vector<const char*>& inputs, const char* col = "A") {
    set(std::string(col) + "1", "Head");
    int r = 2;
    for (const char* in : inputs) {
      if (*in) set(std::string(col) + std::to_string(r), in);
      ++r;
    }
  }
  bool hidden(std::uint32_t row1) {
    auto it = sheet().rows.find(row1 - 1);
    return it != sheet().rows.end() && it->second.hidden;
  }
  // The shown rows of 2..last, as one-based numbers.
  std::vector<int> shown(int last) {
    std::vector<int> out;
    for (int r = 2; r <= last; ++r) {
      if (!hidden(static_cast<std::uint32_t>(r))) out.push_back(r);
    }
    return out;
  }
};

TEST_F(Filter, ToggleInstallsOnTheRegionAndRemovesShowingFilteredRows) {
  column({"1", "2", "3"});
  set("B1", "x");
  EXPECT_EQ(ok(s, "data.filter"), Json::parse(R"({"filter":true,"range":"A1:B4"})"));
  EXPECT_EQ(doc().undo.back().label, "Filter");
  EXPECT_EQ(ok(s, "data.filterBy", R"({"column":"A","custom":{"op":">","value":"1"}})"),
            Json::parse(R"({"hiddenRows":1})"));
  EXPECT_TRUE(hidden(2));
  EXPECT_EQ(doc().undo.back().label, "Filter Column");
  EXPECT_EQ(ok(s, "data.filter"), Json::parse(R"({"filter":false})"));
  EXPECT_FALSE(hidden(2));
  EXPECT_FALSE(sheet().autofilter.has_value());
}

// On a protected sheet the AutoFilter is used only when its owner allowed it: otherwise each
// filter command is refused with the protection message, and the buttons and rows stay.
TEST_F(Filter, AProtectedSheetFiltersOnlyWhenItsOwnerAllowedIt) {
  column({"1", "2", "3"});
  ok(s, "data.filter");
  ok(s, "data.filterBy", R"({"column":"A","values":["1","2"]})");
  ASSERT_EQ(shown(4), (std::vector<int>{2, 3}));
  struct Step {
    const char* command;
    const char* params;
    std::vector<int> shown_when_allowed;
  };
  const Step steps[] = {
      {"data.filterBy", R"({"column":"A","values":["3"]})", {4}},
      {"data.reapply", "{}", {4}},
      {"data.clearFilter", "{}", {2, 3, 4}},
      {"data.filter", "{}", {2, 3, 4}},
  };
  ok(s, "review.protectSheet");
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    EXPECT_EQ(fails(s, step.command, step.params),
              "The cell or chart you're trying to change is on a protected sheet.");
    EXPECT_TRUE(sheet().autofilter.has_value());
    EXPECT_EQ(shown(4), (std::vector<int>{2, 3}));
  }
  ok(s, "review.protectSheet", R"({"autofilter":true})");
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    ok(s, step.command, step.params);
    EXPECT_EQ(shown(4), step.shown_when_allowed);
  }
  EXPECT_FALSE(sheet().autofilter.has_value());
}

TEST_F(Filter, HeaderRowSelectionExtendsDownTheBlock) {
  for (int r = 1; r <= 20; ++r) {
    for (const char* c : {"A", "B", "C", "D"})
      set(std::string(c) + std::to_string(r), std::to_string(r));
  }
  ok(s, "selection.set", R"({"range":"A1:D1"})");
  EXPECT_EQ(ok(s, "data.filter"), Json::parse(R"({"filter":true,"range":"A1:D20"})"));
  // With an explicit one-row range nothing is extended.
  ok(s, "data.filter");
  EXPECT_EQ(ok(s, "data.filter", R"({"range":"A1:D1"})"),
            Json::parse(R"({"filter":true,"range":"A1:D1"})"));
}

TEST_F(Filter, InsideATableTheButtonsFlip) {
  column({"1", "2"});
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  cellwright_model::features::Table t;
  t.name = "T1";
  t.range = *cellwright_core::addr::RangeRef::parse("A1:A3");
  t.header_row = true;
  t.filter_button = true;
  t.filter.emplace_back(0, cellwright_model::features::FilterCriterion{
                               cellwright_model::features::filter_criterion::Values{{"1"}, false}});
  wb->sheet_mut(0)->tables.push_back(t);
  wb->sheet_mut(0)->rows[2].hidden = true;
  doc().workbook = wb;
  EXPECT_EQ(ok(s, "data.filter"), Json());
  EXPECT_FALSE(sheet().tables[0].filter_button);
  EXPECT_TRUE(sheet().tables[0].filter.empty());
  // The rows the table's criteria hid come back with the buttons gone.
  EXPECT_FALSE(hidden(3));
  EXPECT_FALSE(sheet().autofilter.has_value());
}

// A table of fruit A1:B6 (header, four rows, a totals row) with the active cell inside it.
struct TableFilter : Filter {
  void SetUp() override {
    Filter::SetUp();
    column({"apple", "pear", "apple", "fig"});
    set("B1", "Qty");
    set("B2", "1");
    set("B3", "2");
    set("B4", "3");
    set("B5", "4");
    ok(s, "selection.set", R"({"cell":"A1"})");
    ok(s, "insert.table", R"({"range":"A1:B5"})");
    ok(s, "table.totalRow");
    ok(s, "selection.set", R"({"cell":"B3"})");
  }
  const cellwright_model::features::Table& table() { return sheet().tables.at(0); }
};

TEST_F(TableFilter, FilterByInsideATableFiltersTheTableItself) {
  ASSERT_EQ(table().range.a1(), "A1:B6");
  EXPECT_EQ(ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})"),
            Json::parse(R"({"hiddenRows":2})"));
  // The criterion is the table's, on its first column; no sheet filter lies over the table.
  EXPECT_FALSE(sheet().autofilter.has_value());
  ASSERT_EQ(table().filter.size(), 1u);
  EXPECT_EQ(table().filter[0].first, 0u);
  EXPECT_EQ(shown(6), (std::vector<int>{2, 4, 6}));  // the totals row stays
  EXPECT_TRUE(sheet().is_row_filtered(2));
  // The header's drop-down lists the table's column under its criterion; the totals row's
  // text is no entry.
  using V = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(filter_values(*doc().workbook, 0, 0, 0), (V{{"apple", true}, {"fig", false}, {"pear", false}}));
  // A second column's criterion is added beside the first.
  ok(s, "data.filterBy", R"({"column":1,"custom":{"op":">","value":"2"}})");
  EXPECT_EQ(shown(6), (std::vector<int>{4, 6}));
  EXPECT_EQ(table().filter.size(), 2u);

  // Undo takes back one criterion at a time; redo brings it back with its hidden rows.
  ok(s, "edit.undo");
  EXPECT_EQ(table().filter.size(), 1u);
  EXPECT_EQ(shown(6), (std::vector<int>{2, 4, 6}));
  ok(s, "edit.undo");
  EXPECT_TRUE(table().filter.empty());
  EXPECT_EQ(shown(6), (std::vector<int>{2, 3, 4, 5, 6}));
  ok(s, "edit.redo");
  ok(s, "edit.redo");
  EXPECT_EQ(table().filter.size(), 2u);
  EXPECT_EQ(shown(6), (std::vector<int>{4, 6}));

  // Reapply sees changed data; Clear empties the table's criteria and shows its rows.
  set("A5", "apple");
  ok(s, "selection.set", R"({"cell":"A2"})");
  ok(s, "data.reapply");
  EXPECT_EQ(shown(6), (std::vector<int>{4, 5, 6}));
  ok(s, "data.clearFilter");
  EXPECT_TRUE(table().filter.empty());
  EXPECT_TRUE(table().filter_button);
  EXPECT_EQ(shown(6), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_FALSE(sheet().autofilter.has_value());
}

TEST_F(TableFilter, SortingAFilteredTableKeepsItsCriteriaTrue) {
  ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})");
  ASSERT_EQ(shown(6), (std::vector<int>{2, 4, 6}));
  // By Qty descending the rows become fig 4, apple 3, pear 2, apple 1: the apples are rows 3
  // and 5 now, and they are the ones shown.
  ok(s, "data.sort", R"({"range":"A1:B5","header":true,"keys":[{"column":"B","order":"desc"}]})");
  EXPECT_EQ(shown(6), (std::vector<int>{3, 5, 6}));
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"A3"})")["value"], "apple");
  ok(s, "edit.undo");
  EXPECT_EQ(shown(6), (std::vector<int>{2, 4, 6}));
}

TEST_F(TableFilter, OutsideTheTableTheSheetFilterIsUsedAndTableColumnsAreChecked) {
  // A column past the table's columns is refused, as for the sheet's filter.
  EXPECT_EQ(fails(s, "data.filterBy", R"({"column":"C","values":["x"]})"),
            "column outside the filter range");
  EXPECT_TRUE(table().filter.empty());
  // Away from the table the command keeps to the sheet's own AutoFilter.
  set("E1", "H");
  set("E2", "1");
  set("E3", "2");
  ok(s, "selection.set", R"({"cell":"E1"})");
  ok(s, "data.filterBy", R"({"column":"E","values":["2"]})");
  ASSERT_TRUE(sheet().autofilter.has_value());
  EXPECT_EQ(sheet().autofilter->range.a1(), "E1:E3");
  EXPECT_TRUE(table().filter.empty());
  EXPECT_TRUE(hidden(2));
}

TEST_F(Filter, CriteriaOfFilterBy) {
  struct Case {
    std::vector<const char*> inputs;
    const char* params;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {{"apple", "Apple", "APPLE", "pear", ""}, R"({"column":"A","values":["apple"]})", {2, 3, 4}},
      {{"apple", "pear", ""}, R"({"column":"A","values":["apple"],"blanks":true})", {2, 4}},
      {{"10", "11", "x"}, R"({"column":0,"values":[10]})", {2}},
      {{"5", "11", "abc", "12"}, R"({"column":"A","custom":{"op":">","value":"10"}})", {3, 5}},
      {{"apple", "Avocado", "banana", "2"},
       R"({"column":"A","custom":{"op":"=","value":"a*"}})",
       {2, 3}},
      {{"apple", "", "x"}, R"({"column":"A","custom":{"op":"contains","value":""}})", {2, 3, 4}},
      {{"4", "5", "8", "9"},
       R"({"column":"A","custom":{"op":">=","value":"5","op2":"<=","value2":"8"}})",
       {3, 4}},
      {{"4", "5", "8", "9"},
       R"({"column":"A","custom":{"op":">=","value":"5","op2":"<=","value2":"8","and":false}})",
       {2, 3, 4, 5}},
      {{"5", "9", "9", "3"}, R"({"column":"A","top":{"count":2}})", {3, 4}},
      {{"5", "9", "9", "3"}, R"({"column":"A","top":{"count":1,"bottom":true}})", {5}},
      {{"1", "2", "3", "t"}, R"({"column":"A","aboveAverage":true})", {4}},
      {{"1", "2", "3", "t"}, R"({"column":"A","aboveAverage":false})", {2}},
      {{"apple", "x"}, R"({"column":"A","custom":{"op":"<>","value":"ap?le"}})", {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    s.close_document(s.active);
    s.new_workbook();
    column(c.inputs);
    ok(s, "data.filter", "{\"range\":\"A1:A" + std::to_string(c.inputs.size() + 1) + "\"}");
    ok(s, "data.filterBy", c.params);
    EXPECT_EQ(shown(static_cast<int>(c.inputs.size()) + 1), c.shown);
  }
}

TEST_F(Filter, TopPercentCountsCeilingOfItems) {
  std::vector<std::string> in;
  for (int i = 1; i <= 25; ++i) in.push_back(std::to_string(i));
  set("A1", "n");
  for (int i = 0; i < 25; ++i) set("A" + std::to_string(i + 2), in[i]);
  ok(s, "data.filter", R"({"range":"A1:A26"})");
  ok(s, "data.filterBy", R"({"column":"A","top":{"count":10,"percent":true}})");
  EXPECT_EQ(shown(26), (std::vector<int>{24, 25, 26}));  // K = ceil(25 * 10 / 100) = 3
}

TEST_F(Filter, FormattedNumberMatchesByItsOwnText) {
  column({"10", "11"});
  ok(s, "home.numberFormat", R"({"range":"A2","code":"0.00"})");
  ok(s, "data.filter", R"({"range":"A1:A3"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["10"]})");
  EXPECT_EQ(shown(3), (std::vector<int>{2}));
}

// Rows are decided by the text each cell shows: equal values under different number formats
// show different texts, and with formulas shown a formula shows its own text.
TEST_F(Filter, ShownTextsDecidePerStyleAndFormula) {
  column({"10", "10", "'10", "abc", "ABC", "TRUE", "", "=5*2", "7", "a*c"});
  ok(s, "home.numberFormat", R"({"range":"A2","code":"0.00"})");
  ok(s, "data.filter", R"({"range":"A1:A11"})");
  struct Case {
    const char* criterion;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {R"({"column":"A","custom":{"op":"=","value":"10.00"}})", {2, 3, 9}},
      {R"({"column":"A","custom":{"op":"beginsWith","value":"10."}})", {2}},
      {R"({"column":"A","custom":{"op":">","value":"9","op2":"<","value2":"11"}})", {2, 3, 9}},
      {R"({"column":"A","custom":{"op":"<>","value":"a~*c"}})", {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {R"({"column":"A","values":["abc","7"]})", {5, 6, 10}},
      {R"({"column":"A","values":["10.00"]})", {2}},
  };
  for (const auto& c : cases) {
    ok(s, "data.filterBy", c.criterion);
    EXPECT_EQ(shown(11), c.shown) << c.criterion;
  }
  ok(s, "formulas.showFormulas");
  ok(s, "data.filterBy", R"({"column":"A","custom":{"op":"beginsWith","value":"="}})");
  EXPECT_EQ(shown(11), (std::vector<int>{9}));
  ok(s, "data.filterBy", R"({"column":"A","values":["=5*2"]})");
  EXPECT_EQ(shown(11), (std::vector<int>{9}));
}

TEST_F(Filter, RemovalClearAndReapply) {
  column({"1", "2", "3"});
  ok(s, "data.filter", R"({"range":"A1:A4"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["2"]})");
  EXPECT_EQ(shown(4), (std::vector<int>{3}));
  // The column alone removes its criterion.
  EXPECT_EQ(ok(s, "data.filterBy", R"({"column":"A"})"), Json::parse(R"({"hiddenRows":0})"));
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
  ok(s, "data.filterBy", R"({"column":"A","values":["2"]})");
  // Reapply sees changed data; clear shows every data row, also one hidden by hand.
  set("A2", "2");
  EXPECT_EQ(ok(s, "data.reapply"), Json());
  EXPECT_EQ(doc().undo.back().label, "Reapply");
  EXPECT_EQ(shown(4), (std::vector<int>{2, 3}));
  ok(s, "home.hideRows", R"({"rows":"3:3"})");
  EXPECT_EQ(ok(s, "data.clearFilter"), Json());
  EXPECT_EQ(doc().undo.back().label, "Clear");
  EXPECT_EQ(shown(4), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(sheet().autofilter.has_value());
}

TEST_F(Filter, WithoutAFilterClearAndReapplyChangeNothing) {
  const auto before = doc().workbook;
  EXPECT_EQ(ok(s, "data.clearFilter"), Json());
  EXPECT_EQ(ok(s, "data.reapply"), Json());
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(Filter, FilterByRefusals) {
  column({"1", "2"});
  const std::size_t undo = doc().undo.size();
  // A refused first filterBy leaves no filter behind.
  const auto bare = doc().workbook;
  EXPECT_EQ(fails(s, "data.filterBy", "{}"),
            "invalid parameters for `data.filterBy`: missing `column`");
  EXPECT_EQ(doc().workbook, bare);
  EXPECT_EQ(doc().undo.size(), undo);
  // The first filterBy installs the filter on the selection's region.
  EXPECT_EQ(ok(s, "data.filterBy", R"({"column":"A","values":["1"]})"),
            Json::parse(R"({"hiddenRows":1})"));
  EXPECT_EQ(sheet().autofilter->range.a1(), "A1:A3");
  EXPECT_EQ(doc().undo.size(), undo + 1);  // installing and filtering undo as one step
  const auto before = doc().workbook;
  EXPECT_EQ(fails(s, "data.filterBy", R"({"values":["1"]})"),
            "invalid parameters for `data.filterBy`: missing `column`");
  EXPECT_EQ(fails(s, "data.filterBy", R"({"column":-1})"),
            "invalid parameters for `data.filterBy`: missing `column`");
  EXPECT_EQ(fails(s, "data.filterBy", R"({"column":"C"})"), "column outside the filter range");
  EXPECT_EQ(fails(s, "data.filterBy", R"({"column":3})"), "column outside the filter range");
  EXPECT_EQ(fails(s, "data.filterBy", R"({"column":18446744073709551615})"),
            "column outside the filter range");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().undo.size(), undo + 1);
}

TEST_F(Filter, DropDownValuesInDisplayOrder) {
  column({"2", "b", "B", "TRUE", "", "1"});
  ok(s, "data.filter", R"({"range":"A1:A7"})");
  const auto entries = filter_values(*doc().workbook, 0, 0);
  std::vector<std::string> texts;
  for (const auto& [t, checked] : entries) {
    texts.push_back(t);
    EXPECT_TRUE(checked);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "B", "b", "TRUE", "(Blanks)"}));
  ok(s, "data.filterBy", R"({"column":"A","values":["b","1"]})");
  const auto after = filter_values(*doc().workbook, 0, 0);
  ASSERT_EQ(after.size(), 6u);
  EXPECT_TRUE(after[0].second);   // 1
  EXPECT_FALSE(after[1].second);  // 2
  EXPECT_TRUE(after[3].second);   // b
  EXPECT_FALSE(after[5].second);  // blanks not asked for
  EXPECT_TRUE(filter_values(*doc().workbook, 3, 0).empty());
}

// The drop-down as its plain description has it: every row's entry filed in an ordered map
// under (kind, number in millionths, lowered text, shown text), the first entry of a key kept.
std::vector<std::pair<std::string, bool>> plain_drop_down(const cellwright_model::workbook::Workbook& wb,
                                                          std::uint32_t last_row,
                                                          const std::vector<std::string>& wanted,
                                                          bool blanks) {
  const auto& sheet = *wb.sheet(0);
  using Key = std::tuple<int, std::int64_t, std::string, std::string>;
  std::map<Key, std::pair<std::string, bool>> entries;
  for (std::uint32_t r = 1; r <= last_row; ++r) {
    const Value v = sheet.value(r, 0);
    const std::string shown =
        v.is_empty() ? "(Blanks)" : cellwright_engine::display::cell_text(wb, sheet, r, 0);
    bool on = v.is_empty() ? blanks : wanted.empty();
    for (const auto& w : wanted)
      on = on || plv_base::ascii::iequal(w, shown);
    Key key;
    if (v.is_number()) {
      const double m = std::trunc(v.as_number() * 1e6);
      key = Key{0, m >= 9.2e18 ? INT64_MAX : m <= -9.2e18 ? INT64_MIN : static_cast<std::int64_t>(m),
                "", shown};
    } else if (v.is_text()) {
      std::string low;
      for (char32_t c : cellwright_core::value::text_key(v.as_text())) plv_base::utf8::append(low, c);
      key = Key{1, 0, low, shown};
    } else if (v.is_bool()) {
      key = Key{2, v.as_bool() ? 1 : 0, "", shown};
    } else if (v.is_empty()) {
      key = Key{9, 0, "", shown};
    } else {
      key = Key{3, 0, v.display(), shown};
    }
    entries.try_emplace(key, shown, on);
  }
  std::vector<std::pair<std::string, bool>> out;
  for (auto& [key, entry] : entries) out.push_back(entry);
  return out;
}

// A mixed column: repeated and near-equal numbers under three formats, texts differing only in
// case (accented and dotted capitals among them), Booleans, errors and blanks.
TEST(DropDown, MatchesThePlainOrderedMapOnAMixedColumn) {
  cellwright_model::workbook::Workbook wb;
  auto& sheet = *wb.sheet_mut(0);
  cellwright_model::style::Style whole, percent;
  whole.num_fmt = "0";
  percent.num_fmt = "0.0%";
  const cellwright_model::style::StyleId styles[] = {0, wb.styles.intern(whole),
                                                     wb.styles.intern(percent)};
  const char* texts[] = {"apple", "Apple", "APPLE", "\xC3\x89mile", "\xC3\xA9mile", "emile",
                         "\xC4\xB0stanbul", "istanbul", "b", "B", "1", "", " x", "zz"};
  const Value others[] = {Value::boolean(true), Value::boolean(false),
                          Value::error(cellwright_core::value::CellError::Div0),
                          Value::error(cellwright_core::value::CellError::NA), Value()};
  std::mt19937 rng(7);
  const std::uint32_t last = 140000;  // long enough to be listed in stretches
  sheet.set_value(0, 0, Value::text("Head"));
  for (std::uint32_t r = 1; r <= last; ++r) {
    const std::uint32_t pick = rng() % 10;
    Value v;
    if (pick < 4) {
      const double numbers[] = {1, 1.4, 1.6, -0.0, 0, 1.0000001, 1.0000002, -2.5, 1e300, 0.25};
      v = Value::number(numbers[rng() % 10]);
    } else if (pick < 8) {
      v = Value::text(texts[rng() % std::size(texts)]);
    } else {
      v = others[rng() % std::size(others)];
    }
    if (!v.is_empty()) sheet.set_cell(r, 0, cellwright_model::cell::Cell(v, {}, styles[rng() % 3]));
  }
  namespace f = cellwright_model::features;
  sheet.autofilter = f::AutoFilter{{{0, 0}, {last, 0}}, {}};
  const auto all = filter_values(wb, 0, 0);
  EXPECT_EQ(all, plain_drop_down(wb, last, {}, true));
  // "1" once for 1 and 1.0000001 (one millionth apart at most, so one place), once for 1.4
  // under the format "0" and once for the text.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& e) { return e.first == "1"; }), 3);
  EXPECT_EQ(all.back(), (std::pair<std::string, bool>{"(Blanks)", true}));
  // A value list, matched without regard to ASCII case, and without blanks.
  const std::vector<std::string> wanted = {"APPLE", "1", "140.0%", "true", "#n/a", "\xC3\xA9MILE"};
  f::FilterCriterion crit;
  crit.kind = f::FilterCriterion::Values{wanted, false};
  sheet.autofilter->criteria = {{0, crit}};
  const auto some = filter_values(wb, 0, 0);
  EXPECT_EQ(some, plain_drop_down(wb, last, wanted, false));
  EXPECT_GT(std::count_if(some.begin(), some.end(), [](const auto& e) { return e.second; }), 4);
}

TEST_F(Filter, ShownFormulasAreEntriesOfTheirOwn) {
  column({"=1+1", "2", "=1+1", "=2"});
  ok(s, "data.filter", R"({"range":"A1:A5"})");
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& e : filter_values(*doc().workbook, 0, 0)) out.push_back(e.first);
    return out;
  };
  EXPECT_EQ(texts(), std::vector<std::string>{"2"});
  const_cast<cellwright_model::sheet::Sheet&>(sheet()).show_formulas = true;
  EXPECT_EQ(texts(), (std::vector<std::string>{"2", "=1+1", "=2"}));
}

TEST(CustomOk, Conditions) {
  struct Case {
    Value v;
    const char* shown;
    const char* op;
    const char* operand;
    bool want;
  };
  const Case cases[] = {
      {Value::number(11), "11", ">", "10", true},
      {Value::number(10), "10", ">", "10", false},
      {Value::number(10), "10", ">=", "10", true},
      {Value::text("abc"), "abc", ">", "10", false},  // a text never orders against a number
      {Value::text("b"), "b", ">", "a", true},
      {Value::text("B"), "B", "=", "b", true},
      {Value::text("Apple pie"), "Apple pie", "beginsWith", "apple", true},
      {Value::text("Apple pie"), "Apple pie", "endsWith", "PIE", true},
      {Value::text("Apple pie"), "Apple pie", "notContains", "le p", false},
      {Value::text("x"), "x", "whatever", "y", true},
      {Value::number(0.5), "50%", "=", "50%", true},
      {Value::text("a*b"), "a*b", "=", "a~*b", true},
      {Value::text("axb"), "axb", "=", "a~*b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + " " + c.op + " " + c.operand);
    EXPECT_EQ(custom_ok(c.v, c.shown, c.op, c.operand), c.want);
  }
}

TEST(Wildcard, WholeTextMatches) {
  struct Case {
    const char* pattern;
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"a*", "Apple", true},   {"*e", "apple", true},   {"a?p*", "apple", true},
      {"*pl*", "apple", true}, {"*x*", "apple", false}, {"", "", true},
      {"", "a", false},        {"*", "", true},         {"a*b*c", "abc", true},
      {"a*b*c", "acb", false}, {"ab*ab", "ab", false},  {"*ab*ab*", "xabyab", true},
      {"?", "é", true},        {"~?", "?", true},       {"~?", "a", false},
      {"a**b", "ab", true},    {"*aab", "aaab", true},  {"ÄB*", "äbc", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
    EXPECT_EQ(wildcard(fill::apply_case(c.text, 2), fill::apply_case(c.pattern, 2)), c.want);
  }
  // A segment longer than one machine word and a text of many near matches.
  const std::string seg(70, 'a');
  EXPECT_TRUE(wildcard(std::string(100, 'a') + "b", "*" + seg + "b*"));
  EXPECT_FALSE(wildcard(std::string(20000, 'a'), "*" + seg + "b*"));
}

}  // namespace filter_test
