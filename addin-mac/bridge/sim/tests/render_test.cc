// The simulated PowerPoint's drawing, checked pixel by pixel on small pages,
// and one planned chart compared with its stored picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "plvmac_sim/render.h"

namespace render_test {

using plvmac_sim::Image;
using plvmac_sim::Page;
using plvmac_sim::Shape;

// Pixels are packed as 0xAARRGGBB, so this is opaque white, the colour a page has wherever nothing
// is drawn.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

struct Rgb {
  int r, g, b;
};
// Alpha is dropped, so checks that go through this compare the three colour channels only.
Rgb rgb(std::uint32_t px) {
  return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF),
          static_cast<int>(px & 0xFF)};
}

// A line that fails to parse marks the test failed and yields a blank Shape, because std::get on
// the other alternative would throw.
Shape shape(const std::string& line) {
  auto r = plvmac_sim::read_shape(line);
  EXPECT_TRUE(std::holds_alternative<Shape>(r)) << line;
  return std::holds_alternative<Shape>(r) ? std::get<Shape>(r) : Shape{};
}

// The default page starts at 0,0 with scale 1, so slide points and pixel indices are the same
// numbers in most tests. EXPECT is used since gtest's ASSERT macros need a function returning
// void.
Image draw(const std::vector<std::string>& lines, Page page = Page{0, 0, 40, 40, 1}) {
  std::vector<Shape> shapes;
  for (const auto& l : lines) shapes.push_back(shape(l));
  auto img = plvmac_sim::render(shapes, page);
  EXPECT_TRUE(img.has_value());
  return img.value_or(Image{});
}

// Fill 255 is pure red in PowerPoint's numbering (red + 256 green + 65536 blue).
const std::string kRed = "255", kBlue = "16711680";

TEST(Render, FillsAndOutlinesBoxesWhereTheLineSays) {
  // After the kind come left, top, width, height, fill, line colour, line width, dash and
  // transparency; -1 means no fill or no line. This box covers x 10 to 20 and y 10 to 30, so row
  // 31 is just below it.
  Image filled = draw({"S\ta\trect\t10\t10\t10\t20\t" + kRed + "\t-1\t0.000\t1\t0.0000"});
  EXPECT_EQ(filled.at(15, 20), 0xFFFF0000u);
  EXPECT_EQ(filled.at(5, 5), kWhite);
  EXPECT_EQ(filled.at(25, 20), kWhite);
  EXPECT_EQ(filled.at(15, 31), kWhite);

  // An outline alone leaves the inside white and colours the border.
  Image stroked = draw({"S\ta\trect\t10\t10\t10\t20\t-1\t" + kBlue + "\t2.000\t1\t0.0000"});
  // The 2-point line is centred on the edge: at the left side it covers x 9 to 11, which colours
  // pixel 10 and leaves 15 untouched.
  EXPECT_EQ(stroked.at(15, 20), kWhite);
  EXPECT_EQ(stroked.at(10, 20), 0xFF0000FFu);
  EXPECT_EQ(stroked.at(15, 10), 0xFF0000FFu);

  // Half transparent red over white.
  Image faded = draw({"S\ta\trect\t10\t10\t10\t20\t" + kRed + "\t-1\t0.000\t1\t0.5000"});
  // Green and blue come to 0.5 × 0 + 0.5 × 255 = 127.5, hence the tolerance for rounding.
  Rgb c = rgb(faded.at(15, 20));
  EXPECT_EQ(c.r, 255);
  EXPECT_NEAR(c.g, 128, 2);
  EXPECT_NEAR(c.b, 128, 2);

  // The page's origin and scale move and grow everything.
  Image scaled = draw({"S\ta\trect\t110\t10\t10\t10\t" + kRed + "\t-1\t0.000\t1\t0.0000"},
                      Page{100, 0, 40, 40, 2});
  // The box's left side lands at (110 - 100) × 2 = 20 and its right side at 40, so 39 is the last
  // red pixel and 19 the last white one.
  EXPECT_EQ(scaled.width, 80);
  EXPECT_EQ(scaled.at(39, 39), 0xFFFF0000u);
  EXPECT_EQ(scaled.at(19, 19), kWhite);
}

