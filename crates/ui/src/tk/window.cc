// The desktop window: GLFW for the window and its input, the library's OpenGL 3 renderer
// for drawing, glReadPixels for screenshots. A window opened to draw before its GPU context
// has a window of GLFW's without a context, draws on the CPU and puts the pictures on it
// until the context made on another thread is ready, then takes that context.

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
// GLFW's X11 accessor, declared here: its header brings in Xlib, whose macros (None, Status)
// collide with our own names. An X window id is an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);
extern "C" void* glfwGetX11Display(void);
#include <backends/imgui_impl_opengl3.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "tk/glx_context.h"
#include "tk/soft_raster.h"
#include "tk/x11_move.h"
#include "tk/x11_present.h"

#include "cellwright_ui/tk_window.h"
#include "plv_base/utf8.h"
#include "tk/impl.h"

namespace cellwright_ui::tk {

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* b = static_cast<const std::uint8_t*>(data);
        o->insert(o->end(), b, b + size);
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::optional<Image> decode_png(const std::vector<std::uint8_t>& bytes) {
  int w = 0, h = 0, n = 0;
  if (bytes.empty() || bytes.size() > (1u << 30)) return std::nullopt;
  unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  Image img{w, h, std::vector<std::uint8_t>(px, px + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(px);
  return img;
}

namespace {

Key key_of(int k) {
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
  if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_0));
  }
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
  }
  switch (k) {
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
      return Key::Enter;
    case GLFW_KEY_ESCAPE:
      return Key::Escape;
    case GLFW_KEY_EQUAL:
      return Key::Equals;
    case GLFW_KEY_MINUS:
      return Key::Minus;
    case GLFW_KEY_KP_ADD:
      return Key::Plus;
    case GLFW_KEY_KP_SUBTRACT:
      return Key::Minus;
    case GLFW_KEY_COMMA:
      return Key::Comma;
    case GLFW_KEY_PERIOD:
      return Key::Period;
    case GLFW_KEY_SEMICOLON:
      return Key::Semicolon;
    case GLFW_KEY_APOSTROPHE:
      return Key::Quote;
    case GLFW_KEY_GRAVE_ACCENT:
      return Key::Backtick;
    case GLFW_KEY_LEFT_SHIFT: return Key::LeftShift;
    case GLFW_KEY_RIGHT_SHIFT: return Key::RightShift;
    case GLFW_KEY_LEFT_CONTROL: return Key::LeftCtrl;
    case GLFW_KEY_RIGHT_CONTROL: return Key::RightCtrl;
    case GLFW_KEY_LEFT_ALT: return Key::LeftAlt;
    case GLFW_KEY_RIGHT_ALT: return Key::RightAlt;
    case GLFW_KEY_LEFT_SUPER: return Key::LeftSuper;
    case GLFW_KEY_RIGHT_SUPER: return Key::RightSuper;
    default:
      return Key::None;
  }
}

Modifiers mods_of(int m) {
  return {(m & GLFW_MOD_CONTROL) != 0, (m & GLFW_MOD_SHIFT) != 0, (m & GLFW_MOD_ALT) != 0,
          (m & GLFW_MOD_SUPER) != 0};
}

