// Drawing parts: anchors, pictures, shapes and ink strokes read from and written to the
// package, checked against the worked examples and against what the writer makes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cellwright_xlsx/drawing.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "pictures.h"
#include "test_package.h"
#include "write_check.h"

namespace drawing_test {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_xlsx::xml::El;
namespace drawing = cellwright_xlsx::drawing;
namespace ink = cellwright_xlsx::drawing::ink;
using test_package::Book;
using test_package::rels;

// Row and column are zero-based, so anchor(1, 1, ...) starts at B2. dx and dy are pixel offsets
// inside that cell and default to zero, and the mode comes last, so a test that sets a mode must
// spell out both offsets first.
features::Anchor anchor(std::uint32_t row, std::uint32_t col, float w, float h, float dx = 0,
                        float dy = 0,
                        features::AnchorMode mode = features::AnchorMode::MoveAndSize) {
  features::Anchor a;
  a.cell = CellRef(row, col);
  a.dx = dx;
  a.dy = dy;
  a.width = w;
  a.height = h;
  a.mode = mode;
  return a;
}

// The text must be well-formed, because value() is taken without a check. The element comes back
// by value, so tests can hand the result straight to ink::read.
El parse(const std::string& text) {
  return cellwright_xlsx::xml::parse(std::string_view(text)).value();
}

// --- units -------------------------------------------------------------------------------

TEST(DrawingUnits, RoundingIsHalfAwayFromZeroAndSaturates) {
  // round_emu multiplies px by unit and rounds the product to a whole 64-bit number. With unit 1
  // the rounding itself shows: 2.5 gives 3 and -0.5 gives -1. With unit 100, 12 gives 1200.
  struct Case {
    double px;
    double unit;
    std::int64_t emu;
  } cases[] = {
      {1, 9525, 9525},
      {0.5, 1, 1},
      {-0.5, 1, -1},
      {2.5, 1, 3},
      {std::numeric_limits<double>::infinity(), 9525, INT64_MAX},
      {-std::numeric_limits<double>::infinity(), 9525, INT64_MIN},
      {1e300, 9525, INT64_MAX},
      {std::nan(""), 9525, 0},
      {12, 100, 1200},
  };
  // The extreme rows matter because converting a double beyond the 64-bit range to an integer is
  // undefined in C++. So 1e300 * 9525 and both infinities must stop at the limits of the type, and
  // NaN, which has no nearest integer, must become 0.
  for (const Case& c : cases) EXPECT_EQ(drawing::round_emu(c.px, c.unit), c.emu) << c.px;
}

// Reading divides by 9525 EMU to the pixel, so 952500 is 100 pixels. The result is held between 0
// and ten million pixels: -9525 would be -1 and reads as 0, and INT64_MAX stops at the upper
// bound.
TEST(DrawingUnits, EmuReadsClampAndRaiseNegatives) {
  EXPECT_FLOAT_EQ(drawing::px_from_emu(952500), 100.0f);
  EXPECT_FLOAT_EQ(drawing::px_from_emu(-9525), 0.0f);
  EXPECT_FLOAT_EQ(drawing::px_from_emu(INT64_MAX), 10000000.0f);
  std::string bad = "12x";
  // A number followed by other characters counts as no number: "12x" gives 0, not 12. A null
  // pointer, standing for an absent text, gives 0 as well.
  EXPECT_FLOAT_EQ(drawing::px_from_emu_text(&bad), 0.0f);
  EXPECT_FLOAT_EQ(drawing::px_from_emu_text(nullptr), 0.0f);
}

// --- writing -----------------------------------------------------------------------------

TEST(DrawingWrite, AnchorsFollowTheSheetGeometry) {
  // No row or column sizes are set, so the expected markers rest on the default geometry alone. A
  // change of the default sizes would change the strings below.
  sheet::Sheet sh("S");
  struct Case {
    // The end marker is found by walking the size over the cells. In the first case 100 pixels
    // from column 1 use up its 64 and leave 36 in column 2, 36 * 9525 = 342900. Down the rows, 50
    // less two rows of 20 leaves 10 in row 3, which is 95250.
    features::Anchor a;
    std::string want;
  } cases[] = {
      // 100 x 50 at B2 over 64-pixel columns and 20-pixel rows.
      {anchor(1, 1, 100, 50),
       "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</"
       "xdr:row>"
       "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>2</xdr:col><xdr:colOff>342900</"
       "xdr:colOff>"
       "<xdr:row>3</xdr:row><xdr:rowOff>95250</xdr:rowOff></xdr:to>"},
      // A negative width ends at the left edge; the mode rides on editAs.
      {anchor(0, 0, -5, 10, 0, 0, features::AnchorMode::MoveOnly),
       "<xdr:twoCellAnchor "
       "editAs=\"oneCell\"><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff>"
       "<xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>0</"
       "xdr:col><xdr:colOff>0"
       "</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>95250</xdr:rowOff></xdr:to>"},
      // A negative offset is clamped before both markers, so the size survives the save.
      {anchor(0, 0, 100, 20, -30, -5, features::AnchorMode::Absolute),
       "<xdr:twoCellAnchor "
       "editAs=\"absolute\"><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff>"
       "<xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>1</"
       "xdr:col><xdr:colOff>"
       "342900</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"},
  };
  for (const Case& c : cases) {
    // The opening text runs through the end marker and leaves the element open, so the object can
    // be put between the two returned halves. An end that falls exactly on a cell border belongs
    // to the next cell with offset 0: a height of 20 from row 0 ends in row 1 at offset 0.
    auto [open, close] = drawing::anchor_open(sh, c.a);
    EXPECT_EQ(open, c.want);
    EXPECT_EQ(close, "</xdr:twoCellAnchor>");
  }
  // A huge or infinite size is held to ten million pixels: past the last column it lands in
  // the last column instead of wrapping; down the rows it ends at row 500,000.
  auto [open, close] =
      drawing::anchor_open(sh, anchor(0, 0, std::numeric_limits<float>::infinity(), 1e30f));
  // The 16384 columns of 64 pixels span 1,048,576 pixels, less than the ten million the width is
  // held to, so the walk runs out of columns and stays at index 16383.
  EXPECT_NE(open.find("<xdr:to><xdr:col>16383</xdr:col>"), std::string::npos) << open;
  // Down the rows the held size fits: 10,000,000 / 20 is 500,000, which is below the last row, so
  // the end lands exactly on a row border with no offset.
  EXPECT_NE(open.find("<xdr:row>500000</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"),
            std::string::npos)
      << open;
  // and the extent is held to what a reader takes back.
  EXPECT_EQ(drawing::xfrm(anchor(0, 0, 1e30f, -1), "a:xfrm"),
            "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250000000\" cy=\"0\"/></a:xfrm>");
}

// image_ext goes by the MIME type first, whatever its letter case, and looks at the leading bytes
// only when the type is empty or the generic application/octet-stream. That is why image/x-emf
// over PNG bytes still gives emf. Bytes it doesn't recognise, such as a lone 0x42, fall back to
// png.
TEST(DrawingWrite, ImageExtensionsAndContentTypes) {
  const auto png = pictures::red_png();
  const std::vector<std::uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  // Two bytes are enough here, since a JPEG is recognised from its FF D8 start.
  const std::vector<std::uint8_t> jpg = {0xFF, 0xD8};
  struct Case {
    std::string mime;
    std::vector<std::uint8_t> data;
    std::string ext;
  } cases[] = {{"IMAGE/JPG", {}, "jpeg"},
               {"application/octet-stream", png, "png"},
               {"", gif, "gif"},
               {"", jpg, "jpeg"},
               {"", {0x42}, "png"},
               {"image/svg+xml", {}, "svg"},
               {"image/x-emf", png, "emf"},
               {"image/tiff", {}, "tiff"}};
  for (const Case& c : cases) EXPECT_EQ(drawing::image_ext(c.mime, c.data), c.ext) << c.mime;
  // The lookup expects the spelling image_ext returns, which is jpeg for a JPEG. The spelling jpg
  // isn't matched and gets the same PNG type as png does.
  EXPECT_EQ(drawing::image_content_type("jpg"), "image/png");
  EXPECT_EQ(drawing::image_content_type("jpeg"), "image/jpeg");
  EXPECT_EQ(drawing::image_content_type("svg"), "image/svg+xml");
  EXPECT_EQ(drawing::image_content_type("png"), "image/png");
}

// Writes the shapes in the given order as one drawing on a sheet of default geometry and returns
// the XML, so tests can search the text without building a package.
std::string drawn(const std::vector<features::Shape>& shapes) {
  sheet::Sheet sh("S");
  std::vector<cellwright_xlsx::write::DrawingObject> list;
  // The loop variable must stay a reference: each list entry keeps the address of a shape, and
  // write_drawing reads through it after the loop has ended. A copy per turn would leave those
  // pointers dangling.
  for (const auto& s : shapes) {
    cellwright_xlsx::write::DrawingObject o;
    o.kind = cellwright_xlsx::write::ObjectKind::Shape;
    o.shape = &s;
    list.push_back(o);
  }
  return drawing::write_drawing(sh, style::Theme(), list);
}

TEST(DrawingWrite, ShapeTemplates) {
  features::Shape arrow;
  arrow.kind = features::ShapeKind::Arrow;
  arrow.anchor = anchor(0, 0, 10, 10);
  features::Shape plain_arrow = arrow;
  // Copied from the arrow before this flag is set, so the two shapes differ in nothing but the
  // line.
  plain_arrow.format.no_line = true;
  features::Shape box;
  box.kind = features::ShapeKind::TextBox;
  box.text = "a<b\n";
  box.format.bold = true;
  box.format.font_size = 11.5f;
  features::Shape empty_box;
  empty_box.kind = features::ShapeKind::TextBox;
  features::Shape styled;
  styled.kind = features::ShapeKind::Ellipse;
  styled.fill = style::Color::theme(4);
  styled.text = "x";
  styled.format.align = features::ShapeTextAlign::Center;
  styled.format.rtl = true;
  styled.format.anchor = features::ShapeTextAnchor::Bottom;
  styled.format.text_color = style::Color::rgb(0x112233);
  styled.format.font = "Serif \"x\"";

  // The position in this list fixes the names searched for below: the arrow becomes Shape 1 and
  // the styled ellipse Shape 5. Inserting a shape in the middle would shift the later names.
  const std::string d = drawn({arrow, plain_arrow, box, empty_box, styled});
  EXPECT_TRUE(write_check::expat_error(d).empty()) << write_check::expat_error(d);
  // Names count from 1 but ids from 2, so the first object is Shape 1 with id 2.
  EXPECT_NE(d.find("<xdr:cNvPr id=\"2\" name=\"Shape 1\"/>"), std::string::npos);
  // The arrow sets no line colour and still gets a visible stroke, black and one pixel (9525 EMU)
  // wide. Its head is a tail end on a plain line shape, not a geometry of its own.
  EXPECT_NE(d.find("<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln "
                   "w=\"9525\"><a:solidFill><a:srgbClr "
                   "val=\"000000\"/></a:solidFill><a:tailEnd type=\"triangle\"/></a:ln>"),
            std::string::npos);
  // With no_line the stroke is written as an explicit noFill and the arrow head goes with it. The
  // match runs to the closing tag, so it also proves that a shape without text gets no text body.
  EXPECT_NE(d.find("name=\"Shape 2\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" "
                   "y=\"0\"/><a:ext "
                   "cx=\"95250\" cy=\"95250\"/></a:xfrm><a:prstGeom "
                   "prst=\"line\"><a:avLst/></a:prstGeom><a:ln>"
                   "<a:noFill/></a:ln></xdr:spPr></xdr:sp>"),
            std::string::npos);
  EXPECT_NE(d.find("<xdr:cNvSpPr txBox=\"1\"/>"), std::string::npos);
  // The font size is written in hundredths of a point, so 11.5 becomes 1150. The text is split at
  // the line break: "a<b\n" makes two paragraphs, and the empty second one carries the same size
  // and weight in endParaRPr, so the blank line keeps its format.
  EXPECT_NE(d.find("<a:bodyPr wrap=\"square\" rtlCol=\"0\" "
                   "anchor=\"t\"/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" "
                   "sz=\"1150\" b=\"1\"/><a:t>a&lt;b</a:t></a:r></a:p><a:p><a:endParaRPr "
                   "lang=\"en-US\" sz=\"1150\" "
                   "b=\"1\"/></a:p></xdr:txBody>"),
            std::string::npos);
  // The empty text box has no text body at all.
  const std::size_t s4 = d.find("name=\"Shape 4\"");
  ASSERT_NE(s4, std::string::npos);
  // Searching for a text body from Shape 4 and from Shape 5 must give the same position. If the
  // empty box had one, the first search would stop earlier.
  EXPECT_EQ(d.find("txBody", s4), d.find("txBody", d.find("name=\"Shape 5\"")));
  // A theme colour is written resolved: theme(4) comes out as the plain RGB value it has in the
  // default theme, so the link to the theme isn't kept in the file.
  EXPECT_NE(d.find("<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr "
                   "val=\"156082\"/>"),
            std::string::npos);
  // No font size was set on this shape, so the run has no sz attribute instead of a made-up
  // default. The quotes in the font name must be escaped, since the name sits inside an attribute.
  EXPECT_NE(d.find("anchor=\"b\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\" rtl=\"1\"/><a:r><a:rPr "
                   "lang=\"en-US\">"
                   "<a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill><a:latin "
                   "typeface=\"Serif &quot;x&quot;\"/>"
                   "</a:rPr><a:t>x</a:t></a:r></a:p>"),
            std::string::npos);
}

TEST(DrawingWrite, PicturesAndChartFrames) {
  sheet::Sheet sh("S");
  features::Image img;
  img.alt = "a \"logo\"";
  img.anchor = anchor(1, 1, 100, 50);
  features::Chart funnel;
  funnel.kind = features::ChartKind::Funnel;
  features::Chart waterfall;
  waterfall.kind = features::ChartKind::Waterfall;
  features::Chart column;
  // The entries hold pointers to the locals above, which must stay alive until write_drawing
  // returns. Slot 0 is the picture, and slots 1 to 3 take the charts.
  std::vector<cellwright_xlsx::write::DrawingObject> list(4);
  list[0].kind = cellwright_xlsx::write::ObjectKind::Picture;
  list[0].image = &img;
  list[0].rel_id = "rId1";
  const features::Chart* charts[] = {&funnel, &waterfall, &column};
  // The relationship number runs one ahead of the slot because the picture already uses rId1: for
  // i = 2 the column chart goes to slot 3 with rId4.
  for (int i = 0; i < 3; ++i) {
    list[i + 1].kind = cellwright_xlsx::write::ObjectKind::Chart;
    list[i + 1].chart = charts[i];
    list[i + 1].rel_id = "rId" + std::to_string(i + 2);
  }
  const std::string d = drawing::write_drawing(sh, style::Theme(), list);
  EXPECT_TRUE(write_check::expat_error(d).empty()) << write_check::expat_error(d);
  EXPECT_NE(d.find("<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Picture 1\" descr=\"a "
                   "&quot;logo&quot;\"/>"),
            std::string::npos);
  EXPECT_NE(d.find("<a:blip r:embed=\"rId1\"/>"), std::string::npos);
  // Numbering runs over the whole list and not by kind: the funnel is second, so it is Chart 2
  // with id 3. A funnel is put in a Choice that requires cx2, while the waterfall below requires
  // cx1.
  EXPECT_NE(
      d.find(
          "<mc:Choice xmlns:cx2=\"http://schemas.microsoft.com/office/drawing/2015/10/21/chartex\" "
          "Requires=\"cx2\"><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"3\" "
          "name=\"Chart 2\"/>"),
      std::string::npos);
  EXPECT_NE(d.find("xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\" "
                   "Requires=\"cx1\""),
            std::string::npos);
  // The default chart is a plain column chart and is referred to by an ordinary c:chart element.
  EXPECT_NE(d.find("<c:chart r:id=\"rId4\"/>"), std::string::npos);
}

// --- ink -----------------------------------------------------------------------------------

features::Shape stroke(std::string points, std::uint32_t width, float w = 10, float h = 10) {
  features::Shape s;
  s.kind = features::ShapeKind::Ink;
  // A stroke keeps its points in the shape's text as x,y pairs in pixels, parted by semicolons and
  // measured inside the anchor box.
  s.text = std::move(points);
  s.line = style::Color::rgb(0x1F4E79);
  // The pen width in pixels travels in the red byte of the fill colour, so a width of 12 is stored
  // as 0x0C0000. Ink has no fill of its own, which is what frees the field for this.
  s.fill = style::Color::rgb(width << 16);
  s.anchor = anchor(2, 3, w, h, 4, 5);
  return s;
}

TEST(Ink, WritesStrokesAndRefusesWhatIsNoStroke) {
  // A 12-pixel pen is written as a translucent marker: alpha 45000 is 45 per cent in thousandths
  // of a per cent. Its line width is 12 * 9525 = 114300. The last argument supplies the number in
  // the object's name, here Ink 7.
  auto wide = ink::write(stroke("0,0;10,10", 12), style::Theme(), 7);
  ASSERT_TRUE(wide);
  EXPECT_NE(wide->find("<a:srgbClr val=\"1F4E79\"><a:alpha val=\"45000\"/></a:srgbClr>"),
            std::string::npos);
  EXPECT_NE(wide->find("name=\"Ink 7\""), std::string::npos);
  EXPECT_NE(wide->find("<a:ln w=\"114300\" cap=\"flat\">"), std::string::npos);
  // At 8 pixels the pen is still opaque and no alpha is written.
  auto narrow = ink::write(stroke("0,0;10,10", 8), style::Theme(), 2);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->find("alpha"), std::string::npos);
  features::Shape auto_fill = stroke("0,0;1.5,2", 0);
  // An automatic fill holds no width, so the pen falls back to 2 pixels, 2 * 9525 = 19050. The
  // point at 1.5 pixels is 14287.5 EMU and rounds up to 14288.
  auto_fill.fill = style::Color();
  auto dflt = ink::write(auto_fill, style::Theme(), 2);
  ASSERT_TRUE(dflt);
  EXPECT_NE(dflt->find("<a:ln w=\"19050\""), std::string::npos);
  EXPECT_NE(dflt->find("<a:lnTo><a:pt x=\"14288\" y=\"19050\"/></a:lnTo>"), std::string::npos);

