// The popup requests come from the bridge with pointer positions, work areas,
// scales and key names it read from PowerPoint: any fields give an answer or
// an error, never a crash, the open popup's answer always ends in its "P"
// line, and the chart stays held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/popups.h"
#include "plv_pptx_mac_helper/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace h = plv_pptx_mac_helper;
  static h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("id"); });
  static const bool loaded = [] {
    (void)helper.handle("load\ta\t0\t0\t" +
                        plv_json::dump(plv_pptx_engine::document::default_document()));
    return true;
  }();
  (void)loaded;
  if (size == 0) return 0;
  // Words with the chart's id and version first, then those without.
  static const char* const kWords[] = {"pc", "pp", "pe", "ph", "pk", "px"};
  const std::size_t w = data[0] % 6;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const h::chart::Chart* chart = helper.held("a");
  if (!chart) std::abort();
  const std::string line =
      w < 3 ? std::string(kWords[w]) + "\ta\t" + chart->committed_hash + "\t" + std::string(rest)
            : std::string(kWords[w]) + "\t" + std::string(rest);
  const auto answer = helper.handle(line);
  const auto* text = std::get_if<std::string>(&answer);
  // A hover over an open popup repaints it whole.
  if (w == 3 && text && h::overlay::open_popup() && text->find("\nP\t") == std::string::npos &&
      text->rfind("P\t", 0) != 0)
    std::abort();
  if (!helper.held("a")) std::abort();
  return 0;
}
