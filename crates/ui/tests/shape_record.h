#pragma once
// Recorded shapes as plain text, one line a shape, and their comparison with the records kept
// under tests/shapes: a change of what a part paints shows up as a readable diff.
// CW_UPDATE_SHAPES=1 writes the records afresh.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::testing {

inline std::string shape_num(float v) {
  if (!std::isfinite(v)) return "inf";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100 + 0.0);
  return buf;
}

inline std::string shape_hex(tk::Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

// One line per recorded shape that `keep` accepts, in painting order.
inline std::string shape_record(const tk::Context& ctx,
                                const std::function<bool(const tk::Shape&)>& keep) {
  static const char* kKinds[] = {"fill",   "stroke", "polyline", "polygon", "disc",
                                 "circle", "bezier", "text",     "shadow",  "picture"};
  std::ostringstream out;
  for (const tk::Shape& s : ctx.shapes()) {
    if (!keep(s)) continue;
    out << kKinds[static_cast<int>(s.kind)];
    for (const tk::Vec2 p : s.points) out << " " << shape_num(p.x) << "," << shape_num(p.y);
    out << " fill " << shape_hex(s.fill) << " stroke " << shape_hex(s.stroke) << " w "
        << shape_num(s.width) << " r " << shape_num(s.radius);
    if (s.closed) out << " closed";
    if (s.kind == tk::Shape::Kind::Text)
      out << " font " << s.font.family << " " << shape_num(s.font.size) << " angle "
          << shape_num(s.angle) << " \"" << s.text << "\"";
    if (s.kind == tk::Shape::Kind::Picture) out << " \"" << s.text << "\"";
    out << " clip " << shape_num(s.clip.left) << "," << shape_num(s.clip.top) << ","
        << shape_num(s.clip.right) << "," << shape_num(s.clip.bottom) << "\n";
  }
  return out.str();
}

inline void compare_with_kept_shapes(const std::string& got, const std::string& name) {
  const std::string path = std::string(CW_UI_SOURCE_DIR) + "/tests/shapes/" + name;
  if (std::getenv("CW_UPDATE_SHAPES")) {
    std::ofstream(path) << got;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no kept record " << path << " (CW_UPDATE_SHAPES=1 writes it)";
  std::stringstream want;
  want << in.rdbuf();
  if (want.str() == got) return;
  // The first line that differs says where to look.
  std::istringstream a(want.str()), b(got);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  ADD_FAILURE() << name << " differs from line " << line << ":\n kept: " << la << "\n  got: " << lb;
}

}  // namespace cellwright_ui::testing
