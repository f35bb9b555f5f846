// The menu and toolbar requests come from the bridge with fields it read
// from PowerPoint: any fields after a held chart's id and version give an
// answer or an error, never a crash, and the chart stays held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace h = plv_pptx_mac_helper;
  static h::protocol::Helper helper(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                                    [] { return std::string("id"); });
  static const bool loaded = [] {
    const std::string doc = plv_json::dump(plv_pptx_engine::document::default_document());
    (void)helper.handle("osc\t960\t540\t-\t0,0,100,100,a 200,0,100,100,b");
    (void)helper.handle("load\ta\t0\t0\t" + doc);
    (void)helper.handle("load\tb\t0\t0\t" + doc);
    return true;
  }();
  (void)loaded;
  if (size == 0) return 0;
  static const char* const kWords[] = {"menu", "menuitem", "toolbar", "press", "pcol"};
  const std::string word = kWords[data[0] % 5];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const h::chart::Chart* chart = helper.held("a");
  if (!chart) std::abort();
  const std::string line = word + "\ta\t" + chart->committed_hash + "\t" + std::string(rest);
  (void)helper.handle(line);
  // Build the toolbar and menu again so later presses find them.
  (void)helper.handle("toolbar\ta\t" + helper.held("a")->committed_hash + "\t" + std::string(rest.substr(0, 64)));
  if (!helper.held("a")) std::abort();
  return 0;
}
