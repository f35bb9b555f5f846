#include <gtest/gtest.h>

#include "cellwright_core/date.h"
#include "cellwright_core/parse.h"
#include "cellwright_engine/display.h"
#include "cmd/edit/edit.h"
#include "engine_fixture.h"

namespace input_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;

using Typed = Book;

double serial(int y, int m, int d) {
  return *cellwright_core::date::serial_from_ymd(cellwright_core::date::DateSystem::D1900, y, m, d);
}

TEST_F(Typed, DatesTimesAndTheirFormats) {
  s.clock_ms = 1709596800000.0;  // 2024-03-05T00:00:00Z
  const int year = 2024;
  struct Case {
    const char* input;
    Json value;
    const char* code;
  } cases[] = {
      {"3/14", serial(year, 3, 14), "d-mmm"},
      {"3/14/29", serial(2029, 3, 14), "m/d/yyyy"},
      {"3/14/30", serial(1930, 3, 14), "m/d/yyyy"},
      {"25:00", 25.0 / 24, "[h]:mm:ss"},
      {"12 pm", 0.5, "h:mm AM/PM"},
      {"12 am", 0, "h:mm AM/PM"},
      {"13 pm", "13 pm", "General"},
      {"2/30", "2/30", "General"},
      {"1,23", "1,23", "General"},
      {"-5%", -0.05, "0%"},
      {"-$5", -5, "\"$\"#,##0"},
      {"5 1/2", 5.5, "# ?/?"},
      {"1.5 1/2", "1.5 1/2", "General"},
      {"1 inf/2", "1 inf/2", "General"},
  };
  for (const auto& c : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1"})");
    set("A1", c.input);
    const Json got = value("A1");
    if (c.value.is_number()) {
      ASSERT_TRUE(got.is_number()) << c.input << " gave " << got;
      EXPECT_NEAR(got.get<double>(), c.value.get<double>(), 1e-12) << c.input;
    } else {
      EXPECT_EQ(got, c.value) << c.input;
    }
    EXPECT_EQ(doc().workbook->styles.get(sheet().style_id(0, 0)).num_fmt.text(), c.code) << c.input;
  }
}

TEST_F(Typed, YearlessDatesFollowTheSessionClock) {
  s.clock_ms = 915148800000.0;  // 1999-01-01T00:00:00Z
  ok(s, "edit.paste", R"({"at":"A1","text":"3/14\t14-Mar"})");
  ok(s, "range.setValues", R"({"range":"A2","values":[["3/14"]]})");
  for (const char* a1 : {"A1", "B1", "A2"}) EXPECT_EQ(value(a1), serial(1999, 3, 14)) << a1;
}

// Texts are counted in characters: 32,767 two-byte characters fit, one more is refused and
// leaves the cell as it was, through both cell entry and set values.
TEST_F(Typed, CellTextIsBoundedAt32767Characters) {
  std::string fits;
  for (int i = 0; i < 32767; ++i) fits += "\xC3\xA9";  // é
  set("A1", fits);
  EXPECT_EQ(sheet().input_text(0, 0), fits);
  const std::string over = fits + "e";
  for (const char* id : {"cell.set", "range.setValues"}) {
    Json p = std::string(id) == "cell.set"
                 ? Json{{"cell", "A1"}, {"input", over}}
                 : Json{{"range", "A1"}, {"values", Json::array({Json::array({over})})}};
    EXPECT_EQ(engine_fixture::fails(s, id, p.dump()),
              "A cell can hold at most 32,767 characters; this text has more")
        << id;
    EXPECT_EQ(sheet().input_text(0, 0), fits) << id;
  }
  EXPECT_EQ(
      engine_fixture::fails(s, "cell.set",
                            Json{{"cell", "B1"}, {"input", std::string(10'000'000, 'x')}}.dump()),
      "A cell can hold at most 32,767 characters; this text has more");
}

