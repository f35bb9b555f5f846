/*
 * Builds a workbook package in memory with one part swapped for the input, then takes it through a
 * read, a text check, a write and a second read. The relationship helpers supply the links between
 * parts, and read_with lays out the package and runs the round. A refusal by the zip writer, the
 * reader or the workbook writer ends the round quietly; an abort means a text that is not UTF-8 or
 * a written package that does not read again.
 */
#pragma once
// A small package whose sheet holds a chart through its drawing, with a content-types part
// naming every part, in which the content types or the chart part is the fuzzer's input. The
// read must keep its promises and what it gives must write back and read again: a chart or a
// content type the reader half understood must never leave a package the writer corrupts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "fuzz_common.h"

namespace chart_package {

// The body goes in as it stands, so it has to be finished XML already, such as the result of rel.
inline std::string rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// The number becomes the id that the pointing part quotes: rel(1, "chart", "../charts/chart1.xml")
// gives Id rId1 and a Type ending in /relationships/chart. A target is relative to the folder of
// the part that owns the relationships, hence the step up out of xl/drawings. Nothing is escaped,
// so the arguments must hold no quotes, ampersands or angle brackets.
inline std::string rel(int id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
         "\" Target=\"" + target + "\"/>";
}

// The part must equal a name in the list below letter for letter, without a leading slash; with
// another name the fixed package stays whole and the input goes unused.
inline int read_with(std::string_view part, const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string ns_r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string ns_c = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const std::string ns_a = "http://schemas.openxmlformats.org/drawingml/2006/main";
  // Ends in a dot so that an Override adds only the tail, as "drawing+xml" for the drawing.
  const std::string ml = "application/vnd.openxmlformats-officedocument.";
  struct Fixed {
    const char* name;
    // Owned, not pointed to: the texts are joined at run time, and the temporaries are gone before
    // the zip is filled.
    std::string text;
  };
  // Each step down, from workbook to sheet to drawing to chart, quotes rId1, which is no clash
  // because ids count only within one relationships part. The chart's caches repeat the cells they
  // refer to: the name y is B1, the categories 1 and 2 are A2:A3, the values 3 and 5 are B2:B3.
  // Change the sheet and the caches together to keep them in step.
  const Fixed parts[] = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
           ml +
           "spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"" +
           ml +
           "spreadsheetml.worksheet+xml\"/><Override "
           "PartName=\"/xl/drawings/drawing1.xml\" ContentType=\"" +
           ml + "drawing+xml\"/><Override PartName=\"/xl/charts/chart1.xml\" ContentType=\"" + ml +
           "drawingml.chart+xml\"/></Types>"},
      {"_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml", "<workbook xmlns:r=\"" + ns_r +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                              "r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels(rel(1, "worksheet", "worksheets/sheet1.xml"))},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns:r=\"" + ns_r +
           "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c><c "
           "r=\"B1\" t=\"inlineStr\"><is><t>y</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>1</v>"
           "</c><c r=\"B2\"><v>3</v></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c><c "
           "r=\"B3\"><v>5</v></c></row></sheetData><drawing r:id=\"rId1\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", rels(rel(1, "drawing", "../drawings/drawing1.xml"))},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
       "spreadsheetDrawing\" xmlns:a=\"" +
           ns_a + "\" xmlns:r=\"" + ns_r +
           "\"><xdr:twoCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff>"
           "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>9</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>15</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>"
           "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart "
           "1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" "
           "y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"" +
           ns_c + "\"><c:chart xmlns:c=\"" + ns_c +
           "\" r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
           "</xdr:twoCellAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels", rels(rel(1, "chart", "../charts/chart1.xml"))},
      {"xl/charts/chart1.xml",
       "<c:chartSpace xmlns:c=\"" + ns_c + "\" xmlns:a=\"" + ns_a + "\" xmlns:r=\"" + ns_r +
           "\"><c:chart><c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r></a:p>"
           "</c:rich></c:tx></c:title><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:grouping "
           "val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>"
           "S!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>y</c:v></c:pt>"
           "</c:strCache></c:strRef></c:tx><c:cat><c:numRef><c:f>S!$A$2:$A$3</c:f><c:numCache>"
           "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v>"
           "</c:pt></c:numCache></c:numRef></c:cat><c:val><c:numRef><c:f>S!$B$2:$B$3</c:f>"
           "<c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt "
           "idx=\"1\"><c:v>5</c:v></c:pt></c:numCache></c:numRef></c:val><c:trendline>"
           "<c:trendlineType val=\"linear\"/></c:trendline></c:ser><c:axId val=\"1\"/><c:axId "
           "val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:crossAx val=\"2\"/></c:catAx>"
           "<c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea><c:legend>"
           "<c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>"},
  };
  cellwright_xlsx::package::ZipOut z;
  for (const Fixed& p : parts) {
    // Comparing with a string_view compares characters, not addresses. The input is passed with
    // its length, so a zero byte does not cut it short.
    if (p.name == part)
      (void)z.add(p.name, std::span<const std::uint8_t>(data, size));
    else
      (void)z.add(p.name, p.text);
  }
  // The move gives z up, so it must not be used afterwards.
  auto bytes = std::move(z).finish();
  if (!bytes) return 0;
  // One thread each way: the round stays short, and the result is the same on any number.
  cellwright_xlsx::read::Options one;
  one.threads = 1;
  cellwright_xlsx::write::Options one_out;
  one_out.threads = 1;
  auto read = cellwright_xlsx::read::read_xlsx(*bytes, one);
  if (!read) return 0;
  // Comes before the write, so that a bad text is caught at the read that gave it.
  fuzz_common::check(*read);
  auto out =
      cellwright_xlsx::write::write_xlsx(read->workbook, cellwright_xlsx::XlsxKind::Xlsx, one_out);
  // A refused write passes, because out is tested first. The second read is tested only for
  // success; its contents are not compared with the first.
  if (out && !cellwright_xlsx::read::read_xlsx(*out, one)) std::abort();
  return 0;
}

}  // namespace chart_package
