// The per-user self-update: the watcher's pass (PowerPoint followed, a new
// release judged and rolled back when it does not start, a staged one
// switched to once PowerPoint has quit), the daily check of the signed feed,
// and the Settings window's "Check now".
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <thread>

#include "plv_base/ascii.h"
#include "plv_base/read_file.h"
#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/settings.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/archive.h"
#include "plv_pptx_mac_helper/update/feed.h"
#include "plv_pptx_mac_helper/update/root.h"

namespace plv_pptx_mac_helper::install {
namespace fs = std::filesystem;
namespace {

constexpr std::int64_t kDay = 86400;

void touch_empty(const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
}

// A release file of the archive must be a file of its own, not a link that
// would carry another file of this Mac into the store; nor may anything the
// package builder reads from the ppam folder be one. The archive's own check
// refuses links already; this holds for whatever folder is staged.
plv_base::Status plain_files(const fs::path& unpacked) {
  for (std::string_view name : update::kReleaseFiles) {
    if (name.ends_with(".ppam")) continue;  // built from the release's ppam folder
    struct stat st {};
    const fs::path p = unpacked / std::string(name);
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      return plv_base::fail("the archive has no file " + std::string(name));
  }
  std::error_code ec;
  for (fs::recursive_directory_iterator it(unpacked, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec))
      return plv_base::fail("the archive's " +
                            plv_json::dump(plv_json::Value(plv_base::utf8::lossy(
                                it->path().lexically_relative(unpacked).native()))) +
                            " is a link; release files are never links");
  }
  if (ec) return plv_base::fail(unpacked.string() + ": " + ec.message());
  return {};
}

plv_base::Status unpack(const fs::path& download, const std::string& archive,
                        const update::Offer& offer) {
  auto bytes = plv_base::read_file(archive, 256u << 20);
  if (!bytes) return plv_base::fail(bytes.error().message);
  PLV_TRY(update::verify(bytes.value(), offer, update::feed::update_key()));
  const fs::path unpacked = download / "unpacked";
  std::error_code ec;
  fs::remove_all(unpacked, ec);
  fs::create_directories(unpacked, ec);
  if (ec) return plv_base::fail(ec.message());
  // Read here, not by a tar program: every member is checked before a byte is written, within
  // bounds that follow from the size of the archive the feed signed.
  if (auto out = update::archive::unpack(bytes.value(), unpacked,
                                         update::archive::bounds_for(bytes.value().size()));
      !out)
    return plv_base::fail("the archive did not unpack: " + out.error());
  auto said = plv_base::read_file((unpacked / "VERSION").string(), 4096);
  const std::string version(
      plv_base::ascii::trim_c_space(said ? std::string_view(said.value()) : std::string_view()));
  if (version != offer.version)
    return plv_base::fail("the archive is " + plv_json::dump(plv_json::Value(version)) +
                          ", the feed says " + offer.version);
  PLV_TRY(plain_files(unpacked));
  return update::code_signed(unpacked);
}

}  // namespace

std::string current_version(const Layout& layout) {
  return update::Root::current(update::Root{layout.support}).value_or(std::string(kVersion));
}

bool check_due(const fs::path& stamp, std::int64_t now) {
  struct stat st {};
  if (::stat(stamp.c_str(), &st) != 0) return true;
  const std::int64_t modified = st.st_mtime;
  if (modified > now) return true;
  return now - modified > kDay;
}

Text check_feed(const fs::path& support, std::string_view url) {
  std::error_code ec;
  fs::create_directories(support, ec);
  touch_empty(support / "last_check");
  const update::Root store{support};
  const std::string current = update::Root::current(store).value_or(std::string(kVersion));
  const fs::path download = support / "download";
  fs::remove_all(download, ec);
  auto fetched = update::fetch(url, false, current, &store, update::feed::update_key(), download,
                               [&](const std::string& archive, const update::Offer& offer) {
                                 return unpack(download, archive, offer);
                               });
  if (!fetched) {
    fs::remove_all(download, ec);
    return plv_base::fail(fetched.error());
  }
  if (!fetched.value().offer) {
    fs::remove_all(download, ec);
    return fetched.value().message;
  }
  const std::string version = fetched.value().offer->version;
  PLV_TRY(stage(support, version, download / "unpacked"));
  fs::remove_all(download, ec);
  return version + " staged; it becomes current when PowerPoint quits";
}

