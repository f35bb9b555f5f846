#include "plv_pptx_mac_helper/shape_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "plv_base/number_text.h"
#include "plv_base/ordered_parts.h"
#include "plv_base/recent_numbers.h"

#include "plv_pptx_mac_helper/chart_text.h"

namespace plv_pptx_mac_helper::chart {
namespace {

namespace nt = plv_base::number_text;

// Most numbers of a large plan were written a moment before: a merged
// outline writes each corner of its boxes two or three times, the bars of
// one series share their base, and the labels of a long chart share their
// sizes, font size and turn. Each thread keeps its own.
plv_base::RecentNumbers& recent() {
  constinit thread_local plv_base::RecentNumbers numbers;
  return numbers;
}

// The text nt::write_places writes at `at` (room for nt::kPlacesRoom bytes).
char* places_at(char* at, double v, int places) {
  return recent().put(at, v, static_cast<unsigned>(places),
                      [places](char* to, double x) { return nt::write_places(to, x, places); });
}

// A TAB and the double's exact value rounded to `decimals`, ties to even
// (printf's rounding of the binary value), sign kept, as printf's "%.*f"
// writes it; at `at`, returning the end. A line's numbers are gathered in
// one buffer and appended once, not field by field (a merged series shape
// holds thousands).
char* field_at(char* at, double v, int decimals) {
  *at++ = '\t';
  return places_at(at, v, decimals);
}

char* whole_at(char* at, std::optional<std::uint32_t> v) {
  *at++ = '\t';
  if (!v) {
    *at++ = '-';
    *at++ = '1';
    return at;
  }
  return std::to_chars(at, at + 16, *v).ptr;
}

char* flag_at(char* at, bool on) {
  *at++ = '\t';
  *at++ = on ? '1' : '0';
  return at;
}

char* line_fields_at(char* at, const plv_pptx_ui::plan::ShapeSpec& s) {
  at = whole_at(at, s.line ? std::optional<std::uint32_t>(s.line->first) : std::nullopt);
  if (s.line) return field_at(at, s.line->second, 3);
  std::memcpy(at, "\t0.000", 6);
  return at + 6;
}

// Room for a line's run of numbers: up to eight numbers of printf's
// longest text, and the small fields around them.
constexpr std::size_t kRunRoom = 8 * (1 + nt::kPlacesRoom) + 128;

// "x y" at `at`, returning the end. A segment is gathered in one buffer and
// appended once: a merged series shape writes tens of thousands of points.
char* point(char* at, double x, double y) {
  at = places_at(at, x, 3);
  *at++ = ' ';
  return places_at(at, y, 3);
}

// Whether two numbers read the same with `decimals` places: equal numbers
// of one sign do; others are written out and compared.
bool same_places(double a, double b, int decimals) {
  if (a == b && std::signbit(a) == std::signbit(b)) return true;
  char x[nt::kPlacesRoom];
  char y[nt::kPlacesRoom];
  const std::size_t n = nt::write_places(x, a, decimals);
  const std::size_t m = nt::write_places(y, b, decimals);
  return std::string_view(x, n) == std::string_view(y, m);
}

// Whether two paths write the same text: the same operations, and each
// point that is written reads the same with three places.
bool same_path(const std::vector<plv_pptx_scene::PathSeg>& a,
               const std::vector<plv_pptx_scene::PathSeg>& b) {
  using plv_pptx_scene::PathSeg;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const PathSeg& p = a[i];
    const PathSeg& q = b[i];
    if (p.op != q.op) return false;
    if (p.op == PathSeg::Op::Close) continue;
    if (p.op == PathSeg::Op::Quad && !(same_places(p.cx, q.cx, 3) && same_places(p.cy, q.cy, 3)))
      return false;
    if (!same_places(p.x, q.x, 3) || !same_places(p.y, q.y, 3)) return false;
  }
  return true;
}

// Whether the shape's line carries its kind's extra fields, and how many.
std::size_t extra_fields(const plv_pptx_ui::plan::ShapeSpec& s) {
  using plv_pptx_ui::plan::ShapeKind;
  if (s.kind == ShapeKind::Freeform && s.path) return 1;
  if (s.kind == ShapeKind::Rounded && s.adjust) return 2;
  if (s.kind == ShapeKind::Pill && s.adjust) return 1;
  if (s.kind == ShapeKind::Text && s.text) return 10;
  return 0;
}

}  // namespace

void append_look(std::string& out, const plv_pptx_ui::plan::ShapeSpec& s) {
  char run[kRunRoom];
  char* at = run;
  *at++ = '\t';
  const std::string_view kind = plv_pptx_ui::plan::kind_name(s.kind);
  at = std::copy(kind.begin(), kind.end(), at);
  at = whole_at(at, s.fill);
  at = line_fields_at(at, s);
  at = field_at(at, 1 - s.opacity, 4);
  out.append(run, static_cast<std::size_t>(at - run));
}

