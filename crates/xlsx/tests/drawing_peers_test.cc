// Drawings and cell pictures with other programs: openpyxl finds our pictures at their
// anchors and we find theirs; LibreOffice opens our objects, saves them back as xlsx that we
// read with the same anchors, and draws them into a picture where they are anchored.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "peer_tools.h"
#include "pictures.h"
#include "write_check.h"

namespace drawing_peers_test {

namespace fs = std::filesystem;
using namespace cellwright_model;
using cellwright_core::addr::CellRef;

using peer_tools::have;
using peer_tools::run;
using peer_tools::slurp;
using peer_tools::spit;
using peer_tools::TempDir;

features::Anchor anchor(std::uint32_t row, std::uint32_t col, float w, float h,
                        features::AnchorMode mode = features::AnchorMode::MoveAndSize) {
  features::Anchor a;
  a.cell = CellRef(row, col);
  a.width = w;
  a.height = h;
  a.mode = mode;
  return a;
}

// A red PNG picture at the anchor.
features::Image red_picture(const features::Anchor& at) {
  features::Image img;
  img.data = pictures::red_png();
  img.mime = "image/png";
  img.anchor = at;
  return img;
}

// A sheet with a picture, a filled rectangle with text, an ellipse, an arrow, a text box, an
// ink stroke and a picture in a cell.
workbook::Workbook objects_workbook() {
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.set_value(0, 0, cellwright_core::value::Value::text("Objects"));
  features::Image img = red_picture(anchor(1, 1, 100, 50));
  img.alt = "red square";
  sh.images.push_back(img);
  features::Shape rect;
  rect.kind = features::ShapeKind::Rectangle;
  rect.fill = style::Color::rgb(0x2E75B6);
  rect.line = style::Color::rgb(0x000000);
  rect.text = "Blue box";
  rect.anchor = anchor(1, 4, 128, 60, features::AnchorMode::MoveOnly);
  sh.shapes.push_back(rect);
  features::Shape ellipse;
  ellipse.kind = features::ShapeKind::Ellipse;
  ellipse.fill = style::Color::rgb(0x70AD47);
  ellipse.anchor = anchor(6, 1, 80, 80);
  sh.shapes.push_back(ellipse);
  features::Shape arrow;
  arrow.kind = features::ShapeKind::Arrow;
  arrow.anchor = anchor(6, 4, 120, 40);
  sh.shapes.push_back(arrow);
  features::Shape box;
  box.kind = features::ShapeKind::TextBox;
  box.text = "A text box\nover two lines";
  box.anchor = anchor(11, 1, 160, 50);
  sh.shapes.push_back(box);
  features::Shape ink;
  ink.kind = features::ShapeKind::Ink;
  ink.text = "0,0;40,30;80,0;120,30";
  ink.line = style::Color::rgb(0xC00000);
  ink.fill = style::Color::rgb(3u << 16);
  ink.anchor = anchor(11, 5, 120, 30);
  sh.shapes.push_back(ink);
  auto pic = std::make_shared<cell::CellPicture>();
  pic->data = pictures::red_png();
  pic->mime = "image/png";
  pic->alt = "in a cell";
  sh.set_picture(16, 0, pic);
  return wb;
}

cellwright_xlsx::package::Bytes objects_bytes() {
  cellwright_formula::install_model_syntax();
  auto b = cellwright_xlsx::write::write_xlsx(objects_workbook(), cellwright_xlsx::XlsxKind::Xlsx);
  return b ? std::move(*b) : cellwright_xlsx::package::Bytes();
}

TEST(DrawingPeers, XmllintAcceptsEveryPart) {
  if (!have("command -v xmllint")) GTEST_SKIP() << "xmllint is not installed";
  TempDir dir;
  auto bytes = objects_bytes();
  ASSERT_FALSE(bytes.empty());
  auto parts = write_check::unzip(bytes);
  std::size_t checked = 0;
  for (const auto& [name, text] : parts.text) {
    if (name.rfind("xl/media/", 0) == 0) continue;
    fs::path p = dir.path / ("part" + std::to_string(checked++) + ".xml");
    spit(p, std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(run("xmllint --noout " + p.string() + " 2>&1"), "") << name;
  }
  EXPECT_TRUE(parts.has("xl/drawings/drawing1.xml"));
  EXPECT_TRUE(parts.has("xl/richData/rdrichvalue.xml"));
  EXPECT_GT(checked, 10u);
}

TEST(DrawingPeers, OpenpyxlFindsOurPicturesAtTheirAnchors) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, PIL'"))
    GTEST_SKIP() << "openpyxl with PIL is not installed";
  TempDir dir;
  auto bytes = objects_bytes();
  ASSERT_FALSE(bytes.empty());
  spit(dir.path / "objects.xlsx", bytes);
  const std::string script =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "for i in ws._images:\n"
      "  a=i.anchor\n"
      "  print(type(a).__name__, a._from.col, a._from.colOff, a._from.row, a._from.rowOff, "
      "a.to.col, a.to.colOff,"
      " a.to.row, a.to.rowOff, i.format)\n"
      "print(ws['A1'].value)\n";
  spit(dir.path / "p.py", std::vector<std::uint8_t>(script.begin(), script.end()));
  std::string out = run("/usr/bin/python3 " + (dir.path / "p.py").string() + " " +
                        (dir.path / "objects.xlsx").string());
  EXPECT_EQ(out, "TwoCellAnchor 1 0 1 0 2 342900 3 95250 png\nObjects\n");
}

TEST(DrawingPeers, WeFindOpenpyxlsPictures) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, PIL'"))
    GTEST_SKIP() << "openpyxl with PIL is not installed";
  TempDir dir;
  const std::string script =
      "import openpyxl,sys\n"
      "from openpyxl.drawing.image import Image\n"
      "from PIL import Image as P\n"
      "P.new('RGB',(40,20),(0,128,255)).save(sys.argv[1]+'/blue.png')\n"
      "wb=openpyxl.Workbook(); ws=wb.active; ws['A1']='x'\n"
      "img=Image(sys.argv[1]+'/blue.png'); ws.add_image(img,'C3')\n"
      "wb.save(sys.argv[1]+'/theirs.xlsx')\n";
  spit(dir.path / "w.py", std::vector<std::uint8_t>(script.begin(), script.end()));
  run("/usr/bin/python3 " + (dir.path / "w.py").string() + " " + dir.path.string());
  auto bytes = slurp(dir.path / "theirs.xlsx");
  ASSERT_FALSE(bytes.empty());
  auto r = cellwright_xlsx::read::read_xlsx(bytes);
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_TRUE(r->warnings.empty()) << r->warnings[0];
  const auto& imgs = r->workbook.sheets[0]->images;
  ASSERT_EQ(imgs.size(), 1u);
  EXPECT_EQ(imgs[0].anchor.cell, CellRef(2, 2));
  EXPECT_EQ(imgs[0].anchor.mode, features::AnchorMode::MoveOnly);
  // openpyxl sizes a picture by its pixels at 96 dots per inch.
  EXPECT_NEAR(imgs[0].anchor.width, 40, 0.01);
  EXPECT_NEAR(imgs[0].anchor.height, 20, 0.01);
  EXPECT_EQ(imgs[0].mime, "image/png");
  EXPECT_EQ(imgs[0].data.get(), slurp(dir.path / "blue.png"));
}

