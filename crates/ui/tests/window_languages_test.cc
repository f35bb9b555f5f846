// The File view's Home, Print and Options pages and the page layout view in English,
// Portuguese, Chinese and Russian, light and dark, drawn by OpenGL in a real window under Xvfb
// and compared with the pictures kept beside the tests: a missing glyph (a box where Chinese or
// Cyrillic should be), a label that overflows its button or a page drawn wrong shows there.
#include <gtest/gtest.h>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "window_fixture.h"

namespace cellwright_ui {
namespace {

using L = i18n::Language::Code;

class WindowLanguages : public WindowTest {
 protected:
  // A few figures in the active sheet, with a footer that numbers the pages.
  void prepare(SheetApp& app) {
    app.session().new_workbook();
    for (int r = 1; r <= 40; ++r) {
      (void)app.run_command("cell.set", "{\"cell\":\"A" + std::to_string(r) +
                                            "\",\"input\":\"Item " + std::to_string(r) + "\"}");
      (void)app.run_command("cell.set", "{\"cell\":\"B" + std::to_string(r) + "\",\"input\":\"" +
                                            std::to_string(r * 7) + "\"}");
    }
    (void)app.run_command("pageLayout.headerFooter", R"({"footer":"&CPage &P of &N"})");
  }
  // Puts the sheet in page layout view or back, as a file saved that way would open.
  void page_layout(SheetApp& app, bool on, bool rtl = false) {
    auto* doc = app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
    sheet->view = on ? cellwright_model::sheet::SheetViewMode::PageLayout
                     : cellwright_model::sheet::SheetViewMode::Normal;
    sheet->right_to_left = rtl;
    wb->sheets[0] = sheet;
    doc->workbook = wb;
    ++doc->revision;
  }
};

TEST_F(WindowLanguages, FileViewAndPageLayoutInFourLanguages) {
  const std::pair<L, const char*> languages[] = {
      {L::En, "en"}, {L::Pt, "pt"}, {L::Zh, "zh"}, {L::Ru, "ru"}};
  const char* pages[] = {"home", "print", "options"};
  for (const auto& [code, tag] : languages) {
    // One window per language: its fonts are set up once, then each theme and view is shown.
    SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
    app.ui_state.language = i18n::Language(code);
    prepare(app);
    for (int i = 0; i < 3; ++i) frame(app);
    for (const bool dark : {false, true}) {
      app.ui_state.dark = dark;
      const std::string theme = dark ? "_dark.png" : "_light.png";
      for (const std::string page : pages) {
        SCOPED_TRACE(std::string(tag) + " " + page + theme);
        app.open_backstage(page);
        for (int i = 0; i < 4; ++i) frame(app);
        ASSERT_TRUE(app.backstage);
        compare_with_kept(window->capture(), std::string("lang_") + tag + "_" + page + theme);
      }
      app.backstage.reset();
      page_layout(app, true);
      for (int i = 0; i < 4; ++i) frame(app);
      compare_with_kept(window->capture(), std::string("lang_") + tag + "_page_layout" + theme);
      page_layout(app, false);
    }
  }
}

// A right-to-left sheet in page layout view: the first page at the right, column A at the
// right of each page, the vertical ruler on the right and the horizontal one counting from the
// right, headers, footers and texts readable.
TEST_F(WindowLanguages, RightToLeftPageLayoutIsMirrored) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  prepare(app);
  (void)app.run_command("pageLayout.headerFooter", R"({"header":"&LPlan&CQuarterly&RDraft"})");
  (void)app.run_command("selection.set", R"({"range":"B3:B5"})");
  page_layout(app, true, true);
  for (const bool dark : {false, true}) {
    app.ui_state.dark = dark;
    for (int i = 0; i < 4; ++i) frame(app);
    compare_with_kept(window->capture(),
                      std::string("page_layout_rtl") + (dark ? "_dark.png" : "_light.png"));
  }
}

}  // namespace
}  // namespace cellwright_ui
