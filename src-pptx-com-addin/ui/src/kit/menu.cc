/*
 * Lays out a drop-down list next to its anchor, finds the row under a point and builds the
 * operations that paint it. place settles the side, the number of visible rows and the rectangle,
 * and its result is what Placed::at and ops work from. All three must get the same scale, and ops
 * the same items as place, because each derives row positions and columns again. The list has two
 * layouts: equal rows set by the pitch while rows is empty, or one stored offset and height per
 * item when headers or captions are present.
 */
#include "plv_pptx_ui/kit/menu.h"

#include <algorithm>
#include <cmath>

#include "kit/kit_ops.h"
#include "plv_pptx_ui/kit/controls.h"

namespace plv_pptx_ui::kit::menu {
namespace {

using controls::R;

// Never thinner than one unit, so borders and dividers do not vanish at small scales.
double hairline(double s) { return std::max(R(1, s), 1.0); }

// A single icon anywhere widens the leading column and raises the plain rows of the whole menu.
bool any_icon(const std::vector<Item>& items) {
  return std::any_of(items.begin(), items.end(), [](const Item& i) { return i.icon.has_value(); });
}

// The leading column: room for an icon, else for the widest swatch strip.
double leading(const std::vector<Item>& items, double s) {
  if (any_icon(items)) return R(28, s);
  std::size_t m = 0;
  for (const Item& i : items) m = std::max(m, i.swatches.size());
  // Needed as its own case: with no swatches the formula below would still give 12 × 0 − 2 + 6 =
  // 4.
  if (m == 0) return 0;
  const double k = static_cast<double>(m);
  // Each swatch takes 12, with 2 between neighbours and 6 after the strip: three swatches give 36
  // + 4 + 6 = 46 before scaling.
  return R(12 * k + 2 * (k - 1) + 6, s);
}

}  // namespace

Placed place(const std::vector<Item>& items, const Rect& anchor, const Rect& screen,
             const Measure& measure, double s) {
  Placed out;
  const double t = hairline(s), g = R(2, s);
  const bool icons_shown = any_icon(items);
  // The pitch is the row plus the divider below it.
  const double p = t + (icons_shown ? R(32, s) : R(28, s));
  out.pitch = p;
  out.inset = t;
  const bool own_heights = std::any_of(items.begin(), items.end(), [](const Item& i) {
    return i.kind == ItemKind::Header || i.caption.has_value();
  });
  if (own_heights) {
    double offset = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A header wins over a caption, and plain rows keep the height they have in the equal
      // layout.
      const double k = items[i].kind == ItemKind::Header ? 25.33
                       : items[i].caption                ? 27.67
                       : icons_shown                     ? 32
                                                         : 28;
      // Each stored height includes the divider under the row, except for the last row, which has
      // none. The offsets are running sums from the first item.
      const double h = t + R(k, s) - (i + 1 == items.size() ? t : 0);
      out.rows.push_back({offset, h});
      offset += h;
    }
  }
  // An empty menu is still laid out as one row, which also keeps the clamps below valid.
  const std::size_t n = std::max<std::size_t>(items.size(), 1);
  const double below = screen.y1 - anchor.y1 - g, above_room = anchor.y0 - g - screen.y0;
  std::size_t visible = 1;
  if (out.rows.empty()) {
    // Two borders, less the divider the last row does not have. With t = 1 and a pitch of 29, five
    // rows need 145 + 2 − 1 = 146.
    const double full = p * static_cast<double>(n) + 2 * t - t;
    const double N = std::min(full, above_room);
    // The list opens upwards only if it could show more there than fits below. For a full height
    // of 146 with 100 below, 300 above moves it up, while 80 above leaves it below, where it
    // scrolls.
    out.above = N > below;
    const double room = out.above ? above_room : below;
    // Solves the height formula for the row count: a room of 100 gives (1 + 100 − 2) / 29 = 3.4,
    // so 3 rows of 88 in total. At least one row shows even without room.
    const double fit = std::floor((t + room - 2 * t) / p);
    visible = static_cast<std::size_t>(std::clamp(fit, 1.0, static_cast<double>(n)));
  } else {
    double e = 0;
    for (std::size_t i = 0; i < std::min(out.rows.size(), n); ++i) e += out.rows[i].second;
    const double N = std::min(above_room, 2 * t + e);
    out.above = N > below;
    // The half unit of tolerance keeps a row whose fractional height passes the room by a trifle.
    const double budget = (out.above ? above_room : below) + 0.5;
    std::size_t count = 0;
    while (count < out.rows.size() &&
           2 * t + out.rows[count].first + out.rows[count].second <= budget)
      ++count;
    // Guarantees one visible row, even if the first one alone is too tall.
    visible = std::clamp<std::size_t>(count, 1, n);
  }
  out.visible = visible;
  double height = 0;
  if (out.rows.empty()) {
    height = p * static_cast<double>(visible) + 2 * t - t;
  } else {
    height = 2 * t;
    for (std::size_t i = 0; i < std::min(visible, out.rows.size()); ++i)
      height += out.rows[i].second;
  }
  const double top = out.above ? anchor.y0 - g - height : anchor.y1 + g;