plv_base::Result<bool, std::string> Watch::step(Watch& w, const Layout& layout, bool running,
                                                pid_t pid, bool attached, pid_t peer_pid) {
  const update::Root store{layout.support};
  bool changed = false;
  if (w.seen && (!running || pid != w.pid)) {
    if (!w.good) {
      PLV_TRY(back, update::Root::started(store));
      if (back) {
        PLV_TRY(activate(layout));
        changed = true;
      }
    }
    w.seen = false;
    w.good = false;
  }
  if (running) {
    w.seen = true;
    w.pid = pid;
    if (!w.good && attached && peer_pid == pid) {
      if (auto marked = update::Root::mark_good(store); !marked)
        return plv_base::fail(marked.error());
      w.good = true;
    }
  }
  PLV_TRY(applied, apply_pending(layout, running));
  if (applied) changed = true;
  return changed;
}

void run(const Layout& layout, const std::function<std::optional<pid_t>()>& peer,
         std::optional<pid_t> exit_with) {
  Watch watch;
  while (true) {
    const bool ended = exit_with && ::kill(*exit_with, 0) != 0 && errno == ESRCH;
    const auto powerpoint = powerpoint_pid();
    const auto peer_pid = peer();
    const bool attached = peer_pid && *peer_pid > 0;
    plv_base::Result<bool, std::string> stepped = false;
    {
      const Lock lock(layout.support / ".lock");
      stepped = Watch::step(watch, layout, powerpoint.has_value(), powerpoint.value_or(0), attached,
                            peer_pid.value_or(0));
    }
    if (stepped && stepped.value()) {
      std::cerr << "update: " << update::Root::current(update::Root{layout.support}).value_or("")
                << " is current; restarting the helper" << std::endl;
      std::_Exit(0);
    }
    if (!stepped) std::cerr << "update: " << stepped.error() << std::endl;
    if (ended) {
      std::cerr << "PowerPoint ended; the helper ends with it" << std::endl;
      std::_Exit(0);
    }
    const auto now = static_cast<std::int64_t>(update::now_seconds());
    if (check_due(layout.support / "last_check", now)) {
      if (auto off = updates_off(policy_lists())) {
        std::error_code ec;
        fs::create_directories(layout.support, ec);
        touch_empty(layout.support / "last_check");
        std::cerr << "update: " << *off << std::endl;
      } else {
        const Lock lock(layout.support / ".lock");
        auto checked = check_feed(layout.support, update::feed_url());
        std::cerr << "update: " << (checked ? checked.value() : checked.error()) << std::endl;
      }
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
}

}  // namespace plv_pptx_mac_helper::install

namespace plv_pptx_mac_helper::update {
namespace fs = std::filesystem;

void check_now() {
  // The feed is read straight from curl, so no file is written for it: no name in the shared
  // temporary folder that another user could lay a link at beforehand.
  plv_base::Result<std::optional<std::string>, std::string> outcome = std::optional<std::string>();
  if (auto text = download_feed(feed_url()); !text) {
    outcome = plv_base::fail(text.error());
  } else if (auto offer = parse_feed(text.value(), true, feed::update_key(), now_seconds());
             !offer) {
    outcome = plv_base::fail(offer.error());
  } else if (feed::newer(offer.value().version, kVersion)) {
    outcome = std::optional<std::string>(offer.value().version);
  }
  settings::set_available(outcome ? outcome.value() : std::nullopt);
  settings::set_check(settings::Check{false, settings::check_said(outcome)});
}

}  // namespace plv_pptx_mac_helper::update
