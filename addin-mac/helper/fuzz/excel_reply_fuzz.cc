// Any reply text: parsing ends with workbooks or an error, and every area's three grids
// have one shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_mac_helper/excel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ex = plv_pptx_mac_helper::excel;
  auto r = ex::parse(
      std::string_view(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1 << 16)));
  if (!r.ok()) return 0;
  for (const ex::Book& b : std::get<std::vector<ex::Book>>(r)) {
    if (!b.area || b.area->index() != 0) continue;
    const auto& d = std::get<0>(*b.area).second;
    if (d.formats.size() != d.values.size() || d.colours.size() != d.values.size()) std::abort();
    for (std::size_t i = 0; i < d.values.size(); ++i)
      if (d.values[i].size() != d.values[0].size() || d.formats[i].size() != d.values[i].size() ||
          d.colours[i].size() != d.values[i].size())
        std::abort();
  }
  return 0;
}
