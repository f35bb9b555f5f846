// Texts beyond Latin in the simulated PowerPoint with the real library and
// helper: a chart whose title, categories and series names carry a snowman,
// CJK, Arabic, Greek and an emoji is laid out by the helper's measurer and
// drawn by the simulator, and every character shows as itself (not as the
// face's missing-glyph box) inside the box the helper measured for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plvmac_sim/render.h"
#include "plvmac_sim/shape.h"
#include "sim_run.h"

namespace glyphs_sim_test {

namespace fs = std::filesystem;
using sim_run::Box;

// A pixel that carries ink on the white slide (a thin stroke drawn
// half on a pixel is light grey).
bool inked(std::uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return std::min({r, g, b}) < 200;
}

// Saturated colour: the emoji's, not the black text's.
bool coloured(std::uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  return std::max({r, g, b}) - std::min({r, g, b}) > 80;
}

struct Ink {
  long pixels = 0, colour = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive, -1 when no ink
  int missing_boxes = 0;
};

// A connected piece of ink: its box (inclusive) and whether its outline is
// inked all round, as a missing-glyph box's is.
struct Piece {
  int x0, y0, x1, y1;
  bool outline;
};

// The connected pieces of ink of a region of the picture, left to right by
// where they start.
std::vector<Piece> pieces_in(const plvmac_sim::Image& img, int rx0, int ry0, int rx1, int ry1) {
  rx0 = std::max(rx0, 0), ry0 = std::max(ry0, 0);
  rx1 = std::min(rx1, img.width - 1), ry1 = std::min(ry1, img.height - 1);
  std::vector<Piece> out;
  const int w = rx1 - rx0 + 1, h = ry1 - ry0 + 1;
  if (w <= 0 || h <= 0) return out;
  std::vector<int> piece(static_cast<std::size_t>(w) * h, -1);
  auto on = [&](int x, int y) { return inked(img.at(rx0 + x, ry0 + y)); };
  int pieces = 0;
  for (int sx = 0; sx < w; ++sx)
    for (int sy = 0; sy < h; ++sy) {
      if (!on(sx, sy) || piece[sy * w + sx] >= 0) continue;
      const int id = pieces++;
      std::vector<std::pair<int, int>> todo{{sx, sy}};
      piece[sy * w + sx] = id;
      int bx0 = sx, by0 = sy, bx1 = sx, by1 = sy;
      while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y),
        by1 = std::max(by1, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || piece[ny * w + nx] >= 0 || !on(nx, ny))
              continue;
            piece[ny * w + nx] = id;
            todo.push_back({nx, ny});
          }
      }
      const int bw = bx1 - bx0 + 1, bh = by1 - by0 + 1;
      // The outline: its top and bottom rows and its outer columns inked
      // (boxes side by side make one piece, their outline still whole).
      auto share = [&](int x0, int y0, int dx, int dy, int n) {
        int hit = 0;
        for (int k = 0; k < n; ++k) hit += piece[(y0 + k * dy) * w + x0 + k * dx] == id;
        return double(hit) / n;
      };
      const bool outline = share(bx0, by0, 1, 0, bw) > 0.85 && share(bx0, by1, 1, 0, bw) > 0.85 &&
                           share(bx0, by0, 0, 1, bh) > 0.85 && share(bx1, by0, 0, 1, bh) > 0.85;
      out.push_back(Piece{rx0 + bx0, ry0 + by0, rx0 + bx1, ry0 + by1, outline});
    }
  return out;
}

// The ink of a region of the picture, and how many of its pieces look like
// missing-glyph boxes: a connected piece of a text's height (6 to 24
// pixels) whose outline is inked all round.
Ink ink_in(const plvmac_sim::Image& img, int rx0, int ry0, int rx1, int ry1) {
  Ink out;
  for (int y = std::max(ry0, 0); y <= std::min(ry1, img.height - 1); ++y)
    for (int x = std::max(rx0, 0); x <= std::min(rx1, img.width - 1); ++x) {
      if (!inked(img.at(x, y))) continue;
      ++out.pixels;
      out.colour += coloured(img.at(x, y));
      out.x0 = std::min(out.x0, x), out.x1 = std::max(out.x1, x);
      out.y0 = std::min(out.y0, y), out.y1 = std::max(out.y1, y);
    }
  for (const Piece& p : pieces_in(img, rx0, ry0, rx1, ry1)) {
    const int bw = p.x1 - p.x0 + 1, bh = p.y1 - p.y0 + 1;
    out.missing_boxes += bw >= 4 && bh >= 6 && bh <= 24 && p.outline;
  }
  return out;
}

