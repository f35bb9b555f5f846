/*
 * Installs a release in two stages: stage() puts its files into the versioned store and names the
 * version in a "pending" file, and apply_pending() makes it current and copies the pieces
 * PowerPoint needs to their places. While PowerPoint runs over an existing release, the second
 * stage waits. install_from() drives both under a file lock and then sets up or removes the launch
 * agent. The rest finds paths, the running PowerPoint and the update policy. The steps are ordered
 * so that an installation killed midway can be run again.
 */
#include "plv_pptx_mac_helper/install.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/atomic_file.h"
#include "plv_base/read_file.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/ppam.h"
#include "plv_pptx_mac_helper/update/feed.h"
#include "plv_pptx_mac_helper/update/root.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_mac_helper::install {
namespace fs = std::filesystem;
namespace {

// Release files are programs and libraries of a few hundred megabytes at most.
constexpr std::size_t kMaxReleaseFile = 1u << 30;

// The form launchctl expects for a service in a user's graphical session, such as gui/501/
// followed by the label.
std::string service_target() {
  return "gui/" + std::to_string(::getuid()) + "/" + std::string(kAgentLabel);
}

// For commands whose failure is acceptable: both the result and the output are dropped.
void run_quietly(const std::string& program, const std::vector<std::string>& args) {
  (void)child::run(child::tool(program), args, "");
}

// Dumping as JSON adds the quotes and escapes control characters, so odd text from a VERSION file
// stays on one line of the message.
std::string quoted(std::string_view text) {
  return plv_json::dump(plv_json::Value(std::string(text)));
}

update::Root store(const Layout& layout) { return update::Root{layout.support}; }

}  // namespace

// Only composes paths; no folder is created or checked here.
Layout Layout::of(const fs::path& home) {
  const fs::path lib = home / "Library";
  Layout l;
  l.support = lib / "Application Support/Microsoft/Plotvane";
  l.startup =
      lib /
      "Group Containers/UBF8T346G9.Office/User Content.localized/Startup.localized/PowerPoint";
  l.container = lib / "Containers/com.microsoft.Powerpoint/Data/Plotvane";
  l.agent_plist = lib / "LaunchAgents" / (std::string(kAgentLabel) + ".plist");
  l.scripts = lib / "Application Scripts/com.microsoft.Powerpoint";
  return l;
}

Layout Layout::user() {
  const char* home = std::getenv("HOME");
  return of(home && plv_base::utf8::valid(home) ? fs::path(home) : fs::path());
}

// Tells whether the program lies in the version store. Both paths are resolved first, because the
// helper is started through "current" and not by its version folder. A path that cannot be
// resolved is compared as given.
bool Layout::runs_from(const Layout& layout, const fs::path& exe) {
  auto canon = [](const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    return ec ? p : c;
  };
  const fs::path versions = canon(layout.support / "versions"), e = canon(exe);
  auto vi = versions.begin();
  auto ei = e.begin();
  for (; vi != versions.end(); ++vi, ++ei) {
    // Compares whole components, so "versions-old" does not pass for "versions".
    if (ei == e.end() || *vi != *ei) return false;
  }
  return true;
}

fs::path system_path(std::string_view path) {
  if (plv_pptx_ui::auth::accepts_local_backend()) {
    // The leading slash is dropped before joining, as joining an absolute path would discard the
    // root. With the root /tmp/r, /Library/Preferences becomes /tmp/r/Library/Preferences.
    if (const char* root = std::getenv("PLV_TEST_ROOT"); root && *root == '/')
      return fs::path(root) / fs::path(path).relative_path();
  }
  return fs::path(path);
}

// The order matters: updates_off() takes the first list that has a key, so the managed one
// overrides the Mac's own.
std::vector<fs::path> policy_lists() {
  const std::string name = std::string(kPreferenceDomain) + ".plist";
  return {system_path("/Library/Managed Preferences") / name,
          system_path("/Library/Preferences") / name};
}

// True only for something below the folder, not for the folder itself. The comparison is of text
// alone: links and ".." are not resolved.
bool inside(const fs::path& path, const fs::path& folder) {
  auto pi = path.begin();
  for (auto fi = folder.begin(); fi != folder.end(); ++fi, ++pi) {
    if (fi->empty() && std::next(fi) == folder.end()) break;  // a trailing "/"
    if (pi == path.end() || *fi != *pi) return false;
  }
  return pi != path.end();
}

