// Laying out documents for the scene entry tests: templates with a few keys
// changed, the default recorded measurements, and element look-ups.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/seed/lay_out.h"

namespace plv_pptx_engine::testing {

inline const document::Measurements& entry_measurements() {
  static const document::Measurements m = document::default_measurements();
  return m;
}

// A template document with the members of `patch` (a JSON object text) merged
// in as a JSON merge patch.
inline plv_json::Value template_with(std::string_view name, std::string_view patch = "{}") {
  std::optional<plv_json::Value> doc = document::document_for(name);
  EXPECT_TRUE(doc.has_value()) << name;
  if (!doc) return plv_json::Value::object();
  doc->merge_patch(plv_json::must_parse(patch));
  return *doc;
}

inline std::optional<seed::Laid> laid_of(const plv_json::Value& doc) {
  const auto& m = entry_measurements();
  return seed::lay_out(doc, m.layout, true, &m.samples, m.metrics, nullptr,
                       seed::default_options());
}

// The scene of a document that must lay out.
inline plv_pptx_scene::Scene scene_of(const plv_json::Value& doc) {
  chart::LayoutResult r = chart::layout(doc, entry_measurements());
  if (const auto* f = std::get_if<chart::Failure>(&r)) {
    ADD_FAILURE() << "layout failed: " << f->message;
    return plv_pptx_scene::Scene{};
  }
  return std::get<plv_pptx_scene::Scene>(std::move(r));
}

inline const plv_pptx_scene::Element* find_element(const plv_pptx_scene::Scene& s,
                                                   std::string_view id) {
  for (const auto& e : s.elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// How far down the furniture above the plot reaches (the title's place): the
// last layout pass's top stack items before the chart padding; nothing when
// the scene carries no trace.
inline std::optional<double> above_chart_padding(const plv_pptx_scene::Scene& s) {
  if (s.layout.trace.empty()) return std::nullopt;
  const auto top = s.layout.trace.back().stacks.find(plv_pptx_scene::Side::Top);
  if (top == s.layout.trace.back().stacks.end()) return std::nullopt;
  double reach = 0;
  for (const plv_pptx_scene::StackEntry& item : top->second) {
    if (item.id == "topChartPadding") break;
    reach += item.distance;
  }
  return reach;
}

}  // namespace plv_pptx_engine::testing
