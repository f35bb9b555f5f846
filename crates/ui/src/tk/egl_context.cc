// EGL over an Xlib display (the platform Mesa's EGL takes for X11). Xlib's header is kept out:
// its macros would leak into the sources joined with this one, so the two calls are declared
// as Xlib declares them (EGL's own header names no X11 type unless asked to).

#include "tk/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <pthread.h>

#include <vector>

extern "C" void* XOpenDisplay(const char* name);
extern "C" int XCloseDisplay(void* display);

namespace cellwright_ui::tk::egl {

struct LateContext::Handles {
  void* x = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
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
  h.display = eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, h.x, nullptr);
  EGLint major = 0, minor = 0;
  if (h.display == EGL_NO_DISPLAY || !eglInitialize(h.display, &major, &minor))
    return fail("EGL cannot be initialised on the display");
  if (!eglBindAPI(gles_ ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
    return fail(gles_ ? "EGL has no OpenGL ES" : "EGL has no OpenGL");
  const EGLint want[] = {EGL_SURFACE_TYPE,
                         EGL_WINDOW_BIT,
                         EGL_RENDERABLE_TYPE,
                         gles_ ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                         EGL_RED_SIZE,
                         8,
                         EGL_GREEN_SIZE,
                         8,
                         EGL_BLUE_SIZE,
                         8,
                         EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(h.display, want, nullptr, 0, &count) || count <= 0)
    return fail("no EGL configuration draws to windows");
  std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
  eglChooseConfig(h.display, want, configs.data(), count, &count);
  // The surface's pixels must be the window's own: the configuration of its visual.
  EGLConfig config = nullptr;
  for (EGLint i = 0; i < count && !config; ++i) {
    EGLint id = 0;
    if (eglGetConfigAttrib(h.display, configs[i], EGL_NATIVE_VISUAL_ID, &id) &&
        static_cast<std::uint32_t>(id) == visual)
      config = configs[i];
  }
  if (!config) return fail("no EGL configuration has the window's visual");
  h.surface =
      eglCreateWindowSurface(h.display, config, static_cast<EGLNativeWindowType>(window), nullptr);
  if (h.surface == EGL_NO_SURFACE) return fail("the window's EGL surface cannot be made");
  const EGLint gl33[] = {EGL_CONTEXT_MAJOR_VERSION,
                         3,
                         EGL_CONTEXT_MINOR_VERSION,
                         3,
                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                         EGL_NONE};
  const EGLint es3[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  h.context = eglCreateContext(h.display, config, EGL_NO_CONTEXT, gles_ ? es3 : gl33);
  if (h.context == EGL_NO_CONTEXT)
    return fail(gles_ ? "OpenGL ES 3 is not available" : "OpenGL 3.3 is not available");
  // Made current once here, so that the driver's own start (its threads, the drawable) is
  // paid on this thread too, then let go for the window's thread.
  if (!eglMakeCurrent(h.display, h.surface, h.surface, h.context))
    return fail("the context cannot be made current");
  eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (gate && !gate()) return fail("the context was refused");
  std::lock_guard g(lock_);
  state_ = State::Ready;
}

void LateContext::release() {
  Handles& h = *h_;
  if (h.display != EGL_NO_DISPLAY) {
    eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (h.context != EGL_NO_CONTEXT) eglDestroyContext(h.display, h.context);
    if (h.surface != EGL_NO_SURFACE) eglDestroySurface(h.display, h.surface);
    eglTerminate(h.display);
    eglReleaseThread();
  }
  if (h.x) XCloseDisplay(h.x);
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
  auto fail = [&](const char* why) {
    release();
    std::lock_guard g(lock_);
    error_ = why;
    state_ = State::Failed;
    return false;
  };
  if (!eglBindAPI(gles_ ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) return fail("EGL has no OpenGL");
  if (!eglMakeCurrent(h.display, h.surface, h.surface, h.context))
    return fail("the context cannot be made current on the window's thread");
  eglSwapInterval(h.display, 0);
  return true;
}

void LateContext::swap() {
  if (h_->display != EGL_NO_DISPLAY) eglSwapBuffers(h_->display, h_->surface);
}

}  // namespace cellwright_ui::tk::egl
