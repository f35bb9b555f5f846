// Data tables and scenarios through the session: the three table modes, their limits and
// refusals; scenarios added, replaced, shown, listed and deleted, and the hidden stash that
// keeps them with the workbook.
#include <gtest/gtest.h>

#include <string>

#include "cmd/whatif/whatif.h"
#include "engine_fixture.h"

namespace {

using engine_fixture::fails;
using engine_fixture::ok;
using Json = engine_fixture::Json;
using namespace cellwright_engine::cmd::whatif;

// Sends the parameters as JSON text through the session, so the tests below cover the parsing of
// the command as well as its arithmetic.
struct DataTable : engine_fixture::Book {
  Json table(const Json& p) { return ok(s, "data.dataTable", p.dump()); }
};

// The three layouts differ in where the formula sits: at the head of the body's column when inputs
// run down the left edge, at the start of its row when they run along the top, and in the corner
// when both edges hold inputs. The body is the range without its first row and first column.
TEST_F(DataTable, ColumnRowAndTwoVariableModes) {
  set("B1", "3");
  set("B2", "5");
  set("E2", "=B2*10");
  ok(s, "range.setValues", R"({"range":"D3","values":[[1],[2],[3],[4],[5],[6],[7],[8]]})");
  // An empty `rowInput` counts as not given, so the mode is column and not twoVariable.
  Json r = table({{"range", "D2:E10"}, {"columnInput", "B2"}, {"rowInput", ""}});
  // The whole reply is compared, so a key added to it later fails here. D2:E10 without its top row
  // and left column leaves E3:E10, which is 8 cells.
  EXPECT_EQ(r, Json({{"range", "E3:E10"}, {"cells", 8}, {"mode", "column"}, {"static", true}}));
  EXPECT_EQ(value("E3"), 10.0);
  EXPECT_EQ(value("E10"), 80.0);
  EXPECT_EQ(value("B2"), 5.0);  // the input itself never changes

  // A fresh workbook keeps the cells of the column case from feeding the next layout.
  s.new_workbook();
  set("B1", "3");
  ok(s, "range.setValues", R"({"range":"E2","values":[[1,2,3]]})");
  set("D3", "=B1+100");
  r = table({{"range", "D2:G3"}, {"rowInput", "B1"}});
  EXPECT_EQ(r["mode"], "row");
  EXPECT_EQ(r["range"], "E3:G3");
  // The edge value 1 stands in for the 3 in B1, which gives 1 + 100; the last column gives 3 +
  // 100.
  EXPECT_EQ(value("E3"), 101.0);
  EXPECT_EQ(value("G3"), 103.0);

  s.new_workbook();
  set("B1", "0");
  set("B2", "0");
  set("D2", "=B1*B2");
  ok(s, "range.setValues", R"({"range":"E2","values":[[1,2,3]]})");
  ok(s, "range.setValues", R"({"range":"D3","values":[[1],[2],[3],[4],[5],[6],[7],["x"]]})");
  // Values along the top go to `rowInput` and those down the left side go to `columnInput`. The
  // body is 8 rows by 3 columns, hence 24 cells.
  r = table({{"range", "D2:G10"}, {"rowInput", "B1"}, {"columnInput", "B2"}});
  EXPECT_EQ(r["mode"], "twoVariable");
  EXPECT_EQ(r["cells"], 24);
  EXPECT_EQ(value("G9"), 21.0);                           // B1 = 3 from G2, B2 = 7 from D9
  EXPECT_EQ(value("E10"), Json({{"error", "#VALUE!"}}));  // a text edge value is tried as text
  // A single undo takes back the whole table: the 24 cells were written as one step.
  ok(s, "edit.undo");
  EXPECT_TRUE(value("G9").is_null());
}

TEST_F(DataTable, RefusalsAndTheBodyLimit) {
  set("B2", "1");
  set("E2", "=B2");
  // The cases cover a missing input, a range with no body, a body over the limit, an input cell
  // inside the table (E5 lies in D2:E10), an input of more than one cell and a missing range.
  // D1:LI318 is 318 by 318, so its body is 317 × 317 = 100489 cells.
  const struct {
    Json params;
    const char* error;
  } cases[] = {
      {{{"range", "D2:E10"}}, "give `rowInput`, `columnInput` or both"},
      {{{"range", "D2:D10"}, {"columnInput", "B2"}},
       "the table needs at least two rows and two columns"},
      {{{"range", "D1:LI318"}, {"columnInput", "B2"}},
       "the table body is too large (100000 cells max)"},
      {{{"range", "D2:E10"}, {"columnInput", "E5"}}, "Input cell reference is not valid."},
      {{{"range", "D2:E10"}, {"columnInput", "B2:B3"}}, "`columnInput` is not a cell: `B2:B3`"},
      {{{"columnInput", "B2"}}, "missing `range`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    // Looks for the message anywhere in the error text, so a prefix in front of it doesn't matter.
    EXPECT_NE(fails(s, "data.dataTable", c.params.dump()).find(c.error), std::string::npos);
  }
  // The same address E5 is accepted when it is on another sheet, since it then lies outside the
  // table. Sheet 0 is made active again so that the plain range D2:E10 refers to the first sheet.
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(table({{"range", "D2:E10"}, {"columnInput", "Sheet2!E5"}})["cells"], 8);
  // A 316 by 316 body is computed (the 317 by 317 one above is refused).
  set("LH1", "=B2*2");
  set("D317", "21");
  const Json r = table({{"range", "D1:LH317"}, {"columnInput", "B2"}});
  // D to LH is 317 columns, so the body is 316 × 316 = 99856 cells. Columns with an empty head
  // count too, since LH1 is the one formula set on this top row.
  EXPECT_EQ(r["cells"], 99856);
  // The last row and column are checked because they prove the table was filled to its end: D317
  // holds 21 and the head doubles it.
  EXPECT_EQ(value("LH317"), 42.0);
}

struct Scenarios : engine_fixture::Book {
  Json add(const Json& p) { return ok(s, "data.scenarioAdd", p.dump()); }
  // With no sheet given the parameters are an empty object and the command applies its own
  // default. A test passes `*` to list across sheets.
  Json list(const char* sheet = nullptr) {
    return ok(s, "data.scenarioManager", sheet ? Json({{"sheet", sheet}}).dump() : "{}");
  }
};

TEST_F(Scenarios, AddReplaceShowAndDelete) {
  set("B2", "1");
  set("B4", "=1/0");
  // No `values` are given, so the cells' current contents are captured: the number 1, null for the
  // empty B3 and the error code for B4. The name loses its outer spaces, and the range comes back
  // as a list of single cells.
  Json r = add({{"name", " Best "}, {"changing", "B2:B4"}});
  EXPECT_EQ(r, Json({{"name", "Best"},
                     {"sheet", "Sheet1"},
                     {"changing", "B2,B3,B4"},
                     {"values", {1.0, nullptr, "#DIV/0!"}},
                     {"comment", ""}}));
  // Names are compared without regard to case, and a clash is refused unless `replace` is given.
  // The message quotes the name as it was just typed, not as it was stored.
  EXPECT_EQ(fails(s, "data.scenarioAdd", R"({"name":"best","changing":"B2"})"),
            "A scenario named 'best' already exists on this sheet.");
  add({{"name", "Worst"}, {"changing", "B2,C2"}, {"values", {"=A1*2", 7}}, {"comment", "low"}});
  // Replacing swaps the whole scenario, spelling and cells included: `Best` over B2:B4 becomes
  // `best` over B2 alone.
  add({{"name", "best"}, {"changing", "B2"}, {"values", {9}}, {"replace", true}});
  Json all = list();
  ASSERT_EQ(all["scenarios"].size(), 2u);
  EXPECT_EQ(all["scenarios"][0]["name"], "best");  // replaced in its place
  EXPECT_EQ(all["scenarios"][0]["changing"], "B2");
  set("A1", "4");
  // The lookup ignores case too. A1 is 4 by now, so the stored `=A1*2` gives 8 when it is written
  // to B2.
  ok(s, "data.scenarioShow", R"({"name":"WORST"})");
  EXPECT_EQ(value("B2"), 8.0);  // a text beginning with = becomes a formula
  EXPECT_EQ(ok(s, "cell.get", R"({"cell":"B2"})")["input"], "=A1*2");
  EXPECT_EQ(value("C2"), 7.0);
  EXPECT_EQ(ok(s, "data.scenarioDelete", R"({"name":"best"})"), Json({{"deleted", "best"}}));
  ok(s, "data.scenarioDelete", R"({"name":"worst"})");
  EXPECT_EQ(list(), Json({{"scenarios", Json::array()}}));
  // Deleting the last scenario also removes the defined name that holds the stash, so an empty
  // list leaves nothing behind in the workbook.
  for (const auto& n : doc().workbook->names) EXPECT_NE(n.name, "_cw_scenarios");
  // One undo reverses the second deletion alone, so `Worst` is back and `best` is still gone.
  ok(s, "edit.undo");
  EXPECT_EQ(list()["scenarios"].size(), 1u);
}

TEST_F(Scenarios, RefusalsAndCellLists) {
  // A name made of spaces is treated as missing, because trimming comes first. B2:C20 is 2 × 19 =
  // 38 cells, over the limit of 32. When values are given, their number has to equal the number of
  // cells.
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"changing":"B2"})", "missing `name`"},
      {R"({"name":"  ","changing":"B2"})", "missing `name`"},
      {R"({"name":"a"})", "missing `changing`"},
      {R"({"name":"a","changing":"B2,Sheet9!B3"})", "no sheet named `Sheet9`"},
      {R"({"name":"a","changing":"B2:C20"})", "too many cells (at most 32)"},
      {R"({"name":"a","changing":"B2","values":[1,2]})", "2 values for 1 changing cells"},
      {R"({"name":"a","changing":"B2?"})", "not a range: `B2?`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_NE(fails(s, "data.scenarioAdd", c.params).find(c.error), std::string::npos);
  }
  // One character over the limit of 255.
  EXPECT_NE(fails(s, "data.scenarioAdd",
                  (R"({"name":")" + std::string(256, 'n') + R"(","changing":"B2"})"))
                .find("the name is too long (255 characters max)"),
            std::string::npos);
  // Cells are taken row by row, and the second B2 is dropped because the range already supplied
  // it.
  EXPECT_EQ(add({{"name", "x"}, {"changing", "B2:C3,B2"}})["changing"], "B2,C2,B3,C3");
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  // The scenario belongs to the sheet of its cells, not to the active one. That is why the name
  // `x` is accepted a second time without `replace`.
  const Json r = add({{"name", "x"}, {"changing", "Sheet2!B2,Sheet2!B3"}});
  EXPECT_EQ(r["sheet"], "Sheet2");
  EXPECT_EQ(r["changing"], "B2,B3");
  // B2 has no prefix and so means the active sheet, which differs from Sheet2.
  EXPECT_NE(fails(s, "data.scenarioAdd", R"({"name":"y","changing":"B2,Sheet2!B3"})")
                .find("all cells must be on one sheet"),
            std::string::npos);
  // The same name on two sheets: the active sheet's is shown first.
  EXPECT_EQ(list("*")["scenarios"].size(), 2u);
  EXPECT_NE(fails(s, "data.scenarioShow", R"({"name":"nope"})").find("no scenario named `nope`"),
            std::string::npos);
}

