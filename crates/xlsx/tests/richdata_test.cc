// Cell pictures as rich values: the picture formats taken, the chain from value metadata to
// image part read with its warnings, and the parts a save writes.

#include <gtest/gtest.h>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/richdata.h"
#include "cellwright_xlsx/write.h"
#include "pictures.h"
#include "test_package.h"
#include "write_check.h"

namespace richdata_test {

using namespace cellwright_model;
namespace richdata = cellwright_xlsx::richdata;
using test_package::Book;
using test_package::rels;

// The bounds sit on exact products: 8192 x 1953 is 15,998,976 pixels and passes, 8192 x 1954 is
// 16,007,168 and fails, so the limit counts decimal millions, not 2^24. The 8193 x 1 case has few
// pixels, so only the bound on one side can refuse it.
TEST(ImageType, PngAndJpegWithinTheBounds) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool taken;
    const char* why;
  } cases[] = {
      {pictures::png_header(8192, 1953), true, "just under 16 million pixels"},
      {pictures::png_header(8192, 1954), false, "just over 16 million pixels"},
      {pictures::png_header(0, 10), false, "no width"},
      {pictures::png_header(8193, 1), false, "too wide"},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, false, "a GIF"},
      {pictures::jpeg({{0xE0, "JFIF"}, {0xDB, std::string(65, 'q')}}, 640, 480), true,
       "after APP0 and DQT"},
      {pictures::jpeg({{0xE0, "JFIF"}}, 640, 480, false), false, "scan before any frame"},
      {{0xFF, 0xD8, 0xFF}, false, "cut after its first marker"},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, false, "a length below 2"},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40, 0x00}, false, "a length past the end"},
  };
  // Only whether a type was found is compared here; the fields of a result are checked below.
  for (const Case& c : cases)
    EXPECT_EQ(richdata::image_type(c.bytes).has_value(), c.taken) << c.why;
  auto png = richdata::image_type(pictures::red_png());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->content_type, "image/png");
  EXPECT_EQ(png->ext, "png");
  EXPECT_EQ(png->width, 8u);
  // Marker 0xC4 (Huffman tables) lies in the same 0xC0 to 0xCF range as the frame headers but is
  // no frame, so the walk has to step over it. Width and height differ because a JPEG frame stores
  // the height first, and a swap would show.
  auto jpg = richdata::image_type(pictures::jpeg({{0xE0, "JFIF"}, {0xC4, "huff"}}, 640, 480));
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->content_type, "image/jpeg");
  EXPECT_EQ(jpg->ext, "jpeg");
  EXPECT_EQ(jpg->width, 640u);
  EXPECT_EQ(jpg->height, 480u);
}

TEST(ImageType, LoopingSegmentsEndAtTheLastByte) {
  // 200,000 restart markers and fill bytes: each step moves on, so the walk ends.
  std::vector<std::uint8_t> b = {0xFF, 0xD8};
  // Three bytes a turn: a fill 0xFF, then the marker 0xFF 0xD0, which has no length field to skip
  // by. With the two opening bytes that makes 600,002 bytes.
  for (int i = 0; i < 200000; ++i) {
    b.push_back(0xFF);
    b.push_back(0xFF);
    b.push_back(0xD0);
  }
  // No frame header ever comes, so there is no size to report and the result is empty.
  EXPECT_FALSE(richdata::image_type(b));
}

