#include <gtest/gtest.h>

#include <cmath>

#include "cellwright_core/date.h"
#include "cellwright_engine/fill.h"
#include "engine_fixture.h"

namespace fill_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::date::DateSystem;
using cellwright_core::value::Value;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

using Fill = Book;

// The values of a column from its first row, as numbers or texts ("" for empty).
std::vector<Json> column(Book& t, std::uint32_t col, std::uint32_t from, std::uint32_t to) {
  std::vector<Json> out;
  for (std::uint32_t r = from; r <= to; ++r) {
    const auto v = t.sheet().value(r, col);
    if (v.is_number()) {
      out.emplace_back(v.as_number());
    } else if (v.is_empty()) {
      out.emplace_back("");
    } else {
      out.emplace_back(v.display());
    }
  }
  return out;
}

Json autofill(Book& t, std::string_view source, std::string_view target,
              std::string_view mode = "series") {
  Json p = Json::object();
  p["source"] = std::string(source);
  p["target"] = std::string(target);
  p["mode"] = std::string(mode);
  return ok(t.s, "edit.autoFill", p.dump());
}

struct SeriesCase {
  std::vector<const char*> inputs;
  std::vector<Json> expect;
};

TEST_F(Fill, DownwardPatternsContinueAsWorkedOut) {
  const std::vector<SeriesCase> cases = {
      {{"1", "3"}, {5, 7, 9, 11}},
      {{"1", "2", "4"}, {5.33333333333333, 6.83333333333333}},
      {{"0.1", "0.2"}, {0.3, 0.4, 0.5}},
      {{"Sat"}, {"Sun", "Mon"}},
      {{"Mon"}, {"Tue", "Wed"}},
      {{"FRIDAY"}, {"SATURDAY"}},
      {{"Q3"}, {"Q4", "Q1"}},
      {{"Jan", "Apr"}, {"Jul", "Oct", "Jan"}},
      {{"jan"}, {"Feb"}},
      {{"May"}, {"Jun"}},
      {{"Item 9"}, {"Item 10"}},
      {{"A-01"}, {"A-02"}},
      {{"Item 007"}, {"Item 008", "Item 009", "Item 010"}},
      {{"Qtr 4"}, {"Qtr 1"}},
      {{"Quarter 5"}, {"Quarter 6"}},
      {{"1ST"}, {"2ND", "3RD"}},
      {{"1st place"}, {"2nd place"}},
      {{"Item 1", "Item 3"}, {"Item 5"}},
      {{"a1", "b2"}, {"a2", "b3", "a3", "b4"}},
      {{"Jan", "5"}, {"Feb", 5, "Mar", 5}},
      {{"10"}, {10, 10}},
      {{"x", "TRUE"}, {"x", "TRUE"}},
  };
  for (const auto& c : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1:A30"})");
    for (std::size_t i = 0; i < c.inputs.size(); ++i) set("A" + std::to_string(i + 1), c.inputs[i]);
    const auto n = static_cast<std::uint32_t>(c.inputs.size());
    const auto last = n + static_cast<std::uint32_t>(c.expect.size());
    autofill(*this, "A1:A" + std::to_string(n), "A1:A" + std::to_string(last));
    EXPECT_EQ(column(*this, 0, n, last - 1), c.expect) << c.inputs[0];
  }
}

TEST_F(Fill, OrdinalsRunPastTheTeens) {
  set("A1", "1st");
  autofill(*this, "A1", "A1:A21");
  const auto got = column(*this, 0, 0, 20);
  EXPECT_EQ(got[1], "2nd");
  EXPECT_EQ(got[2], "3rd");
  EXPECT_EQ(got[3], "4th");
  EXPECT_EQ(got[10], "11th");
  EXPECT_EQ(got[11], "12th");
  EXPECT_EQ(got[12], "13th");
  EXPECT_EQ(got[20], "21st");
}

TEST_F(Fill, UpwardAndAlternateFills) {
  set("A5", "Item 2");
  autofill(*this, "A5", "A1:A5");
  EXPECT_EQ(column(*this, 0, 0, 3), (std::vector<Json>{"Item 2", "Item 1", "Item 0", "Item 1"}));

  set("B5", "10");
  autofill(*this, "B5", "B5:B7", "alternate");
  EXPECT_EQ(column(*this, 1, 5, 6), (std::vector<Json>{11, 12}));
  autofill(*this, "B5", "B3:B5", "alternate");
  EXPECT_EQ(column(*this, 1, 2, 3), (std::vector<Json>{8, 9}));
  // A lone word of a list is copied by a Ctrl+drag.
  set("C1", "Mon");
  autofill(*this, "C1", "C1:C2", "alternate");
  EXPECT_EQ(column(*this, 2, 1, 1), (std::vector<Json>{"Mon"}));
  EXPECT_EQ(doc().selection.a1(), "C1:C2");
}

TEST_F(Fill, DatesStepByDayOrByMonth) {
  set("A1", "2024-01-15");
  set("A2", "2024-03-15");
  autofill(*this, "A1:A2", "A1:A4");
  const DateSystem sys = doc().workbook->date_system;
  auto ymd = [&](double serial) {
    auto p = *cellwright_core::date::datetime_from_serial(sys, serial);
    return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day);
  };
  EXPECT_EQ(ymd(sheet().value(2, 0).as_number()), "2024-5-15");
  EXPECT_EQ(ymd(sheet().value(3, 0).as_number()), "2024-7-15");
  // Different days of the month make a linear trend of days.
  set("B1", "2024-01-31");
  set("B2", "2024-02-29");
  autofill(*this, "B1:B2", "B1:B3");
  EXPECT_EQ(sheet().value(2, 1).as_number() - sheet().value(1, 1).as_number(), 29);
  // A lone date continues by one day.
  set("C1", "2024-01-31");
  autofill(*this, "C1", "C1:C2");
  EXPECT_EQ(ymd(sheet().value(1, 2).as_number()), "2024-2-1");
}

