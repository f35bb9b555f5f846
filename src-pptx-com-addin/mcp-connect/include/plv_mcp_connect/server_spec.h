// The MCP server entry written into the clients' configurations, and the
// test that tells an entry's command as the system's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/value.h"

namespace plv_mcp_connect {

// A command is own when it contains `text` …
struct Contains {
  std::string text;
};
// … or names a file called `name` (by either kind of separator, in any
// case, or through a link that resolves to it).
struct FileName {
  std::string name;
};
using CommandMatcher = std::variant<Contains, FileName>;

struct ServerSpec {
  CommandMatcher matcher;
  std::optional<plv_json::Value> env;  // an object of variables, when any
  std::string entry_key;
  std::string old_entry_key;
  std::vector<std::string> args;
  std::string label;         // the product, in entry problems
  std::string display_name;  // the server, in removal and refusal messages
  bool verify_key_owner = true;

  static bool command_is_ours(const ServerSpec& spec, std::string_view command);
  // {"args": […], "command": …, "env": … (when any), "type": "stdio" (when `with_type`)}.
  static plv_json::Value json_stdio_entry(const ServerSpec& spec, std::string_view command,
                                          bool with_type);
  // {"mcpServers": {entry_key: entry}} with two-space indentation and a line feed.
  static std::string json_snippet(const ServerSpec& spec, std::string_view command, bool with_type);
  // The message for an entry whose arguments differ from `args`.
  static std::string args_issue(const ServerSpec& spec);
};

}  // namespace plv_mcp_connect
