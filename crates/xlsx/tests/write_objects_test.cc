// The parts of floating objects and kept sheet entries, through stand-in object writers: their
// numbering, names, content types and relationships.

#include <gtest/gtest.h>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/write.h"
#include "write_check.h"

namespace write_objects_test {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_xlsx::write::DrawingObject;
using cellwright_xlsx::write::KeptWorkbook;
using cellwright_xlsx::write::ObjectWriters;
using cellwright_xlsx::write::Out;
using cellwright_xlsx::write::Rels;

// Draws every object as a named element holding its relationship id.
class Drawer : public ObjectWriters {
 public:
  // Turns drawing parts on; a writer test that passes the plain base class gets a package with no
  // drawing or media part.
  bool draws() const override { return true; }
  bool writes_charts() const override { return true; }
  std::string write_drawing(const sheet::Sheet& sh, const style::Theme&,
                            const std::vector<DrawingObject>& objects) const override {
    // The root element carries the sheet's name, so a test can tell which sheet a numbered drawing
    // part came from.
    std::string s = "<drawing sheet=\"" + sh.name + "\">";
    // Objects are written in the order received, with the relationship id as an attribute where
    // there is one. A shape has none and comes out as <shape/>, while a picture with rId1 comes
    // out as <pic r="rId1"/>.
    for (const auto& o : objects) {
      const char* k = o.kind == cellwright_xlsx::write::ObjectKind::Picture ? "pic"
                      : o.kind == cellwright_xlsx::write::ObjectKind::Chart ? "chart"
                                                                             : "shape";
      s += std::string("<") + k + (o.rel_id ? " r=\"" + *o.rel_id + "\"" : std::string()) + "/>";
    }
    return s + "</drawing>";
  }
  // The answer becomes both the ending of the media part's name and the extension of its content
  // type entry. Any type but image/jpeg counts as png.
  std::string image_ext(std::string_view mime, const std::vector<std::uint8_t>&) const override {
    return mime == "image/jpeg" ? "jpeg" : "png";
  }
  // The sheet is given by its zero-based index, so a chart on the first sheet is written with
  // sheet="0".
  std::string write_chart(const workbook::Workbook&, std::size_t sheet,
                          const features::Chart& c) const override {
    return "<chart sheet=\"" + std::to_string(sheet) + "\" id=\"" + std::to_string(c.id) + "\"/>";
  }
  std::string write_chartex(const workbook::Workbook&, std::size_t, const features::Chart& c,
                            Out& out) const override {
    // The formula is handed back through out, and the workbook part then holds it as the hidden
    // name _xlchart.v1.0. Without this push the defined name checked at the end of the numbering
    // test would have no source.
    out.chartex_formulas.push_back("Sheet1!$A$1:$A$3");
    return "<chartEx id=\"" + std::to_string(c.id) + "\"/>";
  }
  std::string chartex_style_xml() const override { return "<style/>"; }
  std::string chartex_colors_xml() const override { return "<colors/>"; }
};

// Keeps one chart sheet before the first model sheet and one after the last.
class Keeper : public ObjectWriters {
 public:
  // Runs before the model sheets take their relationships: its two add calls get rId1 and rId2,
  // which leaves rId3 and rId4 for the two worksheets.
  KeptWorkbook write_workbook(const workbook::Workbook&, Rels& rels, Out& out) const override {
    out.part("xl/chartsheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml",
             "<chartsheet/>");
    KeptWorkbook k;
    cellwright_xlsx::write::KeptSheetEntry first;
    // Longer than the 31 characters a sheet name may have, so the test sees the name cut in the
    // workbook part.
    first.name = std::string(40, 'c');
    first.rel_id = rels.add("chartsheet", "chartsheets/sheet1.xml");
    first.position = 0;
    k.entries.push_back(first);
    cellwright_xlsx::write::KeptSheetEntry last;
    last.name = "End";
    last.state = sheet::Visibility::Hidden;
    // Both entries point at the same part, yet each has its own relationship id, because a sheet
    // entry is tied to its part by that id.
    last.rel_id = rels.add("chartsheet", "chartsheets/sheet1.xml");
    // Beyond the two sheets of the test's model, so the entry lands after the last one.
    last.position = 9;
    k.entries.push_back(last);
    // The ampersand in the type shows whether the package relationships are escaped: it must come
    // out as &amp;.
    out.kept_package_rels.push_back({"http://example.com/rel?a&b", "custom.xml", false});
    return k;
  }
};

// Filled with 0x42, the letter B, so that a media part's text shows its picture's size: 3 bytes
// read back as "BBB". With 0 bytes the picture has no data to write.
features::Image picture(std::string mime, std::size_t bytes) {
  features::Image i;
  i.mime = std::move(mime);
  i.data = std::vector<std::uint8_t>(bytes, 0x42);
  return i;
}

// The id matters beyond telling charts apart: it also takes part in the order in which a drawing
// lists its objects.
features::Chart chart(features::ChartKind k, std::uint32_t id) {
  features::Chart c;
  c.kind = k;
  c.id = id;
  return c;
}

TEST(WriteObjects, DrawingPartsAreNumberedAcrossSheets) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& a = *wb.sheets[0];
  // The middle picture is empty and gets neither a part nor a number. The 4-byte picture therefore
  // becomes image2, and the drawing shows two pictures instead of three.
  a.images = {picture("image/png", 3), picture("image/png", 0), picture("image/png", 4)};
  a.charts = {chart(features::ChartKind::ColumnClustered, 7)};
  a.shapes.resize(1);
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Two"));
  // A waterfall goes through write_chartex and the clustered columns above through write_chart, so
  // the two sheets cover both kinds of chart part.
  wb.sheets[1]->charts = {chart(features::ChartKind::Waterfall, 8)};
  wb.sheets[1]->images = {picture("image/jpeg", 2)};
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Three"));
  // Shapes alone need no relationship, so this drawing must come without a .rels part.
  wb.sheets[2]->shapes.resize(2);
  Drawer d;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx, d);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(p).empty());
  EXPECT_EQ(p["xl/media/image1.png"], "BBB");
  EXPECT_EQ(p["xl/media/image2.png"], "BBBB");
  // Media numbers run on across sheets and extensions: the second sheet's picture is image3 even
  // though it is the first jpeg.
  EXPECT_EQ(p["xl/media/image3.jpeg"], "BB");
  EXPECT_FALSE(p.has("xl/media/image4.png"));
  // The drawing lists the objects in the sheet's drawing order (by id here, the chart's 7 last);
  // the relationships keep the numbers of the parts.
  EXPECT_EQ(p["xl/drawings/drawing1.xml"], "<drawing sheet=\"Sheet1\"><shape/><pic r=\"rId1\"/><pic r=\"rId2\"/><chart r=\"rId3\"/></drawing>");
  // Relationship ids start again at rId1 in each drawing, unlike the part numbers.
  EXPECT_EQ(p["xl/drawings/drawing2.xml"], "<drawing sheet=\"Two\"><pic r=\"rId1\"/><chart r=\"rId2\"/></drawing>");
  EXPECT_EQ(p["xl/drawings/drawing3.xml"], "<drawing sheet=\"Three\"><shape/><shape/></drawing>");
  EXPECT_FALSE(p.has("xl/drawings/_rels/drawing3.xml.rels"));
  EXPECT_EQ(p["xl/charts/chart1.xml"], "<chart sheet=\"0\" id=\"7\"/>");
  // Both kinds of chart share one count. The waterfall is the second chart of the workbook, so it
  // is chartEx2, its style and colors parts take the same 2, and no chart2 may exist.
  EXPECT_EQ(p["xl/charts/chartEx2.xml"], "<chartEx id=\"8\"/>");
  EXPECT_EQ(p["xl/charts/style2.xml"], "<style/>");
  EXPECT_EQ(p["xl/charts/colors2.xml"], "<colors/>");
  EXPECT_FALSE(p.has("xl/charts/chart2.xml"));
  const std::string& d1 = p["xl/drawings/_rels/drawing1.xml.rels"];
  EXPECT_NE(d1.find("Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"../media/image2.png\""), std::string::npos);
  EXPECT_NE(d1.find("Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart\" Target=\"../charts/chart1.xml\""), std::string::npos);
  EXPECT_NE(p["xl/drawings/_rels/drawing2.xml.rels"].find("Type=\"http://schemas.microsoft.com/office/2014/relationships/chartEx\" Target=\"../charts/chartEx2.xml\""),
            std::string::npos);
  EXPECT_EQ(p["xl/charts/_rels/chartEx2.xml.rels"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2011/relationships/chartStyle\" Target=\"style2.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas.microsoft.com/office/2011/relationships/chartColorStyle\" Target=\"colors2.xml\"/></Relationships>");
  const std::string& ct = p["[Content_Types].xml"];
  std::size_t png = ct.find("<Default Extension=\"png\" ContentType=\"image/png\"/>");
  EXPECT_NE(png, std::string::npos);
  // The last Extension="png" must belong to the entry found first, which proves that two png
  // pictures share one Default. The 9 is the length of "<Default " in front of the attribute.
  EXPECT_EQ(png, ct.rfind("Extension=\"png\"") - 9);
  EXPECT_NE(ct.find("<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"), std::string::npos);
  EXPECT_NE(ct.find("<Override PartName=\"/xl/charts/chartEx2.xml\" ContentType=\"application/vnd.ms-office.chartex+xml\"/>"), std::string::npos);
  EXPECT_NE(ct.find("<Override PartName=\"/xl/drawings/drawing3.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>"), std::string::npos);
  // The closing tag is part of the searched text, so the drawing reference must be the last child
  // of the worksheet.
  EXPECT_NE(p["xl/worksheets/sheet3.xml"].find("<drawing r:id=\"rId1\"/></worksheet>"), std::string::npos);
  EXPECT_NE(p["xl/workbook.xml"].find("<definedName name=\"_xlchart.v1.0\" hidden=\"1\">Sheet1!$A$1:$A$3</definedName>"), std::string::npos);
}

