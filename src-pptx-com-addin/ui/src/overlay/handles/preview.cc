// What a running drag shows: the document as it would leave it, two layouts
// a bar-gap drag interpolates between, and a legend's place over the slide.
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_ui/overlay/handles/active.h"
#include "plv_pptx_ui/overlay/handles/paths.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui::overlay_handles {

using overlay_geom::Placed;
using plv_json::Value;

namespace {

// "prefix" then an unsigned whole number with an optional "+".
bool indexed(std::string_view path, std::string_view prefix) {
  // The whole remainder must parse as an index, so a path with further parts after the number does
  // not match.
  return path.starts_with(prefix) && plv_pptx_ui_model::path::parse_index(path.substr(prefix.size())).has_value();
}

bool level_label_index(std::string_view path) {
  constexpr std::string_view kHead = "annotations.levelLines.", kTail = ".labelPositionIndex";
  // The head ends and the tail begins with a dot, so "annotations.levelLines.labelPositionIndex"
  // satisfies both tests by sharing one. The size test refuses that overlap as well as an empty
  // id.
  if (!path.starts_with(kHead) || !path.ends_with(kTail) || path.size() <= kHead.size() + kTail.size()) return false;
  const std::string_view middle = path.substr(kHead.size(), path.size() - kHead.size() - kTail.size());
  return middle.find('.') == std::string_view::npos;
}

}  // namespace

// Returns whether the value was written. A path that matches one of the specific families is
// settled there, and a refusal by that family is final with no later attempt.
bool apply_write(Value& document, const std::string& path, const Value& value) {
  // The families whose values are checked as the chart session stores them
  // come first, so a preview never shows what the commit would refuse.
  if (overlay_spacing::split_path(path))
    return overlay_spacing::put_spacing(document, path, value).ok();
  if (indexed(path, "pie.explode.")) return overlay_pie::put_explode(document, path, value).ok();
  if (level_label_index(path)) return overlay_level::put_label_index(document, path, value).ok();
  if (indexed(path, "pie.labels.overrides."))
    return overlay_pie::put_label_override(document, path, value).ok();
  if (path == "scatter.diameter") return overlay_scatter::put_diameter(document, value).ok();
  // The general setter is tried only where get_path already yields something. If it fails, control
  // goes on to the narrower writers below.
  if (plv_pptx_engine::chart::get_path(document, path) &&
      plv_pptx_engine::chart::set_path(document, path, value).ok()) {
    return true;
  }
  if (is_dock_path(path)) return put_dock(document, path, value).ok();
  if (is_bound_path(path)) return put_bound(document, path, value).ok();
  if (is_annotation_path(path)) return put_annotation(document, path, value).ok();
  // Last resort without a path test of its own, because put_label_placement refuses paths it does
  // not know.
  return put_label_placement(document, path, value).ok();
}

Value Active::preview(const Value& document) const {
  // A region drag builds its own preview and does not go through writes().
  if (const auto* r = std::get_if<active::Region>(&drag)) return r->drag.preview(document);
  Value copy = document;
  // The result is not checked, so a refused write does not keep the later ones from being shown.
  for (const auto& [path, value] : writes()) apply_write(copy, path, value);
  return copy;
}

// ---- Linear gap preview ----------------------------------------------------

std::optional<double> column_edge(const std::vector<Placed>& placed, std::uint32_t category, std::uint8_t edge) {
  // Edges are 0 left, 1 right, 2 top and otherwise bottom. The outermost value over the category's
  // segments wins: tops at 10 and 40 give 10. Without a segment in the category the result is
  // empty.
  std::optional<double> out;
  for (const auto& p : placed) {
    if (p.kind != plv_pptx_scene::ElementKind::Segment || p.category != category) continue;
    const double v = edge == 0 ? p.bounds.x : edge == 1 ? p.bounds.x + p.bounds.w : edge == 2 ? p.bounds.y
                                                                                             : p.bounds.y + p.bounds.h;
    out = !out ? v : (edge == 0 || edge == 2) ? std::min(*out, v) : std::max(*out, v);
  }
  return out;
}

