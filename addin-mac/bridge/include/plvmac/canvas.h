// What the overlay's drawing needs of the platform's graphics: a path, fill
// and stroke colours kept apart (as Core Graphics keeps them), shadows, clips,
// text in a font and bitmaps. Coordinates are overlay pixels, y downwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plvmac {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct Font {
  std::string family;  // empty: the interface font
  int weight = 400;
  double size = 11;
  bool bold = false;
};

// Premultiplied pixels in native 32-bit ARGB words (BGRA bytes in memory).
struct Bitmap {
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<std::uint32_t>> px;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void translate(double dx, double dy) = 0;
  virtual void rotate(double radians) = 0;
  // Path building; fill, stroke and clip use up the path.
  virtual void move_to(double x, double y) = 0;
  virtual void line_to(double x, double y) = 0;
  virtual void close_path() = 0;
  virtual void add_rect(double x, double y, double w, double h) = 0;
  virtual void add_ellipse(double x, double y, double w, double h) = 0;
  virtual void add_round_rect(double x, double y, double w, double h, double radius) = 0;
  virtual void set_fill(const Colour& c) = 0;
  virtual void set_stroke(const Colour& c) = 0;
  virtual void set_line_width(double w) = 0;
  virtual void set_round_lines() = 0;
  // A shadow under what follows: blur radius and colour (none: no shadow).
  virtual void set_shadow(double blur, const std::optional<Colour>& colour) = 0;
  virtual void fill() = 0;
  virtual void stroke() = 0;
  virtual void clip() = 0;
  // Text: its width and height in the font; drawn with its box's top-left at (x, y).
  virtual std::pair<double, double> measure(const std::string& text, const Font& font,
                                            double kern) = 0;
  virtual void draw_text(const std::string& text, const Font& font, const Colour& colour,
                         double kern, double x, double y) = 0;
  virtual void draw_image(const Bitmap& image, double x, double y, double w, double h) = 0;

  // Pieces: an op drawn once into a small picture of its own and put down
  // again wherever the same op comes back shifted by whole pixels (most of
  // the overlay stays as it was from one pointer move to the next). A
  // canvas without them answers false, and every op is drawn as it comes.
  virtual bool pieces() const { return false; }
  // Puts the piece kept under `key` with its top-left at (x, y); false when
  // there is none.
  virtual bool put_piece(const std::string& key, int x, int y);
  // What is drawn next goes into a fresh w × h piece, its top-left at the
  // origin, until `end_piece` keeps it under `key` and puts it at (x, y).
  // False when no piece can be made (the op is then drawn directly).
  virtual bool begin_piece(int w, int h);
  virtual void end_piece(const std::string& key, int x, int y);
  // An op drew within the pixel box (x1, y1 exclusive); `touched_all` when
  // its extent is not known. `clear` makes every touched pixel transparent
  // again, so a repaint clears only what the last paint drew.
  virtual void touched(int x0, int y0, int x1, int y1);
  virtual void touched_all();
  virtual void clear();
};

// A canvas over a bitmap of premultiplied ARGB words the caller owns
// (width × height of them); none when it cannot be made. Without `pieces`
// every op is drawn directly.
std::unique_ptr<Canvas> bitmap_canvas(std::uint32_t* pixels, int width, int height,
                                      bool pieces = true);

}  // namespace plvmac
