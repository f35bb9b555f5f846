// The C exports of the lifecycle, the chart-write reports and the relayed
// operation's answer.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plvmac/bridge.h"
#include "plvmac/excel.h"
#include "plvmac/kit.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"
#include "plvmac/sheet.h"
#include "plvmac/sheet_panel.h"
#include "plvmac/tc.h"
#include "plvmac/text_edit.h"
#include "plvmac/webpicker.h"

namespace plvmac {
namespace {
// Null until plvmac_set_cb() gives one and again after reset_library(); a detach leaves it in
// place, so a new attach needs no second set-up.
plvmac_callback g_cb = nullptr;

// Drops the breaks instead of turning them into blanks, so a file's text fits on one request line:
// "a\r\nb" becomes "ab".
std::string without_breaks(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}
}  // namespace

// Names that are dealt with in full return early; any name not listed here ends in changed().
void on_notification(const std::string& n) {
  if (n == "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification" ||
      n == "AppleInterfaceThemeChangedNotification") {
    (void)req_within(contrast_line(), 250);
    return;
  }
  if (n == "NSUndoManagerDidUndoChangeNotification" ||
      n == "NSUndoManagerDidRedoChangeNotification") {
    undo_manager_did(n == "NSUndoManagerDidRedoChangeNotification");
    return;
  }
  // Matched by its start, since the menu data follows the name after tabs.
  if (n.rfind("NSMenuDidSendActionNotification", 0) == 0) {
    // The name, then the menu item's title, key equivalent and modifiers.
    const auto f = split_at(n, '\t');
    // A notification with fewer than four fields is dropped here and does not reach changed().
    if (f.size() >= 4) menu_sent(f[1], f[2], std::strtoul(f[3].c_str(), nullptr, 10));
    return;
  }
  if (n == "NSApplicationDidResignActiveNotification") {
    ov_cancel("app inactive");
    return;
  }
  if (n == "NSWorkspaceDidWakeNotification" || n == "NSWorkspaceScreensDidWakeNotification" ||
      n == "NSWorkspaceSessionDidBecomeActiveNotification" || n == "com.apple.screenIsUnlocked") {
    log_event("\"ev\":\"resume\",\"why\":\"" + json_safe(n) + "\"");
    changed(n);
    activated(n);
    return;
  }
  if (n == "NSWindowDidBecomeMainNotification" || n == "NSApplicationDidBecomeActiveNotification") {
    activated(n);
    return;
  }
  // No return after this: the full-screen change is logged and then goes on to changed() below.
  if (n == "NSWindowDidEnterFullScreenNotification" || n == "NSWindowDidExitFullScreenNotification")
    log_event("\"ev\":\"full_screen\",\"name\":\"" + json_safe(n) + "\"");
  changed(n);
}

// Answers -999 without calling anything when no callback is set. The callback's result is cut to
// an int and widened again, so a value whose low 32 bits are all set comes back as -1.
// undo_after_call() follows each call that was made.
long long call_vba(long long op, long long arg) {
  if (!g_cb) return -999;
  const auto r = static_cast<long long>(static_cast<int>(g_cb(op, arg)));
  undo_after_call(op);
  return r;
}

bool has_callback() { return g_cb != nullptr; }

namespace {
// The local event monitor and the window notifications of the host.
int monitor(const plvmac_event* e) { return !e || on_event(*e) ? 1 : 0; }
void notified(const char* name) { on_notification(name ? name : ""); }
// Outlives a detach and a reset, so a later attach adds no second poller.
bool g_ticking = false;
}  // namespace

void reset_library() {
  // What runs ends first, while the state it reads is still there.
  webpicker::reset();
  kit::reset();
  reset_text_edit();
  reset_overlay();
  xl_stop();
  tc_stop();
  panel::reset();
  reset_sheet();
  reset_prompts();
  reset_popups();
  reset_slide();
  reset_draw_caches();
  reset_insert();
  reset_push();
  reset_link();
  reset_log();
  platform::install_monitor(nullptr);
  platform::observe(nullptr);
  platform::drop_pending();
  state() = State{};
  // Cleared last, so has_callback() still answers as before while the resets above run.
  g_cb = nullptr;
}

}  // namespace plvmac

using namespace plvmac;

