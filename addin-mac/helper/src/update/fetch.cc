// From the feed to a file on disk that is the maker's genuine release: the
// feed and the file fetched with curl, the decision whether anything is to
// be installed, the refusal of other hosts, and the hash, signature and
// Apple identity checks.
#include <sodium.h>

#include <chrono>
#include <system_error>

#include "plv_base/ascii.h"
#include "plv_base/atomic_file.h"
#include "plv_base/read_file.h"
#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_mac_helper/update.h"
#include "plv_pptx_mac_helper/update/feed.h"
#include "plv_pptx_mac_helper/update/root.h"

namespace plv_pptx_mac_helper::update {
namespace fs = std::filesystem;
namespace {

// A feed is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxFeed = 1u << 20;

std::string trimmed(std::string_view text) {
  return std::string(plv_base::ascii::trim_c_space(plv_base::utf8::lossy(text)));
}

std::string sha256_hex(std::string_view data) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::optional<std::string> skipped(const Root& store) {
  auto text = plv_base::read_file((store.path / "skipped").string(), 256);
  if (!text) return std::nullopt;
  return std::move(text).value();
}

}  // namespace

std::uint64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

namespace {

constexpr int kCurlTooLarge = 63;  // curl's exit status for --max-filesize

// What came from `url`, or that it was larger than the bound.
struct Body {
  std::string bytes;
  bool too_large = false;
};

// The body at `url`, at most `max_bytes`, read from curl's standard output: HTTPS redirects
// only, at most 120 seconds. curl refuses a transfer that states a larger size beforehand; one
// that does not is cut here as its bytes arrive, curl ended at the first byte too many (curl
// before 8.4 would read such a transfer to its end).
plv_base::Result<Body, std::string> body_of(std::string_view url, std::size_t max_bytes) {
  PLV_TRY(allowed_host(url));
  child::Limits limits;
  limits.max_output = max_bytes;
  limits.stop_on_overflow = true;
  limits.deadline = std::chrono::seconds(130);
  auto ran =
      child::run("/usr/bin/curl",
                 {"--fail", "--silent", "--show-error", "--location", "--proto", "=https,http",
                  "--proto-redir", "=https", "--max-time", "120", "--max-filesize",
                  std::to_string(max_bytes), "--output", "-", std::string(url)},
                 "", limits);
  if (!ran) return plv_base::fail("could not run curl: " + ran.error());
  if (ran.value().truncated || ran.value().status == kCurlTooLarge) return Body{"", true};
  if (ran.value().status != 0)
    return plv_base::fail("download of " + std::string(url) +
                          " failed: " + trimmed(ran.value().err));
  return Body{std::move(ran).value().out, false};
}

}  // namespace

plv_base::Status download(std::string_view url, const fs::path& dest, std::size_t max_bytes) {
  PLV_TRY(body, body_of(url, max_bytes));
  if (body.too_large)
    return plv_base::fail("download of " + std::string(url) + " failed: larger than " +
                          std::to_string(max_bytes) + " bytes");
  return plv_base::atomic_file::write(dest.string(), body.bytes, {.mode = 0600});
}

plv_base::Result<std::string, std::string> download_feed(std::string_view url) {
  PLV_TRY(body, body_of(url, kMaxFeed));
  if (body.too_large)
    return plv_base::fail("the feed at " + std::string(url) + " is larger than " +
                          std::to_string(kMaxFeed) + " bytes; not updating");
  return std::move(body.bytes);
}

plv_base::Status verify(std::string_view data, const Offer& offer, std::string_view key) {
  const std::string sum = sha256_hex(data);
  if (sum != offer.sha256)
    return plv_base::fail("SHA-256 " + sum + " is not the feed's " + offer.sha256);
  if (offer.signature.empty())
    return plv_base::fail(std::string("the feed has no signature for this file"));
  return feed::minisign(data, offer.signature, key);
}

plv_base::Status package_identity(const fs::path& pkg) {
  auto checked =
      child::run(child::tool("/usr/sbin/pkgutil"), {"--check-signature", pkg.string()}, "");
  if (!checked) return plv_base::fail("could not run pkgutil: " + checked.error());
  std::string first;
  std::string_view out = checked.value().out;
  while (!out.empty()) {
    const std::size_t nl = out.find('\n');
    std::string_view line = out.substr(0, nl);
    out = nl == std::string_view::npos ? std::string_view() : out.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.rfind("1. ", 0) == 0) {
      first = std::string(line);
      break;
    }
  }
  const std::string identity =
      "Developer ID Installer: " + std::string(kMakerName) + " (" + std::string(kTeamId) + ")";
  if (checked.value().status != 0 || first.find(identity) == std::string::npos)
    return plv_base::fail(std::string(
        "the package is not signed with Plotvane's Developer ID Installer identity; not "
        "installed"));
  auto assessed = child::run(child::tool("/usr/sbin/spctl"),
                             {"--assess", "--type", "install", "-vv", pkg.string()}, "");
  if (!assessed) return plv_base::fail("could not run spctl: " + assessed.error());
  if (assessed.value().status != 0 ||
      assessed.value().err.find("Notarized Developer ID") == std::string::npos)
    return plv_base::fail(
        std::string("Gatekeeper does not accept the package as notarised; not installed"));
  return {};
}

