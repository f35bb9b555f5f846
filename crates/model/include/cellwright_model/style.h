#pragma once
// The formatting record of cells. Cells carry a StyleId into their workbook's StyleTable; the
// style itself is plain data compared and hashed field by field.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_model/color.h"

namespace cellwright_model::style {

using StyleId = std::uint32_t;

// Variant order is significant: the names below are also the names files use.
enum class HAlign : std::uint8_t { General, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class VAlign : std::uint8_t { Top, Center, Bottom, Justify, Distributed };
enum class Underline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };
enum class VertAlign : std::uint8_t { Baseline, Superscript, Subscript };
enum class BorderStyle : std::uint8_t {
  None, Thin, Medium, Thick, Dashed, Dotted, Double, Hair, MediumDashed, DashDot,
  MediumDashDot, DashDotDot, MediumDashDotDot, SlantDashDot
};
enum class PatternType : std::uint8_t {
  None, Solid, Gray50, Gray75, Gray25, Gray125, Gray0625, DarkHorizontal, DarkVertical,
  DarkDown, DarkUp, DarkGrid, DarkTrellis, LightHorizontal, LightVertical, LightDown, LightUp,
  LightGrid, LightTrellis
};

// Variant names as files write them, and their reading (exact, case-sensitive).
std::string_view name_of(HAlign v);
std::string_view name_of(VAlign v);
std::string_view name_of(Underline v);
std::string_view name_of(VertAlign v);
std::string_view name_of(BorderStyle v);
std::string_view name_of(PatternType v);
std::optional<HAlign> parse_h_align(std::string_view name);
std::optional<VAlign> parse_v_align(std::string_view name);
std::optional<Underline> parse_underline(std::string_view name);
std::optional<VertAlign> parse_vert_align(std::string_view name);
std::optional<BorderStyle> parse_border_style(std::string_view name);
std::optional<PatternType> parse_pattern_type(std::string_view name);

// Where the glyphs of a superscript or subscript font stand: drawn at `scale` times the font
// size, their baseline `rise` font sizes above the line's own (below it for a negative rise).
// The grid and the printed page both place them so, and a line keeps the height of the full
// size, so a raised cell lines up with its neighbours.
struct VertPlacement {
  float scale = 1;
  float rise = 0;
};
constexpr VertPlacement placement_of(VertAlign v) {
  switch (v) {
    case VertAlign::Superscript:
      return {0.65f, 0.33f};
    case VertAlign::Subscript:
      return {0.65f, -0.12f};
    case VertAlign::Baseline:
      break;
  }
  return {};
}

struct Font {
  std::string name = "Calibri";
  float size = 11.0f;  // points
  bool bold = false;
  bool italic = false;
  Underline underline = Underline::None;
  bool strike = false;
  Color color;
  VertAlign vert = VertAlign::Baseline;