extern "C" {

void plvmac_set_cb(plvmac_callback cb) { g_cb = cb; }

// May be called again at any time: the slide width is taken on each call, the rest runs once until
// plvmac_detach(). Returns 1 when already attached or when the helper answered, 2 when it did not
// answer within 250 ms; the bridge stays attached in that case too.
long long plvmac_attach(double slide_width) {
  State& s = state();
  // Zero, negative, infinite and NaN widths leave the width known so far.
  if (slide_width > 0 && std::isfinite(slide_width)) ov().slide_width = slide_width;
  if (s.attached) return 1;
  write_running_marker();
  s.attached = true;
  platform::install_monitor(&monitor);
  platform::observe(&notified);
  if (!g_ticking) {
    // The display link's frames: the tick does nothing while it is paused.
    platform::add_poller([] { tick(); });
    g_ticking = true;
  }
  // Bound when the front document window has a slide view to draw over.
  const bool bound = platform::document_window() != 0 && platform::slide_view_frame().has_value();
  push_open();
  if (!push_is_open()) push_lost();
  auto answer = req_within("hello\t1", 250);
  std::string first = "none";
  if (answer) {
    // Just the answer's first line goes to the log, its tabs as blanks; "none" stands for no
    // answer.
    first = answer->substr(0, answer->find('\n'));
    for (char& c : first)
      if (c == '\t') c = ' ';
  }
  log_event("\"ev\":\"attach\",\"bound\":" + std::to_string(bound ? 1 : 0) + ",\"helper\":\"" +
            json_safe(first) + "\"");
  return answer ? 1 : 2;
}

// Undoes the attach but keeps g_cb and the poller. The log is closed last, so whatever the steps
// before it log still finds it open.
long long plvmac_detach(void) {
  clear_running_marker("detach");
  state().attached = false;
  platform::install_monitor(nullptr);
  platform::observe(nullptr);
  ov_cancel("off");
  want_cursor("");
  reset_text_edit();
  sheet_stop();
  xl_stop();
  tc_stop();
  close_request_socket();
  push_lost();
  close_log();
  return 1;
}

// A negative n asks, any other sets. A question is answered from s.enabled once that is known (0
// or more), without a round trip. The helper's "N" answer wins over the wish: setting 1 and
// getting "N\t0" stores 0 and takes the overlay down.
long long plvmac_enabled(long long n) {
  State& s = state();
  if (n < 0 && s.enabled >= 0) return s.enabled;
  auto answer = req_within(n < 0 ? "en" : "en\t" + std::to_string(n != 0 ? 1 : 0), 250);
  // What counts without an answer: a question reads as on, a setting as done.
  long long v = n < 0 ? 1 : n;
  if (answer && answer->rfind("N\t", 0) == 0) v = std::atoll(answer->c_str() + 2);
  if (v != s.enabled) log_event("\"ev\":\"enabled\",\"on\":" + std::to_string(v));
  s.enabled = v;
  if (v == 0) {
    // Switched off: nothing of the overlay stays on the slide or under the pointer.
    ov_cancel("off");
    Overlay& o = ov();
    o.ops.reset();
    o.sel = false;
    tip_hover(-1000000, -1000000);
    want_cursor("");
    redraw();
  }
  return v;
}

// The helper hears of the outcome first. A failed write then drops what was loaded and reads it
// again; the result is 1 either way.
long long plvmac_wrote(long long ok) {
  (void)req_within(ok ? "wrote\t1" : "wrote\t0", 250);
  if (ok) return 1;
  // Just for a write that came from the sheet: the reason in refused.txt goes to the helper as one
  // field, hence the tabs made blanks. Without a readable file a fixed sentence is sent.
  if (state().sheet_writing) {
    auto refused = read_file("refused.txt");
    std::string why = refused.value_or("");
    for (char& c : why)
      if (c == '\t') c = ' ';
    log_event("\"ev\":\"gridsheet_refused\",\"why\":\"" + json_safe(why) + "\"");
    (void)req_within("gsfail\t" + (refused ? why : std::string("the chart could not be changed")),
                     250);
  }
  forget_loaded();
  refresh_slide();
  reload("write failed");
  return 1;
}

// Returns -2 when opreply.txt cannot be read, -1 when the helper does not answer and 1 otherwise.
// The logged time is -1.000 without an answer.
long long plvmac_op_done(void) {
  auto reply = read_file("opreply.txt");
  if (!reply) return -2;
  auto answer = req_within("vbadone\t" + without_breaks(*reply), 250);
  char buf[96];
  std::snprintf(buf, sizeof buf, "\"ev\":\"vbadone\",\"helper\":%.3f",
                answer ? state().req_ms : -1.0);
  log_event(buf);
  return answer ? 1 : -1;
}

// shift.txt is both input and output: its text goes out after the two distances, as in
// "shift\t1.500\t-2.000\t...", and the answer's first "X" line replaces it. Returns 1 when
// written, 0 when no "X" line came, -1 without input, -2 for a missing or "E" answer, -3 when the
// write failed.
long long plvmac_shift(double dx, double dy) {
  auto doc = read_file("shift.txt");
  std::string d = doc ? without_breaks(*doc) : "";
  if (d.empty()) return -1;
  char nums[80];
  std::snprintf(nums, sizeof nums, "%.3f\t%.3f", dx, dy);
  auto answer = req_within(std::string("shift\t") + nums + "\t" + d, 250);
  if (!answer || answer->rfind("E\t", 0) == 0) return -2;
  std::size_t pos = 0;
  while (pos < answer->size()) {
    auto nl = answer->find('\n', pos);
    std::string line = answer->substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (line.rfind("X\t", 0) == 0) return write_atomic("shift.txt", line.substr(2)) ? 1 : -3;
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return 0;
}

long long plvmac_undo_step(void) {
  state().step_due = true;
  // Whichever comes first records it: this block or the next callback.
  platform::queue_main([] {
    State& s = state();
    if (!s.step_due) return;
    // Cleared before recording, so of two blocks queued by two quick calls the second finds
    // nothing due.
    s.step_due = false;
    record_undo_step(0);
  });
  return 1;
}

long long plvmac_run_main_queue(void) { return platform::run_main_queue(); }

}  // extern "C"
