/*
 * Lays out, hit-tests, navigates and paints a popup of colour swatches with a custom-colour button
 * at its end. place() fixes every rectangle in screen coordinates, at() and step() return indexes
 * into the panel's boxes, and ops() takes such indexes as hover and focus. Boxes hold section and
 * colour indexes, not colours, so ops() needs the same sections that place() was given. Colour
 * text is brought to one spelling for comparing and parsed separately for painting.
 */
#include "plv_pptx_ui/kit/swatches.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "kit/kit_colour.h"
#include "kit/kit_ops.h"
#include "plv_base/ascii.h"

namespace plv_pptx_ui::kit::swatches {
namespace {

using controls::R;

// ops() estimates the width of this label from its 15 characters, so a change of text needs a
// change there.
constexpr std::string_view kCustom = "Custom Color...";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Upper case throughout, matching the hex branch of normalize(), so that equal colours are equal
// strings.
std::string hex_text(int r, int g, int b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r & 0xFF, g & 0xFF, b & 0xFF);
  return buf;
}

// A decimal number, as the colour functions accept one.
std::optional<double> number(std::string_view t) {
  t = plv_base::ascii::trim_c_space(t);
  if (t.empty() || t.size() > 64) return std::nullopt;
  // from_chars does not accept a leading plus sign, so it is removed first.
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be consumed, which refuses "12px". from_chars also reads "inf" and "nan",
  // so those are refused separately.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Relative luminance as WCAG defines it: channels from 0 to 1 are linearised, then weighted. Black
// gives 0 and white 1; alpha is ignored.
double luminance(const paint::Rgba& c) {
  const auto lin = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

Rect moved(const Rect& r, double dx, double dy) {
  return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

}  // namespace

// Brings #RGB, #RRGGBB, rgb() and rgba() to upper-case #RRGGBB, so that colours can be compared as
// strings. The function names are matched in lower case only.
std::optional<std::string> normalize(std::string_view text) {
  const std::string_view t = plv_base::ascii::trim_c_space(text);
  if (t.empty()) return std::nullopt;
  for (std::string_view open : {"rgba(", "rgb("}) {
    if (t.substr(0, open.size()) == open && t.back() == ')') {
      std::string_view inner = t.substr(open.size(), t.size() - open.size() - 1);
      int bytes[3];
      for (int i = 0; i < 3; ++i) {
        const auto comma = inner.find(',');
        const auto v = number(inner.substr(0, comma));
        if (!v) return std::nullopt;
        // Rounds before clamping to a byte: 127.5 becomes 128, 300 becomes 255 and -4 becomes 0.
        bytes[i] = static_cast<int>(std::clamp(std::round(*v), 0.0, 255.0));
        if (comma == std::string_view::npos) {
          // Running out of commas is fine only at the third number. Text after a third comma is
          // never read, so rgba(255, 0, 0, 0.5) becomes #FF0000.
          if (i < 2) return std::nullopt;
          inner = {};
        } else {
          inner.remove_prefix(comma + 1);
        }
      }
      return hex_text(bytes[0], bytes[1], bytes[2]);
    }
  }
  if (t.front() != '#' || (t.size() != 4 && t.size() != 7)) return std::nullopt;
  std::string out = "#";
  for (char c : t.substr(1)) {
    if (hex_digit(c) < 0) return std::nullopt;
    const char up = static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c);
    out += up;
    // The short form doubles each digit: #1af becomes #11AAFF.
    if (t.size() == 4) out += up;
  }
  return out;
}

// Stricter than normalize(): after any leading hash signs exactly six hex digits must remain, so
// short and functional forms give nothing. The result is always opaque.
std::optional<paint::Rgba> rgba(std::string_view text) {
  std::string_view t = plv_base::ascii::trim_c_space(text);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6) return std::nullopt;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hex_digit(t[static_cast<std::size_t>(i)]);
    if (v[i] < 0) return std::nullopt;
  }
  return paint::Rgba{static_cast<float>(v[0] * 16 + v[1]) / 255.0f,
                     static_cast<float>(v[2] * 16 + v[3]) / 255.0f,
                     static_cast<float>(v[4] * 16 + v[5]) / 255.0f, 1};
}

