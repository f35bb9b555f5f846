// What a user saved survives a read and a save: the VBA project of a macro workbook, embedded
// documents with their previews, a form control, links to other workbooks with the formulas
// that name them, and a picture shown by several anchors. The workbook is built by
// tools/make_objects_book.py (openpyxl and a package writer of its own); LibreOffice, through
// its UNO API (tools/lo_objects.py), must find the same in the saved file as in the original.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "cellwright_model/preserved.h"
#include "cellwright_xlsx/passthrough/kept.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "dump_tool.h"
#include "peer_tools.h"
#include "test_package.h"
#include "write_check.h"

namespace objects_round_trip_test {

using namespace peer_tools;
using cellwright_model::preserved::Preserved;
using cellwright_xlsx::XlsxKind;
namespace pt = cellwright_xlsx::passthrough;

fs::path tools_dir() { return fs::path(XLSX_DUMP_PY).parent_path(); }

using peer_tools::have_openpyxl;

// The count of non-overlapping occurrences of `what` in `text`.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// The XML parts Expat refuses; the kept binary parts (the macro project, the embedded
// workbooks) are not XML.
std::vector<std::string> bad_xml(const write_check::Parts& parts) {
  std::vector<std::string> bad;
  for (const auto& [name, text] : parts.text) {
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    if (std::string e = write_check::expat_error(text); !e.empty()) bad.push_back(name + ": " + e);
  }
  return bad;
}

struct KeptObjects : ::testing::Test {
  TempDir dir;
  fs::path original;
  std::vector<std::uint8_t> bytes;
  void SetUp() override {
    if (!have_openpyxl()) GTEST_SKIP() << "openpyxl is not installed";
    original = dir.path / "book.xlsm";
    const std::string out =
        run("/usr/bin/python3 " + (tools_dir() / "make_objects_book.py").string() + " " +
            original.string() + " 2>&1");
    ASSERT_TRUE(fs::exists(original)) << out;
    bytes = slurp(original);
  }
  cellwright_xlsx::read::ReadResult read() const {
    auto r = cellwright_xlsx::read::read_xlsx(bytes);
    if (!r) throw std::runtime_error(r.error().display());
    return std::move(*r);
  }
  static cellwright_xlsx::package::Bytes write(const cellwright_model::workbook::Workbook& wb,
                                               XlsxKind kind) {
    auto w = cellwright_xlsx::write::write_xlsx(wb, kind);
    if (!w) throw std::runtime_error(w.error().display());
    return std::move(*w);
  }
};

// The relationship of `type` in a relationships part, as written ("" when none).
std::string rel_with(const std::string& rels, const std::string& type) {
  const auto at = rels.find("Type=\"" + type + "\"");
  if (at == std::string::npos) return "";
  const auto start = rels.rfind('<', at);
  return rels.substr(start, rels.find("/>", at) + 2 - start);
}

TEST_F(KeptObjects, EveryPartComesBackByteForByteOrRebased) {
  auto r = read();
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  EXPECT_FALSE(r.dropped.any()) << r.dropped.describe();
  ASSERT_TRUE(r.workbook.vba_project);
  const auto in = write_check::unzip(bytes);
  const auto out = write_check::unzip(write(r.workbook, XlsxKind::Xlsm));
  EXPECT_TRUE(bad_xml(out).empty());

  // Kept under their own names, unchanged: the macro project, the embedded workbooks, the
  // control's properties and the link with its cached values and its target.
  for (const char* name :
       {"xl/vbaProject.bin", "xl/embeddings/Microsoft_Excel_Worksheet1.xlsx",
        "xl/embeddings/Microsoft_Excel_Worksheet2.xlsx", "xl/ctrlProps/ctrlProp1.xml",
        "xl/externalLinks/externalLink1.xml", "xl/externalLinks/_rels/externalLink1.xml.rels"}) {
    ASSERT_TRUE(out.has(name)) << name;
    EXPECT_EQ(out[name], in[name]) << name;
  }
  EXPECT_EQ(*r.workbook.vba_project, std::vector<std::uint8_t>(in["xl/vbaProject.bin"].begin(),
                                                               in["xl/vbaProject.bin"].end()));
  // The macro project's relationship and content type as they came.
  EXPECT_NE(rel_with(out["xl/_rels/workbook.xml.rels"],
                     "http://schemas.microsoft.com/office/2006/relationships/vbaProject")
                .find("Target=\"/xl/vbaProject.bin\""),
            std::string::npos);
  EXPECT_NE(
      out["[Content_Types].xml"].find("<Override PartName=\"/xl/vbaProject.bin\" "
                                      "ContentType=\"application/vnd.ms-office.vbaProject\"/>"),
      std::string::npos);
  EXPECT_NE(out["[Content_Types].xml"].find("application/vnd.ms-excel.sheet.macroEnabled.main+xml"),
            std::string::npos);

  // The previews are renamed (their folder is the writer's), their bytes the same.
  std::map<std::string, int> previews;
  for (const auto& [name, text] : out.text)
    if (name.starts_with("xl/media/kept")) previews[text] += 1;
  EXPECT_EQ(previews.size(), 2u);
  EXPECT_EQ(previews.count(in["xl/media/preview1.png"]), 1u);
  EXPECT_EQ(previews.count(in["xl/media/preview2.png"]), 1u);

  // The sheet keeps its objects' elements with their shape ids and rewritten relationship ids,
  // and the formulas that name the linked workbook with their saved values.
  const std::string& sheet = out["xl/worksheets/sheet1.xml"];
  EXPECT_EQ(count_of(sheet, "<oleObject progId=\"Excel.Sheet.12\""), 4u);  // choices and fallbacks
  EXPECT_NE(sheet.find("<control shapeId=\"1027\""), std::string::npos);
  EXPECT_NE(sheet.find("<c r=\"C2\"><f>[1]Prices!B2</f><v>42</v></c>"), std::string::npos);
  EXPECT_NE(sheet.find("<c r=\"C3\"><f>[1]Prices!B3*2</f><v>17</v></c>"), std::string::npos);
  const auto legacy = sheet.find("<legacyDrawing r:id=\"");
  ASSERT_NE(legacy, std::string::npos);
  EXPECT_LT(legacy, sheet.find("<mc:AlternateContent"));
  EXPECT_NE(out["xl/workbook.xml"].find("<externalReferences"), std::string::npos);

  // The drawing's shapes keep their ids and their preview relationships.
  std::string vml_name;
  for (const auto& [name, text] : out.text)
    if (name.ends_with(".vml")) vml_name = name;
  ASSERT_FALSE(vml_name.empty());
  const std::string& vml = out[vml_name];
  for (const char* id : {"_x0000_s1025", "_x0000_s1026", "_x0000_s1027"})
    EXPECT_NE(vml.find(id), std::string::npos) << id;
  EXPECT_NE(vml.find("data=\"1\""), std::string::npos);
  const std::string vml_rels = out[pt::rels_part_name(vml_name)];
  EXPECT_EQ(count_of(vml_rels, "Target=\"/xl/media/kept"), 2u) << vml_rels;

  // One picture shown by three anchors is one media file.
  std::size_t media = 0;
  for (const auto& [name, text] : out.text)
    if (name.starts_with("xl/media/image")) {
      ++media;
      EXPECT_EQ(text, in["xl/media/shared.png"]);
    }
  EXPECT_EQ(media, 1u);
  std::string drawing_rels;
  for (const auto& [name, text] : out.text)
    if (name.starts_with("xl/drawings/_rels/drawing")) drawing_rels += text;
  EXPECT_EQ(count_of(drawing_rels, "/image\""), 1u) << drawing_rels;
  EXPECT_EQ(cellwright_xlsx::write::left_out(r.workbook, XlsxKind::Xlsm),
            cellwright_xlsx::DroppedObjects{});
}

// Read again by us, the saved file holds what the original held, macros included; saved as
// .xlsx, only the macros are left out, and the save knows it.
TEST_F(KeptObjects, ASavedFileReadsLikeTheOriginalAndXlsxLacksOnlyTheMacros) {
  auto r = read();
  const auto saved = write(r.workbook, XlsxKind::Xlsm);
  auto again = cellwright_xlsx::read::read_xlsx(saved);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->warnings.empty());
  EXPECT_EQ(again->workbook.vba_project, r.workbook.vba_project);
  const auto* kept = again->workbook.sheets[0]->kept.get();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->embedded_count, 2u);
  EXPECT_EQ(kept->control_count, 1u);
  EXPECT_EQ(kept->anchor_last_row, 8u);
  EXPECT_EQ(kept->anchor_last_col, 11u);

  const auto plain = write_check::unzip(write(r.workbook, XlsxKind::Xlsx));
  for (const auto& [name, text] : plain.text) EXPECT_EQ(name.find("vbaProject"), std::string::npos);
  EXPECT_EQ(plain["xl/_rels/workbook.xml.rels"].find("vbaProject"), std::string::npos);
  EXPECT_TRUE(plain.has("xl/ctrlProps/ctrlProp1.xml"));
  cellwright_xlsx::DroppedObjects macros;
  macros.macros = 1;
  EXPECT_EQ(cellwright_xlsx::write::left_out(r.workbook, XlsxKind::Xlsx), macros);
  EXPECT_EQ(cellwright_xlsx::write::left_out(r.workbook, XlsxKind::Xltm),
            cellwright_xlsx::DroppedObjects{});
}

