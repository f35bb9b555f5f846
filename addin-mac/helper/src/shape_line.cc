#include "plv_pptx_mac_helper/shape_line.h"

#include "plv_base/number_text.h"

#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper::chart {
namespace {

// The double's exact value rounded to `decimals`, ties to even (printf's
// rounding of the binary value), sign kept, as printf's "%.*f" writes it.
std::string fixed(double v, int decimals) { return plv_base::number_text::places(v, decimals); }

}  // namespace

std::string shape_line(const plv_pptx_ui::plan::ShapeSpec& s) {
  using plv_pptx_scene::PathSeg;
  using plv_pptx_ui::plan::ShapeKind;
  std::string out = "S\t" + s.name + "\t" + std::string(plv_pptx_ui::plan::kind_name(s.kind));
  for (double v : {s.x, s.y, s.w, s.h}) out += "\t" + fixed(v, 4);
  out += "\t" + (s.fill ? std::to_string(*s.fill) : std::string("-1"));
  out += "\t" + (s.line ? std::to_string(s.line->first) : std::string("-1"));
  out += "\t" + (s.line ? fixed(s.line->second, 3) : std::string("0.000"));
  out += "\t" + std::to_string(s.dash);
  out += "\t" + fixed(1 - s.opacity, 4);
  if (s.kind == ShapeKind::Freeform && s.path) {
    std::string p;
    for (const auto& seg : *s.path) {
      if (!p.empty()) p += "|";
      switch (seg.op) {
        case PathSeg::Op::Move:
          p += "M " + fixed(seg.x, 3) + " " + fixed(seg.y, 3);
          break;
        case PathSeg::Op::Line:
          p += "L " + fixed(seg.x, 3) + " " + fixed(seg.y, 3);
          break;
        case PathSeg::Op::Quad:
          p += "Q " + fixed(seg.cx, 3) + " " + fixed(seg.cy, 3) + " " + fixed(seg.x, 3) + " " +
               fixed(seg.y, 3);
          break;
        case PathSeg::Op::Close:
          p += "Z";
          break;
      }
    }
    out += "\t" + p;
  }
  if (s.kind == ShapeKind::Rounded && s.adjust)
    out += "\t" + fixed(s.adjust->first, 3) + "\t" + fixed(s.adjust->second, 4);
  if (s.kind == ShapeKind::Pill && s.adjust) out += "\t" + fixed(s.adjust->second, 4);
  if (s.kind == ShapeKind::Text && s.text) {
    const auto& t = *s.text;
    out += "\t" + vba_text(t.text) + "\t" + vba_text(t.font) + "\t" + fixed(t.size, 3) + "\t" +
           (t.bold ? "1" : "0") + "\t" + (t.italic ? "1" : "0") + "\t" + std::to_string(t.colour) +
           "\t" + std::to_string(t.align) + "\t" + fixed(t.rotation, 3) + "\t" +
           (t.wrap ? "1" : "0") + "\t" + (t.underline ? "1" : "0");
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::chart