// Lets a test end the process at a named point. SIGKILL cannot be caught, so no destructor or
// cleanup runs, as in a real crash.
void step(std::string_view name) {
  if (!plv_pptx_ui::auth::accepts_local_backend()) return;
  const char* at = std::getenv("PLV_TEST_KILL_AT");
  if (at && name == at) ::raise(SIGKILL);
}

Lock::Lock(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Close-on-exec matters because a flock belongs to the open file: a child that inherited the
  // descriptor would keep the lock after this process closed it.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

Lock::~Lock() {
  // Closing the descriptor releases the lock. The file itself stays, so that later holders lock
  // the same one.
  if (fd_ >= 0) ::close(fd_);
}

std::string agent_plist(std::string_view helper) {
  std::string path = plv_base::utf8::lossy(helper);
  std::string escaped;
  // Ampersands are escaped before the less-than signs; in the other order the ampersand of each
  // new entity would be escaped a second time.
  for (char c : path) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
  std::string out;
  for (char c : escaped) out += c == '<' ? std::string("&lt;") : std::string(1, c);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "  <key>Label</key><string>" +
         std::string(kAgentLabel) +
         "</string>\n"
         "  <key>ProgramArguments</key><array><string>" +
         out +
         "</string></array>\n"
         "  <key>RunAtLoad</key><true/>\n"
         "  <key>KeepAlive</key><true/>\n"
         "  <key>ProcessType</key><string>Interactive</string>\n"
         "  <key>LimitLoadToSessionType</key><string>Aqua</string>\n"
         "</dict>\n</plist>\n";
}

// Copies under a hidden temporary name in the target folder and then renames. Being in the same
// folder keeps the rename within one file system, so it replaces the old file in one step. A
// leftover from an interrupted copy is simply overwritten.
plv_base::Status put(const fs::path& file, const fs::path& dir) {
  const std::string name =
      plv_base::utf8::valid(file.filename().native()) ? file.filename().string() : "";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return plv_base::fail(ec.message());
  const fs::path tmp = dir / ("." + name + ".new");
  fs::copy_file(file, tmp, fs::copy_options::overwrite_existing, ec);
  if (ec) return plv_base::fail(name + ": " + ec.message());
  fs::rename(tmp, dir / name, ec);
  if (ec) return plv_base::fail(ec.message());
  return {};
}

plv_base::Status stage(const fs::path& support, std::string_view version,
                       const fs::path& release_dir) {
  // Must come before the version is used, as it becomes part of a folder name that is removed and
  // created below.
  if (!update::feed::newer(version, "0"))
    return plv_base::fail(quoted(version) + " is not a release version");
  const fs::path scratch = support / ("stage-" + std::string(version));
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch, ec);
  if (ec) return plv_base::fail(ec.message());
  // The package is given the library's path through "current", not through a version folder, so
  // that path stays valid when the current version changes.
  if (auto made = ppam::make(release_dir / "ppam", (support / "current/plvmac.dylib").string(),
                             scratch / "Plotvane.ppam");
      !made) {
    fs::remove_all(scratch, ec);
    return made;
  }
  step("package");
  std::vector<std::pair<std::string, std::string>> files;
  for (auto name : update::kReleaseFiles) {
    // The package is the one file built here; the others come from the release as they are.
    const fs::path from = name == "Plotvane.ppam" ? scratch / name : release_dir / name;
    // All files are read before the store is touched, so a release with a file missing fails
    // without leaving a partial version there.
    auto bytes = plv_base::read_file(from.string(), kMaxReleaseFile);
    if (!bytes) {
      fs::remove_all(scratch, ec);
      return plv_base::fail("the release has no " + std::string(name) + ": " +
                            bytes.error().message);
    }
    files.emplace_back(std::string(name), std::move(bytes).value());
  }
  fs::remove_all(scratch, ec);
  if (auto staged = update::Root::stage(update::Root{support}, version, files); !staged)
    return plv_base::fail(staged.error());
  step("pending");
  // Written last: a "pending" file therefore names only a version whose files are already in the
  // store.
  return plv_base::atomic_file::write((support / "pending").string(), version);
}

