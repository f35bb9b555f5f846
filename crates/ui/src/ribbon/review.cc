// The Review tab: spelling, comments and notes, and sheet protection.

#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

namespace {

namespace review_icon {
// Icon ids for this tab. kComment is drawn on two buttons, New Comment and Show Comments.
constexpr int kSpelling = 89;
constexpr int kComment = 69;
constexpr int kDeleteCells = 35;
constexpr int kPreviousComment = 53;
constexpr int kNextComment = 54;
constexpr int kNote = 70;
constexpr int kLock = 88;
}  // namespace review_icon

// New Note is the only entry with arguments of its own: threaded false sets it apart from the New
// Comment button, which opens the same dialog with true.
constexpr MenuItem kNotesMenu[] = {{"New Note", "dialog:comment", R"({"threaded":false})"},
                                   {"Show/Hide Note", "review.showNote"},
                                   {"Show All Notes", "review.showAllNotes"},
                                   {"-", ""},
                                   {"Convert to Comments", "review.convertToComments"}};

}  // namespace

// Draws the tab and acts on clicks as it goes. The labels and arguments of the two stateful
// buttons, Show Comments and Protect Sheet, are derived from the session and the active sheet on
// each call, so no toggle state is kept here.
void review(SheetApp& app, tk::Ui& ui) {
  using widgets::big_button;
  using widgets::small_button;
  const tk::Response spelling =
      big_button(ui, review_icon::kSpelling, "Spelling", "Spelling (F7)", false);
  control_keytip(app, ui, spelling, "dialog:spelling");
  if (spelling.clicked) app.open_dialog("spelling", "{}");
  sep(ui);
  const tk::Response comment =
      big_button(ui, review_icon::kComment, "New\nComment", "New Comment", false);
  control_keytip(app, ui, comment, "dialog:comment");
  if (comment.clicked) app.open_dialog("comment", R"({"threaded":true})");
  const tk::Response del =
      big_button(ui, review_icon::kDeleteCells, "Delete", "Delete Comment", false);
  control_keytip(app, ui, del, "review.deleteComment");
  if (del.clicked) app.run_or_alert("review.deleteComment", "{}");
  ui.vertical(
      [&](tk::Ui& col) {
        // The grid scrolls to the comment that became active.
        if (small_button(col, review_icon::kPreviousComment, "Previous", "Previous Comment", false)
                .clicked) {
          // The result is not examined, so the scroll request below is made even when the command
          // ended in an alert.
          app.run_or_alert("review.previousComment", "{}");
          app.scroll_to_active = true;
        }
        if (small_button(col, review_icon::kNextComment, "Next", "Next Comment", false).clicked) {
          app.run_or_alert("review.nextComment", "{}");
          app.scroll_to_active = true;
        }
      },
      2);
  // Captured before the button is drawn, so the outline and the click's argument agree on one
  // state. After a click the outline follows on the next pass.
  const bool pane_on = app.session().show_comments;
  const tk::Response show =
      big_button(ui, review_icon::kComment, "Show\nComments", "Comments pane", false);
  // Painted after the button so that the accent outline lies on top of it.
  if (pane_on) ui.painter().stroke_rect(show.rect, 5, 2, theme::Tokens::get(ui.ctx()).accent);
  if (show.clicked) {
    // Sends the wanted state explicitly, the opposite of the one just drawn: with the pane
    // showing, a click sends {"on":false}.
    app.run_or_alert("review.showComments", pane_on ? R"({"on":false})" : R"({"on":true})");
    // The session is read again because pane_on is now stale and the command may have failed. The
    // task pane is cleared only when comments really are showing, not when they were just switched
    // off.
    if (app.session().show_comments) app.task_pane.reset();
  }
  const tk::Response notes = big_button(ui, review_icon::kNote, "Notes", "Notes", true);
  anchor_keytip(app, ui, notes, {"review.nextComment"});
  if (notes.clicked) ui.open_popup("notes_menu");
  ui.popup_below("notes_menu", notes, 220, [&](tk::Ui& pop) { menu_items(app, pop, kNotesMenu); });
  sep(ui);
  const auto* sheet = app.active_sheet();
  // With no active sheet this is false, so the button offers protection. The one flag picks both
  // the label and the dialog, which keeps the two in step.
  const bool protected_sheet = sheet && sheet->protection.has_value();
  const tk::Response lock =
      big_button(ui, review_icon::kLock, protected_sheet ? "Unprotect\nSheet" : "Protect\nSheet",
                 "Protect Sheet", false);
  control_keytip(app, ui, lock, "dialog:protectSheet");
  if (lock.clicked) app.open_dialog(protected_sheet ? "unprotectSheet" : "protectSheet", "{}");
}

}  // namespace cellwright_ui::ribbon
