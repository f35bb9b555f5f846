// Paint operations and state lines as the overlay's text lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "plv_pptx_mac_helper/overlay/lines.h"

namespace overlay_lines_test {

namespace p = plv_pptx_ui::paint;
using plv_pptx_mac_helper::overlay::op_line;

// Starts from an empty string because op_line adds to what it is given, so the result is exactly
// one operation's line.
std::string line(const p::Op& op) {
  std::string out;
  op_line(out, op);
  return out;
}

const p::Rgba kBlack{0, 0, 0, 1};
const p::Rgba kWhite{1, 1, 1, 1};

// Expected texts are written out here, so this test also pins the shortest form, which the
// comparison with the C library below does not cover.
TEST(OverlayLines, NumberForms) {
  namespace o = plv_pptx_mac_helper::overlay;
  struct Case {
    float v;
    const char *one, *three, *shortest;
  } cases[] = {
      {12.0f, "12.0", "12.000", "12"},
      {12.5f, "12.5", "12.500", "12.5"},
      {0.1f, "0.1", "0.100", "0.1"},
      {-3.5f, "-3.5", "-3.500", "-3.5"},
      {0.25f, "0.2", "0.250", "0.25"},  // an exact tie goes to the even digit
      {0.75f, "0.8", "0.750", "0.75"},
      {0.0000001f, "0.0", "0.000", "0.0000001"},
      {1e20f, "100000002004087734272.0", "100000002004087734272.000", "100000000000000000000"},
      {-0.0f, "-0.0", "-0.000", "-0"},
  };
  // The fixed forms print the float's exact value, the shortest form only the digits needed: 1e20f
  // is 100000002004087734272.0 in one and a 1 with twenty zeros in the other. No form switches to
  // an exponent, and negative zero keeps its sign in all three.
  for (const auto& c : cases) {
    EXPECT_EQ(o::one(c.v), c.one) << c.v;
    EXPECT_EQ(o::three(c.v), c.three) << c.v;
    EXPECT_EQ(o::shortest(c.v), c.shortest) << c.v;
  }
  // The shortest form has its own spelling for NaN, with capitals, unlike the lowercase text that
  // "%f" gives.
  EXPECT_EQ(o::shortest(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(o::shortest(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(o::shortest(-std::numeric_limits<float>::infinity()), "-inf");
}

// The fixed forms are the C library's "%.1f" and "%.3f" digit for digit
// (the bridge and the recorded answers were made with them): floats across
// the whole range of exponents, both signs, ties at the last decimal, and
// the values that are no numbers.
TEST(OverlayLines, FixedFormsAreThoseOfTheCLibrary) {
  namespace o = plv_pptx_mac_helper::overlay;
  // The reference to compare against. 128 bytes are enough: the largest float has 39 digits before
  // the point, and sign, point, three decimals and the terminator add six. Widening to double is
  // exact, so it cannot move a tie.
  const auto printed = [](float v, int decimals) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return std::string(buf);
  };
  // Near ties depend on the stored float, not on the decimal written: 0.45f lies just below 0.45
  // and gives 0.4, 0.15f lies just above 0.15 and gives 0.2. 1.25f is an exact tie and gives 1.2,
  // 8.0625f is one at three decimals, and 1023.95f carries over to 1024.0. -0.04f rounds to zero
  // but keeps its sign.
  std::vector<float> values = {0.05f,
                               0.15f,
                               0.45f,
                               1.25f,
                               2.5f,
                               -0.04f,
                               -0.05f,
                               0.0005f,
                               0.0015f,
                               -1e-30f,
                               123.45f,
                               1e-45f,
                               3.4e38f,
                               -3.4e38f,
                               0.125f,
                               0.375f,
                               8.0625f,
                               1023.95f,
                               65535.5f,
                               1e7f,
                               16777217.0f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  // Bit patterns spread over every exponent, from a fixed seed.
  std::uint32_t bits = 12345;
  // The unsigned product wraps at 32 bits, which is well defined and part of the generator. The
  // seed is constant, so a failing value comes back on each run.
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    // Copies the bits unchanged into the float; a cast would convert the number instead and reach
    // only integral values.
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  // Pixel coordinates as a drag paints them: quarters and odd hundredths.
  for (int i = -4000; i <= 4000; ++i) {
    // Quarters are exact in binary, so every odd one is a true tie at one decimal, such as 0.25
    // and 0.75. The sums on the next line mostly land a little to one side of a tie.
    values.push_back(static_cast<float>(i) / 4);
    values.push_back(static_cast<float>(i) * 0.01f + 0.05f);
  }
  // ASSERT ends the test at the first difference; with more than 36,000 values, EXPECT could flood
  // the output.
  for (const float v : values) {
    ASSERT_EQ(o::one(v), printed(v, 1)) << v;
    ASSERT_EQ(o::three(v), printed(v, 3)) << v;
  }
  // A stroke's points take the same form.
  EXPECT_EQ(line(p::Stroke{{{{0.25f, -0.04f}, {1e-45f, 2.5f}}}, false, kBlack, 1, std::nullopt}),
            "o\tstroke\t0\t0.000,0.000,0.000,1.000\t1\t-\t" + printed(0.25f, 1) + "," +
                printed(-0.04f, 1) + " " + printed(1e-45f, 1) + "," + printed(2.5f, 1) + "\n");
}

// Fields are separated by tabs, so the form of each field matters to whoever splits the line. An
// absent optional is written as "-", while a polygon without points leaves its last field empty
// but keeps the tab before it.
TEST(OverlayLines, EveryKindHasItsLine) {
  struct Case {
    p::Op op;
    std::string line;
  } cases[] = {
      {p::Rect{{10, 10, 20, 30}, kBlack, 2, std::nullopt},
       "o\trect\t10.0\t10.0\t20.0\t30.0\t0.000,0.000,0.000,1.000\t2\t-\n"},
      {p::Circle{4, 6, 2.5f, kWhite, kBlack, 1},
       "o\tcircle\t4\t6\t2.5\t1.000,1.000,1.000,1.000\t0.000,0.000,0.000,1.000\t1\n"},
      {p::Pill{3, 4, {0.0667f, 0.0941f, 0.1529f, 0.92f}, 2, "Gap\t50%"},
       "o\tpill\t3\t4\t0.067,0.094,0.153,0.920\t2\tGap 50%\n"},
      {p::Polygon{{}, kBlack, 1.5f, kWhite},
       "o\tpolygon\t0.000,0.000,0.000,1.000\t1.5\t1.000,1.000,1.000,1.000\t\n"},
      {p::Stroke{
           {{{10, 10}, {20, 10}}, {{30, 5}, {31, 6}}}, false, kBlack, 1, std::pair{kWhite, 3.0f}},
       "o\tstroke\t0\t0.000,0.000,0.000,1.000\t1\t1.000,1.000,1.000,1.000/3\t10.0,10.0 "
       "20.0,10.0;30.0,5.0 31.0,6.0\n"},
      {p::Inward{{{{0, 0}, {4, 0}, {4, 4}}}, kBlack, 1, kWhite, 2, 6},
       "o\tinward\t0.000,0.000,0.000,1.000\t1\t1.000,1.000,1.000,1.000/2/6\t0.0,0.0 4.0,0.0 "
       "4.0,4.0\n"},
      {p::RoundRect{{0, 0, 10, 10}, 3, std::nullopt, std::pair{kBlack, 1.5f}},
       "o\troundrect\t0.0\t0.0\t10.0\t10.0\t3\t-\t0.000,0.000,0.000,1.000/1.5\n"},
      {p::Text{12, 40, 18, 11, 600, kWhite, true, "Rev\tenue\n!"},
       "o\ttext\t12\t40\t18\t11\t600\t1.000,1.000,1.000,1.000\t1\t0\tHelvetica Neue\tRev enue !\n"},
      {p::SpacedText{p::Text{1, 2, 3, 4, 400, kBlack, false, "a"}, 0.5f},
       "o\ttext\t1\t2\t3\t4\t400\t0.000,0.000,0.000,1.000\t0\t0.5\tHelvetica Neue\ta\n"},
      {p::FontText{p::Text{1, 2, 3, 4, 700, kBlack, false, "a"}, "Font\tName"},
       "o\ttext\t1\t2\t3\t4\t700\t0.000,0.000,0.000,1.000\t0\t0\tFont Name\ta\n"},
      {p::Boxes{{{1, 2, 3, 4}, {5, 6, 7, 8}}, kWhite, std::nullopt},
       "o\tboxes\t1.000,1.000,1.000,1.000\t-\t1.0,2.0,3.0,4.0 5.0,6.0,7.0,8.0\n"},
      {p::TextUp{5, 6, 9, 500, kBlack, "up"},
       "o\ttextup\t5\t6\t9\t500\t0.000,0.000,0.000,1.000\tup\n"},
      {p::Image{{0, 0, 2, 1},
                2,
                1,
                std::make_shared<const std::vector<std::uint8_t>>(
                    std::vector<std::uint8_t>{0x00, 0xff, 0x10, 0x20, 0xaa, 0xbb, 0xcc, 0xdd})},
       "o\timage\t0.0\t0.0\t2.0\t1.0\t2\t1\t00ff1020aabbccdd\n"},
  };
  // Tabs and newlines inside texts and font names must come out as spaces, or they would split the
  // line: "Rev\tenue\n!" becomes "Rev enue !". Plain, spaced and font text share one "text" form,
  // differing in the spacing and font fields. The 2 by 1 image has 8 bytes and so 16 hex digits,
  // leading zeros kept.
  for (const auto& c : cases) EXPECT_EQ(line(c.op), c.line);
  // Lines are appended.
  std::string both;
  // The loop above could not notice an op_line that clears its argument, since line() hands it an
  // empty string each time.
  op_line(both, cases[0].op);
  op_line(both, cases[1].op);
  EXPECT_EQ(both, cases[0].line + cases[1].line);
}

TEST(OverlayLines, StateLines) {
  namespace o = plv_pptx_mac_helper::overlay;
  // The second field is the timer and the third its delay; "-" stands for no delay, which the
  // session tests expect when a timer is cancelled.
  EXPECT_EQ(o::timer_line(40, std::nullopt), "q\t40\t-\n");
  EXPECT_EQ(o::timer_line(7, 250), "q\t7\t250\n");
  // An all-zero box is still written in full; the session tests expect this line when nothing is
  // selected.
  EXPECT_EQ(o::bounds_line(0, 0, 0, 0), "b\t0\t0\t0\t0\n");
  // Bounds are whole numbers without decimals, and a negative origin keeps its sign.
  EXPECT_EQ(o::bounds_line(-3, 4, 100, 200), "b\t-3\t4\t100\t200\n");
}

}  // namespace overlay_lines_test
