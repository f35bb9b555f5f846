#pragma once
// A minimal PDF 1.7 writer of our own: pages of a chosen size, a small set of drawing
// operations, the 12 standard Type 1 fonts in WinAnsiEncoding, run-length encoded images
// and uncompressed content streams, so every byte of the file is ours to decide. Text the
// standard fonts cannot encode, and text in Calibri, prints with an embedded subset of the
// installed face the grid draws it with; a document whose text is all Windows-1252 in the
// standard families embeds nothing.
//
// Coordinates are points with the origin at the top-left of the page and y downwards, as
// the sheet renderer sees a page; the writer flips them into PDF's bottom-up space. No
// operation fails: arguments that fail an operation's checks draw nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellwright_pdf {

// 24-bit RGB with red in the lowest byte: 0x00BBGGRR.
using Color = std::uint32_t;
constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Color>(r) | static_cast<Color>(g) << 8 | static_cast<Color>(b) << 16;
}

struct Stroke {
  Color color = 0;
  float width = 1;
};

struct Point {
  double x = 0;
  double y = 0;
};

// One of the 12 standard fonts, or an embedded face: index 4 × family + 2 × italic + bold,
// with the families Helvetica 0, Times 1, Courier 2, Calibri 3, Arial 4 and Chart 5.
struct Font {
  std::uint8_t index = 0;

  static constexpr std::uint8_t kHelvetica = 0;
  static constexpr std::uint8_t kTimes = 1;
  static constexpr std::uint8_t kCourier = 2;
  // The families below print in the installed face the grid draws them with, embedded, so
  // that a text prints as wide as it is on the screen (a cell's text that fits its cell there
  // fits it on paper, a chart's labels break where they do there). Where no face of the
  // family is installed they print, and measure, as Helvetica.
  // Calibri: Calibri, else Carlito, whose letters are as wide.
  static constexpr std::uint8_t kCalibri = 3;
  // Arial: Arial, else Liberation Sans or Arimo, whose letters are as wide.
  static constexpr std::uint8_t kArial = 4;
  // The face the grid draws charts' texts with (the window's own).
  static constexpr std::uint8_t kChart = 5;
  // Indices past the last family's print as Helvetica.
  static constexpr std::uint8_t kCount = 24;

  static constexpr Font of(std::uint8_t family, bool bold, bool italic) {
    return Font{static_cast<std::uint8_t>(4 * family + 2 * (italic ? 1 : 0) + (bold ? 1 : 0))};
  }
  // The standard family that stands in for a cell font's family name.
  static std::uint8_t family_for(std::string_view family_name);
  // The font a cell's text prints with: Calibri's face for Calibri and Carlito, Arial's for
  // Arial, Helvetica and their twins, else the standard family that stands in for the name.
  static Font for_cell(std::string_view family_name, bool bold, bool italic);
  // Whether the font prints in an embedded face of its family.
  static constexpr bool embedded(Font font) { return font.index >= 12 && font.index < kCount; }
  // The standard font printed in its place where its face is not installed (Helvetica of the
  // same weight and slant for an embedded family); the font itself for a standard one.
  static constexpr Font standard(Font font) {
    return Font{static_cast<std::uint8_t>(embedded(font)    ? font.index % 4
                                          : font.index < 12 ? font.index
                                                            : 0)};
  }
  // The width of one character in thousandths of the font size; a character beyond
  // WinAnsiEncoding has the width of the embedded face it prints with.
  static std::uint16_t char_width(Font font, char32_t c);
  // The base font name ("Helvetica-BoldOblique") of the font or of its standard stand-in.
  static std::string_view base_name(Font font);
};

// The width of a UTF-8 text in points at `size`.
double text_width(Font font, double size, std::string_view text);

namespace metrics {
// The ASCII character whose width stands in for `c`, or none.
std::optional<char32_t> fold(char32_t c);
}  // namespace metrics

// One glyph of an embedded face as the pages use it: its glyph number in the face, the
// character it prints (for the ToUnicode map) and its width in thousandths of the size.
struct EmbeddedGlyph {
  std::uint32_t gid = 0;
  char32_t text = 0;
  std::uint16_t width = 0;
};

