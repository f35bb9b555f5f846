/*
 * Turns slide items into the shapes that picture them, and tests whether a point falls on an item.
 * drawn goes down through groups and gives each visible item its body, followed by its text; table
 * cells come row by row. For clicks, hit_frame reduces an item to a box or ellipse, possibly
 * turned, and hits tests a point against that frame. Colours pass through rgb_of, whose negative
 * result stands for no colour, and elliptical keeps drawing and hit testing agreed on which
 * presets are round.
 */
#include "plvmac_sim/slide_items.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plvmac_sim {
namespace {

// The -1 lets rgb_of reject a colour with a character that is no hex digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An ellipse in the box as four quadratic arcs through its corners' pulls;
// close enough to a circle for a picture that is looked at.
std::vector<Seg> ellipse_path(double x, double y, double w, double h) {
  std::vector<Seg> p;
  const double cx = x + w / 2, cy = y + h / 2;
  const int n = 16;
  // Step 0 only moves to the start at the right end; steps 1 to 16 add a curve of 22.5 degrees
  // each, and the last one ends where the first began.
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * std::numbers::pi * i / n, mid = 2 * std::numbers::pi * (i - 0.5) / n;
    // The pull point of each arc lies where the tangents at its two ends meet, a factor 1 /
    // cos(11.25°), about 1.02, outside the ellipse. Neighbouring arcs therefore join without a
    // kink.
    const double k = 1 / std::cos(std::numbers::pi / n);
    Seg s;
    if (i == 0) {
      s.op = 'M';
      s.v[0] = cx + w / 2;
      s.v[1] = cy;
    } else {
      s.op = 'Q';
      s.v[0] = cx + k * w / 2 * std::cos(mid);
      s.v[1] = cy + k * h / 2 * std::sin(mid);
      s.v[2] = cx + w / 2 * std::cos(a);
      s.v[3] = cy + h / 2 * std::sin(a);
    }
    p.push_back(s);
  }
  p.push_back(Seg{});
  return p;
}

std::vector<Seg> polygon(std::initializer_list<std::pair<double, double>> points) {
  std::vector<Seg> p;
  for (auto [px, py] : points) {
    Seg s;
    s.op = p.empty() ? 'M' : 'L';
    s.v[0] = px;
    s.v[1] = py;
    p.push_back(s);
  }
  p.push_back(Seg{});
  return p;
}

Shape text_shape(const Item& item, double x, double y, double w, double h,
                 const std::string& text) {
  // The first run speaks for the whole text. Where it leaves font, size or colour unset the item's
  // own value is used, but bold, italic and underline have no such fallback and are off without a
  // run.
  Shape t;
  t.name = item.name + " text";
  t.kind = Kind::Text;
  t.x = x + item.margin_left;
  t.y = y + item.margin_top;
  // Margins wider than the box still leave a text box one unit wide and high.
  t.w = std::max(1.0, w - item.margin_left - item.margin_right);
  t.h = std::max(1.0, h - item.margin_top - item.margin_bottom);
  t.text = text;
  const TextRun* first = item.runs.empty() ? nullptr : &item.runs.front();
  t.font = first && !first->font.empty() ? first->font : item.font;
  t.size = first && first->size > 0 ? first->size : item.size;
  // Text anchored to the middle or bottom: its lines' height stands there.
  if (item.anchor == "middle" || item.anchor == "bottom") {
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    // A fixed spacing in points wins over the spacing in lines. Two lines of size 20 at single
    // spacing take 2 * 24 = 48; in a box 100 high the text then starts 26 lower for "middle" and
    // 52 lower for "bottom".
    const double line = item.spacing_pt > 0 ? item.spacing_pt : t.size * 1.2 * item.spacing_lines;
    // Capped at the box height, so that text too tall for its box starts at the top edge and not
    // above it.
    const double used = std::min(t.h, static_cast<double>(lines) * line);
    t.y += (t.h - used) / (item.anchor == "middle" ? 2 : 1);
    t.h = used;
  }
  t.bold = first && first->bold;
  t.italic = first && first->italic;
  t.underline = first && first->underline;
  const long long c = rgb_of(first && !first->colour.empty() ? first->colour : item.colour);
  // An unreadable colour becomes 0, which is black.
  t.colour = c < 0 ? 0 : c;
  t.align = item.align == "center" ? 2 : item.align == "right" ? 3 : 1;
  t.wrap = item.wrap;
  t.rotation = item.rotation;
  return t;
}

