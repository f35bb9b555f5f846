// Hand-placed labels stay where the user dropped them; the engine places the
// others around them, treating each fixed label as an obstacle of its own kind.
#include <cmath>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/label_placement/manual.h"

namespace plv_pptx_engine::label_placement {

namespace {

std::optional<double> finite_member(const plv_json::Value& object, const char* key) {
  const std::optional<double> v = document::number(document::member(object, key));
  // A NaN or infinite value counts as absent, so the offsets built from these members start from
  // finite numbers.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

ManualOffset manual_offset(const plv_json::Value& placement, double width, double height) {
  const std::optional<double> rx = finite_member(placement, "dxRatio");
  const std::optional<double> ry = finite_member(placement, "dyRatio");
  // Ratios win over absolute offsets, and one is enough: dxRatio 0.1 alone at width 400 gives (40,
  // 0). The absolute pair below needs both members; dx alone gives no offset, and the label is
  // placed automatically.
  if (rx || ry) return std::pair{rx ? *rx * width : 0.0, ry ? *ry * height : 0.0};
  const std::optional<double> dx = finite_member(placement, "dx");
  const std::optional<double> dy = finite_member(placement, "dy");
  if (dx && dy) return std::pair{*dx, *dy};
  return std::nullopt;
}

std::vector<State> layout_labels_with_manual(std::span<const Label> labels,
                                             std::span<const ManualOffset> offsets,
                                             std::span<const Obstacle> obstacles,
                                             const plv_pptx_scene::Edges& bounds,
                                             const Preset& preset, double frame_w, double frame_h) {
  std::vector<std::optional<State>> manual(labels.size());
  bool any = false;
  // `offsets` may be shorter than `labels`; labels past its end count as not hand-placed.
  for (std::size_t i = 0; i < labels.size() && i < offsets.size(); ++i) {
    if (!offsets[i]) continue;
    const Label& l = labels[i];
    const auto [dx, dy] = *offsets[i];
    State s;
    // The upper limit is applied last, so it wins when the label is wider than the frame: w 120 in
    // a frame of 100 gives x = 40, not 60.
    s.pos.x = std::fmin(std::fmax(l.anchor.x + dx, l.w / 2), frame_w - l.w / 2);
    s.pos.y = std::fmin(std::fmax(l.anchor.y + dy, l.h / 2), frame_h - l.h / 2);
    // box_offset is added after the clamp, so only the position is held to the frame; the box can
    // reach past it.
    s.box = {s.pos.x + l.box_offset.x - l.w / 2, s.pos.y + l.box_offset.y - l.h / 2,
             s.pos.x + l.box_offset.x + l.w / 2, s.pos.y + l.box_offset.y + l.h / 2};
    s.moved = true;
    manual[i] = s;
    any = true;
  }
  if (!any) return layout_labels(labels, obstacles, bounds, preset);

  std::vector<Obstacle> all(obstacles.begin(), obstacles.end());
  std::vector<Label> free;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (manual[i]) {
      // Fixed labels go after the caller's obstacles, keeping their slot and kind.
      all.push_back({labels[i].slot, manual[i]->box, labels[i].kind});
    } else {
      free.push_back(labels[i]);
    }
  }
  const std::vector<State> placed = layout_labels(free, all, bounds, preset);
  std::vector<State> out;
  out.reserve(labels.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // `free` kept label order, so this relies on layout_labels returning one state per label in
    // input order: with only label 1 fixed, labels 0 and 2 take placed[0] and placed[1].
    out.push_back(manual[i] ? *manual[i] : placed[next++]);
  }
  return out;
}

}  // namespace plv_pptx_engine::label_placement