// Copies the current release's pieces to where PowerPoint looks for them. It expects "current" to
// point at the wanted release already, and may be repeated, since put() replaces what is there.
plv_base::Status activate(const Layout& layout) {
  const fs::path current = layout.support / "current";
  if (!layout.keep_startup) {
    std::error_code ec;
    fs::create_directories(layout.container, ec);
    if (ec) return plv_base::fail(ec.message());
    PLV_TRY(put(current / "Plotvane.ppam", layout.startup));
  }
  PLV_TRY(put(current / "PlotvaneExcel.scpt", layout.scripts));
  PLV_TRY(put(current / "PlotvaneStart.scpt", layout.scripts));
  // A test load of the library; what it says changes nothing.
  run_quietly("/usr/bin/perl",
              {"-MDynaLoader", "-e", "DynaLoader::dl_load_file($ARGV[0], 0) or exit 1",
               (current / "plvmac.dylib").string()});
  // Old versions go only after the copies have succeeded; an error above returns before this.
  return update::Root::prune(store(layout));
}

Maybe apply_pending(const Layout& layout, bool powerpoint_running) {
  auto pending = plv_base::read_file((layout.support / "pending").string(), 256);
  // A missing, unreadable or empty file means there is nothing to apply, which is not an error.
  if (!pending || pending.value().empty()) return std::optional<std::string>();
  // Replacing a release waits until PowerPoint has quit, and "pending" stays for a later call.
  // With no current release there is nothing in use to replace, so a first installation goes
  // ahead.
  if (powerpoint_running && update::Root::current(store(layout)))
    return std::optional<std::string>();
  step("switch");
  PLV_TRY(update::Root::switch_to(store(layout), pending.value()));
  step("activate");
  PLV_TRY(activate(layout));
  std::error_code ec;
  // Removed only after the switch and the activation. If the process ends between them, the next
  // call finds the file and does both again.
  fs::remove(layout.support / "pending", ec);
  return std::optional<std::string>(pending.value());
}

Maybe roll_back(const Layout& layout) {
  PLV_TRY(back, update::Root::roll_back(store(layout)));
  // An empty result means nothing was rolled back, so the placed files are left alone.
  if (back) PLV_TRY(activate(layout));
  return back;
}

// Puts the package back if the placed copy is missing or differs by even one byte. True means it
// was written, false that it was already right.
plv_base::Result<bool, std::string> place_ppam(const Layout& layout) {
  const fs::path package = layout.support / "current/Plotvane.ppam";
  auto bytes = plv_base::read_file(package.string(), kMaxReleaseFile);
  if (!bytes) return plv_base::fail(package.string() + ": " + bytes.error().message);
  std::error_code ec;
  fs::create_directories(layout.container, ec);
  if (ec) return plv_base::fail(ec.message());
  auto placed = plv_base::read_file((layout.startup / "Plotvane.ppam").string(), kMaxReleaseFile);
  if (placed && placed.value() == bytes.value()) return false;
  PLV_TRY(put(package, layout.startup));
  return true;
}

std::optional<pid_t> powerpoint_pid() {
  static constexpr std::string_view kTail =
      "/Microsoft PowerPoint.app/Contents/MacOS/Microsoft PowerPoint";
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  // Test builds look only under their system root when they have one.
  const std::string under = system_path("/").string();
  std::optional<pid_t> found;
  int looked = 0;
  while (dirent* e = ::readdir(proc)) {
    // Counts each directory entry, also those that are not processes, which bounds the search.
    if (++looked > 8192) break;
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Entries such as "self" give 0 and are skipped, as are names with anything after the digits.
    if (pid <= 0 || *end != '\0') continue;
    char buf[4096];
    const std::string link = "/proc/" + std::string(e->d_name) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    // The tail alone is 61 bytes, so shorter paths cannot match. An error, returned as -1, is
    // skipped here too.
    if (n <= 60) continue;
    // readlink adds no terminating null, so the length has to come from n.
    const std::string_view exe(buf, static_cast<std::size_t>(n));
    if (exe.size() >= kTail.size() && exe.substr(exe.size() - kTail.size()) == kTail &&
        exe.rfind(under, 0) == 0) {
      found = static_cast<pid_t>(pid);
      break;
    }
  }
  ::closedir(proc);
  return found;
}