std::optional<std::string> changed_fields(const plv_pptx_ui::plan::ShapeSpec& before,
                                          const plv_pptx_ui::plan::ShapeSpec& after, bool edited) {
  using plv_pptx_ui::plan::ShapeKind;
  if (before.kind != after.kind || extra_fields(before) != extra_fields(after)) return std::nullopt;
  // Field by field in the line's order: what each field writes is a
  // function of the values compared.
  bool differs[22] = {};
  differs[1] = before.name != after.name;
  const double b_box[] = {before.x, before.y, before.w, before.h};
  const double a_box[] = {after.x, after.y, after.w, after.h};
  for (std::size_t i = 0; i < 4; ++i) differs[3 + i] = !same_places(b_box[i], a_box[i], 4);
  differs[7] = before.fill != after.fill;
  differs[8] = (before.line ? std::optional<std::uint32_t>(before.line->first) : std::nullopt) !=
               (after.line ? std::optional<std::uint32_t>(after.line->first) : std::nullopt);
  differs[9] = !same_places(before.line ? before.line->second : 0.0,
                            after.line ? after.line->second : 0.0, 3);
  differs[10] = before.dash != after.dash;
  differs[11] = !same_places(1 - before.opacity, 1 - after.opacity, 4);
  const std::size_t extra = extra_fields(after);
  if (extra > 0) {
    switch (after.kind) {
      case ShapeKind::Freeform:
        differs[12] = !same_path(*before.path, *after.path);
        break;
      case ShapeKind::Rounded:
        differs[12] = !same_places(before.adjust->first, after.adjust->first, 3);
        differs[13] = !same_places(before.adjust->second, after.adjust->second, 4);
        break;
      case ShapeKind::Pill:
        differs[12] = !same_places(before.adjust->second, after.adjust->second, 4);
        break;
      default: {
        const auto& b = *before.text;
        const auto& a = *after.text;
        differs[12] = b.text != a.text && vba_text(b.text) != vba_text(a.text);
        differs[13] = b.font != a.font && vba_text(b.font) != vba_text(a.font);
        differs[14] = !same_places(b.size, a.size, 3);
        differs[15] = b.bold != a.bold;
        differs[16] = b.italic != a.italic;
        differs[17] = b.colour != a.colour;
        differs[18] = b.align != a.align;
        differs[19] = !same_places(b.rotation, a.rotation, 3);
        differs[20] = b.wrap != a.wrap;
        differs[21] = b.underline != a.underline;
        break;
      }
    }
  }
  std::string numbers;
  for (std::size_t i = 1; i < 12 + extra; ++i) {
    if (!differs[i] || (edited && (i < 3 || i > 6))) continue;
    if (!numbers.empty()) numbers += ',';
    numbers += std::to_string(i);
  }
  return numbers;
}

std::string shape_line(const plv_pptx_ui::plan::ShapeSpec& s) {
  std::string out;
  append_shape_line(out, s);
  return out;
}

namespace {

// The most a shape's line takes, about: a merged series shape holds thousands
// of points of up to 22 bytes each; a text shape's text, font and the eight
// fields after them come on top of the fields every line has (a line that
// outgrows its room is copied into a new one, and most lines of a long chart
// are labels).
std::size_t line_room(const plv_pptx_ui::plan::ShapeSpec& s) {
  return 96 + s.name.size() + (s.path ? 22 * s.path->size() : 0) +
         (s.text ? 64 + s.text->text.size() + s.text->font.size() : 0);
}

}  // namespace

void PlanLines::reserve(std::size_t shapes, std::size_t bytes) {
  starts_.reserve(shapes);
  text_.reserve(bytes);
}

void PlanLines::add(const plv_pptx_ui::plan::ShapeSpec& spec) {
  starts_.push_back(Start{text_.size(), spec.name.size()});
  append_shape_line(text_, spec);
  text_ += '\n';
}

void PlanLines::append(const PlanLines& more) {
  const std::size_t base = text_.size();
  text_ += more.text_;
  starts_.reserve(starts_.size() + more.starts_.size());
  for (const Start& s : more.starts_) starts_.push_back(Start{base + s.line, s.name_size});
}

namespace {

// A plan of this many shapes or bytes or more per part (thousands of labels
// and leaders, or merged series of thousands of points, on a chart of a
// thousand categories and more) is written in parts side by side, by up to
// kPartHelpers helpers and the caller. A smaller one is written in less time
// than helpers take to wake.
constexpr std::size_t kPartShapes = 8192;
constexpr std::size_t kPartBytes = 512 << 10;
constexpr std::size_t kPartHelpers = 3;

}  // namespace