// Rows inserted above the objects move the cells under them: the objects, their parts and
// their drawing are left out, the save counts them, and everything else stays.
TEST_F(KeptObjects, ObjectsWhoseCellsMovedAreLeftOutAndCounted) {
  auto r = read();
  auto& wb = r.workbook;
  auto moved = std::make_shared<Preserved>(*wb.sheets[0]->kept);
  moved->anchors_moved = true;
  wb.sheet_mut(0)->kept = moved;
  const auto out = write_check::unzip(write(wb, XlsxKind::Xlsm));
  EXPECT_TRUE(bad_xml(out).empty());
  for (const auto& [name, text] : out.text) {
    EXPECT_FALSE(name.starts_with("xl/embeddings/")) << name;
    EXPECT_FALSE(name.starts_with("xl/ctrlProps/")) << name;
    EXPECT_FALSE(name.ends_with(".vml")) << name;
    EXPECT_FALSE(name.starts_with("xl/media/kept")) << name;
  }
  const std::string& sheet = out["xl/worksheets/sheet1.xml"];
  EXPECT_EQ(sheet.find("oleObject"), std::string::npos);
  EXPECT_EQ(sheet.find("legacyDrawing"), std::string::npos);
  EXPECT_EQ(out["xl/worksheets/_rels/sheet1.xml.rels"].find("ctrlProp"), std::string::npos);
  EXPECT_TRUE(out.has("xl/vbaProject.bin"));
  EXPECT_TRUE(out.has("xl/externalLinks/externalLink1.xml"));
  cellwright_xlsx::DroppedObjects expected;
  expected.embedded_objects = 2;
  expected.form_controls = 1;
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb, XlsxKind::Xlsm), expected);
  EXPECT_EQ(expected.describe(), "2 embedded documents and 1 form control");
}