  // Finds the widest content, using the same sizes and weights as ops; a change there has to be
  // repeated here or texts will not fit. Headers add 0.5 per character for their letter spacing.
  double w = 0;
  for (const Item& i : items) {
    if (i.kind == ItemKind::Header) {
      const std::string up = controls::upper(i.label);
      w = std::max(
          w, measure(up, 700, 10 * s) + 0.5 * s * static_cast<double>(char_count(up)) + 12 * s);
    } else if (i.caption) {
      const auto h = static_cast<std::uint32_t>(std::round(16 * s));
      w = std::max(w, R(6, s) + i.preview.width_at(h) + measure(*i.caption, 400, 10 * s));
    } else {
      w = std::max(w, measure(i.label, 400, 12 * s));
    }
  }
  const bool scrolls = visible < items.size();
  double width = std::ceil(w + leading(items, s) + 8 * s + 2 * t + (scrolls ? R(10, s) : 0));
  // The width is capped at 250 scaled, but the anchor's width wins over the cap, so the list is
  // never narrower than its anchor.
  width = std::max(std::min(width, R(250, s)), anchor.x1 - anchor.x0);
  // Moves the list left when it would pass the screen's right edge. The left edge is applied last
  // and wins if the list is wider than the screen.
  const double left = std::max(std::min(anchor.x0, screen.x1 - width), screen.x0);
  out.rect = {left, top, left + width, top + height};
  return out;
}

// Returns an index into the items, not into the visible rows. Headers and disabled items are
// returned too, so the caller has to tell them apart.
std::optional<std::size_t> Placed::at(double x, double y, double s) const {
  const double t = hairline(s);
  if (x < rect.x0 + inset || x >= rect.x1 - inset) return std::nullopt;
  const std::size_t count = rows.empty() ? first + visible : rows.size();
  for (std::size_t i = first; i < first + visible && i < count; ++i) {
    double top = 0, bottom = 0;
    if (!rows.empty()) {
      // Subtracting the offset of the first visible row moves the scrolled list up to the top
      // border.
      top = rect.y0 + inset + rows[i].first - rows[first].first;
      bottom = top + rows[i].second;
    } else {
      top = rect.y0 + t + pitch * static_cast<double>(i - first);
      bottom = top + pitch;
    }
    // The half-open test gives a shared edge to the lower row alone. A divider belongs to the row
    // above it.
    if (top <= y && y < bottom) return i;
  }
  return std::nullopt;
}

