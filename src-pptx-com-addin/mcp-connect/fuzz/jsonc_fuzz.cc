#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plv_json/json.h"
#include "plv_mcp_connect/jsonc.h"

// Whatever the JSON5 reader takes as an object, the entry's edits either
// succeed with a text that reads back holding the entry as written, or
// refuse and leave the text as it was; a put and a remove of a member that
// was not there, in an object that held members, give the text back. Never
// a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  auto parsed = plv_mcp_connect::jsonc::Text::parse(
      std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  plv_mcp_connect::jsonc::Text t = std::move(parsed).value();
  const plv_mcp_connect::jsonc::Keys entry{"mcp", "servers", "plotvane-powerpoint"};
  const plv_json::Value value = plv_json::must_parse(R"({"command": ["/p"], "type": "local"})");
  const std::string before = t.text();
  const bool was_there = plv_json::find_path(t.value(), {"mcp", "servers", "plotvane-powerpoint"});
  // An object that held only blank lines comes back as "{}".
  const auto* servers = plv_json::find_path(t.value(), {"mcp", "servers"});
  const bool parents = servers != nullptr && servers->is_object() && !servers->empty();
  if (auto put = t.put(entry, value); put) {
    const auto* at = plv_json::find_path(t.value(), {"mcp", "servers", "plotvane-powerpoint"});
    if (at == nullptr || !plv_json::equal(*at, value)) std::abort();
  } else if (t.text() != before) {
    std::abort();
  }
  const std::string middle = t.text();
  if (auto removed = t.remove(entry); removed) {
    if (plv_json::find_path(t.value(), {"mcp", "servers", "plotvane-powerpoint"})) std::abort();
    if (!was_there && parents && middle != before && t.text() != before) std::abort();
  } else if (t.text() != middle) {
    std::abort();
  }
  return 0;
}
