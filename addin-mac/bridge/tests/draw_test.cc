// The overlay's op drawing, on a canvas that records its calls and on the
// Linux canvas in pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "bridge_env.h"
#include "plvmac/draw.h"
#include "plvmac/plvmac.h"

// Fontconfig and Cairo's font machinery keep what they built for the
// families the text ops name in process-wide caches without a pointer
// LeakSanitizer can follow.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libcairo\n"; }

namespace draw_test {

using plvmac::Bitmap;
using plvmac::Colour;
using plvmac::Font;

// Formats with %g, so the wire's "1.000" comes back as "1" and 0.388 as "0.388". This is why the
// expected texts below hold "1,0,0,1" where the op line holds "1.000,0.000,0.000,1.000".
std::string c(const Colour& k) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%g,%g,%g,%g", k.r, k.g, k.b, k.a);
  return buf;
}

// Every call as a short text; text is 6 pixels a character wide and 10 high.
class Recorder final : public plvmac::Canvas {
 public:
  // Kept in call order and public, because one test counts the save and restore entries that
  // joined() leaves out.
  std::vector<std::string> calls;
  void save() override { calls.push_back("save"); }
  void restore() override { calls.push_back("restore"); }
  void translate(double x, double y) override { add("translate", {x, y}); }
  void rotate(double r) override { add("rotate", {r}); }
  void move_to(double x, double y) override { add("move", {x, y}); }
  void line_to(double x, double y) override { add("line", {x, y}); }
  void close_path() override { calls.push_back("close"); }
  void add_rect(double x, double y, double w, double h) override { add("rect", {x, y, w, h}); }
  void add_ellipse(double x, double y, double w, double h) override { add("ellipse", {x, y, w, h}); }
  void add_round_rect(double x, double y, double w, double h, double r) override { add("roundrect", {x, y, w, h, r}); }
  void set_fill(const Colour& k) override { calls.push_back("fill-colour " + c(k)); }
  void set_stroke(const Colour& k) override { calls.push_back("stroke-colour " + c(k)); }
  void set_line_width(double w) override { add("width", {w}); }
  void set_round_lines() override { calls.push_back("round"); }
  // A shadow without a colour is written as "none", so turning a shadow off reads "shadow 0 none"
  // in the expected texts.
  void set_shadow(double blur, const std::optional<Colour>& k) override {
    calls.push_back("shadow " + fmt(blur) + " " + (k ? c(*k) : "none"));
  }
  void fill() override { calls.push_back("fill"); }
  void stroke() override { calls.push_back("stroke"); }
  void clip() override { calls.push_back("clip"); }
  // The fixed size makes text positions computable by hand and independent of installed fonts. The
  // width counts bytes, so a letter of two UTF-8 bytes would measure 12; the cases use ASCII only.
  std::pair<double, double> measure(const std::string& t, const Font&, double) override {
    return {6.0 * static_cast<double>(t.size()), 10};
  }
  void draw_text(const std::string& t, const Font& f, const Colour& k, double kern, double x, double y) override {
    calls.push_back("text " + t + " font=" + f.family + "/" + std::to_string(f.weight) + "/" + fmt(f.size) +
                    (f.bold ? "/bold" : "") + " colour=" + c(k) + " kern=" + fmt(kern) + " at " + fmt(x) + "," +
                    fmt(y));
  }
  void draw_image(const Bitmap& b, double x, double y, double w, double h) override {
    add("image " + std::to_string(b.width) + "x" + std::to_string(b.height), {x, y, w, h});
  }
  // The calls between the first save and its restore, joined by "; ".
  std::string joined() const {
    // Drops every save and restore, wherever it stands, so the expected texts show drawing calls
    // only. With several ops their calls would run together, which is why record() passes a single
    // line.
    std::string out;
    for (const auto& s : calls) {
      if (s == "save" || s == "restore") continue;
      out += (out.empty() ? "" : "; ") + s;
    }
    return out;
  }

