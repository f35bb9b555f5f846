// Printing: page setup, header and footer codes, pagination, rendering onto PDF pages and
// the print, preview and export commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

#include "cellwright_engine/io/files.h"
#include "cmd/print/print.h"
#include "cmd/print/render.h"
#include "engine_fixture.h"
#include "pdf_streams.h"

namespace print_test {

using namespace cellwright_engine;
using namespace cellwright_engine::cmd::print;
using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::features::Orientation;
using cellwright_model::style::BorderLine;
using cellwright_model::style::Borders;
using cellwright_model::style::BorderStyle;
using cellwright_model::style::Color;
using cellwright_model::style::PatternType;
using cellwright_model::style::Style;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------
// Page setup

struct PageSetup : Book {
  Json setup(const Json& params) { return ok(s, "pageLayout.pageSetup", params.dump()); }
  std::string refused(const Json& params) {
    return fails(s, "pageLayout.pageSetup", params.dump());
  }
};

TEST_F(PageSetup, ReadsEveryValueAndAnswersTheWholeSetup) {
  const Json r = setup({{"orientation", "Landscape"},
                        {"paper", " US-Letter "},
                        {"margins", {{"left", 1}}},
                        {"left", 3},
                        {"right", 2},
                        {"header", "&L&A&RPage &P of &N"},
                        {"footer", 0.4},
                        {"gridlines", true},
                        {"headings", "yes"},
                        {"titleRows", "$1:$2"},
                        {"titleCols", "B3:C4"},
                        {"printArea", "Sheet9!A1:B2"},
                        {"rowBreaks", Json::array({46, "91", 1, 46, -3, "+7", 2.5})},
                        {"colBreaks", Json::array({"K", "$c", 1, 3, "A", "XFE"})}});
  const auto& p = sheet().print;
  EXPECT_EQ(p.orientation, Orientation::Landscape);
  EXPECT_EQ(p.paper, "US-Letter");
  EXPECT_EQ(p.margins.left, 1.0f);
  EXPECT_EQ(p.margins.right, 2.0f);
  EXPECT_FLOAT_EQ(p.margins.footer, 0.4f);
  EXPECT_EQ(p.header, "&L&A&RPage &P of &N");
  EXPECT_TRUE(p.gridlines);
  EXPECT_FALSE(p.headings);
  EXPECT_EQ(p.title_rows, std::pair(0u, 1u));
  EXPECT_EQ(p.title_cols, std::pair(1u, 2u));
  EXPECT_EQ(p.print_area, RangeRef::parse("A1:B2"));
  EXPECT_EQ(p.row_breaks, (std::vector<std::uint32_t>{6, 45, 90}));
  EXPECT_EQ(p.col_breaks, (std::vector<std::uint32_t>{2, 10}));
  EXPECT_EQ(r["orientation"], "Landscape");
  EXPECT_EQ(r["row_breaks"], Json::array({6, 45, 90}));
  for (const char* key : {"paper", "margins", "print_area", "title_rows", "title_cols", "scale",
                          "fit_to", "center_h", "different_first", "hf_align_with_margins"})
    EXPECT_TRUE(r.contains(key)) << key;
  // One undo step takes it all back.
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().print, cellwright_model::features::PrintSettings{});
}

TEST_F(PageSetup, ScaleAndFitting) {
  const struct {
    Json params;
    std::uint16_t scale;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> fit;
  } cases[] = {
      {{{"scale", 5}}, 10, std::nullopt},
      {{{"scale", 1000}}, 400, std::nullopt},
      {{{"scale", 99.5}}, 100, std::nullopt},
      {{{"scale", 80}, {"fitToPage", true}}, 80, std::pair<std::uint16_t, std::uint16_t>(1, 1)},
      {{{"fitWidth", 1}}, 100, std::pair<std::uint16_t, std::uint16_t>(1, 1)},
      {{{"fitWidth", "2"}}, 100, std::pair<std::uint16_t, std::uint16_t>(0, 1)},
      {{{"fitWidth", 2}, {"fitHeight", 99999}},
       100,
       std::pair<std::uint16_t, std::uint16_t>(2, 32767)},
      {{{"fitWidth", 2}, {"fitToPage", false}}, 100, std::nullopt},
  };
  for (const auto& c : cases) {
    s.new_workbook();
    setup(c.params);
    EXPECT_EQ(sheet().print.scale, c.scale) << c.params;
    EXPECT_EQ(sheet().print.fit_to, c.fit) << c.params;
  }
  s.new_workbook();
  setup({{"fitWidth", 1}, {"fitHeight", 3}});
  setup({{"fitWidth", 2}});
  EXPECT_EQ(sheet().print.fit_to, (std::pair<std::uint16_t, std::uint16_t>(2, 3)));
}

