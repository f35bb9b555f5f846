// The platform seam of the bridge: clock, home folder and main queue. The
// Linux implementation runs queued blocks when the host drains its queue.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plvmac/host.h"

namespace plvmac::platform {

// Milliseconds of the monotonic clock (raw uptime on the Mac).
double now_ms();
// The process's home folder (the sandbox container's data folder on the Mac).
std::string home_dir();
// Queues a block for the main thread.
void queue_main(std::function<void()> block);
// Stands in for the read sources and timers of the main queue: called each
// time the host drains the queue.
void add_poller(std::function<void()> poll);
// The user's script folder of the host application ("Application Scripts"
// on the Mac); empty when it does not exist. It is never created.
std::string app_scripts_dir();
// Runs a handler of a script file with one text argument and gives back the
// handler's text result or an error code (0 when it ran). The host provides
// this: the Linux layer looks its function "plvmac_host_run_script" up in the
// host process (code -1 without one). The argument is data: no shell and no
// command line is ever built from it.
struct ScriptResult {
  std::string text;
  int code = 0;
};
ScriptResult run_script(const std::string& path, const std::string& handler,
                        const std::string& argument);
// One-shot timers of the main queue: the id of the scheduled timer (never
// 0), and its cancellation (nothing for an id that already fired).
long timer_after(double ms, std::function<void()> block);
void timer_cancel(long id);
long timers_pending();
// Drops every pending timer and every queued block (a fresh library's state).
void drop_pending();

// The host's table (AppKit on the Mac); null when the host has none.
const plvmac_host* host();
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Layer {
  Rect bounds;  // in window coordinates
  bool hidden = false;
};
int document_window();
// The application's key window; 0 when none is (or the host cannot tell).
int key_window();
std::optional<Rect> slide_view_frame();
std::vector<Layer> slide_layers();
// The document window's backing scale, 1 when it is not positive.
double backing();
bool left_button_down();
// The bundle identifier of the frontmost application ("com.microsoft.Excel");
// none when the system cannot tell. On Linux the host answers it
// ("plvmac_host_front_app") from the front process the system's screen lists.
std::optional<std::string> frontmost_app();
std::pair<double, double> pointer();
void overlay_display(const std::uint32_t* pixels, int width, int height);
void set_cursor(const char* name);
void show_tip(const std::string* text, double x, double y);
// The tag of the item chosen from a native menu (items as the host table
// gives them); none when nothing was chosen or the host shows no menus.
std::optional<long> popup_menu(const std::string& items, double x, double y);
// The five system colours when the system asks for more contrast (sRGB
// red, green, blue, alpha each; a negative red for a colour without an sRGB
// form); none when it does not, or the host cannot tell.
std::optional<std::array<double, 20>> contrast_colours();
void install_monitor(int (*handler)(const plvmac_event*));
void observe(void (*changed)(const char*));
// The system's double-click interval in milliseconds.
double double_click_ms();
// Asks PowerPoint to run a VBA macro of the add-in (the Apple event on the
// Mac), waiting for it at most `timeout_ms` when `wait`; 0 when taken,
// otherwise the error code (-1 when the host cannot send it).
long run_macro(const std::string& name, bool wait, double timeout_ms);
// One item of the application's main menu.
struct MenuItem {
  std::string title, key;
  unsigned long mods = 0;
};
// The main menu's items in depth-first order, each before its submenu.
std::vector<MenuItem> main_menu();
// Performs the action of the item at that index of `main_menu`.
bool perform_menu_item(std::size_t index);
// The accessibility labels at a window point: the element hit, its parent
// and its grandparent, as far as they exist.
std::vector<std::string> accessibility_labels(double x, double y);

// The web chart picker's view in its floating panel (WebKit on the Mac).
// `web_create` is false when the host has no web view; the callbacks are
// those of the host table.
bool web_create(double width, double height, const std::string& title,
                void (*serve)(long task, const char* url),
                void (*message)(const char* protocol, const char* json));
void web_load(const std::string& url);
void web_eval(const std::string& script,
              void (*done)(const char* result, const char* error) = nullptr);
void web_answer(long task, int status, const std::string& content_type, const std::string& body);
void web_show(const Rect& frame);
void web_hide();
bool web_visible();
void web_drag();
// The bound document window's frame (else the main window's) and the visible
// frame of its screen (else the main screen's), in screen points.
std::optional<Rect> window_frame();
std::optional<Rect> visible_frame();
// Hands a URL to the user's default browser.
bool open_url(const std::string& url);
// Shows the system colour panel (host table `colour_panel`); false when the
// host has none.
bool colour_panel(const std::optional<std::array<double, 3>>& start,
                  void (*closed)(int changed, const double rgb[3]));

// The text prompt panel (an NSPanel on the Mac): shown at `frame` (screen
// points) with its label (none without a prompt), field and buttons placed
// in panel points; the host answers later through `answer`. False when the
// host shows no prompts.
bool prompt_show(long id, const std::string& title, const std::string& prompt,
                 const std::string& text, const Rect& frame, const std::optional<Rect>& label,
                 const Rect& field, const Rect& ok, const Rect& cancel,
                 void (*answer)(long id, int accepted, const char* text));
void prompt_close(long id);

// Kit panels (an NSPanel with its view on the Mac): 0 when the host has
// none; the other calls do nothing for a panel of 0.
int kit_create(double width, double height, const std::string& title,
               int (*input)(int panel, const plvmac_event* event));
std::optional<Rect> kit_frame(int panel);
void kit_set_frame(int panel, const Rect& frame);
// The visible frame of the panel's screen, else of the main screen.
std::optional<Rect> kit_screen_frame(int panel);
void kit_show(int panel);
void kit_hide(int panel);
bool kit_visible(int panel);
void kit_display(int panel, const std::uint32_t* pixels, int width, int height);
void kit_drag(int panel);
void kit_nodes(int panel, const std::string& lines, long focus, bool focus_changed);
bool reduced_motion();

// Runs the pollers, then queued blocks, those queued meanwhile too; returns how many ran.
long run_main_queue();

}  // namespace plvmac::platform
