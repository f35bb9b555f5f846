// The chart templates and the default chart document carried by the engine.
// Every call parses the embedded text afresh and hands the caller its own
// value; nothing is cached.
#pragma once

#include <optional>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_engine::document {

// The fourteen template names, in table order.
inline constexpr std::string_view kTemplateNames[] = {
    "stackedBar", "clusteredBar",   "stackedBar100", "waterfall", "mekko",
    "barMekko",   "line",           "stackedArea",   "stackedArea100",
    "combo",      "pie",            "donut",         "scatter",   "bubble",
};

// The chart kinds as the pickers and agents list them: heading, template
// name and caption, in the order they are shown.
struct ChartKind {
  std::string_view category;
  std::string_view type;
  std::string_view label;
};
inline constexpr ChartKind kChartKinds[] = {
    {"Bar Charts", "stackedBar", "Stacked Bar"},
    {"Bar Charts", "stackedBar100", "100% Stacked Bar"},
    {"Bar Charts", "clusteredBar", "Clustered Bar"},
    {"Bar Charts", "combo", "Combo"},
    {"Bar Charts", "waterfall", "Waterfall"},
    {"Bar Charts", "barMekko", "Bar Mekko"},
    {"Bar Charts", "mekko", "Marimekko"},
    {"Line Charts", "line", "Line"},
    {"Line Charts", "stackedArea", "Stacked Area"},
    {"Line Charts", "stackedArea100", "100% Stacked Area"},
    {"Other", "pie", "Pie"},
    {"Other", "donut", "Donut"},
    {"Other", "scatter", "Scatter Plot"},
    {"Other", "bubble", "Bubble"},
};

// A fresh chart document for a template name (exact, case-sensitive), without
// its "id"; absent for any other name.
std::optional<plv_json::Value> document_for(std::string_view name);

// The marker diameter, in pixels, that a chart made as a "bubble" starts with:
// the largest bubble is then 60 px (45 pt) across, a bubble at a glance on an
// 800 px chart, where the scatter markers' 10 gives 15 px dots.
inline constexpr double kBubbleDiameter = 40;

// The inner radius ratio a chart made as a "donut" starts with.
inline constexpr double kDonutInnerRadiusRatio = 0.5;

// A new chart document for a chart kind name: the template of that name, then
// the seed of its alias ("donut" opens the hole, "bubble" grows the markers).
// Every path that makes a chart from a kind name comes through here. Absent for
// a name without a template.
std::optional<plv_json::Value> new_document(std::string_view kind);

// Seeds into `document` the values that the alias `kind` implies, except at a
// path where `given` (the caller's own part of the document, such as the
// options of a create request; null for none) holds a value. Other kinds
// leave the document as it is.
void seed_alias(std::string_view kind, plv_json::Value& document, const plv_json::Value& given);

// The run record ("oracle") of the default fixture; null when it has none.
plv_json::Value default_record();

// The default chart document of the fixture, without its "id".
plv_json::Value default_document();

// `document` with "canvas"."width" and "canvas"."height" set to those of the
// default document; the other members of "canvas" stay.
plv_json::Value at_default_size(plv_json::Value document);

}  // namespace plv_pptx_engine::document
