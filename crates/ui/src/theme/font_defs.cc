// The font families of the window: the search lists of system font files, the script
// fallbacks, and the mapping of workbook font names to families.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "cellwright_ui/fonts.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::theme {

namespace {

// Builds the font definitions of the window and picks the family in which a cell is drawn.
// FontRoots holds the directories to search, shared behind a mutex; family_candidates turns them
// into ordered paths for one family, and try_load returns the first that FreeType can open.
// font_definitions_with runs these steps for the fixed families, adds the script fallbacks and the
// workbook's installed fonts, drops data that does not parse, and publishes the surviving names
// through fonts::set_bound. cell_family relies on those published names, so it finds workbook
// fonts only after definitions have been built.
std::mutex& roots_lock() {
  static std::mutex m;
  return m;
}
// The environment is read once, when the slot is first used. font_roots and set_font_roots hold
// roots_lock while they call this.
FontRoots& roots_slot() {
  static FontRoots r = FontRoots::system();
  return r;
}

// A variable that is set but empty yields an empty string, not the fallback.
std::string env_or(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : fallback;
}

void warn(const std::string& text) {
  std::fprintf(stderr, "[cellwright_ui::theme] %s\n", text.c_str());
}

}  // namespace

FontRoots FontRoots::system() {
  FontRoots r;
  // The order in each list is the search order, so an earlier directory wins. Callers append a
  // subdirectory and a file: the first root gives /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  // for the "ui" family.
  r.linux_roots = {"/usr/share/fonts/truetype", "/usr/share/fonts", "/usr/local/share/fonts",
                   "/usr/share/fonts/TTF", "/usr/share/fonts/chromeos"};
  r.cjk_roots = {"/usr/share/fonts/opentype/noto",
                 "/usr/share/fonts/google-noto-cjk",
                 "/usr/share/fonts/noto-cjk",
                 "/usr/share/fonts/truetype/noto",
                 "/usr/share/fonts/noto",
                 "/usr/share/fonts/truetype",
                 "/usr/share/fonts/TTF",
                 "/usr/share/fonts",
                 "/usr/local/share/fonts",
                 "/usr/local/share/fonts/noto-cjk",
                 "/usr/share/fonts/chromeos/notocjk"};
  r.noto_roots = {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto",
                  "/usr/share/fonts/truetype", "/usr/share/fonts",
                  "/usr/share/fonts/chromeos/noto"};
  // The two symbol lists name the directories of the files themselves; load_fallback appends only
  // a slash and the file name.
  r.symbol_dirs = {"/usr/share/fonts/truetype/dejavu",
                   "/usr/share/fonts/dejavu-sans-fonts",
                   "/usr/share/fonts/TTF",
                   "/usr/share/fonts/dejavu",
                   "/usr/share/fonts/truetype/ttf-dejavu",
                   "/usr/local/share/fonts/dejavu",
                   "/usr/local/share/fonts"};
  r.symbol2_dirs = {
      "/usr/share/fonts/noto",          "/usr/share/fonts/truetype/noto",
      "/usr/share/fonts/opentype/noto", "/usr/share/fonts/google-noto-sans-symbols-2-fonts",
      "/usr/share/fonts/google-noto",   "/usr/local/share/fonts/noto",
      "/usr/share/fonts/chromeos/noto"};
  // Joined with a second set of subdirectory names, as in
  // /usr/share/fonts/google-noto/NotoSans-Regular.ttf, where linux_roots would look under /noto.
  r.extra_linux = {"/usr/share/fonts"};
  r.windows_fonts = env_or("WINDIR", "C:\\Windows") + "\\Fonts";
  if (!std::getenv("WINDIR")) r.windows_fonts = "C:\\Windows\\Fonts";
  r.home = env_or("HOME", "");
  return r;
}

const FontRoots& font_roots() {
  std::lock_guard g(roots_lock());
  return roots_slot();
}