TEST(ScenarioStash, LiteralsOfAtMost250CharactersReadBack) {
  // Quotes in the name and in a value, letters outside ASCII and a null value are the contents
  // most likely to be damaged by escaping on the way out and back.
  Scenario a{"Q\"uoted ünïcode", "Sheet1", "B2", Json::array({1.5, nullptr, "t\"x"}), ""};
  std::vector<Scenario> list;
  std::string long_comment(500, 'c');
  list.push_back(a);
  list.push_back(Scenario{"b", "S", "C3", Json::array({true}), long_comment});
  // The list goes through three functions: `encode_stash` writes the literals, `decode_stash`
  // joins them into JSON text again, and `scenarios_of_text` parses that. The 500-character
  // comment is longer than one literal can hold, so joining is tested too.
  const std::string stash = encode_stash(list);
  const std::string json = decode_stash(stash);
  const auto back = scenarios_of_text(json);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, a.name);
  EXPECT_EQ(back[0].values, a.values);
  EXPECT_EQ(back[1].comment, long_comment);
  // A 600-character list gives literals of 250, 250 and 100 characters.
  Scenario filler{"", "S", "A1", Json::array(), ""};
  const std::string empty_text = encode_stash({filler});
  // The length with an empty comment is measured first, and the comment is then padded up to
  // exactly 600. This works because `z` needs no escaping and adds one character to the JSON.
  const std::size_t base = decode_stash(empty_text).size();
  filler.comment = std::string(600 - base, 'z');
  const std::string six = encode_stash({filler});
  ASSERT_EQ(decode_stash(six).size(), 600u);
  std::vector<std::size_t> sizes;
  bool inside = false;
  std::size_t n = 0;
  // Walks the stash and records the length of the text between quotes; whatever stands between two
  // literals is passed over.
  for (std::size_t i = 0; i < six.size(); ++i) {
    if (six[i] == '"') {
      // A quote inside a literal is written twice. The pair counts as one character and doesn't
      // end the literal, so both are consumed here.
      if (inside && i + 1 < six.size() && six[i + 1] == '"') {
        ++n;
        ++i;
        continue;
      }
      if (inside) sizes.push_back(n);
      inside = !inside;
      n = 0;
    } else if (inside) {
      ++n;
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{250, 250, 100}));
  // Anything that is not the list reads as no scenarios.
  for (const char* bad : {"not json", "[{\"name\":1}]", "{}", "[{\"name\":\"a\"}]"})
    EXPECT_TRUE(scenarios_of_text(bad).empty()) << bad;
}