// The shapes GLFW lacks, drawn as 17 by 17 pictures: white with a black edge, hot spot in
// the middle.
GLFWcursor* drawn_cursor(Cursor c) {
  constexpr int n = 17, mid = 8;
  auto inside = [c](int x, int y) {
    const int dx = x - mid, dy = y - mid;
    switch (c) {
      case Cursor::Cell:  // a thick plus
        return (std::abs(dx) <= 2 && std::abs(dy) <= 6) || (std::abs(dy) <= 2 && std::abs(dx) <= 6);
      case Cursor::Move:  // four arrow heads on a cross
        return (std::abs(dx) <= 1 && std::abs(dy) <= 7) ||
               (std::abs(dy) <= 1 && std::abs(dx) <= 7) ||
               (std::abs(dy) >= 4 && std::abs(dy) <= 7 && std::abs(dx) <= 8 - std::abs(dy)) ||
               (std::abs(dx) >= 4 && std::abs(dx) <= 7 && std::abs(dy) <= 8 - std::abs(dx));
      default: {  // north-west to south-east: a diagonal with a head at each end
        const bool shaft = std::abs(dx - dy) <= 1 && std::abs(dx) <= 7;
        const bool head = (dx <= -4 && dy <= -4 && (dx == -7 || dy == -7)) ||
                          (dx >= 4 && dy >= 4 && (dx == 7 || dy == 7));
        return shaft || head;
      }
    }
  };
  std::vector<unsigned char> px(n * n * 4, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      bool edge = false;
      for (int oy = -1; oy <= 1 && !edge; ++oy)
        for (int ox = -1; ox <= 1 && !edge; ++ox) edge = inside(x + ox, y + oy);
      unsigned char* p = &px[(y * n + x) * 4];
      if (inside(x, y)) {
        p[0] = p[1] = p[2] = p[3] = 255;
      } else if (edge) {
        p[3] = 255;
      }
    }
  }
  GLFWimage image{n, n, px.data()};
  return glfwCreateCursor(&image, mid, mid);
}

}  // namespace

struct Window::Impl {
  GLFWwindow* win = nullptr;
  Context ctx;
  // The shapes made so far, one per kind, and the one shown.
  std::map<Cursor, GLFWcursor*> cursors;
  Cursor shown = Cursor::Arrow;
  std::vector<Event> events;
  bool gl_ready = false;
  std::string clip_keep;
  std::vector<std::string> dropped;
  // The pointer's place in window pixels as the last move event gave it.
  std::optional<std::pair<double, double>> last_cursor;
  // The atlases' textures by the names the context gave the atlases.
  std::map<std::uintptr_t, unsigned> textures;

  Options options;
  std::string title;
  // While frames are drawn on the CPU: where they go, and the last one, put again when the
  // window system asks for the window's content (a map, an uncovering).
  std::unique_ptr<x11::Presenter> presenter;
  soft::Canvas canvas;
  // The context made on its own thread; once taken, the one frames are drawn with. It is
  // started once two frames are on the window: loading the driver holds the dynamic loader's
  // lock for tens of milliseconds and keeps the X server busy, and the first frames' work (a
  // thread the host starts as it takes its first open, the first frame's map and the window
  // manager's answer) would wait for it.
  std::unique_ptr<glx::LateContext> late;
  int cpu_frames = 0;

  bool make_window(bool with_gl, bool visible);
  void install_callbacks();
  bool start_gl_renderer();
  void take_gpu_when_ready();
  void draw_on_cpu();
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

std::variant<std::unique_ptr<Window>, std::string> Window::open(const std::string& title, int width,
                                                                 int height) {
  Options o;
  o.title = title;
  o.width = width;
  o.height = height;
  return open(o);
}

namespace {

std::string no_context_text(bool gles) {
  return gles ? "no window: OpenGL ES 3 is not available"
              : "no window: OpenGL 3.3 is not available";
}

}  // namespace

// The GLFW window of the options, with an OpenGL context (current on return) or none.
bool Window::Impl::make_window(bool with_gl, bool visible) {
  const float ppp = options.pixels_per_point > 0 ? options.pixels_per_point : 1;
  const int width = static_cast<int>(options.width * ppp);
  const int height = static_cast<int>(options.height * ppp);
  glfwDefaultWindowHints();
  if (!with_gl) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  } else if (options.gles) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  }
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DOUBLEBUFFER, GLFW_TRUE);
  if (!options.app_id.empty()) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  }
  win = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
  if (!win) return false;
  if (options.min_width > 0 && options.min_height > 0)
    glfwSetWindowSizeLimits(win, static_cast<int>(options.min_width * ppp),
                            static_cast<int>(options.min_height * ppp), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
  if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
    GLFWimage icon{options.icon->width, options.icon->height, const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(win, 1, &icon);
  }
  if (with_gl) {
    glfwMakeContextCurrent(win);
    glfwSwapInterval(0);
  }
  install_callbacks();
  return true;
}

