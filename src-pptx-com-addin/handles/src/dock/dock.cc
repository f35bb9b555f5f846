/*
 * Moves a chart element between twelve docking slots along the chart's edges and free placement. A
 * drag starts from a State, passes a short dead zone, then on each move updates the fractions,
 * slot and orientation in `current`, which on_up compares with `initial` to decide on the writes.
 * Fractions are relative to the room inside the frame's margins, so 0 and 1 are the margin lines
 * and not the chart's edges. Zones carry a thin area for entering a slot and a larger one for
 * staying in it.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "plv_pptx_handles/dock.h"

namespace plv_pptx_handles::dock {
namespace {

// Slot numbers index this table and the names go into the document, so the order must match the
// zone indices built in zones(): bottom, top, left, right.
constexpr std::array<std::string_view, 13> kNames = {
    "bottomLeft", "bottomCenter", "bottomRight", "topLeft",   "topCenter",   "topRight", "leftTop",
    "leftCenter", "leftBottom",   "rightTop",    "rightCenter", "rightBottom", "free"};

bool contains(const plv_pptx_scene::Rect& r, double x, double y) {
  return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

double room_x(const Frame& f) { return f.width - f.left - f.right; }
double room_y(const Frame& f) { return f.height - f.top - f.bottom; }

std::pair<double, double> fractions_of(const Frame& f, double x, double y) {
  const double rx = room_x(f), ry = room_y(f);
  // A frame with no room gives 0 instead of dividing by zero.
  return {rx > 0 ? (x - f.left) / rx : 0, ry > 0 ? (y - f.top) / ry : 0};
}

bool slot_changed(uint8_t p, uint8_t s) { return (p == kFree) != (s == kFree) || (p != kFree && p != s); }

}  // namespace

// With W = 640 each horizontal strip is (640 - 40) / 3 = 200 wide and they start at x 20, 220 and
// 420. The hover strips are 20 thick; the sticky areas add the element's own height or width, so a
// docked element does not flicker out of its slot.
std::vector<Zone> zones(double W, double H, double top_row, double width, double height) {
  const double w3 = (W - 40) / 3;
  const double h3 = std::max(H - 40, 0.0) / 3;
  std::vector<Zone> out(12);
  for (int k = 0; k < 3; ++k) {
    const double x = 20 + k * w3, y = 20 + k * h3;
    out[0 + k] = {{x, H - 20, w3, 20}, {x, H - 20 - height, w3, height + 20}, uint8_t(0 + k)};
    out[3 + k] = {{x, top_row, w3, 20}, {x, top_row, w3, height + 20}, uint8_t(3 + k)};
    out[6 + k] = {{0, y, 20, h3}, {0, y, width + 20, h3}, uint8_t(6 + k)};
    out[9 + k] = {{W - 20, y, 20, h3}, {W - 20 - width, y, width + 20, h3}, uint8_t(9 + k)};
  }
  return out;
}

std::string_view name(uint8_t slot) { return kNames[std::min<uint8_t>(slot, kFree)]; }

uint8_t Dock::parse(std::string_view n) {
  for (uint8_t i = 0; i < kFree; ++i) {
    if (kNames[i] == n) return i;
  }
  return kFree;
}

uint8_t hovered_zone(const std::vector<Zone>& zs, uint8_t current, double x, double y) {
  std::optional<uint8_t> found;
  for (const auto& z : zs) {
    // There is no early exit: where areas overlap, the zone later in the list wins.
    if (contains(z.index == current ? z.sticky : z.hover, x, y)) found = z.index;
  }
  if (found) return *found;
  if (current != kFree) {
    for (const auto& z : zs) {
      if (z.index != current) continue;
      // The 12 pixel margin around the current slot counts only after no zone matched, so it never
      // keeps the element from entering another slot.
      const plv_pptx_scene::Rect grown{z.sticky.x - 12, z.sticky.y - 12, z.sticky.w + 24,
                                       z.sticky.h + 24};
      if (contains(grown, x, y)) return current;
    }
  }
  return kFree;
}

uint8_t hovered(const std::vector<Zone>& zs, uint8_t current, double x, double y, double W, double H) {
  const uint8_t s = hovered_zone(zs, current, x, y);
  if (s != kFree) return s;
  // Written as a negation so that NaN coordinates count as inside and end up free.
  if (!(x < 0 || y < 0 || x > W || y > H)) return kFree;
  // Outside the chart the nearest slot catches the element.
  uint8_t best = kFree;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const auto& z : zs) {
    const double d = std::hypot(z.hover.x + z.hover.w / 2 - x, z.hover.y + z.hover.h / 2 - y);
    if (d < best_distance) {
      best = z.index;
      best_distance = d;
    }
  }
  return best;
}

DockDrag::DockDrag(std::string p, State start, const Frame& frame, double origin_x, double origin_y, double x, double y)
    : grab_x(x - origin_x), grab_y(y - origin_y), path(std::move(p)), initial(start), current(start) {
  // Taken from the given origin, so that undocking continues from that point and not from the
  // fractions stored in the start state.
  std::tie(start_fx, start_fy) = fractions_of(frame, origin_x, origin_y);
}

std::optional<Outcome> DockDrag::begin_move(const Frame& frame) {
  // The counter stops at its maximum, because wrapping to zero would bring the dead zone back in
  // the middle of a drag.
  if (moves < std::numeric_limits<uint32_t>::max()) ++moves;
  // The first four moves are a dead zone.
  if (moves < 5) return kIgnored;
  moved = true;
  // Runs once per drag, at the first real move of an element that began docked. It happens before
  // the room check, so the state is undocked even when kNoRoom is returned.
  if (initial.slot != kFree && !undocked) {
    current.fx = start_fx;
    current.fy = start_fy;
    current.slot = kFree;
    undocked = true;
  }
  if (!(room_x(frame) > 0) || !(room_y(frame) > 0)) return kNoRoom;
  return std::nullopt;
}

// Both rooms must be positive, which the callers check first. With width 500 and margins of 50 the
// room is 400, so fx runs from -0.125 (origin at 0) to 1.125 (origin at 500).
void DockDrag::follow(const Frame& f, double x, double y) {
  const double rx = room_x(f), ry = room_y(f);
  // The origin stays between 0 and W (and 0 and H).
  current.fx = std::clamp((x - grab_x - f.left) / rx, -f.left / rx, (f.right + rx) / rx);
  current.fy = std::clamp((y - grab_y - f.top) / ry, -f.top / ry, (f.bottom + ry) / ry);
}

Outcome DockDrag::on_move(const Frame& frame, const std::vector<Zone>& zs, double x, double y) {
  if (auto early = begin_move(frame)) return *early;
  follow(frame, x, y);
  const uint8_t p = current.slot;
  const uint8_t s = hovered(zs, p, x, y, frame.width, frame.height);
  current.slot = s;
  // Slots below 6 are the bottom and top ones. A free element keeps the orientation it had last.
  if (s != kFree) current.horizontal = s < 6;
  return slot_changed(p, s) ? kSlotChanged : kMoved;
}

Outcome DockDrag::on_move_over_slide(const Frame& frame, const std::vector<Zone>& zs, const OverSlide& over_slide,
                                     double x, double y) {
  if (auto early = begin_move(frame)) return *early;
  const uint8_t p = current.slot;
  // Uses hovered_zone and not hovered, so leaving the chart frees the element instead of catching
  // it in the nearest slot.
  const uint8_t s = hovered_zone(zs, p, x, y);
  if (s != kFree) {
    current.slot = s;
    current.horizontal = s < 6;
    return p != s ? kSlotChanged : kMoved;
  }
  current.slot = kFree;
  std::pair<double, double> origin{x - grab_x, y - grab_y};
  if (over_slide) origin = over_slide(origin.first, origin.second);
  // Outside the chart the fractions leave 0..1 unlimited.
  std::tie(current.fx, current.fy) = fractions_of(frame, origin.first, origin.second);
  return p != kFree ? kSlotChanged : kMoved;
}

// Recomputes the fractions for another frame with the same pointer; slot and move count stay as
// they are.
void DockDrag::reproject(const Frame& frame, double x, double y) {
  if (!moved || !(room_x(frame) > 0) || !(room_y(frame) > 0)) return;
  follow(frame, x, y);
}

std::pair<double, double> DockDrag::free_origin(const Frame& f) const {
  return {f.left + current.fx * room_x(f), f.top + current.fy * room_y(f)};
}

Writes DockDrag::on_up() const {
  if (!moved) return {};
  const bool changed = current.fx != initial.fx || current.fy != initial.fy ||
                       current.horizontal != initial.horizontal || slot_changed(initial.slot, current.slot);
  // Fractions count too: an element that returns to its first slot is still written if they
  // differ.
  if (!changed) return {};
  return {Write::number(path + ".x", current.fx), Write::number(path + ".y", current.fy),
          Write::text(path + ".position", std::string(name(current.slot))),
          Write::text(path + ".orientation", current.horizontal ? "horizontal" : "vertical")};
}

}  // namespace plv_pptx_handles::dock
