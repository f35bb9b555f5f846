// What a chart step asked for that the chart would not show. The chart tools
// change a document that the add-in then draws; a change that the drawing
// leaves out (a tick interval the layout replaces, a date format on text
// categories, an arrow on an area chart) is refused with what to ask
// instead, so that an answer of "applied" always stands on the slide.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/text/measure.h"

namespace plv_pptx_mac_mcp::shown {

// The slide's texts are measured by the helper in the faces PowerPoint sets
// them in, and the plot those widths leave decides which tick steps an axis
// keeps and which labels it shows. The program gives the checks below a
// measurer of the same faces (one is made a thread), so that what a check
// finds is what the slide will draw; without one the widths are estimated.
using MeasurerMaker = std::function<std::unique_ptr<plv_pptx_engine::text::MeasureText>()>;
void measure_with(MeasurerMaker make);

// The scene of the chart drawn from `document`, laid out as the slide lays
// it out (the add-in's text sizes, the program's measurer); nothing when
// the document draws no chart.
std::optional<plv_pptx_scene::Scene> drawn_scene(const plv_json::Value& document);

// The stepped scale of a value axis as the layout draws it: the values at
// its two ends, the step between its ticks and the texts of its tick
// labels, sorted.
struct Scale {
  double min = 0;
  double max = 0;
  double interval = 0;
  std::vector<std::string> labels;
};

// The scale of every value axis the chart drawn from `document` shows, by
// the side it stands on ("left"), laid out as drawn_scene lays it out; a
// category axis has none.
std::map<std::string, Scale, std::less<>> value_scales(const plv_json::Value& document);

// The value spans the primary value axis cuts out, as the layout keeps them
// (fitted between the bars' ends and merged where they overlap), in
// ascending order: the n-th is the one whose marks the scene names
// "axisBreak-<n>..."; each with the pixels it takes on the axis.
struct Cut {
  double start = 0;
  double end = 0;
  double gap = 0;
};
std::vector<Cut> value_breaks(const plv_json::Value& document);

// Why the chart drawn from `after` would not show what the step of the
// chart-operations script `operation` ("configure_axes") changed from
// `before`, or nothing when every such change is drawn.
std::optional<std::string> unshown(std::string_view operation, const plv_json::Value& before,
                                   const plv_json::Value& after);

// An annotation family of the chart document ("levelArrows") and the kind
// the tools call its members ("levelArrow").
struct AnnotationFamily {
  const char* family;
  const char* kind;
};
std::span<const AnnotationFamily> annotation_families();

// The scene's elements of one annotation: whether any is drawn, and their
// texts in painting order, joined by blanks.
struct AnnotationLook {
  bool drawn = false;
  std::string label;
};
AnnotationLook annotation_look(const plv_pptx_scene::Scene& scene, std::string_view family,
                               const std::string& id);

}  // namespace plv_pptx_mac_mcp::shown