// Candidate paths are built anew for each set of definitions, so new roots affect the next build
// and not fonts that are already loaded.
void set_font_roots(FontRoots roots) {
  std::lock_guard g(roots_lock());
  roots_slot() = std::move(roots);
}

std::string home_fonts(std::string_view file) {
  return font_roots().home + "/Library/Fonts/" + std::string(file);
}

// Opens the face with FreeType and also requires a character map, since without one no character
// could be matched to a glyph. Empty data, data above kMaxFontBytes and an index that the file
// does not have all give false. Each call creates its own library object and so shares no FreeType
// state with other calls.
bool font_parses(std::span<const std::uint8_t> bytes, std::uint32_t index) {
  if (bytes.empty() || bytes.size() > kMaxFontBytes) return false;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return false;
  FT_Face face = nullptr;
  // FreeType does not copy the buffer, so the bytes must stay valid until FT_Done_Face.
  const bool opened = FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                         static_cast<FT_Long>(index), &face) == 0;
  bool ok = false;
  if (opened) {
    // FreeType selects a Unicode map on opening when the font has one. A font with only other
    // maps, as some symbol fonts have, is accepted if its first map can be selected.
    ok = face->charmap != nullptr ||
         (face->num_charmaps > 0 && FT_Set_Charmap(face, face->charmaps[0]) == 0);
    // The face belongs to the library and must be released before it.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return ok;
}

// Returns the first candidate that can be mapped and parsed, so the order of the list is the order
// of preference. A path that cannot be mapped is passed over silently, as the lists name files of
// several platforms; a file that is there but does not parse is reported, and the search goes on.
std::optional<tk::FontData> try_load(const std::vector<Candidate>& candidates) {
  for (const Candidate& c : candidates) {
    auto bytes = tk::FontBytes::map_file(c.path, kMaxFontBytes);
    if (!bytes) continue;
    if (font_parses({bytes->data(), bytes->size()}, c.index)) return tk::FontData{bytes, c.index};
    warn(c.path + " (face " + std::to_string(c.index) + ") is not a font the toolkit can read");
  }
  return std::nullopt;
}

namespace {

// File names for one style: the Liberation file with its package directory, and the Arial, Times
// New Roman or Courier New file as macOS and Windows name it.
struct PrintedFiles {
  const char *liberation, *liberation_dir, *mac, *windows;
};

// The files of the faces that stand in for one of the 12 printed fonts, by its base name.
std::optional<PrintedFiles> printed_files(std::string_view family) {
  static constexpr std::pair<std::string_view, PrintedFiles> kFiles[] = {
      {"Helvetica", {"LiberationSans-Regular.ttf", "liberation-sans-fonts", "Arial.ttf", "arial.ttf"}},
      {"Helvetica-Bold", {"LiberationSans-Bold.ttf", "liberation-sans-fonts", "Arial Bold.ttf", "arialbd.ttf"}},
      {"Helvetica-Oblique", {"LiberationSans-Italic.ttf", "liberation-sans-fonts", "Arial Italic.ttf", "ariali.ttf"}},
      {"Helvetica-BoldOblique", {"LiberationSans-BoldItalic.ttf", "liberation-sans-fonts", "Arial Bold Italic.ttf", "arialbi.ttf"}},
      {"Times-Roman", {"LiberationSerif-Regular.ttf", "liberation-serif-fonts", "Times New Roman.ttf", "times.ttf"}},
      {"Times-Bold", {"LiberationSerif-Bold.ttf", "liberation-serif-fonts", "Times New Roman Bold.ttf", "timesbd.ttf"}},
      {"Times-Italic", {"LiberationSerif-Italic.ttf", "liberation-serif-fonts", "Times New Roman Italic.ttf", "timesi.ttf"}},
      {"Times-BoldItalic", {"LiberationSerif-BoldItalic.ttf", "liberation-serif-fonts", "Times New Roman Bold Italic.ttf", "timesbi.ttf"}},
      {"Courier", {"LiberationMono-Regular.ttf", "liberation-mono-fonts", "Courier New.ttf", "cour.ttf"}},
      {"Courier-Bold", {"LiberationMono-Bold.ttf", "liberation-mono-fonts", "Courier New Bold.ttf", "courbd.ttf"}},
      {"Courier-Oblique", {"LiberationMono-Italic.ttf", "liberation-mono-fonts", "Courier New Italic.ttf", "couri.ttf"}},
      {"Courier-BoldOblique", {"LiberationMono-BoldItalic.ttf", "liberation-mono-fonts", "Courier New Bold Italic.ttf", "courbi.ttf"}},
  };
  // The whole name must match, case included, so "Helvetica" never picks up the entry of
  // "Helvetica-Bold".
  for (const auto& [name, files] : kFiles)
    if (name == family) return files;
  return std::nullopt;
}

}  // namespace

