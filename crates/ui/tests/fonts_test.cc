// The window's fonts: cell font families, the search over test font folders, and bad font
// files, which are refused in bounded time.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "cellwright_pdf/pdf.h"
#include "cellwright_ui/fonts.h"
#include "cellwright_ui/i18n.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui {
namespace {

namespace fs = std::filesystem;

// A font folder of the test's own; the machine's roots come back afterwards.
class FontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = theme::font_roots();
    dir_ = fs::temp_directory_path() /
           ("cw-fonts-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    theme::FontRoots r;
    r.linux_roots = {dir_.string()};
    r.home = dir_.string();
    theme::set_font_roots(r);
  }
  void TearDown() override {
    theme::set_font_roots(saved_);
    fs::remove_all(dir_);
  }
  void use_cjk(const std::string& root) {
    theme::FontRoots r = theme::font_roots();
    r.cjk_roots = {root};
    theme::set_font_roots(r);
  }
  std::string copy_in(const std::string& from, const std::string& to) {
    fs::create_directories((dir_ / to).parent_path());
    fs::copy_file(from, dir_ / to, fs::copy_options::overwrite_existing);
    return (dir_ / to).string();
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  fs::path dir_;
  theme::FontRoots saved_;
};

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// A bold or italic serif or fixed-width font takes the printed face of its weight and slant
// once the fonts are loaded, and the plain family of its kind before.
TEST(CellFamily, MapsWorkbookFontsToFamilies) {
  const auto face = [](const char* printed, const char* plain) {
    return fonts::is_bound(printed) ? printed : plain;
  };
  const std::tuple<const char*, bool, bool, const char*> cases[] = {
      {"Courier New", true, false, face("Courier-Bold", "mono")},
      {"Courier New", false, true, face("Courier-Oblique", "mono")},
      {"Fancy Sans Serif", false, false, "cell"},
      {"Georgia", true, true, face("Times-BoldItalic", "serif")},
      {"Times New Roman", false, true, face("Times-Italic", "serif")},
      {"Times New Roman", false, false, "serif"},
      {"Calibri", true, false, "cell-bold"},
      {"Calibri", false, true, "cell-italic"},
      {"Calibri", true, true, "cell-bold-italic"},
      {"Consolas", false, false, "mono"},
      // Arial, Helvetica and their twins in the faces of Arial's widths; kin of other widths
      // in the cell face.
      {"Arial", false, false, face("Helvetica", "cell")},
      {"Arial", true, true, face("Helvetica-BoldOblique", "cell-bold-italic")},
      {"Liberation Sans", true, false, face("Helvetica-Bold", "cell-bold")},
      {"helvetica", false, true, face("Helvetica-Oblique", "cell-italic")},
      {"Arial Narrow", false, false, "cell"},
      {"Helvetica Neue", false, false, "cell"},
  };
  for (auto [name, bold, italic, family] : cases) {
    EXPECT_EQ(theme::cell_family(name, bold, italic), family) << name << bold << italic;
  }
}

// A text in Arial is drawn in a face of Arial's widths (Arial, else Liberation Sans), whose
// letters are as wide as the printed page's: a text that fits its cell on the screen fits it on
// paper, as in Excel. The cell face it fell to before is narrower.
TEST(CellFamily, ArialIsDrawnAsWideAsItPrints) {
  const tk::FontDefinitions defs = theme::font_definitions_with(i18n::Language{}, {});
  if (!defs.data.count("sys-Helvetica")) GTEST_SKIP() << "no face of Arial's widths is installed";
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  const std::string text = "Quarterly revenue forecast 2024";
  for (const bool bold : {false, true}) {
    SCOPED_TRACE(bold);
    const std::string family = theme::cell_family("Arial", bold, false);
    ASSERT_TRUE(defs.families.count(family)) << family;
    const tk::FontData& data = defs.data.at(defs.families.at(family).front());
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(lib, data.bytes->data(), static_cast<FT_Long>(data.bytes->size()),
                                 static_cast<FT_Long>(data.index), &face),
              0);
    double em = 0;
    for (const char c : text) {
      FT_Fixed advance = 0;
      ASSERT_EQ(FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(c)),
                               FT_LOAD_NO_SCALE, &advance),
                0);
      em += static_cast<double>(advance) / face->units_per_EM;
    }
    FT_Done_Face(face);
    const double printed =
        cellwright_pdf::text_width(cellwright_pdf::Font::for_cell("Arial", bold, false), 1, text);
    EXPECT_NEAR(em, printed, printed * 0.005) << family;
  }
  FT_Done_FreeType(lib);
}

TEST(CellFamily, UnloadedCatalogueHasTheBuiltInNamesAndBindsNothing) {
  ASSERT_FALSE(fonts::catalog_loaded());
  EXPECT_EQ(fonts::families().size(), 17u);
  for (const auto& f : fonts::families()) EXPECT_FALSE(fonts::is_bound("fnt:" + f + ":nn")) << f;
}

TEST_F(FontFolder, NoFilesFallsBackToTheToolkitFaces) {
  const tk::FontDefinitions defs = theme::font_definitions_with(i18n::Language{}, {"Arial"});
  for (const char* fam : {"ui", "ui-bold", "cell", "cell-bold", "serif", "mono"}) {
    auto it = defs.families.find(fam);
    ASSERT_NE(it, defs.families.end()) << fam;
    ASSERT_FALSE(it->second.empty()) << fam;
    for (const auto& name : it->second) {
      ASSERT_TRUE(defs.data.count(name)) << name;
      EXPECT_FALSE(defs.data.at(name).bytes) << fam << " uses " << name;  // only built-in faces
    }
  }
}

