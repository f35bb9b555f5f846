// The window under a real X server (Xvfb): frames drawn by OpenGL and read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk_window.h"
#include "headless.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

TEST_F(WindowTest, ShellFrameShowsTheSheetAreaInTheLightTheme) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  for (int i = 0; i < 4; ++i) frame(app);
  const tk::Image img = window->capture();
  compare_with_kept(img, "shell_light.png");
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 800);
  // The middle of the window is the sheet area, white in both themes.
  EXPECT_EQ(pixel(img, 640, 450), (std::array<int, 3>{255, 255, 255}));
  // The ribbon's background is the light theme's `bg`.
  EXPECT_EQ(pixel(img, 1200, 36), (std::array<int, 3>{0xF3, 0xF3, 0xF3}));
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
  compare_with_kept(img, "shell_dark.png");
  const theme::Tokens t = theme::Tokens::dark();
  auto rgb = [](tk::Color c) {
    const tk::Color u = c.unmultiplied();
    return std::array<int, 3>{u.r, u.g, u.b};
  };
  EXPECT_EQ(pixel(img, 1200, 36), rgb(t.bg));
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

// The grid drawn by OpenGL in both themes: numbers and texts with their alignment, a fill, a
// bold font, borders, text overflowing into an empty neighbour, a wrapped cell and a selection
// with its fill handle.
TEST_F(WindowTest, GridPaintsCellsBordersOverflowAndTheSelection) {
  for (const bool dark : {false, true}) {
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.dark = dark;
    app.session().new_workbook();
    auto run = [&](std::string_view name, const char* params) {
      auto r = app.session_run(name, params);
      ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
    };
    run("cell.set", R"({"cell":"A1","input":"Region"})");
    run("cell.set", R"({"cell":"B1","input":"Sales"})");
    run("cell.set", R"({"cell":"A2","input":"North"})");
    run("cell.set", R"({"cell":"B2","input":"1234.5"})");
    run("cell.set", R"({"cell":"A3","input":"South"})");
    run("cell.set", R"({"cell":"B3","input":"=B2*2"})");
    run("cell.set",
        R"({"cell":"D2","input":"A note that runs on into the empty cells beside it"})");
    run("cell.set", R"({"cell":"D5","input":"Wrapped text in a narrow cell"})");
    run("home.bold", R"({"range":"A1:B1"})");
    run("home.fillColor", R"({"range":"A1:B1","color":"#FFE699"})");
    run("home.borders", R"({"range":"A1:B3","preset":"all"})");
    run("home.wrapText", R"({"range":"D5"})");
    run("selection.set", R"({"range":"B2:C4"})");
    for (int i = 0; i < 6; ++i) frame(app);
    const tk::Image img = window->capture();
    compare_with_kept(img, dark ? "grid_dark.png" : "grid_light.png");
  }
}

// Text turned a quarter inside a narrow clip keeps all its letters, and still paints nothing
// outside the clip: a text rotated by 90 degrees in a narrow column showed its first letters
// only.
TEST_F(WindowTest, TurnedTextKeepsItsLettersWithinANarrowClip) {
  const tk::Font font{"ui", 16};
  const std::string text = "Turned a quarter, all of it";
  const tk::Rect clip{100, 100, 124, 520};
  struct Case {
    float angle;
    tk::Vec2 at;  // the unturned text's top-left corner
  };
  constexpr float kQuarter = 1.5707963f;
  const Case cases[] = {{-kQuarter, {104, 500}}, {kQuarter, {120, 120}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    float width = 0;
    draw([&](tk::Context& ctx) {
      width = ctx.text_size(text, font).x;
      ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)), [&](tk::Ui& ui) {
        ui.painter().with_clip(clip).text_rotated(c.at, c.angle, text, font,
                                                  tk::Color::rgb(0, 0, 0));
      });
    });
    const tk::Image img = window->capture();
    int first = img.height, last = -1, outside = 0;
    for (int y = 60; y < 560; ++y)
      for (int x = 60; x < 170; ++x) {
        if (pixel(img, x, y)[0] > 128) continue;
        if (clip.contains({x + 0.5f, y + 0.5f})) {
          first = std::min(first, y);
          last = std::max(last, y);
        } else {
          ++outside;
        }
      }
    ASSERT_GT(width, 150);
    EXPECT_GT(static_cast<float>(last - first), 0.85f * width);
    EXPECT_EQ(outside, 0);
  }
}

