// The per-user installation: releases staged into the version store under
// the user's Library folder, made current, and their pieces put where
// PowerPoint finds them (the add-in package in Office's Startup folder, the
// AppleScript files in PowerPoint's scripts folder); optionally a launch
// agent that keeps the helper running.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// A folder of the system ("/Library/…") as this build sees it: itself, or in
// builds that run against stand-ins, under the folder PLV_TEST_ROOT names.
std::filesystem::path system_path(std::string_view path);
// The managed-preference list and the preference list of the add-in's
// domain, in the order the policy check reads them.
std::vector<std::filesystem::path> policy_lists();
// Whether `path` lies inside `folder`, whole component by component, links
// not resolved.
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder);
// Stops the process at a named step of an installation, in builds that run
// against stand-ins, when PLV_TEST_KILL_AT names it: how the tests kill an
// installation at each of its steps.
void step(std::string_view name);
// An exclusive lock on `file` (created when missing) for the life of the
// object, so two updaters never work in one store at once.
class Lock {
 public:
  explicit Lock(const std::filesystem::path& file);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  int fd_ = -1;
};

// The update watcher's memory between two passes.
struct Watch {
  bool seen = false;  // PowerPoint ran at the previous pass
  pid_t pid = 0;
  bool good = false;  // the current release was marked good in this run of PowerPoint

  // One pass: judges a release PowerPoint ran, marks it good once the bridge
  // is attached from PowerPoint's own process, and switches to a staged one
  // while PowerPoint is closed. True when the current release changed.
  static plv_base::Result<bool, std::string> step(Watch& watch, const Layout& layout,
                                                  bool running, pid_t pid, bool attached,
                                                  pid_t peer_pid);
};

// The daily check: the feed asked, a newer release downloaded, verified and
// staged. The one-line outcome, or the error.
Text check_feed(const std::filesystem::path& support, std::string_view url);
// Whether the daily check is due by the modification time of `stamp`.
bool check_due(const std::filesystem::path& stamp, std::int64_t now);
// The watcher loop: never returns. `peer` tells the process at the other end
// of the bridge's push connection (none: not attached).
[[noreturn]] void run(const Layout& layout, const std::function<std::optional<pid_t>()>& peer,
                      std::optional<pid_t> exit_with);

// The release the helper runs from: the store's current one, else its own.
std::string current_version(const Layout& layout);

// The launch agent's property list for the helper at `helper`.
std::string agent_plist(std::string_view helper);

}  // namespace plv_pptx_mac_helper::install
