// A window whose first frames are drawn on the CPU while its OpenGL context is made on a thread
// of its own, under a real X server: the pictures on the screen (read back from the server)
// before and after the context is taken, the hand-over, and a context that cannot be made.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "cellwright_ui/app.h"
#include "cellwright_ui/tk_window.h"

namespace cellwright_ui {
namespace {

constexpr int kW = 1000, kH = 640;

// What the X server shows of a window, as RGBA rows.
tk::Image on_screen(std::uint64_t window) {
  tk::Image img;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return img;
  }
  xcb_get_image_reply_t* r =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                        static_cast<xcb_drawable_t>(window), 0, 0, kW, kH, ~0u),
                          nullptr);
  if (r && xcb_get_image_data_length(r) >= kW * kH * 4) {
    const std::uint8_t* d = xcb_get_image_data(r);
    img = {kW, kH, std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH * 4)};
    for (std::size_t i = 0; i < static_cast<std::size_t>(kW) * kH; ++i) {
      img.rgba[i * 4] = d[i * 4 + 2];
      img.rgba[i * 4 + 1] = d[i * 4 + 1];
      img.rgba[i * 4 + 2] = d[i * 4];
      img.rgba[i * 4 + 3] = 255;
    }
  }
  std::free(r);
  xcb_disconnect(c);
  return img;
}

// Pixels whose channels differ by more than `slack` somewhere.
std::size_t differing(const tk::Image& a, const tk::Image& b, int slack) {
  if (a.width != b.width || a.height != b.height) return SIZE_MAX;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > slack) {
        ++n;
        break;
      }
  return n;
}

// Under the build folder, for people to look at.
void save(const tk::Image& img, const std::string& name) {
  std::filesystem::create_directories(CW_UI_SCREENSHOT_DIR);
  const auto png = tk::encode_png(img.width, img.height, img.rgba);
  std::ofstream(std::string(CW_UI_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

std::size_t colours(const tk::Image& img) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 3 < img.rgba.size() && seen.size() < 1000; i += 4)
    seen.insert(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2]);
  return seen.size();
}

class WindowBeforeGpu : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (ctest runs these under xvfb-run)";
    app.session().new_workbook();
    auto run = [&](std::string_view name, const char* params) {
      auto r = app.session_run(name, params);
      ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
    };
    // Texts, numbers, a bold font, a fill, borders and a selection: glyphs, colours, lines
    // and blending all reach the picture.
    const char* cells[][2] = {{"A1", "Week"},   {"B1", "Series 1"}, {"C1", "Series 2"},
                              {"A2", "Week 1"}, {"B2", "1234.5"},   {"C2", "=B2/3"},
                              {"A3", "Week 2"}, {"B3", "=B2*2"},    {"C3", "-17.25"}};
    for (const auto& [cell, input] : cells) {
      const std::string params =
          std::string(R"({"cell":")") + cell + R"(","input":")" + input + R"("})";
      run("cell.set", params.c_str());
    }
    run("home.bold", R"({"range":"A1:C1"})");
    run("home.fillColor", R"({"range":"A1:C1","color":"#9BC2E6"})");
    run("home.borders", R"({"range":"A1:C3","preset":"all"})");
    run("selection.set", R"({"range":"B2:C4"})");
  }
  void TearDown() override {
    // A test that stopped early leaves the context's thread waiting at the gate.
    if (!released) release.set_value(true);
    window.reset();
  }

  void open(bool draw_before_gpu = true, bool gles = false) {
    tk::Window::Options o;
    o.gles = gles;
    o.title = "Before the GPU";
    o.width = kW;
    o.height = kH;
    o.draw_before_gpu = draw_before_gpu;
    std::shared_future<bool> gate = release.get_future().share();
    o.gpu_gate = [gate] { return gate.get(); };
    auto w = tk::Window::open(o);
    if (auto* e = std::get_if<std::string>(&w)) GTEST_FAIL() << *e;
    window = std::move(std::get<std::unique_ptr<tk::Window>>(w));
    window->ctx().set_clock([this] { return clock; });
    app.clock = [this] { return clock; };
  }
  void let_go(bool ok) {
    released = true;
    release.set_value(ok);
  }
  void frame(std::vector<tk::Event> events = {}) {
    tk::Context& ctx = window->ctx();
    auto polled = window->poll(0);
    polled.insert(polled.end(), events.begin(), events.end());
    app.raw_input_hook(polled);
    ctx.begin_frame({kW, kH}, std::move(polled));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    window->present();
    clock += 16;
  }
  // Presents the last frame again until its context is taken; the picture on the screen after
  // each present, the last one drawn by OpenGL.
  std::vector<tk::Image> until_drawn_by_gpu() {
    std::vector<tk::Image> shots;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      (void)window->poll(5);
      window->present();
      shots.push_back(on_screen(window->native_window()));
      if (window->drawn_by_gpu()) break;
    }
    return shots;
  }

  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  std::unique_ptr<tk::Window> window;
  std::promise<bool> release;
  bool released = false;
  double clock = 1'000'000;
};

