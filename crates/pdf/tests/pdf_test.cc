/*
 * Checks the PDF writer in layers: number, dash, colour and string formatting, run-length packing
 * and font widths first, then the operators a Page collects, then finished files. Drawing goes
 * through the Page reference that add_page returns, and content() shows what has been appended so
 * far. Positions are given from the top left and written with y counted from the bottom, so
 * expected values depend on the page height. finish() is called on an rvalue and gives the file as
 * one string, so anything needed from a page is read before it. Tests of compressed files use
 * pdf_streams to find and inflate the streams.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cellwright_pdf/pdf.h"
#include "pdf_streams.h"

namespace cellwright_pdf {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values round to three decimals, lose trailing zeros and are held within ten million either way.
// A value that rounds to zero loses its sign, so -0.0004 gives 0 and not -0, and non-finite input
// also gives 0. The float 595.28f is not exactly 595.28 as a double, but the rounding hides the
// difference.
TEST(PdfNumber, FollowsTheThreeDecimalRule) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {2, "2"},
      {0.1, "0.1"},
      {12.3456, "12.346"},
      {-0.0004, "0"},
      {0.0005, "0.001"},
      {1e9, "10000000"},
      {-1e9, "-10000000"},
      {-0.0, "0"},
      {kNaN, "0"},
      {kInf, "0"},
      {-2.5, "-2.5"},
      {1.0 / 3, "0.333"},
      {-12.3456, "-12.346"},
      {595.28f, "595.28"},
      {0.9999, "1"},
      {100.05, "100.05"},
  };
  for (const auto& c : cases) EXPECT_EQ(n(c.v), c.text) << c.v;
}

// An empty result stands for a solid line. It comes from an empty list, from entries that all
// round to zero and from a single NaN, which voids the whole pattern. A negative entry becomes 0,
// and entries past the eighth are dropped.
TEST(PdfNumber, DashesAndColours) {
  EXPECT_EQ(dash_values({3, 2}), "3 2");
  EXPECT_EQ(dash_values({0, 0}), "");
  EXPECT_EQ(dash_values({3, kNaN}), "");
  EXPECT_EQ(dash_values({}), "");
  EXPECT_EQ(dash_values({0.0004}), "");  // rounds to nothing
  EXPECT_EQ(dash_values({-1, 2}), "0 2");
  EXPECT_EQ(dash_values({1, 2, 3, 4, 5, 6, 7, 8, 9}), "1 2 3 4 5 6 7 8");
  // Red sits in the low byte: 0x0080FF is red 255, green 128 and blue 0, and 128 / 255 rounds to
  // 0.502. The flag picks the stroking operator RG over the filling one rg.
  EXPECT_EQ(rgb_op(0x0080FF, false), "1 0.502 0 rg");
  EXPECT_EQ(rgb_op(rgb(0, 0, 255), true), "0 0 1 RG");
}

TEST(PdfRunLength, EncodesRunsAndLiterals) {
  // Builds the expected bytes from numbers, since length bytes may be 0 or above 127, and a plain
  // string literal would be cut at a zero.
  const auto bytes = [](std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
  };
  // A run of n bytes is written as 257 - n and the byte, so three A's give 254. A literal of n
  // bytes starts with n - 1, and 128 ends the data.
  EXPECT_EQ(run_length("AAAB"), bytes({254, 'A', 0, 'B', 128}));
  // A pair that follows a literal stays inside it, while a pair at the start, as in the next case,
  // becomes a run of its own with 257 - 2 = 255.
  EXPECT_EQ(run_length("ABB"), bytes({2, 'A', 'B', 'B', 128}));
  EXPECT_EQ(run_length("AABB"), bytes({255, 'A', 255, 'B', 128}));
  // A run holds at most 128 bytes, with length byte 257 - 128 = 129, so the last of the 129 bytes
  // is left over as a literal of one.
  EXPECT_EQ(run_length(std::string(129, 'x')), bytes({129, 'x', 0, 'x', 128}));
  EXPECT_EQ(run_length(""), bytes({128}));
  EXPECT_EQ(run_length("ABCCC"), bytes({1, 'A', 'B', 254, 'C', 128}));
  // A literal stops at 128 bytes.
  std::string literal;
  // Neighbouring bytes differ, so no run can form and the 130 bytes split into literals of 128 and
  // 2. Their length bytes are 127 at offset 0 and 1 at offset 129, after 1 + 128 bytes.
  for (int i = 0; i < 130; ++i) literal += static_cast<char>(i % 2 ? 'a' : 'b');
  const std::string out = run_length(literal);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 127);
  EXPECT_EQ(static_cast<unsigned char>(out[129]), 1);
  EXPECT_EQ(out.size(), 1 + 128 + 1 + 2 + 1u);
}

// Decodes RunLengthDecode data, as a reader does.
std::string run_length_decode(std::string_view in) {
  // Written apart from the encoder, so that the round trip below compares two separate readings of
  // the format.
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const auto len = static_cast<unsigned char>(in[i++]);
    if (len == 128) break;
    // Below 128 the length byte announces len + 1 bytes to copy as they are; above it, the next
    // byte is repeated 257 - len times.
    if (len < 128) {
      out.append(in.substr(i, len + 1u));
      i += len + 1u;
    } else {
      out.append(257u - len, in[i++]);
    }
  }
  return out;
}

TEST(PdfRunLength, RoundTripsMixedInput) {
  std::string input;
  // Seven equal bytes alternate with fourteen that step by 31, so runs, literals and the changes
  // between them all occur, with byte values above 127 among them.
  for (int i = 0; i < 5000; ++i)
    input += static_cast<char>((i / 7) % 3 == 0 ? 'z' : (i * 31) % 256);
  EXPECT_EQ(run_length_decode(run_length(input)), input);
}

TEST(PdfStrings, WinAnsiLiteralsAndTextStrings) {
  // Characters of WinAnsiEncoding outside ASCII come out as octal escapes: é is byte 0xE9, written
  // \351, and the euro sign is 0x80, written \200. Others become a question mark, as control
  // characters do, but a tab becomes a space. The expected text with two question marks is split
  // in two because they would form a trigraph with the closing parenthesis.
  const struct {
    const char* text;
    const char* literal;
  } cases[] = {
      {"a(b)", "(a\\(b\\))"},
      {"\xC3\xA9", "(\\351)"},
      {"\xE2\x82\xAC", "(\\200)"},
      {"\xE4\xB8\xAD", "(?)"},
      {"back\\", "(back\\\\)"},
      {"a\tb", "(a b)"},
      {"\x7F\x01",
       "(?"
       "?)"},
      {"\xC5\x99", "(?)"},
      {"\xE2\x80\x94", "(\\227)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_string(c.text), c.literal) << c.text;
  // Text with a character beyond ASCII switches to hexadecimal UTF-16, big-endian, behind the byte
  // order mark FEFF; plain ASCII stays an escaped literal.
  EXPECT_EQ(pdf_text_string("Caf\xC3\xA9"), "<FEFF00430061006600E9>");
  EXPECT_EQ(pdf_text_string("Plain (1)"), "(Plain \\(1\\))");
  // U+1F600 lies above the 16-bit range and needs the surrogate pair D83D DE00.
  EXPECT_EQ(pdf_text_string("\xF0\x9F\x98\x80"), "<FEFFD83DDE00>");
  // Long text is cut at 1024 characters.
  EXPECT_EQ(pdf_text_string(std::string(1500, 'x')), "(" + std::string(1024, 'x') + ")");
}

TEST(PdfFonts, FamiliesAndWidths) {
  EXPECT_EQ(Font::family_for("Times New Roman"), Font::kTimes);
  EXPECT_EQ(Font::family_for("Calibri"), Font::kHelvetica);
  EXPECT_EQ(Font::family_for("DejaVu Sans Mono"), Font::kCourier);
  // When a name holds both words, Sans wins over Serif. Matching ignores case, as the next line
  // shows.
  EXPECT_EQ(Font::family_for("Noto Serif Sans"), Font::kHelvetica);
  EXPECT_EQ(Font::family_for("GEORGIA"), Font::kTimes);
  // Each family takes four consecutive indices for its styles: bold italic is the last, 3 for
  // Helvetica and 4 + 3 = 7 for Times.
  EXPECT_EQ(Font::of(Font::family_for("Times New Roman"), true, true).index, 7);
  EXPECT_EQ(Font::of(Font::family_for("Serif Sans"), true, true).index, 3);
  EXPECT_EQ(Font::char_width(Font{0}, U' '), 278);
  EXPECT_EQ(Font::char_width(Font{1}, U' '), 278);
  EXPECT_EQ(Font::char_width(Font{4}, U' '), 250);
  EXPECT_EQ(Font::char_width(Font{5}, U' '), 250);
  EXPECT_EQ(Font::char_width(Font{0}, U'A'), 667);
  for (std::uint8_t f : {1, 4, 5, 6, 7}) EXPECT_EQ(Font::char_width(Font{f}, U'A'), 722);
  EXPECT_EQ(Font::char_width(Font{9}, U'i'), 600);
  EXPECT_EQ(Font::char_width(Font{0}, U'\u2014'), 1000);
  // An accented letter borrows the width of its base letter, and the euro sign that of a digit.
  EXPECT_EQ(Font::char_width(Font{0}, U'\u00C9'), Font::char_width(Font{0}, U'E'));
  EXPECT_EQ(Font::char_width(Font{0}, U'\u20AC'), Font::char_width(Font{0}, U'0'));
  // Beyond WinAnsiEncoding a character is as wide as in the face it is embedded from: a
  // Han character fills its em square; one that no face has keeps the proxy width.
  EXPECT_EQ(Font::char_width(Font{0}, U'\u4E2D'), 1000);
  EXPECT_EQ(Font::char_width(Font{6}, U'\u4E2D'), 1000);
  EXPECT_EQ(Font::char_width(Font{0}, U'\u0378'), 556);
  EXPECT_EQ(Font::char_width(Font{6}, U'\u0378'), 500);
  EXPECT_EQ(Font::char_width(Font{8}, U'\u0378'), 600);
  EXPECT_EQ(Font::char_width(Font{40}, U'A'), 667);  // out of range reads as Helvetica
  // Widths are thousandths of the font size: 2 * 667 * 10 / 1000 = 13.34.
  EXPECT_DOUBLE_EQ(text_width(Font{0}, 10, "AA"), 13.34);
  EXPECT_EQ(metrics::fold(U'\u00DF'), U'b');
  EXPECT_EQ(metrics::fold(U'\u0161'), U's');
  EXPECT_EQ(metrics::fold(U'x'), std::nullopt);
}

TEST(PdfPage, OperationsWriteTheirLines) {
  PdfDoc doc;
  Page& p = doc.add_page(200, 100);
  // Returns just the text that one call appended, so an empty string proves that the call wrote
  // nothing at all.
  const auto last = [&](auto draw) {
    const std::size_t before = p.content().size();
    draw();
    return p.content().substr(before);
  };
  // The lower edge of the rectangle is written: 100 - 20 - 40 = 40. A zero or NaN size drops the
  // call together with its colour line.
  EXPECT_EQ(last([&] { p.fill_rect(0xFF, 10, 20, 30, 40); }), "1 0 0 rg\n10 40 30 40 re f\n");
  EXPECT_EQ(last([&] { p.fill_rect(0xFF, 10, 20, 0, 40); }), "");
  EXPECT_EQ(last([&] { p.fill_rect(0xFF, kNaN, 20, 5, 40); }), "");
  // A negative line width becomes 0 and the rectangle is still drawn, with its lower edge at 100 -
  // 2 - 4 = 94.
  EXPECT_EQ(last([&] { p.rect_stroke(0, 1, 2, 3, 4, -1); }),
            "0 0 0 RG\n0 w [] 0 d\n1 94 3 4 re S\n");
  EXPECT_EQ(last([&] {
              p.stroke_line_dashed(0, {3, 2}, 0, 0, 10, 10, 0.5);
            }),
            "0 0 0 RG\n0.5 w [3 2] 0 d\n0 100 m 10 90 l S\n");
  EXPECT_EQ(last([&] {
              p.polyline({{0, 0}, {10, 10}}, 0, {}, 1);
            }),
            "0 0 0 RG\n1 w [] 0 d 1 j\n0 100 m 10 90 l  S\n");
  EXPECT_EQ(last([&] { p.polyline({{0, 0}}, 0, {}, 1); }), "");
  EXPECT_EQ(last([&] {
              p.polygon({{0, 0}, {10, 0}, {0, 10}}, 0xFFFFFF, Stroke{0, 2});
            }),
            "1 1 1 rg\n0 0 0 RG\n2 w [] 0 d 1 j\n0 100 m 10 100 l 0 90 l h B\n");
  // Two points are enough for a polygon but one is too few for a polyline. With neither fill nor
  // stroke, nothing is written.
  EXPECT_EQ(last([&] {
              p.polygon({{0, 0}, {10, 0}}, 0, std::nullopt);
            }),
            "0 0 0 rg\n0 100 m 10 100 l h f\n");
  EXPECT_EQ(last([&] { p.polygon({{0, 0}, {10, 0}}, std::nullopt, std::nullopt); }), "");
  // Four Bézier curves start at the rightmost point. Their control points lie 0.5523 of the radius
  // from the axes: 50 + 5.523 = 55.523.
  EXPECT_EQ(last([&] {
              p.circle(std::nullopt, Stroke{0, 1}, 50, 50, 10);
            }),
            "0 0 0 RG\n1 w [] 0 d\n60 50 m 60 55.523 55.523 60 50 60 c 44.477 60 40 55.523 40 50 c "
            "40 44.477 44.477 40 50 40 c 55.523 40 60 44.477 60 50 c h S\n");
  EXPECT_EQ(last([&] { p.circle(0, std::nullopt, 50, 50, 0); }), "");
  // A negative width becomes 0 instead of dropping the call. Without the empty clip, what follows
  // would be drawn unclipped.
  EXPECT_EQ(last([&] { p.clip_rect(1, 2, -3, 4); }), "1 94 0 4 re W n\n");
  EXPECT_EQ(last([&] { p.text_rotated(Font{0}, 0, "Hi", 5, 10, 12, 0); }),
            "BT\n0 0 0 rg\n/F1 12 Tf\n1 0 0 1 5 90 Tm\n(Hi) Tj\nET\n");
  // An index out of range falls back to the first font and the size is capped at 10000. A quarter
  // turn gives the matrix 0 -1 1 0, which runs the text down the page.
  EXPECT_EQ(last([&] { p.text_rotated(Font{99}, 0, "x", 0, 0, 20000, M_PI / 2); }),
            "BT\n0 0 0 rg\n/F1 10000 Tf\n0 -1 1 0 0 100 Tm\n(x) Tj\nET\n");
  EXPECT_EQ(last([&] { p.text_rotated(Font{0}, 0, "", 0, 0, 10, 0); }), "");
  EXPECT_EQ(last([&] { p.text_rotated(Font{0}, 0, "x", 0, 0, 0, 0); }), "");
  // A restore without an open save writes nothing, which keeps q and Q in balance.
  EXPECT_EQ(last([&] { p.restore(); }), "");
  p.save();
  p.save();
  EXPECT_EQ(p.save_depth(), 2u);
  EXPECT_EQ(last([&] { p.restore(); }), "Q\n");
  EXPECT_EQ(p.fonts_used(), 1);
}

// Finite sizes are held between 3 and 14400 points; a non-finite side takes the US Letter value,
// 612 wide or 792 high.
TEST(PdfPage, PageSizesClamp) {
  PdfDoc doc;
  EXPECT_EQ(doc.add_page(1, 20000).width(), 3);
  EXPECT_EQ(doc.pages.back().height(), 14400);
  EXPECT_EQ(doc.add_page(kNaN, kInf).width(), 612);
  EXPECT_EQ(doc.pages.back().height(), 792);
}

TEST(PdfPage, ImagesAndMasks) {
  PdfDoc doc;
  Page& p = doc.add_page(100, 100);
  const std::string opaque(4 * 4, '\xFF');
  p.image_rgba(opaque, 2, 2, 10, 10, 20, 20);
  ASSERT_EQ(p.images().size(), 1u);
  EXPECT_FALSE(p.images()[0].alpha);
  EXPECT_EQ(p.images()[0].rgb.size(), 12u);
  std::string clear = opaque;
  // Byte 7 is the alpha of the second pixel. One pixel that is not opaque is enough to mark the
  // image as having alpha.
  clear[7] = 0;
  p.image_rgba(clear, 2, 2, 0, 0, 1, 1);
  ASSERT_EQ(p.images().size(), 2u);
  EXPECT_TRUE(p.images()[1].alpha);
  // The lower edge of the image is at 100 - 10 - 20 = 70.
  EXPECT_NE(p.content().find("q 20 0 0 20 10 70 cm /Im1 Do Q\n"), std::string::npos);
  EXPECT_NE(p.content().find("/Im2 Do Q"), std::string::npos);
  p.image_rgba(opaque, 2, 3, 0, 0, 1, 1);  // too few bytes for 6 pixels
  p.image_rgba(opaque, 0, 2, 0, 0, 1, 1);
  p.image_rgba(opaque, 2, 2, 0, 0, 0, 1);
  EXPECT_EQ(p.images().size(), 2u);
  // The opaque image's 12 equal colour bytes pack into 3: length byte 257 - 12 = 245, the value
  // and the end mark. That is the /Length expected below.
  const std::string file = std::move(doc).finish();
  // Objects 4 and 5 are the opaque image and the second image, 6 its mask.
  EXPECT_NE(file.find("4 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace "
                      "/DeviceRGB /BitsPerComponent 8 /Filter /RunLengthDecode /Length 3 >>"),
            std::string::npos);
  EXPECT_NE(file.find("/SMask 6 0 R"), std::string::npos);
  EXPECT_NE(file.find("6 0 obj\n<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace "
                      "/DeviceGray"),
            std::string::npos);
  EXPECT_NE(file.find("/XObject << /Im1 4 0 R /Im2 5 0 R >>"), std::string::npos);
  EXPECT_EQ(file.find("/SMask 4"), std::string::npos);
}

// The whole file of one page, byte for byte but for its compressed content, which inflates
// to the page's operators; every cross-reference lands on its object.
TEST(PdfDocument, OnePageDocumentByteForByte) {
  PdfDoc doc;
  doc.info.title = "Book1";
  // The baseline is written at 792 - 72 = 720.
  doc.add_page(612, 792).text_rotated(Font{0}, 0, "Hi", 72, 72, 12, 0);
  const std::string content = "BT\n0 0 0 rg\n/F1 12 Tf\n1 0 0 1 72 720 Tm\n(Hi) Tj\nET\n";
  const std::string file = std::move(doc).finish();
  // The compressed bytes depend on the compressor, so they are taken from the file and set into
  // the expected text; their meaning is checked through the inflated content.
  const auto streams = pdf_streams::streams(file);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].inflated, content);
  const std::string& packed = streams[0].data;
  const std::string body =
      "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [6 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Producer (Cellwright PDF) /Creator (Cellwright) /Title (Book1) >>\nendobj\n"
      "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
      ">>\nendobj\n"
      "5 0 obj\n<< /Filter /FlateDecode /Length " +
      std::to_string(packed.size()) + " >>\nstream\n" + packed +
      "\nendstream\nendobj\n"
      "6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /ProcSet "
      "[/PDF /Text /ImageB /ImageC] /Font << /F1 4 0 R >> >> /Contents 5 0 R >>\nendobj\n";
  std::string xref = "xref\n0 7\n0000000000 65535 f \n";
  for (int k = 1; k <= 6; ++k) {
    // The leading line feed ties the match to the start of a line, and the + 1 steps over it to
    // the object number, where the offset must point.
    const std::string at = std::to_string(body.find("\n" + std::to_string(k) + " 0 obj\n") + 1);
    // A cross-reference entry is exactly 20 bytes: ten digits of offset, then the generation, the
    // type and a two-byte line end.
    xref += std::string(10 - at.size(), '0') + at + " 00000 n \n";
  }
  EXPECT_EQ(file, body + xref + "trailer\n<< /Size 7 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
                      std::to_string(body.size()) + "\n%%EOF\n");
}

// Every stream but an image's is compressed with Flate, its /Length is the compressed bytes,
// and each page's content inflates to the operators drawn on it (with the restores that close
// its open saves): text in the standard fonts and in embedded faces, lines, shapes, clips, an
// image's placing, an empty page and a long document. A face's program inflates to a font
// of the size its /Length1 gives.
TEST(PdfDocument, EveryStreamInflatesToWhatWasDrawn) {
  const std::string pixels(4 * 4 * 4, '\x7f');
  // The drawing functions are plain pointers, so the lambdas cannot capture and the pixels are
  // handed in as an argument.
  struct Case {
    const char* what;
    int pages;
    void (*draw)(Page&, int, const std::string&);
  };
  const Case cases[] = {
      {"text in the standard fonts", 1,
       [](Page& p, int, const std::string&) {
         for (int i = 0; i < 40; ++i)
           p.text_rotated(Font{static_cast<std::uint8_t>(i % 12)}, rgb(10, 20, 30),
                          "Row " + std::to_string(i) + " North", 40, 40 + 15 * i, 10, 0);
       }},
      {"lines, shapes and clips with saves left open", 1,
       [](Page& p, int, const std::string&) {
         p.save();
         p.clip_rect(10, 10, 300, 300);
         p.stroke_line_dashed(rgb(255, 0, 0), {4, 1.5}, 0, 0, 100, 50, 1);
         p.polygon({{1, 1}, {50, 9}, {20, 40}}, rgb(0, 255, 0), std::nullopt);
         p.circle(rgb(0, 0, 255), std::nullopt, 100, 100, 20);
         p.fill_rect(rgb(200, 200, 200), 5, 5, 50, 15);
         p.save();
       }},
      {"text in embedded faces", 1,
       [](Page& p, int, const std::string&) {
         p.text_rotated(Font{0}, 0, "Кириллица Ελληνικά 中文", 40, 60, 12, 0);
       }},
      {"an image's placing", 1,
       [](Page& p, int, const std::string& rgba) { p.image_rgba(rgba, 4, 4, 10, 10, 40, 40); }},
      {"an empty page", 1, [](Page&, int, const std::string&) {}},
      {"thirty pages", 30,
       [](Page& p, int page, const std::string&) {
         for (int r = 0; r < 45; ++r)
           p.text_rotated(Font{0}, 0, std::to_string(page * 45 + r), 50, 50 + 15 * r, 10, 0);
       }},
  };
  const std::regex contents("/Contents (\\d+) 0 R");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfDoc doc;
    std::vector<std::string> drawn;
    for (int i = 0; i < c.pages; ++i) {
      Page& page = doc.add_page(612, 792);
      c.draw(page, i, pixels);
      // finish() closes saves left open, so the expected content gets one Q for each level. It is
      // copied here because finish() comes later.
      std::string closed = page.content();
      for (std::uint32_t d = 0; d < page.save_depth(); ++d) closed += "Q\n";
      drawn.push_back(closed);
    }
    const std::string file = std::move(doc).finish();
    const auto streams = pdf_streams::streams(file);
    std::map<unsigned long, const pdf_streams::Stream*> by_object;
    for (const auto& s : streams) {
      by_object[s.object] = &s;
      EXPECT_TRUE(s.ends_well) << s.dict;
      // Images are packed with RunLengthDecode, so the Flate checks below do not apply to them.
      if (s.dict.find("/Subtype /Image") != std::string::npos) continue;
      EXPECT_TRUE(s.flate) << s.dict;
      EXPECT_TRUE(s.inflated.has_value()) << s.dict;
      // Flate adds a few bytes of its own, so a tiny or empty stream may grow a little, by at most
      // 16 bytes here.
      EXPECT_LE(s.data.size(), s.inflated.value_or("").size() + 16) << s.dict;
      const auto length1 = s.dict.find("/Length1 ");
      if (length1 != std::string::npos && s.inflated) {
        // The number starts 9 characters in, after "/Length1 ", and runs to the next space.
        EXPECT_EQ(std::to_string(s.inflated->size()),
                  s.dict.substr(length1 + 9, s.dict.find(' ', length1 + 9) - length1 - 9));
      }
    }
    std::vector<std::string> read;
    for (auto it = std::sregex_iterator(file.begin(), file.end(), contents);
         it != std::sregex_iterator(); ++it) {
      // Following the reference from the page to its stream also checks the object numbers. A
      // missing stream yields a marker text, so the comparison fails readably.
      const auto s = by_object.find(std::stoul((*it)[1].str()));
      read.push_back(s == by_object.end() ? "<no stream>"
                                          : s->second->inflated.value_or("<not inflated>"));
    }
    EXPECT_EQ(read, drawn);
  }
}

TEST(PdfDocument, EmptyDocumentAndSharedFonts) {
  // A document without pages still gets one blank US Letter page with an empty content stream.
  const std::string empty = PdfDoc().finish();
  EXPECT_NE(empty.find("/MediaBox [0 0 612 792]"), std::string::npos);
  EXPECT_NE(empty.find("/Font << >>"), std::string::npos);
  const auto empty_streams = pdf_streams::streams(empty);
  ASSERT_EQ(empty_streams.size(), 1u);
  EXPECT_EQ(empty_streams[0].inflated, "");
  EXPECT_EQ(empty.find("/BaseFont"), std::string::npos);

  PdfDoc doc;
  doc.info.author = "Ann";
  doc.info.creator = "Me";
  // The higher font index is used first, so the object numbers below show that fonts are ordered
  // by index and not by first use. Resource names are the index plus one: F8 and F12.
  doc.add_page(100, 100).text_rotated(Font{11}, 0, "a", 0, 50, 10, 0);
  Page& second = doc.add_page(100, 100);
  second.text_rotated(Font{7}, 0, "b", 0, 50, 10, 0);
  second.save();
  second.save();
  const std::string file = std::move(doc).finish();
  // Fonts in index order: Times-BoldItalic (4), Courier-BoldOblique (5); every page lists both.
  EXPECT_NE(file.find("4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Times-BoldItalic"),
            std::string::npos);
  EXPECT_NE(file.find("5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier-BoldOblique"),
            std::string::npos);
  std::size_t lists = 0;
  for (std::size_t at = 0;
       (at = file.find("/Font << /F8 4 0 R /F12 5 0 R >>", at)) != std::string::npos; ++at)
    ++lists;
  EXPECT_EQ(lists, 2u);
  // Each page takes two objects, its content and then the page itself: 6 and 7, then 8 and 9.
  EXPECT_NE(file.find("/Kids [7 0 R 9 0 R] /Count 2"), std::string::npos);
  EXPECT_NE(file.find("<< /Producer (Cellwright PDF) /Creator (Me) /Author (Ann) >>"),
            std::string::npos);
  EXPECT_NE(pdf_streams::inflated(file).find("ET\nq\nq\nQ\nQ\n\nendstream"), std::string::npos);
}

TEST(PdfDocument, ContentStopsGrowingAtItsCap) {
  PdfDoc doc;
  Page& p = doc.add_page(100, 100);
  const std::string big(1 << 20, 'x');
  for (int i = 0; i < 70; ++i) p.op(big);
  // An operation that starts below the cap is allowed to finish, so the content may pass it by one
  // operation and its line feed.
  EXPECT_LE(p.content().size(), Page::kMaxContent + big.size() + 1);
  const std::size_t size = p.content().size();
  p.fill_rect(0, 0, 0, 10, 10);
  EXPECT_EQ(p.content().size(), size);
  // Saves are still written past the cap, two bytes for q and its line feed, while the fill above
  // is dropped.
  p.save();
  EXPECT_EQ(p.content().size(), size + 2);
}

}  // namespace
}  // namespace cellwright_pdf