plv_base::Status code_signed(const fs::path& unpacked) {
  // Any Developer ID would pass a check of the certificate chain alone; the
  // programs must carry the maker's own team, as its packages do.
  const std::string authority = "Authority=Developer ID Application: " + std::string(kMakerName) +
                                " (" + std::string(kTeamId) + ")";
  for (std::string_view name : kReleaseFiles) {
    const std::string n(name);
    if (n.ends_with(".ppam") || n.ends_with(".scpt")) continue;
    const std::string file = (unpacked / n).string();
    auto strict = child::run(child::tool("/usr/bin/codesign"), {"--verify", "--strict", file}, "");
    auto shown = child::run(child::tool("/usr/bin/codesign"), {"-dvv", file}, "");
    if (!strict || strict.value().status != 0 || !shown ||
        shown.value().err.find(authority) == std::string::npos)
      return plv_base::fail(n + " is not signed with a Developer ID; not installed");
  }
  return {};
}

plv_base::Result<Fetched, std::string> fetch(std::string_view url, bool per_machine,
                                             std::string_view current, const Root* store,
                                             std::string_view key, const fs::path& work_dir,
                                             const Check& check) {
  PLV_TRY(feed_host, allowed_host(url));
  std::error_code ec;
  fs::create_directories(work_dir, ec);
  if (ec) return plv_base::fail(ec.message());
  PLV_TRY(text, download_feed(url));
  // Kept in the work folder as it came, for whoever looks into a failed check.
  PLV_TRY(plv_base::atomic_file::write((work_dir / "feed.json").string(), text));
  PLV_TRY(offer, parse_feed(text, per_machine, key, now_seconds()));
  if (!feed::newer(offer.version, current))
    return Fetched{
        "up to date (" + std::string(current) + "; the feed offers " + offer.version + ")",
        std::nullopt, ""};
  if (store && skipped(*store) == offer.version &&
      (!offer.min_version || !feed::newer(*offer.min_version, current)))
    return Fetched{offer.version + " was rolled back on this Mac; waiting for a newer release",
                   std::nullopt, ""};
  PLV_TRY(file_host, allowed_host(offer.url));
  if (file_host != feed_host)
    return plv_base::fail("refusing " + offer.url + ": not on the feed's host " + feed_host);
  const fs::path file = work_dir / ("update-" + offer.version + (per_machine ? ".pkg" : ".tar.gz"));
  PLV_TRY(download(offer.url, file));
  if (auto checked = check(file.string(), offer); !checked) {
    fs::remove(file, ec);
    return plv_base::fail(checked.error());
  }
  return Fetched{"", offer, file.string()};
}

}  // namespace plv_pptx_mac_helper::update
