// Pictures and shapes on printed pages, and the picture readers' limits.
#include <gtest/gtest.h>

#include <regex>

#include <png.h>

#include <cstring>

#include "cmd/print/picture.h"
#include "cmd/print/print.h"
#include "cmd/print/render.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "month_table.h"
#include "pdf_streams.h"

namespace print_objects_test {

using namespace cellwright_engine::cmd::print;
using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::features::Image;
using cellwright_model::features::Shape;
using cellwright_model::features::ShapeKind;
using cellwright_model::workbook::Workbook;

std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, std::uint8_t alpha = 255) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<std::uint8_t>(i / 4 % w * 255 / w);
    px[i + 1] = static_cast<std::uint8_t>(i / 4 / w * 255 / h);
    px[i + 2] = 128;
    px[i + 3] = alpha;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// The printed file with its pages' operators inflated, to be read as they were drawn, and the
// texts of embedded faces read as a reader extracts them.
std::string render(const Workbook& wb) {
  auto r = render_pdf(wb, layouts(wb, PrintOptions{}), RenderInput{"Book1", "", 0});
  EXPECT_TRUE(r.ok());
  return r.ok() ? pdf_streams::readable(pdf_streams::inflated(r.value().bytes),
                                        cellwright_pdf::pdf_string)
                : std::string();
}

// A chart 200 by 120 at B6 of one series named Units over `values`.
cellwright_model::features::Chart units_chart(const std::string& values,
                                              std::optional<std::string> title) {
  cellwright_model::features::Chart chart;
  chart.id = 1;
  chart.title = std::move(title);
  chart.anchor.cell = CellRef(5, 1);
  chart.anchor.width = 200;
  chart.anchor.height = 120;
  cellwright_model::features::Series series;
  series.values = values;
  series.name = "\"Units\"";
  chart.series.push_back(series);
  return chart;
}

TEST(PrintObjects, PicturesAreReducedToTheirPrintedResolution) {
  Workbook wb;
  Image photo;
  photo.anchor.cell = CellRef(1, 1);
  photo.anchor.width = 100 / 0.75f;  // 100 by 75 points at 100 %
  photo.anchor.height = 75 / 0.75f;
  photo.data = png(4000, 3000);
  wb.sheet_mut(0)->images.push_back(photo);
  const std::string pdf = render(wb);
  // ceil(100 / 72 × 150) = 209 by ceil(75 / 72 × 150) = 157 at most, the aspect kept.
  EXPECT_NE(pdf.find("/Width 209 /Height 156 /ColorSpace /DeviceRGB"), std::string::npos);
  // The printed range starts at the picture's cell, B2, at the page's margins.
  EXPECT_NE(pdf.find("q 100 0 0 75 50.4 663 cm /Im1 Do Q"), std::string::npos);
  EXPECT_EQ(pdf.find("/SMask"), std::string::npos);

  // A small picture is never enlarged; a translucent one keeps its mask.
  Workbook small;
  photo.data = png(20, 10, 128);
  small.sheet_mut(0)->images.push_back(photo);
  const std::string s = render(small);
  EXPECT_NE(s.find("/Width 20 /Height 10 /ColorSpace /DeviceRGB"), std::string::npos);
  EXPECT_NE(s.find("/SMask"), std::string::npos);
}

TEST(PrintObjects, HostilePicturesDrawNothing) {
  auto truncated = png(64, 64);
  truncated.resize(truncated.size() / 2);
  auto huge = png(2, 2);
  huge[16] = 0, huge[17] = 0, huge[18] = 0x23, huge[19] = 0x28;  // 9000 pixels wide in the header
  for (const auto& bytes : {truncated, huge, std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0x00},
                            std::vector<std::uint8_t>(100, 0)})
    EXPECT_FALSE(decode_picture(bytes));
  Workbook wb;
  Image bad;
  bad.anchor.width = bad.anchor.height = 50;
  bad.data = truncated;
  wb.sheet_mut(0)->images.push_back(bad);
  wb.sheet_mut(0)->set_picture(3, 3,
                               std::make_shared<cellwright_model::cell::CellPicture>(
                                   cellwright_model::cell::CellPicture{huge, "image/png", ""}));
  EXPECT_EQ(render(wb).find("/XObject"), std::string::npos);
}

