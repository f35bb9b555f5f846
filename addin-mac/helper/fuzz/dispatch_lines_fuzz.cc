// Request lines from the bridge and the MCP server go through the helper's one
// dispatcher: any line of the chart, document, measuring, menu, toolbar,
// overlay, text and popup requests on a held chart is answered with lines or
// an error, in bounded time and memory, and never leaves the process. Each
// input line is a byte that picks the request word and the fields after it;
// "{I}" and "{V}" stand for the held chart's id and version, so the fields
// reach the handlers past their chart lookup.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace {

// Every request that stays inside the process: the sign-in, automation,
// Excel, window, data-sheet and conversion requests start or reach other
// programs and files, and have targets or tests of their own.
constexpr std::string_view kDispatchWords[] = {
    "new",      "get",       "set",   "load",  "learn", "wrote", "measure",  "redraw",  "forget",
    "hello",    "types",     "shift", "press", "pcol",  "menu",  "menuitem", "toolbar", "contrast",
    "agentset", "labeltext", "osc",   "osa",   "osel",  "hit",   "ov",       "om",      "od",
    "ou",       "or",        "ox",    "ok",    "ot",    "tb",    "tp",       "tt",      "tk",
    "te",       "pl",        "pc",    "ph",    "pk",    "px",    "pr",       "pp",      "pe",
};
constexpr std::size_t kWordCount = sizeof kDispatchWords / sizeof kDispatchWords[0];

void replace_all(std::string& s, std::string_view from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace h = plv_pptx_mac_helper;
  if (size > 4096) return 0;
  static const std::string document = plv_json::dump(plv_pptx_engine::document::default_document());
  int next = 0;
  // The recorded measurements are parsed once; a copy costs far less.
  static const auto defaults = plv_pptx_engine::document::default_measurements();
  h::protocol::Helper helper(h::chart::Cx{defaults, nullptr},
                             [&] { return "c" + std::to_string(++next); });
  (void)helper.handle("osc\t960\t540\t-\t0,0,400,300,a");
  if (!std::holds_alternative<std::string>(helper.handle("load\ta\t0\t0\t" + document)))
    std::abort();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (int lines = 0; start < input.size() && lines < 16; ++lines) {
    std::size_t nl = input.find('\n', start);
    if (nl == std::string_view::npos) nl = input.size();
    const std::string_view raw = input.substr(start, nl - start);
    start = nl + 1;
    if (raw.empty()) continue;
    std::string line(kDispatchWords[static_cast<unsigned char>(raw[0]) % kWordCount]);
    line.append(raw.substr(1));
    const h::chart::Chart* held = helper.held("a");
    replace_all(line, "{I}", "a");
    replace_all(line, "{V}", held ? held->committed_hash : std::string("-"));
    auto answer = helper.handle(line);
    if (const auto* text = std::get_if<std::string>(&answer)) {
      if (text->size() > (16u << 20)) std::abort();
    }
    if (helper.held_count() > 32) break;
  }
  return 0;
}
