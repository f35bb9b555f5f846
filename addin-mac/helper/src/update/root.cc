/*
 * Keeps a store of releases on disk, one folder per version under "versions", with a "current"
 * symlink that picks the running one. A release is staged into its folder, then switched to by
 * replacing the link. Starts are counted until the version is marked good, and a second start
 * without that mark rolls back to the previous version. The link and the small text marks beside
 * it carry all this from one call to the next. Pruning belongs after a switch, since it removes a
 * staged folder that neither the link nor the previous mark names.
 */
#include "plv_pptx_mac_helper/update/root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/atomic_file.h"
#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/update/feed.h"

namespace plv_pptx_mac_helper::update {
namespace fs = std::filesystem;
namespace {

// A mark's text; none when it is missing or unreadable. Marks are a
// version or a count: anything longer is not ours.
std::optional<std::string> read_mark(const fs::path& p) {
  // O_NOFOLLOW makes the open fail on a symlink in a mark's place, so it reads as no mark.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  // A full buffer may mean that more text follows, so 255 bytes is the longest mark accepted. An
  // empty file gives an empty string, not none.
  if (n < 0 || n == static_cast<ssize_t>(sizeof buf)) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

plv_base::Status write_mark(const fs::path& p, std::string_view text) {
  return plv_base::atomic_file::write(p.string(), text);
}

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// lstat does not follow links, so a symlink to a regular file does not count.
bool regular(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Versions name folders of the store: only dotted numbers, so no name can
// reach outside "versions".
plv_base::Status check_version(std::string_view version) {
  if (!feed::parts(version))
    return plv_base::fail("version " + std::string(version) + " is not dotted numbers");
  return {};
}

}  // namespace

// Takes only the last component of the link's target: "versions/1.4.2" gives "1.4.2". Whether that
// folder exists is not checked.
std::optional<std::string> Root::current(const Root& store) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(store.path / "current", ec);
  if (ec) return std::nullopt;
  const std::string last = target.filename().string();
  if (last.empty() || last == "." || last == ".." || !plv_base::utf8::valid(last))
    return std::nullopt;
  return last;
}

Root::Result<fs::path> Root::stage(const Root& store, std::string_view version,
                                   const std::vector<std::pair<std::string, std::string>>& files) {
  PLV_TRY(check_version(version));
  // The folder is emptied below, which would pull the files from under the running version.
  if (current(store) == version)
    return plv_base::fail(std::string(version) + " is the running version");
  const fs::path folder = store.path / "versions" / std::string(version);
  std::error_code ec;
  // Files left by an earlier attempt could otherwise satisfy the kReleaseFiles check at the end.
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) return plv_base::fail(ec.message());
  for (const auto& [name, bytes] : files) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
      return plv_base::fail(name + ": not a file name");
    // The length test keeps size() - 5 from wrapping around on short names.
    const bool executable = !(name.size() >= 5 && name.compare(name.size() - 5, 5, ".ppam") == 0);
    plv_base::atomic_file::Options options;
    options.mode = executable ? 0755 : 0644;
    options.keep_mode = false;
    auto written = plv_base::atomic_file::write((folder / name).string(), bytes, options);
    if (!written) return plv_base::fail(name + ": " + written.error());
    if (executable && ::chmod((folder / name).c_str(), 0755) != 0)
      return plv_base::fail(name + ": " + std::strerror(errno));
    install::step("files");
  }
  for (auto name : kReleaseFiles)
    if (!regular(folder / std::string(name)))
      return plv_base::fail("the staged release has no " + std::string(name));
  return folder;
}

plv_base::Status Root::switch_to(const Root& store, std::string_view version) {
  PLV_TRY(check_version(version));
  const fs::path folder = store.path / "versions" / std::string(version);
  for (auto name : kReleaseFiles)
    if (!regular(folder / std::string(name)))
      return plv_base::fail(std::string(version) + " has no " + std::string(name));
  const auto was = current(store);
  const fs::path tmp = store.path / "current.tmp";
  // create_symlink fails on an existing path, so a link left by an interrupted switch has to go
  // first.
  remove_quietly(tmp);
  std::error_code ec;
  // The target is relative and resolves from the link's own folder, so it still holds if the whole
  // store is moved.
  fs::create_symlink(fs::path("versions") / std::string(version), tmp, ec);
  if (ec) return plv_base::fail(ec.message());
  // The rename replaces the link itself in one step: a reader finds the old version or the new
  // one, not a gap.
  fs::rename(tmp, store.path / "current", ec);
  if (ec) return plv_base::fail(ec.message());
  // Switching to the version already current leaves the mark alone; otherwise it would name the
  // current version and roll_back would have nowhere to go.
  if (was && *was != version) PLV_TRY(write_mark(store.path / "previous", *was));
  remove_quietly(store.path / "starts");
  return {};
}

// Returns the version rolled back to, or none when the current one stays. The first unproven start
// writes 1; if mark_good has not cleared it by the next start, that one writes 2 and rolls back.
Root::Result<std::optional<std::string>> Root::started(const Root& store) {
  const auto now = current(store);
  if (!now) return std::optional<std::string>();
  if (read_mark(store.path / "last_good") == *now) return std::optional<std::string>();
  std::uint32_t count = 1;
  if (auto text = read_mark(store.path / "starts")) {
    const std::string_view t = plv_base::ascii::trim_c_space(*text);
    std::uint32_t n = 0;
    const auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole trimmed text must be a number, so a missing or garbled mark such as "1x" counts as
    // a first start.
    if (err == std::errc() && end == t.data() + t.size() && !t.empty() && n < UINT32_MAX)
      count = n + 1;
  }
  PLV_TRY(write_mark(store.path / "starts", std::to_string(count)));
  if (count >= 2) return roll_back(store);
  return std::optional<std::string>();
}

plv_base::Status Root::mark_good(const Root& store) {
  const auto now = current(store);
  if (!now) return {};
  remove_quietly(store.path / "starts");
  return write_mark(store.path / "last_good", *now);
}

Root::Result<std::optional<std::string>> Root::roll_back(const Root& store) {
  const auto now = current(store);
  if (!now || read_mark(store.path / "last_good") == *now) return std::optional<std::string>();
  const auto previous = read_mark(store.path / "previous");
  if (!previous || previous->empty() || *previous == *now) return std::optional<std::string>();
  // Marked before the switch, so an interruption between the two cannot leave the version
  // abandoned but unmarked. If the mark can't be written, no switch happens.
  PLV_TRY(write_mark(store.path / "skipped", *now));
  // switch_to checks the mark's text and the folder's files again, so a pruned or incomplete
  // previous version gives an error and the link stays.
  PLV_TRY(switch_to(store, *previous));
  return std::optional<std::string>(*previous);
}

plv_base::Status Root::prune(const Root& store) {
  const auto now = current(store);
  const auto previous = read_mark(store.path / "previous");
  std::error_code ec;
  fs::directory_iterator it(store.path / "versions", ec);
  if (ec) return plv_base::fail(ec.message());
  // Collected first and deleted afterwards, because removing entries during the walk could disturb
  // the iterator.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = plv_base::utf8::lossy(it->path().filename().native());
    // An absent mark compares unequal to every name, so it protects no folder.
    if (name != now && name != previous) doomed.push_back(it->path());
  }
  for (const auto& p : doomed) {
    fs::remove_all(p, ec);
    if (ec) return plv_base::fail(ec.message());
  }
  return {};
}

}  // namespace plv_pptx_mac_helper::update