TEST(WriteObjects, WithoutObjectWritersNothingPointsAtMissingParts) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  wb.sheets[0]->images = {picture("image/png", 3)};
  wb.sheets[0]->charts = {chart(features::ChartKind::Pie, 1)};
  wb.sheets[0]->set_picture(0, 0, std::make_shared<cell::CellPicture>());
  // The base class itself, with nothing overridden, stands for a caller that can write no objects.
  ObjectWriters none;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx, none);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  // The names in order include the .rels parts, so a leftover relationship file of a drawing would
  // be caught too.
  for (const auto& n : p.order) {
    EXPECT_EQ(n.find("drawing"), std::string::npos) << n;
    EXPECT_EQ(n.find("media"), std::string::npos) << n;
  }
  // A picture in a cell cannot be written here, so A1 falls back to an error cell instead of
  // coming out empty.
  EXPECT_NE(p["xl/worksheets/sheet1.xml"].find("<c r=\"A1\" t=\"e\"><v>#VALUE!</v></c>"), std::string::npos);
  EXPECT_FALSE(p.has("xl/metadata.xml"));
}

TEST(WriteObjects, KeptSheetEntriesShiftSheetIndexes) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Two"));
  // Counted in model sheets. The kept entry in front moves "Two" from index 1 to 2 in the file,
  // hence activeTab="2" below.
  wb.active_sheet = 1;
  wb.sheets[0]->print.print_area = *RangeRef::parse("A1:B2");
  workbook::DefinedName n;
  n.name = "Here";
  // The scope is a model index as well: 0 is Sheet1, which stands second in the file, so its
  // localSheetId is 1. The print area's name shifts in the same way.
  n.scope = 0;
  n.formula = "1";
  wb.names.push_back(n);
  Keeper k;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx, k);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  const std::string& w = p["xl/workbook.xml"];
  // Entries follow their position in the file, and sheetId counts along from 1 to 4. The
  // relationship ids keep the order in which they were added, so "End" comes last but has rId2.
  EXPECT_NE(w.find("<workbookView activeTab=\"2\"/></bookViews><sheets><sheet name=\"" + std::string(31, 'c') +
                   "\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Sheet1\" sheetId=\"2\" r:id=\"rId3\"/><sheet name=\"Two\" sheetId=\"3\" r:id=\"rId4\"/><sheet name=\"End\" sheetId=\"4\" state=\"hidden\" r:id=\"rId2\"/></sheets>"),
            std::string::npos)
      << w;
  EXPECT_NE(w.find("<definedName name=\"Here\" localSheetId=\"1\">1</definedName>"), std::string::npos);
  EXPECT_NE(w.find("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Sheet1!$A$1:$B$2</definedName>"), std::string::npos);
  // Worksheet parts are numbered by model sheet, without counting the kept entries: Sheet1 has
  // sheetId 2 but is still sheet1.xml.
  EXPECT_TRUE(p.has("xl/worksheets/sheet1.xml"));
  EXPECT_TRUE(p.has("xl/worksheets/sheet2.xml"));
  EXPECT_NE(p["_rels/.rels"].find("<Relationship Id=\"rId4\" Type=\"http://example.com/rel?a&amp;b\" Target=\"custom.xml\"/>"), std::string::npos);
}

}  // namespace write_objects_test