// An edit of a text cell starts from a text that, committed unchanged, gives the same text
// back: texts that would read as a number, date, formula, boolean or error keep their
// apostrophe; other texts and cells formatted as text start without one.
TEST_F(Typed, EditingATextCellUnchangedKeepsItText) {
  ok(s, "home.numberFormat", R"({"range":"B1","code":"@"})");
  struct Case {
    const char* cell;
    const char* typed;
    const char* text;
    const char* edit;
  };
  const Case cases[] = {
      {"A1", "'007", "007", "'007"},        {"A1", "'1/2", "1/2", "'1/2"},
      {"A1", "'=A2+1", "=A2+1", "'=A2+1"},  {"A1", "'-abc", "-abc", "'-abc"},
      {"A1", "'TRUE", "TRUE", "'TRUE"},     {"A1", "'#N/A", "#N/A", "'#N/A"},
      {"A1", "' 5 ", " 5 ", "' 5 "},        {"A1", "''quoted", "'quoted", "''quoted"},
      {"A1", "Item 1", "Item 1", "Item 1"}, {"A1", "1,00", "1,00", "1,00"},
      {"B1", "007", "007", "007"},
  };
  const std::uint32_t col[] = {0, 1};
  for (const Case& c : cases) {
    const std::uint32_t at = col[c.cell[0] - 'A'];
    set(c.cell, c.typed);
    ASSERT_EQ(value(c.cell), c.text) << c.typed;
    const std::string edit = display::edit_text(*doc().workbook, sheet(), 0, at);
    EXPECT_EQ(edit, c.edit) << c.typed;
    set(c.cell, edit);
    EXPECT_EQ(value(c.cell), c.text) << c.typed;
    EXPECT_FALSE(sheet().cells.get(0, at)->formula) << c.typed;
  }
}

// Typed into a cell formatted as a percentage, a plain number counts percent (Excel's
// automatic percent entry) and an edit of the cell starts from that percentage, so the value
// survives an edit committed unchanged. Values sent as values, and other forms, stay.
TEST_F(Typed, PlainNumbersTypedIntoPercentCellsArePercentages) {
  ok(s, "home.numberFormat", R"({"range":"A1:A2","code":"0%"})");
  ok(s, "home.numberFormat", R"({"range":"B1","code":"0.00%"})");
  struct Case {
    const char* cell;
    const char* typed;
    Json value;
  } cases[] = {
      {"A1", "5", 0.05},     {"A1", "50", 0.5},   {"A1", "150", 1.5},   {"A1", "1", 0.01},
      {"A1", "0.5", 0.5},    {"A1", "-5", -0.05}, {"A1", "(5)", -0.05}, {"A1", " 7 ", 0.07},
      {"A1", "1,000", 10},   {"A1", "1e2", 1},    {"A1", "5%", 0.05},   {"A1", "$5", 5},
      {"A1", "1 1/2", 1.5},  {"A1", "0", 0},      {"A1", "'5", "5"},    {"A1", "=5", 5},
      {"B1", "12.5", 0.125}, {"C1", "5", 5},
  };
  const auto col = [](const char* a1) { return static_cast<std::uint32_t>(a1[0] - 'A'); };
  for (const Case& c : cases) {
    set(c.cell, c.typed);
    if (c.value.is_number()) {
      ASSERT_TRUE(value(c.cell).is_number()) << c.typed;
      EXPECT_NEAR(value(c.cell).get<double>(), c.value.get<double>(), 1e-15) << c.typed;
    } else {
      EXPECT_EQ(value(c.cell), c.value) << c.typed;
    }
    if (sheet().cells.get(0, col(c.cell))->formula) continue;
    const std::string edit = display::edit_text(*doc().workbook, sheet(), 0, col(c.cell));
    set(c.cell, edit);
    EXPECT_EQ(value(c.cell), c.value) << c.typed << " edited as " << edit;
  }
  ok(s, "cell.set", R"({"cell":"A1","value":5})");
  EXPECT_EQ(value("A1"), 5);
  ok(s, "range.setValues", R"({"range":"A1","values":[[5, "5"]]})");
  EXPECT_EQ(value("A1"), 5);
  ok(s, "range.fill", R"({"range":"A1:A2","input":"5"})");
  EXPECT_EQ(value("A2"), 0.05);
}

