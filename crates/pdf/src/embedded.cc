// Embedded faces: finding the face of a character, its glyphs and widths, and the subset
// objects written at the end of the document.
#include "embedded.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_CID_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "plv_base/ascii.h"
#include "plv_base/hash.h"

namespace cellwright_pdf::embedded {

namespace {

struct Face {
  std::string path;
  int index = 0;
  FT_Face ft = nullptr;
  bool cff = false;        // outlines in a CFF table rather than glyf
  bool cid_keyed = false;  // a CID-keyed CFF: pages write CIDs, which the subset keeps
  std::string postscript;  // the PostScript name, reduced to the characters a PDF name takes
  std::string resource;
  std::string registry = "Adobe", ordering = "Identity";
  int supplement = 0;
};

struct Registry {
  std::mutex lock;
  FT_Library lib = nullptr;
  bool fontconfig = false;
  std::vector<std::unique_ptr<Face>> faces;
  std::map<std::pair<std::string, int>, std::optional<std::uint32_t>> by_file;  // none: unusable
  std::map<std::pair<std::uint8_t, char32_t>, std::optional<Glyph>> glyphs;
  std::map<std::pair<std::uint8_t, std::string>, FcFontSet*> sorted;
};

Registry& registry() {
  // Never destroyed: faces stay open for as long as the process prints.
  static Registry* r = [] {
    auto* made = new Registry;
    if (FT_Init_FreeType(&made->lib) != 0) made->lib = nullptr;
    made->fontconfig = FcInit() == FcTrue;
    return made;
  }();
  return *r;
}

// The families the grid draws a text with, in the order it tries them, for each family of
// `Font` (Helvetica, Times, Courier, Calibri, Arial, Chart).
const std::vector<const char*>& families(std::uint8_t family) {
  static const std::vector<const char*> kSans = {"Calibri", "Carlito", "Arial", "Liberation Sans",
                                                 "DejaVu Sans"};
  static const std::vector<const char*> kSerif = {"Times New Roman", "Liberation Serif",
                                                  "DejaVu Serif"};
  static const std::vector<const char*> kMono = {"Menlo", "Consolas", "DejaVu Sans Mono"};
  static const std::vector<const char*> kCalibri = {"Calibri", "Carlito"};
  static const std::vector<const char*> kArial = {"Arial", "Liberation Sans", "Arimo"};
  // The window's own face, in the order the grid looks for it.
  static const std::vector<const char*> kChart = {"SF NS",          "Helvetica Neue", "Segoe UI",
                                                  "Cantarell",      "Noto Sans",      "DejaVu Sans",
                                                  "Liberation Sans"};
  switch (family) {
    case Font::kTimes:
      return kSerif;
    case Font::kCourier:
      return kMono;
    case Font::kCalibri:
      return kCalibri;
    case Font::kArial:
      return kArial;
    case Font::kChart:
      return kChart;
    default:
      return kSans;
  }
}

// Whether the face fontconfig offers is one of an embedded family's own faces: such a family
// prints in no other face, which would print its letters wider or narrower than the grid
// shows them.
bool of_family(FcPattern* p, std::uint8_t family) {
  if (!Font::embedded(Font::of(family, false, false))) return true;
  const auto& own = families(family);
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    const std::string_view found(reinterpret_cast<const char*>(name));
    for (const char* f : own)
      if (plv_base::ascii::iequal(found, f)) return true;
  }
  return false;
}

// The language of the grid's fallback face for East Asian text: it draws Han, kana and
// Hangul with its Chinese face first (unless the window speaks Japanese), which has all three.
const char* language_of(char32_t c) {
  const bool east_asian = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
                          (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
                          (c >= 0x20000 && c <= 0x3FFFF);
  return east_asian ? "zh-cn" : nullptr;
}

std::string pdf_name_chars(const char* s) {
  std::string out;
  for (; s != nullptr && *s; ++s) {
    const char c = *s;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.')
      out += c;
  }
  return out;
}

// The face of a file, opened once; none when FreeType cannot read it or it has no outlines
// a PDF can carry (TrueType glyf or CFF).
std::optional<std::uint32_t> open_face(Registry& r, const std::string& path, int index) {
  const auto key = std::make_pair(path, index);
  if (auto it = r.by_file.find(key); it != r.by_file.end()) return it->second;
  FT_Face ft = nullptr;
  if (r.lib == nullptr || FT_New_Face(r.lib, path.c_str(), index, &ft) != 0) {
    r.by_file.emplace(key, std::nullopt);
    return std::nullopt;
  }
  const bool scalable = FT_IS_SCALABLE(ft) && FT_IS_SFNT(ft);
  FT_ULong glyf = 0, cff = 0;
  FT_Load_Sfnt_Table(ft, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &glyf);
  FT_Load_Sfnt_Table(ft, FT_MAKE_TAG('C', 'F', 'F', ' '), 0, nullptr, &cff);
  if (!scalable || (glyf == 0 && cff == 0) || ft->units_per_EM == 0 ||
      FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(ft);
    r.by_file.emplace(key, std::nullopt);
    return std::nullopt;
  }
  auto f = std::make_unique<Face>();
  f->path = path;
  f->index = index;
  f->ft = ft;
  f->cff = glyf == 0;
  FT_Bool cid = 0;
  f->cid_keyed = f->cff && FT_Get_CID_Is_Internally_CID_Keyed(ft, &cid) == 0 && cid;
  if (f->cid_keyed) {
    const char *reg = nullptr, *ord = nullptr;
    FT_Int sup = 0;
    if (FT_Get_CID_Registry_Ordering_Supplement(ft, &reg, &ord, &sup) == 0 && reg && ord) {
      f->registry = reg;
      f->ordering = ord;
      f->supplement = sup;
    }
  }
  f->postscript = pdf_name_chars(FT_Get_Postscript_Name(ft));
  if (f->postscript.empty()) f->postscript = "Embedded";
  f->resource =
      "E" + plv_base::hash::hex32(plv_base::hash::fnv1a32(path + '\n' + std::to_string(index)));
  const auto number = static_cast<std::uint32_t>(r.faces.size());
  r.faces.push_back(std::move(f));
  r.by_file.emplace(key, number);
  return number;
}

std::optional<Glyph> glyph_in(Registry& r, std::uint32_t face, char32_t c) {
  Face& f = *r.faces[face];
  const FT_UInt gid = FT_Get_Char_Index(f.ft, c);
  if (gid == 0 || gid > 0xFFFF) return std::nullopt;
  Glyph g;
  g.face = face;
  g.code = static_cast<std::uint16_t>(gid);
  if (f.cid_keyed) {
    FT_UInt cid = 0;
    if (FT_Get_CID_From_Glyph_Index(f.ft, gid, &cid) != 0 || cid > 0xFFFF) return std::nullopt;
    g.code = static_cast<std::uint16_t>(cid);
  }
  FT_Fixed advance = 0;
  if (FT_Get_Advance(f.ft, gid, FT_LOAD_NO_SCALE, &advance) != 0) return std::nullopt;
  const double w = std::round(static_cast<double>(advance) * 1000.0 / f.ft->units_per_EM);
  g.glyph.gid = gid;
  g.glyph.text = c;
  g.glyph.width = static_cast<std::uint16_t>(std::clamp(w, 0.0, 65535.0));
  return g;
}

// The installed faces in the order the grid would try them for a style and language:
// its families first, then fontconfig's own preference. Sorted once for each.
FcFontSet* faces_in_order(Registry& r, Font font, const char* lang) {
  const auto key = std::make_pair(font.index, std::string(lang ? lang : ""));
  if (auto it = r.sorted.find(key); it != r.sorted.end()) return it->second;
  FcPattern* pattern = FcPatternCreate();
  // East Asian text the grid draws with its Chinese fallback face in every family.
  static const std::vector<const char*> kChinese = {
      "Microsoft YaHei",    "SimSun",      "SimHei",
      "Hiragino Sans GB",   "PingFang SC", "Noto Sans CJK SC",
      "WenQuanYi Micro Hei"};
  for (const char* family : lang ? kChinese : families(static_cast<std::uint8_t>(font.index / 4)))
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, (font.index & 1) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (font.index & 2) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  r.sorted.emplace(key, sorted);
  return sorted;
}

// The first face in that order that has the character.
std::optional<Glyph> find_glyph(Registry& r, Font font, char32_t c) {
  if (!r.fontconfig) return std::nullopt;
  FcFontSet* sorted = faces_in_order(r, font, language_of(c));
  for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
    FcPattern* p = sorted->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (!of_family(p, static_cast<std::uint8_t>(font.index / 4))) continue;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c))
      continue;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(p, FC_INDEX, 0, &index);
    // A named instance of a variable font prints as its default instance.
    const auto face = open_face(r, reinterpret_cast<const char*>(file), index & 0xFFFF);
    if (!face) continue;
    if (auto g = glyph_in(r, *face, c)) return g;
  }
  return std::nullopt;
}