// Notes added to the sheet share its drawing with the kept shapes: one drawing, the notes'
// shapes in a block of their own, the kept shapes' ids and previews as they were.
TEST_F(KeptObjects, NotesJoinTheKeptShapesInOneDrawing) {
  auto r = read();
  cellwright_model::features::Comment note;
  note.author = "Ann";
  note.text = "check the link";
  r.workbook.sheet_mut(0)->comments[{1, 2}] = note;
  const auto out = write_check::unzip(write(r.workbook, XlsxKind::Xlsm));
  EXPECT_TRUE(bad_xml(out).empty());
  std::vector<std::string> vmls;
  for (const auto& [name, text] : out.text)
    if (name.ends_with(".vml")) vmls.push_back(name);
  ASSERT_EQ(vmls.size(), 1u);
  const std::string& vml = out[vmls[0]];
  EXPECT_EQ(count_of(vml, "ObjectType=\"Note\""), 1u);
  EXPECT_NE(vml.find("_x0000_s1027"), std::string::npos);
  EXPECT_NE(vml.find("<o:idmap v:ext=\"edit\" data=\"2,1\"/>"), std::string::npos) << vml;
  EXPECT_NE(vml.find("id=\"_x0000_s2049\""), std::string::npos);
  EXPECT_EQ(count_of(vml, "<v:shapetype id=\"_x0000_t202\""), 1u);
  EXPECT_EQ(count_of(out[pt::rels_part_name(vmls[0])], "/image\""), 2u);
  EXPECT_EQ(count_of(out["xl/worksheets/sheet1.xml"], "<legacyDrawing "), 1u);
}