TEST(PrintObjects, PicturesInCellsFitTheCell) {
  Workbook wb;
  wb.sheet_mut(0)->set_picture(
      0, 0,
      std::make_shared<cellwright_model::cell::CellPicture>(
          cellwright_model::cell::CellPicture{png(8, 4), "image/png", ""}));
  const std::string pdf = render(wb);
  // Room 64 − 4 by 20 − 4 px = 45 by 12 points at (51.9, 55.5): 94 by 25 pixels at 150 dpi,
  // the picture enlarged to 50 by 25 and placed 24 by 12 points, centred across.
  EXPECT_NE(pdf.find("/Width 50 /Height 25"), std::string::npos);
  EXPECT_NE(pdf.find("q 24 0 0 12 62.4 724.5 cm /Im1 Do Q"), std::string::npos);
  EXPECT_EQ(pdf.find("(#VALUE!)"), std::string::npos);
}

TEST(PrintObjects, ShapesAndTheirText) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(9, 5, Value::number(1));
  Shape arrow;
  arrow.kind = ShapeKind::Arrow;
  arrow.anchor.cell = CellRef(1, 1);
  arrow.anchor.width = 100;
  arrow.anchor.height = 40;
  arrow.line = cellwright_model::style::Color::rgb(0xFF0000);
  sh->shapes.push_back(arrow);
  Shape box;
  box.kind = ShapeKind::TextBox;
  box.anchor.cell = CellRef(4, 1);
  box.anchor.width = 120;
  box.anchor.height = 60;
  box.text = "Note";
  sh->shapes.push_back(box);
  Shape rect = box;
  rect.kind = ShapeKind::Rectangle;
  rect.anchor.cell = CellRef(8, 1);
  rect.fill = cellwright_model::style::Color::rgb(0x00FF00);
  rect.format.font_size = 0;
  sh->shapes.push_back(rect);
  const std::string pdf = render(wb);
  // The printed range starts at B2, the arrow's cell, at the page's margins (50.4, 54).
  // The arrow: a red line, then its head, a filled triangle ending at the line's end.
  EXPECT_NE(pdf.find("1 0 0 RG\n0.75 w [] 0 d\n50.4 738 m 125.4 708 l S\n1 0 0 rg\n125.4 708 m"),
            std::string::npos);
  // The text box (B5, 45 points down) prints at its top-left with a 2 px margin.
  EXPECT_NE(pdf.find("1 0 0 1 51.9 " + cellwright_pdf::n(792 - (54 + 45 + 1.5 + 0.8 * 11)) +
                     " Tm\n(Note) Tj"),
            std::string::npos);
  // The green rectangle at B9; its text of size 0 prints at 1 point.
  EXPECT_NE(pdf.find("0 1 0 rg\n50.4 633 m"), std::string::npos);
  // In Calibri's face where it is installed, else in Helvetica.
  EXPECT_TRUE(std::regex_search(pdf, std::regex("\n/(E[0-9a-f]{8}|F1) 1 Tf\n")));
}

// Draft quality prints the cells without their gridlines and without the sheet's objects.
TEST(PrintObjects, DraftQualityLeavesGridlinesAndObjectsOff) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, Value::text("cells"));
  sh->set_value(9, 5, Value::number(1));
  Shape rect;
  rect.kind = ShapeKind::Rectangle;
  rect.anchor.cell = CellRef(2, 1);
  rect.anchor.width = 120;
  rect.anchor.height = 60;
  rect.fill = cellwright_model::style::Color::rgb(0x00FF00);
  sh->shapes.push_back(rect);
  sh->print.gridlines = true;
  const std::string grid = "0.69 0.69 0.69 RG\n";
  const std::string fine = render(wb);
  EXPECT_NE(fine.find(grid), std::string::npos);
  EXPECT_NE(fine.find("0 1 0 rg\n"), std::string::npos);
  sh->print.draft = true;
  const std::string draft = render(wb);
  EXPECT_EQ(draft.find(grid), std::string::npos);
  EXPECT_EQ(draft.find("0 1 0 rg\n"), std::string::npos);
  EXPECT_NE(draft.find("(cells) Tj"), std::string::npos);
}

