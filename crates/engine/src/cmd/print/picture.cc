// Picture decoding with libpng's simplified reader and libjpeg, sizes checked from the
// header first so a hostile file never makes the decoder allocate past the limits.
#include "cmd/print/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>

#include "cellwright_engine/io/files.h"

namespace cellwright_engine::cmd::print {

namespace {

// The simplified reader works in two steps: the first reads the header, the second decodes. The
// size limits sit between them, before the pixel buffer is allocated.
std::optional<Rgba> decode_png(std::span<const std::uint8_t> bytes) {
  png_image image;
  // libpng requires this struct to be zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide ||
      image.height > kMaxPictureSide ||
      std::uint64_t{image.width} * image.height > kMaxPicturePixels) {
    // Once the first step has succeeded the image holds libpng state, so leaving early has to free
    // it.
    png_image_free(&image);
    return std::nullopt;
  }
  // The format must be set before PNG_IMAGE_SIZE, which derives the byte count from it: a 10 by 5
  // picture needs 200 bytes at four per pixel.
  image.format = PNG_FORMAT_RGBA;
  Rgba out;
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

// `mgr` must stay the first member, because jpeg_fail casts the library's error pointer back to
// the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default ends the process. The jump goes
// back to the setjmp in decode_jpeg_into instead.
void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void jpeg_quiet(j_common_ptr, int) {}

// Plain C state only between setjmp and longjmp: nothing here has a destructor to skip.
bool decode_jpeg_into(const std::uint8_t* data, unsigned long size, std::string* out,
                      std::uint32_t* width, std::uint32_t* height) {
  jpeg_decompress_struct info;
  JpegError err;
  // The defaults are filled in first and then overridden. All of this precedes
  // jpeg_create_decompress, which can already report an error.
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  // Zero on the first pass; control comes back here with 1 when jpeg_fail jumps, so it must be set
  // before any library call that can fail.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  // The source is not copied, so `data` must stay valid until decoding ends.
  jpeg_mem_src(&info, data, size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxPictureSide ||
      info.image_height > kMaxPictureSide ||
      std::uint64_t{info.image_width} * info.image_height > kMaxPicturePixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // jpeg_read_header sets a default output format, so this choice must follow it and precede
  // jpeg_start_decompress. The caller's buffer relies on four bytes per pixel.
  info.out_color_space = JCS_EXT_RGBA;
  info.mem->max_memory_to_use = 64L << 20;
  jpeg_start_decompress(&info);
  *width = info.output_width;
  *height = info.output_height;
  // The caller sized the buffer from the header; the output size must agree.
  if (out->size() != std::size_t{*width} * *height * 4) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew on every
  // pass.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row =
        reinterpret_cast<JSAMPROW>(out->data() + std::size_t{info.output_scanline} * *width * 4);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

// Limits are checked on the file size and then on the dimensions in the header, before either
// decoder runs. The leading bytes choose the decoder, and data that is neither PNG nor JPEG gives
// nullopt.
std::optional<Rgba> decode_picture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxPictureBytes) return std::nullopt;
  const auto size = io::image_size(bytes);
  if (!size || size->width == 0 || size->height == 0 || size->width > kMaxPictureSide ||
      size->height > kMaxPictureSide ||
      std::uint64_t{size->width} * size->height > kMaxPicturePixels)
    return std::nullopt;
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') return decode_png(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    Rgba out;
    // The buffer is allocated here, outside the function that uses setjmp, and decode_jpeg_into
    // checks that its size matches the decoded picture.
    out.pixels.resize(std::size_t{size->width} * size->height * 4);
    if (!decode_jpeg_into(bytes.data(), static_cast<unsigned long>(bytes.size()), &out.pixels,
                          &out.width, &out.height))
      return std::nullopt;
    return out;
  }
  return std::nullopt;
}

Rgba fit_picture(const Rgba& image, std::uint32_t max_w, std::uint32_t max_h, bool enlarge) {
  max_w = std::max<std::uint32_t>(max_w, 1);
  max_h = std::max<std::uint32_t>(max_h, 1);
  if (image.width == 0 || image.height == 0) return image;
  double f =
      std::min(static_cast<double>(max_w) / image.width, static_cast<double>(max_h) / image.height);
  if (!enlarge) f = std::min(f, 1.0);
  // The lower bound saves thin pictures: 1000 by 2 scaled by 0.1 would otherwise have a height of
  // 0.
  const auto tw =
      std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::floor(image.width * f)), 1, max_w);
  const auto th =
      std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::floor(image.height * f)), 1, max_h);
  if (tw == image.width && th == image.height) return image;
  Rgba out;
  out.width = tw;
  out.height = th;
  out.pixels.resize(std::size_t{tw} * th * 4);
  // Each target pixel averages the source pixels under it (at least the nearest one).
  for (std::uint32_t y = 0; y < th; ++y) {
    // The product is taken in 64 bits before dividing. When shrinking, the spans meet without
    // overlap: 5 rows into 2 gives rows 0 to 1 and 2 to 4. When enlarging, a span could be empty,
    // so the maximum below keeps one row in it.
    const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t{y} * image.height / th);
    const std::uint32_t y1 =
        std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t{y + 1} * image.height / th));
    for (std::uint32_t x = 0; x < tw; ++x) {
      const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t{x} * image.width / tw);
      const std::uint32_t x1 =
          std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t{x + 1} * image.width / tw));
      // Each channel, alpha included, is summed on its own. Bytes go through unsigned char because
      // a signed char would turn values above 127 negative.
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t sy = y0; sy < y1; ++sy)
        for (std::uint32_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c)
            sum[c] += static_cast<unsigned char>(
                image.pixels[(std::size_t{sy} * image.width + sx) * 4 + c]);
      const std::uint64_t n = std::uint64_t{y1 - y0} * (x1 - x0);
      // Adding half of n rounds to the nearest value instead of down: a sum of 7 over 2 pixels
      // gives 4.
      for (int c = 0; c < 4; ++c)
        out.pixels[(std::size_t{y} * tw + x) * 4 + c] = static_cast<char>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

}  // namespace cellwright_engine::cmd::print
