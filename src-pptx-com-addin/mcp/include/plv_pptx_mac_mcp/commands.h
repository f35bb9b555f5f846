// PowerPoint's ribbon commands as data: the runnable command list built from
// the embedded catalogue and argument-kind table, and the tools that list,
// check and send them.
#pragma once

#include <string>
#include <vector>

#include "plv_pptx_mac_mcp/tools.h"

namespace plv_pptx_mac_mcp::commands {

using plv_json::Value;
using tools::ToolResult;

struct Command {
  std::string id;
  std::string label;
  std::vector<std::string> menu;
  std::string summary;
  Value schema;
};

// Every runnable command, in ascending id order; built once.
const std::vector<Command>& all();
std::vector<std::string> groups();

std::vector<tools::Spec> specs();
Value kind_schema(std::string_view kind);
std::string summary(const Value& kinds);

ToolResult list_commands(bridge::Addin&, const Value& arguments);
ToolResult run_command(bridge::Addin& addin, const Value& arguments);
ToolResult batch(bridge::Addin& addin, const Value& arguments);
ToolResult send(bridge::Addin& addin, const Value& arguments, const std::vector<Value>& items);

}  // namespace plv_pptx_mac_mcp::commands
