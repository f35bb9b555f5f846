// Colour texts and line-style options come from chart documents and the
// toolbar model: normalising a colour gives a canonical text that reads back
// and normalises to itself; previews and picture sizes never fail.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/swatches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  namespace ks = plv_pptx_ui::kit::swatches;
  namespace ic = plv_pptx_ui::kit::icons;
  if (auto n = ks::normalize(input)) {
    if (n->size() != 7 || (*n)[0] != '#') std::abort();
    if (ks::normalize(*n) != n) std::abort();
    if (!ks::rgba(*n)) std::abort();
  }
  if (auto c = ks::rgba(input)) {
    if (!(c->r >= 0 && c->r <= 1 && c->g >= 0 && c->g <= 1 && c->b >= 0 && c->b <= 1)) std::abort();
  }
  if (auto p = ic::stroke_preview(input)) {
    if (p->second != "No stroke" &&
        (p->second.size() < 2 || p->second.substr(p->second.size() - 2) != "px"))
      std::abort();
    if (p->first.kind == ic::IconKind::Stroke && !(p->first.aspect() == 3.5)) std::abort();
  }
  if (auto p = ic::break_preview(input)) {
    if (p->first.kind != ic::IconKind::Break || p->second != std::to_string(p->first.px) + "px")
      std::abort();
  }
  // Sizes read from any text are numbers, never NaN.
  if (std::isnan(ic::aspect_of(input)) || std::isnan(ic::native_height_of(input))) std::abort();
  return 0;
}