  features::Shape no_line = stroke("0,0;1,1", 2);
  no_line.format.no_line = true;
  features::Shape auto_line = stroke("0,0;1,1", 2);
  auto_line.line = style::Color();
  // The reasons in order: a single point, no points, a pen wider than 40, a point without its y, a
  // space between points, a box of no width, an infinite coordinate, a coordinate of 2e7, a stroke
  // with its line switched off, and an automatic line colour. One broken rule is enough, and write
  // then returns nothing instead of a partial stroke.
  const features::Shape refused[] = {stroke("1,1", 2),
                                     stroke("", 2),
                                     stroke("0,0;1,1", 41),
                                     stroke("0,0;1", 2),
                                     stroke("0,0; 1,1", 2),
                                     stroke("0,0;1,1", 2, 0),
                                     stroke("0,0;1,inf", 2),
                                     stroke("0,0;2e7,1", 2),
                                     no_line,
                                     auto_line};
  for (const auto& s : refused) EXPECT_FALSE(ink::write(s, style::Theme(), 2)) << s.text;
  std::string many;
  // Builds 20001 points that are valid one by one, so only their number can be what refuses the
  // stroke.
  for (int i = 0; i < 20001; ++i) many += (i ? ";" : "") + std::string("1,1");
  EXPECT_FALSE(ink::write(stroke(many, 2), style::Theme(), 2));
  // A stroke that is not ink is written as a rectangle carrying its text.
  EXPECT_NE(drawn({stroke("1,1", 2)})
                .find("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill>"
                      "<a:srgbClr val=\"020000\"/>"),
            std::string::npos);
}

