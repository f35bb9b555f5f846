// The grid's recorded shapes compared with kept records, at one and two pixels per point in
// both themes: four panes with their dividers, a right-to-left sheet, overflowing and wrapped
// text, the selection with its fill handle, the copy marquee and the coloured references of a
// formula being typed. A record is plain text, so a change shows up as a readable diff;
// CW_UPDATE_SHAPES=1 writes the records afresh.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/grid.h"
#include "headless.h"

namespace cellwright_ui {
namespace grid_shapes {

using nlohmann::json;
using testing::Headless;

std::string num(float v) {
  if (!std::isfinite(v)) return "inf";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100 + 0.0);
  return buf;
}

std::string hex(tk::Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

// One line per shape the grid painted (its layer is the central panel's).
std::string record(const tk::Context& ctx) {
  static const char* kKinds[] = {"fill",   "stroke", "polyline", "polygon", "disc",
                                 "circle", "bezier", "text",     "shadow"};
  std::ostringstream out;
  for (const tk::Shape& s : ctx.shapes()) {
    if (s.layer != "central") continue;
    out << kKinds[static_cast<int>(s.kind)];
    for (const tk::Vec2 p : s.points) out << " " << num(p.x) << "," << num(p.y);
    out << " fill " << hex(s.fill) << " stroke " << hex(s.stroke) << " w " << num(s.width) << " r "
        << num(s.radius);
    if (s.closed) out << " closed";
    if (s.kind == tk::Shape::Kind::Text)
      out << " font " << s.font.family << " " << num(s.font.size) << " angle " << num(s.angle)
          << " \"" << s.text << "\"";
    out << " clip " << num(s.clip.left) << "," << num(s.clip.top) << "," << num(s.clip.right) << ","
        << num(s.clip.bottom) << "\n";
  }
  return out.str();
}

void compare_with_kept(const std::string& got, const std::string& name) {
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

struct Scene {
  const char* name;
  std::function<void(Headless&)> build;
  // Checks that hold whatever the kept record says.
  std::function<void(const Headless&)> check;
};

void run_ok(Headless& h, std::string_view name, const json& params) {
  auto r = h.app.session_run(name, params.dump());
  ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
}

void edit_sheet(Headless& h, const std::function<void(cellwright_model::sheet::Sheet&)>& edit) {
  testing::edit_active_sheet(h.app, edit);
}

void texts(Headless& h) {
  run_ok(h, "cell.set", {{"cell", "A1"}, {"input", "Region"}});
  run_ok(h, "cell.set", {{"cell", "B2"}, {"input", "1234.5"}});
  run_ok(h, "cell.set", {{"cell", "C3"}, {"input", "A note that runs on into the empty cells"}});
  run_ok(h, "cell.set", {{"cell", "B6"}, {"input", "Wrapped text in a narrow cell"}});
  run_ok(h, "home.wrapText", {{"range", "B6"}});
}

std::size_t count_lines(const tk::Context& ctx, tk::Color c) {
  std::size_t n = 0;
  for (const auto& s : ctx.shapes())
    if (s.layer == "central" && s.kind == tk::Shape::Kind::Polyline && s.stroke == c) ++n;
  return n;
}

const Scene kScenes[] = {
    {"panes",
     [](Headless& h) {
       texts(h);
       run_ok(h, "edit.copy", {{"range", "A1:B2"}});
       edit_sheet(h, [](cellwright_model::sheet::Sheet& s) {
         s.freeze = cellwright_core::addr::CellRef{3, 2};
       });
       run_ok(h, "selection.set", {{"range", "B2:E8"}});
     },
     [](const Headless& h) {
       // Both dividers, in their fixed grey.
       EXPECT_EQ(count_lines(h.ctx, tk::Color::rgb(0x96, 0x96, 0x96)), 2u);
     }},
    {"rtl",
     [](Headless& h) {
       texts(h);
       edit_sheet(h, [](cellwright_model::sheet::Sheet& s) { s.right_to_left = true; });
       run_ok(h, "selection.set", {{"range", "B2:C3"}});
     },
     [](const Headless& h) {
       // The row headers sit at the right: row 1's number is right of column A's letter.
       auto one = h.text_rect("1", "central"), a = h.text_rect("A", "central");
       ASSERT_TRUE(one && a);
       EXPECT_GT(one->left, a->left);
       EXPECT_TRUE(h.text_rect("Region", "central"));
     }},
    {"references",
     [](Headless& h) {
       run_ok(h, "selection.set", {{"cell", "D8"}});
       h.settle({tk::Event::typed("=A1+B2:C3+$D$4")});
     },
     [](const Headless& h) {
       ASSERT_TRUE(h.app.edit);
       EXPECT_EQ(h.app.edit->text, "=A1+B2:C3+$D$4");
     }},
};

TEST(GridShapes, RecordsMatchTheKeptOnesAtBothScalesInBothThemes) {
  for (const Scene& scene : kScenes) {
    for (const float ppp : {1.0f, 2.0f}) {
      for (const bool dark : {false, true}) {
        Headless h({640, 420});
        h.ctx.set_pixels_per_point(ppp);
        h.app.ui_state.dark = dark;
        h.settle();
        scene.build(h);
        h.settle();
        h.settle();
        const std::string name = std::string(scene.name) + "_" + (ppp == 1 ? "1x" : "2x") + "_" +
                                 (dark ? "dark" : "light") + ".txt";
        SCOPED_TRACE(name);
        scene.check(h);
        compare_with_kept(record(h.ctx), name);
      }
    }
  }
}

}  // namespace grid_shapes
}  // namespace cellwright_ui