std::string utf16_hex(char32_t c) {
  if (c <= 0xFFFF) return hex4(c);
  const std::uint32_t v = c - 0x10000;
  return hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
}

std::string integer(double v) { return std::to_string(static_cast<long long>(std::lround(v))); }

// The font program of the subset: the whole OpenType file for TrueType outlines and
// name-keyed CFF, the bare CFF table for a CID-keyed one. Empty when HarfBuzz cannot cut it.
std::string cut_subset(const Face& f, const std::map<std::uint16_t, EmbeddedGlyph>& glyphs) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(f.path.c_str());
  if (blob == nullptr) return {};
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(f.index));
  hb_blob_destroy(blob);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  std::string out;
  if (input != nullptr) {
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    hb_set_add(keep, 0);
    for (const auto& [code, g] : glyphs) hb_set_add(keep, g.gid);
    // Pages place glyphs one by one: the layout tables, and the glyphs their closure would
    // pull in, are of no use to a PDF reader.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const hb_tag_t tag :
         {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
          HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')})
      hb_set_add(drop, tag);
    // TrueType and name-keyed CFF pages write glyph numbers, so the subset keeps them; a
    // CID-keyed CFF's pages write CIDs, which the subset keeps in its charset anyway.
    if (!f.cid_keyed) hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    if (hb_face_t* cut = hb_subset_or_fail(face, input)) {
      hb_blob_t* bytes = f.cid_keyed ? hb_face_reference_table(cut, HB_TAG('C', 'F', 'F', ' '))
                                     : hb_face_reference_blob(cut);
      unsigned length = 0;
      const char* data = hb_blob_get_data(bytes, &length);
      if (data != nullptr) out.assign(data, length);
      hb_blob_destroy(bytes);
      hb_face_destroy(cut);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return out;
}

}  // namespace

std::string hex4(std::uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kHex[v & 0xF];
  return out;
}

bool beyond_win_ansi(char32_t c) {
  return c >= 0xA0 && win_ansi(c) == '?' && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
}

std::optional<Glyph> glyph_for(Font font, char32_t c) {
  if (font.index >= Font::kCount) font = Font{0};
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  const auto key = std::make_pair(font.index, c);
  if (auto it = r.glyphs.find(key); it != r.glyphs.end()) return it->second;
  auto found = find_glyph(r, font, c);
  // Answers are cheap to find again from the sorted lists; the faces themselves stay open.
  if (r.glyphs.size() >= 200000) r.glyphs.clear();
  r.glyphs.emplace(key, found);
  return found;
}

std::string resource_name(std::uint32_t face) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  return face < r.faces.size() ? r.faces[face]->resource : std::string("E0");
}