 private:
  // Six significant digits hide floating-point noise: 41.7 stays "41.7" and a quarter turn back
  // prints as "-1.5708".
  static std::string fmt(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  void add(const std::string& name, std::initializer_list<double> v) {
    std::string s = name;
    for (double d : v) s += " " + fmt(d);
    calls.push_back(s);
  }
};

// The count and the calls are checked apart because an op can be counted and still draw nothing,
// as the refused images are.
struct Drawn {
  long count;
  std::string calls;
};
// Uses a new Recorder for each line, so no call carries over between cases. State inside the
// library, such as the image cache, does carry over.
Drawn record(const std::string& line) {
  Recorder r;
  long n = plvmac::draw_ops(r, {line});
  return {n, r.joined()};
}

const std::string kBlack = "0.000,0.000,0.000,1.000";
const std::string kRed = "1.000,0.000,0.000,1.000";
std::string blue_text() { return "0.000,0.388,1.000,1.000"; }

// The expected numbers are worked from the op's fields. A rect holds two corners, so 10,10 to
// 20,30 gives 10 wide and 20 high. "Revenue" measures 42 by 10, so centred on 100 in a row 18 high
// from 40 it lands at 100 - 21 = 79 and 40 + 4 = 44. The pill around "Gap" is 18 + 2 * 14 = 46
// wide. Inward strokes are drawn at double width, since the clip hides the outer half.
TEST(DrawOps, EachKindDrawsWhatItsLineSays) {
  struct Case {
    std::string line, calls;
  } cases[] = {
      {"o\trect\t10.0\t10.0\t20.0\t30.0\t" + kBlack + "\t2\t-", "stroke-colour 0,0,0,1; width 2; rect 10 10 10 20; stroke"},
      {"o\trect\t0\t0\t4\t4\t" + kBlack + "\t1\t" + kRed,
       "fill-colour 1,0,0,1; rect 0 0 4 4; fill; stroke-colour 0,0,0,1; width 1; rect 0 0 4 4; stroke"},
      // No "-" case for a circle: an unreadable fill keeps the context's colour.
      {"o\tcircle\t4\t6\t2.5\t-\t" + kBlack + "\t1",
       "ellipse 1.5 3.5 5 5; fill; stroke-colour 0,0,0,1; width 1; ellipse 1.5 3.5 5 5; stroke"},
      {"o\tpill\t10\t20\t" + kRed + "\t2\tGap",
       "fill-colour 1,0,0,1; roundrect 10 20 46 41.7 8; fill; text Gap font=/600/22/bold colour=1,1,1,1 kern=0 at "
       "24,35.85"},
      {"o\tpolygon\t" + kBlack + "\t1\t" + kRed + "\t0,0 4,0 4,4;x 9,9 8,8",
       "move 0 0; line 4 0; line 4 4; close; move 9 9; line 8 8; close; fill-colour 1,0,0,1; fill; move 0 0; line 4 0; "
       "line 4 4; close; move 9 9; line 8 8; close; stroke-colour 0,0,0,1; width 1; stroke"},
      {"o\tstroke\t0\t" + kBlack + "\t2\t" + kRed + "/3\t1,1 5,5",
       "round; shadow 6 1,0,0,1; move 1 1; line 5 5; stroke-colour 0,0,0,1; width 2; stroke"},
      {"o\tstroke\t1\t" + kBlack + "\t2\t-\t1,1 5,5 9,1",
       "round; move 1 1; line 5 5; line 9 1; close; stroke-colour 0,0,0,1; width 2; stroke"},
      {"o\tinward\t" + kBlack + "\t1\t" + kRed + "/2/6\t0,0 4,0 4,4",
       "move 0 0; line 4 0; line 4 4; close; clip; shadow 6 1,0,0,1; move 0 0; line 4 0; line 4 4; close; "
       "stroke-colour 1,0,0,1; width 4; stroke; shadow 0 none; move 0 0; line 4 0; line 4 4; close; stroke-colour "
       "0,0,0,1; width 2; stroke"},
      // The radius is held to half the shorter side; the border is drawn inside.
      {"o\troundrect\t0\t0\t20\t10\t8\t" + kRed + "\t" + kBlack + "/2",
       "fill-colour 1,0,0,1; roundrect 0 0 20 10 5; fill; stroke-colour 0,0,0,1; width 2; roundrect 1 1 18 8 4; "
       "stroke"},
      // A border wider than twice the radius gives square corners.
      {"o\troundrect\t0\t0\t20\t10\t2\t-\t" + kBlack + "/6", "stroke-colour 0,0,0,1; width 6; roundrect 3 3 14 4 0; stroke"},
      {"o\ttext\t100\t40\t18\t11\t600\t" + kRed + "\t1\t0\tSegoe UI\tRevenue",
       "text Revenue font=/600/11/bold colour=1,0,0,1 kern=0 at 79,44"},
      {"o\ttext\t100\t40\t18\t11\t400\tnot-a-colour\t0\t0.5\tCourier\tab",
       "text ab font=Courier/400/11 colour=0,0,0,1 kern=0.5 at 100,44"},
      {"o\tboxes\t" + kRed + "\t" + kBlack + "/1\t0,0,2,2 bad 4,4,6,8",
       "rect 0 0 2 2; rect 4 4 2 4; fill-colour 1,0,0,1; fill; rect 0 0 2 2; rect 4 4 2 4; stroke-colour 0,0,0,1; "
       "width 1; stroke"},
      {"o\ttextup\t50\t60\t10\t700\t" + kBlack + "\tUp",
       "translate 50 60; rotate -1.5708; text Up font=/700/10/bold colour=0,0,0,1 kern=0 at -6,-5"},
  };
  // The op line is added to each failure message, because the cases have no names of their own.
  for (const auto& k : cases) {
    auto d = record(k.line);
    EXPECT_EQ(d.count, 1) << k.line;
    EXPECT_EQ(d.calls, k.calls) << k.line;
  }
}

TEST(DrawOps, SkipsShortAndUnknownLinesAndCountsTheRest) {
  (void)plvmac::take_kind_ms();
  // The recorder is used directly here, since joined() would hide the saves and restores being
  // counted.
  Recorder r;
  // Four lines go in: a rect without its last field, an unknown kind, a bare rect and a complete
  // circle. Only the circle is drawn, and three save and restore pairs are expected for the four
  // lines.
  const long n = plvmac::draw_ops(
      r, {"o\trect\t10\t10\t20\t30\t" + kBlack + "\t2", "o\tsparkle\t1\t2\t3", "o\trect", "o\tcircle\t1\t1\t1\t" + kRed +
                                                                                             "\t" + kBlack + "\t1"});
  EXPECT_EQ(n, 1);
  // Each op runs inside its own saved state, skipped ones too.
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "save"), 3);
  // As many restores as saves, so a skipped op leaves no saved state open for the ops after it.
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "restore"), 3);
  // Maps a kind to its time and its number of ops. Only the drawn circle has an entry, and taking
  // the map empties it, so the second call below finds nothing. The call at the top of the test
  // discards what earlier tests left.
  auto times = plvmac::take_kind_ms();
  EXPECT_EQ(times.size(), 1u);
  EXPECT_EQ(times["circle"].second, 1);
  EXPECT_TRUE(plvmac::take_kind_ms().empty());
}

