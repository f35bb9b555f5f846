// The bridge's core: files of the add-in folder, the event log, the request
// link to the helper and the chart-write commit. Main thread only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plvmac {

// The add-in folder, created on first use, readable by the user alone (it
// holds the logs, which carry chart texts and operation arguments).
const std::string& dir();
std::string path_of(std::string_view name);
// The user's real home: the home folder cut before "/Library/Containers/".
std::string user_home();

// Whole-file read; none when missing or not UTF-8.
std::optional<std::string> read_file(const std::string& name);
// Writes through a unique temporary file renamed into place; a new file is
// the user's alone (0600).
bool write_atomic(const std::string& name, std::string_view text);
// Opens a file of the folder for appending, creating it 0600; null on failure.
std::FILE* open_log(std::string_view name);
bool exists(const std::string& name);

// The text cut at every `sep`; one empty field for an empty text.
std::vector<std::string> split_at(const std::string& s, char sep);

// Backslash becomes "/", double quote becomes "'".
std::string json_safe(std::string_view s);
// One event record when the trace flag existed at the first call.
void log_event(const std::string& fields);
void close_log();
// Whether the trace switch is on (decided at the first call).
bool tracing();
// Milliseconds spent so far writing log records and the target map.
double trace_ms();
void add_trace_ms(double ms);
// The diagnostic target map `targets.txt`, when tracing.
void write_targets();

// Running marker.
void write_running_marker();
void clear_running_marker(const char* why);

// Length line of an answer frame (at most 23 bytes kept): the length, or
// none when it is below 1 or above 8 MiB.
std::optional<long> frame_length(std::string_view line);
// A request line carries no CR or LF: each becomes a blank.
std::string one_line(std::string_view s);

// "contrast\t0", or "contrast\t1" and the five system colours composited
// over the window background as "RRGGBB"; logged.
std::string contrast_line();
bool sock_ready();
std::optional<std::string> req_within(const std::string& line, double limit_ms);
void start_helper(const std::string& why);
// Watches a started helper until it ends and logs its end; `reaped`: it is
// the library's own child, whose status is collected.
void watch_exit(int pid, bool reaped);
void close_request_socket();
std::string socket_path();
// Whether a socket path fits the Mac's Unix address (104 bytes with its
// final NUL): a longer one is never connected, on any platform.
bool socket_path_fits(const std::string& path);

// Push channel: "listen" on a second connection, then only pushed frames.
void push_open();
void push_lost();
bool push_is_open();
// Handles one pushed message.
void push_handle(const std::string& msg);
// Takes the whole frames off the front of a push buffer, handing each to
// `handle`; false when the stream is broken (a length line over 23 bytes or
// a length outside 1 to 8 MiB).
bool split_frames(std::string& buf, const std::function<void(const std::string&)>& handle);
// Why a pushed operation frame may not reach the VBA, or done when it may:
// only the relayed operations and the helper's own frames run, and an
// object-model walk names only plain members that stay inside the decks.
plv_base::Status frame_refusal(std::string_view frame);

// State lines of an answer; false (and a reload) for none or "E".
bool parse(const std::optional<std::string>& answer);
void commit(const std::optional<std::string>& answer, const std::string& what, double start_ms);
void reload(const std::string& why);
// Asks the VBA; -999 without a registered callback.
long long call_vba(long long op, long long arg);
bool has_callback();

// One add-in chart of the slide description: its "C" line (id, frame width
// and height, document) and the "L" line with the same id (the slide
// position of its top-left shape, in points, as the VBA reports it). The
// fields are kept as the VBA wrote them.
struct SlideChart {
  std::string id, width, height, left, top, document;
  bool placed = false;  // an "L" line gave the position
};
// The charts of a description's lines, in the order of their "C" lines.
std::vector<SlideChart> slide_charts(const std::vector<std::string>& lines);
// What the loaded-chart table keeps: a chart whose document, size or place
// changed is loaded again.
std::string load_key(const SlideChart& chart);
// The "load" request: id, left, top, document.
std::string load_request(const SlideChart& chart);

