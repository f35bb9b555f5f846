// The shapes of a simulated slide that are not add-in charts: text boxes,
// preset shapes, lines, pictures, tables, groups and the layout's
// placeholders, as PowerPoint's object model describes them, and how the
// simulated PowerPoint draws them.
#pragma once

#include <string>
#include <vector>

#include "plvmac_sim/shape.h"

namespace plvmac_sim {

// One run of text with its own formatting ("" and 0: the shape's own).
struct TextRun {
  std::string text;
  std::string font;
  double size = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  std::string colour;  // "#RRGGBB"
};

// A table's layout beyond its cells' texts: column widths and row heights
// in points (empty: the table's box shared evenly), cell shading ("" the
// style's, "none" or "#RRGGBB"), merged blocks and the style options.
struct TableLook {
  std::vector<double> col_widths, row_heights;
  std::vector<std::vector<std::string>> fills;
  struct Merge {
    int row, col, rows, cols;  // top-left cell and extent
  };
  std::vector<Merge> merges;
  bool header_row = true, total_row = false, banded_rows = true, first_column = false,
       last_column = false, banded_columns = false;
};

// MsoShapeType numbers the inspection reports.
inline constexpr int kAutoShape = 1;
inline constexpr int kGroup = 6;
inline constexpr int kLine = 9;
inline constexpr int kPicture = 13;
inline constexpr int kPlaceholder = 14;
inline constexpr int kTextBox = 17;
inline constexpr int kTable = 19;

struct Item {
  long long id = 0;  // PowerPoint's shape id, unique on its slide
  std::string name;
  int type = kAutoShape;
  std::string preset;       // auto shapes: "rect", "ellipse", ...
  std::string placeholder;  // placeholders: "title", "subTitle", "body"
  double x = 0, y = 0, w = 0, h = 0;
  double rotation = 0;
  long long z = 0;  // larger is in front
  bool visible = true;
  // Text (paragraphs separated by line feeds) and its runs, in order; the
  // text is the runs' texts joined.
  std::vector<TextRun> runs;
  std::string font = "Aptos";
  double size = 18;
  std::string colour = "#000000";
  std::string align = "left";
  std::string fill = "none", line = "none";  // "#RRGGBB" or "none"
  double line_weight = 0;
  double fill_transparency = 0;  // 0 opaque to 1 clear
  std::string dash = "solid";
  bool flip_h = false, flip_v = false;
  // The text frame: vertical anchor, autofit, wrapping, bullets, spacing
  // (in lines, or in points when spacing_pt is set) and inner margins.
  std::string anchor = "top", autofit = "none";
  bool wrap = true, bullets = false;
  double spacing_lines = 1, spacing_pt = 0;
  double margin_left = 7.2, margin_top = 3.6, margin_right = 7.2, margin_bottom = 3.6;
  // Lines: from (x1, y1) to (x2, y2); "none", "start", "end" or "both".
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string arrow = "none";
  // Pictures: the file read and its size in pixels.
  std::string picture;
  int pixels_w = 0, pixels_h = 0;
  // Tables: rows of cells.
  int rows = 0, cols = 0;
  std::vector<std::vector<std::string>> cells;
  TableLook table;
  // Groups: the members, in z-order.
  std::vector<Item> members;
  std::string alt_text;

  std::string text() const;
  void set_text(const std::string& text);  // one run in the shape's own formatting
  // Moves the shape (a line's ends, a group's members) by dx, dy points.
  void move_by(double dx, double dy);
  bool has_text() const {
    return type != kLine && type != kPicture && type != kTable && type != kGroup;
  }
};

// "#RRGGBB" as PowerPoint's RGB number (red in the low byte); -1 for none
// or a text that is no colour.
long long rgb_of(const std::string& colour);

// The item as the simulated PowerPoint draws it: its shapes, back to front.
std::vector<Shape> drawn(const Item& item);
// Whether the item's outline is the ellipse inscribed in its frame (an oval,
// a donut): a press in a corner of the frame misses it.
bool elliptical(const Item& item);

// Where PowerPoint takes a press on the item, as the slide description tells
// the helper: a frame in slide points turned by `rotation` degrees about its
// centre, and whether only the ellipse inscribed in it counts. A straight
// line's frame runs along it, as long as the line and no thicker.
struct HitFrame {
  double x = 0, y = 0, w = 0, h = 0, rotation = 0;
  bool ellipse = false;
};
HitFrame hit_frame(const Item& item);
// Whether a press at a slide point takes the frame: within it, and within
// two points of a side thinner than four (a line is as thin as itself).
bool hits(const HitFrame& frame, double x, double y);

}  // namespace plvmac_sim
