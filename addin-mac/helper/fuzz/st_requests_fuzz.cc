// The Settings window's requests: the fields after "st", one a line. Every
// request answers a whole frame or a refusal, and no sequence leaves the
// window in a state it cannot lay out or draw. Presses on the Account
// section are left out: they start the web sign-in, which has tests of its
// own; "Check now" runs a stand-in check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_mac_helper/settings.h"
#include "window_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace st = plv_pptx_mac_helper::settings;
  static bool on = true;
  static const std::vector<st::Row> rows = {
      st::Row{"Convert charts from other add-ins", std::string(200, 'd'), [] { return on; },
              [](bool v) { on = v; }}};
  static const bool once = [] {
    st::set_checker([] { st::set_check(st::Check{false, "You have the latest version."}); });
    return true;
  }();
  (void)once;
  st::WindowState start_state;
  start_state.scale = 2;
  start_state.section = 1;
  start_state.machine = size % 2 == 0;
  st::replace_window_state(start_state);
  st::set_available(size % 3 == 0 ? std::optional<std::string>("9.9.9") : std::nullopt);
  window_lines::each(data, size, [](const std::vector<std::string>& fields) {
    const bool presses = !fields.empty() &&
                         (fields[0] == "click" || fields[0] == "press" ||
                          (fields[0] == "key" && fields.size() > 1 &&
                           (fields[1] == "enter" || fields[1] == "space")));
    if (presses && st::window_state().section == 0) return;
    // "open" finds out afresh whether this is a machine installation.
    if (!fields.empty() && fields[0] == "open") return;
    auto answer = st::request(fields, rows);
    if (answer && answer.value().rfind("A\t", 0) != 0) std::abort();
  });
  const st::WindowState s = st::window_state();
  if (s.section > 2 || s.install) std::abort();
  return 0;
}
