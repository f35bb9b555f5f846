// The overlay's request lines come from the bridge: any script of view,
// pointer, key, timer, slide and hit lines on a shown chart is answered with
// lines or a field error, never more than one gesture at a time, in bounded
// time and memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace {

bool overlay_word(std::string_view w) {
  for (std::string_view k : {"ov", "om", "od", "ou", "or", "ox", "ok", "ot", "osc", "osel", "osa", "hit"}) {
    if (w == k) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace h = plv_pptx_mac_helper;
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  int next = 0;
  // Parsing the recorded measurements took most of each input's time; a copy costs far less.
  static const auto defaults = plv_pptx_engine::document::default_measurements();
  h::protocol::Helper helper(h::chart::Cx{defaults, nullptr},
                             [&] { return "c" + std::to_string(++next); });
  auto made = helper.handle("new\t960\t540\tclusteredBar");
  if (!std::holds_alternative<std::string>(made)) std::abort();
  const std::string id = "c1";
  (void)helper.handle("osc\t1\t256\t1\t180,101.25,600,337.5," + id);
  (void)helper.handle("ov\t-\t-\t0\t0\t1\t960\t540\t1");
  std::size_t start = 0, lines = 0;
  while (start < input.size() && lines < 32) {
    auto nl = input.find('\n', start);
    if (nl == std::string_view::npos) nl = input.size();
    std::string line(input.substr(start, nl - start));
    start = nl + 1;
    ++lines;
    for (std::size_t at; (at = line.find("{I}")) != std::string::npos;) line.replace(at, 3, id);
    const auto word = line.substr(0, line.find('\t'));
    if (!overlay_word(word)) continue;
    auto answer = helper.handle(line);
    if (auto* text = std::get_if<std::string>(&answer)) {
      if (text->size() > (16u << 20)) std::abort();
    }
    const auto& shown = helper.shown();
    if (shown && shown->session) {
      const auto& state = shown->session->state();
      const int running = (state.resize ? 1 : 0) + (state.drag ? 1 : 0) + (state.move_started() ? 1 : 0);
      if (running > 1) std::abort();
    }
    if (helper.held_count() > 64) break;  // copies: each "dup" holds more charts
  }
  return 0;
}
