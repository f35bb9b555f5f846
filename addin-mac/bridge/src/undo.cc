// PowerPoint's undo steps for the add-in's changes, and following PowerPoint
// when the user undoes or redoes. Every change the add-in makes is carried
// out by the VBA, so it lands on PowerPoint's own undo stack; the library
// only closes a step after each change and, after an undo or a redo,
// reloads the slide so that the helper and the overlay show the shapes
// PowerPoint restored.
#include <cstdio>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/platform.h"
#include "plvmac/sheet.h"

namespace plvmac {
namespace {

// The modifier masks of a key equivalent: the Command flag and no other
// modifier flag, or Command and Shift and nothing else.
bool command_alone(unsigned long mods) { return mods >= 0x100000 && mods <= 0x10FFFF; }
bool command_shift(unsigned long mods) { return mods >= 0x120000 && mods <= 0x12FFFF; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_undo_key(std::string_view key, unsigned long mods) {
  return key == "z" && command_alone(mods);
}
bool is_redo_key(std::string_view key, unsigned long mods) {
  if (key == "y" && command_alone(mods)) return true;
  return key.size() == 1 && lower(key[0]) == 'z' && command_shift(mods);
}

// The operations after which the VBA has changed the presentation.
bool editing_operation(long long op) {
  switch (op) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 12:
    case 14:
    case 17:
      return true;
    default:
      return false;
  }
}

// The check 30 ms after an undo or redo was seen: PowerPoint has finished
// its own step by then.
void undo_check_steps(bool redo, const std::string& via) {
  State& s = state();
  s.half_due = false;
  if (!has_callback()) return;
  if (call_vba(16, redo ? 2 : 1) == 2) {
    // The step was only the first half of one of the add-in's own steps.
    s.half_stepping = true;
    const bool ran = edit_step(redo);
    s.half_stepping = false;
    log_event("\"ev\":\"half_step\",\"redo\":" + std::string(redo ? "1" : "0") +
              ",\"ran\":" + (ran ? "1" : "0") + ",\"via\":\"" + json_safe(via) + "\"");
  }
  (void)call_vba(2, 0);
  // The description now holds the restored charts: their documents differ
  // from what the helper holds, so they are loaded again and the overlay
  // follows them.
  refresh_slide();
  ov_show();
  redraw();
  // An undo inside a data-sheet session walks back over all of its writes
  // (a redo forward over them), as long as each step lands on a document the
  // session recorded.
  if (session_follow(redo)) {
    s.half_stepping = true;
    session_step(redo);
  }
}

void undo_check(bool redo, const std::string& via) {
  try {
    undo_check_steps(redo, via);
  } catch (...) {
    // A host call failed on the way (AppKit may throw inside PowerPoint):
    // the next undo is followed afresh instead of being taken for this one.
    state().half_stepping = false;
    state().half_due = false;
  }
}

// Polls the mouse button every 40 ms (at most 600 times) until the press on
// PowerPoint's Undo or Redo button ends; 60 ms after the release PowerPoint
// has run the button's step. `seen`: the undo sightings at the press.
void poll_undo_press(bool redo, long seen, int polls) {
  (void)platform::timer_after(40, [redo, seen, polls] {
    if (platform::left_button_down() && polls + 1 < 600) {
      poll_undo_press(redo, seen, polls + 1);
      return;
    }
    (void)platform::timer_after(60, [redo, seen] {
      // The undo manager or the menu may have reported this very step
      // already, and its check has run by now: following it again would
      // ask the VBA for a half step twice.
      if (state().undo_sightings != seen) return;
      after_undo(redo, "toolbar");
    });
  });
}

// PowerPoint's notices come from any of its windows: only an undo in the
// bound document window (or with no window key) changed the slide shown.
bool in_document_window() {
  const int key = platform::key_window();
  return key == 0 || key == platform::document_window();
}

}  // namespace

void record_undo_step(long long kind) {
  const bool queued = read_file("undostep.txt").value_or("").rfind("queue", 0) == 0;
  long sync = 0, sync_err = 0, err = 0;
  if (queued) {
    err = platform::run_macro("UndoStep", false, 1000);
  } else {
    sync_err = platform::run_macro("UndoStep", true, 2000);
    if (sync_err == 0)
      sync = 1;
    else
      err = platform::run_macro("UndoStep", false, 1000);
  }
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "\"ev\":\"undo_step\",\"kind\":%lld,\"sync\":%ld,\"sync_err\":%ld,\"err\":%ld",
                kind, sync, sync_err, err);
  log_event(buf);
}

void undo_after_call(long long op) {
  State& s = state();
  const bool due = s.step_due;
  s.step_due = false;
  if (!editing_operation(op)) {
    if (due) record_undo_step(0);
    return;
  }
  // The data sheet's writes are one step together, owed until its session ends.
  if (op == 1 && s.sheet_writing && !due) {
    s.sess_owed = true;
    return;
  }
  record_undo_step(op);
}

int undo_kind(std::string_view title, std::string_view key, unsigned long mods) {
  if (is_undo_key(key, mods) || title.rfind("Undo", 0) == 0) return 1;
  if (is_redo_key(key, mods) || title.rfind("Redo", 0) == 0) return 2;
  return 0;
}

void after_undo(bool redo, const std::string& via) {
  State& s = state();
  // Several notices come for one action of the user: the first goes through.
  if (!s.attached || s.half_stepping || s.half_due) return;
  s.half_due = true;
  ++s.undo_sightings;
  log_event("\"ev\":\"undo_seen\",\"redo\":" + std::string(redo ? "1" : "0") + ",\"via\":\"" +
            json_safe(via) + "\"");
  (void)platform::timer_after(30, [redo, via] { undo_check(redo, via); });
}

bool edit_step(bool redo) {
  const auto items = platform::main_menu();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    const bool match = redo ? is_redo_key(it.key, it.mods) : is_undo_key(it.key, it.mods);
    if (!match) continue;
    (void)platform::perform_menu_item(i);
    return true;
  }
  return false;
}

int undo_button_at(double wx, double wy) {
  for (const std::string& label : platform::accessibility_labels(wx, wy))
    if (const int kind = undo_kind(label, "", 0)) return kind;
  return 0;
}

void watch_undo_press(bool redo) {
  log_event("\"ev\":\"undo_press\",\"redo\":" + std::string(redo ? "1" : "0"));
  poll_undo_press(redo, state().undo_sightings, 0);
}

void menu_sent(std::string_view title, std::string_view key, unsigned long mods) {
  const int kind = undo_kind(title, key, mods);
  if (kind != 0 && in_document_window()) after_undo(kind == 2, "menu");
}

void undo_manager_did(bool redo) {
  if (in_document_window()) after_undo(redo, "undo_manager");
}

}  // namespace plvmac
