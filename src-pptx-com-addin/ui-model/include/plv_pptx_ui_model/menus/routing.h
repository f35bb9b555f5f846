// Which menu a chart element gets, which toolbar kind it is, and onto which
// one element type a multi-selection projects. Read from the target's
// classes and the selection only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace plv_pptx_ui_model::menus::routing {

// In the order of the route table: the first route class a target carries
// picks its route.
enum class MenuRoute {
  LegendRect,
  Legend,
  SizeKey,
  LegendText,
  General,
  Bar,
  LinePoint,
  Line,
  Area,
  AxisLabel,
  Axes,
  AxisTitle,
  DataLabel,
  SeriesLabel,
  TotalLabel,
  Arrow,
  Scatter,
  Pie,
  PieCenterLabel,
  Gridline,
  ShadedRegion,
  LevelLine,
  Break,
  Multiline,
};

// The element kinds of the element toolbar.
enum class ElementKind {
  Bar,
  Waterfall,
  WaterfallConnector,
  Line,
  Area,
  Pie,
  Scatter,
  LinePoint,
  Legend,
  SizeKey,
  Axis,
  AxisLabel,
  DataLabel,
  TotalLabel,
  Gridline,
  Arrow,
  ArrowLabelPart,
  LevelLine,
  LevelLineLabel,
  ShadedRegion,
  Break,
  Multiline,
  SeriesLabel,
  PieCenterLabel,
};

// The route of a target: it needs the class "contextMenu" and one route
// class; none otherwise.
std::optional<MenuRoute> menu_route(const Target& target);
// The menu name a built menu carries ("legend-rect", "general", ...; the
// multi-line menu's is empty).
std::string_view menu_name(MenuRoute route);
// The variant name ("LegendRect", ...), for logs and test tools.
std::string_view route_text(MenuRoute route);

// The element kind of a target; no "contextMenu" class is needed.
std::optional<ElementKind> element_type(const Target& target);
std::string_view kind_text(ElementKind kind);

// The selection projected onto one element type.
struct Projection {
  enum class Outcome { Closed, Nothing, Mixed, Single };
  Outcome outcome = Outcome::Nothing;
  std::string kind;      // Single: the common type name
  std::string identity;  // Single: "{type}:{keys sorted, joined with ','}"
};

// The 28 element type names a selection description's "type" may hold.
bool is_element_type(std::string_view type);

Projection project(const std::vector<plv_json::Value>& selection, bool closed);

}  // namespace plv_pptx_ui_model::menus::routing