// D10 weighs its three inputs by 1, 10 and 100, so a wrong input shows up in its own digit of the
// result.
TEST_F(Scenarios, SummaryListsChangingAndResultCells) {
  set("B2", "1");
  set("B3", "2");
  set("B4", "3");
  set("D10", "=B2+B3*10+B4*100");
  add({{"name", "Low"}, {"changing", "B2:B3"}, {"values", {5, "15%"}}});
  add({{"name", "High"}, {"changing", "B3:B4"}, {"values", {"=A1", 9}}});
  // The two scenarios overlap in B3, so the summary has three changing cells, B2, B3 and B4, and
  // not four.
  const Json r = ok(s, "data.scenarioSummary", R"({"resultCells":"D10"})");
  EXPECT_EQ(r, Json({{"sheet", "Scenario Summary"},
                     {"scenarios", 2},
                     {"changingCells", 3},
                     {"resultCells", 1}}));
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  const auto& sh = sheet(1);
  // Reads a cell of the summary as its displayed text, so numbers, errors and text can be compared
  // alike. The parsed address is dereferenced unchecked and so has to be valid.
  const auto v = [&](const char* a1) {
    const auto c = *cellwright_core::addr::CellRef::parse(a1);
    return sh.value(c.row, c.col).display();
  };
  // Column B holds the labels, C the current values, and D and E the scenarios in list order. Rows
  // 5 to 7 are the changing cells and row 9 is the result cell.
  EXPECT_EQ(v("B2"), "Scenario Summary");
  EXPECT_EQ(v("D3"), "Low");
  EXPECT_EQ(v("E3"), "High");
  EXPECT_EQ(v("B5"), "$B$2");
  EXPECT_EQ(v("B7"), "$B$4");
  EXPECT_EQ(v("D5"), "5");
  EXPECT_EQ(v("D6"), "0.15");  // typed 15% is the number 0.15
  EXPECT_EQ(v("D7"), "3");     // Low has no value for B4: the current one
  // High leaves B2 alone, so its column shows the current 1.
  EXPECT_EQ(v("E5"), "1");
  EXPECT_EQ(v("E6"), "=A1");  // shown as text, never a formula
  EXPECT_EQ(v("B8"), "Result Cells:");
  EXPECT_EQ(v("B9"), "$D$10");
  // The current values give 1 + 2·10 + 3·100 = 321.
  EXPECT_EQ(v("C9"), "321");
  EXPECT_EQ(v("D9"), "306.5");    // 5 + 0.15·10 + 3·100
  EXPECT_EQ(v("E9"), "#VALUE!");  // the text =A1 times 10
  EXPECT_EQ(v("B11").substr(0, 6), "Notes:");
  ok(s, "sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(value("D10"), 321.0);  // the document never saw the scenarios' values
  // Result cells may be left out. The first summary's sheet name is taken, so the new one gets a
  // number.
  EXPECT_EQ(ok(s, "data.scenarioSummary", "{}")["sheet"], "Scenario Summary 2");
  // Two undos remove both summary sheets, so a summary is one step and the sheet switch between
  // them takes none.
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook->sheets.size(), 1u);
  s.new_workbook();
  EXPECT_EQ(fails(s, "data.scenarioSummary", "{}"), "There are no scenarios on this sheet.");
}

