// Kit panels as windows: GLFW makes a borderless floating window per panel
// with its own OpenGL context and Dear ImGui context; each frame ImGui draws
// the library's picture as one texture at one texel a pixel. GLFW's pointer
// and key callbacks become the panel view's events. Frames are screen
// points with the origin at the bottom left, as on the Mac; the display's
// positions are pixels from its top left.
#include "plvmac_sim/kit_windows.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "plvmac/host.h"

namespace plvmac_sim::kit_windows {
namespace {

// One panel's whole state, kept whether or not a window could be made, so frames, pictures and
// nodes can be read back with no display. Each panel lives behind a unique_ptr, so its address
// stays put while the list grows.
struct Panel {
  std::string title;
  Input input = nullptr;
  // Left, bottom, width and height, in points.
  double frame[4] = {0, 0, 0, 0};
  bool visible = false;
  // Rows from the top down, alpha in the high byte, then red, green and blue already multiplied by
  // alpha.
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  long displays = 0;
  std::string nodes;
  int focus = -1;
  long focus_posts = 0;
  // The window, when there is a display.
  GLFWwindow* window = nullptr;
  ImGuiContext* imgui = nullptr;
  GLuint texture = 0;
  bool stale = true;  // the texture lags the picture
  // Size of the picture last uploaded; it differs from width and height between a display of a new
  // size and the next draw.
  int tex_w = 0, tex_h = 0;
  // The pointer's last place in the window, as its events told it.
  double pointer_x = 0, pointer_y = 0;
  // A drag of the panel by its title strip: the pointer's place in the
  // window when it began; a drag swallows its release.
  bool dragging = false;
  double grab_x = 0, grab_y = 0;
};

struct Windows {
  std::vector<std::unique_ptr<Panel>> panels;
  double backing = 1, screen_h = 900;
  int display = 0;    // 0 not tried, 1 open, -1 none
  long activity = 0;  // callbacks run, to tell when the display is quiet
};
// Made on first use and shared by all the functions here. There is no lock: GLFW wants its window
// and event calls on the main thread, so these belong there too.
Windows& all() {
  static Windows w;
  return w;
}

// Handles are places in the list counted from 1, so 0, negative numbers and numbers past the end
// give null. Panels are not taken out one by one, so a handle holds until shut_down clears the
// list.
Panel* panel_of(int handle) {
  auto& p = all().panels;
  return handle >= 1 && handle <= static_cast<int>(p.size())
             ? p[static_cast<std::size_t>(handle) - 1].get()
             : nullptr;
}

// An unknown window gives 0, which panel_of turns into null. A callback that ran before create had
// added its panel would end that way and be ignored.
int handle_of(GLFWwindow* w) {
  auto& p = all().panels;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i]->window == w) return static_cast<int>(i) + 1;
  return 0;
}

bool have_display() {
  Windows& w = all();
  // glfwInit is tried once. A failure is kept as -1, so later panels are made without windows and
  // without another try; shut_down puts the 0 back.
  if (w.display == 0) {
    glfwSetErrorCallback([](int, const char*) {});
    w.display = glfwInit() == GLFW_TRUE ? 1 : -1;
  }
  return w.display == 1;
}

// The display's top-left pixel position and pixel size of a frame.
void placement(const double f[4], int out[4]) {
  // Subtracting the height as well turns the frame's bottom edge into its top. With backing 2 and
  // a screen 900 high, the frame 100, 200, 300, 150 lands at 200, (900 - 200 - 150) * 2 = 1100 and
  // is 600 by 300 pixels.
  const double b = all().backing;
  out[0] = static_cast<int>(std::lround(f[0] * b));
  out[1] = static_cast<int>(std::lround((all().screen_h - f[1] - f[3]) * b));
  // GLFW takes no window with a side of zero, so a flat frame still gets one pixel.
  out[2] = std::max(1, static_cast<int>(std::lround(f[2] * b)));
  out[3] = std::max(1, static_cast<int>(std::lround(f[3] * b)));
}

void place_window(Panel& p) {
  if (!p.window) return;
  int at[4];
  placement(p.frame, at);
  glfwSetWindowSize(p.window, at[2], at[3]);
  // When GLFW reports this move, on_moved writes the frame's origin back from whole pixels: at
  // backing 1 an x of 10.4 can read as 10 afterwards.
  glfwSetWindowPos(p.window, at[0], at[1]);
}