// Each name here needs an entry in kFiles. family_candidates returns no paths for a name it does
// not know, and the family would be left with only the general fonts of its tail.
std::vector<std::string_view> printed_families() {
  return {"Helvetica",    "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
          "Times-Roman",  "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
          "Courier",      "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique"};
}

// Lists the possible files of a family in order of preference, without checking that they exist:
// macOS and Windows paths come before the Linux directories, except that the cell families mix in
// Carlito between Calibri and Arial. An unknown family gives an empty list, for which try_load
// returns nothing.
std::vector<Candidate> family_candidates(std::string_view family) {
  const FontRoots& r = font_roots();
  const std::string slf = "/System/Library/Fonts", sup = "/System/Library/Fonts/Supplemental";
  const std::string win = r.windows_fonts;
  std::vector<Candidate> c;
  // The second argument is the face index within a collection file; a plain .ttf or .otf has its
  // single face at 0.
  auto add = [&](std::string p, std::uint32_t i = 0) { c.push_back({std::move(p), i}); };
  if (family == "ui") {
    add(slf + "/SFNS.ttf"), add(slf + "/HelveticaNeue.ttc"), add(win + "\\segoeui.ttf");
    // The directory is the outer loop, so it outweighs the font: Liberation Sans under
    // /usr/share/fonts/truetype is tried before Cantarell under /usr/share/fonts.
    for (const auto& root : r.linux_roots) {
      for (const char* f : {"/cantarell/Cantarell-Regular.otf", "/noto/NotoSans-Regular.ttf",
                            "/dejavu/DejaVuSans.ttf", "/liberation/LiberationSans-Regular.ttf"}) {
        add(root + f);
      }
    }
    for (const auto& base : r.extra_linux) {
      for (const char* f :
           {"/abattis-cantarell-fonts/Cantarell-Regular.otf", "/google-noto/NotoSans-Regular.ttf",
            "/dejavu-sans-fonts/DejaVuSans.ttf",
            "/liberation-sans-fonts/LiberationSans-Regular.ttf"}) {
        add(base + f);
      }
    }
  } else if (family == "ui-bold") {
    // Bold comes from the same collection file that "ui" lists with face 0, here as face 1.
    add(slf + "/HelveticaNeue.ttc", 1), add(win + "\\segoeuib.ttf");
    for (const auto& root : r.linux_roots) {
      for (const char* f : {"/noto/NotoSans-Bold.ttf", "/dejavu/DejaVuSans-Bold.ttf",
                            "/liberation/LiberationSans-Bold.ttf"}) {
        add(root + f);
      }
    }
    for (const auto& base : r.extra_linux) {
      for (const char* f :
           {"/google-noto/NotoSans-Bold.ttf", "/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
            "/liberation-sans-fonts/LiberationSans-Bold.ttf"}) {
        add(base + f);
      }
    }
  } else if (family == "mono") {
    add(slf + "/SFNSMono.ttf"), add(slf + "/Menlo.ttc"), add(win + "\\consola.ttf");
    for (const auto& root : r.linux_roots) add(root + "/dejavu/DejaVuSansMono.ttf");
  } else if (const auto printed = printed_files(family)) {
    // Faces whose letters are as wide as those of the printed fonts: a page drawn on the
    // screen then breaks and aligns its texts where the PDF does.
    add(sup + "/" + printed->mac), add(win + "\\" + printed->windows);
    // Both directory names are tried under each root, for instance
    // /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf.
    for (const auto& root : r.linux_roots)
      for (const char* dir : {"/liberation/", "/liberation2/"}) add(root + dir + printed->liberation);
    for (const auto& base : r.extra_linux)
      add(base + "/" + printed->liberation_dir + "/" + printed->liberation);
  } else if (family == "serif") {
    add(sup + "/Times New Roman.ttf"), add(win + "\\times.ttf");
    for (const auto& root : r.linux_roots) {
      add(root + "/liberation/LiberationSerif-Regular.ttf"), add(root + "/dejavu/DejaVuSerif.ttf");
    }
  } else {
    // One row of file names per style lets the four cell families share the search order below.
    struct Files {
      const char *carlito, *win_calibri, *office_calibri, *arial, *win_arial, *liberation, *dejavu;
    };
    Files f{};
    if (family == "cell") {
      f = {"Carlito-Regular.ttf",        "calibri.ttf",   "Calibri.ttf", "Arial.ttf", "arial.ttf",
           "LiberationSans-Regular.ttf", "DejaVuSans.ttf"};
    } else if (family == "cell-bold") {
      f = {"Carlito-Bold.ttf",   "calibrib.ttf", "Calibri Bold.ttf",
           "Arial Bold.ttf",     "arialbd.ttf",  "LiberationSans-Bold.ttf",
           "DejaVuSans-Bold.ttf"};
    } else if (family == "cell-italic") {
      f = {"Carlito-Italic.ttf",    "calibrii.ttf", "Calibri Italic.ttf",
           "Arial Italic.ttf",      "ariali.ttf",   "LiberationSans-Italic.ttf",
           "DejaVuSans-Oblique.ttf"};
    } else if (family == "cell-bold-italic") {
      f = {"Carlito-BoldItalic.ttf",    "calibriz.ttf", "Calibri Bold Italic.ttf",
           "Arial Bold Italic.ttf",     "arialbi.ttf",  "LiberationSans-BoldItalic.ttf",
           "DejaVuSans-BoldOblique.ttf"};
    } else {
      // Leaves before the paths are built, as the file names in f are still null here.
      return c;
    }
    // Calibri comes first, from the system, the home directory and then Windows. Carlito, whose
    // letters have the same widths, follows; Arial, Liberation Sans and DejaVu Sans are wider and
    // come last, so columns sized for Calibri keep their fit for as long as possible.
    add(std::string("/Library/Fonts/") + f.office_calibri);
    add(home_fonts(f.office_calibri));
    add(win + "\\" + f.win_calibri);
    for (const auto& root : r.linux_roots) {
      add(root + "/crosextra/" + f.carlito), add(root + "/carlito/" + f.carlito);
    }
    add(home_fonts(f.carlito));
    add(sup + "/" + f.arial);
    add(win + "\\" + f.win_arial);
    for (const auto& root : r.linux_roots) {
      add(root + "/liberation/" + f.liberation), add(root + "/dejavu/" + f.dejavu);
    }
  }
  return c;
}