TEST_F(FontFolder, BoldWithoutABoldFaceStartsWithTheInterfaceFace) {
  copy_in(kDejaVu, "dejavu/DejaVuSans.ttf");
  const tk::FontDefinitions defs = theme::font_definitions_with(i18n::Language{}, {});
  ASSERT_TRUE(defs.data.count("sys-ui"));
  ASSERT_FALSE(defs.families.at("ui-bold").empty());
  EXPECT_EQ(defs.families.at("ui-bold").front(), "sys-ui");
}

TEST_F(FontFolder, OneCjkCollectionServesChineseOnlyOnce) {
  if (!fs::exists(kCjk)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  fs::create_directories(dir_ / "cjk");
  copy_in(kCjk, "cjk/NotoSansCJK-Regular.ttc");
  use_cjk((dir_ / "cjk").string());
  tk::FontDefinitions defs;
  const auto names = theme::load_fallback(defs, true);
  ASSERT_TRUE(defs.data.count("sys-cjk-han-zh"));
  EXPECT_EQ(defs.data.at("sys-cjk-han-zh").index, 2u);
  EXPECT_FALSE(defs.data.count("sys-cjk-han-ja"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "sys-cjk-han-zh"), 1);
}

TEST_F(FontFolder, CorruptTruncatedAndHugeFilesAreRefused) {
  std::ifstream real(kDejaVu, std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
  ASSERT_GT(font.size(), 1000u);
  const std::string garbage = write("garbage.ttf", std::string(5000, '\x7f'));
  const std::string truncated = write("truncated.ttf", font.substr(0, 200));
  const std::string empty = write("empty.ttf", "");
  // A file past the size limit is not read at all (a sparse file, so the test stays small).
  const std::string huge = (dir_ / "huge.ttf").string();
  { std::ofstream(huge, std::ios::binary) << font; }
  fs::resize_file(huge, theme::kMaxFontBytes + 1);
  for (const std::string& bad :
       {garbage, truncated, empty, huge, (dir_ / "missing.ttf").string()}) {
    EXPECT_FALSE(theme::try_load({{bad, 0}})) << bad;
  }
  // A real face number past the file's faces is refused too; the good file still loads.
  EXPECT_FALSE(theme::try_load({{kDejaVu, 7}}));
  auto good = theme::try_load({{garbage, 0}, {kDejaVu, 0}});
  ASSERT_TRUE(good);
  EXPECT_EQ(good->bytes->size(), font.size());
  EXPECT_FALSE(theme::font_parses(std::vector<std::uint8_t>(font.begin(), font.begin() + 12), 0));
}

TEST_F(FontFolder, BadFilesUnderTheSearchedNamesLeaveTheBuiltInFaces) {
  fs::create_directories(dir_ / "dejavu");
  write("dejavu/DejaVuSans.ttf", std::string(64 * 1024, '\0'));
  const tk::FontDefinitions defs = theme::font_definitions_with(i18n::Language{}, {});
  EXPECT_FALSE(defs.data.count("sys-ui"));
  ASSERT_FALSE(defs.families.at("ui").empty());
}

// The glyph atlas grows a size and a character at a time: a size drawn for the first time is
// built in that frame, alone, and measures exactly as it will from then on (not as a scaled
// neighbour); a new character rebuilds only the size that drew it, at the next frame's start.
TEST(GlyphAtlas, GrowsOneSizeAndOneCharacterAtATime) {
  const tk::FontDefinitions defs = theme::font_definitions_with(i18n::Language{}, {});
  auto frame = [](tk::Context& ctx, const std::function<void()>& body) {
    ctx.begin_frame({800, 600}, {});
    body();
    ctx.end_frame();
  };
  tk::Context fresh;
  fresh.set_fonts(defs);
  float exact = 0;
  frame(fresh, [&] { exact = fresh.text_size("Quarterly total", tk::Font{"ui", 19}).x; });

  tk::Context ctx;
  ctx.set_fonts(defs);
  frame(ctx, [&] { (void)ctx.text_size("Quarterly total", tk::Font{"ui", 18.5f}); });
  const std::size_t before = ctx.atlas_builds();
  float first = 0;
  frame(ctx, [&] { first = ctx.text_size("Quarterly total", tk::Font{"ui", 19}).x; });
  EXPECT_EQ(ctx.atlas_builds(), before + 1);
  EXPECT_FLOAT_EQ(first, exact);
  // Known sizes cost nothing more.
  frame(ctx, [&] {
    (void)ctx.text_size("Quarterly total", tk::Font{"ui", 19});
    (void)ctx.text_size("Quarterly total", tk::Font{"ui", 18.5f});
  });
  EXPECT_EQ(ctx.atlas_builds(), before + 1);
  // A character not seen before, drawn at 19: that size alone is built again, before the next
  // frame draws; 18.5, drawn in the same frames without it, is not.
  frame(ctx, [&] {
    (void)ctx.text_size("Σ Ж", tk::Font{"ui", 19});
    (void)ctx.text_size("plain", tk::Font{"ui", 18.5f});
  });
  EXPECT_TRUE(ctx.repaint_requested());
  frame(ctx, [&] { (void)ctx.text_size("plain", tk::Font{"ui", 18.5f}); });
  EXPECT_EQ(ctx.atlas_builds(), before + 2);
  frame(ctx, [&] { (void)ctx.text_size("plain", tk::Font{"ui", 18.5f}); });
  EXPECT_EQ(ctx.atlas_builds(), before + 2);
}

}  // namespace
}  // namespace cellwright_ui
