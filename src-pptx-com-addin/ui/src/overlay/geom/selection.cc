/*
 * Translates between a selection and the ids of the elements placed on a chart: one method lists
 * the placed ids a selection covers, one names the group it belongs to, and one gathers the series
 * numbers behind it. Ids are dash-separated text whose prefixes and pieces carry the meaning, so a
 * change in how ids are spelled has to be matched here. A selection of several parts is followed
 * recursively in `keys`, judged by its first entry in `family`, and read one level deep in
 * `bar_series`.
 */
#include <algorithm>

#include "overlay/geom/keys.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/geom/geom.h"

namespace plv_pptx_ui::overlay_geom {
namespace {

// The text after `prefix` up to the next dash, or none without the prefix.
std::optional<std::string> piece_after(std::string_view key, std::string_view prefix, std::size_t min_size) {
  if (key.size() < min_size || !key.starts_with(prefix)) return std::nullopt;
  const auto rest = key.substr(prefix.size());
  // Without a further dash `find` gives npos and the whole rest is taken, so "axisLine-left" and
  // "axisLine-left-2" both give "left".
  return std::string(rest.substr(0, rest.find('-')));
}

// Appends to `out` in the order of `placed`. The group keys are tested before the exact match at
// the end, so "legend" also brings in its texts and icons.
void element_keys(const std::string& k, const std::vector<Placed>& placed, std::vector<std::string>& out) {
  auto add_if = [&](auto&& covered) {
    for (const auto& p : placed) {
      if (covered(std::string_view(p.id))) out.push_back(p.id);
    }
  };
  if (k == "legend") {
    add_if([](std::string_view id) { return id == "legend" || id.starts_with("legendText-") || id.starts_with("legendIcon-"); });
    return;
  }
  if (k == "legend-labels") return add_if([](std::string_view id) { return id.starts_with("legendText-"); });
  if (k == "legend-markers") return add_if([](std::string_view id) { return id.starts_with("legendIcon-"); });
  if (k.starts_with("axisBreak-")) {
    const auto n = std::string_view(k).substr(10);
    // `all_of` is true for an empty range, hence the separate empty test. A key that fails here
    // goes on to the region and exact tests below.
    if (!n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return add_if([&](std::string_view id) { return break_of(id) == std::string(n); });
    }
  }
  if (const auto region = plv_pptx_engine::shaded_regions::region_id_of(k)) {
    const std::string own(*region);
    return add_if([&](std::string_view id) {
      const auto other = plv_pptx_engine::shaded_regions::region_id_of(id);
      return other && *other == own;
    });
  }
  add_if([&](std::string_view id) { return id == k; });
}

}  // namespace

std::optional<std::string> axis_side(std::string_view key) {
  if (auto s = piece_after(key, "axisLine-", 0)) return s;
  if (auto s = piece_after(key, "tickMark-", 0)) return s;
  return piece_after(key, "axisLabel-", 10);
}

// The number stays text, so "axisBreak-3-a" belongs to break "3" while "axisBreak-03" is a
// different one.
std::optional<std::string> break_of(std::string_view key) {
  auto n = piece_after(key, "axisBreak-", 10);
  if (!n || n->empty() || !std::all_of(n->begin(), n->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return n;
}

std::optional<Selection> Selection::from_parts(std::vector<Selection> parts) {
  if (parts.empty()) return std::nullopt;
  // A single part is unwrapped, so a Parts built here holds at least two entries.
  if (parts.size() == 1) return std::move(parts.front());
  return Selection{Parts{std::move(parts)}};
}

std::vector<std::string> Selection::keys(const Selection& selection, const std::vector<Placed>& placed) {
  std::vector<std::string> out;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Series>) {
          for (const auto& p : placed) {
            if (p.kind == plv_pptx_scene::ElementKind::Segment && p.series == v.index) out.push_back(p.id);
          }
        } else if constexpr (std::is_same_v<T, Totals>) {
          for (const auto& p : placed) {
            // A total has no series number; its id ending tells it from other segments without
            // one.
            if (p.kind == plv_pptx_scene::ElementKind::Segment && !p.series && p.id.ends_with("-total")) {
              out.push_back(p.id);
            }
          }
        } else if constexpr (std::is_same_v<T, Element>) {
          element_keys(v.key, placed, out);
        } else if constexpr (std::is_same_v<T, Axis>) {
          for (const auto& p : placed) {
            if (axis_side(p.id) == v.side) out.push_back(p.id);
          }
        } else {
          for (const auto& entry : v.entries) {
            // Repeats are kept: an id covered by two entries appears twice in the result.
            auto more = keys(entry, placed);
            out.insert(out.end(), more.begin(), more.end());
          }
        }
      },
      selection.value);
  return out;
}

std::string Selection::family(const Selection& selection) {
  if (std::holds_alternative<Series>(selection.value) || std::holds_alternative<Totals>(selection.value)) return "series";
  if (std::holds_alternative<Axis>(selection.value)) return "axis";
  if (const auto* parts = std::get_if<Parts>(&selection.value)) {
    return parts->entries.empty() ? std::string() : family(parts->entries.front());
  }
  const std::string& k = std::get<Element>(selection.value).key;
  if (k.starts_with("segment-")) return "series";
  // The first piece names the group: "legendText-0" gives "element:legendText". Grid lines and
  // axis labels keep the second piece too, so "axisLabel-left-3" gives "element:axisLabel-left"
  // and the sides stay apart.
  const auto dash = k.find('-');
  if (dash == std::string::npos) return "element:" + k;
  const std::string p = k.substr(0, dash);
  const auto rest = std::string_view(k).substr(dash + 1);
  const std::string q(rest.substr(0, rest.find('-')));
  if (p == "gridLine" || p == "axisLabel") return "element:" + p + "-" + q;
  if (p == "gridline") return "element:gridLine-" + q;
  return "element:" + p;
}

std::vector<std::uint32_t> Selection::bar_series(const Selection& selection) {
  std::vector<std::uint32_t> out;
  auto one = [&](const Selection& s) {
    if (const auto* series = std::get_if<Series>(&s.value)) {
      out.push_back(series->index);
    } else if (const auto* element = std::get_if<Element>(&s.value); element && element->key.starts_with("segment-")) {
      // The series is the piece after the last dash: "segment-2-5" stands for series 5. A piece
      // that `key_number` cannot read adds nothing.
      if (auto n = key_number(std::string_view(element->key).substr(element->key.rfind('-') + 1))) out.push_back(*n);
    }
  };
  if (const auto* parts = std::get_if<Parts>(&selection.value)) {
    for (const auto& e : parts->entries) one(e);
  } else {
    one(selection);
  }
  // `unique` drops only neighbouring repeats, so the sort has to come first.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace plv_pptx_ui::overlay_geom
