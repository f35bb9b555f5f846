// The Linux font layer: HarfBuzz reads the font files and their tables and
// sets lines; the folders are the system's and the user's font folders, and
// the Office families reach their metric-compatible Debian faces through a
// small substitution table.
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include "plv_base/bidi.h"
#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/platform/fonts.h"

namespace plv_pptx_mac_helper::platform {
namespace {

namespace fs = std::filesystem;

struct BlobDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
};
struct FaceDeleter {
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct FontDeleter {
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
using Blob = std::unique_ptr<hb_blob_t, BlobDeleter>;
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using HbFont = std::unique_ptr<hb_font_t, FontDeleter>;
using Buffer = std::unique_ptr<hb_buffer_t, BufferDeleter>;

std::vector<std::uint8_t> table_bytes(hb_face_t* face, hb_tag_t tag) {
  Blob blob(hb_face_reference_table(face, tag));
  unsigned int len = 0;
  const char* data = hb_blob_get_data(blob.get(), &len);
  if (!data || len == 0) return {};
  return std::vector<std::uint8_t>(data, data + len);
}

std::optional<std::string> name_of(hb_face_t* face, hb_ot_name_id_t id) {
  unsigned int len = hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, nullptr, nullptr);
  if (len == 0) return std::nullopt;
  std::string out(len + 1, '\0');
  unsigned int size = len + 1;
  hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, out.data());
  out.resize(size);
  if (out.empty()) return std::nullopt;
  return out;
}

// Lines are set as the presentation program sets them: no ligatures and no
// automatic kerning (its own kerning pairs are added by the measurer).
const std::array<hb_feature_t, 4>& features() {
  static const std::array<hb_feature_t, 4> f = [] {
    std::array<hb_feature_t, 4> out{};
    const char* names[] = {"-liga", "-clig", "-dlig", "-kern"};
    for (std::size_t i = 0; i < out.size(); ++i) hb_feature_from_string(names[i], -1, &out[i]);
    return out;
  }();
  return f;
}

class HbFace final : public OpenFace {
 public:
  HbFace(Face face, std::uint32_t upem, std::string path, std::uint64_t index)
      : face_(std::move(face)), upem_(upem), path_(std::move(path)), index_(index) {
    font_.reset(hb_font_create(face_.get()));
    hb_font_set_scale(font_.get(), static_cast<int>(upem_), static_cast<int>(upem_));
    const auto os2 = table_bytes(face_.get(), HB_TAG('O', 'S', '/', '2'));
    heavy_ = os2.size() > 5 && ((os2[4] << 8) | os2[5]) >= 600;
  }
  const std::string& path() const { return path_; }
  std::uint64_t index() const { return index_; }
  bool heavy() const { return heavy_; }

  std::optional<std::string> postscript_name() const override {
    return name_of(face_.get(), HB_OT_NAME_ID_POSTSCRIPT_NAME);
  }
  std::uint32_t units_per_em() const override { return upem_; }
  std::optional<std::vector<std::uint8_t>> kern_table() const override {
    auto t = table_bytes(face_.get(), HB_TAG('k', 'e', 'r', 'n'));
    if (t.empty()) return std::nullopt;
    return t;
  }
  bool covers(hb_codepoint_t c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(font_.get(), c, &g) != 0;
  }
  // The glyphs of a piece of text in this face, advances in points, left to
  // right as they stand. `rtl`: the piece runs right to left.
  std::optional<std::vector<Glyph>> set(std::string_view text, double size, bool with_features,
                                        bool rtl = false) const {
    Buffer buf(hb_buffer_create());
    if (!hb_buffer_allocation_successful(buf.get())) return std::nullopt;
    hb_buffer_add_utf8(buf.get(), text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf.get());
    hb_buffer_set_direction(buf.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (with_features) {
      hb_shape(font_.get(), buf.get(), features().data(),
               static_cast<unsigned int>(features().size()));
    } else {
      hb_shape(font_.get(), buf.get(), nullptr, 0);
    }
    unsigned int n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
    std::vector<Glyph> out;
    out.reserve(n);
    const double scale = size / static_cast<double>(upem_);
    for (unsigned int i = 0; i < n; ++i) {
      out.push_back(Glyph{static_cast<std::uint16_t>(info[i].codepoint),
                          static_cast<double>(pos[i].x_advance) * scale,
                          static_cast<double>(pos[i].x_offset) * scale,
                          static_cast<double>(pos[i].y_offset) * scale});
    }
    return out;
  }
  std::optional<std::vector<Run>> line(std::string_view text, double size) const override {
    return runs(text, size, true);
  }
  // The runs of a line, with the presentation program's settings or the
  // font's own (ligatures and kerning as the font has them).
  std::optional<std::vector<Run>> runs(std::string_view text, double size,
                                       bool with_features) const;

 private:
  Face face_;
  HbFont font_;
  std::uint32_t upem_;
  std::string path_;
  std::uint64_t index_;
  bool heavy_ = false;
};

std::shared_ptr<const HbFace> open_hb(const std::string& path, std::uint64_t index) {
  Blob blob(hb_blob_create_from_file_or_fail(path.c_str()));
  if (!blob) return nullptr;
  if (index >= hb_face_count(blob.get())) return nullptr;
  Face face(hb_face_create(blob.get(), static_cast<unsigned int>(index)));
  if (!face || hb_face_get_glyph_count(face.get()) == 0) return nullptr;
  const unsigned int upem = std::max(1u, hb_face_get_upem(face.get()));
  return std::make_shared<HbFace>(std::move(face), upem, path, index);
}

// The interface font: DejaVu Sans, the face the overlay's labels are
// measured and drawn with.
std::shared_ptr<const HbFace> interface_face(bool bold) {
  static std::once_flag once;
  static std::shared_ptr<const HbFace> regular, emphasized;
  std::call_once(once, [] {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                            "/usr/local/share/fonts"}) {
      if (!regular) regular = open_hb(std::string(dir) + "/DejaVuSans.ttf", 0);
      if (!emphasized) emphasized = open_hb(std::string(dir) + "/DejaVuSans-Bold.ttf", 0);
    }
    if (!emphasized) emphasized = regular;
  });
  return bold ? emphasized : regular;
}