TEST_F(PageSetup, RefusalsChangeNothing) {
  const struct {
    Json params;
    const char* message;
  } cases[] = {
      {{{"orientation", "sideways"}}, "orientation must be portrait or landscape, not `sideways`"},
      {{{"paper", "Napkin"}}, "unknown paper size `Napkin`"},
      {{{"margins", {{"left", -1}}}}, "margin `left` must be a non-negative number of inches"},
      {{{"top", -0.5}}, "margin `top` must be a non-negative number of inches"},
      {{{"titleRows", 3}}, "`titleRows` must be text like \"1:2\""},
      {{{"titleCols", "x:y!"}}, "`titleCols` is not a column range: `x:y!`"},
      {{{"printArea", "nowhere"}}, "`printArea` is not a range: `nowhere`"},
      {{{"printArea", 5}}, "`printArea` must be a range like \"A1:F50\""},
  };
  for (const auto& c : cases) {
    Json params = c.params;
    params["scale"] = 50;  // would change if anything were applied
    EXPECT_NE(refused(params).find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(sheet().print.scale, 100);
  }
}

TEST_F(PageSetup, ClearsTitlesAndPrintAreaCapsMarginsAndHeaders) {
  setup({{"titleRows", "1:2"},
         {"printArea", "A1:C3"},
         {"margins", {{"left", 25}}},
         {"header", std::string(300, 'h')}});
  EXPECT_EQ(sheet().print.margins.left, 20.0f);
  EXPECT_EQ(sheet().print.header.size(), 255u);
  setup({{"titleRows", " "}, {"printArea", nullptr}, {"margins", {{"left", -0.0}}}});
  EXPECT_FALSE(sheet().print.title_rows);
  EXPECT_FALSE(sheet().print.print_area);
  EXPECT_EQ(sheet().print.margins.left, 0.0f);
}

TEST(PrintPaper, NamesSizesAndGeometry) {
  EXPECT_EQ(known_paper("us_LETTER")->width, 612.0f);
  EXPECT_EQ(known_paper(" A4 ")->height, 841.89f);
  EXPECT_EQ(known_paper("11x17")->height, 1224.0f);
  EXPECT_FALSE(known_paper("A6"));
  cellwright_model::features::PrintSettings p;
  p.paper = "Ledger";
  EXPECT_EQ(page_geometry(p).width, 1224.0f);
  p.orientation = Orientation::Landscape;
  EXPECT_EQ(page_geometry(p).width, 792.0f);
  EXPECT_EQ(page_geometry(p).height, 1224.0f);
  p.paper = "Napkin";  // stored by another route: prints on Letter
  EXPECT_EQ(page_geometry(p).width, 792.0f);
  cellwright_model::features::PrintSettings wide;
  wide.margins.left = wide.margins.right = 5;
  wide.margins.top = std::numeric_limits<float>::quiet_NaN();
  const auto g = page_geometry(wide);
  EXPECT_FLOAT_EQ(g.margins[0], 270);
  EXPECT_FLOAT_EQ(g.margins[1], 270);
  EXPECT_FLOAT_EQ(g.margins[2], 36);
}

TEST(PrintOptions, ReadsSheetsRangeAndFit) {
  const auto read = [](const Json& p) { return PrintOptions::from_params(p, "file.print"); };
  EXPECT_TRUE(std::get<PrintOptions>(read({{"sheets", "workbook"}})).all_sheets);
  EXPECT_EQ(std::get<PrintOptions>(read({{"range", " Sheet2!B2:C3 "}})).range,
            RangeRef::parse("B2:C3"));
  EXPECT_FALSE(std::get<PrintOptions>(read({{"fitToPage", 1}})).fit_to_page);
  EXPECT_EQ(std::get<PrintOptions>(read({{"fitToPage", false}})).fit_to_page, false);
  EXPECT_NE(std::get<EngineError>(read({{"sheets", "All"}}))
                .message.find("`sheets` must be active or all, not `All`"),
            std::string::npos);
  EXPECT_NE(std::get<EngineError>(read({{"range", "B2:"}})).message.find("not a range: `B2:`"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Header and footer codes

TEST(HeaderFooter, SplitJoinAndFields) {
  EXPECT_EQ(split_header_footer("Hello"), (Sections{"", "Hello", ""}));
  EXPECT_EQ(join_header_footer(Sections{"", "Hello", ""}), "&CHello");
  EXPECT_EQ(split_header_footer("&LLeft&CMid&RRight"), (Sections{"Left", "Mid", "Right"}));
  EXPECT_EQ(join_header_footer(Sections{"Left", "Mid", "Right"}), "&LLeft&CMid&RRight");
  EXPECT_EQ(split_header_footer("&L&\"Arial,Bold\"Name&RPage &P"),
            (Sections{"&\"Arial,Bold\"Name", "", "Page &P"}));
  EXPECT_EQ(split_header_footer("a&&b&\"open"), (Sections{"", "a&&b&\"open", ""}));
  EXPECT_EQ(split_header_footer("x&"), (Sections{"", "x", ""}));
  EXPECT_EQ(join_header_footer(Sections{}), "");
  EXPECT_EQ(codes_to_fields("&LPage &p of &N"), "&LPage &[Page] of &[Pages]");
  EXPECT_EQ(fields_to_codes("&LPage &[Page] of &[Pages]"), "&LPage &P of &N");
  EXPECT_EQ(codes_to_fields("a&&b&"), "a&&b");
  EXPECT_EQ(fields_to_codes("50&"), "50&&");
  EXPECT_EQ(fields_to_codes("&[page]"), "&[page]");
  EXPECT_EQ(fields_to_codes("&&[Page]&[Tab]&[Picture]"), "&&[Page]&A&G");
}

TEST(HeaderFooter, Expansion) {
  HfContext ctx{"Data", "book.xlsx", "/home/ann/book.xlsx", "1/2/2025", "3:04 PM", 2, 7};
  const struct {
    const char* text;
    int section;
    HfSection want;
  } cases[] = {
      {"&CPage &P of &N", 1, {"Page 2 of 7", std::nullopt, false, false}},
      {"&P+10", 1, {"12", std::nullopt, false, false}},
      {"&P-5", 1, {"-3", std::nullopt, false, false}},
      {"&P+", 1, {"2+", std::nullopt, false, false}},
      {"&B&BBold?", 1, {"Bold?", std::nullopt, false, false}},
      {"&R&14&B", 2, {"", 14.0f, true, false}},
      {"&500", 1, {"", 409.0f, false, false}},
      {"&0", 1, {"", 1.0f, false, false}},
      {"&KFF0000Red", 1, {"Red", std::nullopt, false, false}},
      {"&UText&G", 1, {"Text", std::nullopt, false, false}},
      {"&\"Times,Bold Italic\"X", 1, {"X", std::nullopt, true, true}},
      {"&\"Arial,Oblique\"X", 1, {"X", std::nullopt, false, true}},
      {"&L&A &F &Z &D &T&&",
       0,
       {"Data book.xlsx /home/ann/ 1/2/2025 3:04 PM&", std::nullopt, false, false}},
      {"&L&Z&F", 0, {"/home/ann/book.xlsx", std::nullopt, false, false}},
      {"&P-1234567", 1, {"-1234547", std::nullopt, false, false}},
  };
  for (const auto& c : cases) {
    const auto out = expand_header_footer(c.text, ctx);
    EXPECT_EQ(out[c.section], c.want) << c.text;
  }
  // Ten thousand characters are read, no more.
  std::string huge;
  for (int i = 0; i < 20000; ++i) huge += "&P";
  EXPECT_EQ(expand_header_footer(huge, ctx)[1].text.size(), 5000u);
}

TEST(HeaderFooter, DateAndTimeInLocalTime) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  Workbook wb;
  EXPECT_EQ(hf_date_time(wb, 0), (std::pair<std::string, std::string>("1/1/1970", "12:00 AM")));
  // 2025-01-02 22:30 UTC is already the 3rd in Tokyo.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  EXPECT_EQ(hf_date_time(wb, 1735857000000.0).first, "1/3/2025");
  EXPECT_EQ(hf_date_time(wb, 1735857000000.0).second, "7:30 AM");
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(hf_date_time(wb, -5).first, "10/7/2026");  // before 1970: the fixed reading
}

// ---------------------------------------------------------------------------------------
// Pagination

Workbook numbers(std::uint32_t rows, std::uint32_t cols) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) sh->set_value(r, c, Value::number(r * 100 + c));
  return wb;
}

std::vector<Band> bands(std::initializer_list<Band> b) { return b; }

TEST(PrintPagination, BreaksTitlesAndFitting) {
  Workbook wb = numbers(30, 2);
  auto* sh = wb.sheet_mut(0);
  sh->print.row_breaks = {10, 20};
  auto l = *layout_sheet(wb, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.row_bands, bands({{0, 9}, {10, 19}, {20, 29}}));
  EXPECT_EQ(l.col_bands, bands({{0, 1}}));
  EXPECT_EQ(l.pages.size(), 3u);
  PrintOptions fit;
  fit.fit_to_page = true;
  l = *layout_sheet(wb, 0, fit, std::nullopt);
  EXPECT_EQ(l.row_bands, bands({{0, 29}}));
  EXPECT_FALSE(l.use_breaks);
  EXPECT_FLOAT_EQ(l.scale, 1.0f);
  // Default rows of 20 px at 100 %: a Letter page holds (792 - 108) / 0.75 / 20 = 45 rows.
  Workbook tall = numbers(100, 1);
  l = *layout_sheet(tall, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.row_bands, bands({{0, 44}, {45, 89}, {90, 99}}));
  tall.sheet_mut(0)->print.title_rows = std::pair(0u, 1u);
  l = *layout_sheet(tall, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.row_bands, bands({{0, 44}, {45, 87}, {88, 99}}));
  EXPECT_EQ(segments(l.title_rows, l.row_bands[0]), bands({{0, 44}}));
  EXPECT_EQ(segments(l.title_rows, l.row_bands[1]), bands({{0, 1}, {45, 87}}));
  tall.sheet_mut(0)->print.print_area = RangeRef::parse("A5:A100");
  l = *layout_sheet(tall, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.row_bands.front(), (Band{4, 46}));  // the titles take two rows of the first page too
  // Hidden rows take no room and stay inside their band.
  Workbook hidden = numbers(100, 1);
  for (std::uint32_t r = 10; r < 20; ++r) hidden.sheet_mut(0)->rows[r].hidden = true;
  l = *layout_sheet(hidden, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.row_bands.front(), (Band{0, 54}));
}

// Pages run down, then over, unless the page setup says over, then down: across a row of
// pages before the next.
TEST(PrintPagination, PageOrderRunsDownOrAcrossFirst) {
  Workbook wb = numbers(30, 4);
  auto* sh = wb.sheet_mut(0);
  sh->print.row_breaks = {10, 20};
  sh->print.col_breaks = {2};
  using Pages = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(layout_sheet(wb, 0, PrintOptions{}, std::nullopt)->pages,
            (Pages{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  sh->print.over_then_down = true;
  const auto l = *layout_sheet(wb, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.pages, (Pages{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
  // Fitted to one page wide, the row of pages is one page: down and across agree.
  sh->print.fit_to = std::pair<std::uint16_t, std::uint16_t>(1, 0);
  EXPECT_EQ(layout_sheet(wb, 0, PrintOptions{}, std::nullopt)->pages, (Pages{{0, 0}}));
}

TEST(PrintPagination, FitToWidthShrinksUntilOneColumnBand) {
  Workbook wb = numbers(200, 40);
  wb.sheet_mut(0)->print.fit_to = std::pair<std::uint16_t, std::uint16_t>(1, 0);
  const auto l = *layout_sheet(wb, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.col_bands.size(), 1u);
  EXPECT_GT(l.row_bands.size(), 1u);
  // 40 columns of 64 px are 1920 points; 511.2 points fit between the margins: 26.6 %, of
  // which the sheet prints at the largest whole percent, as Excel fits it.
  EXPECT_FLOAT_EQ(l.scale, 0.26f);
}

// Fitted to one page wide, a sheet prints at the largest whole percent whose columns fit, and
// its rows fall into pages at that percent: twelve columns 774 px wide fit at 86.8 %, where
// 49 rows fill a page; at 86 % 50 rows do, and 100 rows take two pages, not three.
TEST(PrintPagination, FitToWidthPrintsAtAWholePercent) {
  Workbook wb = numbers(100, 12);
  auto* sh = wb.sheet_mut(0);
  sh->cols[11].size = 70;
  sh->print.margins = {0.75f, 0.75f, 1.0f, 1.0f, 0.5f, 0.5f};
  sh->print.fit_to = std::pair<std::uint16_t, std::uint16_t>(1, 0);
  const auto l = *layout_sheet(wb, 0, PrintOptions{}, std::nullopt);
  EXPECT_FLOAT_EQ(l.scale, 0.86f);
  EXPECT_EQ(l.col_bands, bands({{0, 11}}));
  EXPECT_EQ(l.row_bands, bands({{0, 49}, {50, 99}}));
  // A column too wide for the page at the ratio's percent takes the scale down a percent at a
  // time, to the largest that fits.
  sh->print.fit_to = std::pair<std::uint16_t, std::uint16_t>(2, 0);
  sh->cols[5].size = 700;
  const auto two = *layout_sheet(wb, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(two.col_bands, bands({{0, 5}, {6, 11}}));
  EXPECT_FLOAT_EQ(two.scale, 0.65f);
  SheetLayout more = two;
  more.scale = two.scale + 0.01f;
  EXPECT_GT(split_bands(*sh, more, kMaxBands).cols.size(), 2u);
}

TEST(PrintPagination, RangesHeadingsAndLimits) {
  Workbook wb = numbers(20, 5);
  auto* sh = wb.sheet_mut(0);
  EXPECT_EQ(trim_full(*sh, *RangeRef::parse("A:C")), RangeRef::parse("A1:C20"));
  EXPECT_EQ(trim_full(*sh, *RangeRef::parse("G:H")), RangeRef::parse("G1"));
  EXPECT_EQ(trim_full(*sh, *RangeRef::parse("B2:C3")), RangeRef::parse("B2:C3"));
  cellwright_model::features::Chart chart;
  chart.anchor.cell = CellRef(25, 7);
  chart.anchor.width = 200;
  chart.anchor.height = 100;
  sh->charts.push_back(chart);
  EXPECT_EQ(print_range(*sh), RangeRef::parse("A1:K31"));  // the bottom edge lies on row 31
  // A sparkline beside the data, in a cell that holds nothing else, is printed too.
  cellwright_model::features::Sparkline spark;
  spark.cell = CellRef(2, 12);
  spark.source = "A3:E3";
  sh->sparklines.push_back(spark);
  EXPECT_EQ(print_range(*sh), RangeRef::parse("A1:M31"));
  Workbook empty;
  EXPECT_FALSE(print_range(*empty.sheet(0)));
  empty.sheet_mut(0)->print.print_area = RangeRef::parse("A:C");
  EXPECT_EQ(print_range(*empty.sheet(0)), RangeRef::parse("A1"));

  Workbook heads = numbers(1, 1);
  heads.sheet_mut(0)->set_value(12344, 0, Value::number(1));
  heads.sheet_mut(0)->print.headings = true;
  EXPECT_FLOAT_EQ(layout_sheet(heads, 0, PrintOptions{}, std::nullopt)->heading_width, 45);

  // A million rows print 2000 bands and say so; fitted to one page they stop at 10 %.
  Workbook big;
  big.sheet_mut(0)->set_value(0, 0, Value::number(1));
  big.sheet_mut(0)->set_value(1048575, 0, Value::number(1));
  auto l = *layout_sheet(big, 0, PrintOptions{}, std::nullopt);
  EXPECT_EQ(l.row_bands.size(), kMaxBands);
  EXPECT_TRUE(l.truncated);
  PrintOptions fit;
  fit.fit_to_page = true;
  l = *layout_sheet(big, 0, fit, std::nullopt);
  EXPECT_FLOAT_EQ(l.scale, 0.1f);
  EXPECT_EQ(l.pages.size(), kMaxPages);
}

TEST(PrintPagination, SheetsOfAJob) {
  Workbook wb = numbers(3, 3);
  wb.sheets.push_back(std::make_shared<Sheet>("Empty"));
  auto hidden = std::make_shared<Sheet>("Hidden");
  hidden->set_value(0, 0, Value::number(1));
  hidden->visibility = cellwright_model::sheet::Visibility::Hidden;
  wb.sheets.push_back(hidden);
  PrintOptions all;
  all.all_sheets = true;
  auto l = layouts(wb, all);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].sheet, 0u);
  Workbook blank;
  l = layouts(blank, all);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].range, RangeRef::parse("A1"));
  // Pages of a job stop at 2000 across sheets.
  Workbook many;
  many.sheet_mut(0)->set_value(0, 0, Value::number(1));
  many.sheet_mut(0)->set_value(60000, 0, Value::number(1));
  many.sheets.push_back(std::make_shared<Sheet>(*many.sheets[0]));
  many.sheets[1]->name = "Two";
  many.sheets.push_back(std::make_shared<Sheet>(*many.sheets[0]));
  many.sheets[2]->name = "Three";
  l = layouts(many, all);
  std::size_t pages = 0;
  for (const auto& x : l) pages += x.pages.size();
  EXPECT_EQ(pages, kMaxPages);
  EXPECT_EQ(l.size(), 2u);
  EXPECT_TRUE(l.back().truncated);
}

// ---------------------------------------------------------------------------------------
// Rendering

TEST(PrintRender, BordersFillsAndBlends) {
  cellwright_pdf::Page page(612, 792);
  Workbook wb;
  draw_border(page, BorderLine{BorderStyle::Double, Color()}, wb, 10, 100, 110, 100, 0.75);
  EXPECT_EQ(page.content(),
            "0 0 0 RG\n0.563 w [] 0 d\n10 692.75 m 110 692.75 l S\n"
            "0 0 0 RG\n0.563 w [] 0 d\n10 691.25 m 110 691.25 l S\n");
  cellwright_pdf::Page dashed(100, 100);
  draw_border(dashed, BorderLine{BorderStyle::DashDot, Color::rgb(0xFF0000)}, wb, 0, 0, 0, 50, 1);
  EXPECT_EQ(dashed.content(), "1 0 0 RG\n1 w [4 1.5 1 1.5] 0 d\n0 100 m 0 50 l S\n");

  auto* sh = wb.sheet_mut(0);
  Style st;
  st.fill.pattern = PatternType::Gray50;
  st.fill.fg = Color::rgb(0);
  st.fill.bg = Color::rgb(0xFFFFFF);
  sh->set_style(0, 0, wb.styles.intern(st));
  EXPECT_EQ(cell_look(wb, 0, *sh, 0, 0, nullptr).fill, cellwright_pdf::rgb(0x80, 0x80, 0x80));
  EXPECT_FALSE(cell_look(wb, 0, *sh, 1, 0, nullptr).fill);
  EXPECT_EQ(blend(0xFF000080), cellwright_pdf::rgb(255, 127, 127));
}

// A table read without a style name prints plain; a named style prints its header fill.
TEST(PrintRender, ATableWithoutAStyleNamePrintsPlain) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  cellwright_model::features::Table t;
  t.name = "Sales";
  t.range = *cellwright_core::addr::RangeRef::parse("A1:B3");
  t.header_row = true;
  t.banded_rows = true;
  sh->tables.push_back(t);
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) {
      const Look l = cell_look(wb, 0, *sh, r, c, nullptr);
      EXPECT_FALSE(l.fill) << r << "," << c;
      EXPECT_FALSE(l.style.font.bold) << r << "," << c;
      EXPECT_EQ(l.style.borders.bottom.style, BorderStyle::None) << r << "," << c;
    }
  }
  sh->tables[0].style = "TableStyleMedium2";
  EXPECT_TRUE(cell_look(wb, 0, *sh, 0, 0, nullptr).fill);
  EXPECT_TRUE(cell_look(wb, 0, *sh, 0, 0, nullptr).style.font.bold);
}

// The font a cell of the default style prints with: Calibri's face, as the grid draws it.
const cellwright_pdf::Font kCellFont = cellwright_pdf::Font::for_cell("Calibri", false, false);

// The printed file with its pages' operators inflated, to be read as they were drawn, and the
// texts of embedded faces read as a reader extracts them.
Rendered render(const Workbook& wb, const PrintOptions& options = {}) {
  auto r = render_pdf(wb, layouts(wb, options), RenderInput{"Book1", "", 0});
  EXPECT_TRUE(r.ok());
  if (!r.ok()) return Rendered{};
  Rendered out = std::move(r).value();
  out.bytes = pdf_streams::readable(pdf_streams::inflated(out.bytes), cellwright_pdf::pdf_string);
  return out;
}

TEST(PrintRender, MergesGridlinesAndHeaders) {
  Workbook wb = numbers(4, 4);
  auto* sh = wb.sheet_mut(0);
  sh->merges.push_back(*RangeRef::parse("B2:C3"));
  sh->print.gridlines = true;
  sh->print.header = "&L&14Big&RSmall";
  sh->print.footer = "one\ntwo\nthree";
  const std::string pdf = render(wb).bytes;
  // The merged area is filled white and outlined: B2:C3 spans 2 × 64 by 2 × 20 px.
  EXPECT_NE(
      pdf.find(
          "1 1 1 rg\n98.4 693 96 30 re f\n0.69 0.69 0.69 RG\n0.35 w [] 0 d\n98.4 693 96 30 re S\n"),
      std::string::npos);
  // Big at 14 points at the left margin, Small at 10 points flush with the right margin.
  EXPECT_NE(pdf.find("/F1 14 Tf\n1 0 0 1 50.4 759.2 Tm\n(Big) Tj"), std::string::npos);
  const double small =
      612 - 50.4 - cellwright_pdf::text_width(cellwright_pdf::Font{0}, 10, "Small");
  EXPECT_NE(pdf.find("/F1 10 Tf\n1 0 0 1 " + cellwright_pdf::n(small) + " 762.4 Tm\n(Small) Tj"),
            std::string::npos);
  // The footer's last line sits on the footer margin, the others above it.
  const double three = (612 - cellwright_pdf::text_width(cellwright_pdf::Font{0}, 10, "three")) / 2;
  EXPECT_NE(pdf.find("1 0 0 1 " + cellwright_pdf::n(three) + " 23.8 Tm\n(three) Tj"),
            std::string::npos);
  EXPECT_NE(pdf.find("Tm\n(one) Tj"), std::string::npos);
  EXPECT_NE(pdf.find(" 47.8 Tm\n(one) Tj"), std::string::npos);
}

// A sheet that starts its pages at a number of its own prints that number and counts on from
// it; the even pages' header still goes on every second sheet of paper.
TEST(PrintRender, PagesNumberFromTheSheetsFirstPageNumber) {
  Workbook wb = numbers(3, 1);
  auto* sh = wb.sheet_mut(0);
  sh->print.row_breaks = {1, 2};
  sh->print.header = "&CPage &P of &N";
  sh->print.different_odd_even = true;
  sh->print.even_header = "&CEven &P";
  const std::string plain = render(wb).bytes;
  EXPECT_LT(plain.find("(Page 1 of 3) Tj"), plain.find("(Even 2) Tj"));
  EXPECT_LT(plain.find("(Even 2) Tj"), plain.find("(Page 3 of 3) Tj"));
  sh->print.first_page_number = std::int16_t{5};
  const std::string five = render(wb).bytes;
  const auto first = five.find("(Page 5 of 3) Tj");
  ASSERT_NE(first, std::string::npos) << five;
  EXPECT_LT(first, five.find("(Even 6) Tj"));
  EXPECT_LT(five.find("(Even 6) Tj"), five.find("(Page 7 of 3) Tj"));
  EXPECT_EQ(five.find("(Page 1 of 3) Tj"), std::string::npos);
}

// Each range of a print area of several starts pages of its own, in order, after the
// range before it: the pages count on from the sheet's first page number and only the
// sheet's first page takes the first page's header. A job's own range prints only itself.
TEST(PrintRender, EachRangeOfAPrintAreaPrintsOnPagesOfItsOwn) {
  Workbook wb = numbers(3, 3);
  auto* sh = wb.sheet_mut(0);
  sh->print.print_area = RangeRef::parse("A1:B1");
  sh->print.more_print_areas = {*RangeRef::parse("C3"), *RangeRef::parse("A2:A3")};
  const auto l = layouts(wb, PrintOptions{});
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].range, RangeRef::parse("A1:B1"));
  EXPECT_EQ(l[1].range, RangeRef::parse("C3"));
  EXPECT_EQ(l[2].range, RangeRef::parse("A2:A3"));
  PrintOptions own;
  own.range = RangeRef::parse("B2:C3");
  ASSERT_EQ(layouts(wb, own).size(), 1u);
  sh->print.first_page_number = std::int16_t{5};
  sh->print.different_first = true;
  sh->print.first_header = "&CFirst &P";
  sh->print.header = "&CPage &P";
  const std::string pdf = render(wb).bytes;
  const auto first = pdf.find("(First 5) Tj");
  ASSERT_NE(first, std::string::npos) << pdf;
  EXPECT_LT(first, pdf.find("(Page 6) Tj"));
  EXPECT_LT(pdf.find("(Page 6) Tj"), pdf.find("(Page 7) Tj"));
  EXPECT_EQ(pdf.find("(First 6) Tj"), std::string::npos);
  EXPECT_EQ(pdf.find("(Page 5) Tj"), std::string::npos);
}

