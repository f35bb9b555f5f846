// The data sheet window: "gsopen" over the selected chart, the keyboard
// handed to the newest plotvane-data, the poll timer whose answers are
// committed as data-sheet writes, and the session those writes form.
#include "plvmac/sheet.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"

namespace plvmac {
namespace {

struct Grid {
  long timer = 0;  // the pending firing of the poll timer, 0 when stopped
  double every_ms = 1000;
};
Grid& grid() {
  static Grid g;
  return g;
}

struct Session {
  bool open = false;
  std::string chart;
  std::vector<std::string> docs;
  std::size_t at = 0;
  // Writes queued for the VBA and not yet applied: the session's end waits
  // for them, so that their undo step is not lost to a closing sheet.
  int applying = 0;
  std::optional<std::string> end_due;
};
Session& session() {
  static Session s;
  return s;
}

std::string first_line(const std::optional<std::string>& a) {
  if (!a) return "-";
  return a->substr(0, a->find('\n'));
}

void grid_poll();

void grid_arm() {
  grid().timer = platform::timer_after(grid().every_ms, [] {
    grid().timer = 0;
    grid_poll();
  });
}

void grid_stop() {
  if (grid().timer) platform::timer_cancel(grid().timer);
  grid().timer = 0;
}

// With the helper's pushed cues a slow poll is enough; without them (no push
// channel, or cues switched off) the timer is the only way news arrives.
void grid_schedule() {
  grid_stop();
  grid().every_ms = push_is_open() && !exists("no-event-cues") ? 1000 : 100;
  grid_arm();
}

void grid_poll() {
  grid_stop();
  const double start = platform::now_ms();
  const auto answer = req_within("gspoll\t" + id_version(), 250);
  if (!answer) {
    session_end("sheet closed");
    return;
  }
  if (answer->rfind("N", 0) == 0) {
    grid_arm();
    return;
  }
  if (answer->rfind("L", 0) == 0) {
    log_event("\"ev\":\"gridsheet_open_source\"");
    platform::queue_main([] { (void)call_vba(18, 0); });
    grid_arm();
    return;
  }
  if (answer->rfind("X", 0) == 0) {
    session_end("sheet closed");
    return;
  }
  if (answer->rfind("E\t", 0) == 0) {
    log_event("\"ev\":\"gridsheet_end\",\"answer\":\"" + json_safe(first_line(answer)) + "\"");
    (void)parse(answer);
    session_end("sheet closed");
    return;
  }
  char ms[48];
  std::snprintf(ms, sizeof ms, "%.3f", state().req_ms);
  log_event(std::string("\"ev\":\"gridsheet\",\"helper\":") + ms);
  commit(answer, "sheet", start);
  grid_schedule();
}

void give_sheet_keys(int attempt) {
  const int pid = platform::newest_sheet_process();
  if (pid > 0) {
    const bool ok = platform::activate_process(pid);
    log_event("\"ev\":\"sheet_keys\",\"pid\":" + std::to_string(pid) +
              ",\"try\":" + std::to_string(attempt) + ",\"ok\":" + (ok ? "1" : "0"));
    return;
  }
  // The window appears a moment after "gsopen" answers: look again for 3 s.
  if (attempt < 30) (void)platform::timer_after(100, [attempt] { give_sheet_keys(attempt + 1); });
}

}  // namespace

std::optional<std::string> chart_doc(const std::string& id) {
  if (id.empty()) return std::nullopt;
  auto text = read_file("shapes.txt");
  if (!text) return std::nullopt;
  std::string t;
  t.reserve(text->size());
  for (char c : *text)
    if (c != '\r') t += c;
  for (const auto& line : split_at(t, '\n')) {
    if (line.rfind("C\t", 0) != 0) continue;
    const auto f = split_at(line, '\t');
    if (f.size() < 5 || f[1] != id) continue;
    std::string doc = f[4];
    for (std::size_t i = 5; i < f.size(); ++i) doc += "\t" + f[i];
    return doc;
  }
  return std::nullopt;
}

long long open_sheet() {
  if (!ov().sel || state().id.empty() || platform::document_window() == 0) return -1;
  const auto visible = platform::visible_frame();
  const auto window = platform::window_frame();
  const platform::Rect vis = visible.value_or(platform::Rect{0, 0, 1440, 900});
  const platform::Rect win = window.value_or(vis);
  const double w = std::min(vis.w * 0.94, 1280.0);
  const double h = std::min(vis.h * 0.94, 820.0);
  const double cx = win.x + win.w / 2, cy = win.y + win.h / 2;
  const double left = std::max(vis.x, std::min(cx - w / 2, vis.x + vis.w - w));
  const double bottom = std::max(vis.y, std::min(cy - h / 2, vis.y + vis.h - h));
  const double top = platform::first_screen_height() - (bottom + h);
  char req[160];
  std::snprintf(req, sizeof req, "\t%.0f\t%.0f\t%.0f\t%.0f", left, top, w, h);
  const auto answer = req_within("gsopen\t" + id_version() + req, 250);
  char ms[48];
  std::snprintf(ms, sizeof ms, "%.3f", state().req_ms);
  log_event(std::string("\"ev\":\"gridsheet_open\",\"helper\":") + ms + ",\"answer\":\"" +
            json_safe(first_line(answer)) + "\"");
  if (answer && answer->rfind("L", 0) == 0) {
    platform::queue_main([] { (void)call_vba(18, 0); });
    return 1;
  }
  if (answer && answer->rfind("G", 0) == 0) {
    give_sheet_keys(0);
    if (!sheet_polling()) grid_schedule();
    return 1;
  }
  return -2;
}

bool sheet_polling() { return grid().timer != 0; }

void sheet_poll_now() {
  if (sheet_polling()) grid_poll();
}

void sheet_stop() { grid_stop(); }

void reset_sheet() {
  grid_stop();
  grid() = Grid{};
  session() = Session{};
}

void session_before_commit(const std::string& what) {
  Session& s = session();
  if (what != "sheet") {
    session_end(what);
    return;
  }
  const std::string& id = state().id;
  if (s.open && s.chart == id && !s.docs.empty() && s.at + 1 == s.docs.size()) return;
  session_end("new session");
  if (auto doc = chart_doc(id)) {
    s.open = true;
    s.chart = id;
    s.docs = {*doc};
    s.at = 0;
  }
}

void session_apply_queued() { ++session().applying; }

void session_after_apply() {
  Session& s = session();
  if (s.applying > 0) --s.applying;
  if (s.open) {
    auto doc = chart_doc(s.chart);
    if (doc && *doc != s.docs.back()) {
      s.docs.push_back(*doc);
      s.at = s.docs.size() - 1;
    }
  }
  if (s.applying == 0 && s.end_due) session_end(*s.end_due);
}

void session_end(const std::string& why) {
  Session& s = session();
  if (s.applying > 0) {
    if (!s.end_due) s.end_due = why;
    return;
  }
  if (s.open) {
    log_event("\"ev\":\"sheet_session_end\",\"why\":\"" + json_safe(why) +
              "\",\"writes\":" + std::to_string(s.docs.size() - 1));
  }
  s = Session{};
  // The data sheet's writes went in without steps of their own: one step
  // now makes them a single undo in PowerPoint.
  if (state().sess_owed) {
    state().sess_owed = false;
    record_undo_step(1);
  }
}

bool session_open() { return session().open; }

namespace {

// The session's neighbouring position in the walk's direction, none at its end.
std::optional<std::size_t> next_position(const Session& s, bool redo) {
  if (!s.open) return std::nullopt;
  if (redo) {
    if (s.at + 1 >= s.docs.size()) return std::nullopt;
    return s.at + 1;
  }
  if (s.at == 0) return std::nullopt;
  return s.at - 1;
}

bool lands_on(const Session& s, std::size_t at) {
  const auto doc = chart_doc(s.chart);
  return doc && at < s.docs.size() && *doc == s.docs[at];
}

}  // namespace

bool session_follow(bool redo) {
  Session& s = session();
  const auto target = next_position(s, redo);
  if (!target || !lands_on(s, *target)) return false;
  s.at = *target;
  return true;
}

void session_step(bool redo) {
  if (!next_position(session(), redo) || !edit_step(redo)) {
    state().half_stepping = false;
    return;
  }
  // PowerPoint finishes its own step and the VBA can describe the slide
  // before the documents are compared.
  (void)platform::timer_after(60, [redo] {
    try {
      (void)call_vba(2, 0);
      Session& s = session();
      const auto target = next_position(s, redo);
      if (target && lands_on(s, *target)) {
        s.at = *target;
        log_event("\"ev\":\"sheet_session_step\",\"redo\":" + std::string(redo ? "1" : "0") +
                  ",\"at\":" + std::to_string(s.at));
        session_step(redo);
        return;
      }
      // Stepping on blindly could undo the user's own work before the session.
      session_end("a step reached another document");
      state().half_stepping = false;
    } catch (...) {
      state().half_stepping = false;
    }
  });
}
std::size_t session_entries() { return session().docs.size(); }

}  // namespace plvmac

extern "C" long long plvmac_open_sheet(void) {
  try {
    return plvmac::open_sheet();
  } catch (...) {
    return -1;
  }
}