TEST(Ink, ReadsBackWhatItWrote) {
  // 8 is written without an alpha and 40 is the widest pen accepted, so the loop covers thin pens
  // and the upper limit. The width must come back the same whether or not the colour carries an
  // alpha.
  for (std::uint32_t width : {1u, 8u, 9u, 40u}) {
    features::Shape s = stroke("3.0,4.0;10,0.2;0,10", width);
    auto text = ink::write(s, style::Theme(), 2);
    ASSERT_TRUE(text);
    // read needs the anchor as well as the element: it checks the written extent against it and
    // puts it on the shape it returns.
    auto back = ink::read(parse(*text), s.anchor);
    ASSERT_TRUE(back) << width;
    // Numbers come back in their shortest form, so 3.0 becomes 3. The 0.2 survives because 0.2 *
    // 9525 is exactly 1905 EMU, with nothing lost to rounding.
    EXPECT_EQ(back->text, "3,4;10,0.2;0,10");
    EXPECT_EQ(back->line, s.line);
    // Since the fill holds the pen width, this equality shows that the width was recovered from
    // the line width in EMU.
    EXPECT_EQ(back->fill, s.fill);
    EXPECT_EQ(back->anchor, s.anchor);
    EXPECT_EQ(back->format, features::ShapeFormat());
    EXPECT_EQ(back->kind, features::ShapeKind::Ink);
  }
}