// The window was moved (by a drag, or by the window manager): the frame
// follows where it stands.
void on_moved(GLFWwindow* w, int x, int y) {
  ++all().activity;
  Panel* p = panel_of(handle_of(w));
  if (!p) return;
  const double b = all().backing;
  p->frame[0] = x / b;
  // The inverse of placement: a top of 1100 at backing 2, with height 150 and a screen 900 high,
  // gives 900 - 550 - 150 = 200.
  p->frame[1] = all().screen_h - y / b - p->frame[3];
}

unsigned mods_of(int glfw_mods) {
  unsigned m = 0;
  if (glfw_mods & GLFW_MOD_SHIFT) m |= PLVMAC_SHIFT;
  if (glfw_mods & GLFW_MOD_CONTROL) m |= PLVMAC_CONTROL;
  if (glfw_mods & GLFW_MOD_ALT) m |= PLVMAC_OPTION;
  if (glfw_mods & GLFW_MOD_SUPER) m |= PLVMAC_COMMAND;
  return m;
}

// The Mac's virtual key codes of the keys a panel knows; 0xFFFF for others.
int mac_key(int key) {
  switch (key) {
    case GLFW_KEY_TAB:
      return 48;
    case GLFW_KEY_ENTER:
      return 36;
    case GLFW_KEY_KP_ENTER:
      return 76;
    case GLFW_KEY_SPACE:
      return 49;
    case GLFW_KEY_ESCAPE:
      return 53;
    case GLFW_KEY_UP:
      return 126;
    case GLFW_KEY_DOWN:
      return 125;
    case GLFW_KEY_LEFT:
      return 123;
    case GLFW_KEY_RIGHT:
      return 124;
    // 0 is a real key code, so an unknown key cannot be told by zero and needs a value of its own.
    case GLFW_KEY_A:
      return 0;
    default:
      return 0xFFFF;
  }
}

// The one way into the library's view, for GLFW's callbacks and for deliver. The callbacks pass
// points from the window's top left, pixels divided by backing. The result is the view's answer,
// or 0 when the panel has no input function.
int send_event(Panel& p, int handle, int type, double x, double y, int key, unsigned mods) {
  if (!p.input) return 0;
  plvmac_event e{};
  e.type = type;
  // Handle 3 goes out as window -3, while the input function gets the plain 3 as its first
  // argument.
  e.window = -handle;
  e.x = x;
  e.y = y;
  e.key = key;
  e.mods = mods;
  // The count is fixed, so a double click arrives as two single ones.
  e.clicks = 1;
  return p.input(handle, &e);
}