// Adds nothing to the base; the type exists because TEST_F names its suite after the fixture.
struct Consolidate : engine_fixture::Book {};

TEST_F(Consolidate, ByPositionAndByLabels) {
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  ok(s, "range.setValues", R"({"range":"Sheet2!A1","values":[[1,2],[3,4]]})");
  ok(s, "home.insertSheet", R"({"name":"Sheet3"})");
  ok(s, "range.setValues", R"({"range":"Sheet3!A1","values":[[10,20],[30,40]]})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  // With neither labels nor a function given, cells are matched by position and summed: 1 + 10 =
  // 11 at the top left.
  Json r = ok(s, "data.consolidate",
              R"({"sources":["Sheet2!A1:B2","Sheet3!A1:B2"],"destination":"Sheet1!D1"})");
  EXPECT_EQ(r, Json({{"range", "D1:E2"}, {"rows", 2}, {"columns", 2}}));
  EXPECT_EQ(value("D1"), 11.0);
  EXPECT_EQ(value("E1"), 22.0);
  EXPECT_EQ(value("D2"), 33.0);
  EXPECT_EQ(value("E2"), 44.0);
  // The sources may also be one string split at semicolons, and the function name is accepted with
  // a capital.
  r = ok(s, "data.consolidate",
         R"({"sources":"Sheet2!A1:B2;Sheet3!A1:B2","destination":"G1","function":"Sum"})");
  EXPECT_EQ(value("H2"), 44.0);

  // The leading apostrophe stores 5 as text, which the two counting functions below treat
  // differently.
  ok(s, "range.setValues",
     R"({"range":"Sheet2!A5","values":[[null,"Q1","Q2"],["Apples",1,2],["Pears",3,"'5"]]})");
  ok(s, "range.setValues",
     R"({"range":"Sheet3!A5","values":[[null,"q2","Q3"],["apples",10,20],["Plums",30,40]]})");
  // Labels are matched without regard to case, so q2 joins Q2 and apples joins Apples. New labels
  // are added in the order they are met, which gives rows Apples, Pears, Plums and columns Q1, Q2,
  // Q3.
  r = ok(
      s, "data.consolidate",
      R"({"sources":["Sheet2!A5:C7","Sheet3!A5:C7"],"destination":"A10","topRow":true,"leftColumn":true,"function":"count"})");
  // The range includes the label row and column, four by four, while `rows` and `columns` count
  // the data alone.
  EXPECT_EQ(r, Json({{"range", "A10:D13"}, {"rows", 3}, {"columns", 3}}));
  EXPECT_EQ(value("B10"), "Q1");
  EXPECT_EQ(value("C10"), "Q2");  // written as the first source writes it
  EXPECT_EQ(value("D10"), "Q3");
  EXPECT_EQ(value("A11"), "Apples");
  EXPECT_EQ(value("A13"), "Plums");
  EXPECT_EQ(value("C11"), 2.0);  // Q2 of apples in both sources
  EXPECT_EQ(value("C12"), 1.0);  // the text 5 counts for count
  // No source has Plums under Q1, so the cell stays empty and doesn't show a count of 0.
  EXPECT_TRUE(value("B13").is_null());
  EXPECT_TRUE(value("A10").is_null());
  ok(s, "data.consolidate",
     R"({"sources":["Sheet2!A5:C7"],"destination":"F10","topRow":true,"leftColumn":true,"function":"countNums"})");
  // Pears under Q2 does exist in the source but holds text, so `countNums` writes 0 there. Compare
  // B13 above, where nothing matched at all.
  EXPECT_EQ(value("H12"), 0.0);
  // A trailing semicolon leaves an empty last source, which is refused and not skipped. XFD is the
  // last column, so once the labels take it there is no room for data.
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"sources":["A1:B2"],"function":"median"})", "unknown function `median`"},
      {R"({"sources":[]})", "give at least one source range in `sources`"},
      {R"({"sources":[1,2]})", "give at least one source range in `sources`"},
      {R"({"sources":"Sheet2!A1:B2;"})", "not a range: ``"},
      {R"({"sources":["A1:B2"],"destination":"XFD1","leftColumn":true})",
       "The consolidated data doesn't fit below and right of the destination."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_NE(fails(s, "data.consolidate", c.params).find(c.error), std::string::npos);
  }
}