TEST(Ink, ReadsOnlyTheWrittenForm) {
  const features::Shape s = stroke("0,0;5,5", 3);
  const std::string good = *ink::write(s, style::Theme(), 2);
  // Returns the good text with the first match of one fragment replaced. The fragment is expected
  // to be there: if the writer's form changes, the test fails here instead of quietly parsing the
  // unedited text and proving nothing.
  auto variant = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  // Each variant breaks one trait of a written stroke. The pen of 28576 is one EMU off 3 * 9525 =
  // 28575 and so no whole pixel width, and dropping the lnTo leaves a single point. Reading is
  // strict so that a shape which merely resembles ink is not turned into a stroke and stripped of
  // what a stroke can't hold.
  const std::string refused[] = {
      variant("cap=\"flat\"", "cap=\"rnd\""),
      variant("<a:custGeom>", "<a:prstGeom prst=\"rect\"/><a:custGeom>"),
      variant("<a:srgbClr val=\"1F4E79\"></a:srgbClr>", "<a:schemeClr val=\"accent1\"/>"),
      variant("<a:lnTo><a:pt x=\"47625\" y=\"47625\"/></a:lnTo>", ""),
      variant("<xdr:cNvSpPr/>", "<xdr:cNvSpPr txBox=\"1\"/>"),
      variant("macro=\"\"", "macro=\"m\""),
      variant("<a:miter/>", "<a:round/>"),
      variant("fill=\"none\"", "fill=\"norm\""),
      variant("<a:ln w=\"28575\"", "<a:ln w=\"28576\""),
      variant("<a:noFill/>", "<a:noFill/><a:noFill/>"),
  };
  for (const std::string& t : refused) EXPECT_FALSE(ink::read(parse(t), s.anchor)) << t;
  // Within the tolerance the extent still matches; a thin pen may carry a full alpha.
  EXPECT_TRUE(ink::read(parse(variant("cx=\"95250\"", "cx=\"95251\"")), s.anchor));
  // The box is 10 pixels, 95250 EMU. One EMU of difference passes above, but 50 is too far and the
  // shape is no longer taken for the stroke of this anchor.
  EXPECT_FALSE(ink::read(parse(variant("cx=\"95250\"", "cx=\"95300\"")), s.anchor));
  EXPECT_TRUE(
      ink::read(parse(variant("</a:srgbClr>", "<a:alpha val=\"100000\"/></a:srgbClr>")), s.anchor));
  // The path's own scale maps onto the anchor box.
  std::string rescaled = variant("<a:path w=\"95250\" h=\"95250\"", "<a:path w=\"100\" h=\"100\"");
  const std::string point = "x=\"47625\" y=\"47625\"";
  // The path now measures 100 by 100 units over a box of 10 by 10 pixels, so one unit is a tenth
  // of a pixel. The point (50, 20) must therefore read as 5,2, which is checked below.
  rescaled.replace(rescaled.find(point), point.size(), "x=\"50\" y=\"20\"");
  auto scaled = ink::read(parse(rescaled), s.anchor);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->text, "0,0;5,2");
}

// --- reading -------------------------------------------------------------------------------

std::string wsdr(const std::string& inner) {
  // Declares the xdr, a and r prefixes for the drawing's content. A test that uses another prefix
  // has to declare it itself, as the chart frame further down does with c.
  return "<xdr:wsDr "
         "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         inner + "</xdr:wsDr>";
}

