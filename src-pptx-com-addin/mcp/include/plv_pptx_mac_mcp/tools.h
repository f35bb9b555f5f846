// The tool registry: tool specs, their definitions for "tools/list", the
// dispatch of "tools/call" after the argument check, and tool results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_pptx_mac_mcp/bridge.h"

namespace plv_pptx_mac_mcp::tools {

using bridge::Addin;
using bridge::BridgeError;
using bridge::Result;
using plv_json::Value;

class ToolResult {
 public:
  static ToolResult json(const Value& value);
  static ToolResult error(std::string_view code, std::string_view message);
  static ToolResult from_error(const BridgeError& error);
  static ToolResult image(std::string base64_png, const Value& value);
  // One plain text item, not an error.
  static ToolResult text_result(std::string text);

  // {"content": [...], "isError": flag}
  Value to_value() const;

  const std::vector<Value>& content() const { return content_; }
  bool is_error() const { return is_error_; }
  // The text of the first text item (empty when there is none).
  std::string text() const;

 private:
  std::vector<Value> content_;
  bool is_error_ = false;
};

using LocalFn = ToolResult (*)(Addin&, const Value&);

struct BridgeOperation {
  std::string_view name;  // CamelCase helper operation
};
struct SlideRender {};
struct LocalFunction {
  LocalFn fn;
};
struct ChartOperation {
  std::string_view operation;  // script operation
};
using Handler = std::variant<BridgeOperation, SlideRender, LocalFunction, ChartOperation>;

struct PathArg {
  std::string_view name;
  std::uint8_t kind;
};

struct Spec {
  Handler handler;
  std::string description;
  Value input_schema;
  std::string_view name;
  std::string_view title;
  std::vector<PathArg> path_args;
  bool needs_slide = false;
  std::uint8_t effect = 0;  // 0 reads only, 1 changes the deck, 2 destructive
};

// Every tool, in "tools/list" order. Built once and kept.
const std::vector<Spec>& specs();
std::vector<Value> tool_definitions();
Value definition(const Spec& spec);

ToolResult call_tool(Addin& bridge, std::string_view name, const Value& arguments);
Result<Value> check_spec(const Spec& spec, const Value& arguments);
Value cleaned(Value value);
ToolResult png_result(const Value& answer);
ToolResult png_result_in(const Value& answer, const std::string& render_folder);
Result<std::string> take_png(const std::string& file, const std::string& render_folder);

// Schema pieces shared by the tool modules.
Value int_(std::string_view description, std::int64_t minimum, std::int64_t maximum);
Value num(std::string_view description);
Value size(std::string_view description);
Value string(std::string_view description, std::uint64_t max_length);
Value colour(std::string_view description);
Value boolean(std::string_view description);
Value presentation();
Value shape_ids();
Value obj(Value properties, const std::vector<std::string_view>& required);
Value slide_props(const Value& extra, const std::vector<std::string_view>& required);
Value font_props();
Value with_text(Value properties);
// Inserts every entry of `extra` into `base` (same names replace).
Value merged(Value base, const Value& extra);

// The 28 PowerPoint tools.
std::vector<Spec> powerpoint_specs();

}  // namespace plv_pptx_mac_mcp::tools
