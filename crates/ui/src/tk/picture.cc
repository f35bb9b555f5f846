// Pictures as textures: the pixels wait in the context's registry until the renderer uploads
// them; the handle's end takes the texture out, and the renderer deletes what is no longer
// listed.

#include "tk/impl.h"

namespace cellwright_ui::tk {

Texture::~Texture() {
  // The handle holds the registry weakly, so one that outlives the context finds nothing to lock
  // and leaves quietly.
  if (auto reg = registry_.lock()) {
    std::lock_guard<std::mutex> hold(reg->lock);
    reg->live.erase(name_);
  }
}

std::shared_ptr<Texture> Context::upload_texture(Image image, std::string label) {
  // A 2 × 2 picture needs 16 bytes; more is accepted. The cast comes before the multiplication, so
  // large sizes do not overflow int. Callers must expect null.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4)
    return nullptr;
  if (!impl_->pictures) impl_->pictures = std::make_shared<Texture::Registry>();
  std::shared_ptr<Texture> t(new Texture());
  t->registry_ = impl_->pictures;
  t->name_ = ++impl_->next_texture;
  t->width_ = image.width;
  t->height_ = image.height;
  t->label_ = std::move(label);
  std::lock_guard<std::mutex> hold(impl_->pictures->lock);
  impl_->pictures->live.emplace(t->name_, std::move(image));
  return t;
}

void Context::each_picture(const std::function<void(std::uintptr_t, Image*)>& fn) {
  if (!impl_->pictures) return;
  // `fn` runs under the registry's lock, which is not recursive: uploading a picture or dropping a
  // last handle inside it would deadlock. It gets null for a name that holds no pixels.
  std::lock_guard<std::mutex> hold(impl_->pictures->lock);
  for (auto& [name, pending] : impl_->pictures->live) fn(name, pending ? &*pending : nullptr);
}

void Painter::picture(Rect r, const Texture& texture, Color tint) {
  Shape s;
  s.kind = Shape::Kind::Picture;
  s.points = {r.min(), r.max()};
  s.fill = tint;
  s.texture = texture.name();
  s.text = texture.label();
  // Recorded before the early return, so the shape is listed even when nothing is painted.
  record(std::move(s));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || tint.a == 0 || r.width() <= 0 || r.height() <= 0) return;
  dl->PushClipRect(ImVec2(clip_.left, clip_.top), ImVec2(clip_.right, clip_.bottom), true);
  dl->AddImage(reinterpret_cast<ImTextureID>(texture.name()), im(r.min()), im(r.max()),
               ImVec2(0, 0), ImVec2(1, 1), im_color(tint));
  dl->PopClipRect();
}

}  // namespace cellwright_ui::tk