std::optional<double> slope_between(const std::vector<Placed>& low, const std::vector<Placed>& high,
                                    std::uint32_t category, std::uint8_t edge) {
  const auto e0 = column_edge(low, category, edge), e1 = column_edge(high, category, edge);
  if (!e0 || !e1) return std::nullopt;
  // 0.85 is the gap range between the two layouts that make builds. An edge moving from 20 to 71
  // gives 51 / 0.75 / 0.85 = 80; the sign is dropped.
  const double slope = std::abs((*e1 - *e0) / 0.75 / 0.85);
  // An edge that does not move with the gap has no usable slope. The negated comparison refuses
  // NaN too.
  if (!std::isfinite(slope) || !(slope > 1e-9)) return std::nullopt;
  return slope;
}

namespace {

// Order counts: between and the check in make pair elements by position, so ids and kinds must
// line up one to one.
bool same_shape(const std::vector<Placed>& a, const std::vector<Placed>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Placed& p, const Placed& q) { return p.id == q.id && p.kind == q.kind; });
}

// Everything but the bounds comes from the low layout. A t outside 0 to 1 extrapolates.
std::vector<Placed> between(const std::vector<Placed>& low, const std::vector<Placed>& high, double t) {
  const std::size_t n = std::min(low.size(), high.size());
  std::vector<Placed> out(low.begin(), low.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto &f = low[i].bounds, &g = high[i].bounds;
    out[i].bounds = {f.x + (g.x - f.x) * t, f.y + (g.y - f.y) * t, f.w + (g.w - f.w) * t, f.h + (g.h - f.h) * t};
  }
  return out;
}

}  // namespace

// Lays the chart out at gaps 0 and 0.85 and accepts straight-line interpolation only if a third
// layout in between agrees with it. The current placement must be the layout at the given gap,
// since it may serve as that third one.
std::optional<LinearPreview> LinearPreview::make(const std::vector<Placed>& current, const Value& document, double gap,
                                                 const PlaceFn& layout) {
  const auto at = [&](double padding) -> std::optional<std::vector<Placed>> {
    Value copy = document;
    if (!plv_pptx_engine::chart::set_path(copy, "bar.padding", Value(padding)).ok())
      return std::nullopt;
    return layout(copy);
  };
  auto low = at(0), high = at(0.85);
  if (!low || !high || !same_shape(*low, *high) || !same_shape(current, *low)) return std::nullopt;
  double check = 0.425;
  std::optional<std::vector<Placed>> check_layout;
  // A gap near either end would nearly repeat an end layout and prove little, so the current
  // layout is used only between 0.05 and 0.80. A gap of 0.02 costs one more layout at 0.425,
  // halfway.
  if (gap > 0.05 && 0.85 - gap > 0.05) {
    check = gap;
    check_layout = current;
  } else {
    check_layout = at(0.425);
    if (!check_layout) return std::nullopt;
  }
  const auto guess = between(*low, *high, check / 0.85);
  const std::size_t n = std::min(guess.size(), check_layout->size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto &a = guess[i], &b = (*check_layout)[i];
    // One element off by more than 0.01 in position or size rejects the whole preview.
    if (a.id != b.id || std::abs(a.bounds.x - b.bounds.x) > 0.01 || std::abs(a.bounds.y - b.bounds.y) > 0.01 ||
        std::abs(a.bounds.w - b.bounds.w) > 0.01 || std::abs(a.bounds.h - b.bounds.h) > 0.01) {
      return std::nullopt;
    }
  }
  return LinearPreview{std::move(*low), std::move(*high), 0, 0.85};
}

std::vector<Placed> LinearPreview::at(double gap) const {
  // With the limits set by make, a gap of 0.17 gives 0.17 / 0.85 = 0.2 of the way.
  return between(low, high, (gap - low_value) / (high_value - low_value));
}

std::optional<double> LinearPreview::edge_slope(std::uint32_t category, std::uint8_t edge) const {
  return slope_between(low, high, category, edge);
}

// ---- Legends over the slide ------------------------------------------------

std::pair<double, double> OverSlide::place(std::vector<overlay_snap::Guide>& guides_out, double x, double y) const {
  // Chart coordinates become slide coordinates for snapping and clamping, then are turned back on
  // return. With origin_x 100, x 40 becomes 130, and an unsnapped 130 returns as 40.
  const double cx = origin_x + 0.75 * x, cy = origin_y + 0.75 * y;
  auto snapped = overlay_snap::snap_move(Rect{cx, cy, legend_w, legend_h}, snap, rects, true, true);
  guides_out = std::move(snapped.guides);
  // A legend larger than the slide sticks to its top-left corner.
  const double px = std::max(std::min(cx + snapped.dx, slide_w - legend_w), 0.0);
  const double py = std::max(std::min(cy + snapped.dy, slide_h - legend_h), 0.0);
  return {(px - origin_x) / 0.75, (py - origin_y) / 0.75};
}