// In a cell formatted as a fraction, n/d typed means that fraction, as Excel reads it, where
// anywhere else it is a date of this year; other dates and texts are read as everywhere.
TEST_F(Typed, FractionsTypedIntoFractionCellsAreFractions) {
  s.clock_ms = 1709596800000.0;  // 2024-03-05T00:00:00Z
  struct Case {
    const char* code;
    const char* typed;
    Json value;
    const char* shown;
  } cases[] = {
      {"# ?/?", "1/2", 0.5, " 1/2"},
      {"# ?\?/??", "3/16", 0.1875, "  3/16"},
      {"?/?", "-1/2", -0.5, "-1/2"},
      {"# ?/?", "13/5", 2.6, "2 3/5"},
      {"# ?/?", " 1/4 ", 0.25, " 1/4"},
      {"# ?/?", "0/7", 0, "0    "},
      {"# ?/?", "1/2/2024", serial(2024, 1, 2), nullptr},
      {"# ?/?", "1/0", "1/0", "1/0"},
      {"# ?/?", "'1/2", "1/2", "1/2"},
      {"# ?/?", "a/2", "a/2", "a/2"},
      {"0.00", "1/2", serial(2024, 1, 2), nullptr},
      {"General", "1/2", serial(2024, 1, 2), "2-Jan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " [" + c.typed + "]");
    ok(s, "edit.clearAll", R"({"range":"A1"})");
    ok(s, "home.numberFormat", Json{{"range", "A1"}, {"code", c.code}}.dump());
    set("A1", c.typed);
    EXPECT_EQ(value("A1"), c.value);
    if (c.shown) {
      EXPECT_EQ(shown("A1"), c.shown);
    }
  }
}

TEST_F(Typed, SignedInputsAndLargeJsonNumbers) {
  set("B1", "4");
  for (const char* formula : {"-B1", "+B1*2", "-(1+2)", "-abc"}) {
    set("A1", formula);
    EXPECT_TRUE(sheet().cells.get(0, 0)->formula) << formula;
  }
  ok(s, "cell.set", R"({"cell":"C1","value":1e21})");
  EXPECT_EQ(doc().workbook->styles.get(sheet().style_id(0, 2)).num_fmt.text(), "0.00E+00");
  EXPECT_EQ(cmd::edit::json_to_input(Json::parse("1e21")).find('e') != std::string::npos, true);
}

// A number sent as a JSON value is stored to its last bit, where the same digits typed keep
// fifteen significant digits; either way the implied format is the one its text gives.
TEST_F(Typed, NumbersSentAsValuesKeepEveryDigit) {
  const double values[] = {0.1 + 0.2, 1.0 / 3, 1234567890123456789.0, -2.5e-17, 1e21};
  for (const double x : values) {
    ok(s, "cell.set", Json{{"cell", "A1"}, {"value", x}}.dump());
    EXPECT_EQ(value("A1").get<double>(), x) << x;
    ok(s, "cell.set", Json{{"cell", "A2"}, {"value", x}, {"array", true}}.dump());
    EXPECT_EQ(value("A2").get<double>(), x) << x;
  }
  set("A3", "1234567890123456789");
  EXPECT_EQ(value("A3").get<double>(), 1234567890123450000.0);
  ok(s, "cell.set", R"({"cell":"A4","value":"1234567890123456789"})");
  EXPECT_EQ(value("A4").get<double>(), 1234567890123450000.0);
}

TEST_F(Typed, ArrayEntryEmptiesTheWholeArea) {
  // More stored cells than a million: the last of them must be emptied too.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  for (std::uint32_t r = 0; r <= 1000000; ++r)
    wb->sheet_mut(0)->set_value(r, 0, cellwright_core::value::Value::number(r));
  doc().workbook = wb;
  doc().calc.rebuild(*wb);
  ok(s, "selection.set", R"({"range":"A1:A1000002"})");
  ok(s, "cell.set", R"({"cell":"A1","input":"=1","array":true})");
  const auto* last = sheet().cells.get(1000000, 0);
  EXPECT_TRUE(last == nullptr || last->value.is_empty());
  EXPECT_EQ(sheet().cells.get(0, 0)->formula->array()->a1(), "A1:A1000002");
}

// A typed formula spells defined names, table names and LAMBDA names as they are defined.
TEST_F(Typed, NamesTakeTheirDefinedSpelling) {
  set("B1", "4");
  set("B2", "6");
  ok(s, "formulas.defineName", R"({"name":"Sales","refersTo":"=$B$1:$B$2"})");
  ok(s, "formulas.defineName", R"~({"name":"Twice","refersTo":"=LAMBDA(x,x*2)"})~");
  {
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    cellwright_model::features::Table t;
    t.name = "Orders";
    t.range = *cellwright_core::addr::RangeRef::parse("D1:D3");
    t.header_row = true;
    t.columns.push_back(cellwright_model::features::TableColumn{});
    t.columns.back().name = "Qty";
    wb->sheet_mut(0)->tables.push_back(t);
    doc().workbook = wb;
  }
  set("D1", "Qty");
  set("D2", "1");
  set("D3", "2");
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"=average(sales)", "=AVERAGE(Sales)"},
      {"=SUM(SALES)+sheet1!sales", "=SUM(Sales)+Sheet1!Sales"},
      {"=twice(3)", "=Twice(3)"},
      {"=SUM(orders[Qty])", "=SUM(Orders[Qty])"},
      {"=ROWS(orders)", "=ROWS(Orders)"},
      {"=unknown+1", "=unknown+1"},
  };
  for (const Case& c : cases) {
    set("A1", c.typed);
    EXPECT_EQ(sheet().input_text(0, 0), c.stored) << c.typed;
  }
  set("A1", "=average(sales)");
  EXPECT_EQ(value("A1"), 5);
}

}  // namespace input_test