// Loads at most one font for each script entry into defs and returns the names of those loaded, in
// the order in which they are to be searched. An entry for which no file is found is left out of
// the result.
std::vector<std::string> load_fallback(tk::FontDefinitions& defs, bool prefer_chinese) {
  const FontRoots& r = font_roots();
  const std::string slf = "/System/Library/Fonts", sup = "/System/Library/Fonts/Supplemental";
  const std::string& win = r.windows_fonts;
  struct Entry {
    std::string name;
    std::vector<Candidate> candidates;
  };
  auto windows = [&](std::initializer_list<const char*> files) {
    std::vector<Candidate> v;
    for (const char* f : files) v.push_back({win + "\\" + f, 0});
    return v;
  };
  // Tries all files in one directory before moving on to the next directory.
  auto over = [](std::vector<Candidate>& v, const std::vector<std::string>& roots,
                 std::initializer_list<std::pair<const char*, std::uint32_t>> files) {
    for (const auto& root : roots) {
      for (auto [f, i] : files) v.push_back({root + "/" + f, i});
    }
  };
  Entry zh{"sys-cjk-han-zh", windows({"msyh.ttc", "simsun.ttc", "simhei.ttf"})};
  zh.candidates.push_back({slf + "/Hiragino Sans GB.ttc", 0});
  zh.candidates.push_back({slf + "/PingFang.ttc", 0});
  over(zh.candidates, r.cjk_roots,
       {{"NotoSansCJKsc-Regular.otf", 0}, {"NotoSansCJK-Regular.ttc", 2}});
  // A separate pass, so that Noto is looked for in every directory before WenQuanYi is considered.
  // In a single list, WenQuanYi in an early directory would beat Noto in a later one.
  over(zh.candidates, r.cjk_roots,
       {{"wqy/wqy-microhei.ttc", 0}, {"wenquanyi/wqy-microhei.ttc", 0}, {"wqy-microhei.ttc", 0}});
  Entry ja{"sys-cjk-han-ja", windows({"YuGothR.ttc", "msgothic.ttc"})};
  ja.candidates.push_back({slf + "/ヒラギノ角ゴシック W3.ttc", 0});
  // The Noto collection holds one face per language, hence the differing indices: 0 here for
  // Japanese, 1 for Korean and 2 for simplified Chinese.
  over(ja.candidates, r.cjk_roots,
       {{"NotoSansCJKjp-Regular.otf", 0}, {"NotoSansCJK-Regular.ttc", 0}});
  Entry ko{"sys-cjk-hangul", windows({"malgun.ttf"})};
  ko.candidates.push_back({slf + "/AppleSDGothicNeo.ttc", 0});
  over(ko.candidates, r.cjk_roots,
       {{"NotoSansCJKkr-Regular.otf", 0}, {"NotoSansCJK-Regular.ttc", 1}});
  Entry th{"sys-thai", windows({"LeelawUI.ttf", "tahoma.ttf", "micross.ttf"})};
  th.candidates.push_back({sup + "/Thonburi.ttc", 0});
  th.candidates.push_back({slf + "/SukhumvitSet.ttc", 0});
  over(th.candidates, r.noto_roots,
       {{"NotoSansThai-Regular.ttf", 0}, {"tlwg/Garuda.ttf", 0}, {"garuda/Garuda.ttf", 0}});
  Entry he{"sys-hebrew", windows({"david.ttf", "frank.ttf", "tahoma.ttf"})};
  for (const std::string& p :
       {slf + "/ArialHB.ttc", slf + "/SFHebrew.ttf", sup + "/Arial Hebrew.ttf", sup + "/David.ttf",
        slf + "/LucidaGrande.ttc", slf + "/Lucida Grande.ttc"}) {
    he.candidates.push_back({p, 0});
  }
  over(he.candidates, r.noto_roots,
       {{"NotoSansHebrew-Regular.ttf", 0},
        {"dejavu/DejaVuSans.ttf", 0},
        {"freefont/FreeSans.ttf", 0}});
  Entry sy{"sys-symbols", windows({"seguisym.ttf"})};
  sy.candidates.push_back({"/System/Library/Fonts/Apple Symbols.ttf", 0});
  over(sy.candidates, r.symbol_dirs, {{"DejaVuSans.ttf", 0}});
  Entry sy2{"sys-symbols-2", {}};
  over(sy2.candidates, r.symbol2_dirs, {{"NotoSansSymbols2-Regular.ttf", 0}});

  std::vector<Entry> entries;
  // Chinese and Japanese share code points for characters that they draw differently, and the
  // first font in the list that has the character decides its shape.
  if (prefer_chinese) {
    entries = {zh, ja};
  } else {
    entries = {ja, zh};
  }
  for (auto* e : {&ko, &th, &he, &sy, &sy2}) entries.push_back(*e);
  std::vector<std::string> names;
  std::vector<std::string> loaded_paths;
  for (const Entry& e : entries) {
    for (const Candidate& c : e.candidates) {
      // Ends the search for this entry when its next candidate is a file already loaded for
      // another one. If Hebrew took /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, the symbols
      // entry stops on reaching that path and adds no second copy.
      if (std::find(loaded_paths.begin(), loaded_paths.end(), c.path) != loaded_paths.end()) break;
      // Candidates are passed one at a time so that the path of the one that loaded can be
      // recorded.
      if (auto d = try_load({c})) {
        defs.data[e.name] = *d;
        names.push_back(e.name);
        loaded_paths.push_back(c.path);
        break;
      }
    }
  }
  return names;
}