TEST_F(Fill, ALoneNumberStepsByItsFormatsLetters) {
  struct Case {
    const char* code;
    const char* mode;
    double start;
    double next;
  };
  const std::vector<Case> cases = {
      {"yyyy-mm-dd", "series", 45000, 45001},
      {"h:mm", "series", 0.25, 0.291666666666667},
      {"mm:ss", "series", 0.5, 1.5},
      {"[Red]0", "series", 7, 8},
      {"0.00", "series", 7, 7},
      {"yyyy-mm-dd", "alternate", 45000, 45000},
      {"h:mm", "alternate", 0.25, 0.25},
      {"0.00", "alternate", 7, 8},
  };
  for (const auto& c : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1:A3"})");
    set("A1", std::to_string(c.start));
    ok(s, "home.numberFormat", Json{{"range", "A1"}, {"code", c.code}}.dump());
    autofill(*this, "A1", "A1:A2", c.mode);
    EXPECT_EQ(sheet().value(1, 0).as_number(), c.next) << c.code << " " << c.mode;
  }
  // Two dates on different days of the month make a trend of days.
  set("B1", "2024-01-31");
  set("B2", "2024-02-28");
  autofill(*this, "B1:B2", "B1:B3");
  EXPECT_EQ(sheet().value(2, 1).as_number() - sheet().value(1, 1).as_number(), 28);
}

TEST_F(Fill, FormulasMoveAndNeverContinue) {
  set("B2", "=A1");
  set("C1", "Jan");
  set("C2", "=C1");
  autofill(*this, "B2", "B2:B4");
  EXPECT_EQ(sheet().cells.get(3, 1)->formula->text(), "A3");
  autofill(*this, "B2", "B1:B2");
  EXPECT_EQ(sheet().cells.get(0, 1)->formula->text(), "#REF!");
  // The word of the line keeps its own pattern beside the formula.
  autofill(*this, "C1:C2", "C1:C4");
  EXPECT_EQ(column(*this, 2, 2, 3), (std::vector<Json>{"Feb", "Feb"}));
  EXPECT_EQ(sheet().cells.get(3, 2)->formula->text(), "C3");
}

// A long Fill Down measures the rows a cell sizes (a tall text beside the
// filled column, not measured before) and drops the stale automatic height of
// a row nothing sizes; every other row keeps the default. The rows are judged
// in stretches, perhaps on several threads: the judgement must land on the
// row it was made for.
TEST_F(Fill, LongFillsMeasureTheRowsTheirCellsSize) {
  using cellwright_model::cell::Cell;
  using cellwright_model::cell::Formula;
  cellwright_model::workbook::Workbook wb = *doc().workbook;
  auto* sh = wb.sheet_mut(0);
  const auto big = wb.styles.derive(0, [](auto& st) { st.font.size = 20; });
  for (std::uint32_t r = 0; r < 9000; ++r) sh->set_cell(r, 0, Cell(Value::number(r)));
  for (std::uint32_t r = 7; r < 9000; r += 500) sh->set_cell(r, 2, Cell(Value::text("x"), {}, big));
  for (std::uint32_t r = 3; r < 9000; r += 700) sh->rows[r].size = 40.0f;
  sh->set_cell(0, 1, Cell::with_formula(Formula::create("=A1*2")));
  doc().calc.recalc_all(wb);
  doc().workbook = std::make_shared<const cellwright_model::workbook::Workbook>(std::move(wb));
  ok(s, "edit.fillDown", R"({"range":"B1:B9000"})");
  EXPECT_EQ(sheet().value(8999, 1).as_number(), 2 * 8999);
  const auto& rows = sheet().rows;
  ASSERT_TRUE(rows.count(7));
  ASSERT_TRUE(rows.at(7).size.has_value());
  const float tall = *rows.at(7).size;
  EXPECT_GT(tall, sheet().default_row_height);
  for (std::uint32_t r = 0; r < 9000; ++r) {
    const auto it = rows.find(r);
    if (r % 500 == 7) {
      ASSERT_NE(it, rows.end()) << r;
      EXPECT_EQ(it->second.size, tall) << r;
    } else {
      EXPECT_EQ(it, rows.end()) << r;
    }
  }
}

// Long fills: every copy reads what the same formula typed there would read,
// a copy whose reference would leave the sheet shows #REF!, and the copies
// between keep their own references whichever end runs off.
TEST_F(Fill, LongFillsMoveEveryCopysReferences) {
  set("C1", "=$A$1+A1*B$1-Z3");
  ok(s, "edit.fillDown", R"({"range":"C1:D400"})");
  struct Case {
    std::uint32_t row, col;
    const char* text;
  };
  const Case down[] = {{1, 2, "$A$1+A2*B$1-Z4"},
                       {399, 2, "$A$1+A400*B$1-Z402"},
                       {0, 3, ""},  // D1 was empty: the column copies its own top cell
                       {250, 3, ""}};
  for (const auto& c : down) {
    const auto* cell = sheet().cells.get(c.row, c.col);
    EXPECT_EQ(cell && cell->formula ? cell->formula->text() : std::string(), c.text) << c.row;
  }
  set("F10", "=E5");
  ok(s, "edit.fillUp", R"({"range":"F1:F10"})");
  const Case up[] = {{8, 5, "E4"}, {5, 5, "E1"}, {4, 5, "#REF!"}, {0, 5, "#REF!"}};
  for (const auto& c : up) EXPECT_EQ(sheet().cells.get(c.row, c.col)->formula->text(), c.text);
  set("G1048570", "=H1048575");
  ok(s, "edit.fillDown", R"({"range":"G1048570:G1048576"})");
  EXPECT_EQ(sheet().cells.get(1048570, 6)->formula->text(), "H1048576");
  EXPECT_EQ(sheet().cells.get(1048575, 6)->formula->text(), "#REF!");
  // The copies compute.
  set("A1", "2");
  set("B1", "3");
  set("A7", "5");
  EXPECT_EQ(sheet().value(6, 2).as_number(), 2 + 5 * 3);
}

