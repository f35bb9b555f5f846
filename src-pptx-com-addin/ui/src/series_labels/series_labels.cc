/*
 * Turns actions on direct series labels into document commands, and works out the geometry those
 * actions need. Scene elements are recognised as labels by their key, which also yields the series
 * number used in the override paths. Moves are stored as offsets from a label's base position, so
 * a nudge first measures how far each drawn label lies from its base. Functions returning an
 * optional command give none when there is nothing to change. The last two functions place and
 * draw the small button beside the labels.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/model/series_labels_edge.h"
#include "plv_pptx_engine/series_labels/series_labels.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/menus/actions.h"

namespace plv_pptx_ui::series_labels {
namespace {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;

constexpr std::string_view kKey = "directLabel-";

// Adding 0.0 turns a negative zero into plain zero: -0.04 rounds to -0.0, which would otherwise be
// stored with its sign.
double tenths(double v) { return std::round(v * 10) / 10 + 0.0; }

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An empty list gives no command, so callers never hand on a composite that does nothing.
std::optional<Command> composite_of(std::vector<Command> commands) {
  if (commands.empty()) return std::nullopt;
  return Command::composite(std::move(commands));
}

// The result may be of any JSON type, so callers check that it is an object before they walk it.
const Value* overrides_of(const Value& document) {
  if (!document.is_object() || !document.contains("directLabels") ||
      !document["directLabels"].is_object()) {
    return nullptr;
  }
  const Value& d = document["directLabels"];
  return d.contains("overrides") ? &d["overrides"] : nullptr;
}

}  // namespace

// Accepts the prefix, an optional plus sign and decimal digits, so directLabel-7 and
// directLabel-+7 both give 7.
std::optional<uint32_t> series_of(std::string_view key) {
  if (!key.starts_with(kKey)) return std::nullopt;
  std::string_view n = key.substr(kKey.size());
  if (n.starts_with('+')) n.remove_prefix(1);
  // Ten digits are enough for the largest 32-bit number, and the limit keeps the 64-bit sum from
  // overflowing before the range test below.
  if (!digits(n) || n.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : n) v = v * 10 + static_cast<uint64_t>(c - '0');
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(v);
}

bool is_placement(std::string_view path) {
  constexpr std::string_view kHead = "directLabels.overrides.";
  constexpr std::string_view kTail = ".manualPlacement";
  // The length test matters because head and tail both carry a dot. In
  // directLabels.overrides.manualPlacement they would share one, and the length of the middle part
  // would wrap below zero.
  if (!path.starts_with(kHead) || !path.ends_with(kTail) ||
      path.size() < kHead.size() + kTail.size())
    return false;
  return digits(path.substr(kHead.size(), path.size() - kHead.size() - kTail.size()));
}

// An offset no longer than 3 gives null instead of a placement, so a label dropped close to its
// base counts as not moved. An offset of (2, 2) has length 2.83 and gives null, while (3, 1) has
// length 3.16 and is kept.
Value placement(double dx, double dy) {
  if (std::hypot(dx, dy) <= 3) return nullptr;
  Value out = Value::object();
  out["dx"] = tenths(dx);
  out["dy"] = tenths(dy);
  return out;
}

// Gives, for each drawn label, the vector from its drawn reference point to its base position.
// Labels with no placed counterpart are left out.
std::vector<BaseOffset> to_base(const plv_pptx_engine::seed::Laid& laid,
                                const plv_pptx_scene::Scene& scene) {
  namespace engine = plv_pptx_engine::series_labels;
  const std::string edge = engine::edge(laid.chart.document);
  const plv_pptx_engine::bar::Inputs inputs(laid.chart, laid.measured, laid.spacing);
  const auto placed = engine::place(laid, inputs);
  std::vector<BaseOffset> out;
  for (const auto& e : scene.elements) {
    const auto n = series_of(e.id);
    if (!n) continue;
    // Scene bounds are divided by 0.75 to bring them to the units of the placed base positions, so
    // a scene x of 75 becomes 100. The reference point depends on the edge the labels sit on.
    const auto drawn = engine::reference_of(edge, e.bounds.x / 0.75, e.bounds.y / 0.75,
                                            e.bounds.w / 0.75, e.bounds.h / 0.75);
    for (const auto& p : placed) {
      if (p.item.series != *n) continue;
      out.push_back({*n, p.base_x - drawn.first, p.base_y - drawn.second});
      break;
    }
  }
  return out;
}

// The step is 1, or 10 when large. Any key other than 37, 38 and 39 moves down, so callers must
// filter keys first.
std::optional<Command> nudge(const plv_pptx_engine::seed::Laid& laid,
                             const plv_pptx_scene::Scene& scene,
                             const std::vector<uint32_t>& series, int key, bool large) {
  const double step = large ? 10 : 1;
  double dx = 0, dy = 0;
  if (key == 37) {
    dx = -step;
  } else if (key == 38) {
    dy = -step;
  } else if (key == 39) {
    dx = step;
  } else {
    dy = step;
  }
  const auto bases = to_base(laid, scene);
  std::vector<Command> commands;
  for (uint32_t n : series) {
    const auto base = std::find_if(bases.begin(), bases.end(),
                                   [&](const BaseOffset& b) { return b.series == n; });
    if (base == bases.end()) continue;
    Value placement = Value::object();
    // The new offset is the drawn position plus the step, minus the base. With the base at 100 and
    // the label drawn at 104, base->dx is -4, so a step of 1 to the right stores 5. Small offsets
    // are stored too, without the cut-off that placement applies.
    placement["dx"] = tenths(dx - base->dx);
    placement["dy"] = tenths(dy - base->dy);
    commands.push_back(Command::set_property(
        "directLabels.overrides." + std::to_string(n) + ".manualPlacement", std::move(placement)));
  }
  return composite_of(std::move(commands));
}

// Returns the labels between two keys, both included, in order of their centres along one axis.
// The keys may come in either order. None is returned when a key is not a label key or has no
// element.
std::optional<std::vector<overlay_geom::Placed>> range(
    bool by_x, const std::vector<overlay_geom::Placed>& elements, std::string_view first_key,
    std::string_view second_key) {
  if (!series_of(first_key) || !series_of(second_key)) return std::nullopt;
  std::vector<overlay_geom::Placed> labels;
  for (const auto& e : elements) {
    if (series_of(e.id)) labels.push_back(e);
  }
  auto centre = [&](const overlay_geom::Placed& e) {
    return by_x ? e.bounds.x + e.bounds.w / 2 : e.bounds.y + e.bounds.h / 2;
  };
  std::stable_sort(labels.begin(), labels.end(), [&](const auto& a, const auto& b) {
    // The strong order ranks every floating-point value, including NaN, which the sort needs for a
    // consistent comparison.
    return std::strong_order(centre(a), centre(b)) < 0;
  });
  auto at = [&](std::string_view key) {
    return std::find_if(labels.begin(), labels.end(), [&](const auto& e) { return e.id == key; });
  };
  auto a = at(first_key), b = at(second_key);
  if (a == labels.end() || b == labels.end()) return std::nullopt;
  // After the swap a is not behind b, and b is a real element, so b + 1 is at most the end.
  if (b < a) std::swap(a, b);
  return std::vector<overlay_geom::Placed>(a, b + 1);
}

std::optional<Command> delete_labels(const Value& document, const std::vector<uint32_t>& selected,
                                     const std::vector<uint32_t>& visible) {
  if (selected.empty()) return std::nullopt;
  // The test for an empty list is needed because all_of is true for one. With 0 and 1 visible, a
  // selection of 0, 1 and 4 still counts as everything.
  const bool all = !visible.empty() && std::all_of(visible.begin(), visible.end(), [&](uint32_t v) {
    return std::find(selected.begin(), selected.end(), v) != selected.end();
  });
  std::vector<Command> commands;
  if (all) {
    // Every shown label goes: direct labels are switched off, with no
    // per-series hiding left behind.
    if (const Value* overrides = overrides_of(document); overrides && overrides->is_object()) {
      for (auto it = overrides->begin(); it != overrides->end(); ++it) {
        const Value& entry = it.value();
        // Only entries that hold a visible value get a command; those without one, or with null,
        // need no clearing.
        if (entry.is_object() && entry.contains("visible") && !entry["visible"].is_null()) {
          commands.push_back(
              Command::set_property("directLabels.overrides." + it.key() + ".visible", nullptr));
        }
      }
    }
    commands.push_back(plv_pptx_ui_model::menus::actions::direct_labels_visible(false));
  } else {
    for (uint32_t n : selected) {
      commands.push_back(
          Command::set_property("directLabels.overrides." + std::to_string(n) + ".visible", false));
    }
  }
  return composite_of(std::move(commands));
}

// Rebuilds the overrides without manual placements and replaces the whole object at once. If
// series 0 has only a placement and series 2 also has visible set to false, the result holds
// series 2 with visible alone. Entries that are empty or not objects are dropped as well.
std::optional<Command> reset_positions(const Value& document) {
  const Value* overrides = overrides_of(document);
  if (!overrides || !overrides->is_object()) return std::nullopt;
  bool any = false;
  Value kept = Value::object();
  for (auto it = overrides->begin(); it != overrides->end(); ++it) {
    const Value& entry = it.value();
    if (!entry.is_object()) continue;
    if (entry.contains("manualPlacement") && entry["manualPlacement"].is_object()) any = true;
    Value rest = entry;
    rest.erase("manualPlacement");
    if (!rest.empty()) kept[it.key()] = std::move(rest);
  }
  // Without at least one placement object there is nothing to reset, so no command is made, even
  // if the copy would have dropped other entries.
  if (!any) return std::nullopt;
  return Command::change_property("directLabels.overrides", std::move(kept));
}

// Any side other than right becomes right, so two swaps in a row end on left or right.
Command swap_side(const Value& document) {
  const std::string side = plv_pptx_engine::series_labels::side(document);
  return Command::change_property("directLabels.side", side == "right" ? "left" : "right");
}

// Places the button beside the box that encloses all labels, and gives none when no label is
// drawn. For labels along the top or bottom it goes to the right of them, centred vertically;
// otherwise it goes above them, centred horizontally.
std::optional<Rectangle> chip_box(const Value& document,
                                  const std::vector<overlay_geom::Placed>& elements,
                                  const Rectangle& bounds) {
  bool found = false;
  double left = 0, right = 0, top = 0, bottom = 0;
  for (const auto& e : elements) {
    if (!series_of(e.id)) continue;
    const auto& b = e.bounds;
    if (!found) {
      left = b.x, right = b.x + b.w, top = b.y, bottom = b.y + b.h;
      found = true;
    } else {
      left = std::min(left, b.x), right = std::max(right, b.x + b.w);
      top = std::min(top, b.y), bottom = std::max(bottom, b.y + b.h);
    }
  }
  if (!found) return std::nullopt;
  const std::string edge = plv_pptx_engine::series_labels::edge(document);
  double x = 0, y = 0;
  if (edge == "bottom" || edge == "top") {
    x = right + 4.5;
    y = (top + bottom) / 2 - kChip / 2;
  } else {
    x = (left + right) / 2 - kChip / 2;
    y = top - 18;
  }
  // The inner max keeps the upper limit from falling below the lower one when the bounds are
  // smaller than the button, which std::clamp requires. The button then sits at the start of the
  // bounds.
  x = std::clamp(x, bounds.x, std::max(bounds.x, bounds.x + bounds.width - kChip));
  y = std::clamp(y, bounds.y, std::max(bounds.y, bounds.y + bounds.height - kChip));
  return Rectangle{x, y, kChip, kChip};
}

// The rectangle is used as given, while scale applies to the corner radius, the line widths and
// the arrow. The angle is in degrees, and 0 points towards larger x.
std::vector<paint::Op> chip_ops(const Rectangle& chip, bool hovered, double angle, double scale) {
  const paint::Rgba blue{0, 99 / 255.0f, 1, 1};
  const auto f = [](double v) { return static_cast<float>(v); };
  std::vector<paint::Op> ops;
  paint::RoundRect button;
  button.box = {f(chip.x), f(chip.y), f(chip.x + chip.width), f(chip.y + chip.height)};
  button.radius = f(4 * scale);
  button.fill = hovered ? paint::Rgba{230 / 255.0f, 239 / 255.0f, 1, 1} : paint::Rgba{1, 1, 1, 1};
  button.stroke = std::pair{blue, f(1.5 * scale)};
  ops.emplace_back(button);
  const double a = angle * std::numbers::pi / 180;
  const double dx = std::cos(a), dy = std::sin(a);
  // This vector is perpendicular to the arrow's direction and carries the two barbs. At angle 0
  // and scale 1 the tip lies at cx + 4.5 and the barbs start at cx + 1, 3.5 to either side of cy.
  const double nx = std::sin(a), ny = -std::cos(a);
  const double cx = chip.x + chip.width / 2, cy = chip.y + chip.height / 2;
  paint::Stroke arrow;
  arrow.colour = blue;
  arrow.width = f(1.5 * scale);
  const paint::Point tip{f(cx + 4.5 * scale * dx), f(cy + 4.5 * scale * dy)};
  arrow.figures.push_back({{f(cx - 4.5 * scale * dx), f(cy - 4.5 * scale * dy)}, tip});
  arrow.figures.push_back({{f(cx + scale * (dx + 3.5 * nx)), f(cy + scale * (dy + 3.5 * ny))},
                           tip,
                           {f(cx + scale * (dx - 3.5 * nx)), f(cy + scale * (dy - 3.5 * ny))}});
  ops.emplace_back(std::move(arrow));
  return ops;
}

}  // namespace plv_pptx_ui::series_labels