// The renderer's dash numbers for PowerPoint's dash names.
int dash_of(const std::string& dash) {
  if (dash == "sysDot") return 2;
  if (dash == "dot") return 3;
  if (dash == "dash" || dash == "lgDash" || dash == "sysDash") return 4;
  if (dash == "dashDot") return 5;
  // Names not listed above, and an empty one, give 1.
  return 1;
}

}  // namespace

std::string Item::text() const {
  std::string out;
  for (const auto& r : runs) out += r.text;
  return out;
}

// Replaces all runs by one that keeps the first run's formatting. An empty text removes that run
// as well, so its formatting is lost and later text falls back on the item's values.
void Item::set_text(const std::string& text) {
  TextRun run = runs.empty() ? TextRun{} : runs.front();
  run.text = text;
  runs.assign(1, run);
  if (text.empty()) runs.clear();
}

// Moves the box and the line ends together, so it serves every type of item. Members hold slide
// positions of their own, not offsets from the group, and must be moved with it.
void Item::move_by(double dx, double dy) {
  x += dx;
  y += dy;
  x1 += dx;
  x2 += dx;
  y1 += dy;
  y2 += dy;
  for (auto& m : members) m.move_by(dx, dy);
}

// Takes six hex digits with or without a leading '#', and gives -1 for anything else. Red lies in
// the lowest byte: "#156082" is 21 + 96 * 256 + 130 * 65536 = 8544277.
long long rgb_of(const std::string& colour) {
  std::string c = colour;
  if (!c.empty() && c[0] == '#') c.erase(0, 1);
  if (c.size() != 6) return -1;
  long long v[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = hex_digit(c[2 * i]), lo = hex_digit(c[2 * i + 1]);
    if (hi < 0 || lo < 0) return -1;
    v[i] = hi * 16 + lo;
  }
  return v[0] | (v[1] << 8) | (v[2] << 16);
}

// A donut counts as a full ellipse here, so its middle is drawn filled and takes clicks as well.
bool elliptical(const Item& item) {
  const std::string& p = item.preset;
  return item.type == kAutoShape && (p == "ellipse" || p == "donut" || p == "noSmoking");
}

HitFrame hit_frame(const Item& item) {
  if (item.type != kLine) return HitFrame{item.x, item.y, item.w, item.h, 0, elliptical(item)};
  const double dx = item.x2 - item.x1, dy = item.y2 - item.y1;
  // A level or upright line: the box between its ends, whichever way it
  // was drawn.
  if (dx == 0 || dy == 0)
    return HitFrame{std::min(item.x1, item.x2), std::min(item.y1, item.y2), std::fabs(dx),
                    std::fabs(dy), 0, false};
  // A slanting line: its frame lies along it, through its middle.
  const double length = std::hypot(dx, dy);
  // The frame has no height and is centred on the line's middle before it is turned. From (0, 0)
  // to (30, 40) the length is 50 and the middle (15, 20), which gives x = -10, y = 20 and a
  // rotation of about 53.13 degrees.
  return HitFrame{(item.x1 + item.x2 - length) / 2, (item.y1 + item.y2) / 2, length, 0,
                  std::atan2(dy, dx) * 180 / std::numbers::pi, false};
}

bool hits(const HitFrame& f, double x, double y) {
  if (f.w <= 0 && f.h <= 0) return false;
  // The point is turned back about the frame's centre, so that the tests below can treat the frame
  // as upright.
  const double a = -f.rotation * std::numbers::pi / 180;
  const double dx = x - (f.x + f.w / 2), dy = y - (f.y + f.h / 2);
  const double ux = dx * std::cos(a) - dy * std::sin(a), uy = dx * std::sin(a) + dy * std::cos(a);
  if (f.ellipse) {
    // A flat ellipse cannot be hit; this also keeps the division below from dividing by zero.
    if (f.w <= 0 || f.h <= 0) return false;
    const double ex = ux / (f.w / 2), ey = uy / (f.h / 2);
    return ex * ex + ey * ey <= 1;
  }
  // A side under 4 reaches 2 units further, otherwise a line, whose frame has a side of 0, could
  // hardly be clicked: it is hit up to 2 units to either side.
  auto reach = [](double side) { return side < 4 ? side / 2 + 2 : side / 2; };
  return std::fabs(ux) <= reach(f.w) && std::fabs(uy) <= reach(f.h);
}

