#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cellwright_core/date.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_formula/parser.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/sheet_read.h"
#include "test_package.h"

namespace cells_test {

using cellwright_core::value::Value;
using cellwright_model::cell::Formula;
using test_package::has_warning;
using test_package::one_sheet;

const cellwright_model::sheet::Sheet& sheet0(const cellwright_xlsx::read::ReadResult& r) {
  return *r.workbook.sheets[0];
}

Value at(const cellwright_xlsx::read::ReadResult& r, const char* a1) {
  auto c = cellwright_core::addr::CellRef::parse(a1);
  const auto* cell = sheet0(r).cells.get(c->row, c->col);
  return cell ? cell->value : Value();
}

std::string formula_at(const cellwright_xlsx::read::ReadResult& r, const char* a1) {
  auto c = cellwright_core::addr::CellRef::parse(a1);
  const auto* cell = sheet0(r).cells.get(c->row, c->col);
  return cell && cell->formula ? cell->formula->text() : std::string("-");
}

double serial(int y, int m, int d) {
  return *cellwright_core::date::serial_from_ymd(cellwright_core::date::DateSystem::D1900, y, m, d);
}

TEST(CellData, ValuesByType) {
  auto r =
      one_sheet(
          "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>True</v></c><c r=\"B1\" t=\"b\"><v>1</v></c>"
          "<c r=\"C1\" t=\"e\"><v>#FOO!</v></c><c r=\"D1\" t=\"e\"><v>#n/a</v></c>"
          "<c r=\"E1\" t=\"str\"><v>_x0041_b</v></c><c r=\"F1\" "
          "t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
          "<c r=\"G1\"><v> -0 </v></c><c r=\"H1\"><v>1e3</v></c><c r=\"I1\"><v>abc</v></c>"
          "<c r=\"J1\" t=\"s\"><v>-1</v></c><c r=\"K1\" t=\"s\"><v>0</v></c><c r=\"L1\" "
          "t=\"s\"><v>1</v></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"d\"><v>2024-02-30</v></c><c r=\"B2\" "
          "t=\"d\"><v>2024-13-01</v></c>"
          "<c r=\"C2\" t=\"d\"><v>2024-01-02T12:00:00Z</v></c><c r=\"D2\" t=\"d\"><v>12:30</v></c>"
          "<c r=\"E2\" t=\"d\"><v>2024-01-02T06:00:00+02:00</v></c><c r=\"F2\" "
          "t=\"d\"><v>2024-01-02T06:00:00-02:00</v></c>"
          "<c r=\"G2\" t=\"d\"><v> </v></c></row>")
          .read();
  EXPECT_EQ(at(r, "A1"), Value::boolean(false));
  EXPECT_EQ(at(r, "B1"), Value::boolean(true));
  EXPECT_EQ(at(r, "C1"), Value::error(cellwright_core::value::CellError::Value));
  EXPECT_EQ(at(r, "D1"), Value::error(cellwright_core::value::CellError::NA));
  EXPECT_EQ(at(r, "E1"), Value::text("Ab"));
  EXPECT_EQ(at(r, "F1"), Value::text("inline"));
  EXPECT_EQ(at(r, "G1"), Value::number(0));
  EXPECT_FALSE(std::signbit(at(r, "G1").as_number()));
  EXPECT_EQ(at(r, "H1"), Value::number(1000));
  EXPECT_EQ(at(r, "I1"), Value());
  EXPECT_EQ(at(r, "J1"), Value());
  EXPECT_EQ(at(r, "K1"), Value());  // no shared strings at all
  EXPECT_EQ(at(r, "A2"), Value::number(serial(2024, 3, 1)));
  EXPECT_EQ(at(r, "B2"), Value());
  EXPECT_EQ(at(r, "C2"), Value::number(serial(2024, 1, 2) + 0.5));
  EXPECT_NEAR(at(r, "D2").as_number(), 0.5208333333, 1e-9);
  EXPECT_EQ(at(r, "E2"), Value::number(serial(2024, 1, 2) + 0.25));
  EXPECT_EQ(at(r, "F2"), Value());
  EXPECT_EQ(at(r, "G2"), Value::number(0));
  EXPECT_TRUE(has_warning(r.warnings, "some numeric cells could not be read"));
  EXPECT_TRUE(has_warning(r.warnings, "some date cells could not be read"));
  EXPECT_TRUE(has_warning(r.warnings, "some cells refer to missing shared strings"));
}

TEST(CellData, SharedStringsAreShared) {
  auto b = one_sheet(
      "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>+0</v></c><c "
      "t=\"s\"><v>2</v></c></row>");
  b.wb_rels.emplace_back("sharedStrings", "sharedStrings.xml");
  b.extra.emplace_back("xl/sharedStrings.xml",
                       "<sst><si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si></sst>");
  auto r = b.read();
  EXPECT_EQ(at(r, "A1"), Value::text("one"));
  EXPECT_EQ(at(r, "A1").text_ptr(), at(r, "B1").text_ptr());
  EXPECT_EQ(at(r, "C1"), Value::text("zero"));
  EXPECT_EQ(at(r, "D1"), Value());
  EXPECT_TRUE(has_warning(r.warnings, "some cells refer to missing shared strings"));
}

// Equal texts a scanner's interner has seen come back as the one string it kept, however far
// its table has grown since: short texts compared by their slot's head and longer ones by
// their string. A text past the interner's bound is not kept.
TEST(CellData, InternedTextsStayFoundAsTheTableGrows) {
  cellwright_xlsx::sheet_read::Interner texts(3000);
  const auto text_of = [](int i) {
    return (i % 2 ? "label " : "a longer label of its own ") + std::to_string(i);
  };
  std::vector<Value> first;
  for (int i = 0; i < 3000; ++i) first.push_back(texts.text(text_of(i)));
  for (int i = 0; i < 3000; ++i) {
    const Value again = texts.text(std::string_view(text_of(i)));
    ASSERT_EQ(again, Value::text(text_of(i)));
    EXPECT_EQ(again.text_ptr(), first[static_cast<std::size_t>(i)].text_ptr()) << text_of(i);
  }
  const Value past = texts.text(text_of(3001));
  EXPECT_NE(texts.text(text_of(3001)).text_ptr(), past.text_ptr());
}

TEST(CellData, PositionsAndDroppedRows) {
  auto r = one_sheet(
               "<row r=\"0\"><c><v>1</v></c></row><row r=\"1048577\"><c><v>1</v></c></row>"
               "<row><c><v>1</v></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
               "<row r=\"2\"><c r=\"C5\"><v>9</v></c><c r=\"bogus\"><v>1</v></c><c "
               "r=\"XFE2\"><v>1</v></c></row>"
               "<row><c><v>3</v></c></row>")
               .read();
  EXPECT_EQ(at(r, "A1"), Value::number(1));
  EXPECT_EQ(at(r, "B1"), Value::number(2));
  EXPECT_EQ(at(r, "E1"), Value::number(5));
  EXPECT_EQ(at(r, "F1"), Value::number(6));
  EXPECT_EQ(at(r, "C5"), Value::number(9));
  EXPECT_EQ(at(r, "A3"), Value::number(3));
  EXPECT_TRUE(has_warning(
      r.warnings,
      "sheet \"Sheet1\": 4 cells or rows outside the 1,048,576 \xC3\x97 16,384 grid were dropped"));
}

// A cell's position in every spelling the reader takes: capitals and digits as writers write
// them, lower case, dollar signs, white space and leading zeros; a cell placed off the grid or
// not placed at all is dropped.
TEST(CellData, PositionsInEverySpelling) {
  struct Case {
    const char* r;
    const char* at;  // where the cell is stored, "" when it is dropped
  };
  const Case cases[] = {
      {"A1", "A1"},     {"J7", "J7"},       {"XFD1048576", "XFD1048576"},
      {"A01", "A1"},    {"B0000001", "B1"}, {"a1", "A1"},
      {"xFd2", "XFD2"}, {" B2 ", "B2"},     {"$C$3", "C3"},
      {"C$3", "C3"},    {"XFE1", ""},       {"ZZZ1", ""},
      {"AAAA1", ""},    {"A0", ""},         {"A00", ""},
      {"A1048577", ""}, {"A00000001", ""},  {"A", ""},
      {"1A", ""},       {"A1B", ""},        {"", ""},
  };
  for (const Case& c : cases) {
    auto r = one_sheet(std::string("<row><c r=\"") + c.r + "\"><v>7</v></c></row>").read();
    std::vector<std::string> stored;
    sheet0(r).cells.for_each(
        [&stored](cellwright_core::addr::CellRef at, const cellwright_model::cell::Cell&) {
          stored.push_back(at.a1());
        });
    EXPECT_EQ(stored, *c.at ? std::vector<std::string>{c.at} : std::vector<std::string>{}) << c.r;
  }
}

TEST(CellData, RowProperties) {
  auto r = one_sheet(
               "<row r=\"1\" ht=\"15\"/><row r=\"2\" ht=\"30\"/><row r=\"3\" ht=\"0\" "
               "customHeight=\"1\"/>"
               "<row r=\"4\" customFormat=\"1\" s=\"99\"/><row r=\"5\" hidden=\"1\" "
               "outlineLevel=\"9\"/><row r=\"6\" ht=\"1000\" customHeight=\"1\"/>")
               .read();
  const auto& rows = sheet0(r).rows;
  EXPECT_EQ(rows.count(0), 0u);
  ASSERT_EQ(rows.count(1), 1u);
  EXPECT_EQ(rows.at(1).size, 40.0f);
  EXPECT_FALSE(rows.at(1).custom);
  EXPECT_EQ(rows.at(2).size, 0.0f);
  EXPECT_TRUE(rows.at(2).custom);
  EXPECT_EQ(rows.at(3).style, 0u);
  EXPECT_TRUE(rows.at(4).hidden);
  EXPECT_EQ(rows.at(4).outline, 7);
  EXPECT_EQ(rows.at(5).size, 546.0f);
}

TEST(CellData, Formulas) {
  auto r =
      one_sheet(
          "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" si=\"0\" "
          "ref=\"B1:B3\">A1+1</f><v>2</v></c>"
          "<c r=\"C1\"><f t=\"shared\" si=\"7\"/><v>42</v></c><c "
          "r=\"D1\"><f>_xlfn.XLOOKUP(1,A:A,B:B)</f><v>0</v></c>"
          "<c r=\"E1\"><f t=\"dataTable\" ref=\"E1:E2\"/><v>5</v></c><c r=\"F1\"><f "
          "t=\"shared\"/><v>8</v></c></row>"
          "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
          "<row r=\"5\"><c r=\"A5\"><f t=\"array\" ref=\"A5:A7\">SUM(B1:B3*2)</f><v>1</v></c></row>"
          "<row r=\"6\"><c r=\"A6\" s=\"0\"><v>9</v></c><c r=\"B6\"><v>9</v></c></row>"
          "<row r=\"7\"><c r=\"A7\"><v>9</v></c></row>"
          "<row r=\"9\"><c r=\"A9\" cm=\"1\"><f t=\"array\" "
          "ref=\"A9:A10\">SEQUENCE(2)</f><v>1</v></c></row>"
          "<row r=\"10\"><c r=\"A10\"><v>2</v></c></row>")
          .read();
  EXPECT_EQ(formula_at(r, "B1"), "A1+1");
  EXPECT_EQ(formula_at(r, "B3"), "A3+1");
  EXPECT_EQ(at(r, "B3"), Value::number(4));
  EXPECT_EQ(formula_at(r, "C1"), "-");
  EXPECT_EQ(at(r, "C1"), Value::number(42));
  EXPECT_EQ(formula_at(r, "D1"), "XLOOKUP(1,A:A,B:B)");
  EXPECT_EQ(formula_at(r, "E1"), "-");
  EXPECT_EQ(at(r, "E1"), Value::number(5));
  EXPECT_EQ(formula_at(r, "F1"), "-");
  EXPECT_EQ(formula_at(r, "A5"), "SUM(B1:B3*2)");
  auto a5 = sheet0(r).cells.get(4, 0);
  ASSERT_TRUE(a5 && a5->formula);
  EXPECT_EQ(a5->formula->array(), cellwright_core::addr::RangeRef::parse("A5:A7"));
  EXPECT_EQ(at(r, "A6"), Value());
  EXPECT_EQ(at(r, "A7"), Value());
  EXPECT_EQ(at(r, "B6"), Value::number(9));
  auto a9 = sheet0(r).cells.get(8, 0);
  ASSERT_TRUE(a9 && a9->formula);
  EXPECT_FALSE(a9->formula->array().has_value());
  EXPECT_EQ(at(r, "A10"), Value());
  EXPECT_TRUE(has_warning(
      r.warnings, "a shared formula refers to a missing master cell; kept the cached value"));
  EXPECT_TRUE(has_warning(r.warnings, "what-if data tables are not supported; kept their values"));
}

// Shared and array formulas compute with every digit of their constants, as plain ones do,
// and a save writes the digits back.
TEST(CellData, FormulaConstantsKeepTheirDigits) {
  auto r = one_sheet(
               "<row r=\"1\"><c r=\"A1\"><v>3</v></c><c r=\"B1\"><f>A1*1234567890123456</f>"
               "<v>0</v></c><c r=\"C1\"><f t=\"shared\" ref=\"C1:C2\" si=\"0\">"
               "A1*1234567890123456</f><v>0</v></c><c r=\"D1\"><f t=\"array\" "
               "ref=\"D1:D2\">A1:A2*1234567890123456</f><v>0</v></c><c r=\"E1\" cm=\"1\">"
               "<f t=\"array\" ref=\"E1\">SUM(A1:A2-0.30000000000000004)</f><v>0</v></c></row>"
               "<row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"C2\"><f t=\"shared\" si=\"0\"/>"
               "<v>0</v></c></row>")
               .read();
  const struct {
    const char* cell;
    const char* saved;
  } cases[] = {{"B1", "A1*1234567890123456"},
               {"C1", "A1*1234567890123456"},
               {"C2", "A2*1234567890123456"},
               {"D1", "A1:A2*1234567890123456"},
               {"E1", "SUM(A1:A2-0.30000000000000004)"}};
  for (const auto& c : cases) {
    auto pos = cellwright_core::addr::CellRef::parse(c.cell);
    const auto* cell = sheet0(r).cells.get(pos->row, pos->col);
    ASSERT_TRUE(cell && cell->formula) << c.cell;
    EXPECT_EQ(cellwright_xlsx::fmla::to_file(*cell->formula), c.saved) << c.cell;
  }
}

// Followers of a shared formula take the master's shared tree at a moved origin; each reads
// as the master's tree shifted to it would (text and tree), and one whose moved reference
// would leave the grid is shifted as before, which makes that reference #REF!.
TEST(CellData, SharedFollowersTakeTheMastersTree) {
  struct Case {
    const char* text;
    const char* master;
    std::vector<const char*> followers;
  };
  const Case cases[] = {
      {"A1+1", "B2", {"B3", "C9", "A2", "B1"}},
      {"$A$1+B2*2", "C3", {"C4", "D3", "B2"}},
      {"SUM(A1:B3)+A$1-$A1", "D4", {"D5", "E4", "C3", "D1000"}},
      {"SUM(A:A)+COUNT(2:3)", "B5", {"C5", "B6", "A4"}},
      {"Sheet2!A1&\"x\"", "B2", {"B3", "C2"}},
      {"1+2", "A1", {"A2", "Z9"}},
      {"IF(B2>0,OFFSET($A$1,B2,0),-B2)", "C2", {"C3", "D4"}},
      {"A1048576+XFD1", "A1", {"A2", "B1"}},
      {"A2-A1", "B2", {"B1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto master = cellwright_core::addr::CellRef::parse(c.master);
    std::string cells = std::string("<c r=\"") + c.master + "\"><f t=\"shared\" si=\"3\">" +
                        c.text + "</f><v>0</v></c>";
    for (const char* f : c.followers)
      cells += std::string("<c r=\"") + f + "\"><f t=\"shared\" si=\"3\"/><v>0</v></c>";
    auto r = one_sheet("<row>" + cells + "</row>").read();
    const auto* m = sheet0(r).cells.get(master->row, master->col);
    ASSERT_TRUE(m && m->formula);
    auto tree = cellwright_formula::parser::parse_syntax(m->formula->text(), false);
    ASSERT_TRUE(std::holds_alternative<cellwright_formula::ast::Expr>(tree));
    for (const char* f : c.followers) {
      SCOPED_TRACE(f);
      auto at = cellwright_core::addr::CellRef::parse(f);
      const auto* cell = sheet0(r).cells.get(at->row, at->col);
      ASSERT_TRUE(cell && cell->formula);
      const auto shifted = cellwright_model::cell::Formula::from_expr(
          std::make_shared<const cellwright_formula::ast::Expr>(
              cellwright_formula::adjust::shift_relative(
                  std::get<cellwright_formula::ast::Expr>(tree),
                  std::int64_t{at->row} - master->row, std::int64_t{at->col} - master->col)));
      EXPECT_EQ(cell->formula->text(), shifted.text());
      auto expr = cell->formula->expr_arc();
      ASSERT_TRUE(expr);
      EXPECT_TRUE(*expr == *shifted.cached_expr());
      const bool left_grid = shifted.text().find("#REF!") != std::string::npos;
      EXPECT_EQ(cell->formula->shared_expr() == m->formula->shared_expr(), !left_grid);
    }
  }
}

// Plain formulas are parsed in batches on several threads after their cells are stored; a
// cell the file writes again (out of order) must still end as the file's last word, and the
// parameter prefix and a doubled "=" still go through the file's own conversion.
TEST(CellData, PlainFormulasParsedLaterKeepTheFilesLastWord) {
  auto r = one_sheet(R"(<row r="1"><c r="A1"><f>B1*2</f><v>1</v></c><c r="B1"><f>A1+1</f></c>)"
                     R"(<c r="C1"><f>_xlfn.LET(_xlpm.x,2,_xlpm.x*3)</f></c>)"
                     R"(<c r="D1"><f>==E1</f></c><c r="E1"><f>=</f><v>3</v></c></row>)"
                     R"(<row r="2"><c r="A2"><f>SUM(A1:B1)</f></c></row>)"
                     // Again A1 (now a constant) and B1 (another formula), then A2 a text.
                     R"(<row r="1"><c r="A1"><v>7</v></c><c r="B1"><f>A2-1</f></c></row>)"
                     R"(<row r="2"><c r="A2" t="s"><v>0</v></c></row>)")
               .read();
  EXPECT_EQ(formula_at(r, "A1"), "-");
  EXPECT_EQ(at(r, "A1"), Value::number(7));
  EXPECT_EQ(formula_at(r, "B1"), "A2-1");
  EXPECT_EQ(formula_at(r, "C1"), "LET(x,2,x*3)");
  EXPECT_EQ(formula_at(r, "D1"), "E1");
  EXPECT_EQ(formula_at(r, "E1"), "-");
  EXPECT_EQ(at(r, "E1"), Value::number(3));
  EXPECT_EQ(formula_at(r, "A2"), "-");
}

// Enough formulas for several batches and threads: every cell gets the formula of its own
// row, the same whatever the number of threads, trees shared along each column. Columns D and
// E change their formula's shape from row to row in ways a filled-down column's last formula
// must not be taken for: offsets that differ, absolute parts, a sheet name, a number glued on.
// The book read on one thread and on eight.
std::pair<cellwright_xlsx::read::ReadResult, cellwright_xlsx::read::ReadResult>
read_on_one_and_eight(const test_package::Book& book) {
  cellwright_xlsx::read::Options one, many;
  one.threads = 1, many.threads = 8;
  return {book.read(one), book.read(many)};
}

// Columns first..last of rows 0..rows-1 hold the same formulas in both stores (row 0 from
// column `first_in_row0`).
void expect_same_formulas(const cellwright_model::store::CellStore& sa,
                          const cellwright_model::store::CellStore& sb, std::uint32_t rows,
                          std::uint32_t first, std::uint32_t last, std::uint32_t first_in_row0) {
  ASSERT_EQ(sa.len(), sb.len());
  for (std::uint32_t row = 0; row < rows; ++row)
    for (std::uint32_t col = row == 0 ? first_in_row0 : first; col <= last; ++col) {
      const auto* ca = sa.get(row, col);
      const auto* cb = sb.get(row, col);
      ASSERT_TRUE(ca && ca->formula && cb && cb->formula) << row << "," << col;
      ASSERT_EQ(*ca->formula, *cb->formula) << row << "," << col;
    }
}

TEST(CellData, FormulasReadTheSameOnOneAndManyThreads) {
  constexpr int kRows = 40000;
  std::string rows;
  std::vector<std::array<std::string, 2>> written;  // D and E of each row
  for (int i = 1; i <= kRows; ++i) {
    const std::string n = std::to_string(i), m = std::to_string(i % 7 + 1);
    const std::string d = i % 3 == 0   ? "A" + n + "+B" + n
                          : i % 3 == 1 ? "A" + n + "+B" + m
                                       : "A" + n + "+$B" + n;
    const std::string e = i % 4 == 0   ? "Data!A" + n + "*1E" + m
                          : i % 4 == 1 ? "A" + m + "*1E" + m
                          : i % 4 == 2 ? "A$" + n + "*10"
                                       : "A" + n + "*10";
    written.push_back({d, e});
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
            "\"><f>IF(A" + n + "&gt;5,A" + n + "*2,-A" + n + ")</f></c><c r=\"C" + n +
            "\"><f>SUM($A$1:A" + n + ")+" + n + "</f></c><c r=\"D" + n + "\"><f>" + d +
            "</f></c><c r=\"E" + n + "\"><f>" + e + "</f></c></row>";
  }
  // B1 again, as a constant, while earlier batches may still be parsing.
  rows += R"(<row r="1"><c r="B1"><v>5</v></c></row>)";
  const auto [a, b] = read_on_one_and_eight(one_sheet(rows));
  const auto& sb = sheet0(b).cells;
  for (const auto* r : {&a, &b}) {
    EXPECT_EQ(formula_at(*r, "B1"), "-");
    EXPECT_EQ(at(*r, "B1"), Value::number(5));
  }
  expect_same_formulas(sheet0(a).cells, sb, kRows, 1, 2, 2);
  // Each formula as parsing its text alone makes it: the same tree at the same origin.
  for (const auto* r : {&a, &b}) {
    const auto& cells = sheet0(*r).cells;
    for (std::uint32_t row = 0; row < kRows; ++row)
      for (std::uint32_t col = 3; col <= 4; ++col) {
        const auto* c = cells.get(row, col);
        ASSERT_TRUE(c && c->formula) << row << "," << col;
        const Formula alone = Formula::create(written[row][col - 3])
                                  .with_file_form(cellwright_model::cell::FileForm::Plain);
        ASSERT_EQ(c->formula->text(), alone.text()) << written[row][col - 3];
        ASSERT_TRUE(*c->formula == alone) << written[row][col - 3];
      }
  }
  EXPECT_EQ(formula_at(b, "B40000"), "IF(A40000>5,A40000*2,-A40000)");
  EXPECT_EQ(formula_at(b, "C123"), "SUM($A$1:A123)+123");
  EXPECT_EQ(sb.get(1, 1)->formula->shared_expr(), sb.get(kRows - 1, 1)->formula->shared_expr());
  EXPECT_NE(sb.get(1, 1)->formula->shared_expr(), nullptr);
}

// A read sheet's bands know how many formulas they hold, so that the graph's build passes
// over those that hold none: constants in A down 6,000 rows, plain formulas in B of a few
// bands, a shared formula's master and followers in another, a row written again out of
// order (stored cell by cell) giving a formula to a band of constants, on one thread and on
// eight (rows built ahead on other threads).
TEST(CellData, ReadBandsKnowTheirFormulas) {
  constexpr int kRows = 6000;
  std::string rows;
  for (int i = 1; i <= kRows; ++i) {
    const std::string n = std::to_string(i);
    const int band = (i - 1) / 64;
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>";
    if (band == 3 || band == 40) rows += "<c r=\"B" + n + "\"><f>A" + n + "*2</f></c>";
    if (i == 64 * 70 + 1)
      rows += "<c r=\"C" + n + "\"><f t=\"shared\" si=\"0\" ref=\"C" + n + ":C" +
              std::to_string(i + 9) + "\">A" + n + "+1</f></c>";
    if (i > 64 * 70 + 1 && i <= 64 * 70 + 10)
      rows += "<c r=\"C" + n + "\"><f t=\"shared\" si=\"0\"/></c>";
    rows += "</row>";
  }
  rows += R"(<row r="100"><c r="D100"><f>A1</f></c></row>)";
  const auto [a, b] = read_on_one_and_eight(one_sheet(rows));
  for (const auto* r : {&a, &b}) {
    const auto& cells = sheet0(*r).cells;
    ASSERT_EQ(cells.len(), kRows + 64 * 2 + 10 + 1u);
    for (const auto& [key, band] : cells.bands()) {
      std::uint32_t formulas = 0;
      for (const auto& row : band->rows) formulas += cellwright_model::store::formula_count(row);
      const std::uint32_t want = key == 3 || key == 40 ? 64 : key == 70 ? 10 : key == 1 ? 1 : 0;
      ASSERT_EQ(formulas, want) << key;
      ASSERT_TRUE(band->formulas_known()) << key;
      ASSERT_EQ(band->formulas, want) << key;
    }
  }
}

// Plain formulas whose ranges the file's writer intersects implicitly are marked so on a
// large sheet whose cells are looked at on several threads exactly as on one: columns that
// always intersect, never do, and change between the two every few hundred rows.
TEST(CellData, LegacyIntersectionsAreMarkedAlikeOnOneAndManyThreads) {
  constexpr int kRows = 40000;
  std::string rows;
  for (int i = 1; i <= kRows; ++i) {
    const std::string n = std::to_string(i), next = std::to_string(i + 1);
    const std::string d = (i / 300) % 2 == 0 ? "ABS(A" + n + ":A" + next + ")" : "ABS(A" + n + ")";
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
            "\"><f>SQRT(A" + n + ":A" + next + ")</f></c><c r=\"C" + n + "\"><f>SUM(A1:A" + n +
            ")</f></c><c r=\"D" + n + "\"><f>" + d + "</f></c></row>";
  }
  const auto [a, b] = read_on_one_and_eight(one_sheet(rows));
  expect_same_formulas(sheet0(a).cells, sheet0(b).cells, kRows, 1, 3, 1);
  for (const auto* r : {&a, &b}) {
    EXPECT_EQ(formula_at(*r, "B39000"), "SQRT(@A39000:A39001)");
    EXPECT_EQ(formula_at(*r, "C39000"), "SUM(A1:A39000)");
    EXPECT_EQ(formula_at(*r, "D5"), "ABS(@A5:A6)");
    EXPECT_EQ(formula_at(*r, "D305"), "ABS(A305)");
    EXPECT_EQ(formula_at(*r, "D39605"), "ABS(@A39605:A39606)");
  }
}

// A plain formula read from a file intersects a range where Excel takes one value from it
// (also where the evaluator runs the function itself: IF's condition, CHOOSE's index, TEXT's
// value), and leaves it whole where Excel computes the argument as an array without an array
// formula: LOOKUP's vectors and AGGREGATE's arrays, as SUMPRODUCT's arguments.
TEST(CellData, PlainFormulasIntersectOnlyWhereExcelTakesOneValue) {
  struct Case {
    const char* file;
    const char* read;
  };
  const Case cases[] = {
      {"LOOKUP(2,1/(A1:A5>2),A1:A5)", "LOOKUP(2,1/(A1:A5>2),A1:A5)"},
      {"LOOKUP(2,1/(A1:A5>2),B1:B5*2)", "LOOKUP(2,1/(A1:A5>2),B1:B5*2)"},
      {"LOOKUP(A1:A5,B1:B5)", "LOOKUP(@A1:A5,B1:B5)"},
      {"AGGREGATE(15,6,A1:A5/(A1:A5>2),1)", "AGGREGATE(15,6,A1:A5/(A1:A5>2),1)"},
      {"SUMPRODUCT(A1:A5*2)", "SUMPRODUCT(A1:A5*2)"},
      {"MATCH(TRUE,A1:A5>2,0)", "MATCH(TRUE,@A1:A5>2,0)"},
      {"SUM(A1:A5*2)", "SUM(@A1:A5*2)"},
      {"TEXT(A1:A5,\"0\")", "TEXT(@A1:A5,\"0\")"},
      {"TEXT(A2,B1:B5)", "TEXT(A2,@B1:B5)"},
      {"IF(A1:A5,\"y\",\"n\")", "IF(@A1:A5,\"y\",\"n\")"},
      {"IFS(A1:A5,1,B1:B5,2)", "IFS(@A1:A5,1,@B1:B5,2)"},
      {"IFERROR(A1:A5,\"e\")", "IFERROR(@A1:A5,\"e\")"},
      {"IFNA(A1:A5,\"e\")", "IFNA(@A1:A5,\"e\")"},
      {"CHOOSE(A1:A5,\"a\",\"b\")", "CHOOSE(@A1:A5,\"a\",\"b\")"},
      {"SWITCH(A1:A5,2,\"two\",\"other\")", "SWITCH(@A1:A5,2,\"two\",\"other\")"},
      {"SUBTOTAL(A1:A5,B1:B5)", "SUBTOTAL(@A1:A5,B1:B5)"},
      {"AGGREGATE(A1:A5,6,B1:B5)", "AGGREGATE(@A1:A5,6,B1:B5)"},
  };
  for (const Case& c : cases) {
    auto r =
        one_sheet(std::string("<row r=\"2\"><c r=\"C2\"><f>") + c.file + "</f></c></row>").read();
    EXPECT_EQ(formula_at(r, "C2"), c.read) << c.file;
  }
}

TEST(CellData, FollowerBeforeMasterAndValueMetadata) {
  auto r = one_sheet(
               "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"1\"/><v>3</v></c><c r=\"B1\" "
               "vm=\"1\"><v>5</v></c>"
               "<c r=\"C1\" vm=\"0\"><v>6</v></c></row>")
               .read();
  EXPECT_EQ(at(r, "A1"), Value::number(3));
  EXPECT_EQ(at(r, "B1"), Value::number(5));
  EXPECT_EQ(at(r, "C1"), Value::number(6));
  EXPECT_TRUE(has_warning(r.warnings,
                          "some cells have unsupported or missing value metadata; kept their "
                          "scalar fallback (cell pictures may be missing)"));
}

TEST(CellData, ArrayCoverMatchesAScan) {
  // The index answers like a scan of the ranges (minus each top-left cell) over mixed shapes.
  cellwright_xlsx::sheet_read::ArrayCover cover;
  struct R {
    std::uint32_t r1, c1, r2, c2;
  } ranges[] = {{0, 0, 2, 0},
                {10, 3, 10, 9},
                {0, 0, 40000, 600},
                {100, 100, 100, 100},
                {5, 16000, 1048575, 16383}};
  for (const R& x : ranges) ASSERT_TRUE(cover.add(x.r1, x.c1, x.r2, x.c2).ok());
  auto scan = [&](std::uint32_t r, std::uint32_t c) {
    for (const R& x : ranges)
      if (r >= x.r1 && r <= x.r2 && c >= x.c1 && c <= x.c2 && !(r == x.r1 && c == x.c1))
        return true;
    return false;
  };
  std::uint32_t rows[] = {0, 1, 2, 3, 5, 6, 10, 100, 16383, 16384, 40000, 40001, 1048575};
  std::uint32_t cols[] = {0, 1, 3, 4, 9, 100, 255, 256, 600, 601, 16000, 16383};
  for (std::uint32_t r : rows)
    for (std::uint32_t c : cols) EXPECT_EQ(cover.covers(r, c), scan(r, c)) << r << "," << c;
}

TEST(CellData, IsoDates) {
  using cellwright_xlsx::sheet_read::parse_iso_datetime;
  EXPECT_EQ(parse_iso_datetime("", false), 0.0);
  EXPECT_EQ(parse_iso_datetime("ZZ", false), 0.0);
  EXPECT_EQ(parse_iso_datetime("2024-01", false), std::nullopt);
  EXPECT_EQ(parse_iso_datetime("2024-1-x", false), std::nullopt);
  EXPECT_EQ(parse_iso_datetime("24:00", false), std::nullopt);
  EXPECT_EQ(parse_iso_datetime("T06:00", false), 0.25);
  // The calendar year as written: no year below 1900 moved on by 1900, the 1900 system's day 0
  // on 1899-12-30 and 1899-12-31, and the 1904 system starting on 1904-01-01.
  struct Day {
    const char* text;
    bool date1904;
    std::optional<double> serial;
  };
  const Day days[] = {
      {"1899-12-31", false, 0.0},           {"1900-01-01", false, 1.0},
      {"1900-02-29", false, 60.0},          {"1900-03-01T12:00:00", false, 61.5},
      {"1899-12-30T06:00:00", false, 0.25}, {"1899-12-29", false, std::nullopt},
      {"0099-01-01", false, std::nullopt},  {"1800-06-01T00:00:00", false, std::nullopt},
      {"2024-02-29", false, 45351.0},       {"1904-01-02", true, 1.0},
      {"1903-12-31", true, std::nullopt},   {"1899-12-31", true, std::nullopt},
      {"0003-01-01", true, std::nullopt}};
  for (const Day& d : days)
    EXPECT_EQ(parse_iso_datetime(d.text, d.date1904), d.serial) << d.text << " " << d.date1904;
}

}  // namespace cells_test
