/*
 * Places and draws a context menu. Placement measures the items, gives each a row offset and
 * height, and fits the menu into the screen, optionally clear of a given box. Drawing then turns
 * that placement into paint operations, so it needs the same items and scale that were used to
 * place them. Rows that do not fit are left out of the drawing, and a scroll thumb shows which
 * part is visible.
 */
#include "plv_pptx_ui/kit/context.h"

#include <algorithm>
#include <cmath>

#include "kit/kit_ops.h"

namespace plv_pptx_ui::kit::context {
namespace {

using controls::R;
using menu::ItemKind;

// The comparisons are strict, so rectangles that merely touch do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x1 > b.x0 && a.y1 > b.y0 && b.x1 > a.x0 && b.y1 > a.y0;
}

}  // namespace

Placed place(const std::vector<Item>& items, const Rect& screen, const Measure& measure, double x,
             double y, double s) {
  Placed out;
  // The divider is at least one unit thick, even at a scale where it would round to zero.
  const double t = std::max(R(1, s), 1.0), m = R(5, s), P = R(6, s);
  double offset = 0, w = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    double h = 0;
    switch (item.kind) {
      case ItemKind::Plain:
        // A row's height includes the divider below it, which the last item lacks: at scale 1 a
        // text row takes 26, or 25 at the end.
        h = (item.icon ? R(32, s) : R(25, s)) + (i + 1 < items.size() ? t : 0);
        w = std::max(w, measure(item.label, 500, 14 * s) + (item.icon ? R(34, s) : 0));
        break;
      case ItemKind::Header: {
        // A header further down gets 4 extra units above its band; drawing leaves the same strip
        // free.
        h = i == 0 ? R(21, s) : R(21, s) + R(4, s);
        const std::string up = controls::upper(item.label);
        // The label is measured in upper case, as it is drawn, plus the letter spacing of 0.8 per
        // character.
        w = std::max(w, measure(up, 600, 10 * s) + 0.8 * s * static_cast<double>(char_count(up)));
        break;
      }
      case ItemKind::Separator:
        h = R(12, s) + t;
        break;
    }
    out.rows.push_back({offset, h});
    offset += h;
  }
  const double W = std::ceil(2 * R(6, s) + 2 * R(12, s) + w);
  const double H = std::min(2 * P + offset, screen.y1 - screen.y0 - 2 * m);
  // Flips above the pointer when the menu would run off the bottom: with y 700, height 200 and a
  // lower limit of 795 the top becomes 500. The clamp after it keeps the top on screen if there is
  // no room above either.
  double top = y + H > screen.y1 - m ? y - H : y;
  top = std::max(top, screen.y0 + m);
  double left = x + W > screen.x1 - m ? x - W : x;
  left = std::max(left, screen.x0 + m);
  // The extra 0.5 absorbs fractions. At scale 1 a menu cut to height 100 has a budget of 88.5,
  // enough for three rows of 26.
  const double budget = H - 2 * P + 0.5;
  std::size_t visible = 0;
  while (visible < out.rows.size() && out.rows[visible].first + out.rows[visible].second <= budget)
    ++visible;
  // At least one row counts as visible, even on a very low screen or with no items; drawing limits
  // the range to the real item count.
  out.visible = std::max<std::size_t>(visible, 1);
  out.rect = {left, top, left + W, top + H};
  out.first = 0;
  out.pitch = 0;
  out.inset = P;
  out.above = top < y;
  return out;
}

// Keeps the normal placement if it is already clear of the box. Otherwise the first candidate that
// lies on screen and clear of the box wins; if none does, the menu stays where it was and
// overlaps.
Placed place_avoiding(const std::vector<Item>& items, const Rect& screen,
                      const std::optional<Rect>& avoid, const Measure& measure, double x, double y,
                      double s) {
  Placed out = place(items, screen, measure, x, y, s);
  if (!avoid || !overlaps(out.rect, *avoid)) return out;
  const Rect& box = *avoid;
  const double m = R(5, s), g = R(6, s);
  const double L = screen.x0 + m, T = screen.y0 + m, Rt = screen.x1 - m, B = screen.y1 - m;
  const double W = out.rect.x1 - out.rect.x0, H = out.rect.y1 - out.rect.y0;
  // Pulls the old position inside the margins first, so a candidate moves along one axis and stays
  // near the pointer on the other.
  const double kept_left = std::max(std::min(out.rect.x0, Rt - W), L);
  const double kept_top = std::max(std::min(out.rect.y0, B - H), T);
  const std::pair<double, double> candidates[] = {
      {kept_left, box.y1 + g},      // below the box
      {box.x1 + g, kept_top},       // right of it
      {box.x0 - g - W, kept_top},   // left of it
      {kept_left, box.y0 - g - H},  // above it
  };
  for (const auto& [left, top] : candidates) {
    const Rect r{left, top, left + W, top + H};
    const bool inside = r.x0 >= L - 0.5 && r.y0 >= T - 0.5 && r.x1 <= Rt + 0.5 && r.y1 <= B + 0.5;
    if (inside && !overlaps(r, box)) {
      out.rect = r;
      out.above = top < y;
      return out;
    }
  }
  return out;
}