TEST_F(KeptObjects, LibreOfficeFindsTheSameValuesMacrosObjectsAndControls) {
  if (!have("command -v soffice") || !have("/usr/bin/python3 -c 'import uno'"))
    GTEST_SKIP() << "LibreOffice with python3-uno is not installed";
  auto r = read();
  const fs::path saved = spit(dir.path / "saved.xlsm", write(r.workbook, XlsxKind::Xlsm));
  const fs::path plain = spit(dir.path / "saved.xlsx", write(r.workbook, XlsxKind::Xlsx));
  cellwright_model::features::Comment note;
  note.author = "Ann";
  note.text = "check the link";
  r.workbook.sheet_mut(0)->comments[{3, 0}] = note;
  const fs::path noted = spit(dir.path / "noted.xlsm", write(r.workbook, XlsxKind::Xlsm));
  const std::string out =
      run("timeout 300 /usr/bin/python3 " + (tools_dir() / "lo_objects.py").string() + " " +
          (dir.path / "profile").string() + " " + original.string() + " " + saved.string() + " " +
          plain.string() + " " + noted.string());
  std::istringstream lines(out);
  std::vector<std::string> listed;
  for (std::string line; std::getline(lines, line);) listed.push_back(line);
  ASSERT_EQ(listed.size(), 4u) << out;
  const std::string& before = listed[0];
  EXPECT_EQ(listed[1], before);
  // Not equal by both being empty: the macro module, the check box, the previews and the three
  // pictures are there.
  const std::string module =
      "\"macros\": {\"VBAProject\": {\"Module1\": \"Rem Attribute VBA_ModuleType=VBAModule";
  EXPECT_NE(before.find(module), std::string::npos) << before;
  EXPECT_NE(before.find("[\"ControlShape\", \"Check Box 1\", 1]"), std::string::npos) << before;
  EXPECT_EQ(count_of(before, "GraphicObjectShape"), 5u) << before;
  EXPECT_NE(before.find("[1, 2, \"42\", \"='file://"), std::string::npos) << before;
  // As .xlsx: everything but the macros.
  const auto after_macros = [](const std::string& line) {
    return line.substr(line.find("\"sheets\""));
  };
  EXPECT_NE(listed[2].find("\"macros\": {}"), std::string::npos) << listed[2];
  EXPECT_EQ(after_macros(listed[2]), after_macros(before));
  // With a note beside them: the same macros, control and pictures, and the note.
  EXPECT_NE(listed[3].find(module), std::string::npos) << listed[3];
  EXPECT_NE(listed[3].find("[\"ControlShape\", \"Check Box 1\", 1]"), std::string::npos)
      << listed[3];
  EXPECT_EQ(count_of(listed[3], "GraphicObjectShape"), 5u) << listed[3];
  EXPECT_NE(listed[3].find("\"notes\": [[3, 0, \"check the link\"]]"), std::string::npos)
      << listed[3];
}

}  // namespace objects_round_trip_test