TEST(DrawOps, ImagesAreCheckedDecodedAndCached) {
  bridge_env::home();
  bridge_env::remove("image-nocache");
  const std::string px = "0000ffff" "00ff00ff";  // red then green, BGRA bytes
  // The target box stays 0,0,20,10; only the pixel size and data vary. Valid data has eight hex
  // digits a pixel, so 2 by 1 needs 16.
  auto img = [](long w, long h, const std::string& hex) {
    return "o\timage\t0\t0\t20\t10\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" + hex;
  };
  EXPECT_EQ(record(img(2, 1, px)).calls, "image 2x1 0 0 20 10");
  // Only a lower bound can be checked, as the cache outlives a test and may hold other images.
  // Drawing the same line again must then leave the size unchanged.
  const std::size_t cached = plvmac::image_cache_size();
  EXPECT_GE(cached, 1u);
  (void)record(img(2, 1, px));
  EXPECT_EQ(plvmac::image_cache_size(), cached);
  // Too wide, one character short, not hexadecimal: counted, not drawn.
  for (const auto& line : {img(513, 1, std::string(513 * 8, '0')), img(2, 1, px.substr(1)), img(2, 1, "zz" + px.substr(2))}) {
    // The 513-wide image has data of the right length, so its width alone is at fault. The other
    // two have the right size but one digit too few, or "zz" in place of two digits.
    auto d = record(line);
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(d.calls, "");
  }
  // The cache is dropped whole when full.
  for (int i = 0; i < 70; ++i) {
    // Eight digits and the terminator. Each i gives a different pixel and so a different image, 70
    // in all.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", i);
    (void)record(img(1, 1, hex));
  }
  EXPECT_LE(plvmac::image_cache_size(), plvmac::kImageCacheSize);
  // Fewer than 10 left after 70 different images shows that the cache was emptied on the way and
  // began filling again.
  EXPECT_LT(plvmac::image_cache_size(), 10u);
}