// Builds the complete definitions and, as a side effect, replaces the set of bound names. The
// steps depend on their order: fallbacks are loaded first because every fixed family ends with
// them, and the final check comes after all data has been added.
tk::FontDefinitions font_definitions_with(i18n::Language language,
                                          const std::vector<std::string>& workbook_fonts) {
  tk::FontDefinitions defs = tk::FontDefinitions::builtin();
  // Copies, because "proportional" is overwritten near the end while the tails must keep the
  // built-in lists.
  const std::vector<std::string> prop = defs.families["proportional"];
  const std::vector<std::string> mono = defs.families["monospace"];
  const std::vector<std::string> fallback = load_fallback(defs, !language.is_japanese());
  std::vector<std::string> bound;
  // The plain families stand before their styled ones: "sys-ui" and "sys-cell" must already be in
  // the data when a bold or italic family falls back on them.
  std::vector<std::string> own{"ui",          "ui-bold",          "cell", "cell-bold",
                               "cell-italic", "cell-bold-italic", "serif", "mono"};
  for (const auto name : printed_families()) own.emplace_back(name);
  for (const std::string& family : own) {
    std::vector<std::string> list;
    if (auto d = try_load(family_candidates(family))) {
      defs.data["sys-" + family] = *d;
      list.push_back("sys-" + family);
    } else if (family == "ui-bold") {
      list.push_back("sys-ui");
    } else if (family.starts_with("cell-")) {
      // With no bold file, "cell-bold" is drawn with the plain cell font rather than going
      // straight to the built-in ones.
      list.push_back("sys-cell");
    }
    const auto& tail = family == "mono" || family.starts_with("Courier") ? mono : prop;
    list.insert(list.end(), tail.begin(), tail.end());
    list.insert(list.end(), fallback.begin(), fallback.end());
    std::vector<std::string> kept;
    for (auto& n : list) {
      // Removes names without data, such as "sys-cell" when no plain cell font was found.
      if (defs.data.count(n)) kept.push_back(n);
    }
    defs.families[family] = kept;
    bound.push_back(family);
  }
  // The installed names come back in the catalogue's spelling and without duplicates; each can add
  // up to four families, such as "fnt:Georgia:bn".
  for (const auto& name : fonts::installed_among(workbook_fonts)) {
    for (auto& f : fonts::bind_family(defs, name)) bound.push_back(f);
  }
  if (defs.data.count("sys-cell")) {
    for (const char* fam : {"ui", "ui-bold", "serif", "mono"}) {
      auto& list = defs.families[fam];
      if (std::find(list.begin(), list.end(), "sys-cell") != list.end()) continue;
      // Places the cell font ahead of the script fallbacks but behind the family's own and
      // built-in fonts. A list of sys-ui, built-in fonts, sys-cjk-han-zh becomes sys-ui, built-in
      // fonts, sys-cell, sys-cjk-han-zh. Without a fallback in the list it goes at the end.
      auto at = std::find_if(list.begin(), list.end(), [&](const std::string& n) {
        return std::find(fallback.begin(), fallback.end(), n) != fallback.end();
      });
      list.insert(at, "sys-cell");
    }
  }
  // Has to follow the insertion above so that the default family gets the cell font too, and has
  // to follow bind_family, which reads the built-in list under this name.
  defs.families["proportional"] = defs.families["ui"];
  for (auto it = defs.data.begin(); it != defs.data.end();) {
    // Entries without bytes are the toolkit's built-in fonts and are kept unchecked. The check
    // matters most for the workbook's faces, which bind_faces maps without parsing.
    const bool builtin = !it->second.bytes;
    if (builtin ||
        font_parses({it->second.bytes->data(), it->second.bytes->size()}, it->second.index)) {
      ++it;
      continue;
    }
    warn("dropping font " + it->first);
    // The name is removed from every family before the entry is erased, since it->first is gone
    // afterwards and a list must not name data that no longer exists.
    for (auto& [fam, list] : defs.families) std::erase(list, it->first);
    it = defs.data.erase(it);
  }
  std::vector<std::string> keep;
  for (const auto& b : bound) {
    auto f = defs.families.find(b);
    // A family whose list has become empty is not published, so is_bound does not offer it.
    if (f != defs.families.end() && !f->second.empty()) keep.push_back(b);
  }
  fonts::set_bound(keep);
  return defs;
}

