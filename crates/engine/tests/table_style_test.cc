#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "cellwright_engine/tables.h"
#include "cmd/print/render.h"

namespace table_style_test {

using namespace cellwright_engine::tables;
using cellwright_core::addr::RangeRef;
using cellwright_model::features::Table;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::Color;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;
using cellwright_model::workbook::Workbook;

TEST(TableStyleName, ParsesFamilyAndNumber) {
  struct Case {
    const char* name;
    std::string_view family;
    std::uint32_t number;
  };
  const Case cases[] = {
      {"TableStyleMedium2", "Medium", 2}, {"TableStyleLight9", "Light", 9},
      {"TableStyleDark11", "Dark", 11},   {"", "Medium", 2},
      {"TableStyleNone", "Medium", 2},    {"tablestylemedium9", "Medium", 2},
      {"TableStyleMedium", "Medium", 2},  {"Medium", "Medium", 2},
      {"TableStyleLight0", "Light", 1},   {"Dark+3", "Dark", 3},
      {"Light99999999999", "Light", 2},   {"LightX", "Light", 2},
  };
  for (const auto& c : cases) {
    const auto [family, n] = parse_style_name(c.name);
    EXPECT_EQ(family, c.family) << c.name;
    EXPECT_EQ(n, c.number) << c.name;
  }
}

TEST(TableStyleLook, MainColoursAndRules) {
  EXPECT_EQ(look("tablestylemedium9"), look("TableStyleMedium2"));
  EXPECT_EQ(*look("TableStyleMedium2").header_fill, Color::theme(4));
  EXPECT_EQ(*look("TableStyleMedium2").first_stripe, Color::theme(4, 800));
  EXPECT_FALSE(look("TableStyleMedium2").header_rule);
  for (const char* n : {"TableStyleMedium1", "TableStyleMedium8", "TableStyleMedium15"})
    EXPECT_EQ(*look(n).header_fill, Color::theme(1)) << n;
  EXPECT_EQ(*look("TableStyleMedium1").first_stripe, Color::theme(0, -33));
  const auto m9 = look("TableStyleMedium9");
  EXPECT_EQ(*m9.header_fill, Color::theme(4));
  EXPECT_EQ(*m9.header_rule, Color::theme(4, 400));
  const auto l9 = look("TableStyleLight9");
  EXPECT_TRUE(l9.header_text.is_auto());
  EXPECT_EQ(*l9.header_rule, Color::theme(4));
  EXPECT_EQ(*l9.total_rule, Color::theme(4));
  EXPECT_EQ(look("TableStyleLight3").header_text, Color::theme(5, -250));
  const auto d2 = look("TableStyleDark2");
  EXPECT_EQ(*d2.header_fill, Color::theme(1));
  EXPECT_EQ(*d2.first_stripe, Color::theme(4, -250));
  EXPECT_EQ(*d2.second_stripe, Color::theme(4));
  EXPECT_EQ(*d2.total_rule, Color::theme(0));
}

struct Banded : ::testing::Test {
  Workbook wb;
  Table t;
  void SetUp() override {
    t.range = *RangeRef::parse("B2:E8");
    t.header_row = true;
    t.style = "TableStyleMedium2";
  }
  Style at(const char* a1, std::size_t sheet = 0) {
    const auto c = *cellwright_core::addr::CellRef::parse(a1);
    return table_cell_style(wb, sheet, t, c.row, c.col);
  }
};

TEST_F(Banded, HeaderCells) {
  const Style h = at("B2");
  EXPECT_EQ(h.fill.pattern, PatternType::Solid);
  EXPECT_EQ(h.fill.fg, Color::theme(4));
  EXPECT_EQ(h.font.color, Color::theme(0));
  EXPECT_TRUE(h.font.bold);
  // A header cell with its own red font keeps red text but becomes bold.
  Style red;
  red.font.color = Color::rgb(0xFF0000);
  wb.sheet_mut(0)->set_style(1, 2, wb.styles.intern(red));
  EXPECT_EQ(at("C2").font.color, Color::rgb(0xFF0000));
  EXPECT_TRUE(at("C2").font.bold);
}

TEST_F(Banded, RowStripesWinOverColumnStripes) {
  t.banded_rows = true;
  t.banded_cols = true;
  t.style = "TableStyleDark2";
  // Data row 0 (row 3) carries the first stripe in every column.
  EXPECT_EQ(at("B3").fill.fg, Color::theme(4, -250));
  EXPECT_EQ(at("C3").fill.fg, Color::theme(4, -250));
  // Data row 1 alternates by column.
  EXPECT_EQ(at("B4").fill.fg, Color::theme(4, -250));
  EXPECT_EQ(at("C4").fill.fg, Color::theme(4));
  EXPECT_EQ(at("C4").font.color, Color::theme(0));
  // A cell with its own fill keeps it.
  Style own;
  own.fill.pattern = PatternType::Solid;
  own.fill.fg = Color::rgb(0x123456);
  wb.sheet_mut(0)->set_style(2, 1, wb.styles.intern(own));
  EXPECT_EQ(at("B3").fill.fg, Color::rgb(0x123456));
}

TEST_F(Banded, LightLastRowRuleAndTotals) {
  t.style = "TableStyleLight1";
  EXPECT_EQ(at("C8").borders.bottom.style, BorderStyle::Thin);
  EXPECT_EQ(at("C7").borders.bottom.style, BorderStyle::None);
  t.totals_row = true;
  EXPECT_EQ(at("C8").borders.top.style, BorderStyle::Double);
  EXPECT_EQ(at("C8").borders.bottom.style, BorderStyle::None);
  EXPECT_TRUE(at("C8").font.bold);
  EXPECT_EQ(at("C8").fill.pattern, PatternType::None);
  t.first_col = true;
  EXPECT_TRUE(at("B5").font.bold);
  EXPECT_FALSE(at("C5").font.bold);
}

TEST_F(Banded, ASheetPastTheEndStartsFromTheDefaultStyle) {
  t.banded_rows = true;
  const Style s = at("B3", 5);
  EXPECT_EQ(s.font.name, "Calibri");
  EXPECT_EQ(s.fill.fg, Color::theme(4, 800));
}

// A table read from a file that named no style is shown plain: every one of its cells, header,
// stripes, totals and the first and last columns, keeps exactly its own style, whatever options
// the file set; the same table with a style name gets that style's look.
TEST_F(Banded, ATableWithoutAStyleNameLaysNoLook) {
  t.style.clear();
  t.totals_row = true;
  t.banded_rows = true;
  t.banded_cols = true;
  t.first_col = true;
  t.last_col = true;
  Style own;
  own.font.italic = true;
  wb.sheet_mut(0)->set_style(2, 2, wb.styles.intern(own));
  for (const char* a1 : {"B2", "C2", "B3", "C3", "C4", "E5", "B8", "C8", "E8"}) {
    const auto c = *cellwright_core::addr::CellRef::parse(a1);
    EXPECT_EQ(at(a1), wb.styles.get(wb.sheet(0)->style_id(c.row, c.col))) << a1;
  }
  EXPECT_TRUE(at("C3").font.italic);
  t.style = "TableStyleLight9";
  EXPECT_TRUE(at("B2").font.bold);
  EXPECT_EQ(at("B3").fill.pattern, PatternType::Solid);
}

// A table in one of the workbook's own styles: a filled header, two-row first stripes and
// one-row second stripes that only colour the text, column stripes showing between them, a
// border around the whole table, a totals row and a last header cell of its own.
struct Custom : Banded {
  static cellwright_model::workbook::TableStyleElement element(std::string type, Style style,
                                                              std::uint32_t size = 1) {
    cellwright_model::workbook::TableStyleElement e;
    e.type = std::move(type);
    e.style = std::move(style);
    e.size = size;
    return e;
  }
  static Style fill(std::uint32_t rgb) {
    Style s;
    s.fill.pattern = PatternType::Solid;
    s.fill.fg = Color::rgb(rgb);
    return s;
  }
  void SetUp() override {
    Banded::SetUp();
    t.range = *RangeRef::parse("B2:E9");
    t.totals_row = true;
    t.banded_rows = true;
    t.banded_cols = true;
    t.last_col = true;
    t.style = "Ledger";
    using cellwright_model::workbook::TableStyleElement;
    Style whole;
    whole.borders.left = whole.borders.right = whole.borders.top = whole.borders.bottom =
        cellwright_model::style::BorderLine{BorderStyle::Thin, Color::rgb(0x203864)};
    TableStyleElement whole_table = element("wholeTable", whole);
    whole_table.inner_vertical = {BorderStyle::Dotted, Color::rgb(0x8EA9DB)};
    whole_table.inner_horizontal = {BorderStyle::Hair, Color::rgb(0xB4C6E7)};
    Style header = fill(0x203864);
    header.font.bold = true;
    header.font.color = Color::rgb(0xFFFFFF);
    Style second_row;
    second_row.font.color = Color::rgb(0xC00000);
    Style total;
    total.borders.top = {BorderStyle::Double, Color::rgb(0x203864)};
    Style first_col;
    first_col.font.italic = true;
    // Listed out of drawing order: the order of the file does not decide what shows on top.
    cellwright_model::workbook::CustomTableStyle cs;
    cs.name = "Ledger";
    cs.elements = {
        element("lastHeaderCell", fill(0x7030A0)),
        element("headerRow", header),
        element("secondRowStripe", second_row),
        element("firstRowStripe", fill(0xDDEBF7), 2),
        element("firstColumnStripe", fill(0xE2EFDA)),
        element("secondColumnStripe", fill(0xFCE4D6)),
        whole_table,
        element("totalRow", total),
        element("firstColumn", first_col),
        element("pageFieldLabels", fill(0x000000)),
    };
    wb.table_styles.push_back(cs);
  }
};

TEST_F(Custom, FillsFollowTheElementsAndTheirStripeSizes) {
  // Data rows 3 to 8: stripes of two rows (3-4, 6-7) and of one (5, 8); the one-row stripes
  // have no fill, so the column stripes show there, alternating from the table's first column.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"B2", 0x203864}, {"D2", 0x203864}, {"E2", 0x7030A0}, {"B3", 0xDDEBF7}, {"E4", 0xDDEBF7},
      {"B5", 0xE2EFDA}, {"C5", 0xFCE4D6}, {"D5", 0xE2EFDA}, {"E5", 0xFCE4D6}, {"C6", 0xDDEBF7},
      {"C7", 0xDDEBF7}, {"D8", 0xE2EFDA}, {"C9", std::nullopt},
  };
  for (const auto& [a1, want] : cases) {
    const Style s = at(a1);
    if (!want) {
      EXPECT_EQ(s.fill.pattern, PatternType::None) << a1;
      continue;
    }
    EXPECT_EQ(s.fill.pattern, PatternType::Solid) << a1;
    EXPECT_EQ(s.fill.fg, Color::rgb(*want)) << a1;
  }
  EXPECT_EQ(at("C2").font.color, Color::rgb(0xFFFFFF));
  EXPECT_TRUE(at("C2").font.bold);
  EXPECT_EQ(at("C5").font.color, Color::rgb(0xC00000));
  EXPECT_TRUE(at("C4").font.color.is_auto());
  EXPECT_FALSE(at("C4").font.bold);
  // The name is found in any letter case; an unknown name still gets the built-in look.
  t.style = "LEDGER";
  EXPECT_EQ(at("B3").fill.fg, Color::rgb(0xDDEBF7));
  t.style = "Ledger2";
  EXPECT_EQ(at("B2").fill.fg, Color::theme(4));
}