namespace objects_round_trip_test {

// The legacy drawing cut into the shapes the model does not draw: the notes' shapes are left
// to the model, every other shape and shape type is kept with its block; a drawing in other
// prefixes, or one that does not end, keeps nothing.
TEST(KeptVml, ShapesOtherThanNotesAreKeptWithTheirBlocks) {
  const std::string head =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x='urn:schemas-microsoft-com:office:excel'>";
  const std::string note =
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\">"
      "<x:Anchor>1, 15, 0, 2, 3, 15, 4, 16</x:Anchor></x:ClientData></v:shape>";
  const std::string box =
      "<v:shape id=\"_x0000_s3073\" type=\"#_x0000_t201\"><v:textbox><div>Box<br></div>"
      "</v:textbox><x:ClientData ObjectType=\"Checkbox\"><x:Anchor>\n 2, 0, 30, 0, 4, 0, 31, "
      "5</x:Anchor></x:ClientData></v:shape>";
  const std::string type = "<v:shapetype id=\"_x0000_t201\" o:spt=\"201\"/>";
  auto v = pt::vml_shapes(head +
                          "<o:shapelayout v:ext=\"edit\"><o:idmap data=\"1,3\"/>"
                          "</o:shapelayout><!-- a comment -->" +
                          type + note + box + "</xml>");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->shapes, box);
  ASSERT_EQ(v->types.size(), 1u);
  EXPECT_EQ(v->types[0].name, "_x0000_t201");
  EXPECT_EQ(v->blocks, std::vector<std::uint32_t>{3});
  EXPECT_EQ(pt::vml_extent(v->shapes), std::make_pair(31u, 4u));

  const std::vector<std::string> refused = {
      // Another prefix for the shapes' namespace.
      "<xml xmlns:w=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
          box + "</xml>",
      head + box,                           // never closed
      head + "<v:shape id=\"_x0000_s1\">",  // a shape that does not end
      "not a drawing", std::string("\xFF") + head + "</xml>"};
  for (const auto& text : refused) EXPECT_FALSE(pt::vml_shapes(text)) << text;
}

TEST(KeptVml, KeptShapesJoinTheNotesDrawing) {
  cellwright_model::preserved::PreservedVml v;
  v.types = {{"_x0000_t202", "<v:shapetype id=\"_x0000_t202\"/>"},
             {"_x0000_t75", "<v:shapetype id=\"_x0000_t75\"/>"}};
  v.shapes = "<v:shape id=\"_x0000_s1025\"/>";
  v.blocks = {1};
  const std::string notes =
      "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"2\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\" o:spt=\"202\"/><v:shape id=\"_x0000_s2049\"/></xml>";
  EXPECT_EQ(pt::merge_vml(notes, v),
            "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"2,1\"/>"
            "</o:shapelayout><v:shapetype id=\"_x0000_t202\" o:spt=\"202\"/>"
            "<v:shape id=\"_x0000_s2049\"/><v:shapetype id=\"_x0000_t75\"/>"
            "<v:shape id=\"_x0000_s1025\"/></xml>");
  EXPECT_EQ(pt::vml_drawing(v),
            "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
            "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
            "<o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\"/>"
            "<v:shapetype id=\"_x0000_t75\"/><v:shape id=\"_x0000_s1025\"/></xml>");
}

