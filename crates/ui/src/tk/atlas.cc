// The glyph atlases: one per family and size, holding only the glyphs the window has shown,
// rasterised at the zoomed size. A glyph seen for the first time is drawn as the fallback
// glyph until the atlases the window shows are built again at the start of the next frame.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <imgui_freetype.h>

#include "plv_base/utf8.h"
#include "tk/impl.h"

namespace cellwright_ui::tk {

namespace {

// Characters every atlas holds: printable ASCII, Latin-1 and the marks the window's own texts
// use, so the first frames need no rebuild.
constexpr std::string_view kAlwaysGlyphs = "ΣΩΔ↳…▾▲▼✕−—–·⇧’“”•×÷≤≥←→↑↓€£¥";

// The toolkit's default font: the "ui" family at 13 points.
const FontKey kDefaultKey{"ui", 26};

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

Context::Impl::KeyAtlas* Context::Impl::find_atlas(std::string_view family, int half_points) {
  LastAtlas& last = last_atlas;
  if (last.atlas && last.half_points == half_points && last.family == family) return last.atlas;
  const auto it = atlases.find(FontKeyRef{family, half_points});
  if (it == atlases.end()) return nullptr;
  last.family.assign(family);
  last.half_points = half_points;
  last.atlas = it->second.get();
  return last.atlas;
}

void Context::Impl::note_glyphs(std::string_view text, const Font& font) {
  // The atlas is looked up only for a character past Latin-1, which most texts lack.
  KeyAtlas* a = nullptr;
  bool looked = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::uint32_t cp = plv_base::utf8::decode(text, i);
    // The library's characters are 16 bits wide: characters past U+FFFF draw as the
    // fallback glyph.
    if (cp <= 0xFF || cp > 0xFFFF) continue;
    const auto ch = static_cast<ImWchar>(cp);
    auto [at, added] = glyph_index.try_emplace(ch, glyphs.size());
    if (added) glyphs.push_back(ch);
    if (!looked) {
      a = find_atlas(font.family, half_points(font.size));
      looked = true;
    }
    // Only the size that shows the character is built again (at the next frame's start, the
    // character drawn as the fallback until then); the others take it when they need it.
    if (a && at->second >= a->glyph_count && !a->missing) {
      a->missing = true;
      repaint = true;
    }
  }
}

Context::Impl::KeyAtlas::~KeyAtlas() {
  // The atlas frees the font data it was told it owns; the lent buffers stay ours.
  atlas.reset();
  take_back(defs);
}

namespace {

ImTextureID texture_name(std::uintptr_t n) { return reinterpret_cast<ImTextureID>(n); }

}  // namespace

Context::Impl::StartedKey Context::Impl::start_key(const FontKey& key) {
  StartedKey started;
  started.key = key;
  auto& made = started.made;
  made = std::make_unique<KeyAtlas>();
  made->defs = fonts;
  lend(made->defs);
  made->fonts_gen = fonts_gen;
  made->glyph_count = glyphs.size();
  made->used_frame = frame;
  // The default family and size lives in the library's own atlas, which also gives every
  // shape its white pixel: the lists the library starts each frame draw from that atlas.
  started.atlas = ImGui::GetIO().Fonts;
  if (key < kDefaultKey || kDefaultKey < key) {
    made->atlas = std::make_unique<ImFontAtlas>();
    made->atlas->FontBuilderIO = started.atlas->FontBuilderIO;
    started.atlas = made->atlas.get();
  } else {
    started.atlas->Clear();
  }
  return started;
}

namespace {

// The library's built-in face comes compressed, and its decompressor keeps its state in
// globals: atlases built side by side add that face one at a time.
std::mutex builtin_face_mutex;
ImFont* add_builtin_face(ImFontAtlas& atlas, const ImFontConfig* cfg) {
  std::lock_guard g(builtin_face_mutex);
  return atlas.AddFontDefault(cfg);
}

}  // namespace

void Context::Impl::rasterise(StartedKey& started, const FontDefinitions& defs,
                              const std::vector<ImWchar>& glyphs, float zoom) {
  ImFontAtlas* atlas = started.atlas;
  const FontKey& key = started.key;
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
  const float px = key.half_points / 2.0f * zoom;
  auto fam = defs.families.find(key.family);
  std::vector<std::string> names;
  if (fam != defs.families.end()) names = fam->second;
  if (names.empty()) {
    auto prop = defs.families.find("proportional");
    if (prop != defs.families.end()) names = prop->second;
  }
  ImFont* font = nullptr;
  bool first = true;
  for (const std::string& name : names) {
    auto d = defs.data.find(name);
    if (d == defs.data.end()) continue;
    ImFontConfig cfg;
    cfg.SizePixels = px;
    cfg.MergeMode = !first;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    cfg.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    cfg.GlyphRanges = ranges.Data;  // read only while the atlas builds, below
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", name.c_str());
    ImFont* f = nullptr;
    if (!d->second.bytes) {
      f = add_builtin_face(*atlas, &cfg);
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
    font = add_builtin_face(*atlas, &cfg);
  }
  if (!atlas->Build()) {
    // A face the rasteriser refuses: the built-in face alone.
    atlas->Clear();
    ImFontConfig cfg;
    cfg.SizePixels = px;
    font = add_builtin_face(*atlas, &cfg);
    atlas->Build();
  }
  // The ranges were read by the build; the glyphs keep no pointer to them.
  for (ImFontConfig& cfg : atlas->ConfigData) cfg.GlyphRanges = nullptr;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  // Glyphs are rasterised at the zoomed size and drawn at their logical size.
  font->Scale = 1.0f / zoom;
  started.made->font = font;
}

Context::Impl::KeyAtlas& Context::Impl::finish_key(StartedKey started) {
  ++builds;
  last_atlas.atlas = nullptr;
  started.atlas->SetTexID(texture_name(++next_texture));
  auto& slot = atlases[started.key];
  if (slot) retired.push_back(std::move(slot));
  slot = std::move(started.made);
  return *slot;
}

Context::Impl::KeyAtlas& Context::Impl::build_key(const FontKey& key) {
  StartedKey started = start_key(key);
  rasterise(started, fonts, glyphs, zoom);
  return finish_key(std::move(started));
}

void Context::Impl::settle_fonts() {
  if (glyphs.empty()) {
    for (std::size_t i = 0; i < kAlwaysGlyphs.size();) {
      const std::uint32_t cp = plv_base::utf8::decode(kAlwaysGlyphs, i);
      const auto ch = static_cast<ImWchar>(cp);
      if (cp <= 0xFFFF && glyph_index.try_emplace(ch, glyphs.size()).second) glyphs.push_back(ch);
    }
  }
  if (fonts_dirty) {
    fonts_dirty = false;
    ++fonts_gen;
  }
}

void Context::prepare_fonts(const std::vector<Font>& list) {
  Impl& m = *impl_;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(m.gui);
  m.settle_fonts();
  std::vector<Impl::StartedKey> started;
  for (const Font& f : list) {
    const FontKey key{f.family, half_points(f.size)};
    const Impl::KeyAtlas* a = m.find_atlas(key.family, key.half_points);
    if (a && a->fonts_gen == m.fonts_gen) continue;
    if (std::any_of(started.begin(), started.end(),
                    [&](const Impl::StartedKey& s) { return !(s.key < key || key < s.key); }))
      continue;
    started.push_back(m.start_key(key));
  }
  // Each atlas is its own: the builds share only the definitions, which they read. No library
  // context is current meanwhile, as its allocation count would be shared by the threads.
  ImGui::SetCurrentContext(nullptr);
  {
    std::vector<std::thread> threads;
    for (auto& s : started)
      threads.emplace_back([&m, &s] { Impl::rasterise(s, m.fonts, m.glyphs, m.zoom); });
    for (auto& t : threads) t.join();
  }
  ImGui::SetCurrentContext(m.gui);
  for (auto& s : started) m.finish_key(std::move(s));
  ImGui::SetCurrentContext(prev);
}

void Context::Impl::maintain_atlases() {
  ImGuiIO& io = ImGui::GetIO();
  retired.clear();
  settle_fonts();
  // What the last frame showed that is stale (other faces or zoom) or lacks a character it
  // drew is built again now, before anything is drawn with it; what it did not show waits
  // until it is asked for. Sizes unused for a long while (the steps of a zoom gone by) are
  // dropped once there are many.
  std::vector<FontKey> drop;
  for (auto& [key, a] : atlases) {
    const bool recent = a->used_frame + 1 >= frame;
    if ((a->fonts_gen != fonts_gen || a->missing) && recent) {
      build_key(key);
    } else if (!recent && atlases.size() > 48 && a->used_frame + 600 < frame && a->atlas) {
      drop.push_back(key);
    }
  }
  if (!drop.empty()) last_atlas.atlas = nullptr;
  for (const FontKey& k : drop) atlases.erase(k);
  retired.clear();
  io.FontDefault = font_for(Font{"ui", 13});
}

ImFont* Context::Impl::font_for(const Font& f) {
  const int hp = half_points(f.size);
  KeyAtlas* a = find_atlas(f.family, hp);
  // A size never built, or one drawn from other faces or at another zoom, is built now: one
  // size costs a few milliseconds. A glyph missing from an atlas built for this frame shows as
  // the fallback until the next frame builds it again.
  if (!a || a->fonts_gen != fonts_gen) a = &build_key(FontKey{f.family, hp});
  a->used_frame = frame;
  return a->font;
}

void Context::Impl::each_atlas(const std::function<void(ImFontAtlas&)>& fn) {
  fn(*ImGui::GetIO().Fonts);
  for (auto& [key, a] : atlases)
    if (a->atlas) fn(*a->atlas);
  for (auto& a : retired)
    if (a->atlas) fn(*a->atlas);
}

Vec2 Context::text_size(std::string_view text, const Font& font) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->gui);
  impl_->note_glyphs(text, font);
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

float Context::ascent(const Font& font) {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(impl_->gui);
  ImFont* f = impl_->font_for(font);
  // A face that reports nothing stands with the usual share of the size above the baseline.
  float out = 0.8f * font.size;
  if (f && f->FontSize > 0 && f->Ascent > 0) out = f->Ascent * font.size / f->FontSize;
  ImGui::SetCurrentContext(prev);
  return out;
}

}  // namespace cellwright_ui::tk
