/*
 * Connects, disconnects or restarts an AI client for the Plotvane MCP server and prints the
 * outcome as one line of JSON. run_cli turns the words into a Job, run carries it out and
 * done_json writes the result. Whatever the action, run ends by reading the state of the providers
 * anew, so the rows show the effect of the change. Failures inside run travel as messages in the
 * JSON, while words that do not parse give an ERR line. A marks file in the state folder records
 * successful connects and disconnects, and run compares it with the live state to spot entries
 * that have since gone.
 */
#include <unistd.h>
#include <fstream>
#include <ostream>
#include <thread>

#include "plv_json/json.h"
#include "plv_mcp_connect/keep.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/connect_ai.h"

namespace plv_pptx_mac_helper::connect_ai {
namespace mc = plv_mcp_connect;
namespace {

constexpr const char* kMarksFile = "connected-ai-clients.json";
constexpr const char* kSandboxMessage =
    "PowerPoint's sandbox keeps Plotvane from changing other apps' settings. Use Copy config and "
    "paste it into the app's MCP settings.";

// Gives the name for the "Removed by" note. Both Claude clients share one name there; the others
// go by their label.
std::string_view owner(mc::ProviderId client) {
  if (client == mc::ProviderId::ClaudeDesktop || client == mc::ProviderId::ClaudeCode)
    return "Claude";
  return client.label();
}

// Without a state folder there is no marks file. run then skips the recording and reports no row
// as lost, but the change itself still goes ahead.
std::optional<mc::keep::Marks> marks() {
  auto dir = state_dir();
  if (!dir) return std::nullopt;
  return mc::keep::Marks{*dir / kMarksFile};
}

plv_json::Value text_or_null(const std::optional<std::string>& s) {
  return s ? plv_json::Value(*s) : plv_json::Value(nullptr);
}

}  // namespace

bool sandboxed() {
  // macOS answers the sandbox check itself; elsewhere there is no sandbox
  // but the one these two signs tell.
  if (std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr) return true;
  // A sandboxed process has its home inside a container, as in
  // /Users/me/Library/Containers/app/Data, so the folder name in the middle of the path is enough
  // of a sign.
  const char* home = std::getenv("HOME");
  return home != nullptr &&
         std::string_view(home).find("/Library/Containers/") != std::string_view::npos;
}

std::filesystem::path mcp_exe() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the bare program name is returned, without a folder.
  if (ec || self.empty()) return "plv-pptx-mac-mcp";
  return self.parent_path() / "plv-pptx-mac-mcp";
}

mc::ServerSpec spec() {
  mc::ServerSpec s;
  s.matcher = mc::FileName{"plv-pptx-mac-mcp"};
  s.entry_key = s.old_entry_key = "plotvane-powerpoint";
  s.label = "Plotvane";
  s.display_name = "Plotvane for PowerPoint";
  s.verify_key_owner = true;
  return s;
}

mc::restart::Apps apps() {
  mc::restart::Apps a;
  a.run =
      [](const std::string& program,
         const std::vector<std::string>& args) -> plv_base::Result<mc::restart::Ran, std::string> {
    // Output is capped at 64 KiB and the time at 20 seconds, so a stuck system tool cannot hold up
    // the helper for good. The program is given by bare name and looked up under /usr/bin. Its
    // exit status is handed back as part of a normal result; an error here means that child::run
    // itself failed.
    child::Limits limits;
    limits.max_output = 64 * 1024;
    limits.deadline = std::chrono::seconds(20);
    auto ended = child::run(child::tool("/usr/bin/" + program), args, "", limits);
    if (!ended) return plv_base::fail(ended.error());
    return mc::restart::Ran{ended.value().status, ended.value().out};
  };
  a.sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  return a;
}

// Gathers what the connection calls need, or says why they cannot run. run calls it twice, and the
// error text ends up in front of the user: first as the message of the change, then as the reason
// the rows are unavailable.
plv_base::Result<mc::ConnectionEnv, std::string> env() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return plv_base::fail(std::string("HOME is not set"));
  if (sandboxed()) return plv_base::fail(std::string(kSandboxMessage));
  return mc::ConnectionEnv{spec(), std::filesystem::path(home), mc::launch_command(mcp_exe()),
                           apps()};
}

plv_base::Result<Job, std::string> Job::from_args(const std::vector<std::string>& words) {
  if (words.size() == 2) {
    const std::string& w = words[0];
    const Action action = w == "connect"      ? Action::Connect
                          : w == "disconnect" ? Action::Disconnect
                          : w == "restart"    ? Action::Restart
                                              : Action::Refresh;
    // A first word that is none of the three verbs comes out as Refresh and falls through to the
    // error below, so "refresh cursor" is refused: refresh takes no provider.
    if (action != Action::Refresh) {
      PLV_TRY(client, mc::ProviderId::parse(words[1]));
      return Job{action, client};
    }
  }
  if (words.size() == 1 && words[0] == "refresh") return Job{Action::Refresh, std::nullopt};
  return plv_base::fail(std::string("expected refresh | connect|disconnect|restart <provider>"));
}

std::string_view hint(mc::ProviderId client) {
  switch (client) {
    case mc::ProviderId::ClaudeDesktop:
      return "Quit Claude Desktop fully and reopen it.";
    case mc::ProviderId::ClaudeCode:
      return "Restart Claude Code or run /reload-plugins";
    case mc::ProviderId::Codex:
      return "Restart ChatGPT or Codex, then start a new Codex task.";
    case mc::ProviderId::Cursor:
      return "Restart Cursor (or refresh MCP).";
    case mc::ProviderId::OpenCode:
      return "Restart OpenCode to load the new server.";
    case mc::ProviderId::Antigravity:
      return "Restart Antigravity or start a new conversation.";
  }
  return "";
}

