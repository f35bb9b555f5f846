// Dialogs in a real window under Xvfb: Format Cells' Border tab, Find All and Sort drawn by
// OpenGL in both themes, read back and compared with the pictures kept beside the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cellwright_ui/app.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

// The pictures are compared pixel by pixel; a pixel differs when a channel is off by more
// than 40, and at most half a percent of them may differ (font hinting, line ends).
constexpr int kChannelSlack = 40;
constexpr double kDifferingShare = 0.005;

class WindowDialogs : public WindowTest {
 protected:
  std::optional<tk::Rect> text_rect(std::string_view text) {
    tk::Context& ctx = window->ctx();
    for (const auto& s : ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::Text && s.text == text && s.layer == "dialog")
        return tk::Rect::from_size(s.points[0], ctx.text_size(s.text, s.font));
    }
    return std::nullopt;
  }
  void click_text(SheetApp& app, std::string_view text) {
    auto r = text_rect(text);
    ASSERT_TRUE(r) << text;
    frame(app, tk::click_at(r->center()));
    for (int i = 0; i < 4; ++i) frame(app);
  }

  // The dialog's rectangle: centred, 40 points above the middle, as the window places it.
  static tk::Image crop(const tk::Image& img, int width, int height) {
    const int left = (img.width - width) / 2, top = (img.height - height) / 2 - 40;
    tk::Image out{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
      std::copy_n(&img.rgba[(static_cast<std::size_t>(top + y) * img.width + left) * 4], width * 4,
                  &out.rgba[static_cast<std::size_t>(y) * width * 4]);
    return out;
  }

  void compare_with_kept(const tk::Image& img, const std::string& name) {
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

  void shoot(bool dark, const std::function<void(SheetApp&)>& prepare, int width,
             const std::string& name) {
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.dark = dark;
    app.session().new_workbook();
    for (int i = 0; i < 3; ++i) frame(app);
    prepare(app);
    for (int i = 0; i < 6; ++i) frame(app);
    const tk::Image img = window->capture();
    compare_with_kept(crop(img, width, 420), name);
    // The dialog's face follows the theme: a light window on white, a dark one on dark.
    const auto mid = pixel(img, 640 - width / 2 + 6, 400 - 40 + 200);
    if (dark) {
      EXPECT_LT(mid[0], 90) << name;
    } else {
      EXPECT_GT(mid[0], 200) << name;
    }
  }
};

TEST_F(WindowDialogs, FormatCellsBorderTab) {
  for (bool dark : {false, true}) {
    shoot(
        dark,
        [&](SheetApp& app) {
          (void)app.run(
              "home.formatCells",
              R"({"style":{"borders":{"top":{"style":"Thick","color":{"Rgb":12582912}},"left":{"style":"Double","color":"Auto"},"diag_up":{"style":"Dashed","color":"Auto"}}}})");
          app.open_dialog("formatCells", R"({"tab":"Border"})");
        },
        560, dark ? "format_cells_border_dark.png" : "format_cells_border_light.png");
  }
}

TEST_F(WindowDialogs, FindAllListsTheMatches) {
  for (bool dark : {false, true}) {
    shoot(
        dark,
        [&](SheetApp& app) {
          (void)app.run("cell.set", R"({"cell":"A1","value":"North"})");
          (void)app.run("cell.set", R"({"cell":"B3","value":"Northwest"})");
          app.open_dialog("find", "{}");
          app.dialog->set_value("what", R"("north")");
          for (int i = 0; i < 3; ++i) frame(app);
          click_text(app, "Find All");
          ASSERT_TRUE(text_rect("2 cell(s) found"));
        },
        380, dark ? "find_all_dark.png" : "find_all_light.png");
  }
}

TEST_F(WindowDialogs, SortWithTwoLevels) {
  for (bool dark : {false, true}) {
    shoot(
        dark,
        [&](SheetApp& app) {
          app.open_dialog("sort", "{}");
          for (int i = 0; i < 3; ++i) frame(app);
          click_text(app, "+ Add Level");
        },
        380, dark ? "sort_dark.png" : "sort_light.png");
  }
}

}  // namespace
}  // namespace cellwright_ui
