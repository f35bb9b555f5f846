// The window under a real X server (Xvfb): frames drawn by OpenGL and read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk_window.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

TEST_F(WindowTest, ShellFrameShowsTheSheetAreaInTheLightTheme) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  for (int i = 0; i < 4; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "shell_light.png");
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 800);
  // The middle of the window is the sheet area, white in both themes.
  EXPECT_EQ(pixel(img, 640, 450), (std::array<int, 3>{255, 255, 255}));
  // The ribbon's background is the light theme's `bg`.
  EXPECT_EQ(pixel(img, 1200, 60), (std::array<int, 3>{0xF3, 0xF3, 0xF3}));
}

// The shell of a workbook with several sheets, a coloured tab and the Selection pane, in the
// dark theme: each bar in its place and colours from the dark token set.
TEST_F(WindowTest, DarkShellWithTabsStatusBarAndPane) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.ui_state.dark = true;
  app.session().new_workbook();
  auto* doc = app.active_doc();
  ASSERT_TRUE(doc);
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  for (const char* name : {"Revenue", "Costs 2026", "Notes"}) {
    wb->sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(name));
  }
  wb->sheets[2]->tab_color = cellwright_model::style::Color::rgb(0x33AA55);
  doc->workbook = wb;
  doc->saved = wb;
  app.task_pane = "comments";
  for (int i = 0; i < 6; ++i) frame(app);
  const tk::Image img = window->capture();
  save(img, "shell_dark.png");
  const theme::Tokens t = theme::Tokens::dark();
  auto rgb = [](tk::Color c) {
    const tk::Color u = c.unmultiplied();
    return std::array<int, 3>{u.r, u.g, u.b};
  };
  EXPECT_EQ(pixel(img, 1200, 60), rgb(t.bg));
  // The status bar runs along the bottom edge in the theme's chrome colour.
  EXPECT_EQ(pixel(img, 640, 792), rgb(t.bg));
  // The coloured tab shows its colour as a strip under its name somewhere in the tab row.
  bool strip = false;
  for (int y = 730; y < 780 && !strip; ++y) {
    for (int x = 0; x < 800 && !strip; ++x)
      strip = pixel(img, x, y) == std::array<int, 3>{0x33, 0xAA, 0x55};
  }
  EXPECT_TRUE(strip);
  // The zoom slider's track is a dark field, not the light theme's white one.
  bool light_field = false;
  for (int x = 1000; x < 1240; ++x)
    light_field = light_field || pixel(img, x, 780) == std::array<int, 3>{255, 255, 255};
  EXPECT_FALSE(light_field);
}

}  // namespace
}  // namespace cellwright_ui
