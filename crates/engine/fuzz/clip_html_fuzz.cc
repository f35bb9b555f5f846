// The HTML clipboard reader on arbitrary bytes, and the number format search on every cell it
// yields: both must end, within the row width and the padding bound, without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_engine/clip_html.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ch = cellwright_engine::clip_html;
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const auto rows = ch::table_cells(html);
  std::size_t cells = 0;
  for (const auto& row : rows) {
    if (row.size() > ch::kMaxRowCells) __builtin_trap();
    cells += row.size();
    for (const auto& cell : row) {
      if (cell.has_number) {
        if (auto code = ch::format_for(cell.text, cell.number)) {
          if (code->empty()) __builtin_trap();
        }
      }
      // A text that was read is already in its collapsed form.
      if (ch::normalized(cell.text).size() > cell.text.size()) __builtin_trap();
    }
  }
  if (cells > size + ch::kMaxPaddedCells) __builtin_trap();
  return 0;
}