// Errors print as shown, or as the page setup asks: blank, "--" or "#N/A".
TEST(PrintRender, ErrorsPrintAsThePageSetupAsks) {
  using cellwright_core::value::CellError;
  using cellwright_model::features::PrintErrors;
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, Value::error(CellError::Div0));
  sh->set_value(1, 0, Value::text("kept"));
  const std::pair<PrintErrors, const char*> cases[] = {
      {PrintErrors::Displayed, "(#DIV/0!) Tj"},
      {PrintErrors::Dash, "(--) Tj"},
      {PrintErrors::NA, "(#N/A) Tj"},
  };
  for (const auto& [errors, want] : cases) {
    sh->print.errors = errors;
    const std::string pdf = render(wb).bytes;
    EXPECT_NE(pdf.find(want), std::string::npos) << want;
    EXPECT_NE(pdf.find("(kept) Tj"), std::string::npos);
    if (errors != PrintErrors::Displayed) {
      EXPECT_EQ(pdf.find("(#DIV/0!) Tj"), std::string::npos);
    }
  }
  sh->print.errors = PrintErrors::Blank;
  const std::string blank = render(wb).bytes;
  EXPECT_EQ(blank.find("(#DIV/0!) Tj"), std::string::npos);
  EXPECT_EQ(blank.find("(--) Tj"), std::string::npos);
  EXPECT_NE(blank.find("(kept) Tj"), std::string::npos);
}

// Printed in black and white, a cell's fill, its font and format colours and its borders'
// colours are left off: the text and the lines print in black on white.
TEST(PrintRender, BlackAndWhitePrintsCellsInBlackOnWhite) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  Style red;
  red.fill.pattern = PatternType::Solid;
  red.fill.fg = Color::rgb(0xFF0000);
  red.font.color = Color::rgb(0x00FF00);
  red.borders.bottom = BorderLine{BorderStyle::Thin, Color::rgb(0xFF0000)};
  sh->set_value(0, 0, Value::text("Alert"));
  sh->set_style(0, 0, wb.styles.intern(red));
  Style blue;
  blue.num_fmt = "[Blue]0";
  sh->set_value(1, 0, Value::number(-5));
  sh->set_style(1, 0, wb.styles.intern(blue));
  const std::string colour = render(wb).bytes;
  EXPECT_NE(colour.find("1 0 0 rg\n"), std::string::npos);  // the fill
  EXPECT_NE(colour.find("1 0 0 RG\n"), std::string::npos);  // the border
  EXPECT_NE(colour.find("0 1 0 rg\n"), std::string::npos);  // the font
  EXPECT_NE(colour.find("0 0 1 rg\n"), std::string::npos);  // the format's colour
  sh->print.black_and_white = true;
  const std::string plain = render(wb).bytes;
  for (const char* op : {"1 0 0 rg\n", "1 0 0 RG\n", "0 1 0 rg\n", "0 0 1 rg\n"})
    EXPECT_EQ(plain.find(op), std::string::npos) << op;
  EXPECT_NE(plain.find("(Alert) Tj"), std::string::npos);
  EXPECT_NE(plain.find("(-5) Tj"), std::string::npos);
  EXPECT_NE(plain.find("0 0 0 RG\n"), std::string::npos);  // the border, in black
}

TEST(PrintRender, CellTextFitsFillsAndOverflows) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->cols[0].size = 60;  // 45 points, 42 of them room for text at 11 points
  sh->set_value(0, 0, Value::number(123456789012345.0));
  sh->set_value(1, 0, Value::number(123456.78));
  Style two;
  two.num_fmt = "0.00";
  sh->set_style(1, 0, wb.styles.intern(two));
  sh->set_value(2, 0, Value::text("long words here"));
  sh->set_value(3, 0, Value::text("blocked text"));
  sh->set_value(3, 1, Value::number(1));
  sh->set_value(4, 0, Value::number(0));
  sh->set_value(5, 0, Value::text("0"));
  sh->show_zeros = false;
  const std::string pdf = render(wb).bytes;
  // As many characters as digit widths fit in the room: six in Helvetica, seven in Calibri's
  // face; the number that fits no shorter form prints as many "#" as fit.
  const double room = 45 - 3;
  const auto fit = static_cast<std::size_t>(room / cellwright_pdf::text_width(kCellFont, 11, "0"));
  const std::map<std::size_t, std::string> general = {{6, "1E+14"}, {7, "1.2E+14"}};
  ASSERT_TRUE(general.count(fit)) << fit;
  EXPECT_NE(pdf.find("(" + general.at(fit) + ") Tj"), std::string::npos) << fit;
  const auto hashes =
      static_cast<std::size_t>(room / cellwright_pdf::text_width(kCellFont, 11, "#"));
  EXPECT_NE(pdf.find("(" + std::string(hashes, '#') + ") Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(long words here) Tj"), std::string::npos);
  EXPECT_EQ(count(pdf, "(0) Tj"), 1u);  // the text 0 prints, the number 0 does not
  // The overflowing text (78.3 points) may print across the empty B3; the blocked one not.
  EXPECT_NE(pdf.find("q\n50.4 693 93 15 re W n\n"), std::string::npos);
  EXPECT_NE(pdf.find("q\n50.4 678 45 15 re W n\n"), std::string::npos);
}

