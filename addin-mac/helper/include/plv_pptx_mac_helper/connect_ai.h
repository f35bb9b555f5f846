// What the helper's natively drawn windows share: the state folder the
// helper keeps its settings and caches in, and the writer of a window answer.
// And the AI-agent connection's jobs: refreshing the clients' state,
// connecting, disconnecting and restarting one client, on a worker thread of
// the window or in the `connect-ai` mode outside PowerPoint's sandbox.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_mcp_connect/connection.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_mac_helper::connect_ai {

// PLV_STATE_DIR when set and not empty (taken as it is), else
// "Library/Application Support/Plotvane/PowerPoint add-in" under HOME; none
// without either. Never creates the folder.
std::optional<std::filesystem::path> state_dir();

// One accessibility node of a window, in points.
struct Node {
  std::string role;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string label;
};

// Appends the "A" header, one "a" line per node and one "o" line per paint
// operation of a window `width` x `height` points at `scale` pixels a point.
void frame(std::string& out, bool animate, bool close, std::optional<std::size_t> focus,
           const std::vector<Node>& nodes, const std::vector<plv_pptx_ui::paint::Op>& ops,
           double width, double height, double scale);

// The number in field `i` of a window request (decimal, white space around
// it ignored), or none when it is missing or not a finite number.
std::optional<double> number_field(const std::vector<std::string>& fields, std::size_t i);

// Paint operations of a kit window placed in points and written in pixels:
// every position, size, radius and line width is multiplied by `scale`.
struct KitPainter {
  std::vector<plv_pptx_ui::paint::Op>& ops;
  float scale;
  // A thin line: the scale rounded, at least one pixel (not multiplied).
  float thin() const;
  void round(double x0, double y0, double x1, double y1, double radius,
             std::optional<plv_pptx_ui::paint::Rgba> fill,
             std::optional<plv_pptx_ui::paint::Rgba> line, float line_pixels);
  // `text` in a box of `box` points high, centred on x with `centred`.
  void text(std::string text, double x, double y, double box, double size, int weight,
            plv_pptx_ui::paint::Rgba colour, bool centred = false);
};

// `text` fitted to `width` characters a line (counted as code points, not
// measured), at most `max_lines` lines; a cut last line ends in "…".
std::vector<std::string> wrap(std::string_view text, std::size_t width, std::size_t max_lines);

// The control that takes the keyboard focus after `current` in tab order
// (before it with `backwards`); the first (or last) when nothing or a
// control outside `order` has it; none when there are no controls.
template <class Control>
std::optional<Control> next_focus(const std::vector<Control>& order,
                                  const std::optional<Control>& current, bool backwards) {
  if (order.empty()) return std::nullopt;
  const std::size_t n = order.size();
  if (current) {
    for (std::size_t i = 0; i < n; ++i)
      if (order[i] == *current) return order[backwards ? (n + i - 1) % n : (i + 1) % n];
  }
  return backwards ? order.back() : order.front();
}

// Whether the process runs in an app sandbox (the system says so, or
// APP_SANDBOX_CONTAINER_ID is set, or HOME lies in an app's container).
bool sandboxed();

// The MCP server program: beside the running program.
std::filesystem::path mcp_exe();
// The server entry this system writes.
plv_mcp_connect::ServerSpec spec();
// The context of a job, or why there is none (no HOME, or the sandbox).
plv_base::Result<plv_mcp_connect::ConnectionEnv, std::string> env();
// The system's tools as the connector runs them: without a shell, bounded.
plv_mcp_connect::restart::Apps apps();

enum class Action : std::uint8_t { Refresh, Connect, Disconnect, Restart };

struct Job {
  Action action = Action::Refresh;
  std::optional<plv_mcp_connect::ProviderId> provider;

  // "refresh", or "connect" | "disconnect" | "restart" and a client.
  static plv_base::Result<Job, std::string> from_args(const std::vector<std::string>& words);
};

// One client's line in the window.
struct Row {
  std::string note;
  std::string busy_text;
  std::optional<std::string> restart_target;
  std::optional<std::string> restarts;
  bool detected = false;
  bool hub_too = false;
  bool working = false;
  bool lost = false;
  std::uint8_t status = 4;  // the ConnectionStatus values; 4: nothing known
  std::optional<plv_mcp_connect::ProviderId> provider;
};

struct Changed {
  std::string message;
  plv_mcp_connect::ProviderId provider;
  std::optional<std::string> restart_target;
};

struct Done {
  std::vector<Row> rows;
  std::optional<Changed> changed;
  std::optional<std::string> unavailable;
};

// The hint that tells the user how a client takes a change up.
std::string_view hint(plv_mcp_connect::ProviderId client);

// Does the job; every problem is a message in the result.
Done run(const Job& job);
// The one-line JSON form of a result, as the command line prints it.
std::string done_json(const Done& done);
// The `connect-ai` mode: the job from `args`, its result on `out`. Returns
// whether it failed (wrong arguments only).
bool run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// ---- The "Connect AI agents" window ------------------------------------

// A control of the window; row buttons carry their row's index.
struct Hit {
  enum class Kind : std::uint8_t { Action, Restart, Copy, Close };
  Kind kind = Kind::Close;
  std::size_t row = 0;
  friend bool operator==(const Hit& a, const Hit& b) {
    return a.kind == b.kind &&
           ((a.kind != Kind::Action && a.kind != Kind::Restart) || a.row == b.row);
  }
};

struct State {
  std::optional<Hit> hover, focus;
  std::vector<Row> rows;
  std::string message;
  std::vector<std::string> pending;  // command texts for the bridge to run outside the sandbox
  std::optional<std::string> banner;
  std::optional<std::chrono::steady_clock::time_point> busy_since;
  double scale = 0;
  bool animate = false;
};

struct Control {
  Hit hit;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string label;
};

// Where the rows go: their tops and heights, and the window's height.
struct RowsLayout {
  double top = 68;
  std::vector<std::pair<double, double>> rows;  // top, height
  double height = 0;
  std::size_t banner_lines = 0;
};

// The client's note with the hub's sentence when that server is there too.
std::string row_text(const Row& row);
std::string action_label(const Row& row);
RowsLayout rows_layout_with_banner(const std::vector<Row>& rows,
                                   const std::optional<std::string>& banner);
double height_for(const State& state);
std::vector<Control> controls(const State& state);
std::optional<Hit> hit(const State& state, double x, double y);
// Presses `hit`; whether the window is to close.
bool click(State& state, const Hit& hit);
// Starts a job: queued for the bridge inside the sandbox, else on a worker.
void dispatch(State& state, Action action, std::optional<plv_mcp_connect::ProviderId> provider);
void apply_done(State& state, Done done);
// A job's result as the command line printed it.
plv_base::Result<Done, std::string> done_from_json(std::string_view text);

// One "ca" request (the fields after the word): the frame, or the error.
plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields);
// A worker's result, merged into the window's state.
void receive(Done done);
// The window's state as it is now (for tests and benchmarks).
State snapshot_state();
void replace_state(State state);
// The answer to `state`: frame and pending commands (which it empties).
std::string answer(State& state, bool close);

}  // namespace plv_pptx_mac_helper::connect_ai