PlanLines plan_lines(const std::vector<plv_pptx_ui::plan::ShapeSpec>& specs) {
  namespace op = plv_base::ordered_parts;
  // Each part's text takes room for all its lines at once: the text of a
  // long chart's plan is megabytes, which doubling would copy again and
  // again. The parts split the room, not the count of shapes: a long
  // chart's few merged series come first and hold most of its text, and
  // parts of equal counts left them all to the first part, the caller's.
  std::vector<std::size_t> before(specs.size() + 1, 0);
  for (std::size_t i = 0; i < specs.size(); ++i)
    before[i + 1] = before[i] + line_room(specs[i]) + 1;
  const std::size_t bytes = before.back();
  // Alone, the caller writes every line in place, in one part: parts of
  // their own, copied in after, had written a long plan's text twice.
  const std::size_t parts =
      op::helpers_for(kPartHelpers) == 0
          ? 1
          : std::clamp<std::size_t>(std::max(specs.size() / kPartShapes, bytes / kPartBytes), 1,
                                    kPartHelpers + 1);
  // Part k starts at the first shape whose room starts at k / parts of the
  // whole or later; a part may be empty when one line holds more than a part.
  std::vector<std::size_t> starts(parts + 1, specs.size());
  starts[0] = 0;
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t at = bytes / parts * k;
    starts[k] = static_cast<std::size_t>(std::lower_bound(before.begin(), before.end() - 1, at) -
                                         before.begin());
  }
  auto lines_of = [&](PlanLines& out, std::size_t k) {
    for (std::size_t i = starts[k]; i < starts[k + 1]; ++i) out.add(specs[i]);
  };
  PlanLines out;
  op::run<PlanLines>(
      {.parts = parts, .helpers = kPartHelpers, .join = op::Join::anywhere}, [](std::size_t) {},
      [&] {
        out.reserve(specs.size(), bytes);
        lines_of(out, 0);
      },
      [&](std::size_t k) {
        PlanLines part;
        part.reserve(starts[k + 1] - starts[k], before[starts[k + 1]] - before[starts[k]]);
        lines_of(part, k);
        return part;
      },
      [&](std::size_t, PlanLines part) { out.append(part); });
  return out;
}

void append_shape_line(std::string& out, const plv_pptx_ui::plan::ShapeSpec& s) {
  using plv_pptx_scene::PathSeg;
  using plv_pptx_ui::plan::ShapeKind;
  const std::size_t room = line_room(s);
  if (out.capacity() - out.size() < room) out.reserve(std::max(out.size() + room, 2 * out.size()));
  out += "S\t";
  out += s.name;
  char run[kRunRoom];
  char* at = run;
  *at++ = '\t';
  const std::string_view kind = plv_pptx_ui::plan::kind_name(s.kind);
  at = std::copy(kind.begin(), kind.end(), at);
  for (double v : {s.x, s.y, s.w, s.h}) at = field_at(at, v, 4);
  at = whole_at(at, s.fill);
  at = line_fields_at(at, s);
  at = whole_at(at, s.dash);
  at = field_at(at, 1 - s.opacity, 4);
  out.append(run, static_cast<std::size_t>(at - run));
  if (s.kind == ShapeKind::Freeform && s.path) {
    out += '\t';
    bool first = true;
    // Segments are gathered in a buffer of many and appended a buffer at a
    // time; it takes another while it has room for the longest ("|Q " and
    // two points).
    constexpr std::size_t kLongest = 4 + 4 * nt::kPlacesRoom;
    char buf[4 * kLongest];
    at = buf;
    for (const auto& seg : *s.path) {
      if (static_cast<std::size_t>(buf + sizeof buf - at) < kLongest) {
        out.append(buf, static_cast<std::size_t>(at - buf));
        at = buf;
      }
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
    }
    out.append(buf, static_cast<std::size_t>(at - buf));
  }
  if (s.kind == ShapeKind::Rounded && s.adjust) {
    at = field_at(run, s.adjust->first, 3);
    at = field_at(at, s.adjust->second, 4);
    out.append(run, static_cast<std::size_t>(at - run));
  }
  if (s.kind == ShapeKind::Pill && s.adjust) {
    at = field_at(run, s.adjust->second, 4);
    out.append(run, static_cast<std::size_t>(at - run));
  }
  if (s.kind == ShapeKind::Text && s.text) {
    const auto& t = *s.text;
    out += '\t';
    append_vba_text(out, t.text);
    out += '\t';
    append_vba_text(out, t.font);
    at = field_at(run, t.size, 3);
    at = flag_at(at, t.bold);
    at = flag_at(at, t.italic);
    at = whole_at(at, t.colour);
    at = whole_at(at, t.align);
    at = field_at(at, t.rotation, 3);
    at = flag_at(at, t.wrap);
    at = flag_at(at, t.underline);
    out.append(run, static_cast<std::size_t>(at - run));
  }
}

}  // namespace plv_pptx_mac_helper::chart
