// Text forms that arrive from the add-in's VBA: chart texts with format
// records, escaped texts, and document texts that are committed as ASCII
// JSON. None of them may crash or loop on any input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/ascii_json.h"
#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace chart = plv_pptx_mac_helper::chart;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = plv_pptx_mac_helper::text_format::split(input);
  if (split.text.size() > input.size()) std::abort();
  // Whatever PowerPoint reports, learning writes only the six text styles.
  plv_pptx_ui::plan::TextStyle drawn;
  drawn.font = "Arial";
  for (const auto& record : split.records) {
    for (const auto& w : plv_pptx_mac_helper::text_format::writes(drawn, record, 10.0).writes) {
      if (w.key != "fontFamily" && w.key != "fontSize" && w.key != "fontWeight" && w.key != "fontStyle" &&
          w.key != "textDecoration" && w.key != "fontColor") {
        std::abort();
      }
    }
  }
  const auto decoded = chart::from_vba(input);
  const auto encoded = chart::vba_text(decoded);
  for (char c : encoded) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) std::abort();
  }
  (void)chart::clean_utf8(input);
  auto parsed = plv_json::parse(input);
  if (auto* value = std::get_if<plv_json::Value>(&parsed)) {
    const auto ascii = chart::ascii_json(*value);
    // Pure ASCII: DEL (0x7F) is ASCII and JSON lets it stand unescaped.
    for (char c : ascii) {
      if (static_cast<unsigned char>(c) > 0x7F) std::abort();
    }
    // The ASCII form reads back as the same value (a float without a
    // fraction part may come back as an integer, as in JavaScript).
    auto again = plv_json::parse(ascii);
    if (!std::holds_alternative<plv_json::Value>(again) || !(std::get<plv_json::Value>(again) == *value)) {
      std::abort();
    }
  }
  return 0;
}
