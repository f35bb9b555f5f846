#include <algorithm>
#include <string_view>

#include "cellwright_xlsx/ods.h"
#include "cellwright_xlsx/package.h"

namespace cellwright_xlsx::ods {

bool has_mimetype(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kType = "application/vnd.oasis.opendocument.spreadsheet";
  auto pkg = package::Package::open(bytes);
  if (!pkg) return false;
  const auto names = pkg->names();
  if (names.size() > package::kMaxEntries) return false;
  if (std::find(names.begin(), names.end(), "mimetype") == names.end()) return false;
  // One byte more than the type, so that a longer entry is told apart from it.
  auto data = pkg->read_limited("mimetype", kType.size() + 1);
  if (!data || !*data) return false;
  const auto& b = **data;
  return b.size() == kType.size() && std::equal(b.begin(), b.end(), kType.begin());
}

}  // namespace cellwright_xlsx::ods