void on_cursor(GLFWwindow* w, double x, double y) {
  ++all().activity;
  const int handle = handle_of(w);
  Panel* p = panel_of(handle);
  if (!p) return;
  const double b = all().backing;
  if (p->dragging) {
    // Where the pointer is now and where the window is now, both asked of
    // the display at once: events queued before the last move would
    // otherwise move the window again by the same distance.
    int wx = 0, wy = 0;
    double cx = 0, cy = 0;
    glfwGetWindowPos(w, &wx, &wy);
    glfwGetCursorPos(w, &cx, &cy);
    // Keeps the grabbed spot under the pointer: grabbed at 40, 10 with the pointer now at 55, 12,
    // a window at 300, 200 moves to 315, 202.
    glfwSetWindowPos(w, wx + static_cast<int>(std::lround(cx - p->grab_x)),
                     wy + static_cast<int>(std::lround(cy - p->grab_y)));
    // The view hears nothing during a drag. The stored pointer keeps the grab's place, which is
    // where the pointer is again once the window has caught up.
    return;
  }
  p->pointer_x = x;
  p->pointer_y = y;
  // The cursor callback does not say which buttons are down, so the state is asked for to tell a
  // drag from a plain move.
  const bool held = glfwGetMouseButton(w, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
  (void)send_event(*p, handle, held ? PLVMAC_LEFT_DRAGGED : PLVMAC_MOUSE_MOVED, x / b, y / b, 0, 0);
}

void on_enter(GLFWwindow* w, int entered) {
  ++all().activity;
  const int handle = handle_of(w);
  Panel* p = panel_of(handle);
  if (p && !entered) (void)send_event(*p, handle, PLVMAC_MOUSE_EXITED, -1, -1, 0, 0);
}

void on_button(GLFWwindow* w, int button, int action, int mods) {
  ++all().activity;
  const int handle = handle_of(w);
  Panel* p = panel_of(handle);
  if (!p || button != GLFW_MOUSE_BUTTON_LEFT) return;
  // GLFW's button callback carries no place, so the last one on_cursor stored is used; it is 0, 0
  // until the pointer has first moved.
  const double x = p->pointer_x, y = p->pointer_y;
  const double b = all().backing;
  if (action == GLFW_PRESS) {
    (void)send_event(*p, handle, PLVMAC_LEFT_DOWN, x / b, y / b, 0, mods_of(mods));
    return;
  }
  // Cleared at each left release, so that the next cursor move goes to the view again instead of
  // moving the window.
  const bool dragged = p->dragging;
  p->dragging = false;
  // The window drag keeps the release, as AppKit's does.
  if (!dragged) (void)send_event(*p, handle, PLVMAC_LEFT_UP, x / b, y / b, 0, mods_of(mods));
}

void on_key(GLFWwindow* w, int key, int, int action, int mods) {
  ++all().activity;
  // Auto-repeat is neither press nor release and passes here, so a held key sends key down again
  // and again.
  if (action == GLFW_RELEASE) return;
  const int handle = handle_of(w);
  if (Panel* p = panel_of(handle))
    (void)send_event(*p, handle, PLVMAC_KEY_DOWN, 0, 0, mac_key(key), mods_of(mods));
}

// Leaves window null when there is no display or GLFW refuses, and the panel then works as state
// alone. The callers therefore test window before any GLFW call.
void make_window(Panel& p) {
  if (!have_display()) return;
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  glfwWindowHint(GLFW_FLOATING, GLFW_TRUE);
  // Stays hidden until show has placed it, which also keeps a panel that is only created off the
  // screen.
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
  int at[4];
  placement(p.frame, at);
  p.window = glfwCreateWindow(at[2], at[3], p.title.c_str(), nullptr, nullptr);
  if (!p.window) return;
  glfwMakeContextCurrent(p.window);
  // No wait for the screen's refresh: pump swaps every visible panel in turn, and the waits would
  // add up.
  glfwSwapInterval(0);
  // The backends' Init calls work on ImGui's current context, so the new one is set first and the
  // caller's put back after.
  ImGuiContext* before = ImGui::GetCurrentContext();
  p.imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(p.imgui);
  ImGui::GetIO().IniFilename = nullptr;
  // Our own callbacks: the input belongs to the library's view, and
  // ImGui's would read whichever context is current.
  ImGui_ImplGlfw_InitForOpenGL(p.window, false);
  ImGui_ImplOpenGL3_Init("#version 330");
  ImGui::SetCurrentContext(before);
  glfwSetCursorPosCallback(p.window, on_cursor);
  glfwSetCursorEnterCallback(p.window, on_enter);
  glfwSetMouseButtonCallback(p.window, on_button);
  glfwSetKeyCallback(p.window, on_key);
  glfwSetWindowPosCallback(p.window, on_moved);
}

// The picture over the desktop colour, as opaque RGBA bytes.
std::vector<std::uint8_t> rgba_over_desktop(const Panel& p) {
  std::vector<std::uint8_t> out(p.px.size() * 4);
  for (std::size_t i = 0; i < p.px.size(); ++i) {
    const std::uint32_t c = p.px[i];
    // The pixel's colour already carries its alpha, so only the desktop is scaled. Alpha 128 gives
    // keep 127; red 100 over a desktop red of 50 would give 100 + 50 * 127 / 255 = 124.
    const std::uint32_t keep = 255 - (c >> 24);
    for (int ch = 0; ch < 3; ++ch) {
      const int shift = 16 - 8 * ch;  // red, green, blue
      const std::uint32_t v = ((c >> shift) & 0xFF) + ((kDesktop >> shift) & 0xFF) * keep / 255;
      // A colour larger than its alpha can pass 255; the clamp stops the byte from wrapping round
      // to a dark value.
      out[i * 4 + static_cast<std::size_t>(ch)] = static_cast<std::uint8_t>(std::min(v, 255u));
    }
    out[i * 4 + 3] = 255;
  }
  return out;
}

// One frame of the window into its back buffer.
void draw(Panel& p) {
  // Needs a window. Its context stays current on return, and show, pump and screenshot rely on
  // that when they swap or read the back buffer.
  glfwMakeContextCurrent(p.window);
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(p.imgui);
  if (p.stale && p.width > 0 && p.height > 0) {
    const auto bytes = rgba_over_desktop(p);
    if (!p.texture) glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    // Only one level is uploaded, so the filter must not ask for mipmaps; nearest also keeps each
    // texel exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Four bytes a pixel make every row a multiple of 4, so the rows are read without gaps at any
    // width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 bytes.data());
    p.tex_w = p.width;
    p.tex_h = p.height;
    p.stale = false;
  }
  // Both backends go before ImGui::NewFrame; the GLFW one fills in DisplaySize, which sizes the
  // ImGui window below.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoInputs);
  // Before the first display there is no texture, and the window shows the desktop colour alone.
  if (p.texture)
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(p.texture)),
                 ImVec2(static_cast<float>(p.tex_w), static_cast<float>(p.tex_h)));
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::Render();
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(p.window, &fw, &fh);
  glViewport(0, 0, fw, fh);
  glClearColor(((kDesktop >> 16) & 0xFF) / 255.0f, ((kDesktop >> 8) & 0xFF) / 255.0f,
               (kDesktop & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  ImGui::SetCurrentContext(before);
}

}  // namespace