// The rich-data parts of a workbook whose value metadata has `records` entries, each naming
// rich value `rv[i]`; rich values name relationship records by index and carry a text.
struct RichBook {
  std::vector<std::pair<std::string, std::string>> values;  // (relationship record index, alt)
  std::vector<std::string> value_meta;                      // future-metadata index per record
  // XLRICHVALUE has to stay the first type, because book() writes t="1" in its value metadata and
  // that number counts types from 1.
  std::string metadata_types = "<metadataType name=\"XLRICHVALUE\"/>";
  // The order of the keys gives the order of the values in a record: book() writes the
  // relationship index first and the text second, so a change here must keep the two in step.
  std::string structure =
      "<s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/><k n=\"Text\" "
      "t=\"s\"/></s>";
  // Raw attribute text put straight after "<rvData", so it needs its own leading space; left
  // empty, the count attribute is absent.
  std::string rv_count;
  // Targets are relative to xl/richData/, the folder of the part that owns the relationships. The
  // entry at index i is named by id rId(i+1).
  std::vector<std::string> images = {"../media/image1.png"};
  // The length is passed because PNG bytes contain zeros, which would end a C string early. It
  // must equal the size of red_png(), since a test compares the bytes read back with the whole
  // image.
  test_package::Parts media = {
      {"xl/media/image1.png",
       std::string(reinterpret_cast<const char*>(pictures::red_png().data()), 74)}};

  Book book() const {
    Book b;
    std::string rows;
    // One cell per metadata record, all in row 1, with "vm" counting from 1. The column is a
    // single letter, so at most 26 records fit.
    for (std::size_t i = 0; i < value_meta.size(); ++i)
      rows += "<c r=\"" + std::string(1, char('A' + i)) + "1\" vm=\"" + std::to_string(i + 1) +
              "\" t=\"e\"><v>#VALUE!</v></c>";
    b.sheets = {
        {"S", test_package::sheet_xml("<sheetData><row r=\"1\">" + rows + "</row></sheetData>")}};
    b.wb_rels = {{"sheetMetadata", "metadata.xml"}};
    std::string fm, vm;
    // The indexes change base along the chain. With value_meta {"0", "1", "2", "0", "7"}, cell D1
    // has vm="4", the fourth valueMetadata record; its v="3" is the fourth future-metadata entry,
    // counted from 0, and that entry's i="0" names the first rich value.
    for (std::size_t i = 0; i < value_meta.size(); ++i) {
      fm += "<bk><extLst><ext uri=\"{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}\"><rvb i=\"" +
            value_meta[i] + "\"/></ext></extLst></bk>";
      vm += "<bk><rc t=\"1\" v=\"" + std::to_string(i) + "\"/></bk>";
    }
    // Index and text go in unescaped, so a test must supply text that is already valid XML.
    std::string rv;
    for (const auto& [rel, alt] : values)
      rv += "<rv s=\"0\"><v>" + rel + "</v><v>" + alt + "</v></rv>";
    std::string recs;
    for (std::size_t i = 0; i < images.size(); ++i)
      recs += "<rel r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    // Kept in the order of `images`, so that the ids given by rels() match the r:id values written
    // above.
    std::vector<std::pair<std::string, std::string>> image_rels;
    for (const auto& t : images) image_rels.emplace_back("image", t);
    // Here the rich-data parts hang off the metadata part's own relationships. The write test
    // below finds the richValueRel relationship in the workbook's instead.
    b.extra = {
        {"xl/metadata.xml", "<metadata><metadataTypes>" + metadata_types +
                                "</metadataTypes><futureMetadata name=\"XLRICHVALUE\">" + fm +
                                "</futureMetadata><valueMetadata>" + vm +
                                "</valueMetadata></metadata>"},
        {"xl/_rels/metadata.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.microsoft.com/office/2017/06/relationships/rdRichValue\" "
         "Target=\"richData/rdrichvalue.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.microsoft.com/office/2017/06/relationships/rdRichValueStructure\" "
         "Target=\"richData/rdrichvaluestructure.xml\"/>"
         "<Relationship Id=\"rId3\" "
         "Type=\"http://schemas.microsoft.com/office/2022/10/relationships/richValueRel\" "
         "Target=\"richData/richValueRel.xml\"/></Relationships>"},
        {"xl/richData/rdrichvalue.xml", "<rvData" + rv_count + ">" + rv + "</rvData>"},
        {"xl/richData/rdrichvaluestructure.xml", "<rvStructures>" + structure + "</rvStructures>"},
        {"xl/richData/richValueRel.xml",
         "<richValueRels xmlns:r=\"r\">" + recs + "</richValueRels>"},
        {"xl/richData/_rels/richValueRel.xml.rels", rels(image_rels)},
    };
    for (const auto& m : media) b.extra.push_back(m);
    return b;
  }
};