struct AdvancedFilter : engine_fixture::Book {
  // The base set-up has to run first, because the list is written through the session it prepares.
  void SetUp() override {
    Book::SetUp();
    ok(s, "range.setValues",
       R"({"range":"A1","values":[["Region","Product","Sales"],["East","Pens",150],["West","Ink",20],["East","Paper",50],["west","Pads",300],["East","Pens",150]]})");
  }
  // Gives the hidden state of the five data rows. Indexes count from 0, so 1 to 5 are sheet rows 2
  // to 6, below the heading. A row with no entry in `rows` has no settings and counts as visible.
  std::vector<bool> hidden() {
    std::vector<bool> out;
    for (std::uint32_t r = 1; r <= 5; ++r) {
      const auto it = sheet().rows.find(r);
      out.push_back(it != sheet().rows.end() && it->second.hidden);
    }
    return out;
  }
};

TEST_F(AdvancedFilter, CriteriaRowsAreAlternativesInPlace) {
  // Conditions in one row must all hold, and a row matches if it meets either criteria row. An
  // empty criteria cell sets no condition, so West takes any sales, and it matches `west` too.
  // East Paper at 50 is the one row left out.
  ok(s, "range.setValues",
     R"({"range":"H1","values":[["Region","Sales"],["East",">100"],["West",null]]})");
  Json r = ok(s, "data.advancedFilter", R"({"range":"A1:C6","criteria":"H1:I3"})");
  EXPECT_EQ(r, Json({{"matched", 4}, {"hiddenRows", 1}}));
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, false, false}));
  // Rows hidden by the earlier filter are shown again when they match.
  r = ok(s, "data.advancedFilter", R"({"range":"A1:C6","criteria":"H1:I1"})");
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, false, false, false}));
  // Undo brings back the hidden rows of the earlier filter, not a fully visible list.
  ok(s, "edit.undo");
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, false, false}));
  // A computed criterion under a blank heading moves down with the rows.
  set("K1", "");
  set("K2", "=C2>AVERAGE($C$2:$C$6)");
  // C2 is relative and follows the row under test, while the average keeps its fixed range: 670 /
  // 5 = 134. The rows with 150, 300 and 150 pass, and `unique` then drops the repeat.
  r = ok(s, "data.advancedFilter",
         R"({"range":"A1:C6","criteria":"K1:K2","copyTo":"M1","unique":true})");
  // `matched` is counted after repeats are dropped. The extract has the heading row and two data
  // rows.
  EXPECT_EQ(r, Json({{"matched", 2}, {"range", "M1:O3"}}));
  EXPECT_EQ(value("M1"), "Region");
  EXPECT_EQ(value("O2"), 150.0);
  EXPECT_EQ(value("O3"), 300.0);  // the second East Pens 150 is a repeat
  ok(s, "range.setValues", R"({"range":"H5","values":[["Regoin"],["x"]]})");
  // A misspelled heading is refused and not taken as a computed criterion, which needs a blank
  // heading. B3 lies inside the list, so copying there would overwrite the rows being read.
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"range":"A1:C6","criteria":"H5:H6"})",
       "The criteria label `regoin` doesn't match a column of the list."},
      {R"({"range":"A1:C6","criteria":"H1:I3","copyTo":"B3"})",
       "The extract range can't overlap the list range."},
      {R"({"range":"A1:C6"})", "missing `criteria`"},
      {R"({"range":"A1:C6","criteria":"H1:H10001"})", "the criteria range is too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_NE(fails(s, "data.advancedFilter", c.params).find(c.error), std::string::npos);
  }
}

