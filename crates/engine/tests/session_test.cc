/*
 * Drives Session and DocState directly, without going through commands: numbering and closing
 * documents, storing views, switching sheets, and choosing thread counts. A document holds its
 * workbook by shared pointer, so the tests compare pointers to tell whether a call replaced the
 * workbook or left it alone. Closing a document shifts the ones after it, so indexes into the list
 * have to be read again afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine_fixture.h"

namespace session_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using cellwright_model::workbook::Workbook;

TEST(Session, NewWorkbookTitlesReuseFreedNumbers) {
  Session s;
  s.new_workbook();
  s.new_workbook();
  EXPECT_EQ(s.documents[0].title, "Book1");
  EXPECT_EQ(s.documents[1].title, "Book2");
  EXPECT_EQ(s.active, 1u);
  // Having a path frees the number: the next new workbook is Book1 again, and this document is
  // shown by its file name.
  s.documents[0].path = "/a/b/Report.xlsx";
  s.new_workbook();
  EXPECT_EQ(s.documents[2].title, "Book1");
  EXPECT_EQ(s.documents[0].display_title(), "Report.xlsx");
  EXPECT_EQ(s.documents[1].display_title(), "Book2");
}

TEST(Session, SheetsInNewWorkbookIsCappedAt255) {
  // Zero is raised to one sheet, and 300 is cut to 255.
  for (auto [asked, made] :
       {std::pair<std::size_t, std::size_t>{0, 1}, {1, 1}, {3, 3}, {300, 255}}) {
    Session s;
    s.prefs.sheets_in_new_workbook = asked;
    s.new_workbook();
    const auto& wb = *s.active_doc()->workbook;
    ASSERT_EQ(wb.sheets.size(), made) << asked;
    EXPECT_EQ(wb.sheets.back()->name, "Sheet" + std::to_string(made));
  }
}

TEST(Session, ClosingKeepsTheActiveIndexValid) {
  Session s;
  for (int i = 0; i < 3; ++i) s.new_workbook();
  // Closing the last document while it is active moves the active index back to the new last one.
  s.close_document(2);
  EXPECT_EQ(s.active, 1u);
  s.active = 1;
  // Removing a document ahead of the active one lowers the index from 1 to 0, so Book2 stays
  // active.
  s.close_document(0);
  EXPECT_EQ(s.active, 0u);
  EXPECT_EQ(s.documents[0].title, "Book2");
  // An index past the end changes nothing.
  s.close_document(7);
  EXPECT_EQ(s.documents.size(), 1u);
  s.close_document(0);
  EXPECT_EQ(s.active, 0u);
  EXPECT_EQ(s.active_doc(), nullptr);
}

TEST(Session, DocumentIdsGrowAcrossClosedDocuments) {
  Session s;
  s.new_workbook();
  const auto first = s.documents[0].uid;
  s.close_document(0);
  s.new_workbook();
  // The id is not reused even though the list was empty in between.
  EXPECT_EQ(s.documents[0].uid, first + 1);
  EXPECT_GE(first, 1u);
}

TEST(Session, StoreViewCopiesOnlyWhenSomethingDiffers) {
  Session s;
  s.new_workbook();
  auto& d = *s.active_doc();
  {
    // Writes the view cells out explicitly, so that storing the same view finds no difference. The
    // copy also becomes the saved workbook, so the document starts unmodified.
    auto wb = std::make_shared<Workbook>(*d.workbook);
    wb->sheet_mut(0)->view_active = CellRef(0, 0);
    wb->sheet_mut(0)->view_top_left = CellRef(0, 0);
    d.workbook = wb;
    d.saved = wb;
  }
  const auto before = d.workbook;
  // Each entry is sheet, row, column. Sheet 9 does not exist and is skipped, and sheet 0 already
  // has this view, so the pointer stays the same.
  d.store_view({{0, 0, 0}, {9, 4, 4}});
  EXPECT_EQ(d.workbook, before);
  d.selection = Selection::at(3, 2);
  d.store_view({{0, 10, 0}});
  EXPECT_NE(d.workbook, before);
  // A changed view replaces the workbook but does not count as an edit to save.
  EXPECT_FALSE(d.modified());
  EXPECT_EQ(d.workbook->sheet(0)->view_top_left, CellRef(10, 0));
  EXPECT_EQ(d.workbook->sheet(0)->view_active, CellRef(3, 2));
  // The snapshot the history holds keeps the old view.
  EXPECT_EQ(before->sheet(0)->view_top_left, CellRef(0, 0));
}

TEST(Session, SwitchingSheetsKeepsASelectionPerSheet) {
  Session s;
  s.prefs.sheets_in_new_workbook = 3;
  s.new_workbook();
  auto& d = *s.active_doc();
  d.selection = Selection::at(4, 4);
  // E5 is remembered for the sheet being left, and a sheet not visited yet starts at A1.
  d.wb_switch_sheet(1);
  EXPECT_EQ(d.workbook->active_sheet, 1u);
  EXPECT_EQ(d.selection, Selection::at(0, 0));
  EXPECT_FALSE(d.modified());
  d.selection = Selection::at(2, 2);
  d.wb_switch_sheet(0);
  EXPECT_EQ(d.selection, Selection::at(4, 4));
  d.wb_switch_sheet(2);
  EXPECT_EQ(d.selection, Selection::at(0, 0));
  d.wb_switch_sheet(1);
  EXPECT_EQ(d.selection, Selection::at(2, 2));
  const auto wb = d.workbook;
  // A missing sheet and the sheet already active both leave the workbook pointer as it was.
  d.wb_switch_sheet(9);
  d.wb_switch_sheet(1);
  EXPECT_EQ(d.workbook, wb);
  EXPECT_TRUE(d.undo.empty());
}

TEST(Session, NewDocumentStartsAtTheSavedActiveCell) {
  Workbook wb;
  wb.sheet_mut(0)->view_active = CellRef(6, 1);
  DocState d(std::move(wb), std::nullopt, "T");
  EXPECT_EQ(d.selection, Selection::at(6, 1));
  EXPECT_EQ(d.revision, 1u);
  EXPECT_FALSE(d.modified());
}

// A document recalculates (and reads and saves) on the machine's cores up to the cap; the
// setting only lowers the count, and a value that is not a positive count is ignored.
TEST(RecalcThreads, CoresUnlessTheSettingAsksForFewer) {
  const unsigned hw = std::thread::hardware_concurrency();
  for (const auto& [count, most] :
       {std::pair{&recalc_threads, kMaxRecalcThreads}, std::pair{&save_threads, kMaxSaveThreads},
        std::pair{&read_threads, kMaxReadThreads}}) {
    // hardware_concurrency may return 0 when the count is unknown, which is taken as one core.
    const std::size_t cores = std::clamp<std::size_t>(hw == 0 ? 1 : hw, 1, most);
    const struct {
      const char* limit;
      std::size_t want;
    } cases[] = {
        {nullptr, cores}, {"", cores},   {"1", 1},      {"2", std::min<std::size_t>(2, cores)},
        {"999", cores},   {"0", cores},  {"-3", cores}, {"4x", cores},
        {"x", cores},     {" 1", cores},
    };
    // Text is accepted only as a whole: "4x" and " 1" are ignored, not read as 4 and 1. "999" is
    // held to the cores, and "2" gives 1 on a single-core machine.
    for (const auto& c : cases) {
      EXPECT_EQ(count(c.limit), c.want) << (c.limit ? c.limit : "(unset)") << " of " << most;
    }
  }
  DocState doc(Workbook(), std::nullopt, "Threads");
  // The expected count is read from the same environment variable, so the test holds whatever the
  // variable is set to.
  EXPECT_EQ(doc.calc.threads, recalc_threads(std::getenv("CELLWRIGHT_THREADS")));
}

}  // namespace session_test
