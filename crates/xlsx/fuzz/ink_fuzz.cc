// Ink strokes read from arbitrary shape elements: whatever the reader takes for a stroke, the
// writer writes, and the reader takes the written stroke again with the same anchor.

#include <cstdlib>
#include <string_view>

#include "cellwright_xlsx/drawing.h"
#include "cellwright_xlsx/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  auto el = cellwright_xlsx::xml::parse(std::span<const std::uint8_t>(data, size));
  if (!el) return 0;
  cellwright_model::features::Anchor a;
  a.width = 10;
  a.height = 10;
  auto stroke = cellwright_xlsx::drawing::ink::read(*el, a);
  if (!stroke) return 0;
  if (stroke->kind != cellwright_model::features::ShapeKind::Ink || !(stroke->anchor == a))
    std::abort();
  auto text = cellwright_xlsx::drawing::ink::write(*stroke, cellwright_model::style::Theme(), 2);
  if (!text) std::abort();
  auto again = cellwright_xlsx::xml::parse(std::string_view(*text));
  if (!again || !cellwright_xlsx::drawing::ink::read(*again, a)) std::abort();
  return 0;
}