std::vector<paint::Op> ops(const std::vector<Item>& items, const Placed& placed,
                           std::optional<std::size_t> hover, const tokens::Palette& pal, double s) {
  std::vector<paint::Op> out;
  const double t = std::max(R(1, s), 1.0), P = R(6, s);
  const Rect& r = placed.rect;
  // The soft shadow is twelve faint rectangles, each one unit larger than the last and shifted
  // down by 6. They overlap most near the card, so the darkness fades outwards. They must come
  // before the card, which covers their middle.
  if (pal.shadow) {
    for (int k = 1; k <= 12; ++k) {
      out.emplace_back(round_rect(paint::Rgba{0, 0, 0, 0.018333f}, std::nullopt, r.x0 - k * s,
                                  r.y0 - k * s + 6 * s, r.x1 + k * s, r.y1 + k * s + 6 * s,
                                  8 * s + k * s));
    }
  }
  out.emplace_back(round_rect(pal.card, std::pair{pal.ctx_ring, t}, r.x0, r.y0, r.x1, r.y1, 8 * s));
  const double left = r.x0 + P, right = r.x1 - P;
  const std::size_t end =
      std::min({items.size(), placed.rows.size(), placed.first + placed.visible});
  for (std::size_t i = placed.first; i < end; ++i) {
    const Item& item = items[i];
    // Offsets are taken relative to the first visible row, so that row starts right below the
    // padding however far the menu is scrolled.
    const double top = r.y0 + P + placed.rows[i].first - placed.rows[placed.first].first;
    const double bottom = top + placed.rows[i].second;
    const bool last = i + 1 == items.size();
    switch (item.kind) {
      case ItemKind::Header: {
        const double band = i == 0 ? top : top + R(4, s);
        out.emplace_back(round_rect(pal.ctx_header, std::nullopt, left, band, right, bottom, 0));
        out.emplace_back(
            paint::SpacedText{text_op(left + R(12, s), band + R(6, s), R(12, s), 10 * s, 600, false,
                                      pal.ctx_header_text, controls::upper(item.label)),
                              static_cast<float>(0.8 * s)});
        break;
      }
      case ItemKind::Separator:
        out.emplace_back(round_rect(pal.ctx_separator, std::nullopt, left, top + R(6, s), right,
                                    top + R(6, s) + t, 0));
        break;
      case ItemKind::Plain: {
        // Leaves the divider strip out of the row's fill, so the hover colour does not run under
        // it.
        const double b = last ? bottom : bottom - t;
        paint::Rgba ink = pal.ctx_text;
        // Disabled is tested before hover, so a disabled item gets no highlight.
        if (!item.enabled) {
          ink = pal.disabled_text;
        } else if (hover == i) {
          out.emplace_back(round_rect(pal.ctx_hover, std::nullopt, left, top, right, b, 0));
          out.emplace_back(round_rect(pal.ctx_bar, std::nullopt, left, top, left + R(2, s), b, 0));
          ink = pal.shadow ? pal.ctx_text : pal.active_text;
        }
        double x = left + R(12, s);
        if (item.icon) {
          const double h = R(24, s);
          push_image(out, *item.icon, static_cast<std::uint32_t>(h), ink, x,
                     std::round((top + b) / 2 - h / 2));
          x += R(34, s);
        }
        out.emplace_back(text_op(x, top, b - top, 14 * s, 500, false, ink,
                                 (item.checked ? "✓ " : "") + item.label));
        if (!last)
          out.emplace_back(round_rect(pal.item_line, std::nullopt, left, b, right, b + t, 0));
        break;
      }
    }
  }
  if (placed.visible < items.size() && !items.empty()) {
    const double track0 = r.y0 + R(8, s), track1 = r.y1 - R(8, s);
    const double n = static_cast<double>(items.size());
    // The thumb is proportional to item counts, not row heights: with 10 items, 4 visible and the
    // first at index 3, it spans 30% to 70% of the track.
    const double y0 = track0 + (track1 - track0) * static_cast<double>(placed.first) / n;
    const double y1 =
        track0 + (track1 - track0) * static_cast<double>(placed.first + placed.visible) / n;
    const double x0 = r.x1 - R(10, s) + R(3, s), x1 = r.x1 - R(3, s);
    out.emplace_back(round_rect(pal.thumb, std::nullopt, x0, y0, x1, y1, (x1 - x0) / 2));
  }
  return out;
}

}  // namespace plv_pptx_ui::kit::context