// One media file per distinct picture, however many anchors on however many sheets show it,
// whether the anchors share the bytes or hold equal copies.
TEST(KeptMedia, OneFilePerDistinctPicture) {
  cellwright_model::workbook::Workbook wb;
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(std::string("Two")));
  cellwright_model::features::Image a;
  a.data = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1};
  a.mime = "image/png";
  cellwright_model::features::Image copy = a;
  copy.data = std::vector<std::uint8_t>(a.data.begin(), a.data.end());  // equal, not shared
  cellwright_model::features::Image other = a;
  other.data = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 2};
  wb.sheet_mut(0)->images = {a, a, copy, other};
  wb.sheet_mut(1)->images = {a};
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const auto out = write_check::unzip(*bytes);
  std::vector<std::string> media;
  for (const auto& [name, text] : out.text)
    if (name.starts_with("xl/media/")) media.push_back(name);
  EXPECT_EQ(media, (std::vector<std::string>{"xl/media/image1.png", "xl/media/image2.png"}));
  EXPECT_EQ(count_of(out["xl/drawings/_rels/drawing1.xml.rels"], "<Relationship "), 2u);
  EXPECT_NE(out["xl/drawings/_rels/drawing2.xml.rels"].find("../media/image1.png"),
            std::string::npos);
  EXPECT_EQ(count_of(out["xl/drawings/drawing1.xml"], "<xdr:pic>"), 4u);
}

}  // namespace objects_round_trip_test

namespace objects_round_trip_test {

// A package with a link to another workbook and the given cells on its one sheet.
cellwright_xlsx::package::Bytes linked_book(const std::string& cells, bool with_types = true) {
  const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  test_package::Parts parts = {
      {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + r +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
           r +
           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets><externalReferences>"
           "<externalReference r:id=\"rId2\"/></externalReferences></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + r +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + r +
           "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           cells + "</sheetData></worksheet>"},
      {"xl/externalLinks/externalLink1.xml",
       "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"" +
           r + "\"><externalBook r:id=\"rId1\"/></externalLink>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + r +
           "/externalLinkPath\" Target=\"file:///srv/prices.xlsx\" TargetMode=\"External\"/>"
           "</Relationships>"}};
  if (with_types)
    parts.push_back(
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/externalLinks/externalLink1.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+"
         "xml\"/></Types>"});
  return test_package::zip(parts);
}

// Followers of a shared formula that names another workbook get their own references, as the
// master moved to their cells; their saved values stay what they show. A link whose target is
// a URL is kept as it is written.
TEST(KeptLinks, SharedFormulasNamingAnotherWorkbookKeepTheirOwnReferences) {
  const auto bytes = linked_book(
      "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:B3\" si=\"0\">[1]P!B2+$C$1+'[1]Q 1'!A$1"
      "</f><v>1</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row><row r=\"3\">"
      "<c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>3</v></c></row>");
  auto r = cellwright_xlsx::read::read_xlsx(bytes);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->warnings.empty()) << r->warnings.front();
  const auto& sh = *r->workbook.sheets[0];
  const auto text = [&](std::uint32_t row, std::uint32_t col) {
    const auto* c = sh.cells.get(row, col);
    return c && c->formula ? c->formula->text() : std::string("<none>");
  };
  EXPECT_EQ(text(1, 0), "[1]P!B2+$C$1+'[1]Q 1'!A$1");
  EXPECT_EQ(text(1, 1), "[1]P!C2+$C$1+'[1]Q 1'!B$1");
  EXPECT_EQ(text(2, 0), "[1]P!B3+$C$1+'[1]Q 1'!A$1");
  EXPECT_EQ(sh.value(2, 0), cellwright_core::value::Value::number(3));
  const auto out =
      write_check::unzip(*cellwright_xlsx::write::write_xlsx(r->workbook, XlsxKind::Xlsx));
  EXPECT_NE(out["xl/externalLinks/_rels/externalLink1.xml.rels"].find(
                "Target=\"file:///srv/prices.xlsx\" TargetMode=\"External\""),
            std::string::npos);
  EXPECT_NE(out["xl/worksheets/sheet1.xml"].find("<f>[1]P!C2+$C$1+'[1]Q 1'!B$1</f><v>2</v>"),
            std::string::npos);

  // Without the package's content types nothing can be kept: the link goes, said at open and
  // counted, and its formulas keep their values.
  auto bare = cellwright_xlsx::read::read_xlsx(
      linked_book("<row r=\"2\"><c r=\"A2\"><f>[1]P!B2</f><v>7</v></c></row>", false));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->dropped.external_links, 1u);
  EXPECT_FALSE(bare->workbook.kept);
  EXPECT_FALSE(bare->workbook.sheets[0]->cells.get(1, 0)->formula);
}