// A picture that moves and sizes with its cells over rows hidden under it keeps its cells both
// ways: openpyxl finds our two-cell anchor ending in the cell it covers with every row shown,
// and a two-cell anchor openpyxl writes over hidden rows reads back with the hidden rows'
// height in its own, so that it shrinks by them on screen and not twice.
TEST(DrawingPeers, CellBoundPicturesOverHiddenRowsKeepTheirCells) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, PIL'"))
    GTEST_SKIP() << "openpyxl with PIL is not installed";
  TempDir dir;
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.set_value(0, 0, cellwright_core::value::Value::text("x"));
  const features::Image img = red_picture(anchor(10, 2, 128, 100));  // C11:D15, every row shown
  sh.images.push_back(img);
  for (std::uint32_t r : {11u, 12u}) sh.rows[r].hidden = true;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  spit(dir.path / "ours.xlsx", *bytes);
  const std::string read =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
      "a=ws._images[0].anchor\n"
      "print(type(a).__name__, a._from.col, a._from.row, a.to.col, a.to.colOff, a.to.row, "
      "a.to.rowOff, [r for r in range(1, 20) if ws.row_dimensions[r].hidden])\n";
  spit(dir.path / "r.py", std::vector<std::uint8_t>(read.begin(), read.end()));
  EXPECT_EQ(run("/usr/bin/python3 " + (dir.path / "r.py").string() + " " +
                (dir.path / "ours.xlsx").string()),
            "TwoCellAnchor 2 10 4 0 15 0 [12, 13]\n");
  // Read back by us, the record is the one written.
  auto again = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(again.ok()) << again.error().display();
  ASSERT_EQ(again->workbook.sheets[0]->images.size(), 1u);
  EXPECT_EQ(again->workbook.sheets[0]->images[0].anchor, img.anchor);

  const std::string write =
      "import openpyxl,sys\n"
      "from openpyxl.drawing.image import Image\n"
      "from openpyxl.drawing.spreadsheet_drawing import TwoCellAnchor, AnchorMarker\n"
      "from PIL import Image as P\n"
      "P.new('RGB',(40,20),(0,128,255)).save(sys.argv[1]+'/blue.png')\n"
      "wb=openpyxl.Workbook(); ws=wb.active; ws['A1']='x'\n"
      "img=Image(sys.argv[1]+'/blue.png')\n"
      "img.anchor=TwoCellAnchor(_from=AnchorMarker(col=2,row=10),to=AnchorMarker(col=4,row=15))\n"
      "ws.add_image(img)\n"
      "ws.row_dimensions[12].hidden=True; ws.row_dimensions[13].hidden=True\n"
      "wb.save(sys.argv[1]+'/theirs.xlsx')\n";
  spit(dir.path / "w.py", std::vector<std::uint8_t>(write.begin(), write.end()));
  run("/usr/bin/python3 " + (dir.path / "w.py").string() + " " + dir.path.string());
  auto theirs = cellwright_xlsx::read::read_xlsx(slurp(dir.path / "theirs.xlsx"));
  ASSERT_TRUE(theirs.ok()) << theirs.error().display();
  const auto& sheet = *theirs->workbook.sheets[0];
  ASSERT_EQ(sheet.images.size(), 1u);
  ASSERT_TRUE(sheet.rows.at(11).hidden);
  EXPECT_EQ(sheet.images[0].anchor.cell, CellRef(10, 2));
  EXPECT_EQ(sheet.images[0].anchor.mode, features::AnchorMode::MoveAndSize);
  EXPECT_NEAR(sheet.images[0].anchor.width, 128, 0.01);
  EXPECT_NEAR(sheet.images[0].anchor.height, 100, 0.01);
}

