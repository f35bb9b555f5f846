/*
 * Replaces an installed package with a newer one in two ways, and copies scripts into a user's
 * home. The root path runs from main through run_once, which passes a chain of refusals, downloads
 * into a folder closed to other users, checks the package and runs the system installer; main then
 * logs one line and exits. The user path, open_update, downloads into a temporary folder and
 * leaves the installing to Installer. Both hand package_check to the same fetch but read the file
 * differently. The last_check stamp links one root run to the next: its time spaces the checks,
 * and removing it lets the next run check again.
 */
#include "plv_pptx_mac_helper/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/read_file.h"
#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/feed.h"

namespace plv_pptx_mac_helper::machine {
namespace fs = std::filesystem;
namespace {

// A run may check the feed again 3 h 55 min after the last, so an hourly
// daemon run never just misses the fourth hour.
constexpr std::int64_t kCheckEvery = 14100;

std::string sys_error(int e) { return std::strerror(e); }

// What child programs print usually ends in a newline; left in, it would split a log line in two.
std::string lossy_trim(std::string_view text) {
  return std::string(plv_base::ascii::trim_c_space(plv_base::utf8::lossy(text)));
}

// The top the ancestor checks stop at: "/", or the test root.
fs::path top() {
  // A root given as "/tmp/r/" has no filename after its last slash, so its parent, "/tmp/r", is
  // taken; "/" is its own parent. The walk in private_dir compares paths without a trailing slash
  // and would otherwise climb past the test root.
  fs::path t = install::system_path("/");
  return t.has_filename() ? t : t.parent_path();
}

// Gives the reason a folder is refused, or nothing when it passes. It uses lstat, so a link to a
// folder is refused as not being a folder.
std::optional<std::string> owner_check(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return p.string() + ": " + sys_error(errno);
  if (!S_ISDIR(st.st_mode)) return p.string() + " is not a folder; not updating";
  if (st.st_uid != 0)
    return p.string() + " belongs to user " + std::to_string(st.st_uid) + "; not updating";
  // 022 is the write bit of group and of others: mode 0755 leaves 0 and passes, 0775 leaves 020
  // and is refused.
  if ((st.st_mode & 022) != 0) return "others may write " + p.string() + "; not updating";
  return std::nullopt;
}

std::optional<fs::path> self_exe() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

std::optional<pid_t> powerpoint() { return install::powerpoint_pid(); }

// Builds the check that fetch is given for the downloaded file. With private_read the file must
// also be a regular file of root's with a single name; without it the read is only capped at 256
// MiB.
update::Check package_check(bool private_read) {
  return [private_read](const std::string& path, const update::Offer& offer) -> plv_base::Status {
    std::string bytes;
    if (private_read) {
      PLV_TRY(read, read_private(path, 0));
      bytes = std::move(read);
    } else {
      auto read = plv_base::read_file(path, 256u << 20);
      if (!read) return plv_base::fail(read.error().message);
      bytes = std::move(read).value();
    }
    // The bytes are matched to the signed offer first, so the identity check is reached only by a
    // package the feed vouches for.
    PLV_TRY(update::verify(bytes, offer, update::feed::update_key()));
    return update::package_identity(path);
  };
}

// A file that is already gone is no error here, so callers need not know whether it was ever made.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

}  // namespace

// A stamp dated in the future does not count as recent; otherwise a clock once set ahead would
// stop the checks until that time came. With the limit of 14100 seconds, a stamp 14099 seconds old
// still holds a run back and one of 14100 does not.
bool checked_recently(std::int64_t modified, std::int64_t now) {
  return modified <= now && now - modified < kCheckEvery;
}

fs::path machine_folder() {
  return install::system_path("/Library/Application Support/Plotvane/PowerPoint");
}
fs::path updates_folder() { return machine_folder() / "updates"; }
fs::path log_file() { return install::system_path("/Library/Logs/Plotvane/pptx-addin-update.log"); }
fs::path addin_folder() {
  return install::system_path("/Library/Application Support/Microsoft/Plotvane");
}

// Makes the folder, or accepts one already there, only if it is root's with mode 700 and each
// folder above it, up to and including top(), passes owner_check. Whoever can write a parent could
// rename the folder away and put another in its place, so the parents are judged before anything
// is made.
plv_base::Status private_dir(const fs::path& path) {
  const fs::path stop = top();
  for (fs::path p = path.parent_path();; p = p.parent_path()) {
    if (auto bad = owner_check(p)) return plv_base::fail(*bad);
    if (p == stop || p == p.parent_path() || p.empty()) break;
  }
  // EEXIST is let through because the checks below judge an existing folder just as they do a new
  // one.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return plv_base::fail(path.string() + ": " + sys_error(errno));
  if (auto bad = owner_check(path)) return plv_base::fail(*bad);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return plv_base::fail(path.string() + ": " + sys_error(errno));
  // The type and the setuid, setgid and sticky bits are masked off, so only the nine permission
  // bits are compared and at most three octal digits are printed.
  const unsigned mode = st.st_mode & 0777;
  if (mode != 0700 || st.st_uid != 0) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", mode);
    return plv_base::fail(path.string() + " is user " + std::to_string(st.st_uid) +
                          "'s with mode " + octal + ", not 0's with 700; not updating");
  }
  return {};
}