// A filled column reaches the formulas that read it, one cell or a range of it, and the
// arrays it blocks or frees; undo puts all of it back.
TEST_F(Fill, FilledColumnsReachReadersAndArrays) {
  for (int r = 1; r <= 10; ++r) set("K" + std::to_string(r), std::to_string(r));
  set("J1", "=K1*2");
  set("G3", "=SEQUENCE(3,4)");
  set("L1", "=SUM(J1:J10)");
  set("M1", "=J7+1");
  ASSERT_EQ(sheet().value(2, 9).as_number(), 4);  // J3, spilled from G3
  struct Expect {
    const char* what;
    double sum, j7_plus_1, j4;
    bool blocked;
  };
  const auto check = [&](const Expect& e) {
    EXPECT_EQ(sheet().value(0, 11).as_number(), e.sum) << e.what;
    EXPECT_EQ(sheet().value(0, 12).as_number(), e.j7_plus_1) << e.what;
    EXPECT_EQ(sheet().value(3, 9).as_number(), e.j4) << e.what;
    EXPECT_EQ(sheet().value(2, 6) == Value(cellwright_core::value::CellError::Spill), e.blocked)
        << e.what;
  };
  check({"before", 26, 1, 8, false});
  ok(s, "edit.fillDown", R"({"range":"J1:J10"})");
  check({"filled", 110, 15, 8, true});
  set("J1", "");
  check({"top cleared", 108, 15, 8, true});
  // Filling the empty top cell down empties the column, which frees the array.
  ok(s, "edit.fillDown", R"({"range":"J1:J10"})");
  check({"emptied", 24, 1, 8, false});
  ok(s, "edit.undo");
  check({"undone", 108, 15, 8, true});
  ok(s, "edit.undo");
  check({"undone twice", 110, 15, 8, true});
  ok(s, "edit.redo");
  ok(s, "edit.redo");
  check({"redone", 24, 1, 8, false});
}

TEST_F(Fill, ModesAndGeometry) {
  set("A1", "1");
  set("A2", "2");
  // A target equal to the source, or smaller, writes nothing and selects the source.
  autofill(*this, "A1:A2", "A1:A1");
  EXPECT_EQ(doc().selection.a1(), "A1:A2");
  autofill(*this, "A1:A2", "A1:A2");
  EXPECT_TRUE(sheet().value(2, 0).is_empty());
  // The lines are the source's own columns wherever the target lies.
  autofill(*this, "A1:A2", "C1:C4");
  EXPECT_EQ(column(*this, 0, 2, 3), (std::vector<Json>{3, 4}));
  EXPECT_TRUE(sheet().value(0, 2).is_empty());
  // Copy does not continue the series; formats keep the target's values.
  autofill(*this, "A1:A2", "A1:A6", "copy");
  EXPECT_EQ(column(*this, 0, 2, 5), (std::vector<Json>{1, 2, 1, 2}));
  ok(s, "home.bold", R"({"range":"A1"})");
  autofill(*this, "A1", "A1:A3", "formats");
  EXPECT_EQ(column(*this, 0, 1, 2), (std::vector<Json>{2, 1}));
  EXPECT_EQ(sheet().style_id(2, 0), sheet().style_id(0, 0));
  EXPECT_NE(sheet().style_id(2, 0), 0u);
  // Values keep the target's style.
  autofill(*this, "A4", "A4:A5", "values");
  EXPECT_EQ(sheet().style_id(4, 0), 0u);
  // Horizontal: equal heights, different widths.
  set("A10", "Jan");
  autofill(*this, "A10", "A10:C10");
  EXPECT_EQ(sheet().value(9, 2).display(), "Mar");
  // An upper-case mode word is not a mode: it runs as series.
  autofill(*this, "A1:A2", "A1:A3", "COPY");
  EXPECT_EQ(sheet().value(2, 0).as_number(), 3);
}

TEST_F(Fill, AutoFillLimitsAndUndo) {
  EXPECT_EQ(fails(s, "edit.autoFill", R"({"source":"A1"})"),
            "invalid parameters for `edit.autoFill`: missing `target`");
  EXPECT_NE(fails(s, "edit.autoFill", R"({"source":"A1","target":"A:F"})").find("range too large"),
            std::string::npos);
  set("A1", "1");
  autofill(*this, "A1", "A1:A3", "alternate");
  EXPECT_EQ(sheet().value(2, 0).as_number(), 3);
  ok(s, "edit.undo");
  EXPECT_TRUE(sheet().value(2, 0).is_empty());
}

TEST_F(Fill, DirectionCommands) {
  set("B4", "=A4");
  ok(s, "selection.set", R"({"range":"B5"})");
  ok(s, "edit.fillDown");
  EXPECT_EQ(sheet().cells.get(4, 1)->formula->text(), "A5");
  // The first row has no row above: nothing changes.
  ok(s, "edit.fillDown", R"({"range":"B1"})");
  EXPECT_EQ(sheet().cells.get(0, 1), nullptr);

  set("D2", "1");
  set("E2", "=D2");
  ok(s, "edit.fillDown", R"({"range":"D2:E6"})");
  EXPECT_EQ(sheet().value(5, 3).as_number(), 1);
  EXPECT_EQ(sheet().cells.get(5, 4)->formula->text(), "D6");
  set("F6", "up");
  ok(s, "edit.fillUp", R"({"range":"F2:F6"})");
  EXPECT_EQ(sheet().value(1, 5).display(), "up");
  set("H3", "left");
  ok(s, "edit.fillLeft", R"({"range":"G3:H3"})");
  EXPECT_EQ(sheet().value(2, 6).display(), "left");
  set("G8", "right");
  ok(s, "edit.fillRight", R"({"range":"H8"})");
  EXPECT_EQ(sheet().value(7, 7).display(), "right");
  // Fill Up and Fill Left take a single row or column as its own source: nothing changes.
  set("J2", "below");
  set("L1", "beside");
  ok(s, "edit.fillUp", R"({"range":"J1"})");
  ok(s, "edit.fillLeft", R"({"range":"K1"})");
  EXPECT_TRUE(sheet().value(0, 9).is_empty());
  EXPECT_TRUE(sheet().value(0, 10).is_empty());
}

