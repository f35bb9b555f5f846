/*
 * Turns tab-separated shape lines into Shape records for drawing. read_shapes walks a text line by
 * line and passes those that begin with S and a tab to read_shape, which checks the common fields
 * first and then the extra ones that the kind needs. A field that cannot be parsed fails its line
 * with a message, and the other lines are still read. Some readable values outside their range,
 * such as dash, adjust and transparency, are clamped or replaced by a default, so drawing code can
 * rely on them.
 */
#include "plvmac_sim/shape.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "plv_base/result.h"
#include "plv_pptx_mac_helper/chart_text.h"

namespace plvmac_sim {
namespace {

// Keeps empty fields, so positions hold: "a||b" split at '|' gives three pieces, and empty input
// gives one empty piece. The pieces are views into s and must not outlive its buffer.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    auto at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::optional<double> number(std::string_view f, double limit = kMaxCoordinate) {
  // Numbers of shape lines are short; a long field is no number.
  if (f.empty() || f.size() > 40) return std::nullopt;
  // strtod needs a terminating NUL, which a view does not promise; 48 bytes hold the longest
  // accepted field plus that NUL.
  char buf[48];
  f.copy(buf, f.size());
  buf[f.size()] = '\0';
  char* end = nullptr;
  double v = std::strtod(buf, &end);
  // The whole field must be consumed, so "12pt" is refused, as are infinities and NaN, which
  // strtod would accept.
  if (end != buf + f.size() || !std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
  return v;
}

// Colours, dash styles and flags: whole numbers of 32 bits.
std::optional<long long> integer(std::string_view f) {
  // The wider limit replaces the coordinate one and keeps the cast to long long in range. "3.0"
  // passes and "3.5" does not.
  auto v = number(f, 4294967295.0);
  if (!v || *v != std::floor(*v)) return std::nullopt;
  return static_cast<long long>(*v);
}

std::optional<Kind> kind_of(std::string_view k) {
  if (k == "rect") return Kind::Rect;
  if (k == "rounded") return Kind::Rounded;
  if (k == "line") return Kind::Line;
  if (k == "text") return Kind::Text;
  if (k == "freeform") return Kind::Freeform;
  if (k == "pill") return Kind::Pill;
  return std::nullopt;
}

// Reads commands such as "M 0 0|L 10 5|Z". On failure, out may already hold the earlier segments,
// so a caller must discard it.
plv_base::Status read_path(std::string_view field, std::vector<Seg>& out) {
  if (field.empty()) return std::string("empty path");
  std::size_t count = 0;
  for (std::string_view cmd : split(field, '|')) {
    if (++count > kMaxPathCommands) return std::string("path too long");
    auto parts = split(cmd, ' ');
    if (parts.empty() || parts[0].size() != 1)
      return "bad path command \"" + std::string(cmd.substr(0, 20)) + "\"";
    Seg seg;
    seg.op = parts[0][0];
    // Operand count for each command; 99 marks an unknown letter. A doubled space adds an empty
    // part and so fails the count check.
    std::size_t n = seg.op == 'M' || seg.op == 'L' ? 2 : seg.op == 'Q' ? 4 : seg.op == 'Z' ? 0 : 99;
    if (n == 99 || parts.size() != n + 1)
      return "bad path command \"" + std::string(cmd.substr(0, 20)) + "\"";
    for (std::size_t i = 0; i < n; ++i) {
      auto v = number(parts[i + 1]);
      if (!v) return std::string("bad path number");
      seg.v[i] = *v;
    }
    out.push_back(seg);
  }
  if (out.front().op != 'M') return std::string("path does not begin with a move");
  return {};
}

// Anything but exactly "1" is off, "-1" and "true" included.
bool flag(std::string_view f) { return f == "1"; }

}  // namespace

std::variant<Shape, std::string> read_shape(std::string_view line, bool with_tag) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  auto all = split(line, '\t');
  std::size_t b = 0;
  if (with_tag) {
    if (all.empty() || all[0] != "S") return std::string("not a shape line");
    b = 1;
  }
  auto f = [&](std::size_t i) { return all[b + i - 1]; };  // fields numbered as in an "S" line
  // Must come before the first use of f, which indexes without a check.
  if (all.size() < b + 11) return std::string("a shape line has at least 12 fields");
  Shape s;
  s.name = std::string(f(1));
  auto kind = kind_of(f(2));
  if (!kind) return "unknown kind \"" + std::string(f(2).substr(0, 20)) + "\"";
  s.kind = *kind;
  double* box[4] = {&s.x, &s.y, &s.w, &s.h};
  for (std::size_t i = 0; i < 4; ++i) {
    auto v = number(f(3 + i));
    if (!v) return "field " + std::to_string(3 + i) + " is not a number";
    *box[i] = *v;
  }
  // A line shape can therefore only run rightwards and downwards from its start.
  if (s.w < 0 || s.h < 0) return std::string("negative size");
  auto fill = integer(f(7)), line_colour = integer(f(8));
  auto width = number(f(9)), transparency = number(f(11));
  auto dash = integer(f(10));
  if (!fill || !line_colour || !width || !dash || !transparency)
    return std::string("bad colour or line field");
  // Any negative colour becomes -1, which draws nothing; others keep their low 24 bits, so
  // 0x1FF0000 becomes 0xFF0000.
  s.fill = *fill < 0 ? -1 : *fill & 0xFFFFFF;
  s.line = *line_colour < 0 ? -1 : *line_colour & 0xFFFFFF;
  s.line_width = std::fmax(0, *width);
  s.dash = *dash >= 1 && *dash <= 5 ? static_cast<int>(*dash) : 1;
  s.transparency = std::fmin(1, std::fmax(0, *transparency));
  // Cannot wrap below zero after the size check above. A tagged line of 22 fields leaves 22 - 1 -
  // 11 = 10.
  const std::size_t extra = all.size() - b - 11;  // fields after field 11
  auto x = [&](std::size_t i) { return f(12 + i); };
  switch (s.kind) {
    case Kind::Freeform:
      if (extra < 1) return std::string("freeform without a path");
      if (auto read = read_path(x(0), s.path); !read.ok()) return std::move(read).error();
      break;
    case Kind::Rounded: {
      if (extra < 2) return std::string("rounded shape without its adjust");
      auto turn = number(x(0)), adj = number(x(1));
      if (!turn || !adj) return std::string("bad adjust");
      s.turn = *turn;
      // The radius is this share of the shorter side, so at 0.5 a 100 by 40 box gets radius 20 and
      // its corner arcs just meet.
      s.adjust = std::fmin(0.5, std::fmax(0, *adj));
      break;
    }
    case Kind::Pill: {
      if (extra < 1) return std::string("pill without its adjust");
      auto adj = number(x(0));
      if (!adj) return std::string("bad adjust");
      s.adjust = std::fmin(0.5, std::fmax(0, *adj));
      break;
    }
    case Kind::Text: {
      if (extra < 10) return std::string("text box without its ten text fields");
      s.text = plv_pptx_mac_helper::chart::from_vba(x(0));
      s.font = plv_pptx_mac_helper::chart::from_vba(x(1));
      auto size = number(x(2)), rot = number(x(7));
      auto colour = integer(x(5)), align = integer(x(6));
      if (!size || !colour || !align || !rot) return std::string("bad text field");
      s.size = std::fmin(4000, std::fmax(0, *size));
      s.bold = flag(x(3));
      s.italic = flag(x(4));
      // Unlike fill and line, text has no "none" colour: a negative value becomes black.
      s.colour = *colour < 0 ? 0 : *colour & 0xFFFFFF;
      s.align = *align >= 1 && *align <= 3 ? static_cast<int>(*align) : 1;
      s.rotation = *rot;
      s.wrap = flag(x(8));
      s.underline = flag(x(9));
      break;
    }
    case Kind::Rect:
    case Kind::Line:
      break;
  }
  return s;
}

ShapeList read_shapes(std::string_view text) {
  ShapeList out;
  std::size_t start = 0, number_of_line = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    start = nl + 1;
    // Counted before the skip below, so error messages give the line's position in the whole text,
    // from 1.
    ++number_of_line;
    if (line.rfind("S\t", 0) != 0) continue;
    // Reported only when a further shape line follows a full list; the shapes already read are
    // kept.
    if (out.shapes.size() >= kMaxShapes) {
      out.errors.push_back("line " + std::to_string(number_of_line) + ": too many shapes");
      break;
    }
    auto r = read_shape(line);
    if (auto* e = std::get_if<std::string>(&r)) {
      // A file of bad lines keeps a bounded error list.
      if (out.errors.size() < 100)
        out.errors.push_back("line " + std::to_string(number_of_line) + ": " + *e);
    } else {
      out.shapes.push_back(std::move(std::get<Shape>(r)));
    }
  }
  return out;
}

}  // namespace plvmac_sim