// The ink of a box widened by `margin` pixels to the left and right.
Ink ink_in(const plvmac_sim::Image& img, const Box& b, int margin) {
  return ink_in(img, int(b.x) - margin, int(b.y), int(b.x + b.w) + margin, int(b.y + b.h));
}

// The detector itself: a character no installed font has is still drawn as
// the face's missing-glyph box, and the detector sees it; Latin letters
// are no such box.
TEST(GlyphBoxes, TheMissingGlyphBoxIsSeenAndLettersAreNot) {
  plvmac_sim::Shape s;
  s.kind = plvmac_sim::Kind::Text;
  s.x = 10, s.y = 10, s.w = 120, s.h = 20, s.size = 11, s.font = "Arial";
  s.text = "\xF4\x8F\xBF\xBD \xF4\x8F\xBF\xBD";  // U+10FFFD twice: a private character
  plvmac_sim::Page page;
  page.width = 140, page.height = 40;
  auto img = plvmac_sim::render({s}, page);
  ASSERT_TRUE(img);
  EXPECT_EQ(ink_in(*img, 0, 0, 139, 39).missing_boxes, 2);
  // Side by side in a face whose boxes touch: still seen.
  s.text = "\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD";
  s.font = "DejaVu Sans";
  img = plvmac_sim::render({s}, page);
  ASSERT_TRUE(img);
  EXPECT_GE(ink_in(*img, 0, 0, 139, 39).missing_boxes, 1);
  s.font = "Arial";
  s.text = "Sales HD 0";
  img = plvmac_sim::render({s}, page);
  ASSERT_TRUE(img);
  const Ink letters = ink_in(*img, 0, 0, 139, 39);
  EXPECT_GT(letters.pixels, 40);
  EXPECT_EQ(letters.missing_boxes, 0);
}

class GlyphsSim : public ::testing::Test, protected sim_run::Home {
 protected:
  GlyphsSim() : Home("/tmp/plvg-") {}
};

// The chart's title, its categories and its series names (the legend) in
// scripts a Latin face lacks: each text shows its own glyphs, the emoji in
// colour, and its ink stays in the box the helper measured, filling most
// of its width, so labels fit what is drawn.
TEST_F(GlyphsSim, EveryCharacterOfAChartShowsInTheBoxMeasuredForIt) {
  const fs::path chart = fs::absolute(fs::path(PLV_TEST_DATA_DIR) / "scripts-chart.json");
  const fs::path picture = root / "slide.png";
  const std::string out =
      sim_run::run_attached(root, "place c1 100 80 " + chart.string() + "\n" +
                                      "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
                                      "shapes c1\n" + "png " + picture.string() + "\n");
  ASSERT_NE(out.find("png written"), std::string::npos) << out;
  if (const char* to = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(picture, fs::path(to) / "scripts-chart.png", fs::copy_options::overwrite_existing,
                  ec);
  }
  const auto lists = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 1u) << out;
  const auto& shapes = lists[0];
  const auto img = plvmac_sim::read_png(picture.string());
  ASSERT_TRUE(img);

  struct Case {
    const char* shape;
    const char* text;
    bool emoji;
  };
  const Case cases[] = {
      {"title", "☃ 売上 مبيعات Ωμέγα 🎉", true}, {"axisLabel-bottom-0", "東京", false},
      {"axisLabel-bottom-1", "Αθήνα", false},   {"axisLabel-bottom-2", "القاهرة", false},
      {"axisLabel-bottom-3", "☃ Snow", false},  {"legendText-0", "売上 🎉", true},
      {"legendText-1", "Ωμέγα", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + c.text);
    ASSERT_TRUE(shapes.count(c.shape)) << out;
    const Box box = shapes.at(c.shape);
    // The label's own box with room at its sides: no other ink is that near.
    const Ink wide = ink_in(*img, box, 2);
    EXPECT_EQ(wide.missing_boxes, 0);
    ASSERT_GT(wide.pixels, 20);
    // Colour only where an emoji is: the rest is black text. (The legend's
    // boxes overlap by a few pixels, and so may an emoji of the line above.)
    const Ink middle = ink_in(*img, Box{box.x, box.y + 2, box.w, box.h - 4}, 0);
    if (c.emoji) {
      EXPECT_GT(middle.colour, 10);
    } else {
      EXPECT_EQ(middle.colour, 0);
    }
    if (std::string(c.shape) == "title") {
      // The title's box is the plot's width; its text starts at the left.
      EXPECT_GE(wide.x0, int(box.x) - 1);
      continue;
    }
    // The ink stays in the measured box (anti-aliasing may touch the next
    // pixel) and reaches across most of it.
    EXPECT_GE(wide.x0, int(box.x) - 1);
    EXPECT_LE(wide.x1, int(box.x + box.w) + 1);
    EXPECT_GE(wide.x1 - wide.x0 + 1, box.w * 0.7);
  }
}

