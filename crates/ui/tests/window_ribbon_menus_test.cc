// The Conditional Formatting menu and the table style gallery drawn by OpenGL under Xvfb: the
// open menus reach the screen, and a preview's header band shows its theme colour.

#include <gtest/gtest.h>

#include "cellwright_engine/tables.h"
#include "cellwright_ui/theme.h"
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

// The Borders menu's previews reach the screen in both themes, with the Format Painter armed
// beside it: each preview's miniature cell is ink on the menu.
TEST_F(WindowRibbonMenus, BordersMenuPreviewsAndAnArmedPainterOnScreen) {
  for (const bool dark : {false, true}) {
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.dark = dark;
    app.session().new_workbook();
    for (int i = 0; i < 3; ++i) frame(app);
    app.run_or_alert("edit.formatPainter", R"({"sticky":true})");
    const tk::AccessNode* arrow = nullptr;
    for (const auto& n : window->ctx().access_nodes())
      if (n.label == "Border presets") arrow = &n;
    ASSERT_TRUE(arrow);
    frame(app, tk::click_at(arrow->rect.center()));
    for (int i = 0; i < 4; ++i) frame(app);
    const tk::Image img = window->capture();
    save(img, dark ? "borders_menu_dark.png" : "borders_menu_light.png");
    const theme::Tokens t = dark ? theme::Tokens::dark() : theme::Tokens::light();
    const tk::Color bg = t.popup_bg.unmultiplied();
    for (std::string_view label : {"Bottom Border", "Thick Outside Borders", "Inside Borders"}) {
      const auto r = text_rect(label);
      ASSERT_TRUE(r) << label;
      // The miniature cell: 20 points square, 30 points left of the label.
      int ink = 0;
      for (int y = static_cast<int>(r->center().y) - 9; y <= static_cast<int>(r->center().y) + 9;
           ++y)
        for (int x = static_cast<int>(r->left) - 31; x < static_cast<int>(r->left) - 9; ++x) {
          const auto px = pixel(img, x, y);
          if (std::abs(px[0] - bg.r) + std::abs(px[1] - bg.g) + std::abs(px[2] - bg.b) > 120) ++ink;
        }
      EXPECT_GT(ink, 15) << label << (dark ? " dark" : " light");
    }
  }
}

}  // namespace
}  // namespace cellwright_ui
