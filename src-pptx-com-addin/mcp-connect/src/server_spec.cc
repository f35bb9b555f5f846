/*
 * Tells whether a configured command is this server's, and builds the JSON entry, the snippet and
 * the message that describe how the server should be set up. All of it is driven by the ServerSpec
 * passed in, and json_snippet wraps the same entry json_stdio_entry makes.
 */
#include "plv_mcp_connect/server_spec.h"

#include <filesystem>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"

namespace plv_mcp_connect {

// Case never matters. A Contains matcher accepts its text anywhere in the command; a FileName
// matcher needs the whole last component.
bool ServerSpec::command_is_ours(const ServerSpec& spec, std::string_view command) {
  const std::string lower = plv_base::ascii::lower(command);
  if (const auto* c = std::get_if<Contains>(&spec.matcher))
    return lower.find(plv_base::ascii::lower(c->text)) != std::string::npos;
  const std::string name = plv_base::ascii::lower(std::get<FileName>(spec.matcher).name);
  // Both kinds of slash are made one, so a path in either style splits the same way.
  std::string slashed = lower;
  for (char& ch : slashed)
    if (ch == '/') ch = '\\';
  if (slashed == name) return true;
  // The separator is part of the comparison: for the name "tool", "/opt/tool" matches and
  // "/opt/mytool" does not. The size test keeps the subtraction from wrapping below zero.
  if (slashed.size() > name.size() &&
      slashed.compare(slashed.size() - name.size() - 1, name.size() + 1, "\\" + name) == 0)
    return true;
  std::error_code ec;
  // A link under another name still counts when the file it leads to has the right name. This
  // needs the path to exist; a bare name is looked up in the current folder, not on PATH.
  const auto resolved = std::filesystem::canonical(std::filesystem::path(std::string(command)), ec);
  if (ec) return false;
  return plv_base::ascii::lower(plv_base::utf8::lossy(resolved.filename().native())) == name;
}

plv_json::Value ServerSpec::json_stdio_entry(const ServerSpec& spec, std::string_view command,
                                             bool with_type) {
  plv_json::Value entry = plv_json::Value::object();
  plv_json::Value args = plv_json::Value::array();
  for (const auto& a : spec.args) args.push_back(a);
  entry["args"] = std::move(args);
  entry["command"] = std::string(command);
  // An absent env leaves the key out rather than writing an empty object.
  if (spec.env) entry["env"] = *spec.env;
  if (with_type) entry["type"] = "stdio";
  return entry;
}

std::string ServerSpec::json_snippet(const ServerSpec& spec, std::string_view command,
                                     bool with_type) {
  plv_json::Value servers = plv_json::Value::object();
  servers[spec.entry_key] = json_stdio_entry(spec, command, with_type);
  plv_json::Value root = plv_json::Value::object();
  root["mcpServers"] = std::move(servers);
  return plv_json::dump_pretty(root) + "\n";
}

std::string ServerSpec::args_issue(const ServerSpec& spec) {
  if (spec.args.empty()) return spec.label + " entry must have no arguments.";
  std::string joined;
  for (const auto& a : spec.args) joined += (joined.empty() ? "" : " ") + a;
  return spec.label + " arguments must be " + joined + ".";
}

}  // namespace plv_mcp_connect