std::vector<paint::Op> ops(const std::vector<Item>& items, const Placed& placed,
                           std::optional<std::size_t> selected, std::optional<std::size_t> hover,
                           const tokens::Palette& pal, double s) {
  std::vector<paint::Op> out;
  const double t = hairline(s);
  const Rect& r = placed.rect;
  if (pal.shadow) {
    // The shadow is eight faint rectangles, each one step larger and all shifted down by 2. They
    // overlap to an opacity of about 0.07 near the list and thin out outwards. They must come
    // before the card, which covers their middle.
    for (int k = 1; k <= 8; ++k) {
      out.emplace_back(round_rect(paint::Rgba{0, 0, 0, 0.009375f}, std::nullopt, r.x0 - k * s,
                                  r.y0 - k * s + 2 * s, r.x1 + k * s, r.y1 + k * s + 2 * s,
                                  (4 + k) * s));
    }
  }
  out.emplace_back(round_rect(pal.card, std::pair{pal.border, t}, r.x0, r.y0, r.x1, r.y1, 4 * s));
  const bool scrolls = placed.visible < items.size();
  // Leaves the same strip for the scroll bar that place added to the width.
  const double left = r.x0 + t, right = r.x1 - t - (scrolls ? R(10, s) : 0);
  const double c = leading(items, s);
  const std::size_t last = std::min(items.size(), placed.first + placed.visible);
  for (std::size_t i = placed.first; i < last; ++i) {
    const Item& item = items[i];
    const bool own = !placed.rows.empty();
    double top = 0, bottom = 0;
    if (own) {
      top = r.y0 + placed.inset + placed.rows[i].first - placed.rows[placed.first].first;
      bottom = top + placed.rows[i].second;
    } else {
      top = r.y0 + t + placed.pitch * static_cast<double>(i - placed.first);
      bottom = top + placed.pitch - t;
    }
    const bool last_visible = i + 1 == last;
    // In the own-height layout bottom still includes the divider, so b takes it off to centre the
    // content; in the equal layout bottom already leaves it out.
    const double b = own && !last_visible ? bottom - t : bottom;
    if (item.kind == ItemKind::Header) {
      out.emplace_back(round_rect(pal.list_header, std::nullopt, left, top, right,
                                  last_visible ? bottom : bottom - t, 0));
      out.emplace_back(
          paint::SpacedText{text_op(left + 10 * s, top + R(8, s), 13.33 * s, 10 * s, 700, false,
                                    pal.list_header_text, controls::upper(item.label)),
                            static_cast<float>(0.5 * s)});
    } else {
      paint::Rgba ink = pal.text;
      // Disabled wins over hover, and hover over selection, for both the fill and the ink.
      if (!item.enabled) {
        out.emplace_back(round_rect(pal.disabled, std::nullopt, left, top, right, bottom, 0));
        ink = pal.disabled_text;
      } else if (hover == i) {
        out.emplace_back(round_rect(pal.hover, std::nullopt, left, top, right, bottom, 0));
        ink = pal.active_text;
      } else if (selected == i) {
        out.emplace_back(round_rect(pal.selected, std::nullopt, left, top, right, bottom, 0));
        ink = pal.selected_text;
      }
      // With high contrast the pictures take the row's ink on a lit row.
      const auto picture_ink = [&](paint::Rgba idle) {
        if (!item.enabled) return pal.disabled_text;
        if (!pal.shadow && hover == i) return pal.active_text;
        if (!pal.shadow && selected == i && hover != i) return pal.selected_text;
        return idle;
      };
      if (item.icon) {
        const double h = R(20, s);
        // Positions are rounded so the picture's pixels fall on whole pixels and are not blurred.
        push_image(out, *item.icon, static_cast<std::uint32_t>(h), picture_ink(pal.icon),
                   std::round(left + 4 * s), std::round((top + bottom) / 2 - h / 2));
      }
      if (item.caption) {
        const double h = std::round(16 * s);
        const double x = std::round(left + 4 * s);
        push_image(out, item.preview, static_cast<std::uint32_t>(h), picture_ink(pal.text), x,
                   std::round((top + b) / 2 - h / 2));
        // The caption starts after the preview's width and the same gap that place counted.
        const double tx = x + item.preview.width_at(static_cast<std::uint32_t>(h)) + R(6, s);
        out.emplace_back(text_op(tx, top, b - top, 10 * s, 400, false, pal.shadow ? pal.note : ink,
                                 *item.caption));
      } else {
        if (!item.swatches.empty())
          controls::swatch_strip(out, item.swatches, pal.border, left + 4 * s, (top + b) / 2, s);
        // The leading column shifts each label equally, so labels line up whether or not their own
        // row has an icon or swatches.
        paint::Text label =
            text_op(left + 4 * s + c, top, b - top, 12 * s, 400, false, ink, item.label);
        if (item.own_font) {
          // The label doubles as the name of the font it is drawn in.
          out.emplace_back(paint::FontText{std::move(label), item.label});
        } else {
          out.emplace_back(std::move(label));
        }
      }
    }
    if (!last_visible) {
      const double y = own ? bottom - t : bottom;
      // Drawn after the row's fill, which in the own-height layout reaches over the divider's
      // place.
      out.emplace_back(round_rect(pal.item_line, std::nullopt, left, y, right, y + t, 0));
    }
  }
  if (scrolls && !items.empty()) {
    const double track0 = r.y0 + t + R(3, s), track1 = r.y1 - t - R(3, s);
    const double n = static_cast<double>(items.size());
    // The thumb covers the visible share of the track: with 20 items, 5 visible and the first at
    // 10, it runs from 50% to 75%.
    const double y0 = track0 + (track1 - track0) * static_cast<double>(placed.first) / n;
    const double y1 =
        track0 + (track1 - track0) * static_cast<double>(placed.first + placed.visible) / n;
    const double x0 = r.x1 - t - R(10, s) + R(3, s), x1 = r.x1 - t - R(3, s);
    out.emplace_back(round_rect(pal.thumb, std::nullopt, x0, y0, x1, y1, (x1 - x0) / 2));
  }
  return out;
}

}  // namespace plv_pptx_ui::kit::menu