TEST(DrawOps, SplitsAnswersIntoOpsAndTheRest) {
  std::string rest;
  // The answer is sorted by the first field: "o" lines become ops in their order, "F" and "P"
  // lines go to rest with their line breaks, and the "b", "z" and "q" lines and the blank one
  // appear in neither.
  auto ops = plvmac::ops_of("b\t0\t0\t5\t5\no\trect\t1\no\ttext\t2\nz\tmove\nq\t40\t-\n\nF\tc1\t1\nP\t1\t2\t3\t4\n", &rest);
  EXPECT_EQ(ops, (std::vector<std::string>{"o\trect\t1", "o\ttext\t2"}));
  EXPECT_EQ(rest, "F\tc1\t1\nP\t1\t2\t3\t4\n");
  EXPECT_EQ(plvmac::rgba("0.5,0.25,1,0"), (Colour{0.5, 0.25, 1, 0}));
  // In turn: no colour, too few parts, too many, a part that is no number, one above 1 and an
  // empty one. Each must be refused whole, not read in part.
  for (const char* bad : {"-", "1,1,1", "1,1,1,1,1", "1,1,x,1", "2,0,0,1", ",0,0,1"}) EXPECT_FALSE(plvmac::rgba(bad)) << bad;
}

TEST(DrawOps, PaintsPixelsOnTheLinuxCanvas) {
  // One 32-bit value a pixel, row by row, starting fully transparent. The canvas paints into this
  // memory, so the vector must outlive it and must not be resized meanwhile.
  std::vector<std::uint32_t> px(40 * 40, 0);
  auto canvas = plvmac::bitmap_canvas(px.data(), 40, 40);
  ASSERT_TRUE(canvas);
  const long n = plvmac::draw_ops(*canvas, plvmac::ops_of("o\trect\t10.0\t10.0\t20.0\t30.0\t" + kBlack + "\t2\t-\n"
                                                          "o\troundrect\t25\t25\t35\t35\t99\t" + kRed + "\t-\n"));
  EXPECT_EQ(n, 2);
  // The canvas is destroyed before the pixels are read; px belongs to the test and stays valid.
  canvas.reset();
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y * 40 + x)]; };
  EXPECT_EQ(at(10, 20), 0xFF000000u);  // on the stroke
  EXPECT_EQ(at(15, 20), 0u);           // stroked, not filled
  EXPECT_EQ(at(15, 10), 0xFF000000u);
  EXPECT_EQ(at(30, 30), 0xFFFF0000u);  // the round rect's centre
  // The box from 25 to 35 is 10 wide, which limits the radius to 5. The pixel's inner corner at
  // 26,26 is about 5.7 from the centre 30,30, so it is wholly outside the curve.
  EXPECT_EQ(at(25, 25), 0u);           // its corner is round: radius 5, not 99
}

// Ops of every kind pieces hold, at fractional places, thick, shadowed,
// mitred, centred, half off the canvas and overlapping.
std::string piece_ops(double shift) {
  // One opaque and one translucent colour: with the translucent one, painting a place twice would
  // show as a difference.
  const std::string blue = "0.000,0.388,1.000,1.000", veil = "0.000,0.357,1.000,0.400";
  char buf[1024];
  // The numbered arguments let several ops share a coordinate. The shift moves positions, never
  // sizes or widths, and the last rect keeps its fixed place across the canvas corner. The eight
  // lines are the 8 that draw_ops must return.
  std::snprintf(buf, sizeof buf,
                "o\trect\t%1$.3f\t%2$.3f\t%3$.3f\t%4$.3f\t%5$s\t3.5\t%6$s\n"
                "o\tcircle\t%7$.3f\t%2$.3f\t9.3\t%6$s\t%5$s\t2.5\n"
                "o\troundrect\t%1$.3f\t%8$.3f\t%3$.3f\t%9$.3f\t6\t%6$s\t%5$s/3\n"
                "o\tstroke\t0\t%5$s\t4\t%6$s/3\t%1$.3f,%10$.3f %7$.3f,%11$.3f %3$.3f,%10$.3f\n"
                "o\tpolygon\t%5$s\t3\t%6$s\t%7$.3f,%8$.3f %12$.3f,%9$.3f %13$.3f,%8$.3f\n"
                "o\tpill\t%14$.3f\t%10$.3f\t0.067,0.094,0.153,0.920\t1.5\tGap 50%%\n"
                "o\ttext\t%7$.3f\t%9$.3f\t18\t13\t600\t%5$s\t1\t0.5\tSegoe UI\tRevenue gj\n"
                "o\trect\t-8.5\t-8.5\t12.25\t12.25\t%5$s\t2\t%6$s\n",
                10.3 + shift, 12.6 + shift, 70.7 + shift, 40.2 + shift, blue.c_str(), veil.c_str(), 100.45 + shift,
                50.1 + shift, 80.8 + shift, 95.35 + shift, 110.9 + shift, 101.2 + shift, 102.9 + shift, 130.55 + shift);
  return buf;
}

