#include "plv_mcp_connect/connection.h"

#include <sys/stat.h>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_json/json.h"
#include "plv_mcp_connect/config_file.h"
#include "plv_mcp_connect/keep.h"
#include "plv_mcp_connect/tomldoc.h"

namespace plv_mcp_connect {
namespace fs = std::filesystem;
using Text = plv_base::Result<std::string, std::string>;
namespace {

const plv_json::Value* member(const plv_json::Value& v, std::string_view key) {
  return plv_json::find(v, key);
}

const plv_json::Value* object_member(const plv_json::Value& v, std::string_view key) {
  const plv_json::Value* m = member(v, key);
  return m && m->is_object() ? m : nullptr;
}

// The command of a JSON entry: the string "command", or for OpenCode the
// first element of the array "command".
std::optional<std::string> json_command(const plv_json::Value* entry, bool opencode) {
  if (entry == nullptr || !entry->is_object()) return std::nullopt;
  const plv_json::Value* c = member(*entry, "command");
  if (c == nullptr) return std::nullopt;
  if (opencode) {
    if (!c->is_array() || c->empty() || !(*c)[0].is_string()) return std::nullopt;
    return (*c)[0].get<std::string>();
  }
  if (!c->is_string()) return std::nullopt;
  return c->get<std::string>();
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Messages recorded per path, joined as the result.
struct Outcome {
  std::string errors;
  void record(const std::string& m) { errors += (errors.empty() ? "" : " ") + m; }
};

}  // namespace

plv_base::Result<plv_json::Value*, std::string> json_servers_mut(plv_json::Value& root) {
  if (!root.is_object()) return plv_base::fail(std::string("config root must be an object."));
  if (!root.contains("mcpServers")) root["mcpServers"] = plv_json::Value::object();
  if (!root["mcpServers"].is_object())
    return plv_base::fail(std::string("mcpServers must be an object."));
  return &root["mcpServers"];
}

plv_base::Result<plv_json::Value*, std::string> opencode_servers_mut(plv_json::Value& root) {
  if (!root.is_object())
    return plv_base::fail(std::string("OpenCode config root must be an object."));
  if (!root.contains("mcp")) root["mcp"] = plv_json::Value::object();
  plv_json::Value& mcp = root["mcp"];
  if (!mcp.is_object()) return plv_base::fail(std::string("OpenCode mcp must be an object."));
  if (!mcp.contains("servers")) mcp["servers"] = plv_json::Value::object();
  if (!mcp["servers"].is_object())
    return plv_base::fail(std::string("OpenCode mcp.servers must be an object."));
  return &mcp["servers"];
}

bool ConnectionEnv::own(const plv_json::Value* entry, bool opencode) const {
  auto c = json_command(entry, opencode);
  return c && ServerSpec::command_is_ours(spec, *c);
}

Text ConnectionEnv::connect(ProviderId client) const {
  if (spec.env && (client == ProviderId::Codex || client == ProviderId::OpenCode))
    return plv_base::fail("A test " + spec.display_name +
                          " can connect Claude, Cursor and the other JSON configs, not " +
                          std::string(client.label()) + ".");
  const auto paths = ProviderId::config_paths(client, home);
  Outcome outcome;
  for (const auto& path : paths) {
    plv_base::Status done;
    if (client == ProviderId::Codex) {
      done = [&]() -> plv_base::Status {
        PLV_TRY(doc, load_toml(path));
        const tomldoc::Keys servers{"mcp_servers"};
        const tomldoc::Kind kind = doc.kind(servers);
        if (kind != tomldoc::Kind::missing && kind != tomldoc::Kind::table)
          return plv_base::fail(std::string("mcp_servers must be a table."));
        const tomldoc::Keys old{"mcp_servers", spec.old_entry_key};
        const tomldoc::Keys entry{"mcp_servers", spec.entry_key};
        auto old_command = doc.string({"mcp_servers", spec.old_entry_key, "command"});
        // An old entry under the key the entry itself goes to is the entry:
        // set_command keeps the keys the user added to it.
        if (spec.old_entry_key != spec.entry_key && doc.kind(old) == tomldoc::Kind::table &&
            old_command && ServerSpec::command_is_ours(spec, *old_command)) {
          if (auto r = doc.remove(old); !r)
            return plv_base::fail("Could not edit " + display(path) + ": " + r.error());
        }
        const tomldoc::Kind e = doc.kind(entry);
        if (e != tomldoc::Kind::missing && e != tomldoc::Kind::table)
          return plv_base::fail(spec.entry_key + " must be a table.");
        if (auto r = doc.set_command(entry, command, spec.args); !r)
          return plv_base::fail("Could not edit " + display(path) + ": " + r.error());
        return write_toml(path, doc);
      }();
    } else if (client == ProviderId::OpenCode) {
      done = [&]() -> plv_base::Status {
        // Edited member by member, so a ".jsonc" file keeps its comments
        // and layout (JsonFile).
        PLV_TRY(file, JsonFile::load(path));
        const plv_json::Value* mcp = member(file.value(), "mcp");
        if (mcp && !mcp->is_object())
          return plv_base::fail(std::string("OpenCode mcp must be an object."));
        for (const std::string* key : {&spec.entry_key, &spec.old_entry_key}) {
          mcp = member(file.value(), "mcp");
          if (mcp && own(member(*mcp, *key), true)) PLV_TRY(file.remove({"mcp", *key}));
        }
        const plv_json::Value* servers = plv_json::find_path(file.value(), {"mcp", "servers"});
        if (servers && !servers->is_object())
          return plv_base::fail(std::string("OpenCode mcp.servers must be an object."));
        if (servers && own(member(*servers, spec.old_entry_key), true))
          PLV_TRY(file.remove({"mcp", "servers", spec.old_entry_key}));
        plv_json::Value cmd = plv_json::Value::array();
        cmd.push_back(command);
        for (const auto& a : spec.args) cmd.push_back(a);
        plv_json::Value entry = plv_json::Value::object();
        entry["command"] = std::move(cmd);
        entry["type"] = "local";
        PLV_TRY(file.put({"mcp", "servers", spec.entry_key}, entry));
        return file.write();
      }();
    } else {
      done = [&]() -> plv_base::Status {
        PLV_TRY(root, load_json_object(path));
        PLV_TRY(found, json_servers_mut(root));
        plv_json::Value& servers = *found;
        if (own(member(servers, spec.old_entry_key), false)) servers.erase(spec.old_entry_key);
        const bool with_type = client == ProviderId::ClaudeCode || client == ProviderId::Cursor;
        servers[spec.entry_key] = ServerSpec::json_stdio_entry(spec, command, with_type);
        return write_json_value(path, root);
      }();
    }
    if (!done) outcome.record(done.error());
  }
  if (!outcome.errors.empty()) return plv_base::fail(outcome.errors);
  return "Connected " + std::string(client.label()) + " to " + join_paths(paths);
}

Text ConnectionEnv::disconnect(ProviderId client) const {
  std::vector<fs::path> paths;
  for (auto& p : ProviderId::config_paths(client, home))
    if (metadata_readable(p)) paths.push_back(p);
  if (paths.empty())
    return std::string(client.label()) + " was not connected (" +
           display(ProviderId::config_path(client, home)) + " missing).";
  Outcome outcome;
  for (const auto& path : paths) {
    plv_base::Status done;
    if (client == ProviderId::Codex) {
      done = [&]() -> plv_base::Status {
        PLV_TRY(doc, load_toml(path));
        if (doc.kind({"mcp_servers"}) == tomldoc::Kind::table) {
          auto is_own = [&](const std::string& key) {
            auto c = doc.string({"mcp_servers", key, "command"});
            return c && ServerSpec::command_is_ours(spec, *c);
          };
          const bool old_own = is_own(spec.old_entry_key);
          if (doc.kind({"mcp_servers", spec.entry_key}) != tomldoc::Kind::missing &&
              (!spec.verify_key_owner || is_own(spec.entry_key))) {
            if (auto r = doc.remove({"mcp_servers", spec.entry_key}); !r)
              return plv_base::fail("Could not edit " + display(path) + ": " + r.error());
          }
          if (old_own && doc.kind({"mcp_servers", spec.old_entry_key}) != tomldoc::Kind::missing) {
            if (auto r = doc.remove({"mcp_servers", spec.old_entry_key}); !r)
              return plv_base::fail("Could not edit " + display(path) + ": " + r.error());
          }
        }
        return write_toml(path, doc);
      }();
    } else if (client == ProviderId::OpenCode) {
      done = [&]() -> plv_base::Status {
        PLV_TRY(file, JsonFile::load(path));
        for (const jsonc::Keys& place : {jsonc::Keys{"mcp"}, jsonc::Keys{"mcp", "servers"}}) {
          for (const std::string* key : {&spec.entry_key, &spec.old_entry_key}) {
            const plv_json::Value* at = &file.value();
            for (const auto& k : place) at = at && at->is_object() ? member(*at, k) : nullptr;
            if (!at || !at->is_object() || !own(member(*at, *key), true)) continue;
            jsonc::Keys keys = place;
            keys.push_back(*key);
            PLV_TRY(file.remove(keys));
          }
        }
        return file.write();
      }();
    } else {
      done = [&]() -> plv_base::Status {
        PLV_TRY(root, load_json_object(path));
        PLV_TRY(found, json_servers_mut(root));
        plv_json::Value& servers = *found;
        const bool old_own = own(member(servers, spec.old_entry_key), false);
        if (servers.contains(spec.entry_key) &&
            (!spec.verify_key_owner || own(member(servers, spec.entry_key), false)))
          servers.erase(spec.entry_key);
        if (old_own) servers.erase(spec.old_entry_key);
        return write_json_value(path, root);
      }();
    }
    if (!done) outcome.record(done.error());
  }
  if (!outcome.errors.empty()) return plv_base::fail(outcome.errors);
  return "Removed " + spec.display_name + " from " + join_paths(paths);
}

plv_base::Result<bool, std::string> ConnectionEnv::read_connected(ProviderId client,
                                                                  const fs::path& path) const {
  if (!metadata_readable(path)) return false;
  if (client == ProviderId::Codex) {
    PLV_TRY(doc, load_toml(path));
    if (doc.kind({"mcp_servers"}) == tomldoc::Kind::missing) return false;
    for (const auto* key : {&spec.entry_key, &spec.old_entry_key}) {
      auto c = doc.string({"mcp_servers", *key, "command"});
      if (doc.kind({"mcp_servers", *key}) != tomldoc::Kind::missing)
        return c && ServerSpec::command_is_ours(spec, *c);
    }
    return false;
  }
  PLV_TRY(root, load_json_object(path));
  if (client == ProviderId::OpenCode) {
    const plv_json::Value* mcp = object_member(root, "mcp");
    if (mcp == nullptr) return false;
    const plv_json::Value* servers = object_member(*mcp, "servers");
    if (servers && opencode_is_connected(*servers)) return true;
    return opencode_is_connected(*mcp);
  }
  const plv_json::Value* servers = object_member(root, "mcpServers");
  if (servers == nullptr) return false;
  if (const auto* e = member(*servers, spec.entry_key)) return own(e, false);
  return own(member(*servers, spec.old_entry_key), false);
}

bool ConnectionEnv::opencode_is_connected(const plv_json::Value& servers) const {
  return own(member(servers, spec.entry_key), true) ||
         own(member(servers, spec.old_entry_key), true);
}

OwnCount ConnectionEnv::own_entry_count(ProviderId client) const {
  OwnCount count;
  for (const auto& p : ProviderId::config_paths(client, home)) {
    ++count.files;
    auto r = read_connected(client, p);
    if (r && r.value()) ++count.own;
  }
  return count;
}

std::optional<std::string> ConnectionEnv::entry_command_at(ProviderId client,
                                                           const fs::path& path) const {
  if (!metadata_readable(path)) return std::nullopt;
  if (client == ProviderId::Codex) {
    auto doc = load_toml(path);
    if (!doc) return std::nullopt;
    for (const auto* key : {&spec.entry_key, &spec.old_entry_key}) {
      auto c = doc.value().string({"mcp_servers", *key, "command"});
      if (c && ServerSpec::command_is_ours(spec, *c)) return c;
    }
    return std::nullopt;
  }
  auto root = load_json_object(path);
  if (!root) return std::nullopt;
  std::vector<const plv_json::Value*> places;
  const bool opencode = client == ProviderId::OpenCode;
  if (opencode) {
    if (const auto* mcp = object_member(root.value(), "mcp")) {
      if (const auto* servers = object_member(*mcp, "servers")) places.push_back(servers);
      places.push_back(mcp);
    }
  } else if (const auto* servers = object_member(root.value(), "mcpServers")) {
    places.push_back(servers);
  }
  for (const auto* place : places)
    for (const auto* key : {&spec.entry_key, &spec.old_entry_key}) {
      auto c = json_command(member(*place, *key), opencode);
      if (c && ServerSpec::command_is_ours(spec, *c)) return c;
    }
  return std::nullopt;
}

bool ConnectionEnv::has_server(ProviderId client, std::string_view key) const {
  for (const auto& path : ProviderId::config_paths(client, home)) {
    if (!metadata_readable(path)) continue;
    if (client == ProviderId::Codex) {
      auto doc = load_toml(path);
      if (doc && doc.value().has({"mcp_servers"}, key)) return true;
      continue;
    }
    auto root = load_json_object(path);
    if (!root) continue;
    if (client == ProviderId::OpenCode) {
      const auto* mcp = object_member(root.value(), "mcp");
      if (mcp == nullptr) continue;
      const auto* servers = object_member(*mcp, "servers");
      if ((servers && servers->contains(key)) || mcp->contains(key)) return true;
      continue;
    }
    const auto* servers = object_member(root.value(), "mcpServers");
    if (servers && servers->contains(key)) return true;
  }
  return false;
}

std::optional<EntryIssue> ConnectionEnv::command_issue(
    const std::optional<std::string>& command) const {
  if (command && !plv_base::ascii::trim_c_space(*command).empty()) {
    struct stat st;
    if (::stat(command->c_str(), &st) == 0 && S_ISREG(st.st_mode)) return std::nullopt;
    return EntryIssue{spec.label + " binary was not found at " + *command + ".", true};
  }
  return EntryIssue{spec.label + " command is missing.", false};
}

plv_base::Result<std::optional<EntryIssue>, std::string> ConnectionEnv::connection_issue(
    ProviderId client, const fs::path& path) const {
  using Issue = std::optional<EntryIssue>;
  auto problem = [](std::string m) { return Issue(EntryIssue{std::move(m), false}); };
  auto joined_args = [&] {
    std::string j;
    for (const auto& a : spec.args) j += (j.empty() ? "" : " ") + a;
    return j;
  };
  if (client == ProviderId::Codex) {
    PLV_TRY(doc, load_toml(path));
    if (doc.kind({"mcp_servers"}) != tomldoc::Kind::table) return Issue();
    if (!doc.has({"mcp_servers"}, spec.entry_key)) return Issue();
    const tomldoc::Keys entry{"mcp_servers", spec.entry_key};
    tomldoc::Keys args = entry;
    args.push_back("args");
    if (doc.kind(args) != tomldoc::Kind::missing) {
      auto a = doc.strings(args);
      if (!a || *a != spec.args) return problem(ServerSpec::args_issue(spec));
    } else if (!spec.args.empty()) {
      return problem(ServerSpec::args_issue(spec));
    }
    tomldoc::Keys cmd = entry;
    cmd.push_back("command");
    return command_issue(doc.string(cmd));
  }
  PLV_TRY(root, load_json_object(path));
  if (client == ProviderId::OpenCode) {
    const auto* mcp = object_member(root, "mcp");
    if (mcp == nullptr) return Issue();
    const plv_json::Value* entry = nullptr;
    if (const auto* servers = object_member(*mcp, "servers"))
      entry = member(*servers, spec.entry_key);
    if (entry == nullptr) entry = member(*mcp, spec.entry_key);
    if (entry == nullptr) return Issue();
    const auto* type = member(*entry, "type");
    if (type == nullptr || !type->is_string() || type->get<std::string>() != "local")
      return problem("OpenCode server type must be local.");
    const auto* c = member(*entry, "command");
    if (c == nullptr || !c->is_array()) {
      if (!spec.args.empty())
        return problem("OpenCode command must contain the " + spec.label + " binary and " +
                       joined_args() + ".");
      return problem("OpenCode command must contain the " + spec.label + " binary.");
    }
    bool rest_ok = c->size() == spec.args.size() + 1;
    for (std::size_t i = 1; rest_ok && i < c->size(); ++i)
      rest_ok = (*c)[i].is_string() && (*c)[i].get<std::string>() == spec.args[i - 1];
    if (rest_ok)
      return command_issue((*c)[0].is_string() ? std::optional((*c)[0].get<std::string>())
                                               : std::nullopt);
    if (!spec.args.empty()) return problem("OpenCode command must end with " + joined_args() + ".");
    return problem("OpenCode command must be only the " + spec.label + " binary.");
  }
  const auto* servers = object_member(root, "mcpServers");
  if (servers == nullptr) return Issue();
  const auto* entry = member(*servers, spec.entry_key);
  if (entry == nullptr) return Issue();
  if (client == ProviderId::ClaudeCode || client == ProviderId::Cursor) {
    const auto* type = member(*entry, "type");
    if (type == nullptr || !type->is_string() || type->get<std::string>() != "stdio")
      return problem(spec.label + " server type must be stdio.");
  }
  if (const auto* a = member(*entry, "args")) {
    bool same = a->is_array() && a->size() == spec.args.size();
    for (std::size_t i = 0; same && i < a->size(); ++i)
      same = (*a)[i].is_string() && (*a)[i].get<std::string>() == spec.args[i];
    if (!same) return problem(ServerSpec::args_issue(spec));
  } else if (!spec.args.empty()) {
    return problem(ServerSpec::args_issue(spec));
  }
  const auto* c = member(*entry, "command");
  return command_issue(c && c->is_string() ? std::optional(c->get<std::string>()) : std::nullopt);
}

ClientSnapshot ConnectionEnv::snapshot(ProviderId client) const {
  ClientSnapshot snap;
  snap.provider = client;
  const auto paths = ProviderId::config_paths(client, home);
  const fs::path& primary = paths.front();
  const bool primary_exists = metadata_readable(primary);
  switch (client) {
    case ProviderId::ClaudeDesktop: {
      bool any = false;
      for (const auto& p : paths) any = any || metadata_readable(p);
      snap.detected = any || is_dir(primary.parent_path());
      break;
    }
    case ProviderId::ClaudeCode:
      snap.detected = is_dir(home / ".claude") || primary_exists;
      break;
    case ProviderId::Codex: {
      snap.detected = is_dir(home / ".codex") || primary_exists;
      const fs::path local = local_app_data(home);
      std::error_code ec;
      if (!snap.detected && is_dir(local / "Packages")) {
        for (fs::directory_iterator it(local / "Packages", ec), end; !ec && it != end;
             it.increment(ec)) {
          const std::string name = display(it->path().filename());
          if (name.size() >= 13 && name.compare(0, 13, "OpenAI.Codex_") == 0) {
            snap.detected = true;
            break;
          }
        }
      }
      snap.detected = snap.detected || is_dir(local / "Programs/ChatGPT");
      break;
    }
    case ProviderId::Cursor:
      snap.detected = is_dir(home / ".cursor") || primary_exists;
      break;
    case ProviderId::OpenCode:
      snap.detected = primary_exists || is_dir(primary.parent_path()) || is_dir(home / ".opencode");
      break;
    case ProviderId::Antigravity:
      snap.detected = primary_exists || is_dir(primary.parent_path()) || is_dir(home / ".gemini") ||
                      is_dir(home / ".antigravity");
      break;
  }
  std::size_t connected = 0;
  bool stale = false;
  std::vector<fs::path> missing;
  for (const auto& path : paths) {
    auto issue = connection_issue(client, path);
    if (!issue) {
      snap.status = ConnectionStatus::BrokenEntry;
      snap.message = issue.error();
      return snap;
    }
    if (issue.value()) {
      snap.status = issue.value()->binary_missing ? ConnectionStatus::UpdateNeeded
                                                  : ConnectionStatus::BrokenEntry;
      snap.message = issue.value()->message;
      return snap;
    }
    auto is = read_connected(client, path);
    if (!is) {
      snap.status = ConnectionStatus::BrokenEntry;
      snap.message = is.error();
      return snap;
    }
    if (!is.value()) {
      missing.push_back(path);
      continue;
    }
    ++connected;
    if (auto c = entry_command_at(client, path); c && !same_path(*c, command)) stale = true;
  }
  if (connected == 0) {
    snap.status = ConnectionStatus::NotConnected;
  } else if (missing.empty()) {
    snap.status = stale ? ConnectionStatus::UpdateNeeded : ConnectionStatus::Connected;
  } else {
    snap.status = ConnectionStatus::UpdateNeeded;
    std::string list;
    for (const auto& p : missing) list += (list.empty() ? "" : ", ") + display(p);
    snap.message = "Not yet in " + list + ".";
  }
  return snap;
}

std::vector<ProviderId> ConnectionEnv::write_lost_again(
    const std::vector<ProviderId>& clients) const {
  std::vector<ProviderId> written;
  for (ProviderId c : clients) {
    const OwnCount n = own_entry_count(c);
    if (n.own < n.files && connect(c)) written.push_back(c);
  }
  return written;
}

Text ConnectionEnv::change_with_restart(ProviderId client, bool connecting) const {
  auto change = [&] { return connecting ? connect(client) : disconnect(client); };
  if (client != ProviderId::ClaudeDesktop && client != ProviderId::ClaudeCode) return change();
  auto offer = restart::restart_offer(apps, ProviderId::ClaudeDesktop);
  if (!offer || !offer->running) return change();
  std::vector<ProviderId> kept;
  for (ProviderId c : {ProviderId(ProviderId::ClaudeDesktop), ProviderId(ProviderId::ClaudeCode)})
    if (c != client && own_entry_count(c).own > 0) kept.push_back(c);
  std::optional<Text> result;
  auto restarted = restart::restart_client_then(apps, ProviderId::ClaudeDesktop, [&] {
    result = change();
    write_lost_again(kept);
  });
  if (!result) return plv_base::fail(restarted.error());
  if (!*result) return *result;
  if (!restarted) return plv_base::fail(result->value() + " " + restarted.error());
  return result->value() + " Restarted Claude Desktop.";
}

plv_base::Result<std::vector<ProviderId>, std::string> ConnectionEnv::restart_keeping(
    ProviderId client) const {
  std::vector<ProviderId> group{client};
  if (client == ProviderId::ClaudeDesktop) group.push_back(ProviderId::ClaudeCode);
  std::vector<ProviderId> kept, written;
  for (ProviderId c : group)
    if (own_entry_count(c).own > 0) kept.push_back(c);
  auto restarted =
      restart::restart_client_then(apps, client, [&] { written = write_lost_again(kept); });
  if (!restarted) return plv_base::fail(restarted.error());
  return written;
}

}  // namespace plv_mcp_connect