TEST_F(AdvancedFilter, NumberCriterionKeepsNumbersOnly) {
  // C3 becomes the number 100 and C4 the text 100, two cells that look alike but differ in type.
  ok(s, "range.setValues", R"({"range":"C3","values":[[100],["'100"]]})");
  ok(s, "range.setValues", R"({"range":"H1","values":[["Sales"],[100]]})");
  const Json r = ok(s, "data.advancedFilter", R"({"range":"A1:C6","criteria":"H1:H2"})");
  EXPECT_EQ(r["matched"], 1);
  EXPECT_EQ(hidden(), (std::vector<bool>{true, false, true, true, true}));
}

TEST(FilterCriterion, TextCriteriaTable) {
  using cellwright_engine::cmd::whatif::text_criterion;
  using V = cellwright_core::value::Value;
  // Without an operator the text has to begin with the criterion, so `a` matches apple pie, while
  // `=a` needs the whole text; case is ignored in both. A bare `=` matches an empty cell and a
  // bare `<>` a filled one. Ordering against a number needs a number, so `>100` rejects the text
  // 200, yet `<>5` holds for text.
  const struct {
    const char* crit;
    const char* shown;
    V value;
    bool holds;
  } cases[] = {
      {"a*", "Apple", V::text("Apple"), true},
      {"a", "apple pie", V::text("apple pie"), true},
      {"=a", "apple", V::text("apple"), false},
      {"=a", "A", V::text("A"), true},
      {"=", "", V(), true},
      {"=", "x", V::text("x"), false},
      {"<>", "x", V::text("x"), true},
      {"<>", "", V(), false},
      {">100", "200", V::text("200"), false},
      {">100", "200", V::number(200), true},
      {"100", "100", V::number(100), true},
      {"100", "100x", V::text("100x"), true},
      {"<=b", "B", V::text("B"), true},
      {"<b", "a", V::text("a"), true},
      {"<>5", "x", V::text("x"), true},
      {"<>5", "5", V::number(5), false},
      {"=p?n*", "Pens", V::text("Pens"), true},
      {"=ü", "Ü", V::text("Ü"), true},
      {"<>a", "A", V::text("A"), false},
      {">", "x", V::text("x"), true},
      {"=50%", "0.5", V::number(0.5), true},
      {"a", "", V(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_criterion(c.crit, c.shown, c.value), c.holds) << c.crit << " on " << c.shown;
  }
}

}  // namespace