TEST(DrawOps, PiecesPaintWhatDirectDrawingPaintsAndClearsLeaveNothing) {
  constexpr int kW = 200, kH = 130;
  std::vector<std::uint32_t> direct(kW * kH, 0), kept(kW * kH, 0);
  // The reference canvas, with pieces turned off; the one below takes the default, which has them
  // on.
  auto plain = plvmac::bitmap_canvas(direct.data(), kW, kH, /*pieces=*/false);
  auto pieces = plvmac::bitmap_canvas(kept.data(), kW, kH);
  ASSERT_TRUE(plain && pieces);
  EXPECT_FALSE(plain->pieces());
  ASSERT_TRUE(pieces->pieces());
  const auto ops = plvmac::ops_of(piece_ops(0));
  ASSERT_EQ(plvmac::draw_ops(*plain, ops), 8);
  // Gives the largest difference in any 8-bit channel of any pixel. Both buffers are captured by
  // reference, so a later change to direct changes what is compared.
  auto channel_gap = [&] {
    int worst = 0;
    for (std::size_t i = 0; i < direct.size(); ++i)
      for (int sh = 0; sh < 32; sh += 8)
        worst = std::max(worst, std::abs(static_cast<int>((direct[i] >> sh) & 0xFF) - static_cast<int>((kept[i] >> sh) & 0xFF)));
    return worst;
  };
  // Drawn into new pieces, then put down again from the kept ones, and
  // after a clear once more: each time within rounding of direct drawing.
  for (int round = 0; round < 3; ++round) {
    // Without the clear, the translucent fills would add up from round to round and drift away
    // from the reference, which was drawn once.
    pieces->clear();
    ASSERT_EQ(plvmac::draw_ops(*pieces, ops), 8);
    EXPECT_LE(channel_gap(), 2) << "round " << round;
  }
  // Guards the comparison itself: two blank canvases would also agree.
  long painted = 0;
  for (auto p : kept) painted += p != 0;
  EXPECT_GT(painted, 3000);
  // Ops moved by whole pixels come back as the same pieces, moved.
  std::vector<std::uint32_t> moved_direct(kW * kH, 0);
  auto plain_moved = plvmac::bitmap_canvas(moved_direct.data(), kW, kH, false);
  // The shift must be a whole number: 10.3 becomes 17.3 and keeps its fraction, so edges blend
  // with the pixel grid as before.
  const auto moved = plvmac::ops_of(piece_ops(7));
  (void)plvmac::draw_ops(*plain_moved, moved);
  plain_moved.reset();
  pieces->clear();
  (void)plvmac::draw_ops(*pieces, moved);
  // channel_gap reads direct, so the moved reference is copied into it.
  direct = moved_direct;
  EXPECT_LE(channel_gap(), 2);
  // A clear makes every pixel the ops touched transparent again.
  pieces->clear();
  EXPECT_EQ(std::count(kept.begin(), kept.end(), 0u), static_cast<long>(kept.size()));
  // A kind pieces do not hold leaves the whole canvas to clear.
  kept.assign(kept.size(), 0x11223344u);
  (void)plvmac::draw_ops(*pieces, plvmac::ops_of("o\ttextup\t50\t50\t12\t400\t" + blue_text() + "\tUp\n"));
  // The refill put a non-zero value in every pixel, so a clear limited to the places of drawn ops
  // would leave some behind. Assigning the same size keeps the vector's memory, and with it the
  // canvas's pointer.
  pieces->clear();
  EXPECT_EQ(std::count(kept.begin(), kept.end(), 0u), static_cast<long>(kept.size()));
}

TEST(DrawOps, BenchmarkExportMeasuresAndRefuses) {
  // Start at -1, so an export that returned without writing them would fail the checks below.
  double median = -1, p95 = -1;
  const std::string ops = "o\trect\t1\t1\t5\t5\t" + kBlack + "\t1\t-\n";
  EXPECT_EQ(plvmac_bench_ops(ops.c_str(), 4, 32, 32, &median, &p95), 1);
  EXPECT_GE(median, 0);
  EXPECT_GE(p95, median);
  // A null text, a second argument of 0 and a width of 8193 are each refused with -1, with the
  // other arguments left valid.
  EXPECT_EQ(plvmac_bench_ops(nullptr, 4, 32, 32, &median, &p95), -1);
  EXPECT_EQ(plvmac_bench_ops(ops.c_str(), 0, 32, 32, &median, &p95), -1);
  EXPECT_EQ(plvmac_bench_ops(ops.c_str(), 4, 8193, 32, &median, &p95), -1);
}

}  // namespace draw_test
