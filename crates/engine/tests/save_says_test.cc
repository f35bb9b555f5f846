// What each save says: for every kind of content a save still cannot keep, the open answer
// (when the read dropped it), the save's answer, its alert and its journal line name it; a
// save that keeps everything says nothing. And a save never opens another file than the one
// it writes: not the workbooks the links name, not the folder's other files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cellwright_xlsx/package.h"
#include "engine_fixture.h"

namespace save_says_test {

using namespace cellwright_engine;
using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;

// The common prefix of the relationship types; the helpers add the kind, as in kRel +
// "/worksheet". The relationships Microsoft defined later have other addresses and are written out
// where they are used.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A file inside the package. `name` is its path without a leading slash, which Package::bytes()
// adds where the content types need it. With an empty `content_type` the part is stored but gets
// no entry of its own there.
struct Part {
  std::string name, content_type, bytes;
};
// `target` is relative to the folder of the part that owns the relationship, or with `external` a
// file outside the package.
struct Rel {
  std::string id, type, target;
  bool external = false;
};

// The strings go into the XML as they are, so ids and targets must not hold characters that XML
// reserves.
std::string rels_xml(const std::vector<Rel>& rels) {
  std::string s =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Rel& r : rels)
    s += "<Relationship Id=\"" + r.id + "\" Type=\"" + r.type + "\" Target=\"" + r.target + "\"" +
         (r.external ? " TargetMode=\"External\"" : "") + "/>";
  return s + "</Relationships>";
}

// A one-sheet package: the sheet's cells and elements after them, its relationships, the
// workbook's own extra relationships and elements after "sheets", and extra parts.
struct Package {
  // The default cells are A1 = 1, B1 = 2, A2 = 3 and B2 = 4. The charts, sparklines and data bars
  // below refer to these cells of the sheet "Data".
  std::string sheet_data =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row><row r=\"2\"><c "
      "r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c></row>";
  std::string sheet_head;  // the sheet's elements before its cells
  // What follows the cells: drawings, controls, conditional formats and the extension list. The
  // helpers assign it whole, so two of them that both set it cannot be combined.
  std::string sheet_tail;
  // When this is empty the sheet gets no relationships part at all.
  std::vector<Rel> sheet_rels;
  // Added after the worksheet's own relationship, so their ids must not be rId1.
  std::vector<Rel> workbook_rels;
  // An entry here needs a sheetId other than 1 and a relationship id that `workbook_rels` defines.
  std::string more_sheets;  // "sheet" entries after the worksheet's
  std::string workbook_head;  // the workbook's elements before "sheets"
  std::string workbook_tail;
  std::vector<Part> parts;
  // The content type of the workbook part is what marks a package as holding macros; the name of
  // the file does not enter into it here.
  std::string main_type =
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

  // Assembles the zip in memory: content types, root relationships, workbook, sheet, then the
  // extra parts. The XML is built by joining strings, so a test can give content that a writer of
  // well-formed workbooks would not produce.
  std::string bytes() const {
    std::string types =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
        main_type + "\"/>";
    // Parts without a content type are passed over. The relationship parts among them are covered
    // by the Default entry for "rels".
    for (const Part& p : parts)
      if (!p.content_type.empty())
        types += "<Override PartName=\"/" + p.name + "\" ContentType=\"" + p.content_type + "\"/>";
    // The worksheet comes first and holds rId1, which the "sheets" element below names.
    std::vector<Rel> wb = {{"rId1", kRel + "/worksheet", "worksheets/sheet1.xml"}};
    wb.insert(wb.end(), workbook_rels.begin(), workbook_rels.end());
    cellwright_xlsx::package::ZipOut z;
    (void)z.add("[Content_Types].xml", types + "</Types>");
    (void)z.add("_rels/.rels", rels_xml({{"rId1", kRel + "/officeDocument", "xl/workbook.xml"}}));
    (void)z.add("xl/workbook.xml",
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"" +
                    kRel + "\">" + workbook_head +
                    "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>" + more_sheets +
                    "</sheets>" + workbook_tail + "</workbook>");
    (void)z.add("xl/_rels/workbook.xml.rels", rels_xml(wb));
    (void)z.add("xl/worksheets/sheet1.xml",
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"" +
                    kRel + "\">" + sheet_head + "<sheetData>" + sheet_data + "</sheetData>" +
                    sheet_tail + "</worksheet>");
    if (!sheet_rels.empty())
      (void)z.add("xl/worksheets/_rels/sheet1.xml.rels", rels_xml(sheet_rels));
    for (const Part& p : parts) (void)z.add(p.name, p.bytes);
    // finish() is called on an rvalue and uses the archive up, so the parts must have been added
    // by now.
    auto b = std::move(z).finish().value();
    return std::string(b.begin(), b.end());
  }
};

