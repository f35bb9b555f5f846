// Shape lines read back into shapes: every kind's own fields, and the lines
// a hostile or broken writer could give.
#include <gtest/gtest.h>

#include "plvmac_sim/shape.h"

namespace shape_test {

using plvmac_sim::Kind;
using plvmac_sim::read_shape;
using plvmac_sim::Shape;

// Checks the parser that turns one tab-separated line into a Shape or an error text, and the list
// reader built for many such lines. Lines meant to parse go through ok, which unwraps the variant;
// lines meant to fail are compared with the exact error wording. Cases are built from the head
// here plus a kind and its fields, so a test spells out just the part it is about.
const std::string kHead = "S\tbar1\t";

// A refused line is recorded as a failure but still yields a default Shape, so the caller's checks
// run on instead of std::get throwing on the wrong alternative.
Shape ok(const std::string& line) {
  auto r = read_shape(line);
  if (auto* e = std::get_if<std::string>(&r)) ADD_FAILURE() << line << ": " << *e;
  return std::holds_alternative<Shape>(r) ? std::get<Shape>(r) : Shape{};
}

// Every value after the kind differs from the others, so two fields read in swapped order would
// show.
TEST(ShapeLine, ReadsTheCommonFields) {
  // Colours reach 16777215, far past any coordinate.
  Shape s =
      ok(kHead + "rect\t10.5000\t20.0000\t30.2500\t40.0000\t10053171\t16777215\t0.750\t4\t0.3000");
  EXPECT_EQ(s.name, "bar1");
  EXPECT_EQ(s.kind, Kind::Rect);
  EXPECT_DOUBLE_EQ(s.x, 10.5);
  EXPECT_DOUBLE_EQ(s.y, 20);
  EXPECT_DOUBLE_EQ(s.w, 30.25);
  EXPECT_DOUBLE_EQ(s.h, 40);
  EXPECT_EQ(s.fill, 10053171);
  EXPECT_EQ(s.line, 16777215);
  EXPECT_DOUBLE_EQ(s.line_width, 0.75);
  EXPECT_EQ(s.dash, 4);
  EXPECT_DOUBLE_EQ(s.transparency, 0.3);
}

TEST(ShapeLine, ReadsEachKindsOwnFields) {
  Shape f = ok(
      kHead +
      "freeform\t0\t0\t10\t10\t255\t-1\t0.000\t1\t0.0000\tM 1.000 2.000|L 3.000 4.000|Q 5 6 7 8|Z");
  // Must stop the test on a mismatch, since the lines below index up to path[3].
  ASSERT_EQ(f.path.size(), 4u);
  EXPECT_EQ(f.path[0].op, 'M');
  EXPECT_DOUBLE_EQ(f.path[1].v[1], 4);
  EXPECT_EQ(f.path[2].op, 'Q');
  EXPECT_DOUBLE_EQ(f.path[2].v[3], 8);
  EXPECT_EQ(f.path[3].op, 'Z');
  EXPECT_EQ(f.fill, 255);
  EXPECT_EQ(f.line, -1);

  Shape r = ok(kHead + "rounded\t0\t0\t10\t10\t255\t-1\t0.000\t1\t0.0000\t270.000\t0.2500");
  EXPECT_DOUBLE_EQ(r.turn, 270);
  EXPECT_DOUBLE_EQ(r.adjust, 0.25);
  Shape p = ok(kHead + "pill\t0\t0\t10\t10\t255\t-1\t0.000\t1\t0.0000\t0.9000");
  EXPECT_DOUBLE_EQ(p.adjust, 0.5);  // never more than half the shorter side

  // Text in the VBA's escaped form: \n between lines, \u for non-ASCII.
  Shape t = ok(kHead +
               "text\t0\t0\t50\t20\t-1\t-1\t0.000\t1\t0.0000\tQ1\\n\\u20ac "
               "5\\\\x\tCalibri\t11.000\t1\t0\t65280\t2\t270."
               "000\t1\t1");
  // The escaped euro sign becomes its three UTF-8 bytes, and the doubled backslash becomes one,
  // leaving 5\x.
  EXPECT_EQ(t.text, "Q1\n\xE2\x82\xAC 5\\x");
  EXPECT_EQ(t.font, "Calibri");
  EXPECT_DOUBLE_EQ(t.size, 11);
  EXPECT_TRUE(t.bold);
  EXPECT_FALSE(t.italic);
  EXPECT_EQ(t.colour, 65280);
  EXPECT_EQ(t.align, 2);
  EXPECT_DOUBLE_EQ(t.rotation, 270);
  EXPECT_TRUE(t.wrap);
  EXPECT_TRUE(t.underline);
}

TEST(ShapeLine, RefusesBrokenLines) {
  // Nine fields; with the tag, name and kind they make exactly the 12 required, so a kind's own
  // fields start right after.
  const std::string common = "\t0\t0\t10\t10\t255\t-1\t0.000\t1\t0.0000";
  // Field numbers in the messages count from zero: S is 0, the name 1, the kind 2, so a bad y is
  // field 4. That message also covers nan and 1e300, which number parsers commonly accept.
  struct Case {
    std::string line;
    std::string why;
  } cases[] = {
      {"R\tbar1\trect" + common, "not a shape line"},
      {kHead + "rect\t0\t0\t10", "a shape line has at least 12 fields"},
      {kHead + "oval" + common, "unknown kind \"oval\""},
      {kHead + "rect\t0\tx\t10\t10\t255\t-1\t0.000\t1\t0.0000", "field 4 is not a number"},
      {kHead + "rect\t0\tnan\t10\t10\t255\t-1\t0.000\t1\t0.0000", "field 4 is not a number"},
      {kHead + "rect\t0\t1e300\t10\t10\t255\t-1\t0.000\t1\t0.0000", "field 4 is not a number"},
      {kHead + "rect\t0\t0\t-1\t10\t255\t-1\t0.000\t1\t0.0000", "negative size"},
      {kHead + "rect\t0\t0\t1\t10\t2.5\t-1\t0.000\t1\t0.0000", "bad colour or line field"},
      {kHead + "freeform" + common, "freeform without a path"},
      {kHead + "freeform" + common + "\tL 1 2", "path does not begin with a move"},
      {kHead + "freeform" + common + "\tM 1", "bad path command \"M 1\""},
      {kHead + "freeform" + common + "\tM 1 2|C 1 2 3 4 5 6", "bad path command \"C 1 2 3 4 5 6\""},
      {kHead + "freeform" + common + "\t", "empty path"},
      {kHead + "rounded" + common + "\t90.000", "rounded shape without its adjust"},
      {kHead + "pill" + common, "pill without its adjust"},
      {kHead + "text" + common + "\tx\tArial\t12", "text box without its ten text fields"},
      {kHead + "text" + common + "\tx\tArial\tbig\t0\t0\t0\t1\t0\t0\t0", "bad text field"},
  };
  for (const auto& c : cases) {
    auto r = read_shape(c.line);
    // Has to come before std::get, which throws if the line was accepted.
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.line;
    EXPECT_EQ(std::get<std::string>(r), c.why) << c.line;
  }
}

TEST(ShapeLine, AListKeepsGoodShapesAndNumbersTheBadLines) {
  const std::string good = kHead + "rect\t0\t0\t10\t10\t255\t-1\t0.000\t1\t0.0000\n";
  // Unlike the single-line reader, which refuses a foreign tag, the list passes over D, M, G and
  // blank lines without an error.
  auto list =
      plvmac_sim::read_shapes("D\t{}\nM\tfull\n" + good + "S\tbad\n\r\n" + good + "G\tframe\n");
  EXPECT_EQ(list.shapes.size(), 2u);
  ASSERT_EQ(list.errors.size(), 1u);
  // Skipped lines still count: D is 1, M is 2, the first good shape 3, the bad one 4.
  EXPECT_EQ(list.errors[0], "line 4: a shape line has at least 12 fields");

  // A huge file stops at the shape limit with one error.
  std::string many;
  // Five shapes over the limit must give one error, not five.
  for (std::size_t i = 0; i < plvmac_sim::kMaxShapes + 5; ++i) many += good;
  auto big = plvmac_sim::read_shapes(many);
  EXPECT_EQ(big.shapes.size(), plvmac_sim::kMaxShapes);
  ASSERT_EQ(big.errors.size(), 1u);
  EXPECT_NE(big.errors[0].find("too many shapes"), std::string::npos);
}

}  // namespace shape_test