std::vector<Shape> drawn(const Item& item) {
  std::vector<Shape> out;
  // Comes before the group branch, so hiding a group hides its members whatever their own setting.
  if (!item.visible) return out;
  if (item.type == kGroup) {
    for (const auto& m : item.members) {
      auto own = drawn(m);
      out.insert(out.end(), own.begin(), own.end());
    }
    return out;
  }
  Shape s;
  s.name = item.name;
  s.x = item.x;
  s.y = item.y;
  s.w = item.w;
  s.h = item.h;
  s.fill = rgb_of(item.fill);
  s.line = rgb_of(item.line);
  // A coloured outline is at least 0.25 wide, so a weight of 0 still shows; without a colour the
  // width is 0.
  s.line_width = s.line >= 0 ? std::max(0.25, item.line_weight) : 0;
  s.transparency = item.fill_transparency;
  s.dash = dash_of(item.dash);
  if (item.type == kLine) {
    s.kind = Kind::Line;
    s.x = item.x1;
    s.y = item.y1;
    // Width and height are signed here and lead from the first end to the second: a line from x 50
    // to x 20 has w = -30.
    s.w = item.x2 - item.x1;
    s.h = item.y2 - item.y1;
    // A line has nothing but its stroke, so a missing colour becomes black and a missing weight 1.
    if (s.line < 0) s.line = 0;
    s.line_width = item.line_weight > 0 ? item.line_weight : 1;
    out.push_back(s);
    return out;
  }
  if (item.type == kPicture) {
    // The picture's place: a grey card with its outline, as a stand-in for
    // its pixels.
    s.kind = Kind::Rect;
    s.fill = rgb_of("#D9D9D9");
    s.line = rgb_of("#7F7F7F");
    s.line_width = 1;
    out.push_back(s);
    return out;
  }
  if (item.type == kTable) {
    const int rows = std::max(1, item.rows), cols = std::max(1, item.cols);
    const TableLook& look = item.table;
    // Column and row edges: the sizes set, else the box shared evenly.
    auto edges = [](const std::vector<double>& sizes, int n, double from, double total) {
      // Yields n + 1 edges, so cell k lies between edges k and k + 1. Set sizes count only when
      // there is exactly one for each column or row; otherwise three columns over 300 from x = 10
      // give 10, 110, 210 and 310.
      std::vector<double> e{from};
      const bool set = sizes.size() == static_cast<std::size_t>(n);
      for (int k = 0; k < n; ++k) e.push_back(e.back() + (set ? sizes[k] : total / n));
      return e;
    };
    const auto xs = edges(look.col_widths, cols, item.x, item.w);
    const auto ys = edges(look.row_heights, rows, item.y, item.h);
    auto merge_at = [&](int r, int c) -> const TableLook::Merge* {
      for (const auto& m : look.merges)
        if (r >= m.row && r < m.row + m.rows && c >= m.col && c < m.col + m.cols) return &m;
      return nullptr;
    };
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        // A merged block is drawn once, from its top-left cell.
        const TableLook::Merge* m = merge_at(r, c);
        if (m && (m->row != r || m->col != c)) continue;
        // A merge may reach past the table's end; the clipping keeps r2 and c2 valid as indices
        // into the edges.
        const int r2 = m ? std::min(rows, r + m->rows) : r + 1;
        const int c2 = m ? std::min(cols, c + m->cols) : c + 1;
        const bool header = look.header_row && r == 0;
        // A table of one row has no total row.
        const bool total = look.total_row && r == rows - 1 && rows > 1;
        // Banded rows win over banded columns. The shaded ones have odd indices, so the second,
        // fourth and so on.
        const bool banded = look.banded_rows ? r % 2 == 1 : look.banded_columns && c % 2 == 1;
        Shape cell;
        cell.name = item.name + " cell";
        cell.kind = Kind::Rect;
        cell.x = xs[c];
        cell.y = ys[r];
        cell.w = xs[c2] - xs[c];
        cell.h = ys[r2] - ys[r];
        // The fills may cover fewer rows or columns than the table has; a cell without an entry,
        // or with an empty one, takes the colour of its row or band.
        const std::string* own = r < static_cast<int>(look.fills.size()) &&
                                         c < static_cast<int>(look.fills[r].size()) &&
                                         !look.fills[r][c].empty()
                                     ? &look.fills[r][c]
                                     : nullptr;
        cell.fill = own ? rgb_of(*own)
                        : rgb_of(header || total ? "#156082"
                                 : banded        ? "#CCD9E6"
                                                 : "#E8EEF4");
        cell.line = rgb_of("#FFFFFF");
        cell.line_width = 1;
        out.push_back(cell);
        const std::string text =
            r < static_cast<int>(item.cells.size()) && c < static_cast<int>(item.cells[r].size())
                ? item.cells[r][c]
                : std::string();
        if (!text.empty()) {
          Shape t = text_shape(item, cell.x, cell.y, cell.w, cell.h, text);
          t.size = 14;
          t.colour = rgb_of(header || total ? "#FFFFFF" : "#000000");
          out.push_back(t);
        }
      }
    }
    return out;
  }
  // A preset that none of the branches below names stays a plain rectangle.
  s.kind = Kind::Rect;
  const std::string& p = item.preset;
  if (elliptical(item)) {
    s.kind = Kind::Freeform;
    s.path = ellipse_path(item.x, item.y, item.w, item.h);
  } else if (p == "roundRect" || p == "plaque") {
    s.kind = Kind::Pill;
    s.adjust = 0.1667;
  } else if (p == "triangle") {
    s.kind = Kind::Freeform;
    s.path = polygon({{item.x + item.w / 2, item.y},
                      {item.x + item.w, item.y + item.h},
                      {item.x, item.y + item.h}});
  } else if (p == "diamond" || p == "flowChartDecision") {
    s.kind = Kind::Freeform;
    s.path = polygon({{item.x + item.w / 2, item.y},
                      {item.x + item.w, item.y + item.h / 2},
                      {item.x + item.w / 2, item.y + item.h},
                      {item.x, item.y + item.h / 2}});
  } else if (p == "rightArrow" || p == "chevron" || p == "homePlate") {
    // The head is half the shorter side long. At 100 by 40 that is 20, so the shaft ends at x + 80
    // and runs from y + 10 to y + 30.
    const double head = std::min(item.w / 2, item.h / 2);
    s.kind = Kind::Freeform;
    s.path = polygon({{item.x, item.y + item.h * 0.25},
                      {item.x + item.w - head, item.y + item.h * 0.25},
                      {item.x + item.w - head, item.y},
                      {item.x + item.w, item.y + item.h / 2},
                      {item.x + item.w - head, item.y + item.h},
                      {item.x + item.w - head, item.y + item.h * 0.75},
                      {item.x, item.y + item.h * 0.75}});
  }
  // A flipped outline is its mirror image in its box.
  if (!s.path.empty() && (item.flip_h || item.flip_v))
    for (auto& seg : s.path) {
      if (seg.op == 'Z') continue;
      // Both points of a segment are mirrored, so a curve's pull point moves along with its end.
      // With x = 10 and w = 100 a point at 30 goes to 90.
      for (int k = 0; k < 4; k += 2) {
        if (item.flip_h) seg.v[k] = 2 * item.x + item.w - seg.v[k];
        if (item.flip_v) seg.v[k + 1] = 2 * item.y + item.h - seg.v[k + 1];
      }
    }
  // An item with neither fill nor outline adds no body, yet its text is still drawn.
  if (s.fill >= 0 || s.line >= 0) out.push_back(s);
  const std::string text = item.text();
  if (!text.empty()) out.push_back(text_shape(item, item.x, item.y, item.w, item.h, text));
  return out;
}

}  // namespace plvmac_sim