  friend bool operator==(const Font&, const Font&) = default;  // size compared as a number
};

// A gradient fill: colours at positions 0..1 along a line turned `degree` degrees clockwise
// from left to right, or, for a path gradient, from the inner rectangle (its edges `left`,
// `right`, `top`, `bottom` as shares of the cell) out to the cell's edges.
struct GradientStop {
  double position = 0;
  Color color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};
struct Gradient {
  bool path = false;
  double degree = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
  std::vector<GradientStop> stops;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct Fill {
  PatternType pattern = PatternType::None;
  Color fg;
  Color bg;
  // A gradient drawn over the cell instead of the pattern; the fill is then solid in the
  // first stop's colour for whatever shows one colour only. Shared, so copying a style never
  // copies the stops; compared by its content.
  std::shared_ptr<const Gradient> gradient = nullptr;
  friend bool operator==(const Fill& a, const Fill& b) {
    if (a.pattern != b.pattern || !(a.fg == b.fg) || !(a.bg == b.bg)) return false;
    if (a.gradient == b.gradient) return true;
    return a.gradient && b.gradient && *a.gradient == *b.gradient;
  }
};

struct BorderLine {
  BorderStyle style = BorderStyle::None;
  Color color;
  friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

// The line that shows on an edge two cells share when each of them has its own line there
// (the right of the one and the left of the next, or the bottom of the one and the top of the
// next): the heavier one, a double counting above a medium and a solid above a broken line of
// its width. `first` belongs to the cell on the left or above; of two lines of equal weight the
// other cell's shows, as it is painted last. Only one line is ever drawn on such an edge.
const BorderLine& shared_edge(const BorderLine& first, const BorderLine& second);

struct Borders {
  BorderLine left;
  BorderLine right;
  BorderLine top;
  BorderLine bottom;
  BorderLine diag_down;
  BorderLine diag_up;
  friend bool operator==(const Borders&, const Borders&) = default;
};

// The line a cell draws on one of its four sides (`side` names it): its own line, or none
// when the neighbour across that side shows its own line there instead (`shared_edge`).
// `borders_at(row, col)` gives a cell's borders as drawn. At the sheet's edge, or when the
// cell has no line there, nothing is asked.
template <class BordersAt>
BorderLine side_shown(std::uint32_t row, std::uint32_t col, BorderLine Borders::*side,
                      const BorderLine& line, BordersAt&& borders_at) {
  if (line.style == BorderStyle::None) return line;
  using cellwright_core::addr::kMaxCol;
  using cellwright_core::addr::kMaxRow;
  std::uint32_t r = row, c = col;
  BorderLine Borders::*facing = nullptr;
  if (side == &Borders::left && col > 0) c = col - 1, facing = &Borders::right;
  if (side == &Borders::right && col < kMaxCol) c = col + 1, facing = &Borders::left;
  if (side == &Borders::top && row > 0) r = row - 1, facing = &Borders::bottom;
  if (side == &Borders::bottom && row < kMaxRow) r = row + 1, facing = &Borders::top;
  if (facing == nullptr) return line;
  const Borders theirs = borders_at(r, c);
  const BorderLine& other = theirs.*facing;
  const bool first = side == &Borders::right || side == &Borders::bottom;
  const BorderLine& shown = first ? shared_edge(line, other) : shared_edge(other, line);
  return &shown == &line ? line : BorderLine{};
}

struct Alignment {
  HAlign h = HAlign::General;
  VAlign v = VAlign::Bottom;
  bool wrap = false;
  bool shrink = false;
  std::uint8_t indent = 0;
  std::int16_t rotation = 0;
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

struct Protection {
  bool locked = true;
  bool hidden = false;
  friend bool operator==(const Protection&, const Protection&) = default;
};

// An immutable number-format code shared by reference count, so copying a style never copies
// the code. Compares and hashes by its text.
class NumFmtCode {
 public:
  NumFmtCode();  // "General", one shared instance
  explicit NumFmtCode(std::string text);
  NumFmtCode(const char* text) : NumFmtCode(std::string(text)) {}

  const std::string& text() const { return *text_; }
  bool is_general() const { return *text_ == "General"; }
  // True when both codes refer to the same shared text.
  bool same_handle(const NumFmtCode& o) const { return text_ == o.text_; }

  friend bool operator==(const NumFmtCode& a, const NumFmtCode& b) {
    return a.text_ == b.text_ || *a.text_ == *b.text_;
  }

 private:
  std::shared_ptr<const std::string> text_;
};

struct Style {
  Font font;
  Fill fill;
  Borders borders;
  Alignment align;
  NumFmtCode num_fmt;
  Protection protection;

  friend bool operator==(const Style&, const Style&) = default;
  std::size_t hash() const;
};

struct StyleHash {
  std::size_t operator()(const Style& s) const { return s.hash(); }
};

// One process-wide default style, made on first use and read-only afterwards.
const Style& default_style();

}  // namespace cellwright_model::style
