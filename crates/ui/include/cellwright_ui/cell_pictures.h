#pragma once
// Pictures on the sheet, in cells and floating over them, decoded once into textures kept in
// one size-bounded cache of the window's toolkit memory. The cache is keyed by the picture's
// shared bytes (their address, with a weak reference that tells a live picture from a new one
// at a reused address): two open workbooks never see each other's pictures, and a picture
// that cannot be shown is remembered as such instead of being decoded again every frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>

#include "cellwright_ui/tk.h"

namespace cellwright_model::cell {
struct CellPicture;
}
namespace cellwright_ui::grid {
class Canvas;
}

namespace cellwright_ui::cell_pictures {

inline constexpr std::size_t kMaxEncodedBytes = 16u << 20;
inline constexpr std::uint32_t kMaxSide = 8192;
inline constexpr std::uint64_t kMaxPixels = 16'000'000;
inline constexpr std::size_t kMaxTextureBytes = 64u << 20;
inline constexpr std::size_t kMaxEntries = 4095;

struct Size {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What the header says, when the bytes are a PNG or JPEG picture within the limits: at most
// 16 MiB encoded, 1 to 8,192 pixels a side and at most 16,000,000 pixels. Nothing is decoded.
std::optional<Size> probe(std::span<const std::uint8_t> bytes);

struct Entry {
  std::shared_ptr<tk::Texture> texture;  // none: the picture cannot be shown
  std::weak_ptr<const void> picture;
  std::size_t bytes = 0;
  std::uint64_t last_used = 0;
};

struct Cache {
  std::mutex lock;
  std::unordered_map<const void*, Entry> entries;
  std::size_t total = 0;
  // Pictures decoded (or refused) so far: each is a miss.
  std::size_t misses = 0;
};

// The window's cache, created empty on first use.
Cache& cache(tk::Context& ctx);

// The picture's texture, decoded on its first use; none when it cannot be shown (refused,
// undecodable, or no room this frame). `picture` is the shared object holding the bytes.
std::shared_ptr<tk::Texture> texture(tk::Context& ctx, const std::shared_ptr<const void>& picture,
                                     std::span<const std::uint8_t> bytes);

// A cell's picture, letter-boxed into the cell and centred; the "picture" icon in grey when it
// cannot be shown. Nothing for a rectangle without area or outside the canvas's clip.
void paint(grid::Canvas& canvas, tk::Rect rect,
           const std::shared_ptr<const cellwright_model::cell::CellPicture>& picture);

}  // namespace cellwright_ui::cell_pictures
