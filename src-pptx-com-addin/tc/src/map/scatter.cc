// Scatter and bubble charts of the other add-in as chart documents.
#include <algorithm>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_tc/map.h"

namespace plv_pptx_tc::map {

using plv_json::Value;

namespace {

// The names that may go into scatter.shapes as they stand. For a name outside this list, scatter()
// writes "circle" and puts the name in a note.
bool drawn_marker(std::string_view m) {
  return m == "circle" || m == "square" || m == "diamond" || m == "triangle" || m == "cross";
}

}  // namespace

// Points lacking x or y are dropped first, and everything later works on the points kept in used.
// A single kept point with a size turns the whole chart into a bubble chart, and that choice picks
// the default document which the rest of the function overwrites. With no complete point the call
// fails before a document is built.
Result scatter(const scatter::Scatter& sc, const MapContext& context, bool size_legend) {
  std::vector<const scatter::Point*> used;
  bool sized = false;
  for (const auto& p : sc.points) {
    if (!p.x || !p.y) continue;
    used.push_back(&p);
    sized = sized || p.size.has_value();
  }
  if (used.empty()) return plv_base::fail(std::string("the chart has no points with both values"));
  const std::string type = sized ? "bubble" : "scatter";
  auto templ = plv_pptx_engine::document::document_for(type);
  if (!templ) return plv_base::fail(std::string("no default document for the chart type"));
  Mapped out{std::move(*templ), {}, type};
  Value& doc = out.document;

  // Row 0 is the header, so point j of used sits in row j + 1. A point without a size gets 1,
  // which keeps the Size column numeric when only some points carry one.
  Value rows = Value::array();
  rows.push_back(Value::array({Value(""), Value("X"), Value("Y"), Value("Size"), Value("Group")}));
  for (const auto* p : used)
    rows.push_back(Value::array(
        {Value(p->text), Value(*p->x), Value(*p->y), Value(p->size.value_or(1)), Value(p->group)}));
  doc["seriesData"] = std::move(rows);

  // Groups are kept in order of first appearance. That order indexes group_colour, the legend
  // colours and the shapes alike, so the three lists must stay parallel.
  std::vector<std::string> groups;
  for (const auto* p : used)
    if (std::find(groups.begin(), groups.end(), p->group) == groups.end())
      groups.push_back(p->group);
  auto series_position = [&](const std::string& g) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < sc.series.size(); ++i)
      if (sc.series[i] == g) return i;
    return std::nullopt;
  };
  std::vector<std::optional<std::string>> group_colour;
  for (const auto& g : groups) {
    std::vector<std::optional<std::string>> colours;
    for (const auto* p : used)
      if (p->group == g)
        colours.push_back(p->fill ? resolve_fill(*p->fill, context.theme) : std::nullopt);
    // A group takes its points' colour only if every point resolves to the same one. Fills of red,
    // red and none are not uniform, so the group falls back to the scheme at its position in
    // sc.series, wrapping round: position 7 in a scheme of 6 takes entry 1.
    bool uniform = !colours.empty() && colours.front().has_value();
    for (const auto& c : colours) uniform = uniform && c == colours.front();
    std::optional<std::string> colour;
    if (uniform) {
      colour = colours.front();
    } else if (auto pos = series_position(g); pos && !sc.scheme.empty()) {
      colour = resolve_fill(sc.scheme[*pos % sc.scheme.size()], context.theme);
    }
    group_colour.push_back(colour);
  }
  if (std::any_of(group_colour.begin(), group_colour.end(), [](const auto& c) { return !c; }))
    out.notes.emplace_back("some series colours were not in the file and use the default palette");
  // list points into the document's own palette, so the new colours are built beside it and
  // replace it only after the loop.
  const Value* palette = plv_json::find_path(doc, {"legend", "colors"});
  const auto* list = palette != nullptr ? palette->if_array() : nullptr;
  Value colours = Value::array();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (group_colour[i])
      colours.push_back(Value(*group_colour[i]));
    else if (list != nullptr && !list->empty())
      colours.push_back((*list)[i % list->size()]);
    else
      colours.push_back(Value("#888888"));
  }
  at_path(doc, {"legend", "colors"}) = std::move(colours);

  bool any_labelled = false;
  for (std::size_t j = 0; j < used.size(); ++j) {
    const auto* p = used[j];
    const std::size_t g = static_cast<std::size_t>(
        std::find(groups.begin(), groups.end(), p->group) - groups.begin());
    const auto own = p->fill ? resolve_fill(*p->fill, context.theme) : std::nullopt;
    // Overrides are keyed by the index in used, not in sc.points: if point 1 had no y, point 2 is
    // written under "1". A group without a colour differs from any resolved fill, so its filled
    // points each get an override.
    if (own && own != group_colour[g])
      at_path(doc, {"scatter", "overrides", std::to_string(j), "color"}) = Value(*own);
    if (!p->labelled)
      at_path(doc, {"scatter", "dataLabels", "overrides", std::to_string(j), "visible"}) =
          Value(false);
    // One labelled point switches labels on for the chart, and the overrides above hide the
    // unlabelled ones.
    any_labelled = any_labelled || p->labelled;
  }
  Value shapes = Value::array();
  std::vector<std::string> unsupported;
  for (const auto& g : groups) {
    const auto pos = series_position(g);
    std::string marker =
        pos && !sc.markers.empty() ? sc.markers[*pos % sc.markers.size()] : "circle";
    if (!drawn_marker(marker)) {
      unsupported.push_back(marker);
      marker = "circle";
    }
    shapes.push_back(Value(marker));
  }
  at_path(doc, {"scatter", "shapes"}) = std::move(shapes);
  if (!unsupported.empty()) {
    std::string note;
    for (std::size_t i = 0; i < unsupported.size(); ++i) note += (i ? ", " : "") + unsupported[i];
    out.notes.push_back(note + " markers");
  }
  at_path(doc, {"annotations", "dataLabels", "visible"}) = Value(any_labelled);
  at_path(doc, {"scatter", "labelContent"}) = Value::array({Value("name")});
  at_path(doc, {"legend", "visible"}) = Value(context.legend_element);
  if (type == "bubble") at_path(doc, {"sizeKey", "visible"}) = Value(size_legend);
  set_font(at_path(doc, {"annotations", "dataLabels"}), context.font_family, context.font_size,
           std::nullopt);
  set_font(at_path(doc, {"legend", "text"}), context.font_family, context.font_size, std::nullopt);
  for (const auto& [side, axis] :
       {std::pair{"bottom", &sc.x_axis}, std::pair{"left", &sc.y_axis}}) {
    if (!*axis) continue;
    // The axis is copied so that its breaks can be cleared for apply_axis while the const input
    // stays as it was.
    sequence::ValueAxis a = **axis;
    if (!a.breaks.empty()) {
      out.notes.emplace_back("axis breaks on a scatter chart");
      a.breaks.clear();
    }
    apply_axis(at_path(doc, {"axes", side}), a, context, std::nullopt);
  }
  if (sc.partition_lines) out.notes.emplace_back("partition lines");
  at_path(doc, {"title", "visible"}) = Value(false);
  Value canvas = Value::object();
  canvas["width"] = Value(to_pixels(context.width));
  canvas["height"] = Value(to_pixels(context.height));
  doc["canvas"] = std::move(canvas);
  return out;
}

}  // namespace plv_pptx_tc::map
