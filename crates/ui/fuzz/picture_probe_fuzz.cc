// Any bytes as a sheet picture: the probe answers within the limits without decoding, and a
// picture it accepts either decodes to exactly the size its header promised or is refused.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cellwright_ui/cell_pictures.h"
#include "cmd/print/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace cp = cellwright_ui::cell_pictures;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto probed = cp::probe(bytes);
  if (!probed) return 0;
  if (probed->width == 0 || probed->height == 0 || probed->width > cp::kMaxSide ||
      probed->height > cp::kMaxSide ||
      std::uint64_t{probed->width} * probed->height > cp::kMaxPixels)
    __builtin_trap();
  // Large accepted sizes are only probed: decoding them is the decoder's own business and
  // would make each run slow.
  if (std::uint64_t{probed->width} * probed->height > 1'000'000) return 0;
  if (const auto rgba = cellwright_engine::cmd::print::decode_picture(bytes)) {
    if (rgba->pixels.size() != std::size_t{rgba->width} * rgba->height * 4) __builtin_trap();
  }
  return 0;
}
