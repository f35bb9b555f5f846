#include "plv_pptx_scene/parts.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "plv_json/json.h"

namespace plv_pptx_scene {

namespace {

std::optional<std::uint32_t> index_of(const plv_json::Value& part, const char* key) {
  const plv_json::Value* v = plv_json::find(part, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!(d >= 0) || d > std::numeric_limits<std::uint32_t>::max() || d != std::floor(d))
    return std::nullopt;
  return static_cast<std::uint32_t>(d);
}

const std::string* text_of(const plv_json::Value& part, const char* key) {
  const plv_json::Value* v = plv_json::find(part, key);
  return v && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
}

// A legend's icon, line or marker: the colour beside an entry's text.
bool legend_mark(const Element& e) {
  return !e.text && (e.kind == ElementKind::LegendItem || e.id.starts_with("legendLine-"));
}

// The kind of mark a series is drawn as (a bar, a line, an area and its
// edges, a slice, a scatter chart's point), named by the head of its id;
// empty for any other element.
std::string_view mark_head(const Element& e) {
  if (e.text) return {};
  for (std::string_view head : {"segment-", "line-", "area-", "areaLine-", "slice-", "point-"})
    if (e.id.starts_with(head)) return head;
  return {};
}

const std::string* colour_of(const std::optional<Paint>& paint) {
  return paint && paint->rgb_text ? &*paint->rgb_text : nullptr;
}

}  // namespace

plv_json::Value parts_json(const Scene& scene) {
  plv_json::Value out = plv_json::Value::array();
  // A series' first mark of each kind tells what it is drawn as and in
  // which colour; every point (a scatter chart's row of its own) and every
  // total column (no series') goes, the other bars and edges stay out.
  std::set<std::pair<std::string_view, std::uint32_t>> marked;
  for (const auto& e : scene.elements) {
    const std::string_view head = e.visible ? mark_head(e) : std::string_view();
    const bool total_column = head == "segment-" && !e.series;
    const bool mark = !head.empty() && (head == "point-" || total_column ||
                                        (e.series && marked.emplace(head, *e.series).second));
    const bool says = e.text || e.kind == ElementKind::Annotation ||
                      e.kind == ElementKind::Gridline || (e.key && *e.key == "axisLine") ||
                      legend_mark(e) || mark ||
                      // An axis break's mark, one part per mark (its mask).
                      (e.id.starts_with("axisBreak-") && e.id.ends_with("-mask"));
    if (!e.visible || !says) continue;
    plv_json::Value part = plv_json::Value::object();
    part["id"] = e.id;
    part["kind"] = std::string(kind_name(e.kind));
    if (e.series) part["series"] = *e.series;
    if (e.category) part["category"] = *e.category;
    if (e.side) part["side"] = std::string(side_name(*e.side));
    if (e.key) part["key"] = *e.key;
    if (e.text) part["text"] = e.text->content;
    if (legend_mark(e) || mark) {
      if (const std::string* fill = colour_of(e.fill)) part["fill"] = *fill;
      if (const std::string* stroke = colour_of(e.stroke)) part["stroke"] = *stroke;
    }
    out.push_back(std::move(part));
  }
  return out;
}

std::vector<Element> parts_from_json(const plv_json::Value& parts) {
  std::vector<Element> out;
  if (!parts.is_array()) return out;
  for (const auto& part : parts) {
    if (!part.is_object()) continue;
    const std::string* id = text_of(part, "id");
    if (!id) continue;
    Element e;
    e.id = *id;
    const std::string* kind = text_of(part, "kind");
    e.kind = kind ? kind_from_name(*kind).value_or(ElementKind::Other) : ElementKind::Other;
    e.series = index_of(part, "series");
    e.category = index_of(part, "category");
    if (const std::string* side = text_of(part, "side")) e.side = side_from_name(*side);
    if (const std::string* key = text_of(part, "key")) e.key = *key;
    if (const std::string* text = text_of(part, "text")) {
      Text t;
      t.content = *text;
      e.text = std::move(t);
    }
    if (const std::string* fill = text_of(part, "fill")) e.fill = Paint::rgb(*fill);
    if (const std::string* stroke = text_of(part, "stroke")) e.stroke = Paint::rgb(*stroke);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace plv_pptx_scene
