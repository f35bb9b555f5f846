// The file layer's small decoders over arbitrary input: base64 (with and without a data URL
// header) and the image header reader. Every outcome is a value or none, never a crash, and a
// decode of an encoding gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cellwright_engine/io/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cellwright_engine::io;
  const std::span<const std::uint8_t> in(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto d = base64_decode(text)) {
    if (d->size() > size) std::abort();
  }
  const std::string enc = base64_encode(in);
  auto back = base64_decode("data:x;base64," + enc);
  if (!back || !std::equal(back->begin(), back->end(), in.begin(), in.end())) std::abort();
  (void)image_size(in);
  return 0;
}
