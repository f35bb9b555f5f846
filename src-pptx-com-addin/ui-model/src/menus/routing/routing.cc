/*
 * Maps the classes of a target to a menu route and to an element kind, and condenses a list of
 * selected entries into one projection. The two class lookups walk ordered tables and stop at the
 * first class the target carries, so table order decides when several match. Names and texts are
 * then read from arrays by the numeric value of the enum, which ties the order of those arrays to
 * the enum declarations. The projection works on the "type" and "key" members of the entries
 * instead of classes. Nothing is stored between calls, since the tables are compile-time
 * constants.
 */
#include "plv_pptx_ui_model/menus/routing.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plv_pptx_ui_model::menus::routing {

using plv_json::Value;

namespace {

// One row per route. row_of finds a row by its position and does not compare the route member, so
// a row placed out of enum order would hand out the name and text of another route.
struct RouteRow {
  MenuRoute route;
  // Not unique: the shaded region shares "general" with the general menu, and the multiline route
  // has an empty name. The text member does differ in each row.
  std::string_view name;
  std::string_view text;
};

// The route table, in the order the route classes are tried.
constexpr std::array<RouteRow, 24> kRoutes{{
    {MenuRoute::LegendRect, "legend-rect", "LegendRect"},
    {MenuRoute::Legend, "legend", "Legend"},
    {MenuRoute::SizeKey, "size-key", "SizeKey"},
    {MenuRoute::LegendText, "legend-text", "LegendText"},
    {MenuRoute::General, "general", "General"},
    {MenuRoute::Bar, "bar", "Bar"},
    {MenuRoute::LinePoint, "line-point", "LinePoint"},
    {MenuRoute::Line, "line", "Line"},
    {MenuRoute::Area, "area", "Area"},
    {MenuRoute::AxisLabel, "axis-label", "AxisLabel"},
    {MenuRoute::Axes, "axes", "Axes"},
    {MenuRoute::AxisTitle, "axis-title", "AxisTitle"},
    {MenuRoute::DataLabel, "data-label", "DataLabel"},
    {MenuRoute::SeriesLabel, "series-label", "SeriesLabel"},
    {MenuRoute::TotalLabel, "total-label", "TotalLabel"},
    {MenuRoute::Arrow, "arrow", "Arrow"},
    {MenuRoute::Scatter, "scatter", "Scatter"},
    {MenuRoute::Pie, "pie", "Pie"},
    {MenuRoute::PieCenterLabel, "pieCenterLabel", "PieCenterLabel"},
    {MenuRoute::Gridline, "gridline", "Gridline"},
    {MenuRoute::ShadedRegion, "general", "ShadedRegion"},
    {MenuRoute::LevelLine, "level-line", "LevelLine"},
    {MenuRoute::Break, "break", "Break"},
    {MenuRoute::Multiline, "", "Multiline"},
}};

// Route classes in table order; the size key has two.
constexpr std::array<std::pair<std::string_view, MenuRoute>, 25> kRouteClasses{{
    {"contextMenu-legend-series-color", MenuRoute::LegendRect},
    {"contextMenu-legend-main", MenuRoute::Legend},
    {"contextMenu-sizekey-main", MenuRoute::SizeKey},
    {"contextMenu-sizekey-part", MenuRoute::SizeKey},
    {"contextMenu-legend-text", MenuRoute::LegendText},
    {"contextMenu-generalMenu", MenuRoute::General},
    {"contextMenu-bar", MenuRoute::Bar},
    {"contextMenu-linePoint", MenuRoute::LinePoint},
    {"contextMenu-line", MenuRoute::Line},
    {"contextMenu-area", MenuRoute::Area},
    {"contextMenu-axisLabel", MenuRoute::AxisLabel},
    {"contextMenu-axes", MenuRoute::Axes},
    {"contextMenu-axisTitle", MenuRoute::AxisTitle},
    {"contextMenu-dataLabel", MenuRoute::DataLabel},
    {"contextMenu-series-label", MenuRoute::SeriesLabel},
    {"contextMenu-totalLabel", MenuRoute::TotalLabel},
    {"contextMenu-arrow", MenuRoute::Arrow},
    {"contextMenu-scatter", MenuRoute::Scatter},
    {"contextMenu-pie", MenuRoute::Pie},
    {"contextMenu-pie-center-label", MenuRoute::PieCenterLabel},
    {"contextMenu-gridLine", MenuRoute::Gridline},
    {"contextMenu-shadedRegion", MenuRoute::ShadedRegion},
    {"contextMenu-levelLine", MenuRoute::LevelLine},
    {"contextMenu-break", MenuRoute::Break},
    {"contextMenu-multiline", MenuRoute::Multiline},
}};

// Indexed by the numeric value of ElementKind in kind_text. A kind added in the middle of the enum
// needs its text at the same position here, or the later kinds get the wrong text.
constexpr std::array<std::string_view, 24> kKindTexts{
    "Bar",   "Waterfall",      "WaterfallConnector", "Line",           "Area",
    "Pie",   "Scatter",        "LinePoint",          "Legend",         "SizeKey",
    "Axis",  "AxisLabel",      "DataLabel",          "TotalLabel",     "Gridline",
    "Arrow", "ArrowLabelPart", "LevelLine",          "LevelLineLabel", "ShadedRegion",
    "Break", "Multiline",      "SeriesLabel",        "PieCenterLabel"};

// Kinds tested after the waterfall and bar rules, in order.
constexpr std::array<std::pair<std::string_view, ElementKind>, 32> kKindClasses{{
    {"contextMenu-scatter", ElementKind::Scatter},
    {"contextMenu-pie", ElementKind::Pie},
    {"contextMenu-linePoint", ElementKind::LinePoint},
    {"contextMenu-line", ElementKind::Line},
    {"contextMenu-area", ElementKind::Area},
    {"contextMenu-dataLabel", ElementKind::DataLabel},
    {"contextMenu-totalLabel", ElementKind::TotalLabel},
    {"contextMenu-legend-main", ElementKind::Legend},
    {"contextMenu-sizekey-main", ElementKind::SizeKey},
    {"contextMenu-sizekey-part", ElementKind::SizeKey},
    {"contextMenu-legend-text", ElementKind::Legend},
    {"contextMenu-legend-series-color", ElementKind::Legend},
    {"contextMenu-arrowLabelPart", ElementKind::ArrowLabelPart},
    {"contextMenu-arrow", ElementKind::Arrow},
    {"contextMenu-shadedRegion", ElementKind::ShadedRegion},
    {"contextMenu-levelLineLabel", ElementKind::LevelLineLabel},
    {"contextMenu-levelLine", ElementKind::LevelLine},
    {"break-handle", ElementKind::Break},
    {"contextMenu-series-label", ElementKind::SeriesLabel},
    {"contextMenu-pie-center-label", ElementKind::PieCenterLabel},
    {"contextMenu-axisLabel-left", ElementKind::AxisLabel},
    {"contextMenu-axisLabel-right", ElementKind::AxisLabel},
    {"contextMenu-axisLabel-bottom", ElementKind::AxisLabel},
    {"contextMenu-axisLabel-top", ElementKind::AxisLabel},
    {"contextMenu-axes-left", ElementKind::Axis},
    {"contextMenu-axes-right", ElementKind::Axis},
    {"contextMenu-axes-bottom", ElementKind::Axis},
    {"contextMenu-axes-top", ElementKind::Axis},
    {"contextMenu-gridLine-left", ElementKind::Gridline},
    {"contextMenu-gridLine-right", ElementKind::Gridline},
    {"contextMenu-gridLine-bottom", ElementKind::Gridline},
    {"contextMenu-gridLine-top", ElementKind::Gridline},
}};

// The types project accepts for a single-kind selection. This list is searched, not indexed, so
// its order has no effect. "legendIcon" is absent, as project drops such entries before it looks a
// type up.
constexpr std::array<std::string_view, 28> kElementTypes{
    "dataLabel",    "totalLabel",         "bar",        "scatter",   "pie",
    "seriesLabel",  "pieCenterLabel",     "gridLine",   "line",      "area",
    "arrow",        "arrowLabelPart",     "linePoint",  "axis",      "axisLabel",
    "legend",       "legendText",         "legendPart", "sizeKey",   "sizeKeyPart",
    "multiline",    "mainTitle",          "subtitle",   "levelLine", "levelLineLabel",
    "shadedRegion", "waterfallConnector", "break"};

// There is no bounds check, so the route must be one of the 24 that have a row.
const RouteRow& row_of(MenuRoute route) { return kRoutes[static_cast<std::size_t>(route)]; }

// Gives empty text when the entry is no object or the member is missing or not a string. A caller
// that must tell empty from missing asks has_text_type first.
std::string type_text(const Value& entry, const char* member) {
  const Value* v = entry.is_object() ? plv_json::find(entry, member) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

bool has_text_type(const Value& entry) {
  const Value* v = entry.is_object() ? plv_json::find(entry, "type") : nullptr;
  return v && v->is_string();
}

}  // namespace

// A target needs the plain "contextMenu" class besides a route class. With both
// contextMenu-generalMenu and contextMenu-bar it gets General, because that row comes first.
std::optional<MenuRoute> menu_route(const Target& target) {
  if (target.classes.empty() || !target.classed("contextMenu")) return std::nullopt;
  for (const auto& [cls, route] : kRouteClasses) {
    if (target.classed(cls)) return route;
  }
  // The plain class without a route class gives no route, not the general menu.
  return std::nullopt;
}

// The views returned here and by the two functions below refer to string literals, so they stay
// valid for the whole run.
std::string_view menu_name(MenuRoute route) { return row_of(route).name; }
std::string_view route_text(MenuRoute route) { return row_of(route).text; }

std::string_view kind_text(ElementKind kind) { return kKindTexts[static_cast<std::size_t>(kind)]; }

// The order of the tests matters. The connector's own class contains "waterfall", so it must be
// tested before the substring search further down, which would report it as a plain Waterfall.
std::optional<ElementKind> element_type(const Target& target) {
  if (target.classed("contextMenu-waterfallConnector")) return ElementKind::WaterfallConnector;
  if (target.classed("multiline") || target.classed("multiline-text") ||
      target.classed("selectable-multiline-child"))
    return ElementKind::Multiline;
  // Joined with blanks, a "waterfall" text may also span two classes.
  std::string joined;
  for (std::size_t i = 0; i < target.classes.size(); ++i) {
    if (i) joined += ' ';
    joined += target.classes[i];
  }
  // A substring match, so a class such as "waterfall-bar" counts. It runs before the bar test so
  // that a waterfall bar that also has contextMenu-bar is not reported as Bar.
  if (joined.find("waterfall") != std::string::npos) return ElementKind::Waterfall;
  if (target.classed("contextMenu-bar")) return ElementKind::Bar;
  // Narrow classes stand before broad ones: a target with both contextMenu-levelLineLabel and
  // contextMenu-levelLine is a LevelLineLabel. Axes, axis labels and gridlines need a class with a
  // side here, while menu_route looks for the class without one.
  for (const auto& [cls, kind] : kKindClasses) {
    if (target.classed(cls)) return kind;
  }
  return std::nullopt;
}

bool is_element_type(std::string_view type) {
  return std::find(kElementTypes.begin(), kElementTypes.end(), type) != kElementTypes.end();
}

// Two bars with the keys "1-2" and "0-3" give Single, kind "bar" and identity "bar:0-3,1-2". A
// closed projection ignores the selection altogether.
Projection project(const std::vector<Value>& selection, bool closed) {
  Projection out;
  if (closed) {
    out.outcome = Projection::Outcome::Closed;
    return out;
  }
  // Points into the selection, which stays unchanged during the call, so no entry is copied.
  std::vector<const Value*> kept;
  for (const Value& entry : selection) {
    // Legend icons do not count: icons alone end as Nothing, and an icon beside two bars still
    // leaves a Single of bars.
    if (has_text_type(entry) && type_text(entry, "type") == "legendIcon") continue;
    kept.push_back(&entry);
  }
  if (kept.empty()) return out;  // Nothing
  // Set ahead of the checks so that each early return below reports Mixed, with kind and identity
  // left unset. That covers a missing type, an unknown type and differing types.
  out.outcome = Projection::Outcome::Mixed;
  if (!has_text_type(*kept.front())) return out;
  const std::string first = type_text(*kept.front(), "type");
  if (!is_element_type(first)) return out;
  std::vector<std::string> keys;
  for (const Value* entry : kept) {
    if (!has_text_type(*entry) || type_text(*entry, "type") != first) return out;
    // An entry without a text key adds empty text, so two such bars give "bar:,".
    keys.push_back(type_text(*entry, "key"));
  }
  // Sorting makes the identity independent of the order of selection. The keys compare as text, so
  // "10-0" comes before "2-0", and duplicates are kept.
  std::stable_sort(keys.begin(), keys.end());
  out.outcome = Projection::Outcome::Single;
  out.kind = first;
  out.identity = first + ":";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out.identity += ',';
    out.identity += keys[i];
  }
  return out;
}

}  // namespace plv_pptx_ui_model::menus::routing
