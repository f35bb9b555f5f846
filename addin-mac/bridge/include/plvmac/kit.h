// Kit panels: the helper's natively drawn windows ("New chart", Settings,
// Connect AI agents). The helper keeps each panel's whole state and answers
// every input with a complete picture; the library gives the panel a window,
// sends it the pointer and the keys, draws the answer's ops, mirrors its
// controls as accessibility elements and carries out the few actions an
// answer asks for. Each panel is named by its owner's request word (its
// verb). Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plvmac/host.h"
#include "plvmac/platform.h"

namespace plvmac::kit {

inline constexpr double kBuildWidth = 400, kBuildHeight = 300;  // points, before any answer
inline constexpr double kMargin = 24;                           // points inside the screen
inline constexpr double kTickMs = 30, kReducedTickMs = 100;
inline constexpr double kLimitMs = 250;
// An answer's picture is at most this many device pixels a side (a panel
// of 1024 points on a Retina screen; the helper's largest is 780), with at
// most this many ops and controls: more is a broken answer, not a window,
// and would only hold the main thread while it is drawn.
inline constexpr double kMaxSide = 2048;
inline constexpr std::size_t kMaxOps = 4096;
inline constexpr std::size_t kMaxNodes = 512;

// The head line "A", width, height, animating, close, focus, title height.
struct Head {
  double width = 0, height = 0;  // device pixels
  bool animating = false, close = false;
  long focus = -1;
  double title_h = 0;  // device pixels
};
// None unless the line is "A" with at least seven fields and sizes of 0 to
// `kMaxSide`.
std::optional<Head> head_of(std::string_view line);

// One control of the panel, from an "a" line.
struct Node {
  enum class Role { Button, CheckBox, Radio, Text };
  Role role = Role::Text;
  bool enabled = true;
  std::optional<bool> on;  // check boxes and radio buttons
  std::string label, value;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // device pixels, top-left origin
  platform::Rect screen;                  // screen points, origin bottom-left
};
// A node line ("a", kind, x0, y0, x1, y1, label); none for fewer fields or
// a box that is not four numbers.
std::optional<Node> node_of(std::string_view line);

// What one answer asks of its panel.
struct Answer {
  Head head;
  std::vector<std::string> ops;      // its "o" lines
  std::vector<Node> nodes;           // at most kMaxNodes
  std::vector<std::string> inserts;  // chart types of its "I" lines
  bool install_update = false;       // "X\tinstall-update" as a whole line
  std::vector<std::string> ca_runs;  // commands of its "X\tca-run\t" lines
};
// None when the answer does not begin with a head line.
std::optional<Answer> answer_of(const std::string& text);

// A frame moved into the visible frame with `kMargin` points to spare, the
// top kept in view before the bottom.
platform::Rect clamp(platform::Rect frame, const platform::Rect& visible);
// A frame of that size centred on `on`, its origin in whole points.
platform::Rect centred(double width, double height, const platform::Rect& on);
// The key line of a key the panel takes ("key", name, shift); none for the
// keys left to the standard handling.
std::optional<std::string> key_line(int key_code, unsigned mods);
// The line a "ca-run" command's completion sends: "result" and the output,
// or "fail", the command and a message.
std::string ca_reply(const std::string& command, const std::vector<std::string>& fields, int code);

// `openKitWindow`: 1 when the panel is shown; -2 when the helper gave
// nothing to draw or the host has no panels.
long long open(const std::string& verb, const std::string& title);
// One round trip of the panel of that verb with a line (without the verb);
// false when no panel was built for it.
bool send(const std::string& verb, const std::string& line);
// What a round trip does with the helper's answer (none: no answer in
// time); false when no panel was built for the verb.
bool take(const std::string& verb, const std::optional<std::string>& answer);
// Hides the panel of that verb.
void close(const std::string& verb);
// The host's input of a panel's view: 1 when the panel took it.
int input(int panel, const plvmac_event* event);

struct Status {
  bool visible = false, animating = false;
  long focus = -1;
  double scale = 1, title_h = 0;
  std::size_t ops = 0;
  std::vector<Node> nodes;
};
// None for a verb whose panel was never built.
std::optional<Status> status(const std::string& verb);
// Forgets every panel, as a new process would start (tests).
void reset();

}  // namespace plvmac::kit