// Builds a two-cell anchor around an object. An empty end marker leaves out the whole xdr:to
// element instead of writing an empty one, and attrs is pasted right after the element name, so it
// must begin with a space.
std::string two(const std::string& from, const std::string& to, const std::string& obj,
                const std::string& attrs = "") {
  return "<xdr:twoCellAnchor" + attrs + "><xdr:from>" + from + "</xdr:from>" +
         (to.empty() ? std::string() : "<xdr:to>" + to + "</xdr:to>") + obj +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

// Mind the order: column first, then row, the reverse of the anchor helper. Offsets are EMU passed
// as text, so a test can give negative or huge values exactly as a file would hold them.
std::string mk(int col, std::string col_off, int row, std::string row_off) {
  return "<xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" + col_off +
         "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" + row_off +
         "</xdr:rowOff>";
}

// The least that still reads as a shape: empty properties and no text, so the anchor tests depend
// on the anchor alone.
const std::string kRect =
    "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"9\" "
    "name=\"r\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>";

// Puts the drawing in a one-sheet package and reads that through the whole reader, so
// relationships and warnings take part too. The entries of drels become rId1, rId2 and so on in
// their order, and more adds parts such as media files.
cellwright_xlsx::read::ReadResult read_drawing(
    const std::string& drawing_xml,
    const std::vector<std::pair<std::string, std::string>>& drels = {},
    test_package::Parts more = {}) {
  Book b;
  b.sheets = {{"S", test_package::sheet_xml("<sheetData/><drawing r:id=\"rId1\"/>")}};
  b.extra = {
      {"xl/worksheets/_rels/sheet1.xml.rels", rels({{"drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", drawing_xml}};
  // Without relationships the drawing gets no rels part at all, which the anchor and shape tests
  // then read without a warning.
  if (!drels.empty()) b.extra.emplace_back("xl/drawings/_rels/drawing1.xml.rels", rels(drels));
  for (auto& p : more) b.extra.push_back(std::move(p));
  return b.read();
}

TEST(DrawingRead, AnchorsBecomeModelAnchors) {
  // A missing end marker, or one before the start, gives a size of zero and never a negative one.
  // Row 2000000 is held to the last row, 1048575, and an offset of 95250000000000 EMU, ten
  // thousand million pixels, to ten million. The editAs value is matched by exact case, so OneCell
  // is unknown and leaves the default mode.
  struct Case {
    std::string xml;
    // Anchors without cells are turned into a cell and an offset. The absolute position of 952500
    // by 476250 EMU is 100 by 50 pixels: 100 - 64 leaves 36 in column 1, and 50 - 2 * 20 leaves 10
    // in row 2.
    features::Anchor want;
  } cases[] = {
      {two(mk(1, "0", 1, "0"), mk(2, "342900", 3, "95250"), kRect), anchor(1, 1, 100, 50)},
      {two(mk(1, "0", 1, "0"), "", kRect), anchor(1, 1, 0, 0)},
      {two(mk(3, "0", 3, "0"), mk(1, "0", 1, "0"), kRect), anchor(3, 3, 0, 0)},
      {two(mk(0, "-9525", 2000000, "95250000000000"), mk(0, "0", 0, "0"), kRect),
       anchor(1048575, 0, 0, 0, 0, 10000000)},
      {two(mk(0, "0", 0, "0"), mk(1, "0", 1, "0"), kRect, " editAs=\"twoCell\""),
       anchor(0, 0, 64, 20)},
      {two(mk(0, "0", 0, "0"), mk(1, "0", 1, "0"), kRect, " editAs=\"OneCell\""),
       anchor(0, 0, 64, 20)},
      {two(mk(0, "0", 0, "0"), mk(1, "0", 1, "0"), kRect, " editAs=\"oneCell\""),
       anchor(0, 0, 64, 20, 0, 0, features::AnchorMode::MoveOnly)},
      {two(mk(0, "0", 0, "0"), mk(1, "0", 1, "0"), kRect, " editAs=\"absolute\""),
       anchor(0, 0, 64, 20, 0, 0, features::AnchorMode::Absolute)},
      {"<xdr:oneCellAnchor><xdr:from>" + mk(2, "9525", 4, "19050") +
           "</xdr:from><xdr:ext cx=\"95250\" cy=\"190500\"/>" + kRect + "</xdr:oneCellAnchor>",
       anchor(4, 2, 10, 20, 1, 2, features::AnchorMode::MoveOnly)},
      {"<xdr:absoluteAnchor><xdr:pos x=\"952500\" y=\"476250\"/><xdr:ext cx=\"9525\" "
       "cy=\"9525\"/>" +
           kRect + "</xdr:absoluteAnchor>",
       anchor(2, 1, 1, 1, 36, 10, features::AnchorMode::Absolute)},
  };
  for (const Case& c : cases) {
    auto r = read_drawing(wsdr(c.xml));
    ASSERT_EQ(r.workbook.sheets[0]->shapes.size(), 1u) << c.xml;
    EXPECT_EQ(r.workbook.sheets[0]->shapes[0].anchor, c.want) << c.xml;
    // Clamped positions and unknown modes are corrected without a warning.
    EXPECT_TRUE(r.warnings.empty()) << c.xml;
  }
  // An anchor without its from-marker and unknown root children are skipped silently.
  auto r = read_drawing(wsdr("<xdr:twoCellAnchor>" + kRect + "</xdr:twoCellAnchor><xdr:other/>"));
  EXPECT_TRUE(r.workbook.sheets[0]->shapes.empty());
  EXPECT_TRUE(r.warnings.empty());
}

// descr is pasted into the tag as a whole attribute, so it must begin with a space. It becomes the
// picture's alt text.
std::string pic(const std::string& blip, const std::string& descr = "") {
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1\" name=\"p\"" + descr +
         "/></xdr:nvPicPr><xdr:blipFill>" + blip + "</xdr:blipFill><xdr:spPr/></xdr:pic>";
}

TEST(DrawingRead, PicturesTheirMimeAndTheirWarnings) {
  const std::string at = mk(0, "0", 0, "0");
  const auto png = pictures::red_png();
  const std::string png_text(png.begin(), png.end());
  auto r = read_drawing(
      wsdr(two(at, at, pic("<a:blip r:embed=\"rId1\"/>", " descr=\"Logo\"")) +
           two(at, at, pic("<a:blip r:embed=\"rId2\"/>")) +
           two(at, at, pic("<a:blip r:embed=\"rId3\"/>")) +
           two(at, at, pic("<a:blip r:link=\"rId1\"/>")) +
           two(at, at, pic("<a:blip r:embed=\"rId9\"/>")) +
           two(at, at, pic("<a:blip r:embed=\"rId4\"/>"))),
      {{"image", "../media/a.JPG"},
       {"image", "../media/noext"},
       {"image", "../media/x.bin"},
       {"image", "../media/gone.png"}},
      {{"xl/media/a.JPG", png_text}, {"xl/media/noext", "zz"}, {"xl/media/x.bin", "q"}});
  const auto& imgs = r.workbook.sheets[0]->images;
  // Of six pictures three stay. The linked one and the one whose media part is absent each leave a
  // warning, while rId9, which has no relationship at all, is dropped without one.
  ASSERT_EQ(imgs.size(), 3u);
  // The type comes from the part's extension in any letter case, not from its content: these are
  // PNG bytes, but a.JPG makes them image/jpeg. A missing or unknown extension gives
  // application/octet-stream, and the picture is still kept.
  EXPECT_EQ(imgs[0].mime, "image/jpeg");
  EXPECT_EQ(imgs[0].alt, "Logo");
  EXPECT_EQ(imgs[0].data.get(), png);
  EXPECT_EQ(imgs[1].mime, "application/octet-stream");
  EXPECT_EQ(imgs[2].mime, "application/octet-stream");
  EXPECT_EQ(imgs[0].id, 1u);
  EXPECT_EQ(imgs[2].id, 3u);
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"a linked (not embedded) picture was skipped",
                                                  "missing picture xl/media/gone.png"}));
}

TEST(DrawingRead, ExternalEmbedIsALinkedPicture) {
  const std::string at = mk(0, "0", 0, "0");
  auto r = read_drawing(wsdr(two(at, at, pic("<a:blip r:embed=\"rId1\"/>"))),
                        {{"image", "http://x/y.png"}});
  // Rebuild the relationship as external: the shared helper writes internal ones only.
  Book b;
  // The same package as read_drawing builds, put together by hand so that the drawing's
  // relationship can carry the external target mode.
  b.sheets = {{"S", test_package::sheet_xml("<sheetData/><drawing r:id=\"rId1\"/>")}};
  b.extra = {
      {"xl/worksheets/_rels/sheet1.xml.rels", rels({{"drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", wsdr(two(at, at, pic("<a:blip r:embed=\"rId1\"/>")))},
      {"xl/drawings/_rels/drawing1.xml.rels",
       rels({{"image", "http://x/y.png"}}, " TargetMode=\"External\"")}};
  auto ext = b.read();
  // An embed that points outside the package has no bytes to load, so it is treated like a linked
  // picture: left out, with the same warning.
  EXPECT_TRUE(ext.workbook.sheets[0]->images.empty());
  EXPECT_EQ(ext.warnings, std::vector<std::string>{"a linked (not embedded) picture was skipped"});
}

// inner follows the non-visual properties and so must bring its own spPr. Passing another nv
// replaces the plain cNvSpPr, which is how a test makes a text box.
std::string sp(const std::string& inner, const std::string& nv = "<xdr:cNvSpPr/>") {
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"1\" name=\"s\"/>" + nv + "</xdr:nvSpPr>" + inner +
         "</xdr:sp>";
}

// Pictures and shapes turned, flipped or cropped, and those that follow a link on a click,
// are kept without it: the open names what the save will lack, once for the drawing.
TEST(DrawingRead, TurnsCropsAndLinksOfObjectsAreNamedWhenLeftOut) {
  const std::string at = mk(0, "0", 0, "0");
  const auto png = pictures::red_png();
  // Each argument lands where one kind of loss is looked for: frame in spPr for turns and flips,
  // fill after the blip for crops, and props inside cNvPr for click links.
  const auto picture = [](const std::string& frame, const std::string& fill,
                          const std::string& props = "") {
    return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1\" name=\"p\">" + props +
           "</xdr:cNvPr></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/>" + fill +
           "</xdr:blipFill><xdr:spPr>" + frame + "</xdr:spPr></xdr:pic>";
  };
  const std::string link = "<a:hlinkClick r:id=\"rId2\"/>";
  // Angles count 60000 to the degree, so 5400000 is a quarter turn and 21600000 a full one, which
  // changes nothing. Zero flips, an empty srcRect and zero crop edges don't count either. That
  // leaves four turns: the first two pictures, the flipped shape and the connector. Links sit on
  // the third picture, the second shape and the connector, which makes three.
  const std::string objects =
      two(at, at, picture("<a:xfrm rot=\"5400000\"/>", "")) +
      two(at, at, picture("", "<a:srcRect l=\"10000\" b=\"2500\"/><a:stretch/>")) +
      two(at, at, picture("<a:xfrm rot=\"0\" flipH=\"0\"/>", "<a:srcRect/>", link)) +
      two(at, at, picture("<a:xfrm rot=\"21600000\"/>", "<a:srcRect l=\"0\" t=\"0\"/>")) +
      two(at, at, sp("<xdr:spPr><a:xfrm flipV=\"1\"/></xdr:spPr>")) +
      two(at, at,
          "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\">" + link +
              "</xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr/></xdr:sp>") +
      two(at, at,
          "<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id=\"3\" name=\"c\">" + link +
              "</xdr:cNvPr><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr><a:xfrm rot=\"60000\"/>"
              "<a:prstGeom prst=\"line\"/></xdr:spPr></xdr:cxnSp>");
  auto r = read_drawing(wsdr(objects),
                        {{"image", "../media/a.png"}, {"hyperlink", "https://example.com"}},
                        {{"xl/media/a.png", std::string(png.begin(), png.end())}});
  // What is left out is the turn, crop or link, never the object: four pictures and three shapes
  // are still read.
  EXPECT_EQ(r.workbook.sheets[0]->images.size(), 4u);
  EXPECT_EQ(r.workbook.sheets[0]->shapes.size(), 3u);
  cellwright_xlsx::DroppedObjects want;
  want.object_turns = 4;
  want.object_links = 3;
  // Compares the whole record, so the counters not set above must have stayed at their defaults.
  EXPECT_EQ(r.dropped, want);
  EXPECT_EQ(r.warnings,
            std::vector<std::string>{
                "drawing xl/drawings/drawing1.xml: 4 turns, flips or crops of "
                "pictures and shapes and 3 links of pictures and shapes were left out"});
  // Objects as the writer puts them out name nothing.
  auto plain = read_drawing(wsdr(two(at, at, picture("", "<a:stretch/>")) + two(at, at, kRect)),
                            {{"image", "../media/a.png"}},
                            {{"xl/media/a.png", std::string(png.begin(), png.end())}});
  EXPECT_EQ(plain.dropped, cellwright_xlsx::DroppedObjects());
  EXPECT_TRUE(plain.warnings.empty());
}

TEST(DrawingRead, ShapeKindsColoursAndText) {
  const std::string at = mk(0, "0", 0, "0");
  // A line shape becomes an arrow if either end has a head, and an end of type none is no head. A
  // geometry without a kind of its own, such as star5, falls back to a rectangle, and the txBox
  // mark wins over the geometry, so a box drawn as an ellipse is still a text box.
  struct Case {
    std::string obj;
    features::ShapeKind kind;
  } cases[] = {
      {sp("<xdr:spPr><a:prstGeom prst=\"line\"/><a:ln><a:tailEnd "
          "type=\"none\"/></a:ln></xdr:spPr>"),
       features::ShapeKind::Line},
      {sp("<xdr:spPr><a:prstGeom prst=\"line\"/><a:ln><a:headEnd "
          "type=\"arrow\"/></a:ln></xdr:spPr>"),
       features::ShapeKind::Arrow},
      {"<xdr:cxnSp><xdr:spPr><a:prstGeom prst=\"straightConnector1\"/><a:ln><a:tailEnd "
       "type=\"triangle\"/></a:ln>"
       "</xdr:spPr></xdr:cxnSp>",
       features::ShapeKind::Arrow},
      {sp("<xdr:spPr><a:prstGeom prst=\"rightArrow\"/></xdr:spPr>"), features::ShapeKind::Arrow},
      {sp("<xdr:spPr><a:prstGeom prst=\"ellipse\"/></xdr:spPr>"), features::ShapeKind::Ellipse},
      {sp("<xdr:spPr><a:prstGeom prst=\"triangle\"/></xdr:spPr>"), features::ShapeKind::Triangle},
      {sp("<xdr:spPr><a:prstGeom prst=\"roundRect\"/></xdr:spPr>"),
       features::ShapeKind::RoundedRectangle},
      {sp("<xdr:spPr><a:prstGeom prst=\"star5\"/></xdr:spPr>"), features::ShapeKind::Rectangle},
      {sp("<xdr:spPr><a:prstGeom prst=\"ellipse\"/></xdr:spPr>", "<xdr:cNvSpPr txBox=\"1\"/>"),
       features::ShapeKind::TextBox},
  };
  for (const Case& c : cases) {
    auto r = read_drawing(wsdr(two(at, at, c.obj)));
    ASSERT_EQ(r.workbook.sheets[0]->shapes.size(), 1u) << c.obj;
    EXPECT_EQ(r.workbook.sheets[0]->shapes[0].kind, c.kind) << c.obj;
  }

  // One shape gathers features the model can only partly hold: a colour modifier, a placeholder
  // colour, justified text, a field, a theme font and an outlined run. The checks below pin down
  // what each one turns into.
  auto r = read_drawing(wsdr(
      two(at, at,
          sp("<xdr:spPr><a:solidFill><a:srgbClr val=\"A1B2C3\"><a:lumMod "
             "val=\"50000\"/></a:srgbClr></a:solidFill>"
             "<a:ln><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></xdr:spPr>"
             "<xdr:txBody><a:bodyPr anchor=\"ctr\"/><a:p><a:pPr algn=\"just\" "
             "rtl=\"1\"/><a:r><a:rPr sz=\"1400\" b=\"1\">"
             "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:ln>"
             "<a:solidFill><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:solidFill>"
             "<a:latin "
             "typeface=\"+mn-lt\"/></a:rPr><a:t>Run</a:t></a:r><a:fld><a:t>F</a:t></a:fld></a:p>"
             "<a:p/></xdr:txBody>"))));
  ASSERT_EQ(r.workbook.sheets[0]->shapes.size(), 1u);
  const features::Shape& s = r.workbook.sheets[0]->shapes[0];
  // The text field is dropped and not joined to the run. The empty second paragraph still counts,
  // as the line break at the end.
  EXPECT_EQ(s.text, "Run\n");
  // The modifier inside the colour is ignored, so the base value comes through undarkened.
  EXPECT_EQ(s.fill, style::Color::rgb(0xA1B2C3));
  // phClr stands for a colour supplied from elsewhere and names none itself, so the line stays
  // automatic.
  EXPECT_EQ(s.line, style::Color());
  EXPECT_EQ(s.format.anchor, features::ShapeTextAnchor::Middle);
  // The model gets no justified setting from this paragraph, so just falls back to left.
  EXPECT_EQ(s.format.align, features::ShapeTextAlign::Left);
  EXPECT_TRUE(s.format.rtl);
  EXPECT_EQ(s.format.font_size, 14.0f);
  EXPECT_TRUE(s.format.bold);
  // A typeface that starts with a plus sign refers to a theme font and isn't a font name, so no
  // font is set.
  EXPECT_FALSE(s.format.font);
  // A system colour is taken by the last value stored with it, here 000000.
  EXPECT_EQ(s.format.text_color, style::Color::rgb(0));
  ASSERT_TRUE(s.format.text_outline);
  EXPECT_EQ(s.format.text_outline->first, style::Color::theme(5));
  // The outline width is in points at 12700 EMU each, so 25400 is 2. Divided by 9525 as the pixel
  // sizes are, it would come to about 2.67.
  EXPECT_FLOAT_EQ(s.format.text_outline->second, 2.0f);
}

TEST(DrawingRead, SkippedObjectsWarnOnceAndTakeNoId) {
  const std::string at = mk(0, "0", 0, "0");
  const auto png = pictures::red_png();
  const std::string p(png.begin(), png.end());
  // The first sheet's four pictures take ids 1 to 4, so the second sheet's counter is at 5.
  std::string four;
  // All four pictures point at the same media part. Sharing the bytes doesn't share the id: each
  // picture takes its own.
  for (int i = 0; i < 4; ++i) four += two(at, at, pic("<a:blip r:embed=\"rId1\"/>"));
  // Skipped objects sit between the kept pictures on purpose: if a group or a frame used up an id,
  // the pictures after it would show a gap.
  std::string second =
      two(at, at, pic("<a:blip r:embed=\"rId1\"/>")) + two(at, at, "<xdr:grpSp/>") +
      two(at, at, "<xdr:grpSp/>") + two(at, at, pic("<a:blip r:embed=\"rId1\"/>")) +
      two(at, at,
          "<xdr:graphicFrame><a:graphic><a:graphicData uri=\"x/chartex\"/></a:graphic>"
          "</xdr:graphicFrame>") +
      two(at, at,
          "<xdr:graphicFrame><a:graphic><a:graphicData uri=\"x/diagram\"/></a:graphic>"
          "</xdr:graphicFrame>") +
      two(at, at,
          "<xdr:graphicFrame><a:graphic><a:graphicData uri=\"x/chart\"><c:chart "
          "xmlns:c=\"c\" r:id=\"rId2\"/></a:graphicData></a:graphic></xdr:graphicFrame>") +
      two(at, at, pic("<a:blip r:embed=\"rId1\"/>"));
  Book b;
  // Both sheets use rId1, which is no clash, because relationship ids are resolved in the rels
  // part of the sheet that uses them.
  b.sheets = {{"A", test_package::sheet_xml("<sheetData/><drawing r:id=\"rId1\"/>")},
              {"B", test_package::sheet_xml("<sheetData/><drawing r:id=\"rId1\"/>")}};
  b.extra = {
      {"xl/worksheets/_rels/sheet1.xml.rels", rels({{"drawing", "../drawings/drawing1.xml"}})},
      {"xl/worksheets/_rels/sheet2.xml.rels", rels({{"drawing", "../drawings/drawing2.xml"}})},
      {"xl/drawings/drawing1.xml", wsdr(four)},
      {"xl/drawings/drawing2.xml", wsdr(second)},
      {"xl/drawings/_rels/drawing1.xml.rels", rels({{"image", "../media/i.png"}})},
      {"xl/drawings/_rels/drawing2.xml.rels",
       rels({{"image", "../media/i.png"}, {"chart", "../charts/chart1.xml"}})},
      {"xl/media/i.png", p}};
  auto r = b.read();
  const auto& imgs = r.workbook.sheets[1]->images;
  ASSERT_EQ(imgs.size(), 3u);
  // Ids run on over the whole workbook and not per sheet, and only kept objects take one: 5, 6 and
  // 7 follow each other although five objects were skipped between these pictures.
  EXPECT_EQ(imgs[0].id, 5u);
  EXPECT_EQ(imgs[1].id, 6u);
  EXPECT_EQ(imgs[2].id, 7u);
  // Two groups give one warning. The chart frame gives two: its relationship leads to a part that
  // isn't in the package, so the part is reported missing and the chart is then skipped for having
  // no plot.
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{
                "grouped shapes are not supported and were skipped",
                "a histogram, waterfall, treemap\u2026 chart without its chart part was skipped",
                "an embedded object (SmartArt, OLE\u2026) was skipped",
                "missing part xl/charts/chart1.xml",
                "chart xl/charts/chart1.xml has no supported plot and was skipped"}));
}

// --- through a save --------------------------------------------------------------------------

TEST(DrawingRoundTrip, ObjectsComeBackWithTheirAnchors) {
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.cols[1].size = 100.0f;  // a wider column B moves everything right of it
  sh.cols[1].custom = true;
  features::Image img;
  img.data = pictures::red_png();
  img.mime = "image/png";
  img.alt = "red";
  // With column B at 100 pixels and an offset of 3, the picture covers 97 pixels of B and ends 3
  // into C. The save and the read must both measure with the wide column, or the width of 100
  // would not come back.
  img.anchor = anchor(1, 1, 100, 50, 3, 4, features::AnchorMode::MoveOnly);
  sh.images.push_back(img);
  features::Shape box;
  box.kind = features::ShapeKind::TextBox;
  box.text = "Hello\nworld";
  box.fill = style::Color::rgb(0xFFEEDD);
  box.line = style::Color::rgb(0x223344);
  box.anchor = anchor(5, 2, 120, 40);
  box.format.font_size = 12;
  box.format.italic = true;
  sh.shapes.push_back(box);
  features::Shape arrow;
  arrow.kind = features::ShapeKind::Arrow;
  // A height of zero is a legal size for a level arrow: both markers then lie in the same row, and
  // the zero must survive the save.
  arrow.anchor = anchor(8, 0, 50, 0, 0, 0, features::AnchorMode::Absolute);
  sh.shapes.push_back(arrow);
  // A 12-pixel pen takes the translucent path of the ink writer, so this stroke also checks that
  // the alpha doesn't stop it from being read back as ink.
  sh.shapes.push_back(stroke("0,0;10,10;20,5", 12, 20, 10));
  features::Chart chart;
  sh.charts.push_back(chart);

  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok()) << bytes.error().display();
  auto parts = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(parts).empty());
  // The chart gets its part and its frame, and comes back at its anchor.
  EXPECT_TRUE(parts.has("xl/charts/chart1.xml"));
  EXPECT_NE(parts["xl/drawings/drawing1.xml"].find("graphicFrame"), std::string::npos);
  // left_out says what a save of this workbook would lose. Zero here has to agree with the chart
  // and picture parts found in the package.
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).charts, 0u);
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).pictures, 0u);

  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->warnings.empty()) << back->warnings.front();
  const auto& s2 = *back->workbook.sheets[0];
  ASSERT_EQ(s2.images.size(), 1u);
  EXPECT_EQ(s2.images[0].data, img.data);
  EXPECT_EQ(s2.images[0].alt, "red");
  EXPECT_EQ(s2.images[0].mime, "image/png");
  EXPECT_EQ(s2.images[0].anchor, img.anchor);
  ASSERT_EQ(s2.shapes.size(), 3u);
  // The expected box is the original with two changes: the id, which the reader hands out anew,
  // and the text anchor. The other fields are compared as they were set.
  features::Shape box_back = box;
  box_back.id = s2.shapes[0].id;
  box_back.format.anchor = features::ShapeTextAnchor::Top;  // a text box is written top-anchored
  EXPECT_EQ(s2.shapes[0], box_back);
  // For the arrow only kind and anchor are compared, because its automatic line is written as an
  // explicit black one.
  EXPECT_EQ(s2.shapes[1].kind, features::ShapeKind::Arrow);
  EXPECT_EQ(s2.shapes[1].anchor, arrow.anchor);
  EXPECT_EQ(s2.shapes[2].kind, features::ShapeKind::Ink);
  EXPECT_EQ(s2.shapes[2].text, "0,0;10,10;20,5");
  EXPECT_EQ(s2.shapes[2].anchor, sh.shapes[2].anchor);
  ASSERT_EQ(s2.charts.size(), 1u);
  EXPECT_EQ(s2.charts[0].kind, features::ChartKind::ColumnClustered);
  // For the chart only the cell of the anchor is checked, not its size or offsets.
  EXPECT_EQ(s2.charts[0].anchor.cell, chart.anchor.cell);
}

}  // namespace drawing_test

