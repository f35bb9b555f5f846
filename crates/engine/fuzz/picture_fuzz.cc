// Picture files of any bytes: the PNG and JPEG readers answer pixels within the limits or
// nothing, and fitting what they read stays within its target.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cmd/print/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace print = cellwright_engine::cmd::print;
  const auto image = print::decode_picture(std::span<const std::uint8_t>(data, size));
  if (!image) return 0;
  if (image->width == 0 || image->height == 0 || image->width > print::kMaxPictureSide ||
      image->height > print::kMaxPictureSide ||
      image->pixels.size() != std::size_t{image->width} * image->height * 4)
    __builtin_trap();
  const auto fitted = print::fit_picture(*image, 37, 23, size % 2 == 0);
  if (fitted.width > 37 || fitted.height > 23 ||
      fitted.pixels.size() != std::size_t{fitted.width} * fitted.height * 4)
    __builtin_trap();
  return 0;
}
