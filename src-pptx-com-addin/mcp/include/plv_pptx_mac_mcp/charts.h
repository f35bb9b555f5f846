// The chart tools: listing, types, creation, data, state, scale and images.
#pragma once

#include <utility>
#include <vector>

#include "plv_pptx_mac_mcp/tools.h"

namespace plv_pptx_mac_mcp::charts {

using plv_json::Value;
using tools::ToolResult;

std::vector<tools::Spec> specs();

// The chart reference schema, and the box properties added to `properties`.
Value chart_ref();
Value box_props(Value properties);

struct ChartType {
  const char* category;
  const char* type;
  const char* label;
};
const std::vector<ChartType>& chart_types();

ToolResult describe_chart_types(bridge::Addin&, const Value&);
ToolResult create_chart(bridge::Addin& bridge, const Value& args);
ToolResult get_chart_state(bridge::Addin& bridge, const Value& args);
ToolResult get_chart_data(bridge::Addin& bridge, const Value& args);
ToolResult set_chart_data(bridge::Addin& bridge, const Value& args);
ToolResult apply_chart_ops(bridge::Addin& bridge, const Value& args);
ToolResult link_scale(bridge::Addin& bridge, const Value& args);
ToolResult export_chart_png(bridge::Addin& bridge, const Value& args);
ToolResult render_chart_preview(bridge::Addin& bridge, const Value& args);

struct Built {
  Value document;
  Value steps;  // list of {"step", "result"}
};
bridge::Result<Built> build_document(const Value& args);

bridge::Result<Value> doc_of(bridge::Addin& bridge, const std::string& chart_ref);
// The state of a chart: what its document configures and what it draws,
// read from `parts` (the parts the helper's session drew, as it answers
// them with the document) when given, else from a layout of its own.
Value state_of(const std::string& chart_ref, const Value& document, const Value* parts = nullptr);
// The title text of a title member: tags dropped, entities read, trimmed.
std::optional<std::string> title_text(const Value& document, const char* key);
ToolResult as_result(const bridge::Result<Value>& r);

// The preview's scale factor for a chart box and a longest edge.
double preview_factor(double max_edge, double width, double height);

// Whether the chart engine draws documents of this chart type.
bool natively_drawn(std::string_view type);

}  // namespace plv_pptx_mac_mcp::charts
