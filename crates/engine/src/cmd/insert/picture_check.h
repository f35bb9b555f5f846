#pragma once
// The check a picture passes before it goes inside a cell: PNG or JPEG by content, a size
// read from the header, and a full decode within fixed limits that keeps one row of pixels at
// a time, so a file that claims a huge size or ends early costs bounded time and memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace cellwright_engine::cmd::insert {

inline constexpr std::size_t kMaxCellPictureBytes = std::size_t{16} << 20;
inline constexpr std::uint32_t kMaxCellPictureSide = 8192;
inline constexpr std::uint64_t kMaxCellPicturePixels = 16000000;
// The decoder's allocations while it reads a header, and while it decodes.
inline constexpr std::size_t kHeaderAllocLimit = std::size_t{512} << 20;
inline constexpr std::size_t kDecodeAllocLimit = std::size_t{64} << 20;

enum class PictureFormat { Unknown, Png, Jpeg, Other };
PictureFormat sniff_picture(std::span<const std::uint8_t> bytes);

struct PictureMime {
  std::string mime;
};
struct PictureRefusal {
  std::string message;
};
// The mime type of a picture fit for a cell, or the message that refuses it.
std::variant<PictureMime, PictureRefusal> check_cell_picture(std::span<const std::uint8_t> bytes);

}  // namespace cellwright_engine::cmd::insert