// The data panel over that chart (the test macro's native panel): its
// cells show the series names and categories as themselves, not as boxes.
TEST_F(GlyphsSim, TheDataPanelShowsTheChartsTextsAsThemselves) {
  std::string doc = sim_run::slurp(fs::path(PLV_TEST_DATA_DIR) / "scripts-chart.json");
  doc.erase(doc.find_last_of('}'));
  const fs::path chart = root / "panel.json", picture = root / "panel.png";
  // The data-sheet peer makes no edits of its own.
  std::ofstream(chart) << doc << ",\"peerEdits\":[]}";
  const std::string out =
      sim_run::run_attached(root, "place c1 100 80 " + chart.string() + "\n" +
                                      "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
                                      "click c1 center\n" + "test-export sheet\t1\t1\t142\n" +
                                      "panel\n" + "panel-png " + picture.string() + "\n");
  ASSERT_NE(out.find("panel-png ok"), std::string::npos) << out;
  for (const char* cell : {"panel-cell 0 1 1 売上 🎉\n", "panel-cell 1 0 1 東京\n",
                           "panel-cell 3 0 1 القاهرة\n", "panel-cell 4 0 1 ☃ Snow\n"})
    EXPECT_NE(out.find(cell), std::string::npos) << cell << out;
  if (const char* to = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(picture, fs::path(to) / "scripts-panel.png", fs::copy_options::overwrite_existing,
                  ec);
  }
  const auto img = plvmac_sim::read_png(picture.string());
  ASSERT_TRUE(img);
  const Ink all = ink_in(*img, 0, 0, img->width - 1, img->height - 1);
  EXPECT_GT(all.pixels, 500);
  EXPECT_EQ(all.missing_boxes, 0);
  EXPECT_GT(all.colour, 10);  // the emoji, in colour
}

// The signed-in user's name in the Settings panel, a kit panel the library
// draws: its CJK letters and the snowman show as themselves.
TEST_F(GlyphsSim, TheSettingsPanelShowsTheUsersNameAsItself) {
  sim_run::sign_in(*this, "山本 花子 ☃");
  const fs::path picture = root / "settings.png";
  const std::string out = sim_run::run_attached(
      root, "kit-open st\nkit-wait 1 General\nkit-png 1 " + picture.string() + "\n");
  ASSERT_NE(out.find("kit-png 1 written"), std::string::npos) << out;
  if (const char* to = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(picture, fs::path(to) / "scripts-settings.png",
                  fs::copy_options::overwrite_existing, ec);
  }
  const auto img = plvmac_sim::read_png(picture.string());
  ASSERT_TRUE(img);
  const Ink all = ink_in(*img, 0, 0, img->width - 1, img->height - 1);
  EXPECT_GT(all.pixels, 500);
  EXPECT_EQ(all.missing_boxes, 0);
}

