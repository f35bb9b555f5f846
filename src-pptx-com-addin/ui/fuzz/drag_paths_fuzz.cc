// Random pointer paths through the spacing, pie, scatter and bar gap drags:
// no crash, and the values stay where the drags hold them (0 to 6 em, 0 to
// 0.9 inner radius, 0.1 to 1 scale, 0 to 1 explode, 5 to 100 diameter, 0 to
// 0.85 padding).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plv_json/json.h"
#include "plv_pptx_handles/bar.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "pointer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pointer_input::take;
  namespace sp = plv_pptx_ui::overlay_spacing;
  namespace pie = plv_pptx_ui::overlay_pie;
  if (size < 2) return 0;
  const std::uint8_t mode = data[0];
  ++data, --size;
  const plv_json::Value document = plv_json::must_parse(R"({"pie":{"explode":[0.3]},"title":{"spacing":{"edge":2}}})");
  sp::SpacingSetup s;
  s.id = mode & 1 ? "title" : "axisTitle:right";
  s.side = mode & 2 ? "top" : "right";
  s.font_size = take(data, size);
  if (!std::isfinite(*s.font_size) || *s.font_size <= 0 || *s.font_size > 1000) s.font_size.reset();
  s.edge_thickness = std::fabs(std::fmod(take(data, size), 500));
  s.edge_default = std::fabs(std::fmod(take(data, size), 500));
  s.room = std::fmod(take(data, size), 2000);
  if (mode & 4) s.edge_link = sp::GapLink{s.font_size, std::nullopt, "title", "subtitle", 3};
  if (std::isnan(s.edge_thickness) || std::isnan(s.edge_default) || std::isnan(s.room)) return 0;
  sp::SpacingDrag drag(s, "edge", document, 0, 0);
  const auto place = [] {
    pie::PiePlace p;
    p.slices = {{0, 0.5, 2.0}};
    p.cx = p.cy = 100;
    p.outer = 80, p.inner = 40, p.max_radius = 90;
    return p;
  }();
  auto pie_drag = pie::PieDrag::make(mode % 3, 0, place, document, 120, 90);
  plv_pptx_ui::overlay_scatter::ScatterDrag scatter(document, 0, 0);
  // A bar document whose start padding and maximum width come from the input.
  plv_json::Value bars = plv_json::Value::object();
  bars["bar"] = plv_json::Value::object();
  const double start_padding = take(data, size), max_width = take(data, size);
  if (std::isfinite(start_padding)) bars["bar"]["padding"] = start_padding;
  if (std::isfinite(max_width)) bars["bar"]["maxWidth"] = max_width;
  plv_pptx_handles::bar::BarResizeDrag gap(bars, static_cast<std::uint8_t>((mode >> 4) & 3), 0);
  if (mode & 64) gap.edge_rate = take(data, size);
  while (size >= 16) {
    const double x = take(data, size), y = take(data, size);
    drag.free = (mode & 8) != 0;
    drag.on_move(x, y);
    if (drag.value && !(*drag.value >= 0 && *drag.value <= sp::kMaxEm)) std::abort();
    if (pie_drag) {
      pie_drag->on_move(x, y);
      const double lo = pie_drag->kind == 1 ? 0.1 : 0, hi = pie_drag->kind == 0 ? 0.9 : 1;
      if (!(pie_drag->value >= lo && pie_drag->value <= hi)) std::abort();
    }
    scatter.on_move(x, y);
    if (!(scatter.diameter >= 5 && scatter.diameter <= 100)) std::abort();
    gap.on_move(x, y);
    // A start padding outside the range is held in it from the first change.
    if (gap.padding != gap.start && !(gap.padding >= 0 && gap.padding <= 0.85)) std::abort();
  }
  (void)drag.writes();
  (void)drag.readout();
  (void)gap.on_up();
  (void)gap.readout();
  return 0;
}