// Runs a program with the window serving X events until it ends; gives its output.
std::optional<std::string> run_beside(tk::Window& window, std::vector<std::string> argv,
                                      const std::string& input) {
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&fa, from_child[1], 1);
  // A helper the program leaves behind must not hold the test's own output open.
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, to_child[1]);
  posix_spawn_file_actions_addclose(&fa, from_child[0]);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(to_child[0]);
  close(from_child[1]);
  if (rc != 0) {
    close(to_child[1]);
    close(from_child[0]);
    return std::nullopt;
  }
  if (!input.empty()) (void)!write(to_child[1], input.data(), input.size());
  close(to_child[1]);
  fcntl(from_child[0], F_SETFL, O_NONBLOCK);
  std::string out;
  int status = 0;
  // At most ten seconds, serving the clipboard requests the program makes meanwhile.
  for (int i = 0; i < 1000; ++i) {
    (void)window.poll(10);
    char buf[4096];
    for (ssize_t n; (n = read(from_child[0], buf, sizeof buf)) > 0;)
      out.append(buf, static_cast<std::size_t>(n));
    if (waitpid(pid, &status, WNOHANG) == pid) {
      for (ssize_t n; (n = read(from_child[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
      close(from_child[0]);
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional<std::string>(out)
                                                           : std::nullopt;
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  close(from_child[0]);
  return std::nullopt;
}

// The system clipboard against another X client: xclip reads what the window copied, and the
// window reads what xclip copied.
TEST_F(WindowTest, ClipboardTextGoesBothWaysWithAnotherProgram) {
  const std::string copied = "Region\tSales\nEast\t12 €\n";
  window->set_clipboard_text(copied);
  auto read = run_beside(*window, {"xclip", "-o", "-selection", "clipboard"}, "");
  ASSERT_TRUE(read) << "xclip -o failed";
  EXPECT_EQ(*read, copied);
  // xclip leaves a copy of itself behind to serve its selection; it ends when the window
  // takes the selection back.
  auto wrote =
      run_beside(*window, {"xclip", "-i", "-selection", "clipboard"}, "pasted from outside");
  ASSERT_TRUE(wrote);
  std::optional<std::string> got;
  for (int i = 0; i < 50 && got != std::optional<std::string>("pasted from outside"); ++i) {
    (void)window->poll(20);
    got = window->clipboard_text();
  }
  EXPECT_EQ(got, std::optional<std::string>("pasted from outside"));
  window->set_clipboard_text("done");
}

}  // namespace
}  // namespace cellwright_ui

namespace cellwright_ui {

// Four panes with their dividers, an outline bar and the cell menu open over them, drawn by
// OpenGL in both themes.
TEST_F(WindowTest, FrozenPanesOutlineBarAndCellMenu) {
  for (const bool dark : {false, true}) {
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.dark = dark;
    app.session().new_workbook();
    // A header row, eleven months of units and rows 3 to 8 grouped.
    std::vector<std::pair<std::string, std::string>> steps = {
        {"cell.set", R"({"cell":"A1","input":"Month"})"},
        {"cell.set", R"({"cell":"B1","input":"Units"})"}};
    for (int r = 2; r <= 12; ++r) {
      const std::string row = std::to_string(r);
      steps.push_back({"cell.set", R"({"cell":"A)" + row + R"(","input":"M)" +
                                       std::to_string(r - 1) + R"("})"});
      steps.push_back(
          {"cell.set", R"({"cell":"B)" + row + R"(","input":")" + std::to_string(r * 7) + R"("})"});
    }
    steps.push_back({"data.group", R"({"rows":"3:8"})"});
    steps.push_back({"selection.set", R"({"range":"B2:C5"})"});
    for (const auto& [name, params] : steps) {
      auto r = app.session_run(name, params);
      ASSERT_TRUE(std::holds_alternative<JsonText>(r)) << name << ": " << std::get<std::string>(r);
    }
    // Frozen panes as a file sets them: two rows and one column.
    testing::edit_active_sheet(app, [](cellwright_model::sheet::Sheet& sheet) {
      sheet.freeze = cellwright_core::addr::CellRef{2, 1};
    });
    for (int i = 0; i < 4; ++i) frame(app);
    ASSERT_TRUE(app.grid.last_geo);
    const tk::Vec2 at = app.grid.last_geo->screen_cell_rect(*app.active_sheet(), 3, 2).center();
    frame(app, {tk::Event::moved(at), tk::Event::press(at, tk::Button::Secondary)});
    frame(app, {tk::Event::release(at, tk::Button::Secondary)});
    for (int i = 0; i < 6; ++i) frame(app);
    ASSERT_TRUE(app.grid.cell_menu);
    const tk::Image img = window->capture();
    compare_with_kept(img, dark ? "panes_menu_dark.png" : "panes_menu_light.png");
  }
}

}  // namespace cellwright_ui