// A wrapped cell breaks its text, never its number: a number too wide prints "#" as it would
// unwrapped, and one that fits keeps its format's fill. Wrapped as text, 123456.78 printed in
// pieces on lines of their own and an accounting figure lost the room after its "$".
TEST(PrintRender, WrappedCellsPrintNumbersWhole) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->cols[0].size = 60;  // 45 points
  sh->cols[1].size = 200;
  sh->rows[0].size = 80;
  Style two;
  two.num_fmt = "0.00";
  two.align.wrap = true;
  sh->set_value(0, 0, Value::number(123456.78));
  sh->set_style(0, 0, wb.styles.intern(two));
  Style money;
  money.num_fmt = "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
  money.align.wrap = true;
  sh->set_value(0, 1, Value::number(1234.5));
  sh->set_style(0, 1, wb.styles.intern(money));
  const std::string pdf = render(wb).bytes;
  const auto hashes =
      static_cast<std::size_t>((45 - 3) / cellwright_pdf::text_width(kCellFont, 11, "#"));
  EXPECT_NE(pdf.find("(" + std::string(hashes, '#') + ") Tj"), std::string::npos);
  EXPECT_EQ(pdf.find("(1234"), std::string::npos);
  EXPECT_EQ(pdf.find(".78) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("( $     "), std::string::npos);
  EXPECT_NE(pdf.find("1,234.50 ) Tj"), std::string::npos);
}

// A turned number prints whole on one line however its cell wraps, and fits a narrow column
// when its turned line does. Wrapped as text, a number turned a right angle printed in pieces
// on lines of their own; a narrow column printed an upright or stacked number as "#", or
// shortened a General one, by its level width.
TEST(PrintRender, TurnedNumbersPrintWholeOnOneLine) {
  const struct {
    std::uint32_t col;
    int rotation;
    bool wrap;
    float width;  // the column's width in pixels
  } cases[] = {
      {0, 90, true, 40},  {1, -90, true, 40},  {2, 90, false, 40},
      {3, 90, true, 200}, {4, -90, true, 200}, {5, 45, true, 200},
  };
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->rows[0].size = 60;  // lower than the number is long
  for (const auto& c : cases) {
    Style st;
    st.num_fmt = "#,##0.00";
    st.align.wrap = c.wrap;
    st.align.rotation = static_cast<std::int16_t>(c.rotation);
    sh->cols[c.col].size = c.width;
    sh->set_value(0, c.col, Value::number(123456789.25));
    sh->set_style(0, c.col, wb.styles.intern(st));
  }
  Style stacked;
  stacked.num_fmt = "0";
  stacked.align.rotation = 255;
  sh->cols[6].size = 20;
  sh->rows[1].size = 120;
  sh->set_value(1, 6, Value::number(8642));
  sh->set_style(1, 6, wb.styles.intern(stacked));
  // A General number turned upright is fitted to the cell's height, not shortened to its width.
  Style upright;
  upright.align.rotation = 90;
  sh->cols[7].size = 40;
  sh->set_value(1, 7, Value::number(123456789.25));
  sh->set_style(1, 7, wb.styles.intern(upright));
  const std::string pdf = render(wb).bytes;
  EXPECT_NE(pdf.find("(123456789.3) Tj"), std::string::npos);
  std::size_t whole = 0;
  for (std::size_t at = pdf.find("(123,456,789.25) Tj"); at != std::string::npos;
       at = pdf.find("(123,456,789.25) Tj", at + 1))
    ++whole;
  EXPECT_EQ(whole, std::size(cases));
  // No cell shows "###": looked for as a shown text alone, since the embedded face's program
  // (inflated with the pages) may hold any bytes.
  for (std::size_t at = pdf.find("(#"); at != std::string::npos; at = pdf.find("(#", at + 1)) {
    const auto end = pdf.find_first_not_of('#', at + 1);
    EXPECT_NE(pdf.compare(end, 4, ") Tj"), 0) << "a cell printed as hash marks";
  }
  for (const char* figure : {"(8) Tj", "(6) Tj", "(4) Tj", "(2) Tj"})
    EXPECT_NE(pdf.find(figure), std::string::npos) << figure;
}

// Where a text was placed on a printed Letter page: its text matrix, with the baseline's y
// measured from the top of the page (all zero when the text is not on it).
std::array<double, 6> placed_on(const std::string& pdf, const std::string& text) {
  std::array<double, 6> m{};
  const auto at = pdf.find(" Tm\n" + cellwright_pdf::pdf_string(text) + " Tj");
  if (at == std::string::npos) return m;
  const auto start = pdf.rfind('\n', at) + 1;
  std::istringstream in(pdf.substr(start, at - start));
  for (auto& v : m) in >> v;
  m[5] = 792 - m[5];
  return m;
}

// Sets a cell of the first sheet to `v` with a style of its own, the default one as `change`
// leaves it.
template <class Change>
void put_styled(Workbook& wb, std::uint32_t r, std::uint32_t c, Value v, Change change) {
  Style st;
  change(st);
  auto* sh = wb.sheet_mut(0);
  sh->set_value(r, c, std::move(v));
  sh->set_style(r, c, wb.styles.intern(st));
}

// The width of the clip a printed text is drawn in: the last clip rectangle set before it
// (0 when the text is not on the page).
double clip_width_of(const std::string& pdf, const std::string& text) {
  const auto at = pdf.find(cellwright_pdf::pdf_string(text) + " Tj");
  if (at == std::string::npos) return 0;
  const auto clip = pdf.rfind(" re W n\n", at);
  if (clip == std::string::npos) return 0;
  std::istringstream in(pdf.substr(pdf.rfind('\n', clip) + 1, clip));
  double x = 0, y = 0, w = 0;
  in >> x >> y >> w;
  return w;
}

// A long title over a small table, with no print area: the sheet prints as far as its texts
// run, as the grid shows them, not cut at the last column holding a value. A text aligned
// right runs left into the empty columns before the table, and one in a wrapped, merged or
// centred-across cell runs nowhere. A print area still cuts what runs past it.
TEST(PrintRender, TextRunningOverEmptyCellsPrintsWholeWithoutAPrintArea) {
  using cellwright_model::style::HAlign;
  const std::string title = "Quarterly revenue by region and product line, all figures in euros";
  const std::string right = "Notes read from the right";
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 2, Value::text(title));
  put_styled(wb, 1, 3, Value::text(right), [](Style& st) { st.align.h = HAlign::Right; });
  put_styled(wb, 2, 2, Value::text(title + " wrapped"), [](Style& st) { st.align.wrap = true; });
  for (std::uint32_t r = 3; r < 6; ++r)
    for (std::uint32_t c = 2; c < 4; ++c) sh->set_value(r, c, Value::number(r * 10 + c));
  const double title_w = cellwright_pdf::text_width(kCellFont, 11, title);
  const double right_w = cellwright_pdf::text_width(kCellFont, 11, right);
  // Columns of 64 px print 48 points wide: the title needs six of them past its own.
  ASSERT_GT(title_w, 48 * 6);
  const auto l = layouts(wb, PrintOptions{});
  ASSERT_EQ(l.size(), 1u);
  const auto back = static_cast<std::uint32_t>(std::ceil((right_w + 3) / 48)) - 1;
  ASSERT_LE(back, 3u);
  EXPECT_EQ(l[0].range.start, CellRef(0, 3 - back)) << l[0].range.a1();
  EXPECT_EQ(l[0].range.end.row, 5u);
  const auto reach = static_cast<std::uint32_t>(std::ceil((title_w + 3) / 48)) + 1;
  EXPECT_EQ(l[0].range.end.col, reach) << l[0].range.a1();
  const std::string pdf = render(wb).bytes;
  EXPECT_GE(clip_width_of(pdf, title), title_w);
  EXPECT_GE(clip_width_of(pdf, right), right_w);

  // Cut by a print area, or stopped by a value in its way, a text spills no further.
  sh->print.print_area = RangeRef::parse("C1:D6");
  EXPECT_EQ(layouts(wb, PrintOptions{})[0].range, RangeRef::parse("C1:D6"));
  EXPECT_NEAR(clip_width_of(render(wb).bytes, title), 96, 0.01);
  sh->print.print_area.reset();
  sh->set_value(0, 4, Value::text("x"));
  sh->set_value(1, 1, Value::text("y"));
  const auto blocked = layouts(wb, PrintOptions{});
  EXPECT_EQ(blocked[0].range, RangeRef::parse("B1:E6")) << blocked[0].range.a1();
  // A merged title is as wide as its merge, and a number never spills.
  sh->set_value(1, 1, Value::empty());
  sh->set_value(1, 3, Value::number(1e15));
  sh->set_value(0, 4, Value::empty());
  sh->merges.push_back(*RangeRef::parse("C1:D1"));
  EXPECT_EQ(layouts(wb, PrintOptions{})[0].range, RangeRef::parse("C1:D6"));
}

// A text that runs past the last column of a page goes on on the next page across, as
// LibreOffice prints it, starting left of that page's first column where its cell would stand.
TEST(PrintRender, TextRunningPastAPageEdgeGoesOnOnTheNextPage) {
  const std::string text =
      "A long text standing in the last column that runs far past the page edge";
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t c = 0; c < 10; ++c) sh->set_value(0, c, Value::text("C" + std::to_string(c)));
  sh->set_value(1, 9, Value::text(text));
  const auto l = layouts(wb, PrintOptions{});
  ASSERT_EQ(l.size(), 1u);
  ASSERT_EQ(l[0].col_bands.size(), 2u);
  ASSERT_EQ(l[0].col_bands[0], Band(0, 9));
  const std::string pdf = render(wb).bytes;
  ASSERT_EQ(count(pdf, cellwright_pdf::pdf_string(text) + " Tj"), 2u);
  const auto second = pdf.rfind(" Tm\n" + cellwright_pdf::pdf_string(text) + " Tj");
  std::istringstream tm(pdf.substr(pdf.rfind('\n', second) + 1, second));
  std::array<double, 6> m{};
  for (auto& v : m) tm >> v;
  // J stands 48 points left of the page's first column, at the left margin of 50.4 points.
  EXPECT_NEAR(m[4], 50.4 - 48 + 1.5, 0.01);
  // Page 2's clip starts at its left margin and runs to the end of the text.
  const auto clip = pdf.rfind(" re W n\n", second);
  std::istringstream in(pdf.substr(pdf.rfind('\n', clip) + 1, clip));
  double x = 0, y = 0, w = 0;
  in >> x >> y >> w;
  EXPECT_NEAR(x, 50.4, 0.01);
  EXPECT_NEAR(x + w, m[4] + cellwright_pdf::text_width(kCellFont, 11, text), 48);
}