// Gives the reason updates are off, or nothing when they may run. DisableAutoUpdate is decided
// first; only if it is absent or false does AutoUpdate count.
std::optional<std::string> updates_off(const std::vector<fs::path>& plists) {
  auto decide = [&](const char* key) -> std::optional<std::pair<bool, fs::path>> {
    for (const auto& list : plists) {
      auto ran = child::run(child::tool("/usr/bin/plutil"),
                            {"-extract", key, "raw", "-o", "-", list.string()}, "");
      // plutil fails for a missing file or key alike, and the next list is asked. The first list
      // with the key settles it: if the managed one has AutoUpdate true, a false in the other is
      // not seen.
      if (!ran || ran.value().status != 0) continue;
      const std::string_view v = plv_base::ascii::trim_c_space(ran.value().out);
      return std::make_pair(v == "true" || v == "1", list);
    }
    return std::nullopt;
  };
  if (auto d = decide("DisableAutoUpdate"); d && d->first)
    return "updates are turned off by policy (DisableAutoUpdate in " + d->second.string() + ")";
  if (auto a = decide("AutoUpdate"); a && !a->first)
    return "updates are turned off for this Mac (AutoUpdate in " + a->second.string() + ")";
  return std::nullopt;
}

namespace {

// Sets the helper's launch agent up, or takes it away, as the installation
// was asked; what changed, as a clause of the installation's message.
Text converge_agent(const Layout& layout, bool launch_agent, bool bootstrap) {
  std::error_code ec;
  if (!launch_agent) {
    // Nothing installed means nothing to report, so the message gets no clause.
    if (!fs::exists(layout.agent_plist, ec)) return std::string();
    if (bootstrap) run_quietly("/bin/launchctl", {"bootout", service_target()});
    fs::remove(layout.agent_plist, ec);
    return std::string("; the launch agent is removed");
  }
  if (!layout.agent_plist.has_parent_path())
    return plv_base::fail(std::string("no LaunchAgents folder"));
  fs::create_directories(layout.agent_plist.parent_path(), ec);
  if (ec) return plv_base::fail(ec.message());
  // The agent starts the helper through "current", so a later switch of version needs no new
  // plist.
  PLV_TRY(plv_base::atomic_file::write(
      layout.agent_plist.string(),
      agent_plist((layout.support / "current/plv-pptx-mac-helper").string())));
  if (bootstrap) {
    // A service still loaded under this label would make bootstrap fail, so it is taken out first.
    // The result is ignored, as there may be none loaded.
    run_quietly("/bin/launchctl", {"bootout", service_target()});
    auto boot = child::run(
        child::tool("/bin/launchctl"),
        {"bootstrap", "gui/" + std::to_string(::getuid()), layout.agent_plist.string()}, "");
    if (!boot || boot.value().status != 0)
      return plv_base::fail(std::string("launchctl could not start the helper"));
  }
  return std::string("; the launch agent keeps the helper running");
}

}  // namespace

Text install_from(const Layout& layout, const fs::path& release_dir, bool launch_agent,
                  bool bootstrap) {
  auto text = plv_base::read_file((release_dir / "VERSION").string(), 4096);
  if (!text) return plv_base::fail("VERSION: " + text.error().message);
  const std::string version(plv_base::ascii::trim_c_space(text.value()));
  // Held until the function returns, so a second installation cannot change the store or "pending"
  // between the steps below.
  const Lock lock(layout.support / ".lock");
  std::optional<std::string> applied;
  if (update::Root::current(store(layout)) == version) {
    // The release is current already (an installation ended after its
    // switch, or the same one run again): only its pieces are put back. The
    // launch agent still goes the way this installation asks.
    PLV_TRY(activate(layout));
    applied = version;
  } else {
    PLV_TRY(stage(layout.support, version, release_dir));
    PLV_TRY(pending, apply_pending(layout, powerpoint_pid().has_value()));
    // Empty when the switch has to wait for PowerPoint, which selects the "is staged" message at
    // the end.
    applied = std::move(pending);
  }
  // Runs after both branches, so running the same release again can still add or remove the agent.
  // An error here is returned although the release itself may already be in place.
  PLV_TRY(agent, converge_agent(layout, launch_agent, bootstrap));
  if (applied) return "installed " + *applied + "; PowerPoint loads it at its next start" + agent;
  return version + " is staged; it becomes current when PowerPoint quits" + agent;
}

}  // namespace plv_pptx_mac_helper::install
