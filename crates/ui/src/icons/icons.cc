// The icon drawings. Coordinates are grid units on the 16 × 16 square; lines are drawn in the
// caller's colour at width 1.15 unless a drawing says otherwise.

#include "cellwright_ui/icons.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace cellwright_ui::icons {

using tk::Color;
using tk::Vec2;

namespace {

// Splits 0xRRGGBB into bytes: for 0x2B7CD3 the shifts and casts leave 0x2B, 0x7C and 0xD3. Bits
// above the low 24 are dropped by the casts.
constexpr Color hex(std::uint32_t v) {
  return Color::rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                    static_cast<std::uint8_t>(v));
}
constexpr Color kBlue = hex(0x2B7CD3), kGreen = hex(0x107C41), kRed = hex(0xD13B2F),
                kYellow = hex(0xF2C32E), kOrange = hex(0xE87D2B), kPurple = hex(0x8855C8),
                kLightBlue = hex(0xD6E6F7), kLightGreen = hex(0xC6EFCE), kLightRed = hex(0xFFC7CE),
                kNoteYellow = hex(0xFFF2A8), kTan = hex(0xC89B5C), kGrey = hex(0x8A8A8A),
                kPink = hex(0xE98AB8), kDarkPink = hex(0xB64E86), kWhite = hex(0xFFFFFF);

// The array size is written out, so it must change with the rows: too many fail to compile, and
// too few leave trailing entries with an empty name and icon 0.
constexpr std::array<std::pair<std::string_view, int>, 30> kNames = {{
    {"check", 50},      {"close", 49},     {"plus", 52},       {"minus", 58},   {"chart", 61},
    {"line chart", 63}, {"pie chart", 64}, {"scatter", 65},    {"table", 59},   {"text", 71},
    {"sum", 37},        {"filter", 79},    {"lock", 88},       {"comment", 69}, {"note", 70},
    {"picture", 66},    {"book", 107},     {"home", 45},       {"save", 44},    {"trace", 77},
    {"folder", 108},    {"search", 102},   {"calculator", 78}, {"link", 68},    {"pen", 100},
    {"share", 101},     {"settings", 103}, {"theme", 93},      {"shapes", 67},  {"validation", 84},
}};

// The numbers that draw another number's picture.
int canonical(int icon) {
  // Applied once, so a returned number must have its own case in paint. The numbers mapped here
  // have none there: 41 and 91 both draw as 102.
  switch (icon) {
    case 62:
      return 61;
    case 73:
      return 63;
    case 41:
    case 91:
      return 102;
    case 92:
    case 105:
      return 55;
    case 97:
      return 56;
    default:
      return icon;
  }
}

}  // namespace

// The width is scaled with the drawing but kept between 1 and 2, so that strokes stay visible when
// small and do not grow heavy when large. A width of 1.15 stays 1.15 at a unit_ of 1, and becomes
// 2 rather than 2.3 at a unit_ of 2. The path is left open, so closed shapes repeat their first
// point.
void G::line(std::initializer_list<Vec2> pts, Color c, float width) {
  std::vector<Vec2> v;
  for (auto p : pts) v.push_back(at(p.x, p.y));
  p_->polyline(v, std::clamp(width * unit_, 1.0f, 2.0f), c);
}

// The explicit vector selects the other overload; passing pts on would call this one again.
void G::poly(std::initializer_list<Vec2> pts, Color c) { poly(std::vector<Vec2>(pts), c); }

void G::poly(const std::vector<Vec2>& pts, Color c) {
  std::vector<Vec2> v;
  for (auto p : pts) v.push_back(at(p.x, p.y));
  p_->polygon(v, c);
}

// Takes a corner and a size in grid units and turns them into two corners: 2, 2.5, 12, 11 spans
// (2, 2.5) to (14, 13.5). The fill goes down first so the outline stays visible on top, and an
// empty optional skips its step.
void G::rect(std::optional<Color> fill, std::optional<Color> outline, float x, float y, float w,
             float h) {
  const tk::Rect r{at(x, y).x, at(x, y).y, at(x + w, y + h).x, at(x + w, y + h).y};
  if (fill) p_->fill_rect(r, 1, *fill);
  if (outline) p_->stroke_rect(r, 1, 1, *outline);
}

// Bold wins when both flags are set. The font size scales with the icon, so a size of 12 at a
// unit_ of 2 is drawn at 24.
void G::text(std::string_view t, Color c, bool bold, bool italic, float x, float y, float size) {
  const char* family = bold ? "cell-bold" : italic ? "cell-italic" : "cell";
  p_->text(at(x, y), tk::Align::Center, t, tk::Font{family, size * unit_}, c);
}