TEST(PrintRender, AlignmentRotationAndRules) {
  using cellwright_model::style::HAlign;
  using cellwright_model::style::Underline;
  using cellwright_model::style::VAlign;
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const auto styled = [&](std::uint32_t r, std::uint32_t c, const char* text, auto change) {
    put_styled(wb, r, c, Value::text(text), change);
  };
  Style across;
  across.align.h = HAlign::CenterAcross;
  styled(0, 0, "Title", [](Style& st) { st.align.h = HAlign::CenterAcross; });
  sh->set_style(0, 1, wb.styles.intern(across));
  sh->set_style(0, 2, wb.styles.intern(across));
  styled(1, 0, "ab", [](Style& st) { st.align.rotation = 255; });
  styled(2, 0, "up", [](Style& st) { st.align.rotation = 45; });
  styled(3, 0, "under", [](Style& st) { st.font.underline = Underline::Double; });
  styled(4, 0, "gone", [](Style& st) { st.font.strike = true; });
  styled(5, 0, "one two three", [](Style& st) {
    st.align.wrap = true;
    st.align.v = VAlign::Bottom;
  });
  styled(6, 2, "right side text", [](Style& st) { st.align.h = HAlign::Right; });
  const std::string pdf = render(wb).bytes;
  const cellwright_pdf::Font f = kCellFont;
  const auto width = [&](const char* text) { return cellwright_pdf::text_width(f, 11, text); };
  const auto placed = [&](const std::string& text) { return placed_on(pdf, text); };
  const auto near = [](const std::array<double, 6>& m, double x, double y) {
    return std::abs(m[4] - x) < 0.002 && std::abs(m[5] - y) < 0.002;
  };
  // Rows are 15 points from 54; a bottom-aligned baseline is 2 px above the bottom, less 0.22 s.
  const auto bottom = [](int row) { return 54 + 15 * (row + 1) - 1.5 - 0.22 * 11; };
  // Title is centred over A1 and the two empty CenterAcross cells after it (48 + 96 points).
  EXPECT_TRUE(near(placed("Title"), 50.4 + (144 - width("Title")) / 2, bottom(0)));
  EXPECT_NE(pdf.find("q\n50.4 723 144 15 re W n\n"), std::string::npos);
  // Stacked: one character a line, each centred, the first at the top.
  const double stack_top = 69 + 1.5 + 0.8 * 11;
  EXPECT_TRUE(near(placed("a"), 50.4 + (48 - width("a")) / 2, stack_top));
  EXPECT_TRUE(near(placed("b"), 50.4 + (48 - width("b")) / 2, stack_top + 13.2));
  // 45 degrees: rising to the right from near the bottom-left corner.
  const auto up = placed("up");
  EXPECT_EQ((std::array<double, 4>{up[0], up[1], up[2], up[3]}),
            (std::array<double, 4>{0.707, 0.707, -0.707, 0.707}));
  EXPECT_TRUE(near(up, 50.4 + 1.5 + 8.8 * std::sin(M_PI / 4), 84 + 15 - 1.5));
  // Double underline: two rules 0.12 s apart under the baseline; strikethrough 0.3 s above it.
  const auto rule = [&](double y, double w) {
    return "0.66 w [] 0 d\n51.9 " + cellwright_pdf::n(792 - y) + " m " +
           cellwright_pdf::n(51.9 + w) + " " + cellwright_pdf::n(792 - y) + " l S";
  };
  EXPECT_NE(pdf.find(rule(bottom(3) + 1.32, width("under"))), std::string::npos);
  EXPECT_NE(pdf.find(rule(bottom(3) + 2.64, width("under"))), std::string::npos);
  EXPECT_NE(pdf.find(rule(bottom(4) - 3.3, width("gone"))), std::string::npos);
  // Wrapped into two lines at the bottom: the last line on the bottom baseline.
  EXPECT_TRUE(near(placed("three"), 51.9, bottom(5)));
  EXPECT_TRUE(near(placed("one two"), 51.9, bottom(5) - 13.2));
  // Right-aligned text overflows to the left into the empty B7.
  EXPECT_TRUE(
      near(placed("right side text"), 146.4 + 48 - 1.5 - width("right side text"), bottom(6)));
  EXPECT_NE(pdf.find("q\n98.4 633 96 15 re W n\n"), std::string::npos);
}

// A right-to-left sheet prints as it is shown: column A at the right margin and the columns
// leftward, general text against a cell's right edge and numbers against its left, left and
// right alignments on the side they name, the row numbers right of the cells, and objects
// moved to their mirrored place without being turned over. The header's sections stay where
// they are named, as Excel and LibreOffice print them: the left one at the left margin.
TEST(PrintRender, ARightToLeftSheetPrintsMirrored) {
  using cellwright_model::style::HAlign;
  Workbook wb;
  const std::pair<Value, HAlign> row[] = {{Value::text("alpha"), HAlign::General},
                                          {Value::number(42), HAlign::General},
                                          {Value::text("lefty"), HAlign::Left},
                                          {Value::text("righty"), HAlign::Right}};
  for (std::uint32_t col = 0; col < 4; ++col)
    put_styled(wb, 0, col, row[col].first, [&](Style& st) { st.align.h = row[col].second; });
  auto* sh = wb.sheet_mut(0);
  sh->print.header = "&LLeftHead&RRightHead";
  cellwright_model::features::Shape arrow;
  arrow.kind = cellwright_model::features::ShapeKind::Arrow;
  arrow.anchor.cell = CellRef(2, 0);
  arrow.anchor.width = 128;  // two columns
  arrow.anchor.height = 40;
  arrow.line = Color::rgb(0xFF0000);
  sh->shapes.push_back(arrow);
  // Cells print in their own font, the header in Helvetica at 10 points.
  const auto width = [](const std::string& text, double size) {
    return cellwright_pdf::text_width(size == 10 ? cellwright_pdf::Font{0} : kCellFont, size, text);
  };
  // Each column is 48 points wide; the printable area ends 50.4 points from the right edge
  // and a cell's text stands 1.5 points inside it.
  const double right = 612 - 50.4;
  struct Case {
    const char* text;
    double x;  // where the text starts on the page
  };
  const Case cases[] = {
      {"alpha", right - 1.5 - width("alpha", 11)},
      {"42", right - 2 * 48 + 1.5},
      {"lefty", right - 3 * 48 + 1.5},
      {"righty", right - 3 * 48 - 1.5 - width("righty", 11)},
  };
  for (const bool rtl : {false, true}) {
    sh->right_to_left = rtl;
    const std::string pdf = render(wb).bytes;
    EXPECT_NEAR(placed_on(pdf, "LeftHead")[4], 50.4, 0.01) << rtl;
    EXPECT_NEAR(placed_on(pdf, "RightHead")[4], right - width("RightHead", 10), 0.01) << rtl;
    for (const Case& c : cases) {
      const auto m = placed_on(pdf, c.text);
      if (rtl) {
        EXPECT_NEAR(m[4], c.x, 0.01) << c.text;
        EXPECT_EQ(m[0], 1) << c.text;  // never turned over
      } else {
        // Left to right the same cells stand mirrored to that.
        EXPECT_GT(std::abs(m[4] - c.x), 1) << c.text;
      }
    }
    // The arrow runs from its box's top-left to its bottom-right corner either way, its box
    // at the mirrored place of A3:B3 on the right-to-left sheet.
    const std::string line = rtl ? "465.6 708 m 561.6 678 l S" : "50.4 708 m 146.4 678 l S";
    EXPECT_NE(pdf.find("1 0 0 RG\n0.75 w [] 0 d\n" + line), std::string::npos) << rtl;
  }
  // Printed headings stand right of the cells and above them.
  sh->print.headings = true;
  const std::string pdf = render(wb).bytes;
  const auto alpha = placed_on(pdf, "alpha"), one = placed_on(pdf, "1"), a = placed_on(pdf, "A");
  EXPECT_GT(one[4], alpha[4] + width("alpha", 11));
  EXPECT_GT(a[4], alpha[4] - 24);
  EXPECT_LT(a[5], alpha[5]);
  EXPECT_GT(one[4], 600 - 50.4 - 17 * 0.75);
}

// An accounting underline prints lower than a plain one, and under a number it runs the width
// of the cell; under text it keeps to the text. They printed as plain underlines.
TEST(PrintRender, AccountingUnderlinesRuleOffTheCell) {
  using cellwright_model::style::Underline;
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const auto styled = [&](std::uint32_t r, Value v, Underline u) {
    Style st;
    st.font.underline = u;
    sh->set_value(r, 0, std::move(v));
    sh->set_style(r, 0, wb.styles.intern(st));
  };
  styled(0, Value::number(7), Underline::SingleAccounting);
  styled(1, Value::number(7), Underline::DoubleAccounting);
  styled(2, Value::text("ab"), Underline::SingleAccounting);
  styled(3, Value::number(7), Underline::Single);
  const std::string pdf = render(wb).bytes;
  const double seven = cellwright_pdf::text_width(kCellFont, 11, "7");
  const double ab = cellwright_pdf::text_width(kCellFont, 11, "ab");
  // Rows are 15 points from 54, column A 48 points from 50.4; a bottom-aligned baseline is
  // 1.5 points above the bottom, less 0.22 of the size.
  const auto baseline = [](int row) { return 54 + 15 * (row + 1) - 1.5 - 0.22 * 11; };
  const auto rule = [&](double y, double from, double to) {
    return "0.66 w [] 0 d\n" + cellwright_pdf::n(from) + " " + cellwright_pdf::n(792 - y) + " m " +
           cellwright_pdf::n(to) + " " + cellwright_pdf::n(792 - y) + " l S";
  };
  const double from = 50.4 + 1.125, to = 50.4 + 48 - 1.125;
  EXPECT_NE(pdf.find(rule(baseline(0) + 2.42, from, to)), std::string::npos) << pdf;
  EXPECT_NE(pdf.find(rule(baseline(1) + 2.42, from, to)), std::string::npos);
  EXPECT_NE(pdf.find(rule(baseline(1) + 2.42 + 1.32, from, to)), std::string::npos);
  EXPECT_NE(pdf.find(rule(baseline(2) + 2.42, 51.9, 51.9 + ab)), std::string::npos);
  const double right = 50.4 + 48 - 1.5;
  EXPECT_NE(pdf.find(rule(baseline(3) + 1.32, right - seven, right)), std::string::npos);
}

// The borders of a merged range print as the grid draws them: each edge cell's own line along
// its piece of the edge. The top-left cell's top and left lines ran along the whole range, and
// the other edge cells' lines were left out.
TEST(PrintRender, MergedRangesPrintTheirEdgeCellsBorders) {
  Workbook wb = numbers(4, 5);
  auto* sh = wb.sheet_mut(0);
  sh->merges.push_back(*RangeRef::parse("B2:D3"));
  const auto lined = [&](const char* cell, auto change) {
    Style st;
    change(st.borders);
    const auto at = *CellRef::parse(cell);
    sh->set_style(at.row, at.col, wb.styles.intern(st));
  };
  const BorderLine red{BorderStyle::Thin, Color::rgb(0xFF0000)};
  const BorderLine blue{BorderStyle::Thin, Color::rgb(0x0000FF)};
  lined("B2", [&](auto& b) { b.top = red; });
  lined("D2", [&](auto& b) { b.top = blue; });
  lined("D3", [&](auto& b) { b.right = blue; });
  const std::string pdf = render(wb).bytes;
  // Columns are 48 points from 50.4, rows 15 points from 54 (B2's top at 792 - 69 = 723).
  EXPECT_NE(pdf.find("1 0 0 RG\n0.75 w [] 0 d\n98.4 723 m 146.4 723 l S"), std::string::npos)
      << pdf;
  EXPECT_EQ(pdf.find("98.4 723 m 242.4 723 l S"), std::string::npos);
  EXPECT_NE(pdf.find("0 0 1 RG\n0.75 w [] 0 d\n194.4 723 m 242.4 723 l S"), std::string::npos);
  EXPECT_NE(pdf.find("0 0 1 RG\n0.75 w [] 0 d\n242.4 708 m 242.4 693 l S"), std::string::npos);
}

// Two lines on the edge two cells share print as one, the one the grid draws: the heavier,
// or of two of the same weight the one of the cell to the right or below. Both were printed,
// one over the other.
TEST(PrintRender, ASharedEdgePrintsOnlyTheLineThatWins) {
  Workbook wb = numbers(4, 4);
  auto* sh = wb.sheet_mut(0);
  const auto lined = [&](const char* cell, BorderLine Borders::*side, BorderStyle style,
                         std::uint32_t rgb) {
    const auto at = *CellRef::parse(cell);
    Style st = wb.styles.get(sh->style_id(at.row, at.col));
    st.borders.*side = BorderLine{style, Color::rgb(rgb)};
    sh->set_style(at.row, at.col, wb.styles.intern(st));
  };
  using B = Borders;
  lined("A1", &B::right, BorderStyle::Thin, 0xFF0000);  // loses to B1's thick left
  lined("B1", &B::left, BorderStyle::Thick, 0x0000FF);
  lined("A3", &B::bottom, BorderStyle::Double, 0x00FF00);  // wins over A4's medium top
  lined("A4", &B::top, BorderStyle::Medium, 0xFFFF00);
  lined("C2", &B::right, BorderStyle::Thin, 0xFF00FF);  // equal: D2's shows
  lined("D2", &B::left, BorderStyle::Thin, 0x00FFFF);
  const std::string pdf = render(wb).bytes;
  EXPECT_EQ(pdf.find("1 0 0 RG"), std::string::npos) << "the thin line under the thick one";
  EXPECT_NE(pdf.find("0 0 1 RG"), std::string::npos);
  EXPECT_NE(pdf.find("0 1 0 RG"), std::string::npos);
  EXPECT_EQ(pdf.find("1 1 0 RG"), std::string::npos) << "the medium line under the double one";
  EXPECT_EQ(pdf.find("1 0 1 RG"), std::string::npos) << "the left cell's line of equal weight";
  EXPECT_NE(pdf.find("0 1 1 RG"), std::string::npos);
}