TEST(RichDataRead, PicturesReachTheirCells) {
  RichBook rb;
  // Two relationship records lead to one file, so sharing a picture between A1 and B1 cannot rest
  // on equal record indexes.
  rb.images = {"../media/image1.png", "../media/image1.png"};
  rb.values = {{"0", "logo"}, {"1", "logo"}, {"0", "other"}};
  // A1 and D1 name the same rich value, B1 and C1 one each, and E1 names index 7 where only three
  // exist.
  rb.value_meta = {"0", "1", "2", "0", "7"};
  auto r = rb.book().read();
  const auto& pics = r.workbook.sheets[0]->cell_pictures;
  ASSERT_EQ(pics.size(), 4u);
  auto at = [&](std::uint32_t col) { return pics.at(cellwright_core::addr::CellRef(0, col)); };
  EXPECT_EQ(at(0)->alt, "logo");
  EXPECT_EQ(at(0)->mime, "image/png");
  EXPECT_EQ(at(0)->data, pictures::red_png());
  // The same image with the same text is one shared picture; another text is another.
  EXPECT_EQ(at(0), at(1));
  // These compare pointers, not contents: equal means the very same picture object.
  EXPECT_EQ(at(0), at(3));
  EXPECT_NE(at(0), at(2));
  EXPECT_EQ(at(2)->alt, "other");
  // The fifth cell's record names no rich value: it keeps its stored value.
  EXPECT_EQ(r.workbook.sheets[0]->value(0, 4),
            cellwright_core::value::Value::error(cellwright_core::value::CellError::Value));
}

