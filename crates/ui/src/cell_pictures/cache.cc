// The picture cache. Every limit is checked from the header before anything is decoded, and
// the texture budget before the decode, so a hostile file costs a header read; entries used in
// this frame or the last are never evicted, so the pictures on screen never push each other
// out and decode again.

#include "cellwright_ui/cell_pictures.h"

#include <algorithm>
#include <limits>

#include "cellwright_engine/io/files.h"
#include "cellwright_model/cell.h"
#include "cellwright_ui/grid.h"
#include "cmd/print/picture.h"

namespace cellwright_ui::cell_pictures {

namespace {

// Turns encoded PNG or JPEG bytes into a texture and draws it centred in a rectangle, or an icon
// when there is no texture. Painting asks for a texture only when the rectangle meets the clip; a
// miss there probes the header, makes room, decodes, uploads and records an entry. The entries and
// their byte total live in one Cache kept in the context's memory, and the lookup changes them
// under its lock.
bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::equal(kSig, kSig + 8, b.begin());
}
bool is_jpeg(std::span<const std::uint8_t> b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

constexpr int kPictureIcon = 66;

}  // namespace

std::optional<Size> probe(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxEncodedBytes) return std::nullopt;
  if (!is_png(bytes) && !is_jpeg(bytes)) return std::nullopt;
  const auto size = cellwright_engine::io::image_size(bytes);
  // The limits themselves are allowed. The product is taken in 64 bits so that two large sides
  // cannot wrap round to a small pixel count.
  if (!size || size->width == 0 || size->height == 0 || size->width > kMaxSide ||
      size->height > kMaxSide || std::uint64_t{size->width} * size->height > kMaxPixels)
    return std::nullopt;
  return Size{size->width, size->height};
}

Cache& cache(tk::Context& ctx) {
  static const std::string kKey = "cellwright.cell_pictures";
  if (auto* kept = ctx.get<std::shared_ptr<Cache>>(kKey)) return **kept;
  ctx.set_memory(kKey, std::make_shared<Cache>());
  return **ctx.get<std::shared_ptr<Cache>>(kKey);
}

std::shared_ptr<tk::Texture> texture(tk::Context& ctx, const std::shared_ptr<const void>& picture,
                                     std::span<const std::uint8_t> bytes) {
  if (!picture) return nullptr;
  Cache& c = cache(ctx);
  const std::uint64_t frame = ctx.frame_number();
  // Held through decode and upload, so a second caller waits and then finds the entry instead of
  // decoding the same picture again.
  std::lock_guard<std::mutex> hold(c.lock);
  const void* key = picture.get();
  if (auto it = c.entries.find(key); it != c.entries.end()) {
    // The key is a bare address and the entry does not keep its picture alive, so the owner is
    // compared too. A hit may return null: a failed decode is remembered.
    if (it->second.picture.lock() == picture) {
      it->second.last_used = frame;
      return it->second.texture;
    }
    // A picture that died and another born at its address.
    c.total -= it->second.bytes;
    c.entries.erase(it);
  }
  ++c.misses;
  // Dead pictures go first, whatever frame they were last used in, which may spare a live one from
  // eviction.
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    if (it->second.picture.expired()) {
      c.total -= it->second.bytes;
      it = c.entries.erase(it);
    } else {
      ++it;
    }
  }
  const auto size = probe(bytes);
  // Four bytes a pixel: 1000 by 500 needs 2,000,000. A picture that fails the probe needs none,
  // only an entry slot.
  const std::size_t need = size ? std::size_t{size->width} * size->height * 4 : 0;
  auto evictable = [&] {
    auto best = c.entries.end();
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
      // At frame 10, an entry used in frame 8 can go but one from 9 cannot. Adding to last_used
      // avoids an unsigned wrap at frame 0.
      if (it->second.last_used + 1 >= frame) continue;  // used in this frame or the last
      if (best == c.entries.end() || it->second.last_used < best->second.last_used) best = it;
    }
    return best;
  };
  while (c.entries.size() >= kMaxEntries || (size && c.total + need > kMaxTextureBytes)) {
    const auto victim = evictable();
    if (victim == c.entries.end()) return nullptr;  // no room this frame; tried again later
    c.total -= victim->second.bytes;
    c.entries.erase(victim);
  }
  Entry e;
  e.picture = picture;
  e.last_used = frame;
  if (size) {
    // Room was made for the probed size, so a decode of another size is dropped and the entry
    // stays without a texture.
    if (auto rgba = cellwright_engine::cmd::print::decode_picture(bytes);
        rgba && rgba->width == size->width && rgba->height == size->height) {
      tk::Image image;
      image.width = static_cast<int>(rgba->width);
      image.height = static_cast<int>(rgba->height);
      image.rgba.assign(rgba->pixels.begin(), rgba->pixels.end());
      e.texture = ctx.upload_texture(std::move(image), "cell picture");
      if (e.texture) e.bytes = e.texture->bytes();
    }
  }
  // The total must equal the sum of the entries' bytes, so it adds the same figure that each erase
  // later subtracts.
  c.total += e.bytes;
  auto texture = e.texture;
  c.entries.emplace(key, std::move(e));
  return texture;
}

void paint(grid::Canvas& canvas, tk::Rect rect,
           const std::shared_ptr<const cellwright_model::cell::CellPicture>& picture) {
  const tk::Rect clip = canvas.clip();
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  // Leaving before the lookup keeps last_used old for pictures out of view, so they become
  // evictable.
  if (rect.right <= clip.left || rect.left >= clip.right || rect.bottom <= clip.top ||
      rect.top >= clip.bottom)
    return;
  std::shared_ptr<tk::Texture> tex;
  if (picture && canvas.context())
    tex = texture(*canvas.context(), picture,
                  std::span<const std::uint8_t>(picture->data.data(), picture->data.size()));
  const tk::Rect keep = canvas.clip();
  canvas.set_clip({std::max(keep.left, rect.left), std::max(keep.top, rect.top),
                   std::min(keep.right, rect.right), std::min(keep.bottom, rect.bottom)});
  if (tex && tex->width() > 0 && tex->height() > 0) {
    const float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    // The smaller ratio keeps the proportions: 200 by 100 in a 100 by 100 rectangle gives 0.5, so
    // 100 by 50 with 25 free above and below. Small pictures are enlarged.
    const float k = std::min(rect.width() / w, rect.height() / h);
    const tk::Vec2 c = rect.center();
    canvas.picture({c.x - k * w / 2, c.y - k * h / 2, c.x + k * w / 2, c.y + k * h / 2}, *tex);
  } else {
    canvas.icon(rect.shrink(2), kPictureIcon, tk::Color::rgb(0x82, 0x82, 0x82));
  }
  canvas.set_clip(keep);
}

}  // namespace cellwright_ui::cell_pictures
