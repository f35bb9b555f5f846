// The simulated PowerPoint's shapes: one record per shape line the helper
// writes ("S", TAB, name, kind, box, colours, then the kind's own fields),
// read back with bounds so that a hostile line or file only gives an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plvmac_sim {

enum class Kind { Rect, Rounded, Line, Text, Freeform, Pill };

// One freeform command: 'M' and 'L' use v[0], v[1]; 'Q' the control point
// then the end point; 'Z' none.
struct Seg {
  char op = 'Z';
  double v[4] = {0, 0, 0, 0};
};

struct Shape {
  std::string name;
  Kind kind = Kind::Rect;
  double x = 0, y = 0, w = 0, h = 0;  // slide points
  long long fill = -1;                // PowerPoint RGB number, -1 none
  long long line = -1;
  double line_width = 0;
  int dash = 1;  // 1 solid, 2 square dot, 3 round dot, 4 dash, 5 dash dot
  double transparency = 0;
  std::vector<Seg> path;
  double turn = 0;    // rounded: which side is rounded (0 top, 90 right, ...)
  double adjust = 0;  // corner radius over the shorter side
  // Text boxes.
  std::string text;  // lines separated by line feeds
  std::string font;
  double size = 12;
  bool bold = false, italic = false, underline = false, wrap = false;
  long long colour = 0;
  int align = 1;  // 1 left, 2 centre, 3 right
  double rotation = 0;
};

// Limits of one read: beyond them a line or a file is refused.
inline constexpr std::size_t kMaxShapes = 20000;
inline constexpr std::size_t kMaxPathCommands = 100000;
inline constexpr double kMaxCoordinate = 1e6;

// A line "S\t..." (or the same fields without the leading "S" field when
// `with_tag` is false); an error text when it cannot be a shape.
std::variant<Shape, std::string> read_shape(std::string_view line, bool with_tag = true);

struct ShapeList {
  std::vector<Shape> shapes;
  std::vector<std::string> errors;  // "line N: why"
};
// Every "S" line of a text (a shapes.tsv file or a chart write), in order;
// other lines are skipped.
ShapeList read_shapes(std::string_view text);

}  // namespace plvmac_sim
