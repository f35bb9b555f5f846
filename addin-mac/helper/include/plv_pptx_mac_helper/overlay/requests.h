// What the overlay session of the shown slide asks of the held charts after
// an overlay event, and the session operations the dispatcher's settle step
// and status line read. The session itself (its chart views, painting, card
// and the interaction state it replays events into) implements `Session`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace plv_pptx_mac_helper::overlay {

// Charts moved by one shift.
struct Moves {
  double dx = 0, dy = 0;
  std::vector<std::string> ids;
};
struct Resize {
  std::string id;
  double left = 0, top = 0, width = 0, height = 0;
};
struct Resizes {
  std::vector<Resize> frames;
};
// Copies of charts under new ids, shifted by one offset.
struct Copies {
  double dx = 0, dy = 0;
  std::vector<std::pair<std::string, std::string>> pairs;  // (source id, new id)
};
using Frame = std::variant<Moves, Resizes, Copies>;

// A chart command with the overlay's two context blocks, ready to run on the
// current chart; it gives the command's error message, if any.
struct Command {
  std::string name;
  std::function<plv_base::Status(chart::Chart&, const chart::Cx&)> run;
};

// Path writes on the current chart's document made by one drag.
struct Writes {
  std::string drag;
  std::vector<std::pair<std::string, plv_json::Value>> paths;
};

struct Requests {
  std::optional<Frame> frame;
  std::optional<Command> command;
  std::optional<Writes> writes;
  std::optional<std::string> reason;  // for example "sync_soon"
  bool click_pending = false;
};

// A press or click the overlay deferred until after the settle.
struct Click {
  double x = 0, y = 0;
  bool right = false;
  std::uint32_t modifiers = 0;
};

struct Point {
  double x = 0, y = 0;
};

// What the status line reads of the interaction state, all optional.
struct Interaction {
  std::optional<std::string> view_chart;  // the chart id of the open chart view
  bool engaged = false;
  std::optional<std::string> target;  // the selection target in its diagnostic form
};

class Session {
 public:
  virtual ~Session() = default;
  // The chart the toolbar and popups act on (empty: none).
  virtual std::string current() const = 0;
  // Takes the pending requests, appending cursor and gap lines.
  virtual Requests flush(std::string& answer) = 0;
  // Aligns the chart views with the held charts.
  virtual void sync(const protocol::Helper& helper) = 0;
  virtual void paint(std::string& answer) = 0;
  // The floating toolbar card of a held chart.
  virtual void card(chart::Chart& chart, std::string& answer) = 0;
  // Replays of deferred pointer events on the interaction state.
  virtual std::optional<Point> last_pointer() const = 0;
  virtual void hover_at(double x, double y) = 0;
  virtual void cursor_at(double x, double y, std::string& answer) = 0;
  virtual std::optional<Click> take_click() = 0;
  virtual void click(const Click& click) = 0;
  virtual void right_press(double x, double y) = 0;
  // Drops the pending move of the handle a replayed click left held.
  virtual void clear_handle_move() = 0;
  // A read-only view of the interaction state.
  virtual Interaction interaction() const = 0;
};

}  // namespace plv_pptx_mac_helper::overlay