TEST(RichDataRead, BrokenChainsWarnAndKeepTheStoredValues) {
  struct Case {
    // An edit made to a book that would otherwise load its one picture without warnings.
    std::function<void(RichBook&)> change;
    // The full list in order, without the sheet reader's warning, which the loop adds.
    std::vector<std::string> warnings;
    std::size_t pictures;
  };
  const std::string kCells =
      "some cells have unsupported or missing value metadata; kept their scalar fallback (cell "
      "pictures may be missing)";
  const std::string unsupported =
      "some rich values are unsupported or malformed; their scalar fallbacks were retained (cell "
      "pictures may be missing)";
  std::vector<Case> cases = {
      {[](RichBook&) {}, {}, 1},
      {[](RichBook& b) { b.metadata_types = "<metadataType name=\"XLDAPR\"/>"; }, {}, 0},
      {[](RichBook& b) { b.metadata_types += "<metadataType name=\"XLRICHVALUE\"/>"; },
       {"duplicate XLRICHVALUE metadata types; cell pictures were not loaded"},
       0},
      {[](RichBook& b) {
         // The keys are the supported ones and only the structure's type differs, so the type
         // alone makes the value unsupported.
         b.structure =
             "<s t=\"_webImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/><k n=\"Text\" "
             "t=\"s\"/></s>";
       },
       {unsupported},
       0},
      {[](RichBook& b) {
         // Without a "Text" key the picture still loads and nothing is reported: the text is
         // optional, the image identifier is what counts.
         b.structure =
             "<s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/><k n=\"Alt\" "
             "t=\"s\"/></s>";
       },
       {},
       1},
      {[](RichBook& b) { b.rv_count = " count=\"3\""; },
       {"cell-picture rvData count does not match its records"},
       1},
      {[](RichBook& b) { b.images = {"../media/missing.png"}; },
       {"missing, damaged or oversized cell picture xl/media/missing.png: ; kept its scalar "
        "fallback",
        unsupported},
       0},
      {[](RichBook& b) {
         // The part exists under a .png name but holds GIF bytes, so the content decides, not the
         // extension.
         b.media = {{"xl/media/image1.png", "GIF89a.........................."}};
       },
       {"a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million "
        "pixels; kept its "
        "scalar fallback",
        unsupported},
       0},
      {[](RichBook& b) {
         // Index 5 points past the single relationship record.
         b.values = {{"5", "x"}};
       },
       {unsupported},
       0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    RichBook rb;
    rb.values = {{"0", "a"}};
    rb.value_meta = {"0"};
    // Applied after the defaults are set, so that a case can replace them, as the one with index 5
    // does.
    cases[i].change(rb);
    auto r = rb.book().read();
    // The sheet reader adds its own warning for the cells left without their picture.
    if (cases[i].pictures == 0) cases[i].warnings.push_back(kCells);
    EXPECT_EQ(r.warnings, cases[i].warnings) << i;
    EXPECT_EQ(r.workbook.sheets[0]->cell_pictures.size(), cases[i].pictures) << i;
  }
}

TEST(RichDataRead, AnExternalImageRelationshipIsRefused) {
  RichBook rb;
  rb.values = {{"0", "a"}};
  rb.value_meta = {"0"};
  // RichBook can only write internal targets, so the finished relationships part is swapped for an
  // external one afterwards.
  Book b = rb.book();
  for (auto& [name, text] : b.extra)
    if (name == "xl/richData/_rels/richValueRel.xml.rels")
      text = rels({{"image", "http://x/y.png"}}, " TargetMode=\"External\"");
  auto r = b.read();
  EXPECT_TRUE(r.workbook.sheets[0]->cell_pictures.empty());
  EXPECT_EQ(
      r.warnings[0],
      "a cell picture has an external or invalid image relationship; kept its scalar fallback");
}

// Puts one shared picture in A1 and B3 (row and column count from 0). The mime type says PNG
// whatever the bytes are, which lets a test offer bytes that contradict it.
workbook::Workbook with_pictures(std::vector<std::uint8_t> bytes, bool dynamic = false) {
  workbook::Workbook wb;
  auto pic = std::make_shared<cell::CellPicture>();
  pic->data = std::move(bytes);
  pic->mime = "image/png";
  // The angle brackets make the writer escape the text and the reader restore it.
  pic->alt = "a <b>";
  wb.sheets[0]->set_picture(0, 0, pic);
  wb.sheets[0]->set_picture(2, 1, pic);
  if (dynamic) {
    wb.sheets[0]->set_cell(
        4, 0,
        cell::Cell(cellwright_core::value::Value::number(1),
                   cell::FormulaRef::make(cell::Formula::create("SEQUENCE(3)"))));
    // The spill range is entered by hand, since nothing here calculates the formula: SEQUENCE(3)
    // in A5 covers A5:A7.
    wb.sheets[0]->spill_ranges[cellwright_core::addr::CellRef(4, 0)] =
        *cellwright_core::addr::RangeRef::parse("A5:A7");
  }
  return wb;
}

TEST(RichDataWrite, OnePictureInTwoCellsIsOneMediaFile) {
  cellwright_formula::install_model_syntax();
  auto bytes = cellwright_xlsx::write::write_xlsx(with_pictures(pictures::red_png()),
                                                  cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok()) << bytes.error().display();
  auto p = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(p).empty());
  EXPECT_TRUE(p.has("xl/media/cellImage1.png"));
  EXPECT_FALSE(p.has("xl/media/cellImage2.png"));
  const std::string& sh = p["xl/worksheets/sheet1.xml"];
  // Both cells carry vm="1" because one shared picture needs just one value metadata record.
  EXPECT_NE(sh.find("<c r=\"A1\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c>"), std::string::npos) << sh;
  EXPECT_NE(sh.find("<c r=\"B3\" t=\"e\" vm=\"1\"><v>#VALUE!</v></c>"), std::string::npos) << sh;
  // The record has three values where the fixture above has two; the text comes third, and the
  // reading back below must still find it there.
  EXPECT_NE(
      p["xl/richData/rdrichvalue.xml"].find("<rv s=\"0\"><v>0</v><v>5</v><v>a &lt;b&gt;</v></rv>"),
      std::string::npos);
  EXPECT_NE(p["xl/metadata.xml"].find(
                "<valueMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></valueMetadata>"),
            std::string::npos);
  EXPECT_NE(p["[Content_Types].xml"].find("<Default Extension=\"png\" ContentType=\"image/png\"/>"),
            std::string::npos);
  const std::string& wr = p["xl/_rels/workbook.xml.rels"];
  EXPECT_NE(
      wr.find("Type=\"http://schemas.microsoft.com/office/2022/10/relationships/richValueRel\" "
              "Target=\"richData/richValueRel.xml\""),
      std::string::npos);
  EXPECT_NE(p["xl/richData/_rels/richValueRel.xml.rels"].find("Target=\"../media/cellImage1.png\""),
            std::string::npos);

  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back.ok());
  // The message is built only on failure, when the list has a first entry to show.
  EXPECT_TRUE(back->warnings.empty()) << back->warnings[0];
  const auto& pics = back->workbook.sheets[0]->cell_pictures;
  ASSERT_EQ(pics.size(), 2u);
  // With two entries, first and last are both of them; equal pointers show that sharing survives
  // the round trip.
  EXPECT_EQ(pics.begin()->second, pics.rbegin()->second);
  EXPECT_EQ(pics.begin()->second->alt, "a <b>");
  EXPECT_EQ(pics.begin()->second->data, pictures::red_png());
}

