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

class WindowDialogs : public WindowTest {
 protected:
  // Searches the shapes of the last frame drawn, so a frame must have run since the dialog
  // changed. Only the "dialog" layer counts, which keeps an equal text in the ribbon or the sheet
  // from being taken for the dialog's.
  std::optional<tk::Rect> text_rect(std::string_view text) {
    tk::Context& ctx = window->ctx();
    for (const auto& s : ctx.shapes()) {
      if (s.kind == tk::Shape::Kind::Text && s.text == text && s.layer == "dialog")
        return tk::Rect::from_size(s.points[0], ctx.text_size(s.text, s.font));
    }
    return std::nullopt;
  }
  // Sends the click at the middle of the label, then draws four more frames so that its effect is
  // in the shapes before the caller looks again.
  void click_text(SheetApp& app, std::string_view text) {
    auto r = text_rect(text);
    ASSERT_TRUE(r) << text;
    frame(app, tk::click_at(r->center()));
    for (int i = 0; i < 4; ++i) frame(app);
  }

  // The dialog's rectangle: centred, 40 points above the middle, as the window places it.
  static tk::Image crop(const tk::Image& img, int width, int height) {
    // In a 1280 by 800 capture, a 560 by 420 dialog gives left = 360 and top = 190 - 40 = 150. The
    // rectangle has to lie inside the image, as the copy below does not clip.
    const int left = (img.width - width) / 2, top = (img.height - height) / 2 - 40;
    tk::Image out{width, height,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // Copied row by row, because a row of the capture is longer than a row of the crop.
    for (int y = 0; y < height; ++y)
      std::copy_n(&img.rgba[(static_cast<std::size_t>(top + y) * img.width + left) * 4], width * 4,
                  &out.rgba[static_cast<std::size_t>(y) * width * 4]);
    return out;
  }

  // Each call builds its own application and workbook, so nothing carries over between themes or
  // pages. `prepare` runs after the sheet has been drawn, and the frames after it let the dialog
  // settle before the capture. `width` and `height` set only the part compared, not the dialog's
  // size.
  void shoot(bool dark, const std::function<void(SheetApp&)>& prepare, int width,
             const std::string& name, int height = 420) {
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.dark = dark;
    app.session().new_workbook();
    for (int i = 0; i < 3; ++i) frame(app);
    prepare(app);
    for (int i = 0; i < 6; ++i) frame(app);
    const tk::Image img = window->capture();
    compare_with_kept(crop(img, width, height), name);
    // The dialog's face follows the theme: a light window on white, a dark one on dark.
    const auto mid = pixel(img, 640 - width / 2 + 6, 400 - 40 + 200);
    if (dark) {
      // Only the red channel is tested, which is enough to tell a dark face from a light one.
      EXPECT_LT(mid[0], 90) << name;
    } else {
      EXPECT_GT(mid[0], 200) << name;
    }
  }
};

TEST_F(WindowDialogs, FormatCellsBorderTab) {
  for (bool dark : {false, true}) {
    // The cell gets its borders before the dialog opens, with three different line styles: a thick
    // coloured top, a double left and a dashed diagonal.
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
          // Field values are passed as JSON, so a string carries its own quotes. The lower-case
          // word must find both "North" and "Northwest", which shows that case is ignored and part
          // of a cell is enough.
          app.dialog->set_value("what", R"("north")");
          // The button can be clicked by its text only after the dialog has been drawn.
          for (int i = 0; i < 3; ++i) frame(app);
          click_text(app, "Find All");
          // Checked before the picture is taken, so a wrong count is reported as such and not only
          // as differing pixels.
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
          // The click is what adds the second level; the dialog is opened without any arguments.
          click_text(app, "+ Add Level");
        },
        380, dark ? "sort_dark.png" : "sort_light.png");
  }
}

// The pages of their own, each in both themes: the picture kept beside the test is what was
// looked at.
TEST_F(WindowDialogs, PagesOfTheirOwn) {
  // `name` begins the picture's file name, as in "solver_dark.png". The `prepare` functions
  // capture nothing, so they set a page up through the application alone, without the fixture's
  // clicks or frames.
  struct Page {
    const char* name;
    int width, height;
    std::function<void(SheetApp&)> prepare;
  };
  const Page pages[] = {
      {"solver", 460, 480,
       [](SheetApp& app) {
         (void)app.session_run("selection.set", R"({"cell":"C4"})");
         app.open_dialog("solver", "{}");
         app.dialog->set_value("variables", R"("B2:B5")");
         // A list field takes a JSON array, one string for each constraint.
         app.dialog->set_value("constraints", R"(["B2 <= 10","B3 int"])");
       }},
      {"data_analysis", 420, 460,
       [](SheetApp& app) { app.open_dialog("analysisToolPak", R"({"tool":"histogram"})"); }},
      {"data_analysis_list", 420, 420, [](SheetApp& app) { app.open_dialog("analysisToolPak"); }},
      {"insert_chart", 600, 420,
       [](SheetApp& app) {
         for (const char* cell : {"A1", "B1", "A2", "B2", "A3", "B3"})
           (void)app.session_run("cell.set",
                                 std::string(R"({"cell":")") + cell + R"(","input":"7"})");
         // Answers the recommendations command with a fixed list of three types, so the picture
         // does not depend on what would be recommended for the cells. It has to be installed
         // before the dialog opens. Other commands get `nullopt`.
         app.on_session_command = [](std::string_view name,
                                     const std::string&) -> std::optional<RunResult> {
           if (name == "insert.chartRecommendations")
             return JsonText{
                 R"([{"type":"column","label":"Clustered Column"},{"type":"line","label":"Line"},{"type":"pie","label":"Pie"}])"};
           return std::nullopt;
         };
         app.open_dialog("recommendedCharts", R"({"tab":"All Charts"})");
       }},
      {"spelling", 380, 420,
       [](SheetApp& app) {
         (void)app.session_run("cell.set", R"({"cell":"A1","input":"teh recieve"})");
         app.open_dialog("spelling", "{}");
       }},
      {"name_manager", 520, 420,
       [](SheetApp& app) {
         (void)app.session_run("cell.set", R"({"cell":"A1","input":"125"})");
         (void)app.session_run("formulas.defineName",
                               R"({"name":"Total","refersTo":"=Sheet1!$A$1"})");
         (void)app.session_run("formulas.defineName",
                               R"({"name":"Rate","refersTo":"=0.07","scope":"Sheet1"})");
         // The list then holds two unlike entries: a name without a given scope that refers to a
         // cell, and a constant scoped to Sheet1.
         app.open_dialog("nameManager", "{}");
       }},
      {"about", 660, 420, [](SheetApp& app) { app.open_dialog("about", "{}"); }},
  };
  // Every page is shot twice from the start, as `shoot` runs `prepare` on a new application for
  // each theme.
  for (const Page& page : pages) {
    for (bool dark : {false, true}) {
      shoot(dark, page.prepare, page.width,
            std::string(page.name) + (dark ? "_dark.png" : "_light.png"), page.height);
    }
  }
}

}  // namespace
}  // namespace cellwright_ui