bool Window::Impl::start_gl_renderer() {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.impl().gui);
  // The CPU's drawing honours vertex offsets; the renderer says for itself whether it does.
  ImGui::GetIO().BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  gl_ready = ImGui_ImplOpenGL3_Init(options.gles ? "#version 300 es" : "#version 330");
  ImGui::SetCurrentContext(prev ? prev : ctx.impl().gui);
  return gl_ready;
}

void Window::Impl::install_callbacks() {
  glfwSetWindowUserPointer(win, this);
  glfwSetCursorPosCallback(win, [](GLFWwindow* gw, double x, double y) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    const float z = m->ctx.zoom_factor();
    m->last_cursor = {x, y};
    m->events.push_back(Event::moved({static_cast<float>(x) / z, static_cast<float>(y) / z}));
  });
  glfwSetMouseButtonCallback(win, [](GLFWwindow* gw, int b, int action, int mods) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    // Where the pointer was when the button changed: the last move the window system
    // reported before it. Asking the server instead gives where the pointer is now, so a
    // quick drag whose moves are already queued would press at its end.
    double x = 0, y = 0;
    if (m->last_cursor) {
      std::tie(x, y) = *m->last_cursor;
    } else {
      glfwGetCursorPos(gw, &x, &y);
    }
    const float z = m->ctx.zoom_factor();
    const Vec2 p{static_cast<float>(x) / z, static_cast<float>(y) / z};
    const Button btn = b == GLFW_MOUSE_BUTTON_RIGHT ? Button::Secondary
                       : b == GLFW_MOUSE_BUTTON_MIDDLE ? Button::Middle
                                                       : Button::Primary;
    Event e = action == GLFW_PRESS ? Event::press(p, btn) : Event::release(p, btn);
    e.mods = mods_of(mods);
    e.at_ms = m->ctx.now_ms();
    m->events.push_back(std::move(e));
  });
  glfwSetScrollCallback(win, [](GLFWwindow* gw, double dx, double dy) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    m->events.push_back(Event::scroll({static_cast<float>(dx), static_cast<float>(dy)}));
  });
  glfwSetKeyCallback(win, [](GLFWwindow* gw, int key, int, int action, int mods) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    const Key k = key_of(key);
    if (k == Key::None) return;
    // X11 reports the modifiers as they were before the event; a modifier key's own event
    // carries them as they are after it, so the release of Ctrl leaves no Ctrl behind.
    const int own = key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT ? GLFW_MOD_SHIFT
                    : key == GLFW_KEY_LEFT_CONTROL || key == GLFW_KEY_RIGHT_CONTROL
                        ? GLFW_MOD_CONTROL
                    : key == GLFW_KEY_LEFT_ALT || key == GLFW_KEY_RIGHT_ALT ? GLFW_MOD_ALT
                    : key == GLFW_KEY_LEFT_SUPER || key == GLFW_KEY_RIGHT_SUPER ? GLFW_MOD_SUPER
                                                                                 : 0;
    if (own != 0) mods = action == GLFW_RELEASE ? (mods & ~own) : (mods | own);
    if (action == GLFW_PRESS) m->events.push_back(Event::key_down(k, mods_of(mods)));
    if (action == GLFW_REPEAT) {
      m->events.push_back(Event::key_up(k, mods_of(mods)));
      Event again = Event::key_down(k, mods_of(mods));
      again.repeat = true;
      m->events.push_back(again);
    }
    if (action == GLFW_RELEASE) m->events.push_back(Event::key_up(k, mods_of(mods)));
  });
  glfwSetCharCallback(win, [](GLFWwindow* gw, unsigned int c) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    std::string s = plv_base::utf8::encode(static_cast<char32_t>(c));
    m->events.push_back(Event::typed(std::move(s)));
  });
  glfwSetWindowFocusCallback(win, [](GLFWwindow* gw, int focused) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    m->events.push_back(Event::focus(focused != 0));
  });
  glfwSetDropCallback(win, [](GLFWwindow* gw, int count, const char** paths) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    for (int i = 0; i < count; ++i) m->dropped.emplace_back(paths[i] ? paths[i] : "");
  });
  glfwSetCursorEnterCallback(win, [](GLFWwindow* gw, int entered) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    if (!entered) m->events.push_back(Event::gone());
  });
  glfwSetWindowRefreshCallback(win, [](GLFWwindow* gw) {
    auto* m = static_cast<Impl*>(glfwGetWindowUserPointer(gw));
    if (m->presenter && !m->canvas.pixels.empty())
      m->presenter->put(m->canvas.pixels.data(), m->canvas.width, m->canvas.height);
  });
}