// Windows already placed stay where they are until the next set_frame or show. A backing of zero
// or less becomes 1, because the pointer and move callbacks divide by it.
void set_geometry(double backing, double screen_height) {
  all().backing = backing > 0 ? backing : 1;
  all().screen_h = screen_height;
}

int create(double width, double height, const std::string& title, Input input) {
  auto p = std::make_unique<Panel>();
  p->title = title;
  p->input = input;
  p->frame[2] = width;
  p->frame[3] = height;
  make_window(*p);
  all().panels.push_back(std::move(p));
  return static_cast<int>(all().panels.size());
}

bool frame(int handle, double out[4]) {
  Panel* p = panel_of(handle);
  if (!p) return false;
  std::copy(p->frame, p->frame + 4, out);
  return true;
}

void set_frame(int handle, const double f[4]) {
  Panel* p = panel_of(handle);
  if (!p) return;
  std::copy(f, f + 4, p->frame);
  place_window(*p);
}

void show(int handle) {
  Panel* p = panel_of(handle);
  if (!p) return;
  p->visible = true;
  if (!p->window) return;
  // Placed again because set_geometry may have changed the scale since the frame was set.
  place_window(*p);
  glfwShowWindow(p->window);
  glfwFocusWindow(p->window);
  draw(*p);
  glfwSwapBuffers(p->window);
}

void hide(int handle) {
  Panel* p = panel_of(handle);
  if (!p) return;
  p->visible = false;
  // A hidden window may not get the release that would end the drag.
  p->dragging = false;
  if (p->window) glfwHideWindow(p->window);
}

bool visible(int handle) {
  const Panel* p = panel_of(handle);
  return p && p->visible;
}

void display(int handle, const std::uint32_t* pixels, int width, int height) {
  Panel* p = panel_of(handle);
  if (!p || !pixels || width <= 0 || height <= 0) return;
  // The pixels are copied, so the caller's buffer is not needed after the call. The sides are
  // widened before multiplying, so the product cannot overflow an int.
  p->px.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  p->width = width;
  p->height = height;
  // Only marks the picture; the upload waits for the next draw, so several displays between two
  // pumps cost one.
  p->stale = true;
  ++p->displays;
}

void drag(int handle) {
  Panel* p = panel_of(handle);
  if (!p || !p->window) return;
  // From here on_cursor moves the window, until the left button's release or hide.
  p->grab_x = p->pointer_x;
  p->grab_y = p->pointer_y;
  p->dragging = true;
}

void nodes(int handle, const char* lines, int focus, int focus_changed) {
  Panel* p = panel_of(handle);
  if (!p) return;
  p->nodes = lines ? lines : "";
  p->focus = focus;
  if (focus_changed) ++p->focus_posts;
}

void pump() {
  // Reads the state without have_display, so pumping alone does not open a display.
  if (all().display != 1) return;
  // The callbacks run inside this call, so a picture the view displays in answer is drawn in the
  // same pump.
  glfwPollEvents();
  for (auto& p : all().panels) {
    if (!p->window || !p->visible) continue;
    draw(*p);
    glfwSwapBuffers(p->window);
  }
}

