// Format Cells values from the input: any JSON text is merged into the active cell's style
// record and read back by the style reader, ending in a style or a parameter error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cellwright_engine/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 8192) return 0;
  static cellwright_engine::Session* session = nullptr;
  if (session == nullptr) {
    session = new cellwright_engine::Session();
    session->new_workbook();
    session->run("home.bold", R"({"range":"A1:B2","on":true})");
  }
  const std::string style(reinterpret_cast<const char*>(data), size);
  const std::string params = R"({"range":"A1:C3","style":)" + style + "}";
  // Text that is not JSON, or values that are not a style, must come back as an error.
  (void)session->run("home.formatCells", params);
  session->documents.front().undo.clear();
  session->journal.clear();
  session->journal_bytes = 0;
  session->ui_requests.clear();
  return 0;
}