std::variant<std::unique_ptr<Window>, std::string> Window::open(const Options& options) {
  const float ppp = options.pixels_per_point > 0 ? options.pixels_per_point : 1;
  glfwSetErrorCallback(nullptr);
  if (!glfwInit()) return std::string("no display: the window system could not start");
  std::unique_ptr<Window> w(new Window());
  Impl& m = *w->impl_;
  m.options = options;
  m.title = options.title;
  m.ctx.set_pixels_per_point(ppp);
  m.ctx.set_zoom_factor(ppp);
  m.ctx.set_waker([] { glfwPostEmptyEvent(); });
  if (options.draw_before_gpu && m.make_window(false, options.visible)) {
    m.presenter = x11::Presenter::open(glfwGetX11Window(m.win));
    if (m.presenter) {
      if (!options.gles) {
        ImGuiContext* prev = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(m.ctx.impl().gui);
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        ImGui::SetCurrentContext(prev ? prev : m.ctx.impl().gui);
      }
      return w;
    }
    // A visual the CPU's pictures do not fit: the window waits for its context instead.
    glfwDestroyWindow(m.win);
    m.win = nullptr;
  }
  if (!m.make_window(true, options.visible)) return no_context_text(options.gles);
  if (!m.start_gl_renderer()) return std::string("no window: the OpenGL renderer could not start");
  return w;
}

Window::~Window() {
  if (impl_->win) {
    // The renderer's objects go with the context they were made in: GLFW's, or the one made
    // on its own thread once it was taken. A context never taken had none.
    if (!impl_->late) glfwMakeContextCurrent(impl_->win);
    ImGuiContext* prev = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(impl_->ctx.impl().gui);
    if (impl_->gl_ready) ImGui_ImplOpenGL3_Shutdown();
    for (auto& [name, t] : impl_->textures) {
      const GLuint id = t;
      glDeleteTextures(1, &id);
    }
    ImGui::SetCurrentContext(prev);
    // It draws into the window: it goes first.
    impl_->late.reset();
    impl_->presenter.reset();
    for (auto& [kind, made] : impl_->cursors)
      if (made) glfwDestroyCursor(made);
    glfwDestroyWindow(impl_->win);
  }
}

Context& Window::ctx() { return impl_->ctx; }

std::vector<Event> Window::poll(double timeout_ms) {
  if (timeout_ms > 0) {
    glfwWaitEventsTimeout(timeout_ms / 1000.0);
  } else {
    glfwPollEvents();
  }
  std::vector<Event> out;
  out.swap(impl_->events);
  return out;
}

Vec2 Window::size() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(impl_->win, &w, &h);
  const float z = impl_->ctx.zoom_factor();
  return {w / z, h / z};
}