// The fonts a character missing from a face is looked for in: DejaVu Sans
// first (it has the symbols, Greek, Cyrillic and Arabic that Latin faces
// lack), then every installed font in the order fontconfig ranks them for
// a sans-serif text of that weight, so CJK, scripts of their own and emoji
// find the Noto face that has them. Each character's answer is kept: a
// label asks for the same few again and again.
class Substitutes {
 public:
  static Substitutes& shared() {
    static Substitutes* s = new Substitutes();
    return *s;
  }
  // The face that draws `c` for a text of that weight; null when no
  // installed font has it.
  std::shared_ptr<const HbFace> face_for(hb_codepoint_t c, bool bold) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto first = interface_face(bold); first && first->covers(c)) return first;
    const std::uint64_t key = (static_cast<std::uint64_t>(c) << 1) | (bold ? 1 : 0);
    if (auto it = chosen_.find(key); it != chosen_.end()) return it->second;
    std::shared_ptr<const HbFace> found;
    Ranked& ranked = ranked_for(bold);
    for (std::size_t i = 0; i < ranked.files.size() && !found; ++i) {
      if (!FcCharSetHasChar(ranked.sets[i], c)) continue;
      found = opened(ranked.files[i].first, ranked.files[i].second);
      if (found && !found->covers(c)) found = nullptr;
    }
    // A text of all different characters cannot make the table grow
    // without bound; past the bound answers are worked out afresh.
    if (chosen_.size() < 65536) chosen_.emplace(key, found);
    return found;
  }

 private:
  struct Ranked {
    bool made = false;
    FcFontSet* set = nullptr;  // owns the char sets below
    std::vector<std::pair<std::string, std::uint64_t>> files;
    std::vector<FcCharSet*> sets;
  };
  Ranked& ranked_for(bool bold) {
    Ranked& r = ranked_[bold ? 1 : 0];
    if (r.made) return r;
    r.made = true;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return r;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Not trimmed: a font that adds nothing to the ones ranked above it
    // still comes in a weight they may lack.
    r.set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!r.set) return r;
    for (int i = 0; i < r.set->nfont; ++i) {
      FcPattern* font = r.set->fonts[i];
      FcChar8* file = nullptr;
      FcCharSet* chars = nullptr;
      int index = 0;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) continue;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      r.files.emplace_back(reinterpret_cast<const char*>(file),
                           static_cast<std::uint64_t>(std::max(index, 0)));
      r.sets.push_back(chars);
    }
    return r;
  }
  std::shared_ptr<const HbFace> opened(const std::string& path, std::uint64_t index) {
    const auto key = std::make_pair(path, index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    auto face = open_hb(path, index);
    faces_.emplace(key, face);
    return face;
  }

  std::mutex mutex_;
  Ranked ranked_[2];
  std::unordered_map<std::uint64_t, std::shared_ptr<const HbFace>> chosen_;
  std::map<std::pair<std::string, std::uint64_t>, std::shared_ptr<const HbFace>> faces_;
};