void G::dot(float x, float y, float r, Color c) { p_->fill_circle(at(x, y), r * unit_, c); }
// The radius is scaled but the width goes to the painter unchanged, unlike in line, so a caller
// wanting a scaled stroke must compute it, as icon 114 does.
void G::ring(float x, float y, float r, Color c, float width) {
  p_->stroke_circle(at(x, y), r * unit_, width, c);
}
void G::curve(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col, float width) {
  p_->bezier(at(a.x, a.y), at(b.x, b.y), at(c.x, c.y), at(d.x, d.y), width, col);
}

std::optional<int> from_name(std::string_view name) {
  for (auto [n, icon] : kNames) {
    // The size test comes first because std::equal would read past the end of a shorter name.
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          // tolower is undefined for most negative values, which a plain char may hold, hence the
          // casts.
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return icon;
    }
  }
  return std::nullopt;
}

// Draws one icon in the largest square that fits the middle of rect. Shapes paint over earlier
// ones, so the order of calls within a case decides what stays visible. A number outside the range
// or an empty rect draws nothing.
void paint(tk::Painter& painter, tk::Rect rect, int icon, Color C) {
  if (icon < 0 || icon >= kCount) return;
  const float side = std::min(rect.width(), rect.height());
  if (side <= 0) return;
  const Vec2 c = rect.center();
  // For a rect 24 wide and 16 high, side is 16, the square starts 4 in from the left, and one grid
  // unit is 1.
  G g(painter, {c.x - side / 2, c.y - side / 2}, side / 16);
  const Color M = C.scaled(0.45f);
  auto square_grid = [&](Color col) {
    g.rect(std::nullopt, col, 2.5f, 2.5f, 11, 11);
    g.line({{8, 2.5f}, {8, 13.5f}}, col);
    g.line({{2.5f, 8}, {13.5f, 8}}, col);
  };
  // The band covers the top of the white sheet, from 2.5 to 5.5. The inner lines come after it so
  // that the column line shows across the band.
  auto table = [&](Color band) {
    g.rect(kWhite, C, 2, 2.5f, 12, 11);
    g.rect(band, std::nullopt, 2, 2.5f, 12, 3);
    g.line({{6, 2.5f}, {6, 13.5f}}, M);
    g.line({{2, 9.5f}, {14, 9.5f}}, M);
  };
  // The fill covers the box down to y = 11, while the outline also traces the tail, whose tip is
  // at (4, 14).
  auto speech = [&](Color fill) {
    g.poly({{2, 3}, {14, 3}, {14, 11}, {2, 11}}, fill);
    g.line({{2, 3}, {14, 3}, {14, 11}, {7, 11}, {4, 14}, {4, 11}, {2, 11}, {2, 3}}, C, 1.1f);
  };
  // The variants below test icon, not the canonical number. This works because the cases that
  // aliases lead to (55, 56, 61, 63 and 102) do not look at icon.
  switch (canonical(icon)) {
    // The white sheet comes after the tan board and hides the part they share, x 6.5 to 12; its
    // lines then go on top.
    case 0:
      g.rect(kTan, std::nullopt, 3, 2.5f, 9, 12);
      g.rect(kGrey, std::nullopt, 5, 1.5f, 5, 2.5f);
      g.rect(kWhite, C, 6.5f, 6, 7.5f, 9);
      for (float y : {8.5f, 10.5f, 12.5f}) g.line({{8, y}, {12.5f, y}}, M);
      break;
    case 1:
      g.ring(5, 12, 2, C);
      g.ring(11, 12, 2, C);
      // Both lines start close to a ring's edge: (6.3, 10.6) is about 1.9 from the centre (5, 12),
      // and the radius is 2.
      g.line({{6.3f, 10.6f}, {11.5f, 2}}, C);
      g.line({{9.7f, 10.6f}, {4.5f, 2}}, C);
      break;
    case 2:
      g.rect(kWhite, C, 2.5f, 2.5f, 7.5f, 9);
      g.rect(kWhite, C, 6, 5.5f, 7.5f, 9);
      break;
    case 3:
      g.rect(kYellow, C, 3, 2, 10, 4);
      g.line({{8, 6}, {8, 8.5f}, {5, 8.5f}, {5, 10}}, C);
      g.rect(C, std::nullopt, 4, 10, 2, 4.5f);
      break;
    case 4:
      g.text("B", C, true, false, 8, 8.5f, 12);
      break;
    case 5:
      g.text("I", C, false, true, 8, 8.5f, 12);
      break;
    case 6:
      g.text("U", C, false, false, 8, 7.5f, 11);
      g.line({{4, 14}, {12, 14}}, C);
      break;
    case 7:
      g.text("ab", C, false, false, 8, 8, 10);
      g.line({{2.5f, 8.5f}, {13.5f, 8.5f}}, C);
      break;
    case 8:
      square_grid(M);
      g.line({{2, 13.5f}, {14, 13.5f}}, C, 1.6f);
      break;
    case 9:
      square_grid(M);
      square_grid(C);
      break;
    // Six dots per side, 2.2 apart, run from 2.5 to 2.5 + 2.2 × 5 = 13.5, so the sides meet at the
    // corners.
    case 10:
      for (int k = 0; k < 6; ++k) {
        const float t = 2.5f + 2.2f * k;
        g.dot(t, 2.5f, 0.4f, M);
        g.dot(t, 13.5f, 0.4f, M);
        g.dot(2.5f, t, 0.4f, M);
        g.dot(13.5f, t, 0.4f, M);
      }
      break;
    // The two differ in frame width alone. At a unit_ of 1, line keeps 1.2 but cuts 2.2 down to 2.
    case 11:
    case 12:
      g.line({{8, 2.5f}, {8, 13.5f}}, M);
      g.line({{2.5f, 8}, {13.5f, 8}}, M);
      g.line({{2.5f, 2.5f}, {13.5f, 2.5f}, {13.5f, 13.5f}, {2.5f, 13.5f}, {2.5f, 2.5f}}, C,
             icon == 11 ? 1.2f : 2.2f);
      break;
    case 13:
      g.poly({{3, 7}, {8, 2}, {13, 7}, {8, 12}}, kWhite);
      g.line({{3, 7}, {8, 2}, {13, 7}, {8, 12}, {3, 7}}, C, 1.1f);
      g.dot(13.5f, 10, 1.2f, C);
      break;
    case 14:
      g.text("A", C, false, false, 8, 7, 11);
      break;
    case 15:
    // y0 places a block of three lines: it covers 3 to 8, 5.5 to 10.5 or 8 to 13. Icons 15 and 17
    // add a line at the edge they lean towards.
    case 16:
    case 17: {
      const float y0 = icon == 15 ? 3 : icon == 16 ? 5.5f : 8;
      g.line({{3, y0}, {13, y0}}, C);
      g.line({{4, y0 + 2.5f}, {12, y0 + 2.5f}}, C);
      g.line({{3, y0 + 5}, {13, y0 + 5}}, C);
      if (icon == 15) g.line({{2, 1.5f}, {14, 1.5f}}, M);
      if (icon == 17) g.line({{2, 14.5f}, {14, 14.5f}}, M);
      break;
    }
    // Rows alternate between 12 and 8 long. The long ones start at x = 2 in all three icons; the
    // short ones start at 2, 4 or 6, which shows the alignment.
    case 18:
    case 19:
    case 20: {
      const float ys[] = {3.5f, 6.5f, 9.5f, 12.5f};
      for (int i = 0; i < 4; ++i) {
        const float len = i % 2 == 0 ? 12 : 8;
        const float x0 = icon == 18 ? 2 : icon == 19 ? 8 - len / 2 : 14 - len;
        g.line({{x0, ys[i]}, {x0 + len, ys[i]}}, C);
      }
      break;
    }
    case 21:
      g.text("ab", C, false, false, 6, 9, 8.5f);
      g.line({{9, 13}, {14, 3}}, kBlue);
      g.poly({{14.5f, 2}, {12, 4}, {14.6f, 5.2f}}, kBlue);
      break;
    case 22:
    case 23:
      g.line({{2, 3.5f}, {14, 3.5f}}, C);
      g.line({{2, 12.5f}, {14, 12.5f}}, C);
      g.line({{7, 6.5f}, {14, 6.5f}}, C);
      g.line({{7, 9.5f}, {14, 9.5f}}, C);
      if (icon == 22) {
        g.poly({{5, 6}, {2, 8}, {5, 10}}, kBlue);
      } else {
        g.poly({{2, 6}, {5, 8}, {2, 10}}, kBlue);
      }
      break;
    case 24:
      g.line({{2, 4}, {14, 4}}, C);
      g.line({{2, 8}, {12, 8}}, C);
      g.line({{2, 12}, {7, 12}}, C);
      g.curve({12, 8}, {15, 8}, {15, 12}, {11, 12}, kBlue, 1.1f);
      g.poly({{9, 12}, {11.5f, 10.5f}, {11.5f, 13.5f}}, kBlue);
      break;
    case 25:
      g.rect(std::nullopt, C, 1.5f, 3.5f, 13, 9);
      g.line({{4, 8}, {12, 8}}, kBlue);
      g.poly({{3, 8}, {5.5f, 6.5f}, {5.5f, 9.5f}}, kBlue);
      g.poly({{13, 8}, {10.5f, 6.5f}, {10.5f, 9.5f}}, kBlue);
      break;
    case 26:
      g.text("$", C, false, false, 8, 8.5f, 12);
      break;
    case 27:
      g.text("%", C, false, false, 8, 8.5f, 11);
      break;
    case 28:
      g.text(",", C, true, false, 8, 7, 14);
      break;
    // Icons 29 and 30 swap the two texts and turn the arrow round: the tip is at x = 1 here and at
    // 7 there.
    case 29:
      g.text(".0", C, false, false, 5, 5, 6.5f);
      g.text(".00", C, false, false, 10, 11, 6.5f);
      g.line({{2, 12}, {5, 12}}, kBlue);
      g.poly({{1, 12}, {2.8f, 10.6f}, {2.8f, 13.4f}}, kBlue);
      break;
    case 30:
      g.text(".00", C, false, false, 6, 5, 6.5f);
      g.text(".0", C, false, false, 11, 11, 6.5f);
      g.line({{2, 12}, {5.5f, 12}}, kBlue);
      g.poly({{7, 12}, {5.2f, 10.6f}, {5.2f, 13.4f}}, kBlue);
      break;
    case 31:
      g.rect(kWhite, M, 2, 2, 12, 12);
      g.rect(kRed, std::nullopt, 3, 3.5f, 4, 2.5f);
      g.rect(kYellow, std::nullopt, 3, 7, 7, 2.5f);
      g.rect(kBlue, std::nullopt, 3, 10.5f, 10, 2.5f);
      break;
    case 32:
      g.rect(kWhite, M, 2, 2.5f, 12, 11);
      g.rect(kBlue, std::nullopt, 2, 2.5f, 12, 3);
      g.rect(kLightBlue, std::nullopt, 2, 8, 12, 2.5f);
      g.line({{6, 2.5f}, {6, 13.5f}}, M);
      g.line({{10, 2.5f}, {10, 13.5f}}, M);
      break;
    case 33:
      g.rect(kLightGreen, M, 2, 3, 12, 4.5f);
      g.rect(kLightRed, M, 2, 8.5f, 12, 4.5f);
      g.line({{4, 5.2f}, {9, 5.2f}}, kGreen);
      g.line({{4, 10.7f}, {9, 10.7f}}, kRed);
      break;
    // The three share one grid and differ in what is drawn over it. 34 and 36 tint the middle row,
    // y 6.5 to 10, and the plus in 34 stands to the left with its upright at 2.75, halfway between
    // 1 and 4.5.
    case 34:
    case 35:
    case 36:
      g.rect(kWhite, M, 2, 3, 12, 10);
      g.line({{2, 6.5f}, {14, 6.5f}}, M);
      g.line({{2, 10}, {14, 10}}, M);
      g.line({{6, 3}, {6, 13}}, M);
      if (icon == 34) {
        g.rect(kLightBlue, kBlue, 6, 6.5f, 8, 3.5f);
        g.line({{1, 8.2f}, {4.5f, 8.2f}}, kGreen, 1.6f);
        g.line({{2.75f, 6.5f}, {2.75f, 10}}, kGreen, 1.6f);
      } else if (icon == 35) {
        g.line({{8, 6}, {13, 11}}, kRed, 1.6f);
        g.line({{13, 6}, {8, 11}}, kRed, 1.6f);
      } else {
        g.rect(kLightBlue, std::nullopt, 6, 6.5f, 8, 3.5f);
      }
      break;
    case 37:
      g.text("Σ", C, false, false, 8, 8, 13);
      break;
    case 38:
      g.rect(kWhite, M, 4, 2, 8, 12);
      g.line({{8, 4}, {8, 11}}, kBlue);
      g.poly({{5.5f, 9.5f}, {10.5f, 9.5f}, {8, 13}}, kBlue);
      break;
    case 39:
      g.poly({{2, 10}, {8, 4}, {12, 8}, {6, 14}}, kPink);
      g.poly({{8, 4}, {10.5f, 1.5f}, {14.5f, 5.5f}, {12, 8}}, kDarkPink);
      break;
    case 40:
      g.text("A", C, false, false, 4.5f, 4.5f, 6);
      g.text("Z", C, false, false, 4.5f, 11.5f, 6);
      g.line({{8, 3}, {8, 13}}, kBlue);
      g.poly({{6.5f, 11}, {9.5f, 11}, {8, 13.5f}}, kBlue);
      g.poly({{10, 3}, {15, 3}, {13, 7.5f}, {13, 12}, {12, 11}, {12, 7.5f}}, M);
      break;
    // 43 mirrors 42 about x = 8: an x of 4 becomes 12 and 2.5 becomes 13.5.
    case 42:
    case 43:
      // A fully transparent colour skips the curve; the arrowhead is still sent to the painter.
      if (C.a != 0) {
        if (icon == 42) {
          g.curve({4, 7}, {9, 3}, {15, 6}, {12, 12.5f}, C, 1.2f);
        } else {
          g.curve({12, 7}, {7, 3}, {1, 6}, {4, 12.5f}, C, 1.2f);
        }
      }
      if (icon == 42) {
        g.poly({{2.5f, 7.5f}, {6.5f, 4.5f}, {6.5f, 9.5f}}, C);
      } else {
        g.poly({{13.5f, 7.5f}, {9.5f, 4.5f}, {9.5f, 9.5f}}, C);
      }
      break;
    case 44:
      g.rect(std::nullopt, C, 2.5f, 2.5f, 11, 11);
      g.rect(std::nullopt, C, 5, 2.5f, 6, 4);
      g.rect(std::nullopt, C, 4.5f, 9, 7, 4.5f);
      break;
    case 45:
      g.line({{2, 8}, {8, 2.5f}, {14, 8}}, C, 1.2f);
      g.line({{4, 6.5f}, {4, 13.5f}, {12, 13.5f}, {12, 6.5f}}, C, 1.2f);
      break;
    case 46:
      for (float x : {4.f, 8.f, 12.f}) g.dot(x, 8, 1, C);
      break;
    case 47:
      g.line({{4.5f, 6.5f}, {8, 10}, {11.5f, 6.5f}}, C, 1.2f);
      break;
    case 48:
      g.line({{4.5f, 10}, {8, 6.5f}, {11.5f, 10}}, C, 1.2f);
      break;
    case 49:
      g.line({{4, 4}, {12, 12}}, C, 1.3f);
      g.line({{12, 4}, {4, 12}}, C, 1.3f);
      break;
    case 50:
      g.line({{3, 8.5f}, {6.5f, 12}, {13, 4.5f}}, C, 1.3f);
      break;
    case 51:
      g.text("fx", C, false, true, 8, 8, 10.5f);
      break;
    case 75:
      g.text("fx", C, false, true, 8, 8, 11);
      break;
    case 52:
      g.line({{8, 3}, {8, 13}}, C, 1.3f);
      g.line({{3, 8}, {13, 8}}, C, 1.3f);
      break;
    case 53:
      g.line({{10, 4}, {6, 8}, {10, 12}}, C, 1.2f);
      break;
    case 54:
      g.line({{6, 4}, {10, 8}, {6, 12}}, C, 1.2f);
      break;
    case 55:
      g.rect(std::nullopt, C, 2, 2.5f, 12, 11);
      g.line({{6, 2.5f}, {6, 13.5f}}, C);
      g.line({{10, 2.5f}, {10, 13.5f}}, C);
      g.line({{2, 6.2f}, {14, 6.2f}}, C);
      g.line({{2, 9.8f}, {14, 9.8f}}, C);
      break;
    case 56:
      g.rect(std::nullopt, C, 3.5f, 1.5f, 9, 13);
      for (float y : {5.f, 7.5f, 10.f}) g.line({{5.5f, y}, {10.5f, y}}, M);
      break;
    case 57:
      g.rect(std::nullopt, C, 2.5f, 2, 11, 12);
      g.line({{2.5f, 8}, {13.5f, 8}}, kBlue, 1.6f);
      break;
    case 58:
      g.line({{3, 8}, {13, 8}}, C, 1.3f);
      break;
    case 59:
      table(kBlue);
      break;
    case 60:
      table(kGreen);
      g.poly({{9, 7}, {12.5f, 7}, {12.5f, 10.5f}}, kOrange);
      break;
    // Each bar ends on the base line at 14 (8 + 6, 4 + 10, 6 + 8), so a new height needs a
    // matching y.
    case 61:
      g.line({{2, 14}, {14, 14}}, C);
      g.rect(kBlue, std::nullopt, 3, 8, 2.5f, 6);
      g.rect(kGreen, std::nullopt, 6.8f, 4, 2.5f, 10);
      g.rect(kOrange, std::nullopt, 10.6f, 6, 2.5f, 8);
      break;
    case 63:
      g.line({{2, 14}, {14, 14}}, M);
      g.line({{2, 11}, {5.5f, 7}, {8.5f, 9.5f}, {13.5f, 3.5f}}, kBlue, 1.5f);
      break;
    // The wedge is a polygon, not a true arc: (8, 2) and (14, 8) lie 6 from the centre, on the
    // circle's edge, and (12, 3.4) lies about 6.1 away.
    case 64:
      g.dot(8, 8, 6, kBlue);
      g.poly({{8, 8}, {8, 2}, {12, 3.4f}, {14, 8}}, kOrange);
      break;
    case 65:
      g.line({{2, 2}, {2, 14}, {14, 14}}, C);
      // Vec2 is spelled out because the loop cannot deduce a type from bare nested braces.
      for (Vec2 p : {Vec2{5, 11}, Vec2{7, 8}, Vec2{9.5f, 9.5f}, Vec2{11, 5}, Vec2{13, 4}})
        g.dot(p.x, p.y, 1.1f, kBlue);
      break;
    case 66:
      g.rect(kLightBlue, C, 2, 3, 12, 10);
      g.poly({{3, 12}, {7, 7}, {10, 10}, {11.5f, 8.5f}, {13, 12}}, kGreen);
      g.dot(11, 5.5f, 1.2f, kYellow);
      break;
    case 67:
      g.dot(5.5f, 5.5f, 3.5f, kBlue);
      g.rect(kOrange, std::nullopt, 7, 7, 7, 7);
      break;
    // The boxes touch at (8, 8), and the line crosses that point to join them.
    case 68:
      g.line({{6, 10}, {10, 6}}, C, 1.2f);
      g.rect(std::nullopt, C, 2, 8, 6, 4);
      g.rect(std::nullopt, C, 8, 4, 6, 4);
      break;
    case 69:
      speech(kWhite);
      break;
    case 70:
      speech(kNoteYellow);
      break;
    case 71:
      g.rect(std::nullopt, C, 2, 3, 12, 10);
      g.text("A", C, false, false, 8, 8, 8);
      break;
    case 72:
      g.text("Ω", C, false, false, 8, 8, 12);
      break;
    case 74:
      g.rect(std::nullopt, C, 2, 2, 12, 12);
      g.line({{4.5f, 8}, {7, 10.5f}, {11.5f, 5}}, C, 1.4f);
      break;
    case 76:
      g.rect(std::nullopt, C, 1.5f, 4, 13, 8);
      g.text("ab", C, false, false, 8, 8, 8);
      break;
    case 77:
      g.dot(4, 12, 1.6f, kBlue);
      g.dot(12, 4, 1.6f, kBlue);
      g.line({{5, 11}, {11, 5}}, kBlue, 1.2f);
      g.poly({{12.5f, 3.5f}, {9, 4.5f}, {11.5f, 7}}, kBlue);
      break;
    case 78:
      g.rect(std::nullopt, C, 3, 1.5f, 10, 13);
      g.rect(M, std::nullopt, 4.5f, 3, 7, 3);
      for (Vec2 p : {Vec2{5.5f, 8.5f}, Vec2{8, 8.5f}, Vec2{10.5f, 8.5f}, Vec2{5.5f, 11.5f},
                     Vec2{8, 11.5f}, Vec2{10.5f, 11.5f}}) {
        g.dot(p.x, p.y, 0.8f, C);
      }
      break;
    case 79:
      g.poly({{2, 3}, {14, 3}, {9.5f, 8.5f}, {9.5f, 13.5f}, {6.5f, 12}, {6.5f, 8.5f}}, C);
      break;
    case 80:
    case 81:
      g.text(icon == 80 ? "A" : "Z", C, false, false, 5, 4.5f, 6.5f);
      g.text(icon == 80 ? "Z" : "A", C, false, false, 5, 11.5f, 6.5f);
      g.line({{11, 2.5f}, {11, 13}}, kBlue);
      g.poly({{9, 11}, {13, 11}, {11, 14}}, kBlue);
      break;
    case 82:
      g.rect(kWhite, C, 2, 2, 9, 4);
      g.rect(kWhite, C, 5, 7, 9, 4);
      g.line({{9, 12}, {14, 15}}, kRed, 1.4f);
      g.line({{14, 12}, {9, 15}}, kRed, 1.4f);
      break;
    // The boxes leave a gap from 1.5 + 5.5 = 7 to 9, which the arrowhead spans exactly.
    case 83:
      g.rect(std::nullopt, C, 1.5f, 3, 5.5f, 10);
      g.rect(std::nullopt, C, 9, 3, 5.5f, 10);
      g.poly({{7, 6}, {9, 8}, {7, 10}}, kBlue);
      break;
    case 84:
      g.rect(std::nullopt, C, 2, 3, 12, 10);
      g.line({{4, 8}, {6.5f, 10.5f}, {11.5f, 5.5f}}, kGreen, 1.4f);
      break;
    case 85:
    case 86:
    case 87:
      g.line({{3, 3}, {3, 13}, {6, 13}}, C);
      for (float y : {4.f, 7.f, 10.f}) g.line({{7, y}, {14, y}}, M);
      if (icon == 87) {
        g.text("Σ", kBlue, false, false, 11, 13, 6);
      } else {
        g.text(icon == 85 ? "+" : "−", kBlue, true, false, 3, 2.5f, 6);
      }
      break;
    case 88:
      g.rect(kYellow, C, 3.5f, 7, 9, 7);
      g.line({{5.5f, 7}, {5.5f, 4.5f}, {8, 2.5f}, {10.5f, 4.5f}, {10.5f, 7}}, C, 1.2f);
      break;
    case 89:
      g.text("abc", C, false, false, 7, 6, 7);
      g.line({{4, 11}, {6.5f, 13.5f}, {12, 8.5f}}, kGreen, 1.4f);
      break;
    // The tinted strips overlap in the top left corner, and the blue lines follow their inner
    // edges at y = 5.5 and x = 5.5.
    case 90:
      g.rect(std::nullopt, C, 2, 2.5f, 12, 11);
      g.rect(kLightBlue, std::nullopt, 2, 2.5f, 12, 3);
      g.rect(kLightBlue, std::nullopt, 2, 2.5f, 3.5f, 11);
      g.line({{2, 5.5f}, {14, 5.5f}}, kBlue, 1.2f);
      g.line({{5.5f, 2.5f}, {5.5f, 13.5f}}, kBlue, 1.2f);
      break;
    // Four tiles of 5.5 with a gap of 1 between them. C is not used, so the caller's colour has no
    // effect on this icon.
    case 93:
      g.rect(kBlue, std::nullopt, 2, 2, 5.5f, 5.5f);
      g.rect(kOrange, std::nullopt, 8.5f, 2, 5.5f, 5.5f);
      g.rect(kGreen, std::nullopt, 2, 8.5f, 5.5f, 5.5f);
      g.rect(kPurple, std::nullopt, 8.5f, 8.5f, 5.5f, 5.5f);
      break;
    case 94:
      g.rect(std::nullopt, C, 3, 1.5f, 10, 13);
      g.rect(std::nullopt, kBlue, 5, 3.5f, 6, 9);
      break;
    case 95:
      g.rect(std::nullopt, C, 2, 4, 8, 10);
      g.rect(kWhite, kBlue, 6, 2, 8, 6);
      break;
    case 96:
      g.rect(std::nullopt, C, 2, 2.5f, 12, 8);
      g.line({{6, 2.5f}, {6, 10.5f}}, M);
      g.line({{10, 2.5f}, {10, 10.5f}}, M);
      g.line({{13.5f, 13}, {4.5f, 13}}, kBlue, 1.4f);
      g.poly({{2, 13}, {5, 10.5f}, {5, 15.5f}}, kBlue);
      break;
    case 98:
      g.rect(std::nullopt, M, 2.5f, 2.5f, 11, 11);
      g.line({{4, 4}, {11, 4}, {11, 10}, {4, 10}, {4, 4}}, kBlue, 1.4f);
      break;
    case 99:
      g.rect(std::nullopt, C, 2, 2, 12, 12);
      g.line({{4.5f, 6}, {7, 8}, {4.5f, 10}}, kGreen, 1.3f);
      g.line({{8, 10.5f}, {11.5f, 10.5f}}, C);
      break;
    case 100:
      g.poly({{3, 13}, {4, 10}, {11, 3}, {13, 5}, {6, 12}}, kBlue);
      g.line({{3, 13}, {4, 10}}, C);
      break;
    case 101:
      g.line({{4, 7}, {4, 13}, {12, 13}, {12, 7}}, C, 1.2f);
      g.line({{8, 10}, {8, 2.5f}}, C, 1.2f);
      g.line({{5.5f, 5}, {8, 2.5f}, {10.5f, 5}}, C, 1.2f);
      break;
    // The handle starts near the ring: at 45 degrees the edge lies at 6.5 + 4 × 0.71, about 9.3,
    // and the line begins at 9.5.
    case 102:
      g.ring(6.5f, 6.5f, 4, C);
      g.line({{9.5f, 9.5f}, {14, 14}}, C, 1.6f);
      break;
    case 103:
      g.ring(8, 8, 5, C);
      g.dot(8, 8, 2, C);
      break;
    // The outline is a ring; the right half is filled with a polygon. The braces give the vector
    // its own scope, since later case labels may not jump past its initialisation.
    case 104: {
      g.ring(8, 8, 5.5f, C);
      std::vector<Vec2> half;
      for (int k = 0; k <= 12; ++k) {
        // The angle goes from -90 to 90 degrees in 12 steps of 15: k = 0 gives (8, 2.5), k = 6
        // gives (13.5, 8) and k = 12 gives (8, 13.5). Dividing by 12.0 avoids integer division,
        // which would give 0 up to k = 11.
        const double a = (k / 12.0 - 0.5) * M_PI;
        half.push_back(
            {static_cast<float>(8 + 5.5 * std::cos(a)), static_cast<float>(8 + 5.5 * std::sin(a))});
      }
      g.poly(half, C);
      break;
    }
    case 106:
      for (float y : {4.f, 8.f, 12.f}) {
        g.rect(C, std::nullopt, 2.5f, y - 1, 2, 2);
        g.line({{6.5f, y}, {13.5f, y}}, C);
      }
      break;
    case 107:
      g.rect(kGreen, std::nullopt, 2, 2, 12, 12);
      g.rect(kWhite, std::nullopt, 4, 4, 8, 8);
      g.line({{8, 4}, {8, 12}}, kGreen);
      g.line({{4, 8}, {12, 8}}, kGreen);
      break;
    case 108:
      g.poly({{1.5f, 4}, {6, 4}, {7.5f, 5.5f}, {14.5f, 5.5f}, {14.5f, 13}, {1.5f, 13}}, kYellow);
      break;
    case 109:
    case 110:
      g.rect(std::nullopt, C, 3.5f, 1.5f, 9, 13);
      if (icon == 109) {
        g.rect(kBlue, std::nullopt, 4.5f, 2.5f, 7, 2.5f);
        for (float y : {7.f, 9.5f}) g.line({{5.5f, y}, {10.5f, y}}, M);
      } else {
        g.rect(kBlue, std::nullopt, 4.5f, 11, 7, 2.5f);
        for (float y : {4.5f, 7.f}) g.line({{5.5f, y}, {10.5f, y}}, M);
      }
      break;
    case 111:
    case 112:
      // The back sheet has to come first, so that the white front sheet covers their overlap.
      if (icon == 112) g.rect(std::nullopt, M, 5.5f, 1, 8.5f, 11.5f);
      g.rect(kWhite, C, 2.5f, 3, 8.5f, 12);
      g.line({{5.3f, 6.5f}, {4.8f, 12.5f}}, kBlue);
      g.line({{8.3f, 6.5f}, {7.8f, 12.5f}}, kBlue);
      // The cross strokes follow the lean of the uprights, which move 0.5 left over 6 down: 2.4
      // lower, the second starts 0.2 further left.
      g.line({{4, 8.4f}, {9.6f, 8.4f}}, kBlue);
      g.line({{3.8f, 10.8f}, {9.4f, 10.8f}}, kBlue);
      break;
    case 113:
      g.rect(kWhite, C, 2, 3, 12, 11);
      g.rect(kBlue, std::nullopt, 2, 3, 12, 3);
      for (Vec2 p : {Vec2{4.5f, 8.5f}, Vec2{7.5f, 8.5f}, Vec2{10.5f, 8.5f}, Vec2{4.5f, 11.5f},
                     Vec2{7.5f, 11.5f}}) {
        g.rect(C, std::nullopt, p.x - 0.7f, p.y - 0.7f, 1.4f, 1.4f);
      }
      break;
    case 114:
      // ring does not scale its width, so the rule from line is repeated here with 1.15.
      g.ring(8, 8, 6, C, std::clamp(1.15f * g.unit(), 1.0f, 2.0f));
      g.line({{8, 4.5f}, {8, 8}, {10.8f, 9.6f}}, kBlue);
      break;
    case 115:
      // The fill and the outline list the same corners, so a change to one needs the same change
      // in the other.
      g.poly({{3, 1.5f}, {10, 1.5f}, {13, 4.5f}, {13, 14.5f}, {3, 14.5f}}, kWhite);
      g.line({{3, 1.5f}, {10, 1.5f}, {13, 4.5f}, {13, 14.5f}, {3, 14.5f}, {3, 1.5f}}, C);
      g.line({{10, 1.5f}, {10, 4.5f}, {13, 4.5f}}, C);
      g.line({{5, 9}, {11, 9}}, kBlue, 1.4f);
      g.line({{5, 11.5f}, {9, 11.5f}}, M);
      break;
    case 116:
      g.ring(8, 8, 6.5f, C);
      g.line({{7.5f, 5.3f}, {4.8f, 8}, {7.5f, 10.7f}}, C, 1.2f);
      g.line({{11.5f, 8}, {4.8f, 8}}, C, 1.2f);
      break;
    case 117:
      // One stroke draws both the page and its folded corner: it returns to (9.5, 1.5) to close
      // the page, then goes on round the fold.
      g.line({{9.5f, 1.5f},
              {3.5f, 1.5f},
              {3.5f, 14.5f},
              {12.5f, 14.5f},
              {12.5f, 4.5f},
              {9.5f, 1.5f},
              {9.5f, 4.5f},
              {12.5f, 4.5f}},
             C, 1.1f);
      break;
    case 118:
      g.line({{13, 6.5f}, {13, 4.5f}, {7.5f, 4.5f}, {6, 3}, {1.5f, 3}, {1.5f, 13}}, C, 1.1f);
      g.line({{1.5f, 13}, {4, 7}, {15, 7}, {12.5f, 13}, {1.5f, 13}}, C, 1.1f);
      break;
    case 119:
      g.ring(8, 8, 6.5f, C);
      g.line({{8, 7}, {8, 11.8f}}, C, 1.3f);
      g.dot(8, 4.8f, 0.8f, C);
      break;
    case 120:
      g.line({{4.5f, 5.5f}, {4.5f, 1.5f}, {11.5f, 1.5f}, {11.5f, 5.5f}}, C, 1.1f);
      // This outline stops at x = 4 and x = 12 so that it does not cross the sheet below, which
      // spans 4.5 to 11.5.
      g.line({{4, 11.5f}, {1.5f, 11.5f}, {1.5f, 5.5f}, {14.5f, 5.5f}, {14.5f, 11.5f}, {12, 11.5f}},
             C, 1.1f);
      g.line({{4.5f, 9}, {4.5f, 14.5f}, {11.5f, 14.5f}, {11.5f, 9}, {4.5f, 9}}, C, 1.1f);
      g.dot(12.3f, 7.6f, 0.6f, C);
      break;
    // A number within range that has no case draws nothing.
    default:
      break;
  }
}

}  // namespace cellwright_ui::icons