TEST_F(WindowBeforeGpu, TheCpusFramesMatchOpenGlsAndTheHandOverLeavesNoGap) {
  open();
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_FALSE(window->drawn_by_gpu()) << "the context's thread is held at its gate";
  const tk::Image cpu = on_screen(window->native_window());
  const tk::Image cpu_capture = window->capture();
  ASSERT_EQ(cpu.width, kW);
  save(cpu, "before_gpu_cpu.png");
  // The sheet is on the screen: many colours, the grid and its texts, not a cleared window.
  EXPECT_GT(colours(cpu), 40u);
  EXPECT_EQ(differing(cpu, cpu_capture, 0), 0u) << "the capture is the picture on the screen";
  let_go(true);
  const std::vector<tk::Image> shots = until_drawn_by_gpu();
  ASSERT_TRUE(window->drawn_by_gpu());
  const tk::Image gl = shots.back();
  save(gl, "before_gpu_gl.png");
  // The same frame drawn by OpenGL: within a few levels everywhere but at a few glyph edges and
  // line ends (sampling and coverage rounded apart). A clip rectangle, a colour, a glyph or a
  // blend gone wrong changes thousands of pixels.
  const std::size_t off = differing(cpu, gl, 24);
  EXPECT_LE(off, static_cast<std::size_t>(0.0005 * kW * kH)) << off << " pixels differ";
  EXPECT_LE(differing(cpu, gl, 80), static_cast<std::size_t>(0.0001 * kW * kH));
  // No picture on the way was blank or another picture.
  for (const tk::Image& s : shots) EXPECT_LE(differing(cpu, s, 24), off + 50);
  EXPECT_EQ(differing(window->capture(), gl, 0), 0u);
  // Drawn by OpenGL from then on: a new value shows in the next frame.
  auto r = app.session_run("cell.set", R"({"cell":"A3","input":"A new text in the third row"})");
  ASSERT_TRUE(std::holds_alternative<JsonText>(r));
  for (int i = 0; i < 2; ++i) frame();
  const tk::Image changed = on_screen(window->native_window());
  EXPECT_GT(differing(gl, changed, 40), 100u);
  EXPECT_LE(differing(gl, changed, 40), static_cast<std::size_t>(0.02 * kW * kH));
}

TEST_F(WindowBeforeGpu, TheOpenGlEsRendererTakesOverTheSameWay) {
  open(true, true);
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_FALSE(window->drawn_by_gpu());
  const tk::Image cpu = on_screen(window->native_window());
  let_go(true);
  const std::vector<tk::Image> shots = until_drawn_by_gpu();
  ASSERT_TRUE(window->drawn_by_gpu());
  EXPECT_GT(colours(shots.back()), 40u);
  EXPECT_LE(differing(cpu, shots.back(), 24), static_cast<std::size_t>(0.0005 * kW * kH));
}

TEST_F(WindowBeforeGpu, AContextThatCannotBeMadeLeavesAWindowDrawnByGlfwsContext) {
  open();
  for (int i = 0; i < 3; ++i) frame();
  const tk::Image cpu = on_screen(window->native_window());
  const std::uint64_t first = window->native_window();
  let_go(false);
  const std::vector<tk::Image> shots = until_drawn_by_gpu();
  ASSERT_TRUE(window->drawn_by_gpu()) << "the window is made again with GLFW's OpenGL";
  EXPECT_NE(window->native_window(), first);
  EXPECT_TRUE(window->has_native_handle());
  // Its frames are the sheet, as the CPU's were.
  for (int i = 0; i < 3; ++i) frame();
  const tk::Image gl = on_screen(window->native_window());
  EXPECT_GT(colours(gl), 40u);
  EXPECT_LE(differing(cpu, gl, 24), static_cast<std::size_t>(0.0005 * kW * kH));
  EXPECT_LE(differing(window->capture(), gl, 0), 0u);
}

TEST_F(WindowBeforeGpu, WithoutTheOptionTheWindowWaitsForItsContext) {
  open(false);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(window->drawn_by_gpu());
  EXPECT_GT(colours(window->capture()), 40u);
}

}  // namespace
}  // namespace cellwright_ui
