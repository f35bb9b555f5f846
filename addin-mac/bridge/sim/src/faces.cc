/*
 * Finds, caches and draws font faces through FreeType and Cairo, along two paths that share one
 * FT_Library and one measurer. For measured text, line() picks a font and has the measurer lay the
 * text out, then show() draws the resulting runs, opening each run's own file through file_face().
 * For a plain family and style, face() looks the family up in the measurer's index and hands back
 * a single Cairo face. Opened faces stay in maps owned by the process-wide instance, so callers
 * borrow the pointers and must not destroy them.
 */
#include "faces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <optional>

#include "plv_pptx_mac_helper/coretext.h"

namespace plvmac_sim {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Cairo identifies user data by the address of its key, so this object's value is never read. Both
// places that attach an FT_Face use it.
const cairo_user_data_key_t kFaceKey{};

}  // namespace

struct Faces::Impl {
  FT_Library ft = nullptr;
  plv_pptx_mac_helper::coretext::CoreText measurer;

  // The font the measurer sets a family in: the family in the style asked
  // for or its nearest style, else Arial as the engine writes a family it
  // cannot measure, else the interface font.
  std::map<std::tuple<std::string, bool, bool>, std::optional<plv_pptx_engine::text::Font>> written;
  // The outer loop runs over families and the inner over styles, so a regular face of the wanted
  // family wins over a bold Arial. The first match stays, because later turns test !out. A failed
  // search is remembered too, as an empty optional.
  std::optional<plv_pptx_engine::text::Font> written_font(const std::string& family, bool bold,
                                                          bool italic) {
    const auto key = std::make_tuple(lower(family), bold, italic);
    if (auto it = written.find(key); it != written.end()) return it->second;
    std::optional<plv_pptx_engine::text::Font> out;
    for (const std::string& name : {family, std::string("Arial"), std::string("DejaVu Sans")}) {
      for (auto [b, i] : {std::pair{bold, italic}, std::pair{bold, false}, std::pair{false, italic},
                          std::pair{false, false}}) {
        // The 12 only fills the field for the lookup; line() sets the real size on its own copy,
        // so one cached font serves every size.
        plv_pptx_engine::text::Font f{name, 12, b, i};
        if (!out && !name.empty() && measurer.has_face(f)) out = f;
      }
    }
    // Past 256 entries new requests are still answered, but searched again each time, which bounds
    // the map.
    if (written.size() < 256) written.emplace(key, out);
    return out;
  }

  std::optional<plv_pptx_mac_helper::coretext::FaceEntry> entry(const std::string& family,
                                                                bool bold, bool italic) {
    const auto& index = measurer.index();
    auto it = index.find(lower(family));
    if (it == index.end()) {
      // The substitute is consulted only when the index lacks the family itself.
      if (auto other = plv_pptx_mac_helper::platform::substitute_family(lower(family)))
        it = index.find(*other);
    }
    if (it == index.end()) return std::nullopt;
    // A style the family lacks is drawn in its nearest face.
    for (auto [b, i] : {std::pair{bold, italic}, std::pair{bold, false}, std::pair{false, italic},
                        std::pair{false, false}}) {
      if (auto e = plv_pptx_mac_helper::coretext::choose_face(it->second, b, i)) return e;
    }
    // Reached when choose_face() accepts none of the four styles; the family's first listed face
    // then stands in.
    return it->second.empty() ? std::nullopt : std::optional(it->second.front());
  }
};

Faces::Faces() : impl_(std::make_unique<Impl>()) { FT_Init_FreeType(&impl_->ft); }

Faces::~Faces() = default;  // the shared faces live as long as the process

Faces& Faces::shared() {
  // Allocated and never deleted, so the faces remain usable while other static objects are being
  // destroyed at exit.
  static Faces* f = new Faces();
  return *f;
}

cairo_font_face_t* Faces::file_face(const std::string& path, std::uint64_t index) {
  const auto key = std::make_pair(path, index);
  if (auto it = files_.find(key); it != files_.end()) return it->second;
  cairo_font_face_t* out = nullptr;
  FT_Face ft = nullptr;
  if (impl_->ft && FT_New_Face(impl_->ft, path.c_str(), static_cast<FT_Long>(index), &ft) == 0) {
    // Colour glyphs (emoji) are drawn in their colours.
    out = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_COLOR);
    // The Cairo face reads from the FT_Face for as long as it lives, so closing the file is left
    // to Cairo's destroy callback. Calling FT_Done_Face here would leave Cairo with a dangling
    // face.
    cairo_font_face_set_user_data(out, &kFaceKey, ft,
                                  [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  }
  // A null result is stored as well, so a file that failed to open is not tried again.
  files_[key] = out;
  return out;
}

std::optional<plv_pptx_mac_helper::coretext::LaidLine> Faces::line(std::string_view text,
                                                                   const std::string& family,
                                                                   bool bold, bool italic,
                                                                   double size) {
  auto font = impl_->written_font(family, bold, italic);
  if (!font) return std::nullopt;
  font->size = size;
  auto laid = impl_->measurer.layout(text, *font);
  if (auto* l = std::get_if<plv_pptx_mac_helper::coretext::LaidLine>(&laid)) return std::move(*l);
  return std::nullopt;
}

void Faces::show(cairo_t* cr, const plv_pptx_mac_helper::coretext::LaidLine& line, double x,
                 double y, double size) {
  cairo_save(cr);
  std::vector<cairo_glyph_t> glyphs;
  for (const auto& run : line.runs) {
    cairo_font_face_t* face = file_face(run.path, run.face_index);
    if (!face || run.glyphs.empty()) continue;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
    glyphs.clear();
    // Glyph offsets are relative to the pen with y pointing up, while Cairo's y points down, hence
    // the minus: with y = 100, a glyph at g.y = 3 is drawn at 97.
    for (const auto& g : run.glyphs) glyphs.push_back(cairo_glyph_t{g.id, x + g.x, y - g.y});
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  }
  cairo_restore(cr);
}

cairo_font_face_t* Faces::face(const std::string& family, bool bold, bool italic) {
  auto key = std::make_tuple(lower(family), bold, italic);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  cairo_font_face_t* out = nullptr;
  auto e = impl_->entry(family, bold, italic);
  if (!e) e = impl_->entry("DejaVu Sans", bold, italic);
  FT_Face ft = nullptr;
  if (e && impl_->ft &&
      FT_New_Face(impl_->ft, e->path.c_str(), static_cast<FT_Long>(e->index), &ft) == 0) {
    out = cairo_ft_font_face_create_for_ft_face(ft, 0);
    cairo_font_face_set_user_data(out, &kFaceKey, ft,
                                  [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  }
  if (!out) {
    // No font file at all: Cairo's own choice still draws the text.
    out = cairo_toy_font_face_create("sans-serif",
                                     italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                     bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  // The key holds the family asked for, not the one found, so a fallback is also looked up only
  // once.
  cache_[key] = out;
  return out;
}

}  // namespace plvmac_sim