// LibreOffice's own xlsx of our file, read back by us: the objects keep their cells, their
// heights within a pixel and their widths within 5 %: LibreOffice states the default column
// width in its own character units (8.68 for our 64 pixels), which read back as 61 pixels,
// and widths are measured over the columns.
TEST(DrawingPeers, LibreOfficeSavesOurObjectsBackInPlace) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  auto bytes = objects_bytes();
  ASSERT_FALSE(bytes.empty());
  fs::path in = dir.path / "ours.xlsx";
  spit(in, bytes);
  fs::path out_dir = dir.path / "lo";
  fs::create_directories(out_dir);
  const std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  run("timeout 240 soffice " + profile + " --headless --convert-to xlsx --outdir " +
      out_dir.string() + " " + in.string() + " >/dev/null 2>&1");
  auto lo = slurp(out_dir / "ours.xlsx");
  ASSERT_FALSE(lo.empty()) << "LibreOffice wrote no xlsx";
  auto r = cellwright_xlsx::read::read_xlsx(lo);
  ASSERT_TRUE(r.ok()) << r.error().display();
  const auto want = objects_workbook();
  const auto& sh = *r->workbook.sheets[0];
  ASSERT_EQ(sh.images.size(), 1u);
  const auto& a = sh.images[0].anchor;
  EXPECT_EQ(a.cell, CellRef(1, 1));
  EXPECT_NEAR(a.width, 100, 5 + 1.5);
  EXPECT_NEAR(a.height, 50, 1.5);
  EXPECT_EQ(sh.images[0].data.get(), pictures::red_png());
  // Every shape comes back, each near its own place.
  ASSERT_EQ(sh.shapes.size(), want.sheets[0]->shapes.size());
  for (std::size_t i = 0; i < sh.shapes.size(); ++i) {
    const auto& got = sh.shapes[i].anchor;
    const auto& exp = want.sheets[0]->shapes[i].anchor;
    EXPECT_EQ(got.cell, exp.cell) << i;
    EXPECT_NEAR(got.width, exp.width, exp.width * 0.05 + 1.5) << i;
    EXPECT_NEAR(got.height, exp.height, 1.5) << i;
  }
  EXPECT_EQ(sh.shapes[0].fill, style::Color::rgb(0x2E75B6));
  EXPECT_EQ(sh.shapes[0].text, "Blue box");
  EXPECT_EQ(sh.shapes[3].text, "A text box\nover two lines");
}