// The main content type and the project part go together: the first says the workbook may hold
// macros, the second is the project. The project must stay the first part, since a test compares
// parts[0] with what a save wrote.
Package with_macros() {
  Package p;
  p.main_type = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
  p.workbook_rels = {{"rIdV", "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
                      "vbaProject.bin"}};
  // The length is given because the bytes are not text: eight escaped bytes and the twelve of "
  // macro bytes" make 20.
  p.parts = {{"xl/vbaProject.bin", "application/vnd.ms-office.vbaProject",
              std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 macro bytes", 20)}};
  return p;
}

// The object on the sheet, the relationship rIdO and the part under xl/embeddings form one chain.
// The target starts with "../" because the sheet lives in xl/worksheets. The object has no anchor
// of its own here.
Package with_embedded() {
  Package p;
  p.sheet_tail =
      "<oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rIdO\"/></oleObjects>";
  p.sheet_rels = {{"rIdO", kRel + "/oleObject", "../embeddings/oleObject1.bin"}};
  p.parts = {{"xl/embeddings/oleObject1.bin",
              "application/vnd.openxmlformats-officedocument.oleObject", "embedded bytes"}};
  return p;
}

// The workbook links another workbook through an empty external link part.
void add_external_link(Package& p) {
  // This and the relationships are assigned, not appended, so whatever the package had in
  // `workbook_tail` and `workbook_rels` is replaced. The part is appended and leaves the others in
  // place.
  p.workbook_tail = "<externalReferences><externalReference r:id=\"rIdL\"/></externalReferences>";
  p.workbook_rels = {{"rIdL", kRel + "/externalLink", "externalLinks/externalLink1.xml"}};
  p.parts.push_back(
      {"xl/externalLinks/externalLink1.xml",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml",
       "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"});
}

// The two can be combined because the embedded document uses the sheet's fields and the link the
// workbook's.
Package with_embedded_and_link() {
  Package p = with_embedded();
  add_external_link(p);
  return p;
}

// The sheet's window as the view element gives it.
Package with_pane(const std::string& pane) {
  Package p;
  // The view belongs before the cells, hence the head and not the tail. Whether the pane is a
  // split or a freeze is decided by the `state` attribute of the element passed in.
  p.sheet_head =
      "<sheetViews><sheetView workbookViewId=\"0\">" + pane + "</sheetView></sheetViews>";
  return p;
}

// A second sheet of a kind other than worksheet, under `folder` with the relationship `type`.
Package with_other_sheet(const std::string& type, const std::string& folder,
                         const std::string& root, const std::string& content_type) {
  Package p;
  // The entry in the workbook looks like a worksheet's. What makes the sheet another kind is the
  // type of the relationship rIdX, and the root element and content type of the part agree with
  // it.
  p.more_sheets = "<sheet name=\"Other\" sheetId=\"2\" r:id=\"rIdX\"/>";
  // The target is relative to xl/, while the name of the part below is the full path, so `folder`
  // must be the same in both.
  p.workbook_rels = {{"rIdX", type, folder + "/sheet2.xml"}};
  p.parts = {
      {"xl/" + folder + "/sheet2.xml", content_type,
       "<" + root + " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}};
  return p;
}

// Cell A1 shows the one shared text `si`.
Package with_shared_text(const std::string& si) {
  Package p;
  // With t="s" the value is an index into the shared strings, so 0 picks the first and only "si"
  // element.
  p.sheet_data = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
  p.workbook_rels = {{"rIdS", kRel + "/sharedStrings", "sharedStrings.xml"}};
  p.parts = {{"xl/sharedStrings.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
              "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si>" + si +
                  "</si></sst>"}};
  return p;
}

// A note on A1 by Ann whose text is the runs `runs`.
Package with_note(const std::string& runs) {
  Package p;
  // From xl/worksheets the target leads to xl/comments1.xml. The link from sheet to note is this
  // relationship alone; the sheet's own XML does not mention it.
  p.sheet_rels = {{"rIdN", kRel + "/comments", "../comments1.xml"}};
  p.parts = {{"xl/comments1.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
              "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<authors><author>Ann</author></authors><commentList><comment ref=\"A1\" "
              "authorId=\"0\"><text>" +
                  runs + "</text></comment></commentList></comments>"}};
  return p;
}

// A note on A1 in the notes drawing as `style` and `fill` give its box.
Package with_note_box(const std::string& style, const std::string& fill) {
  // The text of the note comes from the comments part, and the drawing added here gives just the
  // box it is shown in.
  Package p = with_note("<r><t>Mind this</t></r>");
  p.sheet_tail = "<legacyDrawing r:id=\"rIdV\"/>";
  // Appended, because with_note() has already put the relationship to the comments there.
  p.sheet_rels.push_back({"rIdV", kRel + "/vmlDrawing", "../drawings/vmlDrawing1.vml"});
  // Row 0 and Column 0 in the client data tie the shape to cell A1, the cell the note is on. The
  // style and the fill colour are the two things the cases vary.
  p.parts.push_back(
      {"xl/drawings/vmlDrawing1.vml", "",
       "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:"
       "office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape id=\"_x0000_s1025\" "
       "type=\"#_x0000_t202\" style=\"" +
           style + "\" fillcolor=\"" + fill +
           "\"><v:textbox/><x:ClientData ObjectType=\"Note\"><x:Anchor>1, 15, 0, 2, 3, 15, 4, "
           "16</x:Anchor><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData></v:shape></xml>"});
  return p;
}

// A drawing on the sheet whose root holds `anchors`.
Package with_drawing(const std::string& anchors) {
  Package p;
  // The drawing is reached through rIdD, and the relationship takes the sheet to
  // xl/drawings/drawing1.xml.
  p.sheet_tail = "<drawing r:id=\"rIdD\"/>";
  p.sheet_rels = {{"rIdD", kRel + "/drawing", "../drawings/drawing1.xml"}};
  // The root declares the compatibility and the 2010 drawing namespaces as well, since the ink
  // cases pass anchors that use their prefixes.
  p.parts = {
      {"xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
       "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
       "main\" xmlns:r=\"" +
           kRel +
           "\" xmlns:mc=\"http://schemas.openxmlformats.org/"
           "markup-compatibility/2006\" xmlns:xdr14=\"http://schemas.microsoft.com/office/excel/"
           "2010/spreadsheetDrawing\">" +
           anchors + "</xdr:wsDr>"}};
  return p;
}

// An anchor over D4:F8 holding `object`.
std::string anchor_of(const std::string& object) {
  // Columns and rows in an anchor count from 0: column 3 and row 3 are D4, and column 5 and row 7
  // are F8.
  return "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0"
         "</xdr:colOff><xdr:row>3</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>"
         "5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>7</xdr:row><xdr:rowOff>0</xdr:rowOff>"
         "</xdr:to>" +
         object + "<xdr:clientData/></xdr:twoCellAnchor>";
}

// Pen strokes as Excel writes them: their own part in the choice, a picture of them as the
// fallback.
const std::string kInk = "<xdr14:contentPart bwMode=\"auto\" r:id=\"rIdI\"/>";
// The fallback is a complete picture, so a reader that took this branch, or both, would show the
// strokes as a picture instead of reporting them as ink.
const std::string kInkPicture =
    "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"Ink 1\"/><xdr:cNvPicPr/></xdr:nvPicPr>"
    "<xdr:blipFill><a:blip r:embed=\"rIdP\"/></xdr:blipFill><xdr:spPr/></xdr:pic>";

Package with_activex() {
  Package p;
  p.sheet_tail = "<controls><control shapeId=\"1025\" r:id=\"rIdC\" name=\"Button\"/></controls>";
  p.sheet_rels = {{"rIdC", kRel + "/control", "../activeX/activeX1.xml"}};
  p.parts = {{"xl/activeX/activeX1.xml", "application/vnd.ms-office.activeX+xml", "<ax/>"}};
  return p;
}

// The workbook names rIdGone, and no relationship has that id, so the link leads nowhere. The
// package is otherwise complete.
Package with_broken_link() {
  Package p;
  p.workbook_tail =
      "<externalReferences><externalReference r:id=\"rIdGone\"/></externalReferences>";
  return p;
}

// The chart part of drawing1, its plot area holding `plot`, with the drawing's relationship
// that names it.
std::vector<Part> drawn_chart(const std::string& plot) {
  // The order of the two parts matters to with_chart(), which puts them after the drawing, and
  // through it to with_chartex(), which replaces them by index.
  return {{"xl/drawings/_rels/drawing1.xml.rels", "",
           rels_xml({{"rId1", kRel + "/chart", "../charts/chart1.xml"}})},
          {"xl/charts/chart1.xml",
           "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
           "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
           "<c:chart><c:plotArea>" +
               plot + "</c:plotArea></c:chart></c:chartSpace>"}};
}

// A chart sheet after the worksheet whose chart's series has the formula `f`.
Package with_chart_sheet(const std::string& f) {
  // The formula is pasted into the chart unchecked. One test passes a formula that cannot be
  // parsed, to see what a rename does with it.
  Package p;
  p.more_sheets = "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rIdS\"/>";
  p.workbook_rels = {{"rIdS", kRel + "/chartsheet", "chartsheets/sheet1.xml"}};
  const std::string ml = "application/vnd.openxmlformats-officedocument.";
  // The chain has four links: chart sheet, its relationships, drawing, chart. The drawing's root
  // is empty, so the chart is found here through the relationships and not through an anchor.
  p.parts = {
      {"xl/chartsheets/sheet1.xml", ml + "spreadsheetml.chartsheet+xml",
       "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"" +
           kRel + "\"><drawing r:id=\"rId1\"/></chartsheet>"},
      {"xl/chartsheets/_rels/sheet1.xml.rels", "",
       rels_xml({{"rId1", kRel + "/drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", ml + "drawing+xml", "<wsDr/>"}};
  // drawn_chart() returns a temporary, which the range-for keeps alive, so its parts can be moved
  // out of it.
  for (Part& part :
       drawn_chart("<c:barChart><c:ser><c:val><c:numRef><c:f>" + f +
                   "</c:f></c:numRef></c:val></c:ser></c:barChart>"))
    p.parts.push_back(std::move(part));
  return p;
}

// A worksheet chart whose plot area holds `plot`, anchored over D2:H12.
Package with_chart(const std::string& plot) {
  Package p;
  p.sheet_tail = "<drawing r:id=\"rIdD\"/>";
  p.sheet_rels = {{"rIdD", kRel + "/drawing", "../drawings/drawing1.xml"}};
  const std::string ml = "application/vnd.openxmlformats-officedocument.";
  // The drawing must stay the first part, since with_chartex() edits parts[0]. Its anchor runs
  // from column 3, row 1 to column 7, row 11, counted from 0, which is D2 to H12. The frame names
  // the chart by rId1, the id drawn_chart() defines.
  p.parts = {
      {"xl/drawings/drawing1.xml", ml + "drawing+xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
           kRel +
           "\"><xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff>"
           "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>7</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>11</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
           "<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/>"
           "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
           "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId1\"/>"
           "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>"
           "</xdr:wsDr>"}};
  for (Part& part : drawn_chart(plot)) p.parts.push_back(std::move(part));
  return p;
}

// A worksheet's extended chart whose plot area region holds `region`, over the data of
// Data!A1:B2.
Package with_chartex(const std::string& region) {
  // The drawing of an ordinary chart, its frame naming the extended kind.
  Package p = with_chart("");
  // The address occurs twice in the drawing: as the uri of the graphic and as the namespace of the
  // chart element. The tail with the closing quote and the start of that element makes the search
  // hit the first.
  const std::string chart_uri = "http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart";
  // The text has to be there: for a position past the end, replace() throws. So a change of the
  // drawing in with_chart() cannot pass unnoticed here.
  p.parts[0].bytes.replace(p.parts[0].bytes.find(chart_uri), chart_uri.size(),
                           "http://schemas.microsoft.com/office/drawing/2014/chartex\"><c:chart");
  // The relationship gets the type of an extended chart and leads to a part of another name. Index
  // 1 is the relationships part that drawn_chart() returned first.
  p.parts[1] = {"xl/drawings/_rels/drawing1.xml.rels", "",
                rels_xml({{"rId1", "http://schemas.microsoft.com/office/2014/relationships/chartEx",
                           "../charts/chartEx1.xml"}})};
  // The chart's data stand apart from its series: the data block has id 0, and the series in
  // `region` name it by dataId 0.
  p.parts[2] = {
      "xl/charts/chartEx1.xml", "application/vnd.ms-office.chartex+xml",
      "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
      "<cx:chartData><cx:data id=\"0\"><cx:numDim type=\"val\"><cx:f>Data!$A$1:$B$2</cx:f>"
      "</cx:numDim></cx:data></cx:chartData><cx:chart><cx:plotArea><cx:plotAreaRegion>" +
          region + "</cx:plotAreaRegion></cx:plotArea></cx:chart></cx:chartSpace>"};
  return p;
}

// The table has no relationship to a cache and the workbook lists none, so there is nothing to
// rebuild it from.
Package with_pivot() {
  Package p;
  p.sheet_rels = {{"rIdP", kRel + "/pivotTable", "../pivotTables/pivotTable1.xml"}};
  p.parts = {{"xl/pivotTables/pivotTable1.xml", "", "<pivotTableDefinition/>"}};
  return p;
}

// Region and Sales on Data, and a PivotTable on them whose field Area groups the regions by
// hand, shown over Region.
// A data bar over A1:A2 whose main element has the attributes given and, with an extension
// element's attributes, the 2010 extension Excel writes beside it; then the extension's rules
// of its own.
// Sparkline groups as Excel writes them in the sheet's extension list, over A1:B1 and A2:B2.
// `groups` holds the "x14:sparklineGroup" elements; `line` makes one of a group's sparklines.
std::string spark_line(const std::string& source, const std::string& cell) {
  // The source range and the cell that shows the line are separate elements, both in the namespace
  // that with_sparklines() declares as "xm".
  return "<x14:sparkline><xm:f>" + source + "</xm:f><xm:sqref>" + cell +
         "</xm:sqref></x14:sparkline>";
}
// `attrs` is joined directly to the element's name, so when it has attributes it must begin with a
// space. The colours come before the sparklines, as the callers rely on.
std::string spark_group(const std::string& attrs, const std::string& colours,
                        const std::string& lines) {
  return "<x14:sparklineGroup" + attrs + ">" + colours + "<x14:sparklines>" + lines +
         "</x14:sparklines></x14:sparklineGroup>";
}
Package with_sparklines(const std::string& groups) {
  Package p;
  // The sparklines live in the sheet's extension list, not in an element of the main format. The
  // prefixes used by spark_group() and spark_line() are declared here.
  p.sheet_tail =
      "<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">" +
      groups + "</x14:sparklineGroups></ext></extLst>";
  return p;
}
// Every colour of a group in one colour, markers included, as a group made here has them.
const std::string kOneColour =
    "<x14:colorSeries rgb=\"FF376092\"/><x14:colorNegative rgb=\"FF376092\"/>"
    "<x14:colorAxis rgb=\"FF000000\"/><x14:colorMarkers rgb=\"FF376092\"/>"
    "<x14:colorFirst rgb=\"FF376092\"/><x14:colorLast rgb=\"FF376092\"/>"
    "<x14:colorHigh rgb=\"FF376092\"/><x14:colorLow rgb=\"FF376092\"/>";

Package with_data_bar(const std::string& main_attrs, std::optional<std::string> ext_attrs,
                      const std::string& more_ext_rules = "") {
  Package p;
  // Without a value there is no extension element, and the bar is as a program writes it that
  // knows just the main format. With one, the extension is written and the string gives its
  // attributes.
  const bool ext = ext_attrs.has_value();
  // The main rule carries an id inside its own extension list. The rule written further down has
  // the same id, and that is how the two halves of one data bar find each other.
  p.sheet_tail =
      "<conditionalFormatting sqref=\"A1:A2\"><cfRule type=\"dataBar\" priority=\"1\"><dataBar" +
      main_attrs +
      "><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar>" +
      (ext ? "<extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
             "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
             "<x14:id>{00000000-0000-0000-0000-000000000001}</x14:id></ext></extLst>"
           : "") +
      "</cfRule></conditionalFormatting>";
  // The sheet's extension list is needed for either reason: the other half of this bar, or rules
  // that exist in the extension alone, such as the newer icon sets.
  if (ext || !more_ext_rules.empty())
    p.sheet_tail +=
        "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" "
        "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
        "xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">"
        "<x14:conditionalFormattings>" +
        (ext ? "<x14:conditionalFormatting><x14:cfRule type=\"dataBar\" "
               "id=\"{00000000-0000-0000-0000-000000000001}\"><x14:dataBar" +
                   *ext_attrs +
                   "><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/></x14:dataBar>"
                   "</x14:cfRule><xm:sqref>A1:A2</xm:sqref></x14:conditionalFormatting>"
             : std::string()) +
        more_ext_rules + "</x14:conditionalFormattings></ext></extLst>";
  return p;
}

Package with_grouped_pivot() {
  Package p;
  // The cells are inline strings, so the package needs no shared strings part.
  p.sheet_data =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Region</t></is></c><c r=\"B1\" "
      "t=\"inlineStr\"><is><t>Sales</t></is></c></row><row r=\"2\"><c r=\"A2\" "
      "t=\"inlineStr\"><is><t>East</t></is></c><c r=\"B2\"><v>5</v></c></row>";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  p.sheet_rels = {{"rIdP", kRel + "/pivotTable", "../pivotTables/pivotTable1.xml"}};
  // The fields count from 0: Region is 0, Sales 1 and Area 2. Area is not a column of the source
  // (databaseField is 0) but groups field 0, putting the item East into Coast. The rows show field
  // 2, then field 0. with_region_pivot() relies on the order of these parts: the table first and
  // the cache third.
  p.parts = {
      {"xl/pivotTables/pivotTable1.xml", ml + "pivotTable+xml",
       "<pivotTableDefinition xmlns=\"" + main + "\" name=\"Areas\" cacheId=\"1\">"
       "<location ref=\"D3:E6\"/><pivotFields><pivotField axis=\"axisRow\"/><pivotField "
       "dataField=\"1\"/><pivotField axis=\"axisRow\"/></pivotFields><rowFields><field "
       "x=\"2\"/><field x=\"0\"/></rowFields><dataFields><dataField fld=\"1\"/></dataFields>"
       "</pivotTableDefinition>"},
      {"xl/pivotTables/_rels/pivotTable1.xml.rels", "",
       rels_xml({{"rId1", kRel + "/pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/pivotCache/pivotCacheDefinition1.xml", ml + "pivotCacheDefinition+xml",
       "<pivotCacheDefinition xmlns=\"" + main + "\"><cacheSource type=\"worksheet\">"
       "<worksheetSource ref=\"A1:B2\" sheet=\"Data\"/></cacheSource><cacheFields>"
       "<cacheField name=\"Region\"><sharedItems><s v=\"East\"/></sharedItems></cacheField>"
       "<cacheField name=\"Sales\"><sharedItems/></cacheField><cacheField name=\"Area\" "
       "databaseField=\"0\"><fieldGroup base=\"0\"><discretePr><x v=\"0\"/></discretePr>"
       "<groupItems><s v=\"Coast\"/></groupItems></fieldGroup></cacheField></cacheFields>"
       "</pivotCacheDefinition>"}};
  // The cache is reached by two paths: from the table through its relationships, and from the
  // workbook through cacheId 1 in the tail, which matches the cacheId of the table.
  p.workbook_rels = {{"rIdC", kRel + "/pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}};
  p.workbook_tail =
      "<pivotCaches><pivotCache cacheId=\"1\" r:id=\"rIdC\"/></pivotCaches>";
  return p;
}

// Region and Sales on Data, and a PivotTable "Sales" on them by region whose root has the
// attributes `root` and whose Region field `region`, the table's extension list `ext` after it.
Package with_region_pivot(const std::string& root, const std::string& region,
                          const std::string& ext = "") {
  // Starts from the grouped table for its cells, relationships and cache, then rewrites the table
  // and takes the group out of the cache.
  Package p = with_grouped_pivot();
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  // Two pivot fields are left, Region on the rows and Sales as data. `root` and `region` are
  // joined onto the elements' start tags, so they must begin with a space when they hold
  // attributes.
  p.parts[0].bytes =
      "<pivotTableDefinition xmlns=\"" + main + "\" name=\"Sales\" cacheId=\"1\"" + root +
      "><location ref=\"D3:E5\"/><pivotFields><pivotField axis=\"axisRow\"" + region +
      "><items><item x=\"0\"/><item t=\"default\"/></items></pivotField><pivotField "
      "dataField=\"1\"/></pivotFields><rowFields><field x=\"0\"/></rowFields><dataFields>"
      "<dataField fld=\"1\"/></dataFields>" +
      ext + "</pivotTableDefinition>";
  // Area is the last cache field, so erasing from its start tag up to the end tag of the list
  // removes it whole. The cache must have as many fields as the table, which is now two.
  std::string& cache = p.parts[2].bytes;
  const std::size_t area = cache.find("<cacheField name=\"Area\"");
  cache.erase(area, cache.find("</cacheFields>") - area);
  return p;
}

// Options of a report, of its Region field and of its Excel 2016 extension, as Excel writes
// them.
const std::string kSalesOptions = " useAutoFormatting=\"0\" indent=\"2\" tag=\"mine\"";
// A test looks for these two attributes as one string in the saved part, so a save has to keep
// their order as well.
const std::string kRegionOptions = " hideNewItems=\"1\" showDropDowns=\"0\"";
// The prefix is declared on the "ext" element. After a trip through JSON the element inside must
// come out under the same prefix, which the test checks literally.
const std::string kSubtotalsBelow =
    "<extLst><ext uri=\"{747A6164-185A-40DC-8AA5-F01512510D54}\" "
    "xmlns:xpdl=\"http://schemas.microsoft.com/office/spreadsheetml/2016/pivotdefaultlayout\">"
    "<xpdl:pivotTableDefinition16 SubtotalsOnTopDefault=\"0\"/></ext></extLst>";

// Gives each test a folder of its own for the files it opens and saves, on top of the session that
// Book sets up, with helpers that look into alerts, answers and saved packages.
struct Says : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    // mkdtemp() writes the final name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/cw_says_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a command opens it.
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // Searches from the newest request backwards, since other kinds of request may have come after
  // the alert. Without an alert the result is empty, and a search for a warning in it fails as it
  // should.
  static std::string last_alert(const Session& session) {
    for (auto it = session.ui_requests.rbegin(); it != session.ui_requests.rend(); ++it)
      if (it->kind == UiRequest::Kind::Alert) return it->text;
    return {};
  }
  // A part of a file saved in the folder; "<missing>" when it is not there.
  std::string saved_part(const std::string& file, const std::string& part) const {
    std::ifstream in(at(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The package is opened over a view of `bytes`, so the string must live as long as the package
    // is used.
    auto pkg = cellwright_xlsx::package::Package::open(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!pkg) return "<not a package>";
    // The read is capped at 1 << 20 bytes, that is 1048576, far above the size of the parts these
    // tests write.
    auto b = pkg->read_limited(part, 1 << 20);
    // There are two ways to have no part: the read failed, or it went well and found no such name.
    // Both give the same marker, which no expected text matches.
    if (!b || !b->has_value()) return "<missing>";
    return std::string((*b)->begin(), (*b)->end());
  }
  // Every chart part of a saved file, under whichever names the save gave them.
  std::string saved_charts(const std::string& file) const {
    std::ifstream in(at(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto pkg = cellwright_xlsx::package::Package::open(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!pkg) return "<not a package>";
    std::string charts;
    // Matching on "chart" takes in the charts, the chart sheets and their relationship parts
    // alike, so a test can search for a formula without knowing what the save called the part.
    // saved_part() opens the file anew for each name.
    for (const auto& n : pkg->names())
      if (n.find("chart") != std::string::npos) charts += saved_part(file, n);
    return charts;
  }
  // The warnings of an answer, none when it has no list of them: an answer that lacks them
  // fails the check that looks for a warning, not the whole test program.
  static Json warnings(const Json& answer) {
    // For an answer that is no object, find() is not called; the end iterator stands for "no
    // warnings" in both cases.
    const auto it = answer.is_object() ? answer.find("warnings") : answer.end();
    return it != answer.end() && it->is_array() ? *it : Json::array();
  }
  // Strings are joined with line breaks, so a search for one warning cannot match across two. An
  // entry that is no string is dumped as JSON and stays visible in a failure.
  static std::string joined(const Json& list) {
    std::string out;
    for (const auto& w : list) out += w.is_string() ? w.get<std::string>() + "\n" : w.dump();
    return out;
  }
};

// One row per kind of content a save still leaves out: how the document gets it, where it is
// saved, what the open says (empty: the read keeps it), what the save says, and whether the
// document holds it (then the save does not count as saving the document).
TEST_F(Says, EverySaveThatLeavesSomethingOutNamesItEverywhere) {
  // Without a `file` the case starts from a new workbook and makes its content with `then`. The
  // extension of `target` chooses the format of the save, which for several cases is the very
  // reason of the loss.
  struct Case {
    std::string what;
    std::optional<Package> file;
    // May be null, and the loop tests for that before calling it.
    std::function<void(Session&)> then;
    std::string target;
    std::string open_says;
    std::string save_says;
    // True when the document in memory still has what the file lacks. It then has to stay
    // modified, or closing it would lose the content without a question. False when the loss
    // happened on reading and the save wrote what the document holds.
    bool held;
  };
  // The row goes in above the embedded document, so its cells move and the object would have to
  // move too.
  const auto insert_rows = [](Session& s) { ok(s, "home.insertRows", R"({"rows":"1:1"})"); };
  // A PivotTable on a sheet of its own over Sheet1!A1:B2, then the edits run on its source.
  const auto pivot_then = [](std::vector<std::pair<std::string, std::string>> edits) {
    // The edits are captured by copy, because the function returned here is called long after
    // pivot_then() has ended.
    return [edits](Session& s) {
      ok(s, "cell.set", R"({"cell":"A1","value":"Region"})");
      ok(s, "cell.set", R"({"cell":"B1","value":"Sales"})");
      ok(s, "cell.set", R"({"cell":"A2","value":"East"})");
      ok(s, "cell.set", R"({"cell":"B2","value":"10"})");
      // "NEW" puts the table on a sheet of its own, named Sheet2 in the expected message. So
      // Sheet1 can be deleted without deleting the table, and an edit of its rows must activate
      // Sheet1 first.
      ok(s, "insert.pivotTable",
         R"({"source":"A1:B2","destination":"NEW","rows":["Region"],"values":["Sales"]})");
      for (const auto& [command, params] : edits) ok(s, command, params);
    };
  };
  // Shared by two cases: deleting the source's sheet and deleting its rows both leave #REF! as the
  // source.
  const std::string source_gone =
      "PivotTable \"PivotTable1\" on sheet \"Sheet2\" is saved as plain cells: its source, "
      "#REF!, names no cells.";
  // The messages are given in full, with their counts and their singular or plural. Several cases
  // come in pairs that differ in one detail, such as a series on a sheet that is gone with and
  // without cached values: with them the values are kept and the link is lost, without them the
  // series draws nothing and the document still holds it.
  const std::vector<Case> cases = {
      {"macros saved as .xlsx", with_macros(), nullptr, "macros.xlsx", "",
       "The saved file lacks the macros (VBA project): only .xlsm and .xltm files can hold them.",
       true},
      {"macros saved as a template without macros", with_macros(), nullptr, "macros.xltx", "",
       "The saved file lacks the macros (VBA project): only .xlsm and .xltm files can hold them.",
       true},
      {"an embedded document whose rows moved", with_embedded(), insert_rows, "moved.xlsx", "",
       "The saved file lacks 1 embedded document: rows or columns under them were inserted or "
       "deleted, and they cannot move with their cells.",
       true},
      {"an ActiveX control", with_activex(), nullptr, "activex.xlsx",
       "sheet \"Data\": form controls were dropped: ActiveX controls can hold code",
       "The saved file lacks 1 form control of the file that was opened: they were removed when it "
       "was read.",
       false},
      {"a link whose part is missing", with_broken_link(), nullptr, "link.xlsx",
       "links to external workbooks were removed: it refers to a missing relationship",
       "The saved file lacks 1 link to another workbook of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"an embedded document and a link saved as JSON", with_embedded_and_link(), nullptr,
       "embedded.json", "",
       "The saved file lacks 1 embedded document and 1 link to another workbook: a JSON workbook "
       "cannot hold them; save it as .xlsx to keep them.",
       true},
      {"a chart sheet whose formula cannot follow a rename", with_chart_sheet("Data!$A$1,(Data"),
       [](Session& s) { ok(s, "sheet.rename", R"({"sheet":"Data","name":"Facts"})"); },
       "renamed.xlsx", "",
       "The saved file lacks 1 chart sheet: their charts refer to sheets that are gone, or a "
       "worksheet took their name.",
       true},
      {"a PivotTable grouped by hand, changed", with_grouped_pivot(),
       [](Session& s) { ok(s, "pivot.grandTotals", R"({"pivot":"Areas","mode":"off"})"); },
       "grouped.xlsx", "PivotTable grouping of \"Area\" is not supported; the field is ungrouped",
       "PivotTable \"Areas\" on sheet \"Data\" is written from what Cellwright holds of it, "
       "without the grouped field \"Area\".",
       false},
      {"a PivotTable whose source sheet is deleted", std::nullopt,
       pivot_then({{"home.deleteSheet", R"({"sheet":"Sheet1"})"}}), "source-sheet.xlsx", "",
       source_gone, true},
      {"a PivotTable whose source rows are deleted", std::nullopt,
       pivot_then(
           {{"sheet.activate", R"({"sheet":"Sheet1"})"}, {"home.deleteRows", R"({"rows":"1:2"})"}}),
       "source-rows.xlsx", "", source_gone, true},
      {"a chart with error bars and labels on one series",
       with_chart("<c:barChart><c:ser><c:dLbls><c:showVal val=\"1\"/></c:dLbls><c:val><c:numRef>"
                  "<c:f>Data!$A$1:$A$2</c:f></c:numRef></c:val></c:ser><c:ser><c:errBars>"
                  "<c:errValType val=\"stdErr\"/></c:errBars><c:val><c:numRef>"
                  "<c:f>Data!$B$1:$B$2</c:f></c:numRef></c:val></c:ser></c:barChart>"),
       nullptr, "chart.xlsx",
       "chart xl/charts/chart1.xml: 1 set of chart error bars and 1 chart's data labels as set "
       "series by series were left out",
       "The saved file lacks 1 set of chart error bars and 1 chart's data labels as set series by "
       "series of the file that was opened: they were removed when it was read.",
       false},
      {"a chart of dashed bars inverted if negative on a log axis of fixed bounds and format",
       with_chart("<c:barChart><c:ser><c:spPr><a:ln><a:prstDash val=\"dash\"/></a:ln></c:spPr>"
                  "<c:invertIfNegative val=\"1\"/><c:val><c:numRef><c:f>Data!$A$1:$A$2</c:f>"
                  "</c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
                  "</c:barChart><c:catAx><c:axId val=\"1\"/><c:crossAx val=\"2\"/></c:catAx>"
                  "<c:valAx><c:axId val=\"2\"/><c:scaling><c:logBase val=\"10\"/><c:max "
                  "val=\"100\"/><c:min val=\"1\"/></c:scaling><c:numFmt formatCode=\"0%\" "
                  "sourceLinked=\"0\"/><c:crossAx val=\"1\"/></c:valAx>"),
       nullptr, "looks.xlsx",
       "chart xl/charts/chart1.xml: 1 dashed chart series outline, 1 chart series inverted if "
       "negative, 1 chart axis with fixed bounds, 1 chart axis on a log scale and 1 chart axis "
       "number format were left out",
       "The saved file lacks 1 dashed chart series outline, 1 chart series inverted if negative, "
       "1 chart axis with fixed bounds, 1 chart axis on a log scale and 1 chart axis number "
       "format of the file that was opened: they were removed when it was read.",
       false},
      {"a chart of outlined bars, one inverted alone, on axes reversed, crossed, stepped, in "
       "hundreds and labelled low",
       with_chart("<c:barChart><c:ser><c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
                  "val=\"000000\"/></a:solidFill></a:ln></c:spPr><c:dPt><c:idx val=\"0\"/>"
                  "<c:invertIfNegative val=\"1\"/></c:dPt><c:val><c:numRef><c:f>"
                  "Data!$A$1:$A$2</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId "
                  "val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling>"
                  "<c:orientation val=\"maxMin\"/></c:scaling>"
                  "<c:crossAx val=\"2\"/><c:crossesAt val=\"3\"/></c:catAx><c:valAx><c:axId "
                  "val=\"2\"/><c:tickLblPos val=\"low\"/><c:crossAx val=\"1\"/><c:majorUnit "
                  "val=\"1\"/><c:dispUnits><c:builtInUnit val=\"hundreds\"/></c:dispUnits>"
                  "</c:valAx>"),
       nullptr, "axes.xlsx",
       "chart xl/charts/chart1.xml: 1 chart point formatted on its own, 1 chart bar series "
       "outline, 1 chart axis in reverse order, 1 chart axis crossing point, 1 chart axis with "
       "fixed units, 1 chart axis display unit and 1 chart axis label position were left out",
       "The saved file lacks 1 chart point formatted on its own, 1 chart bar series outline, 1 "
       "chart axis in reverse order, 1 chart axis crossing point, 1 chart axis with fixed "
       "units, 1 chart axis display unit and 1 chart axis label position of the file that was "
       "opened: they were removed when it was read.",
       false},
      {"a chart of areas stacked to 100%",
       with_chart("<c:areaChart><c:grouping val=\"percentStacked\"/><c:ser><c:val><c:numRef>"
                  "<c:f>Data!$A$1:$A$2</c:f></c:numRef></c:val></c:ser><c:ser><c:val><c:numRef>"
                  "<c:f>Data!$B$1:$B$2</c:f></c:numRef></c:val></c:ser></c:areaChart>"),
       nullptr, "stacked.xlsx",
       "chart xl/charts/chart1.xml: 1 area or line plot's stacking to 100% was left out",
       "The saved file lacks 1 area or line plot's stacking to 100% of the file that was opened: "
       "they were removed when it was read.",
       false},
      {"a chart of 300 series", with_chart([] {
         // A chart holds 255 series, so of these 300 the last 45 are dropped on reading: 300 - 255
         // = 45. The same number is expected from the open and from the save.
         std::string plot = "<c:barChart>";
         for (int i = 0; i < 300; ++i)
           plot += "<c:ser><c:val><c:numRef><c:f>Data!$A$1:$A$2</c:f></c:numRef></c:val></c:ser>";
         return plot + "</c:barChart>";
       }()),
       nullptr, "many.xlsx",
       "chart xl/charts/chart1.xml: 45 series past the 255 a chart holds were left out",
       "The saved file lacks 45 chart series of the file that was opened: they were removed when "
       "it was read.",
       false},
      {"a chart of 300 series made here", std::nullopt,
       [](Session& s) {
         // The one value gives insert.chart something to start from; chart.selectData then points
         // the chart at the wide range.
         ok(s, "cell.set", R"({"cell":"A1","value":"1"})");
         ok(s, "insert.chart", R"({"range":"A1:B2","type":"column"})");
         // KN is column 11 * 26 + 14 = 300, and with `byRows` false each column is a series. The
         // document keeps all 300, unlike the chart read from a file, so the 45 are lost in the
         // save and the document stays modified.
         ok(s, "chart.selectData", R"({"range":"Sheet1!A1:KN3","byRows":false})");
       },
       "made.xlsx", "",
       "The saved file lacks 45 chart series: a chart holds 255 series, and draws no more.", true},
      {"a stock chart of two series made here", std::nullopt,
       [](Session& s) {
         // Two columns of two numbers make two series, one short of the three that a stock chart
         // needs at the least. The session accepts the chart, and the save writes it as lines.
         ok(s, "cell.set", R"({"cell":"A1","value":"5"})");
         ok(s, "cell.set", R"({"cell":"B1","value":"3"})");
         ok(s, "cell.set", R"({"cell":"A2","value":"6"})");
         ok(s, "cell.set", R"({"cell":"B2","value":"4"})");
         ok(s, "insert.chart", R"({"range":"A1:B2","type":"stock"})");
       },
       "stock.xlsx", "",
       "In the saved file, 1 stock chart is drawn as lines: only three or four series (high, low "
       "and close, or open, high, low and close) make a stock chart that other programs draw.",
       true},
      {"an extended chart of 300 series", with_chartex([] {
         // The limit of 255 holds for extended charts too, which are read from another part and
         // another kind of series element.
         std::string region;
         for (int i = 0; i < 300; ++i)
           region += "<cx:series layoutId=\"waterfall\"><cx:dataId val=\"0\"/></cx:series>";
         return region;
       }()),
       nullptr, "many-ex.xlsx",
       "chart xl/charts/chartEx1.xml: 45 series past the 255 a chart holds were left out",
       "The saved file lacks 45 chart series of the file that was opened: they were removed when "
       "it was read.",
       false},
      {"a chart whose series links to another workbook, with the values it cached",
       with_chart("<c:barChart><c:ser><c:val><c:numRef><c:f>[1]Prices!$B$2:$B$3</c:f><c:numCache>"
                  "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>4</c:v></c:pt><c:pt idx=\"1\">"
                  "<c:v>6</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser></c:barChart>"),
       nullptr, "linked.xlsx",
       "chart xl/charts/chart1.xml: 1 chart series link to cells that cannot be followed (its "
       "cached values are kept) was left out",
       "The saved file lacks 1 chart series link to cells that cannot be followed (its cached "
       "values are kept) of the file that was opened: they were removed when it was read.",
       false},
      {"a chart whose series names a sheet the file lacks",
       with_chart("<c:barChart><c:ser><c:val><c:numRef><c:f>Gone!$B$2:$B$3</c:f></c:numRef>"
                  "</c:val></c:ser></c:barChart>"),
       nullptr, "gone.xlsx",
       "a chart on sheet \"Data\" draws nothing of 1 chart series range on a sheet the workbook "
       "lacks: the file has no such sheet",
       "The saved file lacks the cells of 1 chart series range on a sheet the workbook lacks: "
       "those sheets are gone, and the file gives the ranges as #REF!.",
       true},
      {"a chart whose series names a sheet the file lacks, with the values it cached",
       with_chart("<c:barChart><c:ser><c:val><c:numRef><c:f>'Gone'!$B$2:$B$3</c:f><c:numCache>"
                  "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>4</c:v></c:pt><c:pt idx=\"1\">"
                  "<c:v>6</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser></c:barChart>"),
       nullptr, "gone-cached.xlsx",
       "chart xl/charts/chart1.xml: 1 chart series link to cells that cannot be followed (its "
       "cached values are kept) was left out",
       "The saved file lacks 1 chart series link to cells that cannot be followed (its cached "
       "values are kept) of the file that was opened: they were removed when it was read.",
       false},
      {"a chart whose series names a name of a sheet the file lacks",
       with_chart("<c:barChart><c:ser><c:val><c:numRef><c:f>'Gone'!Sales</c:f></c:numRef>"
                  "</c:val></c:ser></c:barChart>"),
       nullptr, "gone-name.xlsx",
       "a chart on sheet \"Data\" draws nothing of 1 chart series range on a sheet the workbook "
       "lacks: the file has no such sheet",
       "The saved file lacks the cells of 1 chart series range on a sheet the workbook lacks: "
       "those sheets are gone, and the file gives the ranges as #REF!.",
       true},
      {"a chart with a series its filter hides",
       with_chart("<c:barChart><c:ser><c:val><c:numRef><c:f>Data!$A$1:$A$2</c:f></c:numRef>"
                  "</c:val></c:ser><c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" "
                  "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\">"
                  "<c15:filteredBarSeries><c15:ser><c:val><c:numRef><c:f>Data!$B$1:$B$2</c:f>"
                  "</c:numRef></c:val></c15:ser></c15:filteredBarSeries></c:ext></c:extLst>"
                  "</c:barChart>"),
       nullptr, "filtered.xlsx",
       "chart xl/charts/chart1.xml: 1 chart series hidden by a chart filter was left out",
       "The saved file lacks 1 chart series hidden by a chart filter of the file that was opened: "
       "they were removed when it was read.",
       false},
      {"a chart whose labels show values from cells, as Excel writes them",
       with_chart("<c:barChart><c:ser><c:dLbls><c:showVal val=\"0\"/><c:extLst><c:ext "
                  "uri=\"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}\" xmlns:c15=\"http://"
                  "schemas.microsoft.com/office/drawing/2012/chart\"><c15:showDataLabelsRange "
                  "val=\"1\"/></c:ext></c:extLst></c:dLbls><c:val><c:numRef><c:f>Data!$A$1:$A$2"
                  "</c:f></c:numRef></c:val><c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-"
                  "25804820EDAC}\" xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/"
                  "chart\"><c15:datalabelsRange><c15:f>Data!$B$1:$B$2</c15:f></c15:datalabelsRange>"
                  "</c:ext></c:extLst></c:ser></c:barChart>"),
       nullptr, "from-cells.xlsx",
       "chart xl/charts/chart1.xml: 1 chart's data labels of values from cells was left out",
       "The saved file lacks 1 chart's data labels of values from cells of the file that was "
       "opened: they were removed when it was read.",
       false},
      {"a Pareto histogram of bins of its own",
       with_chartex("<cx:series layoutId=\"clusteredColumn\"><cx:dataId val=\"0\"/>"
                    "<cx:layoutPr><cx:binning><cx:binCount val=\"3\"/></cx:binning></cx:layoutPr>"
                    "</cx:series><cx:series layoutId=\"paretoLine\"><cx:dataId val=\"0\"/>"
                    "</cx:series>"),
       nullptr, "pareto.xlsx",
       "chart xl/charts/chartEx1.xml: 1 Pareto line and 1 histogram series' own bins were left "
       "out",
       "The saved file lacks 1 Pareto line and 1 histogram series' own bins of the file that was "
       "opened: they were removed when it was read.",
       false},
      {"a data bar of lengths of its own, from openpyxl",
       with_data_bar(" minLength=\"0\" maxLength=\"100\"", std::nullopt), nullptr, "bar.xlsx", "",
       "The saved file lacks 1 data bar's own shortest and longest lengths of the file that was "
       "opened: they were removed when it was read.",
       false},
      {"a data bar of lengths of its own and a border, from Excel",
       with_data_bar("", " minLength=\"0\" maxLength=\"100\" gradient=\"0\" border=\"1\""), nullptr,
       "excel-bar.xlsx", "some Excel 2010 conditional format extensions were skipped",
       "The saved file lacks 1 data bar's own shortest and longest lengths and 1 data bar's "
       "border, direction, axis or negative-value colour of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"an icon set of the newer sets",
       with_data_bar("", std::nullopt,
                     "<x14:conditionalFormatting><x14:cfRule type=\"iconSet\" priority=\"2\" "
                     "id=\"{00000000-0000-0000-0000-000000000002}\"><x14:iconSet "
                     "iconSet=\"3Stars\"><x14:cfvo type=\"percent\"><xm:f>0</xm:f></x14:cfvo>"
                     "<x14:cfvo type=\"percent\"><xm:f>33</xm:f></x14:cfvo><x14:cfvo "
                     "type=\"percent\"><xm:f>67</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>"
                     "<xm:sqref>B1:B2</xm:sqref></x14:conditionalFormatting>"),
       nullptr, "stars.xlsx", "some Excel 2010 conditional format extensions were skipped",
       "The saved file lacks 1 conditional format of the Excel 2010 extensions of the file that "
       "was opened: they were removed when it was read.",
       false},
      {"a sparkline group marking its high and low points saved as JSON",
       with_sparklines(spark_group(" displayEmptyCellsAs=\"gap\" high=\"1\" low=\"1\"", kOneColour,
                                   spark_line("Data!A1:B1", "C1"))),
       nullptr, "spark.json", "",
       "The saved file lacks 1 sparkline group's own settings and grouping: a JSON workbook "
       "cannot hold them; save it as .xlsx to keep them.",
       true},
      {"sparkline groups of their own axes, gaps, line and marker colour saved as JSON",
       with_sparklines(
           spark_group(" minAxisType=\"group\" maxAxisType=\"group\"", kOneColour,
                       spark_line("Data!A1:B1", "C1")) +
           spark_group(" displayEmptyCellsAs=\"zero\"", kOneColour,
                       spark_line("Data!A2:B2", "C2")) +
           spark_group(" lineWeight=\"2.25\"", kOneColour, spark_line("Data!A1:B1", "D1")) +
           spark_group(" markers=\"1\"",
                       "<x14:colorSeries rgb=\"FF376092\"/><x14:colorMarkers rgb=\"FFD00000\"/>",
                       spark_line("Data!A2:B2", "D2"))),
       nullptr, "sparks.json", "",
       "The saved file lacks 4 sparkline groups' own settings and groupings: a JSON workbook "
       "cannot hold them; save it as .xlsx to keep them.",
       true},
      {"one sparkline group of two sparklines saved as JSON",
       with_sparklines(spark_group(
           "", kOneColour, spark_line("Data!A1:B1", "C1") + spark_line("Data!A2:B2", "C2"))),
       nullptr, "pair.json", "",
       "The saved file lacks 1 sparkline group's own settings and grouping: a JSON workbook "
       "cannot hold them; save it as .xlsx to keep them.",
       true},
      {"a PivotTable grouped by hand saved as JSON", with_grouped_pivot(), nullptr, "grouped.json",
       "PivotTable grouping of \"Area\" is not supported; the field is ungrouped",
       "PivotTable \"Areas\" on sheet \"Data\" is saved without the grouped field \"Area\": a "
       "JSON workbook cannot hold them; save it as .xlsx to keep them.",
       true},
      {"a PivotTable of conditional formats in its Excel 2010 extension saved as JSON",
       with_region_pivot("", "",
                         "<extLst><ext uri=\"{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}\" "
                         "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/"
                         "main\"><x14:pivotTableDefinition hideValuesRow=\"1\"><x14:"
                         "conditionalFormats count=\"1\"><x14:conditionalFormat priority=\"1\" "
                         "id=\"{00000000-0000-0000-0000-000000000001}\"><x14:pivotAreas "
                         "count=\"1\"><pivotArea type=\"data\"/></x14:pivotAreas></x14:"
                         "conditionalFormat></x14:conditionalFormats></x14:pivotTableDefinition>"
                         "</ext></extLst>"),
       nullptr, "x14.json", "",
       "PivotTable \"Sales\" on sheet \"Data\" is saved without its conditional formats: a "
       "JSON workbook cannot hold them; save it as .xlsx to keep them.",
       true},
      {"a window split into panes",
       with_pane("<pane xSplit=\"2000\" ySplit=\"1500\" "
                 "topLeftCell=\"C3\" activePane=\"bottomRight\"/>"),
       nullptr, "split.xlsx", "sheet \"Data\": its window is split into panes, which is not kept",
       "The saved file lacks 1 sheet window split into panes of the file that was opened: they "
       "were removed when it was read.",
       false},
      {"a dialog sheet",
       with_other_sheet(
           kRel + "/dialogsheet", "dialogsheets", "dialogsheet",
           "application/vnd.openxmlformats-officedocument.spreadsheetml.dialogsheet+xml"),
       nullptr, "dialog.xlsx", "sheet \"Other\" is a dialogsheet and was skipped",
       "The saved file lacks 1 dialog or macro sheet of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"an XLM macro sheet",
       with_other_sheet("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet",
                        "macrosheets", "macrosheet", "application/vnd.ms-excel.macrosheet+xml"),
       nullptr, "macro-sheet.xlsx", "sheet \"Other\" is a xlMacrosheet and was skipped",
       "The saved file lacks 1 dialog or macro sheet of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"custom views",
       [] {
         // Two views, so that the message is tested in its plural form.
         Package p;
         p.workbook_tail =
             "<customWorkbookViews><customWorkbookView name=\"Review\" guid=\"{11111111-2222-"
             "3333-4444-555555555555}\" windowWidth=\"1000\" windowHeight=\"800\" "
             "activeSheetId=\"1\"/><customWorkbookView name=\"Print\" guid=\"{11111111-2222-"
             "3333-4444-555555555556}\" windowWidth=\"1000\" windowHeight=\"800\" "
             "activeSheetId=\"1\"/></customWorkbookViews>";
         return p;
       }(),
       nullptr, "views.xlsx", "2 custom views were left out",
       "The saved file lacks 2 custom views of the file that was opened: they were removed when "
       "it was read.",
       false},
      {"a text with its phonetic guide",
       with_shared_text(
           "<t>\u6771\u4eac</t><rPh sb=\"0\" eb=\"2\"><t>\u30c8\u30a6\u30ad"
           "\u30e7\u30a6</t></rPh><phoneticPr fontId=\"0\" type=\"fullwidthKatakana\"/>"),
       nullptr, "phonetic.xlsx",
       "1 text is read without its phonetic guide (furigana), which is not kept",
       "The saved file lacks 1 text's phonetic guide of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"a note with a red italic word",
       with_note("<r><rPr><b/><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr><t>Ann:</t></r><r>"
                 "<rPr><i/><sz val=\"9\"/><color rgb=\"FFFF0000\"/><rFont val=\"Tahoma\"/></rPr>"
                 "<t xml:space=\"preserve\"> Mind this</t></r>"),
       nullptr, "note.xlsx",
       "sheet \"Data\": 1 note is read as plain text: the formats of its characters are not kept",
       "The saved file lacks 1 note's character formats of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"a cell of inline text with a bold word",
       [] {
         // The first run is bold and the second plain. Inline text is stored in the cell itself,
         // so this takes another path than the shared strings, and the message names the sheet.
         Package p;
         p.sheet_data =
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>Bold"
             "</t></r><r><t xml:space=\"preserve\"> plain</t></r></is></c></row>";
         return p;
       }(),
       nullptr, "inline-rich.xlsx",
       "sheet \"Data\": 1 rich text is read as plain text: the formats of its characters are not "
       "kept",
       "The saved file lacks 1 rich text's character formats of the file that was opened: they "
       "were removed when it was read.",
       false},
      {"a cell of inline text with its phonetic guide",
       [] {
         // The guide covers characters 0 to 2, the whole of the two-character text. The shared
         // text above has a guide as well, but there the message names no sheet.
         Package p;
         p.sheet_data =
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\u6771\u4eac</t><rPh "
             "sb=\"0\" eb=\"2\"><t>\u30c8\u30a6\u30ad\u30e7\u30a6</t></rPh></is></c>"
             "</row>";
         return p;
       }(),
       nullptr, "inline-phonetic.xlsx",
       "sheet \"Data\": 1 text is read without its phonetic guide (furigana), which is not kept",
       "The saved file lacks 1 text's phonetic guide of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"a shape that runs a macro on a click",
       with_drawing(anchor_of(
           "<xdr:sp macro=\"[0]!Module1.Go\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"2\" "
           "name=\"Go\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"/>"
           "</xdr:spPr></xdr:sp>")),
       nullptr, "macro-shape.xlsx",
       "drawing xl/drawings/drawing1.xml: 1 macro a picture or shape runs on a click was left out",
       "The saved file lacks 1 macro a picture or shape runs on a click of the file that was "
       "opened: they were removed when it was read.",
       false},
      {"a validation that switches the input method",
       [] {
         // Both rules have an input method mode, and just one is counted: "hiragana" switches the
         // method, while "noControl" leaves it alone.
         Package p;
         p.sheet_tail =
             "<dataValidations count=\"2\"><dataValidation type=\"textLength\" imeMode=\""
             "hiragana\" operator=\"lessThan\" sqref=\"C1\"><formula1>5</formula1></"
             "dataValidation><dataValidation type=\"whole\" imeMode=\"noControl\" sqref=\"D1\">"
             "<formula1>1</formula1><formula2>9</formula2></dataValidation></dataValidations>";
         return p;
       }(),
       nullptr, "input-mode.xlsx", "sheet \"Data\": 1 validation's input method mode is not kept",
       "The saved file lacks 1 validation's input method mode of the file that was opened: they "
       "were removed when it was read.",
       false},
      {"names marked as macros",
       [] {
         // Go and Run carry the marks of macros and Rate does not, hence 2 names. The file is
         // saved as .xlsm, so the project itself is kept and the marks are the one loss to report.
         Package p = with_macros();
         p.workbook_tail =
             "<definedNames><definedName name=\"Go\" function=\"1\" vbProcedure=\"1\">"
             "Module1.Go</definedName><definedName name=\"Rate\">0.2</definedName>"
             "<definedName name=\"Run\" function=\"1\" xlm=\"1\">Data!$A$1</definedName>"
             "</definedNames>";
         return p;
       }(),
       nullptr, "macro-names.xlsm", "2 names marked as macros are read as plain names",
       "The saved file lacks 2 names' marks as macros of the file that was opened: they were "
       "removed when it was read.",
       false},
      {"a note in a box of its own size",
       with_note_box("position:absolute;margin-left:80pt;width:200pt;height:80pt", "#ffffe1"),
       nullptr, "note-size.xlsx",
       "sheet \"Data\": 1 note is shown in a box of the usual size and colour: its own is not "
       "kept",
       "The saved file lacks 1 note's box of its own size or colour of the file that was opened: "
       "they were removed when it was read.",
       false},
      {"a note in a green box",
       with_note_box("position:absolute;width:108pt;height:59.25pt", "#CCFFCC"), nullptr,
       "note-colour.xlsx",
       "sheet \"Data\": 1 note is shown in a box of the usual size and colour: its own is not "
       "kept",
       "The saved file lacks 1 note's box of its own size or colour of the file that was opened: "
       "they were removed when it was read.",
       false},
      {"pen strokes in a compatibility block around their anchor",
       with_drawing("<mc:AlternateContent><mc:Choice Requires=\"xdr14\">" + anchor_of(kInk) +
                    "</mc:Choice><mc:Fallback>" + anchor_of(kInkPicture) +
                    "</mc:Fallback></mc:AlternateContent>"),
       nullptr, "ink.xlsx", "an ink drawing made with a pen was skipped",
       "The saved file lacks 1 ink drawing made with a pen of the file that was opened: they "
       "were removed when it was read.",
       false},
      {"pen strokes in a compatibility block inside their anchor",
       with_drawing(anchor_of("<mc:AlternateContent><mc:Choice Requires=\"xdr14\">" + kInk +
                              "</mc:Choice><mc:Fallback/></mc:AlternateContent>")),
       nullptr, "ink-inside.xlsx", "an ink drawing made with a pen was skipped",
       "The saved file lacks 1 ink drawing made with a pen of the file that was opened: they "
       "were removed when it was read.",
       false},
      {"a PivotTable without a cache", with_pivot(), nullptr, "pivot.xlsx",
       "PivotTable in xl/pivotTables/pivotTable1.xml has no cache; kept as plain cells",
       "The saved file lacks 1 PivotTable of the file that was opened: they were removed when it "
       "was read.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A session for each case, so that warnings, alerts and journal lines of one cannot satisfy
    // the checks of the next.
    Session fresh;
    fresh.new_workbook();
    // Hides the fixture's `s` within the loop, so the lines below cannot use the shared session by
    // mistake.
    Session& s = fresh;
    if (c.file) {
      // The same name serves for all cases and is overwritten each time. It ends in .xlsm whether
      // or not the package holds macros; the kind is in the package's content types.
      write("in.xlsm", c.file->bytes());
      // Emptied so that the alert looked at next comes from the open and from nothing before it.
      s.ui_requests.clear();
      const Json opened = ok(s, "file.open", Json{{"path", at("in.xlsm")}}.dump());
      if (c.open_says.empty()) {
        EXPECT_TRUE(warnings(opened).empty()) << opened.dump();
      } else {
        // What the read dropped must be told twice, in the answer and in an alert, in the same
        // words.
        EXPECT_NE(joined(warnings(opened)).find(c.open_says), std::string::npos) << opened.dump();
        EXPECT_NE(last_alert(s).find(c.open_says), std::string::npos) << last_alert(s);
      }
    }
    if (c.then) c.then(s);
    // Emptied again: an alert of the open or of the edits could hold similar words and hide that
    // the save raised none.
    s.ui_requests.clear();
    const Json saved = ok(s, "file.save", Json{{"path", at(c.target)}}.dump());
    EXPECT_NE(joined(warnings(saved)).find(c.save_says), std::string::npos) << saved.dump();
    // Each loss is told once, by its own reason, not also under a general one.
    EXPECT_EQ(warnings(saved).size(), 1u) << saved.dump();
    EXPECT_NE(last_alert(s).find(c.save_says), std::string::npos) << last_alert(s);
    // An ASSERT, because back() below needs an entry.
    ASSERT_FALSE(s.journal.empty());
    EXPECT_EQ(s.journal.back().id, "file.save");
    // The journal keeps the parameters as JSON text, and the warnings of the save are among them,
    // so the line is parsed before it is searched.
    EXPECT_NE(joined(warnings(Json::parse(s.journal.back().params))).find(c.save_says),
              std::string::npos)
        << s.journal.back().params;
    // Saving clears the modified state only when the file holds what the document holds.
    EXPECT_EQ(s.active_doc()->modified(), c.held);
  }
}

TEST_F(Says, ASaveThatKeepsEverythingSaysNothing) {
  struct Case {
    std::string what;
    std::optional<Package> file;
    std::string target;
  };
  // These are the near neighbours of the losses above, to show where the reports stop. The boxes
  // of notes are the usual 108pt by 59.25pt in other spellings: at 0.75pt to the pixel, 144px is
  // 108pt and 79px is 59.25pt, and 107.95pt by 59.2pt is the same size rounded. The data bar
  // states the usual lengths of 10 and 90, and a frozen pane is kept where a split one is not.
  const std::vector<Case> cases = {
      {"a new workbook", std::nullopt, "new.xlsx"},
      {"macros saved as .xlsm", with_macros(), "macros.xlsm"},
      {"macros saved as a template with macros", with_macros(), "macros.xltm"},
      {"macros saved as JSON", with_macros(), "macros.json"},
      {"an embedded document", with_embedded(), "embedded.xlsx"},
      {"sparkline groups of settings of their own saved as .xlsx",
       with_sparklines(
           spark_group(" high=\"1\" rightToLeft=\"1\"", kOneColour,
                       spark_line("Data!A1:B1", "C1") + spark_line("Data!A2:B2", "C2"))),
       "sparks.xlsx"},
      {"a plain sparkline of markers in its series colour saved as JSON",
       with_sparklines(spark_group(" displayEmptyCellsAs=\"gap\" markers=\"1\" high=\"0\" "
                                   "lineWeight=\"0.75\" minAxisType=\"individual\"",
                                   kOneColour, spark_line("Data!A1:B1", "C1")) +
                       spark_group(" type=\"column\"", "", spark_line("Data!A2:B2", "C2"))),
       "spark.json"},
      {"a PivotTable of options, field options and an Excel 2016 extension saved as JSON",
       with_region_pivot(kSalesOptions, kRegionOptions, kSubtotalsBelow), "sales.json"},
      {"a PivotTable of options of its own saved as .xlsx",
       with_region_pivot(" indent=\"2\" tag=\"mine\"", " hideNewItems=\"1\""), "sales.xlsx"},
      {"a data bar of the usual lengths, solid",
       with_data_bar(" minLength=\"10\" maxLength=\"90\"", " gradient=\"0\""), "bar.xlsx"},
      {"a frozen pane",
       with_pane("<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" "
                 "activePane=\"bottomRight\" state=\"frozen\"/>"),
       "frozen.xlsx"},
      {"a note as Excel writes it, its author's name bold",
       with_note("<r><rPr><b/><sz val=\"9\"/><color indexed=\"81\"/><rFont val=\"Tahoma\"/>"
                 "</rPr><t>Ann:</t></r><r><rPr><sz val=\"9\"/><color indexed=\"81\"/><rFont "
                 "val=\"Tahoma\"/></rPr><t xml:space=\"preserve\">\nMind this</t></r>"),
       "note.xlsx"},
      {"a note in the theme's dark text colour and in black",
       with_note("<r><rPr><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"Calibri\"/><family "
                 "val=\"2\"/></rPr><t>Mind this</t></r><r><rPr><sz val=\"11\"/><color rgb=\""
                 "FF000000\"/></rPr><t>, too</t></r>"),
       "note-theme.xlsx"},
      {"a note in the usual box as openpyxl writes it, in pixels",
       with_note_box("position:absolute; margin-left:59.25pt;margin-top:1.5pt;width:144px;"
                     "height:79px;z-index:1;visibility:hidden",
                     "#ffffe1"),
       "note-px.xlsx"},
      {"a note in the usual box as LibreOffice writes it, rounded",
       with_note_box("position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:107.95pt;"
                     "height:59.2pt;mso-wrap-style:none;v-text-anchor:middle;visibility:hidden",
                     "#ffffe1"),
       "note-lo.xlsx"},
      {"a note in the system's note colour", with_note_box("width:108pt", "infoBackground [80]"),
       "note-system.xlsx"},
      {"a slicer's compatibility block in a drawing",
       with_drawing("<mc:AlternateContent><mc:Choice Requires=\"a14\">" +
                    anchor_of("<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr "
                              "id=\"2\" name=\"H1\"/><xdr:cNvGraphicFramePr/></xdr:"
                              "nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri=\"http://"
                              "schemas.microsoft.com/office/drawing/2010/slicer\"/></a:graphic>"
                              "</xdr:graphicFrame>") +
                    "</mc:Choice><mc:Fallback/></mc:AlternateContent>"),
       "slicer-frame.xlsx"},
  };
  // The same steps as in the test above, with the opposite expectation at each place that could
  // speak.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session fresh;
    fresh.new_workbook();
    Session& s = fresh;
    if (c.file) {
      write("in.xlsm", c.file->bytes());
      const Json opened = ok(s, "file.open", Json{{"path", at("in.xlsm")}}.dump());
      EXPECT_TRUE(warnings(opened).empty()) << opened.dump();
    }
    // The open may have asked for something of its own; from here on the list must stay empty.
    s.ui_requests.clear();
    const Json saved = ok(s, "file.save", Json{{"path", at(c.target)}}.dump());
    // The key itself must be absent, which is stricter than an empty list.
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
    // Not just no alert but no request of any kind.
    EXPECT_TRUE(s.ui_requests.empty());
    EXPECT_FALSE(Json::parse(s.journal.back().params).contains("warnings"));
    EXPECT_FALSE(s.active_doc()->modified());
  }
  // The options of a PivotTable read from xlsx go through a JSON workbook: reopened from
  // there and saved as .xlsx, the table written anew has them. Options a JSON workbook names
  // that no PivotTable has, or of a value of another form, are not written.
  {
    // Goes from xlsx to JSON, changes the JSON text, and goes back to xlsx.
    Session fresh;
    fresh.new_workbook();
    write("sales.xlsx", with_region_pivot(kSalesOptions, kRegionOptions, kSubtotalsBelow).bytes());
    ok(fresh, "file.open", Json{{"path", at("sales.xlsx")}}.dump());
    const Json as_json = ok(fresh, "file.save", Json{{"path", at("sales.json")}}.dump());
    EXPECT_FALSE(as_json.contains("warnings")) << as_json.dump();
    std::ifstream in(at("sales.json"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Matches the text as the JSON writer lays it out, with one space after the colon. The ASSERT
    // after it catches a change of layout before the replacement uses the position.
    const std::string list = "\"options\": [";
    ASSERT_NE(text.find(list), std::string::npos) << text;
    // Two entries are put before the real ones. The name of the first holds a quote and a space,
    // so pasted into a tag as it is it would end one attribute and begin another. The second has a
    // name that fits but the value "maybe", where a boolean belongs. The comma at the end needs a
    // real entry after it.
    text.replace(text.find(list), list.size(),
                 list + "[\"a=\\\"1\\\" onload\",\"1\"],[\"showDataTips\",\"maybe\"],");
    write("hostile.json", text);
    // Closed first, so that the table saved below can come from the JSON file alone.
    ok(fresh, "file.close", "{}");
    ok(fresh, "file.open", Json{{"path", at("hostile.json")}}.dump());
    // The added options are dropped without a warning; the save still counts as complete.
    const Json saved = ok(fresh, "file.save", Json{{"path", at("again.xlsx")}}.dump());
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
    const std::string part = saved_part("again.xlsx", "xl/pivotTables/pivotTable1.xml");
    // The options of the report and of the field, and the extension, each have to come back from
    // the JSON. The two field options are looked for together, in their order.
    for (const std::string want :
         {"useAutoFormatting=\"0\"", "indent=\"2\"", "tag=\"mine\"",
          "hideNewItems=\"1\" showDropDowns=\"0\"", "<xpdl:pivotTableDefinition16 SubtotalsOnTopDefault=\"0\"/>"})
      EXPECT_NE(part.find(want), std::string::npos) << want << "\n" << part;
    // Neither of the two added names may appear anywhere in the part, in whatever form.
    EXPECT_EQ(part.find("onload"), std::string::npos) << part;
    EXPECT_EQ(part.find("showDataTips"), std::string::npos) << part;
  }
  // A chart inserted in this session is written with its part, and a save says nothing.
  {
    Session fresh;
    fresh.new_workbook();
    ok(fresh, "cell.set", R"({"cell":"A1","value":"x"})");
    ok(fresh, "cell.set", R"({"cell":"A2","value":"3"})");
    ok(fresh, "insert.chart", R"({"range":"A1:A2"})");
    // Clears what inserting the chart may have asked for, so that the check after the save sees
    // just the save.
    fresh.ui_requests.clear();
    const Json saved = ok(fresh, "file.save", Json{{"path", at("chart.xlsx")}}.dump());
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
    EXPECT_TRUE(fresh.ui_requests.empty());
    EXPECT_FALSE(fresh.active_doc()->modified());
    // No type was given to insert.chart, and the default comes out as a bar chart element, the one
    // that columns use as well.
    EXPECT_NE(saved_part("chart.xlsx", "xl/charts/chart1.xml").find("<c:barChart>"),
              std::string::npos);
  }
  // A kept chart sheet follows a rename of the sheet its chart refers to.
  {
    Session fresh;
    fresh.new_workbook();
    write("sheet.xlsx", with_chart_sheet("Data!$A$1:$A$2").bytes());
    const Json opened = ok(fresh, "file.open", Json{{"path", at("sheet.xlsx")}}.dump());
    EXPECT_TRUE(warnings(opened).empty()) << opened.dump();
    // The chart sheet was read from a file and is kept, not rebuilt from a chart of the session,
    // so the rename has to reach into the kept formula. In the test above, a formula that cannot
    // be parsed makes the chart sheet a loss.
    ok(fresh, "sheet.rename", R"({"sheet":"Data","name":"Facts"})");
    const Json saved = ok(fresh, "file.save", Json{{"path", at("renamed.xlsx")}}.dump());
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
    // The sheet must still be listed in the workbook, besides its chart having the new name in its
    // formula.
    EXPECT_NE(saved_part("renamed.xlsx", "xl/workbook.xml").find("name=\"Chart1\""),
              std::string::npos);
    const std::string charts = saved_charts("renamed.xlsx");
    EXPECT_NE(charts.find("<c:f>Facts!$A$1:$A$2</c:f>"), std::string::npos) << charts;
  }
  // The macro project went into the .xlsm as it came.
  EXPECT_EQ(saved_part("macros.xlsm", "xl/vbaProject.bin"), with_macros().parts[0].bytes);
}

// The links of a workbook name other files; the folder's other files may not even be readable.
// Opening and saving, in place and into another folder, opens none of them: each is a FIFO
// without a writer (opening one for reading would wait for ever) and unreadable besides. The
// copy saved elsewhere names the linked workbook from its own folder.
// The macro project knows the workbook and its sheets by their code names, and its code lives in
// modules of those names: a saved macro workbook keeps them, as openpyxl reads them back, and a
// copied sheet starts without one, since two sheets of one code name make the file unreadable.
TEST_F(Says, AMacroWorkbookKeepsTheCodeNamesItsProjectKnows) {
  // With errors sent to the output, no output at all means that the import worked. Otherwise the
  // test is skipped, not failed, since the module is a tool of the test and not of the engine.
  if (!engine_fixture::run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty())
    GTEST_SKIP() << "openpyxl is missing";
  Package p = with_macros();
  // Two levels of code name: the workbook's own goes before the list of sheets, the sheet's before
  // its cells.
  p.workbook_head = "<workbookPr codeName=\"ThisWorkbook\" defaultThemeVersion=\"166925\"/>";
  p.sheet_head = "<sheetPr codeName=\"Tabelle1\"/>";
  write("in.xlsm", p.bytes());
  Session s;
  s.new_workbook();
  const Json opened = ok(s, "file.open", Json{{"path", at("in.xlsm")}}.dump());
  EXPECT_TRUE(warnings(opened).empty()) << opened.dump();
  ok(s, "cell.set", R"({"cell":"C3","input":"9"})");
  // The copy goes to position 1, right after its original, and gets the title "Data (2)". It
  // copies the cells but must not copy "Tabelle1".
  ok(s, "sheet.move", R"({"sheet":"Data","to":1,"copy":true})");
  const Json saved = ok(s, "file.save", Json{{"path", at("out.xlsm")}}.dump());
  EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
  // keep_vba makes openpyxl hold on to the macro archive; without it the last value printed would
  // be False for a good file too. Errors go to the output, so a file it cannot load shows in the
  // comparison.
  const std::string read = engine_fixture::run(
      "/usr/bin/python3 -c 'import sys, warnings; warnings.simplefilter(\"ignore\"); "
      "from openpyxl import load_workbook; wb = load_workbook(sys.argv[1], keep_vba=True); "
      "print(wb.code_name, [(ws.title, ws.sheet_properties.codeName) for ws in wb.worksheets], "
      "wb.vba_archive is not None)' " +
      at("out.xlsm") + " 2>&1");
  // None for the second sheet is the point: it has no code name, rather than a second "Tabelle1".
  // The line break is the one that print adds.
  EXPECT_EQ(read, "ThisWorkbook [('Data', 'Tabelle1'), ('Data (2)', None)] True\n");
}

TEST_F(Says, ARoundTripOpensNoOtherFile) {
  Package p;
  p.workbook_tail = "<externalReferences><externalReference r:id=\"rIdL\"/></externalReferences>";
  p.workbook_rels = {{"rIdL", kRel + "/externalLink", "externalLinks/externalLink1.xml"}};
  // The link's own relationships name the other workbook by a path relative to the folder of the
  // book, and mark it as external.
  p.parts = {{"xl/externalLinks/externalLink1.xml",
              "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml",
              "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"" +
                  kRel +
                  "\"><externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"P\"/></sheetNames>"
                  "</externalBook></externalLink>"},
             {"xl/externalLinks/_rels/externalLink1.xml.rels", "",
              rels_xml({{"rId1", kRel + "/externalLinkPath", "data/prices.xlsx", true}})}};
  // The folders must exist first, both for the FIFOs below and for the copy that is saved into
  // backup.
  std::filesystem::create_directories(dir / "books" / "data");
  std::filesystem::create_directories(dir / "backup");
  write("books/book.xlsx", p.bytes());
  // The four names stand for the ways a save might stray: the linked workbook, a neighbour of the
  // book, the lock file that Office puts beside an open book, and a neighbour of the copy.
  for (const char* other : {"books/data/prices.xlsx", "books/other.xlsx", "books/~$book.xlsx",
                            "backup/neighbour.xlsx"}) {
    ASSERT_EQ(mkfifo(at(other).c_str(), 0), 0) << other;
  }
  const Json opened = ok(s, "file.open", Json{{"path", at("books/book.xlsx")}}.dump());
  EXPECT_TRUE(warnings(opened).empty()) << opened.dump();
  // First in place, then into another folder. The order matters for the second: the document must
  // still know where its link led before the folder changed.
  for (const char* target : {"books/book.xlsx", "backup/copy.xlsx"}) {
    const Json saved = ok(s, "file.save", Json{{"path", at(target)}}.dump());
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
  }
  const std::string text =
      saved_part("backup/copy.xlsx", "xl/externalLinks/_rels/externalLink1.xml.rels");
  // From books the linked file is data/prices.xlsx; from backup the same file is
  // ../books/data/prices.xlsx. Left as it was, the path would point to backup/data.
  EXPECT_NE(text.find("Target=\"../books/data/prices.xlsx\" TargetMode=\"External\""),
            std::string::npos)
      << text;
}

// Rows inserted below the objects leave their cells where they were: nothing is left out.
// A kept chart sheet still draws the cells it drew once rows or columns of its data's sheet
// are inserted or deleted, or the cells are cut and pasted elsewhere, as a chart on the sheet
// itself does; rows after its data, or another sheet's, change nothing; once its data is
// deleted whole it stays, naming no cells.
TEST_F(Says, AKeptChartSheetFollowsTheRowsAndColumnsOfItsData) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> edits;
    std::string formula;
  };
  // The third case adds up three edits: the inserted row moves A1:A2 to A2:A3, deleting column C
  // touches nothing, and two columns put in before A make it C2:C3. The cut moves A1:B2 to D5, so
  // the chart's A1:A2 becomes D5:D6. In the case of the sheet Other the rows go into that sheet,
  // and the formula stays.
  const std::vector<Case> cases = {
      {{{"home.insertRows", R"({"rows":"1:2"})"}}, "<c:f>Data!$A$3:$A$4</c:f>"},
      {{{"home.insertColumns", R"({"cols":"A:A"})"}}, "<c:f>Data!$B$1:$B$2</c:f>"},
      {{{"home.insertRows", R"({"rows":"1:1"})"}, {"home.deleteColumns", R"({"cols":"C:C"})"},
        {"home.insertColumns", R"({"cols":"A:B"})"}},
       "<c:f>Data!$C$2:$C$3</c:f>"},
      {{{"home.insertRows", R"({"rows":"5:6"})"}}, "<c:f>Data!$A$1:$A$2</c:f>"},
      {{{"edit.cut", R"({"range":"A1:B2"})"}, {"edit.paste", R"({"at":"D5"})"}},
       "<c:f>Data!$D$5:$D$6</c:f>"},
      {{{"home.insertSheet", R"({"name":"Other"})"}, {"home.insertRows", R"({"rows":"1:3"})"}},
       "<c:f>Data!$A$1:$A$2</c:f>"},
      // Its data deleted whole, the chart sheet stays and reads #REF!, as a chart on the sheet
      // itself does; its sheet is still there.
      {{{"home.deleteRows", R"({"rows":"1:2"})"}}, "<c:f>#REF!</c:f>"},
      {{{"home.deleteColumns", R"({"cols":"A:A"})"}}, "<c:f>#REF!</c:f>"},
  };
  // Written once for all cases, since they save under another name and leave this file as it is.
  write("sheet.xlsx", with_chart_sheet("Data!$A$1:$A$2").bytes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edits.front().first + " " + c.edits.front().second);
    Session fresh;
    fresh.new_workbook();
    ok(fresh, "file.open", Json{{"path", at("sheet.xlsx")}}.dump());
    for (const auto& [command, params] : c.edits) ok(fresh, command, params);
    const Json saved = ok(fresh, "file.save", Json{{"path", at("moved.xlsx")}}.dump());
    // Even a formula that became #REF! is no loss of the save: the chart sheet is still written,
    // with the range that the document has.
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
    const std::string charts = saved_charts("moved.xlsx");
    EXPECT_NE(charts.find(c.formula), std::string::npos) << charts;
  }
}

TEST_F(Says, RowsBelowTheObjectsMoveNothing) {
  Package p = with_embedded();
  // The same object as in with_embedded(), now with an anchor. It runs from column 1, row 1 to
  // column 3, row 4, counted from 0, which is B2 to D5.
  p.sheet_tail =
      "<oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rIdO\"><objectPr "
      "r:id=\"rIdO\"><anchor><from><col>1</col><colOff>0</colOff><row>1</row><rowOff>0</rowOff>"
      "</from><to><col>3</col><colOff>0</colOff><row>4</row><rowOff>0</rowOff></to></anchor>"
      "</objectPr></oleObject></oleObjects>";
  write("in.xlsx", p.bytes());
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  // Row 6 and column E are the first ones past the anchor, so neither insert moves a cell under
  // the object.
  ok(s, "home.insertRows", R"({"rows":"6:6"})");
  ok(s, "home.insertColumns", R"({"cols":"E:E"})");
  EXPECT_FALSE(ok(s, "file.save", Json{{"path", at("below.xlsx")}}.dump()).contains("warnings"));
  // Column D is where the anchor ends, column 3 counted from 0, so this insert does reach the
  // object, and the save has to say so. The earlier save in this test shows that the warning comes
  // from this edit.
  ok(s, "home.insertColumns", R"({"cols":"D:D"})");
  EXPECT_TRUE(ok(s, "file.save", Json{{"path", at("beside.xlsx")}}.dump()).contains("warnings"));
}

}  // namespace save_says_test

namespace save_says_test {

// A formula that names another workbook is not computed, but its own references follow rows
// inserted and deleted like any other formula's; the other workbook's cells stay where they
// are, and the saved file holds the moved formula.
TEST_F(Says, FormulasNamingAnotherWorkbookFollowRowsOfTheirOwn) {
  Package p;
  add_external_link(p);
  // Each formula mixes what must move with what must not: C2 has [1]P!B2 beside its own A1 and a
  // quoted range of the other workbook, C3 has the other workbook alone, and E5 names this sheet
  // as Data. The saved values are 5, 6 and 7.
  p.sheet_data =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"C2\"><f>[1]P!B2+A1+SUM('[1]Q "
      "r'!$A$1:$B$2)</f><v>5</v></c></row><row r=\"3\"><c "
      "r=\"C3\"><f>[1]P!B3*2</f><v>6</v></c></row><row r=\"5\"><c r=\"E5\"><f>[1]P!A1+Data!B9"
      "</f><v>7</v></c></row>";
  write("in.xlsx", p.bytes());
  EXPECT_TRUE(ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump())["warnings"].empty());
  // Everything goes down by one row: the formula in C2 is now in C3, and its own A1 is A2, while
  // B2 of the other workbook stays B2.
  ok(s, "home.insertRows", R"({"rows":"1:1"})");
  // Row and column count from 0, so formula(2, 2) is C3. A cell that is missing or holds no
  // formula gives a marker instead of a null access.
  const auto formula = [&](std::uint32_t row, std::uint32_t col) {
    const auto* c = sheet().cells.get(row, col);
    return c && c->formula ? c->formula->text() : std::string("<none>");
  };
  EXPECT_EQ(formula(2, 2), "[1]P!B2+A2+SUM('[1]Q r'!$A$1:$B$2)");
  EXPECT_EQ(formula(3, 2), "[1]P!B3*2");
  // Row 2 now holds the cell that was A1, so deleting it takes away what the formula reads: that
  // reference becomes #REF!, and the formula is back in C2.
  ok(s, "home.deleteRows", R"({"rows":"2:2"})");
  EXPECT_EQ(formula(1, 2), "[1]P!B2+#REF!+SUM('[1]Q r'!$A$1:$B$2)");
  // The value is still the saved 5, not an error, since a formula that names another workbook is
  // not computed here.
  EXPECT_EQ(sheet().value(1, 2), cellwright_core::value::Value::number(5));
  // E5 went down and came back up with the two edits, and so did its reference to B9 of this
  // sheet.
  EXPECT_EQ(formula(4, 4), "[1]P!A1+Data!B9");
  // A sheet of this workbook renamed is renamed in them too; the other workbook's are not.
  ok(s, "sheet.rename", R"({"sheet":"Data","name":"Q r"})");
  // The new name holds a space and so needs quotes. It is also the name of a sheet in the other
  // workbook, and the next line shows that the reference to that one is told apart and left alone.
  EXPECT_EQ(formula(4, 4), "[1]P!A1+'Q r'!B9");
  EXPECT_EQ(formula(1, 2), "[1]P!B2+#REF!+SUM('[1]Q r'!$A$1:$B$2)");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  const std::string text = saved_part("out.xlsx", "xl/worksheets/sheet1.xml");
  // The file gets the moved formula together with the saved value, so a program that can reach the
  // other workbook is able to compute it again.
  EXPECT_NE(text.find("<f>[1]P!B2+#REF!+SUM('[1]Q r'!$A$1:$B$2)</f><v>5</v>"), std::string::npos)
      << text;
}

// A formula whose only references into another workbook are quoted ones (the other workbook's
// sheet name holds a space) keeps its saved value too, rather than computing #REF! for a
// sheet this workbook does not have.
TEST_F(Says, QuotedReferencesIntoAnotherWorkbookKeepTheirSavedValues) {
  Package p;
  add_external_link(p);
  // Three forms of a quoted reference: a cell, a range across the sheets "Q r" to "S t", and a
  // name on a sheet with an apostrophe, which is doubled inside quotes. Each saved value is one
  // that this workbook could not compute: B1 adds A1, which is 1, to a cell that is not here and
  // has 43.
  p.sheet_data =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>'[1]Q r'!$A$1+A1</f><v>43</v></c>"
      "<c r=\"C1\"><f>SUM('[1]Q r:S t'!B2:B3)</f><v>7</v></c>"
      "<c r=\"D1\" t=\"str\"><f>'[2]Q''s'!Rate&amp;\"%\"</f><v>5%</v></c></row>";
  write("in.xlsx", p.bytes());
  EXPECT_TRUE(ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump())["warnings"].empty());
  using cellwright_core::value::Value;
  // Row 0 with columns 1, 2 and 3 is B1, C1 and D1. The values are those of the file, the last one
  // a text.
  EXPECT_EQ(sheet().value(0, 1), Value::number(43));
  EXPECT_EQ(sheet().value(0, 2), Value::number(7));
  EXPECT_EQ(sheet().value(0, 3), Value::text("5%"));
  // The formulas move one column to the right. In the first, its own A1 turns into B1, while the
  // absolute reference into the other workbook stays at A1.
  ok(s, "home.insertColumns", R"({"cols":"A:A"})");
  // An ASSERT on the cell and on its formula, because the next line reads through both.
  ASSERT_TRUE(sheet().cells.get(0, 2) && sheet().cells.get(0, 2)->formula);
  EXPECT_EQ(sheet().cells.get(0, 2)->formula->text(), "'[1]Q r'!$A$1+B1");
  EXPECT_EQ(sheet().value(0, 2), Value::number(43));
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  const std::string text = saved_part("out.xlsx", "xl/worksheets/sheet1.xml");
  // The whole cell is compared, since the address, the formula and the value have to agree after
  // the move. The last one also has to keep its type "str", and the ampersand its escape, or the
  // file would not be read back the same.
  for (const char* cell :
       {"<c r=\"C1\"><f>'[1]Q r'!$A$1+B1</f><v>43</v></c>",
        "<c r=\"D1\"><f>SUM('[1]Q r:S t'!B2:B3)</f><v>7</v></c>",
        "<c r=\"E1\" t=\"str\"><f>'[2]Q''s'!Rate&amp;\"%\"</f><v>5%</v></c>"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell << " in " << text;
}

}  // namespace save_says_test