bool Window::should_close() const { return glfwWindowShouldClose(impl_->win); }
void Window::request_close() { glfwSetWindowShouldClose(impl_->win, GLFW_TRUE); }
void Window::cancel_close() { glfwSetWindowShouldClose(impl_->win, GLFW_FALSE); }
void Window::focus() {
  glfwShowWindow(impl_->win);
  glfwFocusWindow(impl_->win);
}
void Window::set_size(float width, float height) {
  const float z = impl_->ctx.zoom_factor();
  glfwSetWindowSize(impl_->win, static_cast<int>(width * z), static_cast<int>(height * z));
}
void Window::set_visible(bool on) {
  if (on) {
    glfwShowWindow(impl_->win);
  } else {
    glfwHideWindow(impl_->win);
  }
}
void Window::set_outer_position(float x, float y) {
  // GLFW places the content area; the frame's edges lie outside it.
  int left = 0, top = 0, right = 0, bottom = 0;
  glfwGetWindowFrameSize(impl_->win, &left, &top, &right, &bottom);
  const float z = impl_->ctx.pixels_per_point();
  glfwSetWindowPos(impl_->win, static_cast<int>(std::lround(x * z)) + left,
                   static_cast<int>(std::lround(y * z)) + top);
}
void Window::set_floating(bool on) {
  glfwSetWindowAttrib(impl_->win, GLFW_FLOATING, on ? GLFW_TRUE : GLFW_FALSE);
}
std::optional<Rect> Window::inner_rect() const {
  int x = 0, y = 0, w = 0, h = 0;
  glfwGetWindowPos(impl_->win, &x, &y);
  glfwGetWindowSize(impl_->win, &w, &h);
  if (w <= 0 || h <= 0) return std::nullopt;
  const float z = impl_->ctx.pixels_per_point();
  return Rect{x / z, y / z, (x + w) / z, (y + h) / z};
}
std::optional<Rect> Window::outer_rect() const {
  auto inner = inner_rect();
  if (!inner) return std::nullopt;
  int left = 0, top = 0, right = 0, bottom = 0;
  glfwGetWindowFrameSize(impl_->win, &left, &top, &right, &bottom);
  const float z = impl_->ctx.pixels_per_point();
  return Rect{inner->left - left / z, inner->top - top / z, inner->right + right / z, inner->bottom + bottom / z};
}
bool Window::focused() const { return glfwGetWindowAttrib(impl_->win, GLFW_FOCUSED) != 0; }
bool Window::maximized() const {
  return glfwGetWindowAttrib(impl_->win, GLFW_MAXIMIZED) == GLFW_TRUE;
}
bool Window::has_native_handle() const { return glfwGetX11Window(impl_->win) != 0; }
std::uint64_t Window::native_window() const { return glfwGetX11Window(impl_->win); }
void Window::apply(const std::vector<WindowCommand>& commands) {
  for (const auto& c : commands) {
    switch (c.kind) {
      case WindowCommand::Kind::Close: request_close(); break;
      case WindowCommand::Kind::CancelClose: cancel_close(); break;
      case WindowCommand::Kind::Focus: focus(); break;
      case WindowCommand::Kind::InnerSize: set_size(c.size.x, c.size.y); break;
      case WindowCommand::Kind::StartMove: {
        double px = 0, py = 0;
        int wx = 0, wy = 0;
        glfwGetCursorPos(impl_->win, &px, &py);
        glfwGetWindowPos(impl_->win, &wx, &wy);
        (void)x11::start_move(glfwGetX11Display(), glfwGetX11Window(impl_->win),
                              wx + static_cast<int>(px), wy + static_cast<int>(py));
        break;
      }
      case WindowCommand::Kind::Maximize:
        if (c.on) {
          glfwMaximizeWindow(impl_->win);
        } else {
          glfwRestoreWindow(impl_->win);
        }
        break;
    }
  }
}
std::vector<std::string> Window::take_dropped_files() { return std::exchange(impl_->dropped, {}); }

namespace {

// The textures of the context's atlases, by the name each atlas was given when it was built:
// a texture is made once per built atlas and dropped with it, and the frame's draw commands are
// pointed at them while it renders. A texture is never replaced under a frame that draws
// from it, so a frame never shows glyphs or shapes from a texture that is gone (black).
void sync_textures(Context& ctx, std::map<std::uintptr_t, unsigned>& textures) {
  std::set<std::uintptr_t> live;
  ctx.impl().each_atlas([&](ImFontAtlas& atlas) {
    const auto name = reinterpret_cast<std::uintptr_t>(atlas.TexID);
    live.insert(name);
    if (textures.count(name)) return;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    textures[name] = t;
  });
  // Pictures are uploaded once; their pixels are let go afterwards, the texture keeps them.
  ctx.each_picture([&](std::uintptr_t name, Image* pending) {
    live.insert(name);
    if (textures.count(name) || !pending) return;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pending->width, pending->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pending->rgba.data());
    textures[name] = t;
    pending->rgba = {};
  });
  for (auto it = textures.begin(); it != textures.end();) {
    if (live.count(it->first)) {
      ++it;
      continue;
    }
    const GLuint t = it->second;
    glDeleteTextures(1, &t);
    it = textures.erase(it);
  }
}

