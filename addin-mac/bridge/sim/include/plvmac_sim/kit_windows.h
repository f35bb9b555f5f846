// The simulated PowerPoint's kit panels: each panel the bridge library asks
// for is a real borderless window on the X display (GLFW with OpenGL, the
// picture shown through Dear ImGui as one texture), whose pointer and keys
// go back to the library as the panel view's events. Without a display a
// panel is kept in memory only: it has a frame, a picture and its
// accessibility elements, but no window. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plvmac_sim/render.h"

struct plvmac_event;

namespace plvmac_sim::kit_windows {

using Input = int (*)(int panel, const plvmac_event* event);

// Device pixels per point (the document window's backing scale) and the
// screen's height in points, by which frames (origin bottom-left) become
// the display's window positions (origin top-left).
void set_geometry(double backing, double screen_height);

// The host table's panel entries (see plvmac/host.h).
int create(double width, double height, const std::string& title, Input input);
bool frame(int panel, double out[4]);
void set_frame(int panel, const double frame[4]);
void show(int panel);
void hide(int panel);
bool visible(int panel);
void display(int panel, const std::uint32_t* pixels, int width, int height);
void drag(int panel);
void nodes(int panel, const char* lines, int focus, int focus_changed);

// Takes the display's pending events (handing the panels' input to the
// library) and draws every shown panel once.
void pump();
// Pumps until the display has been quiet for a few rounds (at most `ms`):
// the events another program (xdotool) made have all been taken then.
void settle(double ms);

struct Info {
  std::string title;
  bool visible = false, windowed = false;
  double frame[4] = {0, 0, 0, 0};
  int width = 0, height = 0;  // the last picture's device pixels
  int at_x = -1, at_y = -1;   // where its window stands on the display, in pixels
  long displays = 0;
  std::string nodes;  // the accessibility elements, as the library gave them
  int focus = -1;
  long focus_posts = 0;
};
// Every panel made so far, in the order they were made (handle = index + 1).
std::vector<Info> panels();

// What the window shows, read back from its frame buffer; none without a
// window.
std::optional<Image> screenshot(int panel);
// The library's picture as the window should show it: over the desktop
// colour behind the panel.
std::optional<Image> picture(int panel);
inline constexpr std::uint32_t kDesktop = 0xFFD8D8D8u;

// A point of the panel's view (points from its top-left corner) on the
// display, in its pixels; none without a window.
std::optional<std::pair<int, int>> display_point(int panel, double x, double y);
// Hands the panel's view an event as its window would (for scripts that
// play the user without a display).
int deliver(int panel, int type, double x, double y, int key, unsigned mods);

// Closes every window and the display.
void shut_down();

}  // namespace plvmac_sim::kit_windows
