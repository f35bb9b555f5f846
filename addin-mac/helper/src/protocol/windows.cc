// The sign-in state for the ribbon ("au") and the helper's own windows: the
// native chart picker ("ip"), the web chart picker ("wp"), Connect AI agents
// ("ca") and Settings ("st").
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/webpicker.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

Handled au(const Request& r) {
  if (r.has(1) && r.raw(1) == "begin") auth::begin(false);
  const auto boot = boot::settings();
  return auth::au_line(boot::insert_tip(boot ? &*boot : nullptr, picker::remembered()));
}

// The fields after the word, as texts.
std::vector<std::string> after_word(const Request& r) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < r.size(); ++i) out.emplace_back(r.raw(i));
  return out;
}

Handled ip(const Request& r) {
  auto answered = picker::request(after_word(r));
  if (!answered.ok()) return Error{"bad_request", answered.error()};
  return std::move(answered.value());
}

Handled wp(const Request& r) {
  auto answered = webpicker::request(after_word(r));
  if (!answered.ok()) return Error{"bad_request", answered.error()};
  return std::move(answered.value());
}

Handled ca(const Request& r) {
  auto answered = connect_ai::request(after_word(r));
  if (!answered.ok()) return Error{"bad_request", answered.error()};
  return std::move(answered.value());
}

Handled st(const Request& r) {
  auto answered = settings::request(after_word(r), settings::rows());
  if (!answered.ok()) return Error{"bad_request", answered.error()};
  return std::move(answered.value());
}

}  // namespace

Handled window_request(Ctx& c, const Request& r, bool& handled) {
  (void)c;
  handled = true;
  const std::string_view w = r.word();
  if (w == "au") return au(r);
  if (w == "ip") return ip(r);
  if (w == "wp") return wp(r);
  if (w == "ca") return ca(r);
  if (w == "st") return st(r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
