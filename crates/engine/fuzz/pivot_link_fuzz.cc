// PivotChart bindings from arbitrary bytes: reading one never fails loudly, and a binding
// written for a sheet and a PivotTable reads back as the same two names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cellwright_engine/pivot.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace pv = cellwright_engine::pivot;
  if (auto link = pv::parse_chart_link(text)) {
    if (link->first.empty() || link->second.empty()) std::abort();
  }
  // Split the input into a sheet and a PivotTable name at the first NUL.
  const auto nul = text.find('\0');
  if (nul == std::string_view::npos) return 0;
  const std::string_view sheet = text.substr(0, nul), name = text.substr(nul + 1);
  const bool plain = !sheet.empty() && !name.empty() &&
                     plv_base::utf8::trim_white_space(sheet) == sheet &&
                     plv_base::utf8::trim_white_space(name) == name &&
                     name.find('!') == std::string_view::npos && sheet.front() != '[';
  if (!plain) return 0;
  auto back = pv::parse_chart_link(pv::chart_link(sheet, name));
  if (!back || back->first != sheet || back->second != name) std::abort();
  return 0;
}
