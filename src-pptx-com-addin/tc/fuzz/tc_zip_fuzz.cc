// Any bytes as a presentation: the ZIP directory, every entry, the slide list
// and each slide's shapes, theme and font end in a value or a message within
// the reader's inflate bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_tc/package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zip = plv_pptx_tc::zip::Zip::open({reinterpret_cast<const char*>(data), size});
  if (!zip.ok()) return 0;
  for (const auto& e : zip->entries()) {
    auto r = zip->read(e.name);
    if (r.ok() && !r.value()) __builtin_trap();  // a listed entry is found
  }
  const plv_pptx_tc::package::Package pkg(std::move(zip.value()));
  auto slides = pkg.slides();
  if (!slides.ok()) return 0;
  for (const auto& slide : slides.value()) {
    (void)pkg.shapes(slide);
    (void)pkg.theme_colours(slide);
    (void)pkg.minor_font(slide);
  }
  return 0;
}
