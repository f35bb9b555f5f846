// Screenshots of the control channel: parked until a frame the window presents can be
// captured, encoded as PNG and answered inline or written to the client's path.

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cellwright_engine/io/files.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/control.h"
#include "control/lenient.h"

namespace cellwright_ui::control {
namespace {

using nlohmann::json;

// PNG of 8-bit RGBA rows; the encoder's message on failure. Light compression: the image is
// encoded inside a frame, where time counts more than bytes.
std::variant<std::vector<std::uint8_t>, std::string> encode(const std::uint8_t* rgba, int w,
                                                            int h) {
  // With null error handlers libpng keeps its own, which does not return: it longjmps to the
  // setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::string("the PNG encoder could not start");
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  // setjmp returns zero on the first pass. If a png_ call further down fails, control lands here
  // again with a nonzero value, so this one branch frees the structs for all of them.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return std::string("the PNG encoder failed");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  // Naming a single filter spares libpng from trying several on each row. Sub stores the
  // difference from the pixel to the left.
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  // Rows are tightly packed at four bytes a pixel, so a width of 100 puts row 2 at byte 800.
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rgba + row * static_cast<std::size_t>(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace

std::string save_image(const tk::Image& image, const std::optional<std::string>& path) {
  // Clamping negatives to zero before the cast keeps them from wrapping to huge sizes. A 640 by
  // 480 image needs 1,228,800 bytes; a longer buffer passes and its tail is ignored.
  const std::size_t need = static_cast<std::size_t>(std::max(image.width, 0)) * 4 *
                           static_cast<std::size_t>(std::max(image.height, 0));
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < need) return err("bad image");
  auto png = encode(image.rgba.data(), image.width, image.height);
  if (auto* e = std::get_if<std::string>(&png)) return err(*e);
  const auto& bytes = std::get<std::vector<std::uint8_t>>(png);
  if (path) {
    std::FILE* f = std::fopen(path->c_str(), "wbe");
    if (!f) return err(std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose may overwrite errno, so the write's error is kept first. fclose stands first in the
    // condition so that it runs even after a short write, and because buffered bytes may fail only
    // there.
    const int saved = errno;
    if (std::fclose(f) != 0 || !written) return err(std::strerror(written ? errno : saved));
    return ok(json{{"path", *path}, {"width", image.width}, {"height", image.height}}.dump(
        -1, ' ', false, kLenient));
  }
  return ok(json{{"base64", cellwright_engine::io::base64_encode(bytes)},
                 {"width", image.width},
                 {"height", image.height}}
                .dump(-1, ' ', false, kLenient));
}

// One id goes into both lists: issue holds it until a capture is requested, waiting keeps the
// reply until it is answered. The timeout counts from parking, so the initial delay uses up part
// of it.
void park_screenshot(SheetApp& app, std::optional<std::string> path, ReplySender reply) {
  Shots& s = app.shots;
  const std::uint64_t id = ++s.seq;
  s.issue.push_back({id, app.now() + kShotDelayMs, 0});
  s.waiting.push_back({id, std::move(path), std::move(reply), app.now() + kShotTimeoutMs});
}

// Each call counts as one frame for each parked request. A capture is requested once both the
// frame count and the delay are met, whichever comes later.
void issue_screenshots(SheetApp& app, tk::Context& ctx) {
  Shots& s = app.shots;
  const double now = app.now();
  std::erase_if(s.issue, [&](Shots::Issue& e) {
    ++e.frames;
    if (e.frames < kShotFrames || now < e.not_before) return false;
    ctx.request_capture(e.id);
    return true;
  });
  // Repaints go on while replies wait, not just while captures are unissued, so that an idle
  // window still gets round to collecting or timing out.
  if (!s.issue.empty() || !s.waiting.empty()) ctx.request_repaint_after(kShotRepaintMs);
}

// Captures are matched before deadlines are checked, so an image that arrives in the same call as
// its deadline is still sent.
void collect_screenshots(SheetApp& app, tk::Context& ctx) {
  Shots& s = app.shots;
  // Captures of requests that already timed out are dropped with the rest.
  auto captures = ctx.take_captures();
  if (s.waiting.empty()) return;
  for (auto& captured : captures) {
    // Named, not a structured binding: clang 14 lets no lambda capture one.
    const std::uint64_t id = captured.first;
    const tk::Image& image = captured.second;
    auto it = std::find_if(s.waiting.begin(), s.waiting.end(),
                           [&](const Shots::Waiting& w) { return w.id == id; });
    if (it == s.waiting.end()) continue;
    // The entry is moved out before erase destroys it, since its reply and path are needed
    // afterwards.
    Shots::Waiting w = std::move(*it);
    s.waiting.erase(it);
    (void)w.reply.send(save_image(image, w.path));
  }
  const double now = app.now();
  std::erase_if(s.waiting, [&](Shots::Waiting& w) {
    if (w.deadline > now) return false;
    (void)w.reply.send(
        err("no frame was presented before the screenshot timeout; make the window visible, use "
            "`ui.focus`, then retry `ui.screenshot`"));
    return true;
  });
}

}  // namespace cellwright_ui::control
