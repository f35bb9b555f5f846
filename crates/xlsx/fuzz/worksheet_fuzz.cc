// The input as the worksheet part of a fixed package with shared strings and styles.

#include <cstddef>
#include <cstdint>
#include <string>

#include "cellwright_xlsx/package.h"
#include "fuzz_common.h"

namespace {
std::string rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}
std::string rel(int id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
         "\" Target=\"" + target + "\"/>";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml")));
  (void)z.add(
      "xl/workbook.xml",
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
      "<definedNames><definedName name=\"_xlnm.Print_Area\" "
      "localSheetId=\"0\">S!$A$1:$B$2</definedName></definedNames></workbook>");
  (void)z.add("xl/_rels/workbook.xml.rels",
              rels(rel(1, "worksheet", "worksheets/sheet1.xml") +
                   rel(2, "sharedStrings", "sharedStrings.xml") + rel(3, "styles", "styles.xml")));
  (void)z.add("xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><r><t>b</t></r></si></sst>");
  (void)z.add("xl/styles.xml",
              "<styleSheet><fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf "
              "fontId=\"1\"/></cellXfs>"
              "<dxfs><dxf><font><b/></font></dxf></dxfs></styleSheet>");
  (void)z.add(
      "xl/worksheets/_rels/sheet1.xml.rels",
      rels(rel(1, "table", "../tables/table1.xml") + rel(2, "comments", "../comments1.xml") +
           rel(3, "hyperlink", "http://example.com/")));
  (void)z.add("xl/tables/table1.xml",
              "<table ref=\"A1:B3\" name=\"T\"><tableColumns><tableColumn "
              "name=\"x\"/></tableColumns></table>");
  (void)z.add("xl/comments1.xml",
              "<comments><authors><author>A</author></authors><commentList><comment ref=\"A1\" "
              "authorId=\"0\"><text><t>A:hi</t></text></comment></commentList></comments>");
  (void)z.add("xl/worksheets/sheet1.xml", std::span<const std::uint8_t>(data, size));
  auto bytes = std::move(z).finish();
  if (!bytes) return 0;
  auto r = cellwright_xlsx::read::read_xlsx(*bytes);
  if (r) fuzz_common::check(*r);
  return 0;
}