TEST(RichDataWrite, DynamicArraysMakeTheRichTypeTheSecond) {
  cellwright_formula::install_model_syntax();
  auto bytes = cellwright_xlsx::write::write_xlsx(with_pictures(pictures::red_png(), true),
                                                  cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  // Asserted first, because without dynamic-array metadata in the file the rich type would not be
  // pushed to second place.
  ASSERT_NE(p["xl/worksheets/sheet1.xml"].find("cm=\"1\""), std::string::npos);
  const std::string& m = p["xl/metadata.xml"];
  EXPECT_NE(m.find("<metadataTypes count=\"2\"><metadataType name=\"XLDAPR\""), std::string::npos);
  // The type number moves to 2 while v stays 0, as v counts within the rich type's own future
  // metadata.
  EXPECT_NE(m.find("<bk><rc t=\"2\" v=\"0\"/></bk>"), std::string::npos);
  EXPECT_NE(m.find("<cellMetadata count=\"1\">"), std::string::npos);
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back.ok());
  // Reading back proves that the reader follows the type number to its name and does not take the
  // first type for granted.
  EXPECT_EQ(back->workbook.sheets[0]->cell_pictures.size(), 2u);
}

TEST(RichDataWrite, PicturesThatCannotBeStoredFailTheSave) {
  cellwright_formula::install_model_syntax();
  auto big = pictures::red_png();
  // Zeros after a valid PNG bring it to 20 MiB. The header still states a small picture, so only
  // the 16 MiB limit per image can refuse it; the 128 MiB total is far off.
  big.resize(20u << 20, 0);
  auto r = cellwright_xlsx::write::write_xlsx(with_pictures(big), cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(
      r.error().display(),
      "the file is too large: cell pictures exceed the 16 MiB image or 128 MiB workbook limit");
  // Declared as image/png, yet refused: the save judges the bytes themselves.
  auto bmp = cellwright_xlsx::write::write_xlsx(with_pictures({'B', 'M', 1, 2, 3}),
                                                cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_FALSE(bmp.ok());
  EXPECT_EQ(bmp.error().display(),
            "the file is not a valid spreadsheet: cell pictures must be PNG/JPEG with at most 8192 "
            "pixels per side "
            "and 16 million pixels");
}

}  // namespace richdata_test
