/*
 * Parses, edits and resets the gap settings that a chart document keeps in the "spacing" objects
 * of its titles, legend and axis titles. split_path decides which dotted paths count, and
 * put_spacing changes the document through it; owner and element_of translate ids into the names
 * used here. Both put_spacing and reset_writes find an owner with walk, so a document lacking that
 * owner is left as it is. legend_dock reads the side out of a legend position, and
 * legend_spacing_after_move builds on it to decide whether stored gaps survive a move.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "plv_pptx_ui/overlay/spacing.h"

namespace plv_pptx_ui::overlay_spacing {
namespace {

using plv_json::Value;

// The owners in the order their gaps are reset.
constexpr std::array<std::string_view, 8> kOwners = {
    "title",           "subtitle",           "footnote",           "legend", "axes.left.axisTitle",
    "axes.right.axisTitle", "axes.bottom.axisTitle", "axes.top.axisTitle",
};

bool is_owner(std::string_view path) {
  for (auto o : kOwners) {
    if (o == path) return true;
  }
  return false;
}

// The owner's value walked through object members only; null when a step is
// missing or not an object.
template <typename V>
V* walk(V& document, std::string_view owner) {
  V* at = &document;
  std::size_t start = 0;
  while (true) {
    const auto dot = owner.find('.', start);
    const std::string_view key = owner.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The contains check comes before the indexing, so a lookup in a mutable document meets
    // existing keys and adds none. For "axes.left.axisTitle" the steps are "axes", "left" and
    // "axisTitle".
    if (!at->is_object() || !at->contains(key)) return nullptr;
    at = &(*at)[key];
    if (dot == std::string_view::npos) return at;
    start = dot + 1;
  }
}

// A number that is not negative (-0 counts as 0) and finite.
bool usable(const Value& v) {
  if (!v.is_number()) return false;
  const double x = plv_json::as_double(v);
  return std::isfinite(x) && !(x < 0);
}

std::optional<std::string> axis_of(std::optional<std::string> side) {
  if (!side) return std::nullopt;
  return std::string(*side == "left" || *side == "right" ? "vertical" : "horizontal");
}

// An empty result means there is no axis to drop and so nothing to write; otherwise the caller
// gets a changed copy and the input stays as it was.
std::optional<Value> without_axis(const Value& spacing) {
  if (!spacing.contains("axis")) return std::nullopt;
  Value out = spacing;
  out.erase("axis");
  return out;
}

}  // namespace

// "title.spacing.edge" gives owner "title" and field "edge", while "title.spacing" gives the owner
// without a field. Any other last part is not cut off, so "title.spacing.axis" fails the suffix
// test below and is no spacing path.
std::optional<std::pair<std::string, std::optional<std::string>>> split_path(std::string_view path) {
  std::string_view head = path;
  std::optional<std::string> field;
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    const auto tail = path.substr(dot + 1);
    if (tail == "inner" || tail == "edge") {
      field = std::string(tail);
      head = path.substr(0, dot);
    }
  }
  constexpr std::string_view kSpacing = ".spacing";
  if (!head.ends_with(kSpacing)) return std::nullopt;
  const auto owner = head.substr(0, head.size() - kSpacing.size());
  if (!is_owner(owner)) return std::nullopt;
  return std::make_pair(std::string(owner), std::move(field));
}

bool is_spacing_path(std::string_view path) { return split_path(path).has_value(); }

// Each failing branch returns before the document is touched, so an error message means nothing
// changed. A path with a field sets or clears one gap; a path without one replaces or erases the
// whole object.
plv_base::Status put_spacing(Value& document, std::string_view path, Value value) {
  const auto split = split_path(path);
  if (!split) return "not a spacing path: '" + std::string(path) + "'";
  const auto& [owner_path, field] = *split;
  Value* owner_value = walk(document, owner_path);
  if (!owner_value) return "the chart document has no " + owner_path;
  if (!owner_value->is_object()) return owner_path + " is not an object";
  if (field) {
    if (value.is_null()) {
      // Clearing a gap that isn't stored succeeds without creating anything. An object emptied by
      // the erase is removed too, but one that still holds another key, such as "axis", stays.
      if (owner_value->contains("spacing") && (*owner_value)["spacing"].is_object()) {
        Value& spacing = (*owner_value)["spacing"];
        spacing.erase(*field);
        if (spacing.empty()) owner_value->erase("spacing");
      }
      return {};
    }
    if (!usable(value)) return std::string(path) + " takes 0 to 6 em or null";
    // Numbers above kMaxEm pass the check and are lowered to it here. The rounding then keeps two
    // decimals: 1.234 becomes 123.4, then 123, then 1.23.
    const double x = std::min(plv_json::as_double(value), kMaxEm);
    // Hundredths of an em, halves away from zero (std::round's rule).
    const double rounded = std::round(x * 100) / 100;
    // Rounding -0 gives -0, which equals 0 in the comparison, so it is stored as plain 0.
    const double stored = rounded == 0 ? 0.0 : rounded;
    // A "spacing" value of another type is replaced by an empty object first; an existing object
    // keeps its other fields.
    if (!owner_value->contains("spacing") || !(*owner_value)["spacing"].is_object()) {
      (*owner_value)["spacing"] = Value::object();
    }
    (*owner_value)["spacing"][*field] = Value(stored);
    return {};
  }
  if (value.is_object()) {
    (*owner_value)["spacing"] = std::move(value);
  } else if (value.is_null()) {
    owner_value->erase("spacing");
  } else {
    return std::string(path) + " takes an object or null";
  }
  return {};
}

// A dash form such as "axisTitle-left" is rewritten to "axisTitle:left" before the lookup, and ids
// outside the list give nothing.
std::optional<std::string> element_of(std::string_view scene_id) {
  std::string id(scene_id);
  if (id.size() >= 10 && id.starts_with("axisTitle-")) id = "axisTitle:" + id.substr(10);
  for (std::string_view known : {"title", "subtitle", "footnote", "legend", "axisTitle:top", "axisTitle:left",
                                 "axisTitle:right", "axisTitle:bottom"}) {
    if (id == known) return id;
  }
  return std::nullopt;
}

// Takes element ids as well as owner paths, so applying it to its own result changes nothing.
// There is no failure value: an unknown axis side falls back to the left axis title and any other
// unknown id to the legend.
std::string owner(std::string_view id) {
  if (id == "title" || id == "subtitle" || id == "footnote" || id == "legend") return std::string(id);
  if (is_owner(id)) return std::string(id);
  if (id.starts_with("axisTitle:")) {
    const auto side = id.substr(10);
    if (side == "top" || side == "bottom" || side == "left" || side == "right") {
      return "axes." + std::string(side) + ".axisTitle";
    }
    return "axes.left.axisTitle";
  }
  return "legend";
}

// The side must be followed by a capital letter: "topLeft" is docked at "top", while "top" alone
// has no dock.
std::optional<std::string> legend_dock(std::string_view position) {
  for (std::string_view side : {"top", "bottom", "left", "right"}) {
    if (position.size() > side.size() && position.starts_with(side)) {
      const char next = position[side.size()];
      if (next >= 'A' && next <= 'Z') return std::string(side);
    }
  }
  return std::nullopt;
}

// The edge gap comes first and the inner gap second; setup_for unpacks the pair in that order.
// Bottom and left share the last pair.
std::pair<std::string, std::string> gap_ids(std::string_view side) {
  if (side == "top") return {"legendTopPadding", "legendBottomPadding"};
  if (side == "right") return {"legendEdgePadding", "PaddingLeftOfRHSLegend"};
  return {"legendEdgePadding", "legendPadding"};
}

Writes reset_writes(const Value& document) {
  Writes out;
  for (auto o : kOwners) {
    const Value* owner_value = walk(document, o);
    if (!owner_value || !owner_value->is_object()) continue;
    const Value* spacing = plv_json::find(*owner_value, "spacing");
    if (!spacing || !spacing->is_object()) continue;
    const Value* edge = plv_json::find(*spacing, "edge");
    const Value* inner = plv_json::find(*spacing, "inner");
    // One usable gap is enough to reset the owner. The null value stands for the whole object,
    // which put_spacing erases along with any "axis"; an object without a usable gap is skipped.
    if ((edge && usable(*edge)) || (inner && usable(*inner))) out.emplace_back(std::string(o) + ".spacing", Value());
  }
  return out;
}

// An empty result means no write, a null value means the gaps are to be dropped, and an object
// replaces the stored one. Gaps survive as long as the legend returns to a side of the same axis.
std::optional<Value> legend_spacing_after_move(const Value& spacing, std::string_view old_position,
                                               std::string_view new_position) {
  if (!spacing.is_object() || old_position == new_position) return std::nullopt;
  const auto old_side = legend_dock(old_position);
  const auto new_side = legend_dock(new_position);
  std::optional<std::string> stored;
  if (const Value* axis = plv_json::find(spacing, "axis"); axis && axis->is_string()) {
    const auto& a = axis->get_ref<const std::string&>();
    if (a == "horizontal" || a == "vertical") stored = a;
  }
  // On leaving a dock the axis is noted beside the gaps. From the left side "vertical" is stored;
  // docking right later finds the same axis and keeps the gaps, docking at the bottom finds
  // another and drops them.
  if (old_side && !new_side) {
    const auto old_axis = axis_of(old_side);
    if (stored == old_axis) return std::nullopt;
    Value out = spacing;
    out["axis"] = Value(*old_axis);
    return out;
  }
  if (!new_side) return std::nullopt;
  // A direct move between two docks compares the sides themselves; the stored axis counts only
  // when the legend comes from an undocked position. With no axis known the gaps are kept.
  const auto reference = old_side ? axis_of(old_side) : stored;
  if (!reference || *reference == *axis_of(new_side)) return without_axis(spacing);
  return Value();
}

}  // namespace plv_pptx_ui::overlay_spacing