// Slide refresh from shapes.txt: loads changed charts, reports the slide and
// PowerPoint's selection, hands selection corrections to the VBA.
void refresh_slide();
// The link to the helper was lost: the overlay's selected charts, unless
// some are remembered already, are offered again once it is back.
void remember_selection();
// The loaded-chart table: emptied when the helper changes or a write failed.
void forget_loaded();
void forget_chart(const std::string& id);
std::size_t loaded_count();
// Records a selection disagreement that was put right (log and desync.log).
void desync_fixed(const std::string& cause, const std::string& charts, int fixed);

// Runs a handler of one of the add-in's script files in the user's script
// folder with one text argument; the completion gets the result split at TAB
// (["0"] on failure) and the code (0 when it ran), on the main queue, or at
// once when the script cannot be started.
void run_script_in(const std::string& script, const std::string& handler,
                   const std::string& argument,
                   std::function<void(std::vector<std::string>, int)> completion);

// The chart type of the next insert (none or empty: the default chart); the
// pickers set it, the insert export takes it.
void set_insert_type(std::optional<std::string> type);
// The slide thumbnail pane is the active pane, as the VBA reported it last.
bool thumbnails_active();
void clear_thumbnails();

// PowerPoint's undo steps. The library asks PowerPoint to run the VBA
// macro "UndoStep", which closes the current step, and logs the kind.
void record_undo_step(long long kind);
// The callback wrapper's share, after the VBA ran operation `op`: an
// editing operation closes a step of its own kind (a data-sheet write owes
// its step to the sheet's session instead), any other closes a step that
// `plvmac_undo_step` asked for.
void undo_after_call(long long op);
// A menu item as undo (1), redo (2) or neither (0), by its title, key
// equivalent and modifier mask.
int undo_kind(std::string_view title, std::string_view key, unsigned long mods);
// PowerPoint undid (or redid) something; `via` says where it was seen:
// "menu", "undo_manager", "key" or "toolbar". Only the first of several
// notices of one action goes on: 30 ms later the VBA is asked whether a
// half step follows and the slide is described and refreshed again.
void after_undo(bool redo, const std::string& via);
// Runs PowerPoint's own Undo (or Redo) item of the main menu; false when
// the menu has none.
bool edit_step(bool redo);
// PowerPoint's Undo (1) or Redo (2) toolbar button under a window point,
// by its accessibility label or its parent's or grandparent's; 0 for none.
int undo_button_at(double wx, double wy);
// A press on that button: once it is released, the step it ran is followed
// (unless another notice of it came first).
void watch_undo_press(bool redo);
// PowerPoint's undo manager undid (or redid) something.
void undo_manager_did(bool redo);
// A menu item's action was sent: undo and redo items are followed.
void menu_sent(std::string_view title, std::string_view key, unsigned long mods);

struct State {
  std::string id;
  std::string version;
  double req_ms = 0;
  bool attached = false;
  long long enabled = -1;
  bool sheet_writing = false;
  bool stale = false;
  int started_pid = 0;
  double last_start = -1e18;
  int peer = 0;
  long long pp_kind = 0;    // PowerPoint's selection kind
  std::string pp_ids;       // its selected add-in charts, blank-separated
  std::string restore_sel;  // the overlay's selection to offer again
  // Undo integration: a step asked for by the VBA and not yet recorded; a
  // step owed by the data sheet's session; the check after an undo is
  // queued; the library runs PowerPoint's Undo or Redo itself.
  bool step_due = false, sess_owed = false, half_due = false, half_stepping = false;
  long undo_sightings = 0;  // undos and redos followed so far
};
State& state();

// Back to the state of a freshly loaded library: every module's state, its
// timers and queued blocks, the sockets closed, the host's callback unset. A
// library stays loaded in PowerPoint's process for good; a test program that
// runs many suites in one process calls this before each, so that no suite
// sees what another left.
void reset_library();
// Each module's part of it.
void reset_insert();
void reset_link();
void reset_push();
void reset_log();
void reset_sheet();
void reset_slide();
void reset_prompts();
void reset_popups();
void reset_draw_caches();

}  // namespace plvmac