void render(Context& ctx, GLFWwindow* win, bool own_context,
            std::map<std::uintptr_t, unsigned>& textures) {
  if (!own_context) glfwMakeContextCurrent(win);
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.impl().gui);
  ImGuiIO& io = ImGui::GetIO();
  // The renderer makes a font texture of its own on its first frame and names the library's
  // atlas after it; the atlas keeps the name the context gave it.
  const ImTextureID named = io.Fonts->TexID;
  ImGui_ImplOpenGL3_NewFrame();
  io.Fonts->SetTexID(named);
  sync_textures(ctx, textures);
  int w = 0, h = 0;
  glfwGetFramebufferSize(win, &w, &h);
  glViewport(0, 0, w, h);
  const Color clear = ctx.clear_color();
  glClearColor(clear.r / 255.f, clear.g / 255.f, clear.b / 255.f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (ImDrawData* dd = ImGui::GetDrawData()) {
    // The commands carry the atlases' names; for this render they carry the textures.
    std::vector<ImTextureID> names;
    for (int l = 0; l < dd->CmdListsCount; ++l)
      for (ImDrawCmd& cmd : dd->CmdLists[l]->CmdBuffer) {
        names.push_back(cmd.TextureId);
        auto t = textures.find(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
        cmd.TextureId = reinterpret_cast<ImTextureID>(
            static_cast<std::uintptr_t>(t == textures.end() ? 0 : t->second));
      }
    ImGui_ImplOpenGL3_RenderDrawData(dd);
    std::size_t i = 0;
    for (int l = 0; l < dd->CmdListsCount; ++l)
      for (ImDrawCmd& cmd : dd->CmdLists[l]->CmdBuffer) cmd.TextureId = names[i++];
  }
  glFinish();
  ImGui::SetCurrentContext(prev);
}

}  // namespace

void Window::present() {
  const Cursor want = impl_->ctx.cursor();
  if (want != impl_->shown) {
    GLFWcursor*& made = impl_->cursors[want];
    if (!made) {
      switch (want) {
        case Cursor::Arrow:
          break;  // the window's own
        case Cursor::Text:
          made = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
          break;
        case Cursor::Hand:
          made = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
          break;
        case Cursor::ResizeColumn:
          made = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
          break;
        case Cursor::ResizeRow:
          made = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
          break;
        case Cursor::Crosshair:
          made = glfwCreateStandardCursor(GLFW_CROSSHAIR_CURSOR);
          break;
        case Cursor::Move:
        case Cursor::ResizeNWSE:
        case Cursor::Cell:
          made = drawn_cursor(want);
          break;
      }
    }
    glfwSetCursor(impl_->win, made);
    impl_->shown = want;
  }
  impl_->take_gpu_when_ready();
  if (impl_->presenter) {
    impl_->draw_on_cpu();
    impl_->presenter->put(impl_->canvas.pixels.data(), impl_->canvas.width, impl_->canvas.height);
    if (++impl_->cpu_frames == 2) {
      impl_->late = std::make_unique<glx::LateContext>(
          glfwGetX11Window(impl_->win), impl_->presenter->visual(), impl_->options.gles,
          impl_->options.gpu_gate, [] { glfwPostEmptyEvent(); });
    }
    return;
  }
  render(impl_->ctx, impl_->win, impl_->late != nullptr, impl_->textures);
  if (impl_->late) {
    impl_->late->swap();
  } else {
    glfwSwapBuffers(impl_->win);
  }
}

bool Window::drawn_by_gpu() const { return !impl_->presenter; }