// The ranges of every rule of the sheet, a rule a line, and the rule's formula when it has one.
std::vector<std::string> rules(Book& t) {
  using cellwright_model::features::CfRule;
  std::vector<std::string> out;
  for (const auto& cf : t.sheet().cond_formats) {
    std::string line;
    for (const auto& r : cf.ranges) line += (line.empty() ? "" : " ") + r.a1();
    if (const auto* e = std::get_if<CfRule::Expression>(&cf.rule.kind)) line += " " + e->formula;
    out.push_back(line);
  }
  return out;
}

// Conditional formats go with the cells a fill copies, as their own formats do, and leave the
// cells the copies land on; a fill of values alone leaves them where they were.
TEST_F(Fill, ConditionalFormatsTravelWithTheFilledCells) {
  struct Case {
    const char* first;   // the rule under the source
    const char* second;  // a rule over part of the target, made later and so listed first
    const char* command;
    const char* params;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"B2:C6", "D1", "edit.fillDown", R"({"range":"B6:C9"})", {"D1 $A1>5", "B2:C9 $A2>5"}},
      {"B2:B3",
       "B6:B9",
       "edit.autoFill",
       R"({"source":"B2:B3","target":"B2:B7","mode":"copy"})",
       {"B8:B9 $A8>5", "B2:B7 $A2>5"}},
      // The first cell of the rule moves up with the fill: its formula follows it.
      {"B5:B6", "D1", "edit.fillUp", R"({"range":"B2:B6"})", {"D1 $A1>5", "B2:B6 $A2>5"}},
      {"B2:B3", "D1", "edit.fillRight", R"({"range":"B2:D3"})", {"D1 $A1>5", "B2:D3 $A2>5"}},
      // Only the source's first line lies under the rule: every other copy does.
      {"B1:B2",
       "D1",
       "edit.autoFill",
       R"({"source":"B2:B3","target":"B2:B7","mode":"copy"})",
       {"D1 $A1>5", "B1:B2 B4 B6 $A1>5"}},
      {"B2:B3",
       "B6:B9",
       "edit.autoFill",
       R"({"source":"B2:B3","target":"B2:B7","mode":"values"})",
       {"B6:B9 $A6>5", "B2:B3 $A2>5"}},
  };
  for (const Case& c : cases) {
    ok(s, "home.clearRules", R"({"sheet":true})");
    for (const char* range : {c.first, c.second}) {
      ok(s, "home.conditionalFormat",
         std::string(R"({"range":")") + range + R"(","rule":{"type":"expression","formula":"=$A)" +
             std::to_string(RangeRef::parse(range)->start.row + 1) +
             R"(>5","preset":"yellowFill"}})");
    }
    ok(s, c.command, c.params);
    EXPECT_EQ(rules(*this), c.expected) << c.command << " " << c.params;
  }
}

// A filled cell takes the source's validation as Excel's fill does, its formulas read from
// the copy's own row, and leaves the one it had; a fill of formats or values alone does not.
TEST_F(Fill, ValidationsTravelWithTheFilledCells) {
  const auto validations = [&] {
    std::vector<std::string> out;
    for (const auto& v : sheet().validations) {
      std::string line;
      for (const auto& r : v.ranges) line += (line.empty() ? "" : " ") + r.a1();
      out.push_back(line + " " + v.f1);
    }
    return out;
  };
  const auto refused = [&](const char* cell, const char* input) {
    const Json r = ok(s, "data.validate",
                      std::string(R"({"cell":")") + cell + R"(","input":")" + input + "\"}");
    return !r.value("ok", true);
  };
  struct Case {
    const char* command;
    const char* params;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"edit.fillDown", R"({"range":"B2:B5"})", {"D1:D3 \"a,b\"", "B2:B5 $A2"}},
      {"edit.autoFill",
       R"({"source":"B2","target":"B2:B5","mode":"copy"})",
       {"D1:D3 \"a,b\"", "B2:B5 $A2"}},
      {"edit.fillRight", R"({"range":"B2:D2"})", {"D1 D3 \"a,b\"", "B2:D2 $A2"}},
      {"edit.autoFill",
       R"({"source":"B2","target":"B2:B5","mode":"formats"})",
       {"D1:D3 \"a,b\"", "B2 $A2"}},
      {"edit.autoFill",
       R"({"source":"B2","target":"B2:B5","mode":"values"})",
       {"D1:D3 \"a,b\"", "B2 $A2"}},
  };
  for (const Case& c : cases) {
    ok(s, "data.validation", R"({"range":"A1:Z20","clear":true})");
    ok(s, "data.validation", R"({"range":"D1:D3","type":"list","formula1":"\"a,b\""})");
    ok(s, "data.validation",
       R"({"range":"B2","type":"whole","operator":"greaterThan","formula1":"=$A2"})");
    ok(s, c.command, c.params);
    EXPECT_EQ(validations(), c.expected) << c.command << " " << c.params;
  }
  // Each filled cell checks against the number beside it.
  ok(s, "data.validation", R"({"range":"A1:Z20","clear":true})");
  ok(s, "data.validation",
     R"({"range":"B2","type":"whole","operator":"greaterThan","formula1":"=$A2"})");
  set("A4", "10");
  ok(s, "edit.fillDown", R"({"range":"B2:B5"})");
  EXPECT_TRUE(refused("B4", "7"));
  EXPECT_FALSE(refused("B4", "11"));
  EXPECT_FALSE(refused("B3", "7"));
}

TEST_F(Fill, WholeColumnsAreCutToTheUsedRange) {
  set("A1", "a");
  set("B1", "b");
  set("D10", "end");
  ok(s, "edit.fillDown", R"({"range":"B:C"})");
  EXPECT_EQ(sheet().value(9, 1).display(), "b");
  EXPECT_TRUE(sheet().value(10, 1).is_empty());
  EXPECT_TRUE(sheet().value(9, 0).is_empty());
  Session empty;
  empty.new_workbook();
  EXPECT_TRUE(ok(empty, "edit.fillDown", R"({"range":"A:B"})").is_null());
  // Whole columns of a big used range are still refused by the cell bound.
  set("F1048576", "x");
  EXPECT_EQ(fails(s, "edit.fillDown", R"({"range":"A:F"})"),
            "invalid parameters for `edit.fill`: range too large");
  EXPECT_EQ(fails(s, "edit.fillSeries", R"({"range":"A:F"})"),
            "invalid parameters for `edit.fillSeries`: range too large");
}

