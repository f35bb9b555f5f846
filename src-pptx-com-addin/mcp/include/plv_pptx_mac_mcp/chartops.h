// The eleven chart-operation tools and the steps that run the chart-operations
// script on a chart document: fetched once, changed step by step, written
// back once and only when the native engine draws the result.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plv_pptx_mac_mcp/tools.h"

namespace plv_pptx_mac_mcp::chartops {

using bridge::BridgeError;
using bridge::Result;
using plv_json::Value;
using tools::ToolResult;

struct Operation {
  const char* tool;
  const char* operation;
  const char* title;
};
const std::vector<Operation>& operations();

struct Step {
  std::string label;
  std::string operation;
  Value arguments;
};

struct Outcome {
  Value results;  // list of {"step", "result"}
  Value document;
  bool changed = false;
};

struct ScriptAnswer {
  std::optional<Value> chart;  // the changed document, if any
  Value result;
};

// The script runner behind `run`: the chart-operations engine unless a test
// puts a scripted runner in its place (nullptr restores the engine).
using Runner = std::function<Result<ScriptAnswer>(const std::string& operation, const Value& chart,
                                                  const Value& arguments)>;
void set_runner(Runner runner);

std::vector<tools::Spec> specs();
Value hub_schema(std::string_view name);
std::string hub_description(std::string_view name);

ToolResult run_tool(bridge::Addin& addin, std::string_view operation, const Value& arguments);
std::optional<ToolResult> apply(bridge::Addin& addin, const std::string& chart_ref,
                                const Value& operations);
Result<std::vector<Step>> steps_of(const Value& operations);
Result<Outcome> run_steps(Value document, const std::vector<Step>& steps);
std::vector<Step> styling_steps(const Value& arguments);
Result<ScriptAnswer> run(const std::string& operation, const Value& chart, const Value& arguments);
bridge::Status write(bridge::Addin& addin, const std::string& chart_ref, const Value& document,
                     std::string_view label);
ToolResult applied(const std::string& chart_ref, const Value& results, bool changed);

// Em dashes of a description made plain: " — " to "; ", others to "-".
std::string plain_dashes(std::string text);

}  // namespace plv_pptx_mac_mcp::chartops
