// Painting a laid-out set of controls: the surface, its bands and texts, each
// control by kind and state, and the focus ring last so nothing covers it.
#include <algorithm>
#include <cmath>

#include "kit/kit_colour.h"
#include "kit/kit_ops.h"
#include "plv_pptx_ui/kit/controls.h"

namespace plv_pptx_ui::kit::controls {
namespace {

using paint::Rgba;

// The weights are used as given and not normalised, so callers pass pairs that add up to 1;
// channels of 1.0 and 0.0 mixed at 0.75 and 0.25 give 0.75. The result is opaque whatever the
// alphas of the inputs.
Rgba mix(const Rgba& a, float wa, const Rgba& b, float wb) {
  return {a.r * wa + b.r * wb, a.g * wa + b.g * wb, a.b * wa + b.b * wb, 1};
}

Rgba with_alpha(Rgba c, float a) {
  c.a = a;
  return c;
}

// Holds references to the op list and the palette, so it must not outlive either. Its methods are
// const yet still append, because const does not reach through the reference.
struct Painter {
  std::vector<paint::Op>& out;
  const tokens::Palette& pal;
  double s;
  // The palette's shadow flag doubles as the switch between the fixed hex colours used below and
  // colours taken purely from the palette.
  bool builtin() const { return pal.shadow; }
  // Kept at one pixel or more so that borders do not vanish at small scales.
  double bw() const { return std::max(R(1, s), 1.0); }
  double r4() const { return 4 * s; }

