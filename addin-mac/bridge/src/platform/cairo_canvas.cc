// The Linux canvas: Cairo over an ARGB32 bitmap. Fill and stroke colours are
// kept apart and set as the source just before each fill or stroke. Shadows
// are drawn as a widened, faded copy under the stroke (Cairo has no blur).
// Ops come back as kept pieces (small ARGB32 surfaces put down with one
// pixel-aligned fill), and a clear zeroes only the boxes ops touched.
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "plv_base/bidi.h"
#include "plv_base/utf8.h"
#include "plvmac/canvas.h"

namespace plvmac {
namespace {

// The font file and face index behind each face the canvas draws with, so
// HarfBuzz sets its texts from the same file Cairo draws the glyphs of.
struct FaceFile {
  std::string path;
  int index = 0;
};
std::map<cairo_font_face_t*, FaceFile>& face_files() {
  static std::map<cairo_font_face_t*, FaceFile> files;
  return files;
}

// The face fontconfig matches for a pattern, with its file noted; null when
// it matches none or, with `must_have` set, none that has that character.
cairo_font_face_t* matched_face(FcPattern* pattern, std::optional<std::uint32_t> must_have) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (!match) return nullptr;
  cairo_font_face_t* face = nullptr;
  FcCharSet* has = nullptr;
  if (!must_have || (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && has &&
                     FcCharSetHasChar(has, *must_have))) {
    face = cairo_ft_font_face_create_for_pattern(match);
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      face_files()[face] = FaceFile{reinterpret_cast<const char*>(file), index};
    }
  }
  FcPatternDestroy(match);
  return face;
}

// Faces by family and weight, kept for the process. The overlay uses a few
// families; past a small number every new name gets the interface font, so
// hostile answers cannot make the font machinery churn.
cairo_font_face_t* face_for(const std::string& family, bool bold) {
  static std::map<std::pair<std::string, bool>, cairo_font_face_t*> faces;
  std::pair<std::string, bool> key{family, bold};
  if (faces.size() >= 16 && !faces.count(key)) key.first = "DejaVu Sans";
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  cairo_font_face_t* f = nullptr;
  if (FcPattern* pattern = FcPatternCreate()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.first.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    f = matched_face(pattern, std::nullopt);
    FcPatternDestroy(pattern);
  }
  // Without fontconfig's answer Cairo's own lookup still draws the text.
  if (!f)
    f = cairo_toy_font_face_create(key.first.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                   bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  faces.emplace(key, f);
  return f;
}

// The installed font that draws a character the interface font lacks (CJK,
// emoji, scripts of their own), as fontconfig matches it for that character
// and weight; null when none has it. Kept per character, with a bound so a
// text of all different characters cannot make the table grow without end.
cairo_font_face_t* substitute_for(std::uint32_t c, bool bold) {
  static std::map<std::pair<std::uint32_t, bool>, cairo_font_face_t*> found;
  const std::pair<std::uint32_t, bool> key{c, bold};
  if (auto it = found.find(key); it != found.end()) return it->second;
  cairo_font_face_t* face = nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* chars = FcCharSetCreate();
  if (pattern && chars && FcCharSetAddChar(chars, c)) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    face = matched_face(pattern, c);
  }
  if (chars) FcCharSetDestroy(chars);
  if (pattern) FcPatternDestroy(pattern);
  if (found.size() < 4096) found.emplace(key, face);
  return face;
}

// HarfBuzz's font for a face's file, one per file and index for the process
// (the substitutes of many characters share a few files); null when the face
// has no file of its own, and its texts are then set glyph by glyph. The table
// is never freed, so the fonts stay reachable to the end, as texts may still
// be drawn while the process's statics are torn down.
hb_font_t* shaper_for(cairo_font_face_t* face) {
  static auto& fonts = *new std::map<std::pair<std::string, int>, hb_font_t*>;
  auto file = face_files().find(face);
  if (file == face_files().end()) return nullptr;
  const std::pair<std::string, int> key{file->second.path, file->second.index};
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  if (fonts.size() >= 64) return nullptr;
  hb_blob_t* blob = hb_blob_create_from_file(key.first.c_str());
  hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned int>(key.second));
  hb_blob_destroy(blob);
  hb_font_t* font = nullptr;
  if (hb_face_get_glyph_count(hb_face) > 0) font = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  fonts.emplace(key, font);
  return font;
}