// An Arabic name in the Settings panel is set as Arabic is written: its
// letters joined into words and the words running from the right. The
// name's first word, eight letters long, stands right of its second, and
// each word is one joined piece of ink (letters drawn apart, or in the
// order they are typed, would show ten pieces or the long word first).
TEST_F(GlyphsSim, TheSettingsPanelJoinsAnArabicNameAndRunsItFromTheRight) {
  auto settings = [&](const std::string& name, const std::string& file) {
    sim_run::sign_in(*this, name);
    const fs::path picture = root / file;
    const std::string out = sim_run::run_attached(
        root, "kit-open st\nkit-wait 1 General\nkit-png 1 " + picture.string() + "\n");
    EXPECT_NE(out.find("kit-png 1 written"), std::string::npos) << out;
    return plvmac_sim::read_png(picture.string());
  };
  const auto arabic = settings("سلسلسلسل سل", "arabic.png");
  const auto latin = settings("Z", "latin.png");
  ASSERT_TRUE(arabic && latin);
  ASSERT_EQ(arabic->width, latin->width);
  ASSERT_EQ(arabic->height, latin->height);
  if (const char* to = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    fs::copy_file(root / "arabic.png", fs::path(to) / "settings-arabic.png",
                  fs::copy_options::overwrite_existing, ec);
  }
  // The pictures differ only on the account line, from where the name
  // starts on: the rows and the first column that differ.
  int y0 = arabic->height, y1 = -1, start = arabic->width;
  for (int y = 0; y < arabic->height; ++y)
    for (int x = 0; x < arabic->width; ++x)
      if (arabic->at(x, y) != latin->at(x, y)) {
        y0 = std::min(y0, y), y1 = std::max(y1, y), start = std::min(start, x);
      }
  ASSERT_GE(y1, y0);
  ASSERT_LT(y1 - y0, 30) << "more than the account line changed";
  // The line's text after the name (" (ann@example.com).") is the same ink
  // in both, ending the line; where it starts after "Z" gives where it
  // starts after the Arabic name.
  const int band0 = y0 - 4, band1 = y1 + 4;
  auto last_ink = [&](const plvmac_sim::Image& img) {
    return ink_in(img, 0, band0, img.width - 1, band1).x1;
  };
  std::vector<Piece> after_z;
  for (const Piece& p : pieces_in(*latin, start, band0, latin->width - 1, band1))
    if (p.x0 >= start) after_z.push_back(p);
  ASSERT_GE(after_z.size(), 2u);
  const int tail = last_ink(*latin) - after_z[1].x0;  // "(" on to the end
  const int name_end = last_ink(*arabic) - tail - 2;
  std::vector<Piece> words;
  for (const Piece& p : pieces_in(*arabic, start, band0, name_end, band1))
    if (p.x1 - p.x0 + 1 >= 3) words.push_back(p);  // dots and specks aside
  ASSERT_EQ(words.size(), 2u) << "the name's letters are not joined into its two words";
  const int left = words[0].x1 - words[0].x0 + 1, right = words[1].x1 - words[1].x0 + 1;
  EXPECT_GT(right, 2 * left) << "the first word does not stand on the right";
}

// A user double-clicks the title and types CJK, a snowman and an emoji:
// while the edit runs the window shows the text as typed (PowerPoint edits
// its own text box in place), each character as itself, and after the edit
// the slide holds it.
TEST_F(GlyphsSim, ATitleTypedInPlaceShowsAsTypedWhileTheEditRuns) {
  const fs::path chart = fs::absolute(fs::path(PLV_TEST_DATA_DIR) / "scripts-chart.json");
  const fs::path before = root / "before.png", typing = root / "typing.png",
                 after = root / "after.png";
  const std::string typed = "東京 ☃ 🎉 Ωμέγα";
  const std::string out = sim_run::run_attached(
      root, "place c1 100 80 " + chart.string() + "\n" +
                "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" + "shapes c1\n" +
                "click c1 center\n" + "double-click c1 title\n" + "wait-tick 10000\n" +
                "window-png " + before.string() + "\n" + "type " + typed + "\n" +
                "wait-tick 10000\n" + "window-png " + typing.string() + "\n" + "end-text " + typed +
                "\n" + "wait-log 10000 \"ev\":\"commit\",\"what\":\"text_edit\"\n" + "png " +
                after.string() + "\n");
  ASSERT_EQ(out.find("missing"), std::string::npos) << out;
  ASSERT_NE(out.find("type written"), std::string::npos) << out;
  if (const char* to = std::getenv("PLV_SIM_KEEP")) {
    std::error_code ec;
    for (const auto& p : {before, typing, after})
      fs::copy_file(p, fs::path(to) / ("edit-" + p.filename().string()),
                    fs::copy_options::overwrite_existing, ec);
  }
  const auto lists = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 1u) << out;
  const Box title = lists[0].at("title");
  const auto b = plvmac_sim::read_png(before.string());
  const auto t = plvmac_sim::read_png(typing.string());
  const auto a = plvmac_sim::read_png(after.string());
  ASSERT_TRUE(b && t && a);
  // The window shows the 960 x 540 slide in its 1200 x 800 view at zoom 1:
  // a slide point is a window pixel 120 right and 130 down.
  const Box in_window{title.x + 120, title.y + 130, title.w, title.h};
  long changed = 0;
  for (int y = int(in_window.y) + 2; y < int(in_window.y + in_window.h) - 2; ++y)
    for (int x = int(in_window.x); x < int(in_window.x + in_window.w); ++x)
      changed += b->at(x, y) != t->at(x, y);
  EXPECT_GT(changed, 100) << "the window showed the old title while the new one was typed";
  // Inside the selection ring the overlay draws around the edited text, and
  // left of its handles: the text starts at the left and is short.
  auto inside = [](const Box& b) {
    return Box{b.x + 4, b.y + 3, std::min(b.w - 8, 200.0), b.h - 6};
  };
  const Ink typed_ink = ink_in(*t, inside(in_window), 0);
  EXPECT_EQ(typed_ink.missing_boxes, 0);
  // The typed text stands where the slide puts it once the edit ends.
  const Ink landed = ink_in(*a, inside(title), 0);
  EXPECT_GT(landed.colour, 10);  // the emoji
  EXPECT_NEAR(typed_ink.x1 - typed_ink.x0, landed.x1 - landed.x0, 3);
  EXPECT_EQ(landed.missing_boxes, 0);
}

