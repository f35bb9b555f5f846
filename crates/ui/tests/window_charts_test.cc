// Every fixture chart of the chart library resolved, rendered with the window's own text
// measurer and painted through `chartview` by OpenGL, at one and two pixels a point, in both
// themes, compared with the kept pictures.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/theme.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

using cellwright_model::workbook::Workbook;

Workbook fixture_book() {
  std::ifstream in(std::string(CW_UI_SOURCE_DIR) + "/../chart/tests/data/charts.json");
  std::stringstream s;
  s << in.rdbuf();
  auto book = Workbook::deserialize(s.str());
  EXPECT_TRUE(std::holds_alternative<Workbook>(book));
  return std::holds_alternative<Workbook>(book) ? std::get<Workbook>(std::move(book)) : Workbook();
}

struct Placed {
  const cellwright_model::features::Chart* chart;
  tk::Vec2 at;
};

// The charts in id order, flowed into pages of the window at `scale`.
std::vector<std::vector<Placed>> pages(const Workbook& wb, float scale) {
  std::vector<std::vector<Placed>> out(1);
  float x = 10, y = 10, row = 0;
  for (const auto& c : wb.sheet(0)->charts) {
    const float w = c.anchor.width * scale, h = c.anchor.height * scale;
    if (x + w > 1270) {
      x = 10;
      y += row + 10;
      row = 0;
    }
    if (y + h > 790) {
      out.emplace_back();
      x = 10;
      y = 10;
      row = 0;
    }
    out.back().push_back({&c, {x, y}});
    x += w + 10;
    row = std::max(row, h);
  }
  return out;
}

TEST_F(WindowTest, EveryFixtureChartPaintsThroughTheChartView) {
  window->ctx().set_fonts(theme::font_definitions_with(i18n::Language{}, {}));
  const Workbook wb = fixture_book();
  ASSERT_GE(wb.sheet(0)->charts.size(), 25u);
  for (const float scale : {1.0f, 2.0f}) {
    auto all = pages(wb, scale);
    // At two pixels a point, the first two pages are enough to see the fine detail.
    if (scale == 2) all.resize(std::min<std::size_t>(all.size(), 2));
    for (bool dark : {false, true}) {
      theme::apply(window->ctx(), dark);
      const theme::Tokens t = dark ? theme::Tokens::dark() : theme::Tokens::light();
      for (std::size_t page = 0; page < all.size(); ++page) {
        for (int f = 0; f < 3; ++f) {
          draw([&](tk::Context& ctx) {
            ctx.central_panel(tk::PanelFrame::none(t.surface), [&](tk::Ui& ui) {
              tk::Painter p = ui.painter();
              const chartview::ScreenMeasure measure(ctx, scale);
              for (const Placed& pl : all[page]) {
                const auto& c = *pl.chart;
                const auto prims = cellwright_chart::render::render(
                    c, cellwright_chart::resolve::resolve(wb, 0, c), measure, c.anchor.width,
                    c.anchor.height);
                chartview::paint_prims(p, prims, pl.at.x, pl.at.y, scale);
              }
            });
          });
        }
        const tk::Image img = window->capture();
        const std::string name = "charts_" + std::to_string(static_cast<int>(scale)) + "x_p" +
                                 std::to_string(page + 1) + (dark ? "_dark.png" : "_light.png");
        compare_with_kept(img, name);
        // Each chart's background is the renderer's white, whatever the theme around it.
        for (const Placed& pl : all[page]) {
          EXPECT_EQ(pixel(img, static_cast<int>(pl.at.x + 3 * scale),
                          static_cast<int>(pl.at.y + 3 * scale)),
                    (std::array<int, 3>{255, 255, 255}))
              << name << " chart " << pl.chart->id;
        }
      }
    }
  }
}

}  // namespace
}  // namespace cellwright_ui

namespace cellwright_ui {
namespace {

// A slice is filled in one colour to its edge: no lighter seams run through it where the
// tessellation's pieces meet, whether the slice is convex or not, a wedge or a ring; and its
// outline is smoothed (some edge pixels lie between the fill and the background).
TEST_F(WindowTest, SlicesFillWithoutSeams) {
  using cellwright_chart::Prim;
  const float pi = 3.14159265f;
  struct Case {
    float start, end, inner;
  } cases[] = {{0.2f, 1.4f, 0}, {0.3f, 5.9f, 0}, {0.3f, 5.9f, 90}, {0, 2 * pi, 60}};
  for (const Case& c : cases) {
    const Prim::Arc arc{300, 300, 250, c.inner, c.start, c.end, {0x20, 0x60, 0xA0, 255},
                        std::nullopt};
    for (int f = 0; f < 3; ++f) {
      draw([&](tk::Context& ctx) {
        ctx.central_panel(tk::PanelFrame::none(tk::Color{255, 255, 255, 255}), [&](tk::Ui& ui) {
          tk::Painter p = ui.painter();
          chartview::paint_prims(p, {arc}, 0, 0, 1);
        });
      });
    }
    const tk::Image img = window->capture();
    int inside = 0, off = 0, between = 0;
    for (int y = 40; y < 560; ++y) {
      for (int x = 40; x < 560; ++x) {
        const float dx = x + 0.5f - 300, dy = y + 0.5f - 300;
        const float r = std::sqrt(dx * dx + dy * dy);
        float a = std::atan2(dx, -dy);  // clockwise from 12 o'clock
        if (a < 0) a += 2 * pi;
        const auto px = pixel(img, x, y);
        const bool fill = px == std::array<int, 3>{0x20, 0x60, 0xA0};
        const bool white = px == std::array<int, 3>{255, 255, 255};
        if (!fill && !white) ++between;
        // Two pixels clear of every edge, a pixel is the fill's.
        auto clear_of = [&](float turn) { return r * std::sin(std::min(turn, pi / 2)) > 2; };
        const bool full = c.end - c.start > 2 * pi - 1e-3f;
        const bool deep = r > c.inner + 2 && r < 248 &&
                          (full || (a > c.start && a < c.end && clear_of(a - c.start) &&
                                    clear_of(c.end - a)));
        if (!deep) continue;
        ++inside;
        if (!fill) ++off;
      }
    }
    EXPECT_GT(inside, 10000) << c.start << " " << c.end;
    EXPECT_EQ(off, 0) << c.start << "-" << c.end << " inner " << c.inner;
    EXPECT_GT(between, 100) << "the outline is not smoothed";
  }
}

}  // namespace
}  // namespace cellwright_ui
