#pragma once
// The automation control channel on the user-interface thread: each frame drains the
// requests that the connection threads handed over, runs each method (commands, files,
// dialogs, editing, synthetic input, inspection) and answers it, or parks a screenshot until
// a presented frame has been captured.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_engine/session.h"
#include "cellwright_ui/control_channel.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::control {

// Parked screenshot requests.
struct Shots {
  std::uint64_t seq = 0;
  struct Issue {
    std::uint64_t id = 0;
    double not_before = 0;  // ms since 1970
    std::uint32_t frames = 0;
  };
  struct Waiting {
    std::uint64_t id = 0;
    std::optional<std::string> path;
    ReplySender reply;
    double deadline = 0;
  };
  std::vector<Issue> issue;
  std::vector<Waiting> waiting;
  // The receiving end of the control channel's requests; none without a channel.
  std::optional<RequestReceiver> receiver;
};

inline constexpr double kShotDelayMs = 100;
inline constexpr std::uint32_t kShotFrames = 3;
inline constexpr double kShotTimeoutMs = 8000;
inline constexpr double kShotRepaintMs = 16;

// The result of one request: an answer now, a screenshot to take (with its path), or a Solver
// search whose end answers.
struct Answer {
  std::string json;
};
struct Deferred {
  std::optional<std::string> path;
};
// data.solver's search started; the answer is sent when it ends.
struct SolverAnswer {};
using Outcome = std::variant<Answer, Deferred, SolverAnswer>;

// {"ok":true,"result":…} and {"error":…,"ok":false}; `value_json` is JSON text.
std::string ok(std::string_view value_json);
std::string err(std::string_view text);
// A command's JSON result or error text as one of the two.
std::string wrap(const std::variant<cellwright_engine::JsonText, std::string>& result);

// Handles control-channel requests received since the last frame.
void poll(SheetApp& app, tk::Context& ctx);
// Answers control-channel requests while a file panel holds the window (no frame runs until
// the panel is answered): what only reads the window or the workbook is answered as at any
// time, anything else is refused with a message saying why, so a client never waits on a
// panel it cannot see. Answers true once a client asked the program to quit: the panel is
// then closed as if cancelled, and the quit goes ahead at the next frame.
bool serve_while_panel_open(SheetApp& app, tk::Context& ctx);
Outcome handle(SheetApp& app, tk::Context& ctx, std::string_view method,
               std::string_view params_json);
// Parks a screenshot request with its reply channel.
void park_screenshot(SheetApp& app, std::optional<std::string> path, ReplySender reply);
void issue_screenshots(SheetApp& app, tk::Context& ctx);
void collect_screenshots(SheetApp& app, tk::Context& ctx);
// The complete answer for one captured image: inline base64 PNG, or the PNG written to path.
std::string save_image(const tk::Image& image, const std::optional<std::string>& path);

// The interface snapshot of `ui.inspect`, as JSON text.
std::string inspect(const SheetApp& app, const tk::Context& ctx);
// The buttons of the last frame (label and on-screen rectangle, as assistive technology gets
// them) and the toast being shown: what a script needs to press a control by its name.
std::string controls(const SheetApp& app, const tk::Context& ctx);
// Keeps the catalogue entries (a JSON array text) whose id, label or menu path contains the
// search text, ASCII case ignored.
std::string filter_commands(std::string_view entries_json, std::string_view search);

// Synthetic input.
struct Mods {
  bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
  friend bool operator==(const Mods&, const Mods&) = default;
};
Mods modifiers(std::string_view params_json);
void push_click(SheetApp& app, int button, std::uint32_t count, Mods mods, float x, float y);
void push_drag(SheetApp& app, std::uint64_t steps, Mods mods, float x0, float y0, float x1,
               float y1);
// The centre of a cell on screen in the grid as last drawn; none before the grid view has
// laid out its cells.
std::optional<tk::Vec2> cell_center(const SheetApp& app, std::uint32_t row, std::uint32_t col);
// A key name: the toolkit's own ("ArrowDown", "Enter", "A", "F5") or an alias ("esc").
std::optional<tk::Key> key_named(std::string_view name);

}  // namespace cellwright_ui::control
