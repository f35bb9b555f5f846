#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_mcp_connect/tomldoc.h"

// Whatever the TOML reader takes, the entry's edits either succeed with a
// text that reads back holding the entry as written, or refuse and leave
// the document as it was. Never a crash, never a silent change elsewhere
// (each edit checks that itself).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = plv_mcp_connect::tomldoc::Document::parse(text);
  if (!doc) return 0;
  plv_mcp_connect::tomldoc::Document d = std::move(doc).value();
  const plv_mcp_connect::tomldoc::Keys entry{"mcp_servers", "plotvane-powerpoint"};
  const std::string before = d.text();
  if (auto set = d.set_command(entry, "/Applications/p/plv-pptx-mac-mcp", {}); set) {
    if (d.string({"mcp_servers", "plotvane-powerpoint", "command"}) !=
        "/Applications/p/plv-pptx-mac-mcp")
      std::abort();
  } else if (d.text() != before) {
    std::abort();
  }
  const std::string middle = d.text();
  if (auto removed = d.remove(entry); removed) {
    if (d.kind(entry) != plv_mcp_connect::tomldoc::Kind::missing) std::abort();
  } else if (d.text() != middle) {
    std::abort();
  }
  return 0;
}
