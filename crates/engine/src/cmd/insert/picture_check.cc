// Checking a cell picture with libpng and libjpeg: the header is read under a generous
// allocation cap, then the whole picture is decoded under the tight one, one row at a time
// into a single buffer, and thrown away; only whether it decodes counts.
#include "cmd/insert/picture_check.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include <optional>

namespace cellwright_engine::cmd::insert {

namespace {

struct Dims {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// ---- PNG

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void png_source_read(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}
// Errors jump back to the walk without a message on the error stream; warnings are dropped.
[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

// Reads the header, and with `decode` every row, under the given limits. Plain C state only
// between setjmp and longjmp: nothing here has a destructor that a jump could skip.
bool png_walk(const std::uint8_t* data, std::size_t size, bool decode, std::uint32_t max_side,
              std::size_t alloc_limit, Dims* dims) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  png_bytep volatile row = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(row);
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  PngSource src{data, size, 0};
  png_set_read_fn(png, &src, png_source_read);
  png_set_user_limits(png, max_side, max_side);
  png_set_chunk_malloc_max(png, alloc_limit);
  png_read_info(png, info);
  dims->width = png_get_image_width(png, info);
  dims->height = png_get_image_height(png, info);
  if (decode) {
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t stride = png_get_rowbytes(png, info);
    if (stride == 0 || stride > alloc_limit) png_error(png, "row too large");
    row = static_cast<png_bytep>(std::malloc(stride));
    if (row == nullptr) png_error(png, "out of memory");
    for (int p = 0; p < passes; ++p) {
      for (std::uint32_t y = 0; y < dims->height; ++y) png_read_row(png, row, nullptr);
    }
    png_read_end(png, nullptr);
  }
  std::free(row);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// ---- JPEG

struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpeg_check_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
// Warnings (a file that ends early is one: libjpeg fills the rest with grey) count against
// the picture; the messages themselves are not printed.
void jpeg_check_message(j_common_ptr info, int level) {
  if (level < 0) info->err->num_warnings++;
}

bool jpeg_walk(const std::uint8_t* data, std::size_t size, bool decode, std::size_t alloc_limit,
               Dims* dims) {
  jpeg_decompress_struct info;
  JpegErrors err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_check_fail;
  err.mgr.emit_message = jpeg_check_message;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = static_cast<long>(alloc_limit);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  dims->width = info.image_width;
  dims->height = info.image_height;
  if (decode) {
    // The sides are checked before the decoder sizes anything from them.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxCellPictureSide ||
        info.image_height > kMaxCellPictureSide) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    jpeg_start_decompress(&info);
    const JDIMENSION stride = info.output_width * static_cast<JDIMENSION>(info.output_components);
    JSAMPARRAY buffer =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, stride, 1);
    while (info.output_scanline < info.output_height) {
      if (jpeg_read_scanlines(&info, buffer, 1) != 1) break;
    }
    jpeg_finish_decompress(&info);
  }
  const bool clean = err.mgr.num_warnings == 0;
  jpeg_destroy_decompress(&info);
  return clean;
}

bool starts(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> sig,
            std::size_t at = 0) {
  if (b.size() < at + sig.size()) return false;
  std::size_t i = at;
  for (auto c : sig)
    if (b[i++] != c) return false;
  return true;
}

}  // namespace

PictureFormat sniff_picture(std::span<const std::uint8_t> b) {
  if (starts(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
  if (starts(b, {0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  const bool gif =
      starts(b, {'G', 'I', 'F', '8', '7', 'a'}) || starts(b, {'G', 'I', 'F', '8', '9', 'a'});
  const bool webp = starts(b, {'R', 'I', 'F', 'F'}) && starts(b, {'W', 'E', 'B', 'P'}, 8);
  const bool bmp = starts(b, {'B', 'M'}) && b.size() >= 26;
  const bool tiff = starts(b, {'I', 'I', 0x2A, 0x00}) || starts(b, {'M', 'M', 0x00, 0x2A});
  const bool ico = starts(b, {0x00, 0x00, 0x01, 0x00}) && b.size() >= 22;
  if (gif || webp || bmp || tiff || ico) return PictureFormat::Other;
  return PictureFormat::Unknown;
}

std::variant<PictureMime, PictureRefusal> check_cell_picture(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxCellPictureBytes)
    return PictureRefusal{"cell pictures must be at most 16 MiB"};
  const PictureFormat format = sniff_picture(bytes);
  if (format == PictureFormat::Unknown) return PictureRefusal{"choose a valid PNG or JPEG picture"};
  if (format == PictureFormat::Other) return PictureRefusal{"cell pictures support PNG and JPEG"};
  const bool png = format == PictureFormat::Png;
  Dims dims;
  const bool header =
      png ? png_walk(bytes.data(), bytes.size(), false, 0x7fffffff, kHeaderAllocLimit, &dims)
          : jpeg_walk(bytes.data(), bytes.size(), false, kHeaderAllocLimit, &dims);
  if (!header) return PictureRefusal{"invalid image dimensions"};
  if (dims.width < 1 || dims.height < 1 || dims.width > kMaxCellPictureSide ||
      dims.height > kMaxCellPictureSide ||
      std::uint64_t{dims.width} * dims.height > kMaxCellPicturePixels)
    return PictureRefusal{
        "cell pictures are limited to 8192 pixels per side and 16 million pixels"};
  const bool decoded = png ? png_walk(bytes.data(), bytes.size(), true, kMaxCellPictureSide,
                                      kDecodeAllocLimit, &dims)
                           : jpeg_walk(bytes.data(), bytes.size(), true, kDecodeAllocLimit, &dims);
  if (!decoded) return PictureRefusal{"picture cannot be decoded within the 64 MiB limit"};
  return PictureMime{png ? "image/png" : "image/jpeg"};
}

}  // namespace cellwright_engine::cmd::insert
