/*
 * Reads shaded regions from the JSON document, writes them back, and maps region ids to the ids of
 * drawn elements. `regions` walks the stored map and passes each entry to ShadedRegion::from_json,
 * which delegates edges to RegionEdge and ValueEdge. Reading is strict about edges, where one bad
 * edge rejects the whole region, and lenient about label, fill and border, where unusable parts
 * are ignored. The to_json functions write the same keys that the from_json functions read.
 */
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::shaded_regions {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;

// Shared by element_key and region_id_of; both must use the same prefix for ids to be recognised.
constexpr std::string_view kKeyPrefix = "shaded-region-";

// A number for writing: non-finite values have no JSON form and become null.
Value number_json(double x) {
  // Covers NaN and both infinities.
  if (!std::isfinite(x)) return Value(nullptr);
  return Value(x);
}

// Rounds half away from zero and saturates into int64; NaN counts as 0.
std::int64_t category_index(double x) {
  // NaN must be handled before the comparisons below, which it would all fail, leaving a cast with
  // undefined behaviour.
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  // 2^63 is exactly representable; anything at or above it saturates.
  constexpr double kTwo63 = 9223372036854775808.0;
  // The upper test includes equality because 2^63 is one more than int64 can hold. The lower one
  // is strict because -2^63 fits exactly.
  if (r >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (r < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// What an edge's "end" member says. A text other than "start" and "end"
// makes the whole edge unreadable rather than letting other keys decide.
enum class EndMember { Absent, Start, End, Unreadable };

EndMember end_member(const Value& value) {
  const auto end = doc::string(doc::member(&value, "end"));
  // An "end" that does not read as text counts as absent, so the other keys may still decide the
  // edge.
  if (!end) return EndMember::Absent;
  if (*end == "end") return EndMember::End;
  if (*end == "start") return EndMember::Start;
  return EndMember::Unreadable;
}

Value end_json(bool at_end) {
  Value out = Value::object();
  out["end"] = at_end ? "end" : "start";
  return out;
}

std::string_view at_name(CategoryAt at) {
  switch (at) {
    case CategoryAt::Before:
      return "before";
    case CategoryAt::After:
      return "after";
    case CategoryAt::Middle:
      break;
  }
  // Placed after the switch so that there is a return value for every path, with Middle arriving
  // here through its break.
  return "middle";
}

// A span's "from" and "to" as read. `present` is false when the span is
// absent or null; `edges` is empty when it is present but an edge does not
// read, which makes the whole region unreadable.
template <typename Edge>
struct Span {
  bool present = false;
  std::optional<std::pair<Edge, Edge>> edges;
};

template <typename Edge>
Span<Edge> span_edges(const Value& region, std::string_view key) {
  Span<Edge> out;
  const Value* span = doc::member(&region, key);
  if (span == nullptr || span->is_null()) return out;
  // Set before the edges are read: from here on, any failure returns present with no edges, which
  // the caller takes as an unreadable region.
  out.present = true;
  const Value* from = doc::member(span, "from");
  const Value* to = doc::member(span, "to");
  if (from == nullptr || to == nullptr) return out;
  auto f = Edge::from_json(*from);
  auto t = Edge::from_json(*to);
  // Both edges or neither; a half-read span is never returned.
  if (f && t) out.edges.emplace(std::move(*f), std::move(*t));
  return out;
}

}  // namespace

std::optional<RegionEdge> RegionEdge::from_json(const plv_json::Value& value) {
  // "end" is decided first, then "value", then "category". An edge with "end": "start" and a
  // "value" is therefore the axis start.
  if (const EndMember end = end_member(value); end != EndMember::Absent) {
    if (end == EndMember::Unreadable) return std::nullopt;
    return RegionEdge{End{end == EndMember::End}};
  }
  // Inside this class `Value` is the edge alternative, not the JSON type, which is why JSON is
  // spelled plv_json::Value in these members.
  if (auto v = doc::number(doc::member(&value, "value"))) return RegionEdge{Value{*v}};
  if (auto c = doc::number(doc::member(&value, "category"))) {
    const auto at = doc::string(doc::member(&value, "at"));
    // A category edge needs a readable "at"; there is no default position within the category.
    if (!at) return std::nullopt;
    CategoryAt where;
    if (*at == "before") {
      where = CategoryAt::Before;
    } else if (*at == "middle") {
      where = CategoryAt::Middle;
    } else if (*at == "after") {
      where = CategoryAt::After;
    } else {
      return std::nullopt;
    }
    // A fractional index is rounded, so 2.5 becomes 3. It is not checked against the category
    // count here; category_edge_px limits it when placing the edge.
    return RegionEdge{Category{category_index(*c), where}};
  }
  return std::nullopt;
}

plv_json::Value RegionEdge::to_json(const RegionEdge& edge) {
  if (const auto* c = std::get_if<Category>(&edge.edge)) {
    plv_json::Value out = plv_json::Value::object();
    out["category"] = c->index;
    out["at"] = at_name(c->at);
    return out;
  }
  if (const auto* v = std::get_if<Value>(&edge.edge)) {
    plv_json::Value out = plv_json::Value::object();
    // An x value is wrapped in an object, whereas ValueEdge writes its number bare.
    out["value"] = number_json(v->number);
    return out;
  }
  return end_json(std::get<End>(edge.edge).at_end);
}

std::optional<ValueEdge> ValueEdge::from_json(const plv_json::Value& value) {
  // A plain number is the stored form of a value edge; axis ends and level lines are objects.
  if (value.is_number()) return ValueEdge{Value{value.get<double>()}};
  if (const EndMember end = end_member(value); end != EndMember::Absent) {
    if (end == EndMember::Unreadable) return std::nullopt;
    return ValueEdge{End{end == EndMember::End}};
  }
  if (auto id = doc::string(doc::member(&value, "levelLine"))) return ValueEdge{LevelLine{*id}};
  return std::nullopt;
}

plv_json::Value ValueEdge::to_json(const ValueEdge& edge) {
  if (const auto* v = std::get_if<Value>(&edge.edge)) return number_json(v->number);
  if (const auto* e = std::get_if<End>(&edge.edge)) return end_json(e->at_end);
  plv_json::Value out = plv_json::Value::object();
  // Only the id of the line is stored, so the edge follows the line when its value changes.
  out["levelLine"] = std::get<LevelLine>(edge.edge).id;
  return out;
}

std::optional<ShadedRegion> ShadedRegion::from_json(const plv_json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  ShadedRegion region;

  if (auto x = span_edges<RegionEdge>(value, "x"); x.present) {
    // Present but unreadable rejects the region. Dropping just this span would instead widen the
    // region to the full plot.
    if (!x.edges) return std::nullopt;
    region.x = XRange{std::move(x.edges->first), std::move(x.edges->second)};
  }
  if (auto y = span_edges<ValueEdge>(value, "y"); y.present) {
    if (!y.edges) return std::nullopt;
    YRange range{std::move(y.edges->first), std::move(y.edges->second), std::nullopt};
    const auto axis = doc::string(doc::path(&value, {"y", "rangeAxis"}));
    // Any other text leaves range_axis unset, which placement treats as the primary axis.
    if (axis && *axis == "primaryRange") range.range_axis = RangeAxis::Primary;
    if (axis && *axis == "secondaryRange") range.range_axis = RangeAxis::Secondary;
    region.y = std::move(range);
  }

  if (const Value* label = doc::member(&value, "label"); label != nullptr && label->is_object()) {
    RegionLabel l;
    l.text = doc::string(doc::member(label, "text")).value_or("");
    const Value* visible = doc::member(label, "visible");
    // Only a boolean true makes the label visible; a missing or non-boolean member counts as
    // hidden.
    l.visible = visible != nullptr && visible->is_boolean() && visible->get<bool>();
    region.label = std::move(l);
  }
  if (const Value* fill = doc::member(&value, "fill"); fill != nullptr && fill->is_object()) {
    RegionFill f;
    // Members that do not read keep the defaults of RegionFill, so a fill with only a colour is
    // accepted.
    if (auto c = doc::string(doc::member(fill, "color"))) f.color = *c;
    if (auto o = doc::number(doc::member(fill, "opacity"))) f.opacity = *o;
    region.fill = std::move(f);
  }
  if (const Value* border = doc::member(&value, "border");
      border != nullptr && border->is_object()) {
    Border b;
    if (auto c = doc::string(doc::member(border, "color"))) b.color = *c;
    if (auto w = doc::number(doc::member(border, "width"))) b.width = *w;
    if (auto d = doc::string(doc::member(border, "dashArray"))) b.dash_array = *d;
    region.border = std::move(b);
  }
  return region;
}

plv_json::Value ShadedRegion::to_json(const ShadedRegion& region) {
  plv_json::Value out = plv_json::Value::object();
  if (region.x) {
    plv_json::Value& x = out["x"];
    x["from"] = RegionEdge::to_json(region.x->from);
    x["to"] = RegionEdge::to_json(region.x->to);
  }
  if (region.y) {
    plv_json::Value y = plv_json::Value::object();
    y["from"] = ValueEdge::to_json(region.y->from);
    y["to"] = ValueEdge::to_json(region.y->to);
    // Written only when it was set, so a region read without "rangeAxis" does not gain one when
    // saved.
    if (region.y->range_axis) {
      y["rangeAxis"] =
          *region.y->range_axis == RangeAxis::Secondary ? "secondaryRange" : "primaryRange";
    }
    out["y"] = std::move(y);
  }
  if (region.label) {
    plv_json::Value& label = out["label"];
    label["text"] = region.label->text;
    label["visible"] = region.label->visible;
  }
  if (region.fill) {
    plv_json::Value f = plv_json::Value::object();
    f["color"] = region.fill->color;
    f["opacity"] = number_json(region.fill->opacity);
    out["fill"] = std::move(f);
  }
  if (region.border) {
    plv_json::Value b = plv_json::Value::object();
    b["color"] = region.border->color;
    b["width"] = number_json(region.border->width);
    b["dashArray"] = region.border->dash_array;
    out["border"] = std::move(b);
  }
  return out;
}

std::vector<std::pair<std::string, ShadedRegion>> regions(const plv_json::Value& document) {
  std::vector<std::pair<std::string, ShadedRegion>> out;
  const Value* all = doc::path(&document, {"annotations", "shadedRegions"});
  if (all == nullptr || !all->is_object()) return out;
  // The document's objects are kept sorted by key, so iteration is already in
  // ascending byte order of the ids.
  for (auto it = all->begin(); it != all->end(); ++it) {
    // An unreadable entry is left out of the result without affecting the others.
    if (auto region = ShadedRegion::from_json(it.value())) {
      out.emplace_back(it.key(), std::move(*region));
    }
  }
  return out;
}

std::string element_key(std::string_view id) {
  std::string key(kKeyPrefix);
  key += id;
  return key;
}

std::optional<std::string_view> region_id_of(std::string_view element_id) {
  // Anything from the first '#' on is ignored. "shaded-region-a1-border#2" is cut to
  // "shaded-region-a1-border", and the steps below reduce it to "a1". The result is a view into
  // `element_id`, so it must not outlive that text.
  std::string_view id = element_id.substr(0, element_id.find('#'));
  if (!id.starts_with(kKeyPrefix)) return std::nullopt;
  std::string_view rest = id.substr(kKeyPrefix.size());
  // Only one ending is stripped, and only when something is left in front
  // of it, so that an id that merely looks like an ending stays whole.
  if (rest.size() > 4 && rest.ends_with("-body")) {
    rest.remove_suffix(5);
  } else if (rest.size() > 6 && rest.ends_with("-border")) {
    rest.remove_suffix(7);
  } else if (rest.size() >= 6 && rest.ends_with("-label")) {
    rest.remove_suffix(6);
  }
  if (rest.empty()) return std::nullopt;
  return rest;
}

}  // namespace plv_pptx_engine::shaded_regions
