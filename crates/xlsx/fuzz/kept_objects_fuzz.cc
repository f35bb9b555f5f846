// The input as the worksheet part, or (its first byte odd) as the legacy drawing, of a fixed
// package whose sheet keeps an embedded document, a form control and their drawing shapes:
// the read keeps or drops them whole, and the workbook read is written back as a macro
// workbook (with a note on the sheet, so that the kept shapes join the notes drawing) and as
// a plain one, each of which must read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "fuzz_common.h"
#include "part_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 65536) return 0;
  using part_package::rel;
  using part_package::rels;
  const bool drawing = (data[0] & 1) != 0;
  const std::string r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"" +
      r +
      "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><legacyDrawing "
      "r:id=\"rId1\"/><oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"rId2\">"
      "<objectPr r:id=\"rId3\"><anchor><from><col>1</col><row>1</row></from><to><col>3</col>"
      "<row>4</row></to></anchor></objectPr></oleObject></oleObjects><controls><control "
      "shapeId=\"1026\" r:id=\"rId4\" name=\"c\"/></controls></worksheet>";
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shapetype id=\"_x0000_t201\"/>"
      "<v:shape id=\"_x0000_s1026\"><v:imagedata o:relid=\"rId1\"/><x:ClientData "
      "ObjectType=\"Checkbox\"><x:Anchor>1, 0, 1, 0, 3, 0, 2, 0</x:Anchor></x:ClientData>"
      "</v:shape></xml>";
  const std::string input(reinterpret_cast<const char*>(data) + (drawing ? 1 : 0),
                          size - (drawing ? 1 : 0));
  const std::pair<const char*, std::string> parts[] = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
       "ContentType=\"image/png\"/><Default Extension=\"bin\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/></Types>"},
      {"_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml",
       "<workbook xmlns:r=\"" + r +
           "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels(rel(1, "worksheet", "worksheets/sheet1.xml"))},
      {"xl/worksheets/sheet1.xml", drawing ? sheet : input},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels(rel(1, "vmlDrawing", "../drawings/vmlDrawing1.vml") +
            rel(2, "oleObject", "../embeddings/oleObject1.bin") +
            rel(3, "image", "../media/image1.png") + rel(4, "ctrlProp", "../ctrlProps/c1.xml"))},
      {"xl/drawings/vmlDrawing1.vml", drawing ? input : vml},
      {"xl/drawings/_rels/vmlDrawing1.vml.rels", rels(rel(1, "image", "../media/image1.png"))},
      {"xl/embeddings/oleObject1.bin", "ole"},
      {"xl/media/image1.png", "png"},
      {"xl/ctrlProps/c1.xml", "<formControlPr objectType=\"CheckBox\"/>"},
  };
  cellwright_xlsx::package::ZipOut z;
  for (const auto& [name, text] : parts) (void)z.add(name, text);
  auto bytes = std::move(z).finish();
  if (!bytes) return 0;
  // One thread each way: the round stays short, and the result is the same on any number.
  cellwright_xlsx::read::Options one;
  one.threads = 1;
  cellwright_xlsx::write::Options one_out;
  one_out.threads = 1;
  auto read = cellwright_xlsx::read::read_xlsx(*bytes, one);
  if (!read) return 0;
  fuzz_common::check(*read);
  auto& wb = read->workbook;
  cellwright_model::features::Comment note;
  note.text = "n";
  for (const auto kind : {cellwright_xlsx::XlsxKind::Xlsx, cellwright_xlsx::XlsxKind::Xlsm}) {
    auto out = cellwright_xlsx::write::write_xlsx(wb, kind, one_out);
    if (!out) continue;
    if (!cellwright_xlsx::read::read_xlsx(*out, one)) std::abort();
    wb.sheet_mut(0)->comments[{0, 0}] = note;
  }
  return 0;
}
