// The Connect AI agents window's requests: the fields after "ca", one a
// line, the "result" lines carrying any JSON text. Every request answers a
// whole frame or a refusal, in bounded time, and no sequence leaves the
// window in a state it cannot lay out or draw. Inside the sandbox (as here)
// every job is a command for the bridge, so no worker thread starts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_mac_helper/connect_ai.h"
#include "window_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace ca = plv_pptx_mac_helper::connect_ai;
  static const bool sandboxed = [] {
    ::setenv("APP_SANDBOX_CONTAINER_ID", "fuzz", 1);
    ::setenv("PLV_TEST_TOOLS", "/nonexistent", 1);
    return true;
  }();
  (void)sandboxed;
  ca::replace_state(ca::State{});
  (void)ca::request({"open", "2", "1"});
  window_lines::each(data, size, [](const std::vector<std::string>& fields) {
    auto answer = ca::request(fields);
    if (answer && answer.value().rfind("A\t", 0) != 0) std::abort();
  });
  const ca::State s = ca::snapshot_state();
  if (s.scale < 1 || s.scale > 4 || !s.pending.empty()) std::abort();
  return 0;
}