Objects objects(std::uint32_t face, const std::map<std::uint16_t, EmbeddedGlyph>& glyphs,
                std::uint32_t first) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  const Face& f = *r.faces.at(face);
  const FT_Face ft = f.ft;
  const double k = 1000.0 / ft->units_per_EM;

  // The subset's tag: six capitals from the glyphs it holds, so two subsets of one face
  // with different glyphs get different names.
  std::string codes;
  for (const auto& [code, g] : glyphs) codes += hex4(code);
  std::uint32_t h = plv_base::hash::fnv1a32(codes + f.resource);
  std::string tag;
  for (int i = 0; i < 6; ++i, h /= 26) tag += static_cast<char>('A' + h % 26);
  const std::string name = tag + "+" + f.postscript;
  const auto ref = [&](std::uint32_t n) { return std::to_string(first + n) + " 0 R"; };

  Objects o;
  o.type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
            " /Encoding /Identity-H /DescendantFonts [" + ref(1) + "] /ToUnicode " + ref(4) + " >>";

  std::string widths;
  for (auto it = glyphs.begin(); it != glyphs.end();) {
    widths += widths.empty() ? "" : " ";
    widths += std::to_string(it->first) + " [";
    std::uint32_t next = it->first;
    bool first_width = true;
    for (; it != glyphs.end() && it->first == next; ++it, ++next) {
      if (!first_width) widths += ' ';
      widths += std::to_string(it->second.width);
      first_width = false;
    }
    widths += ']';
  }
  o.cid_font = std::string("<< /Type /Font /Subtype /") +
               (f.cff ? "CIDFontType0" : "CIDFontType2") + " /BaseFont /" + name +
               " /CIDSystemInfo << /Registry (" + f.registry + ") /Ordering (" + f.ordering +
               ") /Supplement " + std::to_string(f.supplement) + " >> /FontDescriptor " + ref(2) +
               " /DW 1000 /W [" + widths + "]" + (f.cff ? "" : " /CIDToGIDMap /Identity") + " >>";

  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
  const double italic = post ? static_cast<double>(post->italicAngle) / 65536.0 : 0.0;
  const double cap = os2 && os2->sCapHeight > 0 ? os2->sCapHeight : ft->ascender * 0.7;
  int flags = 4;  // symbolic: the glyphs are outside the standard Latin set
  if (FT_IS_FIXED_WIDTH(ft)) flags |= 1;
  if (italic != 0 || (ft->style_flags & FT_STYLE_FLAG_ITALIC)) flags |= 64;
  o.program = cut_subset(f, glyphs);
  const std::string file_entry =
      o.program.empty() ? "" : (f.cff ? "/FontFile3 " : "/FontFile2 ") + ref(3) + " ";
  o.descriptor = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                 std::to_string(flags) + " /FontBBox [" + integer(ft->bbox.xMin * k) + " " +
                 integer(ft->bbox.yMin * k) + " " + integer(ft->bbox.xMax * k) + " " +
                 integer(ft->bbox.yMax * k) + "] /ItalicAngle " + integer(italic) + " /Ascent " +
                 integer(ft->ascender * k) + " /Descent " + integer(ft->descender * k) +
                 " /CapHeight " + integer(cap * k) + " /StemV 80 " + file_entry + ">>";
  if (o.program.empty()) {
    // Without a font program the reader substitutes a face of its own; the text stays.
  } else if (!f.cff) {
    o.program_head = "<< /Length1 " + std::to_string(o.program.size());
  } else {
    o.program_head = f.cid_keyed ? "<< /Subtype /CIDFontType0C" : "<< /Subtype /OpenType";
  }

  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, char32_t>> pairs;
  for (const auto& [code, g] : glyphs) pairs.emplace_back(code, g.text);
  for (std::size_t i = 0; i < pairs.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, pairs.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (std::size_t j = i; j < i + n; ++j)
      cmap += "<" + hex4(pairs[j].first) + "> <" + utf16_hex(pairs[j].second) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  o.to_unicode = std::move(cmap);
  return o;
}

}  // namespace cellwright_pdf::embedded
