// Input: a path line, then a JSON document. Runs get, set, delete and an
// undo round trip of the set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plv_json::Value;
  namespace path = plv_pptx_ui_model::path;
  namespace commands = plv_pptx_ui_model::commands;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t nl = in.find('\n');
  if (nl == std::string_view::npos) return 0;
  std::string p(in.substr(0, nl));
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 64;
  Value doc = plv_json::parse_or(in.substr(nl + 1), Value::object(), limits);
  (void)path::get(doc, p);
  const Value before = doc;
  commands::Edit undo = commands::apply(doc, commands::Edit::set(p, 7));
  commands::apply(doc, undo);
  // The undo of a set restores the document whatever the set created,
  // lengthened or overwrote on the way.
  if (!plv_json::equal(doc, before)) __builtin_trap();
  path::remove(doc, p);
  return 0;
}
