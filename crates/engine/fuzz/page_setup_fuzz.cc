// Page Setup and the view and page-layout commands with fuzzed parameters: each ends in a
// result or an error, and a sheet's page setup always stays within its bounds, so the
// preview that follows lays it out in bounded work.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cellwright_engine/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  static const char* kCommands[] = {
      "pageLayout.pageSetup",
      "pageLayout.orientation",
      "pageLayout.size",
      "pageLayout.margins",
      "pageLayout.printArea",
      "pageLayout.printTitles",
      "pageLayout.scaleToFit",
      "pageLayout.breaks",
      "pageLayout.headerFooter",
      "pageLayout.printGridlines",
      "view.zoom",
      "view.zoomToSelection",
      "view.freezePanes",
      "view.gridlines",
      "pageLayout.theme",
  };
  static cellwright_engine::Session* s = nullptr;
  static int runs = 0;
  if (s == nullptr || ++runs % 128 == 0) {
    delete s;
    s = new cellwright_engine::Session();
    s->new_workbook();
    s->run("range.setValues", R"({"range":"A1","values":[[1,"two"],[3,4]]})");
  }
  const std::string_view params(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* id = kCommands[data[0] % (sizeof kCommands / sizeof *kCommands)];
  (void)s->run(id, params);
  const auto* sheet = s->active_doc()->workbook->sheet(0);
  const auto& p = sheet->print;
  if (p.scale < 10 || p.scale > 400 || p.header.size() > 4 * 255) __builtin_trap();
  if (p.row_breaks.size() > 1026 || p.col_breaks.size() > 1026) __builtin_trap();
  (void)s->run("file.printPreview", R"({"page":1})");
  return 0;
}
