// One job's view of the clients: writing the server entry in, taking the
// system's entries out, and reading each client's state back.
//
// Nothing is kept between calls: every operation reads the files afresh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"
#include "plv_mcp_connect/provider.h"
#include "plv_mcp_connect/restart.h"
#include "plv_mcp_connect/server_spec.h"

namespace plv_mcp_connect {

struct EntryIssue {
  std::string message;
  bool binary_missing = false;  // the command names no file: a new connect mends it
};

enum class ConnectionStatus : std::uint8_t { Connected, NotConnected, UpdateNeeded, BrokenEntry };

struct ClientSnapshot {
  ProviderId provider = ProviderId::ClaudeDesktop;
  bool detected = false;
  ConnectionStatus status = ConnectionStatus::NotConnected;
  std::optional<std::string> message;
};

struct OwnCount {
  std::size_t own = 0;    // files holding an own entry
  std::size_t files = 0;  // configuration files of the client
};

// The "mcpServers" object of a JSON root, made when missing.
plv_base::Result<plv_json::Value*, std::string> json_servers_mut(plv_json::Value& root);
// OpenCode's "mcp"."servers" object, each made when missing.
plv_base::Result<plv_json::Value*, std::string> opencode_servers_mut(plv_json::Value& root);

struct ConnectionEnv {
  ServerSpec spec;
  std::filesystem::path home;
  std::string command;  // the launch command written into entries
  restart::Apps apps;

  // "Connected {label} to {paths}", or every path's message joined by a space.
  plv_base::Result<std::string, std::string> connect(ProviderId client) const;
  // "Removed {display_name} from {paths}" or "{label} was not connected ({path} missing).".
  plv_base::Result<std::string, std::string> disconnect(ProviderId client) const;

  plv_base::Result<bool, std::string> read_connected(ProviderId client,
                                                     const std::filesystem::path& path) const;
  bool opencode_is_connected(const plv_json::Value& servers) const;
  OwnCount own_entry_count(ProviderId client) const;
  std::optional<std::string> entry_command_at(ProviderId client,
                                              const std::filesystem::path& path) const;
  bool has_server(ProviderId client, std::string_view key) const;
  std::optional<EntryIssue> command_issue(const std::optional<std::string>& command) const;
  plv_base::Result<std::optional<EntryIssue>, std::string> connection_issue(
      ProviderId client, const std::filesystem::path& path) const;
  ClientSnapshot snapshot(ProviderId client) const;

  // A connect or disconnect; a change of either Claude client while the
  // Claude app runs is made with the app closed, and the other Claude
  // client's entries are written again should the app have dropped them.
  plv_base::Result<std::string, std::string> change_with_restart(ProviderId client,
                                                                 bool connect) const;
  // Restarts the client's app, writing the system's entries again where
  // they went missing; the clients written again.
  plv_base::Result<std::vector<ProviderId>, std::string> restart_keeping(ProviderId client) const;

 private:
  bool own(const plv_json::Value* entry, bool opencode) const;
  std::vector<ProviderId> write_lost_again(const std::vector<ProviderId>& clients) const;
};

}  // namespace plv_mcp_connect
