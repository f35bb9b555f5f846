// The cell-picture check on arbitrary bytes: it accepts a PNG or JPEG whose header says it is
// within the limits and that decodes whole, and refuses everything else with a message.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cellwright_engine/io/files.h"
#include "cmd/insert/picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace insert = cellwright_engine::cmd::insert;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto r = insert::check_cell_picture(bytes);
  if (const auto* ok = std::get_if<insert::PictureMime>(&r)) {
    const auto format = insert::sniff_picture(bytes);
    if (format != insert::PictureFormat::Png && format != insert::PictureFormat::Jpeg)
      __builtin_trap();
    if (ok->mime != (format == insert::PictureFormat::Png ? "image/png" : "image/jpeg"))
      __builtin_trap();
  } else if (std::get<insert::PictureRefusal>(r).message.empty()) {
    __builtin_trap();
  }
  return 0;
}
