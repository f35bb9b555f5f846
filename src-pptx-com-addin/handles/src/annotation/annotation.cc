/*
 * Turns pointer movement over arrow annotations into document writes. A drag is built from the
 * values at the press, updates only its own state in on_move, which reports whether that state
 * changed, and lets on_up return writes for what differs from the start. The offset drags clamp a
 * pixel shift to a range fixed when the drag is built. The other drags pick an entry from a list
 * fixed at the same time, through one shared nearest search that closest_position extends with
 * rules for outer snap positions.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "plv_pptx_handles/annotation.h"
#include "plv_pptx_handles/readout.h"

namespace plv_pptx_handles::annotation {
namespace {

double whole(uint64_t n) { return static_cast<double>(n); }

// The index of the entry nearest by `distance` (the first of equally near
// ones); none for no entries.
template <typename Distance>
std::optional<std::size_t> nearest(std::size_t count, Distance distance) {
  std::optional<std::size_t> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    const double d = distance(i);
    // The first entry is taken whatever its distance, so a list with entries yields an index; the
    // strict comparison keeps the earlier of two equally near ones.
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace

OffsetDrag OffsetDrag::difference_connector(const std::string& key, const Connector& c, bool horizontal,
                                            double limit, double offset, double press) {
  OffsetDrag d;
  d.path = "annotations.differenceArrows." + key + ".horizontalYOffset";
  d.origin = c.base;
  const double small = std::min(c.reference_a, c.reference_b);
  const double large = std::max(c.reference_a, c.reference_b);
  // The connector stays 10 pixels clear of both bars and the plot's edges.
  if (horizontal != c.smaller_side) {
    d.lo = large + 10;
    d.hi = limit - 10;
  } else {
    d.lo = 10;
    d.hi = small - 10;
  }
  d.start = d.offset = offset;
  d.press = press;
  return d;
}

OffsetDrag OffsetDrag::cagr_end(const std::string& key, bool is_end, bool horizontal, double anchor, double width,
                                double offset, double press) {
  OffsetDrag d;
  d.path = "annotations.cagrs." + key + (is_end ? ".endYOffset" : ".startYOffset");
  d.origin = anchor;
  // The end may pass its anchor by up to 50 pixels on one side and run to 10 pixels from the
  // plot's edge on the other. Which side is which swaps with the orientation.
  if (horizontal) {
    d.lo = anchor - 50;
    d.hi = width - 10;
  } else {
    d.lo = 10;
    d.hi = anchor + 50;
  }
  d.start = d.offset = offset;
  d.press = press;
  d.shows_readout = true;
  return d;
}

bool OffsetDrag::on_move(double c) {
  moved = true;
  // The offset is computed from the press, not from the previous move, so clamping leaves no drift
  // when the pointer comes back. The bounds apply to origin plus offset: with origin 100, start
  // 20, a pointer 40 past the press and hi 150, the wished 160 becomes 150 and the offset 50.
  double next = start + (c - press);
  if (origin + next > hi) next = hi - origin;
  // An empty range leaves the lower bound.
  if (origin + next < lo) next = lo - origin;
  const bool changed = next != offset;
  offset = next;
  return changed;
}

Writes OffsetDrag::on_up() const {
  // A drag that returns to its starting offset writes nothing.
  if (moved && offset != start) return {Write::number(path, offset)};
  return {};
}

std::optional<std::string> OffsetDrag::readout() const {
  if (!shows_readout) return std::nullopt;
  return "Offset " + readout::signed_whole(offset) + " px";
}

CagrBothDrag::CagrBothDrag(std::string k, bool horizontal, double sa, double ea, double width, double so, double eo,
                           double p)
    : key(std::move(k)), start_anchor(sa), end_anchor(ea), start_offset(so), end_offset(eo), press(p) {
  // Here the lower bound is shared and taken from the smaller anchor, while in the vertical case
  // each end has its own upper bound.
  if (horizontal) {
    lo = std::min(sa, ea) - 50;
    start_hi = end_hi = width - 10;
  } else {
    lo = 10;
    start_hi = sa + 50;
    end_hi = ea + 50;
  }
}

bool CagrBothDrag::on_move(double c) {
  moved = true;
  double d = c - press;
  const double s = start_anchor + start_offset + d;
  const double e = end_anchor + end_offset + d;
  // One shift serves both ends, so their distance is kept and the tighter bound decides. On a
  // vertical chart with anchors 100 and 60, no offsets and a pull of -70, the ends would reach 30
  // and -10; the second is below 10, so both move by only -50.
  if (s < lo) d = std::max(d, lo - start_anchor - start_offset);
  if (e < lo) d = std::max(d, lo - end_anchor - end_offset);
  if (s > start_hi) d = std::min(d, start_hi - start_anchor - start_offset);
  if (e > end_hi) d = std::min(d, end_hi - end_anchor - end_offset);
  const bool changed = d != shift;
  shift = d;
  return changed;
}

Writes CagrBothDrag::on_up() const {
  if (!moved || shift == 0) return {};
  return {Write::number("annotations.cagrs." + key + ".startYOffset", start_offset + shift),
          Write::number("annotations.cagrs." + key + ".endYOffset", end_offset + shift)};
}

std::string CagrBothDrag::readout() const { return "Moved " + readout::signed_whole(shift) + " px"; }

ArrowEndDrag::ArrowEndDrag(bool diff, std::string k, uint8_t e, std::array<ArrowEnd, 2> two,
                           std::vector<ColumnAnchor> list, bool h)
    : start_ends(two), ends(two), key(std::move(k)), anchors(std::move(list)), is_difference(diff), end(e ? 1 : 0),
      horizontal(h) {}

bool ArrowEndDrag::on_move(double x, double y) {
  // Only the coordinate along the category direction counts, so the pointer's distance from the
  // bar in the value direction has no influence.
  const double c = horizontal ? y : x;
  const auto best = nearest(anchors.size(), [&](std::size_t i) {
    return std::abs((horizontal ? anchors[i].y : anchors[i].x) - c);
  });
  if (!best) return false;
  const ArrowEnd previous = ends[end];
  ends[end] = anchors[*best].end;
  return !(ends[end] == previous);
}

Writes ArrowEndDrag::on_up() const {
  const std::string prefix = std::string(is_difference ? "annotations.differenceArrows." : "annotations.cagrs.") + key;
  Writes out;
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string name = i == 0 ? "start" : "end";
    // Column and series are compared separately, so only the changed member is written. Moving the
    // end from column 2, series 1 to the whole of column 4 writes 4 to "end" and null to
    // "endSeries".
    if (ends[i].column != start_ends[i].column) out.push_back(Write::number(prefix + "." + name, whole(ends[i].column)));
    if (ends[i].series != start_ends[i].series) {
      const std::string path = prefix + "." + name + "Series";
      out.push_back(ends[i].series ? Write::number(path, whole(*ends[i].series)) : Write::null(path));
    }
  }
  return out;
}

SnapDrag SnapDrag::difference_label(const std::string& key, std::optional<uint64_t> index, double from, double to) {
  SnapDrag d;
  d.path = "annotations.differenceArrows." + key + ".labelPositionIndex";
  // Seven evenly spaced positions, both ends included: from 0 to 60 they stand at 0, 10, 20 and so
  // on up to 60. As all are inner, closest_position falls through to the plain nearest search.
  for (int k = 0; k <= 6; ++k) d.positions.push_back({from + ((to - from) * k) / 6, SnapKind::inner});
  d.start = d.current = index;
  return d;
}

SnapDrag SnapDrag::spine(const std::string& key, std::vector<SnapPosition> positions, uint64_t index) {
  SnapDrag d;
  d.path = "annotations.levelArrows." + key + ".verticalLinePositionIndex";
  d.positions = std::move(positions);
  d.start = d.current = index;
  return d;
}

std::vector<SnapPosition> spine_positions(const std::vector<double>& values) {
  std::vector<SnapPosition> out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    SnapKind kind = SnapKind::inner;
    if (i == 0) {
      kind = SnapKind::before;
    } else if (i + 1 == values.size()) {
      kind = SnapKind::after;
    }
    out.push_back({values[i], kind});
  }
  return out;
}

std::optional<std::size_t> closest_position(const std::vector<SnapPosition>& positions, double c) {
  const auto nearest_any = [&] {
    return nearest(positions.size(), [&](std::size_t i) { return std::abs(positions[i].value - c); });
  };
  std::optional<double> min, max;
  for (const auto& p : positions) {
    if (p.kind != SnapKind::inner) continue;
    min = min ? std::min(*min, p.value) : p.value;
    max = max ? std::max(*max, p.value) : p.value;
  }
  // Without an inner position there is no midpoint to measure from, so plain distance decides.
  if (!min) return nearest_any();
  // The outer positions win only past the midpoint to the nearest inner one.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i].kind != SnapKind::after) continue;
    // With before at 0, inner positions at 100 and 200, and after at 260, the last wins from 230
    // on and the first up to 50. Exactly at 230 the plain search would pick the earlier inner
    // entry instead.
    if (c >= (*max + positions[i].value) / 2) return i;
    break;
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i].kind != SnapKind::before) continue;
    if (c <= (*min + positions[i].value) / 2) return i;
    break;
  }
  return nearest_any();
}

bool SnapDrag::on_move(double c) {
  moved = true;
  const auto i = closest_position(positions, c);
  if (!i) return false;
  const auto previous = current;
  current = *i;
  return previous != current;
}

Writes SnapDrag::on_up() const {
  // With no stored index at the start, whichever position the move chose is written, since there
  // is nothing to compare it with.
  if (current && moved && (!start || *current != *start)) return {Write::number(path, whole(*current))};
  return {};
}

LevelAnchorDrag::LevelAnchorDrag(std::string k, uint8_t e, std::array<LevelEnd, 2> two,
                                 const std::vector<LevelAnchor>& anchors)
    : key(std::move(k)), start_ends(two), ends(two), end(e ? 1 : 0) {
  // The two ends of an arrow never land on the same anchor.
  const LevelEnd& other = two[1 - end];
  for (const auto& a : anchors) {
    if (!(a.end == other)) candidates.push_back(a);
  }
}

bool LevelAnchorDrag::on_move(double x, double y) {
  const auto best =
      nearest(candidates.size(), [&](std::size_t i) { return std::hypot(candidates[i].x - x, candidates[i].y - y); });
  if (!best) return false;
  const LevelEnd previous = ends[end];
  ends[end] = candidates[*best].end;
  return !(ends[end] == previous);
}

Writes LevelAnchorDrag::on_up() const {
  Writes out;
  for (std::size_t i = 0; i < 2; ++i) {
    // The comparison covers the kind of anchor as well as its members, so switching between a data
    // point and a level line counts as a change.
    if (ends[i] == start_ends[i]) continue;
    const std::string at = "annotations.levelArrows." + key + ".anchorPoints." + std::to_string(i) + ".";
    if (const auto* point = std::get_if<LevelPoint>(&ends[i])) {
      // The two anchor kinds use different members under the same path, so members of the old kind
      // are nulled to keep the stored anchor from mixing both. An end that was already a data
      // point has no line members to clear.
      if (std::holds_alternative<LevelLinePosition>(start_ends[i])) {
        for (const char* m : {"kind", "lineId", "positionIndex", "type"}) out.push_back(Write::null(at + m));
      }
      out.push_back(Write::number(at + "columnIndex", whole(point->column_index)));
      out.push_back(Write::number(at + "seriesIndex", whole(point->series_index)));
    } else {
      const auto& line = std::get<LevelLinePosition>(ends[i]);
      out.push_back(Write::text(at + "kind", "levelLine"));
      out.push_back(Write::text(at + "lineId", line.line_id));
      out.push_back(Write::number(at + "positionIndex", whole(line.position_index)));
      out.push_back(Write::text(at + "type", "levelLine"));
      out.push_back(Write::null(at + "columnIndex"));
      out.push_back(Write::null(at + "seriesIndex"));
    }
  }
  return out;
}

}  // namespace plv_pptx_handles::annotation
