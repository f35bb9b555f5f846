// Relationship-id rewriting over arbitrary fragments: collecting and then rewriting every id
// must agree with itself, and the worksheet scan must end on anything.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_xlsx/passthrough/kept.h"
#include "plv_base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using cellwright_xlsx::passthrough::map_rel_ids;
  std::vector<std::string> ids;
  auto same = map_rel_ids(text, [&](std::string_view id) -> std::optional<std::string> {
    ids.emplace_back(id);
    return std::string(id);
  });
  if (same) {
    if (!plv_base::utf8::valid(*same)) std::abort();
    // Rewriting what was written again accepts every id it collected the first time.
    std::size_t n = 0;
    auto renamed = map_rel_ids(*same, [&](std::string_view) -> std::optional<std::string> {
      return "rId" + std::to_string(++n);
    });
    if (!renamed || n != ids.size()) std::abort();
  }
  (void)cellwright_xlsx::passthrough::rel_id_attr(text);
  if (auto scan = cellwright_xlsx::passthrough::scan_sheet(text))
    if (scan->fragments.size() > 3) std::abort();
  return 0;
}
