/*
 * Maps each MCP client to its id, its label and the config files it reads under a home folder.
 * Environment variables can move some of those files, and most of that goes through env_dir, which
 * heeds a variable only when the given home is the one HOME names. The rest are path helpers that
 * compare paths by what they resolve to and fall back to the written form when a path can't be
 * resolved.
 */
#include "plv_mcp_connect/provider.h"

#include <cstdlib>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_mcp_connect {
namespace fs = std::filesystem;
namespace {

struct Row {
  std::string_view id, label;
};
// The order must match ProviderId::Value: parse casts a row's index to a Value, and id and label
// index the table with it.
constexpr std::array<Row, 6> kRows = {{{"claude-desktop", "Claude Desktop"},
                                       {"claude-code", "Claude Code"},
                                       {"codex", "ChatGPT/Codex"},
                                       {"cursor", "Cursor"},
                                       {"opencode", "OpenCode"},
                                       {"antigravity", "Antigravity"}}};

bool is_space(char c) { return plv_base::ascii::is_c_space(c); }

// A variable's value when it is set and well-formed UTF-8.
std::optional<std::string> env_text(const char* variable) {
  // A variable set to nothing gives an empty string, not nullopt, so the callers trim and test for
  // empty themselves.
  const char* v = std::getenv(variable);
  if (v == nullptr || !plv_base::utf8::valid(v)) return std::nullopt;
  return std::string(v);
}

// symlink_status does not follow a link, so a link whose target is gone still counts as present.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

// The match is exact, case included, and the error repeats the text that was given.
plv_base::Result<ProviderId, std::string> ProviderId::parse(std::string_view text) {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (kRows[i].id == text) return ProviderId(static_cast<Value>(i));
  return plv_base::fail("Unknown MCP provider: " + std::string(text));
}

std::string_view ProviderId::id() const { return kRows[v_].id; }
std::string_view ProviderId::label() const { return kRows[v_].label; }

// Each case adds at least one path, which config_path relies on when it takes the front. Nothing
// here needs the files to exist.
std::vector<fs::path> ProviderId::config_paths(ProviderId client, const fs::path& home) {
  std::vector<fs::path> paths;
  switch (client) {
    case ClaudeDesktop:
      paths.push_back(home / "Library/Application Support/Claude/claude_desktop_config.json");
      break;
    case ClaudeCode:
      // The file in the home folder comes first, so it is the one config_path gives even when
      // CLAUDE_CONFIG_DIR adds a second.
      paths.push_back(home / ".claude.json");
      if (auto dir = env_dir(home, "CLAUDE_CONFIG_DIR")) paths.push_back(*dir / ".claude.json");
      break;
    case Codex: {
      // CODEX_HOME takes the place of ~/.codex, where CLAUDE_CONFIG_DIR above adds a file to the
      // list.
      auto dir = env_dir(home, "CODEX_HOME");
      paths.push_back((dir ? *dir : home / ".codex") / "config.toml");
      break;
    }
    case Cursor:
      paths.push_back(home / ".cursor/mcp.json");
      break;
    case OpenCode: {
      fs::path base = home / ".config";
      // Honoured whatever the home folder is, and used untrimmed.
      if (auto xdg = env_text("XDG_CONFIG_HOME"))
        if (!plv_base::ascii::trim_if(*xdg, is_space).empty()) base = *xdg;
      const fs::path dir = base / "opencode";
      // The .jsonc file wins when both are there, and it is also the name given when neither is.
      if (present(dir / "opencode.jsonc"))
        paths.push_back(dir / "opencode.jsonc");
      else if (present(dir / "opencode.json"))
        paths.push_back(dir / "opencode.json");
      else
        paths.push_back(dir / "opencode.jsonc");
      break;
    }
    case Antigravity:
      paths.push_back(home / ".gemini/config/mcp_config.json");
      break;
  }
  // A CLAUDE_CONFIG_DIR naming the home folder itself gives one file, not
  // the same one twice. Compared as written, component by component, so a
  // trailing slash makes no difference and a link does.
  std::vector<fs::path> merged;
  for (auto& p : paths) {
    const fs::path n = p.lexically_normal();
    // Comparing with the last kept path is enough, since no client has more than two.
    if (!merged.empty() && merged.back().lexically_normal() == n) continue;
    merged.push_back(std::move(p));
  }
  return merged;
}

fs::path ProviderId::config_path(ProviderId client, const fs::path& home) {
  return config_paths(client, home).front();
}

// False when HOME is unset, blank or not valid UTF-8, which turns off the overrides that depend on
// it.
bool is_real_user_profile(const fs::path& home) {
  auto value = env_text("HOME");
  if (!value) return false;
  const std::string_view trimmed = plv_base::ascii::trim_if(*value, is_space);
  if (trimmed.empty()) return false;
  const fs::path real(trimmed);
  std::error_code a, b;
  const fs::path ca = fs::canonical(home, a), cb = fs::canonical(real, b);
  // With both resolved, a home reached through a link equals its target. If either can't be
  // resolved, the normalized spellings decide.
  if (!a && !b) return ca == cb;
  return home.lexically_normal() == real.lexically_normal();
}

// The folder comes back trimmed but otherwise as written: it may be relative, and it may not
// exist.
std::optional<fs::path> env_dir(const fs::path& home, const char* variable) {
  if (!is_real_user_profile(home)) return std::nullopt;
  auto value = env_text(variable);
  if (!value) return std::nullopt;
  const std::string_view trimmed = plv_base::ascii::trim_if(*value, is_space);
  if (trimmed.empty()) return std::nullopt;
  return fs::path(trimmed);
}

fs::path local_app_data(const fs::path& home) {
  if (is_real_user_profile(home))
    if (const char* v = std::getenv("LOCALAPPDATA"); v && *v) return fs::path(v);
  return home / "AppData/Local";
}

std::string display(const fs::path& path) { return plv_base::utf8::lossy(path.native()); }

std::string launch_command(const fs::path& path) { return display(path); }

std::string join_paths(const std::vector<fs::path>& paths) {
  std::string out;
  for (const auto& p : paths) {
    if (!out.empty()) out += " and ";
    out += display(p);
  }
  return out;
}

bool same_path(std::string_view a, std::string_view b) {
  std::error_code ea, eb;
  const fs::path ca = fs::canonical(fs::path(a), ea), cb = fs::canonical(fs::path(b), eb);
  // canonical needs the path to exist, so one missing side leaves a plain text comparison, in
  // which "/a/../b" and "/b" differ.
  if (ea || eb) return a == b;
  return ca == cb;
}

}  // namespace plv_mcp_connect
