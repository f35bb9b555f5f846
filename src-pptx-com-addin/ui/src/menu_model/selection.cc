/*
 * Turns scene elements into selection descriptions: small JSON objects with a key, a type and the
 * indexes or ids that go with it. selection_for_all describes the hit element first and then the
 * ones already selected; for each id, selection_for finds the element with find_element, and
 * describe picks the form by element kind. Several elements can share one description, so
 * duplicates are recognised by key. Elements with nothing to select yield no entry.
 */
#include "plv_pptx_ui/menu_model/selection.h"

#include <charconv>
#include <cmath>

#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/target.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

namespace {

// Decimal digits after an optional "+", within the type; 0 otherwise.
template <class T>
T parsed_or_zero(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  T v = 0;
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec != std::errc() || end != s.data() + s.size() ? 0 : v;
}

// Removes the prefix as often as it repeats, so "slice-slice-3" gives "3". The prefix must not be
// empty, or the loop would not end.
std::string_view stripped(std::string_view s, std::string_view prefix) {
  while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
  return s;
}

// Rounds to ten decimals so that floating-point noise does not reach the key: 0.30000000000000004
// becomes 0.3. A missing or unreadable key counts as 0, and an infinite value or NaN is returned
// as it is.
double gridline_value(const std::optional<std::string>& key) {
  const double v = key ? decimal_reading(*key).value_or(0) : 0;
  if (!std::isfinite(v)) return v;
  const double scaled = std::round(v * 1e10);  // halves away from zero
  // Scaling overflows for very large values such as 1e300, which are then returned unrounded.
  return std::isfinite(scaled) ? scaled / 1e10 : v;
}

std::string position_of(const Element& e) {
  return e.side ? std::string(plv_pptx_scene::side_name(*e.side)) : std::string();
}

std::string chart_type_text(const Value& document) {
  const Value* t = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  return t && t->is_string() ? t->get<std::string>() : std::string();
}

// Builds one description. The constructor sets key, selected and type, and with adds a member or
// replaces one of the same name. same_key compares nothing but the key, so things that can be
// selected apart need different keys.
struct Described {
  Value v = Value::object();
  Described(std::string key, const char* type) {
    v["key"] = Value(std::move(key));
    v["selected"] = Value(true);
    v["type"] = Value(type);
  }
  Described& with(const char* member, Value value) {
    v[member] = std::move(value);
    return *this;
  }
};

Value u(std::uint64_t n) { return Value(n); }

bool names_arrow(const Value& document, const std::string& key) {
  for (const char* family : {"cagrs", "differenceArrows", "levelArrows"}) {
    const Value* v = plv_json::find_path(document, {"annotations", family, key});
    // An entry that is present but null counts as absent.
    if (v && !v->is_null()) return true;
  }
  return false;
}

// A break is described by its id in the document, not by its position, and one that break_id
// cannot find yields nothing. Ids starting with "area-" and "areaLine-" share one key per series,
// so either selects the same area.
std::optional<Value> break_or_area_of(const Value& document, const Element& e) {
  const std::string& id = e.id;
  if (id.size() >= 10 && id.starts_with("axisBreak-")) {
    const auto b = break_id(document, id);
    if (!b) return std::nullopt;
    return Described("break-" + *b, "break").with("breakId", Value(*b)).v;
  }
  if (id.starts_with("area-") || (id.size() >= 9 && id.starts_with("areaLine-"))) {
    const std::uint32_t a = area_series(e);
    return Described("area-series-" + std::to_string(a), "area").with("seriesIndex", u(a)).v;
  }
  return std::nullopt;
}

std::optional<Value> describe(const Value& document, const plv_pptx_scene::Scene& scene, const Element& e) {
  const std::string& id = e.id;
  // Missing indexes become 0 here, so cases where absence has a meaning, such as totals, test
  // e.series or e.category themselves.
  const std::uint32_t s = e.series.value_or(0), c = e.category.value_or(0);
  switch (e.kind) {
    case ElementKind::PlotArea:
    case ElementKind::Axis:
    case ElementKind::Connector:
      return std::nullopt;
    case ElementKind::Segment: {
      const std::string type = chart_type_text(document);
      // In these charts a segment stands for its whole series, whatever its column.
      if (type == "stackedArea" || type == "stackedArea100")
        return Described("area-series-" + std::to_string(s), "area").with("seriesIndex", u(s)).v;
      // A segment without a series is described as the column's total: column 3 gives "total-3",
      // while series 1 in that column gives "1-3".
      const std::string part = e.series ? std::to_string(s) : std::string("total");
      return Described(part + "-" + std::to_string(c), "bar")
          .with("seriesIndex", e.series ? u(s) : Value("total"))
          .with("columnIndex", u(c))
          .v;
    }
    case ElementKind::Total: {
      std::string key = "totalLabel-" + std::to_string(c);
      if (e.series) key += "-" + std::to_string(s);
      return Described(std::move(key), "totalLabel")
          .with("columnIndex", u(c))
          .with("seriesIndex", e.series ? u(s) : Value(nullptr))
          .v;
    }
    case ElementKind::DataLabel: {
      if (id.size() >= 12 && id.starts_with("seriesLabel-"))
        return Described(id, "seriesLabel")
            .with("seriesIndex", u(parsed_or_zero<std::uint32_t>(stripped(id, "seriesLabel-"))))
            .v;
      if (id.size() >= 6 && id.ends_with("-total")) {
        std::uint32_t column = 0;
        if (e.category) {
          column = *e.category;
        } else if (id.size() >= 17 && id.starts_with("dataLabel-")) {
          // Cuts out the number between "dataLabel-", ten characters, and "-total", six:
          // "dataLabel-12-total" has 18, so two are taken, "12".
          column = parsed_or_zero<std::uint32_t>(std::string_view(id).substr(10, id.size() - 16));
        }
        return Described("dataLabel-" + std::to_string(column) + "-total", "dataLabel")
            .with("columnIndex", u(column))
            .with("seriesIndex", Value("total"))
            .v;
      }
      return Described("dataLabel-" + std::to_string(c) + "-" + std::to_string(s), "dataLabel")
          .with("columnIndex", u(c))
          .with("seriesIndex", u(s))
          .v;
    }
    case ElementKind::TickLabel: {
      // Index and value come from label_attrs, so on the domain axis of a mekko chart the index
      // can be the column's rank by start instead of the number in the id.
      const auto attrs = label_attrs(document, e);
      const std::string& index = attrs.at("data-label-index");
      const std::string& value = attrs.at("data-value-original");
      const std::uint64_t tick = parsed_or_zero<std::uint32_t>(index);
      const std::string position = position_of(e);
      return Described("axisLabel-" + position + "-" + std::to_string(tick) + "-" + value, "axisLabel")
          .with("position", Value(position))
          .with("tickIndex", u(tick))
          .with("tickValue", Value(value))
          .v;
    }
    case ElementKind::Gridline: {
      const double v = gridline_value(e.key);
      const std::string position = position_of(e);
      // JSON has no infinity or NaN, so tickValue is null for them while the key still spells them
      // out, as in "gridLine-left-inf".
      return Described("gridLine-" + position + "-" + number_text(v), "gridLine")
          .with("position", Value(position))
          .with("tickValue", std::isfinite(v) ? Value(v) : Value(nullptr))
          .v;
    }
    case ElementKind::AxisTitle:
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
    case ElementKind::TextBox: {
      const std::string m = target_for(document, scene, id).ancestors.multiline_id.value_or("");
      return Described(m, "multiline").with("id", Value(m)).v;
    }
    case ElementKind::Legend:
    case ElementKind::LegendItem:
      return Described("legend", "legend").v;
    case ElementKind::Annotation: {
      // Keys starting with "hll-" are settled here and never reach the arrow tests below. One that
      // names neither a line nor a label gets an empty line id.
      if (e.key && e.key->size() >= 4 && e.key->starts_with("hll-")) {
        const std::string& k = *e.key;
        if (k.starts_with("hll-line-"))
          return Described("level-line-" + k.substr(9), "levelLine").with("lineId", Value(k.substr(9))).v;
        const std::string line = k.starts_with("hll-label-") ? k.substr(10) : std::string();
        return Described("level-line-label-" + line, "levelLineLabel").with("lineId", Value(line)).v;
      }
      if (const auto region = plv_pptx_engine::shaded_regions::region_id_of(id))
        return Described("shaded-region-" + std::string(*region), "shadedRegion")
            .with("regionId", Value(std::string(*region)))
            .v;
      if (id.size() >= 19 && id.starts_with("waterfallConnector-"))
        return Described(id, "waterfallConnector")
            .with("connectorIndex", u(parsed_or_zero<std::uint32_t>(stripped(id, "waterfallConnector-"))))
            .v;
      if (const auto part = arrow_label_part(e))
        return Described("arrowLabelPart::" + part->first + "::" + part->second, "arrowLabelPart")
            .with("arrowId", Value(part->first))
            .with("partId", Value(part->second))
            .v;
      // An annotation that matched nothing above is selectable only if the document has an arrow
      // under its key.
      if (e.key && names_arrow(document, *e.key))
        return Described("arrow-" + *e.key, "arrow").with("annotationId", Value(*e.key)).v;
      return std::nullopt;
    }
    case ElementKind::Point: {
      const std::string type = chart_type_text(document);
      if (type == "scatter" || type == "bubble") {
        // The key of a scatter or bubble point is its index in the loaded points, and the series
        // is looked up from there: point 7, if it belongs to series 2, gives "2-7". An index past
        // the end falls back to series 0.
        const std::uint64_t p = e.key ? parsed_or_zero<std::uint64_t>(*e.key) : 0;
        const auto scatter = plv_pptx_engine::model::Scatter::load(document);
        const std::uint64_t series =
            p < scatter.points.size() ? scatter.points[static_cast<std::size_t>(p)].series_index : 0;
        return Described(std::to_string(series) + "-" + std::to_string(p), "scatter")
            .with("seriesIndex", u(series))
            .with("pointIndex", u(p))
            .v;
      }
      return Described("linePoint-" + std::to_string(s) + "-" + std::to_string(c), "linePoint")
          .with("seriesIndex", u(s))
          .with("columnIndex", u(c))
          .v;
    }
    case ElementKind::Line:
      if (id.size() < 5) return std::nullopt;
      if (id.size() >= 10 && id.starts_with("axisBreak-")) return break_or_area_of(document, e);
      if (id.starts_with("line-"))
        return Described("line-series-" + std::to_string(s), "line").with("seriesIndex", u(s)).v;
      if (id.size() >= 11 && id.starts_with("legendLine-")) return Described("legend", "legend").v;
      return break_or_area_of(document, e);
    case ElementKind::Other:
      if (id.size() < 5) return std::nullopt;
      if (id.size() >= 10 && id.starts_with("axisBreak-")) return break_or_area_of(document, e);
      if (auto area = break_or_area_of(document, e)) return area;
      if (id.starts_with("sizeKey")) return Described("sizeKey", "sizeKey").v;
      if (id.starts_with("slice-")) {
        const std::uint32_t n = parsed_or_zero<std::uint32_t>(stripped(id, "slice-"));
        return Described("pie-" + std::to_string(n), "pie").with("seriesIndex", u(n)).v;
      }
      // The axis line and its tick marks share the key of their side, so either one selects the
      // same axis.
      if (id.size() >= 9 && (id.starts_with("axisLine-") || id.starts_with("tickMark-"))) {
        const std::string position = position_of(e);
        return Described("axis-" + position, "axis").with("position", Value(position)).v;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

const Value* key_of(const Value& d) { return plv_json::find(d, "key"); }

bool same_key(const Value& a, const Value& b) {
  const Value* ka = key_of(a);
  const Value* kb = key_of(b);
  static const Value null_value(nullptr);
  return plv_json::equal(ka ? *ka : null_value, kb ? *kb : null_value);
}

}  // namespace

// Uses the same rounding and spelling as describe, so the text matches the end of a gridline's
// key.
std::string gridline_value_text(const std::optional<std::string>& key) { return number_text(gridline_value(key)); }

// The list holds at most one entry; no id, an unknown id and an element with nothing to select all
// leave it empty.
std::vector<Value> selection_for(const Value& document, const plv_pptx_scene::Scene& scene,
                                 const std::optional<std::string>& id) {
  if (!id) return {};
  const Element* e = find_element(scene, *id);
  if (!e) return {};
  std::vector<Value> out;
  if (auto d = describe(document, scene, *e)) out.push_back(std::move(*d));
  return out;
}

std::vector<Value> selection_for_all(const Value& document, const plv_pptx_scene::Scene& scene,
                                     const std::optional<std::string>& hit, const std::vector<std::string>& selected) {
  // The hit goes in first, so it leads the list and a selected element with the same key is
  // dropped in its favour. Two segments of series 1 in a stacked area chart, for example, both
  // give "area-series-1" and leave one entry.
  std::vector<Value> out = selection_for(document, scene, hit);
  for (const std::string& id : selected) {
    for (Value& d : selection_for(document, scene, id)) {
      bool seen = false;
      for (const Value& kept : out) seen = seen || same_key(kept, d);
      if (!seen) out.push_back(std::move(d));
    }
  }
  return out;
}

}  // namespace plv_pptx_ui::menu_model