TEST_F(Fill, SeriesDialog) {
  struct Case {
    const char* start;
    const char* params;
    std::vector<Json> expect;
  };
  const std::vector<Case> cases = {
      {"1", R"({"range":"A1:A10","step":2,"stop":7})", {3, 5, 7, "", "", "", "", "", ""}},
      {"3", R"({"range":"A1:A4","type":"growth","step":2})", {6, 12, 24}},
      {"10", R"({"range":"A1:A4","step":-3,"stop":2})", {7, 4, ""}},
      {"0.1", R"({"range":"A1:A3","step":0.2})", {0.3, 0.5}},
      {"1e308", R"({"range":"A1:A3","type":"growth","step":10})", {"#NUM!", "#NUM!"}},
  };
  for (const auto& c : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1:A10"})");
    set("A1", c.start);
    ok(s, "edit.fillSeries", c.params);
    EXPECT_EQ(column(*this, 0, 1, static_cast<std::uint32_t>(c.expect.size())), c.expect)
        << c.params;
  }
  // Without a direction a wide range steps along its rows; a text row is left alone.
  set("C1", "1");
  set("C2", "x");
  ok(s, "edit.fillSeries", R"({"range":"C1:F2"})");
  EXPECT_EQ(sheet().value(0, 5).as_number(), 4);
  EXPECT_TRUE(sheet().value(1, 5).is_empty());
}

TEST_F(Fill, SeriesOfDates) {
  const DateSystem sys = doc().workbook->date_system;
  auto ymd = [&](std::uint32_t r, std::uint32_t c) {
    auto p = *cellwright_core::date::datetime_from_serial(sys, sheet().value(r, c).as_number());
    return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day);
  };
  set("A1", "2024-01-31");
  ok(s, "edit.fillSeries", R"({"range":"A1:A4","type":"date","dateUnit":"month"})");
  EXPECT_EQ(ymd(1, 0), "2024-2-29");
  EXPECT_EQ(ymd(2, 0), "2024-3-31");
  EXPECT_EQ(ymd(3, 0), "2024-4-30");
  set("B1", "2024-02-29");
  ok(s, "edit.fillSeries", R"({"range":"B1:B5","type":"date","dateUnit":"year"})");
  EXPECT_EQ(ymd(1, 1), "2025-2-28");
  EXPECT_EQ(ymd(3, 1), "2027-2-28");
  EXPECT_EQ(ymd(4, 1), "2028-2-29");
  set("C1", "2024-03-15");  // a Friday
  ok(s, "edit.fillSeries", R"({"range":"C1:C3","type":"date","dateUnit":"weekday"})");
  EXPECT_EQ(ymd(1, 2), "2024-3-18");
  EXPECT_EQ(ymd(2, 2), "2024-3-19");
  set("D1", "2024-03-18");  // a Monday
  ok(s, "edit.fillSeries", R"({"range":"D1:D2","type":"date","dateUnit":"weekday","step":-1})");
  EXPECT_EQ(ymd(1, 3), "2024-3-15");
  ok(s, "edit.fillSeries", R"({"range":"D1:D2","type":"date","dateUnit":"weekday","step":0.5})");
  EXPECT_EQ(ymd(1, 3), "2024-3-18");
  ok(s, "edit.fillSeries", R"({"range":"D1:D2","type":"date","dateUnit":"days","step":7})");
  EXPECT_EQ(ymd(1, 3), "2024-3-25");
  set("E1", "2958460");
  EXPECT_EQ(fails(s, "edit.fillSeries", R"({"range":"E1:E9","type":"date","dateUnit":"weekday"})"),
            "The weekday series runs past the supported date range.");
  EXPECT_TRUE(sheet().value(1, 4).is_empty());
}

TEST_F(Fill, WeekdaySeriesCountOnlyMondayToFriday) {
  struct Case {
    const char* start;
    double step;
    const char* next;
  };
  const std::vector<Case> cases = {
      {"2024-03-15", 5, "2024-3-22"},  // a Friday
      {"2024-03-15", 6, "2024-3-25"},   {"2024-03-15", -5, "2024-3-8"},
      {"2024-03-15", 11, "2024-4-1"},   {"2024-03-16", 1, "2024-3-18"},  // a Saturday
      {"2024-03-16", 5, "2024-3-22"},   {"2024-03-16", -1, "2024-3-15"},
      {"2024-03-16", -6, "2024-3-8"},   {"2024-03-16", 10, "2024-3-29"},
      {"2024-03-17", 3.9, "2024-3-20"},  // a Sunday; the step is cut to 3
  };
  const DateSystem sys = doc().workbook->date_system;
  for (const auto& c : cases) {
    set("A1", c.start);
    ok(s, "edit.fillSeries",
       Json{{"range", "A1:A2"}, {"type", "date"}, {"dateUnit", "weekday"}, {"step", c.step}}
           .dump());
    auto p = *cellwright_core::date::datetime_from_serial(sys, sheet().value(1, 0).as_number());
    EXPECT_EQ(std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day),
              c.next)
        << c.start << " " << c.step;
  }
  // Huge steps over many lines: a million weekdays are 200,000 weeks; two million run out of
  // dates in the third row, and the whole command is refused.
  Json row = Json::array();
  for (int i = 0; i < 2000; ++i) row.push_back(45366);
  ok(s, "range.setValues", Json{{"range", "A1"}, {"values", Json::array({row})}}.dump());
  ok(s, "edit.fillSeries",
     R"({"range":"A1:BXX3","direction":"columns","type":"date","dateUnit":"weekday","step":1000000})");
  EXPECT_EQ(sheet().value(1, 1999).as_number(), 45366 + 1400000);
  EXPECT_EQ(sheet().value(2, 0).as_number(), 45366 + 2800000);
  EXPECT_EQ(
      fails(
          s, "edit.fillSeries",
          R"({"range":"A1:BXX3","direction":"columns","type":"date","dateUnit":"weekday","step":2000000})"),
      "The weekday series runs past the supported date range.");
  EXPECT_EQ(sheet().value(2, 0).as_number(), 45366 + 2800000);
}

