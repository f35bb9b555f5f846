// Any reference text: a read area is ordered and inside Excel's sheet, and written back
// with its quoted sheet it reads as the same area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_excel_link/a1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_excel_link::a1;
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::min<std::size_t>(size, 4096));
  auto parsed = parse_ref(text);
  if (const Area* a = std::get_if<Area>(&parsed)) {
    if (a->first_row > a->last_row || a->first_col > a->last_col) std::abort();
    if (a->last_row >= kMaxRows || a->last_col >= kMaxCols || a->sheet.empty()) std::abort();
    // A sheet name holding "#REF!" reads as a deleted range, whatever its quoting.
    if (a->sheet.find("#REF!") == std::string::npos) {
      auto again = parse_ref(quote_sheet(a->sheet) + "!" + a->a1());
      const Area* b = std::get_if<Area>(&again);
      if (!b || !(*b == *a)) std::abort();
    }
  }
  return 0;
}