TEST_F(Custom, BordersGoRoundThePartsTheyBelongTo) {
  const auto thin = [](const cellwright_model::style::BorderLine& l) {
    return l.style == BorderStyle::Thin && l.color == Color::rgb(0x203864);
  };
  // The outer edges of the table are thin, the lines between its cells dotted across and
  // hairlines down; the totals row's own top edge is double.
  EXPECT_TRUE(thin(at("B2").borders.top));
  EXPECT_TRUE(thin(at("B2").borders.left));
  EXPECT_EQ(at("B2").borders.right.style, BorderStyle::Dotted);
  EXPECT_EQ(at("C2").borders.left.style, BorderStyle::Dotted);
  EXPECT_EQ(at("C2").borders.left.color, Color::rgb(0x8EA9DB));
  EXPECT_EQ(at("C5").borders.top.style, BorderStyle::Hair);
  EXPECT_EQ(at("C5").borders.bottom.style, BorderStyle::Hair);
  EXPECT_TRUE(thin(at("E5").borders.right));
  EXPECT_EQ(at("D5").borders.right.style, BorderStyle::Dotted);
  EXPECT_TRUE(thin(at("C9").borders.bottom));
  EXPECT_EQ(at("C9").borders.top.style, BorderStyle::Double);
  EXPECT_EQ(at("C8").borders.bottom.style, BorderStyle::Hair);
}

