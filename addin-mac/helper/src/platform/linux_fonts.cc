// The Linux font layer: HarfBuzz reads the font files and their tables and
// sets lines; the folders are the system's and the user's font folders, and
// the Office families reach their metric-compatible Debian faces through a
// small substitution table.
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <system_error>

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
  HbFace(Face face, std::uint32_t upem) : face_(std::move(face)), upem_(upem) {
    font_.reset(hb_font_create(face_.get()));
    hb_font_set_scale(font_.get(), static_cast<int>(upem_), static_cast<int>(upem_));
  }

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
  // The glyphs of a piece of text in this face, advances in points.
  std::optional<std::vector<Glyph>> set(std::string_view text, double size, bool with_features) const {
    Buffer buf(hb_buffer_create());
    if (!hb_buffer_allocation_successful(buf.get())) return std::nullopt;
    hb_buffer_add_utf8(buf.get(), text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf.get());
    if (with_features) {
      hb_shape(font_.get(), buf.get(), features().data(), static_cast<unsigned int>(features().size()));
    } else {
      hb_shape(font_.get(), buf.get(), nullptr, 0);
    }
    unsigned int n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
    std::vector<Glyph> out;
    out.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
      out.push_back(Glyph{static_cast<std::uint16_t>(info[i].codepoint),
                          static_cast<double>(pos[i].x_advance) * size / static_cast<double>(upem_)});
    }
    return out;
  }
  std::optional<std::vector<Run>> line(std::string_view text, double size) const override;

 private:
  Face face_;
  HbFont font_;
  std::uint32_t upem_;
};

std::shared_ptr<const HbFace> open_hb(const std::string& path, std::uint64_t index) {
  Blob blob(hb_blob_create_from_file_or_fail(path.c_str()));
  if (!blob) return nullptr;
  if (index >= hb_face_count(blob.get())) return nullptr;
  Face face(hb_face_create(blob.get(), static_cast<unsigned int>(index)));
  if (!face || hb_face_get_glyph_count(face.get()) == 0) return nullptr;
  const unsigned int upem = std::max(1u, hb_face_get_upem(face.get()));
  return std::make_shared<HbFace>(std::move(face), upem);
}

// DejaVu Sans draws what a face lacks, as the Mac substitutes a system font.
std::shared_ptr<const HbFace> fallback(bool bold) {
  static std::once_flag once;
  static std::shared_ptr<const HbFace> regular, emphasized;
  std::call_once(once, [] {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/local/share/fonts"}) {
      if (!regular) regular = open_hb(std::string(dir) + "/DejaVuSans.ttf", 0);
      if (!emphasized) emphasized = open_hb(std::string(dir) + "/DejaVuSans-Bold.ttf", 0);
    }
    if (!emphasized) emphasized = regular;
  });
  return bold ? emphasized : regular;
}

std::optional<std::vector<Run>> HbFace::line(std::string_view text, double size) const {
  // Cut the text into pieces the face covers and pieces it does not; the
  // latter are set in the fallback face.
  auto substitute = fallback(false);
  std::vector<Run> runs;
  std::size_t start = 0, pos = 0;
  bool covered = true;
  auto flush = [&](std::size_t end) -> bool {
    if (end <= start) return true;
    const HbFace* face = covered || !substitute ? this : substitute.get();
    auto glyphs = face->set(text.substr(start, end - start), size, true);
    if (!glyphs) return false;
    runs.push_back(Run{std::move(*glyphs), face == this});
    return true;
  };
  while (pos < text.size()) {
    // An ill-formed byte is one character, U+FFFD, as HarfBuzz reads it too.
    const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(text, pos);
    const hb_codepoint_t c = d.code;
    const std::size_t len = d.size;
    const bool here = covers(c) || !substitute || !substitute->covers(c);
    if (here != covered) {
      if (!flush(pos)) return std::nullopt;
      start = pos;
      covered = here;
    }
    pos += len;
  }
  if (!flush(text.size())) return std::nullopt;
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
    std::uint16_t mac_style = head.size() >= 46 ? static_cast<std::uint16_t>((head[44] << 8) | head[45]) : 0;
    f.bold_trait = (fs_selection & 0x20) != 0 || (mac_style & 0x1) != 0;
    f.italic_trait = (fs_selection & 0x201) != 0 || (mac_style & 0x2) != 0;
    out.push_back(std::move(f));
  }
  return out;
}

std::shared_ptr<const OpenFace> open_face(const std::string& path, std::uint64_t index) { return open_hb(path, index); }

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
    for (fs::recursive_directory_iterator it(base, fs::directory_options::skip_permission_denied, ec), end;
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
      {"arial", "liberation sans"},         {"arial narrow", "liberation sans narrow"},
      {"helvetica", "liberation sans"},     {"helvetica neue", "liberation sans"},
      {"times new roman", "liberation serif"}, {"times", "liberation serif"},
      {"courier new", "liberation mono"},   {"courier", "liberation mono"},
      {"calibri", "carlito"},               {"cambria", "caladea"},
  };
  for (const auto& [from, to] : kTable) {
    if (family == from) return std::string(to);
  }
  return std::nullopt;
}

std::optional<double> ui_line_width(std::string_view text, bool emphasized, double size) {
  auto face = fallback(emphasized);
  if (!face) return std::nullopt;
  auto glyphs = face->set(text, size, false);
  if (!glyphs) return std::nullopt;
  double w = 0;
  for (const auto& g : *glyphs) w += g.advance;
  return w;
}

}  // namespace plv_pptx_mac_helper::platform
