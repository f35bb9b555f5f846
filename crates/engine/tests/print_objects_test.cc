// Pictures and shapes on printed pages, and the picture readers' limits.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

#include "cmd/print/picture.h"
#include "cmd/print/print.h"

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

std::string render(const Workbook& wb) {
  auto r = render_pdf(wb, layouts(wb, PrintOptions{}), RenderInput{"Book1", "", 0});
  EXPECT_TRUE(r.ok());
  return r.ok() ? r.value().bytes : std::string();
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
  EXPECT_NE(pdf.find("/F1 1 Tf"), std::string::npos);
}

}  // namespace print_objects_test