TEST_F(Fill, RangeFillEntersOneInputEverywhere) {
  ok(s, "selection.set", R"({"range":"B2:C3","active":"B2"})");
  ok(s, "range.fill", R"({"input":"=A1"})");
  EXPECT_EQ(sheet().cells.get(1, 2)->formula->text(), "B1");
  EXPECT_EQ(sheet().cells.get(2, 1)->formula->text(), "A2");
  EXPECT_EQ(sheet().cells.get(2, 2)->formula->text(), "B2");
  ok(s, "selection.set", R"({"range":"B2:C3","active":"C3"})");
  ok(s, "range.fill", R"({"input":"=A1"})");
  EXPECT_EQ(sheet().cells.get(2, 2)->formula->text(), "A1");
  EXPECT_EQ(sheet().cells.get(1, 1)->formula->text(), "#REF!");
  // The text format keeps typed percentages as text.
  ok(s, "home.numberFormat", R"({"range":"E1","code":"@"})");
  ok(s, "range.fill", R"({"range":"E1:E2","input":"5%"})");
  EXPECT_EQ(sheet().value(0, 4).display(), "5%");
  EXPECT_DOUBLE_EQ(sheet().value(1, 4).as_number(), 0.05);
  ok(s, "range.fill", R"({"range":"E1:E2"})");
  EXPECT_TRUE(sheet().value(0, 4).is_empty());
  EXPECT_NE(sheet().style_id(0, 4), 0u);
  // The bound holds for the sum of a comma list.
  EXPECT_EQ(fails(s, "range.fill", R"({"range":"A1:B1000001","input":"1"})"),
            "invalid parameters for `range.fill`: range too large");
  EXPECT_EQ(fails(s, "range.fill", R"({"range":"A1:A1000000,B1:B1000001","input":"1"})"),
            "invalid parameters for `range.fill`: range too large");
}

