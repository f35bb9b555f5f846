#pragma once
// Putting pictures drawn on the CPU on an X window, over a connection of its own, for the
// frames a window shows before its OpenGL context is ready.

#include <cstdint>
#include <memory>

namespace cellwright_ui::tk::x11 {

class Presenter {
 public:
  // None when the display cannot be reached or the window's visual is not 24-bit TrueColor
  // in 32-bit pixels (0x00RRGGBB), the only layout the pictures come in.
  static std::unique_ptr<Presenter> open(unsigned long window);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The window's visual, for a GPU context whose pixels must match it.
  std::uint32_t visual() const { return visual_; }
  // Puts the picture at the window's top-left corner and waits until the server has it, so
  // that the frame is on the screen when this returns.
  void put(const std::uint32_t* pixels, int width, int height);

 private:
  Presenter() = default;
  struct Connection;
  std::unique_ptr<Connection> conn_;
  unsigned long window_ = 0;
  std::uint32_t visual_ = 0;
  std::uint32_t gc_ = 0;
  std::uint8_t depth_ = 0;
};

}  // namespace cellwright_ui::tk::x11
