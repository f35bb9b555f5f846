// The sign-in state for the ribbon ("au") and the helper's own windows: the
// native chart picker ("ip") and the web chart picker ("wp").
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/picker.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

Handled au(const Request& r) {
  if (r.has(1) && r.raw(1) == "begin") auth::begin(false);
  const auto boot = boot::settings();
  return auth::au_line(boot::insert_tip(boot ? &*boot : nullptr, picker::remembered()));
}

}  // namespace

Handled window_request(Ctx& c, const Request& r, bool& handled) {
  (void)c;
  handled = true;
  const std::string_view w = r.word();
  if (w == "au") return au(r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
