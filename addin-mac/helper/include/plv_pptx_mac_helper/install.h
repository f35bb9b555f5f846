// The per-user installation: releases staged into the version store under
// the user's Library folder, made current, and their pieces put where
// PowerPoint finds them (the add-in package in Office's Startup folder, the
// AppleScript files in PowerPoint's scripts folder); optionally a launch
// agent that keeps the helper running.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::install {

// The helper's launch agent label and the add-in's managed-preference domain.
inline constexpr std::string_view kAgentLabel = "com.plotvane.pptx-mac-helper";
inline constexpr std::string_view kPreferenceDomain = "com.plotvane.pptx-mac-addin";

struct Layout {
  std::filesystem::path support, startup, container, agent_plist, scripts;
  bool keep_startup = false;

  static Layout user();
  static Layout of(const std::filesystem::path& home);
  // Whether `exe` lies inside support/versions (whole path components).
  static bool runs_from(const Layout& layout, const std::filesystem::path& exe);
};

using Text = plv_base::Result<std::string, std::string>;
using Maybe = plv_base::Result<std::optional<std::string>, std::string>;

Text install_from(const Layout& layout, const std::filesystem::path& release_dir, bool launch_agent,
                  bool bootstrap);
plv_base::Status stage(const std::filesystem::path& support, std::string_view version,
                       const std::filesystem::path& release_dir);
plv_base::Status activate(const Layout& layout);
Maybe apply_pending(const Layout& layout, bool powerpoint_running);
Maybe roll_back(const Layout& layout);
plv_base::Result<bool, std::string> place_ppam(const Layout& layout);
// Copies `file` into `dir` under a temporary name and renames it in place.
plv_base::Status put(const std::filesystem::path& file, const std::filesystem::path& dir);
// The running PowerPoint's process id, found by its executable's path.
std::optional<pid_t> powerpoint_pid();
// Why automatic updates are off by policy, or none.
std::optional<std::string> updates_off(const std::vector<std::filesystem::path>& plists);

// The launch agent's property list for the helper at `helper`.
std::string agent_plist(std::string_view helper);

}  // namespace plv_pptx_mac_helper::install