TEST(Render, DashesBreakALine) {
  // Counts coloured pixels on the line's own row over its 36-pixel length, x 2 to 37.
  auto along = [](const Image& img) {
    int coloured = 0;
    for (int x = 2; x < 38; ++x)
      if (img.at(x, 20) != kWhite) ++coloured;
    return coloured;
  };
  const std::string head = "S\tl\tline\t2\t20\t36\t0\t-1\t" + kRed + "\t2.000\t";
  EXPECT_EQ(along(draw({head + "1\t0.0000"})), 36);
  // Each dash style has to draw something yet leave gaps, so the count must stay well short of the
  // solid line's 36.
  for (const char* dash : {"2", "3", "4", "5"}) {
    const int n = along(draw({head + dash + "\t0.0000"}));
    EXPECT_GT(n, 4) << dash;
    EXPECT_LT(n, 32) << dash;
  }
}

TEST(Render, RoundsTheCornersTheKindSays) {
  const std::string box = "\t10\t10\t20\t20\t" + kRed + "\t-1\t0.000\t1\t0.0000\t";
  Image pill = draw({"S\tp\tpill" + box + "0.5000"});
  EXPECT_EQ(pill.at(20, 20), 0xFFFF0000u);
  // The box spans 10 to 30, so 10 and 29 are its outermost pixels. A corner pixel's centre is
  // about 13.4 from the middle, outside a circle of radius 10.
  for (auto [x, y] : {std::pair{10, 10}, {29, 10}, {10, 29}, {29, 29}})
    EXPECT_EQ(pill.at(x, y), kWhite) << x << "," << y;

  // Turn 0 rounds the top corners, 180 the bottom ones, 90 the right ones.
  Image top = draw({"S\tr\trounded" + box + "0.000\t0.5000"});
  EXPECT_EQ(top.at(10, 10), kWhite);
  EXPECT_EQ(top.at(10, 29), 0xFFFF0000u);
  Image bottom = draw({"S\tr\trounded" + box + "180.000\t0.5000"});
  EXPECT_EQ(bottom.at(10, 10), 0xFFFF0000u);
  EXPECT_EQ(bottom.at(10, 29), kWhite);
  Image right = draw({"S\tr\trounded" + box + "90.000\t0.5000"});
  EXPECT_EQ(right.at(10, 10), 0xFFFF0000u);
  EXPECT_EQ(right.at(29, 10), kWhite);
  EXPECT_EQ(right.at(10, 29), 0xFFFF0000u);
}

TEST(Render, FillsFreeformPaths) {
  // A triangle with its right angle at the bottom left.
  Image tri = draw({"S\tf\tfreeform\t0\t0\t40\t40\t" + kRed +
                    "\t-1\t0.000\t1\t0.0000\tM 5.000 5.000|L 5.000 35.000|L 35.000 35.000|Z"});
  // The slanted side runs along y = x: (8, 30) lies below it, inside, and (30, 8) above it.
  EXPECT_EQ(tri.at(8, 30), 0xFFFF0000u);
  EXPECT_EQ(tri.at(30, 8), kWhite);
  // A curved edge bulges toward its control point.
  Image curve = draw({"S\tf\tfreeform\t0\t0\t40\t40\t" + kRed +
                      "\t-1\t0.000\t1\t0.0000\tM 5.000 35.000|Q 20.000 -25.000 35.000 35.000|Z"});
  // Halfway along the curve y is 0.25 × 35 - 0.5 × 25 + 0.25 × 35 = 5, so (20, 10) is under the
  // arch. Near x 6 the curve has only risen to about y 31, leaving (6, 10) outside.
  EXPECT_EQ(curve.at(20, 10), 0xFFFF0000u);
  EXPECT_EQ(curve.at(6, 10), kWhite);
}

