#pragma once
// A small, complete package in which one part is the fuzzer's input, for the targets that fuzz
// one part reader each: the whole-file targets mutate the ZIP container, and a change there
// almost never leaves a part inside it both intact and different, so without these the XML
// of the workbook, its strings, styles, theme, relationships, tables and comments is never
// fuzzed. Each part the input does not replace is a small valid one that points at the rest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "fuzz_common.h"

namespace part_package {

inline std::string rels(const std::string& body) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

inline std::string rel(int id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
         "\" Target=\"" + target + "\"/>";
}

// Reads the package with `part` replaced by the input and checks what the read gives.
inline int read_with(std::string_view part, const std::uint8_t* data, std::size_t size) {
  // Parts of real workbooks are rarely larger; longer inputs only slow the round down.
  if (size > 65536) return 0;
  struct Fixed {
    const char* name;
    std::string text;
  };
  const Fixed parts[] = {
      {"_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"r\"><workbookPr date1904=\"0\"/><sheets><sheet name=\"S\" "
       "sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"T\" sheetId=\"2\" r:id=\"rId5\"/></sheets>"
       "<definedNames><definedName name=\"n\">S!$A$1</definedName></definedNames>"
       "<calcPr calcId=\"1\"/></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       rels(rel(1, "worksheet", "worksheets/sheet1.xml") +
            rel(2, "sharedStrings", "sharedStrings.xml") + rel(3, "styles", "styles.xml") +
            rel(4, "theme", "theme/theme1.xml") + rel(5, "worksheet", "worksheets/sheet2.xml"))},
      {"xl/sharedStrings.xml",
       "<sst><si><t>a</t></si><si><r><rPr><b/></rPr><t>b</t></r></si></sst>"},
      {"xl/styles.xml",
       "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts><fonts>"
       "<font/><font><b/><color rgb=\"FFFF0000\"/></font></fonts><fills><fill/></fills><borders>"
       "<border/></borders><cellXfs><xf/><xf fontId=\"1\" numFmtId=\"164\"/></cellXfs><dxfs>"
       "<dxf><font><b/></font></dxf></dxfs></styleSheet>"},
      {"xl/theme/theme1.xml",
       "<a:theme xmlns:a=\"a\"><a:themeElements><a:clrScheme name=\"c\"><a:dk1><a:sysClr "
       "val=\"windowText\" lastClr=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
       "</a:lt1></a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin "
       "typeface=\"Calibri\"/></a:majorFont></a:fontScheme></a:themeElements></a:theme>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns:r=\"r\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c "
       "r=\"B1\" s=\"1\"><v>2</v></c></row><row r=\"2\"><c r=\"A2\"><f>B1*2</f></c></row>"
       "</sheetData><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels(rel(1, "table", "../tables/table1.xml") + rel(2, "comments", "../comments1.xml") +
            rel(3, "hyperlink", "http://example.com/"))},
      {"xl/worksheets/sheet2.xml", "<worksheet><sheetData/></worksheet>"},
      {"xl/tables/table1.xml",
       "<table ref=\"A1:B3\" name=\"T1\" displayName=\"T1\"><autoFilter ref=\"A1:B3\"/>"
       "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"x\"/><tableColumn id=\"2\" "
       "name=\"y\"/></tableColumns><tableStyleInfo name=\"TableStyleMedium2\"/></table>"},
      {"xl/comments1.xml",
       "<comments><authors><author>A</author></authors><commentList><comment ref=\"A1\" "
       "authorId=\"0\"><text><t>A:hi</t></text></comment></commentList></comments>"},
  };
  cellwright_xlsx::package::ZipOut z;
  for (const Fixed& p : parts) {
    if (p.name == part) {
      (void)z.add(p.name, std::span<const std::uint8_t>(data, size));
    } else {
      (void)z.add(p.name, p.text);
    }
  }
  auto bytes = std::move(z).finish();
  if (!bytes) return 0;
  auto r = cellwright_xlsx::read::read_xlsx(*bytes);
  if (r) fuzz_common::check(*r);
  // A worksheet read that also hands back the values cached in array blocks reads the same
  // workbook, with one list per sheet whose cells each lie in a block of that sheet.
  if (part == "xl/worksheets/sheet1.xml") {
    cellwright_xlsx::read::Options keep;
    keep.keep_block_values = true;
    auto k = cellwright_xlsx::read::read_xlsx(*bytes, keep);
    if (static_cast<bool>(r) != static_cast<bool>(k)) std::abort();
    if (k) {
      if (k->block_values.size() != k->workbook.sheets.size()) std::abort();
      if (k->workbook.sheets.size() != r->workbook.sheets.size()) std::abort();
      for (std::size_t s = 0; s < k->block_values.size(); ++s) {
        if (k->workbook.sheet(s)->cells.len() != r->workbook.sheet(s)->cells.len()) std::abort();
        const auto& blocks = k->block_values[s].blocks;
        for (const auto& cached : k->block_values[s].values) {
          if (std::none_of(blocks.begin(), blocks.end(),
                           [&](const auto& b) { return b.contains(cached.first); }))
            std::abort();
        }
      }
    }
  }
  return 0;
}

}  // namespace part_package