// An array formula naming another workbook cannot compute here: its block keeps the values it
// was saved with, and a save writes it back over that block, a dynamic array as one.
TEST(KeptLinks, ArrayFormulasNamingAnotherWorkbookKeepTheirBlocks) {
  const auto bytes = linked_book(
      "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A3\">'[1]Q 1'!A1:A3+1</f><v>2</v></c>"
      "<c r=\"B1\" cm=\"1\"><f t=\"array\" ref=\"B1:B2\">[1]P!B1:B2*2</f><v>10</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>20</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><v>4</v></c></row>");
  auto r = cellwright_xlsx::read::read_xlsx(bytes);
  ASSERT_TRUE(r);
  const auto& sh = *r->workbook.sheets[0];
  using cellwright_core::value::Value;
  const struct {
    std::uint32_t row, col;
    double value;
  } block[] = {{0, 0, 2}, {1, 0, 3}, {2, 0, 4}, {0, 1, 10}, {1, 1, 20}};
  for (const auto& b : block)
    EXPECT_EQ(sh.value(b.row, b.col), Value::number(b.value)) << b.row << "," << b.col;
  const auto out =
      write_check::unzip(*cellwright_xlsx::write::write_xlsx(r->workbook, XlsxKind::Xlsx));
  const std::string& sheet = out["xl/worksheets/sheet1.xml"];
  for (const char* cell :
       {"<c r=\"A1\"><f t=\"array\" ref=\"A1:A3\">'[1]Q 1'!A1:A3+1</f><v>2</v>",
        "<c r=\"B1\" cm=\"1\"><f t=\"array\" ref=\"B1:B2\">[1]P!B1:B2*2</f>",
        "<c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>20</v></c>", "<c r=\"A3\"><v>4</v></c>"})
    EXPECT_NE(sheet.find(cell), std::string::npos) << cell << " in " << sheet;
}

}  // namespace objects_round_trip_test

namespace objects_round_trip_test {

// A macro project the model holds without its kept parts (read from a JSON workbook) goes into
// a macro-enabled package as the usual part; kept parts that no longer hold the model's
// project are not written.
TEST(KeptMacros, AProjectOnlyTheModelHoldsIsWrittenAsTheUsualPart) {
  cellwright_model::workbook::Workbook wb;
  wb.vba_project = std::vector<std::uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0, 1, 2};
  auto stale = std::make_shared<Preserved>();
  stale->macro_rels = {{"rId9", "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
                        "xl/vbaProject.bin", false}};
  cellwright_model::preserved::PreservedPart old;
  old.name = "xl/vbaProject.bin";
  old.content_type = "application/vnd.ms-office.vbaProject";
  old.data = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{9, 9});
  stale->macro_parts = {old};
  for (const auto& kept : {std::shared_ptr<Preserved>(), stale}) {
    wb.kept = kept;
    auto bytes = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsm);
    ASSERT_TRUE(bytes);
    const auto out = write_check::unzip(*bytes);
    EXPECT_EQ(out["xl/vbaProject.bin"], std::string("\xD0\xCF\x11\xE0\0\1\2", 7));
    EXPECT_NE(
        out["[Content_Types].xml"].find("<Override PartName=\"/xl/vbaProject.bin\" "
                                        "ContentType=\"application/vnd.ms-office.vbaProject\"/>"),
        std::string::npos);
    EXPECT_NE(out["xl/_rels/workbook.xml.rels"].find(
                  "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
                  "Target=\"/xl/vbaProject.bin\""),
              std::string::npos);
    EXPECT_EQ(count_of(out["xl/_rels/workbook.xml.rels"], "vbaProject"), 2u);  // type and target
  }
  EXPECT_FALSE(write_check::unzip(*cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx))
                   .has("xl/vbaProject.bin"));
}

}  // namespace objects_round_trip_test
