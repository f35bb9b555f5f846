// The input as a PivotTable definition and its cache definition (split at the first "\x01"),
// inside an otherwise valid package whose sheet shows the table: the read must end in records
// or warnings in bounded time and memory, and the records it gives must save again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "fuzz_common.h"
#include "part_package.h"

// Builds a complete package in memory around the two fuzzed parts, reads it with read_xlsx, checks
// what came out and passes the workbook on to the writer. All other parts are constant, so the
// workbook, the sheet and their relationships point at the fuzzed pivot table and cache on every
// run. An oversized input, a package that cannot be finished or a refused read ends the run with
// 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto cut = in.find('\x01');
  const std::string_view table = in.substr(0, cut);
  // The npos test is needed because npos + 1 wraps to 0, which would make the cache a copy of the
  // whole input. "ab\x01cd" gives "ab" and "cd"; with no separator the table takes everything and
  // the cache is empty. Later "\x01" bytes stay in the cache.
  const std::string_view cache =
      cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);

  cellwright_xlsx::package::ZipOut z;
  (void)z.add("_rels/.rels",
              part_package::rels(part_package::rel(1, "officeDocument", "xl/workbook.xml")));
  (void)z.add("xl/workbook.xml",
              "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
              "</sheets><pivotCaches><pivotCache cacheId=\"1\" r:id=\"rId2\"/></pivotCaches>"
              "</workbook>");
  (void)z.add("xl/_rels/workbook.xml.rels",
              part_package::rels(part_package::rel(1, "worksheet", "worksheets/sheet1.xml") +
                                 part_package::rel(2, "pivotCacheDefinition",
                                                   "pivotCache/pivotCacheDefinition1.xml")));
  (void)z.add("xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Region</t>"
              "</is></c><c r=\"B1\" t=\"inlineStr\"><is><t>Sales</t></is></c></row><row r=\"2\">"
              "<c r=\"A2\" t=\"inlineStr\"><is><t>East</t></is></c><c r=\"B2\"><v>4</v></c></row>"
              "</sheetData></worksheet>");
  (void)z.add(
      "xl/worksheets/_rels/sheet1.xml.rels",
      part_package::rels(part_package::rel(1, "pivotTable", "../pivotTables/pivotTable1.xml")));
  (void)z.add("xl/pivotTables/pivotTable1.xml", table);
  (void)z.add("xl/pivotTables/_rels/pivotTable1.xml.rels",
              part_package::rels(part_package::rel(1, "pivotCacheDefinition",
                                                   "../pivotCache/pivotCacheDefinition1.xml")));
  (void)z.add("xl/pivotCache/pivotCacheDefinition1.xml", cache);
  // finish() consumes the writer, so every part has to be added before this.
  auto bytes = std::move(z).finish();
  if (!bytes) return 0;
  auto r = cellwright_xlsx::read::read_xlsx(*bytes);
  if (!r) return 0;
  fuzz_common::check(*r);
  // Index 0 relies on the constant workbook part, which names exactly one sheet.
  for (const auto& p : r->workbook.sheets[0]->pivots) {
    fuzz_common::check_text(p.name);
    fuzz_common::check_text(p.source);
  }
  (void)cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  return 0;
}
