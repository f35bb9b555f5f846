// The Conditional Formatting menu and the table style gallery drawn by OpenGL under Xvfb: the
// open menus reach the screen, and a preview's header band shows its theme colour.

#include <gtest/gtest.h>

#include "cellwright_engine/tables.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

class WindowRibbonMenus : public WindowTest {
 protected:
  std::optional<tk::Rect> text_rect(std::string_view text) {
    tk::Context& ctx = window->ctx();
    for (const auto& s : ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::Text && s.text == text)
        return tk::Rect::from_size(s.points[0], ctx.text_size(s.text, s.font));
    }
    return std::nullopt;
  }
  void click(SheetApp& app, std::string_view text) {
    const auto r = text_rect(text);
    ASSERT_TRUE(r) << text;
    frame(app, tk::click_at(r->center()));
    for (int i = 0; i < 4; ++i) frame(app);
  }
  // Pixels of a rectangle far from white.
  static int inked(const tk::Image& img, tk::Rect r) {
    int n = 0;
    for (int y = static_cast<int>(r.top); y < static_cast<int>(r.bottom); ++y)
      for (int x = static_cast<int>(r.left); x < static_cast<int>(r.right); ++x) {
        const auto px = pixel(img, x, y);
        if (px[0] < 160 && px[1] < 160 && px[2] < 160) ++n;
      }
    return n;
  }
};

TEST_F(WindowRibbonMenus, ConditionalFormattingSubmenuOnScreen) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (int i = 0; i < 3; ++i) frame(app);
  click(app, "Formatting");
  click(app, "Color Scales");
  const tk::Image img = window->capture();
  save(img, "cf_menu_color_scales.png");
  for (std::string_view t :
       {"Highlight Cells Rules", "Manage Rules…", "Green - Yellow - Red", "White - Red"}) {
    const auto r = text_rect(t);
    ASSERT_TRUE(r) << t;
    EXPECT_GT(inked(img, *r), 10) << t << " is not painted";
  }
}

TEST_F(WindowRibbonMenus, TableGalleryPreviewsOnScreen) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (int i = 0; i < 3; ++i) frame(app);
  click(app, "as Table");
  const tk::Image img = window->capture();
  save(img, "table_gallery.png");
  // Medium2's header band, in the colour its look resolves to under the workbook's theme.
  std::vector<tk::Rect> cells;
  for (const auto& s : window->ctx().shapes()) {
    if (s.kind == tk::Shape::Kind::FillRect && s.points[1].x - s.points[0].x == 54 &&
        s.points[1].y - s.points[0].y == 38)
      cells.push_back({s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y});
  }
  ASSERT_EQ(cells.size(), 60u);
  const auto look = cellwright_engine::tables::look("TableStyleMedium2");
  ASSERT_TRUE(look.header_fill);
  const auto rgb = look.header_fill->resolve(app.active_doc()->workbook->theme);
  ASSERT_TRUE(rgb);
  const tk::Rect c = cells[22];
  const auto px = pixel(img, static_cast<int>(c.left) + 2, static_cast<int>(c.top) + 3);
  EXPECT_NEAR(px[0], rgb->r, 3);
  EXPECT_NEAR(px[1], rgb->g, 3);
  EXPECT_NEAR(px[2], rgb->b, 3);
}

TEST_F(WindowRibbonMenus, CellStyleGalleryOnScreen) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (int i = 0; i < 3; ++i) frame(app);
  click(app, "Styles");  // "Cell\nStyles"
  const tk::Image img = window->capture();
  save(img, "cell_style_gallery.png");
  // The gallery is wider than the room right of its button: it moves left to stay whole.
  const auto last = text_rect("Accent6");
  ASSERT_TRUE(last);
  EXPECT_LE(last->right, 1280);
  for (std::string_view t : {"Good, Bad and Neutral", "Heading 1", "Comma [0]"}) {
    const auto r = text_rect(t);
    ASSERT_TRUE(r) << t;
    EXPECT_GT(inked(img, *r), 10) << t << " is not painted";
  }
}

}  // namespace
}  // namespace cellwright_ui
