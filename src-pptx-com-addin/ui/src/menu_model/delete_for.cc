// The Delete key over selected chart parts: scene elements named by the keys
// the delete rules know, the scene facts those rules read, and the command.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/menu_model/delete_for.h"
#include "plv_pptx_ui/series_labels.h"

namespace plv_pptx_ui::menu_model {
namespace {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

std::string text_at(const Value& document, const char* key) {
  const Value* v = document.is_object() ? plv_json::find(document, key) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// The element of an id: by the id itself, else the first part of a break
// named by its number, else a shaded region's body.
const Element* find_element(const plv_pptx_scene::Scene& scene, std::string_view id) {
  for (const auto& e : scene.elements) {
    if (e.id == id) return &e;
  }
  constexpr std::string_view kBreak = "axisBreak-";
  if (id.size() > kBreak.size() && id.starts_with(kBreak) &&
      id.substr(kBreak.size()).find_first_not_of("0123456789") == std::string_view::npos) {
    const std::string prefix = std::string(id) + "-";
    for (const auto& e : scene.elements) {
      if (e.id.starts_with(prefix)) return &e;
    }
    return nullptr;
  }
  if (plv_pptx_engine::shaded_regions::region_id_of(id)) {
    const std::string body = std::string(id) + "-body";
    for (const auto& e : scene.elements) {
      if (e.id == body) return &e;
    }
  }
  return nullptr;
}

// Decimal digits after an optional "+", in 32 bits; anything else is 0.
std::uint32_t parse_u32(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

std::string_view strip_all(std::string_view s, std::string_view prefix) {
  while (!prefix.empty() && s.starts_with(prefix)) s.remove_prefix(prefix.size());
  return s;
}

std::string position(const Element& e) {
  if (!e.side) return {};
  return std::string(plv_pptx_scene::side_name(*e.side));
}

// A gridline's value as its key writes it: the element's key read as a
// number, rounded to ten decimals, whole numbers without a point.
std::string gridline_value(const Element& e) {
  double v = 0;
  if (e.key) {
    const std::string& k = *e.key;
    const auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), v);
    if (ec != std::errc() || end != k.data() + k.size()) v = 0;
  }
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : v < 0 ? "-inf" : "inf";
  const double scaled = std::round(v * 1e10);  // halves away from zero
  if (std::isfinite(scaled)) v = scaled / 1e10;
  if (v == std::trunc(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The id of the break an "axisBreak-{n}-..." element draws: member n of the
// breaks of the chart's primary value axis.
std::optional<std::string> break_id(const Value& document, std::string_view id) {
  if (id.size() <= 9 || !id.starts_with("axisBreak-")) return std::nullopt;
  std::string_view n = id.substr(10);
  n = n.substr(0, n.find('-'));
  std::uint64_t index = 0;
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), index);
  if (n.empty() || ec != std::errc() || end != n.data() + n.size()) return std::nullopt;
  const Value* axes = document.is_object() ? plv_json::find(document, "axes") : nullptr;
  if (!axes || !axes->is_object()) return std::nullopt;
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* axis = plv_json::find(*axes, side);
    if (!axis || !axis->is_object()) continue;
    const Value* axis_id = plv_json::find(*axis, "id");
    if (!axis_id || !axis_id->is_string() || axis_id->get<std::string>() != "primaryRange")
      continue;
    const Value* breaks = plv_json::find(*axis, "breaks");
    if (!breaks || !breaks->is_array() || index >= breaks->size()) return std::nullopt;
    const Value& b = (*breaks)[static_cast<std::size_t>(index)];
    const Value* bid = b.is_object() ? plv_json::find(b, "id") : nullptr;
    if (bid && bid->is_string()) return bid->get<std::string>();
    return std::nullopt;
  }
  return std::nullopt;
}

// The series of an area element: its own, else the number after the first
// "-" of its id.
std::uint32_t area_series(const Element& e) {
  if (e.series) return *e.series;
  const auto dash = e.id.find('-');
  if (dash == std::string::npos) return 0;
  std::string_view piece = std::string_view(e.id).substr(dash + 1);
  piece = piece.substr(0, piece.find('-'));
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
  return piece.empty() || ec != std::errc() || end != piece.data() + piece.size() ? 0 : v;
}

std::optional<std::string> break_or_area(const Value& document, const Element& e) {
  const std::string& id = e.id;
  if (id.size() >= 10 && id.starts_with("axisBreak-")) {
    if (auto b = break_id(document, id)) return "break-" + *b;
    return std::nullopt;
  }
  if (id.starts_with("area-") || (id.size() >= 9 && id.starts_with("areaLine-")))
    return "area-series-" + std::to_string(area_series(e));
  return std::nullopt;
}

bool is_arrow_key(const Value& document, const std::string& key) {
  const Value* a = document.is_object() ? plv_json::find(document, "annotations") : nullptr;
  if (!a || !a->is_object()) return false;
  for (const char* family : {"cagrs", "differenceArrows", "levelArrows"}) {
    const Value* f = plv_json::find(*a, family);
    if (!f || f->is_null() || !f->is_object()) continue;
    const Value* v = plv_json::find(*f, key);
    if (v && !v->is_null()) return true;
  }
  return false;
}

// The rules that name an element from its own fields; none where naming it
// needs the laid-out chart (tick labels, scatter points) or the arrow's own
// label parts.
std::optional<std::string> named(const Value& document, const Element& e) {
  const std::string& id = e.id;
  const std::string s = std::to_string(e.series.value_or(0)),
                    c = std::to_string(e.category.value_or(0));
  switch (e.kind) {
    case ElementKind::PlotArea:
    case ElementKind::Axis:
    case ElementKind::Connector:
    case ElementKind::TickLabel:
      return std::nullopt;
    case ElementKind::Segment: {
      const std::string type = text_at(document, "chartType");
      if (type == "stackedArea" || type == "stackedArea100") return "area-series-" + s;
      return (e.series ? s : std::string("total")) + "-" + c;
    }
    case ElementKind::Total:
      return "totalLabel-" + c + (e.series ? "-" + s : std::string());
    case ElementKind::DataLabel: {
      if (id.size() >= 12 && id.starts_with("seriesLabel-")) return id;
      if (id.size() >= 6 && id.ends_with("-total")) {
        std::uint32_t column = 0;
        if (e.category) {
          column = *e.category;
        } else if (id.size() >= 17 && id.starts_with("dataLabel-")) {
          column = parse_u32(std::string_view(id).substr(10, id.size() - 16));
        }
        return "dataLabel-" + std::to_string(column) + "-total";
      }
      return "dataLabel-" + c + "-" + s;
    }
    case ElementKind::Gridline:
      return "gridLine-" + position(e) + "-" + gridline_value(e);
    case ElementKind::AxisTitle:
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
    case ElementKind::TextBox:
      return plv_pptx_ui_model::delete_action::engine_delete_key(document, id);
    case ElementKind::Legend:
    case ElementKind::LegendItem:
      return "legend";
    case ElementKind::Annotation: {
      if (e.key && e.key->size() >= 4 && e.key->starts_with("hll-")) {
        const std::string& k = *e.key;
        if (k.starts_with("hll-line-")) return "level-line-" + k.substr(9);
        return "level-line-label-" + (k.starts_with("hll-label-") ? k.substr(10) : std::string());
      }
      if (auto region = plv_pptx_engine::shaded_regions::region_id_of(id))
        return "shaded-region-" + std::string(*region);
      if (id.size() >= 19 && id.starts_with("waterfallConnector-")) return id;
      if (e.key && is_arrow_key(document, *e.key)) return "arrow-" + *e.key;
      return std::nullopt;
    }
    case ElementKind::Point: {
      const std::string type = text_at(document, "chartType");
      if (type == "scatter" || type == "bubble") return std::nullopt;
      return "linePoint-" + s + "-" + c;
    }
    case ElementKind::Line:
      if (id.size() < 5) return std::nullopt;
      if (id.size() >= 10 && id.starts_with("axisBreak-")) return break_or_area(document, e);
      if (id.starts_with("line-")) return "line-series-" + s;
      if (id.size() >= 11 && id.starts_with("legendLine-")) return "legend";
      return break_or_area(document, e);
    case ElementKind::Other:
      if (id.size() < 5) return std::nullopt;
      if (auto k = break_or_area(document, e)) return k;
      if (id.starts_with("axisBreak-")) return std::nullopt;
      if (id.starts_with("sizeKey")) return "sizeKey";
      if (id.starts_with("slice-"))
        return "pie-" + std::to_string(parse_u32(strip_all(id, "slice-")));
      if (id.size() >= 9 && (id.starts_with("axisLine-") || id.starts_with("tickMark-")))
        return "axis-" + position(e);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> selection_key(const Value& document, const plv_pptx_scene::Scene& scene,
                                         const std::string& id) {
  if (const Element* e = find_element(scene, id)) {
    if (auto key = named(document, *e)) return key;
  }
  // What the delete rules know by the element's own name (centre labels,
  // regions and level lines named by their delete keys).
  return plv_pptx_ui_model::delete_action::engine_delete_key(document, id);
}

plv_pptx_ui_model::delete_action::DeleteFacts delete_facts(const Value& document,
                                                           const plv_pptx_scene::Scene& scene) {
  plv_pptx_ui_model::delete_action::DeleteFacts facts;
  const std::string type = text_at(document, "chartType");
  facts.is_scatter = type == "scatter" || type == "bubble";
  std::vector<std::string> visible;
  for (const auto& e : scene.elements) {
    if (e.kind == ElementKind::Gridline) facts.gridline_keys.push_back(*named(document, e));
    if (type == "combo" && e.visible && e.kind == ElementKind::Line && e.id.starts_with("line-") &&
        e.series &&
        std::find(facts.combo_line_series.begin(), facts.combo_line_series.end(), *e.series) ==
            facts.combo_line_series.end()) {
      facts.combo_line_series.push_back(*e.series);
    }
    if (e.visible) visible.push_back(e.id);
  }
  if (type == "pie" || type == "donut")
    facts.pie_outside_slices = plv_pptx_engine::pie::outside_values(document, visible);
  return facts;
}

std::optional<plv_pptx_ui_model::commands::Command> delete_for(
    const Value& document, const plv_pptx_scene::Scene& scene, const std::vector<std::string>& ids,
    const std::vector<std::string>& extra) {
  // Direct series labels have their own rule: the labels that stay drawn
  // decide whether the legend comes back.
  std::vector<std::uint32_t> selected;
  for (const auto& id : ids) {
    if (auto n = series_labels::series_of(id)) selected.push_back(*n);
  }
  if (!selected.empty()) {
    std::vector<std::uint32_t> drawn;
    for (const auto& e : scene.elements) {
      if (!e.visible || !e.id.starts_with("directLabel-")) continue;
      if (auto n = series_labels::series_of(e.id)) drawn.push_back(*n);
    }
    return series_labels::delete_labels(document, selected, drawn);
  }
  std::vector<std::string> keys;
  auto add = [&](std::string key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  };
  for (const auto& id : ids) {
    if (auto key = selection_key(document, scene, id)) add(std::move(*key));
  }
  for (const auto& k : extra) add(k);
  if (keys.empty()) return std::nullopt;
  return plv_pptx_ui_model::delete_action::delete_action(document, keys,
                                                         delete_facts(document, scene));
}

}  // namespace plv_pptx_ui::menu_model