// A superscript cell prints its text smaller with the baseline raised, a subscript one smaller
// and lowered, as the grid draws them; underline follows the glyphs.
TEST(PrintRender, SuperscriptAndSubscriptPrintSmallAndRaisedOrLowered) {
  using cellwright_model::style::Underline;
  using cellwright_model::style::VertAlign;
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const auto styled = [&](std::uint32_t c, const char* text, VertAlign v) {
    Style st;
    st.font.vert = v;
    st.font.underline = Underline::Single;
    sh->set_value(0, c, Value::text(text));
    sh->set_style(0, c, wb.styles.intern(st));
  };
  styled(0, "plain", VertAlign::Baseline);
  styled(1, "upper", VertAlign::Superscript);
  styled(2, "lower", VertAlign::Subscript);
  const std::string pdf = render(wb).bytes;
  // The size and baseline (page y, upwards) a text was printed at.
  const auto printed = [&](const std::string& text) -> std::pair<double, double> {
    const auto at = pdf.find(" Tm\n" + cellwright_pdf::pdf_string(text) + " Tj");
    if (at == std::string::npos) return {0, 0};
    const auto tf = pdf.rfind(" Tf\n", at);
    const auto tf_start = pdf.rfind('/', tf);
    std::istringstream font(pdf.substr(tf_start, tf - tf_start));
    std::string name;
    double size = 0;
    font >> name >> size;
    return {size, 792 - placed_on(pdf, text)[5]};
  };
  const auto [plain_size, plain_y] = printed("plain");
  const auto [upper_size, upper_y] = printed("upper");
  const auto [lower_size, lower_y] = printed("lower");
  EXPECT_EQ(plain_size, 11);
  EXPECT_NEAR(upper_size, 11 * 0.65, 0.01);
  EXPECT_NEAR(lower_size, 11 * 0.65, 0.01);
  // Page y grows upwards: raised is higher.
  EXPECT_NEAR(upper_y - plain_y, 0.33 * 11, 0.01);
  EXPECT_NEAR(lower_y - plain_y, -0.12 * 11, 0.01);
  // The underline of the raised text is under its own glyphs.
  const double under = upper_y - 0.12 * upper_size;
  EXPECT_NE(pdf.find(" " + cellwright_pdf::n(under) + " l S"), std::string::npos);
}

// Printed as the grid shows them: turned text keeps the cell's alignment, and Fill alignment
// repeats the text across the cell.
TEST(PrintRender, TurnedAndFilledTextPrintAsTheGridShowsThem) {
  using cellwright_model::style::HAlign;
  using cellwright_model::style::VAlign;
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const auto styled = [&](std::uint32_t r, const char* text, auto change) {
    Style st;
    change(st);
    sh->set_value(r, 0, Value::text(text));
    sh->set_style(r, 0, wb.styles.intern(st));
  };
  sh->cols[0].size = 100;                                       // 75 points
  for (std::uint32_t r = 0; r < 4; ++r) sh->rows[r].size = 80;  // 60 points from 54
  struct Turned {
    HAlign h;
    VAlign v;
    int rotation;
    const char* text;
  };
  const Turned turned[] = {
      {HAlign::Center, VAlign::Center, 90, "mid up"},
      {HAlign::Right, VAlign::Top, 90, "top right"},
      {HAlign::Center, VAlign::Center, -90, "mid down"},
  };
  for (std::uint32_t i = 0; i < 3; ++i)
    styled(i, turned[i].text, [&](Style& st) {
      st.align.h = turned[i].h;
      st.align.v = turned[i].v;
      st.align.rotation = static_cast<std::int16_t>(turned[i].rotation);
    });
  styled(3, "ab", [](Style& st) { st.align.h = HAlign::Fill; });
  const std::string pdf = render(wb).bytes;
  const cellwright_pdf::Font f = kCellFont;
  const auto width = [&](const char* text) { return cellwright_pdf::text_width(f, 11, text); };
  const auto placed = [&](const std::string& text) { return placed_on(pdf, text); };
  const double left = 50.4, right = 50.4 + 75;
  const auto top = [](int row) { return 54.0 + 60 * row; };
  // Rising text: its baseline runs upward at x, the glyphs standing left of it (0.8 s) and
  // their descent right of it (0.4 s); the text reads from y upwards.
  const auto up = placed("mid up");
  EXPECT_NEAR(up[4] - 0.8 * 11 + 0.6 * 11, (left + right) / 2, 0.01) << "not centred across";
  EXPECT_NEAR(up[5] - width("mid up") / 2, top(0) + 30, 0.01) << "not centred down";
  const auto tr = placed("top right");
  EXPECT_NEAR(tr[4] + 0.4 * 11, right - 1.5, 0.01);
  EXPECT_NEAR(tr[5] - width("top right"), top(1) + 1.5, 0.01);
  // Falling text reads downwards from y.
  const auto down = placed("mid down");
  EXPECT_NEAR(down[4] + 0.8 * 11 - 0.6 * 11, (left + right) / 2, 0.01);
  EXPECT_NEAR(down[5] + width("mid down") / 2, top(2) + 30, 0.01);
  // "ab" as often as it fits in the 72 points of room.
  const int copies = static_cast<int>(std::floor(72 / width("ab")));
  std::string filled;
  for (int i = 0; i < copies; ++i) filled += "ab";
  EXPECT_GE(copies, 5);
  EXPECT_NE(pdf.find(cellwright_pdf::pdf_string(filled) + " Tj"), std::string::npos);
}

// A number format's colour prints the cell's text: the named ones and the palette's [ColorN].
TEST(PrintRender, FormatColoursPrintTheText) {
  struct Case {
    const char* code;
    double value;
    const char* shown;
    cellwright_pdf::Color ink;
  };
  const Case cases[] = {
      {"[Red]0", 7011, "(7011) Tj", cellwright_pdf::rgb(255, 0, 0)},
      {"[Color3]0", 7012, "(7012) Tj", cellwright_pdf::rgb(255, 0, 0)},
      {"[Color10]0", 7013, "(7013) Tj", cellwright_pdf::rgb(0, 128, 0)},
      {"[Color17]0", 7014, "(7014) Tj", cellwright_pdf::rgb(0x99, 0x99, 0xFF)},
      {"0;[Color5]-0", -7015, "(-7015) Tj", cellwright_pdf::rgb(0, 0, 255)},
  };
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < std::size(cases); ++r) {
    sh->set_value(r, 0, Value::number(cases[r].value));
    Style st;
    st.num_fmt = cases[r].code;
    sh->set_style(r, 0, wb.styles.intern(st));
  }
  const std::string pdf = render(wb).bytes;
  for (const auto& c : cases) {
    const auto at = pdf.find(c.shown);
    ASSERT_NE(at, std::string::npos) << c.code;
    // The last fill colour set before the text is the format's.
    const auto ink = pdf.rfind(" rg\n", at);
    ASSERT_NE(ink, std::string::npos) << c.code;
    const auto from = pdf.rfind('\n', ink - 1) + 1;
    EXPECT_EQ(pdf.substr(from, ink + 4 - from), cellwright_pdf::rgb_op(c.ink, false) + "\n")
        << c.code;
  }
}

// The fill colour operator last set before the text `shown` is drawn, as "r g b rg".
std::string ink_of(const std::string& pdf, const std::string& shown) {
  const auto at = pdf.find(shown);
  EXPECT_NE(at, std::string::npos) << shown;
  if (at == std::string::npos) return std::string();
  const auto ink = pdf.rfind(" rg\n", at);
  const auto from = pdf.rfind('\n', ink - 1) + 1;
  return pdf.substr(from, ink + 3 - from);
}

// A rule's font colour prints in place of the cell's own, and a format's colour section wins
// over it, as the grid shows the cell: the page and the screen agree.
TEST(PrintRender, AFormatsColourWinsOverARulesFontColourAsOnScreen) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const char* codes[] = {"[Red]0", "0", "0;[Blue]-0"};
  const double values[] = {7021, 7022, -7023};
  for (std::uint32_t r = 0; r < 3; ++r) {
    sh->set_value(r, 0, Value::number(values[r]));
    Style st;
    st.num_fmt = codes[r];
    sh->set_style(r, 0, wb.styles.intern(st));
  }
  cellwright_model::features::CondFormat f;
  f.ranges = {*RangeRef::parse("A1:A3")};
  cellwright_model::features::CfRule::Expression e;
  e.formula = "TRUE";
  e.style.font.color = Color::rgb(0x00FF00);
  f.rule.kind = e;
  sh->cond_formats.push_back(f);
  const std::string pdf = render(wb).bytes;
  EXPECT_EQ(ink_of(pdf, "(7021) Tj"), "1 0 0 rg");
  EXPECT_EQ(ink_of(pdf, "(7022) Tj"), "0 1 0 rg");
  EXPECT_EQ(ink_of(pdf, "(-7023) Tj"), "0 0 1 rg");
}

// Text of the automatic colour prints in the theme's dark-1 colour, as the grid shows it; text
// of its own colour keeps it, and black and white prints both black.
TEST(PrintRender, AutomaticTextPrintsInTheThemesDarkColour) {
  Workbook wb;
  wb.theme.colors[1] = 0x0000FF;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, Value::text("Plain"));
  Style own;
  own.font.color = Color::rgb(0x00FF00);
  sh->set_value(1, 0, Value::text("Own"));
  sh->set_style(1, 0, wb.styles.intern(own));
  const std::string pdf = render(wb).bytes;
  EXPECT_EQ(ink_of(pdf, "(Plain) Tj"), "0 0 1 rg");
  EXPECT_EQ(ink_of(pdf, "(Own) Tj"), "0 1 0 rg");
  sh->print.black_and_white = true;
  const std::string plain = render(wb).bytes;
  EXPECT_EQ(ink_of(plain, "(Plain) Tj"), "0 0 0 rg");
  EXPECT_EQ(ink_of(plain, "(Own) Tj"), "0 0 0 rg");
}

TEST(PrintRender, ConditionalFormatsDrawTheirBarsAndHideValues) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 3; ++r)
    sh->set_value(r, 0, Value::number(r == 0 ? 10 : r == 1 ? 50 : 100));
  cellwright_model::features::CondFormat f;
  f.ranges = {*RangeRef::parse("A1:A3")};
  cellwright_model::features::CfRule::DataBar bar;
  bar.show_value = false;
  bar.gradient = false;
  f.rule.kind = bar;
  sh->cond_formats.push_back(f);
  const std::string pdf = render(wb).bytes;
  // A1's bar: 19 % of the cell's width less 3 px, inset 1.5 px (1.125 points), in the bar's
  // colour.
  const std::string box = "51.525 " + cellwright_pdf::n(792 - 54 - 1.125 - 12.75) + " " +
                          cellwright_pdf::n(45.75 * 0.19f) + " 12.75 re ";
  EXPECT_NE(
      pdf.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(99, 142, 198), false) + "\n" + box + "f"),
      std::string::npos);
  EXPECT_EQ(pdf.find("(10) Tj"), std::string::npos);
  EXPECT_EQ(pdf.find("(100) Tj"), std::string::npos);
  // A gradient bar, as the grid draws it: the same box outlined in the colour, its fill
  // fading from the colour at its start towards a quarter of it on white at its end.
  std::get<cellwright_model::features::CfRule::DataBar>(sh->cond_formats[0].rule.kind).gradient =
      true;
  const std::string faded = render(wb).bytes;
  EXPECT_NE(faded.find(box + "S"), std::string::npos);
  EXPECT_EQ(faded.find(box + "f"), std::string::npos);
  EXPECT_NE(
      faded.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(106, 147, 201), false) + "\n51.525 "),
      std::string::npos);
}