std::optional<std::vector<Run>> HbFace::runs(std::string_view text, double size,
                                             bool with_features) const {
  // Each directed piece is cut into pieces the face covers and pieces set
  // in the face that has their characters; a right-to-left piece lists its
  // font pieces from its end, as they stand.
  std::vector<Run> runs;
  for (const plv_base::bidi::Run& piece : plv_base::bidi::visual_runs(text)) {
    std::vector<Run> here_runs;
    std::size_t start = piece.start, pos = piece.start;
    const HbFace* current = this;
    auto flush = [&](std::size_t end) -> bool {
      if (end <= start) return true;
      auto glyphs = current->set(text.substr(start, end - start), size, with_features, piece.rtl);
      if (!glyphs) return false;
      here_runs.push_back(
          Run{std::move(*glyphs), current == this, current->path(), current->index()});
      return true;
    };
    while (pos < piece.end) {
      // An ill-formed byte is one character, U+FFFD, as HarfBuzz reads it too.
      const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(text, pos);
      const hb_codepoint_t c = d.code;
      const HbFace* face = this;
      // Marks, joiners and variation selectors stay with the letter before
      // them; a character no font has stays in the face (its missing glyph).
      const bool follows =
          pos > piece.start && (hb_unicode_general_category(hb_unicode_funcs_get_default(), c) ==
                                    HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                                c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
                                (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F));
      if (follows && current->covers(c)) {
        face = current;
      } else if (!covers(c)) {
        // The substitutes stay open for the process.
        if (auto sub = Substitutes::shared().face_for(c, heavy_)) face = sub.get();
      }
      if (face != current) {
        if (!flush(pos)) return std::nullopt;
        start = pos;
        current = face;
      }
      pos += d.size;
    }
    if (!flush(piece.end)) return std::nullopt;
    if (piece.rtl) std::reverse(here_runs.begin(), here_runs.end());
    for (auto& r : here_runs) runs.push_back(std::move(r));
  }
  return runs;
}

}  // namespace

std::vector<FileFace> file_faces(const std::string& path) {
  std::vector<FileFace> out;
  Blob blob(hb_blob_create_from_file_or_fail(path.c_str()));
  if (!blob) return out;
  const unsigned int count = hb_face_count(blob.get());
  for (unsigned int i = 0; i < count; ++i) {
    Face face(hb_face_create(blob.get(), i));
    FileFace f;
    // The typographic family groups widths and weights as the Mac does.
    f.family = name_of(face.get(), HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
    if (!f.family) f.family = name_of(face.get(), HB_OT_NAME_ID_FONT_FAMILY);
    f.created = hb_face_get_glyph_count(face.get()) > 0;
    f.os2 = table_bytes(face.get(), HB_TAG('O', 'S', '/', '2'));
    std::uint16_t fs_selection = 0;
    if (f.os2.size() >= 64) fs_selection = static_cast<std::uint16_t>((f.os2[62] << 8) | f.os2[63]);
    auto head = table_bytes(face.get(), HB_TAG('h', 'e', 'a', 'd'));
    std::uint16_t mac_style =
        head.size() >= 46 ? static_cast<std::uint16_t>((head[44] << 8) | head[45]) : 0;
    f.bold_trait = (fs_selection & 0x20) != 0 || (mac_style & 0x1) != 0;
    f.italic_trait = (fs_selection & 0x201) != 0 || (mac_style & 0x2) != 0;
    out.push_back(std::move(f));
  }
  return out;
}

std::shared_ptr<const OpenFace> open_face(const std::string& path, std::uint64_t index) {
  return open_hb(path, index);
}

std::vector<std::string> font_folders(const std::string& home) {
  std::vector<std::string> bases{"/usr/share/fonts", "/usr/local/share/fonts"};
  if (!home.empty()) {
    bases.push_back((fs::path(home) / ".local/share/fonts").string());
    bases.push_back((fs::path(home) / ".fonts").string());
  }
  std::vector<std::string> out;
  for (const auto& base : bases) {
    std::error_code ec;
    if (!fs::is_directory(base, ec)) continue;
    std::vector<std::string> folders{base};
    for (fs::recursive_directory_iterator
             it(base, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      std::error_code dec;
      if (it.depth() < 3 && it->is_directory(dec)) folders.push_back(it->path().string());
    }
    std::sort(folders.begin() + 1, folders.end());
    out.insert(out.end(), folders.begin(), folders.end());
  }
  return out;
}

std::optional<std::string> substitute_family(std::string_view family) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"arial", "liberation sans"},
      {"arial narrow", "liberation sans narrow"},
      {"helvetica", "liberation sans"},
      {"helvetica neue", "liberation sans"},
      {"times new roman", "liberation serif"},
      {"times", "liberation serif"},
      {"courier new", "liberation mono"},
      {"courier", "liberation mono"},
      {"calibri", "carlito"},
      {"cambria", "caladea"},
  };
  for (const auto& [from, to] : kTable) {
    if (family == from) return std::string(to);
  }
  return std::nullopt;
}

std::optional<double> ui_line_width(std::string_view text, bool emphasized, double size) {
  auto face = interface_face(emphasized);
  if (!face) return std::nullopt;
  // Characters the interface font lacks are measured in the font that
  // draws them, as the panels draw them.
  auto runs = face->runs(text, size, false);
  if (!runs) return std::nullopt;
  double w = 0;
  for (const auto& run : *runs)
    for (const auto& g : run.glyphs) w += g.advance;
  return w;
}

}  // namespace plv_pptx_mac_helper::platform
