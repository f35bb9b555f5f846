// The web picker page's messages: any text parses to one of the page's
// messages or to none, and a fetch that parses keeps an upper-case method.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_base/ascii.h"
#include "plv_pptx_ui/webpicker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto m = plv_pptx_ui::webpicker::parse(text);
  if (m) {
    if (auto* f = std::get_if<plv_pptx_ui::webpicker::Fetch>(&*m)) {
      if (plv_base::ascii::upper(f->method) != f->method) std::abort();
      (void)plv_pptx_ui::webpicker::allowed(f->method, f->path);
    }
    if (auto* o = std::get_if<plv_pptx_ui::webpicker::Open>(&*m)) {
      (void)plv_pptx_ui::webpicker::may_open("https://svc.example", o->url);
    }
  }
  return 0;
}