std::string cell_family(std::string_view name, bool bold, bool italic) {
  // Must spell the style as bind_faces does, weight before slant: Georgia in bold gives
  // "fnt:Georgia:bn", in bold italic "fnt:Georgia:bi".
  const std::string key =
      "fnt:" + std::string(name) + ":" + (bold ? "b" : "n") + (italic ? "i" : "n");
  if (fonts::is_bound(key)) return key;
  std::string l(name);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* s) { return l.find(s) != std::string::npos; };
  // A bold or italic serif or fixed-width font takes the printed font's face of that weight
  // and slant, so that it stays bold or italic on the screen as on the page.
  const auto styled = [&](std::string_view plain, const char* b, const char* i, const char* bi) {
    // A plain style leaves face null and so gives the general family; a styled face that is not
    // bound gives it as well.
    const char* face = bold && italic ? bi : bold ? b : italic ? i : nullptr;
    return face && fonts::is_bound(face) ? std::string(face) : std::string(plain);
  };
  // Tested before the serif names, so a name holding both "serif" and "mono" counts as
  // fixed-width.
  if (has("courier") || has("mono") || has("consolas"))
    return styled("mono", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique");
  // The exclusion keeps "Microsoft Sans Serif" out of the serif group, while "PT Serif" belongs to
  // it.
  if (has("times") || has("georgia") || has("cambria") || (has("serif") && !has("sans")) ||
      has("garamond")) {
    return styled("serif", "Times-Bold", "Times-Italic", "Times-BoldItalic");
  }
  // Arial and the faces of its widths are drawn in the faces that stand in for Helvetica
  // (Arial itself, else Liberation Sans), whose letters are Arial's: a text that fits its cell
  // here fits it on the printed page and in Excel, where the cell font would be narrower.
  if (l == "arial" || l == "helvetica" || l == "liberation sans" || l == "arimo") {
    const char* face = bold && italic ? "Helvetica-BoldOblique"
                       : bold         ? "Helvetica-Bold"
                       : italic       ? "Helvetica-Oblique"
                                      : "Helvetica";
    if (fonts::is_bound(face)) return face;
  }
  if (bold && italic) return "cell-bold-italic";
  if (bold) return "cell-bold";
  if (italic) return "cell-italic";
  return "cell";
}

}  // namespace cellwright_ui::theme
