// XCB rather than Xlib: its header defines no macros that would leak into the sources joined
// with this one. The pictures go out in bands that each fit in one request.

#include "tk/x11_present.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace cellwright_ui::tk::x11 {

struct Presenter::Connection {
  xcb_connection_t* c = nullptr;
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

namespace {

// Whether `visual` is a TrueColor visual of 8 bits a channel in 32-bit little-endian pixels,
// red highest; its depth when it is.
std::uint8_t depth_of_xrgb(const xcb_setup_t* setup, xcb_visualid_t visual) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return 0;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        const xcb_visualtype_t* t = v.data;
        if (t->visual_id != visual) continue;
        if (t->_class != XCB_VISUAL_CLASS_TRUE_COLOR || t->red_mask != 0xFF0000 ||
            t->green_mask != 0xFF00 || t->blue_mask != 0xFF)
          return 0;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
          if (f.data->depth == d.data->depth && f.data->bits_per_pixel == 32) return d.data->depth;
        return 0;
      }
    }
  }
  return 0;
}

}  // namespace

std::unique_ptr<Presenter> Presenter::open(unsigned long window) {
  std::unique_ptr<Presenter> p(new Presenter());
  p->conn_ = std::make_unique<Connection>();
  p->conn_->c = xcb_connect(nullptr, nullptr);
  xcb_connection_t* c = p->conn_->c;
  if (!c || xcb_connection_has_error(c)) return nullptr;
  p->window_ = window;
  xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
      c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window)), nullptr);
  if (!attrs) return nullptr;
  p->visual_ = attrs->visual;
  std::free(attrs);
  p->depth_ = depth_of_xrgb(xcb_get_setup(c), p->visual_);
  if (p->depth_ == 0) return nullptr;
  p->gc_ = xcb_generate_id(c);
  xcb_create_gc(c, p->gc_, static_cast<xcb_window_t>(window), 0, nullptr);
  return p;
}

Presenter::~Presenter() {
  if (conn_ && conn_->c && gc_) {
    xcb_free_gc(conn_->c, gc_);
    xcb_flush(conn_->c);
  }
}

void Presenter::put(const std::uint32_t* pixels, int width, int height) {
  xcb_connection_t* c = conn_->c;
  if (width <= 0 || height <= 0 || xcb_connection_has_error(c)) return;
  // The longest request in bytes, less the request's own header.
  const std::size_t max_bytes =
      static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  const int band = static_cast<int>(std::clamp<std::size_t>(max_bytes / row, 1, 4096));
  for (int y = 0; y < height; y += band) {
    const int rows = std::min(band, height - y);
    xcb_put_image(
        c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(window_), gc_,
        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows), 0,
        static_cast<std::int16_t>(y), 0, depth_, static_cast<std::uint32_t>(row * rows),
        reinterpret_cast<const std::uint8_t*>(pixels + static_cast<std::size_t>(y) * width));
  }
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace cellwright_ui::tk::x11
