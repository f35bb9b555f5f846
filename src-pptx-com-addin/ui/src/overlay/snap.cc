/*
 * Pulls a frame that is being moved or resized onto nearby positions and describes the guide lines
 * that show why. targets collects the candidate positions along one axis, and Best picks the
 * nearest within the tolerance. snap_move applies this to a whole frame and falls back to the
 * grid, while snap_resize runs axis for the width and the height and then reconciles the two.
 * dashes turns a resulting guide into small rectangles. Throughout, axis 0 is x and axis 1 is y.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_ui/overlay/snap.h"

namespace plv_pptx_ui::overlay_snap {

namespace {

// A guide is never drawn longer than any overlay view can be; beyond this a
// mapping of absurd coordinates would ask for billions of dashes.
constexpr double kMaxDashLength = 1 << 20;

double start_of(const Rect& r, int axis) { return axis == 0 ? r.x : r.y; }
double extent_of(const Rect& r, int axis) { return axis == 0 ? r.w : r.h; }
double end_of(const Rect& r, int axis) { return start_of(r, axis) + extent_of(r, axis); }

// A usable grid spacing: positive and finite, else none.
std::optional<double> usable(const std::optional<double>& grid) {
  if (grid && std::isfinite(*grid) && *grid > 0) return grid;
  return std::nullopt;
}

// The shared search: the earliest of the nearest candidates within the
// tolerance; a later one must be nearer by more than rounding noise.
struct Best {
  std::optional<std::size_t> index;
  double distance = 0;
  // The position of the frame's own edge that matched, not of the target; callers subtract it from
  // the target to get the movement.
  double edge = 0;
  bool end_edge = false;

  void offer(std::size_t i, double pos, double at, double tolerance, bool is_end) {
    const double d = std::abs(pos - at);
    // Negated so that a NaN distance or tolerance is refused.
    if (!(d <= tolerance)) return;
    // The order of the offers decides ties, so the order of the passes and of the target list
    // matters to callers.
    if (!index || d < distance - 1e-9) {
      index = i;
      distance = d;
      edge = at;
      end_edge = is_end;
    }
  }
};

// A handle on the middle of a side changes one dimension only; the other axis must not snap.
bool moves_axis(Corner corner, int axis) {
  return axis == 0 ? !overlay_resize::keeps_width(corner) : !overlay_resize::keeps_height(corner);
}

double slide_extent(const SnapParams& p, int axis) { return axis == 0 ? p.slide_w : p.slide_h; }

}  // namespace

// Lists the slide's start, middle and end first, then the same three for each rectangle, then the
// equal-spacing positions. Best keeps the earliest of equal candidates, so this order gives the
// slide priority over charts, and charts over spacing.
std::vector<SnapTarget> targets(const std::vector<Rect>& rects, int axis, double slide_w, double slide_h,
                                double moving_extent) {
  std::vector<SnapTarget> out;
  const double extent = axis == 0 ? slide_w : slide_h;
  // A slide extent of zero or less offers no slide targets.
  if (extent > 0) {
    out.push_back({std::nullopt, 0, Anchor::Any});
    out.push_back({std::nullopt, extent / 2, Anchor::Any});
    out.push_back({std::nullopt, extent, Anchor::Any});
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    out.push_back({i, start_of(r, axis), Anchor::Any});
    out.push_back({i, start_of(r, axis) + extent_of(r, axis) / 2, Anchor::Any});
    out.push_back({i, end_of(r, axis), Anchor::Any});
  }
  const int other = 1 - axis;
  for (std::size_t j = 0; j < rects.size(); ++j) {
    for (std::size_t k = 0; k < rects.size(); ++k) {
      if (j == k) continue;
      const Rect& a = rects[j];
      const Rect& b = rects[k];
      const double gap = start_of(b, axis) - end_of(a, axis);
      // Pairs that overlap, touch or lie within 0.5 of each other have no spacing worth repeating.
      // This also makes a the one before b.
      if (!(gap > 0.5)) continue;
      // The two must overlap along the other axis, so that they stand side by side; merely sharing
      // an edge does not count.
      if (!(start_of(a, other) < end_of(b, other) && start_of(b, other) < end_of(a, other))) continue;
      // These three repeat the gap before a and after b, or centre the frame between them. With a
      // from 100 to 200, b from 240 to 300 and a moving extent of 50, the starts are 10 and 340
      // and the centre is 220.
      out.push_back({j, start_of(a, axis) - gap - moving_extent, Anchor::Start});
      out.push_back({k, end_of(b, axis) + gap, Anchor::Start});
      out.push_back({k, (end_of(a, axis) + start_of(b, axis)) / 2, Anchor::Centre});
    }
  }
  return out;
}

// The grid is laid out from the middle of the slide, not from its edge. With start 103, grid 10
// and extent 960, the nearest line is 480 - 380 = 100, so the correction is -3. The grid must not
// be zero, which usable ensures for the callers here.
double grid_correction(double start, double grid, double extent) {
  const double half = extent / 2;
  return half + grid * std::round((start - half) / grid) - start;
}

// Returns the correction to add to the frame, not a new frame. The axes are handled independently,
// so one may meet a target while the other goes to the grid. An axis that is not allowed is
// skipped entirely.
MoveSnap snap_move(const Rect& frame, const SnapParams& params, const std::vector<Rect>& rects, bool allow_x,
                   bool allow_y) {
  MoveSnap out;
  const auto grid = usable(params.grid);
  for (int ax = 0; ax < 2; ++ax) {
    if (!(ax == 0 ? allow_x : allow_y)) continue;
    double& correction = ax == 0 ? out.dx : out.dy;
    const double start = start_of(frame, ax);
    const double extent = extent_of(frame, ax);
    if (params.snap_on) {
      const auto list = targets(rects, ax, params.slide_w, params.slide_h, extent);
      Best best;
      const std::pair<double, Anchor> passes[] = {
          {start, Anchor::Start}, {start + extent / 2, Anchor::Centre}, {start + extent, Anchor::End}};
      // Start, centre and end are tried in that order, so on a tie the start edge wins. A spacing
      // target is compared only with the part of the frame it was computed for.
      for (const auto& [edge, anchor] : passes) {
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (list[i].anchor == anchor || list[i].anchor == Anchor::Any) {
            best.offer(i, list[i].pos, edge, params.tolerance, false);
          }
        }
      }
      if (best.index) {
        const SnapTarget& t = list[*best.index];
        correction = t.pos - best.edge;
        const int other = 1 - ax;
        double lo = std::min(start_of(frame, other), end_of(frame, other));
        double hi = std::max(start_of(frame, other), end_of(frame, other));
        // A guide for a chart spans the frame and that chart; one for the slide spans the frame
        // and the full slide.
        if (t.chart) {
          if (*t.chart < rects.size()) {
            const Rect& r = rects[*t.chart];
            lo = std::min({lo, start_of(r, other), end_of(r, other)});
            hi = std::max({hi, start_of(r, other), end_of(r, other)});
          }
        } else {
          const double ext = slide_extent(params, other);
          lo = std::min({lo, 0.0, ext});
          hi = std::max({hi, 0.0, ext});
        }
        out.guides.push_back({ax, t.pos, lo, hi});
        // A matched target rules out the grid for this axis; otherwise the two corrections would
        // compete.
        continue;
      }
    }
    correction = grid ? grid_correction(start, *grid, slide_extent(params, ax)) : 0;
  }
  return out;
}

// Snaps one dimension of a resize and reports the new size. In the result, kind equals the axis
// when an edge met a target and 2 when the size matched a chart or the grid, which draw no guide.
// snap_resize reads 3 as not snapped.
AxisSnap axis(const Rect& frame, Corner corner, bool centred, int ax, const SnapParams& params,
              const std::vector<Rect>& rects) {
  AxisSnap out;
  out.size = extent_of(frame, ax);
  if (!moves_axis(corner, ax)) return out;
  const double size = extent_of(frame, ax);
  // A centred resize moves both edges, so shifting one by 3 changes the size by 6.
  const double factor = centred ? 2 : 1;
  const bool start_moves = ax == 0 ? overlay_resize::moves_left(corner) : overlay_resize::moves_top(corner);
  // (edge position, whether it is the end edge), in trial order.
  std::vector<std::pair<double, bool>> edges;
  if (centred) {
    edges = {{start_of(frame, ax), false}, {end_of(frame, ax), true}};
  } else if (start_moves) {
    edges = {{start_of(frame, ax), false}};
  } else {
    edges = {{end_of(frame, ax), true}};
  }
  const int other = 1 - ax;

  bool matched = false;
  if (params.snap_on) {
    const auto list = targets(rects, ax, params.slide_w, params.slide_h, size);
    Best best;
    for (const auto& [edge, is_end] : edges) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        // Spacing targets place a frame as a whole and are passed over here, where a single edge
        // moves.
        if (list[i].anchor == Anchor::Any) best.offer(i, list[i].pos, edge, params.tolerance, is_end);
      }
    }
    if (best.index) {
      const SnapTarget& t = list[*best.index];
      const double move = t.pos - best.edge;
      out.kind = ax;
      out.pos = t.pos;
      // Moving the end edge forwards enlarges the frame, while moving the start edge forwards
      // shrinks it.
      out.size = best.end_edge ? size + factor * move : size - factor * move;
      out.distance = std::abs(move);
      if (t.chart && *t.chart < rects.size()) {
        const Rect& r = rects[*t.chart];
        out.from = std::min(start_of(frame, other), start_of(r, other));
        out.to = std::max(end_of(frame, other), end_of(r, other));
      } else {
        out.from = std::min(start_of(frame, other), 0.0);
        out.to = std::max(end_of(frame, other), slide_extent(params, other));
      }
      matched = true;
    }
    std::optional<std::size_t> same;
    double same_diff = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const double diff = std::abs(extent_of(rects[i], ax) - size);
      if (!(diff <= params.tolerance)) continue;
      if (!same || diff < same_diff) {
        same = i;
        same_diff = diff;
      }
    }
    if (same) {
      // Converts the size difference into edge movement, so it can be compared with the distance
      // of the edge match above. On a tie the edge match stays.
      const double distance = same_diff / factor;
      if (!matched || distance < out.distance) {
        // Starting afresh discards the guide position and span of the edge match that just lost.
        out = AxisSnap{};
        out.kind = 2;
        out.size = extent_of(rects[*same], ax);
        out.distance = distance;
        matched = true;
      }
    }
  }
  if (matched) return out;

  if (const auto grid = usable(params.grid)) {
    const double extent = slide_extent(params, ax);
    double correction = grid_correction(edges[0].first, *grid, extent);
    bool is_end = edges[0].second;
    // With both edges moving, the one nearer its grid line decides; on a tie it is the start edge.
    if (edges.size() > 1) {
      const double c = grid_correction(edges[1].first, *grid, extent);
      if (std::abs(c) < std::abs(correction)) {
        correction = c;
        is_end = edges[1].second;
      }
    }
    out.kind = 2;
    out.pos = (is_end ? end_of(frame, ax) : start_of(frame, ax)) + correction;
    out.size = is_end ? size + factor * correction : size - factor * correction;
    out.distance = std::abs(correction);
  }
  return out;
}

std::pair<Rect, std::vector<Guide>> snap_resize(const Rect& start, Corner corner, bool keep_aspect, bool centred,
                                                const Rect& proposed, const SnapParams& params,
                                                const std::vector<Rect>& rects) {
  // With neither kind of snapping in effect the proposal is returned untouched, without the
  // minimum size being applied.
  if (!params.snap_on && !usable(params.grid)) return {proposed, {}};
  const AxisSnap sx = axis(proposed, corner, centred, 0, params, rects);
  const AxisSnap sy = axis(proposed, corner, centred, 1, params, rects);
  const bool snapped_x = sx.kind != 3;
  const bool snapped_y = sy.kind != 3;
  double w = snapped_x ? sx.size : proposed.w;
  double h = snapped_y ? sy.size : proposed.h;
  if (keep_aspect && overlay_resize::is_true_corner(corner) && proposed.w > 0 && proposed.h > 0 &&
      (snapped_x || snapped_y)) {
    // With the aspect kept, only one axis can lead and the other follows from the proposed ratio.
    // The one needing less movement leads, x on a tie. If a proposed 200 by 100 snaps to a width
    // of 210, the height becomes 105.
    const bool x_leads = snapped_x && (!snapped_y || sx.distance <= sy.distance);
    if (x_leads) {
      w = sx.size;
      h = proposed.h * sx.size / proposed.w;
    } else {
      h = sy.size;
      w = proposed.w * sy.size / proposed.h;
    }
  }
  // The minimum has to be applied before the position is derived, so that the fixed edge or centre
  // of the starting frame stays put.
  w = std::max(w, overlay_resize::kMinSize);
  h = std::max(h, overlay_resize::kMinSize);
  Rect frame{start.x, start.y, w, h};
  if (centred) {
    frame.x = start.x + (start.w - w) / 2;
    frame.y = start.y + (start.h - h) / 2;
  } else {
    if (overlay_resize::moves_left(corner)) frame.x = start.x + start.w - w;
    if (overlay_resize::moves_top(corner)) frame.y = start.y + start.h - h;
  }
  std::vector<Guide> guides;
  for (const AxisSnap* s : {&sx, &sy}) {
    if (s->kind != 0 && s->kind != 1) continue;
    const int other = 1 - s->kind;
    // The span was measured on the proposed frame, so it is widened to reach the final one.
    guides.push_back({s->kind, s->pos, std::min(s->from, start_of(frame, other)),
                      std::max(s->to, end_of(frame, other))});
  }
  return {frame, guides};
}

// Cuts a guide into rectangles of the given width, 4 long with gaps of 3, measured after the
// mapping. A mapped length of 20 gives 0 to 4, 7 to 11 and 14 to 18.
std::vector<Dash> dashes(const Guide& guide, const Mapping& mapping, float width) {
  std::vector<Dash> out;
  const bool horizontal = guide.axis == 1;
  const auto p0 = horizontal ? mapping(guide.from, guide.pos) : mapping(guide.pos, guide.from);
  const auto p1 = horizontal ? mapping(guide.to, guide.pos) : mapping(guide.pos, guide.to);
  const double length = std::min(horizontal ? p1.first - p0.first : p1.second - p0.second, kMaxDashLength);
  // A guide whose mapped end does not lie beyond its start gives no dashes.
  if (!(length > 0)) return out;
  const double half = static_cast<double>(width) / 2;
  for (double offset = 0; offset < length; offset += 7) {
    const double stop = std::min(offset + 4, length);
    if (horizontal) {
      out.push_back({static_cast<float>(p0.first + offset), static_cast<float>(p0.second - half),
                     static_cast<float>(p0.first + stop), static_cast<float>(p0.second + half)});
    } else {
      out.push_back({static_cast<float>(p0.first - half), static_cast<float>(p0.second + offset),
                     static_cast<float>(p0.first + half), static_cast<float>(p0.second + stop)});
    }
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_snap