TEST(PrintObjects, ChartsAndSparklinesPrintInTheirPlaces) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < 4; ++r) sh->set_value(r, 0, Value::number(r * 2.0 - 1));
  cellwright_model::features::Sparkline sp;
  sp.cell = CellRef(0, 1);
  sp.source = "A1:A4";
  sp.kind = cellwright_model::features::SparklineKind::Column;
  sh->sparklines.push_back(sp);
  sh->charts.push_back(units_chart("A1:A4", "Quarterly"));
  const std::string pdf = render(wb);
  // The chart's title and legend print as text, its series in the first palette colour.
  EXPECT_NE(pdf.find("(Quarterly) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(Units) Tj"), std::string::npos);
  EXPECT_NE(pdf.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(0x15, 0x60, 0x82), false)),
            std::string::npos);
  // The sparkline's negative bar prints red.
  EXPECT_NE(pdf.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(214, 79, 69), false)),
            std::string::npos);
  // A chart of a sheet without charts or sparklines draws none of it.
  sh->charts.clear();
  sh->sparklines.clear();
  const std::string plain = render(wb);
  EXPECT_EQ(plain.find("(Quarterly) Tj"), std::string::npos);
  EXPECT_EQ(plain.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(214, 79, 69), false)),
            std::string::npos);
}

// A chart that moves and sizes with its cells prints as the grid shows it: not at all over
// rows that are all hidden, where a chart that only moves with its cells still prints.
TEST(PrintObjects, ACellBoundChartOverHiddenRowsIsNotPrinted) {
  using cellwright_model::features::AnchorMode;
  struct Case {
    AnchorMode mode;
    bool hidden, printed;
  };
  for (const Case& c : {Case{AnchorMode::MoveAndSize, true, false},
                        Case{AnchorMode::MoveOnly, true, true},
                        Case{AnchorMode::Absolute, true, true},
                        Case{AnchorMode::MoveAndSize, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.hidden);
    Workbook wb;
    auto* sh = wb.sheet_mut(0);
    for (std::uint32_t r = 0; r < 4; ++r) sh->set_value(r, 0, Value::number(r + 1.0));
    sh->set_value(30, 6, Value::number(1));
    cellwright_model::features::Chart chart;
    chart.id = 1;
    chart.title = "Under hidden rows";
    chart.anchor.cell = CellRef(10, 2);
    chart.anchor.width = 200;
    chart.anchor.height = 100;  // rows 11 to 15
    chart.anchor.mode = c.mode;
    cellwright_model::features::Series series;
    series.values = "A1:A4";
    chart.series.push_back(series);
    sh->charts.push_back(chart);
    if (c.hidden)
      for (std::uint32_t r = 10; r < 15; ++r) sh->rows[r].hidden = true;
    EXPECT_EQ(render(wb).find("(Under hidden rows) Tj") != std::string::npos, c.printed);
  }
}

// A chart of one series without a title of its own prints under the series' name, and one
// whose title was deleted prints untitled, as they were before a save to xlsx and a read of it.
TEST(PrintObjects, AnAutomaticTitlePrintsAsBeforeASave) {
  for (const bool deleted : {false, true}) {
    SCOPED_TRACE(deleted);
    Workbook wb;
    auto* sh = wb.sheet_mut(0);
    for (std::uint32_t r = 0; r < 4; ++r) sh->set_value(r, 0, Value::number(r + 1.0));
    auto chart = units_chart("Sheet1!$A$1:$A$4",
                             deleted ? std::optional<std::string>("") : std::nullopt);
    chart.legend = cellwright_model::features::LegendPos::None;
    sh->charts.push_back(chart);
    EXPECT_EQ(render(wb).find("(Units) Tj") == std::string::npos, deleted);
    const auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->workbook.sheet(0)->charts.size(), 1u);
    EXPECT_EQ(render(back->workbook).find("(Units) Tj") == std::string::npos, deleted);
  }
}