// The page LibreOffice draws of our file (as PDF, turned into a picture by pdftoppm) shows
// the objects in the order their anchors give; the PNG is kept when PLV_KEEP_RENDER names a
// folder, for a person to look at.
TEST(DrawingPeers, LibreOfficeDrawsOurObjects) {
  if (!have("command -v soffice") || !have("command -v pdftoppm") ||
      !have("/usr/bin/python3 -c 'import PIL'"))
    GTEST_SKIP() << "LibreOffice, pdftoppm or PIL is not installed";
  TempDir dir;
  auto bytes = objects_bytes();
  ASSERT_FALSE(bytes.empty());
  fs::path in = dir.path / "objects.xlsx";
  spit(in, bytes);
  const std::string profile = "-env:UserInstallation=file://" + (dir.path / "profile").string();
  run("timeout 240 soffice " + profile + " --headless --convert-to pdf --outdir " +
      dir.path.string() + " " + in.string() + " >/dev/null 2>&1");
  ASSERT_TRUE(fs::exists(dir.path / "objects.pdf")) << "LibreOffice wrote no PDF";
  run("pdftoppm -png -r 96 -f 1 -l 1 -singlefile " + (dir.path / "objects.pdf").string() + " " +
      (dir.path / "objects").string());
  fs::path png = dir.path / "objects.png";
  ASSERT_TRUE(fs::exists(png)) << "pdftoppm drew no picture";
  if (const char* keep = std::getenv("PLV_KEEP_RENDER"))
    fs::copy_file(png, fs::path(keep) / "objects.png", fs::copy_options::overwrite_existing);
  // The left and top edges of the red picture, the blue rectangle and the green ellipse: the
  // rectangle (column E) right of the picture (column B) at the same top, the ellipse (row 7)
  // below the picture in the same column.
  const std::string script =
      "from PIL import Image\nimport sys\n"
      "im=Image.open(sys.argv[1]).convert('RGB'); w,h=im.size; px=im.load()\n"
      "def edge(r,g,b):\n"
      "  pts=[(x,y) for x in range(0,w,2) for y in range(0,h,2) if all(abs(a-c)<40 for a,c in "
      "zip(px[x,y],(r,g,b)))]\n"
      "  return (min(p[0] for p in pts),min(p[1] for p in pts)) if len(pts)>20 else None\n"
      "red=edge(220,40,40); blue=edge(0x2E,0x75,0xB6); green=edge(0x70,0xAD,0x47)\n"
      "print(bool(red and blue and green))\n"
      "print(blue[0]>red[0]+100, abs(blue[1]-red[1])<6, abs(green[0]-red[0])<6, "
      "green[1]>red[1]+60)\n";
  fs::path py = dir.path / "px.py";
  spit(py, std::vector<std::uint8_t>(script.begin(), script.end()));
  EXPECT_EQ(run("/usr/bin/python3 " + py.string() + " " + png.string()),
            "True\nTrue True True True\n");
}

// The fixtures: the script's (ink, cell pictures, a group, a text box and a picture the way a
// desktop spreadsheet stores them) and LibreOffice's (a picture and a rectangle). Each keeps
// its objects through our read, our save and a second read.
struct ObjectsFixture {
  std::string file;
  std::vector<std::string> warnings;
  std::size_t images, shapes, cell_pictures;
};

class FixtureObjects : public ::testing::TestWithParam<ObjectsFixture> {};

void expect_same_objects(const sheet::Sheet& a, const sheet::Sheet& b) {
  ASSERT_EQ(a.images.size(), b.images.size());
  for (std::size_t i = 0; i < a.images.size(); ++i) {
    EXPECT_EQ(a.images[i].data, b.images[i].data) << i;
    EXPECT_EQ(a.images[i].alt, b.images[i].alt) << i;
    EXPECT_EQ(a.images[i].anchor.cell, b.images[i].anchor.cell) << i;
    EXPECT_NEAR(a.images[i].anchor.width, b.images[i].anchor.width, 0.01) << i;
    EXPECT_NEAR(a.images[i].anchor.height, b.images[i].anchor.height, 0.01) << i;
    EXPECT_EQ(a.images[i].anchor.mode, b.images[i].anchor.mode) << i;
  }
  ASSERT_EQ(a.shapes.size(), b.shapes.size());
  for (std::size_t i = 0; i < a.shapes.size(); ++i) {
    features::Shape x = a.shapes[i], y = b.shapes[i];
    EXPECT_EQ(x.anchor.cell, y.anchor.cell) << i;
    EXPECT_NEAR(x.anchor.width, y.anchor.width, 0.01) << i;
    EXPECT_NEAR(x.anchor.height, y.anchor.height, 0.01) << i;
    x.anchor = y.anchor;
    x.id = y.id;
    // Colours are written resolved against the theme.
    x.fill = style::Color::rgb(0);
    y.fill = style::Color::rgb(0);
    EXPECT_EQ(x, y) << i;
  }
  EXPECT_EQ(a.cell_pictures.size(), b.cell_pictures.size());
  for (const auto& [pos, pic] : a.cell_pictures) {
    auto it = b.cell_pictures.find(pos);
    ASSERT_NE(it, b.cell_pictures.end());
    EXPECT_EQ(*pic, *it->second);
  }
}

