// The window under a real X server (Xvfb): frames drawn by OpenGL and read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cellwright_ui/app.h"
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

}  // namespace
}  // namespace cellwright_ui
