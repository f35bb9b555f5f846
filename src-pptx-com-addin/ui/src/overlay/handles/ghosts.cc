// The ghost of a dragged part and the lines of an opened axis break.
#include <algorithm>
#include <cmath>

#include "plv_pptx_ui/overlay/handles/active.h"

namespace plv_pptx_ui::overlay_handles {

using overlay_geom::Placed;
using overlay_geom::Point;

namespace {

// The first match seeds the box, so an unrelated origin never stretches it; with no match the
// result is empty.
template <class Pred>
std::optional<Rect> box_of(const std::vector<Placed>& placed, Pred wanted) {
  std::optional<Rect> box;
  for (const auto& p : placed) {
    if (!wanted(p.id)) continue;
    if (!box) {
      box = p.bounds;
      continue;
    }
    // Take the far edges before x and y move, or the width would be wrong. Boxes at 10 wide 20 and
    // at 25 wide 30 join to x 10, width 45.
    const double x1 = std::max(box->x + box->w, p.bounds.x + p.bounds.w);
    const double y1 = std::max(box->y + box->h, p.bounds.y + p.bounds.h);
    box->x = std::min(box->x, p.bounds.x);
    box->y = std::min(box->y, p.bounds.y);
    box->w = x1 - box->x;
    box->h = y1 - box->y;
  }
  return box;
}

bool among(const std::vector<std::string>& keys, std::string_view id) {
  return std::find(keys.begin(), keys.end(), id) != keys.end();
}

// The key may stand anywhere in the id, not just right after the prefix.
bool annotation_of(std::string_view id, std::string_view key) {
  return id.starts_with("annotation-") && id.find(key) != std::string_view::npos;
}

// The closing dash keeps line "1" from also matching the elements of line "12". level_handles
// builds the same prefix, so the two must change together.
std::string level_prefix(const handle::Level& l) {
  return std::string("annotation-hll-") + (l.kind == 1 ? "label-" : "line-") + l.id + "-";
}

}  // namespace

// Handle kinds without a branch here, such as gaps and tick intervals, have no ghost area and give
// an empty result.
std::optional<Rect> ghost_area(const Handle& handle, const std::vector<Placed>& placed,
                               const std::vector<std::string>& selected) {
  using namespace handle;
  if (const auto* d = std::get_if<Dock>(&handle.value)) {
    return d->name == "sizeKey" ? size_key_area(placed) : legend_area(placed);
  }
  if (std::holds_alternative<LabelPlacement>(handle.value) || std::holds_alternative<PieLabel>(handle.value) ||
      std::holds_alternative<TextBoxMove>(handle.value)) {
    return box_of(placed, [&](std::string_view id) { return among(selected, id); });
  }
  // An empty key would be found in any id and so take in all annotations, hence the test.
  if (const auto* a = std::get_if<AnnotationGrip>(&handle.value); a && !a->key.empty()) {
    return box_of(placed, [&](std::string_view id) { return annotation_of(id, a->key); });
  }
  if (const auto* l = std::get_if<Level>(&handle.value)) {
    const std::string prefix = level_prefix(*l);
    return box_of(placed, [&](std::string_view id) { return id.starts_with(prefix); });
  }
  if (std::holds_alternative<BreakMove>(handle.value)) {
    const auto key = std::find_if(selected.begin(), selected.end(),
                                  [](const std::string& k) { return k.starts_with("axisBreak-"); });
    if (key == selected.end()) return std::nullopt;
    // Cuts the 10 characters of "axisBreak-" and keeps the text up to the next dash:
    // "axisBreak-2-mask" gives "axisBreak-2". The dash required in the match below keeps break 21
    // out.
    const std::string_view rest = std::string_view(*key).substr(10);
    const std::string p = "axisBreak-" + std::string(rest.substr(0, rest.find('-')));
    return box_of(placed, [&](std::string_view id) {
      return id == p + "-mask" || (id.starts_with(p + "-") && id.ends_with("-mask"));
    });
  }
  return std::nullopt;
}

GhostLook ghost_look(const Handle& handle, const std::vector<Placed>& placed, const std::vector<std::string>& selected) {
  using namespace handle;
  GhostLook out;
  if (std::holds_alternative<LabelPlacement>(handle.value)) {
    for (const auto& k : selected) {
      // Leader ids may carry the label key with or without its "dataLabel-" prefix, so both
      // spellings are tried. One condition tests both, so a leader is added once per selected key
      // even where the two are equal.
      const std::string_view s = std::string_view(k).starts_with("dataLabel-") ? std::string_view(k).substr(10) : k;
      const std::string a = "leadline-" + std::string(s), b = "leadline-" + k;
      for (const auto& p : placed) {
        if ((p.id == a || p.id == b) && p.leader) out.leaders.push_back(*p.leader);
      }
    }
  } else if (const auto* g = std::get_if<AnnotationGrip>(&handle.value); g && !g->key.empty()) {
    for (const auto& p : placed) {
      if (!annotation_of(p.id, g->key)) continue;
      if (p.hit_line) {
        // A point with a NaN coordinate is a gap in the line. Points A, B, NaN, C give the single
        // line A to B, since a run of one point is dropped. The flush after the loop keeps the
        // last run, which no gap closes.
        std::vector<Point> run;
        const auto flush = [&] {
          if (run.size() >= 2) out.lines.push_back(run);
          run.clear();
        };
        for (const auto& pt : p.hit_line->points) {
          if (std::isnan(pt.x) || std::isnan(pt.y)) {
            flush();
          } else {
            run.push_back(pt);
          }
        }
        flush();
      }
      if (p.hit_area) out.fills.push_back(*p.hit_area);
    }
    const std::string head = "annotation-" + g->key;
    out.box = box_of(placed, [&](std::string_view id) {
      if (!id.starts_with(head)) return false;
      const std::string_view tail = id.substr(head.size());
      // Only the text parts count towards the box. A bare "-label" is 6 characters long and is
      // left out; something must follow it.
      return tail.starts_with("-pill") || tail.starts_with("-text") ||
             (tail.starts_with("-label") && tail.size() > 6);
    });
  } else if (std::holds_alternative<PieLabel>(handle.value)) {
    for (const auto& k : selected) {
      if (!k.starts_with("seriesLabel-")) continue;
      // "seriesLabel-" is 12 characters, so "seriesLabel-3" looks for "pieLeader-3".
      const std::string leader = "pieLeader-" + k.substr(12);
      for (const auto& p : placed) {
        if (p.id == leader && p.leader) out.leaders.push_back(*p.leader);
      }
    }
  }
  return out;
}

// An unknown key, or a break without opened marks, gives an empty list.
std::vector<std::vector<Point>> opened_break_lines(const overlay_break::BreakSetup& setup, std::string_view key,
                                                   double chart_left, double chart_top) {
  std::vector<std::vector<Point>> out;
  const auto index = overlay_break::of_key(key, setup);
  const auto marks = index ? setup.opened_at(*index) : std::nullopt;
  if (!marks) return out;
  for (const auto& line : marks->lines) {
    std::vector<Point> mapped;
    // From chart pixels to placed units: x 40 becomes 30 plus chart_left.
    for (const auto& p : line) mapped.push_back(Point{p.x * 0.75 + chart_left, p.y * 0.75 + chart_top});
    out.push_back(std::move(mapped));
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_handles
