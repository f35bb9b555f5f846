// What curl hands back: its standard output split into a body and a status,
// and the configuration text any request, header or body is quoted into.
// Splitting never fails on any output; a status it reads is 1 to 65535 and
// the body is what came before the last line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_mac_helper/auth.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto reply = plv_pptx_mac_helper::auth::split_reply(text);
  if (reply.ok()) {
    if (reply.value().status == 0) std::abort();
    if (text.substr(0, reply.value().body.size()) != reply.value().body) std::abort();
  }
  // One configuration line per item: quoting leaves no raw line break.
  const std::string config = plv_pptx_mac_helper::auth::curl_config(
      "GET", text, {{"X", std::string(text)}}, std::string(text));
  std::size_t lines = 0;
  for (char c : config) lines += c == '\n';
  if (lines != 4) std::abort();
  (void)plv_pptx_mac_helper::auth::sendable(text);
  (void)plv_pptx_mac_helper::auth::backend_for(text);
  return 0;
}