// A merged area of the source is merged again in each whole copy of it the fill writes, and
// the merged areas of the target give way to those copies; a source without merged areas, and
// a fill of values, leave the target's merged areas alone.
TEST_F(Fill, MergedSourceAreasAreMergedInTheirCopies) {
  struct Case {
    std::vector<const char*> merges;
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* command;
    Json params;
    std::vector<const char*> want_merges;
    std::vector<std::pair<const char*, const char*>> want_shown;
  };
  const std::vector<Case> cases = {
      {{"A1:B1"},
       {{"A1", "Mon"}},
       "edit.autoFill",
       {{"source", "A1:B1"}, {"target", "A1:B3"}},
       {"A1:B1", "A2:B2", "A3:B3"},
       {{"A2", "Tue"}, {"A3", "Wed"}, {"B2", ""}}},
      {{"A1:A2"},
       {{"A1", "Jan"}},
       "edit.autoFill",
       {{"source", "A1:A2"}, {"target", "A1:C2"}},
       {"A1:A2", "B1:B2", "C1:C2"},
       {{"B1", "Feb"}, {"C1", "Mar"}, {"B2", ""}}},
      // Only whole copies: the one that would reach past the target stays unmerged.
      {{"A1:A2"},
       {{"A1", "x"}, {"A3", "y"}},
       "edit.autoFill",
       {{"source", "A1:A3"}, {"target", "A1:A7"}},
       {"A1:A2", "A4:A5"},
       {{"A4", "x"}, {"A6", "y"}, {"A7", "x"}}},
      {{"A5:B5"},
       {{"A5", "Item 5"}},
       "edit.autoFill",
       {{"source", "A5:B5"}, {"target", "A3:B5"}},
       {"A3:B3", "A4:B4", "A5:B5"},
       {{"A4", "Item 4"}, {"A3", "Item 3"}}},
      {{"A1:B1", "A2:A3"},
       {{"A1", "Q1"}},
       "edit.fillDown",
       {{"range", "A1:B3"}},
       {"A1:B1", "A2:B2", "A3:B3"},
       {{"A2", "Q1"}, {"A3", "Q1"}}},
      {{"A2:B2"},
       {{"A1", "z"}},
       "edit.fillDown",
       {{"range", "A1:B3"}},
       {"A2:B2"},
       {{"A2", "z"}, {"A3", "z"}}},
      {{"A1:B1"},
       {{"A1", "1"}},
       "edit.autoFill",
       {{"source", "A1:B1"}, {"target", "A1:B3"}, {"mode", "values"}},
       {"A1:B1"},
       {{"A2", "1"}, {"A3", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    s.new_workbook();
    for (const char* m : c.merges) ok(s, "home.mergeCells", Json{{"range", m}}.dump());
    for (const auto& [a1, input] : c.inputs) set(a1, input);
    ok(s, c.command, c.params.dump());
    std::vector<std::string> merges;
    for (const auto& m : sheet().merges) merges.push_back(m.a1());
    std::sort(merges.begin(), merges.end());
    EXPECT_EQ(merges, std::vector<std::string>(c.want_merges.begin(), c.want_merges.end()));
    for (const auto& [a1, text] : c.want_shown) EXPECT_EQ(shown(a1), text) << a1;
  }
}

// A fill that would put content into a cell a merged area of the target covers is refused with
// Excel's message and changes nothing: the cell would keep it but never show it. A fill whose
// copies leave the covered cells blank, or whose merged source replaces the area, goes ahead.
TEST_F(Fill, CoveredCellsOfTheTargetTakeNoHiddenContent) {
  struct Case {
    std::vector<const char*> merges;
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* command;
    Json params;
    bool refused;
  };
  const std::vector<Case> cases = {
      {{"A2:B2"}, {{"A1", "1"}, {"B1", "2"}}, "edit.fillDown", {{"range", "A1:B3"}}, true},
      {{"E1:E2"}, {{"D1", "5"}, {"D2", "6"}}, "edit.fillRight", {{"range", "D1:E2"}}, true},
      {{"A3:B4"},
       {{"A1", "1"}, {"A2", "2"}},
       "edit.autoFill",
       {{"source", "A1:A2"}, {"target", "A1:A6"}},
       true},
      {{"A2:B2"},
       {{"A1", "Mon"}, {"B1", "x"}},
       "edit.autoFill",
       {{"source", "A1:B1"}, {"target", "A1:B3"}, {"mode", "values"}},
       true},
      {{"A1:B1"}, {{"A3", "1"}}, "edit.fillUp", {{"range", "A1:B3"}}, false},
      {{"A2:B2"}, {{"A1", "1"}}, "edit.fillDown", {{"range", "A1:B3"}}, false},
      {{"A1:B1", "A2:B2"},
       {{"A1", "Mon"}},
       "edit.autoFill",
       {{"source", "A1:B1"}, {"target", "A1:B3"}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    s.new_workbook();
    for (const char* m : c.merges) ok(s, "home.mergeCells", Json{{"range", m}}.dump());
    for (const auto& [a1, input] : c.inputs) set(a1, input);
    const auto before = doc().workbook;
    if (c.refused) {
      EXPECT_EQ(fails(s, c.command, c.params.dump()), "We can't do that to a merged cell.");
      EXPECT_EQ(doc().workbook, before);
      continue;
    }
    ok(s, c.command, c.params.dump());
    EXPECT_NE(doc().workbook, before);
    for (const auto& m : sheet().merges)
      for (auto pc : sheet().cells.iter_range(m))
        if (pc.pos != m.start) {
          EXPECT_TRUE(pc.cell.value.is_empty()) << pc.pos.a1();
        }
  }
}

// A fill of formats alone into the cells a merged area covers is refused as a fill of content
// is when a covered cell would take a format other than the one the area shows: it would stand
// there unseen but for its borders. A fill that gives the whole area one format, that brings
// merged areas of its own over the area, or that reaches only the area's first cell, goes
// ahead. Such formats were filled into covered cells.
TEST_F(Fill, AFillOfFormatsIntoTheCoveredCellsOfAMergedCellIsRefused) {
  struct Case {
    const char* what;
    std::vector<const char*> merges;  // made after A1 is bold and B1 and A2 italic
    Json params;
    bool refused;
  };
  const Case cases[] = {
      {"down over a merged row", {"A2:B2"},
       {{"source", "A1:B1"}, {"target", "A1:B3"}, {"mode", "formats"}}, true},
      {"two formats down a merged column", {"A3:A4"},
       {{"source", "A1:A2"}, {"target", "A1:A4"}, {"mode", "formats"}}, true},
      {"one format down a merged column", {"B2:B3"},
       {{"source", "B1"}, {"target", "B1:B3"}, {"mode", "formats"}}, false},
      {"down onto the first cells only", {"A3:B3"},
       {{"source", "A1"}, {"target", "A1:A3"}, {"mode", "formats"}}, false},
      {"a merged source over merged rows", {"A1:B1", "A2:B2"},
       {{"source", "A1:B1"}, {"target", "A1:B3"}, {"mode", "formats"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s.new_workbook();
    ok(s, "home.bold", R"({"range":"A1"})");
    ok(s, "home.italic", R"({"range":"B1"})");
    ok(s, "home.italic", R"({"range":"A2"})");
    for (const char* m : c.merges) ok(s, "home.mergeCells", Json{{"range", m}}.dump());
    const auto before = doc().workbook;
    if (c.refused) {
      EXPECT_EQ(fails(s, "edit.autoFill", c.params.dump()), "We can't do that to a merged cell.");
      EXPECT_EQ(doc().workbook, before);
      continue;
    }
    ok(s, "edit.autoFill", c.params.dump());
    EXPECT_NE(doc().workbook, before);
    // Filled over the whole of B2:B3, the area's cells hold the format it shows.
    if (c.merges.front() == std::string("B2:B3")) {
      EXPECT_EQ(sheet().style_id(2, 1), sheet().style_id(1, 1));
    }
  }
}

// Ctrl+Enter over a selection holding merged areas enters the input once per merged area, in
// its first cell; the cells the area covers stay empty, so nothing hidden is counted or saved.
TEST_F(Fill, RangeFillEntersAMergedAreaOnce) {
  struct Case {
    std::vector<const char*> merges;
    const char* range;
    const char* input;
    std::vector<const char*> filled;
    std::vector<const char*> empty;
  };
  const std::vector<Case> cases = {
      {{"A1:B1"}, "A1:C2", "5", {"A1", "C1", "A2", "B2", "C2"}, {"B1"}},
      {{"B2:C3"},
       "A1:D4",
       "x",
       {"A1", "B1", "C1", "D1", "A2", "B2", "D2", "A3", "D3", "A4", "B4", "C4", "D4"},
       {"C2", "B3", "C3"}},
      // A range that reaches into the area without its first cell leaves it all alone.
      {{"B1:B3"}, "A2:C2", "7", {"A2", "C2"}, {"B1", "B2", "B3"}},
      {{"A1:A2"}, "A1:B2", "=1+1", {"A1", "B1", "B2"}, {"A2"}},
      // Areas side by side in one row, one of them begun above the range.
      {{"A1:A3", "C2:D2", "B3:C4"},
       "A2:D3",
       "y",
       {"B2", "C2", "B3", "D3"},
       {"A2", "D2", "A3", "C3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " " + c.merges.front());
    s.new_workbook();
    for (const char* m : c.merges) ok(s, "home.mergeCells", Json{{"range", m}}.dump());
    ok(s, "range.fill", Json{{"range", c.range}, {"input", c.input}}.dump());
    for (const char* a1 : c.filled) EXPECT_NE(shown(a1), "") << a1;
    for (const char* a1 : c.empty) {
      const auto at = *CellRef::parse(a1);
      EXPECT_TRUE(sheet().value(at.row, at.col).is_empty()) << a1;
    }
    EXPECT_EQ(ok(s, "cell.set", R"~({"cell":"E6","input":"=COUNTA(A1:D4)"})~")["value"],
              std::to_string(c.filled.size()));
  }
}

TEST(FillHelpers, SplitNumCaseAndMonths) {
  auto sp = fill::split_num("-5");
  ASSERT_TRUE(sp);
  EXPECT_EQ(sp->prefix, "-");
  EXPECT_EQ(sp->number, 5);
  EXPECT_FALSE(fill::split_num("abc"));
  EXPECT_FALSE(fill::split_num("x99999999999999999999"));
  EXPECT_EQ(fill::split_num("a007b")->width, 3u);
  EXPECT_EQ(fill::apply_case("straße", 1), "STRASSE");
  EXPECT_EQ(fill::apply_case("ÉCOLE normale", 3), "École normale");
  EXPECT_EQ(fill::apply_case("ÀB", 2), "àb");
  EXPECT_EQ(fill::apply_case("\xff"
                             "a",
                             1),
            "\xEF\xBF\xBD"
            "A");
  const auto sys = DateSystem::D1900;
  const double jan31 = *cellwright_core::date::serial_from_ymd(sys, 2024, 1, 31);
  EXPECT_EQ(*fill::add_months_clamped(sys, jan31, 1),
            *cellwright_core::date::serial_from_ymd(sys, 2024, 2, 29));
  EXPECT_EQ(*fill::add_months_clamped(sys, jan31 + 0.75, -13),
            *cellwright_core::date::serial_from_ymd(sys, 2022, 12, 31));
  EXPECT_FALSE(fill::add_months_clamped(sys, jan31, INT64_MAX));
  EXPECT_FALSE(fill::add_months_clamped(sys, -1, 1));
  EXPECT_EQ(fill::round15(0.1 + 0.2), 0.3);
  EXPECT_EQ(fill::round15(1e308 * 10), INFINITY);
  EXPECT_EQ(fill::round15(5e-324), 5e-324);
}

}  // namespace fill_test

namespace fill_test {

using Flash = Book;

TEST(FlashLearning, ProgramsFromOneExample) {
  using fill::Piece;
  auto learned = fill::learn({{"2024-03-15", "15/03"}});
  ASSERT_TRUE(learned);
  EXPECT_EQ(learned->pieces, (std::vector<Piece>{{Piece::Kind::Token, "", 2, 0},
                                                 {Piece::Kind::Literal, "/", 0, 0},
                                                 {Piece::Kind::Token, "", 1, 0}}));
  struct Case {
    const char* in;
    const char* out;
    std::uint8_t mode;
  };
  for (const Case& c : {Case{"abc", "ABC", 1}, Case{"abc", "Abc", 3}, Case{"abc", "abc", 0}}) {
    auto p = fill::learn({{c.in, c.out}});
    ASSERT_TRUE(p) << c.out;
    EXPECT_EQ(p->pieces, (std::vector<Piece>{{Piece::Kind::Token, "", 0, c.mode}})) << c.out;
  }
  auto initials = fill::learn({{"john smith", "Smith, J."}});
  ASSERT_TRUE(initials);
  EXPECT_EQ(initials->pieces, (std::vector<Piece>{{Piece::Kind::Token, "", 1, 3},
                                                  {Piece::Kind::Literal, ", ", 0, 0},
                                                  {Piece::Kind::Initial, "", 0, 1},
                                                  {Piece::Kind::Literal, ".", 0, 0}}));
  EXPECT_EQ(initials->apply("ada lovelace"), "Lovelace, A.");
  EXPECT_FALSE(initials->apply("ada"));
  EXPECT_EQ(fill::tokens("O'Brien, Mary-Ann"),
            (std::vector<std::string>{"O'Brien", "Mary", "Ann"}));
  // An output longer than 64 steps cannot be learned.
  EXPECT_FALSE(fill::learn({{"", std::string(65, '-')}}));
  EXPECT_TRUE(fill::learn({{"", std::string(64, '-')}}));
  // An output the input cannot build is one literal, given for every input.
  auto literal = fill::learn({{"abc", "xyz!"}});
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->pieces, (std::vector<Piece>{{Piece::Kind::Literal, "xyz!", 0, 0}}));
  EXPECT_EQ(literal->apply("other words"), "xyz!");
  auto last = fill::learn({{"John Smith", "Smith"}, {"Mary Ann Jones", "Jones"}});
  ASSERT_TRUE(last);
  EXPECT_EQ(last->pieces[0].index, -1);
}

TEST_F(Flash, FillsTheEmptyRowsOfTheBlock) {
  set("A1", "John Smith");
  set("A2", "Mary Ann Jones");
  set("A3", "Solo");
  set("A4", "Ada Lovelace");
  set("B1", "Smith");
  EXPECT_EQ(ok(s, "edit.flashFill", R"({"range":"B2"})"), Json::parse(R"({"filled":2})"));
  EXPECT_EQ(sheet().value(1, 1).display(), "Ann");
  EXPECT_TRUE(sheet().value(2, 1).is_empty());
  EXPECT_EQ(sheet().value(3, 1).display(), "Lovelace");
  ok(s, "edit.undo");
  set("B2", "Jones");
  ok(s, "data.flashFill", R"({"range":"B3"})");
  EXPECT_EQ(sheet().value(3, 1).display(), "Lovelace");
  EXPECT_EQ(sheet().value(2, 1).display(), "Solo");

  set("D1", "3.5");
  set("D2", "7.25");
  set("E1", "'3");
  ok(s, "edit.flashFill", R"({"range":"E1"})");
  EXPECT_TRUE(sheet().value(1, 4).is_text());
  EXPECT_EQ(sheet().value(1, 4).display(), "7");

  // A date is read as its serial number in General form.
  set("G1", "2024-03-15");
  set("G2", "2024-03-16");
  set("H1", "'45366!");
  EXPECT_EQ(ok(s, "edit.flashFill", R"({"range":"H2"})"), Json::parse(R"({"filled":1})"));
  EXPECT_EQ(sheet().value(1, 7).display(), "45367!");

  const std::string none =
      "We looked at all the data next to your selection and didn't see a pattern for filling in "
      "values for you.";
  EXPECT_EQ(fails(s, "edit.flashFill", R"({"range":"J1"})"), none);
  EXPECT_EQ(fails(s, "edit.flashFill", R"({"range":"A1"})"), none);
}

}  // namespace fill_test
