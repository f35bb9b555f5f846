// The glyph atlas: one font per family and size, holding only the glyphs the window has shown,
// rasterised at the zoomed size. A glyph seen for the first time is drawn as the fallback
// glyph until the atlas is built again at the start of the next frame.

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "plv_base/utf8.h"
#include "tk/impl.h"

namespace cellwright_ui::tk {

namespace {

// Characters every atlas holds: printable ASCII, Latin-1 and the marks the window's own texts
// use, so the first frames need no rebuild.
constexpr std::string_view kAlwaysGlyphs = "ΣΩΔ↳…▾▲▼✕−—–·⇧’“”•×÷≤≥←→↑↓€£¥";

int half_points(float size) { return std::max(2, static_cast<int>(std::lround(size * 2))); }

// The library copies every font it is given unless it owns the data; with a few families in
// a few sizes and each family a chain of large fallback faces, those copies cost seconds and
// gigabytes. So the atlas is told it owns our buffers, and its free leaves them alone.
std::mutex lent_mutex;
std::unordered_map<const void*, int>& lent() {
  static std::unordered_map<const void*, int> m;
  return m;
}
void* im_alloc(std::size_t n, void*) { return std::malloc(n); }
void im_free(void* p, void*) {
  if (!p) return;
  {
    std::lock_guard lock(lent_mutex);
    if (lent().count(p)) return;
  }
  std::free(p);
}

}  // namespace

void install_allocator() {
  static std::once_flag once;
  std::call_once(once, [] { ImGui::SetAllocatorFunctions(im_alloc, im_free, nullptr); });
}

void lend(const FontDefinitions& defs) {
  std::lock_guard lock(lent_mutex);
  for (const auto& [name, d] : defs.data) {
    if (d.bytes && !d.bytes->empty()) ++lent()[d.bytes->data()];
  }
}

void take_back(const FontDefinitions& defs) {
  std::lock_guard lock(lent_mutex);
  for (const auto& [name, d] : defs.data) {
    if (!d.bytes || d.bytes->empty()) continue;
    auto it = lent().find(d.bytes->data());
    if (it != lent().end() && --it->second == 0) lent().erase(it);
  }
}

void Context::Impl::note_glyphs(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::uint32_t cp = plv_base::utf8::decode(text, i);
    // The library's characters are 16 bits wide: characters past U+FFFF draw as the
    // fallback glyph.
    if (cp > 0xFF && cp <= 0xFFFF && glyphs.insert(static_cast<ImWchar>(cp)).second) {
      fonts_dirty = true;
    }
  }
}

void Context::Impl::note_size(const Font& f) {
  FontKey k{f.family, half_points(f.size)};
  if (sizes.insert(k).second) fonts_dirty = true;
}

ImFont* Context::Impl::font_for(const Font& f) {
  note_size(f);
  const FontKey k{f.family, half_points(f.size)};
  auto it = built.find(k);
  if (it != built.end()) return it->second;
  // Not built yet: the nearest size of the family, else any font.
  ImFont* best = nullptr;
  int best_d = 1 << 30;
  for (auto& [key, font] : built) {
    if (key.family != f.family) continue;
    const int d = std::abs(key.half_points - k.half_points);
    if (d < best_d) {
      best_d = d;
      best = font;
    }
  }
  if (best) return best;
  ImGuiIO& io = ImGui::GetIO();
  return io.Fonts->Fonts.Size > 0 ? io.Fonts->Fonts[0] : nullptr;
}

void Context::Impl::rebuild_atlas() {
  fonts_dirty = false;
  ++builds;
  atlas_changed = true;
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* atlas = io.Fonts;
  atlas->Clear();
  built.clear();
  take_back(atlas_fonts);
  atlas_fonts = fonts;
  lend(atlas_fonts);
  if (glyphs.empty()) {
    for (std::size_t i = 0; i < kAlwaysGlyphs.size();) {
      const std::uint32_t cp = plv_base::utf8::decode(kAlwaysGlyphs, i);
      if (cp <= 0xFFFF) glyphs.insert(static_cast<ImWchar>(cp));
    }
  }
  // The ranges: ASCII and Latin-1, then every seen character as a range of one.
  static_assert(sizeof(ImWchar) == 2);
  ImVector<ImWchar> ranges;
  ranges.push_back(0x20);
  ranges.push_back(0xFF);
  for (ImWchar c : glyphs) {
    ranges.push_back(c);
    ranges.push_back(c);
  }
  ranges.push_back(0);
  static thread_local std::vector<ImVector<ImWchar>> keep;  // the atlas reads them at build
  keep.clear();
  keep.push_back(ranges);
  const ImWchar* range_ptr = keep.back().Data;

  if (sizes.empty()) sizes.insert({"ui", 26});
  for (const FontKey& key : sizes) {
    const float px = key.half_points / 2.0f * zoom;
    auto fam = fonts.families.find(key.family);
    std::vector<std::string> names;
    if (fam != fonts.families.end()) names = fam->second;
    if (names.empty()) {
      auto prop = fonts.families.find("proportional");
      if (prop != fonts.families.end()) names = prop->second;
    }
    ImFont* font = nullptr;
    bool first = true;
    for (const std::string& name : names) {
      auto d = fonts.data.find(name);
      if (d == fonts.data.end()) continue;
      ImFontConfig cfg;
      cfg.SizePixels = px;
      cfg.MergeMode = !first;
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = true;
      cfg.GlyphRanges = range_ptr;
      std::snprintf(cfg.Name, sizeof cfg.Name, "%s", name.c_str());
      ImFont* f = nullptr;
      if (!d->second.bytes) {
        f = atlas->AddFontDefault(&cfg);
      } else if (!d->second.bytes->empty()) {
        cfg.FontData = const_cast<std::uint8_t*>(d->second.bytes->data());
        cfg.FontDataSize = static_cast<int>(d->second.bytes->size());
        cfg.FontDataOwnedByAtlas = true;  // lent: see `lend`
        cfg.FontNo = static_cast<int>(d->second.index);
        f = atlas->AddFont(&cfg);
      }
      if (f && first) {
        font = f;
        first = false;
      }
    }
    if (!font) {
      ImFontConfig cfg;
      cfg.SizePixels = px;
      font = atlas->AddFontDefault(&cfg);
    }
    built[key] = font;
  }
  if (!atlas->Build()) {
    // A face the rasteriser refuses: start again with the built-in face alone.
    atlas->Clear();
    built.clear();
    for (const FontKey& key : sizes) {
      ImFontConfig cfg;
      cfg.SizePixels = key.half_points / 2.0f * zoom;
      built[key] = atlas->AddFontDefault(&cfg);
    }
    atlas->Build();
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  // Glyphs are rasterised at the zoomed size and drawn at their logical size.
  for (auto& [key, font] : built) font->Scale = 1.0f / zoom;
  auto ui = built.find(FontKey{"ui", 26});
  io.FontDefault =
      ui != built.end() ? ui->second : (built.empty() ? nullptr : built.begin()->second);
}

Vec2 Context::text_size(std::string_view text, const Font& font) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->gui);
  impl_->note_glyphs(text);
  ImFont* f = impl_->font_for(font);
  Vec2 out{0, font.size};
  if (f) {
    const ImVec2 s =
        f->CalcTextSizeA(font.size, FLT_MAX, 0, text.data(), text.data() + text.size());
    out = {s.x, std::max(s.y, font.size)};
  }
  ImGui::SetCurrentContext(prev);
  return out;
}

}  // namespace cellwright_ui::tk
