// The binary workbook import over fuzzed record streams: the first byte chooses the part the
// rest of the input replaces (workbook, worksheet or shared strings) in an otherwise valid
// package, so each part's reader is reached; the raw input is also read as a whole file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/xlsb.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  const std::string part(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // BrtBeginBook, the sheet list with one sheet "S" of relationship rId1, BrtEndBook.
  const std::string sheet_entry =
      std::string("\0\0\0\0\1\0\0\0\4\0\0\0r\0I\0d\0001\0\1\0\0\0S\0", 26);
  const std::string book = std::string("\x83\x01\0", 3) + std::string("\x8F\x01\0", 3) +
                           std::string("\x9C\x01", 2) + std::string(1, 26) + sheet_entry +
                           std::string("\x90\x01\0", 3) + std::string("\x84\x01\0", 3);
  const std::string sheet = std::string("\x81\x01\0", 3) + std::string("\x91\x01\0", 3) +
                            std::string("\x92\x01\0", 3) + std::string("\x82\x01\0", 3);
  const std::string sst =
      std::string("\x9F\x01\x08\0\0\0\0\0\0\0\0", 11) + std::string("\xA0\x01\0", 3);
  const int which = data[0] % 3;
  cellwright_xlsx::package::ZipOut z;
  (void)z.add(
      "[Content_Types].xml",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.main\"/>"
      "<Override PartName=\"/xl/s.bin\" ContentType=\"application/vnd.ms-excel.worksheet\"/>"
      "<Override PartName=\"/xl/t.bin\" ContentType=\"application/vnd.ms-excel.sharedStrings\"/>"
      "</Types>");
  (void)z.add(
      "_rels/.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
          ns +
          "officeDocument\" Target=\"xl/workbook.bin\"/>"
          "</Relationships>");
  (void)z.add(
      "xl/_rels/workbook.bin.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
          ns +
          "worksheet\" Target=\"s.bin\"/>"
          "<Relationship Id=\"rId2\" Type=\"" +
          ns +
          "sharedStrings\" Target=\"t.bin\"/>"
          "</Relationships>");
  (void)z.add("xl/workbook.bin", which == 0 ? part : book);
  (void)z.add("xl/s.bin", which == 1 ? part : sheet);
  (void)z.add("xl/t.bin", which == 2 ? part : sst);
  auto zip = std::move(z).finish();
  if (!zip) return 0;
  auto r = cellwright_xlsx::xlsb::read_xlsb(*zip);
  if (r) fuzz_common::check(*r);
  (void)cellwright_xlsx::xlsb::read_xlsb({data, size});
  return 0;
}
