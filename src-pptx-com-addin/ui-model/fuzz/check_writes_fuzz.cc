// Input: a path line, then a JSON value to write there.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_ui_model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_ui_model::settings;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t nl = in.find('\n');
  if (nl == std::string_view::npos) return 0;
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 64;
  std::vector<Write> writes;
  // When the value is not valid JSON, its raw text is written as a string instead, so such input
  // still reaches the checks.
  writes.push_back({std::string(in.substr(0, nl)),
                    plv_json::parse_or(in.substr(nl + 1), in.substr(nl + 1), limits)});
  // Both surfaces check the same write without a chart type, and each violation is also turned
  // into text.
  for (Surface s : {Surface::Ui, Surface::Mcp})
    for (const Violation& v : check_writes(writes, std::nullopt, s)) (void)debug_text(v);
  (void)js_string(writes[0].value);
  return 0;
}
