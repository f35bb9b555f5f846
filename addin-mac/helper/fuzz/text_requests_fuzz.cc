// The in-place text requests carry what PowerPoint's text shape holds: any
// fields give an answer or an error, never a crash, and the shown chart
// stays held. The fifteen numbers alone go to the live tick's reader.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/text_live.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace h = plv_pptx_mac_helper;
  static h::protocol::Helper helper(
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("id"); });
  static std::int64_t ticks = 0;
  static const bool shown = [] {
    helper.set_steady_clock(
        [] { return std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(ticks); });
    const std::string doc = plv_json::dump(plv_pptx_engine::document::default_document());
    (void)helper.handle("osc\t1\t256\t1\t0,0,600,337.5,a");
    (void)helper.handle("load\ta\t0\t0\t" + doc);
    (void)helper.handle("ov\ta\t" + helper.held("a")->committed_hash + "\t0\t0\t1\t960\t540\t1");
    return true;
  }();
  (void)shown;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (fields.size() < 20) {
    const auto tab = rest.find('\t', start);
    fields.push_back(
        rest.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() == 15) {
    if (const auto n = h::text_live::parse(fields);
        n && !std::isfinite(n->left + n->width + n->count_b)) {
      // Infinities are no numbers of a shape; a sum of finite ones may
      // overflow, which only the sum itself can show.
      if (!std::isfinite(n->left) || !std::isfinite(n->width) || !std::isfinite(n->count_b))
        std::abort();
    }
  }

  static const char* const kWords[] = {"tb", "tp", "tt", "tk", "te"};
  const std::string word = kWords[data[0] % 5];
  ticks += data[0];
  (void)helper.handle(word + "\t" + std::string(rest));
  if (!helper.held("a")) std::abort();
  return 0;
}
