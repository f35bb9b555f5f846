// The add-in's stored switches: a small JSON object in "pptx-mac-addin.json"
// in the state folder (`connect_ai::state_dir`), which is also the add-in's
// folder, so the overlay's card and the sign-in read the same file. The add-in's on/off switch
// ("enabled") and the offer to convert another add-in's charts ("suggest_tc_convert") are written
// here; every other member ("backend", "toolbar_layout" …) is kept as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_mac_helper::settings {

inline constexpr std::string_view kFileName = "pptx-mac-addin.json";
inline constexpr std::string_view kEnabledKey = "enabled";
inline constexpr std::string_view kSuggestKey = "suggest_tc_convert";

// The state file, when the state folder is known.
std::optional<std::filesystem::path> file();
// The state file's text, or none when it is missing, unreadable or too
// large to be ours.
std::optional<std::string> read_text();

// The boolean `key` of a settings text; true for anything but a boolean.
bool read_bool(const std::optional<std::string>& text, std::string_view key);
// Sets `key` to `value` in the file at `path`, keeping its other members.
// A file that exists but cannot be read as a JSON object is refused and
// kept: writing over it would lose what it held.
plv_base::Status save_bool(const std::filesystem::path& path, std::string_view key, bool value);
// save_bool on the state file; a failure is reported on standard error as
// "settings: {}". False when the folder is not known or the write failed.
bool store(std::string_view key, bool value);

// The add-in's on/off switch: read from the file once per process, then
// held in the process-wide flag.
bool enabled();
void set_enabled(bool on);

// Whether the convert button is offered on another add-in's chart (read
// from the file every time), and its store (false when it could not be kept).
bool suggest();
bool set_suggest(bool on);

// A row of the Settings window's General section.
struct Row {
  std::string title, description;
  std::function<bool()> get;
  std::function<void(bool)> set;
};
std::vector<Row> rows();

// ---- The Settings window ------------------------------------------------

struct Hit {
  enum class Kind : std::uint8_t {
    Section, SignIn, OpenBrowserAgain, CancelSignIn, SignOut, AutoUpdate, CheckNow, UpdateNow,
    Continue, CancelUpdate, Row, Close
  };
  Kind kind = Kind::Close;
  std::size_t index = 0;  // of a section or a row
  friend bool operator==(const Hit& a, const Hit& b) {
    return a.kind == b.kind &&
           ((a.kind != Kind::Section && a.kind != Kind::Row) || a.index == b.index);
  }
};

struct WindowState {
  std::optional<std::string> policy;
  std::optional<Hit> hover, focus;
  double scale = 0;
  bool machine = false, confirm = false, install = false;
  std::size_t section = 0;
};

// The last "Check now": whether one runs and what it said.
struct Check {
  bool busy = false;
  std::string message;
};
// Both are written by the check thread, each under its own lock.
Check check_state();
void set_check(Check check);
std::optional<std::string> available();
void set_available(std::optional<std::string> version);

// What one request lays out.
struct View {
  plv_pptx_ui::auth::Phase phase;
  std::string sign_in_error;
  std::string version;
  Check check;
  std::optional<std::string> available;
  std::optional<std::string> policy;
  bool machine = false, confirm = false;
  std::size_t section = 0;
  std::vector<std::pair<std::string, std::string>> rows;  // title, description
};

struct Control {
  std::string label;
  Hit hit;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool enabled = true;
};
struct Line {
  std::string text;
  double x = 0, y = 0, size = 12;
  int weight = 400;
  bool muted = false;
};

std::pair<std::vector<Control>, std::vector<Line>> layout(const View& view);
// Presses `hit`; whether the window is to close.
bool press(const std::vector<Row>& rows, WindowState& state, const Hit& hit);
// The message of an update check's outcome: its error, or the newer
// version (none: the latest is installed).
std::string check_said(const plv_base::Result<std::optional<std::string>, std::string>& outcome);
// Whether the running helper is the machine-wide installation's.
bool machine_install();
// One "st" request (the fields after the word): the frame, or the error.
plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields,
                                                   const std::vector<Row>& rows);
WindowState window_state();
void replace_window_state(WindowState state);
// The thread body of "Check now"; set from outside in tests.
void set_checker(std::function<void()> body);

}  // namespace plv_pptx_mac_helper::settings