DragWriteList OverSlide::outside_writes(std::string_view key, std::uint8_t position, double free_x,
                                        double free_y) const {
  const double left = free_x * 0.75 + origin_x, top = free_y * 0.75 + origin_y;
  // over_slide puts the chart frame first in rects, and this relies on it.
  const Rect frame = rects.empty() ? Rect{left, top, 0, 0} : rects.front();
  // Only a free legend can be outside, and it is as soon as one side passes the frame by more than
  // 0.01. In a frame from 100 to 300, a legend 50 wide at left 260 ends at 310 and is outside.
  const bool outside = position == plv_pptx_handles::dock::kFree &&
                       !(left >= frame.x - 0.01 && top >= frame.y - 0.01 &&
                         left + legend_w <= frame.x + frame.w + 0.01 && top + legend_h <= frame.y + frame.h + 0.01);
  DragWriteList out;
  const std::string k(key);
  // Written in both cases, so that dragging a legend back in resets the flag to false. The slide
  // position is added only when outside.
  out.emplace_back(k + ".outsideChart", Value(outside));
  if (outside) {
    out.emplace_back(k + ".slideLeft", Value(left));
    out.emplace_back(k + ".slideTop", Value(top));
  }
  return out;
}

void Active::over_slide(const Rect& frame, const std::vector<Rect>& others, overlay_snap::SnapParams snap,
                        double origin_x, double origin_y, double slide_w, double slide_h) {
  auto* d = std::get_if<active::Dock>(&drag);
  if (!d) return;
  const LegendSetup& s = d->setup;
  OverSlide o;
  o.snap = std::move(snap);
  // The frame must stay first for outside_writes. The second rectangle is the area inside the
  // chart margins, and other shapes follow as further snap targets.
  o.rects.push_back(frame);
  o.rects.push_back(Rect{frame.x + 0.75 * s.margin_left, frame.y + 0.75 * s.margin_top,
                         0.75 * (s.chart_width - s.margin_left - s.margin_right),
                         0.75 * (s.chart_height - s.margin_top - s.margin_bottom)});
  o.rects.insert(o.rects.end(), others.begin(), others.end());
  o.origin_x = origin_x;
  o.origin_y = origin_y;
  o.slide_w = slide_w;
  o.slide_h = slide_h;
  o.legend_w = 0.75 * s.block_width;
  o.legend_h = 0.75 * s.block_height;
  d->over = std::move(o);
}

// Refits a running legend drag to a new chart frame. The setup is updated before either branch, so
// later reads see the new size even when the drag itself does not move.
void Active::reproject_legend(const plv_pptx_handles::dock::Frame& g, double x, double y) {
  auto* d = std::get_if<active::Dock>(&drag);
  if (!d) return;
  LegendSetup& s = d->setup;
  s.chart_width = g.width;
  s.chart_height = g.height;
  s.margin_left = g.left;
  s.margin_right = g.right;
  s.margin_top = g.top;
  s.margin_bottom = g.bottom;
  if (!d->over) {
    d->drag.reproject(g, x, y);
    return;
  }
  const bool free = d->drag.current.slot == plv_pptx_handles::dock::kFree;
  std::vector<overlay_snap::Guide> guides;
  if (d->drag.moved && free) {
    const double room_w = g.width - g.left - g.right, room_h = g.height - g.top - g.bottom;
    // The room is a divisor below; with none left, the previous fractions stay.
    if (room_w > 0 && room_h > 0) {
      // Subtracting the grab offset gives the legend's corner instead of the pointer position.
      const auto [px, py] = d->over->place(guides, x - d->drag.grab_x, y - d->drag.grab_y);
      d->drag.current.fx = (px - g.left) / room_w;
      d->drag.current.fy = (py - g.top) / room_h;
    }
  }
  // A free legend that has not moved gets an empty list here, which clears guides from before.
  if (free) d->over->guides = std::move(guides);
}

}  // namespace plv_pptx_ui::overlay_handles
