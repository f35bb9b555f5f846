// The OpenDocument import over fuzzed content: the input is content.xml (or, when the first
// byte is odd, the manifest) inside a package with a valid mimetype, so the event loop and the
// state machine are reached; every outcome is a workbook of valid texts or an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/package.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const std::string kContent =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"a\"/></office:spreadsheet></office:body>"
      "</office:document-content>";
  cellwright_xlsx::package::ZipOut z;
  (void)z.add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  if (data[0] & 1) {
    (void)z.add("META-INF/manifest.xml", text);
    (void)z.add("content.xml", kContent);
  } else {
    (void)z.add("content.xml", text);
  }
  auto zip = std::move(z).finish();
  if (!zip) return 0;
  auto r = cellwright_xlsx::ods::read_ods(*zip);
  if (r) fuzz_common::check(*r);
  (void)cellwright_xlsx::ods::read_ods({data, size});
  return 0;
}