TEST_F(Custom, TheCellsOwnStyleAndTheOptionsDecideWhatShows) {
  // The first column's element shows only with the option; the cell's own fill and font
  // colour stay.
  EXPECT_FALSE(at("B5").font.italic);
  t.first_col = true;
  EXPECT_TRUE(at("B5").font.italic);
  EXPECT_TRUE(at("B2").font.italic);
  Style own = fill(0x123456);
  own.font.color = Color::rgb(0x00FF00);
  wb.sheet_mut(0)->set_style(4, 2, wb.styles.intern(own));
  EXPECT_EQ(at("C5").fill.fg, Color::rgb(0x123456));
  EXPECT_EQ(at("C5").font.color, Color::rgb(0x00FF00));
  // Without banding the data cells take only the whole table's part.
  t.banded_rows = false;
  t.banded_cols = false;
  EXPECT_EQ(at("D4").fill.pattern, PatternType::None);
  EXPECT_TRUE(at("D4").font.color.is_auto());
  t.last_col = false;
  EXPECT_EQ(at("E2").fill.fg, Color::rgb(0x203864));
}

// The printed page takes the same look: the two-row stripes, the one-row stripes showing the
// column stripes, the last header cell and the plain totals row.
TEST_F(Custom, PrintsAsTheGridDraws) {
  wb.sheet_mut(0)->tables.push_back(t);
  const auto* sh = wb.sheet(0);
  const std::pair<const char*, std::optional<cellwright_pdf::Color>> cases[] = {
      {"B2", cellwright_pdf::rgb(0x20, 0x38, 0x64)}, {"E2", cellwright_pdf::rgb(0x70, 0x30, 0xA0)},
      {"C3", cellwright_pdf::rgb(0xDD, 0xEB, 0xF7)}, {"C4", cellwright_pdf::rgb(0xDD, 0xEB, 0xF7)},
      {"C5", cellwright_pdf::rgb(0xFC, 0xE4, 0xD6)}, {"D5", cellwright_pdf::rgb(0xE2, 0xEF, 0xDA)},
      {"C9", std::nullopt},
  };
  for (const auto& [a1, want] : cases) {
    const auto c = *cellwright_core::addr::CellRef::parse(a1);
    EXPECT_EQ(cellwright_engine::cmd::print::cell_look(wb, 0, *sh, c.row, c.col, nullptr).fill,
              want)
        << a1;
  }
}

}  // namespace table_style_test
