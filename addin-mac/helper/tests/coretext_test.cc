#include "plv_pptx_mac_helper/coretext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace coretext_test {

namespace ct = plv_pptx_mac_helper::coretext;
using plv_pptx_engine::text::Font;
using plv_pptx_engine::text::TextBox;
using plv_pptx_engine::text::Unmeasurable;

void put16(std::vector<std::uint8_t>& t, std::uint16_t v) {
  t.push_back(static_cast<std::uint8_t>(v >> 8));
  t.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

std::vector<std::uint8_t> subtable(std::uint16_t coverage,
                                   std::vector<std::array<std::uint16_t, 3>> pairs) {
  std::vector<std::uint8_t> t;
  put16(t, 0);
  put16(t, static_cast<std::uint16_t>(14 + 6 * pairs.size()));
  put16(t, coverage);
  put16(t, static_cast<std::uint16_t>(pairs.size()));
  put16(t, 0), put16(t, 0), put16(t, 0);
  for (auto& p : pairs) put16(t, p[0]), put16(t, p[1]), put16(t, p[2]);
  return t;
}

TEST(CoreTextKerning, ReadsHorizontalFormatZeroSubtablesOnly) {
  std::vector<std::uint8_t> table;
  put16(table, 0);
  put16(table, 3);
  auto a = subtable(0x0001, {{1, 2, static_cast<std::uint16_t>(-50)}, {1, 2, 7}, {3, 4, 20}});
  auto cross = subtable(0x0005, {{5, 6, 99}});    // cross-stream: skipped
  auto minimum = subtable(0x0003, {{7, 8, 99}});  // minimum values: skipped
  table.insert(table.end(), a.begin(), a.end());
  table.insert(table.end(), cross.begin(), cross.end());
  table.insert(table.end(), minimum.begin(), minimum.end());
  auto pairs = ct::kerning_pairs(table);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs.at({1, 2}), -50);  // the first value of a pair is kept
  EXPECT_EQ(pairs.at({3, 4}), 20);

  // Not version 0, too short, or cut inside a pair: what was read stays.
  EXPECT_TRUE(ct::kerning_pairs({0, 1, 0, 1}).empty());
  EXPECT_TRUE(ct::kerning_pairs({0, 0}).empty());
  auto cut = table;
  cut.resize(4 + 14 + 6 + 3);
  auto partial = ct::kerning_pairs(cut);
  EXPECT_EQ(partial.size(), 1u);
}