struct ImageData {
  std::string rgb;                   // 3 bytes a pixel, in the order given
  std::optional<std::string> alpha;  // 1 byte a pixel; only when some pixel is not opaque
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Info {
  std::string title;  // empty texts are left out
  std::string author;
  std::string creator;
};

// What a printed page is drawn onto: a PDF page, or anything else that must show the page as
// the PDF prints it (the print preview draws the same operations on the screen). The
// coordinates and arguments are those of the PDF page below.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void fill_rect(Color color, double x, double y, double w, double h) = 0;
  virtual void rect_stroke(Color color, double x, double y, double w, double h,
                           double line_width) = 0;
  virtual void stroke_line_dashed(Color color, const std::vector<double>& dash, double x1,
                                  double y1, double x2, double y2, double line_width) = 0;
  virtual void polyline(const std::vector<Point>& points, Color color,
                        const std::vector<double>& dash, double line_width) = 0;
  virtual void polygon(const std::vector<Point>& points, std::optional<Color> fill,
                       std::optional<Stroke> stroke) = 0;
  virtual void circle(std::optional<Color> fill, std::optional<Stroke> stroke, double cx,
                      double cy, double radius) = 0;
  // Narrows the clip to the rectangle until the matching `restore`.
  virtual void clip_rect(double x, double y, double w, double h) = 0;
  // Text in `font` (UTF-8) with its baseline starting at (x, y), turned clockwise on the page
  // by `angle` radians.
  virtual void text_rotated(Font font, Color color, std::string_view text, double x, double y,
                            double size, double angle) = 0;
  // Pixels of 4 bytes (red, green, blue, alpha), scaled to w × h points at (x, y).
  virtual void image_rgba(std::string_view rgba, std::uint32_t pixel_width,
                          std::uint32_t pixel_height, double x, double y, double w, double h) = 0;
  virtual void save() = 0;
  virtual void restore() = 0;
};

class Page final : public Surface {
 public:
  // Content streams stop growing past this many bytes (only save levels still close).
  static constexpr std::size_t kMaxContent = 64u << 20;
  // Images of more pixels are not drawn.
  static constexpr std::uint64_t kMaxImagePixels = 40'000'000;

  Page(float width, float height) : width_(width), height_(height) {}

  void fill_rect(Color color, double x, double y, double w, double h) override;
  void rect_stroke(Color color, double x, double y, double w, double h,
                   double line_width) override;
  void stroke_line_dashed(Color color, const std::vector<double>& dash, double x1, double y1,
                          double x2, double y2, double line_width) override;
  void polyline(const std::vector<Point>& points, Color color, const std::vector<double>& dash,
                double line_width) override;
  void polygon(const std::vector<Point>& points, std::optional<Color> fill,
               std::optional<Stroke> stroke) override;
  void circle(std::optional<Color> fill, std::optional<Stroke> stroke, double cx, double cy,
              double radius) override;
  void clip_rect(double x, double y, double w, double h) override;
  // Characters beyond WinAnsiEncoding print in an embedded face.
  void text_rotated(Font font, Color color, std::string_view text, double x, double y, double size,
                    double angle) override;
  void image_rgba(std::string_view rgba, std::uint32_t pixel_width, std::uint32_t pixel_height,
                  double x, double y, double w, double h) override;
  void save() override;
  void restore() override;
  // Appends an operator text and a line feed; false when the stream is full.
  bool op(std::string_view text);

  float width() const { return width_; }
  float height() const { return height_; }
  const std::string& content() const { return content_; }
  const std::vector<ImageData>& images() const { return images_; }
  std::uint32_t save_depth() const { return depth_; }
  std::uint16_t fonts_used() const { return fonts_; }

 private:
  friend class PdfDoc;
  bool full() const { return content_.size() > kMaxContent; }
  std::string content_;
  std::vector<ImageData> images_;
  std::uint16_t fonts_ = 0;  // bit i: font index i drawn here
  // The embedded faces drawn here: face number → code → glyph.
  std::map<std::uint32_t, std::map<std::uint16_t, EmbeddedGlyph>> embedded_;
  float width_;
  float height_;
  std::uint32_t depth_ = 0;
};

class PdfDoc {
 public:
  // Sizes clamp to 3..14400 points; a width that is no number is 612, such a height 792.
  Page& add_page(double width, double height);
  // The finished file. An empty document gets one Letter page.
  std::string finish() &&;

  std::vector<Page> pages;
  Info info;
};

// The pieces of the file format, exposed for their tests.
// A number as the file writes it: at most three decimals, never an exponent.
std::string n(double v);
void append_n(std::string& out, double v);
// The dash lengths inside the brackets; empty for a solid line.
std::string dash_values(const std::vector<double>& dash);
// "r g b rg" (fill) or "r g b RG" (stroke).
std::string rgb_op(Color color, bool stroke);
// The RunLengthDecode encoding of the bytes, end-of-data byte included.
std::string run_length(std::string_view bytes);
// The WinAnsiEncoding byte of a character ('?' when it has none).
std::uint8_t win_ansi(char32_t c);
// A PDF literal string of the text in WinAnsiEncoding.
std::string pdf_string(std::string_view text);
// A PDF text string for the document information (UTF-16 when not plain ASCII).
std::string pdf_text_string(std::string_view text);

}  // namespace cellwright_pdf
