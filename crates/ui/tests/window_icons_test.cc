// Every icon drawn by OpenGL at the ribbon's small and large sizes in both themes.

#include <gtest/gtest.h>

#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

constexpr int kColumns = 11;
constexpr float kBigCell = 70, kSmallCell = 24;
constexpr float kSmallLeft = 820;

tk::Rect big_cell(int i) {
  return tk::Rect::from_size({10 + (i % kColumns) * kBigCell, 10 + (i / kColumns) * kBigCell},
                             {64, 64});
}
tk::Rect small_cell(int i) {
  return tk::Rect::from_size(
      {kSmallLeft + (i % kColumns) * kSmallCell, 10 + (i / kColumns) * kSmallCell}, {16, 16});
}

// How many pixels of the square differ from the background by more than a faint edge.
int inked(const tk::Image& img, tk::Rect r, std::array<int, 3> bg) {
  int n = 0;
  for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y) {
    for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
      const auto px = WindowTest::pixel(img, x, y);
      int d = 0;
      for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(px[c] - bg[c]));
      if (d > 60) ++n;
    }
  }
  return n;
}

TEST_F(WindowTest, IconsDrawEveryPictureAtBothSizesInBothThemes) {
  // The letters in icons come from the cell fonts the window loads.
  window->ctx().set_fonts(theme::font_definitions_with(i18n::Language{}, {}));
  for (bool dark : {false, true}) {
    theme::apply(window->ctx(), dark);
    const theme::Tokens t = dark ? theme::Tokens::dark() : theme::Tokens::light();
    for (int f = 0; f < 3; ++f) {
      draw([&](tk::Context& ctx) {
        ctx.central_panel(tk::PanelFrame::none(t.surface), [&](tk::Ui& ui) {
          tk::Painter p = ui.painter();
          for (int i = 0; i < icons::kCount; ++i) {
            icons::paint(p, big_cell(i), i, t.text);
            icons::paint(p, small_cell(i), i, t.text);
          }
        });
      });
    }
    const tk::Image img = window->capture();
    save(img, dark ? "icons_dark.png" : "icons_light.png");
    const auto bg = pixel(img, 1270, 790);
    const tk::Color s = t.surface.unmultiplied();
    EXPECT_EQ(bg, (std::array<int, 3>{s.r, s.g, s.b}));
    for (int i = 0; i < icons::kCount; ++i) {
      // Each picture leaves marks inside its own square at both sizes, and more of them when
      // larger; an empty square means the number draws nothing.
      const int big = inked(img, big_cell(i), bg);
      const int small = inked(img, small_cell(i), bg);
      EXPECT_GT(small, 3) << "icon " << i << (dark ? " dark" : " light");
      EXPECT_GT(big, 2 * small) << "icon " << i << (dark ? " dark" : " light");
    }
    // Nothing lands between the squares: the gaps of the large grid stay background.
    for (int i = 0; i < kColumns - 1; ++i) {
      const tk::Rect gap{big_cell(i).right + 1, 10, big_cell(i + 1).left - 1,
                         10 + kColumns * kBigCell - 6};
      EXPECT_EQ(inked(img, gap, bg), 0) << "gap after column " << i;
    }
  }
}

}  // namespace
}  // namespace cellwright_ui