void settle(double ms) {
  if (all().display != 1) return;
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  // Five pumps in a row without a callback count as quiet. Each is followed by a 10 ms sleep, so a
  // quiet display takes about 50 ms; the limit is tested only between rounds.
  int quiet = 0;
  while (quiet < 5 && std::chrono::steady_clock::now() < until) {
    const long before = all().activity;
    pump();
    quiet = all().activity == before ? quiet + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::vector<Info> panels() {
  std::vector<Info> out;
  for (const auto& p : all().panels) {
    Info i;
    i.title = p->title;
    i.visible = p->visible;
    i.windowed = p->window != nullptr;
    std::copy(p->frame, p->frame + 4, i.frame);
    i.width = p->width;
    i.height = p->height;
    // Asked of the display, not worked out from the frame, so it shows where the window really
    // went.
    if (p->window) glfwGetWindowPos(p->window, &i.at_x, &i.at_y);
    i.displays = p->displays;
    i.nodes = p->nodes;
    i.focus = p->focus;
    i.focus_posts = p->focus_posts;
    out.push_back(std::move(i));
  }
  return out;
}

std::optional<Image> screenshot(int handle) {
  Panel* p = panel_of(handle);
  if (!p || !p->window || !p->visible) return std::nullopt;
  draw(*p);
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(p->window, &fw, &fh);
  if (fw <= 0 || fh <= 0 || fw > kMaxSide || fh > kMaxSide) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Read before the swap, since the back buffer's contents are undefined after it.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, fw, fh, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  glfwSwapBuffers(p->window);
  Image img;
  img.width = fw;
  img.height = fh;
  img.px.resize(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh));
  // OpenGL's rows run from the bottom up.
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) {
      // In a picture 100 high, row 0 comes from row 99 of the bytes read.
      const std::uint8_t* c =
          &bytes[(static_cast<std::size_t>(fh - 1 - y) * static_cast<std::size_t>(fw) +
                  static_cast<std::size_t>(x)) *
                 4];
      img.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(fw) +
             static_cast<std::size_t>(x)] =
          0xFF000000u | (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
    }
  return img;
}

// Needs no display: the library's pixels are blended over the same desktop colour that draw uses,
// so the result can be set beside a screenshot.
std::optional<Image> picture(int handle) {
  const Panel* p = panel_of(handle);
  if (!p || p->width <= 0 || p->height <= 0) return std::nullopt;
  const auto bytes = rgba_over_desktop(*p);
  Image img;
  img.width = p->width;
  img.height = p->height;
  img.px.resize(p->px.size());
  for (std::size_t i = 0; i < p->px.size(); ++i)
    img.px[i] = 0xFF000000u | (std::uint32_t{bytes[i * 4]} << 16) |
                (std::uint32_t{bytes[i * 4 + 1]} << 8) | bytes[i * 4 + 2];
  return img;
}

std::optional<std::pair<int, int>> display_point(int handle, double x, double y) {
  Panel* p = panel_of(handle);
  if (!p || !p->window) return std::nullopt;
  int wx = 0, wy = 0;
  glfwGetWindowPos(p->window, &wx, &wy);
  const double b = all().backing;
  // At backing 2, the point 10, 5 of a window at 200, 1100 is the pixel 220, 1110.
  return std::pair{wx + static_cast<int>(std::lround(x * b)),
                   wy + static_cast<int>(std::lround(y * b))};
}

// Goes past GLFW, so the stored pointer place and the activity count stay as they were.
int deliver(int handle, int type, double x, double y, int key, unsigned mods) {
  Panel* p = panel_of(handle);
  return p ? send_event(*p, handle, type, x, y, key, mods) : 0;
}

void shut_down() {
  for (auto& p : all().panels) {
    if (!p->window) continue;
    // Textures and the renderer's objects belong to this window's context, so it must be current
    // and they must go before the window does. The backends also need their ImGui context, so that
    // is destroyed after them.
    glfwMakeContextCurrent(p->window);
    ImGui::SetCurrentContext(p->imgui);
    if (p->texture) glDeleteTextures(1, &p->texture);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(p->imgui);
    glfwDestroyWindow(p->window);
  }
  all().panels.clear();
  if (all().display == 1) glfwTerminate();
  // Back to not tried, so a later create may open the display again; its handles start from 1.
  all().display = 0;
}

}  // namespace plvmac_sim::kit_windows
