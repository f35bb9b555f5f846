// Any bytes as a linked workbook: opening it, listing its links and reading each one
// either gives data of the area's shape or an error, within the reader's bounds.
#include <cstddef>
#include <cstdint>

#include "plv_pptx_excel_link/xlsx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto opened = plv_pptx_excel_link::xlsx::open_bytes({data, size});
  if (!opened.ok()) return 0;
  for (const auto& id : opened->link_ids()) {
    auto read = opened->read_link(id);
    if (!read.ok()) continue;
    const auto& [area, block] = read.value();
    if (block.values.size() != area.rows() || block.formats.size() != area.rows() ||
        block.colours.size() != area.rows())
      __builtin_trap();
    (void)opened->orientation(id);
  }
  return 0;
}
