// The AutoFilter commands, the row evaluation, custom conditions, wildcards and the drop-down.
#include <gtest/gtest.h>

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
  EXPECT_TRUE(hidden(3));  // switching the buttons off shows nothing
  EXPECT_FALSE(sheet().autofilter.has_value());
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