// A chart of North over Sales and South over Cost of the table Monthly (A1:C9), with a series
// over E1:E8 beside it, prints and saves the series the sheet shows: with column C hidden it
// prints under North, as the save titles it, without South in its legend; with every row of
// the table filtered out it prints the series beside it alone. Read back, the saved
// file prints the same.
TEST(PrintObjects, ASeriesOverHiddenTableCellsIsLeftOutAsTheSaveLeavesItOut) {
  for (const bool rows : {false, true}) {
    SCOPED_TRACE(rows ? "rows filtered" : "column hidden");
    Workbook wb;
    auto* sh = wb.sheet_mut(0);
    sh->set_value(0, 0, Value::text("Month"));
    sh->set_value(0, 1, Value::text("Sales"));
    sh->set_value(0, 2, Value::text("Cost"));
    for (std::uint32_t r = 1; r <= 8; ++r) {
      sh->set_value(r, 0, Value::text("m" + std::to_string(r)));
      sh->set_value(r, 1, Value::number(10.0 * r));
      sh->set_value(r, 2, Value::number(r));
      sh->set_value(r - 1, 4, Value::number(r + 0.5));
    }
    sh->tables.push_back(month_table::monthly());
    if (rows) {
      for (std::uint32_t r = 1; r <= 8; ++r) sh->rows[r].hidden = true;
    } else {
      sh->cols[2].hidden = true;
    }
    cellwright_model::features::Chart chart;
    chart.id = 1;
    chart.anchor.cell = CellRef(10, 1);
    chart.anchor.width = 300;
    chart.anchor.height = 200;
    chart.legend = cellwright_model::features::LegendPos::Right;
    for (const auto& [name, values] : {std::pair{"North", "Monthly[Sales]"},
                                       std::pair{"South", "Monthly[Cost]"},
                                       std::pair{"Beside", "Sheet1!$E$1:$E$8"}}) {
      if (!rows && std::string_view(name) == "Beside") continue;
      cellwright_model::features::Series series;
      series.name = std::string("\"") + name + "\"";
      series.values = values;
      series.categories = "Monthly[Month]";
      chart.series.push_back(series);
    }
    sh->charts.push_back(chart);
    // The one series drawn titles the chart and stands in its legend: its name twice.
    const std::string shown = rows ? "(Beside) Tj" : "(North) Tj";
    const auto check = [&](const Workbook& book) {
      const std::string pdf = render(book);
      const std::size_t first = pdf.find(shown);
      ASSERT_NE(first, std::string::npos);
      EXPECT_NE(pdf.find(shown, first + 1), std::string::npos);
      EXPECT_EQ(pdf.find("(South) Tj"), std::string::npos);
      if (rows) {
        EXPECT_EQ(pdf.find("(North) Tj"), std::string::npos);
      }
    };
    check(wb);
    const auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->workbook.sheet(0)->charts.size(), 1u);
    EXPECT_EQ(back->workbook.sheet(0)->charts[0].title, rows ? "Beside" : "North");
    check(back->workbook);
  }
}

// Sparklines in the column beside their data, as one puts them: the page reaches them.
TEST(PrintObjects, SparklinesBesideTheDataArePrinted) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  for (std::uint32_t c = 0; c < 4; ++c) sh->set_value(0, c, Value::number(c * 2.0 - 1));
  cellwright_model::features::Sparkline sp;
  sp.cell = CellRef(0, 5);
  sp.source = "A1:D1";
  sp.kind = cellwright_model::features::SparklineKind::Column;
  sh->sparklines.push_back(sp);
  EXPECT_NE(render(wb).find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(214, 79, 69), false)),
            std::string::npos);
}

TEST(PrintObjects, ChartPrimitivesBecomePageOperations) {
  using cellwright_chart::Prim;
  cellwright_pdf::Page page(612, 792);
  std::vector<Prim> prims;
  prims.push_back(Prim::Line{{{0, 0}, {10, 0}}, {0, 0, 0, 255}, 1, true});
  prims.push_back(Prim::Arc{50, 50, 10, 0, 0, 3.14159265f / 180, {255, 0, 0, 128}, std::nullopt});
  prims.push_back(Prim::Arc{50, 50, 10, 0, 0, 2 * 3.14159265f, {255, 0, 0, 255}, std::nullopt});
  draw_prims(page, prims, 0, 0, 0.75);
  const std::string& c = page.content();
  // A dashed line at 0.75: 2.25 on, 1.5 off.
  EXPECT_NE(c.find("[2.25 1.5] 0 d"), std::string::npos) << c.substr(0, 200);
  // Half-transparent red composed over white.
  EXPECT_NE(c.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(255, 127, 127), false)),
            std::string::npos);
  // A 1° slice in 2 segments: 3 outer points and the centre; a full turn in 72.
  const std::size_t first =
      c.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(255, 127, 127), false));
  const std::size_t second = c.find(cellwright_pdf::rgb_op(cellwright_pdf::rgb(255, 0, 0), false));
  ASSERT_NE(second, std::string::npos);
  auto count_l = [&](std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t at = c.find(" l ", from); at != std::string::npos && at < to;
         at = c.find(" l ", at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count_l(first, second), 3u);
  EXPECT_EQ(count_l(second, c.size()), 73u);
  // Widths come from the face charts print in, bold from its bold face.
  const PdfMeasure m;
  using cellwright_pdf::Font;
  EXPECT_NEAR(m.text_width("Axis", false, 10),
              cellwright_pdf::text_width(Font::of(Font::kChart, false, false), 10, "Axis"), 1e-3);
  EXPECT_NEAR(m.text_width("Axis", true, 10),
              cellwright_pdf::text_width(Font::of(Font::kChart, true, false), 10, "Axis"), 1e-3);
}

}  // namespace print_objects_test
