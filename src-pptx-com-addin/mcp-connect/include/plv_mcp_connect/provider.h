// The six AI clients the connector knows, where each keeps its MCP servers,
// and the path helpers the rest of the connector shares.
//
// Every path is built under a home folder the caller passes in, so the
// connector can be pointed at a scratch folder; the environment variables
// that move a client's file count only when that folder is the real home.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_mcp_connect {

class ProviderId {
 public:
  // The order is part of the interface: sets and lists of clients and the
  // marks file follow it.
  enum Value : std::uint8_t { ClaudeDesktop, ClaudeCode, Codex, Cursor, OpenCode, Antigravity };

  constexpr ProviderId(Value v) : v_(v) {}         // NOLINT(google-explicit-constructor)
  constexpr operator Value() const { return v_; }  // NOLINT(google-explicit-constructor)

  // The client whose identifier is exactly `text`, or "Unknown MCP provider: {text}".
  static plv_base::Result<ProviderId, std::string> parse(std::string_view text);

  // The client's configuration files (existing or not), never empty.
  static std::vector<std::filesystem::path> config_paths(ProviderId client,
                                                         const std::filesystem::path& home);
  // The first of them: the one messages and the detection rules name.
  static std::filesystem::path config_path(ProviderId client, const std::filesystem::path& home);

  // "claude-desktop" …: the stable name the command line and the marks use.
  std::string_view id() const;
  // "Claude Desktop" …: the name shown to the user.
  std::string_view label() const;

 private:
  Value v_;
};

inline constexpr std::array<ProviderId, 6> kAllProviders = {
    ProviderId::ClaudeDesktop, ProviderId::ClaudeCode, ProviderId::Codex,
    ProviderId::Cursor,        ProviderId::OpenCode,   ProviderId::Antigravity};

// A folder named by `variable`, trimmed; nothing unless `home` is the real home.
std::optional<std::filesystem::path> env_dir(const std::filesystem::path& home,
                                             const char* variable);
// Whether `home` is the folder HOME names (links resolved where they resolve).
bool is_real_user_profile(const std::filesystem::path& home);
// LOCALAPPDATA for the real home when set, else "AppData/Local" under `home`.
std::filesystem::path local_app_data(const std::filesystem::path& home);
// The text written as the server's command: the path, ill-formed UTF-8 replaced.
std::string launch_command(const std::filesystem::path& path);
// The paths' texts joined with " and ".
std::string join_paths(const std::vector<std::filesystem::path>& paths);
// Whether two path texts name the same file (byte equality when either
// does not resolve).
bool same_path(std::string_view a, std::string_view b);

// The display text of a path (ill-formed UTF-8 replaced).
std::string display(const std::filesystem::path& path);

}  // namespace plv_mcp_connect