// A calendar whose seven rules colour each date by its weekday, over more cells than one pass
// of rule work covers: the last pages are coloured like the first.
TEST(PrintRender, ConditionalFormatsReachEveryCellOfALongPrint) {
  const std::uint32_t cols = 10;
  const auto rows =
      static_cast<std::uint32_t>(cellwright_engine::cf::kEvaluationsPerPass / 7 / cols + 200);
  const std::uint32_t fills[7] = {0xFFC7CE, 0xC6EFCE, 0xFFEB9C, 0xBDD7EE,
                                  0xE2CFEA, 0xF8CBAD, 0xD9D9D9};
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  std::size_t want[7] = {};
  for (std::uint32_t r = 0; r < rows; ++r)
    for (std::uint32_t c = 0; c < cols; ++c) {
      const double serial = 46000 + (r * cols + c) % 97;
      sh->set_value(r, c, Value::number(serial));
      // Serial 1, 1 January 1900, was a Sunday: WEEKDAY 1.
      ++want[static_cast<std::size_t>(serial - 1) % 7];
    }
  for (int k = 0; k < 7; ++k) {
    cellwright_model::features::CondFormat f;
    f.ranges = {RangeRef(CellRef(0, 0), CellRef(rows - 1, cols - 1))};
    cellwright_model::features::CfRule::Expression e;
    e.formula = "WEEKDAY(A1)=" + std::to_string(k + 1);
    e.style.fill.pattern = PatternType::Solid;
    e.style.fill.fg = Color::rgb(fills[k]);
    f.rule.kind = e;
    f.priority = static_cast<std::uint32_t>(k + 1);
    sh->cond_formats.push_back(f);
  }
  const std::string pdf = render(wb).bytes;
  for (int k = 0; k < 7; ++k) {
    const std::uint32_t v = fills[k];
    const auto op = cellwright_pdf::rgb_op(
        cellwright_pdf::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                            static_cast<std::uint8_t>(v)),
        false);
    EXPECT_EQ(count(pdf, op + "\n"), want[k]) << "weekday " << k + 1;
  }
}

TEST(PrintRender, IconSetsPrintTheirIconsAndTheTextAfterThem) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const double values[] = {0, 500000, 1000000};
  for (std::uint32_t r = 0; r < 3; ++r) sh->set_value(r, 0, Value::number(values[r]));
  cellwright_model::features::CondFormat f;
  f.ranges = {*RangeRef::parse("A1:A3")};
  f.rule.kind = cellwright_model::features::CfRule::IconSet{"3Arrows", {}, false, true, {}};
  sh->cond_formats.push_back(f);
  const std::string pdf = render(wb).bytes;
  // Each cell's arrow in its own colour; A3's points up from 1.5 px inside the cell's left
  // edge, centred on the row (cell x 50.4, row top 84, a 9-point square at 87).
  for (const auto colour :
       {cellwright_pdf::rgb(0xD1, 0x3B, 0x2F), cellwright_pdf::rgb(0xF2, 0xB8, 0x2E)})
    EXPECT_NE(pdf.find(cellwright_pdf::rgb_op(colour, false) + "\n"), std::string::npos);
  EXPECT_NE(pdf.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(0x2E, 0x9E, 0x4F), false) + "\n" +
                     cellwright_pdf::n(56.4) + " " + cellwright_pdf::n(792 - 87) + " m "),
            std::string::npos);
  // The icon takes 15 px of the cell, so seven digits no longer fit its General room.
  EXPECT_EQ(pdf.find("(1000000) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(1E+06) Tj"), std::string::npos);
}

TEST(PrintRender, CheckboxCellsPrintTheirBoxesRatherThanTheirValues) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  Style st;
  st.num_fmt = "checkbox";
  const auto checkbox = wb.styles.intern(st);
  // A1 checked, A2 unchecked, A3 empty (unchecked too), A4 a text that shows as it is.
  sh->set_value(0, 0, Value::boolean(true));
  sh->set_value(1, 0, Value::boolean(false));
  sh->set_value(3, 0, Value::text("note"));
  for (std::uint32_t r = 0; r < 4; ++r) sh->set_style(r, 0, checkbox);
  const std::string pdf = render(wb).bytes;
  EXPECT_EQ(pdf.find("(TRUE) Tj"), std::string::npos);
  EXPECT_EQ(pdf.find("(FALSE) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(note) Tj"), std::string::npos);
  // A 13.2-pixel square centred in A1 (cell x 50.4, width 48, row top 54, height 15), filled
  // blue, with its white check; the unchecked ones outlined grey on white.
  const std::string blue = cellwright_pdf::rgb_op(cellwright_pdf::rgb(0x1A, 0x73, 0xE8), false);
  EXPECT_NE(pdf.find(blue + "\n" + cellwright_pdf::n(74.4 - 4.95) + " " +
                     cellwright_pdf::n(792 - 61.5 - 4.95) + " 9.9 9.9 re f"),
            std::string::npos);
  EXPECT_EQ(count(pdf, cellwright_pdf::rgb_op(cellwright_pdf::rgb(0x6E, 0x6E, 0x6E), true)), 2u);
  EXPECT_EQ(count(pdf, cellwright_pdf::rgb_op(cellwright_pdf::rgb(255, 255, 255), true)), 1u);
}

TEST(PrintRender, HiddenRowsAndColumnsPrintNothingOfTheirCells) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const auto thick = [](std::uint32_t rgb) {
    return BorderLine{BorderStyle::Thick, Color::rgb(rgb)};
  };
  sh->set_value(0, 0, Value::text("above"));
  sh->set_value(2, 0, Value::text("below"));
  sh->set_value(0, 4, Value::text("right"));
  // Row 2 hidden: a bottom and a diagonal border and a checked checkbox.
  Style row_style;
  row_style.borders.bottom = thick(0xFF0000);
  row_style.borders.diag_down = thick(0xFF00FF);
  row_style.num_fmt = "checkbox";
  sh->set_value(1, 0, Value::boolean(true));
  sh->set_style(1, 0, wb.styles.intern(row_style));
  sh->rows[1].hidden = true;
  // Column C hidden: a left border, and a text that would spill over the empty D1.
  Style col_style;
  col_style.borders.left = thick(0x00AA00);
  sh->set_value(0, 2, Value::text("hidden"));
  sh->set_style(0, 2, wb.styles.intern(col_style));
  sh->cols[2].hidden = true;
  const std::string pdf = render(wb).bytes;
  EXPECT_NE(pdf.find("(below) Tj"), std::string::npos);
  EXPECT_EQ(pdf.find("(hidden) Tj"), std::string::npos);
  // None of the three borders strokes a line, not even along the hidden line's place.
  for (const auto ink : {cellwright_pdf::rgb(0xFF, 0, 0), cellwright_pdf::rgb(0xFF, 0, 0xFF),
                         cellwright_pdf::rgb(0, 0xAA, 0)})
    EXPECT_EQ(pdf.find(cellwright_pdf::rgb_op(ink, true)), std::string::npos) << ink;
  EXPECT_EQ(pdf.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(0x1A, 0x73, 0xE8), false)),
            std::string::npos);
}

// The page printed for a sheet whose columns are `width` pixels wide and whose A1 holds the
// number in the format.
std::string printed_alone(double value, const char* code, float width) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->default_col_width = width;
  sh->set_value(0, 0, Value::number(value));
  Style st;
  st.num_fmt = code;
  sh->set_style(0, 0, wb.styles.intern(st));
  return render(wb).bytes;
}

TEST(PrintRender, AFormatsRepeatedCharacterFillsTheCell) {
  struct Case {
    const char* code;
    double value;
    std::regex printed;
  };
  const Case cases[] = {
      // The currency sign at the left edge, the number at the right.
      {R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))", 1234.5,
       std::regex(R"(\( \$ {6,}1,234.50 \) Tj)")},
      {R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))", -1234.5,
       std::regex(R"(\( \$ {4,}\\\(1,234.50\\\)\) Tj)")},
      {"0*-", 12, std::regex(R"(\(12-{10,}\) Tj)")},
      // A number too wide for the cell still prints as "#", whatever the fill.
      {"0*-", 1e20, std::regex(R"(\(#+\) Tj)")},
  };
  for (const auto& c : cases) {
    // 120 points: room for the digits and the fill.
    const std::string pdf = printed_alone(c.value, c.code, 160);
    EXPECT_TRUE(std::regex_search(pdf, c.printed)) << c.code << " " << c.value;
  }
}

// A date or time its format cannot show prints as a cell full of "#", as a number too wide
// for its cell does, however wide the column is; a date that fits prints as itself.
TEST(PrintRender, DatesAFormatCannotShowPrintACellOfHashes) {
  struct Case {
    double value;
    const char* code;
    std::regex printed;
  };
  const Case cases[] = {
      {1e60, "0", std::regex(R"(\(#{20,}\) Tj)")},
      {-1, "yyyy-mm-dd", std::regex(R"(\(#{20,}\) Tj)")},
      {3000000, "yyyy-mm-dd", std::regex(R"(\(#{20,}\) Tj)")},
      {-0.5, "[h]:mm", std::regex(R"(\(#{20,}\) Tj)")},
      {-0.5, "h:mm;-h:mm", std::regex(R"(\(-12:00\) Tj)")},
      {1, "\\#\\#", std::regex(R"(\(##\) Tj)")},
  };
  for (const auto& c : cases) {
    const std::string pdf = printed_alone(c.value, c.code, 240);
    EXPECT_TRUE(std::regex_search(pdf, c.printed)) << c.code << " " << c.value;
  }
}

