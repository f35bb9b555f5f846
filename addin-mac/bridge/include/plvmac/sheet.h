// The data sheet over the selected chart: the spreadsheet window the helper
// starts, its poll timer and keyboard hand-over, and the data-sheet session
// whose writes PowerPoint undoes as one step.
#pragma once

#include <optional>
#include <string>

namespace plvmac {

// Opens the data sheet over the selected chart: 1 when it opens (or the
// chart's linked source is opened instead), -1 without a selected chart or
// a bound document window, -2 when the helper refused or did not answer.
long long open_sheet();
// Whether the poll timer runs; a pushed "GS" polls at once while it does.
bool sheet_polling();
void sheet_poll_now();
// Stops the poll timer (detach).
void sheet_stop();

// The session bookkeeping of a commit: a write of the data sheet starts or
// continues a session; anything else ends it with its own name.
void session_before_commit(const std::string& what);
// A data-sheet write was queued for the VBA; after it was applied, the
// chart's new document. An end asked for in between waits for the apply.
void session_apply_queued();
void session_after_apply();
void session_end(const std::string& why);
bool session_open();
// After an undo (or redo) PowerPoint performed and the slide was described
// again: true when the session's chart now shows the session's previous (or
// next) document, which becomes the session's position.
bool session_follow(bool redo);
// Walks the session on, one PowerPoint Undo (or Redo) at a time, 60 ms apart,
// while each lands on the next recorded document; clears the library's
// stepping flag when it stops, and ends the session on a document it did not
// record.
void session_step(bool redo);
// The session's recorded documents (the first is the one before its writes).
std::size_t session_entries();

// The document of a chart as shapes.txt states it (its "C" line's fields
// from the fifth on), none when absent.
std::optional<std::string> chart_doc(const std::string& id);

namespace platform {
// The process id of the newest running "plotvane-data", 0 when none runs.
int newest_sheet_process();
// Brings that process to the front; false when the host cannot.
bool activate_process(int pid);
// The height of the first screen, for top-left screen coordinates.
double first_screen_height();
}  // namespace platform

}  // namespace plvmac