namespace drawing_test {

// The drawing part lists its objects back to front, whatever their kinds: a text box made
// after a chart is written after it (and so drawn over it), and a stacking move is kept.
TEST(DrawingRoundTrip, ObjectsKeepTheDrawingsOrderAcrossKinds) {
  using Kind = sheet::ObjectKind;
  struct Case {
    const char* name;
    // A full list of ids, as sheet.stacking takes it. For the second case 2, 3, 4, 1 reads as
    // chart, picture, rectangle, text box, so the box ends up in front.
    std::vector<std::uint32_t> stacking;  // ids back to front set by a move; empty: as made
    std::vector<Kind> order;              // the kinds back to front, written and read back
  } cases[] = {
      // Made: text box 1, chart 2, picture 3, rectangle 4.
      {"as made", {}, {Kind::Shape, Kind::Chart, Kind::Image, Kind::Shape}},
      {"the text box brought to the front", {2, 3, 4, 1},
       {Kind::Chart, Kind::Image, Kind::Shape, Kind::Shape}},
      {"the chart sent to the back", {2, 1, 3, 4},
       {Kind::Chart, Kind::Shape, Kind::Image, Kind::Shape}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    workbook::Workbook wb;
    auto& sh = *wb.sheets[0];
    features::Image img;
    // The ids give the order in which the objects were made, while the code adds them in another
    // order and to separate lists per kind. With no stacking set, the writer must therefore go by
    // id: 1, 2, 3, 4 gives shape, chart, picture, shape.
    img.id = 3;
    img.data = pictures::red_png();
    img.mime = "image/png";
    img.anchor = anchor(1, 1, 100, 50);
    sh.images.push_back(img);
    features::Chart chart;
    chart.id = 2;
    chart.anchor = anchor(2, 2, 300, 200);
    sh.charts.push_back(chart);
    features::Shape box;
    box.id = 1;
    box.kind = features::ShapeKind::TextBox;
    box.text = "over the chart";
    box.anchor = anchor(4, 3, 120, 40);
    sh.shapes.push_back(box);
    features::Shape rect;
    rect.id = 4;
    rect.kind = features::ShapeKind::Rectangle;
    rect.anchor = anchor(6, 3, 60, 40);
    sh.shapes.push_back(rect);
    sh.stacking = c.stacking;

    auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes.ok()) << bytes.error().display();
    auto parts = write_check::unzip(*bytes);
    // The part itself: each object's element in the order of the drawing.
    const std::string& xml = parts["xl/drawings/drawing1.xml"];
    std::vector<Kind> written;
    // The search text leaves out the closing bracket because an anchor may carry an editAs
    // attribute. Going on from at + 1 moves past the current match, without which the loop would
    // never end.
    for (std::size_t at = xml.find("<xdr:twoCellAnchor"); at != std::string::npos;
         at = xml.find("<xdr:twoCellAnchor", at + 1)) {
      const std::size_t end = xml.find("</xdr:twoCellAnchor>", at);
      const std::string one = xml.substr(at, end - at);
      // The object's kind is told by its element. The chart frame is searched without a closing
      // bracket since it has a macro attribute, and whatever is neither picture nor chart counts
      // as a shape.
      written.push_back(one.find("<xdr:pic>") != std::string::npos ? Kind::Image
                        : one.find("<xdr:graphicFrame") != std::string::npos ? Kind::Chart
                                                                              : Kind::Shape);
    }
    EXPECT_EQ(written, c.order);
    // Read back, the objects stack as they did.
    auto back = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(back.ok());
    std::vector<Kind> read;
    // drawing_order joins the separate lists back into one back-to-front order, so this checks
    // that the reader keeps the order across kinds and not just within each list.
    for (const auto& o : back->workbook.sheets[0]->drawing_order()) read.push_back(o.kind);
    EXPECT_EQ(read, c.order);
  }
}

}  // namespace drawing_test
