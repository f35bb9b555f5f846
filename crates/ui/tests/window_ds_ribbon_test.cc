// The data-sheet ribbon drawn by OpenGL under Xvfb, wide and folded, in both themes.

#include <gtest/gtest.h>

#include "cellwright_ui/ribbon/ds_ribbon.h"
#include "cellwright_ui/theme.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

class WindowDsRibbon : public WindowTest {
 protected:
  // How many pixels of a rectangle are far from a colour.
  static int inked(const tk::Image& img, tk::Rect r, std::array<int, 3> bg) {
    int n = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
      for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
        const auto px = pixel(img, x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(px[c] - bg[c]));
        if (d > 60) ++n;
      }
    }
    return n;
  }
  std::optional<tk::Rect> text_rect(std::string_view text) {
    tk::Context& ctx = window->ctx();
    for (const auto& s : ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::Text && s.text == text)
        return tk::Rect::from_size(s.points[0], ctx.text_size(s.text, s.font));
    }
    return std::nullopt;
  }
};

TEST_F(WindowDsRibbon, TheRowIsDrawnInTheCardInBothThemes) {
  for (bool dark : {false, true}) {
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.dark = dark;
    app.session().new_workbook();
    app.datasheet = true;
    app.datasheet_series_in_rows = true;
    for (int i = 0; i < 4; ++i) frame(app);
    const tk::Image img = window->capture();
    compare_with_kept(img, dark ? "ds_ribbon_dark.png" : "ds_ribbon_light.png");
    const theme::Tokens t = dark ? theme::Tokens::dark() : theme::Tokens::light();
    const tk::Color s = t.surface.unmultiplied();
    const std::array<int, 3> surface{s.r, s.g, s.b};
    // The Transpose icon's square above its label: strokes in the ink, on the card's surface.
    const auto label = text_rect("Transpose");
    ASSERT_TRUE(label) << dark;
    const tk::Rect icon{label->center().x - 12, label->top - 30, label->center().x + 12,
                        label->top - 4};
    EXPECT_GT(inked(img, icon, surface), 20) << dark;
    // The card sits 10 points in from the window's edges, its content 10 further in.
    EXPECT_EQ(pixel(img, 14, static_cast<int>(label->bottom) + 4), surface)
        << "the card's face, " << (dark ? "dark" : "light");
    const tk::Color b = t.bg.unmultiplied();
    const std::array<int, 3> panel{b.r, b.g, b.b};
    EXPECT_EQ(pixel(img, 5, static_cast<int>(label->bottom) + 4), panel)
        << "the panel around it, " << (dark ? "dark" : "light");
    // Every caption is on screen.
    for (const auto& g : ribbon::ds_ribbon::groups()) EXPECT_TRUE(text_rect(g.name)) << g.name;
  }
}

}  // namespace
}  // namespace cellwright_ui
