#include "plv_pptx_mac_helper/shape_line.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "plv_base/number_text.h"

#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper::chart {
namespace {

namespace nt = plv_base::number_text;

// The double's exact value rounded to `decimals`, ties to even (printf's
// rounding of the binary value), sign kept, as printf's "%.*f" writes it,
// after a TAB. Appended in place: a merged series shape holds thousands.
void field(std::string& out, double v, int decimals) {
  out += '\t';
  nt::append_places(out, v, decimals);
}

// A TAB and the decimal digits of an unsigned number, or "-1" for none.
void whole(std::string& out, std::optional<std::uint32_t> v) {
  out += '\t';
  if (!v) {
    out += "-1";
    return;
  }
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(*v));
  out.append(digits, static_cast<std::size_t>(n));
}

void flag(std::string& out, bool on) {
  out += '\t';
  out += on ? '1' : '0';
}

// "x y" at `at`, returning the end. A segment is gathered in one buffer and
// appended once: a merged series shape writes tens of thousands of points.
char* point(char* at, double x, double y) {
  at += nt::write_places(at, x, 3);
  *at++ = ' ';
  return at + nt::write_places(at, y, 3);
}

}  // namespace

std::string shape_line(const plv_pptx_ui::plan::ShapeSpec& s) {
  using plv_pptx_scene::PathSeg;
  using plv_pptx_ui::plan::ShapeKind;
  std::string out;
  // A merged series shape holds thousands of points of up to 22 bytes each.
  out.reserve(96 + s.name.size() + (s.path ? 22 * s.path->size() : 0));
  out += "S\t";
  out += s.name;
  out += '\t';
  out += plv_pptx_ui::plan::kind_name(s.kind);
  for (double v : {s.x, s.y, s.w, s.h}) field(out, v, 4);
  whole(out, s.fill);
  whole(out, s.line ? std::optional<std::uint32_t>(s.line->first) : std::nullopt);
  if (s.line)
    field(out, s.line->second, 3);
  else
    out += "\t0.000";
  whole(out, s.dash);
  field(out, 1 - s.opacity, 4);
  if (s.kind == ShapeKind::Freeform && s.path) {
    out += '\t';
    bool first = true;
    // "|Q " and two points: the longest segment.
    char buf[4 + 4 * nt::kPlacesRoom];
    for (const auto& seg : *s.path) {
      char* at = buf;
      if (!first) *at++ = '|';
      first = false;
      switch (seg.op) {
        case PathSeg::Op::Move:
          *at++ = 'M';
          *at++ = ' ';
          at = point(at, seg.x, seg.y);
          break;
        case PathSeg::Op::Line:
          *at++ = 'L';
          *at++ = ' ';
          at = point(at, seg.x, seg.y);
          break;
        case PathSeg::Op::Quad:
          *at++ = 'Q';
          *at++ = ' ';
          at = point(at, seg.cx, seg.cy);
          *at++ = ' ';
          at = point(at, seg.x, seg.y);
          break;
        case PathSeg::Op::Close:
          *at++ = 'Z';
          break;
      }
      out.append(buf, static_cast<std::size_t>(at - buf));
    }
  }
  if (s.kind == ShapeKind::Rounded && s.adjust) {
    field(out, s.adjust->first, 3);
    field(out, s.adjust->second, 4);
  }
  if (s.kind == ShapeKind::Pill && s.adjust) field(out, s.adjust->second, 4);
  if (s.kind == ShapeKind::Text && s.text) {
    const auto& t = *s.text;
    out += '\t';
    out += vba_text(t.text);
    out += '\t';
    out += vba_text(t.font);
    field(out, t.size, 3);
    flag(out, t.bold);
    flag(out, t.italic);
    whole(out, t.colour);
    whole(out, t.align);
    field(out, t.rotation, 3);
    flag(out, t.wrap);
    flag(out, t.underline);
  }
  return out;
}

}  // namespace plv_pptx_mac_helper::chart