void Window::Impl::draw_on_cpu() {
  int w = 0, h = 0;
  glfwGetFramebufferSize(win, &w, &h);
  canvas.reset(w, h, ctx.clear_color());
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.impl().gui);
  if (ImDrawData* dd = ImGui::GetDrawData()) {
    // The atlases' pixels and the pictures not yet uploaded, read where they are kept.
    std::map<std::uintptr_t, soft::TextureView> views;
    ctx.impl().each_atlas([&](ImFontAtlas& atlas) {
      soft::TextureView v;
      unsigned char* px = nullptr;
      atlas.GetTexDataAsRGBA32(&px, &v.width, &v.height);
      v.rgba = px;
      views[reinterpret_cast<std::uintptr_t>(atlas.TexID)] = v;
    });
    ctx.each_picture([&](std::uintptr_t name, Image* pending) {
      if (pending && !pending->rgba.empty())
        views[name] = soft::TextureView{pending->rgba.data(), pending->width, pending->height};
    });
    soft::draw(
        *dd,
        [&](ImTextureID id) {
          auto it = views.find(reinterpret_cast<std::uintptr_t>(id));
          return it == views.end() ? soft::TextureView{} : it->second;
        },
        canvas);
  }
  ImGui::SetCurrentContext(prev);
}

void Window::Impl::take_gpu_when_ready() {
  if (!presenter || !late) return;
  const glx::LateContext::State state = late->state();
  if (state == glx::LateContext::State::Making) return;
  if (state == glx::LateContext::State::Ready && late->make_current() && start_gl_renderer()) {
    presenter.reset();
    canvas = {};
    return;
  }
  // No context of its own: the window is made again as it is made without this option, with
  // GLFW's context, and takes the old one's place. Should that fail too, the frames go on
  // being drawn on the CPU rather than leave the window blank.
  const std::string why = late->error();
  std::fprintf(stderr, "window: the OpenGL context could not be made on its own thread (%s)\n",
               why.c_str());
  late.reset();
  gl_ready = false;
  GLFWwindow* old = win;
  const bool visible = glfwGetWindowAttrib(old, GLFW_VISIBLE) != 0;
  const bool floating = glfwGetWindowAttrib(old, GLFW_FLOATING) != 0;
  int x = 0, y = 0, w = 0, h = 0;
  glfwGetWindowPos(old, &x, &y);
  glfwGetWindowSize(old, &w, &h);
  if (!make_window(true, false) || !start_gl_renderer()) {
    std::fprintf(stderr, "%s\n", no_context_text(options.gles).c_str());
    if (win) glfwDestroyWindow(win);
    win = old;
    glfwSetWindowUserPointer(win, this);
    return;
  }
  glfwSetWindowSize(win, w, h);
  glfwSetWindowPos(win, x, y);
  if (floating) glfwSetWindowAttrib(win, GLFW_FLOATING, GLFW_TRUE);
  glfwDestroyWindow(old);
  presenter.reset();
  canvas = {};
  shown = Cursor::Arrow;
  if (visible) glfwShowWindow(win);
}

Image Window::capture() {
  if (impl_->presenter) {
    impl_->draw_on_cpu();
    return impl_->canvas.to_image();
  }
  // The last frame drawn again into the back buffer, read before anything is shown.
  render(impl_->ctx, impl_->win, impl_->late != nullptr, impl_->textures);
  int w = 0, h = 0;
  glfwGetFramebufferSize(impl_->win, &w, &h);
  Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // OpenGL's rows start at the bottom.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = img.rgba.data() + row * y;
    std::uint8_t* b = img.rgba.data() + row * (h - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

void Window::set_title(const std::string& title) {
  impl_->title = title;
  glfwSetWindowTitle(impl_->win, title.c_str());
}

std::optional<std::string> Window::clipboard_text() {
  const char* t = glfwGetClipboardString(impl_->win);
  if (!t) return std::nullopt;
  return std::string(t);
}

void Window::set_clipboard_text(const std::string& text) {
  impl_->clip_keep = text;
  glfwSetClipboardString(impl_->win, impl_->clip_keep.c_str());
}

void Window::wake() { glfwPostEmptyEvent(); }

}  // namespace cellwright_ui::tk