// A title of CJK text too long for one line has no spaces to break at: the
// helper's measurer breaks it between characters and makes room for two
// lines, and the slide draws the same two lines inside the title's box,
// clear of the value axis' top label below it.
TEST_F(GlyphsSim, ALongCjkTitleBreaksBetweenCharactersInsideItsBox) {
  std::string doc = sim_run::slurp(fs::path(PLV_TEST_DATA_DIR) / "scripts-chart.json");
  const std::string title = "☃ 売上 مبيعات Ωμέγα 🎉";
  const auto at = doc.find(title);
  ASSERT_NE(at, std::string::npos);
  std::string long_title;
  for (int i = 0; i < 8; ++i) long_title += "売上高と利益の推移";
  doc.replace(at, title.size(), long_title);
  const fs::path chart = root / "long.json", picture = root / "long.png";
  std::ofstream(chart) << doc;
  const std::string out =
      sim_run::run_attached(root, "place c1 100 80 " + chart.string() + "\n" +
                                      "select-until 30000 -- \"ev\":\"load\",\"chart\":\"c1\"\n" +
                                      "shapes c1\n" + "png " + picture.string() + "\n");
  ASSERT_NE(out.find("png written"), std::string::npos) << out;
  const auto lists = sim_run::shape_lists(out, "c1");
  ASSERT_EQ(lists.size(), 1u) << out;
  const Box box = lists[0].at("title");
  const auto img = plvmac_sim::read_png(picture.string());
  ASSERT_TRUE(img);
  // Two lines of 11-point text were measured.
  EXPECT_GT(box.h, 2 * 11);
  // The ink of the title's rows, across the whole slide: it stays in the box.
  const Ink ink = ink_in(*img, 0, int(box.y), img->width - 1, int(box.y + box.h));
  ASSERT_GT(ink.pixels, 100);
  EXPECT_EQ(ink.missing_boxes, 0);
  EXPECT_LE(ink.x1, int(box.x + box.w) + 1);
  EXPECT_GT(ink.y1 - ink.y0, 11 * 1.5);  // two lines drawn
  // The layout made room for both lines: the plot starts below the title,
  // and the top value label's ink begins below the second line's.
  const auto& shapes = lists[0];
  const Box* top_label = nullptr;
  for (const auto& [name, b] : shapes)
    if (name.rfind("axisLabel-left-", 0) == 0 && (!top_label || b.y < top_label->y)) top_label = &b;
  ASSERT_NE(top_label, nullptr) << out;
  const Ink label = ink_in(*img, *top_label, 0);
  ASSERT_GT(label.pixels, 10);
  // The title's ink left of the label, where nothing else is drawn.
  const Ink title_left = ink_in(*img, int(box.x), int(box.y), label.x0 - 2, label.y1);
  ASSERT_GT(title_left.pixels, 50);
  const int title_bottom = title_left.y1;
  EXPECT_LT(title_bottom, label.y0 - 1) << "the title's second line runs into the top label";
  EXPECT_LE(box.y + box.h, shapes.at("axisLine-left").y);
}

}  // namespace glyphs_sim_test
