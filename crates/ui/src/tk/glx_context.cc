// GLX on a display connection of the thread's own, then of the window's thread: the context,
// once taken, is used from that thread alone. GLX rather than EGL because Mesa's software
// driver puts GLX frames on the window through shared memory, and EGL's through the socket.
// Xlib's and GLX's headers are kept out (their macros would leak into the sources joined with
// this one): the few calls are declared as they declare them, their handles as opaque pointers.

#include "tk/glx_context.h"

#include <pthread.h>

extern "C" {
void* XOpenDisplay(const char* name);
int XCloseDisplay(void* display);
int XDefaultScreen(void* display);
int XFree(void* data);
using GLXFBConfig = void*;
using GLXContext = void*;
GLXFBConfig* glXChooseFBConfig(void* display, int screen, const int* attribs, int* count);
int glXGetFBConfigAttrib(void* display, GLXFBConfig config, int attribute, int* value);
int glXMakeCurrent(void* display, unsigned long drawable, GLXContext context);
void glXSwapBuffers(void* display, unsigned long drawable);
void glXDestroyContext(void* display, GLXContext context);
void (*glXGetProcAddressARB(const unsigned char* name))();
}

namespace cellwright_ui::tk::glx {

namespace {

constexpr int kNone = 0;
constexpr int kDoubleBuffer = 5, kRedSize = 8, kGreenSize = 9, kBlueSize = 10;
constexpr int kWindowBit = 1, kRgbaBit = 1, kRgbaType = 0x8014;
constexpr int kVisualId = 0x800B, kDrawableType = 0x8010, kRenderType = 0x8011,
              kXRenderable = 0x8012;
constexpr int kContextMajor = 0x2091, kContextMinor = 0x2092, kProfileMask = 0x9126;
constexpr int kCoreProfileBit = 1, kEs2ProfileBit = 4;

using CreateContextAttribs = GLXContext (*)(void*, GLXFBConfig, GLXContext, int, const int*);
using SwapInterval = void (*)(void*, unsigned long, int);

template <typename F>
F proc(const char* name) {
  return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const unsigned char*>(name)));
}

}  // namespace

struct LateContext::Handles {
  void* x = nullptr;
  unsigned long window = 0;
  GLXContext context = nullptr;
};

LateContext::LateContext(unsigned long window, std::uint32_t visual, bool gles,
                         std::function<bool()> gate, std::function<void()> made)
    : h_(std::make_unique<Handles>()), gles_(gles) {
  thread_ = std::thread([this, window, visual, gate = std::move(gate), made = std::move(made)] {
    pthread_setname_np(pthread_self(), "gl-context");
    make(window, visual, gate);
    if (made) made();
  });
}

LateContext::~LateContext() {
  if (thread_.joinable()) thread_.join();
  release();
}

void LateContext::make(unsigned long window, std::uint32_t visual,
                       const std::function<bool()>& gate) {
  Handles& h = *h_;
  auto fail = [&](std::string why) {
    release();
    std::lock_guard g(lock_);
    error_ = std::move(why);
    state_ = State::Failed;
  };
  h.x = XOpenDisplay(nullptr);
  if (!h.x) return fail("the display cannot be opened");
  h.window = window;
  const int want[] = {kXRenderable,  1, kDrawableType, kWindowBit, kRenderType, kRgbaBit,
                      kDoubleBuffer, 1, kRedSize,      8,          kGreenSize,  8,
                      kBlueSize,     8, kNone};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(h.x, XDefaultScreen(h.x), want, &count);
  // The context draws into the window's own pixels: the configuration of its visual.
  GLXFBConfig config = nullptr;
  for (int i = 0; configs && i < count && !config; ++i) {
    int id = 0;
    if (glXGetFBConfigAttrib(h.x, configs[i], kVisualId, &id) == 0 &&
        static_cast<std::uint32_t>(id) == visual)
      config = configs[i];
  }
  if (configs) XFree(configs);
  if (!config) return fail("no GLX configuration has the window's visual");
  const auto create = proc<CreateContextAttribs>("glXCreateContextAttribsARB");
  if (!create) return fail("GLX cannot make versioned contexts");
  const int gl33[] = {kContextMajor, 3, kContextMinor, 3, kProfileMask, kCoreProfileBit, kNone};
  const int es3[] = {kContextMajor, 3, kContextMinor, 0, kProfileMask, kEs2ProfileBit, kNone};
  h.context = create(h.x, config, nullptr, 1, gles_ ? es3 : gl33);
  if (!h.context)
    return fail(gles_ ? "OpenGL ES 3 is not available" : "OpenGL 3.3 is not available");
  // Made current once here, so that the driver's own start (its threads, the drawable) is
  // paid on this thread too, then let go for the window's thread.
  if (!glXMakeCurrent(h.x, window, h.context)) return fail("the context cannot be made current");
  glXMakeCurrent(h.x, 0, nullptr);
  if (gate && !gate()) return fail("the context was refused");
  std::lock_guard g(lock_);
  state_ = State::Ready;
}

void LateContext::release() {
  Handles& h = *h_;
  if (h.x) {
    glXMakeCurrent(h.x, 0, nullptr);
    if (h.context) glXDestroyContext(h.x, h.context);
    XCloseDisplay(h.x);
  }
  h = Handles{};
}

LateContext::State LateContext::state() const {
  std::lock_guard g(lock_);
  return state_;
}

std::string LateContext::error() const {
  std::lock_guard g(lock_);
  return error_;
}

bool LateContext::make_current() {
  if (state() != State::Ready) return false;
  // The thread is done with the handles once the state is Ready; joined, they are this
  // thread's.
  if (thread_.joinable()) thread_.join();
  Handles& h = *h_;
  if (!glXMakeCurrent(h.x, h.window, h.context)) {
    release();
    std::lock_guard g(lock_);
    error_ = "the context cannot be made current on the window's thread";
    state_ = State::Failed;
    return false;
  }
  if (const auto interval = proc<SwapInterval>("glXSwapIntervalEXT")) interval(h.x, h.window, 0);
  return true;
}

void LateContext::swap() {
  if (h_->x) glXSwapBuffers(h_->x, h_->window);
}

}  // namespace cellwright_ui::tk::glx
