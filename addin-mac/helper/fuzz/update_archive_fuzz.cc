// Hostile release archives: the input read as an archive (gzip or plain tar)
// with small bounds, and as one member's header (its first byte the type,
// the rest its name). Whatever passes keeps the checks' promises: files and
// folders only, relative names with no "." or "..", sizes within the bounds;
// whatever fails says why; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_mac_helper/update/archive.h"

namespace {

namespace archive = plv_pptx_mac_helper::update::archive;

void check_names(const archive::Member& m) {
  for (const auto& name : m.names)
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      std::abort();
  if (m.names.size() > 32 || (m.names.empty() && !m.folder)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const archive::Bounds bounds{1u << 16, 1u << 18, 1u << 20, 64};
  auto listed = archive::list(bytes, bounds);
  if (listed) {
    std::uint64_t total = 0;
    if (listed.value().size() > bounds.members) std::abort();
    for (const auto& m : listed.value()) {
      check_names(m);
      if (m.size > bounds.each || (m.folder && m.size != 0)) std::abort();
      total += m.size;
    }
    if (total > bounds.total) std::abort();
  } else if (listed.error().empty()) {
    std::abort();
  }
  if (size == 0) return 0;
  archive::Header header;
  header.type = static_cast<archive::Type>(data[0] % 6);
  header.path = bytes.substr(1);
  header.size = static_cast<std::int64_t>(data[0]) - 16;
  header.sparse = (data[0] & 0x80) != 0;
  auto member = archive::check_member(header, {100, 1000, 5000, 10});
  if (member) {
    if (header.type != archive::Type::File && header.type != archive::Type::Folder) std::abort();
    if (header.sparse || header.size < 0 || header.path.front() == '/') std::abort();
    check_names(member.value());
  } else if (member.error().empty()) {
    std::abort();
  }
  return 0;
}