TEST(PrintRender, WrapLinesBreaksWordsAndCharacters) {
  const cellwright_pdf::Font f{0};
  EXPECT_EQ(wrap_lines("aa bb", f, 10, 1000), (std::vector<std::string>{"aa bb"}));
  EXPECT_EQ(wrap_lines("aa bb", f, 10, 12), (std::vector<std::string>{"aa", "bb"}));
  EXPECT_EQ(wrap_lines("a\n\nb", f, 10, 100), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(wrap_lines("abcdef", f, 10, 12), (std::vector<std::string>{"ab", "cd", "ef"}));
  EXPECT_EQ(wrap_lines("W", f, 10, 1), (std::vector<std::string>{"W"}));
  EXPECT_EQ(wrap_lines(std::string(5000, 'x'), f, 10, 1).size(), 2001u);
}

// ---------------------------------------------------------------------------------------
// Commands

struct PrintCommands : Book {
  std::string dir;
  void SetUp() override {
    Book::SetUp();
    char tmpl[] = "/tmp/print_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    s.clock_ms = 0;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
};

TEST_F(PrintCommands, ExportReturnsBase64OrWritesTheFile) {
  set("A1", "Hello");
  set("B2", "42");
  const Json inline_pdf = ok(s, "file.exportPdf");
  EXPECT_EQ(inline_pdf["pages"], 1);
  EXPECT_FALSE(inline_pdf.contains("path"));
  const auto bytes = io::base64_decode(inline_pdf["base64"].get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), inline_pdf["bytes"].get<std::size_t>());
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "%PDF-1.7");

  const std::string path = dir + "/out.pdf";
  const Json written = ok(s, "file.exportPdf", Json{{"path", path}}.dump());
  EXPECT_EQ(written["path"], path);
  EXPECT_FALSE(written.contains("base64"));
  EXPECT_EQ(written["bytes"], inline_pdf["bytes"]);
  const Json printed = ok(s, "file.print", Json{{"path", dir + "/p.PDF"}}.dump());
  EXPECT_TRUE(printed.contains("base64") && printed.contains("path"));

  EXPECT_NE(run("qpdf --check " + path).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = run("pdftotext " + path + " -");
  EXPECT_NE(text.find("Hello"), std::string::npos);
  EXPECT_NE(text.find("42"), std::string::npos);
  EXPECT_NE(run("pdfinfo " + path).find("Producer:        Cellwright PDF"), std::string::npos);

  EXPECT_NE(fails(s, "file.exportPdf", Json{{"path", dir + "/out.xlsx"}}.dump())
                .find("must name a .pdf file"),
            std::string::npos);
  EXPECT_NE(fails(s, "file.print", Json{{"path", "/nonexistent-dir/x.pdf"}}.dump())
                .find("/nonexistent-dir/x.pdf: "),
            std::string::npos);
  EXPECT_NE(fails(s, "file.exportPdf", R"({"sheets":"All"})")
                .find("`sheets` must be active or all, not `All`"),
            std::string::npos);
}

// A printed sheet's streams are compressed: every one but a picture's is Flate and inflates,
// a sheet of many pages takes a fraction of its operators' bytes, qpdf finds the file sound
// and pdftotext still reads the cells' text. One row per kind of sheet.
TEST_F(PrintCommands, PrintedStreamsAreCompressedAndStillRead) {
  const struct Case {
    const char* what;
    int rows;
    std::vector<std::string> words;
  } cases[] = {
      {"one cell", 1, {"Hello"}},
      {"numbers and words over some twenty pages", 900, {"North", "Central region", "Overseas"}},
      {"text in three scripts", 30, {"Кириллица", "Ελληνικά", "中文"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session fresh;
    fresh.new_workbook();
    for (int r = 0; r < c.rows; ++r) {
      for (int col = 0; col < 6; ++col) {
        const std::string input =
            col % 2 ? c.words[(r + col) % c.words.size()] + " " + std::to_string(r)
                    : std::to_string((r * 37 + col) % 1000 + 0.25 * col);
        ok(fresh, "cell.set",
           Json{{"cell", std::string(1, static_cast<char>('A' + col)) + std::to_string(r + 1)},
                {"input", c.rows == 1 ? c.words[0] : input}}
               .dump());
        if (c.rows == 1) break;
      }
    }
    const std::string path = dir + "/sheet.pdf";
    ok(fresh, "file.exportPdf", Json{{"path", path}}.dump());
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t drawn = 0;
    for (const auto& st : pdf_streams::streams(file)) {
      EXPECT_TRUE(st.ends_well) << st.dict;
      if (st.dict.find("/Subtype /Image") != std::string::npos) continue;
      EXPECT_TRUE(st.flate) << st.dict;
      ASSERT_TRUE(st.inflated) << st.dict;
      drawn += st.inflated->size();
    }
    if (c.rows > 100) {
      EXPECT_LT(file.size() * 4, drawn) << file.size() << " of " << drawn;
    }
    EXPECT_NE(run("qpdf --check " + path).find("No syntax or stream encoding errors"),
              std::string::npos);
    const std::string text = run("pdftotext " + path + " -");
    for (const std::string& w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w;
    if (c.rows > 100) {
      EXPECT_NE(text.find("Overseas " + std::to_string(c.rows - 1)), std::string::npos);
    }
  }
}

TEST_F(PrintCommands, AMillionRowsFittedToOnePageStopAtTheLimitAndSaySo) {
  set("A1", "first");
  set("A1000000", "last");
  ok(s, "pageLayout.pageSetup", R"({"fitToPage": true, "printArea": "A:A"})");
  const Json r = ok(s, "file.exportPdf");
  EXPECT_EQ(r["pages"], 2000);
  EXPECT_EQ(r["truncated"], true);
  const Json preview = ok(s, "file.printPreview", R"({"page": 1})");
  EXPECT_EQ(preview["page"]["scale"], 10.0);
  EXPECT_EQ(preview["truncated"], true);
}

TEST_F(PrintCommands, PreviewListsThePagesOfTheJob) {
  for (int r = 1; r <= 60; ++r) set("A" + std::to_string(r), std::to_string(r));
  ok(s, "pageLayout.pageSetup", R"({"scale": 85, "paper": "a4"})");
  const Json all = ok(s, "file.printPreview");
  EXPECT_EQ(all["pages"], 2);
  ASSERT_EQ(all["pageList"].size(), 2u);
  const Json& first = all["pageList"][0];
  EXPECT_EQ(first["sheet"], "Sheet1");
  EXPECT_EQ(first["scale"], 85.0);
  EXPECT_EQ(first["paper"], "a4");
  EXPECT_EQ(first["orientation"], "portrait");
  EXPECT_EQ(first["width"], 595.28);
  EXPECT_EQ(first["columns"], "A:A");
  EXPECT_EQ(first["rows"].get<std::string>().substr(0, 2), "1:");
  EXPECT_EQ(ok(s, "file.printPreview", R"({"page":0})")["page"],
            ok(s, "file.printPreview", R"({"page":1})")["page"]);
  EXPECT_EQ(ok(s, "file.printPreview", R"({"page":2})")["page"]["page"], 2);
  EXPECT_NE(fails(s, "file.printPreview", R"({"page":3})").find("there are only 2 pages"),
            std::string::npos);
  const Json single = ok(s, "file.printPreview", R"({"range":"Sheet2!B2"})");
  EXPECT_EQ(single["pageList"][0]["range"], "B2");
  ok(s, "pageLayout.pageSetup", R"({"fitToPage": true})");
  const Json fitted = ok(s, "file.printPreview");
  EXPECT_EQ(fitted["pages"], 1);
  EXPECT_EQ(ok(s, "file.printPreview", R"({"fitToPage": false})")["pages"], 2);
  // The PDF has as many pages as the preview lists.
  const std::string path = dir + "/two.pdf";
  ok(s, "file.exportPdf", Json{{"path", path}, {"fitToPage", false}}.dump());
  EXPECT_NE(run("pdfinfo " + path).find("Pages:           2"), std::string::npos);
}

// A merged area that the sheet's cells reach prints whole: its text is centred over all of
// it. The print stopped at the last column holding a value and cut the merged text there.
TEST(PrintPagination, AMergedAreaTheCellsReachPrintsWhole) {
  const auto r = [](const char* a1) { return *RangeRef::parse(a1); };
  const std::pair<std::vector<RangeRef>, RangeRef> cases[] = {
      {{}, r("A1:E5")},
      {{r("E5:F6")}, r("A1:F6")},
      // F1:G1 is reached only once E5:F6 has widened the range.
      {{r("F1:G1"), r("E5:F6")}, r("A1:G6")},
      {{r("H9:I10")}, r("A1:E5")},
  };
  for (const auto& [merges, printed] : cases) {
    Workbook wb = numbers(5, 5);
    wb.sheet_mut(0)->merges = merges;
    EXPECT_EQ(print_range(*wb.sheet(0)), printed) << printed.a1();
    EXPECT_EQ(layouts(wb, PrintOptions{})[0].range, printed) << printed.a1();
  }
}

// Rows or columns that are all hidden print no page: a print area of hidden rows prints
// nothing, a range of it made of hidden rows adds no page of its own, a band between two
// breaks whose rows are hidden is left out; a job left with nothing says so.
TEST(PrintPagination, HiddenBandsPrintNoPage) {
  struct Case {
    const char* name;
    std::vector<RangeRef> areas;  // the print area, its first range first
    std::vector<std::uint32_t> hidden_rows, hidden_cols, row_breaks;
    std::vector<std::string> shown;  // the texts printed, page by page
  };
  const auto r = [](const char* a1) { return *RangeRef::parse(a1); };
  const Case cases[] = {
      {"hidden area", {r("A2:B3")}, {1, 2}, {}, {}, {}},
      {"hidden columns", {r("B1:B4")}, {}, {1}, {}, {}},
      {"one hidden range of two", {r("A1:B1"), r("A3:B4")}, {2, 3}, {}, {}, {"0"}},
      {"hidden first range", {r("A3:B4"), r("A1:B1")}, {2, 3}, {}, {}, {"0"}},
      {"hidden band between breaks", {}, {2, 3}, {}, {2, 4}, {"0", "400"}},
      {"visible", {r("A1:A3")}, {}, {}, {1}, {"0", "100"}},
  };
  for (const Case& c : cases) {
    Workbook wb = numbers(6, 2);
    auto* sh = wb.sheet_mut(0);
    if (!c.areas.empty()) {
      sh->print.print_area = c.areas.front();
      sh->print.more_print_areas.assign(c.areas.begin() + 1, c.areas.end());
    }
    for (const auto row : c.hidden_rows) sh->rows[row].hidden = true;
    for (const auto col : c.hidden_cols) sh->cols[col].hidden = true;
    sh->print.row_breaks = c.row_breaks;
    sh->print.header = "&CHead &P";
    std::size_t pages = 0;
    for (const auto& l : layouts(wb, PrintOptions{})) pages += l.pages.size();
    EXPECT_EQ(pages, c.shown.size()) << c.name;
    if (c.shown.empty()) continue;
    const Rendered printed = render(wb);
    EXPECT_EQ(printed.pages, c.shown.size()) << c.name;
    // Each page prints its header and the first number of its band, in order.
    std::size_t at = 0;
    for (std::size_t p = 0; p < c.shown.size(); ++p) {
      at = printed.bytes.find("(" + c.shown[p] + ") Tj", at);
      EXPECT_NE(at, std::string::npos) << c.name << " page " << p + 1;
    }
    EXPECT_EQ(count(printed.bytes, "(Head "), c.shown.size()) << c.name;
  }
}

TEST_F(PrintCommands, AJobOfHiddenRowsOnlySaysThereIsNothingToPrint) {
  for (int row = 1; row <= 4; ++row) set("A" + std::to_string(row), std::to_string(row));
  ok(s, "pageLayout.pageSetup", R"({"printArea": "A2:A3", "header": "&CHead"})");
  ok(s, "home.hideRows", R"({"rows": "2:3"})");
  EXPECT_EQ(ok(s, "file.printPreview")["pages"], 0);
  const std::string path = dir + "/none.pdf";
  for (const char* command : {"file.exportPdf", "file.print"})
    EXPECT_NE(fails(s, command, Json{{"path", path}}.dump()).find("nothing to print"),
              std::string::npos)
        << command;
  EXPECT_FALSE(std::filesystem::exists(path));
  // With a row of the area shown again, that row prints.
  ok(s, "home.unhideRows", R"({"rows": "2:3"})");
  ok(s, "home.hideRows", R"({"rows": "2:2"})");
  ok(s, "file.exportPdf", Json{{"path", path}}.dump());
  const std::string text = run("pdftotext " + path + " -");
  EXPECT_NE(text.find("3"), std::string::npos);
  EXPECT_EQ(text.find("2"), std::string::npos) << text;
  EXPECT_NE(run("pdfinfo " + path).find("Pages:           1"), std::string::npos);
}

TEST(PrintRender, AJobPastItsBudgetFails) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  // Long texts over some forty pages (of a text, no more prints than could reach the page).
  const auto text = std::make_shared<const std::string>(20000, 'x');
  for (std::uint32_t r = 0; r < 2000; ++r) sh->set_value(r, 0, Value::text(text));
  // Their column alone: without a print area they would run on over pages across.
  sh->print.print_area = RangeRef::parse("A1:A2000");
  RenderInput input{"Book1", "", 0, 1u << 20};
  auto r = render_pdf(wb, layouts(wb, PrintOptions{}), input);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("more than 1 MiB"), std::string::npos) << r.error();
  input.budget = 8u << 20;
  EXPECT_TRUE(render_pdf(wb, layouts(wb, PrintOptions{}), input).ok());
}

}  // namespace print_test
