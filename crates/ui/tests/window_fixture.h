#pragma once
// A real window for tests. Window tests run only where a display is present; ctest runs them
// under `xvfb-run -a`, which gives each run its own server.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "cellwright_ui/app.h"
#include "cellwright_ui/tk_window.h"

namespace cellwright_ui {

// The pictures are compared pixel by pixel; a pixel differs when a channel is off by more
// than 40, and at most half a percent of them may differ (font hinting, line ends).
constexpr int kChannelSlack = 40;
constexpr double kDifferingShare = 0.005;

class WindowTest : public ::testing::Test {
 public:
  static std::array<int, 3> pixel(const tk::Image& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
  }

 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (ctest runs these under xvfb-run)";
    auto w = tk::Window::open("Cellwright test", 1280, 800);
    if (auto* e = std::get_if<std::string>(&w)) GTEST_FAIL() << *e;
    window = std::move(std::get<std::unique_ptr<tk::Window>>(w));
    clock = 1'000'000;
    window->ctx().set_clock([this] { return clock; });
  }

  // One frame of the application, with the given events, at 16 ms past the last.
  void frame(SheetApp& app, std::vector<tk::Event> events = {}) {
    app.clock = [this] { return clock; };
    tk::Context& ctx = window->ctx();
    auto polled = window->poll(0);
    polled.insert(polled.end(), events.begin(), events.end());
    app.raw_input_hook(polled);
    ctx.begin_frame({1280, 800}, std::move(polled));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    window->present();
    clock += 16;
  }

  // One frame that only draws what `body` paints on the context.
  void draw(const std::function<void(tk::Context&)>& body) {
    tk::Context& ctx = window->ctx();
    ctx.begin_frame({1280, 800}, window->poll(0));
    body(ctx);
    ctx.end_frame();
    window->present();
    clock += 16;
  }

  // Writes a screenshot under the build folder, for people to look at.
  static void save(const tk::Image& img, const std::string& name) {
    std::filesystem::create_directories(CW_UI_SCREENSHOT_DIR);
    const auto png = tk::encode_png(img.width, img.height, img.rgba);
    std::ofstream(std::string(CW_UI_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  // Saves the picture and compares it with the one kept under tests/pictures (written there
  // instead when CW_UPDATE_PICTURES is set).
  static void compare_with_kept(const tk::Image& img, const std::string& name) {
    save(img, name);
    const std::string kept = std::string(CW_UI_SOURCE_DIR) + "/tests/pictures/" + name;
    if (std::getenv("CW_UPDATE_PICTURES")) {
      const auto png = tk::encode_png(img.width, img.height, img.rgba);
      std::ofstream(kept, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
      return;
    }
    std::ifstream in(kept, std::ios::binary);
    ASSERT_TRUE(in) << "no kept picture " << kept << " (CW_UPDATE_PICTURES=1 writes it)";
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const auto want = tk::decode_png(bytes);
    ASSERT_TRUE(want);
    ASSERT_EQ(want->width, img.width);
    ASSERT_EQ(want->height, img.height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(img.rgba[i + c]) - int(want->rgba[i + c])) > kChannelSlack) {
          ++differing;
          break;
        }
      }
    }
    EXPECT_LE(differing, static_cast<std::size_t>(kDifferingShare * img.width * img.height))
        << name << ": " << differing << " pixels differ";
  }

  std::unique_ptr<tk::Window> window;
  double clock = 0;
};

}  // namespace cellwright_ui