TEST_P(FixtureObjects, KeepTheirObjectsThroughASave) {
  const ObjectsFixture& f = GetParam();
  auto src = slurp(std::string(PLV_TEST_DATA_DIR) + "/" + f.file);
  ASSERT_FALSE(src.empty());
  auto first = cellwright_xlsx::read::read_xlsx(src);
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ(first->warnings, f.warnings);
  const auto& sh = *first->workbook.sheets[0];
  EXPECT_EQ(sh.images.size(), f.images);
  EXPECT_EQ(sh.shapes.size(), f.shapes);
  EXPECT_EQ(sh.cell_pictures.size(), f.cell_pictures);
  auto written =
      cellwright_xlsx::write::write_xlsx(first->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(written) << written.error().display();
  EXPECT_TRUE(write_check::bad_parts(write_check::unzip(*written)).empty());
  auto again = cellwright_xlsx::read::read_xlsx(*written);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->warnings.empty()) << again->warnings[0];
  expect_same_objects(sh, *again->workbook.sheets[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureObjects,
    ::testing::Values(
        ObjectsFixture{
            "objects_script.xlsx", {"grouped shapes are not supported and were skipped"}, 1, 2, 2},
        ObjectsFixture{"objects_lo.xlsx", {}, 1, 1, 0}),
    [](const auto& info) { return info.param.file.substr(0, info.param.file.find('.')); });

// What the script's fixture holds, read as the model: the ink stroke with its points scaled
// to the anchor box, the text box's format, and one picture shared by two cells.
TEST(FixtureObjectsRead, TheScriptsObjects) {
  auto src = slurp(std::string(PLV_TEST_DATA_DIR) + "/objects_script.xlsx");
  auto r = cellwright_xlsx::read::read_xlsx(src);
  ASSERT_TRUE(r);
  const auto& sh = *r->workbook.sheets[0];
  ASSERT_EQ(sh.images.size(), 1u);
  EXPECT_EQ(sh.images[0].alt, "A red bar");
  EXPECT_EQ(sh.images[0].anchor, anchor(1, 1, 128, 80, features::AnchorMode::MoveOnly));
  ASSERT_EQ(sh.shapes.size(), 2u);
  const auto& ink = sh.shapes[0];
  EXPECT_EQ(ink.kind, features::ShapeKind::Ink);
  EXPECT_EQ(ink.text, "0,0;64,40;128,0");
  EXPECT_EQ(ink.fill, style::Color::rgb(12u << 16));
  EXPECT_EQ(ink.line, style::Color::rgb(0xFFC000));
  const auto& box = sh.shapes[1];
  EXPECT_EQ(box.kind, features::ShapeKind::TextBox);
  EXPECT_EQ(box.text, "Written by a script");
  EXPECT_EQ(box.fill, style::Color::theme(4));
  EXPECT_EQ(box.format.anchor, features::ShapeTextAnchor::Middle);
  EXPECT_EQ(box.format.align, features::ShapeTextAlign::Center);
  EXPECT_EQ(box.format.font_size, 14.0f);
  EXPECT_TRUE(box.format.bold);
  EXPECT_EQ(box.anchor, anchor(7, 1, 200, 50, features::AnchorMode::MoveOnly));
  ASSERT_EQ(sh.cell_pictures.size(), 2u);
  EXPECT_EQ(sh.cell_pictures.begin()->second, sh.cell_pictures.rbegin()->second);
  EXPECT_EQ(sh.cell_pictures.begin()->second->alt, "Blue square");
  // Ids run over the objects in the order they were read.
  EXPECT_EQ(sh.images[0].id, 1u);
  EXPECT_EQ(ink.id, 2u);
  EXPECT_EQ(box.id, 3u);
}

}  // namespace drawing_peers_test
