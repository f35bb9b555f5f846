// The chart overlay over PowerPoint's slide view: its placement and paint,
// the answer applier that turns the helper's overlay lines into drawn ops
// and state, the event router that turns PowerPoint's input into overlay
// requests, and the cursors and tooltips the helper asks for.
// Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plvmac/host.h"
#include "plvmac/platform.h"

namespace plvmac {

// One control of the toolbar card, from a "C" line.
struct CardButton {
  std::string id, label, kind, current;
  std::vector<std::string> options;
  platform::Rect rect;  // window coordinates
  std::string px;       // the line's four pixel fields, joined by TAB
  std::string tip, role = "button", enabled = "1", pressed = "-", name, focused = "0";
  friend bool operator==(const CardButton&, const CardButton&) = default;
};

// Geometry the helper was last told, or the last tick saw.
struct Placed {
  platform::Rect slide, slide_in_overlay, bounds;
  double backing = 0;
  bool valid = false;
  friend bool operator==(const Placed&, const Placed&) = default;
};

// Running totals of the overlay's work, for the diagnostics of a selection
// change: milliseconds unless said otherwise. They only grow; a reader takes
// the difference over the stretch it reports.
struct OverlayTotals {
  double show_req = 0;    // the geometry request "ov"
  double show_draw = 0;   // drawing while an "ov" answer was applied
  double show_trace = 0;  // logging while an "ov" answer was applied
  double draw = 0;        // the paint's op drawing
  double place = 0;       // the redraw's placement
  double display = 0;     // the redraw's paint
  double rect = 0;        // finding the slide's rectangle
  double flush = 0;       // handing the picture to the host
  double pre = 0;         // the redraw's step before placement
  long rects = 0;         // paints of the overlay
  double px = 0;          // pixels those paints covered
};

struct Overlay {
  std::optional<std::vector<std::string>> ops;  // present: the overlay is shown
  std::vector<std::string> handles;             // "t" lines
  std::vector<CardButton> card;
  long card_builds = 0;
  bool sel = false;
  platform::Rect frame;  // the selected chart's frame in slide points
  std::optional<std::string> sel_ids, parts;
  bool missed = false;
  std::optional<std::string> chart_txt;
  bool capture = false, to_host = false, taken = false;
  int eat_up = 0;  // 1: the next left release, 2: the next right release
  bool ctrl_click = false;
  double ctrl_x = 0, ctrl_y = 0;
  double press_x = 0, press_y = 0;
  long press_n = 0;
  bool thumbs = false, need_slide_pane = false;
  long map_n = 0;
  bool editing = false;
  std::map<std::string, long> timers;  // helper timer id to platform timer
  std::string want_cursor;             // empty: PowerPoint's own cursors
  std::string tip_for;
  long tip_timer = 0;
  double slide_width = 960;  // points; the VBA may give the deck's own
  // Placement.
  Placed shown_at, ticked_at;
  std::vector<std::string> drawn_state;
  bool drawn_once = false;
  bool needs_display = false;
  bool showing = false;
  bool link_running = false;
  bool dirty = false;
  double wake_until = 0;
  double last_activation = -1e18;
  long paints = 0, redraws = 0, ov_sent = 0;
  OverlayTotals totals;
  std::vector<std::uint32_t> picture;
  int picture_w = 0, picture_h = 0;
};
Overlay& ov();
// Back to the state of a freshly loaded library (tests).
void reset_overlay();

// The slide's rectangle in window coordinates: the smallest visible layer
// at least 50 points wide; the zero rectangle without one.
platform::Rect slide_rect();
// A window rectangle in overlay points (origin at the slide view's
// bottom-left).
platform::Rect to_overlay(const platform::Rect& r);
// Overlay pixels of a window location, truncated toward zero.
std::pair<long, long> overlay_pixels(double wx, double wy);
// Slide points of a window location; both -1e9 when the zoom is not positive.
std::pair<double, double> to_slide(double wx, double wy);

// The overlay's frame follows the slide view's bounds: on Linux the overlay
// is the picture the host lays over the slide view, so a picture of another
// size is marked to be painted again at the view's size.
void fit_overlay_frame();
void ov_show();
// The overlay's size in pixels: its bounds times the backing scale squared.
double view_pixels();
void place_overlay();
void redraw();
// The paint: draws the shown ops into the overlay picture; the redraw hands
// the picture to the host.
void paint();
// The display link's frame, the wake and activation notifications.
void tick();
void changed(const std::string& notification);
// A notification of the host by name: window changes, activation, wake,
// appearance and contrast changes, the application going inactive.
void on_notification(const std::string& name);
void activated(const std::string& notification);

// Applies an overlay answer (reason "shared", "shared_key", "shared_timer",
// ...); the reason and start time go on to a chart write's commit.
void ov_answer(const std::optional<std::string>& answer, const std::string& reason,
               double start_ms);
// A "C" line as a card button; none below 10 fields.
std::optional<CardButton> card_button(const std::string& line);

// The event router: true lets the event go on to PowerPoint.
bool on_event(const plvmac_event& e);
// Pointer bits of an overlay pointer request.
int pointer_bits(const plvmac_event& e);
bool ov_pointer(const plvmac_event& e);
bool ov_right_press(const plvmac_event& e, double wx, double wy);
bool ov_key(const plvmac_event& e);
void ov_cancel(const std::string& reason);
// The index of the element table entry under a slide point, or -1: the
// helper's hit test names it, else the table's own smallest entry there.
long hit_element(double x, double y);
long table_element_at(double x, double y);
// The name of the chart element under a slide point as the helper's hit
// test gives it (the element table's when the helper gives none); empty for
// none. A text prompt needs the name, which the table may not hold.
std::string element_name_at(double x, double y);

// Cursors and tooltips.
void want_cursor(const std::string& name);
void keep_cursor();
void tip_hover(double wx, double wy);
void tip_for(const std::optional<std::string>& id, const std::string& tip, double wx, double wy);

// The element table filled from the helper's "G" lines: name, two
// integers and the rectangle in slide points.
struct Element {
  std::string name;
  long a = 0, b = 0;
  platform::Rect rect;
};
std::vector<Element>& elements();
void read_elements(const std::string& answer);

// Runs a card button: plain buttons are pressed; false when the card has
// no button with the id.
bool run_card_button(const std::string& id, const std::string& why);
// "press" with the button, an option (negative: none) and a value.
void press_button(const std::string& id, long option, const std::optional<std::string>& value);
// The selected chart's id and version, TAB between, as chart requests name it.
std::string id_version();
void open_menu(const std::string& key, double wx, double wy);
void close_popup(const std::string& why);

}  // namespace plvmac
