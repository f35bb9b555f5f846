// Hostile signature and key texts (and base64 as the feed writes it): the
// readers refuse them with a line in bounded time, never crash, and a
// random text never verifies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_mac_helper/update/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\0');
  const std::string_view signature = text.substr(0, cut);
  const std::string_view key = cut == std::string_view::npos ? "" : text.substr(cut + 1);
  namespace feed = plv_pptx_mac_helper::update::feed;
  if (feed::minisign("data", signature, key)) std::abort();
  auto bytes = feed::base64(text);
  if (bytes && bytes.value().size() > size) std::abort();
  (void)feed::unwrap_text(text, "fuzz");
  return 0;
}
