// What the server needs of the operating system beyond POSIX.
#pragma once

#include <optional>
#include <string>

namespace plv_pptx_mac_mcp::platform {

// The process's temporary folder: TMPDIR when set and not empty, else the
// system's (the per-user folder on macOS, "/tmp" elsewhere). No trailing "/".
std::string temp_dir();

// The running executable's absolute path, or the system error text.
struct ExePath {
  std::optional<std::string> path;
  std::string error;
};
ExePath executable_path();

// The value of HOME when set and valid UTF-8, else nothing.
std::optional<std::string> home();

}  // namespace plv_pptx_mac_mcp::platform
