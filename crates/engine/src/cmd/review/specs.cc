// The review and protection rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/review/protect.h"
#include "cmd/review/tools.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::review {

// Each row ties a command id to its label, its place in the menus, a text describing its
// parameters, a predicate, a handler and flags. The ids are also used from code: allow_edit_ranges
// repeats its own in its error messages, so a renamed id has to be changed there too.
std::vector<CommandSpec> specs() {
  // The rows with kHistory are those whose handlers go through transact; a handler that starts
  // changing the workbook needs its flags looked at again. The two comment rows use has_comments
  // where the others use has_doc, and they share step_comment through lambdas that fix the
  // direction. The unary plus turns each lambda into a plain function pointer, which works only
  // while it captures nothing.
  return {
      row(kNone, "review.protectSheet", "Protect Sheet…", {"Review", "Protect"},
          R"~({password?, formatCells?, formatColumns?, formatRows?, insertRows?, insertColumns?, deleteRows?, deleteColumns?, sort?, autofilter?})~",
          has_doc, protect_sheet, kJournal | kHistory),
      row(kNone, "review.unprotectSheet", "Unprotect Sheet", {"Review", "Protect"},
          R"~({password?})~", has_doc, unprotect_sheet, kJournal | kHistory),
      row(kNone, "review.protectWorkbook", "Protect Workbook", {"Review", "Protect"},
          R"~({on?: bool (default: toggle), password?} (structure protection; unprotecting needs the password when one was set))~",
          has_doc, protect_workbook, kJournal | kHistory),
      row(kNone, "review.workbookStatistics", "Workbook Statistics", {"Review", "Proofing"},
          R"~({})~", has_doc, stats, 0),
      row(kNone, "review.allowEditRanges", "Allow Edit Ranges…", {"Review", "Protect"},
          R"~({action?: list (default) | add | modify | delete | unlock, title?, range?, password?, newTitle?, sheet?} → ranges)~",
          has_doc, allow_edit_ranges, kHistory),
      row(kNone, "review.checkAccessibility", "Check Accessibility", {"Review", "Accessibility"},
          R"~({} → issues)~", has_doc, accessibility, 0),
      row(kNone, "review.previousComment", "Previous Comment", {"Review", "Comments"},
          R"~({} → {sheet, cell})~", has_comments, +[](Session& s, const Json&) { return step_comment(s, false); }, kJournal),
      row(kNone, "review.nextComment", "Next Comment", {"Review", "Comments"},
          R"~({} → {sheet, cell})~", has_comments, +[](Session& s, const Json&) { return step_comment(s, true); }, kJournal),
      row(kNone, "review.showComments", "Show Comments", {"Review", "Comments"},
          R"~({on?: bool} (toggles the Comments pane))~", has_doc, show_comments, 0),
      row(kNone, "review.showAllNotes", "Show All Notes", {"Review", "Notes"}, R"~({on?: bool})~",
          has_doc, show_all_notes, 0),
      row(kNone, "review.convertToComments", "Convert to Comments", {"Review", "Notes"},
          R"~({} (every note in the workbook) → {converted})~", has_doc, convert_notes,
          kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::review