// Does the job's action first and reads the rows second. A failed action does not end the run: its
// error becomes the message and the rows are still filled in.
Done run(const Job& job) {
  Done done;
  const auto context = env();
  if (job.action == Action::Restart && job.provider) {
    const mc::ProviderId client = *job.provider;
    std::string message;
    if (!context) {
      message = context.error();
    } else if (auto kept = context.value().restart_keeping(client); !kept) {
      message = kept.error();
    } else if (kept.value().empty()) {
      message = "Restarted.";
    } else {
      std::string names;
      // The names are joined with " and " throughout, so three clients read "A and B and C".
      for (mc::ProviderId c : kept.value())
        names += (names.empty() ? "" : " and ") + std::string(c.label());
      message = "Restarted; put the entry back in " + names + ".";
    }
    done.changed = Changed{message, client, std::nullopt};
  } else if ((job.action == Action::Connect || job.action == Action::Disconnect) && job.provider) {
    const mc::ProviderId client = *job.provider;
    const bool connecting = job.action == Action::Connect;
    // Asked before the change is made, so the answer describes the apps as they stood beforehand.
    const auto restarts = mc::keep::change_restarts(apps(), client);
    Changed changed{"", client, std::nullopt};
    if (!context) {
      changed.message = context.error();
    } else if (auto r = context.value().change_with_restart(client, connecting); !r) {
      changed.message = r.error();
    } else {
      if (auto m = marks()) {
        // The change has already succeeded here, so failing to record it goes to stderr and leaves
        // the reported result alone.
        if (auto set = mc::keep::Marks::set(*m, client, connecting); !set)
          std::fprintf(stderr, "connect AI agents: %s\n", set.error().c_str());
      }
      if (restarts) {
        changed.message = "Done; " + *restarts + " restarted with the change.";
      } else if (client == mc::ProviderId::ClaudeCode || client == mc::ProviderId::OpenCode) {
        changed.message = std::string(hint(client));
      } else if (auto offer = mc::restart::restart_offer(context.value().apps, client);
                 offer && offer->running) {
        changed.message = "Restart " + offer->app + " to load the change.";
        // This is the one branch that sets a restart target, so "restart" in the JSON is null
        // unless a running app still has to be restarted.
        changed.restart_target = offer->app;
      } else {
        changed.message = std::string(hint(client));
      }
    }
    done.changed = std::move(changed);
  }

  // The rows are read afresh after the change.
  const auto fresh = env();
  if (!fresh) {
    // Without an environment each provider still gets a row, with nothing but its id filled in,
    // and the reason goes into unavailable.
    for (mc::ProviderId c : mc::kAllProviders) {
      Row row;
      row.provider = c;
      done.rows.push_back(row);
    }
    done.unavailable = fresh.error();
    return done;
  }
  const mc::ConnectionEnv& e = fresh.value();
  const auto m = marks();
  // Loaded after the change above, so a disconnect just recorded is not mistaken for a lost entry.
  const auto marked = m ? mc::keep::Marks::load(*m) : std::set<mc::ProviderId::Value>{};
  for (mc::ProviderId c : mc::kAllProviders) {
    const mc::ClientSnapshot snap = e.snapshot(c);
    Row row;
    row.provider = c;
    row.detected = snap.detected;
    // The number indexes kStatus in done_json, so the order of the enum and of that table must
    // agree.
    row.status = static_cast<std::uint8_t>(snap.status);
    // Marked as connected but no longer present means that something other than this helper took
    // the entry out.
    if (snap.status == mc::ConnectionStatus::NotConnected && marked.count(c)) {
      row.lost = true;
      row.note = "Removed by " + std::string(owner(c)) + ".";
    } else {
      row.note = snap.message.value_or("");
    }
    row.hub_too =
        e.has_server(c, "Plotvane Hub") || e.has_server(c, "plotvane-hub") || e.has_server(c, "plotvane");
    row.restarts = mc::keep::change_restarts(e.apps, c);
    done.rows.push_back(std::move(row));
  }
  return done;
}

std::string done_json(const Done& done) {
  static const char* kStatus[] = {"connected", "not_connected", "outdated", "broken"};
  plv_json::Value root = plv_json::Value::object();
  if (done.changed) {
    plv_json::Value c = plv_json::Value::object();
    c["id"] = std::string(done.changed->provider.id());
    c["note"] = done.changed->message;
    c["restart"] = text_or_null(done.changed->restart_target);
    root["changed"] = std::move(c);
  } else {
    root["changed"] = nullptr;
  }
  plv_json::Value rows = plv_json::Value::array();
  for (const Row& r : done.rows) {
    // The id is read through the optional below, so a row without a provider has to be dropped
    // first.
    if (!r.provider) continue;
    plv_json::Value row = plv_json::Value::object();
    row["detected"] = r.detected;
    row["hub_too"] = r.hub_too;
    row["id"] = std::string(r.provider->id());
    row["lost"] = r.lost;
    row["note"] = r.note;
    row["restarts"] = text_or_null(r.restarts);
    // A status of 4 or more has no name in the table and is written as null.
    row["status"] = r.status < 4 ? plv_json::Value(kStatus[r.status]) : plv_json::Value(nullptr);
    rows.push_back(std::move(row));
  }
  root["rows"] = std::move(rows);
  root["unavailable"] = text_or_null(done.unavailable);
  return plv_json::dump(root);
}

// Returns true on failure, and that means bad arguments only. A connect that fails still returns
// false, with its error in the JSON note.
bool run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
  auto job = Job::from_args(args);
  if (!job) {
    out << "ERR " << job.error() << "\n";
    return true;
  }
  out << done_json(run(job.value())) << "\n";
  return false;
}

}  // namespace plv_pptx_mac_helper::connect_ai