// Lays everything out from a panel corner at 0, 0, because the height must be known before the
// side of the anchor can be chosen. The finished rectangles are then shifted into place.
Panel place(const std::vector<Section>& sections, const Rect& anchor, const Rect& screen,
            double s) {
  Panel out;
  // The content width fits eight columns: seven steps of 21 plus one swatch of 18 make 165. The
  // border never gets thinner than 1.
  const double t = std::max(R(1, s), 1.0), c0 = t + R(8, s), content = R(165, s), size = R(18, s);
  double y = c0;
  for (std::size_t si = 0; si < sections.size(); ++si) {
    const Section& section = sections[si];
    const std::size_t n = std::min(section.colours.size(), kMaxColours);
    // An empty section takes no space unless it asks for a note. The index si still counts it, so
    // labels and targets keep pointing at the right section.
    if (n == 0 && !section.note_when_empty) continue;
    const Rect title{c0, y + R(6, s), c0 + content, y + R(6, s) + R(13, s)};
    if (n == 0) {
      const Rect note{c0, title.y1 + R(3, s), c0 + content, title.y1 + R(3, s) + R(21, s)};
      out.labels.push_back({si, title, note});
      y = note.y1 + R(6, s);
      continue;
    }
    out.labels.push_back({si, title, std::nullopt});
    double row_top = title.y1 + R(3, s), bottom = row_top;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t row = i / 8, column = i % 8;
      // Each new row moves down by 21. A spaced section adds 6 before its second and third rows,
      // which sets its first two rows apart from the rest.
      if (column == 0 && row > 0)
        row_top += R(21, s) + (section.spaced && (row == 1 || row == 2) ? R(6, s) : 0);
      const double left = c0 + R(21 * static_cast<double>(column), s);
      out.boxes.push_back(
          {{Target::Kind::Swatch, si, i}, {left, row_top, left + size, row_top + size}});
      bottom = row_top + size;
    }
    y = bottom + R(6, s);
  }
  out.separator = {c0, y + R(4, s), c0 + content, y + R(4, s) + t};
  const double button_top = y + R(4, s) + t + R(4, s);
  const Rect button{c0, button_top, c0 + content, button_top + R(34, s) + 2 * t};
  // The button is always the last box, so stepping forward ends on it. Its two zeros are not read
  // by ops(), which checks the kind first.
  out.boxes.push_back({{Target::Kind::Custom, 0, 0}, button});
  const double width = 2 * c0 + content, height = button.y1 + t + R(8, s);

  const double g = R(2, s);
  const double below = screen.y1 - (anchor.y1 + g), above_room = anchor.y0 - g - screen.y0;
  double top = anchor.y1 + g;
  // Below the anchor is preferred; the panel flips only if it does not fit there and there is more
  // room above. With a screen from 0 to 1000, an anchor from 900 to 920, height 300 and gap 2, the
  // room is 78 below and 898 above, so top is 598.
  if (height > below && above_room > below) {
    top = std::max(anchor.y0 - g - height, screen.y0);
    out.above = true;
  } else if (height > below) {
    // Neither side is better, so the panel slides up until its bottom meets the screen's, even
    // over the anchor, but not past the screen's top.
    top = std::min(anchor.y1 + g, std::max(screen.y1 - height, screen.y0));
  }
  // On a screen narrower than the panel the left edge wins and the right side runs over.
  const double left = std::max(std::min(anchor.x0, screen.x1 - width), screen.x0);
  out.rect = {left, top, left + width, top + height};
  for (SwatchBox& b : out.boxes) b.rect = moved(b.rect, left, top);
  for (SectionLabel& l : out.labels) {
    l.rect = moved(l.rect, left, top);
    if (l.note) l.note = moved(*l.note, left, top);
  }
  out.separator = moved(out.separator, left, top);
  return out;
}

