#pragma once
// An OpenGL 3.3 core (or OpenGL ES 3) context for an existing X window, made through GLX on a
// thread of its own: loading the driver and making the context take longer than a first frame
// drawn on the CPU, so the window need not wait for them.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace cellwright_ui::tk::glx {

class LateContext {
 public:
  enum class State { Making, Ready, Failed };
  // Starts making a context whose surface is `window` (an X window of visual `visual`). The
  // thread opens a display connection of its own, so that no connection is used from two
  // threads. `gate`, when given, is called on that thread once the context exists; false
  // discards it as a failure. `made` is called on that thread when the state has left Making.
  LateContext(unsigned long window, std::uint32_t visual, bool gles, std::function<bool()> gate,
              std::function<void()> made);
  // Waits for the thread, then destroys the context and its surface; call it before the
  // window is destroyed.
  ~LateContext();
  LateContext(const LateContext&) = delete;
  LateContext& operator=(const LateContext&) = delete;

  State state() const;
  // Once Ready: makes the context current on the calling thread, from then on its own.
  bool make_current();
  void swap();
  // Why the context could not be made, once Failed.
  std::string error() const;

 private:
  void make(unsigned long window, std::uint32_t visual, const std::function<bool()>& gate);
  void release();

  struct Handles;
  std::unique_ptr<Handles> h_;
  const bool gles_;
  mutable std::mutex lock_;
  State state_ = State::Making;
  std::string error_;
  std::thread thread_;
};

}  // namespace cellwright_ui::tk::glx