  void rect(std::optional<Rgba> fill, std::optional<std::pair<Rgba, double>> border, double x0,
            double y0, double x1, double y1, double radius) const {
    out.emplace_back(round_rect(fill, border, x0, y0, x1, y1, radius));
  }
  void text(double x, double y, double h, double size, std::uint32_t weight, bool centred,
            Rgba colour, std::string t) const {
    out.emplace_back(text_op(x, y, h, size, weight, centred, colour, std::move(t)));
  }
  // An icon drawn `n` points high, centred on (cx, cy) on whole pixels.
  void icon_centred(const icons::Icon& icon, double n, Rgba colour, double cx, double cy) const {
    // The lower bound of 0 matters because converting a negative double to an unsigned integer is
    // undefined. The width is then derived from the pixel height, and only the corner is rounded:
    // 14 high on cy = 20.5 gives 13.5, drawn from 14.
    const auto h = static_cast<std::uint32_t>(std::max(R(n, s), 0.0));
    const std::uint32_t w = icon.width_at(h);
    image(icon, h, colour, std::round(cx - w / 2.0), std::round(cy - h / 2.0));
  }
  // An icon `h` pixels high with its top-left corner at (x, y).
  double image(const icons::Icon& icon, std::uint32_t h, Rgba colour, double x, double y) const {
    // The returned value is used as the drawn width by the line style control, which places its
    // label after it.
    return push_image(out, icon, h, colour, x, y);
  }
};

struct State {
  Rgba fill, border, text;
};

// The order of the tests sets the priority: disabled beats the pointer, and the pointer beats the
// plain on and off colours. A disabled control that is on gets the same colours as an enabled one
// that is on, and a control under the pointer takes the active text colour even when it is off.
State state_of(const Spec& spec, bool under_pointer, const tokens::Palette& p) {
  if (!spec.enabled) {
    return spec.on ? State{p.active, p.control_border, p.active_text}
                   : State{p.disabled, p.disabled_border, p.disabled_text};
  }
  if (under_pointer) return {spec.on ? p.active_hover : p.hover, p.control_border, p.active_text};
  return spec.on ? State{p.active, p.control_border, p.active_text}
                 : State{p.control, p.control_border, p.text};
}

// An empty group never matches, so two ungrouped segments stay separate even though their groups
// compare equal. The test covers one pair only; ops walks along neighbours to find the whole run.
bool same_run(const Spec& a, const Spec& b) {
  return std::holds_alternative<Segment>(a.kind) && std::holds_alternative<Segment>(b.kind) &&
         a.group && a.group == b.group;
}

// Shared edges count as inside, which lets a text as tall as its box qualify. Both rectangles must
// be in the same coordinates.
bool contains(const Rect& outer, const Rect& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

// The icon height of a segment: the orientation pictures 16, the axis,
// label, overflow, shape, line, alignment and break pictures their own.
double segment_icon_height(const icons::Icon& icon) {
  using icons::IconKind;
  // Tested before the range below, so the two orientation pictures get 16 wherever they stand in
  // the enumeration.
  if (icon.kind == IconKind::OrientVertical || icon.kind == IconKind::OrientHorizontal) return 16;
  const auto k = static_cast<int>(icon.kind);
  // Relies on the declaration order of IconKind: each kind declared from AxisAtLeft to
  // BreakFullWidth gets its native height, including one inserted between them later.
  if (k >= static_cast<int>(IconKind::AxisAtLeft) &&
      k <= static_cast<int>(IconKind::BreakFullWidth)) {
    return icon.native_height();
  }
  return 14;
}

}  // namespace

// Returns the width taken by the strip so that the caller can move its text past it. An empty list
// paints nothing and returns 0.
double swatch_strip(std::vector<paint::Op>& out, const std::vector<Rgba>& swatches,
                    const Rgba& border_colour, double x, double centre_y, double s) {
  if (swatches.empty()) return 0;
  const double z = R(12, s), top = std::round(centre_y - z / 2), left = std::round(x);
  const double line = std::max(R(1, s), 1.0);
  for (std::size_t k = 0; k < swatches.size(); ++k) {
    // Each square is placed from its index, with no running sum. With z at 12 and a gap of 2, the
    // squares start at left, left + 14 and left + 28.
    const double x0 = left + static_cast<double>(k) * (z + R(2, s));
    paint::RoundRect r;
    r.box = {static_cast<float>(x0), static_cast<float>(top), static_cast<float>(x0 + z),
             static_cast<float>(top + z)};
    r.radius = static_cast<float>(2 * s);
    r.fill = swatches[k];
    r.stroke = std::pair{border_colour, static_cast<float>(line)};
    out.emplace_back(std::move(r));
  }
  return strip_width(swatches.size(), s);
}

// The order of the returned ops is the stacking order, so moving a block below changes what covers
// what. The layout is in its own coordinates, and ox and oy shift it to the place of painting. The
// hover and focus values are indexes into the flattened list of controls.
std::vector<paint::Op> ops(const std::vector<Group>& groups, const Layout& layout,
                           const tokens::Palette& pal, std::optional<std::size_t> hover,
                           std::optional<std::size_t> focus, double s, double ox, double oy) {
  std::vector<paint::Op> out;
  const Painter p{out, pal, s};
  const double bw = p.bw(), r4 = p.r4();
  std::vector<const Spec*> specs;
  for (const Group& g : groups) {
    for (const Module& m : g.modules) {
      // A control and its box are matched by index alone, so this order of group, module and spec
      // must be the order in which the layout pushed its boxes. The pointers refer into the groups
      // argument.
      for (const Spec& spec : m.specs) specs.push_back(&spec);
    }
  }
  // If the two lists differ in length, only the controls that have a box are painted, and no index
  // below runs past either list.
  const std::size_t count = std::min(specs.size(), layout.boxes.size());
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // An index out of range is treated as no hover. The kNone value can't equal a loop index below
  // count, so later comparisons need no extra test.
  const std::size_t hovered_box = hover && *hover < count ? *hover : kNone;
  const std::size_t focus_box = focus && *focus < count ? *focus : kNone;
  const auto box = [&](std::size_t i) {
    const Rect& b = layout.boxes[i];
    return Rect{b.x0 + ox, b.y0 + oy, b.x1 + ox, b.y1 + oy};
  };
  const auto moved = [&](const Rect& r) {
    return Rect{r.x0 + ox, r.y0 + oy, r.x1 + ox, r.y1 + oy};
  };

  if (pal.shadow) {
    // Eight faint layers, each larger by s on every side and shifted down by 2 * s, add up to a
    // soft edge. Where all eight overlap the opacity is just under 0.09, and it falls to 0.01125
    // where only the outermost reaches. The card is painted next and covers the middle.
    for (int k = 1; k <= 8; ++k) {
      p.rect(Rgba{0, 0, 0, 0.01125f}, std::nullopt, ox - k * s, oy - k * s + 2 * s,
             ox + layout.width + k * s, oy + layout.height + k * s + 2 * s, (k + 6) * s);
    }
  }
  p.rect(pal.card, std::pair{pal.border, bw}, ox, oy, ox + layout.width, oy + layout.height, 6 * s);
  // Tints the row that holds the hovered control, even when that control is disabled. It comes
  // before the fills, so a text field row, for which table_panel pushes a fill of the same
  // rectangle, shows its fill and not the tint.
  if (hovered_box != kNone) {
    const Rect& b = layout.boxes[hovered_box];
    const double centre = (b.y0 + b.y1) / 2;
    for (const Rect& row : layout.rows) {
      // The range is half open, so a centre lying exactly on the edge shared by two rows belongs
      // to the lower one alone.
      if (row.y0 <= centre && centre < row.y1) {
        const Rect r = moved(row);
        p.rect(p.builtin() ? hex_colour(0xF8F8F8) : pal.hover, std::nullopt, r.x0, r.y0, r.x1, r.y1,
               0);
        break;
      }
    }
  }
  for (const Rect& f : layout.fills) {
    const Rect r = moved(f);
    p.rect(p.builtin() ? hex_colour(0xF8F8F8) : pal.card, std::nullopt, r.x0, r.y0, r.x1, r.y1, 0);
  }
  for (const auto& [band, kind] : layout.bands) {
    const Rect r = moved(band);
    Rgba fill = pal.border;
    // The panels push kind 0 under the title, 1 under the heading strip and text field rows, 2
    // under other rows and 3 between sections. Without the fixed colours, all kinds share the
    // palette's border colour.
    if (p.builtin())
      fill = kind == 0   ? hex_colour(0xE8E8E8)
             : kind == 1 ? hex_colour(0xE0E0E0)
             : kind == 2 ? hex_colour(0xF0F0F0)
                         : hex_colour(0xF0F0F3);
    p.rect(fill, std::nullopt, r.x0, r.y0, r.x1, r.y1, 0);
  }
  for (const auto& [rule, kind] : layout.rules) {
    const Rect r = moved(rule);
    p.rect(kind == 0 ? pal.module_separator : pal.group_separator, std::nullopt, r.x0, r.y0, r.x1,
           r.y1, 0);
  }
  for (const auto& [label, rect] : layout.labels) {
    const Rect r = moved(rect);
    p.text(r.x0, r.y0, r.y1 - r.y0, 10 * s, 500, false, pal.label, label);
  }

  std::vector<Rect> step_boxes;
  // Collected in layout coordinates, unshifted, because in_step compares them with text rectangles
  // that are unshifted too.
  for (std::size_t i = 0; i < count; ++i) {
    if (std::holds_alternative<SizeStep>(specs[i]->kind)) step_boxes.push_back(layout.boxes[i]);
  }
  const auto text_item = [&](const TextItem& t) {
    const Rect r = moved(t.rect);
    // Indexed by the tone of a text: 0 normal, 1 label, 2 chevron, 3 disabled. A larger tone is
    // held to 3. A text's own colour is used only with the fixed colours, so every text needs a
    // sensible tone as well.
    const Rgba tones[] = {pal.text, pal.label, pal.chevron, pal.disabled_text};
    const Rgba colour =
        p.builtin() && t.colour ? *t.colour : tones[std::min<std::uint8_t>(t.tone, 3)];
    // The x passed on means the middle of the rectangle for a centred text and its left edge
    // otherwise.
    paint::Text op = text_op(t.centred ? (r.x0 + r.x1) / 2 : r.x0, r.y0, r.y1 - r.y0, t.size * s,
                             t.weight, t.centred, colour, t.text);
    // Spaced text is a separate kind of op that wraps the plain one, with the tracking scaled to
    // pixels like the size.
    if (t.tracking > 0) {
      out.emplace_back(paint::SpacedText{std::move(op), static_cast<float>(t.tracking * s)});
    } else {
      out.emplace_back(std::move(op));
    }
  };
  const auto in_step = [&](const TextItem& t) {
    return std::any_of(step_boxes.begin(), step_boxes.end(),
                       [&](const Rect& b) { return contains(b, t.rect); });
  };
  // Captions inside a size step are held back here, because that control paints its background in
  // the loop below and would cover them. They follow after the loop.
  for (const TextItem& t : layout.texts) {
    if (!in_step(t)) text_item(t);
  }

  for (std::size_t i = 0; i < count; ++i) {
    const Spec& spec = *specs[i];
    const Rect b = box(i);
    const double L = b.x0, T = b.y0, Rr = b.x1, B = b.y1, h = B - T;
    const double cx = (L + Rr) / 2, cy = (T + B) / 2;
    // True for a disabled control as well, which is why hovered also asks for enabled. state_of
    // can take the plain value because it tests for disabled first.
    const bool under = hovered_box == i;
    const bool hovered = under && spec.enabled;
    const State st = state_of(spec, under, pal);
    // A disabled control that is on keeps its active look, so only the disabled and off case is
    // greyed.
    const bool disabled_off = !spec.enabled && !spec.on;
    const Rgba chevron_colour = disabled_off ? pal.disabled_text
                                : hovered    ? pal.active_text
                                             : pal.chevron;
    const auto frame = [&] { p.rect(st.fill, std::pair{st.border, bw}, L, T, Rr, B, r4); };
    const auto chevron = [&](double x) { p.text(x, T, h, 8 * s, 400, true, chevron_colour, "▼"); };
    // Limited by count, so a non-null next also has a box.
    const Spec* next = i + 1 < count ? specs[i + 1] : nullptr;

    // The outlines that span several controls come first.
    if (std::holds_alternative<StepDown>(spec.kind) && i + 2 < count) {
      // The step down button paints one outline reaching to the box two places on, so the value
      // and the step up button must follow it directly. Those two rely on this background and
      // paint no outline of their own.
      const Rect last = box(i + 2);
      p.rect(pal.control, std::pair{pal.control_border, bw}, L, T, last.x1, last.y1, r4);
    }
    bool run_first = false, run_last = false, run_disabled = false;
    if (std::holds_alternative<Segment>(spec.kind)) {
      // Every segment finds the ends of its run by itself, walking both ways from i. In a run at
      // indexes 4 to 6, segment 5 gets start 4 and end 6 and so is neither first nor last.
      std::size_t start = i, end = i;
      while (start > 0 && same_run(*specs[start - 1], spec)) --start;
      while (end + 1 < count && same_run(spec, *specs[end + 1])) ++end;
      run_first = start == i;
      run_last = end == i;
      // Stays true only if each segment of the run is disabled; a single enabled one keeps the
      // whole run at its normal border.
      run_disabled = true;
      for (std::size_t k = start; k <= end; ++k) run_disabled = run_disabled && !specs[k]->enabled;
      // Only the first segment paints the shared outline. The others come later in the loop and
      // lay their fills and dividers over it.
      if (run_first) {
        const Rect last = box(end);
        const Rgba border = run_disabled
                                ? (p.builtin() ? mix(pal.control, 0.5f, pal.control_border, 0.5f)
                                               : pal.disabled_border)
                                : pal.control_border;
        p.rect(pal.control, std::pair{border, bw}, L, T, last.x1, last.y1, r4);
      }
    }

    // Each kind has its branch, and the final one asserts that it is the Slider, so a kind added
    // to the variant does not compile until it gets a branch here.
    std::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, Button>) {
            frame();
            p.text(cx, T, h, 11 * s, 400, true, st.text, k.caption);
          } else if constexpr (std::is_same_v<K, Dropdown>) {
            frame();
            // The text is centred in the space left by 9 * s of padding and 18 * s for the
            // chevron. At s = 1 a box from 0 to 100 puts the centre at 45.5, not 50.
            p.text(((L + 9 * s) + (Rr - 18 * s)) / 2, T, h, 12 * s, 400, true, st.text, k.value);
            chevron(Rr - 9 * s - bw);
          } else if constexpr (std::is_same_v<K, FontDropdown>) {
            frame();
            // The family name serves both as the text shown and as the font family passed with the
            // op.
            out.emplace_back(paint::FontText{text_op(((L + 9 * s) + (Rr - 18 * s)) / 2, T, h,
                                                     12 * s, 400, true, st.text, k.family),
                                             k.family});
            chevron(Rr - 9 * s - bw);
          } else if constexpr (std::is_same_v<K, ColourDropdown>) {
            frame();
            // Must follow the frame, whose fill would cover the swatches. The returned width
            // pushes the start of the text area right; with no swatches it is 0 and the text sits
            // as in a plain dropdown.
            const double strip = swatch_strip(out, k.swatches, pal.border, L + 9 * s, cy, s);
            p.text(((L + 9 * s + strip) + (Rr - 18 * s)) / 2, T, h, 12 * s, 400, true, st.text,
                   k.value);
            chevron(Rr - 9 * s - bw);
          } else if constexpr (std::is_same_v<K, TextField>) {
            frame();
            p.text(L + 9 * s, T, h, 12 * s, 400, false, st.text, k.text);
          } else if constexpr (std::is_same_v<K, ColourButton>) {
            // The selection ring reaches 2 * s beyond the box on each side, with the corner radius
            // enlarged by the same amount to stay parallel to the button's corners.
            if (spec.on)
              p.rect(std::nullopt, std::pair{pal.focus, 2 * s}, L - 2 * s, T - 2 * s, Rr + 2 * s,
                     B + 2 * s, r4 + 2 * s);
            const Rgba border = hovered ? pal.text : st.border;
            p.rect(k.colour, std::pair{border, bw}, L, T, Rr, B, r4);
            // Joined to a reset button, the right half must have square corners. A square
            // rectangle is laid over that half, then a borderless strip 2 * bw wide hides the
            // border line this leaves in the middle. The strip stops bw short of top and bottom to
            // spare the outer border.
            if (next && std::holds_alternative<ResetButton>(next->kind)) {
              p.rect(k.colour, std::pair{border, bw}, std::round(cx), T, Rr, B, 0);
              p.rect(k.colour, std::nullopt, std::round(cx) - bw, T + bw, std::round(cx) + bw,
                     B - bw, 0);
            }
          } else if constexpr (std::is_same_v<K, StepDown> || std::is_same_v<K, StepUp>) {
            constexpr bool down = std::is_same_v<K, StepDown>;
            // The shared outline is already filled with pal.control, so a fill is needed only when
            // the state differs from it.
            if (!(st.fill == pal.control)) {
              const double radius = std::max(r4 - bw, 0.0);
              // A rounded rectangle first, then a square one over the half facing the value,
              // leaves only the outer corners rounded. The reduced radius follows the inside of
              // the border.
              if (down) {
                p.rect(st.fill, std::nullopt, L + bw, T + bw, Rr, B - bw, radius);
                p.rect(st.fill, std::nullopt, cx, T + bw, Rr, B - bw, 0);
              } else {
                p.rect(st.fill, std::nullopt, L, T + bw, Rr - bw, B - bw, radius);
                p.rect(st.fill, std::nullopt, L, T + bw, cx, B - bw, 0);
              }
            }
            // The divider goes on the edge next to the value, after the fill, which would
            // otherwise hide it.
            if (down) {
              p.rect(pal.control_border, std::nullopt, Rr - bw, T, Rr, B, 0);
            } else {
              p.rect(pal.control_border, std::nullopt, L, T, L + bw, B, 0);
            }
            const Rgba glyph = !spec.enabled ? pal.disabled_text
                               : hovered     ? pal.active_text
                                             : pal.step_glyph;
            p.text(cx, T, h, 14 * s, 700, true, glyph, down ? "−" : "+");
          } else if constexpr (std::is_same_v<K, StepValue>) {
            // Only the text is painted, always in the normal colour; the value has no disabled or
            // hover look.
            p.text(cx, T, h, 12 * s, 400, true, pal.text, k.value);
          } else if constexpr (std::is_same_v<K, IconToggle>) {
            frame();
            const double n = R(14, s);
            p.image(k.icon, static_cast<std::uint32_t>(n), st.text, std::round(cx - n / 2),
                    std::round(cy - n / 2));
          } else if constexpr (std::is_same_v<K, Segment>) {
            const bool builtin = p.builtin();
            std::optional<Rgba> fill;
            // Being on wins over hover. When no case applies, fill stays empty and the run's own
            // background shows through.
            if (spec.on) {
              fill = run_disabled && builtin ? mix(pal.control, 0.75f, pal.segment, 0.25f)
                                             : pal.segment;
            } else if (hovered) {
              fill = pal.hover;
            } else if (builtin && spec.is_none) {
              fill = hex_colour(0xFAFAFA);
            }
            if (fill) {
              // Only the two ends of the run step in by bw to spare the outline. Inner edges are
              // filled right up to the neighbour, and the divider is painted over them afterwards.
              const double x0 = L + (run_first ? bw : 0), x1 = Rr - (run_last ? bw : 0);
              const double radius = run_first || run_last ? std::max(r4 - bw, 0.0) : 0;
              p.rect(*fill, std::nullopt, x0, T + bw, x1, B - bw, radius);
              // The radius rounds all four corners, so an end segment has its inner half squared
              // by a second rectangle. A segment that is both first and last keeps its round
              // corners and needs no patch.
              if (run_first != run_last) {
                if (run_first) {
                  p.rect(*fill, std::nullopt, cx, T + bw, x1, B - bw, 0);
                } else {
                  p.rect(*fill, std::nullopt, x0, T + bw, cx, B - bw, 0);
                }
              }
            }
            // Each divider belongs to the segment on its left, so the last segment paints none and
            // leaves its right edge to the outline. A leading is_none segment gets a divider twice
            // as wide with the fixed colours.
            if (!run_last) {
              if (builtin && run_first && spec.is_none) {
                p.rect(hex_colour(0x999999), std::nullopt, Rr - 2 * bw, T, Rr, B, 0);
              } else {
                const Rgba line = run_disabled && builtin
                                      ? mix(pal.control, 0.75f, pal.control_border, 0.25f)
                                      : pal.control_border;
                p.rect(line, std::nullopt, Rr - bw, T, Rr, B, 0);
              }
            }
            Rgba ink = pal.icon;
            // Tested before the single disabled case: a run disabled as a whole fades its icons,
            // while one disabled segment among enabled ones takes the disabled text colour.
            // Swapping the tests would lose the fade.
            if (run_disabled && builtin) {
              ink = spec.on ? mix(pal.control, 0.75f, pal.segment_ink, 0.25f)
                            : with_alpha(pal.icon, 0.25f);
            } else if (!spec.enabled) {
              ink = pal.disabled_text;
            } else if (spec.on) {
              ink = pal.segment_ink;
            } else if (hovered) {
              ink = builtin ? (spec.is_none ? hex_colour(0x888888) : pal.icon) : pal.active_text;
            } else if (builtin && spec.is_none) {
              ink = hex_colour(0x888888);
            }
            p.icon_centred(k.icon, segment_icon_height(k.icon), ink, cx, cy);
          } else if constexpr (std::is_same_v<K, ResetButton>) {
            const Rgba fill = hovered        ? pal.hover
                              : spec.enabled ? pal.control
                              : p.builtin()  ? pal.hover
                                             : pal.disabled;
            // The mirror of the colour button's join: a rounded button, a square left half over
            // it, then a borderless patch that removes the line left at the middle. All three need
            // the same fill, or the seam shows.
            p.rect(fill, std::pair{st.border, bw}, L, T, Rr, B, r4);
            p.rect(fill, std::pair{st.border, bw}, L, T, std::round(cx), B, 0);
            p.rect(fill, std::nullopt, L + bw, T + bw, std::round(cx) + bw, B - bw, 0);
            const Rgba ink = spec.enabled  ? pal.icon
                             : p.builtin() ? with_alpha(pal.icon, 0.6f)
                                           : pal.disabled_text;
            p.icon_centred(icons::Icon::of(icons::IconKind::Reset), 16, ink, cx, cy);
          } else if constexpr (std::is_same_v<K, ChartTypeDropdown>) {
            frame();
            // Centred on the whole box without reserving room for the chevron, which sits closer
            // to the edge here, 5 * s instead of 9 * s.
            p.icon_centred(k.icon, 20, disabled_off ? pal.disabled_text : pal.icon, cx, cy);
            chevron(Rr - 5 * s - bw);
          } else if constexpr (std::is_same_v<K, LineStyleDropdown>) {
            frame();
            const double n = R(16, s);
            const double x = std::round(L + 9 * s);
            // The label starts after the width really drawn, so pictures of different proportions
            // keep the same gap.
            const double w =
                p.image(k.icon, static_cast<std::uint32_t>(n),
                        disabled_off ? pal.disabled_text : pal.text, x, std::round(cy - n / 2));
            const Rgba label = disabled_off ? pal.disabled_text : p.builtin() ? pal.note : st.text;
            p.text(x + w + R(6, s), T, h, 10 * s, 400, false, label, k.label);
            // Covers the end of a long label so that it does not run under the chevron. It has to
            // come after the label and before the chevron, and it leaves the border uncovered.
            p.rect(st.fill, std::nullopt, Rr - 12 * s, T + bw, Rr - bw, B - bw, 0);
            chevron(Rr - 9 * s - bw);
          } else if constexpr (std::is_same_v<K, Exponent>) {
            p.text(L, T, h, 11 * s, 400, false, pal.label, "× 10");
            // Only the last R(50, s) pixels are the field; the rest of the box holds the fixed
            // text, which is why the common frame is not used.
            p.rect(st.fill, std::pair{st.border, bw}, Rr - R(50, s), T, Rr, B, r4);
            p.text(((Rr - R(50, s) + 9 * s) + (Rr - 10 * s)) / 2, T, h, 12 * s, 400, true, st.text,
                   k.text);
            chevron(Rr - 5 * s - bw);
          } else if constexpr (std::is_same_v<K, Checkbox>) {
            const double n = R(16, s), x = std::round(cx - n / 2), y = std::round(cy - n / 2);
            // The checked look ignores both hover and disabled; only the empty box changes its
            // border with them.
            if (spec.on) {
              p.rect(pal.focus, std::pair{pal.focus, bw}, x, y, x + n, y + n, 2 * s);
              p.text(x + n / 2, y, n, 11 * s, 700, true, Rgba{1, 1, 1, 1}, "✓");
            } else {
              const Rgba border = hovered         ? pal.text
                                  : !spec.enabled ? pal.disabled_border
                                                  : pal.label;
              p.rect(pal.control, std::pair{border, bw}, x, y, x + n, y + n, 2 * s);
            }
          } else if constexpr (std::is_same_v<K, IconsDropdown>) {
            const Rgba fill = hovered ? pal.hover : !spec.enabled ? pal.disabled : pal.control;
            p.rect(fill, std::pair{st.border, bw}, L, T, Rr, B, r4);
            const Rgba ink = disabled_off ? pal.disabled_text : pal.icon;
            double x = L + 9 * s;
            const auto n = static_cast<std::uint32_t>(R(16, s));
            for (const icons::Icon& icon : k.icons) {
              p.image(icon, n, ink, std::round(x), std::round(cy - n / 2.0));
              // The running position keeps its fraction and only the drawn position is rounded, so
              // rounding errors don't build up along the row. An icon of aspect 1.5 advances x by
              // 26 at s = 1.
              x += icon.aspect() * 16 * s + 2 * s;
            }
            if (!k.label.empty()) {
              // After the icons x already includes a gap of 2 * s, so the label starts 6 * s past
              // the last one.
              const double lx = k.icons.empty() ? L + 13 * s : x + 4 * s;
              p.text(lx, T, h, 12 * s, 400, false, disabled_off ? pal.disabled_text : pal.text,
                     k.label);
            }
            if (k.chevron)
              p.text(Rr - 13 * s, T, h, 8 * s, 400, true,
                     disabled_off ? pal.disabled_text : pal.chevron, "▼");
          } else if constexpr (std::is_same_v<K, Swatch> || std::is_same_v<K, SwatchSlot>) {
            std::optional<Rgba> colour;
            if constexpr (std::is_same_v<K, Swatch>) {
              colour = k.colour;
            } else {
              colour = k.colour;
            }
            const bool builtin = p.builtin();
            // With the fixed colours hovering enlarges the disc by 8 percent, from 13 to 14.04 in
            // a box 26 wide, so it reaches slightly beyond its box.
            const double r = (Rr - L) / 2 * (hovered && builtin ? 1.08 : 1);
            const double e = spec.on ? 2 * s : bw;
            Rgba outer = spec.on ? pal.focus : pal.control_border;
            if (builtin)
              outer = spec.on   ? hex_colour(0x6366F1)
                      : !colour ? hex_colour(0xD1D5DB)
                                : hex_colour(0xE5E7EB);
            const auto disc = [&](Rgba c, double radius) {
              p.rect(c, std::nullopt, cx - radius, cy - radius, cx + radius, cy + radius, radius);
            };
            // Three discs from large to small make a ring, a gap in the card colour and the colour
            // itself. At s = 1 with r = 13 and e = 1 the radii are 14, 13 and 11. Without a colour
            // the innermost disc gives way to a plus sign.
            disc(outer, r + e);
            disc(pal.card, r);
            if (colour) {
              disc(*colour, r - 2 * s);
            } else {
              p.text(cx, T, h, 15 * s, 400, true, builtin ? hex_colour(0x6B7280) : pal.text, "+");
            }
          } else if constexpr (std::is_same_v<K, SizeStep>) {
            const bool builtin = p.builtin();
            const Rgba outline = builtin ? hex_colour(0xE5E7EB) : pal.control_border;
            // The smaller step paints the outline and background for the pair, reaching to the
            // next box, so the larger step must come right after it.
            if (k.smaller && next) {
              const Rect other = box(i + 1);
              p.rect(pal.control, std::pair{outline, bw}, L, T, other.x1, other.y1, 8 * s);
            }
            if (hovered) {
              const Rgba fill = builtin ? hex_colour(0xF3F4F6) : pal.hover;
              const double radius = std::max(8 * s - bw, 0.0);
              if (k.smaller) {
                p.rect(fill, std::nullopt, L + bw, T + bw, Rr, B - bw, radius);
                p.rect(fill, std::nullopt, cx, T + bw, Rr, B - bw, 0);
              } else {
                p.rect(fill, std::nullopt, L, T + bw, Rr - bw, B - bw, radius);
                p.rect(fill, std::nullopt, L, T + bw, cx, B - bw, 0);
              }
            }
            // The larger step paints the divider between the two, after any hover fill, including
            // the one its neighbour extended to this edge.
            if (!k.smaller) p.rect(outline, std::nullopt, L, T, L + bw, B, 0);
          } else {
            static_assert(std::is_same_v<K, Slider>);
            const double th = std::max(R(4, s), 2.0), ty = std::round(cy - th / 2), len = R(100, s),
                         d = R(16, s);
            // Kept at 1 or more, which avoids dividing by zero when both limits are equal.
            const double span =
                k.maximum - k.minimum > 1 ? static_cast<double>(k.maximum - k.minimum) : 1.0;
            // std::clamp requires its lower bound not to exceed the upper one, so the limits are
            // put in order first.
            const double v = static_cast<double>(std::clamp(k.value, std::min(k.minimum, k.maximum),
                                                            std::max(k.minimum, k.maximum)));
            const double f = std::clamp((v - static_cast<double>(k.minimum)) / span, 0.0, 1.0);
            // The thumb's centre travels over the track less one thumb width, so the thumb stays
            // within the track's ends. With limits 0 and 200, value 50, a length of 100 and d =
            // 16, f is 0.25 and px is L + 8 + 84 * 0.25 = L + 29.
            const double px = L + d / 2 + (len - d) * f;
            Rgba track = pal.control_border, inner = pal.control,
                 thumb = spec.enabled ? pal.focus : pal.disabled_text;
            if (p.builtin()) {
              if (spec.enabled) {
                track = hex_colour(0xB2B2B2);
                inner = hex_colour(0xEFEFEF);
                thumb = spec.on   ? hex_colour(0x005A9E)
                        : hovered ? hex_colour(0x106EBE)
                                  : hex_colour(0x0078D4);
              } else {
                track = pal.disabled_border;
                inner = pal.disabled;
                thumb = pal.disabled_text;
              }
            }
            p.rect(track, std::nullopt, L, ty, L + len, ty + th, th / 2);
            // At most a quarter of the thickness, so the inner strip keeps at least half of it: a
            // track 2 pixels thick gets an edge of 0.5 and an inside of 1.
            const double e = std::min(bw, th / 4);
            p.rect(inner, std::nullopt, L + e, ty + e, L + len - e, ty + th - e,
                   std::max(th / 2 - e, 0.0));
            // The filled part ends at the thumb's centre, and the thumb is painted next to cover
            // that end.
            p.rect(thumb, std::nullopt, L, ty, px, ty + th, th / 2);
            p.rect(thumb, std::nullopt, px - d / 2, cy - d / 2, px + d / 2, cy + d / 2, d / 2);
            p.text(L + 108 * s, T, h, 11 * s, 400, false,
                   spec.enabled ? pal.label : pal.disabled_text, std::to_string(k.value));
          }
        },
        spec.kind);
  }

  // The size step captions held back earlier, now above their backgrounds.
  for (const TextItem& t : layout.texts) {
    if (in_step(t)) text_item(t);
  }
  if (focus_box != kNone) {
    const Rect b = box(focus_box);
    const double t = std::max(R(2, s), 1.0);
    // Swatches are drawn as discs, so their ring takes half the box width as its radius; other
    // controls get the common corner radius.
    const bool round = std::holds_alternative<Swatch>(specs[focus_box]->kind) ||
                       std::holds_alternative<SwatchSlot>(specs[focus_box]->kind);
    p.rect(std::nullopt, std::pair{pal.focus, t}, b.x0 + t / 2, b.y0 + t / 2, b.x1 - t / 2,
           b.y1 - t / 2, round ? (b.x1 - b.x0) / 2 : r4);
  }
  return out;
}

}  // namespace plv_pptx_ui::kit::controls
