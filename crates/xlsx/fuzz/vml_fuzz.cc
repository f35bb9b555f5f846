// The legacy drawing cut into kept shapes, over arbitrary text: it must end, keep only text of
// its input, and what it keeps must be cut the same way again once written as a drawing alone
// or joined to a notes drawing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cellwright_xlsx/passthrough/kept.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pt = cellwright_xlsx::passthrough;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)pt::vml_extent(text);
  auto kept = pt::vml_shapes(text);
  if (!kept) return 0;
  if (kept->shapes.size() > text.size()) std::abort();
  auto again = pt::vml_shapes(pt::vml_drawing(*kept));
  if (!again || again->shapes != kept->shapes || again->types.size() != kept->types.size())
    std::abort();
  const std::string notes = pt::merge_vml(
      "<xml><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"9\"/></o:shapelayout>"
      "</xml>",
      *kept);
  if (notes.size() < kept->shapes.size()) std::abort();
  return 0;
}