// Reads a whole file, provided it is a regular file of the given owner with no second name. The
// checks use fstat on the open descriptor, so they concern the very file whose bytes are then
// read, even if the path is changed in between.
plv_base::Result<std::string, std::string> read_private(const fs::path& path, uid_t owner) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return plv_base::fail(path.string() + ": " + sys_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // errno is kept before close, which may overwrite it.
    const int e = errno;
    ::close(fd);
    return plv_base::fail(sys_error(e));
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != owner) {
    ::close(fd);
    return plv_base::fail(path.string() + " is not a private file; not installed");
  }
  std::string out;
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return plv_base::fail(sys_error(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// Logging is best effort: if date fails the line starts with a blank instead of a time, and if the
// log cannot be opened the message is dropped without stopping the update.
void append_log(std::string_view message) {
  std::string time;
  child::Limits limits;
  limits.max_output = 4096;
  limits.deadline = std::chrono::seconds(10);
  if (auto date = child::run("/bin/date", {"-u", "+%Y-%m-%dT%H:%M:%SZ"}, "", limits))
    time = lossy_trim(date.value().out);
  const fs::path log = log_file();
  std::error_code ec;
  fs::create_directories(log.parent_path(), ec);
  // Only root writes the log: a file others may write, or a link laid in
  // its place, would let anyone append to (or through) what root writes.
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line =
      time + " " + std::string(kVersion) + " " + std::string(message) + "\n";
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

// Makes one pass and returns what to report; error is set only for real failures, so updates being
// off, PowerPoint being open or a recent check end the run normally. With now set, the age of the
// stamp is ignored, but the other refusals still apply.
Outcome run_once(bool now) {
  if (::geteuid() != 0)
    return {"update --machine runs as root, from the LaunchDaemon " + std::string(kDaemonLabel),
            true};
  const auto exe = self_exe();
  if (!exe) return {"the running program's path is not known", true};
  if (!install::inside(*exe, machine_folder()))
    return {exe->string() + " is not the machine install's helper", true};
  if (auto off = install::updates_off(install::policy_lists())) return {*off, false};
  if (powerpoint()) return {"PowerPoint is open; checking again after it quits", false};
  if (auto made = private_dir(updates_folder()); !made) return {made.error(), true};
  // Two runs at once would remove each other's download folder.
  const install::Lock lock(updates_folder() / ".lock");
  const fs::path stamp = updates_folder() / "last_check";
  {
    struct stat st {};
    const auto t = static_cast<std::int64_t>(update::now_seconds());
    if (::lstat(stamp.c_str(), &st) == 0 && !now && checked_recently(st.st_mtime, t))
      return {"checked less than four hours ago", false};
    // The stamp is renewed before the download, so its time counts from the start of the check.
    // Truncating the file is what sets its time; nothing is written into it.
    const int fd = ::open(stamp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd >= 0) ::close(fd);
  }
  const fs::path download = updates_folder() / "download";
  std::error_code ec;
  // Leftovers of an earlier run go first, so that the folder is made afresh and the download
  // starts empty.
  fs::remove_all(download, ec);
  if (auto made = private_dir(download); !made) {
    remove_quietly(stamp);
    return {made.error(), true};
  }
  Outcome outcome;
  auto fetched = update::fetch(update::feed_url(), true, kVersion, nullptr,
                               update::feed::update_key(), download, package_check(true));
  if (!fetched) {
    outcome = Outcome{fetched.error(), true};
  } else if (!fetched.value().offer) {
    outcome = Outcome{fetched.value().message, false};
  } else if (powerpoint()) {
    // PowerPoint may have been opened during the download, hence the second look. This is no
    // error, so the stamp is removed here by hand; kept, it would put the install off for almost
    // four hours.
    remove_quietly(stamp);
    outcome = Outcome{fetched.value().offer->version +
                       " is ready, but PowerPoint opened; installing at the next check",
                   false};
  } else {
    const std::string version = fetched.value().offer->version;
    // The mark holds this process's id and exists while the installer runs. Failing to write it
    // does not stop the install, and it is removed before the result is looked at, so a failed
    // install clears it too.
    const fs::path mark = updates_folder() / "installing";
    if (const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        fd >= 0) {
      const std::string pid = std::to_string(::getpid());
      (void)!::write(fd, pid.data(), pid.size());
      ::close(fd);
    }
    child::Limits limits;
    limits.deadline = std::chrono::minutes(30);
    auto ran = child::run(child::tool("/usr/sbin/installer"),
                          std::vector<std::string>{"-pkg", fetched.value().file, "-target", "/"},
                          "", limits);
    remove_quietly(mark);
    if (!ran)
      outcome = Outcome{"could not run installer: " + ran.error(), true};
    else if (ran.value().status != 0)
      outcome = Outcome{"installer failed for " + version + ": " + lossy_trim(ran.value().err), true};
    else
      outcome = Outcome{version + " installed (was " + std::string(kVersion) + ")", false};
  }
  // The package lies in this folder, so it can be removed only after the installer has returned.
  fs::remove_all(download, ec);
  // After a failure the next run tries again at once, while "no newer release" keeps the stamp and
  // waits its time.
  if (outcome.error) remove_quietly(stamp);
  return outcome;
}

// Does not return: the exit status is 1 for an error and 0 otherwise, which includes a pass that
// was merely put off.
void main(bool now) {
  const Outcome outcome = run_once(now);
  const std::string message = outcome.error ? "error: " + outcome.message : outcome.message;
  append_log(message);
  std::cerr << "update: " << message << std::endl;
  std::exit(outcome.error ? 1 : 0);
}

// The returned text is the answer to show, with "ERR " in front when no Installer was opened.
std::string open_update() {
  const fs::path exe = self_exe().value_or(fs::path());
  if (!install::inside(exe, addin_folder()))
    return "ERR This is a development build, which does not update itself.";
  if (auto off = install::updates_off(install::policy_lists()))
    return "ERR Your IT department manages updates on this Mac (" + *off + ").";
  // A fresh folder only this user may write: Installer opens the package
  // from it after this process has gone, so nobody may swap it meanwhile.
  std::string folder =
      (fs::temp_directory_path() / ("plv-pptx-update-" + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  if (::mkdtemp(folder.data()) == nullptr)
    return "ERR " + fs::temp_directory_path().string() + ": " + sys_error(errno);
  auto fetched = update::fetch(update::feed_url(), true, kVersion, nullptr,
                               update::feed::update_key(), folder, package_check(false));
  if (!fetched) return "ERR " + fetched.error();
  if (!fetched.value().offer) return "You have the latest version.";
  auto opened = child::run(child::tool("/usr/bin/open"),
                           std::vector<std::string>{"-a",
                                                    "/System/Library/CoreServices/Installer.app",
                                                    fetched.value().file},
                           "");
  if (!opened) return "ERR could not run open: " + opened.error();
  // Status 0 says that Installer was launched, not that the package was installed; the user
  // finishes that there.
  if (opened.value().status != 0)
    return "ERR Installer did not open (exit status: " + std::to_string(opened.value().status) +
           ")";
  return "Installer opened with version " + fetched.value().offer->version + ".";
}

// Returns how many scripts were copied, 0 when all were up to date. It stops at the first failure,
// and scripts copied before that stay in place.
plv_base::Result<std::size_t, std::string> register_scripts(const fs::path& source,
                                                            const fs::path& home) {
  const fs::path scripts = install::Layout::of(home).scripts;
  std::error_code ec;
  fs::create_directories(scripts, ec);
  if (ec) return plv_base::fail(scripts.string() + ": " + ec.message());
  std::size_t copied = 0;
  for (std::string_view name : kScripts) {
    const std::string n(name);
    auto bytes = plv_base::read_file((source / n).string(), 64u << 20);
    if (!bytes) return plv_base::fail(n + ": " + bytes.error().message);
    const fs::path dest = scripts / n;
    // A script whose bytes already match is left alone and not counted; one that is missing or
    // unreadable at the destination fails this read and is copied.
    if (auto there = plv_base::read_file(dest.string(), 64u << 20);
        there && there.value() == bytes.value())
      continue;
    PLV_TRY(install::put(source / n, scripts));
    ++copied;
  }
  return copied;
}

}  // namespace plv_pptx_mac_helper::machine