TEST(Render, DrawsTextInsideItsBoxAndTurnsIt) {
  // Finds the bounding box of the dark pixels, ignoring faint smoothed edges. With no ink x1 stays
  // -1, which is why callers assert on it before using the other bounds.
  auto ink = [](const Image& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = y0 = 1 << 30;
    x1 = y1 = -1;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (rgb(img.at(x, y)).r < 128) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
  };
  // The fields that follow this text start with the alignment (1 left, 2 centre, 3 right) and the
  // turn in degrees.
  const std::string text = "\t-1\t-1\t0.000\t1\t0.0000\tWWWWWW\tArial\t10.000\t0\t0\t0\t";
  int x0, y0, x1, y1;
  Image flat =
      draw({"S\tt\ttext\t20\t45\t60\t10" + text + "2\t0.000\t0\t0"}, Page{0, 0, 100, 100, 1});
  ink(flat, x0, y0, x1, y1);
  ASSERT_GE(x1, 0) << "no text drawn";
  EXPECT_GT(x1 - x0, 2 * (y1 - y0));  // wide
  EXPECT_GE(y0, 43);
  EXPECT_LE(y1, 56);
  EXPECT_NEAR((x0 + x1) / 2.0, 50, 3);  // centred

  Image turned =
      draw({"S\tt\ttext\t20\t45\t60\t10" + text + "2\t90.000\t0\t0"}, Page{0, 0, 100, 100, 1});
  ink(turned, x0, y0, x1, y1);
  ASSERT_GE(x1, 0);
  EXPECT_GT(y1 - y0, 2 * (x1 - x0));  // tall
  // The box is centred on (50, 50), and turning the text must keep that centre.
  EXPECT_NEAR((y0 + y1) / 2.0, 50, 3);

  // Left and right alignment put the text at the box's sides.
  Image left =
      draw({"S\tt\ttext\t20\t45\t60\t10" + text + "1\t0.000\t0\t0"}, Page{0, 0, 100, 100, 1});
  ink(left, x0, y0, x1, y1);
  EXPECT_NEAR(x0, 20, 2);
  Image right =
      draw({"S\tt\ttext\t20\t45\t60\t10" + text + "3\t0.000\t0\t0"}, Page{0, 0, 100, 100, 1});
  ink(right, x0, y0, x1, y1);
  EXPECT_NEAR(x1, 80, 2);
}

TEST(Render, RefusesEmptyAndHugePages) {
  // Zero width, zero scale and a page 5000 × 2 = 10000 pixels wide each give no image.
  EXPECT_FALSE(plvmac_sim::render({}, Page{0, 0, 0, 10, 1}));
  EXPECT_FALSE(plvmac_sim::render({}, Page{0, 0, 10, 10, 0}));
  EXPECT_FALSE(plvmac_sim::render({}, Page{0, 0, 5000, 10, 2}));
  auto page =
      plvmac_sim::page_around({shape("S\ta\trect\t10.5\t20\t30\t40\t1\t-1\t0\t1\t0")}, 8, 2);
  // The margin of 8 is added and the edges go outward to whole points: left 10.5 - 8 = 2.5 becomes
  // 2, right 40.5 + 8 = 48.5 becomes 49, so the width is 47.
  EXPECT_DOUBLE_EQ(page.left, 2);
  EXPECT_DOUBLE_EQ(page.top, 12);
  EXPECT_DOUBLE_EQ(page.width, 47);
  EXPECT_DOUBLE_EQ(page.height, 56);
}

TEST(Render, APlannedChartLooksAsStored) {
  std::ifstream in(std::string(PLV_TEST_DATA_DIR) + "/stacked-bar-revenue.shapes.tsv");
  std::stringstream ss;
  ss << in.rdbuf();
  auto list = plvmac_sim::read_shapes(ss.str());
  // An unreadable file leaves the text empty, and this stops the test before it compares a blank
  // picture.
  ASSERT_GT(list.shapes.size(), 10u);
  EXPECT_TRUE(list.errors.empty());
  auto img = plvmac_sim::render(list.shapes, plvmac_sim::page_around(list.shapes, 8, 1));
  ASSERT_TRUE(img);
  auto stored = plvmac_sim::read_png(std::string(PLV_TEST_DATA_DIR) + "/stacked-bar-revenue.png");
  ASSERT_TRUE(stored);
  const long differ = plvmac_sim::count_different(*img, *stored, 40);
  // A negative count means the sizes differ. It has to be ruled out first, as it would pass the
  // upper limit below.
  ASSERT_GE(differ, 0) << "sizes differ";
  // Text edges may move by a pixel between font builds; the picture may not.
  EXPECT_LT(differ, static_cast<long>(img->px.size() / 100)) << differ << " of " << img->px.size();
  // And the comparison does see a change: drop the first bar.
  auto fewer = list.shapes;
  // Picks the first filled shape that isn't text and is larger than 200 square points, and removes
  // that one only.
  for (std::size_t i = 0; i < fewer.size(); ++i)
    if (fewer[i].kind != plvmac_sim::Kind::Text && fewer[i].fill >= 0 &&
        fewer[i].w * fewer[i].h > 200) {
      fewer.erase(fewer.begin() + static_cast<long>(i));
      break;
    }
  // The page is still computed from the full list, so losing a shape can't change the picture's
  // size or shift it.
  auto changed = plvmac_sim::render(fewer, plvmac_sim::page_around(list.shapes, 8, 1));
  ASSERT_TRUE(changed);
  EXPECT_GT(plvmac_sim::count_different(*changed, *stored, 40), 200);
}

}  // namespace render_test