TEST(CoreTextFaces, ChoosesThePresentationProgramsFace) {
  const std::vector<ct::FaceEntry> family{
      {"light.ttf", 0, 300, 5, false},  {"regular.ttf", 0, 400, 5, false},
      {"medium.ttf", 0, 500, 5, false}, {"bold.ttf", 0, 700, 5, false},
      {"black.ttf", 0, 900, 5, false},  {"cond.ttf", 0, 400, 4, false},
      {"italic.ttf", 0, 400, 5, true},  {"semibold-it.ttf", 0, 600, 5, true},
  };
  struct Case {
    std::vector<ct::FaceEntry> entries;
    bool bold, italic;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases{
      {family, false, false, "regular.ttf"},
      {family, true, false, "bold.ttf"},
      {family, false, true, "italic.ttf"},
      {family, true, true, "semibold-it.ttf"},  // class 1 at distance 100, and 600 is heavy enough
      {{family[0], family[2]}, false, false, "medium.ttf"},
      {{family[0], family[4]},
       false,
       false,
       "light.ttf"},                             // lighter than regular wins over heavier
      {{family[1]}, true, false, std::nullopt},  // no bold face: refused
      {{family[1]}, false, true, std::nullopt},  // no italic face: refused
      {{family[5]}, false, false, "cond.ttf"},   // only a condensed face
      {{family[5], family[1]}, false, false, "regular.ttf"},  // normal width first
      {{}, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = ct::choose_face(c.entries, c.bold, c.italic);
    ASSERT_EQ(got.has_value(), c.path.has_value()) << c.bold << c.italic;
    if (got) {
      EXPECT_EQ(got->path, *c.path);
    }
  }
}

TEST(CoreTextIndexFile, RoundTripsAndChecksItsHeader) {
  ct::FaceIndex index{
      {"liberation sans", {{"/f/a.ttf", 0, 400, 5, false}, {"/f/b.ttc", 3, 700, 5, true}}},
      {"carlito", {{"/f/c.ttf", 0, 400, 5, false}}}};
  const std::string header = "faces 2;/f=123";
  auto text = ct::index_text(header, index);
  auto back = ct::parse_index(text, header);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, index);
  EXPECT_FALSE(ct::parse_index(text, "faces 2;/f=124"));
  auto odd = ct::parse_index(header + "\r\nx\t\t\t1\t/p\tq\nshort\tline\n", header);
  ASSERT_TRUE(odd);
  ASSERT_EQ(odd->at("x").size(), 1u);
  EXPECT_EQ(odd->at("x")[0], (ct::FaceEntry{"/p", 0, 400, 5, true}));
}

class CoreTextLive : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("plv-fonts-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ::setenv("PLV_CACHE_DIR", (dir / "cache").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("PLV_CACHE_DIR");
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

double width(ct::CoreText& m, const char* text, Font f) {
  auto w = m.line_width(text, f);
  EXPECT_TRUE(std::holds_alternative<double>(w)) << text;
  return std::holds_alternative<double>(w) ? std::get<double>(w) : -1;
}

TEST_F(CoreTextLive, MeasuresWithTheInstalledMetricCompatibleFaces) {
  ct::CoreText m;
  // scripts/deps installs the metric-compatible faces this test measures with.
  ASSERT_TRUE(m.has_face(Font{"Arial", 10, false, false})) << "fonts-liberation2 is not installed";
  // Arial's advances (H 1479, e 1139, l 455, o 1139 per 2048) at 10 pt, each
  // rounded to an eighth of a point: 7.25 + 5.5 + 2.25 + 2.25 + 5.5.
  EXPECT_DOUBLE_EQ(width(m, "Hello", Font{"Arial", 10, false, false}), 22.75);
  EXPECT_DOUBLE_EQ(width(m, "", Font{"Arial", 10, false, false}), 0);
  // The face's kerning pairs count from 12 points up, never below.
  const Font at11{"Arial", 11, false, false}, at12{"Arial", 12, false, false};
  EXPECT_DOUBLE_EQ(width(m, "AV", at11), width(m, "A", at11) + width(m, "V", at11));
  EXPECT_LT(width(m, "AV", at12), width(m, "A", at12) + width(m, "V", at12));
  EXPECT_TRUE(m.has_face(Font{"Calibri", 11, true, true}));
  EXPECT_TRUE(m.has_face(Font{"arial", 11, true, false}));

  auto box = m.measure("Hello\nHello world", Font{"Arial", 10, false, false});
  ASSERT_TRUE(std::holds_alternative<TextBox>(box));
  EXPECT_EQ(std::get<TextBox>(box).lines, 2u);
  EXPECT_GT(std::get<TextBox>(box).width, 22.75);

  EXPECT_EQ(std::get<Unmeasurable>(m.measure("x", Font{"Arial", 0, false, false})),
            Unmeasurable::failed("font size 0"));
  EXPECT_EQ(std::get<Unmeasurable>(m.measure("x", Font{"No Such Family", 12, true, true})),
            Unmeasurable::missing_face("No Such Family bold italic"));
  EXPECT_FALSE(m.has_face(Font{"No Such Family", 12, false, false}));

  auto wrapped =
      m.wrap("the quick brown fox jumps over the lazy dog", Font{"Arial", 12, false, false}, 60);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_engine::text::Wrapped>(wrapped));
  const auto& w = std::get<plv_pptx_engine::text::Wrapped>(wrapped);
  EXPECT_GT(w.lines.size(), 2u);
  for (const auto& line : w.lines) {
    std::string trimmed = line;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    EXPECT_LE(width(m, trimmed.c_str(), Font{"Arial", 12, false, false}), 60.000001) << line;
  }

  // A character the face lacks is drawn by the substitute face: still measured.
  EXPECT_GT(width(m, "\xE2\x88\x91", Font{"Arial", 12, false, false}), 0);
  EXPECT_GT(ct::ui_text_width("Settings", 400, 13), 0);
  EXPECT_GT(ct::ui_text_width("Settings", 700, 13), ct::ui_text_width("Settings", 400, 13));
}

// Texts a Latin face lacks: each character is set in an installed font that
// has it (no missing glyph), the laid line is exactly as wide as the
// measure, and a right-to-left word is joined and stands where the bidi
// rules put it.
TEST_F(CoreTextLive, SetsEveryCharacterInAFontThatHasIt) {
  ct::CoreText m;
  const Font arial{"Arial", 11, false, false};
  ASSERT_TRUE(m.has_face(arial)) << "fonts-liberation2 is not installed";
  struct Case {
    const char* text;
    std::size_t fonts;  // how many font files set the line
  };
  const Case cases[] = {
      {"\xE2\x98\x83 Snow", 2},                                 // a snowman
      {"\xE5\xA3\xB2\xE4\xB8\x8A", 1},                          // CJK
      {"\xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9\xD8\xA7\xD8\xAA", 1},  // Arabic
      {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", 1},          // Greek
      {"Party \xF0\x9F\x8E\x89", 2},                            // an emoji
      {"\xE2\x98\x83 \xE5\xA3\xB2 \xD9\x85\xD8\xA8 \xF0\x9F\x8E\x89", 4},
  };
  for (const Case& c : cases) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (bold ? " bold" : ""));
      Font f = arial;
      f.bold = bold;
      auto laid = m.layout(c.text, f);
      ASSERT_TRUE(std::holds_alternative<ct::LaidLine>(laid));
      const auto& line = std::get<ct::LaidLine>(laid);
      EXPECT_DOUBLE_EQ(line.width, width(m, c.text, f));
      std::set<std::string> files;
      double last_x = -1;
      for (const auto& run : line.runs) {
        files.insert(run.path);
        for (const auto& g : run.glyphs) {
          EXPECT_NE(g.id, 0) << run.path;          // glyph 0 is the missing-glyph box
          EXPECT_GE(g.x, last_x - 1) << run.path;  // left to right, marks aside
          last_x = g.x;
        }
      }
      EXPECT_EQ(files.size(), c.fonts) << line.runs.size();
    }
  }
  // The CJK characters are wider than Latin ones: one em each, in the
  // slide's faces and in the interface font the panels are measured in.
  EXPECT_NEAR(width(m, "\xE5\xA3\xB2\xE4\xB8\x8A", arial), 22, 0.5);
  EXPECT_NEAR(ct::ui_text_width("\xE5\xA3\xB2\xE4\xB8\x8A", 400, 13), 26, 0.5);
  EXPECT_NEAR(ct::ui_text_width("\xE5\xA3\xB2\xE4\xB8\x8A", 700, 13), 26, 0.5);

  // An Arabic word after a Latin one stands to its right, its letters
  // joined: fewer and other glyphs than its letters set one by one.
  auto mixed = m.layout("Sales \xD9\x85\xD8\xA8\xD9\x8A\xD8\xB9", arial);
  ASSERT_TRUE(std::holds_alternative<ct::LaidLine>(mixed));
  const auto& runs = std::get<ct::LaidLine>(mixed).runs;
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs.front().glyphs.size(), 6u);  // "Sales " in Arial
  std::vector<std::uint16_t> joined, alone;
  for (const auto& g : runs.back().glyphs) joined.push_back(g.id);
  for (const char* letter : {"\xD8\xB9", "\xD9\x8A", "\xD8\xA8", "\xD9\x85"}) {
    auto one = m.layout(letter, arial);
    ASSERT_TRUE(std::holds_alternative<ct::LaidLine>(one));
    alone.push_back(std::get<ct::LaidLine>(one).runs.at(0).glyphs.at(0).id);
  }
  EXPECT_NE(joined, alone);  // right to left, joined forms, not the letters alone
}

TEST_F(CoreTextLive, KeepsItsIndexInTheCacheFile) {
  ct::CoreText first;
  const auto file = ct::index_file();
  EXPECT_EQ(file, (dir / "cache" / "pptx-fonts.tsv").string());
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header.rfind("faces 2;", 0), 0u);
  // A second measurer loads the same index from the file.
  ct::CoreText second;
  EXPECT_EQ(second.index(), first.index());
  // A file whose header does not match is rebuilt from the folders.
  {
    std::ofstream out(file, std::ios::trunc);
    out << "faces 1\nbogus\t400\t5\t0\t/x\t0\n";
  }
  ct::CoreText third;
  EXPECT_EQ(third.index(), first.index());
}

}  // namespace coretext_test