class CairoCanvas final : public Canvas {
 public:
  // Curves are flattened to within half a pixel: the overlay's circles and
  // rounded boxes are a few pixels across, and finer segments only cost time.
  CairoCanvas(cairo_surface_t* s, bool pieces)
      : keep_pieces_(pieces), surface_(s), cr_(cairo_create(s)) {
    cairo_set_tolerance(cr_, 0.5);
  }
  ~CairoCanvas() override {
    if (main_) {
      cairo_destroy(cr_);
      cr_ = main_;
      cairo_surface_destroy(piece_);
    }
    drop_pieces();
    for (auto& [key, font] : scaled_) cairo_scaled_font_destroy(font.font);
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  void save() override {
    cairo_save(cr_);
    saved_.push_back(Style{fill_, stroke_, shadow_blur_, shadow_});
  }
  void restore() override {
    cairo_restore(cr_);
    if (saved_.empty()) return;
    fill_ = saved_.back().fill;
    stroke_ = saved_.back().stroke;
    shadow_blur_ = saved_.back().blur;
    shadow_ = saved_.back().shadow;
    saved_.pop_back();
  }
  void translate(double dx, double dy) override { cairo_translate(cr_, dx, dy); }
  void rotate(double r) override { cairo_rotate(cr_, r); }
  void move_to(double x, double y) override { cairo_move_to(cr_, x, y); }
  void line_to(double x, double y) override { cairo_line_to(cr_, x, y); }
  void close_path() override { cairo_close_path(cr_); }
  void add_rect(double x, double y, double w, double h) override {
    cairo_rectangle(cr_, x, y, w, h);
  }
  void add_ellipse(double x, double y, double w, double h) override {
    if (!(w > 0) || !(h > 0)) return;
    cairo_save(cr_);
    cairo_translate(cr_, x + w / 2, y + h / 2);
    cairo_scale(cr_, w / 2, h / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
    cairo_restore(cr_);
  }
  void add_round_rect(double x, double y, double w, double h, double r) override {
    if (w < 0) {
      x += w;
      w = -w;
    }
    if (h < 0) {
      y += h;
      h = -h;
    }
    r = std::fmax(0, std::fmin(r, std::fmin(w, h) / 2));
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr_, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr_, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr_);
  }
  void set_fill(const Colour& c) override { fill_ = c; }
  void set_stroke(const Colour& c) override { stroke_ = c; }
  void set_line_width(double w) override { cairo_set_line_width(cr_, std::fmax(0, w)); }
  void set_round_lines() override {
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  }
  void set_shadow(double blur, const std::optional<Colour>& colour) override {
    shadow_blur_ = blur;
    shadow_ = colour;
  }
  void fill() override {
    source(fill_);
    cairo_fill(cr_);
  }
  void stroke() override {
    if (shadow_ && shadow_blur_ > 0) {
      const double w = cairo_get_line_width(cr_);
      cairo_set_source_rgba(cr_, shadow_->r, shadow_->g, shadow_->b, shadow_->a * 0.35);
      cairo_set_line_width(cr_, w + shadow_blur_);
      cairo_stroke_preserve(cr_);
      cairo_set_line_width(cr_, w);
    }
    source(stroke_);
    cairo_stroke(cr_);
  }
  void clip() override { cairo_clip(cr_); }
  std::pair<double, double> measure(const std::string& text, const Font& font,
                                    double kern) override {
    const Scaled& sf = use(font);
    // The overlay measures the same few labels on every repaint.
    std::string key(reinterpret_cast<const char*>(&sf.font), sizeof sf.font);
    key.append(reinterpret_cast<const char*>(&kern), sizeof kern);
    key += text;
    if (auto it = measured_.find(key); it != measured_.end()) return it->second;
    double advance = 0;
    std::size_t clusters = 0;
    for (const FontPiece& p : pieces_of(text, font)) {
      advance += p.advance;
      clusters += p.clusters;
    }
    const cairo_font_extents_t& fe = sf.extents;
    const double spacing = kern * static_cast<double>(clusters > 0 ? clusters - 1 : 0);
    const std::pair<double, double> size{advance + spacing, fe.ascent + fe.descent};
    if (measured_.size() >= kMeasured) measured_.clear();
    measured_.emplace(std::move(key), size);
    return size;
  }
  void draw_text(const std::string& text, const Font& font, const Colour& c, double kern, double x,
                 double y) override {
    const double baseline = y + use(font).extents.ascent;
    source(c);
    double at = x;
    bool first = true;
    std::vector<cairo_glyph_t> placed;
    for (const FontPiece& p : pieces_of(text, font)) {
      placed.clear();
      for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
        const SetGlyph& g = p.glyphs[i];
        // Letter spacing goes between characters, not inside one (a letter
        // and its marks, a joined pair set as one glyph).
        if (!first && (i == 0 || g.cluster != p.glyphs[i - 1].cluster)) at += kern;
        first = false;
        placed.push_back(cairo_glyph_t{g.index, at + g.dx, baseline - g.dy});
        at += g.advance;
      }
      cairo_set_scaled_font(cr_, p.font);
      cairo_show_glyphs(cr_, placed.data(), static_cast<int>(placed.size()));
    }
  }
  void draw_image(const Bitmap& img, double x, double y, double w, double h) override {
    if (!img.px || img.width <= 0 || img.height <= 0 || !(std::fabs(w) > 0) || !(std::fabs(h) > 0))
      return;
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(img.px->data())),
        CAIRO_FORMAT_ARGB32, img.width, img.height, img.width * 4);
    cairo_save(cr_);
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, w / img.width, h / img.height);
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(s);
  }

  bool pieces() const override { return keep_pieces_; }
  bool put_piece(const std::string& key, int x, int y) override {
    if (main_) return false;
    auto it = pieces_.find(key);
    if (it == pieces_.end()) return false;
    put(it->second, x, y);
    return true;
  }
  bool begin_piece(int w, int h) override {
    if (main_ || w < 1 || h < 1) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xx != 1 || m.yx != 0 || m.xy != 0 || m.yy != 1 || m.x0 != 0 || m.y0 != 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return false;
    }
    piece_ = s;
    main_ = cr_;
    cr_ = cairo_create(s);
    cairo_set_tolerance(cr_, 0.5);
    return true;
  }
  void end_piece(const std::string& key, int x, int y) override {
    if (!main_) return;
    cairo_destroy(cr_);
    cr_ = main_;
    main_ = nullptr;
    cairo_surface_flush(piece_);
    Piece p{piece_, cairo_image_surface_get_width(piece_), cairo_image_surface_get_height(piece_)};
    piece_ = nullptr;
    put(p, x, y);
    const long area = static_cast<long>(p.w) * p.h;
    if (pieces_.size() >= kPieces || piece_area_ + area > kPieceArea) drop_pieces();
    auto [it, fresh] = pieces_.emplace(key, p);
    if (!fresh) {
      cairo_surface_destroy(p.surface);
      return;
    }
    piece_area_ += area;
  }
  void touched(int x0, int y0, int x1, int y1) override {
    if (all_touched_) return;
    const int w = cairo_image_surface_get_width(surface_),
              h = cairo_image_surface_get_height(surface_);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    if (x0 >= x1 || y0 >= y1) return;
    if (touched_.size() >= kTouched) {
      all_touched_ = true;
      touched_.clear();
      return;
    }
    touched_.push_back({x0, y0, x1, y1});
  }
  void touched_all() override {
    all_touched_ = true;
    touched_.clear();
  }
  void clear() override {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const int h = cairo_image_surface_get_height(surface_);
    if (all_touched_) {
      std::memset(data, 0, static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    } else {
      for (const auto& b : touched_)
        for (int y = b[1]; y < b[3]; ++y)
          std::memset(data + static_cast<std::ptrdiff_t>(y) * stride +
                          static_cast<std::ptrdiff_t>(b[0]) * 4,
                      0, static_cast<std::size_t>(b[2] - b[0]) * 4);
    }
    cairo_surface_mark_dirty(surface_);
    all_touched_ = false;
    touched_.clear();
  }

 private:
  struct Piece {
    cairo_surface_t* surface = nullptr;
    int w = 0, h = 0;
  };
  // Kept pieces are dropped together once either bound is reached, so a
  // stream of ever-new ops keeps memory bounded.
  static constexpr std::size_t kPieces = 2048;
  static constexpr long kPieceArea = 4L << 20;  // pixels, 16 MiB
  static constexpr std::size_t kMeasured = 4096;
  static constexpr std::size_t kTouched = 4096;
  void put(const Piece& p, int x, int y) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, p.surface, x, y);
    cairo_rectangle(cr_, x, y, p.w, p.h);
    cairo_fill(cr_);
    cairo_restore(cr_);
  }
  void drop_pieces() {
    for (auto& [key, p] : pieces_) cairo_surface_destroy(p.surface);
    pieces_.clear();
    piece_area_ = 0;
  }
  struct Style {
    Colour fill, stroke;
    double blur;
    std::optional<Colour> shadow;
  };
  void source(const Colour& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }
  // A face at a size, made once per canvas: looking the scaled font up
  // again for every label costs more than measuring the label.
  struct Scaled {
    cairo_scaled_font_t* font = nullptr;
    cairo_font_extents_t extents{};
  };
  const Scaled& use(const Font& f) {
    // The interface font on Linux is DejaVu Sans, the face the helper
    // measures the overlay's labels with.
    cairo_font_face_t* face = face_for(f.family.empty() ? "DejaVu Sans" : f.family, f.bold);
    return scaled(face, f.size > 0 && std::isfinite(f.size) ? f.size : 1);
  }
  const Scaled& scaled(cairo_font_face_t* face, double size) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    const Key key{face, size, ctm.xx, ctm.yx, ctm.xy, ctm.yy};
    auto it = scaled_.find(key);
    if (it == scaled_.end()) {
      // Fonts made for hostile sizes or turns are not kept past a bound.
      if (scaled_.size() >= 64) {
        for (auto& [k, font] : scaled_) cairo_scaled_font_destroy(font.font);
        scaled_.clear();
        measured_.clear();  // keyed by the fonts just dropped
      }
      cairo_set_font_face(cr_, face);
      cairo_set_font_size(cr_, size);
      Scaled made;
      made.font = cairo_scaled_font_reference(cairo_get_scaled_font(cr_));
      cairo_scaled_font_extents(made.font, &made.extents);
      it = scaled_.emplace(key, made).first;
    }
    cairo_set_scaled_font(cr_, it->second.font);
    return it->second;
  }
  // A glyph as set: its index in the piece's font, its advance and its
  // offset from the pen (y up), in user space, and the character it is of.
  struct SetGlyph {
    unsigned long index;
    double advance, dx, dy;
    std::uint32_t cluster;
  };
  // A text cut where the font that draws it changes, in the order the pieces
  // stand from left to right: the interface font where it has the
  // characters, else the installed font that has them. Each piece is set
  // by HarfBuzz in its direction, so Arabic letters join and right-to-left
  // words run from the right, as the helper measured them.
  struct FontPiece {
    std::string text;
    cairo_scaled_font_t* font;
    cairo_font_face_t* face;
    double advance = 0;
    std::size_t clusters = 0;
    std::vector<SetGlyph> glyphs;
  };
  std::vector<FontPiece> pieces_of(const std::string& text, const Font& f) {
    const Scaled& primary = use(f);
    cairo_scaled_font_t* main_font = primary.font;
    cairo_font_face_t* main_face = cairo_scaled_font_get_font_face(main_font);
    const double size = f.size > 0 && std::isfinite(f.size) ? f.size : 1;
    std::vector<FontPiece> out;
    for (const plv_base::bidi::Run& run : plv_base::bidi::visual_runs(text)) {
      const std::string_view part(text.data() + run.start, run.end - run.start);
      std::vector<FontPiece> here;
      if (covers(main_font, std::string(part))) {
        here.push_back(FontPiece{std::string(part), main_font, main_face});
      } else {
        std::size_t i = 0;
        while (i < part.size()) {
          const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(part, i);
          const std::string ch(part.substr(i, d.size));
          cairo_scaled_font_t* font = main_font;
          cairo_font_face_t* face = main_face;
          // Marks, joiners and variation selectors stay with the letter
          // before them, as the helper measures them.
          const std::uint32_t c = d.code;
          const bool follows =
              i > 0 && (hb_unicode_general_category(hb_unicode_funcs_get_default(), c) ==
                            HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
                        c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
                        (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F));
          if (follows && !here.empty() && covers(here.back().font, ch)) {
            font = here.back().font;
            face = here.back().face;
          } else if (d.valid && !covers(main_font, ch)) {
            if (cairo_font_face_t* sub = substitute_for(d.code, f.bold)) {
              font = scaled(sub, size).font;
              face = sub;
            }
          }
          if (here.empty() || here.back().font != font) here.push_back(FontPiece{"", font, face});
          here.back().text += ch;
          i += d.size;
        }
      }
      if (run.rtl) std::reverse(here.begin(), here.end());
      for (FontPiece& p : here) {
        set(p, size, run.rtl);
        out.push_back(std::move(p));
      }
    }
    // Looking a font up may have changed the context's font; the next piece
    // sets its own.
    cairo_set_scaled_font(cr_, main_font);
    return out;
  }
  // The piece's glyphs: HarfBuzz's from the face's own file, else Cairo's
  // one per character.
  void set(FontPiece& p, double size, bool rtl) {
    p.glyphs.clear();
    if (hb_font_t* shaper = shaper_for(p.face)) {
      hb_buffer_t* buf = hb_buffer_create();
      hb_buffer_add_utf8(buf, p.text.data(), static_cast<int>(p.text.size()), 0,
                         static_cast<int>(p.text.size()));
      hb_buffer_guess_segment_properties(buf);
      hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_shape(shaper, buf, nullptr, 0);
      unsigned int n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
      int x_scale = 0, y_scale = 0;
      hb_font_get_scale(shaper, &x_scale, &y_scale);
      const double k = x_scale > 0 ? size / x_scale : 0;
      for (unsigned int i = 0; i < n; ++i)
        p.glyphs.push_back(SetGlyph{info[i].codepoint, pos[i].x_advance * k, pos[i].x_offset * k,
                                    pos[i].y_offset * k, info[i].cluster});
      hb_buffer_destroy(buf);
    }
    if (p.glyphs.empty() && !p.text.empty()) {
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      if (cairo_scaled_font_text_to_glyphs(p.font, 0, 0, p.text.c_str(),
                                           static_cast<int>(p.text.size()), &glyphs, &count,
                                           nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < count; ++i) {
          cairo_text_extents_t e;
          cairo_scaled_font_glyph_extents(p.font, &glyphs[i], 1, &e);
          p.glyphs.push_back(
              SetGlyph{glyphs[i].index, e.x_advance, 0, 0, static_cast<std::uint32_t>(i)});
        }
        cairo_glyph_free(glyphs);
      }
    }
    p.advance = 0;
    p.clusters = 0;
    for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
      p.advance += p.glyphs[i].advance;
      p.clusters += i == 0 || p.glyphs[i].cluster != p.glyphs[i - 1].cluster;
    }
  }
  // Whether the font has a glyph of its own for every character of the text.
  static bool covers(cairo_scaled_font_t* font, const std::string& text) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), static_cast<int>(text.size()),
                                         &glyphs, &count, nullptr, nullptr,
                                         nullptr) != CAIRO_STATUS_SUCCESS)
      return true;
    bool all = true;
    for (int i = 0; i < count && all; ++i) all = glyphs[i].index != 0;
    cairo_glyph_free(glyphs);
    return all;
  }
  struct Key {
    cairo_font_face_t* face;
    double size, xx, yx, xy, yy;
    bool operator<(const Key& o) const {
      return std::tie(face, size, xx, yx, xy, yy) <
             std::tie(o.face, o.size, o.xx, o.yx, o.xy, o.yy);
    }
  };
  std::map<Key, Scaled> scaled_;

  bool keep_pieces_;
  std::unordered_map<std::string, std::pair<double, double>> measured_;
  std::unordered_map<std::string, Piece> pieces_;
  long piece_area_ = 0;
  cairo_t* main_ = nullptr;  // while a piece is drawn: the canvas's own context
  cairo_surface_t* piece_ = nullptr;
  // What ops drew since the last clear; the caller's pixels start unknown.
  std::vector<std::array<int, 4>> touched_;
  bool all_touched_ = true;

  cairo_surface_t* surface_;
  cairo_t* cr_;
  Colour fill_{0, 0, 0, 1}, stroke_{0, 0, 0, 1};
  double shadow_blur_ = 0;
  std::optional<Colour> shadow_;
  std::vector<Style> saved_;
};

}  // namespace

std::unique_ptr<Canvas> bitmap_canvas(std::uint32_t* pixels, int width, int height, bool pieces) {
  if (!pixels || width < 1 || height < 1 || width > 8192 || height > 8192) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return std::make_unique<CairoCanvas>(s, pieces);
}

}  // namespace plvmac