std::optional<std::size_t> Panel::at(double x, double y) const {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Rect& r = boxes[i].rect;
    // Right and bottom edges are excluded, so boxes that touch never both claim a point. The gaps
    // between swatches hit nothing.
    if (r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> Panel::step(std::optional<std::size_t> from, std::int32_t dx,
                                       std::int32_t dy) const {
  if (boxes.empty()) return std::nullopt;
  // With no usable starting box, any step lands on the first one.
  if (!from || *from >= boxes.size()) return 0;
  const auto last = static_cast<std::int64_t>(boxes.size()) - 1;
  // Sideways steps follow the box order across rows and sections and stop at both ends without
  // wrapping. A nonzero dx makes dy irrelevant.
  if (dx != 0)
    return static_cast<std::size_t>(
        std::clamp(static_cast<std::int64_t>(*from) + dx, std::int64_t{0}, last));
  const Rect& origin = boxes[*from].rect;
  std::optional<double> row;
  // Finds the nearest row top in the wanted direction. Only the sign of dy counts, so a step moves
  // one row at most.
  for (const SwatchBox& b : boxes) {
    const double top = b.rect.y0;
    if (dy > 0 ? top > origin.y0 && (!row || top < *row) : top < origin.y0 && (!row || top > *row))
      row = top;
  }
  if (!row) return from;
  const double centre = (origin.x0 + origin.x1) / 2;
  std::optional<std::size_t> best;
  double best_distance = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Exact comparison works because boxes of one row are built from the same top and shifted by
    // the same amount.
    if (boxes[i].rect.y0 != *row) continue;
    const double d = std::abs((boxes[i].rect.x0 + boxes[i].rect.x1) / 2 - centre);
    // The strict comparison lets the leftmost box win a tie, as can happen going up from the wide
    // button, whose centre lies between two columns.
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

std::vector<paint::Op> ops(const std::vector<Section>& sections, const Panel& panel,
                           const std::optional<std::string>& current,
                           std::optional<std::size_t> hover, std::optional<std::size_t> focus,
                           const tokens::Palette& pal, double s) {
  std::vector<paint::Op> out;
  const double t = std::max(R(1, s), 1.0);
  const Rect& r = panel.rect;
  // The shadow flag also tells the built-in palette from high contrast. Without it, the fixed
  // greys below give way to palette colours.
  const bool builtin = pal.shadow;
  if (builtin) {
    // Eight faint rectangles, each larger than the last and all moved down by 2 * s, pile up into
    // a soft shadow: darkest near the card, at about 0.075 alpha, and fading outwards.
    for (int k = 1; k <= 8; ++k) {
      out.emplace_back(round_rect(paint::Rgba{0, 0, 0, 0.009375f}, std::nullopt, r.x0 - k * s,
                                  r.y0 - k * s + 2 * s, r.x1 + k * s, r.y1 + k * s + 2 * s,
                                  (4 + k) * s));
    }
  }
  out.emplace_back(round_rect(pal.card, std::pair{pal.border, t}, r.x0, r.y0, r.x1, r.y1, 4 * s));
  for (const SectionLabel& label : panel.labels) {
    if (label.section >= sections.size()) continue;
    const std::string& title = sections[label.section].title;
    out.emplace_back(text_op(label.rect.x0, label.rect.y0, label.rect.y1 - label.rect.y0, 11 * s,
                             600, false, builtin ? pal.label : pal.text, title));
    if (label.note) {
      std::string lower = title;
      // Lowers ASCII letters only, leaving UTF-8 bytes intact: "Theme Colors" gives "No theme
      // colors available".
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      out.emplace_back(text_op(label.note->x0 + 4 * s, label.note->y0 + 4 * s,
                               label.note->y1 - label.note->y0 - 8 * s, 10 * s, 400, false,
                               builtin ? hex_colour(0x999999) : pal.disabled_text,
                               "No " + lower + " available"));
    }
  }
  // Both sides are normalised before comparing, so a current colour of "rgb(17, 170, 255)" ticks a
  // swatch given as "#1af". The same colour in two sections is ticked in both.
  const std::optional<std::string> current_text = current ? normalize(*current) : std::nullopt;
  for (std::size_t i = 0; i < panel.boxes.size(); ++i) {
    const SwatchBox& box = panel.boxes[i];
    const Rect& b = box.rect;
    const bool hovered = hover == i;
    if (box.target.kind == Target::Kind::Swatch) {
      std::string text;
      if (box.target.section < sections.size() &&
          box.target.index < sections[box.target.section].colours.size()) {
        text = sections[box.target.section].colours[box.target.index];
      }
      const paint::Rgba colour = rgba(text).value_or(paint::Rgba{0, 0, 0, 1});
      const auto own = normalize(text);
      const bool is_current = current_text && own && *own == *current_text;
      Rect drawn = b;
      paint::Rgba outline = builtin ? hex_colour(0xDDDDDD) : pal.text;
      // Hover enlarges only the drawn shape; the box used for hit-testing stays as it was. The
      // current swatch does not grow.
      if (hovered && !is_current) {
        drawn = {b.x0 - 0.9 * s, b.y0 - 0.9 * s, b.x1 + 0.9 * s, b.y1 + 0.9 * s};
        outline = builtin ? paint::Rgba{0, 0, 0, 1} : pal.hover;
      }
      out.emplace_back(
          round_rect(colour, std::pair{outline, t}, drawn.x0, drawn.y0, drawn.x1, drawn.y1, 2 * s));
      if (is_current) {
        // Picks the tick that stands out: #808080 has a luminance of about 0.22 and gets a white
        // one.
        const paint::Rgba tick =
            luminance(colour) < 0.5 ? paint::Rgba{1, 1, 1, 1} : paint::Rgba{0, 0, 0, 1};
        out.emplace_back(
            text_op((b.x0 + b.x1) / 2, b.y0, b.y1 - b.y0, 12 * s, 700, true, tick, "✓"));
      }
    } else {
      out.emplace_back(round_rect(hovered ? pal.hover : pal.control,
                                  std::pair{pal.control_border, t}, b.x0, b.y0, b.x1, b.y1, 4 * s));
      const double h = R(16, s);
      // No text is measured here: each of the 15 characters counts as half the font size, 82.5 at
      // scale 1. Icon, gap and label are then centred as one group.
      const double label_w = 0.5 * 11 * s * 15;
      const double group = h + R(6, s) + label_w;
      const double x = (b.x0 + b.x1) / 2 - group / 2;
      const paint::Rgba label = hovered ? pal.active_text : pal.text;
      const paint::Rgba ink = builtin ? (hovered ? pal.active_text : hex_colour(0x666666)) : label;
      push_image(out, icons::Icon::of(icons::IconKind::Eyedropper), static_cast<std::uint32_t>(h),
                 ink, x, (b.y0 + b.y1) / 2 - h / 2);
      out.emplace_back(text_op(x + h + R(6, s), b.y0, b.y1 - b.y0, 11 * s, 400, false, label,
                               std::string(kCustom)));
    }
    if (focus == i) {
      out.emplace_back(round_rect(std::nullopt, std::pair{pal.focus, 2 * s}, b.x0 - 2 * t,
                                  b.y0 - 2 * t, b.x1 + 2 * t, b.y1 + 2 * t, 4 * s));
    }
  }
  const Rect& sep = panel.separator;
  out.emplace_back(round_rect(builtin ? hex_colour(0xE8E8E8) : pal.text, std::nullopt, sep.x0,
                              sep.y0, sep.x1, sep.y1, 0));
  return out;
}

}  // namespace plv_pptx_ui::kit::swatches
